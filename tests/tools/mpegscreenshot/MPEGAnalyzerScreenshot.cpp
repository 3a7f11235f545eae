// Opens the MPEG analyzer over a few generated files (a clean one, one with stray
// bytes, one with sync errors, a VBR one without header) in a scratch home, and
// focuses the VBR file so its report and chart show.
#include "tests/tools/MPEGStreamBuilder.h"
#include "tools/gui/MPEGAnalyzeForm.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace MPEGStreamBuilder;

namespace {

// Writes four MP3 files with known contents into a temporary folder, hands them to the analyzer
// form and runs until the window is closed. put() stores the bytes and returns the path, and vbr()
// builds a stream whose frames change bit rate. main() needs the scratch home first, then the
// account, globals and English texts, all before the form is created.
QString put(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray vbr(int count)
{
    static const int rates[] = {9, 5, 11, 9, 13, 7, 10, 9, 14, 3};
    QByteArray out = ID3v2Tag(1024);
    Header h;
    for (int i = 0; i < count; ++i) {
        // 7 and 10 share no factor, so ten frames in a row use each entry once: i = 0, 1, 2, 3
        // picks entries 0, 7, 4, 1, giving indexes 9, 9, 13, 5.
        h.BitRateIndex = rates[(i * 7) % 10];
        out += Frame(h);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before QApplication and the key store start, so that what they look up through these
    // variables lies in the temporary folder.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toLocal8Bit());
    QApplication app(argc, argv);
    KeyStore::resetCache();
    TRegistryAccountManager::setErrorReporter([](const QString &) {});
    TRegistryAccountManager::ValidateAccount();
    TZvGlobal::Create();
    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));

    QTemporaryDir music;
    QByteArray errors = Frames(Header(), 2000);
    // Each round puts 40 filler bytes between runs of frames, which makes three gaps and 3500
    // frames in all.
    for (int i = 0; i < 3; ++i)
        errors += QByteArray(40, 0x33) + Frames(Header(), 500);
    const QStringList files{
        put(music, QStringLiteral("01 Clean Constant.mp3"),
            ID3v2Tag(512) + Frames(Header(), 3000) + ID3v1Tag()),
        put(music, QStringLiteral("02 Stray Bytes.mp3"),
            ID3v2Tag(512) + QByteArray(10, 0x42) + Frames(Header(), 3000)),
        put(music, QStringLiteral("03 Sync Errors.mp3"), errors),
        put(music, QStringLiteral("04 Variable Without Header.mp3"), vbr(4000)),
    };
    TMPEGAnalyzeForm form;
    for (const QString &file : files)
        form.AddFile(file);
    form.AnalyzeAll();
    form.show();
    // Rows count from 0 in the order the files were added, so 3 is the fourth file.
    form.FocusRow(3);
    const int result = app.exec();
    TZvGlobal::Destroy();
    return result;
}
