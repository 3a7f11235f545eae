// Pictures embedded in Ogg Vorbis comments: FLAC picture blocks read defensively, the
// older COVERART comment, a cover spread over many pages, and the picture written out
// as an attached picture is.
#include "OggPictureFiles.h"

#include "tagmodel/EmbeddedPictures.h"
#include "tagmodel/id3v2/FakeServices.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace oggtest;

namespace {

// These 206 bytes open with a JPEG's start marker and close with its end marker, with plain filler
// between. The opening bytes matter: the case with an empty MIME type below expects image/jpeg
// from them alone.
const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(200, '\x5A') + "\xFF\xD9";

// A block whose 32-bit field at offset lies.
QByteArray withField(QByteArray block, int offset, quint32 value)
{
    // The block came in by value, so writing through data() changes a copy and the caller's good
    // block stays whole for the next case. Bounds are not checked: offset + 4 must lie within the
    // block.
    qToBigEndian<quint32>(value, block.data() + offset);
    return block;
}

} // namespace

TEST(FlacPictureBlock, ReadsAWholeBlockAndRefusesOneThatLies)
{
    // The accented letter takes two bytes in UTF-8, so the description's length field says 8
    // although seven characters are expected back.
    const QByteArray good = flacPictureBlock(3, "image/jpeg", "Front \xC3\xA9", kJpeg);
    TAPICFrame picture;
    ASSERT_TRUE(ParseFlacPictureBlock(good, picture));
    EXPECT_TRUE(picture.Present);
    EXPECT_EQ(picture.PictureType, 3);
    EXPECT_EQ(picture.MIMEType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(picture.Description, QStringLiteral("Front \u00E9"));
    EXPECT_EQ(picture.Picture, kJpeg);
    EXPECT_EQ(picture.PictureSize, kJpeg.size());

    // Counted back from the end: 256 - 206 - 4 = 46. The front gives the same: type 4, MIME length
    // 4 and text 10, description length 4 and text 8, then four fields of 4 bytes.
    const qsizetype dataLength = good.size() - kJpeg.size() - 4; // where the picture's length lies
    // The lying lengths sit at offset 4 for the MIME type and at 8 + 10 for the description,
    // behind the ten letters of image/jpeg. Held in a signed 32-bit number, 0xFFFFFFFF would be
    // -1, and 0x7FFFFFFF would overflow once an offset is added. A picture length of 207 for 206
    // bytes is off by just one.
    const struct {
        const char *name;
        QByteArray block;
    } refused[] = {
        {"empty", QByteArray()},
        {"cut inside the MIME type", good.left(10)},
        {"cut before the picture's length", good.left(dataLength)},
        {"cut inside the picture", good.left(good.size() - 1)},
        {"a MIME length past the end", withField(good, 4, 0xFFFFFFFFu)},
        {"a description length past the end", withField(good, 8 + 10, 0x7FFFFFFFu)},
        {"a picture length past the end", withField(good, int(dataLength), quint32(kJpeg.size() + 1))},
        {"a picture length of 4 GiB", withField(good, int(dataLength), 0xFFFFFFFFu)},
        {"no picture bytes", flacPictureBlock(3, "image/jpeg", "", QByteArray())},
        {"a link instead of the picture", flacPictureBlock(3, "-->", "", "http://example.org/c.jpg")},
    };
    // A new frame for each case, so a Present that is set can come from this block alone and not
    // from an earlier one.
    for (const auto &c : refused) {
        TAPICFrame frame;
        EXPECT_FALSE(ParseFlacPictureBlock(c.block, frame)) << c.name;
        EXPECT_FALSE(frame.Present) << c.name;
    }

    // A type beyond those an attached picture names is shown as the last one, as there.
    TAPICFrame odd;
    ASSERT_TRUE(ParseFlacPictureBlock(flacPictureBlock(77, "", "", kJpeg), odd));
    EXPECT_EQ(odd.PictureType, 20);
    EXPECT_EQ(odd.MIMEType, QStringLiteral("image/jpeg")) << "an empty MIME type is read from the bytes";
}

TEST(VorbisCommentPictures, EveryWellFormedPictureInEntryOrderTheOlderCoverArtLast)
{
    const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(40, '\x01');
    // COVERART stands first here but must come out last, and its COVERARTMIME follows at the very
    // end. The lower-case name must match too. Two entries have to drop out without stopping the
    // rest: one is not base64, the other decodes but claims a MIME type of 9999 bytes in a block
    // of 248.
    const QList<QByteArray> entries = {
        "COVERART=" + png.toBase64(),
        "TITLE=Song",
        "metadata_block_picture=" + flacPictureBlock(4, "image/jpeg", "Back", kJpeg).toBase64(),
        "METADATA_BLOCK_PICTURE=not base64 at all!",
        "METADATA_BLOCK_PICTURE=" +
            withField(flacPictureBlock(3, "image/jpeg", "", kJpeg), 4, 9999).toBase64(),
        "METADATA_BLOCK_PICTURE=" + flacPictureBlock(3, "image/png", "Front", png).toBase64(),
        "COVERARTMIME=image/png",
    };
    const TPictureFrames pictures = VorbisCommentPictures(entries);
    // Three of the seven entries give a picture. Another count ends the test here, because the
    // lines below index up to 2.
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0]->PictureType, 4);
    EXPECT_EQ(pictures[0]->Picture, kJpeg);
    EXPECT_EQ(pictures[1]->PictureType, 3);
    EXPECT_EQ(pictures[1]->Description, QStringLiteral("Front"));
    EXPECT_EQ(pictures[1]->Picture, png);
    EXPECT_EQ(pictures[2]->PictureType, 3) << "COVERART is a front cover";
    EXPECT_EQ(pictures[2]->MIMEType, QStringLiteral("image/png"));
    EXPECT_EQ(pictures[2]->Picture, png);
}

// A cover of 300 KB spreads its comment over many pages; it is read whole from the
// file and written out under a name of our own, with its bytes unchanged.
TEST(OggPictures, ACoverOverManyPagesIsReadAndWrittenOutWhole)
{
    zvtest::ScopedHome home;
    RecordingUi ui;
    TagModelServices::ScopedServices services{nullptr, &ui};
    QByteArray jpeg = kJpeg;
    // The multiplier is odd, so the values run through all 256 bytes before they repeat, and bytes
    // lost or shifted at a page border show in the comparison. The start of kJpeg stays in front.
    for (int i = 0; jpeg.size() < 300 * 1024; ++i)
        jpeg.append(char(i * 37 + 11));
    const QString file = home.file(QStringLiteral("cover.ogg"));
    ASSERT_TRUE(
        zvtest::writeAll(file, oggWithComments({"TITLE=Song", "ALBUM=Album", frontCoverEntry(jpeg)})));
    // A page body holds at most 255 * 255 = 65,025 bytes. In base64 the cover takes about 409,700,
    // so the comment and setup headers fill seven pages; with the identification page and four
    // audio pages that makes 12.
    ASSERT_GT(walkPages(zvtest::readAll(file)).size(), 10);

    TPictureFrames pictures;
    QString error;
    ASSERT_TRUE(ReadOggVorbisPictures(file, pictures, error)) << error.toStdString();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->Picture, jpeg);

    const QString folder = home.file(QStringLiteral("temp"));
    QDir().mkpath(folder);
    const QString exported = ExtractOggPictureToFolder(file, 3, folder + QLatin1Char('/'));
    ASSERT_FALSE(exported.isEmpty()) << ui.errors.join('\n').toStdString();
    EXPECT_EQ(QFileInfo(exported).path(), folder);
    EXPECT_TRUE(exported.endsWith(QLatin1String(".jpg")));
    EXPECT_EQ(zvtest::readAll(exported), jpeg);
    // An empty name also stands for a picture that is not there. What tells this from a failure is
    // the list of errors, which must still be empty.
    EXPECT_TRUE(ExtractOggPictureToFolder(file, 4, folder + QLatin1Char('/')).isEmpty()) << "no back cover";
    EXPECT_TRUE(ui.errors.isEmpty());

    // A file without pictures, or without a Vorbis stream, has none and says nothing;
    // a file that cannot be read is told.
    const QString plain = home.file(QStringLiteral("plain.ogg"));
    ASSERT_TRUE(zvtest::writeAll(plain, oggWithComments({"TITLE=Song"})));
    const QString notOgg = home.file(QStringLiteral("not.ogg"));
    ASSERT_TRUE(zvtest::writeAll(notOgg, QByteArray(4096, 'x')));
    for (const QString &none : {plain, notOgg}) {
        // On the first round pictures still holds the cover read above, so a reader that merely
        // appended to the list would fail the next check.
        EXPECT_TRUE(ReadOggVorbisPictures(none, pictures, error)) << error.toStdString();
        EXPECT_TRUE(pictures.empty());
        EXPECT_TRUE(ExtractOggPictureToFolder(none, 3, folder + QLatin1Char('/')).isEmpty());
    }
    // This has to come before the missing file is tried, since ui.errors gathers messages over the
    // whole test.
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_FALSE(ReadOggVorbisPictures(home.file(QStringLiteral("missing.ogg")), pictures, error));
    EXPECT_TRUE(ExtractOggPictureToFolder(home.file(QStringLiteral("missing.ogg")), 3, folder).isEmpty());
    // Both calls on the missing file fail, yet one message is due: reading hands its reason back
    // in error, while extracting tells the user.
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].startsWith(QStringLiteral("Error extracting attached picture.")))
        << ui.errors[0].toStdString();
}
