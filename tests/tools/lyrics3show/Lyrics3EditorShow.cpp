// Opens the Lyrics3 editor on two MP3 copies in a temporary folder, with some
// stamped lyrics typed in, and runs until the window is closed. Point the XDG
// folders at a scratch folder before starting it.

#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "tools/gui/Lyrics3ToolBaseFormUnit.h"

#include "controls/CLVEdit.h"
#include "foundation/core/AccountSetup.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    // The application object has to exist before any widget, and the texts are loaded before the
    // form is built.
    QApplication app(argc, argv);
    TRegistryAccountManager::ValidateAccount();
    TZvGlobal::Create();
    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));

    QTemporaryDir folder;
    using namespace mp3fixture;
    const QByteArray mp3 = id3v23(textFrame23("TIT2", "Morning Song") + textFrame23("TPE1", "The Band"), 256) +
                           mpegFrames(60) + id3v1("Morning Song", "The Band");
    int result = 1;
    {
        TLyrics3ToolBaseForm form;
        for (const char *name : {"01 Morning Song.mp3", "02 Evening Song.mp3"}) {
            const QString path = folder.filePath(QLatin1String(name));
            QFile file(path);
            // A short write counts as a failure too, and the program then ends with exit code 2.
            if (!file.open(QIODevice::WriteOnly) || file.write(mp3) != mp3.size())
                return 2;
            // Closing flushes the buffered bytes to disk, so that the form finds the complete file
            // at this path.
            file.close();
            form.AddFile(path, 0);
        }
        form.Prepare([](const QString &text) { return text; });
        // The third line carries two stamps for one text, at 25 seconds and at 1:40, which is 100
        // seconds.
        form.LyricsMemo->setPlainText(QStringLiteral("[00:12]The sun comes up over the hill\n"
                                                     "[00:18]and the birds begin to sing\n"
                                                     "[00:25][01:40]Morning, morning\n"
                                                     "[00:31]a brand new day"));
        form.ArtistCLVEdit->SetEditText(QStringLiteral("The Band"));
        form.show();
        result = app.exec();
    }
    TZvGlobal::Destroy();
    return result;
}
