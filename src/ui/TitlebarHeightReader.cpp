#include "ui/TitlebarHeightReader.h"

#include "ui/WindowChromeManager.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace pellor {

TitlebarHeightReader::TitlebarHeightReader(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
{
    widget->installEventFilter(this);
    if (widget->isVisible())
        read();
}

int TitlebarHeightReader::measure(const QWidget* window)
{
    const int fallback = WindowChromeManager::defaultTitlebarHeight();
    if (!window || WindowChromeManager::isConfigured(window) || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return fallback;
    const int frameTop = window->geometry().top() - window->frameGeometry().top();
    return std::max(frameTop, fallback);
}

bool TitlebarHeightReader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::Polish) {
        // The window polishes its children as it is first shown, before it
        // is mapped: the moment its flags can still change without a re-show.
        QWidget* window = m_widget->window();
        if (!window->isVisible())
            WindowChromeManager::configure(window);
    }
    if (watched == m_widget && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
        read();
    return QObject::eventFilter(watched, event);
}

void TitlebarHeightReader::read()
{
    if (!m_widget || !m_widget->isVisible())
        return;
    QWidget* window = m_widget->window();
    WindowChromeManager::configure(window);
    const int first = measure(window);
    if (first != m_lastReported) {
        m_lastReported = first;
        emit heightChanged(first);
    }

    // The frame can settle after the window is placed; look once more.
    QPointer<QWidget> watchedWindow(window);
    QTimer::singleShot(0, this, [this, watchedWindow] {
        if (!m_widget || !watchedWindow)
            return;
        const int second = measure(watchedWindow);
        if (second != m_lastReported) {
            m_lastReported = second;
            emit heightChanged(second);
        }
    });
}

} // namespace pellor
