/*
 * Plays generated sound files through the audio engine with no sound device and checks what comes
 * out, often to the frame. The fixture hangs a tap on the null sink; what it receives and the end
 * signals land in one shared record, which the test thread polls under a mutex or through atomics.
 * A test picks an output, calls init, opens a stream, sets callbacks, followers or units, and then
 * plays; where a setting must hold from the first frame, the channel starts paused. The exact seek
 * tests use the decoder alone and compare its samples with the source or with a decode from the
 * start.
 */
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioEngine.h"

#include "AudioFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

using namespace mvtest;

namespace {

// Polls every 2 ms on the calling thread. The condition is tested before the deadline, so one that
// holds already succeeds even with a timeout of 0; whatever it reads must be atomic or taken under
// its lock.
template <typename Condition>
bool waitFor(Condition condition, int timeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// What the null sink received, and the end signals.
struct Received {
    std::mutex mutex;
    int64_t frames = 0;
    // Interleaved stereo. The limit of 88200 samples (one second at 44100 Hz) is tested before a
    // block is added, so the last block may carry it past that.
    std::vector<int16_t> first; // the first frames, up to a limit
    std::atomic<int> ends{0};
    std::atomic<bool> endOnMainThread{false};
    // Taken where the record is constructed, so a Received has to be made on the test's own thread
    // for the comparison in onEnd to mean anything.
    std::thread::id mainThread = std::this_thread::get_id();
};

void onEnd(int, void *userData)
{
    auto *r = static_cast<Received *>(userData);
    // The flag is set before the count goes up: a test that has seen ends rise can then read
    // endOnMainThread and find it settled.
    if (std::this_thread::get_id() == r->mainThread)
        r->endOnMainThread = true;
    ++r->ends;
}

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The tap captures the fixture and writes to its record, so it has to be gone before the
        // fixture is; TearDown replaces it with an empty one.
        TNullAudioSink::setTapForTesting([this](const int16_t *samples, int frames, int channels) {
            std::lock_guard lock(m_received.mutex);
            m_received.frames += frames;
            if (m_received.first.size() < 44100 * 2)
                m_received.first.insert(m_received.first.end(), samples, samples + frames * channels);
        });
    }
    void TearDown() override
    {
        // The engine is closed while the tap is still in place. Tap and speed are static and would
        // otherwise carry over into the next test.
        m_engine.close();
        TNullAudioSink::setTapForTesting({});
        TNullAudioSink::setSpeedForTesting(1.0);
    }
    // A failed ASSERT in here ends this helper, not the test that called it; the test goes on and
    // fails at its next step.
    void start(int kind = TAudioEngine::FSOUND_OUTPUT_NOSOUND_NONREALTIME)
    {
        ASSERT_TRUE(m_engine.setOutput(kind));
        ASSERT_EQ(m_engine.init(44100), QString());
    }
    QString write(const QString &name, const Pcm &pcm)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(writeBytes(path.toStdString(), wavBytes(pcm)));
        return path;
    }
    // Takes the mutex itself, and std::mutex is not recursive: call it before a test locks
    // m_received.mutex to look at the samples, not after.
    int64_t receivedFrames()
    {
        std::lock_guard lock(m_received.mutex);
        return m_received.frames;
    }
    QTemporaryDir m_dir;
    Received m_received;
    // Declared last and so destroyed first, while the record that its callbacks point to and the
    // directory with its files still exist.
    TAudioEngine m_engine;
};

TEST_F(AudioEngineTest, WithoutDeviceTheNullSinkPlays)
{
    // With no device output set, a device kind is refused, yet init succeeds all the same and the
    // engine counts as initialised.
    TAudioEngine::setDeviceOutput(nullptr);
    EXPECT_FALSE(m_engine.setOutput(TAudioEngine::FSOUND_OUTPUT_WINMM));
    EXPECT_TRUE(m_engine.driverNames().isEmpty());
    ASSERT_EQ(m_engine.init(44100), QString());
    EXPECT_TRUE(m_engine.isInitialised());

    // The variable makes the same engine accept a device kind. It belongs to the whole process, so
    // it is removed right after; EXPECT does not leave the test on failure, so the removal is
    // reached either way.
    qputenv("ZV_AUDIO_OUTPUT", "null");
    EXPECT_TRUE(m_engine.setOutput(TAudioEngine::FSOUND_OUTPUT_DSOUND));
    qunsetenv("ZV_AUDIO_OUTPUT");
    EXPECT_TRUE(m_engine.setOutput(TAudioEngine::FSOUND_OUTPUT_NOSOUND));
}

TEST_F(AudioEngineTest, NothingOpensBeforeInit)
{
    QString error;
    // A stream handle of 0 means that nothing was opened. The file itself is good, so the refusal
    // can come from nothing but the absent init.
    EXPECT_EQ(m_engine.openStream(write("a.wav", silence(0.1)), &error), 0);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(AudioEngineTest, BadFilesGiveTheDecodersText)
{
    start();
    QString error;
    EXPECT_EQ(m_engine.openStream(m_dir.filePath("missing.mp3"), &error), 0);
    EXPECT_FALSE(error.isEmpty());
    const QString noise = m_dir.filePath("x.mp3");
    // 5000 equal bytes without a single 0xFF hold no MPEG sync word, so no frame can be found in a
    // file that does exist.
    ASSERT_TRUE(writeBytes(noise.toStdString(), std::vector<uint8_t>(5000, 0x5A)));
    // Emptied so that the check below cannot pass on the text left by the missing file.
    error.clear();
    EXPECT_EQ(m_engine.openStream(noise, &error), 0);
    EXPECT_FALSE(error.isEmpty());
}

// Each format plays to its end: the sink gets duration x rate frames (one decoder frame of
// slack), and the end signal comes once, on the engine's thread.
TEST_F(AudioEngineTest, FixturesPlayToTheirEnd)
{
    struct Case {
        const char *encoder;
        const char *name;
    };
    start();
    for (const Case &c : {Case{"pcm", "tone.wav"}, Case{"libmp3lame", "tone.mp3"}, Case{"libvorbis", "tone.ogg"}}) {
        SCOPED_TRACE(c.name);
        const Pcm pcm = clickTrack(120.0, 2.0, 44100, 2);
        QString path = m_dir.filePath(c.name);
        if (QByteArray(c.encoder) == "pcm") {
            path = write(c.name, pcm);
        } else if (!encoderAvailable(c.encoder)) {
            // A build without this encoder passes over the format and still tests the others; the
            // WAV needs no encoder.
            continue;
        } else {
            ASSERT_EQ(encodeFile(pcm, path.toStdString(), c.encoder), "");
        }
        {
            // The record serves all the formats in turn, so both counts go back to zero before the
            // next stream is played.
            std::lock_guard lock(m_received.mutex);
            m_received.frames = 0;
        }
        m_received.ends = 0;
        QString error;
        const int stream = m_engine.openStream(path, &error);
        ASSERT_NE(stream, 0) << error.toStdString();
        // An MP3 frame of 1152 samples lasts about 26 ms at 44100 Hz, so 60 ms leaves room for a
        // little over two frames of padding.
        EXPECT_NEAR(m_engine.lengthMs(stream), 2000, 60);
        EXPECT_EQ(m_engine.length(stream), QFileInfo(path).size());
        ASSERT_TRUE(m_engine.setEndCallback(stream, onEnd, &m_received));
        const int channel = m_engine.play(stream);
        ASSERT_GE(channel, 0);
        ASSERT_TRUE(waitFor([&] { return m_received.ends > 0; }));
        // Time for a second end signal to arrive, if there were one; without the wait the count of
        // 1 would prove little.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(m_received.ends, 1);
        EXPECT_FALSE(m_received.endOnMainThread);
        EXPECT_FALSE(m_engine.isPlaying(channel));
        EXPECT_NEAR(static_cast<double>(receivedFrames()), 2.0 * 44100, 2048);
        EXPECT_EQ(m_engine.position(stream), m_engine.length(stream));
        EXPECT_TRUE(m_engine.closeStream(stream));
    }
}

TEST_F(AudioEngineTest, VolumeScalesAndPauseHolds)
{
    start(TAudioEngine::FSOUND_OUTPUT_NOSOUND);
    TNullAudioSink::setSpeedForTesting(4.0);
    const int stream = m_engine.openStream(write("c.wav", constantSignal(20000, -20000, 3.0)), nullptr);
    ASSERT_NE(stream, 0);
    const int channel = m_engine.play(stream);
    ASSERT_GE(channel, 0);
    ASSERT_TRUE(m_engine.setVolume(channel, 128));
    // Heard a moment, then paused.
    ASSERT_TRUE(waitFor([&] { return receivedFrames() > 0; }));
    ASSERT_TRUE(m_engine.setPaused(channel, true));
    EXPECT_TRUE(m_engine.paused(channel));
    // What was under way at the pause, its fall to silence included, gets 100 ms to reach the sink
    // before the count is taken. The 200 ms after that must add nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int64_t held = receivedFrames();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(receivedFrames(), held);
    {
        std::lock_guard lock(m_received.mutex);
        // Emptied while the channel is held, so that index 0 is the first sample after the resume.
        // It also makes room again under the limit of the record.
        m_received.first.clear();
    }
    ASSERT_TRUE(m_engine.setPaused(channel, false));
    ASSERT_TRUE(waitFor([&] { return receivedFrames() > held + 4096; }));
    std::lock_guard lock(m_received.mutex);
    // 882 samples are 441 stereo frames, or 10 ms. Indexes 880 and 881 are left and right of the
    // last of them, where the rise must be over: 20000 * 128 / 255 is 10039, within the 100
    // allowed.
    ASSERT_GE(m_received.first.size(), 882u);
    // The resume rises from the silence the pause fell to within a few ms, so it does not click...
    EXPECT_LT(std::abs(m_received.first[0]), 2000);
    // ...to 128 of 255: half, within the rounding of the scale.
    EXPECT_NEAR(m_received.first[880], 10000, 100);
    EXPECT_NEAR(m_received.first[881], -10000, 100);
}

// A follower takes over the channel, with its volume, in the frame after the last one of the
// stream it follows: the sink gets both files whole, one right after the other, and each end is
// told once.
TEST_F(AudioEngineTest, AFollowerTakesOverTheChannelWithoutAGap)
{
    start();
    const int first = m_engine.openStream(write("one.wav", constantSignal(1000, -1000, 0.3)), nullptr);
    const int second = m_engine.openStream(write("two.wav", constantSignal(2000, -2000, 0.3)), nullptr);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    // A stream cannot follow itself, and a handle that was not opened cannot be a follower.
    EXPECT_FALSE(m_engine.setFollower(first, first));
    EXPECT_FALSE(m_engine.setFollower(first, 999));
    ASSERT_TRUE(m_engine.setFollower(first, second));
    ASSERT_TRUE(m_engine.setEndCallback(first, onEnd, &m_received));
    ASSERT_TRUE(m_engine.setEndCallback(second, onEnd, &m_received));
    // Started paused, so the volume is set and the refusal below is checked before the first frame
    // is mixed; otherwise the exact comparison of the samples would depend on timing.
    const int channel = m_engine.play(first, TAudioEngine::kFree, true);
    ASSERT_GE(channel, 0);
    ASSERT_TRUE(m_engine.setVolume(channel, 128));
    // One that plays already follows nobody.
    EXPECT_FALSE(m_engine.setFollower(second, first));
    ASSERT_TRUE(m_engine.setPaused(channel, false));
    ASSERT_TRUE(waitFor([&] { return m_received.ends >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(m_received.ends, 2);
    // 13230 frames for each file. Both together are 26460 frames or 52920 samples, below the
    // record's limit of 88200, so it holds them whole and its size can be compared exactly.
    const int64_t each = static_cast<int64_t>(0.3 * 44100);
    EXPECT_EQ(receivedFrames(), 2 * each);
    EXPECT_FALSE(m_engine.isPlaying(channel));
    EXPECT_EQ(m_engine.channelOf(second), -1);
    std::lock_guard lock(m_received.mutex);
    ASSERT_EQ(m_received.first.size(), static_cast<size_t>(4 * each));
    int64_t firstWrong = -1;
    for (int64_t frame = 0; frame < 2 * each && firstWrong < 0; ++frame) {
        // 1000 * 128 / 255 is 501.96 and 2000 * 128 / 255 is 1003.92. The second value shows that
        // the follower kept the channel's volume. The loop stops at the first wrong frame, so a
        // failure names the place.
        const int expected = frame < each ? 502 : 1004; // 128 of 255
        if (std::abs(m_received.first[frame * 2] - expected) > 2 || std::abs(m_received.first[frame * 2 + 1] + expected) > 2)
            firstWrong = frame;
    }
    EXPECT_EQ(firstWrong, -1);
}

TEST_F(AudioEngineTest, SeekToHalfTheUnitsLandsAtHalfTheTime)
{
    start(TAudioEngine::FSOUND_OUTPUT_NOSOUND);
    const Pcm pcm = clickTrack(120.0, 4.0, 44100, 2);
    // The WAV has to stay first: files[0] is the lossless source for the sample comparison at the
    // end.
    std::vector<std::pair<const char *, QString>> files{{"wav", write("s.wav", pcm)}};
    if (encoderAvailable("libmp3lame")) {
        const QString mp3 = m_dir.filePath("s.mp3");
        ASSERT_EQ(encodeFile(pcm, mp3.toStdString(), "libmp3lame"), "");
        files.emplace_back("mp3", mp3);
    }
    for (const auto &[kind, path] : files) {
        SCOPED_TRACE(kind);
        const int stream = m_engine.openStream(path, nullptr);
        ASSERT_NE(stream, 0);
        ASSERT_TRUE(m_engine.setPosition(stream, m_engine.length(stream) / 2));
        // 27 ms is one MP3 frame (1152 / 44100 s, about 26.1 ms) rounded up. Positions are in
        // bytes of the file, hence their tolerance of a hundredth of its length.
        EXPECT_NEAR(m_engine.timeMs(stream), m_engine.lengthMs(stream) / 2, 27);
        EXPECT_NEAR(m_engine.position(stream), m_engine.length(stream) / 2, m_engine.length(stream) / 100);
        EXPECT_TRUE(m_engine.closeStream(stream));
    }
    // The frames after a seek are the source's frames from there on (a WAV decodes losslessly).
    TAudioDecoder decoder(44100, TAudioDecoder::TChannels::Stereo);
    ASSERT_EQ(decoder.open(files[0].second.toStdString()), "");
    decoder.seekToFrame(88200);
    EXPECT_EQ(decoder.nextFrame(), 88200);
    // 512 samples are 256 stereo frames. The read takes its size in bytes, while the place in
    // pcm.samples is the frame number times two.
    int16_t got[512];
    ASSERT_EQ(decoder.read(got, sizeof got), static_cast<int>(sizeof got));
    EXPECT_TRUE(std::equal(got, got + 512, pcm.samples.begin() + 88200 * 2));
}

// Decodes a file from start to end as the reference for the seek tests. A file that does not open
// gives an empty result, which their check against straight.size() turns into a failure.
std::vector<int16_t> decodeAll(const QString &path)
{
    TAudioDecoder decoder(44100, TAudioDecoder::TChannels::Stereo);
    std::vector<int16_t> all;
    if (!decoder.open(path.toStdString()).empty())
        return all;
    std::vector<int16_t> block(8192);
    while (const int bytes = decoder.read(block.data(), static_cast<int>(block.size() * 2)))
        all.insert(all.end(), block.begin(), block.begin() + bytes / 2);
    return all;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True if every byte was accepted; a short or failed write gives another count. An existing file
// is replaced.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Bytes this process has read from files so far.
int64_t bytesRead()
{
    // Linux lists one "key: value" pair a line here, so the key is read with its colon. rchar
    // counts what read calls returned, from the page cache too, so a cached file does not hide
    // reads. Without this file the result is -1, which the caller asserts against.
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

TEST_F(AudioEngineTest, ASeekInAnMp3GivesTheSamplesAPlayFromTheStartGives)
{
    if (!encoderAvailable("libmp3lame"))
        GTEST_SKIP() << "no MP3 encoder";
    const Pcm pcm = drumPattern({.bpm = 120.0, .seconds = 20.0});
    const QString constant = m_dir.filePath("constant.mp3");
    ASSERT_EQ(encodeFile(pcm, constant.toStdString(), "libmp3lame", 128000), "");
    // Its frames change their rate halfway: a time from a byte offset would be wrong there.
    const QString slow = m_dir.filePath("slow.mp3");
    const QString fast = m_dir.filePath("fast.mp3");
    // Both halves last 10 s, but at 64 and 192 kbit/s they take about 80 and 240 kB. Half of the
    // bytes, 160 kB, is thus reached near 13.3 s and not at 10 s.
    ASSERT_EQ(encodeFile(slice(pcm, 0, pcm.frames() / 2), slow.toStdString(), "libmp3lame", 64000), "");
    ASSERT_EQ(encodeFile(slice(pcm, pcm.frames() / 2, pcm.frames()), fast.toStdString(), "libmp3lame", 192000), "");
    const QString mixed = m_dir.filePath("mixed.mp3");
    ASSERT_TRUE(writeAll(mixed, readAll(slow) + readAll(fast)));
    const struct {
        QString path;
        // The places in the mixed file lie on either side of its change of rate at 10 s.
        std::vector<double> seconds;
    } cases[] = {{constant, {0.5, 9.3, 17.25}}, {mixed, {4.1, 15.6}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::vector<int16_t> straight = decodeAll(c.path);
        for (double seconds : c.seconds) {
            SCOPED_TRACE(seconds);
            const auto frame = static_cast<int64_t>(seconds * 44100);
            TAudioDecoder decoder(44100, TAudioDecoder::TChannels::Stereo);
            ASSERT_EQ(decoder.open(c.path.toStdString()), "");
            decoder.seekToFrame(frame);
            EXPECT_EQ(decoder.nextFrame(), frame);
            std::vector<int16_t> got(4096 * 2);
            ASSERT_EQ(decoder.read(got.data(), static_cast<int>(got.size() * 2)), static_cast<int>(got.size() * 2));
            // std::equal with three iterators does not check the end of the second range, so the
            // reference must be known to be long enough first.
            ASSERT_LE(static_cast<size_t>(frame * 2) + got.size(), straight.size());
            // An MP3 frame builds on data from the frames before it, so a decoder starting cold at
            // the target would give other samples there. Equality to the bit needs it to start
            // earlier and drop what comes before the target.
            EXPECT_TRUE(std::equal(got.begin(), got.end(), straight.begin() + frame * 2));
        }
    }
}

// A decoder that has read an Ogg file to its end (as the engine decodes seconds ahead) and is sent
// back into its last second lands where it is sent: the samples are those a play from the start
// gives there, not those of the start of the last page.
TEST_F(AudioEngineTest, AnOggDecodedToItsEndSeeksBackIntoItsLastSecondExactly)
{
    if (!encoderAvailable("libvorbis"))
        GTEST_SKIP() << "no Vorbis encoder";
    const QString path = m_dir.filePath("end.ogg");
    ASSERT_EQ(encodeFile(drumPattern({.bpm = 120.0, .seconds = 6.0}), path.toStdString(), "libvorbis"), "");
    const std::vector<int16_t> straight = decodeAll(path);
    // All three lie in the last second of the 6 s file, and the 2048 frames read from the latest
    // one, 5.6 s, still end before the file does.
    for (double seconds : {5.1, 5.4, 5.6}) {
        SCOPED_TRACE(seconds);
        const auto frame = static_cast<int64_t>(seconds * 44100);
        TAudioDecoder decoder(44100, TAudioDecoder::TChannels::Stereo);
        ASSERT_EQ(decoder.open(path.toStdString()), "");
        std::vector<int16_t> block(1 << 15);
        // Read until nothing is left, so that the seek starts from the end state; each place gets
        // a decoder of its own for that reason.
        while (decoder.read(block.data(), static_cast<int>(block.size() * 2)) > 0) {
        }
        ASSERT_TRUE(decoder.atEnd());
        decoder.seekToFrame(frame);
        EXPECT_EQ(decoder.nextFrame(), frame);
        std::vector<int16_t> got(2048 * 2);
        ASSERT_EQ(decoder.read(got.data(), static_cast<int>(got.size() * 2)), static_cast<int>(got.size() * 2));
        ASSERT_LE(static_cast<size_t>(frame * 2) + got.size(), straight.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), straight.begin() + frame * 2));
    }
}

TEST_F(AudioEngineTest, ADeepSeekInALongConstantRateMp3ReadsLittleOfTheFile)
{
    // An hour of MPEG-2 frames at 8 kbit/s, 16 kHz, mono without a seek table: 36 bytes and
    // 36 ms a frame; all-zero side information decodes as silence.
    const QByteArray frame = QByteArray::fromHex("fff318c0") + QByteArray(32, '\0');
    const QString path = m_dir.filePath("long.mp3");
    // 105555 frames of 36 bytes, about 3.8 MB and 3800 s. At 8 kbit/s one byte stands for one
    // millisecond, so the place sought lies some 3.72 MB into the file.
    ASSERT_TRUE(writeAll(path, frame.repeated(3800 * 1000 / 36)));
    TAudioDecoder decoder(44100);
    ASSERT_EQ(decoder.open(path.toStdString()), "");
    // Taken after the open, so the limit below covers the seek and the read that follows it, not
    // what opening the file costs.
    const int64_t before = bytesRead();
    ASSERT_GE(before, 0);
    // 3723400 ms at 44.1 frames a millisecond is frame 164201940. The product before the division,
    // 1642019400, is computed as an int and still fits; a place beyond about 4869000 ms would not.
    const int64_t target = 3723400 * 441 / 10;
    decoder.seekToFrame(target);
    EXPECT_EQ(decoder.nextFrame(), target);
    std::vector<int16_t> got(4096);
    ASSERT_EQ(decoder.read(got.data(), static_cast<int>(got.size() * 2)), static_cast<int>(got.size() * 2));
    EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](int16_t s) { return s == 0; }));
    // The demuxer alone would read every frame up to the place: 3.7 MB.
    EXPECT_LT(bytesRead() - before, 256 * 1024);
}

// DSP units run on the mixing thread, in place, lowest priority first; detached ones not at all.
struct DspRecord {
    std::atomic<int64_t> frames{0};
    std::atomic<int> calls{0};
    std::atomic<bool> onMainThread{false};
    std::atomic<bool> inPlace{true};
    std::thread::id mainThread = std::this_thread::get_id();
};

// Turns the sign of each stereo sample in the work buffer and hands that buffer back, so a unit
// that ran shows in the output, and one that ran twice or beside another cancels out.
void *negatingDsp(void *original, void *work, int frames, void *userData)
{
    auto *r = static_cast<DspRecord *>(userData);
    if (std::this_thread::get_id() == r->mainThread)
        r->onMainThread = true;
    auto *in = static_cast<const int16_t *>(original);
    auto *samples = static_cast<int16_t *>(work);
    for (int i = 0; i < frames * 2; ++i) {
        // Compared before this sample is changed, so it holds if both pointers name one buffer and
        // also if work is an untouched copy of the original.
        if (samples[i] != in[i])
            r->inPlace = false;
        samples[i] = static_cast<int16_t>(-samples[i]);
    }
    r->frames += frames;
    ++r->calls;
    return work;
}

TEST_F(AudioEngineTest, DspUnitsSeeEveryFrameOnceInPlace)
{
    start();
    const int stream = m_engine.openStream(write("d.wav", constantSignal(1000, 2000, 1.0)), nullptr);
    ASSERT_NE(stream, 0);
    DspRecord attached;
    DspRecord detached;
    EXPECT_NE(m_engine.createDsp(stream, negatingDsp, 500, &attached), 0);
    // Its priority of 100 would put it before the attached unit. Were it to run, the two would
    // cancel and the sink would get +1000 instead of -1000.
    const int off = m_engine.createDsp(stream, negatingDsp, 100, &detached);
    ASSERT_NE(off, 0);
    ASSERT_TRUE(m_engine.setDspActive(off, false));
    ASSERT_TRUE(m_engine.setEndCallback(stream, onEnd, &m_received));
    ASSERT_GE(m_engine.play(stream), 0);
    ASSERT_TRUE(waitFor([&] { return m_received.ends > 0; }));

    EXPECT_EQ(attached.frames, 44100);
    // The unit and the sink must agree on 44100, the whole second: no frame passes the unit by and
    // none goes through it twice.
    EXPECT_EQ(attached.frames, receivedFrames());
    EXPECT_FALSE(attached.onMainThread);
    EXPECT_TRUE(attached.inPlace);
    EXPECT_EQ(detached.calls, 0);
    std::lock_guard lock(m_received.mutex);
    // The very first frame has its full value: a stream played from the start at the default
    // volume is neither scaled nor faded in.
    EXPECT_EQ(m_received.first[0], -1000);
    EXPECT_EQ(m_received.first[1], -2000);
}

// A channel played at twice the output rate runs through its stream in half the frames.
TEST_F(AudioEngineTest, ChannelFrequencyChangesTheSpeed)
{
    start();
    const int stream = m_engine.openStream(write("f.wav", constantSignal(3000, -3000, 1.0)), nullptr);
    ASSERT_NE(stream, 0);
    ASSERT_TRUE(m_engine.setEndCallback(stream, onEnd, &m_received));
    const int channel = m_engine.play(stream, TAudioEngine::kFree, true);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(m_engine.frequency(channel), 44100);
    // Set while the channel is paused, so no frame is played at the old speed: 44100 frames at
    // 88200 a second last half a second, which is 22050 frames of output.
    ASSERT_TRUE(m_engine.setFrequency(channel, 88200));
    EXPECT_EQ(m_engine.frequency(channel), 88200);
    ASSERT_TRUE(m_engine.setPaused(channel, false));
    ASSERT_TRUE(waitFor([&] { return m_received.ends > 0; }));
    EXPECT_NEAR(static_cast<double>(receivedFrames()), 22050, 1024);
    // The stream's time counts in its file, so it reads a full second although half a second was
    // heard.
    EXPECT_EQ(m_engine.timeMs(stream), 1000);
    std::lock_guard lock(m_received.mutex);
    EXPECT_EQ(m_received.first[0], 3000);
    EXPECT_EQ(m_received.first[1], -3000);
}

// A channel's frequency counts the file's own frames per second, so on a 48,000 Hz output a
// 44,100 Hz file set to 44,100 Hz keeps its pitch and its length.
TEST_F(AudioEngineTest, AChannelsFrequencyIsRelativeToItsFilesOwnRate)
{
    // Does not use start(), which would fix the output at 44100 Hz and make the two rates equal.
    ASSERT_TRUE(m_engine.setOutput(TAudioEngine::FSOUND_OUTPUT_NOSOUND_NONREALTIME));
    ASSERT_EQ(m_engine.init(48000), QString());
    const int stream = m_engine.openStream(write("t.wav", tone(440.0, 1.0)), nullptr);
    ASSERT_NE(stream, 0);
    ASSERT_TRUE(m_engine.setEndCallback(stream, onEnd, &m_received));
    const int channel = m_engine.play(stream, TAudioEngine::kFree, true);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(m_engine.frequency(channel), 44100);
    ASSERT_TRUE(m_engine.setFrequency(channel, 44100));
    ASSERT_TRUE(m_engine.setPaused(channel, false));
    ASSERT_TRUE(waitFor([&] { return m_received.ends > 0; }));
    EXPECT_NEAR(static_cast<double>(receivedFrames()), 48000, 1024);
    std::lock_guard lock(m_received.mutex);
    // The record stops growing at about 44100 of the 48000 frames, so the measurement ends at
    // 40000. Playing the file's frames one for one at 48000 Hz would give about 479 Hz, far
    // outside the tolerance of 1 Hz.
    EXPECT_NEAR(measuredFrequency(Pcm{48000, 2, m_received.first}, 0, 40000), 440.0, 1.0);
}

// Streams opened, started and closed while their end callbacks fire must leave nothing behind
// that a callback could still reach (the sanitizers watch this).
TEST_F(AudioEngineTest, ThousandCyclesWithEndCallbacks)
{
    start();
    const QString path = write("short.wav", clickTrack(120.0, 0.02, 44100, 2));
    for (int i = 0; i < 1000; ++i) {
        // A record of its own on the heap for each round, so a late callback would touch freed
        // memory, which the address sanitizer reports.
        auto *received = new Received;
        const int stream = m_engine.openStream(path, nullptr);
        ASSERT_NE(stream, 0);
        ASSERT_TRUE(m_engine.setEndCallback(stream, onEnd, received));
        ASSERT_GE(m_engine.play(stream), 0);
        // Odd rounds let the 20 ms file play for a moment and even ones close it at once, so the
        // close meets the stream at different stages.
        if (i % 2)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_TRUE(m_engine.closeStream(stream));
        delete received; // no callback may run after the close
    }
}

TEST(AudioEngineUnits, PositionsScaleByFileSizeIn64Bits)
{
    struct Case {
        int64_t ms, size, duration, units;
    };
    const int64_t fiveGB = 5'000'000'000;
    // In order: half the time gives half the bytes; the start gives 0; an unknown duration of 0
    // gives 0 instead of a division by zero; a time past the end stops at the file size; the last
    // two need more than 32 bits. For the last, 5000000000 * 35999999 / 36000000 is 4999999861.1,
    // cut to a whole byte.
    for (const Case &c : {Case{100'000, 4'000'000, 200'000, 2'000'000}, Case{0, 4'000'000, 200'000, 0},
                          Case{500, 4'000'000, 0, 0}, Case{300'000, 4'000'000, 200'000, 4'000'000},
                          Case{18'000'000, fiveGB, 36'000'000, fiveGB / 2},
                          Case{35'999'999, fiveGB, 36'000'000, 4'999'999'861}}) {
        EXPECT_EQ(TAudioEngine::unitsFromMs(c.ms, c.size, c.duration), c.units) << c.ms;
        // The way back is checked where it is defined and not cut off at the end. It may lose 1
        // ms, as both directions work in whole numbers: 4999999861 bytes stand for 35999998.999
        // ms.
        if (c.duration > 0 && c.ms <= c.duration)
            EXPECT_NEAR(TAudioEngine::msFromUnits(c.units, c.size, c.duration), c.ms, 1);
    }
}

} // namespace
