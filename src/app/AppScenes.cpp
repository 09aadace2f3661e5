/*
 * Builds the main window with the view models behind it and joins parts that are otherwise
 * separate: the rail to the notification feed, the sidebar to the board dialogs, the account
 * button to its window. Construction only registers factories for the auxiliary windows;
 * makeMainWindow then creates the feed, content model, commands and workspace model in that order,
 * and private helpers wire the content view before the main window receives it. The models made
 * here are children of this object and reach the views as references or pointers, so the window
 * has to go before them.
 */
#include "app/AppScenes.h"

#include "app/AppCommands.h"
#include "app/ContentView.h"
#include "app/ContentViewModel.h"
#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "app/QuickCaptureTray.h"
#include "app/UpdatePrompt.h"
#include "feed/ChangelogPopoverView.h"
#include "feed/FeedbackDialogView.h"
#include "feed/FeedbackViewModel.h"
#include "feed/NotificationPopoverView.h"
#include "feed/NotificationRouter.h"
#include "feed/NotificationViewModel.h"
#include "sidebar/RailView.h"
#include "sidebar/RailViewModel.h"
#include "sidebar/SidebarView.h"
#include "sidebar/SidebarViewModel.h"
#include "settings/BoardSettingsWindow.h"
#include "settings/JoinBoardDialog.h"
#include "settings/NewBoardDialog.h"
#include "account/AccountButton.h"
#include "account/AuthState.h"
#include "account/AccountDetailsView.h"
#include "account/SignInFooter.h"
#include "account/UserViewModel.h"
#include "persistence/ModelContainer.h"
#include "reports/BoardDashboardWindow.h"
#include "reports/DashboardCalendar.h"
#include "ui/LinkRouter.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include "workspace/MainContentView.h"
#include "workspace/WorkspaceViewModel.h"

namespace pellor {

AppScenes::AppScenes(MyApp& app, WindowManager& windows, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_windows(windows)
{
    registerAuxiliaryWindows();
}

AppScenes::~AppScenes()
{
    // The window is given no parent, so it is deleted here, while the router and the child models
    // it refers to still exist. The router goes next, as a member, and QObject's destructor
    // removes the children last.
    delete m_mainWindow;
}

bool AppScenes::opensUsersTab(const std::optional<QString>& value)
{
    // Goes through the same parser as the settings window's factory, so this answer and the tab
    // that really opens cannot drift apart.
    return BoardSettingsTabs::fromSceneValue(value) == BoardSettingsTab::users;
}

void AppScenes::registerAuxiliaryWindows()
{
    m_windows.registerWindow(WindowID::BoardSettings, [this](const std::optional<QString>& value) -> QWidget* {
        return new BoardSettingsWindow(m_app.boardViewModel(), m_app.auth(), m_app.modelContainer().mainContext(),
                                       BoardSettingsTabs::fromSceneValue(value));
    });
    // Declared so the other auxiliary windows close it too; no control of the app opens it.
    m_windows.registerWindow(WindowID::BoardDashboard, [this](const std::optional<QString>&) -> QWidget* {
        return new BoardDashboardWindow(m_app.boardViewModel(), DashboardCalendar::current());
    });
    m_windows.registerWindow(WindowID::AccountDetails, [this](const std::optional<QString>&) -> QWidget* {
        AccountDetailsViewModel::Dependencies deps;
        deps.auth = &m_app.auth();
        deps.userViewModel = &m_app.userViewModel();
        deps.boardViewModel = &m_app.boardViewModel();
        deps.context = &m_app.modelContainer().mainContext();
        deps.track = [this](AnalyticsEvent event, const QVariantMap& properties) { m_app.track(event, properties); };
        return new AccountDetailsView(std::move(deps), m_app.appearanceController());
    });
}

void AppScenes::placeAccountControls(ContentView& content)
{
    // The rail shows the account button while somebody is signed in; the
    // sidebar's foot shows "Sign In" while nobody is.
    RailViewModel* rail = content.railModel();
    // The button does not open the window itself: it calls the rail's model, whose
    // accountWindowRequested signal is answered by the connection below. Whatever else raises that
    // signal gets the same window in the same way.
    content.rail()->setAccountWidget(
        new AccountButton(m_app.userViewModel(), m_app.auth(), [rail] { rail->openAccountWindow(); }));
    connect(rail, &RailViewModel::accountWindowRequested, this, [this] {
        // Closing comes before opening, so the new account window is not among those swept away.
        closeAuxiliaryWindows();
        WindowManager::bringToFront(m_windows.open(WindowID::AccountDetails));
    });
    content.sidebar()->setFooterWidget(new SignInFooter(m_app.auth()));
}

void AppScenes::connectBoardSheets(ContentView& content)
{
    // The sidebar's menu asks for the sheets; its view model does the
    // creating and joining behind them.
    SidebarView* sidebar = content.sidebar();
    SidebarViewModel* sidebarModel = &sidebar->viewModel();
    AuthState* auth = &m_app.auth();
    connect(sidebar, &SidebarView::newBoardRequested, this, [sidebar, sidebarModel, auth] {
        auto* sheet = new NewBoardDialog([auth] { return auth->isLoggedIn(); },
                                         [sidebarModel](QString name, bool cloud) {
                                             return sidebarModel->createBoard(std::move(name), cloud);
                                         },
                                         sidebar->window());
        // open() returns at once and nothing here keeps the pointer, so the sheet must delete
        // itself on closing; without the attribute each use would leave a hidden dialog behind as
        // a child of the window.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    connect(sidebar, &SidebarView::joinBoardRequested, this, [sidebar, sidebarModel] {
        auto* sheet = new JoinBoardDialog([sidebarModel](QString code) { sidebarModel->joinBoard(std::move(code)); },
                                          sidebar->window());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
}

void AppScenes::connectRailToFeed(ContentView& content)
{
    // The rail's bell shows the feed's unread count and opens its popover;
    // the popover's open flag is the feed's, kept in step both ways.
    RailViewModel& rail = *content.railModel();
    // makeMainWindow must have created the feed before this call, since the pointer is used at
    // once and copied into the lambdas below.
    NotificationViewModel* feed = m_notificationFeed;
    auto showFeed = [&rail, feed] {
        // The count is brought into the range 0 to 1000 before it is narrowed to int: -3 becomes
        // 0, 42 stays 42 and 5000 becomes 1000.
        rail.setUnreadCount(int(std::clamp<qint64>(feed->feed().unreadCount, 0, 1000)));
        rail.setFeedLoading(feed->isLoading());
    };
    // Shows the present state once, because the connections below act only on later signals.
    showFeed();
    connect(feed, &NotificationViewModel::feedChanged, &rail, showFeed);
    connect(feed, &NotificationViewModel::isLoadingChanged, &rail, showFeed);
    connect(&rail, &RailViewModel::feedLoadRequested, feed, [feed] { feed->loadFeed(); });
    // This connection and the next form a ring: opening the popover on the rail sets the feed's
    // flag, whose signal sets the rail's flag again. The ring relies on a setter staying silent
    // when its value is unchanged; otherwise the calls would never end.
    connect(&rail, &RailViewModel::notificationPopoverPresentedChanged, feed,
            [&rail, feed] { feed->setPopoverPresented(rail.isNotificationPopoverPresented()); });
    connect(feed, &NotificationViewModel::popoverPresentedChanged, &rail,
            [&rail, feed] { rail.setNotificationPopoverPresented(feed->isPopoverPresented()); });
    content.rail()->setChangelogPopoverContent([] { return new ChangelogPopoverView; });

    NotificationRouter::Dependencies routes;
    routes.feed = feed;
    routes.boards = &m_app.boardViewModel();
    routes.context = &m_app.modelContainer().mainContext();
    routes.toasts = &m_app.toasts();
    routes.notifications = &m_app.notifications();
    routes.openBoardSettingsUsers = [this] {
        closeAuxiliaryWindows();
        WindowManager::bringToFront(m_windows.open(WindowID::BoardSettings, QStringLiteral("users")));
    };
    // The router is stored before its address goes into the popover's factory below. That address
    // stays valid because the router is made once, with the main window, and is not replaced
    // afterwards.
    m_notificationRouter = std::make_unique<NotificationRouter>(std::move(routes));
    NotificationRouter* router = m_notificationRouter.get();
    ModelContext* context = &m_app.modelContainer().mainContext();
    // The content view is not yet inside the main window when this is wired, so its window is
    // looked up only when a popover is built.
    content.rail()->setNotificationPopoverContent([feed, router, context, &content] {
        return new NotificationPopoverView(*feed, *router, *context, content.window());
    });

    // One feedback model serves every dialog opened from the rail; it belongs to this object and
    // so outlives the dialogs, which delete themselves on closing.
    m_feedback = new FeedbackViewModel(m_app.network(), m_app.toasts(), this);
    connect(&rail, &RailViewModel::feedbackRequested, this, [this, &content] {
        auto* dialog = new FeedbackDialogView(*m_feedback, content.window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
}

MainWindow* AppScenes::makeMainWindow()
{
    // A second call gives back the same window, which also keeps the signals below from being
    // connected twice.
    if (m_mainWindow)
        return m_mainWindow;
    ModelContext& context = m_app.modelContainer().mainContext();
    ContentViewModel::Dependencies deps;
    deps.boards = &m_app.boardViewModel();
    deps.auth = &m_app.auth();
    deps.localStore = &m_app.localStore();
    deps.context = &context;
    deps.notifications = &m_app.notifications();
    // Created before the content model, whose setPollingEnabled callback needs it, and before
    // connectRailToFeed, which reads the member.
    m_notificationFeed = new NotificationViewModel(NotificationViewModel::Service::on(m_app.network()),
                                                   NotificationViewModel::defaultPollInterval, this);
    NotificationViewModel* feed = m_notificationFeed;
    deps.setPollingEnabled = [feed](bool enabled) { feed->setPollingEnabled(enabled); };
    m_contentModel = new ContentViewModel(deps, this);
    m_commands = new AppCommands(m_app.auth(), m_app.notifications(), m_app.updater(),
                                 [this](AnalyticsEvent event, const QVariantMap& properties) {
                                     m_app.track(event, properties);
                                 },
                                 this);
    auto* workspaceModel = new WorkspaceViewModel(m_app.boardViewModel(), context, m_app.localStore(), this);
    UserViewModel& users = m_app.userViewModel();
    // The current value is copied first and then followed by signal, so a user already loaded is
    // not missed; the allowance below is treated the same way.
    workspaceModel->setCurrentUser(users.user());
    connect(&users, &UserViewModel::userChanged, workspaceModel,
            [workspaceModel, &users] { workspaceModel->setCurrentUser(users.user()); });
    workspaceModel->setAiAllowance(users.aiTokenEntitlementsStatus());
    connect(&users, &UserViewModel::aiTokenEntitlementsStatusChanged, workspaceModel,
            [workspaceModel, &users] { workspaceModel->setAiAllowance(users.aiTokenEntitlementsStatus()); });
    MainContentView::Actions actions;
    actions.openSettings = [this](const std::optional<QString>& value) {
        closeAuxiliaryWindows();
        m_windows.open(WindowID::BoardSettings, value);
    };
    ContentViewModel* contentModel = m_contentModel;
    actions.toggleSidebar = [contentModel] { contentModel->toggleSidebar(); };
    auto* workspace = new MainContentView(*workspaceModel, &m_app.notifications(), actions);
    auto* content = new ContentView(*m_contentModel, m_app.boardViewModel(), context, m_app.toasts(), workspace);
    placeAccountControls(*content);
    connectBoardSheets(*content);
    connectRailToFeed(*content);
    m_mainWindow = new MainWindow(*m_contentModel, content, *m_commands);
    // A "pellor:" link clicked in item text is handled as if the desktop had sent it.
    LinkRouter::setAppHandler(m_mainWindow, [window = m_mainWindow](const QUrl& url) {
        window->openUrl(url.toString(QUrl::FullyEncoded));
        return true;
    });
    // The commands answer in every window, as a shared menu bar would.
    m_mainWindow->addActions({m_commands->newItem(), m_commands->syncBoardItems(), m_commands->refreshAllBoards(),
                              m_commands->toggleSidebar(), m_commands->checkForUpdates(), m_commands->quit()});
    new UpdatePrompt(m_app.updater(), m_mainWindow);
    // What the start has to say waits for the window to be on screen.
    connect(m_contentModel, &ContentViewModel::firstPainted, this, [this] { m_app.tellStartWarnings(); },
            Qt::SingleShotConnection);
    return m_mainWindow;
}

QuickCaptureTray* AppScenes::makeQuickCapture()
{
    // An existing tray object is returned as it is, and null comes back where no tray is
    // available. Nothing is remembered in that second case, so a later call asks again.
    if (m_quickCapture || !QuickCaptureTray::isAvailable())
        return m_quickCapture;
    m_quickCapture = new QuickCaptureTray(m_app.boardViewModel(), m_app.userViewModel(), m_app.auth(),
                                          m_app.modelContainer().mainContext(), m_app.notifications(), this);
    return m_quickCapture;
}

} // namespace pellor
