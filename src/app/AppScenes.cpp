#include "app/AppScenes.h"

#include "app/AppCommands.h"
#include "app/AuxiliaryWindowPlaceholder.h"
#include "app/ContentView.h"
#include "app/ContentViewModel.h"
#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "app/UpdatePrompt.h"
#include "persistence/ModelContainer.h"
#include "ui/WindowManager.h"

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
    delete m_mainWindow;
}

bool AppScenes::opensUsersTab(const std::optional<QString>& value)
{
    return value && *value == u"users";
}

void AppScenes::registerAuxiliaryWindows()
{
    m_windows.registerWindow(WindowID::BoardSettings, [](const std::optional<QString>& value) -> QWidget* {
        return new AuxiliaryWindowPlaceholder(windowTitle(WindowID::BoardSettings),
                                              opensUsersTab(value) ? tr("The board's members will show here.")
                                                                   : tr("The board's settings will show here."));
    });
    m_windows.registerWindow(WindowID::BoardDashboard, [](const std::optional<QString>&) -> QWidget* {
        return new AuxiliaryWindowPlaceholder(windowTitle(WindowID::BoardDashboard),
                                              tr("The board's charts will show here."));
    });
    m_windows.registerWindow(WindowID::AccountDetails, [](const std::optional<QString>&) -> QWidget* {
        return new AuxiliaryWindowPlaceholder(windowTitle(WindowID::AccountDetails),
                                              tr("Your profile and usage will show here."));
    });
}

MainWindow* AppScenes::makeMainWindow()
{
    if (m_mainWindow)
        return m_mainWindow;
    ModelContext& context = m_app.modelContainer().mainContext();
    ContentViewModel::Dependencies deps;
    deps.boards = &m_app.boardViewModel();
    deps.auth = &m_app.auth();
    deps.localStore = &m_app.localStore();
    deps.context = &context;
    deps.notifications = &m_app.notifications();
    m_contentModel = new ContentViewModel(deps, this);
    m_commands = new AppCommands(m_app.auth(), m_app.notifications(), m_app.updater(),
                                 [this](AnalyticsEvent event, const QVariantMap& properties) {
                                     m_app.track(event, properties);
                                 },
                                 this);
    auto* content = new ContentView(*m_contentModel, m_app.boardViewModel(), context, m_app.toasts());
    m_mainWindow = new MainWindow(*m_contentModel, content, *m_commands);
    // The commands answer in every window, as a shared menu bar would.
    m_mainWindow->addActions({m_commands->newItem(), m_commands->syncBoardItems(), m_commands->refreshAllBoards(),
                              m_commands->toggleSidebar(), m_commands->checkForUpdates(), m_commands->quit()});
    new UpdatePrompt(m_app.updater(), m_mainWindow);
    return m_mainWindow;
}

} // namespace pellor
