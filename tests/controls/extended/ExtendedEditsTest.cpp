/*
 * Checks three edit controls that compare their content with a loaded value: a text combo box, a
 * picture combo box and a pair of number fields for track and total. Load calls set the baseline,
 * typing and the Notify calls change the content, and State tells whether the two differ. Tests of
 * leaving a control place it in an active window beside a second field and record the order of its
 * signals. The other tests use the control alone and send keys to it directly.
 */
#include "controls/CLVComboBoxEx.h"
#include "controls/CLVPictureComboBoxEx.h"
#include "controls/CLVSpinEditXP.h"
#include "controls/CLVTrackEx.h"

#include "controls/edits/EditTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using zvtest::EditorColour;

namespace {

// A shown, active window holding the control under test and a second field
// that takes the focus away from it.
class FocusHost {
public:
    // The control has to be created with new: the layout makes m_window the parent of it and of
    // the second field, and the window deletes both. A control on the stack would be destroyed
    // twice.
    explicit FocusHost(QWidget *control) : m_other(new QLineEdit)
    {
        auto *layout = new QVBoxLayout(&m_window);
        layout->addWidget(control);
        layout->addWidget(m_other);
        m_window.show();
        m_window.activateWindow();
        // ASSERT macros cannot be used in a constructor, so the result is kept and each test
        // asserts Active before it relies on the focus.
        m_active = QTest::qWaitForWindowActive(&m_window);
    }
    bool Active() const { return m_active; }
    QLineEdit *Other() const { return m_other; }

private:
    QWidget m_window;
    QLineEdit *m_other;
    bool m_active = false;
};

} // namespace

// ---- TCLVComboBoxEx ----

TEST(CLVComboBoxEx, LeavingRaisesExitThenChange)
{
    auto *combo = new TCLVComboBoxEx;
    FocusHost host(combo);
    ASSERT_TRUE(host.Active());
    combo->addItems({"Abbey Road", "Let It Be"});
    combo->LoadText("Abbey Road");

    std::vector<std::string> order;
    QObject::connect(combo, &TCLVComboBoxEx::OnComboExit, [&] { order.push_back("exit"); });
    QObject::connect(combo, &TCLVComboBoxEx::OnComboChange, [&] { order.push_back("change"); });

    // Going in and out without an edit already raises both signals, so a change signal does not
    // prove that the text differs. State, still false, is what tells.
    combo->setFocus();
    host.Other()->setFocus();
    EXPECT_EQ(order, (std::vector<std::string>{"exit", "change"}));
    EXPECT_FALSE(combo->State());

    // Typing reports a change at once; leaving reports both again.
    order.clear();
    combo->setFocus();
    // Clears the selection and puts the cursor last, so the typed s gives "Abbey Roads" instead of
    // replacing the text.
    combo->lineEdit()->end(false);
    QTest::keyClicks(combo->lineEdit(), "s");
    EXPECT_EQ(order, (std::vector<std::string>{"change"}));
    EXPECT_TRUE(combo->State());
    host.Other()->setFocus();
    EXPECT_EQ(order, (std::vector<std::string>{"change", "exit", "change"}));
    EXPECT_TRUE(combo->State());
}

TEST(CLVComboBoxEx, StateFollowsTheTextAgainstTheLoadedOne)
{
    TCLVComboBoxEx combo;
    QSignalSpy changes(&combo, &TCLVComboBoxEx::OnComboChange);
    combo.LoadText("Help");
    EXPECT_EQ(combo.currentText(), QString("Help"));
    EXPECT_FALSE(combo.State());
    EXPECT_EQ(changes.count(), 0); // loading is no edit

    // The text goes from Help to Help!, back to Help and then to Hel, so State goes true, false,
    // true. Getting back to the loaded text by hand counts as unchanged.
    combo.lineEdit()->end(false);
    QTest::keyClicks(combo.lineEdit(), "!");
    EXPECT_TRUE(combo.State());
    QTest::keyClick(combo.lineEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(combo.State());
    QTest::keyClick(combo.lineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(combo.State());

    // SetTextNotify changes the text but keeps the baseline, and the comparison minds upper and
    // lower case: help differs from Help. LoadText moves the baseline along, so Revolver counts as
    // unchanged at once.
    combo.SetTextNotify("Help");
    EXPECT_FALSE(combo.State());
    combo.SetTextNotify("help");
    EXPECT_TRUE(combo.State());
    combo.LoadText("Revolver");
    EXPECT_FALSE(combo.State());
}

TEST(CLVComboBoxEx, EnabledColours)
{
    TCLVComboBoxEx combo;
    combo.SetcEnabled(false);
    EXPECT_FALSE(combo.isEnabled());
    EXPECT_EQ(EditorColour(&combo), "off");
    combo.SetDisabledColor(Qt::darkGray);
    combo.SetcEnabled(false);
    EXPECT_EQ(ClvEditorColor(&combo), QColor(Qt::darkGray));
    // Another colour is painted by hand first, so the check below proves that SetcEnabled(true)
    // paints the window colour itself and does not just leave what was there.
    ClvPaintEditor(&combo, ClvModifiedColor());
    combo.SetcEnabled(true);
    EXPECT_TRUE(combo.isEnabled());
    EXPECT_TRUE(combo.cEnabled());
    EXPECT_EQ(EditorColour(&combo), "window");
}

// ---- TCLVPictureComboBoxEx ----

TEST(CLVPictureComboBoxEx, LoadedItemAndState)
{
    TCLVPictureComboBoxEx rating;
    rating.addItems({"None|0", "One|1", "Two|2"});
    QSignalSpy changes(&rating, &TCLVPictureComboBoxEx::OnComboChange);
    rating.LoadItemIndex(1);
    EXPECT_EQ(rating.currentIndex(), 1);
    EXPECT_FALSE(rating.State());
    EXPECT_EQ(changes.count(), 0);

    // Each key moves the index by one and raises one signal: 2 differs from the loaded 1, and
    // going back to 1 clears State. These are the two changes counted below, since LoadItemIndex
    // raised none.
    QTest::keyClick(&rating, Qt::Key_Down);
    EXPECT_EQ(rating.currentIndex(), 2);
    EXPECT_TRUE(rating.State());
    QTest::keyClick(&rating, Qt::Key_Up);
    EXPECT_FALSE(rating.State());
    EXPECT_EQ(changes.count(), 2);

    rating.SetcEnabled(false);
    EXPECT_FALSE(rating.isEnabled());
    EXPECT_EQ(rating.BackgroundColour(), ClvOffColor());
    rating.SetcEnabled(true);
    EXPECT_EQ(rating.BackgroundColour(), ClvWindowColor());
}

TEST(CLVPictureComboBoxEx, LeavingRaisesExitThenChange)
{
    auto *rating = new TCLVPictureComboBoxEx;
    FocusHost host(rating);
    ASSERT_TRUE(host.Active());
    rating->addItems({"None|0", "One|1"});
    rating->LoadItemIndex(0);
    std::vector<std::string> order;
    QObject::connect(rating, &TCLVPictureComboBoxEx::OnComboExit, [&] { order.push_back("exit"); });
    QObject::connect(rating, &TCLVPictureComboBoxEx::OnComboChange, [&] { order.push_back("change"); });
    // Leaving raises both signals here too, exit before change, although the index has not moved
    // from the loaded 0.
    rating->setFocus();
    host.Other()->setFocus();
    EXPECT_EQ(order, (std::vector<std::string>{"exit", "change"}));
    EXPECT_FALSE(rating->State());
}

// ---- TCLVTrackEx ----

TEST(CLVTrackEx, StateRules)
{
    // A step is an action followed by the flag and the two numbers expected after it; what names
    // the step when a check fails.
    struct Step {
        const char *what;
        std::function<void(TCLVTrackEx &)> act;
        bool state;
        int current, total;
    };
    TCLVTrackEx track;
    // The steps share one track and each starts from what the last one left, so adding or moving a
    // row affects those after it. State is true while either number differs from its loaded value:
    // with 3 and 12 loaded and the total at 13, setting the current number to 3 leaves it true
    // until the total is 12 again.
    const std::vector<Step> steps = {
        {"load",
         [](auto &t) {
             t.LoadCurrent(3);
             t.LoadTotal(12);
         },
         false, 3, 12},
        {"current away", [](auto &t) { t.SetCurrentNotify(4); }, true, 4, 12},
        {"current back", [](auto &t) { t.SetCurrentNotify(3); }, false, 3, 12},
        {"total away", [](auto &t) { t.SetTotalNotify(13); }, true, 3, 13},
        {"current still loaded", [](auto &t) { t.SetCurrentNotify(3); }, true, 3, 13},
        {"total back", [](auto &t) { t.SetTotalNotify(12); }, false, 3, 12},
        {"both away",
         [](auto &t) {
             t.SetCurrentNotify(5);
             t.SetTotalNotify(20);
         },
         true, 5, 20},
        {"current back, total still away", [](auto &t) { t.SetCurrentNotify(3); }, true, 3, 20},
        {"reload",
         [](auto &t) {
             // Loading sets a new baseline of 1 and 0, so State is false although the numbers were
             // 3 and 20 just before.
             t.LoadCurrent(1);
             t.LoadTotal(0);
         },
         false, 1, 0},
        {"typed digit",
         [](auto &t) {
             // Typing a 0 behind the loaded 1 gives 10, and the next step deletes it again. Keys
             // sent to the inner edit have to reach the State of the track just as the Notify
             // calls do.
             t.CurrentSpin()->EditControl()->end(false);
             QTest::keyClicks(t.CurrentSpin()->EditControl(), "0");
         },
         true, 10, 0},
        {"typed back", [](auto &t) { QTest::keyClick(t.CurrentSpin()->EditControl(), Qt::Key_Backspace); },
         false, 1, 0},
    };
    for (const Step &s : steps) {
        s.act(track);
        EXPECT_EQ(track.State(), s.state) << s.what;
        EXPECT_EQ(track.Current(), s.current) << s.what;
        EXPECT_EQ(track.Total(), s.total) << s.what;
    }
}

// A total of 0 is shown as an empty field, and an empty field reads back as the minimum of its
// spin control. Going from the loaded 0 to 4 and back to 0 therefore ends with no text and State
// false.
TEST(CLVTrackEx, ZeroTotalShowsEmpty)
{
    TCLVTrackEx track;
    track.LoadTotal(7);
    EXPECT_EQ(track.TotalSpin()->SpinEditText(), QString("7"));
    track.LoadTotal(0);
    EXPECT_EQ(track.TotalSpin()->SpinEditText(), QString());
    EXPECT_EQ(track.Total(), track.TotalSpin()->MinValue());
    EXPECT_FALSE(track.State());
    track.SetTotalNotify(4);
    EXPECT_TRUE(track.State());
    track.SetTotalNotify(0);
    EXPECT_EQ(track.TotalSpin()->SpinEditText(), QString());
    EXPECT_FALSE(track.State());
}

TEST(CLVTrackEx, CaptionsPlacesAndColours)
{
    TCLVTrackEx track;
    EXPECT_EQ(track.Label1()->text(), QString("&Track: "));
    EXPECT_EQ(track.Label2()->text(), QString("of: "));
    // Places are fixed pixels: the first field covers columns 64 to 128, the second label starts
    // at 139 and the second field covers 192 to 256.
    EXPECT_EQ(track.Label2()->x(), 139);
    EXPECT_EQ(track.CurrentSpin()->geometry(), QRect(64, 0, 65, 21));
    EXPECT_EQ(track.TotalSpin()->geometry(), QRect(192, 0, 65, 21));
    EXPECT_EQ(track.height(), 21);
    // The ampersand stays in the caption, because the text of a QLabel is the string it was given,
    // not what is drawn.
    track.SetCaption1("C&D:");
    EXPECT_EQ(track.Label1()->text(), QString("C&D:"));
    EXPECT_EQ(track.Caption1(), QString("C&D:"));
    // Each call changes one part of the rectangle, the left edge to 200 and then the width to 40;
    // top and height stay as they were.
    track.SetEdit2Left(200);
    track.SetEdit2Width(40);
    EXPECT_EQ(track.TotalSpin()->geometry(), QRect(200, 0, 40, 21));

    // The switch has to reach both fields. Disabling is checked by the flag of the first and the
    // colour of the second, enabling the other way round.
    track.SetcEnabled(false);
    EXPECT_FALSE(track.CurrentSpin()->ControlEnabled());
    EXPECT_EQ(EditorColour(track.TotalSpin()->EditControl()), "off");
    track.SetcEnabled(true);
    EXPECT_TRUE(track.TotalSpin()->ControlEnabled());
    EXPECT_EQ(EditorColour(track.CurrentSpin()->EditControl()), "window");
}
