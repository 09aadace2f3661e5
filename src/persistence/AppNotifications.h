#pragma once

#include "persistence/AppNotification.h"

#include <QObject>

namespace pellor {

// The application's one notification centre. Senders post a name; receivers
// connect to the name's own signal (or to `posted`) for as long as they are
// shown. Posting delivers at once, on the caller's thread, which is the main
// thread for every sender.
class AppNotifications : public QObject {
    Q_OBJECT
public:
    // The process-wide centre, created on first use.
    static AppNotifications& instance();

    explicit AppNotifications(QObject* parent = nullptr);

    void post(AppNotification notification);
    // Posting by text: a name that is not one of ours reaches nobody.
    void post(const QString& name);

signals:
    void posted(pellor::AppNotification notification);

    void requestNewItemEditor();
    void requestBoardRefresh();
    void requestAllBoardsRefresh();
    void requestTodoTab();
    void requestInProgressTab();
    void requestDoneTab();
    void requestEditorSave();
    void requestSidebarToggle();
};

} // namespace pellor
