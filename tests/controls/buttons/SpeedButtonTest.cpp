/*
 * Drives speed buttons and bit buttons with simulated mouse events and checks their state, signals
 * and drawn pixels. The first part covers grouping, where pressing one button releases others with
 * the same parent and group index, and the link to a QAction. The rest checks the glyph colour
 * helpers by themselves and then uses them, or literal colours, to work out the pixel expected
 * from a grabbed button. Pixel positions follow from the glyph size of 16 and the offsets of each
 * look, so changing a layout moves them.
 */
#include "controls/CLVSpeedButton.h"
#include "controls/ImageList.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/GuiHelpers.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

void ClickButton(TCLVSpeedButton *button)
{
    // The point (5, 5) lies well inside the button, so press and release both land on it.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

// Three buttons of one group under a shared parent. The parent owns them, so the plain pointers
// must not be deleted, and it has to stay declared first because the other members are initialised
// with it.
struct Group {
    std::unique_ptr<QWidget> parent = std::make_unique<QWidget>();
    TCLVSpeedButton *a = new TCLVSpeedButton(parent.get());
    TCLVSpeedButton *b = new TCLVSpeedButton(parent.get());
    TCLVSpeedButton *c = new TCLVSpeedButton(parent.get());

    Group(int groupIndex, bool allowAllUp)
    {
        int x = 0;
        for (auto *button : {a, b, c}) {
            button->move(x, 0);
            x += 30;
            button->SetGroupIndex(groupIndex);
        }
        // Set after all three have joined the group, so that the setting given to one button
        // reaches the other two.
        a->SetAllowAllUp(allowAllUp);
        parent->resize(120, 30);
        parent->show();
    }
};

} // namespace

TEST(SpeedButtonTest, UngroupedButtonNeverStaysDown)
{
    QWidget parent;
    auto *button = new TCLVSpeedButton(&parent);
    parent.show();
    QSignalSpy clicks(button, &TCLVSpeedButton::clicked);

    // Outside a group there is no lasting down state, so the call has no effect.
    button->SetDown(true);
    EXPECT_FALSE(button->Down());

    ClickButton(button);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(button->Down());
    EXPECT_EQ(button->State(), TCLVSpeedButton::bsUp);
}

TEST(SpeedButtonTest, PressingOneButtonReleasesTheOthersOfItsGroup)
{
    Group g(1, false);
    ClickButton(g.a);
    EXPECT_TRUE(g.a->Down());

    ClickButton(g.b);
    EXPECT_TRUE(g.b->Down());
    EXPECT_FALSE(g.a->Down());
    EXPECT_FALSE(g.c->Down());

    // Setting the state from code releases the others just as a click does.
    g.c->SetDown(true);
    EXPECT_TRUE(g.c->Down());
    EXPECT_FALSE(g.b->Down());
}

TEST(SpeedButtonTest, DownButtonStaysDownUnlessAllUpIsAllowed)
{
    struct Case {
        bool allowAllUp;
        bool downAfterSecondClick;
    };
    // The second click on a button that is down releases it if the group may be all up and
    // otherwise leaves it down; both clicks are reported in either case.
    for (const Case &c : {Case{false, true}, Case{true, false}}) {
        Group g(3, c.allowAllUp);
        QSignalSpy clicks(g.a, &TCLVSpeedButton::clicked);
        ClickButton(g.a);
        ClickButton(g.a);
        EXPECT_EQ(g.a->Down(), c.downAfterSecondClick) << "AllowAllUp " << c.allowAllUp;
        EXPECT_EQ(clicks.count(), 2);
        // Code is held to the same rule as the mouse: without AllowAllUp the call does not release
        // the button.
        g.a->SetDown(false);
        EXPECT_EQ(g.a->Down(), c.downAfterSecondClick);
    }
}

TEST(SpeedButtonTest, GroupMembersTakeAllowAllUpOfThePressedButton)
{
    Group g(2, false);
    g.b->SetAllowAllUp(true);
    // b announced its setting to the group.
    EXPECT_TRUE(g.a->AllowAllUp());
    EXPECT_TRUE(g.c->AllowAllUp());

    // The first click presses c and the second releases it, which works because c took over the
    // setting made on b.
    ClickButton(g.c);
    ClickButton(g.c);
    EXPECT_FALSE(g.c->Down());
}

TEST(SpeedButtonTest, OtherGroupsAndOtherParentsAreLeftAlone)
{
    Group g(1, false);
    // Now a and c share a parent but not an index, while foreign shares the index of a but not its
    // parent. Belonging together takes both, so clicking a must leave the other two down.
    g.c->SetGroupIndex(2);
    auto other = std::make_unique<QWidget>();
    auto *foreign = new TCLVSpeedButton(other.get());
    foreign->SetGroupIndex(1);
    foreign->SetDown(true);

    g.c->SetDown(true);
    ClickButton(g.a);
    EXPECT_TRUE(g.a->Down());
    EXPECT_TRUE(g.c->Down());
    EXPECT_TRUE(foreign->Down());
}

TEST(SpeedButtonTest, ReleasingOutsideDoesNotClick)
{
    Group g(1, false);
    QSignalSpy clicks(g.a, &TCLVSpeedButton::clicked);
    QTest::mousePress(g.a, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(g.a->State(), TCLVSpeedButton::bsDown);
    // The event names no button as its cause but lists the left one as held, which makes it a
    // drag. The point (60, 60) is outside the button, so the state goes back to up before the
    // release.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), g.a->mapToGlobal(QPointF(60, 60)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.a, &move);
    EXPECT_EQ(g.a->State(), TCLVSpeedButton::bsUp);
    QTest::mouseRelease(g.a, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(g.a->Down());
}

TEST(SpeedButtonTest, DoubleClickOnDownButtonIsADoubleClick)
{
    Group g(1, false);
    // The button is put down first, and the spy is attached after that, so this click is not part
    // of the count.
    ClickButton(g.a);
    QSignalSpy doubles(g.a, &TCLVSpeedButton::doubleClicked);
    QTest::mouseDClick(g.a, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_TRUE(g.a->Down());
}

TEST(SpeedButtonTest, ActionSuppliesCaptionAndGlyphIndexAndIsTriggered)
{
    QWidget parent;
    auto *button = new TCLVSpeedButton(&parent);
    // Declared after the parent, the action is destroyed first, so the button outlives it at the
    // end of the test.
    QAction action(QStringLiteral("Play"));
    action.setProperty("ImageIndex", 3);
    button->SetAction(&action);
    parent.show();
    QSignalSpy triggered(&action, &QAction::triggered);
    EXPECT_EQ(button->Caption(), QStringLiteral("Play"));
    // The button follows the action's enabled state in both directions; it must be enabled again
    // before the click can trigger anything.
    action.setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    action.setEnabled(true);
    ClickButton(button);
    EXPECT_EQ(triggered.count(), 1);
}

// --- glyph effects -------------------------------------------------------------------------

namespace {

// A 4 x 4 glyph: transparent frame (the key after laying it on a background)
// around a 2 x 2 block of the colour.
QImage BlockGlyph(const QColor &colour)
{
    QImage glyph(4, 4, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            glyph.setPixelColor(x, y, colour);
    return glyph;
}

} // namespace

TEST(GlyphEffectsTest, KeyColourBecomesTransparentAndOtherPixelsChange)
{
    // For this red the grey is a third of 200, rounded down to 66, plus the offset of 30, giving
    // 96. A grey of 250 plus 100 would be 350 and stops at 240. A dimming level of 250 counts as
    // 100, which yields white.
    const QColor red(200, 0, 0);
    struct Case {
        const char *name;
        QImage image;
        QColor expected;
    } cases[] = {
        {"dimmed 30", DimmedGlyph(BlockGlyph(red), QColor(212, 208, 200), 30), LightenColor(red, 30)},
        {"dimmed above 100 is 100", DimmedGlyph(BlockGlyph(red), Qt::gray, 250), QColor(255, 255, 255)},
        {"grey with offset 30", GreyGlyph(BlockGlyph(red), 30), QColor(96, 96, 96)},
        {"grey capped at 240", GreyGlyph(BlockGlyph(QColor(250, 250, 250)), 100), QColor(240, 240, 240)},
        {"shadow", ShadowGlyph(BlockGlyph(red), QColor(192, 192, 192)), QColor(192, 192, 192)},
    };
    for (const Case &c : cases) {
        // The pixel at the bottom left, (0, 3), is the key position. The opposite corner has the
        // same colour and must turn transparent with it.
        EXPECT_EQ(qAlpha(c.image.pixel(0, 3)), 0) << c.name;
        EXPECT_EQ(qAlpha(c.image.pixel(0, 0)), 0) << c.name;
        EXPECT_EQ(c.image.pixelColor(1, 1), c.expected) << c.name;
        EXPECT_EQ(c.image.pixelColor(2, 2), c.expected) << c.name;
    }
}

TEST(GlyphEffectsTest, DarkenColourKeepsChannelsInRange)
{
    // Green drops by 22 where red and blue drop by 24. The next two lines test the ends of the
    // range: results below 0 stop at 0, and a negative amount lightens but stops at 255.
    EXPECT_EQ(DarkenColor(QColor(100, 100, 100), 24), QColor(76, 78, 76));
    EXPECT_EQ(DarkenColor(QColor(10, 0, 5), 40), QColor(0, 0, 0));
    EXPECT_EQ(DarkenColor(QColor(255, 254, 255), -10), QColor(255, 255, 255));
}

// --- drawing ---------------------------------------------------------------------------------

namespace {

// Compares exactly and stops at the first match; an image without pixels gives false.
bool ContainsColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace

TEST(SpeedButtonTest, FlatLookDrawsDimmedGlyphAtItsPlaceAndNoGlyphForIndexMinusOne)
{
    // Declared before the parent, the list is still alive when the button that refers to it is
    // destroyed.
    TImageList images(16, 16);
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(QColor(0, 0, 255));
    glyph.setPixelColor(0, 15, Qt::white); // the key pixel
    images.Add(glyph);

    QWidget parent;
    auto *button = new TCLVSpeedButton(&parent);
    // Fixes the look, so the expected pixels do not depend on the platform's theme.
    button->SetUsesThemes(false);
    button->SetCaption(QStringLiteral("Go"));
    button->SetImageList(&images);
    button->resize(60, 22);
    parent.show();

    const QColor dimmedBlue = SpeedButtonLightenColor(QColor(0, 0, 255), 30);
    // Index -1 is tried first: with the dimmed blue absent from the entire button, finding it
    // later proves that it comes from the glyph.
    button->SetImageIndex(-1);
    EXPECT_FALSE(ContainsColour(button->grab().toImage(), dimmedBlue));

    button->SetImageIndex(0);
    const QImage shown = button->grab().toImage();
    // Not hot: the dimmed glyph at (4, 3).
    EXPECT_EQ(shown.pixelColor(4 + 8, 3 + 8), dimmedBlue);
    EXPECT_NE(shown.pixelColor(4 + 8, 3 + 8), QColor(0, 0, 255));

    button->setEnabled(false);
    const QImage disabled = button->grab().toImage();
    EXPECT_EQ(disabled.pixelColor(4 + 8, 3 + 8), SpeedButtonGreyOfColor(QColor(0, 0, 255), 30));
}

TEST(SpeedButtonTest, FlatLookWithoutCaptionPaintsNoFaceWhenUp)
{
    QWidget parent;
    // The parent paints a distinctive background, which shows through wherever the button draws
    // nothing.
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(1, 2, 3));
    parent.setPalette(pal);
    auto *button = new TCLVSpeedButton(&parent);
    button->SetUsesThemes(false);
    parent.resize(40, 40);
    parent.show();
    const QImage shown = parent.grab().toImage();
    // The button sits at the parent's origin, so (10, 10) lies inside it.
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(1, 2, 3));

    button->SetCaption(QStringLiteral("x"));
    const QImage withCaption = parent.grab().toImage();
    // With a caption the face is painted, lightened by 24. The point is close to the left edge, to
    // stay clear of the text.
    EXPECT_EQ(withCaption.pixelColor(2, 10), SpeedButtonLightenColor(button->ButtonColor(), 24));
}

TEST(BitBtnTest, CheckedActionGivesTheDefaultedLook)
{
    QWidget parent;
    auto *button = new TCLVBitBtn(&parent);
    parent.show();
    QAction action(QStringLiteral("&Lock"));
    action.setCheckable(true);
    button->SetAction(&action);
    EXPECT_EQ(button->text(), QStringLiteral("&Lock"));
    EXPECT_FALSE(button->DefaultedLook());
    action.setChecked(true);
    EXPECT_TRUE(button->DefaultedLook());
    // A checked action or the default flag is enough by itself: after unchecking, the flag alone
    // keeps the look.
    button->setDefault(true);
    action.setChecked(false);
    EXPECT_TRUE(button->DefaultedLook());
}

TEST(BitBtnTest, ClickTriggersActionAndStoredPropertiesKeepTheirValues)
{
    QWidget parent;
    auto *button = new TCLVBitBtn(&parent);
    button->resize(80, 24);
    parent.show();
    QAction action(QStringLiteral("Apply"));
    button->SetAction(&action);
    QSignalSpy triggered(&action, &QAction::triggered);
    // Without a position QTest clicks the centre of the widget.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);

    EXPECT_EQ(button->Layout(), TCLVBitBtn::blGlyphLeft);
    EXPECT_EQ(button->Margin(), -1);
    EXPECT_EQ(button->Spacing(), 4);
    button->SetLayout(TCLVBitBtn::blGlyphTop);
    EXPECT_EQ(button->Layout(), TCLVBitBtn::blGlyphTop);
}

TEST(BitBtnTest, ColdGlyphIsLightened)
{
    TImageList images(16, 16);
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(QColor(0, 128, 0));
    images.Add(glyph);
    QWidget parent;
    auto *button = new TCLVBitBtn(&parent);
    button->SetImageList(&images);
    button->SetImageIndex(0);
    button->setText(QStringLiteral("Save"));
    button->resize(90, 24);
    parent.show();

    // The glyph is inset from the left by as much as it is from the top: (24 - 16) / 2 = 4, and 8
    // more reaches its middle at 12.
    const int x = (24 - 16) / 2 + 8;
    const int y = (24 - 16) / 2 + 8;
    // Bit buttons lighten by 40 with their own rounding, whereas the flat speed button above uses
    // 30 and another helper; the two are not interchangeable here.
    EXPECT_EQ(button->grab().toImage().pixelColor(x, y), LightenColorNearest(QColor(0, 128, 0), 40));
}

namespace {

// The parent owns the list and deletes it, so callers just pass the pointer on.
TImageList *BlueGlyphList(QObject *parent)
{
    auto *images = new TImageList(16, 16, parent);
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(QColor(0, 0, 255));
    glyph.setPixelColor(0, 15, Qt::white); // the key pixel
    images->Add(glyph);
    return images;
}

// Sends the enter event straight to the widget, so the real mouse pointer plays no part. The
// widget stays hot until it gets a leave event or changes that state itself.
void Hover(QWidget *widget)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(widget, &enter);
}

} // namespace

TEST(SpeedButtonTest, HotFlatButtonDrawsShadowThenGlyphRaised)
{
    QWidget parent;
    auto *button = new TCLVSpeedButton(&parent);
    button->SetUsesThemes(false);
    button->SetImageList(BlueGlyphList(&parent));
    button->SetImageIndex(0);
    button->resize(40, 24);
    parent.show();
    Hover(button);
    ASSERT_TRUE(button->Hot());

    const QImage shown = button->grab().toImage();
    // When hot the glyph moves from (4, 3) to (3, 2), one pixel up and to the left.
    EXPECT_EQ(shown.pixelColor(3 + 8, 2 + 8), QColor(0, 0, 255));
    const QColor highlight = button->palette().color(QPalette::Highlight);
    // The shadow starts at (5, 4), so its last pixel is (20, 19). The glyph ends at (18, 17),
    // which leaves the shadow uncovered there.
    EXPECT_EQ(shown.pixelColor(5 + 15, 4 + 15),
              DarkenColor(SpeedButtonLightenColor(highlight, 68), 50));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->Hot());
}

TEST(SpeedButtonTest, ThemedGlyphIsCentredDimmedWhenColdAndShiftedWhenPressed)
{
    QWidget parent;
    auto *button = new TCLVSpeedButton(&parent);
    button->SetUsesThemes(true);
    button->SetImageList(BlueGlyphList(&parent));
    button->SetImageIndex(0);
    parent.show();
    // The button keeps its default size of 22, so the glyph starts at (22 - 16) / 2 = 3 in both
    // directions.
    const int a = (22 - 16) / 2;
    EXPECT_EQ(button->grab().toImage().pixelColor(a + 8, a + 8),
              SpeedButtonLightenColor(QColor(0, 0, 255), button->DimLevel()));

    Hover(button);
    // The glyph's first corner pixel is read here, as a shift by one pixel shows at the corner but
    // not in the plain blue middle.
    EXPECT_EQ(button->grab().toImage().pixelColor(a, a), QColor(0, 0, 255));
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    const QImage pressed = button->grab().toImage();
    EXPECT_EQ(pressed.pixelColor(a + 1, a + 1), QColor(0, 0, 255));
    // Pressed, the glyph starts at (4, 4), so (3, 3) is no longer covered by it.
    EXPECT_NE(pressed.pixelColor(a, a), QColor(0, 0, 255));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

TEST(BitBtnTest, GlyphIsGreyWhenDisabledAndPlainWhenHot)
{
    QWidget parent;
    auto *button = new TCLVBitBtn(&parent);
    button->SetImageList(BlueGlyphList(&parent));
    button->SetImageIndex(0);
    button->setText(QStringLiteral("Save"));
    button->resize(90, 24);
    parent.show();
    const int x = (24 - 16) / 2 + 8;
    const int y = (24 - 16) / 2 + 8;

    Hover(button);
    EXPECT_EQ(button->grab().toImage().pixelColor(x, y), QColor(0, 0, 255));
    // No leave event is sent, so the grey must appear although the pointer was last seen over the
    // button.
    button->setEnabled(false);
    EXPECT_EQ(button->grab().toImage().pixelColor(x, y), GreyOfColor(QColor(0, 0, 255), 40));
}

TEST(SpeedButtonTest, TranslationSetsTheCaptionUnlessAnActionOwnsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TTranslationManager manager;
    TFormItem form;
    form.FormName = QStringLiteral("ButtonForm");
    // Both buttons get an entry in the language file, so a caption left untranslated is due to the
    // action and not to a missing text.
    for (const char *name : {"PlayButton", "StopButton"}) {
        TControlItem control;
        control.ControlName = QString::fromLatin1(name);
        control.ControlType = TDefinedType::dtSpeedButton;
        control.Caption = QStringLiteral("translated");
        form.ControlsCollection.push_back(control);
    }
    manager.FormsCollection.push_back(form);
    const QString path = dir.filePath(QStringLiteral("buttons.etf"));
    // The engine reads its language from a file, so the collection is written to the temporary
    // directory first and loaded from there.
    manager.SaveToFile(path);

    QWidget window;
    // The object names of the window and its buttons must equal FormName and ControlName above, as
    // they link the controls to their entries.
    window.setObjectName(QStringLiteral("ButtonForm"));
    auto *play = new TCLVSpeedButton(&window);
    play->setObjectName(QStringLiteral("PlayButton"));
    play->SetCaption(QStringLiteral("Play"));
    auto *stop = new TCLVSpeedButton(&window);
    stop->setObjectName(QStringLiteral("StopButton"));
    QAction action(QStringLiteral("Stop"));
    // From here the caption belongs to the action, and the translation of the form must not
    // overwrite it.
    stop->SetAction(&action);

    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(path);
    FormTranslation::TranslateForm(*engine, &window);
    EXPECT_EQ(play->Caption(), QStringLiteral("translated"));
    EXPECT_EQ(stop->Caption(), QStringLiteral("Stop"));
}
