// Export and import of tag files: names made free, tags exactly as the tag
// model writes them, and only real tags ever go into an audio file.
#include "tools/TagToolsTestSupport.h"

#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "tools/core/TagFileExchange.h"

namespace {

using namespace mp3fixture;
using taglibview::readMpeg;

QByteArray song(const QByteArray &frames, const QByteArray &v1)
{
    return (frames.isEmpty() ? QByteArray() : id3v23(frames, 128)) + mpegFrames(10) + v1;
}

class TagFileExchangeTest : public tagtools::Fixture {
protected:
    // Can be called repeatedly, since mkpath also succeeds when the folder is already there.
    QString exportFolder()
    {
        const QString folder = home.file(QStringLiteral("export"));
        QDir().mkpath(folder);
        return folder;
    }
};

TEST_F(TagFileExchangeTest, ExportingTwiceNamesTheSecondAfterTheFirst)
{
    const QString file = write("a.mp3", song(textFrame23("TIT2", "Song"), id3v1("Song", "Artist")));
    const QString folder = exportFolder();
    const QStringList first = TagFileExchange::ExportTags({file}, folder, true, true);
    const QStringList second = TagFileExchange::ExportTags({file}, folder, true, false);
    EXPECT_EQ(first,
              (QStringList{folder + QStringLiteral("/a.mp3.TG1"), folder + QStringLiteral("/a.mp3.TG2")}));
    // A taken name is kept whole and gets "(1)" and the extension added, so the first export is
    // never overwritten: a.mp3.TG1 is taken, a.mp3.TG1(1).TG1 is free.
    EXPECT_EQ(second, QStringList{folder + QStringLiteral("/a.mp3.TG1(1).TG1")});
    // The rule repeats on the last candidate instead of counting up. Both earlier names now exist,
    // so the next one adds a second "(1).TG1", not "(2)".
    EXPECT_EQ(TagFileExchange::FreeTagFileName(folder, QStringLiteral("a.mp3"), QStringLiteral("TG1")),
              folder + QStringLiteral("/a.mp3.TG1(1).TG1(1).TG1"));

    // The blocks as they stand in the file.
    const QByteArray audio = bytes(file);
    // An ID3v1 tag is a fixed block in the last 128 bytes, so the TG1 file must equal them
    // exactly.
    EXPECT_EQ(bytes(first[0]), audio.right(128));
    EXPECT_TRUE(TagFileExchange::CheckID32File(first[1]).isEmpty());
    EXPECT_TRUE(bytes(first[1]).startsWith("ID3"));
    // One entry per ExportTags call and one text per audio file, although the first call wrote two
    // tag files.
    EXPECT_EQ(progress.Kinds, (QList<int>{2, 2}));
    EXPECT_EQ(progress.Texts, (QStringList{file, file}));
}

TEST_F(TagFileExchangeTest, AFileWithoutATagGivesNoTagFileOfThatKind)
{
    const QString noV1 = write("nov1.mp3", song(textFrame23("TIT2", "Song"), QByteArray()));
    const QString noV2 = write("nov2.mp3", song(QByteArray(), id3v1("Song", "Artist")));
    const QString folder = exportFolder();
    const QStringList written = TagFileExchange::ExportTags({noV1, noV2}, folder, true, true);
    // The list follows the order of the audio files and holds just what was written; a kind the
    // file lacks is skipped without a message.
    EXPECT_EQ(written, (QStringList{folder + QStringLiteral("/nov1.mp3.TG2"),
                                    folder + QStringLiteral("/nov2.mp3.TG1")}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TagFileExchangeTest, ImportingOnlyAnID3v1FileReplacesThatBlockAndKeepsTheRest)
{
    const QString donor = write("donor.mp3", song(QByteArray(), id3v1("Imported", "Someone", 3, 8)));
    const QString folder = exportFolder();
    // value(0) yields an empty string when nothing was exported, so the assertion below reports it
    // instead of an index running out of range.
    const QString tg1 = TagFileExchange::ExportTags({donor}, folder, true, false).value(0);
    ASSERT_FALSE(tg1.isEmpty());

    const QString target = write(
        "t.mp3", song(textFrame23("TIT2", "Kept") + txxxFrame23("Odd", "frame"), id3v1("Old", "Old artist")));
    const QByteArray before = bytes(target);
    const QByteArray tagFile = bytes(tg1);
    EXPECT_TRUE(TagFileExchange::ImportTags({{target, tg1, QString()}}));

    const QByteArray after = bytes(target);
    // Byte equality up to the old ID3v1 block shows that the ID3v2 tag, with its TXXX frame, and
    // the audio were not written anew in another form.
    EXPECT_EQ(after.left(before.size() - 128), before.left(before.size() - 128));
    EXPECT_EQ(after.right(128), tagFile);
    EXPECT_EQ(readMpeg(target).V1Title, QStringLiteral("Imported"));
    // The user's tag file stays.
    EXPECT_EQ(bytes(tg1), tagFile);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(TagFileExchangeTest, ImportingAnID3v2FilePutsThatTagInFrontOfTheAudio)
{
    const QString donor =
        write("donor.mp3", song(textFrame23("TIT2", "New title") + textFrame23("TPE1", "New"), QByteArray()));
    const QString tg2 = TagFileExchange::ExportTags({donor}, exportFolder(), false, true).value(0);
    ASSERT_FALSE(tg2.isEmpty());
    const QString target = write("t.mp3", song(textFrame23("TIT2", "Old"), id3v1("V1", "Kept")));
    const taglibview::TMpegView before = readMpeg(target);
    EXPECT_TRUE(TagFileExchange::ImportTags({{target, QString(), tg2}}));
    const taglibview::TMpegView after = readMpeg(target);
    EXPECT_EQ(after.Text("TIT2"), QStringLiteral("New title"));
    EXPECT_EQ(after.Text("TPE1"), QStringLiteral("New"));
    EXPECT_EQ(after.V1Artist, QStringLiteral("Kept"));
    // The new front tag may differ in size and shift the audio, so the audio is compared by digest
    // rather than by position.
    EXPECT_EQ(after.AudioDigest, before.AudioDigest);
    EXPECT_TRUE(QFileInfo::exists(tg2));
}

TEST_F(TagFileExchangeTest, FilesThatAreNoTagsAreRefusedAndTheAudioFileStaysAsItIs)
{
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(300, 'j');
    struct Case {
        const char *Name;
        QByteArray Bytes;
        bool AsV2;
    };
    // A valid tag with bytes after it. Importing it would put those extra bytes in front of the
    // audio.
    QByteArray tagWithTail = id3v23(textFrame23("TIT2", "x"));
    tagWithTail += "trailing audio";
    // Neither length nor marker is enough alone: short.TG1 starts with "TAG" but has 103 bytes,
    // while jpeg.TG1 has the full 128 without the marker.
    const Case cases[] = {
        {"jpeg.TG2", jpeg, true},
        {"empty.TG2", QByteArray(), true},
        {"tail.TG2", tagWithTail, true},
        {"short.TG1", QByteArray("TAG") + QByteArray(100, 'x'), false},
        {"jpeg.TG1", jpeg.left(128).leftJustified(128, 'j'), false},
    };
    const QString target = write("t.mp3", song(textFrame23("TIT2", "Old"), id3v1("V1", "Kept")));
    const QByteArray before = bytes(target);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Messages pile up in the fixture, so without this the count of one would fail from the
        // second case on.
        messages.clear();
        const QString tagFile = write(QLatin1String(c.Name), c.Bytes);
        const TTagImportRow row{target, c.AsV2 ? QString() : tagFile, c.AsV2 ? tagFile : QString()};
        EXPECT_FALSE(TagFileExchange::ImportTags({row}));
        EXPECT_EQ(bytes(target), before);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(tagFile));
    }
}

TEST_F(TagFileExchangeTest, RowsWithoutTagFilesOnlyAdvanceTheProgress)
{
    const QString a = write("a.mp3", song(textFrame23("TIT2", "A"), QByteArray()));
    const QByteArray before = bytes(a);
    // A row with both paths empty counts as success; its file is still named in the progress.
    EXPECT_TRUE(TagFileExchange::ImportTags({{a, QString(), QString()}}));
    EXPECT_EQ(bytes(a), before);
    EXPECT_EQ(progress.Texts, QStringList{a});
}

} // namespace
