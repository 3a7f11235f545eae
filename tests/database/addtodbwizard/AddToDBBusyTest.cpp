// The main program's add wizard shares the progress pages with the file-manager
// extension's: while another program (a second process of this test program) writes
// to the library, a step waits for it and says so, and goes on once it is free; a step
// that fails or is stopped ends on its page, which says what happened and what was
// added, and leaves only Close.
#include "AddToDBWizardSupport.h"
#include "LibraryLockHolder.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace dialogtest;
using namespace addtodbtest;

namespace {

class BusyWizardTest : public WizardTest {
protected:
    bool hold() { return holder.Hold(lib.db().FileName(), lib.home.path()); }
    // Runs check every 50 ms (inside the step's wait as well) until it says done.
    void watch(const std::function<bool()> &check)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, check] {
            if (check())
                timer.stop();
        });
        timer.start(50);
    }

    locktest::TLockHolder holder;
    QTimer timer;
};

} // namespace

TEST_F(BusyWizardTest, TheAddWaitsForAnotherProgramsWriteAndGoesOnOnceItIsFree)
{
    writeAlbums(2, 5);
    setPictureOptions(false, false);
    showPreset(1, 1);
    addFolder(music(QStringLiteral("Albums")));
    ASSERT_TRUE(hold());
    QString waiting;
    bool cancelOffered = false;
    watch([&] {
        TAddToDBProgressWizardPageFrame *page = wizard->ProgressPage();
        if (!page->Waiting())
            return false;
        waiting = page->StepLabel->text();
        cancelOffered = wizard->CancelButton->isEnabled();
        holder.Release();
        return true;
    });
    next();

    ASSERT_TRUE(holder.Finished());
    EXPECT_TRUE(waiting.contains(QStringLiteral("Another program is writing to the library")))
        << qPrintable(waiting);
    EXPECT_TRUE(cancelOffered);
    EXPECT_TRUE(wizard->IsFinishing());
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 10);
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT count(*) FROM tblCollections WHERE DisplayName = ?"),
                         {QLatin1String(locktest::kHeldName)})
                  .toInt(),
              1);
}

// Finish meets the other program's write while it stores the pictures; the user stops
// the wait. The files stay added, the page says the pictures were not all stored.
TEST_F(BusyWizardTest, StoppingTheWaitWhileStoringPicturesEndsOnThePictureProgressPage)
{
    writeAlbums(3, 2);
    showPreset(1, 1);
    addFolder(music(QStringLiteral("Albums")));
    next();
    ASSERT_EQ(page(), TAddToDBWizardDialog::PicturesPageIndex);
    ASSERT_TRUE(hold());
    watch([&] {
        if (!wizard->PictureProgressPage()->Waiting())
            return false;
        QTest::mouseClick(wizard->CancelButton, Qt::LeftButton);
        return true;
    });
    next();

    TAddToDBWizardPictureProgressPage &progress = *wizard->PictureProgressPage();
    ASSERT_TRUE(progress.Failed());
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.HeadingLabel->text(),
              QStringLiteral("The files were added; their album pictures were not all stored"));
    EXPECT_TRUE(
        progress.StepLabel->text().contains(QStringLiteral("stopped while another program was writing")))
        << qPrintable(progress.StepLabel->text());
    EXPECT_EQ(wizard->CancelButton->text(), QStringLiteral("Close"));
    EXPECT_FALSE(wizard->NextButton->isEnabled());
    EXPECT_FALSE(wizard->PreviousButton->isEnabled());
    ASSERT_TRUE(holder.Finished());
    QTest::mouseClick(wizard->CancelButton, Qt::LeftButton);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 6);
    EXPECT_TRUE(wizard->FilesWereAdded());
}

// The library fills up half-way (SQLite's page limit fails a write as a full disk
// does): the add stops, and its page says why and how many files went in, and lists
// the ones that did not.
TEST_F(BusyWizardTest, AnAddThatStopsOnAFullLibraryEndsOnThePageWithWhatWentIn)
{
    writeAlbums(3, 100);
    setPictureOptions(false, false);
    showPreset(1, 1);
    addFolder(music(QStringLiteral("Albums")));
    const qint64 pages = lib.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    ASSERT_TRUE(lib.db().Exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 8)));
    next();

    const int stored = int(lib.count(QStringLiteral("tblDetail")));
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 300);
    TAddToDBProgressWizardPageFrame &progress = *wizard->ProgressPage();
    ASSERT_TRUE(progress.Failed());
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_FALSE(wizard->IsFinishing());
    EXPECT_TRUE(wizard->FilesWereAdded());
    const QString text = progress.StepLabel->text();
    EXPECT_TRUE(text.contains(QStringLiteral("database or disk is full"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("%1 of 300 files were added to the library.").arg(stored)))
        << qPrintable(text);
    const QStringList notAdded = progress.NotDoneList->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(notAdded.size(), 300 - stored);
    for (const QString &file : notAdded)
        EXPECT_EQ(lib.scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE path = ? AND filename = ?"),
                             {QFileInfo(file).path(), QFileInfo(file).fileName()})
                      .toInt(),
                  0)
            << qPrintable(file);
    EXPECT_EQ(wizard->CancelButton->text(), QStringLiteral("Close"));
}

// Cancel while the add waits for the other program: the page lists as not added only the
// files that are not in the library, not those an earlier add stored.
TEST_F(BusyWizardTest, CancelWhileWaitingListsOnlyTheFilesNotInTheLibrary)
{
    writeAlbums(2, 3);
    setPictureOptions(false, false);
    QStringList stored;
    QStringList fresh;
    for (int t = 1; t <= 3; ++t) {
        stored << albumFolder(1) + QStringLiteral("/0%1 Track.mp3").arg(t);
        fresh << albumFolder(2) + QStringLiteral("/0%1 Track.mp3").arg(t);
    }
    ASSERT_TRUE(lib.module->AddFiles(1, stored, false, false));
    showPreset(1, 1);
    addFolder(music(QStringLiteral("Albums")));
    ASSERT_EQ(rows().size(), 6);
    ASSERT_TRUE(hold());
    watch([&] {
        if (!wizard->ProgressPage()->Waiting())
            return false;
        QTest::mouseClick(wizard->CancelButton, Qt::LeftButton);
        return true;
    });
    next();

    TAddToDBProgressWizardPageFrame &progress = *wizard->ProgressPage();
    ASSERT_TRUE(progress.Failed());
    EXPECT_TRUE(progress.StepLabel->text().contains(QStringLiteral("No file was added to the library.")))
        << qPrintable(progress.StepLabel->text());
    EXPECT_TRUE(progress.NotDoneList->isVisible());
    EXPECT_EQ(progress.NotDoneList->toPlainText(), fresh.join(QLatin1Char('\n')));
    ASSERT_TRUE(holder.Finished());
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 3);
}

// A data disk that fills up during the add (a small file system of the test's own, where
// it may mount one): the results box and the page give one count of what went in, and
// list the same files as not added.
TEST_F(WizardTest, AFullDataDiskGivesOneCountInTheResultsBoxAndOnThePage)
{
    const QString disk = lib.home.file(QStringLiteral("smalldisk"));
    QDir().mkpath(disk);
    dbtest::Mounts mounts;
    if (!mounts.SmallDisk(disk, QStringLiteral("1m")))
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // The library moves onto the small disk; the wizard finds it there.
    const QString source = lib.db().FileName();
    lib.module.reset();
    lib.zelvar.reset();
    const QString library = disk + QStringLiteral("/dbe.zdf");
    ASSERT_TRUE(QFile::copy(source, library));
    lib.settings.RecentDatabase = library;
    lib.zelvar = std::make_unique<TZelvarDataModule>(lib.settings, QString(), dbtest::recordingHost(lib.rec));
    ASSERT_TRUE(lib.zelvar->IsConnected()) << lib.zelvar->FailureText().toStdString();
    TManagementHost host;
    host.Base = dbtest::recordingHost(lib.rec);
    host.ShowErrorLog = [this](const QString &f, const QString &c, const QString &s) {
        lib.errorLogs.append({f, c, s});
    };
    lib.module = std::make_unique<TManagementDataModule>(lib.db(), lib.management, host);
    DatabaseGuiContext().Main = &lib.data();
    DatabaseGuiContext().Management = lib.module.get();
    {
        // All but a little room for the library's journal.
        QFile filler(disk + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        ASSERT_TRUE(filler.resize(filler.size() - 64 * 1024));
    }
    writeAlbums(3, 100);
    setPictureOptions(false, false);
    showPreset(1, 1);
    addFolder(music(QStringLiteral("Albums")));
    next();

    const int stored = lib.count(QStringLiteral("tblDetail"));
    ASSERT_LT(stored, 300);
    TAddToDBProgressWizardPageFrame &progress = *wizard->ProgressPage();
    ASSERT_TRUE(progress.Failed());
    const QString count = TManagementDataModule::FilesAddedText(stored, 300);
    EXPECT_TRUE(progress.StepLabel->text().contains(count)) << qPrintable(progress.StepLabel->text());
    EXPECT_EQ(progress.NotDoneList->toPlainText().split(QLatin1Char('\n')).size(), 300 - stored);

    ASSERT_EQ(lib.errorLogs.size(), 1);
    const QString box = QString::fromUtf8(zvtest::readAll(lib.errorLogs[0].file));
    EXPECT_TRUE(box.contains(count)) << qPrintable(box.left(2000));
    EXPECT_TRUE(box.contains(QStringLiteral("These files were not added (%1 files)").arg(300 - stored)))
        << qPrintable(box.left(2000));
    EXPECT_FALSE(box.contains(QStringLiteral("caused errors"))) << "the full disk caused them, not the files";
    wizard.reset();
}
