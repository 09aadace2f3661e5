#pragma once

#include <QObject>

class QKeyEvent;

namespace pellor {

class AppNotifications;

// Ctrl+1, Ctrl+2 and Ctrl+3 switch the workspace's status tab and Ctrl+S saves
// the open editor, in every window of the app. It watches all key presses of
// the application; one it acts on goes no further, even where nobody listens
// for the request it posts.
class BoardEditorShortcutMonitor : public QObject {
    Q_OBJECT

public:
    explicit BoardEditorShortcutMonitor(AppNotifications& notifications, QObject* parent = nullptr);
    ~BoardEditorShortcutMonitor() override;

    // Starts watching the application's key presses; a second call does nothing.
    void start();
    bool isStarted() const { return m_started; }

    // Posts the request for the key and answers true, or answers false for
    // any other key. Only Ctrl alone counts: Shift, Alt, Meta or the keypad
    // beside it leave the key to the rest of the app.
    bool handle(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppNotifications& m_notifications;
    bool m_started = false;
};

} // namespace pellor
