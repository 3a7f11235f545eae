#include "controls/CLVHTMLColorEdit.h"
#include "controls/ImageList.h"
#include "controls/PictureComboBox.h"

#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <string>

#include <gtest/gtest.h>

namespace {

struct Rgb {
    int r, g, b;
};

Rgb Split(int value)
{
    return {value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF};
}

} // namespace

TEST(CLVHTMLColorEdit, StartsBlack)
{
    TCLVHTMLColorEdit edit;
    EXPECT_EQ(edit.text(), QString("000000"));
    EXPECT_EQ(edit.maxLength(), 6);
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
    EXPECT_EQ(TCLVHTMLColorEdit::HexPairToByte("2b"), 43);
    EXPECT_EQ(TCLVHTMLColorEdit::HexPairToByte("F0"), 240);
}

TEST(CLVHTMLColorEdit, ColourToText)
{
    TCLVHTMLColorEdit edit;
    auto *panel = new QFrame;
    edit.SetColorPanel(panel);
    edit.SetHTMLColor("0000FF");
    edit.SetRGBColor(QColor(Qt::red));
    EXPECT_EQ(edit.text(), QString("FF0000"));
    // The panel keeps the colour it had.
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0, 0, 255));
    edit.SetRGBColor(QColor(153, 102, 51));
    EXPECT_EQ(edit.text(), QString("996633"));
    edit.SetRGBColor(51 * 65536 + 102 * 256 + 153);
    EXPECT_EQ(edit.text(), QString("996633"));
    EXPECT_EQ(TCLVHTMLColorEdit::ColorToHTMLColor(QColor(10, 11, 255)), QString("0A0BFF"));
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
    QTest::keyClicks(&edit, "ff");
    EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(255, 0, 0));
    edit.SetHTMLColor("#00ff00");
    EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(0, 255, 0));

    TCLVHTMLColorEditEx ex;
    QPushButton button;
    ex.SetColorButton(&button);
    ex.SetHTMLColor("336699");
    EXPECT_EQ(button.property("SelectionColor").value<QColor>(), QColor(0x33, 0x66, 0x99));
    ex.setCursorPosition(6);
    QTest::keyClick(&ex, Qt::Key_Backspace);
    EXPECT_EQ(ex.text(), QString("336690"));
    EXPECT_EQ(button.property("SelectionColor").value<QColor>(), QColor(0x33, 0x66, 0x90));
}

// ---- TPictureComboBox ----

namespace {

QImage Solid(const QColor &colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

int CountPixels(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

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
    EXPECT_GT(CountPixels(shown, Qt::blue), 100);
    EXPECT_EQ(CountPixels(shown, Qt::red), 0);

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
    canvas.fill(Qt::white);
    {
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
    const int before = combo.ItemHeight();
    combo.SetImageList(nullptr);
    EXPECT_EQ(combo.ItemHeight(), before);
    EXPECT_EQ(combo.ImageList(), nullptr);
    combo.SetImageList(&tall);
    EXPECT_EQ(combo.ItemHeight(), 32);
    EXPECT_EQ(combo.ImageList(), &tall);
}
