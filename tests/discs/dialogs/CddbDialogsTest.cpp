/*
 * Drives the dialogs for choosing a disc, editing a disc and entering the server profile with
 * simulated clicks and keys. Some tests open a form directly and read its public widgets; another
 * installs the dialogs and lets a TCddbControl open them, finding widgets by object name. Calls
 * that open a modal dialog block, so the person's actions are queued beforehand through
 * whenDialogShows(). Installation fills shared factories, which the fixture empties after each
 * test.
 */
#include "discs/DiscTestSupport.h"

#include "discs/core/CDDBHandlerUnit2.h"
#include "discs/gui/CddbDialogs.h"
#include "discs/gui/InstallDiscTools.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace disctest;

namespace {

QList<TCddbDisc> twoDiscs()
{
    TCddbDisc first;
    first.Category = QStringLiteral("rock");
    first.DiscId = QStringLiteral("11005e03");
    first.Artist = QStringLiteral("First Artist");
    first.Title = QStringLiteral("First Album");
    // The second disc starts as a copy, so both carry the same disc id and differ in category,
    // artist and title.
    TCddbDisc second = first;
    second.Category = QStringLiteral("misc");
    second.Artist = QStringLiteral("Second Artist");
    second.Title = QStringLiteral("Second Album");
    return {first, second};
}

QPushButton *okButton(QDialogButtonBox *buttons)
{
    return buttons->button(QDialogButtonBox::Ok);
}

// Runs what a person does in the next modal dialog once it is shown.
void whenDialogShows(std::function<void(QDialog *)> act)
{
    // The timer fires inside the event loop of the blocking dialog, so the helper has to be called
    // before the dialog is opened. Until a modal QDialog is up, it queues itself again.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            whenDialogShows(act);
            return;
        }
        act(dialog);
    });
}

class CddbDialogsTest : public DiscHomeTest {
protected:
    void TearDown() override
    {
        // These factories are shared by the whole test program. Emptying them keeps dialogs
        // installed by one test from answering in the next.
        CddbControlUi::SetFactory({});
        CDDBHandlerPrompts::SetFactory({});
        ToolFactory().Reset();
        DiscHomeTest::TearDown();
    }
};

} // namespace

TEST_F(CddbDialogsTest, PersonPicksTheSecondCandidate)
{
    TCddbChooseDiscForm dialog(twoDiscs());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.DiscList->topLevelItemCount(), 2);
    // Column 0 shows the artist and column 2 the category, which is what tells two entries with
    // one disc id apart.
    EXPECT_EQ(dialog.DiscList->topLevelItem(1)->text(0), QStringLiteral("Second Artist"));
    EXPECT_EQ(dialog.DiscList->topLevelItem(1)->text(2), QStringLiteral("misc"));
    const QRect row = dialog.DiscList->visualItemRect(dialog.DiscList->topLevelItem(1));
    // Item views receive mouse events on their viewport, and the row's rectangle is given in the
    // same coordinates.
    QTest::mouseClick(dialog.DiscList->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(dialog.SelectedIndex(), 1);
    ASSERT_TRUE(okButton(dialog.Buttons)->isEnabled());
    QTest::mouseClick(okButton(dialog.Buttons), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(CddbDialogsTest, InstalledDialogsAnswerTheClient)
{
    // Must come before the client is asked anything, as the client gets its dialogs from what is
    // installed here.
    InstallDiscTools();
    TCddbControl client;
    const QList<TCddbDisc> discs = twoDiscs();

    whenDialogShows([](QDialog *dialog) {
        auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("DiscList"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(1)).center());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
    });
    const std::optional<TCddbDisc> chosen = client.ChooseDisc(TCddbDiscs(discs));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Title, QStringLiteral("Second Album"));

    whenDialogShows([](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("CancelButton")), Qt::LeftButton);
    });
    // Cancel gives an empty optional, which the caller can tell apart from any chosen disc.
    EXPECT_FALSE(client.ChooseDisc(TCddbDiscs(discs)));

    // The candidates carry no tracks, so two are added to give the edit dialog rows to show.
    TCddbDisc disc = discs.first();
    disc.Tracks.resize(2);
    disc.Tracks[0].Title = QStringLiteral("One");
    disc.Tracks[1].Title = QStringLiteral("Two");
    whenDialogShows([](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
    });
    // The return value tells whether there is something to submit: OK on an untouched form gives
    // 0, and a changed title gives kDiscChanged.
    EXPECT_EQ(client.EditDisc(disc, 2), 0); // OK without a change
    whenDialogShows([](QDialog *dialog) {
        auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("TrackTable"));
        // Table cells count from zero, with the title in column 1, so item(1, 1) is the title of
        // the second track. Track(2) below counts from one and reads the same title back from the
        // disc that EditDisc() changed in place.
        table->item(1, 1)->setText(QStringLiteral("Two (Corrected)"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
    });
    ASSERT_EQ(client.EditDisc(disc, 2), TCddbControl::kDiscChanged);
    EXPECT_EQ(disc.Track(2)->Title, QStringLiteral("Two (Corrected)"));

    whenDialogShows([](QDialog *dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("ServerEdit")),
                         QStringLiteral("http://127.0.0.1:8880/~cddb/cddb.cgi"));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("EMailEdit")),
                         QStringLiteral("me@example.org"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
    });
    // No profile is stored yet, so asking with 1 opens the profile dialog. OK stores what was
    // typed, and LoadProfile() then reads it back.
    EXPECT_EQ(client.IsRegistered(1), 1);
    EXPECT_EQ(TCddbControl::LoadProfile().ServerAddress,
              QStringLiteral("http://127.0.0.1:8880/~cddb/cddb.cgi"));
    EXPECT_EQ(TCddbControl::LoadProfile().EMail, QStringLiteral("me@example.org"));
}

TEST_F(CddbDialogsTest, ProfileOkNeedsAServerAddress)
{
    TCddbProfileForm dialog(TCddbProfile{});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QPushButton *ok = okButton(dialog.Buttons);
    EXPECT_FALSE(ok->isEnabled());
    // An e-mail address alone is not enough, because the server address is the field that OK
    // depends on.
    QTest::keyClicks(dialog.EMailEdit, QStringLiteral("me@example.org"));
    EXPECT_FALSE(ok->isEnabled());
    // Text that is no address, here two words, counts as little as an empty field.
    QTest::keyClicks(dialog.ServerEdit, QStringLiteral("cddb server"));
    EXPECT_FALSE(ok->isEnabled());
    dialog.ServerEdit->clear();
    QTest::keyClicks(dialog.ServerEdit, QStringLiteral("http://cddb.example.org/~cddb/cddb.cgi"));
    EXPECT_TRUE(ok->isEnabled());
    // The submission address may stay empty, but once something is typed there it has to be an
    // address too.
    QTest::keyClicks(dialog.SubmitEdit, QStringLiteral("not an address"));
    EXPECT_FALSE(ok->isEnabled());
    dialog.SubmitEdit->clear();
    EXPECT_TRUE(ok->isEnabled());
    dialog.ServerEdit->clear();
    EXPECT_FALSE(ok->isEnabled());
    // A disabled button ignores the click, so the dialog stays open.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
}
