/*
 * Creates, finds, places and closes windows by identifier. open() first looks for a visible window
 * under the same key, and otherwise runs the factory, prepares the result while it is hidden, then
 * shows and announces it. The identifier travels on the widget as a dynamic property, so
 * closeAuxiliaryWindows() and anchorFor() work from the application's window list without the
 * manager's own table.
 */
#include "ui/WindowManager.h"

#include "ui/WindowChromeManager.h"
#include "ui/WindowCloseKeys.h"

#include <QApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace pellor {

namespace {
constexpr const char* identifierProperty = "pellor.windowId";
}

WindowManager::WindowManager(QObject* parent)
    : QObject(parent)
{
}

WindowManager& WindowManager::shared()
{
    // Allocated once and never deleted, so it does not depend on the order of destruction at exit.
    static WindowManager* instance = new WindowManager;
    return *instance;
}

void WindowManager::registerWindow(const QString& identifier, Factory factory)
{
    // Registering an identifier again replaces its earlier factory.
    m_factories.insert(identifier, std::move(factory));
}

QString WindowManager::key(const QString& identifier, const std::optional<QString>& value)
{
    // The separator cannot occur in an identifier; no value and an empty
    // value are different windows.
    return identifier + QChar(0x1F) + (value ? QStringLiteral("=") + *value : QStringLiteral("-"));
}

QWidget* WindowManager::window(const QString& identifier, const std::optional<QString>& value) const
{
    const QPointer<QWidget> existing = m_windows.value(key(identifier, value));
    // A closed window may linger until it is deleted; it no longer counts.
    return existing && existing->isVisible() ? existing.data() : nullptr;
}

QWidget* WindowManager::open(const QString& identifier, const std::optional<QString>& value)
{
    if (QWidget* existing = window(identifier, value)) {
        bringToFront(existing);
        return existing;
    }
    const auto factory = m_factories.constFind(identifier);
    if (factory == m_factories.constEnd())
        return nullptr;
    QWidget* created = (*factory)(value);
    if (!created)
        return nullptr;

    // A factory may return a plain child widget; without this flag it would show inside its parent
    // instead of as a window.
    if (!created->isWindow())
        created->setWindowFlag(Qt::Window, true);
    // Closing deletes the widget, which clears the QPointer in m_windows; the next open() then
    // builds a new one.
    created->setAttribute(Qt::WA_DeleteOnClose);
    setWindowIdentifier(created, identifier);
    if (const auto id = windowIdFromText(identifier)) {
        if (created->windowTitle().isEmpty())
            created->setWindowTitle(windowTitle(*id));
        // Qt sets WA_Resized once a size was asked for explicitly, so a size chosen by the factory
        // wins over the default.
        if (!created->testAttribute(Qt::WA_Resized))
            created->resize(windowDefaultSize(*id));
    }
    // This must come before show(): configure() leaves a window that is already on screen with its
    // own frame as it is.
    if (WindowChromeManager::isEligible(created))
        WindowChromeManager::configure(created);
    WindowCloseKeys::install(created);
    // Overwrites the entry a closed window left under the same key.
    m_windows.insert(key(identifier, value), created);
    centre(created, anchorFor(created));
    created->show();
    bringToFront(created);
    emit windowOpened(identifier, created);
    return created;
}

void WindowManager::setWindowIdentifier(QWidget* window, const QString& identifier)
{
    if (window)
        window->setProperty(identifierProperty, identifier);
}

QString WindowManager::windowIdentifier(const QWidget* window)
{
    return window ? window->property(identifierProperty).toString() : QString();
}

void WindowManager::bringToFront(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void WindowManager::centre(QWidget* window, const QWidget* anchor)
{
    if (!window)
        return;
    QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect over = anchor ? anchor->frameGeometry() : area;
    // The larger of the two sizes is used, so a frame size that lags behind the widget's cannot
    // shift the result.
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    QPoint topLeft = over.center() - QPoint(size.width() / 2, size.height() / 2);
    // On a 1920 by 1080 area, a window 1100 wide over an anchor spanning x 1500 to 1899 would
    // start at 1699 - 550 = 1149; the limit is 1920 - 1100 = 820, so it starts there. The inner
    // max keeps the range valid for a window wider than the area, which then starts at the left
    // edge.
    topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    window->move(topLeft);
}

QWidget* WindowManager::anchorFor(const QWidget* window)
{
    QWidget* active = QApplication::activeWindow();
    if (active && active != window && active->isVisible())
        return active;
    const auto windows = QApplication::topLevelWidgets();
    // Windows with any identifier are passed over, as are dialogs and tool windows, whose type is
    // not Qt::Window.
    for (QWidget* candidate : windows) {
        if (candidate != window && candidate->isVisible() && candidate->windowType() == Qt::Window
            && windowIdentifier(candidate).isEmpty())
            return candidate;
    }
    return nullptr;
}

void closeAuxiliaryWindows(const std::optional<QString>& except)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        const QString identifier = WindowManager::windowIdentifier(window);
        if (identifier.isEmpty() || !windowIdFromText(identifier))
            continue;
        // Spares every window with this identifier, whatever value it was opened for.
        if (except && identifier == *except)
            continue;
        if (window->isVisible())
            window->close();
    }
}

} // namespace pellor
