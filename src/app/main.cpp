#include "app/AppScenes.h"
#include "app/ContentViewModel.h"
#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "app/SingleInstance.h"
#include "app/StartupProbe.h"
#include "app/StartupWarmup.h"
#include "app/TerminationSignals.h"
#include "persistence/LocalStore.h"
#include "ui/AppearanceController.h"
#include "ui/AlertChrome.h"
#include "ui/PopupHoverSync.h"
#include "ui/WindowChromeManager.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

namespace {

void showFatalMessage(const QString& message)
{
    pellor::AppearanceController::shared().applyToApplication();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Pellor"), QStringLiteral("Pellor cannot start."),
                    QMessageBox::Close);
    box.setInformativeText(message);
    pellor::AlertChrome::apply(box);
    box.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer clock;
    clock.start();
    QApplication application(argc, argv);
    QApplication::setOrganizationName("net.pellor");
    QApplication::setApplicationName("Pellor");
    QGuiApplication::setDesktopFileName("net.pellor");
    // The menus sit in the window's own title band, never in a desktop's
    // global menu; saying so up front spares every menu bar a bus query.
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);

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
    case pellor::SingleInstance::Role::Refused:
        qWarning("%s", qPrintable(pellor::SingleInstance::refusalMessage()));
        return 1;
    case pellor::SingleInstance::Role::Primary:
        break;
    }

    // A desktop logout (SIGTERM) or Ctrl+C quits as the Quit command does,
    // so everything below is torn down and flushed on the way out.
    pellor::TerminationSignals terminationSignals([] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });

    // Fonts and the session bus get ready on workers from here on.
    pellor::StartupWarmup warmup;
    // Chrome, store and analytics, then the long-lived objects; a store that
    // cannot be opened ends the process here, before any window, with its
    // message in a dialog for whoever started Pellor from a desktop.
    pellor::MyApp::setFatalReporter(showFatalMessage);
    pellor::MyApp app(pellor::MyApp::Options::standard());
    app.appearanceController().applyToApplication();
    pellor::PopupHoverSync::install();

    pellor::AppScenes scenes(app, pellor::WindowManager::shared());
    pellor::MainWindow* window = scenes.makeMainWindow();
    QObject::connect(&instance, &pellor::SingleInstance::activationRequested, window,
                     [window] { pellor::WindowManager::bringToFront(window); });
    QObject::connect(&instance, &pellor::SingleInstance::urlReceived, window, [window](const QString& url) {
        window->openUrl(url);
        pellor::WindowManager::bringToFront(window);
    });
    if (pellor::StartupProbe::isWanted())
        new pellor::StartupProbe(window, *scenes.contentModel(), clock, window);
    // The chrome goes on before the native window exists, so the window is
    // mapped once, with its final flags.
    pellor::WindowChromeManager::configure(window);
    pellor::WindowManager::centre(window, nullptr);
    window->show();
    // The tray's quick capture, on desktops that have a tray, once the window
    // has painted (or a second on, should it never paint).
    const auto makeQuickCapture = [&scenes] { scenes.makeQuickCapture(); };
    QObject::connect(scenes.contentModel(), &pellor::ContentViewModel::firstPainted, window, makeQuickCapture,
                     Qt::SingleShotConnection);
    QTimer::singleShot(1000, window, makeQuickCapture);
    const int status = application.exec();
    // Quit, however it came (the Quit command, a desktop logout), leaves
    // the settings on disk.
    app.localStore().flush();
    return status;
}
