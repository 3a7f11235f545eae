/*
 * Exercises four lockable entry fields, three around a single-line editor, a combo box or a memo
 * plus one with an extra button, mostly as sequences of steps on one control. After each step the
 * shared runner compares the changed state, the editor's colour and the text. Loading an unlocked
 * field sets the text later edits are measured against, while a locked field keeps its text.
 * Further cases cover the Alt+L lock key, run once per field type, the typing limit for each way
 * text comes in, and how caption, box, editor and button share the width.
 */
#include "controls/CLVCombo.h"
#include "controls/CLVEdit.h"
#include "controls/CLVMemo.h"
#include "controls/CLVSpeedButtonEdit.h"

#include "EditTestSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

#include <ostream>

using zvtest::EditorColour;

namespace {

// One user or program step and what the field shows afterwards.
template <typename Control> struct Step {
    // Printed with each failed check, as the only sign of which step it belongs to.
    const char *what;
    std::function<void(Control &)> act;
    // Expected State(), which is kept apart from the colour because the two can disagree: a locked
    // or switched-off field may hold a change without showing it.
    bool state;
    const char *colour;
    const char *text;
};

// The steps act on one control in order, so each expectation depends on the steps before it, and
// moving or removing one changes the rest. The editor and text arguments are callables because the
// fields name these parts differently. A failed check does not stop the run, so the first failure
// reported is the one to trust; later ones may only follow from it.
template <typename Control, typename Editor, typename Text>
void RunSteps(Control &control, Editor editor, Text text, const std::vector<Step<Control>> &steps)
{
    for (const Step<Control> &s : steps) {
        s.act(control);
        EXPECT_EQ(control.State(), s.state) << s.what;
        EXPECT_EQ(EditorColour(editor(control)), std::string(s.colour)) << s.what;
        EXPECT_EQ(text(control).toStdString(), std::string(s.text)) << s.what;
    }
}

// end(false) moves the caret to the end without extending a selection, so the keys append and
// never replace text that was left selected.
void TypeEnd(QLineEdit *edit, const char *keys)
{
    edit->end(false);
    QTest::keyClicks(edit, QString::fromUtf8(keys));
}

void Backspace(QLineEdit *edit, int count = 1)
{
    edit->end(false);
    for (int i = 0; i < count; ++i)
        QTest::keyClick(edit, Qt::Key_Backspace);
}

// ---- TCLVSpeedButtonEdit ----

TEST(CLVSpeedButtonEdit, LoadEditLockRestore)
{
    using S = Step<TCLVSpeedButtonEdit>;
    TCLVSpeedButtonEdit field;
    QSignalSpy edits(&field, &TCLVSpeedButtonEdit::OnEditChange);
    // State() follows the comparison with the loaded text and not the act of typing: "Abbeyx"
    // differs from "Abbey", and taking the x away makes it false again without a reload. In this
    // field a load while locked leaves both text and state alone, so "Roads" stays changed and
    // shows the modified colour once unlocked.
    RunSteps(
        field, [](auto &f) { return f.Editor(); }, [](auto &f) { return f.EditText(); },
        std::vector<S>{
            {"load", [](auto &f) { f.LoadText("Abbey"); }, false, "window", "Abbey"},
            {"type", [](auto &f) { TypeEnd(f.Editor(), "x"); }, true, "modified", "Abbeyx"},
            {"restore", [](auto &f) { Backspace(f.Editor()); }, false, "window", "Abbey"},
            {"case counts", [](auto &f) { f.SetEditText("abbey"); }, true, "modified", "abbey"},
            {"reload", [](auto &f) { f.LoadText("Road"); }, false, "window", "Road"},
            {"lock", [](auto &f) { f.SetLocked(true); }, false, "locked", "Road"},
            {"locked load keeps all", [](auto &f) { f.LoadText("Other"); }, false, "locked", "Road"},
            {"edit while locked", [](auto &f) { TypeEnd(f.Editor(), "s"); }, true, "locked", "Roads"},
            {"locked load keeps state", [](auto &f) { f.LoadText("Other"); }, true, "locked", "Roads"},
            {"unlock", [](auto &f) { f.SetLocked(false); }, true, "modified", "Roads"},
        });
    // None of the ten steps raises OnEditChange, the typed ones included.
    EXPECT_EQ(edits.count(), 0);
}

TEST(CLVSpeedButtonEdit, ToggleSwitchesTheField)
{
    using S = Step<TCLVSpeedButtonEdit>;
    TCLVSpeedButtonEdit field;
    field.SetPushButton(true);
    auto click = [](auto &f) { QTest::mouseClick(f.SaveFieldButton(), Qt::LeftButton); };
    // In push button mode State() is true when the button is down or the text differs. Pressing it
    // with an untouched "x" gives true and releasing it gives false, while "xy" is true even with
    // the button up. The up position only paints the editor in the off colour; it still takes
    // typing.
    RunSteps(
        field, [](auto &f) { return f.Editor(); }, [](auto &f) { return f.EditText(); },
        std::vector<S>{
            {"load, toggle up", [](auto &f) { f.LoadText("x"); }, false, "off", "x"},
            {"press down", click, true, "modified", "x"},
            {"release", click, false, "off", "x"},
            {"edit while up", [](auto &f) { TypeEnd(f.Editor(), "y"); }, true, "off", "xy"},
            {"press with edit", click, true, "modified", "xy"},
        });
    EXPECT_TRUE(field.Editor()->isEnabled());
    EXPECT_TRUE(field.SaveField());
    field.SetSaveField(false);
    EXPECT_FALSE(field.LockBox()->isEnabled());
    EXPECT_TRUE(field.Editor()->isEnabled()); // still editable while up
}

TEST(CLVSpeedButtonEdit, PlainButtonRaisesButtonClick)
{
    // Without SetPushButton(true) a click only reports through OnButtonClick and cannot switch
    // SaveField().
    TCLVSpeedButtonEdit field;
    QSignalSpy clicks(&field, &TCLVSpeedButtonEdit::OnButtonClick);
    QTest::mouseClick(field.SaveFieldButton(), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(field.SaveField());
    field.SetSaveField(true); // a plain button never stays down
    EXPECT_FALSE(field.SaveField());
}

TEST(CLVSpeedButtonEdit, ReadOnlyLookWins)
{
    TCLVSpeedButtonEdit field;
    field.LoadText("a");
    // From here on the off colour takes precedence over the locked and the modified one, though
    // State() still tracks the text underneath.
    field.SetReadOnlyLook();
    EXPECT_TRUE(field.Editor()->isReadOnly());
    field.SetLocked(true);
    EXPECT_EQ(EditorColour(field.Editor()), "off");
    field.SetLocked(false);
    field.SetEditText("b");
    EXPECT_TRUE(field.State());
    EXPECT_EQ(EditorColour(field.Editor()), "off");
}

TEST(CLVSpeedButtonEdit, EnableRule)
{
    TCLVSpeedButtonEdit field;
    field.SetLocked(true);
    // Switching off a locked field replaces the locked colour with the off colour. Switching it on
    // again brings the locked colour back, but not the editor.
    field.SetcEnabled(false);
    EXPECT_FALSE(field.Editor()->isEnabled());
    EXPECT_EQ(EditorColour(field.Editor()), "off");
    field.SetcEnabled(true);
    EXPECT_FALSE(field.Editor()->isEnabled()); // a locked field's editor stays off
    EXPECT_EQ(EditorColour(field.Editor()), "locked");
    field.SetLocked(false);
    // Called again after the unlock, so the checks below hold for the pair of calls and say
    // nothing about unlocking alone.
    field.SetcEnabled(true);
    EXPECT_TRUE(field.Editor()->isEnabled());
    EXPECT_EQ(EditorColour(field.Editor()), "window");
}

// ---- TCLVCombo ----

TEST(CLVCombo, LoadEditLockRestore)
{
    using S = Step<TCLVCombo>;
    TCLVCombo field;
    field.SetItems({"Rock", "Pop", "Jazz"});
    QSignalSpy changes(&field, &TCLVCombo::OnComboChange);
    // The steps capture this helper by reference, so it has to live until RunSteps returns.
    auto line = [](auto &f) { return f.Combo()->lineEdit(); };
    // After LoadText("Blues", true) the state is false with "Blues", true with "Bluesy" and false
    // again once emptied, so an empty text is no change there although it differs from what was
    // loaded. A load while locked keeps the empty text but turns the state true, unlike in
    // TCLVSpeedButtonEdit, where it keeps the state.
    RunSteps(
        field, [](auto &f) { return f.Combo(); }, [](auto &f) { return f.EditText(); },
        std::vector<S>{
            {"load", [](auto &f) { f.LoadText("Rock"); }, false, "window", "Rock"},
            {"type", [&](auto &f) { TypeEnd(line(f), "s"); }, true, "modified", "Rocks"},
            {"restore", [&](auto &f) { Backspace(line(f)); }, false, "window", "Rock"},
            {"case counts", [](auto &f) { f.SetEditText("rock"); }, true, "modified", "rock"},
            {"item index", [](auto &f) { f.LoadItemIndex(2); }, false, "window", "Jazz"},
            {"select item", [](auto &f) { f.Combo()->setCurrentIndex(1); }, true, "modified", "Pop"},
            {"clear loaded", [](auto &f) { f.LoadText("Blues", true); }, false, "window", "Blues"},
            {"edit after clear", [&](auto &f) { TypeEnd(line(f), "y"); }, true, "modified", "Bluesy"},
            {"emptied", [](auto &f) { f.SetEditText(""); }, false, "window", ""},
            {"lock", [](auto &f) { f.SetLocked(true); }, false, "locked", ""},
            {"locked load", [](auto &f) { f.LoadText("Pop"); }, true, "locked", ""},
            {"locked index load", [](auto &f) { f.LoadItemIndex(0); }, true, "locked", ""},
        });
    // A lower bound only: the test does not fix how many signals each step raises.
    EXPECT_GE(changes.count(), 4);
}

TEST(CLVCombo, LoadsRaiseNoChange)
{
    TCLVCombo field;
    field.SetItems({"A", "B"});
    QSignalSpy changes(&field, &TCLVCombo::OnComboChange);
    field.LoadText("A");
    field.LoadItemIndex(1);
    // Moves the selection from B back to A, and still neither signals nor counts as a change.
    // SetEditText, also called from code, does signal.
    field.SetItemIndex(0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(field.State());
    field.SetEditText("C");
    EXPECT_EQ(changes.count(), 1);
}

TEST(CLVCombo, DisabledAndDropDownList)
{
    TCLVCombo field;
    field.SetItems({"One", "Two"});
    field.SetDropDownListStyle();
    EXPECT_EQ(field.Style(), TComboStyle::csDropDownList);
    field.LoadItemIndex(0);
    EXPECT_EQ(field.EditText(), QStringLiteral("One"));
    field.SetcEnabled(false);
    field.UpdateStateColor();
    EXPECT_EQ(EditorColour(field.Combo()), "off");
    EXPECT_FALSE(field.LockBox()->isEnabled());
    // The field is still switched off here, yet locking it afterwards gives the locked colour and
    // not the off one.
    field.SetLocked(true);
    EXPECT_EQ(EditorColour(field.Combo()), "locked");
}

TEST(CLVCombo, LeavingRaisesComboExitButOpeningThePopupDoesNot)
{
    TCLVCombo field;
    QSignalSpy exits(&field, &TCLVCombo::OnComboExit);
    // Opening the list takes the focus away with the popup reason, and that must not count as
    // leaving the field. The events are sent straight to the combo, so the test needs no active
    // window.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(field.Combo(), &popup);
    EXPECT_EQ(exits.count(), 0);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field.Combo(), &out);
    EXPECT_EQ(exits.count(), 1);
}

TEST(CLVCombo, DropDownListLoadsOnlyItsItems)
{
    TCLVCombo field;
    field.SetItems({"Album", "Single"});
    field.SetDropDownListStyle();
    field.LoadText("Single");
    EXPECT_EQ(field.ItemIndex(), 1);
    EXPECT_FALSE(field.State());
    field.Combo()->setCurrentIndex(0); // as the user picks
    EXPECT_TRUE(field.State());
    EXPECT_EQ(EditorColour(field.Combo()), "modified");
    // A drop-down list has no free text, so a text that is not among the items clears the
    // selection to -1 instead of being shown. It is a load, so the state goes back to false.
    field.LoadText("EP");
    EXPECT_EQ(field.ItemIndex(), -1);
    EXPECT_FALSE(field.State());
}

TEST(CLVCombo, SortedItems)
{
    TCLVCombo field;
    field.SetSorted(true);
    field.SetItems({"b", "C", "a"});
    // The order ignores case: sorted by character code, "C" (67) would come before "a" (97).
    EXPECT_EQ(field.Items(), QStringList({"a", "b", "C"}));
}

// ---- TCLVEdit ----

TEST(CLVEdit, NeverShowsTheModifiedColour)
{
    using S = Step<TCLVEdit>;
    TCLVEdit field;
    // State() works as in the other fields, but an edited text keeps the window colour. Loading
    // "New" while locked keeps "Author" and turns the state true, and it stays true through
    // unlocking, switching off and switching on, since none of these touches the text.
    RunSteps(
        field, [](auto &f) { return f.Editor(); }, [](auto &f) { return f.EditText(); },
        std::vector<S>{
            {"load", [](auto &f) { f.LoadText("Author"); }, false, "window", "Author"},
            {"type", [](auto &f) { TypeEnd(f.Editor(), "s"); }, true, "window", "Authors"},
            {"restore", [](auto &f) { Backspace(f.Editor()); }, false, "window", "Author"},
            {"lock", [](auto &f) { f.SetLocked(true); }, false, "locked", "Author"},
            {"locked load", [](auto &f) { f.LoadText("New"); }, true, "locked", "Author"},
            {"unlock", [](auto &f) { f.SetLocked(false); }, true, "window", "Author"},
            {"switch off", [](auto &f) { f.SetcEnabled(false); }, true, "off", "Author"},
            {"switch on", [](auto &f) { f.SetcEnabled(true); }, true, "window", "Author"},
        });
}

TEST(CLVEdit, ExitRaisesEditExit)
{
    TCLVEdit field;
    QSignalSpy exits(&field, &TCLVEdit::OnEditExit);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field.Editor(), &out);
    EXPECT_EQ(exits.count(), 1);
}

TEST(CLVEdit, LockedColourIsTheConfiguredOne)
{
    TCLVEdit field;
    // Yellow is set before the lock, so the check shows that locking uses the field's own setting.
    field.SetLockedColor(Qt::yellow);
    field.SetLocked(true);
    EXPECT_EQ(ClvEditorColor(field.Editor()), QColor(Qt::yellow));
}

// ---- TCLVMemo ----

TEST(CLVMemo, LoadEditLockRestore)
{
    using S = Step<TCLVMemo>;
    TCLVMemo field;
    // Keys go in at the caret, so it is moved to the end first instead of relying on where a load
    // left it.
    auto type = [](auto &f) {
        f.Memo()->moveCursor(QTextCursor::End);
        QTest::keyClicks(f.Memo(), QStringLiteral("!"));
    };
    auto backspace = [](auto &f) {
        f.Memo()->moveCursor(QTextCursor::End);
        QTest::keyClick(f.Memo(), Qt::Key_Backspace);
    };
    // Content() returns CR LF line ends even when the text was loaded with LF alone. The locked
    // load leaves the state true, and the load after unlocking clears it, so the last step starts
    // from an unchanged "c".
    RunSteps(
        field, [](auto &f) { return f.Memo(); }, [](auto &f) { return f.Content(); },
        std::vector<S>{
            // Line-feed-only text is not a change once shown.
            {"load LF", [](auto &f) { f.LoadText("one\ntwo"); }, false, "window", "one\r\ntwo"},
            {"type", type, true, "modified", "one\r\ntwo!"},
            {"restore", backspace, false, "window", "one\r\ntwo"},
            {"load CR LF", [](auto &f) { f.LoadText("a\r\nb"); }, false, "window", "a\r\nb"},
            {"lock", [](auto &f) { f.SetLocked(true); }, false, "locked", "a\r\nb"},
            // The locked text is meant for the next file.
            {"locked load", [](auto &f) { f.LoadText("other"); }, true, "locked", "a\r\nb"},
            {"unlocked load",
             [](auto &f) {
                 f.SetLocked(false);
                 f.LoadText("c");
             },
             false, "window", "c"},
            {"switch off", [](auto &f) { f.SetcEnabled(false); }, false, "off", "c"},
        });
}

TEST(CLVMemo, LinesAndCaret)
{
    TCLVMemo field;
    // An empty memo has no lines at all, not one empty line.
    EXPECT_TRUE(field.Lines().isEmpty());
    field.SetLines({"first", "second"});
    EXPECT_EQ(field.Lines(), QStringList({"first", "second"}));
    EXPECT_EQ(field.EditText(), QStringLiteral("first\r\nsecond"));
    QTextCursor cursor = field.Memo()->textCursor();
    cursor.movePosition(QTextCursor::End);
    // "second" ends at column 6, and two steps left give column 4. Lines count from 0, so the
    // expected point is (4, 1), with the column as x and the line as y.
    cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 2);
    field.Memo()->setTextCursor(cursor);
    EXPECT_EQ(field.GetCaretPos(), QPoint(4, 1));
}

// ---- Alt+L, shared by every field ----

struct LockKeyCase {
    const char *name;
    // Creates the field as a child of the given window, which then owns and deletes it.
    std::function<TCLVPanel *(QWidget *)> make;
    std::function<QWidget *(TCLVPanel *)> editor;
    std::function<bool(TCLVPanel *)> locked;
    // Null for controls without a check-box event.
    std::function<QSignalSpy *(TCLVPanel *)> spy;
};

// Short case names in test listings instead of the bytes of the case.
[[maybe_unused]] void PrintTo(const LockKeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class LockKeyTest : public ::testing::TestWithParam<LockKeyCase> {};

TEST_P(LockKeyTest, AltLTogglesTheLockNotTheMnemonic)
{
    const LockKeyCase &c = GetParam();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The button's mnemonic is Alt+L as well, so it competes with the field for the same key
    // press.
    auto *mnemonic = new QPushButton(QStringLiteral("&Lyrics"), &window);
    layout->addWidget(mnemonic);
    TCLVPanel *field = c.make(&window);
    field->setMinimumSize(200, 40);
    layout->addWidget(field);
    // A mnemonic presses the button at once and clicks it only after an animation.
    QSignalSpy mnemonicClicks(mnemonic, &QPushButton::pressed);
    // The spy comes from a plain new, so it is owned here; it stays null for a field that has no
    // such signal.
    std::unique_ptr<QSignalSpy> boxClicks(c.spy ? c.spy(field) : nullptr);

    window.show();
    QApplication::setActiveWindow(&window);
    // Focus and mnemonics need an active window; without one the checks below would prove nothing,
    // so the test stops here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget *editor = c.editor(field);
    editor->setFocus();
    ASSERT_TRUE(editor->hasFocus()) << c.name;

    // Goes to the widget that holds the focus at that moment, as a real key press would, even if
    // the field has passed the focus on to a part of itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(c.locked(field)) << c.name;
    if (boxClicks) {
        EXPECT_EQ(boxClicks->count(), 1) << c.name;
    }
    EXPECT_EQ(mnemonicClicks.count(), 0) << c.name;

    // Plain L is typing, not the lock key.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L);
    EXPECT_TRUE(c.locked(field)) << c.name;
}

// Without the lock key handling the same key press reaches the mnemonic, so
// the test above would notice a field that let it through.
TEST(CLVLockKeyBaseline, PlainEditLetsTheMnemonicFire)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *mnemonic = new QPushButton(QStringLiteral("&Lyrics"), &window);
    auto *edit = new QLineEdit(&window);
    layout->addWidget(mnemonic);
    layout->addWidget(edit);
    // A mnemonic presses the button at once and clicks it only after an animation.
    QSignalSpy mnemonicClicks(mnemonic, &QPushButton::pressed);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_L, Qt::AltModifier);
    // Exactly one press, from the same window layout and key as in the lock key test, with a plain
    // QLineEdit in the field's place.
    EXPECT_EQ(mnemonicClicks.count(), 1);
}

// Wraps a concrete field type T behind the common TCLVPanel callables. T cannot be deduced from a
// lambda, so callers name it, and HasEvent is false for a type without OnCheckBoxClick.
template <typename T, bool HasEvent = true>
LockKeyCase MakeCase(const char *name, std::function<QWidget *(T *)> editor)
{
    LockKeyCase c;
    c.name = name;
    c.make = [](QWidget *parent) { return new T(parent); };
    // The downcast is valid because make in the same case creates a T.
    c.editor = [editor](TCLVPanel *p) { return editor(static_cast<T *>(p)); };
    c.locked = [](TCLVPanel *p) { return static_cast<T *>(p)->Locked(); };
    // With HasEvent false this branch is discarded at compile time, so T need not have the signal,
    // and spy stays empty.
    if constexpr (HasEvent)
        c.spy = [](TCLVPanel *p) { return new QSignalSpy(static_cast<T *>(p), &T::OnCheckBoxClick); };
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    CLVLockKey, LockKeyTest,
    ::testing::Values(MakeCase<TCLVSpeedButtonEdit>("speed button edit", [](auto *f) { return f->Editor(); }),
                      MakeCase<TCLVCombo>("combo", [](auto *f) { return f->Combo(); }),
                      MakeCase<TCLVEdit>("edit", [](auto *f) { return f->Editor(); }),
                      MakeCase<TCLVMemo, false>("memo", [](auto *f) { return f->Memo(); })),
    [](const auto &info) {
        // googletest accepts only letters, digits and underscores in parameter names, so "speed
        // button edit" becomes "speed_button_edit".
        std::string name = info.param.name;
        for (char &ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// The limit is for typing: a longer text from a file is shown, kept and
// compared whole.
TEST(CLVPanel, MaxLengthNeverCutsALoadedText)
{
    TCLVSpeedButtonEdit field;
    // QLineEdit's own maximum length also cuts text set by setText, so the limit has to be applied
    // to incoming input only.
    field.SetMaxLength(5);
    EXPECT_EQ(field.MaxLength(), 5);
    field.LoadText(QStringLiteral("A longer title"));
    EXPECT_EQ(field.EditText(), QStringLiteral("A longer title"));
    EXPECT_FALSE(field.State());
    // The loaded title has 14 characters, far over the limit of 5, so nothing more may be typed,
    // but nothing is taken away either.
    TypeEnd(field.Editor(), "x");
    EXPECT_EQ(field.EditText(), QStringLiteral("A longer title"));

    field.LoadText(QStringLiteral("abc"));
    // Three characters leave room for two: d and e go in, f and g are refused.
    TypeEnd(field.Editor(), "defg");
    EXPECT_EQ(field.EditText(), QStringLiteral("abcde"));
    QApplication::clipboard()->setText(QStringLiteral("12345"));
    // Selects the b, which the paste replaces, so its place counts as free. The other four
    // characters leave room for one of 12345, giving "a1cde".
    field.Editor()->setSelection(1, 1);
    QTest::keySequence(field.Editor(), QKeySequence::Paste);
    EXPECT_EQ(field.EditText(), QStringLiteral("a1cde"));

    TCLVCombo combo;
    combo.SetMaxLength(3);
    combo.LoadText(QStringLiteral("Progressive"));
    EXPECT_EQ(combo.EditText(), QStringLiteral("Progressive"));
    TCLVEdit edit;
    edit.SetMaxLength(2);
    edit.LoadText(QStringLiteral("Author"));
    EXPECT_EQ(edit.EditText(), QStringLiteral("Author"));
}

// Every way text comes in passes the same limit: typing, pasting by key or
// from the menu, dropping, composing with an input method.
TEST(CLVPanel, MaxLengthHoldsForEveryWayTextComesIn)
{
    struct Way {
        const char *name;
        // Takes a QLineEdit because both fields tested below edit their text in one, the combo
        // through its lineEdit().
        std::function<void(QLineEdit *, const QString &)> enter;
    };
    const Way ways[] = {
        {"typed", [](QLineEdit *e, const QString &t) { QTest::keyClicks(e, t); }},
        {"pasted by key",
         [](QLineEdit *e, const QString &t) {
             QApplication::clipboard()->setText(t);
             QTest::keySequence(e, QKeySequence::Paste);
         }},
        {"pasted from the menu",
         [](QLineEdit *e, const QString &t) {
             QApplication::clipboard()->setText(t);
             e->paste();
         }},
        {"dropped",
         [](QLineEdit *e, const QString &t) {
             QMimeData data;
             data.setText(t);
             // Dropped at the end of the text.
             zvtest::Drop(e, &data, QPoint(e->width() - 2, 5));
         }},
        {"composed",
         [](QLineEdit *e, const QString &t) {
             QInputMethodEvent compose;
             compose.setCommitString(t);
             QApplication::sendEvent(e, &compose);
         }},
    };
    for (const Way &way : ways) {
        TCLVSpeedButtonEdit field;
        TCLVCombo combo;
        field.SetMaxLength(5);
        combo.SetMaxLength(5);
        // Two editors run through each way, so a limit that works in only one kind of field is
        // noticed.
        for (QLineEdit *edit : {field.Editor(), combo.Combo()->lineEdit()}) {
            // The drop aims 2 pixels inside the right edge, and a width of 200 puts that point
            // beyond the short text, so the drop appends like the other ways.
            edit->resize(200, 21);
            edit->setText(QStringLiteral("abc"));
            edit->end(false);
            // "abc" leaves room for two of the five characters, so "defgh" is cut to "de" and not
            // refused as a whole.
            way.enter(edit, QStringLiteral("defgh"));
            EXPECT_EQ(edit->text().toStdString(), "abcde")
                << way.name << " into " << edit->objectName().toStdString();

            // A longer text from a file stays whole, and grows no further.
            edit->setText(QStringLiteral("A longer title"));
            edit->end(false);
            way.enter(edit, QStringLiteral("x"));
            EXPECT_EQ(edit->text().toStdString(), "A longer title") << way.name;
        }
    }
}

TEST(CLVPanel, CheckBoxWidthMovesTheEditor)
{
    TCLVEdit field;
    // A narrow box leaves the editor at 50, although 40 + 19 would be 59. With a width of 100 it
    // has to give way and moves to 100 + 19 = 119.
    field.SetChkWidth(40);
    EXPECT_EQ(field.Editor()->x(), 50);
    field.SetChkWidth(100);
    EXPECT_EQ(field.Editor()->x(), 119);
    EXPECT_EQ(field.ChkWidth(), 100);
}

// The designed widths are minimums: a caption always gets the room it needs
// in the font here, with AutoSize or without.
TEST(CLVPanel, CaptionWidensTheBox)
{
    TCLVSpeedButtonEdit field;
    field.SetChkCaption(QStringLiteral("Short"));
    // The width is never less than 18, and grows to the size hint of the check box when the
    // caption needs more.
    EXPECT_EQ(field.ChkWidth(), qMax(18, field.LockBox()->sizeHint().width()));
    field.SetChkWidth(200);
    EXPECT_EQ(field.ChkWidth(), 200); // wider than needed is kept
    // Ten is too narrow for the caption, so the request is raised to what the box needs.
    field.SetChkWidth(10);
    EXPECT_EQ(field.ChkWidth(), field.LockBox()->sizeHint().width());

    TCLVSpeedButtonEdit sized;
    // With AutoSize the width is the caption's advance in the field's font plus 19, unless the
    // check box asks for more.
    sized.SetAutoSize(true);
    sized.SetChkCaption(QStringLiteral("A longer caption"));
    EXPECT_EQ(sized.ChkWidth(),
              qMax(sized.fontMetrics().horizontalAdvance(QStringLiteral("A longer caption")) + 19,
                   sized.LockBox()->sizeHint().width()));
    EXPECT_EQ(sized.ChkCaption(), QStringLiteral("A longer caption"));

    // The editor starts after the box and still ends where it did, before the button.
    TCLVSpeedButtonEdit moved;
    moved.SetChkCaption(QStringLiteral("Composer"));
    // The editor is expected to move only for a box wider than this, so a font that makes the
    // caption narrower must stop the test here.
    ASSERT_GT(moved.ChkWidth(), 50);
    EXPECT_EQ(moved.EditLeft(), moved.ChkWidth() + 19);
    // The right end stays at 130 while the left end moves: a box 70 wide would put the editor at
    // 89 and leave it 41 wide.
    EXPECT_EQ(moved.EditLeft() + moved.EditWidth(), 130);
}

TEST(CLVPanel, PartsPlacedBeforeTheFirstShowKeepTheirPlace)
{
    // A hidden panel gets its resize only when shown; parts placed in between
    // must not move a second time.
    QWidget window;
    auto *field = new TCLVSpeedButtonEdit(&window);
    field->setGeometry(0, 0, 300, 21);
    field->SetButtonLeft(270);
    field->SetEditWidth(200);
    window.show();
    EXPECT_EQ(field->ButtonLeft(), 270);
    EXPECT_EQ(field->EditWidth(), 200);
    // From 300 to 320 both parts follow by 20: the button moves from 270 to 290, and the editor
    // widens from 200 to 220.
    field->resize(320, 21);
    EXPECT_EQ(field->ButtonLeft(), 290);
    EXPECT_EQ(field->EditWidth(), 220);
}

TEST(CLVPanel, EditorAndButtonFollowTheRightEdge)
{
    TCLVSpeedButtonEdit field;
    // Both starting values are read before the resize, so the test checks the shift of 100 and not
    // fixed positions.
    const int editWidth = field.EditWidth();
    const int buttonLeft = field.ButtonLeft();
    field.resize(field.width() + 100, field.height());
    // A hidden widget gets its resize event only when shown, so the parts are checked after this
    // call.
    field.show();
    EXPECT_EQ(field.EditWidth(), editWidth + 100);
    EXPECT_EQ(field.ButtonLeft(), buttonLeft + 100);
    EXPECT_EQ(field.EditLeft(), 50);
}

} // namespace
