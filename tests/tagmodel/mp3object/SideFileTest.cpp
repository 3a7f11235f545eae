/*
 * Saves single tags of a TMP3Object into files of their own, without audio, and checks what comes
 * back. The round trips write with one object and read with a fresh one, so the values compared
 * come from disk and not from memory. The Ogg tests go further and carry such a file, or a
 * clearing, into the Vorbis comments of a stream. The fixture supplies a temporary folder, default
 * settings and a scripted user interface, whose errors list collects the reported failures.
 */
#include "Mp3ObjectFixtures.h"
#include "support/TestEnv.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include "tagmodel/MP3Object.h"
#include "tagmodel/OggVorbisAudioTypeEx.h"
#include "tagmodel/SafeFileRewrite.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace mp3fixture;

namespace {

class MP3ObjectSideFiles : public ::testing::Test {
protected:
    // The hooks are shared state that outlives a test. TearDown also runs after a failed ASSERT,
    // so an injected failure cannot reach the next test.
    void TearDown() override { SafeFileRewrite::testHooks() = SafeFileRewrite::TTestHooks(); }
    QTemporaryDir dir;
    ScriptedUi ui;
    DefaultSettings settings;
    // Declared after settings and ui, whose addresses it takes: members are destroyed in reverse
    // order, so the services go first.
    TagModelServices::ScopedServices services{&settings, &ui};
};

} // namespace

TEST_F(MP3ObjectSideFiles, EachSideFileHoldsOneTagAndReadsBack)
{
    TMP3Object object;
    object.SetID32Title(QStringLiteral("Side"));
    object.SetRating(3);
    object.SetID31Artist(QStringLiteral("V1"));
    object.SetLyrics3Title(QStringLiteral("L3"));
    object.AddLyrics3LyricsLine(QStringLiteral("line"));

    const QString id32 = dir.filePath(QStringLiteral("a.ID32"));
    const QString id31 = dir.filePath(QStringLiteral("a.ID31"));
    const QString l3 = dir.filePath(QStringLiteral("a.L3"));
    ASSERT_TRUE(object.SaveID32ToFile(id32));
    ASSERT_TRUE(object.SaveID31ToFile(id31));
    ASSERT_TRUE(object.SaveLyrics3ToFile(l3));

    const QByteArray tagBytes = zvtest::readAll(id32);
    // The fourth byte of the header is the major version, so this is an ID3v2.3 tag.
    EXPECT_TRUE(tagBytes.startsWith("ID3\x03"));
    // Tag size and file size agree, so nothing stands behind the tag.
    EXPECT_EQ(object.GetID32TagSizeOfFile(id32), tagBytes.size());
    EXPECT_EQ(object.GetMeasuredFileSize(), tagBytes.size());
    // A file without an ID3v2 tag gives -1, which cannot be mistaken for a size.
    EXPECT_EQ(object.GetID32TagSizeOfFile(id31), -1);

    TMP3Object side;
    // The flags choose the tags to read: the second stands for ID3v2 here, the third for Lyrics3
    // further down.
    ASSERT_TRUE(side.LoadTags(id32, false, true, false, false));
    EXPECT_EQ(side.FileTypeCode, 0);
    EXPECT_EQ(side.GetID32Title(), QStringLiteral("Side"));
    EXPECT_EQ(side.GetRating(), 3);

    const QByteArray block = zvtest::readAll(id31);
    // An ID3v1 tag is a fixed block of 128 bytes that begins with TAG.
    ASSERT_EQ(block.size(), 128);
    EXPECT_TRUE(block.startsWith("TAG"));

    EXPECT_EQ(object.Lyrics3SideFileSize, QFileInfo(l3).size());
    TMP3Object lyrics;
    ASSERT_TRUE(lyrics.LoadTags(l3, false, false, true, false));
    EXPECT_EQ(lyrics.GetLyrics3Title(), QStringLiteral("L3"));
    EXPECT_EQ(lyrics.GetLyrics3Lyrics(), QStringLiteral("line"));
}

TEST_F(MP3ObjectSideFiles, FailedSideFileWriteIsReported)
{
    TMP3Object object;
    object.SetID32Title(QStringLiteral("Side"));
    // A folder that is not there.
    const QString nowhere = dir.filePath(QStringLiteral("missing/b.ID32"));
    EXPECT_FALSE(object.SaveID32ToFile(nowhere));
    ASSERT_EQ(ui.errors.size(), 1);
    // The message has a fixed head and ends with the file's path; the reason between them is left
    // open.
    EXPECT_TRUE(ui.errors.first().startsWith(QStringLiteral("MP3Object: SaveID32 Error: \r")));
    EXPECT_TRUE(ui.errors.first().endsWith(QStringLiteral(" File:") + nowhere));

    // A disk that fills up half-way: no half side file is left to be committed.
    const QString id32 = dir.filePath(QStringLiteral("b.ID32"));
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error instead, much as on a full disk.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    struct rlimit tight = old;
    // An ID3v2 header takes 10 bytes, so the write breaks off two bytes into the first frame.
    tight.rlim_cur = 12;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The result is kept and judged only after the limit is lifted, because the limit covers every
    // file the process writes, a test report included.
    const bool written = object.SaveID32ToFile(id32);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    // One error from the missing folder and one from this write.
    EXPECT_EQ(ui.errors.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(id32));
}

TEST_F(MP3ObjectSideFiles, ID32SideFileIntoVorbisComments)
{
    oggtest::FileSpec spec;
    // TITLE gets a new value below, ZV_COMP is a known comment that is not edited, and CUSTOM has
    // no counterpart among the edited fields. The last two must survive.
    spec.entries = {"TITLE=Old", "ZV_COMP=Composer", "CUSTOM=kept"};
    // Filled in by buildFile. The last check uses it to compare the tail of the file, whatever
    // length the new header has.
    qint64 audioStart = 0;
    const QByteArray oggBytes = oggtest::buildFile(spec, &audioStart);
    const QString ogg = dir.filePath(QStringLiteral("c.ogg"));
    ASSERT_TRUE(zvtest::writeAll(ogg, oggBytes));

    TMP3Object editor;
    ASSERT_TRUE(editor.LoadTagsToWrite(ogg, false, false));
    editor.SetID32Title(QStringLiteral("New title"));
    editor.SetID32Artist(QStringLiteral("New artist"));
    editor.SetID32TrackNumber(5);
    editor.SetID32TrackTotal(12);
    editor.SetRating(4);
    const QString side = dir.filePath(QStringLiteral("c.ID32"));
    ASSERT_TRUE(editor.SaveID32ToFile(side));

    TMP3Object object;
    ASSERT_TRUE(object.LoadAudioInfo(ogg));
    ASSERT_TRUE(object.WriteVorbisFromID32(ogg, side, dir.filePath(QStringLiteral("c.work"))))
        << object.LastError.toStdString();

    TMP3Object again;
    ASSERT_TRUE(again.LoadTags(ogg, true, true, true, true));
    EXPECT_EQ(again.GetTitle(), QStringLiteral("New title"));
    EXPECT_EQ(again.GetArtist(), QStringLiteral("New artist"));
    // Track 5 of 12 comes back with the number padded to two digits.
    EXPECT_EQ(again.GetTrackText(), QStringLiteral("05/12"));
    EXPECT_EQ(again.GetRating(), 4);
    // The comment lookup needs the Ogg type itself. The ASSERT below stops the test before a null
    // pointer would be dereferenced.
    const auto *type = dynamic_cast<const TOggVorbisAudioTypeEx *>(again.AudioType.get());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(GetVorbisComment(*type, QStringLiteral("ZV_COMP")), QStringLiteral("Composer"));
    EXPECT_TRUE(zvtest::readAll(ogg).contains("CUSTOM=kept"));
    // The audio pages follow the new header pages unchanged.
    EXPECT_TRUE(zvtest::readAll(ogg).endsWith(oggBytes.mid(audioStart + 200)));
}

TEST_F(MP3ObjectSideFiles, ClearingVorbisCommentsEmptiesTheKnownOnes)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Old", "ZV_RATING=3", "CUSTOM=kept"};
    const QString ogg = dir.filePath(QStringLiteral("d.ogg"));
    ASSERT_TRUE(zvtest::writeAll(ogg, oggtest::buildFile(spec)));
    TMP3Object object;
    object.ClearVorbisComments(ogg, QStringLiteral("ignored"));
    // Success is read from LastError, which stays empty when the clearing worked.
    EXPECT_TRUE(object.LastError.isEmpty()) << object.LastError.toStdString();
    TMP3Object again;
    ASSERT_TRUE(again.LoadTags(ogg, true, true, true, true));
    EXPECT_TRUE(again.GetTitle().isEmpty());
    // The rating of 3 falls back to 0, the value for no rating.
    EXPECT_EQ(again.GetRating(), 0);
    EXPECT_EQ(again.GetTagKind(), 0);
    EXPECT_TRUE(zvtest::readAll(ogg).contains("CUSTOM=kept"));
}
