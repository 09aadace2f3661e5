#include "ui/WindowChromeManager.h"

#include "ui/WindowCaptionButtons.h"
#include "ui/WindowEdgeResizer.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace pellor {

namespace {
constexpr const char* configuredProperty = "pellor.windowChrome";
}

WindowChromeManager& WindowChromeManager::shared()
{
    static WindowChromeManager* instance = new WindowChromeManager;
    return *instance;
}

void WindowChromeManager::start()
{
    if (m_started)
        return;
    m_started = true;
    qApp->installEventFilter(this);
    treatEligibleWindows();
}

void WindowChromeManager::configure(QWidget* window)
{
    if (!window || !window->isWindow() || isConfigured(window))
        return;
    window->setProperty(configuredProperty, true);

    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // Changing the flags hides a shown window; put it back where it was.
        const bool wasVisible = window->isVisible();
        const QRect geometry = window->geometry();
        window->setWindowFlag(Qt::FramelessWindowHint, true);
        if (wasVisible) {
            window->setGeometry(geometry);
            window->show();
        }
    }
    window->setAttribute(Qt::WA_Hover);
    new WindowCaptionButtons(window);
    new WindowEdgeResizer(window);
}

bool WindowChromeManager::isConfigured(const QWidget* window)
{
    return window && window->property(configuredProperty).toBool();
}

bool WindowChromeManager::isEligible(const QWidget* window)
{
    if (!window || !window->isWindow())
        return false;
    if (window->windowType() != Qt::Window)
        return false;
    const Qt::WindowFlags flags = window->windowFlags();
    return !flags.testFlag(Qt::WindowStaysOnTopHint) && !flags.testFlag(Qt::WindowStaysOnBottomHint)
        && !flags.testFlag(Qt::BypassWindowManagerHint) && !flags.testFlag(Qt::X11BypassWindowManagerHint);
}

int WindowChromeManager::defaultTitlebarHeight()
{
    return 28;
}

bool WindowChromeManager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && isEligible(widget) && !isConfigured(widget)) {
            // Not inside the activation itself: changing the flags re-shows the window.
            QPointer<QWidget> window(widget);
            QMetaObject::invokeMethod(
                this,
                [window] {
                    if (window && isEligible(window))
                        configure(window);
                },
                Qt::QueuedConnection);
        }
    } else if (event->type() == QEvent::ApplicationStateChange && watched == qApp
               && QGuiApplication::applicationState() == Qt::ApplicationActive) {
        treatEligibleWindows();
    }
    return QObject::eventFilter(watched, event);
}

void WindowChromeManager::treatEligibleWindows()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (isEligible(window))
            configure(window);
    }
}

} // namespace pellor
