/*
 * Feeds damaged input to the ID3v1 and Lyrics3 readers and checks that whatever they accept keeps
 * within its limits. Each test alters a well-formed seed and reads the result into a fresh object.
 * The Lyrics3 reader has to find a tag first, because the read starts at a position worked out
 * from the size found.
 */
#include "tagmodel/streams/Mutator.h"
#include "RecordingUi.h"
#include "tagmodel/ID31Object.h"
#include "tagmodel/Lyrics3Object.h"

#include <gtest/gtest.h>

#include <QBuffer>

TEST(MutatedInput, ID31ReaderNeverCrashes)
{
    QByteArray seed(128, '\0');
    seed.replace(0, 3, "TAG");
    seed.replace(3, 5, "Title");
    seed.replace(93, 4, "1999");
    // In ID3v1.1 a zero at offset 125 makes the next byte a track number, so this is track 3.
    seed[126] = 3;
    seed[127] = 17;
    Mutator mutator(31);
    for (int i = 0; i < 3000; ++i) {
        QByteArray input = mutator.mutate(seed);
        // Odd rounds are padded or cut to 128 bytes, so damaged content is also tried at full tag
        // size.
        if (i % 2)
            input = input.leftJustified(128, '\0', true);
        TID31Object tag;
        if (tag.FromBytes(input)) {
            EXPECT_LE(tag.Title.size(), 30);
            EXPECT_LE(tag.Comment.size(), 30);
            EXPECT_LE(tag.Year.size(), 4);
            EXPECT_TRUE(tag.Genre <= 147 || tag.Genre == 255);
            EXPECT_EQ(tag.ToBytes().size(), 128);
        }
    }
}

TEST(MutatedInput, Lyrics3ReaderNeverCrashes)
{
    RecordingUi ui;
    TagModelServices::ScopedServices services(nullptr, &ui);
    TLyrics3Object source;
    source.Author = QStringLiteral("Author");
    source.ExtTitle = QStringLiteral("Title");
    source.LyricsLines = QStringList{QStringLiteral("one"), QStringLiteral("two")};
    source.InfoLines = QStringList{QStringLiteral("info")};
    source.ImageDescriptions = QStringList{QStringLiteral("a.jpg||A||"), QStringLiteral("b.jpg||B||[00:01]")};
    const QByteArray tag = source.ToBytes();
    const QByteArray id31 = "TAG" + QByteArray(125, 'x');
    // A tag before an ID3v1 block, a tag at the end, and a tag alone.
    const QByteArray seeds[] = {QByteArray(200, 'a') + tag + id31, QByteArray(50, 'a') + tag, tag};

    Mutator mutator(104);
    for (int i = 0; i < 4000; ++i) {
        const QByteArray input = mutator.mutate(seeds[i % std::size(seeds)]);
        // Both sizes are tried on each input, so the search also starts from a wrong end.
        for (const int id31Size : {0, 128}) {
            QByteArray copy = input;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            TLyrics3Object read;
            if (read.FindTag(&buffer, id31Size)) {
                const qint64 start = input.size() - id31Size - read.TagSize;
                ASSERT_GE(start, 0);
                buffer.seek(start);
                read.ReadFromStream(&buffer);
                EXPECT_EQ(read.ImageFiles.size(), read.ImageDescriptions.size());
                EXPECT_EQ(read.ImageFiles.size(), read.ImageTimeStamps.size());
            }
        }
        // Decode also gets the bytes directly, with no search before it.
        TLyrics3Object direct;
        direct.Decode(input);
    }
}
