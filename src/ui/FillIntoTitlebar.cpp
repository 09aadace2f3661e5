/*
 * Turns the heights reported by a TitlebarHeightReader into a bounded height for the title band,
 * and signals only when the bounded value changes.
 */
#include "ui/FillIntoTitlebar.h"

#include "ui/TitlebarHeightReader.h"
#include "ui/WindowChromeManager.h"

#include <QWidget>

namespace pellor {

FillIntoTitlebar::FillIntoTitlebar(QWidget* content, int titlebarHeight)
    : QObject(content)
    , m_titlebarHeight(titlebarHeight)
{
    auto* reader = new TitlebarHeightReader(content);
    connect(reader, &TitlebarHeightReader::heightChanged, this, [this](int height) {
        setTitlebarHeight(clampedHeight(height, WindowChromeManager::defaultTitlebarHeight()));
    });
}

int FillIntoTitlebar::clampedHeight(int reported, int defaultHeight)
{
    // The default wins over the maximum: with a default of 32, a report of 60 gives 40 and 20
    // gives 32, but a default of 48 gives 48.
    return std::max(std::min(reported, maximumHeight), defaultHeight);
}

void FillIntoTitlebar::setTitlebarHeight(int height)
{
    if (height == m_titlebarHeight)
        return;
    m_titlebarHeight = height;
    emit titlebarHeightChanged(height);
}

} // namespace pellor
