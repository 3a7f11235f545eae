// Which files take ID3 tags, told by what they hold and not by their names: MPEG
// audio however it is wrapped, and Musepack, do; other kinds, and files whose ID3v2
// header does not say where their audio starts, do not.

#include "../mp3object/Mp3ObjectFixtures.h"
#include "../oggwma/OggTestFiles.h"
#include "support/TestEnv.h"

#include "platform/AsfHeader.h"
#include "tagmodel/AudioContent.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace audiocontent {

QByteArray le32(quint32 v)
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(v, out.data());
    return out;
}

// A RIFF WAVE file around data, with the given format tag.
QByteArray wave(quint16 format, const QByteArray &data)
{
    QByteArray fmt(16, '\0');
    qToLittleEndian<quint16>(format, fmt.data());
    qToLittleEndian<quint16>(2, fmt.data() + 2);
    qToLittleEndian<quint32>(44100, fmt.data() + 4);
    const QByteArray body = "WAVE" + QByteArray("fmt ") + le32(16) + fmt + "data" + le32(quint32(data.size())) + data;
    return "RIFF" + le32(quint32(body.size())) + body;
}

QByteArray oggFirstPage(const QByteArray &packet)
{
    return oggtest::makePage(0x02, 0, 7, 0, oggtest::lacing(packet.size()), packet) + QByteArray(2000, 'a');
}

// AAC in count ADTS frames (MPEG-4 LC, 44.1 kHz, stereo, no CRC) of lengths from 200
// bytes up, as an encoder's frames vary.
QByteArray adtsFrames(int count)
{
    QByteArray out;
    for (int f = 0; f < count; ++f) {
        const int length = 200 + 37 * (f % 5);
        QByteArray frame("\xFF\xF1\x50\x80", 4);
        frame[3] = char(quint8(frame[3]) | ((length >> 11) & 3));
        frame.append(char((length >> 3) & 0xFF));
        frame.append(char(((length & 7) << 5) | 0x1F));
        frame.append(char(0xFC));
        out += frame + QByteArray(length - 7, 'a');
    }
    return out;
}

// MPEG-1 Layer III frames in free format (bit-rate field 0) of 300 bytes, every
// third one padded by a byte, as an encoder at a rate off the table writes them.
QByteArray freeFormatFrames(int count)
{
    QByteArray out;
    for (int f = 0; f < count; ++f) {
        const bool padded = f % 3 == 2;
        out += QByteArray("\xFF\xFB", 2) + char(padded ? 0x02 : 0x00) + char(0x40);
        for (int i = 0; i < 296 + (padded ? 1 : 0); ++i)
            out.append(char((i * 11 + f * 5 + 1) & 0x7F));
    }
    return out;
}

} // namespace audiocontent

TEST(AudioContent, FilesTakeID3TagsByWhatTheyHold)
{
    using namespace mp3fixture;
    using namespace audiocontent;
    using Kind = TAudioContentKind;
    const QByteArray frames = mpegFrames(40);
    const QByteArray tag = id3v23(textFrame23("TIT2", "Title"), 100);
    QByteArray badSizeByte = tag + frames;
    badSizeByte[7] = char(0x81);
    QByteArray badVersion = tag + frames;
    badVersion[3] = char(0xFF);
    QByteArray mpegLayerBitsCleared = frames;
    mpegLayerBitsCleared[1] = char(quint8(mpegLayerBitsCleared[1]) & ~0x06);
    QByteArray pastTheEnd = tag + frames;
    pastTheEnd.replace(6, 4, syncSafe(quint32(pastTheEnd.size())));
    const struct {
        const char *name;
        QByteArray bytes;
        Kind kind;                // not looked at where the tag header is damaged
        const char *refusal;      // a word of the refusal; null when tags may go in
    } cases[] = {
        {"MPEG audio", frames, Kind::MPEG, nullptr},
        {"MPEG audio behind a tag and zero bytes", tag + QByteArray(700, '\0') + frames, Kind::MPEG, nullptr},
        {"MPEG audio behind 2 KB of junk", QByteArray(2000, 'j') + frames, Kind::MPEG, nullptr},
        {"MPEG audio in a RIFF WAVE file", wave(0x55, frames), Kind::MPEG, nullptr},
        {"MPEG audio behind two ID3v2 tags", tag + tag + frames, Kind::MPEG, nullptr},
        {"Musepack SV8", QByteArray("MPCK") + QByteArray(3000, 'm'), Kind::Musepack, nullptr},
        {"Musepack SV7", QByteArray("MP+\x07", 4) + QByteArray(3000, 'm'), Kind::Musepack, nullptr},
        {"a tag and an ID3v1 block, no audio", tag + id3v1("T", "A"), Kind::NoAudio, nullptr},
        {"zero bytes", QByteArray(5000, '\0'), Kind::NoAudio, nullptr},
        {"an empty file", QByteArray(), Kind::NoAudio, nullptr},
        {"FLAC", QByteArray("fLaC\x00\x00\x00\x22", 8) + QByteArray(3000, 'f'), Kind::Other, "FLAC"},
        {"FLAC behind an ID3v2 tag", tag + "fLaC" + QByteArray(3000, 'f'), Kind::Other, "FLAC"},
        {"FLAC behind two ID3v2 tags", tag + tag + "fLaC" + QByteArray(3000, 'f'), Kind::Other, "FLAC"},
        {"PCM in a RIFF WAVE file", wave(1, QByteArray(3000, 's')), Kind::Other, "WAV"},
        {"MP4",
         QByteArray("\0\0\0\x20"
                    "ftypM4A ",
                    12) +
             QByteArray(3000, 'q'),
         Kind::Other, "MP4"},
        {"AAC in ADTS frames", adtsFrames(20), Kind::Other, "AAC"},
        {"AAC in two ADTS frames that fill the file", adtsFrames(2), Kind::Other, "AAC"},
        // One bit of the first frame header flipped reads like an ADTS header; the
        // frames behind it are MPEG audio, as decoders find.
        {"MPEG audio whose first header has the layer bits 00", mpegLayerBitsCleared, Kind::MPEG, nullptr},
        {"MPEG audio in free format", freeFormatFrames(30), Kind::MPEG, nullptr},
        {"MPEG audio in free format behind a tag", tag + freeFormatFrames(30), Kind::MPEG, nullptr},
        {"one ADTS header and no frames behind it", QByteArray("\xFF\xF1\x50\x80", 4) + QByteArray(3000, 'a'),
         Kind::Other, "kind"},
        {"Ogg Vorbis", oggtest::buildFile(oggtest::FileSpec()), Kind::OggVorbis, "Ogg Vorbis"},
        {"Ogg Opus", oggFirstPage("OpusHead" + QByteArray(11, '\1')), Kind::Other, "Opus"},
        {"Ogg FLAC", oggFirstPage("\177FLAC" + QByteArray(40, '\1')), Kind::Other, "Ogg FLAC"},
        {"Ogg Vorbis behind a Skeleton stream",
         oggtest::withSkeleton(oggtest::buildFile(oggtest::FileSpec()), 3), Kind::OggVorbis, "Ogg Vorbis"},
        {"Ogg Opus behind a Skeleton stream",
         oggtest::makePage(0x02, 0, 9, 0, oggtest::lacing(8), QByteArray("fishead\0", 8)) +
             oggFirstPage("OpusHead" + QByteArray(11, '\1')),
         Kind::Other, "Ogg Opus"},
        {"WMA", Asf::HeaderObject.ToBytes() + QByteArray(3000, 'w'), Kind::WMA, "WMA"},
        {"data of no known kind", QByteArray(6000, 'x'), Kind::Other, "kind"},
        {"an ID3v2 size byte with its top bit set", badSizeByte, Kind::MPEG, "ID3v2"},
        {"an ID3v2 version byte of 0xFF", badVersion, Kind::MPEG, "ID3v2"},
        {"an ID3v2 tag larger than the file", pastTheEnd, Kind::NoAudio, "ID3v2"},
        {"a file that ends inside the ID3v2 header", QByteArray("ID3\x04\x00\x00\x00", 7), Kind::NoAudio,
         "ID3v2"},
    };
    QTemporaryDir dir;
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("file%1.mp3").arg(index++));
        ASSERT_TRUE(zvtest::writeAll(path, c.bytes));
        const TAudioContent content = ProbeAudioContent(path);
        EXPECT_FALSE(content.Unreadable);
        const bool damagedTag = c.refusal && QByteArrayView(c.refusal) == "ID3v2";
        EXPECT_EQ(content.TagDamage.isEmpty(), !damagedTag) << content.TagDamage.toStdString();
        if (!damagedTag)
            EXPECT_EQ(content.Kind, c.kind);
        EXPECT_FALSE(content.Name.isEmpty()); // every kind is said in words
        const QString why = WhyNoID3TagsMayBeWritten(path);
        if (!c.refusal) {
            EXPECT_EQ(why, QString());
            continue;
        }
        EXPECT_TRUE(why.contains(path)) << why.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String(c.refusal))) << why.toStdString();
    }
}

TEST(AudioContent, AMissingFileIsLeftToTheWriterToReport)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.mp3"));
    EXPECT_TRUE(ProbeAudioContent(path).Unreadable);
    EXPECT_EQ(WhyNoID3TagsMayBeWritten(path), QString());
}
