/*
 * Loads audio files built in memory through the different loaders of TMP3Object and checks what
 * the object then knows about tags, audio range, format and file attributes. The main subject is
 * the position arithmetic: the audio starts behind the ID3v2 tag and ends before the tags at the
 * end that a loader has looked for. Further tests cover the choice of format by extension, which
 * an object carries over to its next file, offsets beyond 32 bits, and the conversion of channel
 * modes and file times into common codes.
 */
#include "Mp3ObjectFixtures.h"
#include "support/TestEnv.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include "tagmodel/MP3Object.h"
#include "tagmodel/MPEGAudioType.h"
#include "tagmodel/MusepackAudioType.h"
#include "tagmodel/OggVorbisAudioTypeEx.h"
#include "tagmodel/WMAAudioType.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mp3fixture;
using namespace MP3ObjectConst;

namespace {

// A built file together with the sizes of its variable parts, from which the tests work out the
// expected positions. The ID3v1 block needs no field, as it is 128 bytes long.
struct TaggedFile {
    QByteArray bytes;
    qint64 id3v2Size = 0;
    qint64 lyricsSize = 0;
};

TaggedFile allThreeTags()
{
    TaggedFile f;
    const QByteArray tag = id3v23(textFrame23("TIT2", "Title") + textFrame23("TPE1", "Artist"), 64);
    const QByteArray lyrics = lyrics3("Some words");
    f.id3v2Size = tag.size();
    f.lyricsSize = lyrics.size();
    // The order matters: a Lyrics3 tag lies between the audio and the ID3v1 block, so it is found
    // by reading backwards from that block.
    f.bytes = tag + mpegFrames(20) + lyrics + id3v1("Old title", "Old artist");
    return f;
}

} // namespace

TEST(MP3ObjectLoad, PositionsAndPresenceByLoader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("all.mp3"));
    const TaggedFile f = allThreeTags();
    ASSERT_TRUE(zvtest::writeAll(path, f.bytes));
    const qint64 size = f.bytes.size();

    // One way to load the file and what it must give. dataEnd shows which tags at the end were
    // taken off: nothing when ID3v1 and Lyrics3 are not asked for, 128 bytes with ID3v1 alone, and
    // the lyrics as well when both are looked for. LoadAudioInfo takes off both, although it does
    // not read the ID3v1 contents.
    struct Case {
        const char *name;
        std::function<bool(TMP3Object &)> load;
        quint8 presence;
        qint64 dataEnd;
        bool id31Read;
    };
    const Case cases[] = {
        {"LoadTags(false,true,false,true)",
         [&](TMP3Object &o) { return o.LoadTags(path, false, true, false, true); }, 7, size, false},
        {"LoadTags all", [&](TMP3Object &o) { return o.LoadTags(path, true, true, true, true); }, 7,
         size - 128 - f.lyricsSize, true},
        {"LoadTags ID3v1 only", [&](TMP3Object &o) { return o.LoadTags(path, true, false, false, false); }, 7,
         size - 128, true},
        {"LoadTagsChecked all", [&](TMP3Object &o) { return o.LoadTagsChecked(path, true, true, true, true); }, 7,
         size - 128 - f.lyricsSize, true},
        {"LoadAudioInfo", [&](TMP3Object &o) { return o.LoadAudioInfo(path); }, 3, size - 128 - f.lyricsSize, false},
        {"LoadFile", [&](TMP3Object &o) { return o.LoadFile(path); }, 7, size - 128 - f.lyricsSize, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that no position or tag is left from the loader before.
        TMP3Object object;
        ASSERT_TRUE(c.load(object));
        EXPECT_EQ(object.TagPresence, c.presence);
        // The ID3v2 tag is measured even when its contents are not asked for, so the audio start
        // is the same for every loader, the one for ID3v1 only included.
        EXPECT_EQ(object.AudioStart, f.id3v2Size);
        EXPECT_EQ(object.DataEnd, c.dataEnd);
        EXPECT_EQ(object.AudioSize, object.DataEnd - object.AudioStart);
        EXPECT_TRUE(object.HasID32Tag());
        EXPECT_EQ(object.HasID31Tag(), c.id31Read);
    }
}

TEST(MP3ObjectLoad, TagContentsFollowTheFlags)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("all.mp3"));
    ASSERT_TRUE(zvtest::writeAll(path, allThreeTags().bytes));

    TMP3Object full;
    ASSERT_TRUE(full.LoadTags(path, true, true, true, true));
    EXPECT_EQ(full.GetID32Title(), QStringLiteral("Title"));
    EXPECT_EQ(full.GetID31Title(), QStringLiteral("Old title"));
    EXPECT_EQ(full.GetLyrics3Lyrics(), QStringLiteral("Some words"));
    EXPECT_EQ(full.FileName, path);
    EXPECT_EQ(full.GetTagKind(), 7);

    TMP3Object header;
    ASSERT_TRUE(header.LoadAudioInfo(path));
    // The ID3v2 tag was found and measured, but its frames were not read.
    EXPECT_TRUE(header.GetID32Title().isEmpty());
    EXPECT_TRUE(header.FileName.isEmpty()); // only the two tag loaders name the object's file
    EXPECT_EQ(header.GetTagKind(), 2 + 4);  // no ID3v1 contents read, the Lyrics3 tag was found
    // 20 frames of 1152 samples last about half a second, so zero whole seconds is a valid answer
    // and only a negative one fails.
    EXPECT_GT(header.GetDurationSeconds(), -1);
    EXPECT_EQ(header.GetSampleRate(), 44100u);
}

TEST(MP3ObjectLoad, MissingFileFailsWithoutThrowing)
{
    QTemporaryDir dir;
    TMP3Object object;
    EXPECT_FALSE(object.LoadTags(dir.filePath(QStringLiteral("none.mp3")), true, true, true, true));
    // The loaders report failure by their result and leave the reason in LastError.
    EXPECT_FALSE(object.LastError.isEmpty());
    EXPECT_FALSE(object.LoadFile(dir.filePath(QStringLiteral("none.mp3"))));
    EXPECT_FALSE(object.HasAudioBuffer);
}

TEST(MP3ObjectLoad, FileTypeFromTheExtension)
{
    const struct {
        const char *name;
        int code;
    } cases[] = {{"a.mp3", 0}, {"a.MP2", 0}, {"a.mp1", 0}, {"a.mpc", 1}, {"a.mp+", 1},
                 {"a.ogg", 2}, {"a.OGG", 2}, {"a.wma", 3}, {"a.xyz", 0}, {"a.ID32", 0}};
    for (const auto &c : cases) {
        // Each name gets a new object, because an unknown extension leaves the code as it is; a
        // shared object would show 3 for a.xyz after a.wma.
        TMP3Object object;
        object.DetectFileType(QString::fromLatin1(c.name));
        EXPECT_EQ(object.FileTypeCode, c.code) << c.name;
    }

    // An unknown extension keeps the code of the previous file.
    QTemporaryDir dir;
    oggtest::FileSpec spec;
    spec.entries = {"ARTIST=Someone"};
    const QString ogg = dir.filePath(QStringLiteral("a.ogg"));
    const QString xyz = dir.filePath(QStringLiteral("song.xyz"));
    ASSERT_TRUE(zvtest::writeAll(ogg, oggtest::buildFile(spec)));
    ASSERT_TRUE(zvtest::writeAll(xyz, mpegFrames(4)));
    TMP3Object fresh;
    ASSERT_TRUE(fresh.LoadTags(xyz, true, true, true, true));
    EXPECT_EQ(fresh.FileTypeCode, 0);
    // The same MPEG file gives 0 in a new object but 2 here, since the Ogg file was loaded first.
    // Code that reuses an object for several files has to reckon with this.
    TMP3Object reused;
    ASSERT_TRUE(reused.LoadTags(ogg, true, true, true, true));
    ASSERT_TRUE(reused.LoadTags(xyz, true, true, true, true));
    EXPECT_EQ(reused.FileTypeCode, 2);
}

TEST(MP3ObjectLoad, TaggedMusepackShowsItsProperties)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tagged.mpc"));
    // A Musepack header behind an ID3v2 tag, so the loader has to look for it at the end of the
    // tag and not at the start of the file. The loop stores the frame count low byte first: 10000
    // = 0x2710 becomes 10 27 00 00.
    QByteArray header(28, '\0');
    header.replace(0, 4, QByteArray("MP+\x07", 4));
    const quint32 frames = 10000;
    for (int i = 0; i < 4; ++i)
        header[4 + i] = char(frames >> (8 * i));
    header[10] = char(0xA0);
    header[11] = char(0x40); // joint stereo
    const QByteArray tag = id3v23(textFrame23("TIT2", "Song"), 100);
    ASSERT_TRUE(zvtest::writeAll(path, tag + header + QByteArray(200000, 'a') + id3v1("T", "A")));

    // Both loaders have to arrive at the same properties.
    for (bool checked : {false, true}) {
        TMP3Object object;
        if (checked)
            object.LoadTagsChecked(path, true, true, true, true);
        else
            ASSERT_TRUE(object.LoadTags(path, true, true, true, true));
        SCOPED_TRACE(checked ? "LoadTagsChecked" : "LoadTags");
        EXPECT_EQ(object.FileTypeCode, kTypeMusepack);
        EXPECT_EQ(object.GetSampleRate(), 44100u);
        // 10000 * 1152 / 44100 is 261.2, cut to 261 whole seconds.
        EXPECT_EQ(object.GetDurationSeconds(), qint64(10000 * 1152 / 44100));
        EXPECT_EQ(object.GetChannelMode(), kChannelJointStereo);
        EXPECT_EQ(object.GetFormatText(), QStringLiteral("SV7 Standard"));
    }
}

TEST(MP3ObjectLoad, FilesBeyondTwoGibibytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mp3"));
    const QByteArray tag = id3v23(textFrame23("TIT2", "Big"), 10);
    // The cast comes before the shift, since 5 << 29 = 2684354560 does not fit a signed 32-bit
    // int. A position kept in such an int would go wrong in this file as well.
    const qint64 size = (qint64(5) << 29) + 1000; // 2.5 GiB
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tag);
        f.write(mpegFrames(3));
        // Growing the file by resize leaves a hole, so the test needs hardly any disk space where
        // sparse files are supported. The size stops 128 bytes short to leave room for the ID3v1
        // block.
        if (!f.resize(size - 128))
            GTEST_SKIP() << "no sparse files here";
        ASSERT_TRUE(f.seek(size - 128));
        f.write(id3v1("Big", "File"));
    }
    TMP3Object object;
    ASSERT_TRUE(object.LoadAudioInfo(path));
    EXPECT_EQ(object.AudioStart, tag.size());
    EXPECT_EQ(object.DataEnd, size - 128);
    EXPECT_EQ(object.AudioSize, size - 128 - tag.size());
    EXPECT_EQ(GetFileSizeByName(path), size);
    EXPECT_EQ(object.GetFileSize(), size);
    // A stale audio range is refused before the file is touched.
    object.AudioBufferSource = path;
    // The range starts 10 bytes before the end of the file but claims 100, so it reaches 90 bytes
    // past the end, as if the file had been cut since it was loaded.
    object.AudioBufferStart = size - 10;
    object.AudioBufferSize = 100;
    object.HasAudioBuffer = true;
    mp3fixture::ScriptedUi ui;
    TagModelServices::ScopedServices services(nullptr, &ui);
    EXPECT_FALSE(object.SaveFile(path, true, true, false));
    EXPECT_EQ(QFileInfo(path).size(), size);
}

TEST(MP3ObjectLoad, ChannelModeInMpegCodesForEveryFormat)
{
    TMP3Object object;
    // Takes over the audio type and sets it together with the type code that belongs to it. A
    // plain return value is compared, so the modes of all formats can be checked in the same way.
    auto check = [&](quint8 typeCode, std::unique_ptr<TAbstractAudioType> type, quint8 expected) {
        object.FileTypeCode = typeCode;
        object.AudioType = std::move(type);
        EXPECT_EQ(object.GetChannelMode(), expected) << int(typeCode);
    };
    for (quint8 mode : {0, 1, 2, 3}) {
        // MPEG modes are passed through unchanged: 0 stereo, 1 joint stereo, 2 dual channel, 3
        // mono.
        auto mpeg = std::make_unique<TMPEGAudioType>();
        mpeg->Frame.ModeID = mode;
        check(kTypeMPEG, std::move(mpeg), mode);
    }
    // Ogg and WMA keep a channel count instead of a mode: one channel becomes 3 (mono), two become
    // 0 (stereo). Any other count, such as 6 or 0, has no MPEG code and gives 4.
    const struct {
        quint8 raw;
        quint8 expected;
    } counts[] = {{1, 3}, {2, 0}, {6, 4}, {0, 4}};
    for (const auto &c : counts) {
        auto ogg = std::make_unique<TOggVorbisAudioTypeEx>();
        ogg->ChannelMode = c.raw;
        check(kTypeOggVorbis, std::move(ogg), c.expected);
        auto wma = std::make_unique<TWMAAudioType>();
        wma->ChannelMode = c.raw;
        check(kTypeWMA, std::move(wma), c.expected);
    }
    const struct {
        quint8 raw;
        quint8 expected;
    } mpc[] = {{TMPCAudioType::ChannelStereo, 0}, {TMPCAudioType::ChannelJointStereo, 1},
               {TMPCAudioType::ChannelUnknown, 4}};
    for (const auto &c : mpc) {
        auto type = std::make_unique<TMPCAudioType>();
        type->ChannelMode = c.raw;
        check(kTypeMusepack, std::move(type), c.expected);
    }
}

TEST(MP3ObjectLoad, LightReadOfLargeCoversMatchesTheFullRead)
{
    QTemporaryDir dir;
    // The length is given because the picture starts with raw bytes. The 50000 bytes behind them
    // make the cover far larger than the text frames.
    const QByteArray cover = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(50000, 'c');
    // Body of a picture frame: text encoding, MIME type ended by a zero, picture type 3 for the
    // front cover, description ended by a zero, then the image.
    const QByteArray apicBody = QByteArray(1, '\0') + "image/jpeg" + QByteArray(1, '\0') + char(3) + "Front"
                                + QByteArray(1, '\0') + cover;
    // ID3v2.4 stores frame sizes with 7 bits in each byte, ID3v2.3 with 8. The picture body of
    // 50023 bytes is therefore written as 00 03 06 67 here, but as 00 00 C3 67 in the other
    // version. With the wrong reading the frames behind the cover would not be found.
    auto frame24 = [](const char *id, const QByteArray &body) {
        return QByteArray(id, 4) + syncSafe(quint32(body.size())) + QByteArray(2, '\0') + body;
    };
    QByteArray v24frames = frame24("TIT2", QByteArray(1, '\0') + "Light") + frame24("APIC", apicBody)
                           + frame24("TPE1", QByteArray(1, '\0') + "After the cover")
                           + frame24("TXXX", QByteArray(1, '\0') + "#Zelvar2 Rating" + QByteArray(1, '\0') + "5");
    // The size in the tag header leaves out the 10 bytes of the header itself but includes the 300
    // bytes of padding.
    QByteArray v24 = QByteArray("ID3\x04\x00\x00", 6) + syncSafe(quint32(v24frames.size() + 300)) + v24frames
                     + QByteArray(300, '\0');
    const QByteArray v23 = id3v23(textFrame23("TIT2", "Light") + apicFrame23("image/jpeg", 3, "Front", cover)
                                      + textFrame23("TPE1", "After the cover")
                                      + txxxFrame23("#Zelvar2 Rating", "5"),
                                  300);
    for (const QByteArray &tag : {v23, v24}) {
        // Byte 3 of the tag is the major version, 3 or 4, which also keeps the two file names
        // apart.
        SCOPED_TRACE(int(tag.at(3)));
        const QString path = dir.filePath(QStringLiteral("cover%1.mp3").arg(int(tag.at(3))));
        ASSERT_TRUE(zvtest::writeAll(path, tag + mpegFrames(10) + id3v1("v1", "v1")));
        TMP3Object light;
        ASSERT_TRUE(light.LoadTagsChecked(path, true, true, true, true));
        EXPECT_EQ(light.AudioStart, tag.size());
        EXPECT_EQ(light.ID32->GetTagSize(), tag.size());
        EXPECT_EQ(light.GetTitle(), QStringLiteral("Light"));
        // Artist and rating stand behind the cover, so they are right only if the reader goes on
        // exactly at the end of the picture frame.
        EXPECT_EQ(light.GetArtist(), QStringLiteral("After the cover"));
        EXPECT_EQ(light.GetRating(), 5);
        EXPECT_EQ(light.GetPictureCount(), 1);
        EXPECT_TRUE(light.ID32->ErrorTexts.isEmpty()) << light.ID32->ErrorTexts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(light.GetSampleRate(), 44100u);
    }
}

TEST(MP3ObjectLoad, AttributesAndAgeOfTheFile)
{
    QTemporaryDir dir;
    // A leading dot in the name counts as hidden and gives H, a file without write permission
    // gives R. With both, H comes first.
    const struct {
        const char *name;
        bool readOnly;
        const char *letters;
    } cases[] = {{"plain.mp3", false, ""}, {".hidden.mp3", false, "H"}, {"locked.mp3", true, "R"},
                 {".both.mp3", true, "HR"}};
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(zvtest::writeAll(path, mpegFrames(3)));
        if (c.readOnly) {
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        }
        TMP3Object object;
        ASSERT_TRUE(object.LoadAudioInfo(path));
        EXPECT_EQ(object.Attributes, QString::fromLatin1(c.letters)) << c.name;
        EXPECT_EQ(object.FileAge, PackedFileDateTime(QFileInfo(path).lastModified()));
    }
    // 2003-05-01 12:30:44 local: date and time in the high and low 16 bits.
    const qint32 packed = PackedFileDateTime(QDateTime(QDate(2003, 5, 1), QTime(12, 30, 44)));
    // The value is signed and its top bit is set from 2044 on, so it is made unsigned before the
    // shift.
    EXPECT_EQ(quint32(packed) >> 16, (23u << 9) | (5u << 5) | 1u);
    EXPECT_EQ(quint32(packed) & 0xFFFF, (12u << 11) | (30u << 5) | 22u);
    // An invalid time gives 0, which is no real date in this format, as months and days count from
    // 1.
    EXPECT_EQ(PackedFileDateTime(QDateTime()), 0);
}
