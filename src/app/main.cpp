#include "app/SingleInstance.h"

#include <QApplication>
#include <QMainWindow>

namespace {

void bringToFront(QWidget& window)
{
    window.show();
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName("net.pellor");
    QApplication::setApplicationName("Pellor");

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

    QMainWindow window;
    window.setWindowTitle("Pellor");
    window.resize(1100, 720);
    QObject::connect(&instance, &pellor::SingleInstance::activationRequested, &window,
                     [&window] { bringToFront(window); });
    QObject::connect(&instance, &pellor::SingleInstance::urlReceived, &window,
                     [&window](const QString&) { bringToFront(window); });
    window.show();
    return application.exec();
}
