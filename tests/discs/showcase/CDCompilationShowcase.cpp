// Opens the CD-writing wizard on its compilation page with a few folders, a 700 MB
// disc and some rows checked, for looking at it (not a test).
#include "discs/gui/CDWriteWizardDialog.h"
#include "discs/gui/CDWriteWizardPages.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/AppFolders.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

// Builds five album folders in a temporary directory, each holding one file of a set length, hands
// their parent to the wizard and then works the page through its own widgets. The folders have to
// exist before AddSubFolders gets the path, and the directory is a local of main, so it lasts
// until the event loop has ended.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TTranslationEngine::Create()->LoadLanguageFile(AppFolders::resourcesFolder() +
                                                   QStringLiteral("/languages/english.etf"));
    QTemporaryDir dir;
    const struct {
        const char *Name;
        qint64 MB;
    } albums[] = {{"Blue Harbour", 180},
                  {"Night Trains", 240},
                  {"Paper Lanterns", 95},
                  {"Salt and Cedar", 310},
                  {"Winter Sessions", 120}};
    for (const auto &album : albums) {
        const QString folder = dir.filePath(QString::fromUtf8(album.Name));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/01 Opening.mp3"));
        // Only the length is set and no audio is written: 180 becomes 180 * 1024 * 1024 =
        // 188743680 bytes. The five lengths add up to 945 MB, more than a 700 MB disc holds.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(album.MB * 1024 * 1024))
            return 1;
    }
    TCDWriteWizardDialog wizard(nullptr);
    wizard.SetWorkMode(0);
    wizard.AddSubFolders(dir.path());
    wizard.resize(760, 560);
    wizard.show();
    TCDWriteWizardWorkFrame *work = wizard.Work();
    work->SizeCombo->setCurrentIndex(2);
    work->FillButton->click();
    return app.exec();
}
