/*
 * Checks how a number field with an up and a down arrow turns text, keys, clicks, pasted text and
 * focus changes into a value held within its bounds. The control is driven mostly by Qt events
 * sent to its inner edit and arrow buttons, and the outcome is read back as text, as a number or
 * as the changed flag. LoadValue sets the baseline that State compares with, so tests of that flag
 * load first and edit afterwards. Range cases for the arrow buttons run from one table, and the
 * repeat timer is stepped by hand, so no test waits for real ticks.
 */
#include "controls/CLVSpinEditXP.h"

#include "EditTestSupport.h"

#include <QClipboard>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace {

enum class Arrow { Up, Down };

// One row holds the bounds, the starting text, the arrow clicked and the text after that single
// click. The start is text rather than a number, so a row can begin with "abc", an empty field or
// more digits than an int holds.
struct ArrowCase {
    int min, max;
    const char *text;
    Arrow arrow;
    const char *expected;
};

// Short case names in test listings instead of the bytes of the case.
[[maybe_unused]] void PrintTo(const ArrowCase &c, std::ostream *os)
{
    *os << c.min << ".." << c.max << " \"" << c.text << '"';
}

class SpinArrowTest : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(SpinArrowTest, ArrowClickHonoursTheRange)
{
    const ArrowCase &c = GetParam();
    TCLVSpinEditXP spin;
    spin.SetMinValue(c.min);
    spin.SetMaxValue(c.max);
    spin.SetSpinEditText(QString::fromUtf8(c.text));
    // Through the arrow the user clicks, not the slot.
    QTest::mouseClick(c.arrow == Arrow::Up ? spin.SpinButton()->UpButton() : spin.SpinButton()->DownButton(),
                      Qt::LeftButton);
    // Both sides become std::string, which the test library prints readably on a mismatch.
    EXPECT_EQ(spin.SpinEditText().toStdString(), std::string(c.expected));
}

// Text that is no number counts as the minimum before the step: "abc" in 1..99 reads as 1, so Up
// gives 2, and an empty field in 0..9999 gives 1. With both bounds 0 the upper limit is lifted,
// yet a Down click from 0 still gives 0. In the last row the long number is first read as
// 2147483647 and then lowered by one, giving 2147483646.
INSTANTIATE_TEST_SUITE_P(
    CLVSpinRanges, SpinArrowTest,
    ::testing::Values(ArrowCase{1, 99, "99", Arrow::Up, "99"}, ArrowCase{1, 99, "98", Arrow::Up, "99"},
                      ArrowCase{1, 99, "1", Arrow::Down, "1"}, ArrowCase{1, 99, "abc", Arrow::Up, "2"},
                      // No upper limit when both bounds are 0.
                      ArrowCase{0, 0, "9999", Arrow::Up, "10000"}, ArrowCase{0, 0, "0", Arrow::Down, "0"},
                      ArrowCase{0, 9999, "", Arrow::Up, "1"},
                      // The ends of the integer range: a step stops there, it never wraps.
                      ArrowCase{INT_MIN, INT_MAX, "2147483647", Arrow::Up, "2147483647"},
                      ArrowCase{INT_MIN, INT_MAX, "-2147483648", Arrow::Down, "-2147483648"},
                      ArrowCase{0, 0, "2147483647", Arrow::Up, "2147483647"},
                      ArrowCase{0, 0, "-2147483648", Arrow::Down, "0"},
                      ArrowCase{INT_MIN, 0, "-2147483648", Arrow::Down, "-2147483648"},
                      // A number past the range reads as its end.
                      ArrowCase{0, 0, "99999999999", Arrow::Up, "2147483647"},
                      ArrowCase{0, 0, "99999999999999999999999", Arrow::Down, "2147483646"}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

// Runs the ends of the range through the keyboard. With both bounds 0 the Down key leaves
// -2147483648 as it is, while a click on the Down arrow from the same text gives 0 in the table
// above, so keys and clicks need separate cases.
TEST(CLVSpinEditXP, ArrowKeysStopAtTheEndsOfTheRange)
{
    struct Case {
        int min, max;
        const char *text;
        Qt::Key key;
        const char *expected;
    };
    const Case cases[] = {
        {0, 0, "2147483647", Qt::Key_Up, "2147483647"},
        {0, 0, "-2147483648", Qt::Key_Down, "-2147483648"}, // no bounds: the range is the bound
        {INT_MIN, INT_MAX, "-2147483648", Qt::Key_Down, "-2147483648"},
    };
    for (const Case &c : cases) {
        // A new control for each row keeps the bounds and text of one row out of the next.
        TCLVSpinEditXP spin;
        spin.SetMinValue(c.min);
        spin.SetMaxValue(c.max);
        spin.SetIncrement(1);
        spin.SetSpinEditText(QString::fromUtf8(c.text));
        QTest::keyClick(spin.EditControl(), c.key);
        EXPECT_EQ(spin.SpinEditText().toStdString(), std::string(c.expected)) << c.text;
    }
    // A large step needs its own check: 2147483000 plus 2147483647 is 4294966647, more than an int
    // holds. The result has to stop at INT_MAX instead of wrapping to a negative number.
    TCLVSpinEditXP big;
    big.SetIncrement(INT_MAX);
    big.SetSpinEditText(QStringLiteral("2147483000"));
    QTest::mouseClick(big.SpinButton()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(big.Value(), INT_MAX);
}

// Pasted and dropped text passes the rule typed characters pass: digits only,
// within the length limit.
TEST(CLVSpinEditXP, PastedAndDroppedTextKeepsOnlyDigits)
{
    TCLVSpinEditXP spin;
    spin.LoadValue(0);
    QLineEdit *edit = spin.EditControl();
    // The minus sign is filtered out, which leaves 2147483648, one more than INT_MAX. The text
    // keeps that number while Value reads it as INT_MAX, and the Down click steps from the value,
    // giving 2147483646.
    QApplication::clipboard()->setText(QStringLiteral("-2147483648"));
    edit->selectAll();
    edit->paste();
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("2147483648"));
    EXPECT_EQ(spin.Value(), INT_MAX);
    QTest::mouseClick(spin.SpinButton()->DownButton(), Qt::LeftButton);
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("2147483646"));

    // The digits of the dropped text are 12345, but the loaded 7 already takes one of the four
    // places. So three digits fit, 123 goes in front of the 7, and State turns true because 1237
    // is not the loaded value.
    spin.SetMaxLength(4);
    spin.LoadValue(7);
    QMimeData data;
    data.setText(QStringLiteral("1x2-3 45"));
    zvtest::Drop(edit, &data);
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("1237"));
    EXPECT_TRUE(spin.State());

    QApplication::clipboard()->setText(QStringLiteral("abc"));
    edit->selectAll();
    edit->paste(); // nothing usable: the selected text stays
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("1237"));
}

// The whole text has to be a number: "12x" is not read as 12 but falls back to the minimum 5, as
// an empty field does. SetValue instead limits its argument to the bounds and writes the result as
// text, so 50 becomes 10 and -3 becomes 5.
TEST(CLVSpinEditXP, ValueOfNonNumberIsMinimum)
{
    TCLVSpinEditXP spin;
    spin.SetMinValue(5);
    spin.SetMaxValue(10);
    for (const char *text : {"abc", "", "12x"}) {
        spin.SetSpinEditText(QString::fromUtf8(text));
        EXPECT_EQ(spin.Value(), 5) << text;
    }
    spin.SetValue(50);
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("10"));
    spin.SetValue(-3);
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("5"));
}

// State does not remember that an edit took place; it compares with the loaded value. Typing 6
// over the loaded 5 makes it true, and typing 5 again makes it false.
TEST(CLVSpinEditXP, StateFollowsTypingAgainstTheLoadedValue)
{
    TCLVSpinEditXP spin;
    spin.SetMaxValue(100);
    QSignalSpy changes(&spin, &TCLVSpinEditXP::OnChange);
    spin.LoadValue(5);
    EXPECT_FALSE(spin.State());

    QLineEdit *edit = spin.EditControl();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("6"));
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("6"));
    EXPECT_TRUE(spin.State());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("5"));
    EXPECT_FALSE(spin.State());
    // At least two signals are required and more are accepted, so the test does not depend on how
    // many a replaced selection raises.
    EXPECT_GE(changes.count(), 2);
}

TEST(CLVSpinEditXP, TypedCharactersAreFiltered)
{
    TCLVSpinEditXP spin;
    spin.LoadValue(1);
    QLineEdit *edit = spin.EditControl();
    // Puts the cursor at the end without selecting, so typed characters are added after the 1
    // rather than replacing it. Of "a-2" the 2 is kept, which gives 12.
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("a-2"));
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("1"));

    // With the editor switched off only keys without a character get through.
    spin.EditControl()->SetEditorEnabled(false);
    // Backspace counts as a key with a character here, so it is held back like the 7 and the text
    // stays 1.
    QTest::keyClicks(edit, QStringLiteral("7"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("1"));
}

TEST(CLVSpinEditXP, PasteOnlyWhileTheEditorIsOn)
{
    TCLVSpinEditXP spin;
    spin.LoadValue(1);
    QLineEdit *edit = spin.EditControl();
    QApplication::clipboard()->setText(QStringLiteral("42"));
    // The selection matters: a paste or cut that got through would change the field, so the
    // unchanged 1 shows that both were held back. The editor switch stops the paste, and the
    // read-only flag stops the cut.
    edit->selectAll();
    spin.EditControl()->SetEditorEnabled(false);
    QTest::keySequence(edit, QKeySequence::Paste);
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("1"));
    spin.EditControl()->SetEditorEnabled(true);
    edit->setReadOnly(true);
    QTest::keySequence(edit, QKeySequence::Cut);
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("1"));
    edit->setReadOnly(false);
    edit->selectAll();
    QTest::keySequence(edit, QKeySequence::Paste);
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("42"));
}

TEST(CLVSpinEditXP, PressingAnArrowFocusesTheText)
{
    // A widget has keyboard focus only in an active window, so the window is shown and waited for
    // before any check. The two children have the window as parent, and it deletes them.
    QWidget window;
    auto *spin = new TCLVSpinEditXP(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    // A press without release lets the focus be checked while the button is held. The mark starts
    // on the Up arrow, as ArrowPairKeysMoveTheFocusMark shows, so pressing Down proves that it
    // moves.
    QTest::mousePress(spin->SpinButton()->DownButton(), Qt::LeftButton);
    EXPECT_TRUE(spin->EditControl()->hasFocus());
    EXPECT_EQ(spin->SpinButton()->FocusedButton(), spin->SpinButton()->DownButton());
    QTest::mouseRelease(spin->SpinButton()->DownButton(), Qt::LeftButton);
}

// The loaded 999 leaves one free place, so of "12" the 1 fits and the 2 is dropped. Selected text
// frees its places: with all of 9991 selected, the 7 is accepted and replaces it.
TEST(CLVSpinEditXP, MaxLengthLimitsTypingOnly)
{
    TCLVSpinEditXP spin;
    spin.SetMaxLength(4);
    spin.LoadValue(999);
    QLineEdit *edit = spin.EditControl();
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("12"));
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("9991"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("7"));
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("7"));
    // Without an upper bound the arrow may pass four digits; the value is not cut.
    spin.SetValue(9999);
    QTest::mouseClick(spin.SpinButton()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(spin.Value(), 10000);
}

TEST(CLVSpinEditXP, ArrowKeysStepAndLeavingClamps)
{
    TCLVSpinEditXP spin;
    spin.SetMinValue(1);
    spin.SetMaxValue(99);
    spin.LoadValue(10);
    QTest::keyClick(spin.EditControl(), Qt::Key_Up);
    EXPECT_EQ(spin.Value(), 11);
    QTest::keyClick(spin.EditControl(), Qt::Key_Down);
    QTest::keyClick(spin.EditControl(), Qt::Key_Down);
    EXPECT_EQ(spin.Value(), 9);

    // Text set from code may lie outside the range until the edit loses the focus; then 150 is
    // brought back to 99. The event is sent directly, so the test needs neither a visible window
    // nor a second field.
    spin.SetSpinEditText(QStringLiteral("150"));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(spin.EditControl(), &out);
    EXPECT_EQ(spin.SpinEditText(), QStringLiteral("99"));
}

// Read-only is set on the inner edit alone, yet it has to stop both ways of stepping, the arrow
// button and the arrow key.
TEST(CLVSpinEditXP, ReadOnlyEditIgnoresArrows)
{
    TCLVSpinEditXP spin;
    spin.LoadValue(4);
    spin.EditControl()->setReadOnly(true);
    QTest::mouseClick(spin.SpinButton()->UpButton(), Qt::LeftButton);
    QTest::keyClick(spin.EditControl(), Qt::Key_Up);
    EXPECT_EQ(spin.Value(), 4);
    EXPECT_FALSE(spin.State());
}

// Pressing steps at once, before any tick, and starts the timer with the long pause. Ticks are
// then played by calling TimerExpired directly, which makes the counts exact: 1 after the press, 2
// after the first tick, 4 after two more.
TEST(CLVSpinEditXP, HoldingAnArrowRepeatsAfter400ThenEvery100)
{
    TCLVSpinEditXP spin;
    spin.LoadValue(0);
    TTimerSpeedButton *up = spin.SpinButton()->UpButton();

    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(spin.Value(), 1);
    // Ends the test here if there is no timer, because the lines below go through the pointer.
    ASSERT_NE(up->RepeatTimer(), nullptr);
    EXPECT_TRUE(up->RepeatTimer()->isActive());
    EXPECT_EQ(up->RepeatTimer()->interval(), 400);

    // Each tick of the timer while held is one more step at the short pause.
    up->TimerExpired();
    EXPECT_EQ(spin.Value(), 2);
    EXPECT_EQ(up->RepeatTimer()->interval(), 100);
    up->TimerExpired();
    up->TimerExpired();
    EXPECT_EQ(spin.Value(), 4);
    EXPECT_EQ(up->RepeatTimer()->interval(), 100);

    // Releasing adds no step and stops the repeat.
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_EQ(spin.Value(), 4);
    EXPECT_FALSE(up->RepeatTimer()->isActive());
    // A tick that comes after the release has to be ignored, so the value stays 4.
    up->TimerExpired();
    EXPECT_EQ(spin.Value(), 4);

    // A new press starts at the long pause again.
    QTest::mousePress(spin.SpinButton()->DownButton(), Qt::LeftButton);
    EXPECT_EQ(spin.Value(), 3);
    EXPECT_EQ(spin.SpinButton()->DownButton()->RepeatTimer()->interval(), 400);
    QTest::mouseRelease(spin.SpinButton()->DownButton(), Qt::LeftButton);
}

// The Up and Down keys step and also move the mark to their arrow, while Space steps with the
// marked arrow. From 5 the keys give Down 4, Space 3, Up 4, Space 5.
TEST(CLVSpinEditXP, ArrowPairKeysMoveTheFocusMark)
{
    TCLVSpinEditXP spin;
    spin.LoadValue(5);
    TSpinButton *pair = spin.SpinButton();
    EXPECT_EQ(pair->FocusedButton(), pair->UpButton());
    QTest::keyClick(pair, Qt::Key_Down);
    EXPECT_EQ(spin.Value(), 4);
    EXPECT_EQ(pair->FocusedButton(), pair->DownButton());
    QTest::keyClick(pair, Qt::Key_Space);
    EXPECT_EQ(spin.Value(), 3);
    QTest::keyClick(pair, Qt::Key_Up);
    QTest::keyClick(pair, Qt::Key_Space);
    EXPECT_EQ(spin.Value(), 5);
}

TEST(CLVSpinEditXP, ArrowsFollowTheRightEdge)
{
    TCLVSpinEditXP spin;
    EXPECT_EQ(spin.size(), QSize(80, 21));
    spin.resize(120, 21);
    // A hidden widget gets its resize event when it is shown, so the geometry is read after show.
    // QRect::right is x plus width minus one, hence 119 for a width of 120.
    spin.show();
    EXPECT_EQ(spin.SpinButton()->geometry().right(), 119);
    EXPECT_EQ(spin.EditControl()->width(), spin.SpinButton()->x());
    // The Up arrow covers rows 0 to 10 and the Down arrow starts at row 10, so the two share one
    // row of pixels.
    EXPECT_EQ(spin.SpinButton()->UpButton()->geometry(), QRect(0, 0, spin.SpinButton()->width(), 11));
    EXPECT_EQ(spin.SpinButton()->DownButton()->y(), 10);
}

// One call has to reach the inner edit, its editor switch and both arrow buttons, so each is
// checked by itself.
TEST(CLVSpinEditXP, ControlEnabledSwitchesEditAndArrows)
{
    TCLVSpinEditXP spin;
    spin.SetControlEnabled(false);
    EXPECT_FALSE(spin.EditControl()->isEnabled());
    EXPECT_FALSE(spin.EditControl()->EditorEnabled());
    EXPECT_FALSE(spin.SpinButton()->UpButton()->isEnabled());
    EXPECT_FALSE(spin.SpinButton()->DownButton()->isEnabled());
    spin.SetControlEnabled(true);
    EXPECT_TRUE(spin.EditControl()->isEnabled());
    EXPECT_TRUE(spin.SpinButton()->DownButton()->isEnabled());

    spin.SetSpinColor(ClvModifiedColor());
    EXPECT_EQ(zvtest::ColourName(spin.SpinColor()), "modified");
}

} // namespace
