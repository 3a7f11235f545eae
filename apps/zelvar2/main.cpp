#include "foundation/gui/StartupManager.h"
#include "tageditor/gui/TagEditorTools.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallTagEditorTools();
    return ZelvarMain(app);
}
