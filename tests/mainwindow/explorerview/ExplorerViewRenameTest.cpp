// The rename box of the summary strip: the first selected file takes the typed
// name with its own extension. Bad names and taken names are refused, a file the
// player plays is stopped only when the user says so, and the window follows
// folder changes again however the rename ends.

#include "ExplorerViewTestSupport.h"

#include "controls/CLVSpeedButton.h"
#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"

#include "support/FollowingLibrary.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>

using namespace explorerviewtest;

namespace {

// Starts each test with One.mp3 and Two.mp3 in the folder and the row of One.mp3 selected, so that
// rename() acts on that file. The bytes of both are kept from the start, since a name alone would
// not show which file now bears it.
class ExplorerViewRenameTest : public ExplorerViewTest {
protected:
    void SetUp() override
    {
        ExplorerViewTest::SetUp();
        m_one = song(QStringLiteral("One.mp3"), "One");
        m_two = song(QStringLiteral("Two.mp3"), "Two");
        m_oneBytes = zvtest::readAll(m_one);
        m_twoBytes = zvtest::readAll(m_two);
        load();
        select(row(rowOfFile(QStringLiteral("One.mp3"))));
    }

    int rowOfFile(const QString &name) const
    {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (container()->ItemData(row(r))->FileName == name)
                return r;
        // Never a valid row, so callers check for 0 or more.
        return -1;
    }
    void rename(const QString &typed)
    {
        View->SummaryFrame->FilenameEdit->setText(typed);
        ASSERT_TRUE(View->SummaryFrame->RenameSpeedButton->isEnabled());
        View->SummaryFrame->RenameSpeedButton->Click();
    }
    // The folder holds exactly the two files, each with its own bytes.
    void expectUntouched()
    {
        EXPECT_EQ(QDir(m_music.path()).entryList(QDir::Files),
                  (QStringList{QStringLiteral("One.mp3"), QStringLiteral("Two.mp3")}));
        EXPECT_EQ(zvtest::readAll(m_one), m_oneBytes);
        EXPECT_EQ(zvtest::readAll(m_two), m_twoBytes);
        EXPECT_GE(rowOfFile(QStringLiteral("One.mp3")), 0);
        EXPECT_TRUE(Main->ShellNotifications);
    }
    // Answers the next message box with the button, noting whether the window
    // followed folder changes while it was open.
    void answerNextBox(QMessageBox::StandardButton button)
    {
        // Has to be set up before rename(), which does not return while the box is open. The timer
        // fires in the next event loop that runs, the box's own, and by then the box is the active
        // modal widget. The button is captured by value, because this function has returned by
        // that time.
        QTimer::singleShot(0, [this, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            m_boxText = box->text();
            m_notificationsDuringBox = Main->ShellNotifications;
            box->button(button)->click();
        });
    }

    QString m_one;
    QString m_two;
    QByteArray m_oneBytes;
    QByteArray m_twoBytes;
    QString m_boxText;
    // Starts as true, so that a false can only have been noted while a box was open.
    bool m_notificationsDuringBox = true;
};

TEST_F(ExplorerViewRenameTest, RenamesTheFileAndItsRowKeepingTheExtension)
{
    // The edit shows the name without its extension. The extension is put back on renaming, as the
    // new file below ends in .mp3 though it was not typed.
    EXPECT_EQ(View->SummaryFrame->FilenameEdit->text(), QStringLiteral("One"));
    rename(QStringLiteral("Uno (live)"));
    EXPECT_TRUE(Messages.empty()) << messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_one));
    EXPECT_EQ(zvtest::readAll(folder() + QStringLiteral("Uno (live).mp3")), m_oneBytes);
    // The row is still the selected one and now gives the new path, so the list needs no reload by
    // the user.
    EXPECT_EQ(container()->GetFirstSelectedFileName(), folder() + QStringLiteral("Uno (live).mp3"));
    EXPECT_TRUE(Main->ShellNotifications);
    EXPECT_EQ(Player.stops, 0);
}

// The status line shows the file by its new name.
TEST_F(ExplorerViewRenameTest, TheStatusLineTakesTheNewName)
{
    ASSERT_TRUE(View->StatusBar->currentMessage().contains(QStringLiteral(": One.mp3,")))
        << View->StatusBar->currentMessage().toStdString();
    rename(QStringLiteral("Uno"));
    // The status line may catch up only after the rename has returned, so it gets up to 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return View->StatusBar->currentMessage().contains(QStringLiteral(": Uno.mp3,")); }, 5000))
        << View->StatusBar->currentMessage().toStdString();
    EXPECT_FALSE(View->StatusBar->currentMessage().contains(QStringLiteral("One.mp3")));
    EXPECT_EQ(View->SelectedItems()->Item.FileName, QStringLiteral("Uno.mp3"));
}

TEST_F(ExplorerViewRenameTest, RefusesNamesThatAreNoFileNameOrTaken)
{
    // The names with a slash of either kind, the two dot names and the empty one are no file
    // names. "Two" is refused as taken, because with the extension it becomes Two.mp3.
    for (const QString &typed : {QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("."),
                                 QStringLiteral(".."), QString(), QStringLiteral("Two")}) {
        // Cleared in each round, so that the one message expected belongs to this name.
        Messages.clear();
        rename(typed);
        ASSERT_EQ(Messages.size(), 1u) << typed.toStdString();
        EXPECT_TRUE(Messages[0].Text.startsWith(QStringLiteral("Unable to rename the selected file")))
            << Messages[0].Text.toStdString();
        expectUntouched();
    }
}

TEST_F(ExplorerViewRenameTest, TheSameNameChangesNothing)
{
    // One.mp3 exists, but it is the very file being renamed, so its name must not be refused as
    // taken.
    rename(QStringLiteral("One"));
    EXPECT_TRUE(Messages.empty());
    expectUntouched();
}

TEST_F(ExplorerViewRenameTest, CancelLeavesThePlayedFileAsItWas)
{
    // Playing the file that is to be renamed is what brings up the question.
    Player.playing = m_one;
    answerNextBox(QMessageBox::Cancel);
    rename(QStringLiteral("Uno"));
    EXPECT_TRUE(m_boxText.contains(m_one)) << m_boxText.toStdString();
    // Folder changes are not followed while the question is open; expectUntouched then checks that
    // this is on again after Cancel.
    EXPECT_FALSE(m_notificationsDuringBox);
    EXPECT_EQ(Player.stops, 0);
    EXPECT_EQ(Player.playing, m_one);
    EXPECT_TRUE(Messages.empty());
    expectUntouched();
}

TEST_F(ExplorerViewRenameTest, RetryStopsThePlayerAndRenames)
{
    Player.playing = m_one;
    answerNextBox(QMessageBox::Retry);
    rename(QStringLiteral("Uno"));
    // Retry stops the player once and goes on with the rename, without a second click on the
    // button.
    EXPECT_EQ(Player.stops, 1);
    EXPECT_FALSE(QFileInfo::exists(m_one));
    EXPECT_EQ(zvtest::readAll(folder() + QStringLiteral("Uno.mp3")), m_oneBytes);
    EXPECT_GE(rowOfFile(QStringLiteral("Uno.mp3")), 0);
    EXPECT_TRUE(Main->ShellNotifications);
}

TEST_F(ExplorerViewRenameTest, AnotherPlayedFileAsksNothing)
{
    Player.playing = m_two;
    // A box that should not come is cancelled, so that the rename does not happen.
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Cancel)->click();
    });
    rename(QStringLiteral("Uno"));
    EXPECT_EQ(Player.stops, 0);
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("Uno.mp3")));
}

} // namespace

TEST_F(ExplorerViewRenameTest, TheLibraryRowOfTheRenamedFileFollowsIt)
{
    dbtest::FakeSettings settings(m_home->path());
    dbtest::Recorder recorder;
    TZelvarDataModule library(settings, QString(), dbtest::recordingHost(recorder));
    ASSERT_TRUE(library.DBEConnection().IsOpen());
    Main->MainDataModule = &library;
    // Main outlives the local library, so its pointer has to be cleared on every way out, a failed
    // ASSERT included. Being declared after the library, the guard runs before the library is
    // destroyed.
    const auto detach = qScopeGuard([this] { Main->MainDataModule = nullptr; });
    const zvtest::FollowingLibrary following(library);
    const QString stored = m_music.path();
    TSqlConnection &db = library.DBEConnection();
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Music')")));
    // max() finds the collection just inserted, so no id has to be written down; the detail rows
    // below get their alias in the same way.
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) "
                                       "SELECT max(collection_id), 'Disk' FROM tblCollections")));
    for (const char *name : {"One.mp3", "Two.mp3"})
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename) "
                                           "SELECT max(alias_id), ?, ? FROM tblAliases"),
                            {stored, QString::fromLatin1(name)}))
            << db.LastError().toStdString();
    const auto rows = [&library] {
        QStringList out;
        QSqlQuery q = library.DBEConnection().NewQuery();
        library.DBEConnection().Run(q, QStringLiteral("SELECT path, filename FROM tblDetail ORDER BY id"));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        return out;
    };

    rename(QStringLiteral("Uno"));
    EXPECT_TRUE(Messages.empty()) << messageTexts().join(QLatin1Char('\n')).toStdString();
    // Read in the order of their ids, the row of One.mp3 keeps its first place and its path and
    // has only the filename changed, while the row of Two.mp3 is as it was.
    EXPECT_EQ(rows(), (QStringList{stored + QStringLiteral("|Uno.mp3"), stored + QStringLiteral("|Two.mp3")}));
}
