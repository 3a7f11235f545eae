// The side files the tag editor keeps while the user goes from file to file are gone once
// Finish has written the files, for Ogg files as for MP3 files, and also for a file that
// could not be written: nothing of the edit is left in the cache folder for later. Cancel
// takes them along too, and the next start removes what a killed editor left.
#include "WizardTestSupport.h"

#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>

#include <csignal>
#include <cstdio>

using namespace wizardtest;

namespace {

// The side files (their names end in upper case) anywhere below the folder.
QStringList sideFilesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.ID32"), QStringLiteral("*.ID31"), QStringLiteral("*.OGG"), QStringLiteral("*.L3")},
                    QDir::Files | QDir::CaseSensitive, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

TEST_F(WizardTest, FinishLeavesNoSideFilesOfOggFilesWrittenOrNot)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Ogg", "ARTIST=Artist"};
    const QString ogg = m_lib->home.file(QStringLiteral("music/song.ogg"));
    ASSERT_TRUE(zvtest::writeAll(ogg, oggtest::buildFile(spec)));
    // Its last page's checksum fails: it is not written.
    QByteArray damagedBytes = oggtest::buildFile(spec);
    damagedBytes[damagedBytes.size() - 1] = char(damagedBytes.back() ^ 0x40);
    const QString damaged = m_lib->home.file(QStringLiteral("music/damaged.ogg"));
    ASSERT_TRUE(zvtest::writeAll(damaged, damagedBytes));
    const QString mp3File = mp3(QStringLiteral("song.mp3"), "Mp3");
    const QString cache = settings().GetTemporaryPath();

    open({ogg, damaged, mp3File});
    toFirstFile();
    for (const char *title : {"Ogg edited", "Damaged edited", "Mp3 edited"}) {
        type("TITL", QLatin1String(title));
        next();
    }

    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    TMP3Object written;
    ASSERT_TRUE(written.LoadTags(ogg, true, true, false, true));
    EXPECT_EQ(written.GetTitle(), QStringLiteral("Ogg edited"));
    EXPECT_EQ(fileTitle(mp3File), QStringLiteral("Mp3 edited"));
    EXPECT_EQ(zvtest::readAll(damaged), damagedBytes);
    ASSERT_EQ(m_dialog->Unwritten().size(), 1);
    EXPECT_EQ(m_dialog->Unwritten().first().FileName, damaged);
    m_dialog.reset();
    EXPECT_EQ(sideFilesBelow(cache).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(sideFilesBelow(m_lib->home.path()).join(QLatin1Char('\n')).toStdString(), "");
}

// Cancel ends the command: the edits kept in side files while the user went from file to
// file go with it, for Ogg files as for MP3 files.
TEST_F(WizardTest, CancelLeavesNoSideFiles)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Ogg"};
    QStringList files;
    for (const char *name : {"music/a.ogg", "music/b.ogg", "music/c.ogg"}) {
        files << m_lib->home.file(QLatin1String(name));
        ASSERT_TRUE(zvtest::writeAll(files.last(), oggtest::buildFile(spec)));
    }
    files << mp3(QStringLiteral("d.mp3"), "D") << mp3(QStringLiteral("e.mp3"), "E");
    QStringList before;
    for (const QString &file : files)
        before << QString::fromLatin1(zvtest::readAll(file).toHex());

    open(files);
    toFirstFile();
    for (const char *title : {"A", "B", "C", "D"}) {
        type("TITL", QLatin1String(title));
        next();
    }
    ASSERT_FALSE(sideFilesBelow(m_lib->home.path()).isEmpty()) << "the edits are kept in side files";
    Answer = true;
    cancel();

    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_EQ(sideFilesBelow(m_lib->home.path()).join(QLatin1Char('\n')).toStdString(), "");
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(QString::fromLatin1(zvtest::readAll(files[i]).toHex()), before[i])
            << files[i].toStdString();
}

// Run by AStartAfterAKilledEditorRemovesItsSideFiles: edits two files, says where its home
// is, and waits to be killed.
TEST_F(WizardTest, KilledEditorHelper)
{
    if (!qEnvironmentVariableIsSet("ZV_KILLED_EDITOR_HELPER"))
        GTEST_SKIP() << "run and killed by AStartAfterAKilledEditorRemovesItsSideFiles";
    const QString first = mp3(QStringLiteral("first.mp3"), "First", "1/9", false);
    const QString second = mp3(QStringLiteral("second.mp3"), "Second", "2/9", false);
    open({first, second}, TTagEditorWizardDialog::ExplorerView);
    toFirstFile();
    type("TITL", QStringLiteral("Edited"));
    next();
    type("TITL", QStringLiteral("Edited too"));
    back();
    std::printf("HOME %s\n", qPrintable(QDir::homePath()));
    std::fflush(stdout);
    for (;;)
        QTest::qWait(1000);
}

// Run by AStartAfterAKilledEditorRemovesItsSideFiles as the next start: the sweep the
// start-up makes, in the home the killed editor used.
TEST(SideFileSweepHelper, AsTheStartDoes)
{
    if (!qEnvironmentVariableIsSet("ZV_SIDE_FILE_SWEEP_HELPER"))
        GTEST_SKIP() << "run by AStartAfterAKilledEditorRemovesItsSideFiles";
    std::printf("REMOVED %d\n", RemoveStaleTagSideFiles());
}

TEST(SideFilesOfAKilledEditor, AStartAfterAKilledEditorRemovesItsSideFiles)
{
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZV_KILLED_EDITOR_HELPER"), QStringLiteral("1"));
    editor.setProcessEnvironment(env);
    editor.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=WizardTest.KilledEditorHelper")});
    // However the test ends, the editor goes with its QProcess.
    ASSERT_TRUE(editor.waitForStarted(30000));
    QString home;
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (home.isEmpty() && waited.elapsed() < 120000 && editor.state() == QProcess::Running) {
        editor.waitForReadyRead(1000);
        said += editor.readAllStandardOutput();
        for (const QByteArray &line : said.split('\n'))
            if (line.startsWith("HOME "))
                home = QString::fromLocal8Bit(line.mid(5));
    }
    ASSERT_FALSE(home.isEmpty()) << said.toStdString() << editor.readAllStandardError().toStdString();
    // The killed editor leaves its folders behind; they go with this test.
    const auto removeHome = qScopeGuard([home] { QDir(home).removeRecursively(); });
    const QStringList left = sideFilesBelow(home);
    ASSERT_FALSE(left.isEmpty()) << "the editor keeps its edits in side files";

    ASSERT_EQ(::kill(pid_t(editor.processId()), SIGKILL), 0);
    ASSERT_TRUE(editor.waitForFinished(30000));
    EXPECT_EQ(sideFilesBelow(home), left) << "a killed program removes nothing";

    // The next start, with the killed editor's folders.
    QProcess start;
    QProcessEnvironment startEnv = QProcessEnvironment::systemEnvironment();
    startEnv.insert(QStringLiteral("ZV_SIDE_FILE_SWEEP_HELPER"), QStringLiteral("1"));
    startEnv.insert(QStringLiteral("HOME"), home);
    for (const QString folder : {QStringLiteral("config"), QStringLiteral("data"), QStringLiteral("cache")})
        startEnv.insert(QStringLiteral("XDG_%1_HOME").arg(folder.toUpper()),
                        home + QLatin1Char('/') + folder);
    start.setProcessEnvironment(startEnv);
    start.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SideFileSweepHelper.AsTheStartDoes")});
    ASSERT_TRUE(start.waitForFinished(120000));
    const QByteArray startSaid = start.readAllStandardOutput();
    EXPECT_TRUE(startSaid.contains(QByteArray("REMOVED ") + QByteArray::number(left.size())))
        << startSaid.toStdString();
    EXPECT_EQ(sideFilesBelow(home).join(QLatin1Char('\n')).toStdString(), "");
}
