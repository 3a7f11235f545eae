// Musepack stream-version-8 files as the library lists them: length, size, bit
// rate, sample rate and channels read the way the library's row of a file is
// filled, beside TagLib's reading of the same files and the length the player's
// decoder plays.

#include "support/TestEnv.h"
#include "tagmodel/ApeTagFixture.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"
#include "tagmodel/streams/MusepackFixtures.h"

#include "DecodedAudio.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/MP3ObjectConstUnit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mpcfile.h>
#include <mpcproperties.h>

#include <cmath>

namespace {

class MusepackProperties : public ::testing::Test {
protected:
    zvtest::ScopedHome home;
    mp3fixture::ScriptedUi ui;
    mp3fixture::DefaultSettings settings;
    TagModelServices::ScopedServices services{&settings, &ui};
    QTemporaryDir dir;
};

QByteArray fixture(const char *name)
{
    return zvtest::readAll(zvtest::dataPath(QStringLiteral("musepack/") + QLatin1String(name)));
}

quint8 channelModeFor(int channels, const QByteArray &file)
{
    if (channels == 1)
        return MP3ObjectConst::kChannelMono;
    if (channels != 2)
        return MP3ObjectConst::kChannelUnknown;
    // The stream header's mid/side bit: joint stereo, else stereo.
    const qsizetype sh = file.indexOf("MPCKSH") + 4;
    const QByteArray payload = file.mid(sh + 3, 32);
    qsizetype p = 5;
    for (int number = 0; number < 2; ++number) {
        while (quint8(payload[p]) & 0x80)
            ++p;
        ++p;
    }
    return (quint8(payload[p + 1]) & 0x08) ? MP3ObjectConst::kChannelJointStereo
                                           : MP3ObjectConst::kChannelStereo;
}

} // namespace

TEST_F(MusepackProperties, Version8AsTagLibReadsIt)
{
    using namespace mpcfixture;
    const QByteArray ape = fixture("sv8-ape.mpc");
    const QByteArray mono = fixture("sv8-mono-32k.mpc");
    const QByteArray stereo48 = fixture("sv8-48k-ape.mpc");
    ASSERT_TRUE(ape.startsWith("MPCK") && mono.startsWith("MPCK") && stereo48.startsWith("MPCK"));
    const QByteArray id3v2 = mp3fixture::id3v23(mp3fixture::textFrame23("TIT2", "Title"), 2000);
    const QByteArray id3v1 = mp3fixture::id3v1("Title", "Artist");
    const struct {
        const char *name;
        QByteArray bytes;
        bool decodable; // real audio: the decoder's length is a second opinion
    } files[] = {
        {"the encoder's file with its APE tag", ape, true},
        {"the encoder's mono 32 kHz file", mono, true},
        {"the encoder's 48 kHz left/right file with its APE tag", stereo48, true},
        {"an ID3v2 tag in front and an ID3v1 block behind", id3v2 + mono + id3v1, true},
        {"an ID3v2 tag in front, APE tag and ID3v1 block behind", id3v2 + stereo48 + id3v1, true},
        {"four minutes at 44.1 kHz", sv8Stream({44100 * 240 + 12345, 0, 0, 2, true}, 2'000'000), false},
        {"an hour at 48 kHz with its APE tag",
         sv8Stream({48000ull * 3600, 0, 1, 2, false}, 4'000'000) + apefixture::apeTag({{"Title", "t"}}),
         false},
        {"beginning silence, 37.8 kHz mono", sv8Stream({37800 * 90 + 2000, 1500, 2, 1, false}, 600'000),
         false},
    };
    int index = 0;
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = dir.filePath(QStringLiteral("song%1.mpc").arg(++index));
        ASSERT_TRUE(zvtest::writeAll(path, f.bytes));

        // As the library fills a file's row.
        TMP3Object object;
        ASSERT_TRUE(object.LoadTags(path, true, true, false, true));
        TagLib::MPC::File taglib(QFile::encodeName(path).constData(), true,
                                 TagLib::AudioProperties::Accurate);
        ASSERT_TRUE(taglib.isValid());
        const TagLib::MPC::Properties *theirs = taglib.audioProperties();
        ASSERT_NE(theirs, nullptr);
        ASSERT_EQ(theirs->mpcVersion(), 8);
        ASSERT_GT(theirs->lengthInMilliseconds(), 0);

        EXPECT_EQ(object.GetEncoderText(), QStringLiteral("MPC/MusePack SV8"));
        EXPECT_EQ(object.GetDurationSeconds(), theirs->lengthInSeconds());
        EXPECT_EQ(qRound(object.AudioType->GetDuration() * 1000), theirs->lengthInMilliseconds());
        EXPECT_EQ(object.GetBitRate(), theirs->bitrate());
        EXPECT_EQ(int(object.GetSampleRate()), theirs->sampleRate());
        EXPECT_EQ(object.GetChannelMode(), channelModeFor(theirs->channels(), f.bytes));
        EXPECT_EQ(object.GetFileSize(), f.bytes.size());

        if (f.decodable) {
            // The header counts the samples the encoder was given; the decoder plays
            // whole frames of 1,152 samples and the encoder's delay behind them, and
            // trims nothing: a frame or two more.
            const decodedaudio::TQuietDecoderLog quiet;
            const decodedaudio::TDecoded decoded = decodedaudio::decode(path);
            ASSERT_EQ(decoded.Error, "");
            const double played = double(decoded.Pcm.size()) / 4 / 44100;
            EXPECT_NEAR(object.AudioType->GetDuration(), played, 3 * 1152.0 / object.GetSampleRate());
        }
    }
}
