#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName("net.pellor");
    QApplication::setApplicationName("Pellor");

    QMainWindow window;
    window.setWindowTitle("Pellor");
    window.resize(1100, 720);
    window.show();
    return application.exec();
}
