/*
 * Sets up what the player tests run on: a real data module and audio engine with a silent output,
 * fed with generated MP3 files, while fake windows record the calls the module makes. SetUp
 * prepares only the store path and the language, so a test calls start() before it uses m_module
 * or playlist(). Playing moves on through timers and queued calls, which is why waits run the
 * event loop. start() can be called again within a test, as it takes the previous module down
 * first; TearDown does the same for the last one.
 */
#pragma once

// A started data module over the null sink, with fake windows that record what the
// module tells them, and MP3 files encoded once per length.

#include "player/QuietPlaylistManager.h"
#include "player/OrsenTestEnv.h"

#include "player/core/FMODClass.h"
#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"

#include "foundation/core/TranslationEngine.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSink.h"

#include "muvolta/kit/AudioFixtures.h"
#include "support/TestEnv.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace trackcontrol {

// The condition is tested first, so one that already holds succeeds at once. One that is always
// false turns this into a timed wait with events handled.
inline bool processUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

struct FakeWindow : IOrsenMainFormInterface {
    TOrsenDataModule *module = nullptr;
    // When off, a stop request is only counted and the engine plays on, so a test can see what the
    // module's own flags hold back.
    bool stopForReal = false;
    int stops = 0;
    int sliderMoves = 0;
    int trackInfos = 0;
    int subtrackSetups = 0;
    QList<qint64> positions;
    QStringList times;

    void SetPlaylistManagerButtonDown(bool) override {}
    void SetShuffleButtonDown(bool) override {}
    void SetContinuousButtonDown(bool) override {}
    bool ContinuousButtonDown() const override { return false; }
    int Top() const override { return 0; }
    int Left() const override { return 0; }
    void UpdateTimeDisplay(const QString &elapsed, const QString &, const QString &) override
    {
        times << elapsed;
    }
    void UpdatePositionSlider() override { ++sliderMoves; }
    void ShowTrackInfo() override { ++trackInfos; }
    void SetupSubtracks() override { ++subtrackSetups; }
    void SetPosition(qint64 position) override { positions << position; }
    void StopAndReset() override
    {
        ++stops;
        if (stopForReal && module) {
            module->Stop();
            module->ResetPosition();
        }
    }
};

struct FakeManager : QuietPlaylistManager {
    bool repeat = false;
    int scrolls = 0;
    int repaints = 0;
    bool GetRepeatPlaylist() const override { return repeat; }
    void ScrollToCurrentEntry() override { ++scrolls; }
    void RepaintContents() override { ++repaints; }
};

// Encoded MPEG audio of that many seconds (a click track), without the encoder's tag.
inline QByteArray encodedAudio(double seconds)
{
    // Shared by all tests of the process and keyed by milliseconds, 3.0 seconds being 3000, so
    // each length is encoded once.
    static QMap<int, QByteArray> cache;
    const int key = int(seconds * 1000);
    if (cache.contains(key))
        return cache.value(key);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("encoded.mp3"));
    const std::string error =
        mvtest::encodeFile(mvtest::clickTrack(120.0, seconds, 44100, 2), path.toStdString(), "libmp3lame");
    EXPECT_EQ(error, "");
    QByteArray bytes = zvtest::readAll(path);
    // An ID3v2 header is 10 bytes, with the size in four bytes of 7 bits each, not counting the
    // header. Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so 267 bytes go.
    if (bytes.startsWith("ID3") && bytes.size() > 10) {
        const int size =
            (bytes[6] & 0x7F) << 21 | (bytes[7] & 0x7F) << 14 | (bytes[8] & 0x7F) << 7 | (bytes[9] & 0x7F);
        bytes.remove(0, 10 + size);
    }
    cache.insert(key, bytes);
    return bytes;
}

class TrackControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_store = m_world.SetStorePath(QStringLiteral("data/store.ops"));
        // The player's language, as its start loads it.
        m_translation = TTranslationEngine::Create();
        m_translation->LoadLanguageFile(ResolveOrsenStringsFile());
    }
    void TearDown() override
    {
        stop();
        // The speed is static and would carry over into the next test.
        TNullAudioSink::setSpeedForTesting(1.0);
    }

    void start(const std::function<void(TOrsenSettings &)> &change = {})
    {
        stop();
        TOrsenSettings settings;
        settings.SetDefaults();
        settings.OutputType = TFMODClass::FSOUND_OUTPUT_NOSOUND;
        // Applied after the defaults and the silent output, so a test can override either.
        if (change)
            change(settings);
        WriteStore(m_world.SettingsFile(), settings);
        QFile::remove(m_store);
        TOrsenHost host;
        host.Engine = &m_engine;
        // Replaces the module's sleeping: the call is counted, no time passes, and a test can act
        // in the middle of it through the hook.
        host.Sleep = [this](int) {
            ++m_sleeps;
            if (m_sleepHook)
                m_sleepHook();
        };
        m_module = std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
        // Both fakes are replaced here, so repeat or stopForReal must be set after start().
        m_window = FakeWindow();
        m_window.module = m_module.get();
        m_manager = FakeManager();
        m_module->SetMainForm(&m_window);
        m_module->RegisterPlaylistManager(&m_manager);
        m_sleeps = 0;
    }
    void stop()
    {
        if (!m_module)
            return;
        // The fakes are detached before the module goes, so its destruction has no window left to
        // call.
        m_module->SetMainForm(nullptr);
        m_module->UnregisterPlaylistManager(&m_manager);
        m_module.reset();
    }

    // An MP3 file: the tag (may be empty), then the audio; with a size, the tag's
    // padding makes the file exactly that long.
    QString mp3(const QString &name, double seconds, const QByteArray &tag = QByteArray(), qint64 size = 0)
    {
        const QByteArray audio = encodedAudio(seconds);
        QByteArray bytes = tag + audio;
        if (size > 0) {
            // The 10 is the tag's header: for 1,000,000 bytes with 960,000 of audio the padding is
            // 39,990. With a size given, the tag argument is not used.
            const qint64 padding = size - audio.size() - 10;
            EXPECT_GE(padding, 0);
            bytes = mp3fixture::id3v23(QByteArray(), int(padding)) + audio;
        }
        const QString path = m_world.File(name);
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }

    // The files are not checked, so a test can list missing ones.
    TPlaylistItem *playlist(const QString &name, const QStringList &files)
    {
        TPlaylistItem *item = m_module->AddPlaylist(name, QString(), QString());
        for (const QString &file : files) {
            TOrsenEntryValues values;
            values.FileName = file;
            m_module->AddEntryValues(item, values, false);
        }
        return item;
    }

    bool waitPlaying()
    {
        return processUntil([this] {
            return m_module->GetPlayerState() == TPlayerBaseClass::psPlaying && m_module->IsPlaying();
        });
    }

    orsentest::OrsenWorld m_world;
    std::shared_ptr<TTranslationEngine> m_translation;
    TAudioEngine m_engine;
    QString m_store;
    FakeWindow m_window;
    FakeManager m_manager;
    int m_sleeps = 0;
    std::function<void()> m_sleepHook;
    // Declared last and so destroyed first, while the engine and the fakes it points to still
    // exist.
    std::unique_ptr<TOrsenDataModule> m_module;
};

} // namespace trackcontrol
