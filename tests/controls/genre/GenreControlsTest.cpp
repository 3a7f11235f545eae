/*
 * Checks that the genre controls show a genre text, give it back unchanged and report edits.
 * LoadGenre sets the text that later changes are measured against, SetGenreText and user input
 * change what is shown, and State tells whether the two differ. A text such as "Rock, Punk" is
 * split into category and sub-genre when both are known, and goes to the custom combo otherwise.
 * The typed tests hold for TCLVGenre and TCLVGenreEx alike; the later ones cover where these two
 * differ, and the single-combo TCLVSimpleGenre.
 */
#include "controls/CLVGenre.h"
#include "controls/CLVGenreEx.h"

#include "controls/edits/EditTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>
#include <type_traits>
#include <vector>

// The test framework finds PrintTo through the namespace of its argument, so the overload has to
// stand in the one QString lives in, which a Qt build may have renamed. It makes failed
// comparisons print quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using zvtest::EditorColour;

namespace {

// Returns a copy, so a list taken now can still be compared after the combo has been refilled for
// another category. The empty first entry is included.
QStringList ItemsOf(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// What a genre control shows: which choice, the three combo texts and the text it gives back.
template <typename Control> struct Shown {
    bool custom;
    QString category, sub, customText, genre;

    static Shown Of(const Control &c)
    {
        // The braces fill the fields in the order they are declared. Four of them are strings, so
        // reordering them would still compile and silently swap the values.
        return {c.CustomRadio()->isChecked(), c.CategoryCombo()->currentText(),
                c.SubGenreCombo()->currentText(), c.CustomCombo()->currentText(), c.GetGenreText()};
    }
};

// The category and sub-genre are compared only for standard cases. For a custom case the text
// itself is expected in the custom combo, and the two empty strings are not used.
struct LoadCase {
    const char *text;
    bool custom;
    const char *category; // shown by the standard choice
    const char *sub;
};

// Both parts have to match exactly for the standard choice; a miss in either sends the whole text
// to the custom combo. "Rock, Punk, Live" splits into "Rock" and "Punk, Live", and the second is
// no sub-genre of Rock. The empty text counts as standard, with both combos empty.
const LoadCase LoadCases[] = {
    {"Rock, Punk", false, "Rock", "Punk"},
    {"Rock", false, "Rock", ""},
    {"Metal, General Metal", false, "Metal", "General Metal"},
    {"R&B, Motown", false, "R&B", "Motown"},
    {"Jazz", false, "Jazz", ""},
    {"", false, "", ""},
    {"Rock, Polka", true, "", ""},    // sub-genre not in the category's list
    {"Rock, punk", true, "", ""},     // sub-genres match with their case
    {"rock", true, "", ""},           // so do categories
    {"Books & Spoken", true, "", ""}, // in the table, but no ID3v1 name
    {"Nowhere, Punk", true, "", ""},  // unknown category part
    {"Trip Hop Deluxe", true, "", ""},
    {"Rock, Punk, Live", true, "", ""}, // sub-genre part is everything after the first ", "
};

} // namespace

// Holds no state; it exists so that each typed test runs once per control type. A type added to
// the list below must offer every member these tests call.
template <typename Control> class GenreBoth : public ::testing::Test {
};
using GenreControls = ::testing::Types<TCLVGenre, TCLVGenreEx>;
TYPED_TEST_SUITE(GenreBoth, GenreControls);

TYPED_TEST(GenreBoth, LoadShowsStandardOrCustomAndGivesTheTextBack)
{
    // One control serves all cases and is not rebuilt, so each load also has to clear away the
    // case before it.
    TypeParam control;
    for (const LoadCase &c : LoadCases) {
        // Each load follows a different earlier genre, so nothing older may leak in.
        const std::vector<std::vector<const char *>> histories = {
            {"Metal, Black"}, {"Metal, Black", "Something Custom"}, {"Techno, Acid", "Custom", "Trance"}};
        // The first history leaves a standard genre showing, the second a custom text with a
        // standard genre behind it, and the third a plain category after a custom text.
        for (const auto &history : histories) {
            std::string before;
            for (const char *earlier : history) {
                control.LoadGenre(QString::fromUtf8(earlier));
                before += std::string(" / ") + earlier;
            }
            control.LoadGenre(QString::fromUtf8(c.text));
            const auto shown = Shown<TypeParam>::Of(control);
            const std::string where = std::string(c.text) + " after" + before;
            EXPECT_EQ(shown.custom, c.custom) << where;
            EXPECT_EQ(control.StandardRadio()->isChecked(), !c.custom) << where;
            EXPECT_EQ(shown.genre.toStdString(), std::string(c.text)) << where;
            // A load sets a new starting point, so State is false however much the text differs
            // from the one shown before.
            EXPECT_FALSE(control.State()) << where;
            if (c.custom) {
                EXPECT_EQ(shown.customText.toStdString(), std::string(c.text)) << where;
            } else {
                EXPECT_EQ(shown.category.toStdString(), std::string(c.category)) << where;
                EXPECT_EQ(shown.sub.toStdString(), std::string(c.sub)) << where;
                // Only the two-level control of the tag editor empties the custom text.
                if constexpr (std::is_same_v<TypeParam, TCLVGenre>) {
                    // TCLVGenreEx is left out because it keeps the earlier custom text: after
                    // "Foo" and then "Rock, Punk", its custom combo still holds "Foo".
                    EXPECT_EQ(shown.customText, QString()) << where;
                }
                EXPECT_TRUE(control.CategoryCombo()->isEnabled()) << where;
                // Only the editors of the chosen kind can be used.
                EXPECT_FALSE(control.CustomCombo()->isEnabled()) << where;
            }
        }
    }
}

TYPED_TEST(GenreBoth, CategoriesShareTheirSubGenreLists)
{
    TypeParam control;
    // Setting a genre refills the sub-genre combo for its category, so the order matters: set
    // first, then read the list.
    auto listOf = [&](const char *genre) {
        control.SetGenreText(QString::fromUtf8(genre));
        return ItemsOf(control.SubGenreCombo());
    };
    EXPECT_EQ(listOf("R&B"), listOf("Blues"));
    EXPECT_EQ(listOf("Hip-Hop"), listOf("Rap"));
    EXPECT_NE(listOf("Rock"), listOf("Metal"));
    // A category without sub-genres still gets the empty entry, which stands for no sub-genre.
    EXPECT_EQ(listOf("Jazz"), QStringList{QString()});

    const QStringList rock = listOf("Rock");
    // The empty entry plus 14 sub-genres.
    ASSERT_EQ(rock.size(), 15);
    EXPECT_EQ(rock.first(), QString());
    // Shown in alphabetical order, not in table order.
    EXPECT_EQ(rock.mid(1, 4), (QStringList{"Alternative", "Art", "Christian", "Classic"}));
    // Also fails if "Gothic" is missing: indexOf then gives -1, the left side becomes 0, and entry
    // 0 is the empty one.
    EXPECT_EQ(rock.indexOf("Gothic") + 1, rock.indexOf("Hard"));
    const QStringList hiphop = listOf("Rap");
    EXPECT_TRUE(hiphop.contains("Horrorcore"));
    EXPECT_TRUE(hiphop.contains("West Coats"));
}

TYPED_TEST(GenreBoth, CategoryComboHoldsTheId3v1NamesAfterAnEmptyEntry)
{
    TypeParam control;
    const QStringList items = ItemsOf(control.CategoryCombo());
    // The empty entry plus 148 names.
    EXPECT_EQ(items.size(), 149);
    EXPECT_EQ(items.first(), QString());
    for (const char *name :
         {"Alternative", "Blues", "R&B", "Classical", "Country", "Dance", "Easy Listening", "Folk", "Hip-Hop",
          "Rap", "House", "Industrial", "Techno", "Trance", "Rock", "Metal"})
        EXPECT_TRUE(items.contains(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(items.contains("Books & Spoken"));
    QStringList sorted = items;
    // Sorting a copy with the controls' own function and comparing it checks the order without
    // writing down any collation rule here. The empty entry has to stay in front under that rule
    // too.
    SortGenreItems(sorted);
    EXPECT_EQ(items, sorted);
}

TYPED_TEST(GenreBoth, SetAfterTheCustomChoiceShowsExactlyTheGivenGenre)
{
    // The state field is what State should give after the set. It depends on the loaded text
    // alone, not on what was shown in between: loading and setting "Foo" is no change.
    struct Case {
        const char *loaded;
        const char *set;
        bool state;
    };
    const Case cases[] = {
        {"Foo", "Rock, Punk", true},
        {"Metal, Black", "Rock, Punk", true},
        {"Rock, Hard", "Rock, Punk", true}, // only the sub-genre differs
        {"Rock, Punk", "Rock, Punk", false},
        {"Rock, Punk", "Metal", true},
        {"Metal", "Metal", false},
        {"Rock, Punk", "Foo", true},
        {"Foo", "Foo", false},
        {"Rock", "Rock, Nothing", true},
    };
    for (const Case &c : cases) {
        TypeParam control;
        // These two loads leave an old standard genre and an old custom text behind, so the case
        // also shows that neither comes through in the result.
        control.LoadGenre("Metal, Black");
        control.LoadGenre("Custom First");
        control.LoadGenre(QString::fromUtf8(c.loaded));
        control.SetGenreText(QString::fromUtf8(c.set));
        const std::string where = std::string(c.loaded) + " -> " + c.set;
        // An unknown sub-genre must not be dropped: "Rock, Nothing" comes back whole, as custom
        // text.
        EXPECT_EQ(control.GetGenreText().toStdString(), std::string(c.set)) << where;
        EXPECT_EQ(control.State(), c.state) << where;
        // A known category with a known sub-genre is the standard choice.
        const bool custom =
            QString::fromUtf8(c.set).startsWith("Foo") || QString::fromUtf8(c.set).endsWith("Nothing");
        EXPECT_EQ(control.CustomRadio()->isChecked(), custom) << where;
    }
    // A category alone clears the sub-genre that was shown.
    TypeParam control;
    control.LoadGenre("Rock, Punk");
    control.SetGenreText("Metal");
    EXPECT_EQ(control.SubGenreCombo()->currentText(), QString());
    // The list has to follow the new category even though no sub-genre was given.
    EXPECT_TRUE(ItemsOf(control.SubGenreCombo()).contains("Black"));
}

TYPED_TEST(GenreBoth, LockedLoadKeepsTheShownGenre)
{
    TypeParam control;
    control.LoadGenre("Rock, Punk");
    control.SetLocked(true);
    control.LoadGenre("Metal, Black");
    EXPECT_EQ(control.GetGenreText(), QString("Rock, Punk"));
    // The lock keeps "Rock, Punk" on show while "Metal, Black" arrives, so the kept text now
    // counts as a change to the newly loaded one.
    EXPECT_TRUE(control.State());
    control.LoadGenre("Anything");
    EXPECT_EQ(control.GetGenreText(), QString("Rock, Punk"));
    EXPECT_TRUE(control.State());
}

TYPED_TEST(GenreBoth, RadioCaptionsAndNames)
{
    TypeParam control;
    EXPECT_EQ(control.StandardRadio()->objectName(), QString("rbDefaultGenre"));
    EXPECT_EQ(control.CustomRadio()->objectName(), QString("rbCustomGenre"));
    EXPECT_EQ(control.StandardRadio()->text(), QString("Standard genres"));
    EXPECT_EQ(control.CustomRadio()->text(), QString("Custom genre"));
    EXPECT_EQ(control.LockBox()->text(), QString("&Genre"));
    control.SetRadioCaptions("Standard", "Own");
    EXPECT_EQ(control.StandardRadio()->text(), QString("Standard"));
    EXPECT_EQ(control.CustomRadio()->text(), QString("Own"));
}

TYPED_TEST(GenreBoth, UnchangedPlainCategoryIsNoChange)
{
    TypeParam genre;
    genre.LoadGenre("Rock");
    // State is worked out from the texts and not from the fact that something was clicked, so
    // going to custom and back leaves no trace.
    QTest::mouseClick(genre.CustomRadio(), Qt::LeftButton);
    QTest::mouseClick(genre.StandardRadio(), Qt::LeftButton);
    EXPECT_FALSE(genre.State());
    genre.SubGenreCombo()->setCurrentIndex(genre.SubGenreCombo()->findText("Punk"));
    EXPECT_TRUE(genre.State());
    // Index 0 is the empty entry, so the text is plain "Rock" again, as loaded.
    genre.SubGenreCombo()->setCurrentIndex(0);
    EXPECT_FALSE(genre.State());
}

TYPED_TEST(GenreBoth, SwitchedOffFieldStaysReadOnlyAcrossLoads)
{
    TypeParam genre;
    // A load normally enables the editors of the kind it shows. The texts here alternate between
    // custom and standard, so both ways are tried against the switched-off state.
    genre.SetcEnabled(false);
    for (const char *text : {"Foo", "Rock, Punk", "Bar", "Metal"}) {
        genre.LoadGenre(text);
        EXPECT_EQ(genre.GetGenreText().toStdString(), std::string(text));
        for (QComboBox *combo : {genre.CategoryCombo(), genre.SubGenreCombo(), genre.CustomCombo()})
            EXPECT_FALSE(combo->isEnabled()) << text << " " << combo->objectName().toStdString();
    }
    // Releasing the lock must not enable a field that is switched off; only SetcEnabled(true)
    // does.
    genre.SetLocked(true);
    genre.SetLocked(false);
    EXPECT_FALSE(genre.CategoryCombo()->isEnabled());
    genre.SetcEnabled(true);
    EXPECT_TRUE(genre.CategoryCombo()->isEnabled());
}

// ---- TCLVGenre ----

TEST(CLVGenre, UserEditsRecomputeStateAndColour)
{
    TCLVGenre genre;
    genre.SetcEnabled(true);
    genre.LoadGenre("Rock, Punk");
    EXPECT_EQ(EditorColour(genre.CategoryCombo()), "window");

    // Pick another sub-genre as the user does, then the loaded one again.
    const int punk = genre.SubGenreCombo()->currentIndex();
    // Changing the index in code raises the same change signal as a user's pick, so the state and
    // colour are worked out again.
    genre.SubGenreCombo()->setCurrentIndex(genre.SubGenreCombo()->findText("Hard"));
    EXPECT_TRUE(genre.State());
    EXPECT_EQ(genre.GetGenreText(), QString("Rock, Hard"));
    EXPECT_EQ(EditorColour(genre.SubGenreCombo()), "modified");
    genre.SubGenreCombo()->setCurrentIndex(punk);
    EXPECT_FALSE(genre.State());
    EXPECT_EQ(EditorColour(genre.CategoryCombo()), "window");

    // Another category refills the sub-genres with the empty entry chosen.
    genre.CategoryCombo()->setCurrentIndex(genre.CategoryCombo()->findText("Blues"));
    EXPECT_TRUE(genre.State());
    // With the empty sub-genre chosen, the text is the category alone, with no separator after it.
    EXPECT_EQ(genre.GetGenreText(), QString("Blues"));
    EXPECT_TRUE(ItemsOf(genre.SubGenreCombo()).contains("Zydeco"));
}

TEST(CLVGenre, SwitchingToCustomAndBackRestoresTheStandardSelection)
{
    TCLVGenre genre;
    genre.SetcEnabled(true);
    genre.resize(628, 120);
    genre.LoadGenre("Metal, Black");

    QTest::mouseClick(genre.CustomRadio(), Qt::LeftButton);
    ASSERT_TRUE(genre.CustomRadio()->isChecked());
    EXPECT_FALSE(genre.CategoryCombo()->isEnabled());
    EXPECT_TRUE(genre.CustomCombo()->isEnabled());
    EXPECT_EQ(genre.GetGenreText(), QString());
    // The custom combo is still empty, so the text went from "Metal, Black" to nothing, and that
    // counts as a change.
    EXPECT_TRUE(genre.State());

    QTest::keyClicks(genre.CustomCombo()->lineEdit(), "Blackgaze");
    EXPECT_EQ(genre.GetGenreText(), QString("Blackgaze"));
    EXPECT_TRUE(genre.State());

    QTest::mouseClick(genre.StandardRadio(), Qt::LeftButton);
    // The category and sub-genre combos keep their selection while disabled, so switching back
    // gives the loaded text and State is false again.
    EXPECT_EQ(genre.GetGenreText(), QString("Metal, Black"));
    EXPECT_FALSE(genre.State());
    EXPECT_TRUE(genre.CategoryCombo()->isEnabled());
    EXPECT_FALSE(genre.CustomCombo()->isEnabled());
    // The typed text leaves the combo while the standard choice is active but is remembered, as
    // the next switch shows.
    EXPECT_EQ(genre.CustomCombo()->currentText(), QString());

    // The custom text typed before comes back with the custom choice.
    QTest::mouseClick(genre.CustomRadio(), Qt::LeftButton);
    EXPECT_EQ(genre.GetGenreText(), QString("Blackgaze"));
}

TEST(CLVGenre, SwitchBackAfterACustomLoadShowsAFullSubGenreList)
{
    TCLVGenre genre;
    genre.SetcEnabled(true);
    genre.LoadGenre("Metal, Black");
    QTest::mouseClick(genre.CustomRadio(), Qt::LeftButton);
    // This load changes the starting point to "Foo" but leaves the older standard selection in
    // place. Switching back therefore gives "Metal, Black", now as a change.
    genre.LoadGenre("Foo");
    QTest::mouseClick(genre.StandardRadio(), Qt::LeftButton);
    EXPECT_EQ(genre.GetGenreText(), QString("Metal, Black"));
    EXPECT_TRUE(ItemsOf(genre.SubGenreCombo()).contains("Trash"));
    EXPECT_TRUE(genre.State());
}

TEST(CLVGenre, ColourRule)
{
    TCLVGenre genre;
    genre.SetcEnabled(false);
    genre.LoadGenre("Rock");
    EXPECT_EQ(EditorColour(genre.CategoryCombo()), "off");
    EXPECT_FALSE(genre.CategoryCombo()->isEnabled());
    // With the field off, the lock cannot be changed through its box either.
    EXPECT_FALSE(genre.LockBox()->isEnabled());

    genre.SetcEnabled(true);
    EXPECT_EQ(EditorColour(genre.CategoryCombo()), "window");
    EXPECT_TRUE(genre.CategoryCombo()->isEnabled());
    genre.SetLocked(true);
    // The lock colours all three combos, including the custom one that is not in use for "Rock".
    for (QComboBox *combo : {genre.CategoryCombo(), genre.SubGenreCombo(), genre.CustomCombo()})
        EXPECT_EQ(EditorColour(combo), "locked");
    genre.SetLocked(false);
    EXPECT_EQ(EditorColour(genre.CategoryCombo()), "window");
    genre.SetGenreText("Metal");
    EXPECT_EQ(EditorColour(genre.CategoryCombo()), "modified");
}

TEST(CLVGenre, AltLTogglesTheLockInEveryCombo)
{
    TCLVGenre genre;
    genre.SetcEnabled(true);
    // The custom combo is editable, so its line edit is what receives the keys. The lock is not
    // reset between rounds; each round expects the opposite of what the last one left.
    for (QWidget *target :
         {static_cast<QWidget *>(genre.CategoryCombo()), static_cast<QWidget *>(genre.SubGenreCombo()),
          static_cast<QWidget *>(genre.CustomCombo()->lineEdit())}) {
        const bool before = genre.Locked();
        QTest::keyClick(target, Qt::Key_L, Qt::AltModifier);
        EXPECT_NE(genre.Locked(), before) << target->objectName().toStdString();
    }
}

TEST(CLVGenre, SubControlsPlacement)
{
    TCLVGenre genre;
    EXPECT_EQ(genre.size(), QSize(628, 120));
    // The combo ends at 123 + 486 = 609, which leaves 19 pixels to the right edge of the panel.
    EXPECT_EQ(genre.CategoryCombo()->geometry(), QRect(123, 24, 486, 21));
    genre.SetSubControlsLeft(100);
    for (QWidget *part :
         {static_cast<QWidget *>(genre.CategoryCombo()), static_cast<QWidget *>(genre.CustomRadio())})
        EXPECT_EQ(part->x(), 100);
    genre.ApplySubControlsWidth(300);
    EXPECT_EQ(genre.CustomCombo()->width(), 300);
    EXPECT_EQ(genre.LockBox()->x(), 234);
    // Anchored right: growing the panel widens the combos.
    genre.show();
    // The panel is shown first because Qt holds back resize events for hidden widgets, and the
    // combos follow those.
    genre.resize(728, 120);
    // The panel grew from 628 to 728, and the same 100 pixels are added to the 300 set above.
    EXPECT_EQ(genre.SubGenreCombo()->width(), 400);
}

TEST(CLVGenre, LeavingTheCustomComboRaisesEditExit)
{
    // Focus needs another widget to move to, so the control shares a window with a plain line
    // edit. The layout hands both to the host, which deletes them.
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *genre = new TCLVGenre;
    genre->setMinimumSize(628, 120);
    auto *other = new QLineEdit;
    layout->addWidget(genre);
    layout->addWidget(other);
    host.show();
    host.activateWindow();
    // Qt delivers focus events only in an active window, so without this wait the count below
    // could be 0 for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    genre->SetcEnabled(true);
    // A custom text makes the custom combo usable; a disabled one could not take the focus.
    genre->LoadGenre("Foo");
    QSignalSpy exits(genre, &TAbstractCLVGenre::OnEditExit);
    genre->CustomCombo()->setFocus();
    other->setFocus();
    EXPECT_EQ(exits.count(), 1);
}

// ---- TCLVSimpleGenre ----

TEST(CLVSimpleGenre, LoadEditLock)
{
    TCLVSimpleGenre genre;
    EXPECT_FALSE(genre.cEnabled());
    EXPECT_EQ(EditorColour(genre.Combo()), "off");
    genre.SetcEnabled(true);
    genre.SetComboItems({"Rock", "Ambient", "Jazz"});
    EXPECT_EQ(genre.ComboItems(), (QStringList{"Ambient", "Jazz", "Rock"}));

    genre.LoadGenre("Rock, Punk");
    // There is no split into category and sub-genre here: the text stands in the one combo as it
    // is, whether or not it is in the list.
    EXPECT_EQ(genre.GetGenreText(), QString("Rock, Punk"));
    EXPECT_FALSE(genre.State());
    EXPECT_EQ(EditorColour(genre.Combo()), "window");

    // Puts the cursor at the end with nothing selected, so the typed character is added and one
    // Backspace restores the loaded text.
    genre.Combo()->lineEdit()->end(false);
    QTest::keyClicks(genre.Combo()->lineEdit(), "!");
    EXPECT_TRUE(genre.State());
    EXPECT_EQ(EditorColour(genre.Combo()), "modified");
    QTest::keyClick(genre.Combo()->lineEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(genre.State());

    genre.SetGenreText("Jazz");
    EXPECT_TRUE(genre.State());

    genre.SetLocked(true);
    EXPECT_EQ(EditorColour(genre.Combo()), "locked");
    genre.LoadGenre("Metal");
    // As in the two-level controls, a locked load keeps the shown text and reports it as a change.
    EXPECT_EQ(genre.GetGenreText(), QString("Jazz"));
    EXPECT_TRUE(genre.State());
    QTest::keyClick(genre.Combo()->lineEdit(), Qt::Key_L, Qt::AltModifier);
    EXPECT_FALSE(genre.Locked());

    genre.show();
    genre.resize(400, 21);
    genre.ApplySubControlsWidth(0);
    // The combo takes the width left beside it: 400 - 118 = 282. After the resize the same 118
    // stays free, which gives 500 - 118 = 382.
    EXPECT_EQ(genre.Combo()->width(), 282);
    genre.resize(500, 21);
    EXPECT_EQ(genre.Combo()->width(), 382);
}

TEST(CLVSimpleGenre, WorksThroughTheBase)
{
    TCLVSimpleGenre simple;
    TCLVGenre full;
    // The calls go through base pointers, as from code that does not know which kind it holds. The
    // casts give the list one common element type.
    for (TAbstractCLVGenre *genre :
         {static_cast<TAbstractCLVGenre *>(&simple), static_cast<TAbstractCLVGenre *>(&full)}) {
        genre->SetcEnabled(true);
        genre->LoadGenre("Techno, Gabber");
        EXPECT_EQ(genre->GetGenreText(), QString("Techno, Gabber"));
        EXPECT_FALSE(genre->State());
        genre->SetGenreText("Trance, Goa");
        EXPECT_EQ(genre->GetGenreText(), QString("Trance, Goa"));
        EXPECT_TRUE(genre->State());
    }
}

// ---- TCLVGenreEx ----

TEST(CLVGenreEx, LabelModeShowsANameInsteadOfTheLockBox)
{
    TCLVGenreEx genre;
    EXPECT_TRUE(genre.CheckBoxVisible());
    // The control is never shown, so isVisible would be false for every part. isHidden tells only
    // whether the part itself was hidden.
    EXPECT_FALSE(genre.LockBox()->isHidden());
    EXPECT_TRUE(genre.NameLabel()->isHidden());
    genre.SetCheckBoxVisible(false);
    EXPECT_TRUE(genre.LockBox()->isHidden());
    EXPECT_FALSE(genre.NameLabel()->isHidden());
    EXPECT_EQ(genre.NameLabel()->text(), QString("&Genre"));
    EXPECT_EQ(genre.NameLabel()->objectName(), QString("NameLabel"));
    genre.SetCheckBoxVisible(true);
    EXPECT_FALSE(genre.LockBox()->isHidden());
    EXPECT_TRUE(genre.NameLabel()->isHidden());
}

TEST(CLVGenreEx, LockingDisablesTheChosenEditors)
{
    TCLVGenreEx genre;
    genre.LoadGenre("House, Deep");
    EXPECT_TRUE(genre.CategoryCombo()->isEnabled());
    genre.SetLocked(true);
    // The lock disables the editors here as well as colouring them, and releasing it must enable
    // them again.
    EXPECT_FALSE(genre.CategoryCombo()->isEnabled());
    EXPECT_EQ(EditorColour(genre.SubGenreCombo()), "locked");
    genre.SetLocked(false);
    EXPECT_TRUE(genre.SubGenreCombo()->isEnabled());
    EXPECT_EQ(EditorColour(genre.SubGenreCombo()), "window");

    genre.LoadGenre("Foo");
    genre.SetLocked(true);
    EXPECT_FALSE(genre.CustomCombo()->isEnabled());
    EXPECT_EQ(EditorColour(genre.CustomCombo()), "locked");

    genre.SetDisabledColor(Qt::gray);
    genre.SetcEnabled(false);
    EXPECT_FALSE(genre.StandardRadio()->isEnabled());
    // The colour set for the disabled state is applied as the combo's Base colour, so it is read
    // from the palette.
    EXPECT_EQ(genre.CustomCombo()->palette().color(QPalette::Base), QColor(Qt::gray));
}

TEST(CLVGenreEx, RadioSwitchesFollowTheLoadedKind)
{
    TCLVGenreEx genre;
    genre.LoadGenre("Foo");
    QTest::mouseClick(genre.StandardRadio(), Qt::LeftButton);
    EXPECT_TRUE(genre.State()); // loaded custom, now standard
    QTest::mouseClick(genre.CustomRadio(), Qt::LeftButton);
    // Back on the custom side the combo still holds the loaded "Foo", so nothing has changed.
    EXPECT_FALSE(genre.State());

    TCLVGenreEx fresh;
    fresh.LoadGenre("Rock, Punk");
    QTest::mouseClick(fresh.CustomRadio(), Qt::LeftButton);
    // Unlike TCLVGenre, where the same click reports a change at once, an empty custom text does
    // not count here after a standard load.
    EXPECT_FALSE(fresh.State()); // nothing typed yet
    QTest::keyClicks(fresh.CustomCombo()->lineEdit(), "x");
    EXPECT_TRUE(fresh.State());
    QTest::mouseClick(fresh.StandardRadio(), Qt::LeftButton);
    EXPECT_FALSE(fresh.State());
    EXPECT_EQ(fresh.GetGenreText(), QString("Rock, Punk"));

    // The custom text of an earlier file stays in the custom combo and counts as a change.
    genre.LoadGenre("Rock, Punk");
    QTest::mouseClick(genre.CustomRadio(), Qt::LeftButton);
    EXPECT_EQ(genre.GetGenreText(), QString("Foo"));
    EXPECT_TRUE(genre.State());
}

TEST(CLVGenreEx, SubControlsLeftSizesTheCombosToThePanel)
{
    TCLVGenreEx genre;
    // The panel gets its size first, because SetSubControlsLeft works out the combo width from it:
    // 500 - 100 = 400, reaching to the right edge.
    genre.resize(500, 120);
    genre.SetSubControlsLeft(100);
    EXPECT_EQ(genre.CategoryCombo()->geometry().left(), 100);
    EXPECT_EQ(genre.CustomCombo()->width(), 400);
    EXPECT_EQ(genre.StandardRadio()->x(), 100);
}
