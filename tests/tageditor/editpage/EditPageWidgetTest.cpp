// The edit page driven by keys, as the user types into it.
#include "EditPageTestSupport.h"

#include "controls/CLVCombo.h"
#include "controls/CLVGenre.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "controls/CLVSpinEditXP.h"
#include "controls/CLVTrack.h"
#include "foundation/gui/AbstractWizardTypes.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QScrollArea>
#include <QTest>

using namespace edittest;
using namespace mp3fixture;

// Builds the edit page under the fake owner, drives it with key events and compares what the
// controls show with what is stored. The three typing and leaving tests share an order: switch the
// capitalizer on, build the page, load the file, then show the owner, because focus and the Tab
// key need an active window. Their store goes through the page into a side file, which is read
// back. The last test loads no file; it walks the tabs and compares where the editors sit.
TEST_F(EditPageTest, ATypedTitleIsCapitalisedOnLeavingAndStoredAndListed)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "old title"))));
    // Set before loading, because the load already applies it. The fixture's capitalizer turns
    // text into upper case, so any change is easy to tell from what was typed.
    m_owner->UseCapitalizer = true;
    auto &page = buildDefaultPage();
    clearAndLoad(0);
    // Loading already shows the capitalised title.
    EXPECT_EQ(field<TComboBoxContainer>(QStringLiteral("TITL")).Text(), QStringLiteral("OLD TITLE"));

    ASSERT_TRUE(showOwner());
    auto *title = page.findChild<TCLVCombo *>(QStringLiteral("ctrl_cmb_zzTITL"));
    ASSERT_NE(title, nullptr);
    QLineEdit *line = title->Combo()->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("new title"));
    EXPECT_EQ(title->EditText(), QStringLiteral("new title"));
    // Keys alone leave the text as typed; it is the loss of focus that turns "new title" into "NEW
    // TITLE". The Tab goes to whichever widget holds the focus, as a real key press would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(line->hasFocus());
    EXPECT_EQ(title->EditText(), QStringLiteral("NEW TITLE"));

    // One store has three effects checked here: the side tag, the title list in the database, and
    // the items the open combo offers.
    store(0);
    EXPECT_EQ(sideTag(0)->GetID32Title(), QStringLiteral("NEW TITLE"));
    QStringList titles;
    ASSERT_TRUE(m_standard->GetTitles(titles));
    EXPECT_TRUE(titles.contains(QStringLiteral("NEW TITLE")));
    EXPECT_TRUE(title->Items().contains(QStringLiteral("NEW TITLE")));
}

TEST_F(EditPageTest, TextStillBeingTypedIsCapitalisedWhenTheFileIsStored)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TALB", "ALBUM"))));
    m_owner->UseCapitalizer = true;
    auto &page = buildDefaultPage();
    clearAndLoad(0);
    ASSERT_TRUE(showOwner());
    QLineEdit *line = page.findChild<TCLVCombo *>(QStringLiteral("ctrl_cmb_zzTALB"))->Combo()->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("typed"));
    // No Tab is sent, so the line edit still has the focus and leaving it cannot have done the
    // work. The store itself must turn "typed" into "TYPED".
    store(0);
    EXPECT_EQ(sideTag(0)->GetID32Album(), QStringLiteral("TYPED"));
}

TEST_F(EditPageTest, LeavingAFixedListKeepsItsItem)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(txxxFrame23("#Zelvar2 Rating", "3"))));
    m_owner->UseCapitalizer = true;
    auto &page = buildDefaultPage();
    clearAndLoad(0);
    ASSERT_TRUE(showOwner());
    TCLVCombo *rating = page.findChild<TCLVCombo *>(QStringLiteral("ctrl_cmb_zzTRAT"));
    // The stored rating text "3" selects item 3. With the capitalizer on, leaving the combo must
    // neither pick another item nor change its state.
    EXPECT_EQ(rating->ItemIndex(), 3);
    rating->Combo()->setFocus();
    QTest::keyClick(rating->Combo(), Qt::Key_Tab);
    EXPECT_FALSE(rating->Combo()->hasFocus());
    EXPECT_EQ(rating->ItemIndex(), 3);
    EXPECT_FALSE(rating->State());
}

// Built from a template with every field of the catalogue, each of its own kind:
// on every tab the editors of the fields start at one left, whatever the width of
// their captions, and the fields spanning the page end at one right, inside it.
TEST_F(EditPageTest, EveryKindOfFieldStandsInOneColumn)
{
    auto &page = buildPage(allFieldsTemplate());
    ASSERT_TRUE(showOwner());
    for (int t = 0; t < page.TabCount(); ++t) {
        // A tab has to be shown and its pending layout events handled before its positions can be
        // measured.
        page.ShowTab(t);
        QApplication::processEvents();
        TTabParentControl *tab = page.Tab(t);
        QWidget *content = tab->Content();
        SCOPED_TRACE(tab->TabName.toStdString());
        QMap<QString, QRect> starts;
        QMap<QString, int> rights;
        for (const auto &container : page.Containers()) {
            QWidget *control = container->Control;
            // The containers of all tabs come in one list; the parent widget tells which belong to
            // the tab on show.
            if (!control || control->parentWidget() != content)
                continue;
            QWidget *editor = nullptr;
            bool spanning = false;
            if (auto *combo = qobject_cast<TCLVCombo *>(control)) {
                editor = combo->Combo();
                spanning = true;
            } else if (auto *year = qobject_cast<TCLVSpeedButtonSpin *>(control)) {
                editor = year->Spin();
            } else if (auto *track = qobject_cast<TCLVTrack *>(control)) {
                editor = track->CurrentSpin();
            } else if (auto *line = qobject_cast<TCLVLineField *>(control)) {
                editor = line->Editor();
                // The BPM line is short, so it takes part in the left comparison but not in the
                // right one.
                spanning = container->Kind != TAbstractContainer::KindBPM;
            } else if (auto *genre = qobject_cast<TCLVGenre *>(control)) {
                editor = genre->CategoryCombo();
            }
            // Controls of a kind not listed above have no editor to compare and are passed over.
            if (!editor)
                continue;
            const QRect place(editor->mapTo(content, QPoint(0, 0)), editor->size());
            starts[container->Code] = place;
            // How far the field reaches: its panel, or an editor running past it.
            if (spanning)
                rights[container->Code] = qMax(
                    place.right(), QRect(control->mapTo(content, QPoint(0, 0)), control->size()).right());
        }
        if (starts.isEmpty())
            continue;
        const int left = starts.first().left();
        for (auto it = starts.begin(); it != starts.end(); ++it)
            EXPECT_EQ(it.value().left(), left) << it.key().toStdString() << " starts elsewhere";
        const int right = rights.isEmpty() ? 0 : rights.first();
        for (auto it = rights.begin(); it != rights.end(); ++it) {
            EXPECT_EQ(it.value(), right) << it.key().toStdString() << " ends elsewhere";
            // QRect::right() is the last pixel inside, left + width - 1. A field at 10 that is 100
            // wide ends at 109 and needs a viewport of at least 110.
            EXPECT_LT(it.value(), tab->Frame->viewport()->width())
                << it.key().toStdString() << " runs under the edge";
        }
    }
}
