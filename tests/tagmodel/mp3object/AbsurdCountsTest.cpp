// Headers whose counts the file's bytes cannot hold, read as the file lists and the add read
// them: named as damaged, with no length and the file's real size; sound files of the same
// makes are not.

#include "tagmodel/AbsurdCountFiles.h"

#include "tagmodel/AudioContent.h"
#include "tagmodel/MP3Object.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AbsurdCountTest : public ::testing::Test {
protected:
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(zvtest::writeAll(path, bytes)) << name.toStdString();
        return path;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(AbsurdCountTest, EachFormatsImpossibleCountIsNamedAsDamageWithoutALength)
{
    for (const absurdfiles::TCase &c : absurdfiles::damaged()) {
        SCOPED_TRACE(c.Name.toStdString());
        TMP3Object reader;
        reader.LoadTagsChecked(put(c.Name, c.Bytes), true, true, true, true);
        EXPECT_TRUE(reader.StreamDamage.startsWith(c.Damage)) << reader.StreamDamage.toStdString();
        EXPECT_TRUE(reader.NotReadableAudio.isEmpty());
        EXPECT_EQ(reader.GetDurationSeconds(), 0);
        EXPECT_EQ(reader.GetDurationText(), QStringLiteral("00:00"));
        EXPECT_EQ(reader.GetFileSize(), c.Bytes.size());
        EXPECT_EQ(reader.GetSampleRate(), c.Frequency);
    }
}

TEST_F(AbsurdCountTest, SoundFilesOfTheSameMakesAreNotNamed)
{
    for (const absurdfiles::TCase &c : absurdfiles::sound()) {
        SCOPED_TRACE(c.Name.toStdString());
        ASSERT_GT(c.Bytes.size(), 1000);
        TMP3Object reader;
        reader.LoadTagsChecked(put(c.Name, c.Bytes), true, true, true, true);
        EXPECT_TRUE(reader.StreamDamage.isEmpty()) << reader.StreamDamage.toStdString();
        EXPECT_GT(reader.GetDurationSeconds(), 0);
        EXPECT_EQ(reader.GetSampleRate(), c.Frequency);
    }
}

// At a rate of one sample a second the bytes hold a length past 32 bits: it is read whole.
TEST_F(AbsurdCountTest, AVorbisRateOfOneHertzGivesALengthTheBytesHold)
{
    // 3 * 2^30 samples behind 1 MiB: within four thousand samples a byte, so no damage.
    QByteArray file = absurdfiles::vorbisWithLastGranule(quint64(3) << 30, 1);
    file += QByteArray(1024 * 1024, 'v');
    TMP3Object reader;
    reader.LoadTagsChecked(put(QStringLiteral("slow.ogg"), file), true, true, true, true);
    EXPECT_TRUE(reader.StreamDamage.isEmpty()) << reader.StreamDamage.toStdString();
    EXPECT_EQ(reader.GetDurationSeconds(), qint64(3) << 30);
}

// An unfilled download: zero bytes where the audio should be, whatever the name says.
TEST_F(AbsurdCountTest, AFileOfZerosIsNoAudio)
{
    const struct {
        const char *name;
        QByteArray bytes;
        const char *holds;
    } cases[] = {
        {"zeros.mp3", QByteArray(200000, '\0'), "nothing but zero bytes where its audio should be"},
        {"tag and zeros.mp3",
         mp3fixture::id3v23(mp3fixture::textFrame23("TIT2", "Title"), 64) + QByteArray(9000, '\0'),
         "nothing but zero bytes where its audio should be"},
        {"long zeros.mp3", QByteArray(700 * 1024, '\0'),
         "zero bytes over the first 640 KiB where its audio should be"},
        {"zeros.ogg", QByteArray(5000, '\0'), "nothing but zero bytes where its audio should be"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = put(QLatin1String(c.name), c.bytes);
        TMP3Object reader;
        reader.LoadTags(path, true, true, false, true);
        EXPECT_EQ(reader.NotReadableAudio, QStringLiteral("it holds ") + QLatin1String(c.holds));
        EXPECT_EQ(reader.GetDurationSeconds(), 0);
        const TAudioContent content = ProbeAudioContent(path);
        EXPECT_TRUE(content.ZeroFilled);
        EXPECT_EQ(content.Kind, TAudioContentKind::NoAudio);
    }
    // Nothing but a tag is no unfilled download: it may still take tags.
    const QString tagOnly =
        put(QStringLiteral("tag only.mp3"), mp3fixture::id3v23(mp3fixture::textFrame23("TIT2", "Title"), 64));
    TMP3Object reader;
    reader.LoadTags(tagOnly, true, true, false, true);
    EXPECT_TRUE(reader.NotReadableAudio.isEmpty()) << reader.NotReadableAudio.toStdString();
    EXPECT_FALSE(ProbeAudioContent(tagOnly).ZeroFilled);
}
