/*
 * Drives the composite edit fields (spin, mask, month, date and track pair) through loads, key
 * presses and mouse clicks, and checks their value, State and background colour. The common
 * pattern is to switch a field on, load a value and save flag as the baseline, then edit: State
 * turns true when the contents or the flag differ from that baseline and false again once they
 * match. Locking makes a field refuse later loads, and switching it off greys its controls.
 * Colours are compared by name through the shared test helpers, and tests that depend on the
 * locale pin it before they build the field.
 */
#include "controls/CLVSpeedButtonDateEdit.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "controls/CLVSpeedButtonMonthEdit.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "controls/CLVSpinEditXP.h"
#include "controls/CLVTrack.h"

#include "EditTestSupport.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

#include <ostream>

using zvtest::ColourName;
using zvtest::EditorColour;

namespace {

// Goes through key events, so the control reacts as it does to a user, one change per key.
// Selecting everything first makes the first key replace the old text. Empty text needs its own
// branch, because keyClicks with an empty string sends nothing and the old text would stay.
void ReplaceText(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// Sends a real press and release, so the button's own click handling runs, which a call to
// SetSaveField would not exercise.
void ClickToggle(QToolButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// ---- TCLVSpeedButtonSpin ----

TEST(CLVSpeedButtonSpin, LoadedSwitchedOff)
{
    TCLVSpeedButtonSpin year;
    year.SetPushButton(true);
    year.SetcEnabled(true);
    // The second argument is the save flag that belongs to the loaded value. With false the number
    // is still shown, but the spin and its lock box are disabled. State stays false, since nothing
    // differs from what was loaded.
    year.LoadValue(2002, false);
    EXPECT_EQ(year.Spin()->SpinEditText(), QStringLiteral("2002"));
    EXPECT_FALSE(year.SaveField());
    EXPECT_FALSE(year.Spin()->ControlEnabled());
    EXPECT_FALSE(year.LockBox()->isEnabled());
    EXPECT_EQ(ColourName(year.Spin()->SpinColor()), "off");
    EXPECT_FALSE(year.State());

    // The value is still 2002 here; State turns true only because the save flag is now on while it
    // was loaded as off.
    ClickToggle(year.SaveFieldButton());
    EXPECT_TRUE(year.SaveField());
    EXPECT_TRUE(year.State());
    EXPECT_TRUE(year.Spin()->ControlEnabled());
    EXPECT_TRUE(year.LockBox()->isEnabled());
    EXPECT_EQ(ColourName(year.Spin()->SpinColor()), "modified");
}

TEST(CLVSpeedButtonSpin, EditAndRestore)
{
    TCLVSpeedButtonSpin year;
    year.SetPushButton(true);
    year.SetcEnabled(true);
    year.LoadValue(2002, true);
    EXPECT_TRUE(year.SaveField());
    EXPECT_FALSE(year.State());
    EXPECT_EQ(ColourName(year.Spin()->SpinColor()), "window");

    // Typing passes through 2, 20 and 200 before 2003, so State is computed anew as the text
    // changes. Going back to 2002 clears it, which shows that the comparison is with the loaded
    // value and not a record of past edits.
    ReplaceText(year.Spin()->EditControl(), QStringLiteral("2003"));
    EXPECT_TRUE(year.State());
    EXPECT_EQ(ColourName(year.Spin()->SpinColor()), "modified");
    ReplaceText(year.Spin()->EditControl(), QStringLiteral("2002"));
    EXPECT_FALSE(year.State());
    EXPECT_EQ(ColourName(year.Spin()->SpinColor()), "window");

    // One step up from the restored 2002 gives 2003, so the arrow button has to update State just
    // as typing does.
    QTest::mouseClick(year.Spin()->SpinButton()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(year.Value(), 2003);
    EXPECT_TRUE(year.State());
}

TEST(CLVSpeedButtonSpin, LockedLoadKeepsValue)
{
    TCLVSpeedButtonSpin year;
    year.SetPushButton(true);
    year.SetcEnabled(true);
    year.LoadValue(1999, true);
    // The spy must exist before SetLocked, as it counts only signals emitted after its creation.
    // Locking from code is expected to emit the check box signal once, like a click.
    QSignalSpy boxClicks(&year, &TCLVSpeedButtonSpin::OnCheckBoxClick);
    year.SetLocked(true);
    EXPECT_EQ(boxClicks.count(), 1);
    EXPECT_EQ(ColourName(year.Spin()->SpinColor()), "locked");
    // Both loads are refused as a whole: neither 2010 nor 2011 replaces 1999, and the false flag
    // does not switch saving off. State reads true afterwards, so the kept value counts as
    // something to save.
    year.LoadValue(2010, false);
    year.LoadText(QStringLiteral("2011"), false);
    EXPECT_EQ(year.Value(), 1999);
    EXPECT_TRUE(year.State());
    EXPECT_TRUE(year.SaveField());
}

TEST(CLVSpeedButtonSpin, TextAndRange)
{
    TCLVSpeedButtonSpin year;
    // Text that is not a number loads as 0 instead of keeping the previous value, and surrounding
    // blanks are ignored, so " 1987 " gives 1987.
    year.LoadText(QStringLiteral("nineteen"), true);
    EXPECT_EQ(year.Value(), 0);
    year.LoadText(QStringLiteral(" 1987 "), true);
    EXPECT_EQ(year.Value(), 1987);
    // A negative minimum is raised to 0. The upper limit 9999 and the length of 4 agree with each
    // other: no value in range needs more digits than can be typed.
    year.SetMinValue(-5);
    EXPECT_EQ(year.MinValue(), 0);
    EXPECT_EQ(year.MaxValue(), 9999);
    EXPECT_EQ(year.MaxLength(), 4);
    year.Spin()->SetSpinEditText(QString());
    EXPECT_TRUE(year.IsEmpty());
}

TEST(CLVSpeedButtonSpin, AltLInTheSpinLocks)
{
    TCLVSpeedButtonSpin year;
    year.SetPushButton(true);
    year.SetcEnabled(true);
    year.LoadValue(2000, true);
    QSignalSpy boxClicks(&year, &TCLVSpeedButtonSpin::OnCheckBoxClick);
    // The key goes to the inner edit control, yet it is the outer field that must lock. Each press
    // toggles the lock and emits one signal, and the value stays 2000, so the shortcut does not
    // disturb the text.
    QTest::keyClick(year.Spin()->EditControl(), Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(year.Locked());
    EXPECT_TRUE(year.LockBox()->isChecked());
    EXPECT_EQ(boxClicks.count(), 1);
    EXPECT_EQ(year.Value(), 2000);
    QTest::keyClick(year.Spin()->EditControl(), Qt::Key_L, Qt::AltModifier);
    EXPECT_FALSE(year.Locked());
    EXPECT_EQ(boxClicks.count(), 2);
}

TEST(CLVSpeedButtonSpin, ToggleSwitchesLinkedMonthField)
{
    TCLVSpeedButtonSpin year;
    year.SetPushButton(true);
    year.SetcEnabled(true);
    {
        // The month field lives in an inner scope so that it is destroyed before the year field
        // that points to it. Its own save flag is set first, because its editor needs both that
        // flag and cEnabled, and the year's toggle controls only the latter.
        TCLVSpeedButtonMonthEdit month;
        month.SetPushButton(true);
        month.SetSaveField(true);
        year.SetMonthField(&month);
        year.SetSaveField(true);
        EXPECT_TRUE(month.cEnabled());
        EXPECT_TRUE(month.Editor()->isEnabled());
        year.SetSaveField(false);
        EXPECT_FALSE(month.cEnabled());
        EXPECT_FALSE(month.Editor()->isEnabled());
    }
    // The link does not outlive the month field.
    EXPECT_EQ(year.MonthField(), nullptr);
    // Toggling once more makes the year field use its link after the month field is gone; a
    // pointer left behind would be followed here.
    year.SetSaveField(true);
}

TEST(CLVSpeedButtonSpin, SwitchedOffDisablesEverything)
{
    TCLVSpeedButtonSpin year;
    year.SetPushButton(true);
    year.SetcEnabled(true);
    year.SetSaveField(true);
    year.SetLocked(true);
    // Enabling again while locked must not reopen the spin. The lock box itself stays usable,
    // otherwise the user could not unlock the field.
    year.SetcEnabled(true);
    EXPECT_FALSE(year.Spin()->ControlEnabled()); // locked stays disabled
    EXPECT_TRUE(year.LockBox()->isEnabled());
    // Switching off outranks the lock: the colour becomes "off" although the field is still
    // locked.
    year.SetcEnabled(false);
    EXPECT_FALSE(year.SaveFieldButton()->isEnabled());
    EXPECT_FALSE(year.LockBox()->isEnabled());
    EXPECT_EQ(ColourName(year.Spin()->SpinColor()), "off");
}

// ---- TCLVSpeedButtonMaskEdit ----

TEST(CLVSpeedButtonMaskEdit, BpmEditAndRestore)
{
    TCLVSpeedButtonMaskEdit bpm;
    bpm.SetEditMask(QStringLiteral("999,99;1;0"));
    bpm.SetPushButton(true);
    EXPECT_EQ(EditorColour(bpm.Editor()), "off"); // starts switched off
    EXPECT_FALSE(bpm.Editor()->isEnabled());

    // The baseline consists of the flag and the text, and both are loaded before State is checked.
    // The 0 blank lets 120,50 fill the mask 999,99 completely.
    bpm.LoadSaveField(true);
    bpm.LoadText(QStringLiteral("120,50"));
    EXPECT_EQ(bpm.EditFullText(), QStringLiteral("120,50"));
    EXPECT_EQ(bpm.EditMaskText(), QStringLiteral("120,50"));
    EXPECT_FALSE(bpm.State());
    EXPECT_TRUE(bpm.Editor()->isEnabled());
    EXPECT_EQ(EditorColour(bpm.Editor()), "window");

    QLineEdit *edit = bpm.Editor();
    // With an input mask QLineEdit overwrites instead of inserting, so typing 3 at position 1
    // turns 120,50 into 130,50. The cursor then moves on, which is why it is put back to 1 before
    // the 2 is restored.
    edit->setCursorPosition(1);
    QTest::keyClicks(edit, QStringLiteral("3"));
    EXPECT_EQ(bpm.EditFullText(), QStringLiteral("130,50"));
    EXPECT_TRUE(bpm.State());
    EXPECT_EQ(EditorColour(edit), "modified");
    edit->setCursorPosition(1);
    QTest::keyClicks(edit, QStringLiteral("2"));
    EXPECT_EQ(bpm.EditFullText(), QStringLiteral("120,50"));
    EXPECT_FALSE(bpm.State());
    EXPECT_EQ(EditorColour(edit), "window");
}

TEST(CLVSpeedButtonMaskEdit, LockedLoadAndToggle)
{
    TCLVSpeedButtonMaskEdit bpm;
    bpm.SetEditMask(QStringLiteral("999;1;_"));
    bpm.SetPushButton(true);
    bpm.LoadSaveField(true);
    bpm.LoadText(QStringLiteral("95"));
    bpm.SetLocked(true);
    EXPECT_EQ(EditorColour(bpm.Editor()), "locked");
    // The locked field keeps 95, shown as 95_ because the third position of 999 is unfilled. The
    // save flag is protected in the same way: loading false leaves it true.
    bpm.LoadText(QStringLiteral("128"));
    EXPECT_TRUE(bpm.State());
    EXPECT_EQ(bpm.EditFullText(), QStringLiteral("95_"));
    bpm.LoadSaveField(false);
    EXPECT_TRUE(bpm.SaveField());

    // Unlocking and loading again sets a fresh baseline, so the toggle that follows is judged
    // against a loaded flag of true. Being switched off wins over being modified when the colour
    // is chosen.
    bpm.SetLocked(false);
    bpm.LoadSaveField(true);
    bpm.LoadText(QStringLiteral("95"));
    QSignalSpy clicks(&bpm, &TCLVSpeedButtonMaskEdit::OnButtonClick);
    ClickToggle(bpm.SaveFieldButton());
    EXPECT_FALSE(bpm.SaveField());
    EXPECT_TRUE(bpm.State());
    EXPECT_FALSE(bpm.Editor()->isEnabled());
    EXPECT_EQ(EditorColour(bpm.Editor()), "off");
    EXPECT_EQ(clicks.count(), 1);
}

TEST(CLVSpeedButtonMaskEdit, PlainButtonAlwaysOff)
{
    // SetPushButton(true) is left out on purpose here: without it neither a lock nor a set State
    // can move the colour away from "off".
    TCLVSpeedButtonMaskEdit bpm;
    bpm.LoadText(QStringLiteral("x"));
    EXPECT_EQ(EditorColour(bpm.Editor()), "off");
    bpm.SetLocked(true);
    EXPECT_EQ(EditorColour(bpm.Editor()), "off");
    bpm.SetState(true);
    bpm.UpdateStateColor();
    EXPECT_EQ(EditorColour(bpm.Editor()), "off");
}

// ---- TCLVSpeedButtonMonthEdit ----

struct MonthCase {
    QLocale::Language language;
    QLocale::Territory territory;
    // The expected order of month and day as letters, M for month and D for day, without the
    // separator.
    const char *order;
    const char *shown; // day 5 of month 12
};

// Short case names in test listings instead of the bytes of the case.
[[maybe_unused]] void PrintTo(const MonthCase &c, std::ostream *os)
{
    *os << QLocale(c.language, c.territory).name().toStdString();
}

class MonthOrderTest : public ::testing::TestWithParam<MonthCase> {};

TEST_P(MonthOrderTest, FollowsTheLocale)
{
    const MonthCase &c = GetParam();
    // The locale has to be pinned before the field is built, since the order is read straight
    // after construction. Locals are destroyed in reverse, so the field is gone before the old
    // default returns.
    zvtest::ScopedLocale locale(QLocale(c.language, c.territory));
    TCLVSpeedButtonMonthEdit month;
    EXPECT_EQ(month.DateOrder().toStdString(), std::string(c.order));
    EXPECT_EQ(month.Month(), 1);
    EXPECT_EQ(month.Day(), 1);
    month.SetMonth(12);
    month.SetDay(5);
    EXPECT_EQ(month.DisplayText().toStdString(), std::string(c.shown));
}

// The locale names serve as test names, for example en_US. GoogleTest needs these to be unique and
// made of letters, digits and underscores, so a second case with the same locale would clash.
INSTANTIATE_TEST_SUITE_P(
    CLVMonthLocales, MonthOrderTest,
    ::testing::Values(MonthCase{QLocale::English, QLocale::UnitedStates, "MD", "12/05"},
                      MonthCase{QLocale::German, QLocale::Germany, "DM", "05.12"},
                      MonthCase{QLocale::English, QLocale::UnitedKingdom, "DM", "05/12"}),
    [](const auto &info) { return QLocale(info.param.language, info.param.territory).name().toStdString(); });

TEST(CLVSpeedButtonMonthEdit, StartsOffAndComparesWithZero)
{
    TCLVSpeedButtonMonthEdit month;
    EXPECT_FALSE(month.cEnabled());
    EXPECT_FALSE(month.Editor()->isEnabled());
    EXPECT_TRUE(month.Editor()->isReadOnly());
    EXPECT_FALSE(month.EditButton()->isEnabled());
    EXPECT_EQ(EditorColour(month.Editor()), "off");

    // Two switches are needed: cEnabled makes the save button usable, but the editor stays
    // disabled until the save flag is set as well.
    month.SetPushButton(true);
    month.SetcEnabled(true);
    EXPECT_TRUE(month.SaveFieldButton()->isEnabled());
    EXPECT_FALSE(month.Editor()->isEnabled());
    month.SetSaveField(true);
    EXPECT_TRUE(month.EditButton()->isEnabled());
    EXPECT_EQ(EditorColour(month.Editor()), "window");
    EXPECT_TRUE(month.State()); // month 1, day 1 against the never-loaded 0, 0

    QSignalSpy editClicks(&month, &TCLVSpeedButtonMonthEdit::OnEditButtonClick);
    QTest::mouseClick(month.EditButton(), Qt::LeftButton);
    EXPECT_EQ(editClicks.count(), 1);

    month.SetLocked(true);
    EXPECT_FALSE(month.Editor()->isEnabled());
    EXPECT_EQ(EditorColour(month.Editor()), "locked");
    // The edit button sits 21 pixels left of the given position: 200 - 21 = 179.
    month.SetButtonLeft(200);
    EXPECT_EQ(month.EditButton()->x(), 179);
}

// ---- TCLVSpeedButtonDateEdit ----

TEST(CLVSpeedButtonDateEdit, LoadEditAndSaveField)
{
    TCLVSpeedButtonDateEdit date;
    date.SetPushButton(true);
    date.LoadSaveField(true);
    date.LoadDate(QDate(2004, 12, 5));
    EXPECT_FALSE(date.State());
    EXPECT_TRUE(date.GetSaveField());
    EXPECT_EQ(date.GetDate(), QDate(2004, 12, 5));
    EXPECT_EQ(EditorColour(date.Picker()), "window");

    // The date is changed on the picker itself, not through the outer field, so this checks that
    // the field follows the picker's change and compares it with the loaded date.
    date.Picker()->setDate(QDate(2004, 12, 6));
    EXPECT_TRUE(date.State());
    EXPECT_EQ(EditorColour(date.Picker()), "modified");
    date.Picker()->setDate(QDate(2004, 12, 5));
    EXPECT_FALSE(date.State());

    date.SetLocked(true);
    EXPECT_TRUE(date.GetLocked());
    // The load is refused while locked, so 2004-12-05 stays, and State is true although the date
    // equals the one loaded earlier.
    date.LoadDate(QDate(1999, 1, 1));
    EXPECT_TRUE(date.State());
    EXPECT_EQ(date.GetDate(), QDate(2004, 12, 5));

    date.SetLocked(false);
    date.LoadSaveField(true);
    date.SetSaveField(false);
    EXPECT_TRUE(date.State());
    EXPECT_FALSE(date.Picker()->isEnabled());
    EXPECT_EQ(EditorColour(date.Picker()), "off");
}

// The locale's order, and always the whole year.
TEST(CLVSpeedButtonDateEdit, ShowsTheLocaleOrderWithFourDigitYears)
{
    struct Case {
        QLocale::Language language;
        QLocale::Territory territory;
        const char *shown;
    } cases[] = {{QLocale::English, QLocale::UnitedStates, "3/17/2004"},
                 {QLocale::German, QLocale::Germany, "17.03.2004"},
                 {QLocale::English, QLocale::UnitedKingdom, "17/03/2004"}};
    for (const Case &c : cases) {
        // Pinned anew in each pass and restored at its end, so one case's locale cannot leak into
        // the next.
        zvtest::ScopedLocale locale(QLocale(c.language, c.territory));
        TCLVSpeedButtonDateEdit date;
        date.LoadDate(QDate(2004, 3, 17));
        EXPECT_EQ(date.Picker()->text().toStdString(), std::string(c.shown));
        // The width must cover the size hint, or a four-digit year could be cut off.
        // QRect::right() is the last column inside the picker, so + 1 is the first one beside it:
        // a picker at 0 with width 100 has right 99 and the button at 100.
        EXPECT_GE(date.Picker()->width(), date.Picker()->sizeHint().width()) << c.shown;
        EXPECT_EQ(date.SaveFieldButton()->x(), date.Picker()->geometry().right() + 1) << c.shown;
    }
    // Year fields of one or two letters grow to yyyy and a full yyyy is left alone. Quoted text is
    // literal, so in d 'yy' y only the last y is widened.
    for (const auto &[format, widened] :
         {std::pair{"M/d/yy", "M/d/yyyy"}, std::pair{"dd.MM.yyyy", "dd.MM.yyyy"},
          std::pair{"yy-MM-dd", "yyyy-MM-dd"}, std::pair{"d 'yy' y", "d 'yy' yyyy"}})
        EXPECT_EQ(TCLVSpeedButtonDateEdit::FourDigitYearFormat(QString::fromUtf8(format)).toStdString(),
                  std::string(widened));
}

// ---- TCLVTrack ----

// The tag editor's load sequence.
void LoadPair(TCLVTrack &track, int current, int total)
{
    // Expects SetcEnabled(true) beforehand. State is cleared last, so whatever the calls before it
    // did to it, the pair starts unmodified with both numbers as the baseline.
    track.LoadCurrent(current);
    track.LoadTotal(total);
    track.SetSaveField(true);
    track.SetStateColor(false);
}

TEST(CLVTrack, LoadEditRestore)
{
    TCLVTrack track;
    track.SetcEnabled(true);
    QSignalSpy changes(&track, &TCLVTrack::SpinOnChange);
    LoadPair(track, 3, 12);
    EXPECT_EQ(track.CurrentSpin()->SpinEditText(), QStringLiteral("3"));
    EXPECT_EQ(track.TotalSpin()->SpinEditText(), QStringLiteral("12"));
    EXPECT_FALSE(track.State());
    EXPECT_EQ(ColourName(track.CurrentSpin()->SpinColor()), "window");
    EXPECT_TRUE(track.CurrentSpin()->ControlEnabled());

    // Only growth of the count is checked, because loading may already have emitted changes and
    // one replacement can emit several.
    const int before = changes.count();
    ReplaceText(track.CurrentSpin()->EditControl(), QStringLiteral("4"));
    EXPECT_TRUE(track.State());
    EXPECT_EQ(ColourName(track.CurrentSpin()->SpinColor()), "modified");
    // Both spins share one State, so an edit to the current number colours the total as well.
    EXPECT_EQ(ColourName(track.TotalSpin()->SpinColor()), "modified");
    EXPECT_GT(changes.count(), before);
    ReplaceText(track.CurrentSpin()->EditControl(), QStringLiteral("3"));
    EXPECT_FALSE(track.State());

    ReplaceText(track.TotalSpin()->EditControl(), QStringLiteral("13"));
    EXPECT_TRUE(track.State());
    ReplaceText(track.TotalSpin()->EditControl(), QStringLiteral("12"));
    EXPECT_FALSE(track.State());
}

TEST(CLVTrack, EmptyTotalIsNotAChange)
{
    TCLVTrack track;
    track.SetcEnabled(true);
    // A total of 0 is shown as an empty field, not as "0".
    LoadPair(track, 7, 0);
    EXPECT_TRUE(track.TotalSpin()->SpinEditText().isEmpty());
    EXPECT_FALSE(track.State());
    // Editing to 8 and back to 7 forces a new comparison while the total is empty; without the
    // round trip only the State set by the load would be seen.
    ReplaceText(track.CurrentSpin()->EditControl(), QStringLiteral("8"));
    ReplaceText(track.CurrentSpin()->EditControl(), QStringLiteral("7"));
    EXPECT_FALSE(track.State()); // the empty total reads as 0, as loaded
    ReplaceText(track.TotalSpin()->EditControl(), QStringLiteral("5"));
    ReplaceText(track.TotalSpin()->EditControl(), QString());
    EXPECT_FALSE(track.State());
}

TEST(CLVTrack, ClearTotalCountsAsChange)
{
    TCLVTrack track;
    track.SetcEnabled(true);
    LoadPair(track, 2, 10);
    track.SetLocked2(true);
    EXPECT_EQ(ColourName(track.TotalSpin()->SpinColor()), "locked");
    // Clearing also removes the lock on the total, so the colour goes from "locked" to "modified"
    // and not to the locked one again.
    track.ClearTotal();
    EXPECT_FALSE(track.Locked2());
    EXPECT_TRUE(track.TotalSpin()->SpinEditText().isEmpty());
    EXPECT_EQ(ColourName(track.TotalSpin()->SpinColor()), "modified");
    // This resets the mark but not the loaded total of 10. The next edit compares again, the empty
    // field reads as 0, and 0 against 10 makes State true.
    track.SetStateColor(false);
    // Typing and taking it back leaves an empty total, which now differs.
    ReplaceText(track.TotalSpin()->EditControl(), QStringLiteral("1"));
    ReplaceText(track.TotalSpin()->EditControl(), QString());
    EXPECT_TRUE(track.State());
}

TEST(CLVTrack, LockedCurrentIgnoresLoads)
{
    TCLVTrack track;
    track.SetcEnabled(true);
    LoadPair(track, 1, 9);
    ReplaceText(track.CurrentSpin()->EditControl(), QStringLiteral("2"));
    track.SetLocked1(true);
    EXPECT_EQ(ColourName(track.CurrentSpin()->SpinColor()), "locked");
    // The current number was already changed from 1 to 2 before the lock, so the refused load has
    // to preserve both the 2 and the State that goes with it.
    const bool stateBefore = track.State();
    track.LoadCurrent(5);
    EXPECT_EQ(track.CurrentTrack(), 2);
    EXPECT_EQ(track.State(), stateBefore);

    // Down again while already modified keeps it modified.
    track.SetSaveField(false);
    EXPECT_EQ(ColourName(track.CurrentSpin()->SpinColor()), "off");
    EXPECT_FALSE(track.LockBox1()->isEnabled());
    // Setting the flag back to its loaded value must not clear State, because the current number 2
    // still differs from the loaded 1.
    track.SetSaveField(true);
    EXPECT_TRUE(track.State());
}

TEST(CLVTrack, ToggleAgainstLoadedFlag)
{
    TCLVTrack track;
    track.SetcEnabled(true);
    LoadPair(track, 1, 2);
    ClickToggle(track.SaveFieldButton());
    EXPECT_FALSE(track.SaveField());
    EXPECT_TRUE(track.State()); // up differs from the loaded "save"
    EXPECT_FALSE(track.CurrentSpin()->ControlEnabled());
    EXPECT_FALSE(track.TotalSpin()->ControlEnabled());
    EXPECT_EQ(ColourName(track.TotalSpin()->SpinColor()), "off");
}

TEST(CLVTrack, AltLLocksTheSpinWithTheFocus)
{
    TCLVTrack track;
    track.SetcEnabled(true);
    LoadPair(track, 1, 2);
    // keyClick delivers the key to the given control, so the spin that receives it decides which
    // of the two locks changes. The other lock must stay as it was.
    QTest::keyClick(track.TotalSpin()->EditControl(), Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(track.Locked2());
    EXPECT_FALSE(track.Locked1());
    QTest::keyClick(track.CurrentSpin()->EditControl(), Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(track.Locked1());
    EXPECT_EQ(ColourName(track.CurrentSpin()->SpinColor()), "locked");
    // The lock set by the shortcut must work like one set from code: loading 8 leaves the total at
    // 2.
    track.LoadTotal(8);
    EXPECT_EQ(track.TotalTrack(), 2);
}

TEST(CLVTrack, SwitchedOffAtCreation)
{
    // Nothing is configured here, so these are the constructor's defaults. The save button is
    // already a push button, which is why the track tests never call SetPushButton.
    TCLVTrack track;
    EXPECT_FALSE(track.SaveField());
    EXPECT_FALSE(track.CurrentSpin()->ControlEnabled());
    EXPECT_FALSE(track.LockBox2()->isEnabled());
    EXPECT_EQ(track.CurrentSpin()->MaxValue(), 9999);
    EXPECT_EQ(track.TotalSpin()->MaxLength(), 4);
    EXPECT_TRUE(track.SaveFieldButton()->PushButton());
    EXPECT_EQ(ColourName(track.TotalSpin()->SpinColor()), "off");
}

} // namespace
