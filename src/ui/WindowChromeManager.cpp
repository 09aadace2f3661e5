#include "ui/WindowChromeManager.h"

#include "ui/WindowCaptionButtons.h"
#include "ui/WindowEdgeResizer.h"
#include "ui/WindowOutline.h"

#include <QApplication>
#include <QEvent>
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
    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // Changing a shown window's flags makes Qt unmap and map it again,
        // which some window managers answer by leaving it withdrawn. A window
        // already on screen keeps its frame; the treatment comes before the
        // first show instead (see eventFilter).
        if (window->isVisible())
            return;
        window->setWindowFlag(Qt::FramelessWindowHint, true);
    }
    window->setProperty(configuredProperty, true);
    window->setAttribute(Qt::WA_Hover);
    new WindowCaptionButtons(window);
    new WindowEdgeResizer(window);
    new WindowOutline(window);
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
    switch (event->type()) {
    case QEvent::Polish:
        // A window is polished once, as it is first shown and before it is
        // mapped: the one moment its flags can change without a re-show.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && isEligible(widget) && !widget->isVisible())
            configure(widget);
        break;
    case QEvent::WindowActivate:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && isEligible(widget))
            configure(widget);
        break;
    case QEvent::ApplicationStateChange:
        if (watched == qApp && QGuiApplication::applicationState() == Qt::ApplicationActive)
            treatEligibleWindows();
        break;
    default:
        break;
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
