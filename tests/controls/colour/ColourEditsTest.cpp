/*
 * Checks a hex colour edit, its variant with a colour button, and a combo box that draws a picture
 * beside each caption. The edit cases run mostly from tables: each row builds a fresh edit, sets
 * digits and caret, sends keys, clipboard or drop events, and compares text and caret. The colour
 * is followed from the digits to the packed integer and on to an attached panel or button, and
 * back from the button's dialog to the digits. A dialog's answer must be scheduled before the
 * click that opens it. The combo cases paint pure colours and count or probe the pixels.
 */
#include "controls/CLVHTMLColorEdit.h"
#include "controls/ImageList.h"
#include "controls/PictureComboBox.h"
#include "controls/edits/EditTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDropEvent>
#include <QFrame>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <string>

#include <gtest/gtest.h>

namespace {

struct Rgb {
    int r, g, b;
};

// Red sits in the lowest byte, green in the next and blue above them: 3 * 65536 + 2 * 256 + 1 =
// 197121 splits into {1, 2, 3}.
Rgb Split(int value)
{
    return {value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF};
}

} // namespace

TEST(CLVHTMLColorEdit, StartsBlack)
{
    TCLVHTMLColorEdit edit;
    EXPECT_EQ(edit.text(), QString("000000"));
    // A plain QLineEdit starts unmodified, so the true here comes from the colour edit itself.
    EXPECT_TRUE(edit.isModified());
    EXPECT_EQ(edit.RGBColor(), 0);
}

TEST(CLVHTMLColorEdit, HtmlTextToColour)
{
    struct Case {
        const char *set;
        const char *shown;
        Rgb rgb;
    };
    // Odd input is kept as text and only read leniently as a colour. "123" stays "123" but is read
    // as 000123, so its pairs are 00, 01 and 23, the last being 2 * 16 + 3 = 35. "##00FF00FF99"
    // first loses both signs and is then cut to its first six digits, 00FF00.
    const Case cases[] = {
        {"#1A2b3C", "1A2b3C", {26, 43, 60}}, // digits count in either case
        {"ff8000", "ff8000", {255, 128, 0}},
        {"#FFFFFF", "FFFFFF", {255, 255, 255}},
        {"##00FF00FF99", "00FF00", {0, 255, 0}}, // every "#" goes, six digits stay
        {"123", "123", {0, 1, 35}},              // short text counts as padded on the left
        {"", "", {0, 0, 0}},
        {"zz00GG", "zz00GG", {0, 0, 0}}, // not a digit counts 0
    };
    for (const Case &c : cases) {
        TCLVHTMLColorEdit edit;
        edit.SetHTMLColor(QString::fromUtf8(c.set));
        EXPECT_EQ(edit.text().toStdString(), std::string(c.shown)) << c.set;
        EXPECT_EQ(edit.HTMLColor().toStdString(), std::string(c.shown)) << c.set;
        const Rgb rgb = Split(edit.RGBColor());
        EXPECT_EQ(rgb.r, c.rgb.r) << c.set;
        EXPECT_EQ(rgb.g, c.rgb.g) << c.set;
        EXPECT_EQ(rgb.b, c.rgb.b) << c.set;
    }
    // 2 * 16 + 11 = 43 and 15 * 16 + 0 = 240, so either letter case is read.
    EXPECT_EQ(TCLVHTMLColorEdit::HexPairToByte("2b"), 43);
    EXPECT_EQ(TCLVHTMLColorEdit::HexPairToByte("F0"), 240);
}

TEST(CLVHTMLColorEdit, ColourToText)
{
    TCLVHTMLColorEdit edit;
    auto *panel = new QFrame;
    edit.SetColorPanel(panel);
    // SetHTMLColor also recolours the panel, to blue here, which gives the SetRGBColor call below
    // a known colour to leave alone.
    edit.SetHTMLColor("0000FF");
    edit.SetRGBColor(QColor(Qt::red));
    EXPECT_EQ(edit.text(), QString("FF0000"));
    // The panel keeps the colour it had.
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0, 0, 255));
    edit.SetRGBColor(QColor(153, 102, 51));
    EXPECT_EQ(edit.text(), QString("996633"));
    // The same colour as a packed integer: 153 in the low byte is red, 0x99, then 102 is 0x66 and
    // 51 is 0x33. Both overloads must therefore give 996633.
    edit.SetRGBColor(51 * 65536 + 102 * 256 + 153);
    EXPECT_EQ(edit.text(), QString("996633"));
    // Each channel takes two digits, so 10 is written as 0A and not as a single A.
    EXPECT_EQ(TCLVHTMLColorEdit::ColorToHTMLColor(QColor(10, 11, 255)), QString("0A0BFF"));
    // The panel has no parent, so the test frees it, and it does so while the edit still exists;
    // the edit's destructor runs after the panel is gone.
    delete panel;
}

TEST(CLVHTMLColorEdit, TypingOverwritesAndBackspaceZeroes)
{
    struct Case {
        const char *start;
        int caret;
        const char *keys; // "\b" is Backspace
        const char *text;
        int caretAfter;
    };
    // A key replaces the digit after the caret and steps right; Backspace writes 0 over the digit
    // before it and steps left, so the length stays six. From "123456" with the caret at 3, four
    // Backspaces zero 3, 2 and 1, and the fourth finds the caret at 0 and does nothing. In
    // "abcdef0" the seventh key comes with the caret already at 6 and is dropped.
    const Case cases[] = {
        {"000000", 0, "f", "F00000", 1},
        {"000000", 0, "f\b", "000000", 0},
        {"000000", 6, "5", "000000", 6},  // after the last digit nothing changes
        {"123456", 0, "\b", "123456", 0}, // before the first digit nothing changes
        {"123456", 3, "\b", "120456", 2},
        {"123456", 3, "\b\b\b\b", "000456", 0},
        {"123456", 2, "g", "123456", 2}, // not a hex digit: dropped
        {"123456", 2, " #-", "123456", 2},
        {"ABCDEF", 5, "1", "ABCDE1", 6},
        {"000000", 0, "abcdef0", "ABCDEF", 6},
        {"", 0, "c", "C00000", 1}, // an empty edit starts again from black
    };
    for (const Case &c : cases) {
        TCLVHTMLColorEdit edit;
        edit.setText(QString::fromUtf8(c.start));
        // setText leaves the caret at the end of the text, so the caret has to be placed after it.
        edit.setCursorPosition(c.caret);
        for (const char *k = c.keys; *k; ++k) {
            if (*k == '\b')
                QTest::keyClick(&edit, Qt::Key_Backspace);
            else
                QTest::keyClick(&edit, *k);
        }
        const std::string where = std::string(c.start) + " @" + std::to_string(c.caret) + " " + c.keys;
        EXPECT_EQ(edit.text().toStdString(), std::string(c.text)) << where;
        EXPECT_EQ(edit.cursorPosition(), c.caretAfter) << where;
    }
}

TEST(CLVHTMLColorEdit, AttachedControlsFollowTyping)
{
    TCLVHTMLColorEdit edit;
    QFrame panel;
    edit.SetColorPanel(&panel);
    edit.setCursorPosition(0);
    // Two digits typed over 000000 give FF0000, so the panel must have been recoloured by the keys
    // alone, without any setter call.
    QTest::keyClicks(&edit, "ff");
    EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(255, 0, 0));
    edit.SetHTMLColor("#00ff00");
    EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(0, 255, 0));

    TCLVHTMLColorEditEx ex;
    QPushButton button;
    ex.SetColorButton(&button);
    ex.SetHTMLColor("336699");
    // QPushButton declares no property of this name, so the colour can only have arrived as a
    // dynamic property set by the edit.
    EXPECT_EQ(button.property("SelectionColor").value<QColor>(), QColor(0x33, 0x66, 0x99));
    // Backspace behind the last digit turns 99 into 90, which changes only the blue channel.
    ex.setCursorPosition(6);
    QTest::keyClick(&ex, Qt::Key_Backspace);
    EXPECT_EQ(ex.text(), QString("336690"));
    EXPECT_EQ(button.property("SelectionColor").value<QColor>(), QColor(0x33, 0x66, 0x90));
}

// Every way the user changes the digits keeps six of them in place: Delete
// zeroes the digit after the caret as Backspace zeroes the one before it, a cut
// zeroes what it takes, and pasted text is typed digit by digit.
TEST(CLVHTMLColorEdit, DeleteCutAndPasteKeepSixDigitsInPlace)
{
    // Paste sends the key sequence while PasteFromMenu calls paste() directly, two separate ways
    // into the edit. Type has no column of its own and sends the clipboard text as keys.
    enum class Act { Delete, Cut, Paste, PasteFromMenu, Type };
    struct Case {
        const char *name;
        int from, to; // selection, or the caret when equal
        Act act;
        const char *clipboard;
        const char *text;
        int caretAfter;
    };
    // Each row starts from 6487DC. A selection is zeroed first and the new digits are then typed
    // from its start: "ab" over all six gives 000000 and then AB0000, caret 2. Pasting 123456789
    // at 3 has room for three digits, so 7DC becomes 123 and the rest is dropped. In "0 0" the
    // space is skipped and the two zeros replace DC. When no character is usable, not even the
    // selection is zeroed.
    const Case cases[] = {
        {"delete at 0", 0, 0, Act::Delete, "", "0487DC", 0},
        {"delete in the middle", 3, 3, Act::Delete, "", "6480DC", 3},
        {"delete after the last digit", 6, 6, Act::Delete, "", "6487DC", 6},
        {"delete a selection", 2, 4, Act::Delete, "", "6400DC", 2},
        {"cut", 0, 2, Act::Cut, "", "0087DC", 0},
        {"paste nothing usable", 0, 0, Act::Paste, "zz#q!x", "6487DC", 0},
        // Nothing usable changes nothing, also where it was to replace a selection.
        {"paste nothing usable over everything", 0, 6, Act::Paste, "zz#q!x", "6487DC", 6},
        {"paste nothing usable over two digits", 2, 4, Act::Paste, "zz#q!x", "6487DC", 4},
        {"type a letter over two digits", 2, 4, Act::Type, "z", "6487DC", 4},
        {"paste a page colour over everything", 0, 6, Act::Paste, "#1a2b3c", "1A2B3C", 6},
        {"paste a page colour", 0, 0, Act::Paste, "#ff0000", "FF0000", 6},
        {"paste two digits", 2, 2, Act::Paste, "1a", "641ADC", 4},
        {"paste past the end", 3, 3, Act::Paste, "123456789", "648123", 6},
        {"paste over everything", 0, 6, Act::Paste, "ab", "AB0000", 2},
        {"paste from the menu", 4, 4, Act::PasteFromMenu, "0 0", "648700", 6},
    };
    for (const Case &c : cases) {
        TCLVHTMLColorEdit edit;
        QFrame panel;
        edit.SetColorPanel(&panel);
        edit.SetHTMLColor("6487DC");
        edit.setCursorPosition(c.to);
        // setSelection takes a start and a length and leaves the caret at the end of the
        // selection, which is why the rows that change nothing expect the caret at "to".
        if (c.from != c.to)
            edit.setSelection(c.from, c.to - c.from);
        // Filled anew for each row. The cut row starts with an empty text, so the 64 it reads back
        // can only come from the cut.
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        switch (c.act) {
        case Act::Delete:
            QTest::keyClick(&edit, Qt::Key_Delete);
            break;
        case Act::Cut:
            QTest::keySequence(&edit, QKeySequence::Cut);
            EXPECT_EQ(QApplication::clipboard()->text(), QString("64"));
            break;
        case Act::Paste:
            QTest::keySequence(&edit, QKeySequence::Paste);
            break;
        case Act::PasteFromMenu:
            edit.paste();
            break;
        case Act::Type:
            QTest::keyClicks(&edit, QString::fromUtf8(c.clipboard));
            break;
        }
        EXPECT_EQ(edit.text().toStdString(), std::string(c.text)) << c.name;
        EXPECT_EQ(edit.cursorPosition(), c.caretAfter) << c.name;
        // Compared with the edit's own colour instead of a constant, so that each action,
        // including those that change nothing, must leave panel and digits in step.
        EXPECT_EQ(panel.palette().color(QPalette::Window), edit.Color()) << c.name;
    }

    // After a Delete the digits still take typing.
    TCLVHTMLColorEdit edit;
    edit.SetHTMLColor("6487DC");
    edit.setCursorPosition(0);
    QTest::keyClick(&edit, Qt::Key_Delete);
    // Delete has left 0487DC with the caret still at 0, so the 9 overwrites the fresh zero.
    QTest::keyClicks(&edit, "9");
    EXPECT_EQ(edit.text(), QString("9487DC"));
}

TEST(CLVHTMLColorEdit, DroppedAndComposedTextIsTypedDigitByDigit)
{
    TCLVHTMLColorEdit edit;
    edit.resize(120, 21);
    edit.SetHTMLColor("6487DC");
    QMimeData data;
    data.setText("f-F");
    // A drop is preceded by a drag enter, as in a real drag. The point lies 1 pixel from the left
    // edge, so the text goes in before the first digit: f and F replace 64, and the "-" between
    // them is skipped.
    QDragEnterEvent enter(QPoint(1, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &enter);
    QDropEvent drop(QPointF(1, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &drop);
    EXPECT_EQ(edit.text(), QString("FF87DC"));

    edit.setCursorPosition(5);
    // Text from an input method arrives as a commit string and not as a key press, so it needs its
    // own check. At caret 5 the "e" replaces the final C.
    QInputMethodEvent compose;
    compose.setCommitString("e");
    QApplication::sendEvent(&edit, &compose);
    EXPECT_EQ(edit.text(), QString("FF87DE"));
    EXPECT_TRUE(edit.isModified());
}

namespace {

// Answers the colour dialog the next click opens: a colour to choose, or none to cancel.
void AnswerDialog(TColorPickerButton *button, const QColor &choice, bool *seen)
{
    // The zero timer fires as soon as an event loop runs, and during the click that is the loop of
    // the open dialog; set after the click it would come too late. The choice is copied into the
    // lambda, but seen is written through its pointer and must outlive the call. If no dialog is
    // open, seen stays false and the caller's check fails.
    QTimer::singleShot(0, [button, choice, seen] {
        QColorDialog *dialog = button->Dialog();
        if (!dialog)
            return;
        *seen = true;
        // The dialog has to open on the button's present colour, checked before a choice changes
        // it.
        EXPECT_EQ(dialog->currentColor(), button->SelectionColor());
        if (choice.isValid()) {
            dialog->setCurrentColor(choice);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

} // namespace

TEST(CLVHTMLColorEditEx, SwatchPicksTheColourThroughTheDialog)
{
    QWidget window;
    auto *edit = new TCLVHTMLColorEditEx(&window);
    edit->setGeometry(10, 10, 120, 24);
    window.show();
    edit->SetHTMLColor("336699");
    TColorPickerButton *swatch = edit->Swatch();
    // isVisibleTo asks whether the swatch would show along with the window, so the test need not
    // wait for the window to be exposed.
    ASSERT_TRUE(swatch->isVisibleTo(&window));
    EXPECT_EQ(edit->ColorButton(), swatch);
    EXPECT_EQ(swatch->SelectionColor(), QColor(0x33, 0x66, 0x99));
    // The digits stop before the swatch.
    EXPECT_LE(edit->textMargins().right(), swatch->width());
    // Leaves at most 4 pixels between the swatch's right side and the right edge of the edit.
    EXPECT_GE(swatch->x(), edit->width() - swatch->width() - 4);

    // Attached after the first colour is set, so it counts only what the dialog causes. A picked
    // colour must reach the text in one change, not digit by digit.
    QSignalSpy changes(edit, &QLineEdit::textChanged);
    bool seen = false;
    AnswerDialog(swatch, QColor(0xC0, 0x10, 0x2A), &seen);
    QTest::mouseClick(swatch, Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(edit->text(), QString("C0102A"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(swatch->SelectionColor(), QColor(0xC0, 0x10, 0x2A));

    // Cleared because the first dialog left it true. The cancelled dialog must leave text, swatch
    // and signal count as they were.
    seen = false;
    AnswerDialog(swatch, QColor(), &seen);
    QTest::mouseClick(swatch, Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(edit->text(), QString("C0102A"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(swatch->SelectionColor(), QColor(0xC0, 0x10, 0x2A));

    // Typing recolours the swatch as it does an attached panel.
    edit->setCursorPosition(0);
    // The 0 replaces the C of C0102A, so red falls from 0xC0 to 0x00 and the other channels stay.
    QTest::keyClicks(edit, "0");
    EXPECT_EQ(swatch->SelectionColor(), QColor(0x00, 0x10, 0x2A));
}

TEST(CLVHTMLColorEditEx, AnotherPickerButtonTakesTheSwatchsPlace)
{
    TCLVHTMLColorEditEx edit;
    TColorPickerButton other;
    // Once another button is attached, the built-in swatch hides and gives up its text margin. The
    // link then runs both ways: digits set in the edit colour the new button, and a choice in that
    // button's dialog is written back as digits.
    edit.SetColorButton(&other);
    EXPECT_TRUE(edit.Swatch()->isHidden());
    EXPECT_EQ(edit.textMargins().right(), 0);
    edit.SetHTMLColor("010203");
    EXPECT_EQ(other.SelectionColor(), QColor(1, 2, 3));
    bool seen = false;
    AnswerDialog(&other, QColor(4, 5, 6), &seen);
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(edit.text(), QString("040506"));
}

// ---- TPictureComboBox ----

namespace {

// One flat, opaque colour over 16 by 16 pixels, so that a picture can be recognised by counting
// exact matches, 256 at full size.
QImage Solid(const QColor &colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

using zvtest::CountPixels;

} // namespace

TEST(PictureComboBox, ItemsCarryCaptionAndImage)
{
    TPictureComboBox combo;
    combo.addItems({"CD-R(W) Disc|1", "Plain", "Harddisc|0", "Odd|x", "Two|Bars|1"});
    struct Case {
        int index;
        const char *caption;
        int image;
    };
    // The caption ends at the first bar, and what follows is used as the picture index only if it
    // is a number. No bar, as in "Plain", and no number, as in "Odd|x" or "Two|Bars|1", both give
    // index 0.
    const Case cases[] = {
        {0, "CD-R(W) Disc", 1}, {1, "Plain", 0}, {2, "Harddisc", 0}, {3, "Odd", 0}, {4, "Two", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(combo.ItemCaption(c.index).toStdString(), std::string(c.caption)) << c.index;
        EXPECT_EQ(combo.ItemImageIndex(c.index), c.image) << c.index;
    }
}

TEST(PictureComboBox, ShowsTheItemsImage)
{
    // Declared before the combo and so destroyed after it, because the combo works with a pointer
    // to this list.
    TImageList images(16, 16);
    images.Add(Solid(Qt::red));
    images.Add(Solid(Qt::blue));
    TPictureComboBox combo;
    combo.SetImageList(&images);
    combo.addItems({"CD-R(W) Disc|1", "Plain"});
    combo.resize(200, 24);
    combo.show();

    combo.setCurrentIndex(0);
    QImage shown = combo.grab().toImage();
    // More than 100 of the 256 picture pixels is enough to tell the pictures apart without
    // demanding that the style shows each pixel.
    EXPECT_GT(CountPixels(shown, Qt::blue), 100);
    EXPECT_EQ(CountPixels(shown, Qt::red), 0);

    // "Plain" names no picture and so falls back to index 0, the red one.
    combo.setCurrentIndex(1);
    shown = combo.grab().toImage();
    EXPECT_GT(CountPixels(shown, Qt::red), 100);
    EXPECT_EQ(CountPixels(shown, Qt::blue), 0);
}

TEST(PictureComboBox, DrawsAnItemOnItsBackground)
{
    TImageList images(16, 16);
    images.Add(Solid(Qt::red));
    images.Add(Solid(Qt::blue));
    TPictureComboBox combo;
    combo.addItems({"CD-R(W) Disc|1"});
    EXPECT_EQ(combo.BackgroundColour(), QColor(0, 128, 0));

    QImage canvas(120, 16, QImage::Format_ARGB32);
    // White marks pixels that nobody has painted, so a count of 0 after drawing shows that the
    // background covers the whole rectangle.
    canvas.fill(Qt::white);
    {
        // The painter has its own block so that it has finished with the image before the pixels
        // are read.
        QPainter painter(&canvas);
        combo.DrawItem(painter, canvas.rect(), 0);
    }
    // Without pictures only the background and the text.
    EXPECT_EQ(CountPixels(canvas, Qt::white), 0);
    EXPECT_EQ(CountPixels(canvas, Qt::blue), 0);

    combo.SetImageList(&images);
    combo.SetBackgroundColour(Qt::yellow);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        combo.DrawItem(painter, canvas.rect(), 0);
    }
    // The 16 pixel picture fills columns 0 to 15 flush with the left edge and unscaled. Column 17
    // is background again, and so is the far corner at 119, 15.
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(15, 15), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(17, 0), QColor(Qt::yellow));
    EXPECT_EQ(canvas.pixelColor(119, 15), QColor(Qt::yellow));

    // A shadow puts its own colour beside the caption.
    combo.SetShadow(true);
    combo.SetShadowColour(Qt::magenta);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        combo.DrawItem(painter, canvas.rect(), 0);
    }
    EXPECT_GT(CountPixels(canvas, Qt::magenta), 0);
}

TEST(PictureComboBox, TallPicturesSetTheItemHeight)
{
    TImageList tall(32, 32);
    TPictureComboBox combo;
    // The starting height is read from the combo and not written as a number; a null list must be
    // accepted and leave that height alone.
    const int before = combo.ItemHeight();
    combo.SetImageList(nullptr);
    EXPECT_EQ(combo.ItemHeight(), before);
    EXPECT_EQ(combo.ImageList(), nullptr);
    // No picture was added, so the 32 must come from the size the list was created with.
    combo.SetImageList(&tall);
    EXPECT_EQ(combo.ItemHeight(), 32);
    EXPECT_EQ(combo.ImageList(), &tall);
}
