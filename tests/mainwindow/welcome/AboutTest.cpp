// The about box: the zoom blur as a pure function (its parameters, where it
// samples, its first frames), and the box over the splash strip.
#include "WelcomeTestSupport.h"

#include "mainwindow/core/AboutZoomBlur.h"
#include "mainwindow/gui/AboutForm.h"
#include "mainwindow/gui/ActionDataModule.h"
#include "mainwindow/gui/SplashForm.h"
#include "mainwindow/gui/ToolFactory.h"

#include "foundation/gui/StartupManager.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace AboutZoomBlur;

namespace {

// A picture whose every pixel differs from its neighbours.
std::vector<quint32> patterned()
{
    // Each pixel is one word with red, green and blue in its low three bytes. At x 1, y 2 that
    // gives red 7, green 26 and blue 3, so 0x071A03. The top byte stays zero.
    std::vector<quint32> pixels(PixelCount);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            pixels[std::size_t(y * Width + x)] =
                quint32((x * 7 % 256) << 16 | (y * 13 % 256) << 8 | (x + y) % 256);
    return pixels;
}

// The mask drops the bytes above the one shifted down, so 0x071A03 with a shift of 8 gives 0x1A,
// which is 26.
int channel(quint32 pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

} // namespace

TEST(AboutZoomBlur, ParametersAtTheStart)
{
    // Tick 0 pins the phase of the motion: any change to the formulas that shifts where they start
    // shows here first. 200 is the middle of the 400 pixel wide strip.
    const TParams p = ParamsAt(0);
    EXPECT_EQ(p.CentreX, 200);
    EXPECT_EQ(p.CentreY, 106);
    EXPECT_EQ(p.Alpha, 243);
    EXPECT_EQ(p.Shrink, 3000);
}

// The centre wanders within 20-380 and 5-107; the frames of the ticks that push the
// samples furthest out (extreme centre, weakest shrink) read only pixels of the strip.
TEST(AboutZoomBlur, TenThousandTicksSampleOnlyInsideTheStrip)
{
    // Six slots for the lowest and highest centre x, centre y and shrink. All begin at tick 0, so
    // the first comparisons already have a valid tick to look up.
    std::vector<int> extremes(6, 0);
    // Stores the tick and not the value, since drawing a frame later needs the whole parameter set
    // of that tick. The comparisons are strict, so on a tie the earliest tick stays.
    auto keep = [&extremes](int slot, int tick, bool better) {
        if (better)
            extremes[std::size_t(slot)] = tick;
    };
    // Every tick has its parameters checked, but only a chosen few are drawn, because a frame goes
    // through the whole picture.
    for (int t = 0; t < 10000; ++t) {
        const TParams p = ParamsAt(t);
        ASSERT_GE(p.CentreX, 20) << t;
        ASSERT_LE(p.CentreX, 380) << t;
        ASSERT_GE(p.CentreY, 5) << t;
        ASSERT_LE(p.CentreY, 107) << t;
        ASSERT_GT(p.Shrink, 0) << t;
        keep(0, t, p.CentreX < ParamsAt(extremes[0]).CentreX);
        keep(1, t, p.CentreX > ParamsAt(extremes[1]).CentreX);
        keep(2, t, p.CentreY < ParamsAt(extremes[2]).CentreY);
        keep(3, t, p.CentreY > ParamsAt(extremes[3]).CentreY);
        keep(4, t, p.Shrink < ParamsAt(extremes[4]).Shrink);
        keep(5, t, p.Shrink > ParamsAt(extremes[5]).Shrink);
    }
    // Twenty evenly spaced ticks, 0 to 9500, join the six extremes, so 26 frames are drawn. A tick
    // that occurs twice does no harm.
    std::vector<int> ticks = extremes;
    for (int t = 0; t < 10000; t += 500)
        ticks.push_back(t);
    // Each frame is blurred in place on top of the one before. That is fine here, as only the
    // coordinates in the reach are checked and never the colours.
    std::vector<quint32> work = patterned();
    TReach all;
    for (int t : ticks) {
        // A new reach for each frame lets a failure name its own tick, while the outer one gathers
        // the horizontal spread over all frames.
        TReach reach;
        Frame(work.data(), ParamsAt(t), &reach);
        EXPECT_GE(reach.MinX, 0) << t;
        EXPECT_GE(reach.MinY, 0) << t;
        EXPECT_LE(reach.MaxX, Width - 1) << t;
        EXPECT_LE(reach.MaxY, Height - 1) << t;
        all.MinX = std::min(all.MinX, reach.MinX);
        all.MaxX = std::max(all.MaxX, reach.MaxX);
    }
    // The blur spreads across the whole strip.
    EXPECT_LE(all.MinX, 5);
    EXPECT_GE(all.MaxX, Width - 5);
}

TEST(AboutZoomBlur, TheFirstTickIsBlackThenThePictureMoves)
{
    const std::vector<quint32> source = patterned();
    TAnimation animation(source);
    // The fill is not black, so the check below passes only if the first tick has really written
    // every pixel.
    std::vector<quint32> frame(PixelCount, 0xABCDEFu);
    animation.Tick(frame.data());
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](quint32 p) { return p == 0; }));

    // Tick returns the parameters it has just used, which is how the test learns where this
    // frame's centre lies.
    const TParams second = animation.Tick(frame.data());
    EXPECT_EQ(animation.TickCount(), 2);
    EXPECT_NE(frame, source);
    // The centre pixel is written first, from itself alone: the sample weighs it
    // (65535 * 65535 / 65536) / 65536, then it is blended with its old value.
    const quint32 before = source[std::size_t(second.CentreY * Width + second.CentreX)];
    const quint32 after = frame[std::size_t(second.CentreY * Width + second.CentreX)];
    for (int shift : {0, 8, 16}) {
        const int old = channel(before, shift);
        const int sampled = int(qint64(65534) * old / 65536);
        // Each product is divided and truncated on its own, so the terms must not be merged. For
        // an old value of 200 and an alpha of 243: the sample is 199, the parts are 200 * 12 / 256
        // = 9 and 199 * 243 / 256 = 188, and the result is 197.
        EXPECT_EQ(channel(after, shift), old * (255 - second.Alpha) / 256 + sampled * second.Alpha / 256)
            << shift;
    }
    // A later tick starts from the picture again, not from the blurred frame.
    std::vector<quint32> again(PixelCount);
    // The two buffers began with different contents, yet two ticks over the same picture must give
    // the same frame.
    TAnimation fresh(source);
    fresh.Tick(again.data());
    fresh.Tick(again.data());
    EXPECT_EQ(again, frame);
}

TEST(AboutZoomBlur, AWrongSizedPictureIsRefused)
{
    // One pixel short is enough: the size must match exactly, and the constructor throws before
    // there is an object to tick.
    EXPECT_THROW(TAnimation(std::vector<quint32>(PixelCount - 1)), std::invalid_argument);
}

class AboutFormTest : public welcometest::WelcomeTest {
protected:
    void SetUp() override
    {
        WelcomeTest::SetUp();
        // Four parts on purpose: the caption is expected to show the first three, the system
        // information all four.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.7.7.0"));
    }
    void TearDown() override
    {
        // The version and the tool factory outlive a single test, so both are put back before the
        // base fixture takes down its own part.
        QCoreApplication::setApplicationVersion(QString());
        ToolFactory().Reset();
        WelcomeTest::TearDown();
    }
};

TEST_F(AboutFormTest, AnimatesTheStripTheSplashWrote)
{
    ASSERT_TRUE(TSplashForm::WriteStrip(TSplashForm::SplashPicture(), TSplashForm::StripFile()));
    TAboutForm about(nullptr, 32);
    // With the timer stopped only the test's own calls advance the animation, so the tick count
    // and the frame are predictable.
    about.Timer1->stop();
    ASSERT_TRUE(about.Animate());
    EXPECT_TRUE(about.EmbeddedWB->toPlainText().contains(QStringLiteral("Music library manager")));

    about.Tick();
    EXPECT_EQ(about.TickCount(), 1);
    EXPECT_EQ(about.CurrentParams().CentreX, 200);
    const QImage black = about.Surface();
    // On a strip of 400 by 112 these steps end exactly on the last row, 111, and the last column,
    // 399, so the edges are sampled too.
    for (int y = 0; y < Height; y += 37)
        for (int x = 0; x < Width; x += 57)
            EXPECT_EQ(black.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
    about.Tick();
    // Images of different formats compare as unequal, so the strip is converted first; otherwise
    // the last check could pass without any blur.
    const QImage strip = QImage(TSplashForm::StripFile()).convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(about.Surface().pixel(200, 20), qRgb(0, 0, 0));
    EXPECT_NE(about.Surface(), strip);
}

TEST_F(AboutFormTest, AtEightBitsNothingAnimates)
{
    // Not even the strip is needed then.
    QFile::remove(TSplashForm::StripFile());
    TAboutForm about(nullptr, 8);
    EXPECT_FALSE(about.Animate());
    EXPECT_FALSE(about.Timer1->isActive());
    // A direct call must be ignored as well, not just the timer left idle.
    about.Tick();
    EXPECT_EQ(about.TickCount(), 0);
}

TEST_F(AboutFormTest, AMissingStripKeepsTheBoxClosedWithAMessage)
{
    QFile::remove(TSplashForm::StripFile());
    EXPECT_THROW(TAboutForm(nullptr, 32), std::runtime_error);
    // The constructor throws, while the function that creates the box turns the same failure into
    // a null pointer and a message.
    EXPECT_EQ(CreateAboutBox(nullptr), nullptr);
    // One message in all: the bare constructor above shows none. The assertion also guards the
    // index below.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("spl.dat"))) << Messages[0].toStdString();
}

TEST_F(AboutFormTest, SystemInfoAndTheCaptionShowTheVersion)
{
    ASSERT_TRUE(TSplashForm::WriteStrip(TSplashForm::SplashPicture(), TSplashForm::StripFile()));
    TAboutForm about(nullptr, 32);
    about.Timer1->stop();
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Zelvar 2 - 1.7.7"));
    EXPECT_EQ(about.Button1->text(), QStringLiteral("System Info"));
    QTest::mouseClick(about.Button1, Qt::LeftButton);
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Zelvar 2 version: 1.7.7.0")});
    QTest::mouseClick(about.OKButton, Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

// The command's about box is this one, shown modally until OK.
TEST_F(AboutFormTest, TheAboutCommandShowsTheBox)
{
    ASSERT_TRUE(TSplashForm::WriteStrip(TSplashForm::SplashPicture(), TSplashForm::StripFile()));
    TActionDataModule module(&Main);
    bool shown = false;
    // Queued before the command is triggered, because the trigger blocks in the modal loop. The
    // timer fires inside that loop and its click on OK is what lets the trigger return.
    QTimer::singleShot(0, [&shown] {
        // The cast gives null if some other widget is modal, and then the flag stays false.
        auto *about = qobject_cast<TAboutForm *>(QApplication::activeModalWidget());
        shown = about && about->Animate();
        if (about)
            about->OKButton->click();
    });
    module.actAbout->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}
