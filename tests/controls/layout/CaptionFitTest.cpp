/*
 * Checks that the edit controls show their captions whole. A table pairs each name with a factory,
 * and one parameterised test builds the control, walks its child widgets and compares the room
 * each caption needs with the geometry it was given. Most factories set captions through the
 * control's own setters, while the translated ones write to the inner check box and deliver posted
 * events so that the control can refit before it is measured. A separate test at the end pins
 * exact positions and widths for three controls.
 */
#include "controls/CLVCombo.h"
#include "controls/CLVEdit.h"
#include "controls/CLVGenre.h"
#include "controls/CLVGenreEx.h"
#include "controls/CLVMemo.h"
#include "controls/CLVSpeedButtonEdit.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "controls/CLVSpeedButtonMonthEdit.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "controls/CLVTrack.h"
#include "controls/CLVTrackEx.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

QString CaptionOf(const QWidget *w)
{
    // Check boxes and radio buttons are abstract buttons too, so this branch covers them. Other
    // widgets, such as line edits, yield an empty string, which makes the caller skip them.
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    return QString();
}

std::string Describe(const QWidget *w)
{
    return (w->objectName() + QStringLiteral(" \"") + CaptionOf(w) + QStringLiteral("\"")).toStdString();
}

// Every caption the control shows is whole: its widget is at least as large as
// the caption needs in the font it has here, and no other visible part covers
// the space the caption needs.
void ExpectWholeCaptions(QWidget *control, const std::string &name)
{
    int seen = 0;
    for (QWidget *w : control->findChildren<QWidget *>()) {
        // isVisibleTo asks whether the widget would show if the control did. Make never shows its
        // control, so isVisible would be false throughout and each caption would be skipped.
        if (CaptionOf(w).isEmpty() || !w->isVisibleTo(control))
            continue;
        ++seen;
        const QSize need = w->sizeHint();
        EXPECT_GE(w->width(), need.width()) << name << ": " << Describe(w);
        // The needed height is capped at the control's own: with a hint of 24 in a control 21
        // high, 21 is enough.
        EXPECT_GE(w->height(), qMin(need.height(), control->height())) << name << ": " << Describe(w);
        // Takes the width the caption needs, not the width the widget has, so a neighbour may
        // overlap spare room. For a box at x 0 that is 100 wide but needs 70, a neighbour at 80
        // passes and one at 60 fails.
        const QRect caption(w->pos(), QSize(need.width(), w->height()));
        // Only siblings are compared, because their geometry and the caption's position are
        // relative to the same parent.
        for (QWidget *other : w->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other == w || !other->isVisibleTo(control))
                continue;
            EXPECT_FALSE(caption.intersects(other->geometry()))
                << name << ": " << Describe(w) << " is covered by " << other->objectName().toStdString();
        }
    }
    // Without this count a control that shows no caption would pass with nothing checked.
    EXPECT_GT(seen, 0) << name << " shows no caption at all";
}

struct Case {
    std::string name;
    // A factory and not a finished widget, so the control is built inside the running test and not
    // while gtest collects the table.
    std::function<std::unique_ptr<QWidget>()> make;
};

// gtest finds this overload by argument type and prints the name for a failing parameter, where it
// would otherwise dump the raw bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class CaptionFitTest : public ::testing::TestWithParam<Case> {};

TEST_P(CaptionFitTest, NoCaptionIsCut)
{
    std::unique_ptr<QWidget> control = GetParam().make();
    ExpectWholeCaptions(control.get(), GetParam().name);
}

// The set-up callback receives the concrete type, so it can use that control's setters, while the
// result is owned as a plain QWidget. The default callback is empty, and calling an empty
// std::function would throw, hence the test before the call.
template <typename T> std::unique_ptr<QWidget> Make(const std::function<void(T *)> &setUp = {})
{
    auto control = std::make_unique<T>();
    if (setUp)
        setUp(control.get());
    return control;
}

// A caption put in from outside, as the translation of a form does: the
// control refits once the change reaches it.
template <typename T>
std::unique_ptr<QWidget> Translated(const QString &caption, QCheckBox *(T::*box)() const)
{
    auto control = std::make_unique<T>();
    control->show();
    (control.get()->*box)()->setText(caption);
    // No event loop is running here, so posted events are delivered by hand. Without this the
    // captions would be measured before the refit.
    QCoreApplication::sendPostedEvents();
    return control;
}

// A caption as the tag editor's templates give them, longer than the room
// left of the editor the control was created with.
const QString Caption = QStringLiteral("Rel. &Year");

INSTANTIATE_TEST_SUITE_P(
    EditControls, CaptionFitTest,
    ::testing::Values(
        Case{"genre", [] { return Make<TCLVGenre>(); }},
        Case{"simple genre", [] { return Make<TCLVSimpleGenre>(); }},
        Case{"genre of the quick editor", [] { return Make<TCLVGenreEx>(); }},
        Case{"genre of the quick editor with its name label",
             [] { return Make<TCLVGenreEx>([](auto *g) { g->SetCheckBoxVisible(false); }); }},
        Case{"genre with other radio captions",
             [] {
                 return Make<TCLVGenre>([](auto *g) {
                     g->SetRadioCaptions(QStringLiteral("Standard genres and sub-genres"),
                                         QStringLiteral("A genre of your own"));
                 });
             }},
        Case{"genre of the quick editor translated",
             [] { return Translated<TCLVGenreEx>(QStringLiteral("&Musikrichtung"), &TCLVGenreEx::LockBox); }},
        Case{"edit translated",
             [] { return Translated<TCLVEdit>(QStringLiteral("&Interpret"), &TCLVEdit::LockBox); }},
        Case{"track of the quick editor", [] { return Make<TCLVTrackEx>(); }},
        Case{"disc of the quick editor",
             [] {
                 return Make<TCLVTrackEx>([](auto *t) {
                     t->SetCaption1(QStringLiteral("C&D:"));
                     t->SetCaption2(QStringLiteral("of: "));
                 });
             }},
        Case{"speed button edit",
             [] { return Make<TCLVSpeedButtonEdit>([](auto *f) { f->SetChkCaption(Caption); }); }},
        Case{"edit", [] { return Make<TCLVEdit>([](auto *f) { f->SetChkCaption(Caption); }); }},
        Case{"combo", [] { return Make<TCLVCombo>([](auto *f) { f->SetCheckCaption(Caption); }); }},
        Case{
            "memo",
            [] { return Make<TCLVMemo>([](auto *f) { f->SetCheckBoxCaption(QStringLiteral("&Lyrics")); }); }},
        Case{"year", [] { return Make<TCLVSpeedButtonSpin>([](auto *f) { f->SetCheckCaption(Caption); }); }},
        Case{"mask edit",
             [] { return Make<TCLVSpeedButtonMaskEdit>([](auto *f) { f->SetChkCaption(Caption); }); }},
        Case{"month edit",
             [] { return Make<TCLVSpeedButtonMonthEdit>([](auto *f) { f->SetChkCaption(Caption); }); }},
        Case{"auto-sized caption",
             [] {
                 return Make<TCLVSpeedButtonEdit>([](auto *f) {
                     // Switched on before the caption is set, so that the new caption arrives
                     // while auto-sizing is already in force.
                     f->SetAutoSize(true);
                     f->SetChkCaption(Caption);
                 });
             }},
        Case{"track pair",
             [] {
                 return Make<TCLVTrack>([](auto *t) {
                     t->resize(400, 21);
                     t->SetCheck1Text(QStringLiteral("&Track"));
                     t->SetCheck2Text(QStringLiteral("of"));
                     // The captions come first because they decide the check widths, and the parts
                     // are then placed from left to right, each from the left and width of the one
                     // before. With the first check at 0 and 50 wide, the first spin starts at 52.
                     // Reordering these calls would use outdated positions.
                     t->SetSpin1Left(t->Check1Left() + t->Check1Width() + 2);
                     t->SetCheck2Left(t->Spin1Left() + t->Spin1Width() + 8);
                     t->SetSpin2Left(t->Check2Left() + t->Check2Width() + 2);
                     t->SetButtonLeft(t->Spin2Left() + t->Spin2Width() + 8);
                 });
             }}),
    [](const auto &info) {
        std::string name = info.param.name;
        // gtest accepts only letters, digits and underscores here, so "mask edit" becomes
        // "mask_edit". Names in the table must still differ after this replacement, since test
        // names have to be unique. The cast matters because isalnum is undefined for negative char
        // values.
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace

// A fixed-width editor keeps its width and takes its buttons along; a
// stretched one keeps its right edge.
TEST(CaptionFit, EditorsMakeRoomWithoutLosingTheirShape)
{
    TCLVSpeedButtonSpin year;
    year.SetCheckCaption(QStringLiteral("Rel. &Year"));
    // The figures below are meant for a box that has widened for its caption, so a width of 50 or
    // less ends the test here.
    ASSERT_GT(year.CheckWidth(), 50);
    // The spin starts 19 past the check's width and moves without shrinking: a check 70 wide puts
    // it at 89, and the button at 169.
    EXPECT_EQ(year.SpinLeft(), year.CheckWidth() + 19);
    EXPECT_EQ(year.SpinWidth(), 80);
    EXPECT_EQ(year.ButtonLeft(), year.SpinLeft() + 80);

    TCLVSpeedButtonMonthEdit month;
    month.SetChkCaption(QStringLiteral("Rel. &Date"));
    EXPECT_EQ(month.EditLeft(), month.ChkWidth() + 19);
    EXPECT_EQ(month.EditWidth(), 80);
    // This button lies within the edit, starting 21 before its right end, while the outer button
    // follows directly after that end.
    EXPECT_EQ(month.EditButton()->x(), month.EditLeft() + 80 - 21);
    EXPECT_EQ(month.ButtonLeft(), month.EditLeft() + 80);

    TCLVEdit author;
    author.SetChkCaption(QStringLiteral("Au&thor"));
    EXPECT_EQ(author.Editor()->x(), author.ChkWidth() + 19);
    // QRect::right() is the last pixel inside, so 129 means the editor ends at 130. A check 60
    // wide would start the editor at 79 and leave it 51 wide: here the width gives way, not the
    // edge.
    EXPECT_EQ(author.Editor()->geometry().right(), 129);
}
