#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace pellor {

class AppCommands;
class ContentView;
class ContentViewModel;
class MainWindow;
class MyApp;
class FeedbackViewModel;
class NotificationRouter;
class NotificationViewModel;
class QuickCaptureTray;
class WindowManager;

// The app's windows: the main window with its menu, and the board settings,
// board dashboard and account windows opened by identifier. No control opens
// the dashboard; it is declared so that opening another window closes it.
class AppScenes : public QObject {
    Q_OBJECT

public:
    AppScenes(MyApp& app, WindowManager& windows, QObject* parent = nullptr);
    ~AppScenes() override;

    // Makes the main window (not yet shown).
    MainWindow* makeMainWindow();
    // The tray's quick capture, where the desktop has a tray; null elsewhere.
    QuickCaptureTray* makeQuickCapture();

    MainWindow* mainWindow() const { return m_mainWindow; }
    ContentViewModel* contentModel() const { return m_contentModel; }
    AppCommands* commands() const { return m_commands; }
    // The one notification feed; the main window switches its polling with the sign-in.
    NotificationViewModel* notificationFeed() const { return m_notificationFeed; }

    // The settings window's value "users" (exactly) opens its Users tab;
    // anything else, or none, its General tab.
    static bool opensUsersTab(const std::optional<QString>& value);

private:
    void registerAuxiliaryWindows();
    void placeAccountControls(ContentView& content);
    void connectBoardSheets(ContentView& content);
    void connectRailToFeed(ContentView& content);

    MyApp& m_app;
    WindowManager& m_windows;
    AppCommands* m_commands = nullptr;
    ContentViewModel* m_contentModel = nullptr;
    MainWindow* m_mainWindow = nullptr;
    NotificationViewModel* m_notificationFeed = nullptr;
    std::unique_ptr<NotificationRouter> m_notificationRouter;
    FeedbackViewModel* m_feedback = nullptr;
    QuickCaptureTray* m_quickCapture = nullptr;
};

} // namespace pellor
