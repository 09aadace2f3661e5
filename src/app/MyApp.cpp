/*
 * Turns an Options bundle into the objects that live as long as the process, and finds, creates
 * and opens the store they rest on. The data location becomes a folder, then a store file, then a
 * ModelContainer; a failure on that path ends the process, so the constructor goes on only with an
 * open container. The replaceable folder maker and fatal reporter sit in one static StoreSetup, so
 * they must be set before a MyApp is constructed to count for its store. Trouble found once the
 * store is open reaches the user as toasts.
 */
#include "app/MyApp.h"

#include "account/UserViewModel.h"
#include "api/AppConfig.h"
#include "api/NetworkService.h"
#include "app/BoardEditorShortcutMonitor.h"
#include "boards/ToastManager.h"
#include "persistence/Analytics.h"
#include "persistence/AppNotifications.h"
#include "persistence/FullDisk.h"
#include "persistence/ModelContainer.h"
#include "persistence/StoreError.h"
#include "ui/AppearanceController.h"
#include "ui/WindowChromeManager.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace pellor {

MyApp::Options MyApp::Options::standard()
{
    Options options;
    options.dataLocation = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Read when the options are built, so the desktop file name has to be set by then; an empty
    // one makes the store fall back to the folder "net.pellor".
    options.applicationIdentifier = QGuiApplication::desktopFileName();
    // Wrapped, like the analytics below, so that building the options starts nothing: the
    // constructor picks the moment, on either side of opening the store.
    options.startWindowChrome = [] { WindowChromeManager::shared().start(); };
    options.configureAnalytics = [] {
        // The build's token, sent where the settings file says when it names a valid address.
        AnalyticsConfig config = AnalyticsConfig::fromBuild();
        const QUrl endpoint(AppConfig::load().analyticsUrl);
        // Without a usable address the endpoint stays as fromBuild() left it.
        if (endpoint.isValid() && !endpoint.isEmpty())
            config.endpoint = endpoint;
        Analytics::shared().configure(config);
    };
    options.authServices = AuthState::Services::shared();
    options.boardDependencies = BoardViewModel::Dependencies::shared();
    options.network = &NetworkService::shared();
    options.notifications = &AppNotifications::instance();
    options.appearance = &AppearanceController::shared();
    options.updater = UpdaterViewModel::standardOptions();
    return options;
}

MyApp::MyApp(Options options)
{
    // Either start hook may be empty and is then skipped. The network and notifications pointers
    // have no such check: both are dereferenced below and must be set.
    if (options.startWindowChrome)
        options.startWindowChrome();
    // Does not return on failure, so m_modelContainer is never null from here on; the accessors
    // and the destructor count on that.
    m_modelContainer = makeModelContainer(options.dataLocation, options.applicationIdentifier, std::move(options.flushStoreLog));
    if (options.configureAnalytics)
        options.configureAnalytics();

    m_localStore = options.boardDependencies.localStore;
    m_toasts = options.boardDependencies.toastManager;
    // Needs both the container and m_toasts in place. m_toasts has no initial value in the class,
    // so this call cannot move above its assignment.
    tellDiskTrouble();
    m_track = options.boardDependencies.track;
    m_auth = std::make_unique<AuthState>(std::move(options.authServices));
    m_updater = std::make_unique<UpdaterViewModel>(std::move(options.updater));
    m_boardViewModel = std::make_unique<BoardViewModel>(options.boardDependencies);
    m_network = options.network;
    m_userViewModel = std::make_unique<UserViewModel>(*options.network);
    m_appearanceController = options.appearance;
    m_notifications = options.notifications;
    // The monitor takes a reference made from m_notifications, so that pointer has to be assigned
    // first.
    m_shortcutMonitor = std::make_unique<BoardEditorShortcutMonitor>(*m_notifications);
    m_shortcutMonitor->start();
}

// The body runs before any member goes, so the handler is gone while the container still exists.
// Members are then destroyed in reverse order of declaration: the container is declared first and
// goes last, after the view models.
MyApp::~MyApp()
{
    // The last flushes at close have no window left to tell.
    if (WalFlusher* flusher = m_modelContainer->flusher())
        flusher->setTroubleHandler({});
}

void MyApp::tellStartWarnings()
{
    // The flag is set below even when there was nothing to tell or no toast manager to tell it, so
    // only the first call can ever show the warning.
    if (m_toasts && !m_modelContainer->refusedWrites().isEmpty() && !m_toldStartWarnings)
        m_toasts->showUntilDismissed(readOnlyStoreMessage(), ToastType::Error, readOnlyStoreDismissTitle());
    m_toldStartWarnings = true;
}

void MyApp::tellDiskTrouble()
{
    // The container may have no flusher, and the board dependencies may bring no toast manager; in
    // either case flush failures are not shown here.
    WalFlusher* flusher = m_modelContainer->flusher();
    if (!flusher || !m_toasts)
        return;
    // Told once when the flushes start failing; they go on after each
    // commit, and a failure after they succeeded again is told again.
    flusher->setTroubleHandler([toasts = m_toasts](const QString& failure) {
        if (failure.isEmpty())
            return;
        // Queued, so the toast is shown from the event loop of the thread that owns the toast
        // manager, whichever thread the handler runs on. The manager is also the context object: a
        // call still waiting when it is destroyed is dropped. The lambda holds a copy of the
        // pointer and not `this`, so it does not touch MyApp.
        QMetaObject::invokeMethod(
            toasts, [toasts, failure] { toasts->showError(diskTroubleMessage(failure), diskTroubleToastSeconds); },
            Qt::QueuedConnection);
    });
}

QString MyApp::readOnlyStoreMessage()
{
    return FullDisk::readOnlyWarning();
}

QString MyApp::readOnlyStoreDismissTitle()
{
    return QStringLiteral("Dismiss");
}

QString MyApp::diskTroubleMessage(const QString& reason)
{
    return QStringLiteral("Recent changes may not be saved on the disk (%1). Pellor keeps trying.").arg(reason);
}

// Does nothing when the board dependencies came without a tracker.
void MyApp::track(AnalyticsEvent event, const QVariantMap& properties) const
{
    if (m_track)
        m_track(event, properties);
}

namespace {

std::error_code makeFolders(const QString& folder)
{
    // This overload reports file system errors through `error` and does not throw them; a folder
    // that already exists counts as success.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), error);
    return error;
}

// What the app (or a test) puts in place of the defaults around setting up the store.
struct StoreSetup {
    MyApp::FolderMaker makeFolders;
    MyApp::FatalReporter reportFatal;
};

StoreSetup& storeSetup()
{
    // Made on first use, so a setter can run at any point of the start. An empty function in it
    // means the default behaviour.
    static StoreSetup setup;
    return setup;
}

} // namespace

void MyApp::setFolderMaker(FolderMaker maker)
{
    storeSetup().makeFolders = std::move(maker);
}

// Fills exactly one of the two fields: a path that is a directory by then, or the reason there is
// none. With "/data/" and an empty identifier, cleanPath folds the double slash and the result is
// "/data/net.pellor".
MyApp::StoreFolder MyApp::storeDirectory(const QString& dataLocation, const QString& identifier)
{
    // An empty location would otherwise give "/net.pellor", a folder at the root of the file
    // system.
    if (dataLocation.isEmpty())
        return {{}, QString::fromStdString(std::make_error_code(std::errc::no_such_file_or_directory).message())};
    const QString name = identifier.isEmpty() ? QString::fromLatin1(defaultIdentifier) : identifier;
    const QString folder = QDir::cleanPath(dataLocation + u'/' + name);
    const QString storeFile = folder + u'/' + QString::fromLatin1(storeFileName);
    // Checked for the whole path down to the store file, and before any folder is made, so a
    // broken link is told as such and not as whatever error making the folder would give.
    if (const QString brokenLink = ModelContainer::brokenLinkOn(storeFile); !brokenLink.isEmpty())
        return {{}, brokenLink};
    const FolderMaker& maker = storeSetup().makeFolders;
    const std::error_code error = maker ? maker(folder) : makeFolders(folder);
    // Has to stand before the general error branch, which would show the system's bare text for a
    // full disk.
    if (error && FullDisk::isNoRoom(error.value())) // both of its categories speak errno here
        return {{}, FullDisk::storeNotOpened(folder, FullDisk::Store::notMadeYet)}; // no folder, so no store in it
    if (error)
        return {{}, QString::fromStdString(error.message())};
    // create_directories reports nothing when a file of that name is in the way.
    if (!QFileInfo(folder).isDir())
        return {{}, QString::fromStdString(std::make_error_code(std::errc::not_a_directory).message())};
    return {folder, {}};
}

std::unique_ptr<ModelContainer> MyApp::makeModelContainer(const QString& dataLocation, const QString& identifier,
                                                          WalFlusher::FlushLog flushLog)
{
    const StoreFolder folder = storeDirectory(dataLocation, identifier);
    const QString name = identifier.isEmpty() ? QString::fromLatin1(defaultIdentifier) : identifier;
    // On failure folder.path is empty, so the path is put together again from the same parts; the
    // message can then still name the file that was meant.
    const QString storeFile = (folder.error.isEmpty() ? folder.path : QDir::cleanPath(dataLocation + u'/' + name)) + u'/'
        + QString::fromLatin1(storeFileName);
    if (!folder.error.isEmpty())
        stopForStoreFailure(folder.error, storeFile);
    // Only StoreError is turned into the fatal message; another exception passes through to the
    // caller. The catch needs no return because stopForStoreFailure never comes back.
    try {
        return std::make_unique<ModelContainer>(storeFile, ModelContainer::Commits::flushedElsewhere, std::move(flushLog));
    } catch (const StoreError& error) {
        stopForStoreFailure(error.message(), storeFile);
    }
}

QString MyApp::storeFailureMessage(const QString& errorText)
{
    return QStringLiteral("Setting up the store failed: %1").arg(errorText);
}

void MyApp::setFatalReporter(FatalReporter reporter)
{
    storeSetup().reportFatal = std::move(reporter);
}

// Standard error is written and flushed before the reporter is called, because the reporter may
// wait for the user and the text should be out by then.
void MyApp::stopForStoreFailure(const QString& errorText, const QString& storeFile)
{
    const QString message =
        storeFailureMessage(errorText) + QStringLiteral("\nStore file: ") + QDir::toNativeSeparators(storeFile);
    const QByteArray printed = message.toLocal8Bit();
    std::fprintf(stderr, "%s\n", printed.constData());
    std::fflush(stderr);
    if (const FatalReporter& report = storeSetup().reportFatal)
        report(message);
    // _Exit() does not promise to flush the C streams, so whatever is still buffered for standard
    // output is written out by hand.
    std::fflush(stdout);
    // Not exit(): the application object and half-made services are still
    // around, and nothing needs tearing down once the store never opened.
    std::_Exit(1);
}

} // namespace pellor
