// The hierarchy chooser: what it shows for the stored levels, what it gives back,
// and its buttons as the user meets them.

#include "dbexplorer/DBETestSupport.h"

#include "dbexplorer/gui/CVSelectFieldsDialogForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Gives the captions in row order, so a comparison with the result checks order as well as
// content. A row without a caption stays in as an empty string, which the test of unknown levels
// depends on.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Works on its own copy, so a list can be compared with its sorted self to prove it was in order.
// Entries that differ only in case count as equal and std::sort may swap them, so the check
// presumes captions that differ in more than case.
QStringList sortedCaseless(QStringList list)
{
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return list;
}

class ChooserTest : public ::testing::Test {
protected:
    // Clicks with a real mouse event so that the dialog reacts as it does to the user. The event
    // goes to the viewport because visualItemRect answers in viewport coordinates, and the scroll
    // comes first because a row outside the visible part has no point there to hit. The row must
    // exist.
    void clickRow(QListWidget *list, int row)
    {
        list->scrollToItem(list->item(row));
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Held as a member so the texts live as long as the test; the captions compared below are the
    // English ones.
    std::shared_ptr<TTranslationEngine> english = dbetest::englishTexts();
    zvtest::ScopedHome home;
};

TEST_F(ChooserTest, StoredLevelsShowSelectedAndLeaveTheAvailableList)
{
    TCVSelectFieldsDialogForm dialog;
    // Counted before the levels are loaded, because loading takes their entries out of this list:
    // 50 at first, 48 after two levels.
    const int allFields = dialog.AvailableListBox->count();
    // The mixed case is deliberate: both names are found whatever their case, and both come back
    // in lower case from Selection.
    dialog.LoadSelection({QStringLiteral("Artist"), QStringLiteral("album")});

    EXPECT_EQ(texts(dialog.SelectedListBox), (QStringList{"Artist", "Album"}));
    const QStringList available = texts(dialog.AvailableListBox);
    EXPECT_EQ(available.size(), allFields - 2);
    EXPECT_FALSE(available.contains(QStringLiteral("Artist")));
    EXPECT_FALSE(available.contains(QStringLiteral("Album")));
    EXPECT_EQ(available, sortedCaseless(available));
    // The hierarchy catalogue: 50 columns, without "id", "alias_id" and "itemtype".
    EXPECT_EQ(allFields, 50);
    EXPECT_FALSE(available.contains(QStringLiteral("ID")));
    // The list shows captions such as "Artist", while Selection gives the column names behind
    // them, such as "artist".
    EXPECT_EQ(dialog.Selection(), (QStringList{"artist", "album"}));
}

TEST_F(ChooserTest, OkAndActionsWaitForAClickOrAnAction)
{
    TCVSelectFieldsDialogForm dialog;
    dialog.LoadSelection({QStringLiteral("artist"), QStringLiteral("album")});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // Loading levels and showing the dialog do not count as a change by the user, so OK is still
    // off here.
    EXPECT_FALSE(dialog.OKButton->isEnabled());
    for (QAction *action :
         {dialog.actAdd, dialog.actRemove, dialog.actRemoveAll, dialog.actMoveUp, dialog.actMoveDown})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    // Adding all needs no current row, just entries left to add, so it is on before the first
    // click.
    EXPECT_TRUE(dialog.actAddAll->isEnabled());

    // Row 1 is the last of two levels: it can go up but not down. The click alone also turns OK
    // on, though the levels are still as loaded.
    clickRow(dialog.SelectedListBox, 1);
    EXPECT_TRUE(dialog.OKButton->isEnabled());
    EXPECT_TRUE(dialog.actRemove->isEnabled());
    EXPECT_TRUE(dialog.actMoveUp->isEnabled());
    EXPECT_FALSE(dialog.actMoveDown->isEnabled());
    EXPECT_FALSE(dialog.actAdd->isEnabled());

    clickRow(dialog.AvailableListBox, 0);
    EXPECT_TRUE(dialog.actAdd->isEnabled());
}

TEST_F(ChooserTest, AnUnknownLevelIsAnEmptyLineAndComesBackEmpty)
{
    TCVSelectFieldsDialogForm dialog;
    dialog.LoadSelection({QStringLiteral("artist"), QStringLiteral("id"), QStringLiteral("nonsense"),
                          QStringLiteral("album")});

    // Neither "id" nor "nonsense" is in the catalogue. Each keeps its place as an empty line, so
    // "album" stays the fourth level instead of sliding up to the second.
    EXPECT_EQ(texts(dialog.SelectedListBox), (QStringList{"Artist", "", "", "Album"}));
    EXPECT_EQ(dialog.Selection(), (QStringList{"artist", "", "", "album"}));

    // Empty levels at either end are trimmed away.
    TCVSelectFieldsDialogForm ends;
    // Loads as empty, Genre, empty. Both outer levels drop out of the result, whereas the empty
    // ones between two known levels above were kept.
    ends.LoadSelection({QStringLiteral("id"), QStringLiteral("genre"), QStringLiteral("id")});
    EXPECT_EQ(ends.Selection(), QStringList{"genre"});
}

TEST_F(ChooserTest, RemovedEntriesTakeTheirAlphabeticalPlace)
{
    TCVSelectFieldsDialogForm dialog;
    dialog.LoadSelection({QStringLiteral("title"), QStringLiteral("artist"), QStringLiteral("genre")});
    dialog.show();

    // The levels stand in stored order, not sorted, so row 1 is Artist.
    clickRow(dialog.SelectedListBox, 1);
    dialog.actRemove->trigger();
    EXPECT_EQ(texts(dialog.SelectedListBox), (QStringList{"Title", "Genre"}));
    // The row before the removed one becomes current: removing row 1 leaves row 0.
    EXPECT_EQ(dialog.SelectedListBox->currentRow(), 0);
    QStringList available = texts(dialog.AvailableListBox);
    EXPECT_TRUE(available.contains(QStringLiteral("Artist")));
    EXPECT_EQ(available, sortedCaseless(available));

    // Title and Genre go back as well, which makes the full 50 again, and they too must be sorted
    // in rather than appended.
    dialog.actRemoveAll->trigger();
    available = texts(dialog.AvailableListBox);
    EXPECT_EQ(available.size(), 50);
    EXPECT_EQ(available, sortedCaseless(available));
    EXPECT_EQ(dialog.SelectedListBox->count(), 0);
    // With no level left there is nothing to confirm, so OK goes off again even after a click and
    // a removal.
    EXPECT_FALSE(dialog.OKButton->isEnabled());
    EXPECT_FALSE(dialog.actRemoveAll->isEnabled());
}

TEST_F(ChooserTest, AddSelectsTheEntryBeforeAndMovesKeepTheOrder)
{
    TCVSelectFieldsDialogForm dialog;
    dialog.show();
    // Kept as the names for the rest of the test, because row numbers in the live list shift with
    // each entry taken out.
    const QStringList before = texts(dialog.AvailableListBox);

    clickRow(dialog.AvailableListBox, 2);
    dialog.actAdd->trigger();
    EXPECT_EQ(texts(dialog.SelectedListBox), QStringList{before[2]});
    // Taking row 2 makes row 1 current, which is why the next actAdd needs no click and takes
    // before[1].
    EXPECT_EQ(dialog.AvailableListBox->currentRow(), 1);
    dialog.actAdd->trigger();
    EXPECT_EQ(texts(dialog.SelectedListBox), (QStringList{before[2], before[1]}));
    clickRow(dialog.AvailableListBox, 0);
    dialog.actAdd->trigger();
    // There is no row before the first, so the current row stays 0 and now stands on the entry
    // that moved up.
    EXPECT_EQ(dialog.AvailableListBox->currentRow(), 0);
    EXPECT_TRUE(dialog.OKButton->isEnabled());

    // The levels are now before[2], before[1], before[0]. Two moves bring the last to the top
    // without another click, so the current row must travel with the moved entry.
    clickRow(dialog.SelectedListBox, 2);
    dialog.actMoveUp->trigger();
    dialog.actMoveUp->trigger();
    EXPECT_EQ(texts(dialog.SelectedListBox), (QStringList{before[0], before[2], before[1]}));
    EXPECT_FALSE(dialog.actMoveUp->isEnabled());
    dialog.actMoveDown->trigger();
    EXPECT_EQ(texts(dialog.SelectedListBox), (QStringList{before[2], before[0], before[1]}));

    // Three entries were taken one by one, so the remaining 47 join them to make 50.
    dialog.actAddAll->trigger();
    EXPECT_EQ(dialog.AvailableListBox->count(), 0);
    EXPECT_EQ(dialog.SelectedListBox->count(), 50);
    EXPECT_FALSE(dialog.actAddAll->isEnabled());
}

TEST_F(ChooserTest, ExecuteGivesTheChosenColumnsAfterOkOnly)
{
    // Execute blocks in the dialog's own event loop, so the action has to be queued first. The
    // zero timer fires inside that loop, when the dialog is the active modal widget. The lambda
    // copies act, and each run starts from the single stored level "artist".
    auto run = [](const std::function<void(TCVSelectFieldsDialogForm *)> &act, QStringList &chosen) {
        QTimer::singleShot(0, [act] {
            auto *dialog = qobject_cast<TCVSelectFieldsDialogForm *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(dialog);
        });
        return TCVSelectFieldsDialogForm::Execute({QStringLiteral("artist")}, chosen);
    };

    QStringList chosen;
    const int ok = run(
        [](TCVSelectFieldsDialogForm *dialog) {
            const QList<QListWidgetItem *> genre =
                dialog->AvailableListBox->findItems(QStringLiteral("Genre"), Qt::MatchExactly);
            ASSERT_EQ(genre.size(), 1);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            dialog->AvailableListBox->scrollToItem(genre.first());
            // A widget's double click follows the press and release of its first click.
            QTest::mouseClick(dialog->AvailableListBox->viewport(), Qt::LeftButton, {},
                              dialog->AvailableListBox->visualItemRect(genre.first()).center());
            // The double click adds Genre by itself; no action is triggered. It lands after
            // "artist", which gives the order checked below.
            QTest::mouseDClick(dialog->AvailableListBox->viewport(), Qt::LeftButton, {},
                               dialog->AvailableListBox->visualItemRect(genre.first()).center());
            EXPECT_TRUE(dialog->OKButton->isEnabled());
            // Clicking a disabled button does nothing, and the modal loop would then wait for
            // ever. Cancelling lets the test fail on the expectation above instead of hanging.
            if (!dialog->OKButton->isEnabled()) {
                dialog->CancelButton->click();
                return;
            }
            dialog->OKButton->click();
        },
        chosen);
    EXPECT_EQ(ok, int(QDialog::Accepted));
    EXPECT_EQ(chosen, (QStringList{"artist", "genre"}));

    // Filled beforehand to show that cancelling empties the caller's list rather than leaving it
    // as it was.
    QStringList cancelled{QStringLiteral("stale")};
    const int result =
        run([](TCVSelectFieldsDialogForm *dialog) { dialog->CancelButton->click(); }, cancelled);
    EXPECT_EQ(result, int(QDialog::Rejected));
    EXPECT_TRUE(cancelled.isEmpty());
}

} // namespace
