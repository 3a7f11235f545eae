/*
 * Grabs the save-field buttons as images and counts pixels of known colours, so that a count shows
 * which drawing a button carries. Each test builds a field, moves it through its states with the
 * field's own setters and grabs the button again after a change. The colour constants tie the
 * tests to the built-in drawings, so redrawing a strip means updating them too.
 */
#include "controls/CLVSpeedButtonEdit.h"
#include "controls/CLVSpeedButtonMonthEdit.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "controls/CLVTrack.h"
#include "controls/edits/EditTestSupport.h"

#include <QImage>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Colours of the built-in drawings: the disk's outline when up, when
// disabled, the check mark of the down state, the calendar's top band.
const QColor UpOutline(62, 72, 88);
const QColor DisabledOutline(168, 168, 168);
const QColor DownTick(24, 140, 36);
const QColor CalendarBand(196, 52, 44);

using zvtest::CountPixels;

QImage Shown(QWidget *button)
{
    // A fixed pixel format keeps the counting independent of what the platform's grab delivers.
    return button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(SaveFieldGlyph, BuiltInStripsLoad)
{
    // Cells of 16 x 16 lie side by side, so the width grows with the glyph count while the height
    // stays 16.
    EXPECT_EQ(ClvSaveFieldGlyph().size(), QSize(16 * ClvSaveFieldGlyphCount, 16));
    EXPECT_EQ(ClvEditButtonGlyph().size(), QSize(16 * ClvEditButtonGlyphCount, 16));
}

// Without a glyph of its own the button shows the disk in each of its states,
// never an empty face.
TEST(SaveFieldGlyph, EveryStateShowsTheDisk)
{
    TCLVSpeedButtonEdit field;
    field.resize(200, 21);
    field.show();
    TCLVSaveFieldButton *button = field.SaveFieldButton();
    EXPECT_TRUE(button->Glyph().isNull());

    QImage up = Shown(button);
    EXPECT_GT(CountPixels(up, UpOutline), 20);
    EXPECT_EQ(CountPixels(up, DownTick), 0);

    field.SetPushButton(true);
    field.SetSaveField(true);
    QImage down = Shown(button);
    EXPECT_GT(CountPixels(down, DownTick), 10);

    // The field is still pushed and saved here, so the disabled drawing has to win over the down
    // one.
    field.SetcEnabled(false);
    QImage off = Shown(button);
    EXPECT_GT(CountPixels(off, DisabledOutline), 20);
    EXPECT_EQ(CountPixels(off, UpOutline), 0);
}

TEST(SaveFieldGlyph, EveryFieldWithAButtonHasIt)
{
    TCLVSpeedButtonSpin year;
    TCLVTrack track;
    TCLVSpeedButtonMonthEdit month;
    for (QToolButton *button : {static_cast<QToolButton *>(year.findChild<TCLVSaveFieldButton *>()),
                                static_cast<QToolButton *>(track.findChild<TCLVSaveFieldButton *>()),
                                static_cast<QToolButton *>(month.findChild<TCLVSaveFieldButton *>())}) {
        // A field without such a button yields null, and the assertion stops the test before the
        // icon is read.
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull());
    }
    month.show();
    EXPECT_GT(CountPixels(Shown(month.EditButton()), DisabledOutline),
              20); // off until the field is switched on
    month.SetcEnabled(true);
    month.SetPushButton(true);
    month.SetSaveField(true);
    EXPECT_GT(CountPixels(Shown(month.EditButton()), CalendarBand), 10);
}

TEST(SaveFieldGlyph, AGivenGlyphReplacesTheBuiltInOne)
{
    QPixmap strip(32, 16);
    strip.fill(Qt::magenta);
    TCLVSpeedButtonEdit field;
    field.show();
    field.SetButtonGlyph(strip);
    // Two icons split the 32 x 16 strip into 16 x 16 cells; a whole cell has 256 magenta pixels,
    // well above the 100 asked for.
    field.SetNumIcons(2);
    const QImage shown = Shown(field.SaveFieldButton());
    EXPECT_GT(CountPixels(shown, Qt::magenta), 100);
    EXPECT_EQ(CountPixels(shown, UpOutline), 0);
}
