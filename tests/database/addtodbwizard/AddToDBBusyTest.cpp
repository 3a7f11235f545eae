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

// The other program, run from this test program.
TEST(LibraryLockHolder, HoldTheLibraryUntilReleased)
{
    locktest::HoldLibraryIfAsked();
}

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
    EXPECT_TRUE(waiting.contains(QStringLiteral("Another program is writing to the library"))) << qPrintable(waiting);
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
    EXPECT_EQ(progress.HeadingLabel->text(), QStringLiteral("The files were added; their album pictures were not all stored"));
    EXPECT_TRUE(progress.StepLabel->text().contains(QStringLiteral("stopped while another program was writing")))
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
