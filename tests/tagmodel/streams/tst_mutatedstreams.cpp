#include "Mutator.h"
#include "MpegFixtures.h"
#include "MusepackFixtures.h"
#include "support/TestEnv.h"
#include "tagmodel/MPEGAudioType.h"
#include "tagmodel/MusepackAudioType.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cmath>

using namespace mpegfixture;

namespace {

template <typename Reader>
void readMutated(Reader &reader, const QByteArray &bytes, qint64 start, bool hasID31)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    reader.ReadFromStream(&buffer, start, hasID31, QStringLiteral("mutated"));
}

// secondsPerByte: the most audio one byte of the format can hold (its lowest bit rate, or
// its smallest frame); what a header counts beyond that is named as damage, with no length.
template <typename Reader>
void expectSaneFigures(const Reader &reader, const QByteArray &input, double secondsPerByte, double slack = 0)
{
    const double duration = reader.GetDuration();
    EXPECT_TRUE(std::isfinite(duration) && duration >= 0) << input.toHex().left(200).constData();
    EXPECT_LE(duration, double(input.size()) * secondsPerByte + slack) << input.toHex().left(200).constData();
    if (!reader.Damage.isEmpty())
        EXPECT_EQ(duration, 0.0) << reader.Damage.toStdString();
    reader.GetBitRate();
    reader.GetEncoder();
    reader.GetFormatText();
    reader.GetChannelModeText();
}

} // namespace

TEST(MutatedInput, MpegReaderNeverCrashes)
{
    const QByteArray seeds[] = {
        frames(header(kMpeg1L3NoCrc, k128k441, 0x00), kFrame128, 6, 0x11),
        xingFrame(0x0F, 10000, 4100000, 50, "LAME3.92") + frames(header(kMpeg1L3NoCrc, k128k441, 0), kFrame128, 2),
        frames(header(0xF5, 0x80, 0xC0), 417, 4) + "LAME3.90" + QByteArray("TAG") + QByteArray(125, 'x'),
        QByteArray(4000, '\0') + header(0xE3, 0x10, 0x00) + QByteArray(100, 'y'),
    };
    Mutator mutator(20240611);
    for (int i = 0; i < 4000; ++i) {
        const QByteArray input = mutator.mutate(seeds[i % std::size(seeds)]);
        TMPEGAudioType audio;
        readMutated(audio, input, mutator.next(3) == 0 ? mutator.next(input.size() + 200) : 0, i % 2);
        if (audio.Frame.Found) {
            EXPECT_GE(audio.GetFirstFramePosition(), 0);
            EXPECT_LT(audio.GetFirstFramePosition(), input.size());
        }
        // 8 kbit/s is the lowest rate; a last frame may be cut short.
        expectSaneFigures(audio, input, 1.01 / 1000, 0.2);
    }
}

// Versions 4 to 7, and version 8 from the encoder's own file and built streams:
// packets whose sizes point anywhere must not loop or run past the end.
TEST(MutatedInput, MusepackReaderNeverCrashes)
{
    using namespace mpcfixture;
    QByteArray sv7(28, '\0');
    sv7.replace(0, 4, QByteArray("MP+\x07", 4));
    sv7[5] = 0x27;
    sv7[10] = char(0xA0);
    QByteArray sv5(28, '\0');
    sv5[1] = 0x0E;
    sv5[3] = 0x40;
    sv5[4] = 0x10;
    const QByteArray seeds[] = {
        sv7 + QByteArray(300, 'a'),
        sv5 + QByteArray(50, 'b'),
        sv7.left(12),
        zvtest::readAll(zvtest::dataPath(QStringLiteral("musepack/sv8-ape.mpc"))),
        sv8Stream({48000ull * 10800, 0, 1, 2, true}, 3000, sv8Packet("XY", "abc", 3)),
        sv8Stream({32000, 500, 3, 1, false}, 100).left(40),
    };
    ASSERT_TRUE(seeds[3].startsWith("MPCK"));
    Mutator mutator(7);
    for (int i = 0; i < 7000; ++i) {
        const QByteArray input = mutator.mutate(seeds[i % std::size(seeds)]);
        TMPCAudioType audio;
        readMutated(audio, input, mutator.next(3) == 0 ? mutator.next(input.size() + 40) : 0, i % 2);
        // A frame of 1,152 samples takes at least a bit; 32 kHz is the lowest rate.
        expectSaneFigures(audio, input, 8.0 * 1152 / 32000);
        if (audio.StreamVersion == 8)
            EXPECT_EQ(audio.GetFileSize(), input.size());
    }
}
