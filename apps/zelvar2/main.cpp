#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Calverin Design"));
    QApplication::setApplicationName(QStringLiteral("Zelvar2"));

    // Stands in until the real main window is wired in.
    QMainWindow window;
    window.setObjectName(QStringLiteral("ZelvarMainForm"));
    window.setWindowTitle(QStringLiteral("Zelvar 2 v1.7.6"));
    window.resize(900, 600);
    window.show();
    return app.exec();
}
