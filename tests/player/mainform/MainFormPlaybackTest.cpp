#include "MainFormSupport.h"

#include "platform/audio/AudioEngine.h"
#include "player/core/FMODClass.h"

#include "foundation/core/TranslationEngine.h"

#include "AudioFixtures.h"
#include "player/SilentMpeg.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The window's buttons on the real engine, playing into the null output.
class MainFormPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = TTranslationEngine::Create();
        m_engine->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
        m_wav = m_world.File(QStringLiteral("three.wav"));
        ASSERT_TRUE(
            mvtest::writeBytes(m_wav.toStdString(), mvtest::wavBytes(mvtest::clickTrack(120.0, 3.0))));
    }
    void TearDown() override { m_engine->LoadLanguageFile(QString()); }

    static bool waitFor(const std::function<bool()> &condition, int ms = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < ms)
            QTest::qWait(20);
        return condition();
    }

    mainformtest::SkinnedWorld m_world;
    std::shared_ptr<TTranslationEngine> m_engine;
    QString m_wav;
};

TEST_F(MainFormPlaybackTest, PlayPauseAndStopDriveTheEngine)
{
    TOrsenMainForm form;
    form.show();
    TOrsenDataModule *module = form.DataModule();
    ASSERT_NE(module->ActivePlaylist(), nullptr);
    module->Play(m_wav, 0);
    TFMODClass *engine = module->Player();
    ASSERT_TRUE(waitFor([&] { return engine->GetState() == TPlayerBaseClass::psPlaying; }));
    EXPECT_TRUE(waitFor(
        [&] { return form.CommandLabel->text() == m_engine->GetText(QStringLiteral("PlayerCmd"), 2); }));

    QTest::mouseClick(form.PauseDIBButton, Qt::LeftButton);
    EXPECT_EQ(engine->GetState(), TPlayerBaseClass::psPaused);
    // Play on the paused file resumes it.
    QTest::mouseClick(form.PlayDIBButton, Qt::LeftButton);
    EXPECT_EQ(engine->GetState(), TPlayerBaseClass::psPlaying);
    EXPECT_EQ(module->PlayingFile(), m_wav);

    QTest::mouseClick(form.StopDIBButton, Qt::LeftButton);
    EXPECT_EQ(engine->GetState(), TPlayerBaseClass::psStopped);
    EXPECT_EQ(form.PositionDIBSlider->Position(), 0);
    EXPECT_TRUE(waitFor(
        [&] { return form.CommandLabel->text() == m_engine->GetText(QStringLiteral("PlayerCmd"), 4); }));
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}

// A track of an hour shows its times in three parts, and the window shows them whole in every
// mode of the time label, whatever room the skin gave it for minutes and seconds.
TEST_F(MainFormPlaybackTest, AnHoursTimesAreShownWhole)
{
    const QString hour = m_world.File(QStringLiteral("hour.mp3"));
    QFile file(hour);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.write(silentmpeg::mpeg2Seconds(3600)) > 0);
    file.close();
    TOrsenMainForm form;
    form.show();
    const QFont skinFont = form.PlayerTimeLabel->font();
    TOrsenDataModule *module = form.DataModule();
    module->Play(hour, 3600);
    ASSERT_EQ(module->Player()->GetState(), TPlayerBaseClass::psPlaying);
    for (int click = 0; click < 3; ++click) {
        SCOPED_TRACE(click);
        module->PositionTick();
        const QString text = form.PlayerTimeLabel->text();
        EXPECT_TRUE(text.contains(QStringLiteral("01:00:00")) || text.contains(QStringLiteral(":00:0")))
            << text.toStdString();
        const int room = form.PlayerTimeLabel->contentsRect().width();
        EXPECT_LE(QFontMetrics(form.PlayerTimeLabel->font()).horizontalAdvance(text), room)
            << "\"" << text.toStdString() << "\" is cut to " << room << " pixels";
        QTest::mouseClick(form.PlayerTimeLabel, Qt::LeftButton);
    }
    // A track of minutes has the skin's own size back.
    module->Play(m_wav, 3);
    module->PositionTick();
    EXPECT_EQ(form.PlayerTimeLabel->font(), skinFont);
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}

// The slider shows what plays: the volume put there while playing, paused or stopped is the one
// the next track, the resume and the next start play at, and the slider stays where it was put.
TEST_F(MainFormPlaybackTest, TheSlidersVolumeIsTheOneEveryChangeOfTrackPlaysAt)
{
    TOrsenMainForm form;
    form.show();
    TOrsenDataModule *module = form.DataModule();
    TFMODClass *engine = module->Player();
    const QString second = m_world.File(QStringLiteral("second.wav"));
    ASSERT_TRUE(mvtest::writeBytes(second.toStdString(), mvtest::wavBytes(mvtest::clickTrack(100.0, 3.0))));
    const auto playing = [&] {
        return waitFor(
            [&] { return engine->GetState() == TPlayerBaseClass::psPlaying && engine->IsPlaying(); });
    };
    const auto heardAt = [&] { return TAudioEngine::instance().volume(engine->Channel()); };
    module->Play(m_wav, 0);
    ASSERT_TRUE(playing());

    form.VolDIBSlider->SetPosition(117);
    module->Play(second, 0);
    ASSERT_TRUE(playing());
    EXPECT_EQ(heardAt(), 117);

    QTest::mouseClick(form.PauseDIBButton, Qt::LeftButton);
    form.VolDIBSlider->SetPosition(60);
    QTest::mouseClick(form.PlayDIBButton, Qt::LeftButton);
    ASSERT_TRUE(playing());
    EXPECT_EQ(heardAt(), 60);

    QTest::mouseClick(form.StopDIBButton, Qt::LeftButton);
    form.VolDIBSlider->SetPosition(200);
    module->Play(m_wav, 0);
    ASSERT_TRUE(playing());
    EXPECT_EQ(heardAt(), 200);
    EXPECT_EQ(form.VolDIBSlider->Position(), 200);
    EXPECT_EQ(engine->GetVolume(), 200);
}

TEST_F(MainFormPlaybackTest, MuteRemembersTheVolumeAndTheSliderEndsIt)
{
    TOrsenMainForm form;
    form.show();
    TFMODClass *engine = form.DataModule()->Player();
    form.VolDIBSlider->SetPosition(200);
    EXPECT_EQ(engine->GetVolume(), 200);
    QTest::mouseClick(form.MuteDIBButton, Qt::LeftButton);
    EXPECT_TRUE(form.actMute->isChecked());
    EXPECT_TRUE(form.MuteDIBButton->Down());
    EXPECT_EQ(engine->GetVolume(), 0);
    // A volume change ends muting, and the new volume is what plays.
    form.VolDIBSlider->SetPosition(150);
    EXPECT_FALSE(form.actMute->isChecked());
    EXPECT_FALSE(form.MuteDIBButton->Down());
    EXPECT_EQ(engine->GetVolume(), 150);
}

TEST_F(MainFormPlaybackTest, AnInvertedSkinSetsTheEngineFromTheOtherEnd)
{
    OrsenRegistry::WriteOrsenSkinFile(mainformtest::writeSkin(
        m_world.File(QStringLiteral("i.osp")), mainformtest::option("invert-volume-bar", "yes")));
    TOrsenMainForm form;
    TFMODClass *engine = form.DataModule()->Player();
    form.VolDIBSlider->SetPosition(10);
    EXPECT_EQ(engine->GetVolume(), 245);
    // The automation's volume put (200 becomes 55 on the engine): the slider shows the
    // engine's value unconverted, and its change puts the engine back at 200.
    form.DataModule()->SetVolume(200);
    EXPECT_EQ(engine->GetVolume(), 55);
    form.UpdateVolumeSlider();
    EXPECT_EQ(form.VolDIBSlider->Position(), 55);
    EXPECT_EQ(engine->GetVolume(), 200);
}

} // namespace
