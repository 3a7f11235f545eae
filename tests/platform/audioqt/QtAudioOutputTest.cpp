#include "platform/audio/AudioEngine.h"
#include "platform/audio/qt/QtAudioOutput.h"

#include <gtest/gtest.h>

// With the devices installed the engine plays on one when there is one, and without any it
// reports that and plays into the null sink.
TEST(QtAudioOutput, EngineUsesADeviceOnlyWhenOneExists)
{
    TQtAudioDeviceOutput::install();
    TAudioEngine engine;
    const QStringList devices = TQtAudioDeviceOutput().deviceNames();
    EXPECT_EQ(engine.driverNames(), devices);
    EXPECT_EQ(engine.setOutput(TAudioEngine::FSOUND_OUTPUT_WINMM), !devices.isEmpty());
    EXPECT_EQ(engine.init(44100), QString());
    EXPECT_TRUE(engine.isInitialised());
    engine.close();

    qputenv("ZV_AUDIO_OUTPUT", "null");
    EXPECT_TRUE(engine.driverNames().isEmpty());
    EXPECT_TRUE(engine.setOutput(TAudioEngine::FSOUND_OUTPUT_WINMM));
    qunsetenv("ZV_AUDIO_OUTPUT");
    TAudioEngine::setDeviceOutput(nullptr);
}
