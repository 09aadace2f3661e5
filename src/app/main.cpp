#include "app/AppScenes.h"
#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "app/SingleInstance.h"
#include "ui/AppearanceController.h"
#include "ui/WindowManager.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName("net.pellor");
    QApplication::setApplicationName("Pellor");
    QGuiApplication::setDesktopFileName("net.pellor");

    // A "pellor:" URL (the browser's sign-in callback) is the only argument
    // the app reads. A second process hands it to the running one and leaves.
    pellor::SingleInstance instance(pellor::SingleInstance::defaultDirectory());
    const auto callback = pellor::SingleInstance::callbackArgument(QApplication::arguments().mid(1));
    switch (instance.start(callback.value_or(QString()))) {
    case pellor::SingleInstance::Role::Forwarded:
        return 0;
    case pellor::SingleInstance::Role::Failed:
        qWarning("Pellor is already running but did not answer.");
        return 1;
    case pellor::SingleInstance::Role::Primary:
        break;
    }

    // Chrome, store and analytics, then the long-lived objects; a store that
    // cannot be opened ends the process here, before any window.
    pellor::MyApp app(pellor::MyApp::Options::standard());
    app.appearanceController().applyToApplication();

    pellor::AppScenes scenes(app, pellor::WindowManager::shared());
    pellor::MainWindow* window = scenes.makeMainWindow();
    QObject::connect(&instance, &pellor::SingleInstance::activationRequested, window,
                     [window] { pellor::WindowManager::bringToFront(window); });
    QObject::connect(&instance, &pellor::SingleInstance::urlReceived, window, [window](const QString& url) {
        window->openUrl(url);
        pellor::WindowManager::bringToFront(window);
    });
    window->show();
    return application.exec();
}
