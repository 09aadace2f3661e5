#pragma once

#include <QObject>

class QWidget;

namespace pellor {

// Runs a view's content up into the title band: its window gets our chrome
// (so the content starts at the window's top edge) and `titlebarHeight`
// tells the content how tall the band over it is, so it can keep its
// controls clear of the caption buttons.
class FillIntoTitlebar : public QObject {
    Q_OBJECT
    Q_PROPERTY(int titlebarHeight READ titlebarHeight NOTIFY titlebarHeightChanged)

public:
    FillIntoTitlebar(QWidget* content, int titlebarHeight);

    int titlebarHeight() const { return m_titlebarHeight; }

    // A reported height, limited to 40 and then raised to the default.
    static int clampedHeight(int reported, int defaultHeight);
    static constexpr int maximumHeight = 40;

signals:
    void titlebarHeightChanged(int height);

private:
    void setTitlebarHeight(int height);

    int m_titlebarHeight;
};

} // namespace pellor
