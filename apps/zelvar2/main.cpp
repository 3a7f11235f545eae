#include "foundation/gui/StartupManager.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return ZelvarMain(app);
}
