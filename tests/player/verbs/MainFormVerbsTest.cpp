/*
 * Drives a main window inside the test process with macro lines and command-line words, then
 * checks which files land in the active playlist, whether the delay timer runs and which file
 * plays in the end. The fixture encodes three MP3 files, builds the window from a host that holds
 * the playlist readers, and reads results through the window's data module. Entries are checked
 * right after a request returns, but playback hangs on a one-second timer, so a test that expects
 * sound must run the event loop through waitForPlaying.
 */
#include "player/mainform/MainFormSupport.h"

#include "player/core/FMODClass.h"
#include "player/core/OrsenVerbLines.h"
#include "player/readers/PlaylistFileReaders.h"

#include "foundation/core/TranslationEngine.h"

#include "AudioFixtures.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString openLine(const QString &file)
{
    return OrsenVerbs::MacroLine(TOrsenVerb::Open, file);
}
QString playLine(const QString &file)
{
    return OrsenVerbs::MacroLine(TOrsenVerb::Play, file);
}
QString enqueueLine(const QString &file)
{
    return OrsenVerbs::MacroLine(TOrsenVerb::Enqueue, file);
}

// The window on the real engine (null output) with three short MP3 files.
class MainFormVerbsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = TTranslationEngine::Create();
        m_engine->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
        for (const char *name : {"a.mp3", "b.mp3", "c.mp3"}) {
            const QString file = m_world.File(QLatin1String(name));
            // An empty string means the file was encoded. On failure the assertion leaves SetUp,
            // and googletest then skips the test body but still calls TearDown.
            ASSERT_EQ(mvtest::encodeFile(mvtest::clickTrack(120.0, 8.0), file.toStdString(), "libmp3lame"),
                      std::string());
            m_files << file;
        }
        TOrsenHost host;
        // The readers must be in the host before the window is built from it; the playlist file
        // test depends on them.
        InstallPlaylistFileReaders(host);
        m_form = std::make_unique<TOrsenMainForm>(host);
        m_form->show();
        m_module = m_form->DataModule();
        ASSERT_NE(m_module->ActivePlaylist(), nullptr);
    }
    void TearDown() override
    {
        // The window goes before its language file is unloaded. After a failed SetUp m_form may
        // still be null, which reset accepts, and m_engine is set ahead of the first assertion.
        m_form.reset();
        m_engine->LoadLanguageFile(QString());
    }

    QStringList entries() const
    {
        QStringList names;
        const TPlaylistItem *active = m_module->ActivePlaylist();
        // Without an active playlist the loop does not run, so the answer is the same empty list
        // as for a playlist with no entries.
        for (int i = 0; active && i < active->EntryCount(); ++i)
            names << active->EntryCollection.GetEntry(i)->Filename;
        return names;
    }
    bool playing(const QString &file) const
    {
        // Both must hold: the state alone would also accept another file that happens to play.
        return m_module->Player()->GetState() == TPlayerBaseClass::psPlaying &&
               m_module->PlayingFile() == file;
    }
    bool waitForPlaying(const QString &file) const
    {
        // Polls about every 20 ms for at most 30 s. The wait has to be qWait, which runs the event
        // loop; with a plain sleep the window's timer could not fire. The closing check counts a
        // start that falls right on the deadline.
        const QDeadlineTimer deadline(30000);
        while (!playing(file) && !deadline.hasExpired())
            QTest::qWait(20);
        return playing(file);
    }

    mainformtest::SkinnedWorld m_world;
    std::shared_ptr<TTranslationEngine> m_engine;
    QStringList m_files;
    std::unique_ptr<TOrsenMainForm> m_form;
    // Borrowed from m_form, so it must not be used once TearDown has reset the window.
    TOrsenDataModule *m_module = nullptr;
};

TEST_F(MainFormVerbsTest, OpenAndEnqueueInOneRequestAddBothAndTheLastPlaysWhenTheWaitEnds)
{
    const QString a = m_files.at(0), b = m_files.at(1);
    EXPECT_EQ(m_form->DDETimer(), nullptr);
    // Two lines in one request give the entries a, b. The open line asks for playback, yet b
    // plays, as the last file added, although it came with the enqueue line.
    m_form->OrsenDdeServerExecuteMacro({openLine(a), enqueueLine(b)});
    EXPECT_EQ(entries(), QStringList({a, b}));
    // Nothing plays before the second of quiet has passed.
    QTimer *timer = m_form->DDETimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_NE(m_module->Player()->GetState(), TPlayerBaseClass::psPlaying);

    ASSERT_TRUE(waitForPlaying(b));
    EXPECT_EQ(m_module->ActivePlaylist()->CurrentEntry()->Filename, b);
    // The timer stays, stopped, until the next request.
    EXPECT_EQ(m_form->DDETimer(), timer);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}

TEST_F(MainFormVerbsTest, EachPlayRequestStartsTheWaitAgainAndTheLastFilePlays)
{
    // A QPointer turns null when its timer is deleted, which is how the loop sees that the earlier
    // timer is gone. On the first pass it is null from the start.
    QPointer<QTimer> previous;
    for (const QString &file : m_files) {
        m_form->OrsenDdeServerExecuteMacro({playLine(file)});
        QTimer *timer = m_form->DDETimer();
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), 1000);
        // The earlier wait was dropped with its timer.
        EXPECT_TRUE(previous.isNull());
        previous = timer;
        EXPECT_NE(m_module->Player()->GetState(), TPlayerBaseClass::psPlaying);
    }
    EXPECT_EQ(entries(), m_files);
    ASSERT_TRUE(waitForPlaying(m_files.at(2)));
}

TEST_F(MainFormVerbsTest, AnUnknownMacroIsIgnoredFirstAndEnqueuesAfterAnEnqueueLine)
{
    const QString a = m_files.at(0), b = m_files.at(1);
    const QString unknown = QStringLiteral("[Delete(\"%1\")]").arg(a);
    m_form->OrsenDdeServerExecuteMacro({unknown});
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(m_form->DDETimer(), nullptr);

    // Here the unknown line follows the verb before it: b is enqueued, then a as well, which gives
    // b, a.
    m_form->OrsenDdeServerExecuteMacro({enqueueLine(b), unknown});
    EXPECT_EQ(entries(), QStringList({b, a}));
    // Enqueued files wait for the user.
    EXPECT_EQ(m_form->DDETimer(), nullptr);
    m_form->OrsenDdeServerExecuteMacro({});
    EXPECT_EQ(entries(), QStringList({b, a}));
}

TEST_F(MainFormVerbsTest, APlaylistFileBringsItsEntries)
{
    const QString list = m_world.File(QStringLiteral("two.m3u"));
    // The list holds bare names, while the expected entries are the names in m_files, so the
    // reader has to place them in a folder.
    ASSERT_TRUE(zvtest::writeAll(list, "#EXTM3U\nb.mp3\nc.mp3\n"));
    m_form->OrsenDdeServerExecuteMacro({openLine(list)});
    EXPECT_EQ(entries(), QStringList({m_files.at(1), m_files.at(2)}));
    ASSERT_TRUE(waitForPlaying(m_files.at(2)));
}

TEST_F(MainFormVerbsTest, TheCommandLineGoesTheVerbsWay)
{
    const QString folder = m_world.File(QString());
    ASSERT_TRUE(zvtest::writeAll(m_world.File(QStringLiteral("notes.txt")), "x"));
    // The automation start and names that are no playable files add nothing.
    m_form->HandleCommandLine({QStringLiteral("-Embedding"), QStringLiteral("a.mp3")}, folder);
    // notes.txt exists but is no audio file, and gone.mp3 was never created.
    m_form->HandleCommandLine({QStringLiteral("notes.txt"), QStringLiteral("gone.mp3")}, folder);
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(m_form->DDETimer(), nullptr);

    m_form->HandleCommandLine({QStringLiteral("--enqueue"), QStringLiteral("a.mp3")}, folder);
    // The switch counts for the whole line, so it may also stand behind the file name.
    m_form->HandleCommandLine({QStringLiteral("b.mp3"), QStringLiteral("/ADD")}, folder);
    EXPECT_EQ(entries(), QStringList({m_files.at(0), m_files.at(1)}));
    EXPECT_EQ(m_form->DDETimer(), nullptr);

    // A plain name is opened: added and played.
    m_form->HandleCommandLine({QStringLiteral("c.mp3")}, folder);
    EXPECT_EQ(entries(), m_files);
    ASSERT_TRUE(waitForPlaying(m_files.at(2)));
}

} // namespace
