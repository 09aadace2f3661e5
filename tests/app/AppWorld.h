#pragma once

// The application object's collaborators for tests: a scripted service with
// an in-memory keychain, settings in a temporary file, their own notification
// centre and appearance, and the store in a temporary data folder.

#include "account/AccountFixture.h"
#include "app/MyApp.h"
#include "persistence/AppNotifications.h"
#include "persistence/LocalStore.h"
#include "persistence/RevisionHighlightController.h"
#include "support/ScratchFolder.h"
#include "ui/AppearanceController.h"

namespace pellor::test {

struct AppWorld {
    AccountFixture account;
    ScratchFolder folder;
    LocalStore settings{folder.filePath(QStringLiteral("settings.ini"))};
    RevisionHighlightController revisions{settings};
    AppNotifications notifications;
    AppearanceController appearance{settings, false};
    QList<AnalyticsEvent> tracked;

    MyApp::Options options(const QString& dataLocation)
    {
        MyApp::Options options;
        options.dataLocation = dataLocation;
        options.authServices = account.services();
        options.boardDependencies.network = account.api.get();
        options.boardDependencies.localStore = &settings;
        options.boardDependencies.revisionHighlightController = &revisions;
        options.boardDependencies.toastManager = &account.toasts;
        options.boardDependencies.track = [this](AnalyticsEvent event, const QVariantMap&) { tracked << event; };
        options.network = account.api.get();
        options.notifications = &notifications;
        options.appearance = &appearance;
        options.updater.currentVersion = QStringLiteral("1.0.0");
        options.updater.browser = UrlOpener([](const QUrl&) { return false; });
        return options;
    }
};

} // namespace pellor::test
