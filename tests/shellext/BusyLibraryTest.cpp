// Another program writing to the library while the extension adds files: a second
// process of this test program holds a real write on the library (an open transaction
// with a row written) until the test lets it go. The add waits for it and says so, and
// goes on once the library is free; stopped while it waits, it writes nothing and the
// page says what happened. An add that stops on a full library fails the command.
#include "ShellAddTestSupport.h"

#include "ZvSxModuleUnit.h"

#include "database/DatabaseTestSupport.h"
#include "database/addtodbwizard/LibraryLockHolder.h"
#include "database/gui/AddToDBProgressWizardPageFrame.h"
#include "database/upgradechain/UpgradeFixtures.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/MessageService.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>

using shellexttest::clickSoon;
using shellexttest::watch;

namespace {

using locktest::kHeldName;
using locktest::TLockHolder;

class ShellBusyLibrary : public shellexttest::ShellAddTest {
protected:
    QString libraryPath() const { return Home->file(QStringLiteral("data/dbe.zdf")); }

    // 50 songs of five albums.
    QStringList fiftySongs()
    {
        QStringList songs;
        for (int i = 0; i < 50; ++i)
            songs << song(QStringLiteral("many/%1.mp3").arg(i, 2, 10, QLatin1Char('0')),
                          "Album " + QByteArray::number(i % 5), i / 5 + 1);
        return songs;
    }
    // What the library holds, read by a connection of the test's own.
    int count(const QString &sql)
    {
        dbtest::Peek peek(libraryPath(), QStringLiteral("count"));
        EXPECT_TRUE(peek.ok());
        return peek.scalar(sql).toInt();
    }
    bool hold() { return Holder.Hold(libraryPath(), Home->path()); }
    TLockHolder Holder;
};

// What the progress page shows when the test looks during the wait.
struct TWaitSeen {
    bool Seen = false;
    QString Text;
    bool CancelOffered = false;
    bool NextOff = false;
};

bool lookAtWait(TZvShellExtAddToDBWizardDialog &wizard, TWaitSeen &seen)
{
    TAddToDBProgressWizardPageFrame *page = wizard.ProgressPage();
    if (!page->Waiting() || !page->isVisible())
        return false;
    seen.Seen = true;
    seen.Text = page->StepLabel->text();
    seen.CancelOffered = wizard.CancelButton->isEnabled();
    seen.NextOff = !wizard.NextButton->isEnabled() && !wizard.PreviousButton->isEnabled();
    return true;
}

} // namespace

TEST_F(ShellBusyLibrary, TheAddWaitsWhileAnotherProgramWritesAndGoesOnOnceItIsFree)
{
    rememberLibraryAndVolume();
    const QStringList songs = fiftySongs();
    show(Files, songs);
    ASSERT_TRUE(hold());

    TWaitSeen seen;
    QElapsedTimer sinceSeen;
    QTimer timer;
    watch(timer, [&] {
        if (!seen.Seen) {
            if (lookAtWait(*Wizard, seen))
                sinceSeen.start();
            return false;
        }
        // The seconds go on while it waits; then the other program is done.
        if (sinceSeen.elapsed() < 1500)
            return false;
        Holder.Release();
        return true;
    });
    next();

    ASSERT_TRUE(seen.Seen) << "the page never said it waits";
    EXPECT_TRUE(seen.Text.contains(QStringLiteral("Another program is writing to the library")))
        << qPrintable(seen.Text);
    EXPECT_TRUE(seen.CancelOffered);
    EXPECT_TRUE(seen.NextOff);
    ASSERT_TRUE(Holder.Finished());
    EXPECT_EQ(Wizard->FailureText(), QString());
    EXPECT_TRUE(Wizard->IsFinishing());
    EXPECT_EQ(Wizard->result(), QDialog::Accepted);
    Wizard.reset();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDetail")), 50);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblPictures WHERE NumFiles = 10")), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCollections WHERE DisplayName = '%1'")
                        .arg(QLatin1String(kHeldName))),
              1)
        << "the other program's write stays";
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAddRuns")), 0);
}

TEST_F(ShellBusyLibrary, CancelWhileWaitingWritesNothingAndThePageSaysSo)
{
    rememberLibraryAndVolume();
    const QStringList songs = fiftySongs();
    show(Files, songs);
    Data.reset();
    const int albumsBefore = count(QStringLiteral("SELECT count(*) FROM tblPictures"));
    ASSERT_TRUE(hold());

    TWaitSeen seen;
    QTimer timer;
    watch(timer, [&] {
        if (!lookAtWait(*Wizard, seen))
            return false;
        QTest::mouseClick(Wizard->CancelButton, Qt::LeftButton);
        return true;
    });
    next();

    ASSERT_TRUE(seen.Seen);
    TAddToDBProgressWizardPageFrame &page = *Wizard->ProgressPage();
    ASSERT_TRUE(page.Failed());
    EXPECT_TRUE(Wizard->isVisible()) << "the page stays to be read";
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.HeadingLabel->text(), QStringLiteral("The files were not all added to the library"));
    EXPECT_TRUE(page.StepLabel->text().contains(QStringLiteral("stopped while another program was writing")))
        << qPrintable(page.StepLabel->text());
    EXPECT_TRUE(page.StepLabel->text().contains(QStringLiteral("No file was added to the library.")))
        << qPrintable(page.StepLabel->text());
    EXPECT_TRUE(page.NotDoneList->isVisible());
    EXPECT_EQ(page.NotDoneList->toPlainText().split(QLatin1Char('\n')), songs);
    EXPECT_FALSE(Wizard->NextButton->isEnabled());
    EXPECT_FALSE(Wizard->PreviousButton->isEnabled());
    EXPECT_TRUE(Wizard->CancelButton->isEnabled());
    EXPECT_EQ(Wizard->CancelButton->text(), QStringLiteral("Close"));

    ASSERT_TRUE(Holder.Finished());
    QTest::mouseClick(Wizard->CancelButton, Qt::LeftButton);
    EXPECT_FALSE(Wizard->isVisible());
    EXPECT_EQ(Wizard->result(), QDialog::Rejected);
    EXPECT_TRUE(Wizard->FailureText().contains(QStringLiteral("stopped while another program was writing")));
    Wizard.reset();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDetail")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblPictures")), albumsBefore);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAddRuns")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCollections WHERE DisplayName = '%1'")
                        .arg(QLatin1String(kHeldName))),
              1);
}

// Through the file manager's command, with the library held before it starts (opening
// the library brings it up to date, which writes): a window says the command waits,
// then the wizard adds every file. Stopped in that window, the command fails and
// nothing is written.
TEST_F(ShellBusyLibrary, TheCommandWaitsForALibraryHeldBeforeItStarts)
{
    rememberLibraryAndVolume();
    Data.reset();
    const QStringList songs = fiftySongs();
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "waited out");
        TLockHolder holder;
        ASSERT_TRUE(holder.Hold(libraryPath(), Home->path()));
        QString waitText;
        bool wizardShown = false;
        QTimer timer;
        watch(timer, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return false;
            if (modal->objectName() == QLatin1String("LibraryWaitWindow")) {
                if (waitText.isEmpty()) {
                    waitText = modal->findChild<QLabel *>(QStringLiteral("WaitLabel"))->text();
                    if (stop)
                        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("CancelButton")),
                                          Qt::LeftButton);
                    else
                        holder.Release();
                }
                return false;
            }
            if (auto *wizard = qobject_cast<TZvShellExtAddToDBWizardDialog *>(modal)) {
                wizardShown = true;
                clickSoon(wizard->NextButton);
                return true;
            }
            return false;
        });
        QStringList messages;
        MessageService::setHandler(
            [&messages](TMessageKind, const QString &, const QString &text) { messages << text; });
        TZvSxModule module;
        module.FilesSxContextMenu->SelectedNames = songs;
        if (stop)
            EXPECT_THROW(module.actAddToDatabaseExecute(), ESxCommandFailed);
        else
            EXPECT_NO_THROW(module.actAddToDatabaseExecute());
        MessageService::setHandler({});
        ASSERT_TRUE(holder.Finished());
        // Stopped: one message, of the stop, naming the library; nothing of what the
        // opening left for later.
        EXPECT_EQ(messages.join(QStringLiteral("\n----\n")),
                  stop
                      ? QStringLiteral("The add was stopped while another program was writing to the library "
                                       "\"%1\". Nothing was added to the library.")
                            .arg(libraryPath())
                      : QString());

        EXPECT_TRUE(waitText.contains(QStringLiteral("Another program is writing to the library")))
            << qPrintable(waitText);
        EXPECT_EQ(wizardShown, !stop);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDetail")), stop ? 0 : 50);
        // The second round starts from an empty library again.
        dbtest::Peek peek(libraryPath(), QStringLiteral("empty"));
        ASSERT_TRUE(peek.db().Exec(QStringLiteral("DELETE FROM tblDetail")));
        ASSERT_TRUE(peek.db().Exec(QStringLiteral("DELETE FROM tblPictures")));
    }
}

// Another program writes to the library in two batches when the command starts: the first
// while the command begins, the second just as the opening of the library brings it up to
// date (the first step of the upgrade of an older library), after the first had let go. The
// opening waits for the second batch too (longer than a statement waits by itself), in the
// one window of the first, and the files are added; nothing is said to have failed, and both
// batches of the other program stay. The second batch comes when the opening is past any
// wait before it, whatever the timing: an opening whose own statements did not wait fails.
TEST_F(ShellBusyLibrary, TheCommandWaitsForEveryBatchOfAnotherProgramInOneWindow)
{
    // The library as an older program left it, with the library and volume last chosen.
    ASSERT_TRUE(QFile::remove(libraryPath()));
    const QString made = upgradefixture::make(
        libraryPath(), QStringLiteral("zv1.6"),
        {"INSERT INTO tblCollections (collection_id, DisplayName) VALUES (1, 'Lib')",
         "INSERT INTO tblAliases (alias_id, collection_id, DisplayName) VALUES (1, 1, 'Vol')"});
    ASSERT_TRUE(made.isEmpty()) << qPrintable(made);
    Store->SetADBWLastLibrary(QStringLiteral("Lib"));
    Store->SetADBWLastVolume(QStringLiteral("Vol"));
    QStringList songs;
    for (int i = 0; i < 5; ++i)
        songs << song(QStringLiteral("batch/%1.mp3").arg(i), "Album", i + 1);
    QStringList messages;
    MessageService::setHandler(
        [&messages](TMessageKind, const QString &, const QString &text) { messages << text; });
    TLockHolder writer;
    ASSERT_TRUE(writer.Hold(libraryPath(), Home->path(), 2, true));

    // The second batch begins with the first step of the upgrade, before it writes.
    struct TSecondBatchOnUpgrade : IEventListener {
        TLockHolder *Writer = nullptr;
        bool Started = false;
        QString GetListenerName() const override { return QStringLiteral("SecondBatchOnUpgrade"); }
        void HandleEvent(quint8 event, QObject *) override
        {
            if (event == ZvEvent::StartupProgress && !Started)
                Started = Writer->Start(2);
        }
    } secondBatch;
    secondBatch.Writer = &writer;
    EventManager().AddListener(&secondBatch);
    const auto unlisten =
        qScopeGuard([] { EventManager().RemoveListener(QStringLiteral("SecondBatchOnUpgrade")); });

    QElapsedTimer firstShown;
    QElapsedTimer secondWriting;
    bool wizardShown = false;
    QTimer timer;
    watch(timer, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("LibraryWaitWindow") && window->isVisible() &&
                !firstShown.isValid())
                firstShown.start();
        // The first batch ends a moment after the window came up; the second is held
        // longer than a statement waits by itself.
        if (firstShown.isValid() && firstShown.elapsed() > 1000)
            writer.Release(1);
        if (secondBatch.Started && !secondWriting.isValid())
            secondWriting.start();
        if (secondWriting.isValid() && secondWriting.elapsed() > 6000)
            writer.Release(2);
        if (auto *wizard = qobject_cast<TZvShellExtAddToDBWizardDialog *>(QApplication::activeModalWidget());
            wizard && !wizardShown) {
            wizardShown = true;
            clickSoon(wizard->NextButton);
        }
        return false;
    });
    // Every time a wait window comes up, also between two looks.
    struct TCountShows : QObject {
        int *Count;
        explicit TCountShows(int *count) : Count(count) { qApp->installEventFilter(this); }
        ~TCountShows() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("LibraryWaitWindow"))
                ++*Count;
            return false;
        }
    };
    int shows = 0;
    {
        const TCountShows counting(&shows);
        TZvSxModule module;
        module.FilesSxContextMenu->SelectedNames = songs;
        EXPECT_NO_THROW(module.actAddToDatabaseExecute());
    }
    MessageService::setHandler({});
    ASSERT_TRUE(writer.Finished());

    EXPECT_TRUE(secondBatch.Started) << "the upgrade posted no step";
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(QStringLiteral("\n----\n")));
    EXPECT_TRUE(wizardShown);
    EXPECT_EQ(shows, 1) << "one wait window for both batches";
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDetail")), 5);
    for (int batch = 1; batch <= 2; ++batch)
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCollections WHERE DisplayName = '%1'")
                            .arg(locktest::BatchName(batch))),
                  1);
}

// Stopped at the progress page through the file manager's command: the command fails
// with what the page said, after the user closed it.
TEST_F(ShellBusyLibrary, StoppingTheWaitInTheWizardFailsTheCommand)
{
    rememberLibraryAndVolume();
    Data.reset();
    const QStringList songs = fiftySongs();
    QString pageText;
    bool nextClicked = false;
    QTimer timer;
    watch(timer, [&] {
        auto *wizard = qobject_cast<TZvShellExtAddToDBWizardDialog *>(QApplication::activeModalWidget());
        if (!wizard)
            return false;
        TAddToDBProgressWizardPageFrame *page = wizard->ProgressPage();
        if (!nextClicked) {
            // The other program starts writing while the user looks at the files.
            EXPECT_TRUE(hold());
            nextClicked = true;
            clickSoon(wizard->NextButton);
            return false;
        }
        if (page->Waiting()) {
            QTest::mouseClick(wizard->CancelButton, Qt::LeftButton);
            return false;
        }
        if (page->Failed()) {
            pageText = page->StepLabel->text();
            QTest::mouseClick(wizard->CancelButton, Qt::LeftButton);
            return true;
        }
        return false;
    });
    TZvSxModule module;
    module.FilesSxContextMenu->SelectedNames = songs;
    try {
        module.actAddToDatabaseExecute();
        ADD_FAILURE() << "the command did not fail";
    } catch (const ESxCommandFailed &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("stopped while another program was writing")))
            << qPrintable(e.message());
    }
    ASSERT_TRUE(Holder.Finished());
    EXPECT_TRUE(pageText.contains(QStringLiteral("No file was added"))) << qPrintable(pageText);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDetail")), 0);
}

// A library that fills up half-way (SQLite's page limit fails a write as a full disk
// does): the add stops with the reason, the page says how many files went in, and the
// command fails where it used to succeed.
TEST_F(ShellBusyLibrary, AnAddThatStopsOnAFullLibraryFailsTheCommand)
{
    rememberLibraryAndVolume();
    Data.reset();
    QStringList songs;
    for (int i = 0; i < 300; ++i)
        songs << song(QStringLiteral("full/%1.mp3").arg(i, 3, 10, QLatin1Char('0')),
                      "Album " + QByteArray::number(i % 3), i + 1);
    QString pageText;
    bool nextClicked = false;
    QTimer timer;
    watch(timer, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == QLatin1String("ErrorLogDialogForm")) {
            // The add's own list of what failed, as every add shows it.
            qobject_cast<QDialog *>(modal)->accept();
            return false;
        }
        auto *wizard = qobject_cast<TZvShellExtAddToDBWizardDialog *>(modal);
        if (!wizard)
            return false;
        if (!nextClicked) {
            TSqlConnection &db = wizard->Data().Main().DBEConnection();
            const qint64 pages = db.Scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
            EXPECT_TRUE(db.Exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 8)));
            nextClicked = true;
            clickSoon(wizard->NextButton);
            return false;
        }
        if (wizard->ProgressPage()->Failed()) {
            pageText = wizard->ProgressPage()->StepLabel->text();
            QTest::mouseClick(wizard->CancelButton, Qt::LeftButton);
            return true;
        }
        return false;
    });
    TZvSxModule module;
    module.FilesSxContextMenu->SelectedNames = songs;
    EXPECT_THROW(module.actAddToDatabaseExecute(), ESxCommandFailed);

    const int stored = count(QStringLiteral("SELECT count(*) FROM tblDetail"));
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 300);
    EXPECT_TRUE(pageText.contains(QStringLiteral("database or disk is full"))) << qPrintable(pageText);
    EXPECT_TRUE(pageText.contains(QStringLiteral("%1 of 300 files were added to the library.").arg(stored)))
        << qPrintable(pageText);
}
