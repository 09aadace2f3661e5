#include "app/BoardEditorShortcutMonitor.h"

#include "persistence/AppNotifications.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace pellor {

namespace {

// The key's character as an unmodified press would type it, lower case.
QString keyCharacters(const QKeyEvent& event)
{
    const int key = event.key();
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return QString(QChar(key)).toLower();
    return {};
}

} // namespace

BoardEditorShortcutMonitor::BoardEditorShortcutMonitor(AppNotifications& notifications, QObject* parent)
    : QObject(parent)
    , m_notifications(notifications)
{
}

BoardEditorShortcutMonitor::~BoardEditorShortcutMonitor()
{
    if (m_started && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void BoardEditorShortcutMonitor::start()
{
    if (m_started || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_started = true;
}

bool BoardEditorShortcutMonitor::handle(const QKeyEvent& event)
{
    if (event.modifiers() != Qt::ControlModifier)
        return false;
    const QString characters = keyCharacters(event);
    if (characters.isEmpty())
        return false;
    if (characters == u"1")
        m_notifications.post(AppNotification::requestTodoTab);
    else if (characters == u"2")
        m_notifications.post(AppNotification::requestInProgressTab);
    else if (characters == u"3")
        m_notifications.post(AppNotification::requestDoneTab);
    else if (characters == u"s")
        m_notifications.post(AppNotification::requestEditorSave);
    else
        return false;
    return true;
}

bool BoardEditorShortcutMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // A key press reaches the window first and then each widget on the way
    // to the focus; taking it at the first stop posts once and ends the trip.
    if (event->type() == QEvent::KeyPress && handle(*static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace pellor
