/*
 * Checks how the player ends after a failure or an Exit, and what it leaves on disk. Three tests
 * start the separate program named by ORSEN_CRASH_PROBE, wait for it to finish, and judge it by
 * its exit code and by the files that remain, so its exit cannot end the test run. The other two
 * call static functions of TOrsenApplication in this process, and for that they register a local
 * data module with SetInstance and clear it again before it goes out of scope.
 */
#include "DesktopTestSupport.h"

#include "player/core/OrsenSettings.h"
#include "player/core/PlaylistStore.h"
#include "player/gui/OrsenApplication.h"

#include "foundation/core/PlayerLinkContract.h"
#include "platform/LoggerUnit.h"

#include <QProcess>

namespace {

class CrashJournalTest : public desktoptest::DesktopTest {};

TEST_F(CrashJournalTest, AnExceptionInASlotSavesJournalsAndEndsThePlayer)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(ORSEN_CRASH_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(120000)) << probe.errorString().toStdString();
    const QString output = QString::fromLocal8Bit(probe.readAll());
    // QProcess gives a meaningful exit code only after a normal exit, so the status is asserted
    // before the code is compared.
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(probe.exitCode(), TOrsenApplication::kCrashExitCode) << output.toStdString();

    const QString journal = QString::fromUtf8(zvtest::readAll(TOrsenApplication::CrashJournalFile()));
    const QStringList lines = journal.split(QLatin1Char('\n'));
    // Gives the index of the first line that ends with the text, or -1. Matching the end lets a
    // line carry anything in front of its message, and trimming drops a trailing carriage return.
    const auto lineOf = [&lines](const QString &text) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).trimmed().endsWith(text))
                return i;
        return -1;
    };
    // The header fixes the places of the rest: with it at index 4, the message must be at 5, the
    // class at 6 and the closing line at 7 or later. A missing line gives -1 and fails its check.
    const int unhandled = lineOf(QStringLiteral("Unhandled Exception"));
    ASSERT_GE(unhandled, 0) << journal.toStdString();
    EXPECT_EQ(lineOf(QStringLiteral("Message: the probe failed on purpose")), unhandled + 1)
        << journal.toStdString();
    EXPECT_EQ(lineOf(QStringLiteral("Class: std::runtime_error")), unhandled + 2) << journal.toStdString();
    EXPECT_GT(lineOf(QStringLiteral("Fatal error: Terminating app.")), unhandled + 2)
        << journal.toStdString();

    // What the player held when it failed is on disk.
    TPlaylistHandler store;
    ASSERT_NO_THROW(ReadStore(m_store, store));
    bool found = false;
    for (int i = 0; i < store.PlaylistCollection.Count(); ++i)
        found |= store.PlaylistCollection.GetItem(i)->DisplayName == QStringLiteral("Made before the crash");
    EXPECT_TRUE(found);
    TOrsenSettings settings;
    ASSERT_NO_THROW(ReadStore(m_world.SettingsFile(), settings));
    EXPECT_EQ(settings.Volume, 77);
}

TEST_F(CrashJournalTest, AFailureBeforeTheEventLoopEndsThePlayerOnceItRuns)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(ORSEN_CRASH_PROBE), {QStringLiteral("--before-loop")});
    // The time limit is the real check here. In Qt a quit asked for before the event loop runs has
    // no effect, so a player that asked only then would run on.
    ASSERT_TRUE(probe.waitForFinished(120000)) << "the player went on after the failure";
    const QString output = QString::fromLocal8Bit(probe.readAll());
    EXPECT_EQ(probe.exitCode(), TOrsenApplication::kCrashExitCode) << output.toStdString();
    const QString journal = QString::fromUtf8(zvtest::readAll(TOrsenApplication::CrashJournalFile()));
    EXPECT_TRUE(journal.contains(QStringLiteral("Message: the probe failed before the loop")))
        << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("Fatal error: Terminating app.")));
}

TEST_F(CrashJournalTest, ExitFromTheTrayEndsThePlayerAndItStartsThereAgain)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(ORSEN_CRASH_PROBE), {QStringLiteral("--exit-from-tray")});
    ASSERT_TRUE(probe.waitForFinished(120000)) << "the player went on after Exit";
    const QString output = QString::fromLocal8Bit(probe.readAll());
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("hidden: 1"))) << output.toStdString();
    TOrsenSettings settings;
    ASSERT_NO_THROW(ReadStore(m_world.SettingsFile(), settings));
    EXPECT_TRUE(settings.Minimized);
}

TEST_F(CrashJournalTest, AnAutomationFailureRenewsTheObjectAndGoesOn)
{
    int made = 0;
    TOrsenHost host;
    // The factory makes no object and only counts its calls. The counter is declared before the
    // module, so it outlives the lambda that refers to it.
    host.MakeAutomationObject = [&made](TOrsenDataModule &) -> std::unique_ptr<IOrsenAutomationObject> {
        ++made;
        return nullptr;
    };
    TOrsenDataModule module(nullptr, std::move(host));
    TOrsenDataModule::SetInstance(&module);
    // Building the module may already have called the factory, so the renewal is measured from
    // this count.
    const int before = made;
    const bool goesOn = TOrsenApplication::HandleException(EOrsenPlayerFailure(QStringLiteral("bus gone")));
    TOrsenDataModule::SetInstance(nullptr);
    EXPECT_TRUE(goesOn);
    EXPECT_EQ(made, before + 1);
    const QString journal = QString::fromUtf8(zvtest::readAll(TOrsenApplication::CrashJournalFile()));
    EXPECT_TRUE(journal.contains(QStringLiteral("Message: bus gone"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("Reconstructing COM object")));
    EXPECT_FALSE(journal.contains(QStringLiteral("Terminating")));

    // A second failure the same day keeps the first one's record.
    TOrsenDataModule::SetInstance(&module);
    EXPECT_TRUE(TOrsenApplication::HandleException(EOrsenPlayerFailure(QStringLiteral("bus gone again"))));
    TOrsenDataModule::SetInstance(nullptr);
    const QString both = QString::fromUtf8(zvtest::readAll(TOrsenApplication::CrashJournalFile()));
    // The shorter text is also part of the longer one, so both records match it and give 2. The
    // next check counts the second record alone. A journal that was overwritten would give 1 here.
    EXPECT_EQ(both.count(QStringLiteral("Message: bus gone")), 2) << both.toStdString();
    EXPECT_EQ(both.count(QStringLiteral("Message: bus gone again")), 1) << both.toStdString();
}

TEST_F(CrashJournalTest, AStoreThatCannotBeWrittenIsJournaled)
{
    TOrsenDataModule module(nullptr, TOrsenHost{});
    TOrsenDataModule::SetInstance(&module);
    // A folder where the store file should be: no file can replace it.
    ASSERT_TRUE(QFile::remove(m_store));
    ASSERT_TRUE(QDir().mkpath(m_store));
    const QString journalFile = m_world.File(QStringLiteral("crash.mjf"));
    bool saved = true;
    {
        // The inner block destroys the journal object before its file is read below.
        TJournal journal(journalFile);
        saved = TOrsenApplication::SaveFiles(journal);
    }
    TOrsenDataModule::SetInstance(nullptr);
    EXPECT_FALSE(saved);
    const QString journal = QString::fromUtf8(zvtest::readAll(journalFile));
    // The failed playlist store must not stop the settings from being saved: both lines are
    // expected although the result is false.
    EXPECT_TRUE(journal.contains(QStringLiteral("Cannot save the playlists: "))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("Settings saved: "))) << journal.toStdString();
    QDir(m_store).removeRecursively();
}

} // namespace
