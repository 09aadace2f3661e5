#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace pellor {

class AppCommands;
class ContentView;
class ContentViewModel;
class MainWindow;
class MyApp;
class WindowManager;

// The app's windows: the main window with its menu, and the board settings,
// board dashboard and account windows opened by identifier. The dashboard is
// declared for when a control opens it; none does yet.
class AppScenes : public QObject {
    Q_OBJECT

public:
    AppScenes(MyApp& app, WindowManager& windows, QObject* parent = nullptr);
    ~AppScenes() override;

    // Makes the main window (not yet shown).
    MainWindow* makeMainWindow();

    MainWindow* mainWindow() const { return m_mainWindow; }
    ContentViewModel* contentModel() const { return m_contentModel; }
    AppCommands* commands() const { return m_commands; }

    // The settings window's value "users" (exactly) opens its Users tab;
    // anything else, or none, its General tab.
    static bool opensUsersTab(const std::optional<QString>& value);

private:
    void registerAuxiliaryWindows();

    MyApp& m_app;
    WindowManager& m_windows;
    AppCommands* m_commands = nullptr;
    ContentViewModel* m_contentModel = nullptr;
    MainWindow* m_mainWindow = nullptr;
};

} // namespace pellor
