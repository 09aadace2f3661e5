#pragma once

#include "account/AuthState.h"
#include "app/UpdaterViewModel.h"
#include "boards/BoardViewModel.h"
#include "persistence/WalFlusher.h"

#include <QString>

#include <functional>
#include <memory>
#include <system_error>

namespace pellor {

class AppearanceController;
class AppNotifications;
class BoardEditorShortcutMonitor;
class LocalStore;
class ModelContainer;
class ToastManager;
class NetworkService;
class UserViewModel;

// The application object. Before any window exists it starts the window
// chrome, opens the store of boards and items and starts analytics, in that
// order; then it makes the objects that live as long as the process and
// hands them to the windows. A store that cannot be opened stops the process
// with its message on standard error and in a dialog.
class MyApp {
public:
    struct Options {
        // The user's data folder; the store lives in a folder of the app's own in it.
        QString dataLocation;
        // That folder's name; "net.pellor" when empty.
        QString applicationIdentifier;
        std::function<void()> startWindowChrome;
        std::function<void()> configureAnalytics;

        // What the long-lived objects work with.
        AuthState::Services authServices;
        BoardViewModel::Dependencies boardDependencies;
        NetworkService* network = nullptr;
        AppNotifications* notifications = nullptr;
        AppearanceController* appearance = nullptr;
        UpdaterViewModel::Options updater;
        // Puts the store's log on the disk; the system's when empty.
        WalFlusher::FlushLog flushStoreLog;

        // The user's real folders and the app's shared services.
        static Options standard();
    };

    // Where the store lives, or why there is no such place.
    struct StoreFolder {
        QString path;
        QString error; // empty when `path` is usable
    };

    explicit MyApp(Options options);
    ~MyApp();
    MyApp(const MyApp&) = delete;
    MyApp& operator=(const MyApp&) = delete;

    ModelContainer& modelContainer() { return *m_modelContainer; }
    AuthState& auth() { return *m_auth; }
    UpdaterViewModel& updater() { return *m_updater; }
    BoardViewModel& boardViewModel() { return *m_boardViewModel; }
    UserViewModel& userViewModel() { return *m_userViewModel; }
    NetworkService& network() { return *m_network; }
    AppearanceController& appearanceController() { return *m_appearanceController; }
    BoardEditorShortcutMonitor& shortcutMonitor() { return *m_shortcutMonitor; }
    AppNotifications& notifications() { return *m_notifications; }
    LocalStore& localStore() { return *m_localStore; }
    ToastManager& toasts() { return *m_toasts; }
    // Tells what the start found wrong with the store, once the main window
    // is on screen to show it: a store that could only be read is told
    // until the user dismisses the warning.
    void tellStartWarnings();
    // Reports an analytics event the way the board engine does.
    void track(AnalyticsEvent event, const QVariantMap& properties = {}) const;

    // The store's folder: `identifier` (or "net.pellor") inside `dataLocation`,
    // created with any missing parents. A disk with no room for it, and a
    // link on the way to it that leads nowhere, are told in plain words.
    static StoreFolder storeDirectory(const QString& dataLocation, const QString& identifier);
    // For tests: makes the store's folder and its missing parents in place
    // of the file system; the file system's own again when empty.
    using FolderMaker = std::function<std::error_code(const QString& folder)>;
    static void setFolderMaker(FolderMaker maker);
    // Opens (or creates) "default.store" in the store's folder; stops the
    // process when that fails.
    static std::unique_ptr<ModelContainer> makeModelContainer(const QString& dataLocation, const QString& identifier,
                                                              WalFlusher::FlushLog flushLog = {});

    // The warning shown when the store's recent changes could not be put on
    // the disk, with the system's reason.
    static QString diskTroubleMessage(const QString& reason);
    // The warning shown at start when the disk had no room to open the store
    // for changes, and it could only be read; and its button.
    static QString readOnlyStoreMessage();
    static QString readOnlyStoreDismissTitle();
    static constexpr double diskTroubleToastSeconds = 6.0;

    // "Setting up the store failed: <error>".
    static QString storeFailureMessage(const QString& errorText);
    // Prints the message and the store file's path on standard error, hands
    // both to the fatal reporter (the app shows them in a dialog) and ends
    // the process with status 1. No window has been shown and nothing
    // written to the store by then.
    [[noreturn]] static void stopForStoreFailure(const QString& errorText, const QString& storeFile);

    // Shows a message that ends the process; returns once the user has read it.
    using FatalReporter = std::function<void(const QString& message)>;
    static void setFatalReporter(FatalReporter reporter);

    static constexpr const char* defaultIdentifier = "net.pellor";
    static constexpr const char* storeFileName = "default.store";

private:
    void tellDiskTrouble();

    std::unique_ptr<ModelContainer> m_modelContainer;
    std::unique_ptr<AuthState> m_auth;
    std::unique_ptr<UpdaterViewModel> m_updater;
    std::unique_ptr<BoardViewModel> m_boardViewModel;
    std::unique_ptr<UserViewModel> m_userViewModel;
    NetworkService* m_network = nullptr;
    AppearanceController* m_appearanceController;
    std::unique_ptr<BoardEditorShortcutMonitor> m_shortcutMonitor;
    AppNotifications* m_notifications;
    LocalStore* m_localStore;
    ToastManager* m_toasts;
    std::function<void(AnalyticsEvent, const QVariantMap&)> m_track;
    bool m_toldStartWarnings = false;
};

} // namespace pellor
