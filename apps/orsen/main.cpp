#include "player/core/OrsenHelpers.h"
#include "player/core/OrsenPlayer3.h"
#include "player/gui/OrsenProgram.h"
#include "player/readers/PlaylistFileReaders.h"

#include "tools/core/FilenameToTag.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orsen"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kOrsenVersion));
    TOrsenHost host;
    host.MakeFilenameParser = &MakeFilenameToTag;
    InstallPlaylistFileReaders(host);
    // The automation server on the session bus, published as the window makes it.
    host.MakeAutomationObject = OrsenAutomation::SessionBusMaker();
    return OrsenMain(host);
}
