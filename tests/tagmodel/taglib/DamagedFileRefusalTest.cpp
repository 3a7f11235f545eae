// Writes that must not go in: an Ogg file with one damaged page, a FLAC file under
// any name, an MP3 file whose tag header lies about its size. Each is refused with
// a message naming the file and what is wrong, and the file stays byte for byte;
// where a write may go in, the audio the player's decoder gets stays the same.

#include "support/TestEnv.h"
#include "tagmodel/cachehandler/EditFlow.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include "DecodedAudio.h"
#include "WriteTestFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <id3v2tag.h>
#include <mpegfile.h>
#include <vorbisfile.h>
#include <xiphcomment.h>

#include <functional>

namespace damagedrefusal {

QByteArray fixture(const char *name)
{
    return zvtest::readAll(zvtest::dataPath(QStringLiteral("tagwrite/") + QLatin1String(name)));
}

// The tool is looked for in the folder of the test program itself, so it has to be built into the
// same place.
QString zvtagdump()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zvtagdump");
}

// The outcome of one run of a program. Exit stays -1 unless the program ended by itself, so a
// crash cannot pass for the exit code 1 that a refusal gives.
struct TRun {
    int Exit = -1;
    QString Errors; // standard error
};

TRun run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to two minutes. EXPECT is used because a gtest ASSERT cannot stand in a function
    // that returns a value, so a timeout is recorded and the caller's checks still run.
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// The file with one byte changed.
QByteArray changed(QByteArray bytes, qint64 at, char mask = 0x20)
{
    // XOR with a mask other than 0 is sure to change the byte, whatever it held. The default mask
    // flips one bit, and the file's length stays the same. The position must lie inside the bytes.
    bytes[at] = char(bytes.at(at) ^ mask);
    return bytes;
}

} // namespace damagedrefusal

// Adds one check to the shared fixture: a refused write may not leave a temporary or side file
// next to the song.
class DamagedFileRefusal : public TagWriteTest {
protected:
    // Nothing but the file itself is left in its folder.
    void expectAlone(const QString &path)
    {
        // Hidden and system files are listed too, since a leftover with a leading dot would
        // otherwise go unseen.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QFileInfo(path).fileName()});
    }
};

// Damages one page at a time in a file that is otherwise good. The write must fail as a whole,
// even where the damage lies in audio pages that a new title has no need to touch.
TEST_F(DamagedFileRefusal, AnOggFileWithOneDamagedPageIsRefusedWhole)
{
    using namespace damagedrefusal;
    const QByteArray good = fixture("vorbis-two-header-pages.ogg");
    const QList<oggtest::Page> pages = oggtest::walkPages(good);
    ASSERT_EQ(pages.size(), 10);
    // An Ogg page starts with 27 fixed bytes, then one byte for each segment, then the body.
    // Offsets given to this helper therefore count from the first byte of packet data.
    const auto bodyAt = [&](int page) { return pages[page].offset + 27 + pages[page].segments.size(); };
    QByteArray missing = good;
    // Takes out a whole page. The pages left are each intact with a correct checksum, so only the
    // jump in the page numbers from 4 to 6 gives the loss away.
    missing.remove(pages[5].offset, pages[5].raw.size());
    QByteArray zeroed = good;
    // The checksum is the four bytes at offset 22 of the page header. A value of 0 must count as a
    // wrong checksum and not as one that was left out.
    qToLittleEndian<quint32>(0, zeroed.data() + pages[6].offset + 22);
    // The words column holds what the message must say for that kind of damage. In the first case
    // the lowest bit of a segment's length flips, so the page seems one byte longer or shorter
    // than it is.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *words;
    } cases[] = {
        {"a segment-table entry of an audio page", changed(good, pages[4].offset + 27, 0x01), "checksum"},
        {"a byte of an audio packet", changed(good, bodyAt(5) + 40), "checksum"},
        {"an audio page's checksum zeroed", zeroed, "checksum"},
        {"an audio page missing", missing, "numbered"},
        {"a byte of the setup header", changed(good, bodyAt(2) + 100), "checksum"},
        {"the last page cut short", good.left(good.size() - 20), "cut short"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = put(c.bytes, QStringLiteral("damaged.ogg"));
        // The messages gather in the fixture. Without clearing them, those of an earlier case
        // could satisfy the check below.
        ui.errors.clear();
        const editflow::TEditResult result = editflow::changeTitle(path, QStringLiteral("New title"));
        EXPECT_NE(result.Commit, kCommitDone);
        EXPECT_TRUE(zvtest::readAll(path) == c.bytes) << "the file changed";
        // The message must give the path, the kind of damage and the offset; a general failure
        // text is not enough.
        EXPECT_TRUE(result.Error.contains(path) && result.Error.contains(QLatin1String(c.words))
                    && result.Error.contains(QLatin1String("offset")))
            << result.Error.toStdString();
        // The user is told.
        EXPECT_TRUE(ui.errors.join(QLatin1Char('\n')).contains(result.Error)) << ui.errors.join('\n').toStdString();
        expectAlone(path);
        QFile::remove(path);
    }
}

// The counterpart to the refusals: the same file undamaged has to be accepted, so a writer that
// refuses everything cannot pass.
TEST_F(DamagedFileRefusal, AnIntactOggWithTwoHeaderPagesIsWrittenAndKeepsItsAudioPages)
{
    using namespace damagedrefusal;
    const QByteArray before = fixture("vorbis-two-header-pages.ogg");
    const QString path = put(before, QStringLiteral("intact.ogg"));
    // Decoded before the edit, because the write replaces the file at this path.
    const decodedaudio::TDecoded audio = decodedaudio::decode(path);
    ASSERT_EQ(audio.Error, "");
    // Guards the comparison further down: two decodes that both gave next to nothing would be
    // equal as well.
    ASSERT_GT(audio.Pcm.size(), 40000);
    unsigned comments = 0;
    {
        // The inner block closes TagLib's handle on the file before the editor writes to it. The
        // false skips reading the audio properties, as only the comments are needed.
        TagLib::Ogg::Vorbis::File taglib(QFile::encodeName(path).constData(), false);
        ASSERT_TRUE(taglib.isValid());
        comments = taglib.tag()->fieldCount();
        ASSERT_GE(comments, 40u);
    }

    const editflow::TEditResult result = editflow::changeTitle(path, QStringLiteral("New title"));
    ASSERT_EQ(result.Commit, kCommitDone) << result.Error.toStdString();

    TagLib::Ogg::Vorbis::File taglib(QFile::encodeName(path).constData(), false);
    ASSERT_TRUE(taglib.isValid());
    EXPECT_EQ(taglib.tag()->title(), TagLib::String("New title"));
    EXPECT_EQ(taglib.tag()->artist(), TagLib::String("Fixture artist"));
    EXPECT_EQ(taglib.tag()->fieldCount(), comments); // the other tagger's comments all stay
    EXPECT_EQ(decodedaudio::decode(path), audio);
    // The headers keep their two pages, so every page behind them keeps its bytes.
    const QByteArray after = zvtest::readAll(path);
    const QList<oggtest::Page> old = oggtest::walkPages(before);
    const QList<oggtest::Page> now = oggtest::walkPages(after);
    ASSERT_EQ(now.size(), old.size());
    // Page 0 holds the identification header, pages 1 and 2 the comment and setup headers, so the
    // audio starts at page 3. Comparing from there to the end covers the page numbers and
    // checksums too; one header page more or less would change them all.
    EXPECT_TRUE(after.mid(now[3].offset) == before.mid(old[3].offset)) << "the audio pages changed";
    // A header page whose comments changed needs a new checksum, which the byte comparison above
    // does not look at.
    for (const oggtest::Page &page : now)
        EXPECT_TRUE(page.crcValid()) << page.offset;
}

// Runs each way of writing a tag against the same FLAC bytes under three names. The content has to
// decide, since a name ending in mp3 or ogg would otherwise let a writer in.
TEST_F(DamagedFileRefusal, FlacIsRefusedByEveryWriterUnderAnyName)
{
    using namespace damagedrefusal;
    const QByteArray flac = fixture("tone.flac");
    ASSERT_TRUE(flac.startsWith("fLaC"));
    // The commit functions take the new tag from a file of its own, so the block is first written
    // to a side file under a new name.
    const auto sideFile = [](const char *extension, const QByteArray &bytes) {
        const QString side = NewTagSideFileName(QLatin1String(extension));
        EXPECT_TRUE(zvtest::writeAll(side, bytes));
        return side;
    };
    const struct {
        const char *name;
        // Each entry hides a different interface behind one shape. An empty result means the
        // writer claims success, and that fails the check for the path below, so a silent write is
        // caught even if the bytes happen to be the same.
        std::function<QString(const QString &)> write; // what went wrong; empty when written
    } writers[] = {
        {"the editors' side files with an ID3v1 block",
         [](const QString &path) {
             const editflow::TEditResult r = editflow::changeTitle(path, QStringLiteral("X"), true);
             return r.Commit == kCommitDone ? QString() : r.Error;
         }},
        {"an ID3v1 block",
         [&](const QString &path) {
             TMP3Object writer;
             const QString side = sideFile("ID31", mp3fixture::id3v1("X", "Y"));
             return writer.CommitID31File(path, side) ? QString() : writer.LastError;
         }},
        {"a Lyrics3 tag",
         [&](const QString &path) {
             TMP3Object writer;
             const QString side = sideFile("L3", mp3fixture::lyrics3("la"));
             return writer.CommitLyrics3File(path, side) ? QString() : writer.LastError;
         }},
        {"the tag remover",
         [](const QString &path) {
             TMP3Object remover;
             return remover.RewriteKeepingTags(path, false, false, false) ? QString() : remover.LastError;
         }},
        {"the whole-file writer",
         [](const QString &path) {
             TMP3Object whole;
             // Refusing at load time is as good as refusing at save time, so the message of
             // whichever step stops first is returned.
             if (!whole.LoadFile(path))
                 return whole.LastError;
             whole.SetID32Title(QStringLiteral("X"));
             return whole.SaveFile(path, true, true, false) ? QString() : whole.LastError;
         }},
    };
    for (const char *name : {"tone.flac", "tone.mp3", "tone.ogg"}) {
        for (const auto &writer : writers) {
            SCOPED_TRACE(std::string(name) + ", " + writer.name);
            // Put down afresh for each writer, so that one that did change the file cannot spoil
            // the cases after it.
            const QString path = put(flac, QLatin1String(name));
            const QString why = writer.write(path);
            EXPECT_TRUE(zvtest::readAll(path) == flac) << "the file changed";
            EXPECT_TRUE(why.contains(path)) << why.toStdString();
            // The ID3 writers say what the file is; the Vorbis writer that it holds no Ogg Vorbis.
            EXPECT_TRUE(why.contains(QLatin1String("FLAC")) || why.contains(QLatin1String("Vorbis")))
                << why.toStdString();
            QFile::remove(path);
        }
    }
}

// Builds headers that break the ID3v2 layout in different ways. A tag whose end cannot be right is
// refused; one that is merely too short, or has an undamaged footer, is written, and then the
// decoded audio is what counts.
TEST_F(DamagedFileRefusal, AnMp3WhoseTagHeaderLiesIsRefusedOrKeepsItsAudio)
{
    using namespace damagedrefusal;
    const QByteArray good = fixture("id3v24-chapters.mp3");
    ASSERT_TRUE(good.startsWith("ID3\x04"));
    // The size is held in bytes 6 to 9, seven bits to a byte, and does not count the ten bytes of
    // the header. 256 is therefore stored as 00 00 02 00.
    const auto withSize = [&](quint32 size) {
        QByteArray bytes = good;
        bytes.replace(6, 4, mp3fixture::syncSafe(size));
        return bytes;
    };
    QByteArray illegal = good;
    // The top bit of a size byte must be 0 in this coding. Here the 02 of the stored 256 becomes
    // 82.
    illegal[8] = char(quint8(illegal[8]) | 0x80);
    QByteArray noFooter = good;
    // Byte 5 holds the flags, and 0x10 promises a footer. Nothing is added behind the tag, so the
    // promise is false.
    noFooter[5] = 0x10;
    // The same with the footer there, ten bytes behind the tag.
    QByteArray footer = noFooter;
    // A footer repeats the header's version, flags and size, seven bytes from offset 3, behind the
    // mark 3DI. It goes in at 266, the header's 10 bytes plus 256 of tag. The size field stays
    // 256, because it does not count the footer.
    footer.insert(10 + 256, QByteArray("3DI") + noFooter.mid(3, 7));
    // The insertion point above and several cases below rest on the tag being exactly 256 bytes,
    // so a changed test file must stop here.
    ASSERT_EQ(good.mid(6, 4), mp3fixture::syncSafe(256));
    QByteArray extended = footer;
    // 0x50 is the footer flag 0x10 together with the extended-header flag 0x40.
    extended[5] = 0x50; // and an extended header that is not there
    QByteArray v1Mark = good;
    // The ID3v1 block is the last 128 bytes and starts with TAG. This turns its second letter into
    // X, so the block is no longer recognised by its mark.
    v1Mark[v1Mark.size() - 127] = 'X';
    // 0x0FFFFFFF is the largest size the four bytes can hold. For a file of N bytes, a size of N -
    // 9 makes the tag end at 10 + N - 9 = N + 1, one past the end, which is the smallest lie of
    // that kind. Cutting to 200 bytes leaves less than the 266 the header claims.
    const struct {
        const char *name;
        QByteArray bytes;
        bool refused;
    } cases[] = {
        {"size field beyond the end of the file", withSize(0x0FFFFFFF), true},
        {"size field one byte beyond the end", withSize(quint32(good.size() - 9)), true},
        {"a size byte with its top bit set", illegal, true},
        {"the file cut inside the tag", good.left(200), true},
        {"size field 0", withSize(0), false},
        {"size field half the tag", withSize(128), false},
        {"a footer flag without a footer", noFooter, true},
        {"a footer flag, the footer, no extended header behind its flag", extended, true},
        {"a footer", footer, false},
        {"an ID3v1 block whose mark is damaged", v1Mark, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = put(c.bytes, QStringLiteral("lying.mp3"));
        // A second file with the same bytes that is not edited. It gives the decoder's result for
        // the damaged file as it was, which need not be that of the good one.
        const QString copy = put(c.bytes, QStringLiteral("copy.mp3"));
        const editflow::TEditResult result = editflow::changeTitle(path, QStringLiteral("New title"));
        const QByteArray after = zvtest::readAll(path);
        if (c.refused) {
            EXPECT_NE(result.Commit, kCommitDone);
            EXPECT_TRUE(after == c.bytes) << "the file changed";
            EXPECT_TRUE(result.Error.contains(path) && result.Error.contains(QLatin1String("ID3v2")))
                << result.Error.toStdString();
        } else {
            EXPECT_EQ(result.Commit, kCommitDone) << result.Error.toStdString();
            EXPECT_EQ(decodedaudio::decode(path), decodedaudio::decode(copy));
        }
        QFile::remove(path);
        QFile::remove(copy);
    }
}

// Behind the audio: an APE tag whose footer gives a wrong size or count, a Lyrics3
// footer with no tag in front of it. No writer takes their word for where the audio
// ends: a title goes in and the decoded audio stays as it was; a Lyrics3 tag goes in
// behind every byte that was there.
TEST_F(DamagedFileRefusal, TagsBehindTheAudioThatLieAboutTheirSizeKeepTheAudio)
{
    using namespace damagedrefusal;
    const QByteArray mpc = zvtest::readAll(zvtest::dataPath(QStringLiteral("musepack/sv8-ape.mpc")));
    // The APE footer is the last 32 bytes of the file, and apeField counts its offsets from there.
    // A test file with anything behind the tag would get the wrong bytes changed.
    ASSERT_TRUE(mpc.right(32).startsWith("APETAGEX"));
    // Overwrites one little-endian number in the footer of a copy: offset 12 is the tag's size, 16
    // its item count. The items themselves stay, so only the footer is wrong.
    const auto apeField = [&](int at, quint32 value) {
        QByteArray bytes = mpc;
        qToLittleEndian<quint32>(value, bytes.data() + bytes.size() - 32 + at);
        return bytes;
    };
    const QByteArray mp3 = fixture("id3v24-chapters.mp3");
    ASSERT_TRUE(mp3.right(128).startsWith("TAG"));
    QByteArray lyricsFooter = mp3;
    // The six digits claim 500 bytes of lyrics in front of the closing mark, but those bytes are
    // audio. A writer that believed them would cut the end of the song away. The footer goes
    // before the ID3v1 block, where a real one would stand.
    lyricsFooter.insert(mp3.size() - 128, "000500LYRICS200");
    const struct {
        const char *name;
        QByteArray bytes;
        const char *extension;
    } cases[] = {
        {"an APE tag of size 0", apeField(12, 0), "mpc"},
        {"an APE tag larger than the file", apeField(12, 0xFFFFFF00u), "mpc"},
        {"an APE tag of a huge item count", apeField(16, 0xFFFFFFF0u), "mpc"},
        {"a Lyrics3 footer without its tag", lyricsFooter, "mp3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = put(c.bytes, QStringLiteral("lying.") + QLatin1String(c.extension));
        const QString copy = put(c.bytes, QStringLiteral("copy.") + QLatin1String(c.extension));
        const editflow::TEditResult result = editflow::changeTitle(path, QStringLiteral("New title"), true);
        ASSERT_EQ(result.Commit, kCommitDone) << result.Error.toStdString();
        EXPECT_EQ(decodedaudio::decode(path), decodedaudio::decode(copy));
        QFile::remove(path);
        QFile::remove(copy);
    }

    const QString path = put(lyricsFooter, QStringLiteral("lyrics.mp3"));
    const QString side = NewTagSideFileName(QStringLiteral("L3"));
    const QByteArray lyrics = mp3fixture::lyrics3("la la");
    ASSERT_TRUE(zvtest::writeAll(side, lyrics));
    TMP3Object writer;
    ASSERT_TRUE(writer.CommitLyrics3File(path, side)) << writer.LastError.toStdString();
    QFile::remove(side);
    // The ID3v1 block has to stay the last 128 bytes, so the new tag goes in just before it. The
    // stray footer counts as bytes to keep and is neither removed nor replaced.
    EXPECT_TRUE(zvtest::readAll(path) == lyricsFooter.left(lyricsFooter.size() - 128) + lyrics + mp3.right(128));
}

// Checks the command-line tool, where the exit code and standard error are all the caller gets to
// see. Both must tell of the refusal.
TEST_F(DamagedFileRefusal, ZvTagDumpSaysWhyOnItsOwnLinesAndChangesNothing)
{
    using namespace damagedrefusal;
    ASSERT_TRUE(QFileInfo::exists(zvtagdump()));
    const QByteArray ogg = fixture("vorbis-two-header-pages.ogg");
    const QList<oggtest::Page> pages = oggtest::walkPages(ogg);
    QByteArray zeroed = ogg;
    // Zeroes the checksum of one audio page, as in the editors' test, so the tool has to notice
    // the same damage.
    qToLittleEndian<quint32>(0, zeroed.data() + pages[5].offset + 22);
    QByteArray lying = fixture("id3v24-chapters.mp3");
    lying.replace(6, 4, mp3fixture::syncSafe(0x0FFFFFFF));
    const struct {
        const char *name;
        QByteArray bytes;
        const char *words;
    } cases[] = {
        {"song.ogg", zeroed, "checksum"},
        {"song.mp3", fixture("tone.flac"), "FLAC"},
        {"song.flac", fixture("tone.flac"), "FLAC"},
        {"lying.mp3", lying, "ID3v2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = put(c.bytes, QLatin1String(c.name));
        const TRun result = run(zvtagdump(), {QStringLiteral("--set"), QStringLiteral("title=X"), path});
        EXPECT_EQ(result.Exit, 1);
        EXPECT_TRUE(result.Errors.contains(path) && result.Errors.contains(QLatin1String(c.words)))
            << result.Errors.toStdString();
        // Messages must be in plain lines for a terminal, with no carriage return left in them.
        EXPECT_FALSE(result.Errors.contains(QLatin1Char('\r'))) << result.Errors.toStdString();
        // Counting the path catches a reason that is printed twice, or a path added in front of a
        // message that already has it.
        EXPECT_EQ(result.Errors.count(path), 1) << "the file is named once: " << result.Errors.toStdString();
        EXPECT_TRUE(zvtest::readAll(path) == c.bytes) << "the file changed";
        QFile::remove(path);
    }
}

// Streams of other codecs under an Ogg Vorbis name are refused by what they hold, as
// they are under their own names, by the editors and by zvtagdump alike.
TEST_F(DamagedFileRefusal, OggStreamsOfOtherCodecsAreRefusedSayingWhatTheyHold)
{
    using namespace damagedrefusal;
    // Makes the start of a stream: 0x02 marks its first page, both pages belong to stream 77, and
    // they are numbered 0 and 1. The second page carries 300 bytes of filler, which lacing splits
    // into 255 + 45.
    const auto firstPage = [](const QByteArray &packet) {
        return oggtest::makePage(0x02, 0, 77, 0, oggtest::lacing(packet.size()), packet) +
               oggtest::makePage(0, 0, 77, 1, oggtest::lacing(300), QByteArray(300, 'p'));
    };
    // The first two differ only in the mark that opens the first packet, the third is FLAC with no
    // Ogg pages at all. The words expected name the codec, so a complaint about page damage would
    // not do. The last case shows that the proper name gives the same answer.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *words;
    } cases[] = {
        {"song.ogg", firstPage("OpusHead" + QByteArray(11, '\1')), "Ogg Opus audio"},
        {"song.ogg", firstPage("\177FLAC\x01\x00" + QByteArray(40, '\1')), "Ogg FLAC audio"},
        {"song.ogg", fixture("tone.flac"), "FLAC audio"},
        {"song.opus", firstPage("OpusHead" + QByteArray(11, '\1')), "Ogg Opus audio"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + c.words);
        const QString path = put(c.bytes, QLatin1String(c.name));
        const editflow::TEditResult edit = editflow::changeTitle(path, QStringLiteral("X"));
        EXPECT_NE(edit.Commit, kCommitDone);
        EXPECT_TRUE(edit.Error.contains(QLatin1String(c.words)) && edit.Error.contains(path))
            << edit.Error.toStdString();
        const TRun tool = run(zvtagdump(), {QStringLiteral("--set"), QStringLiteral("title=X"), path});
        EXPECT_EQ(tool.Exit, 1);
        EXPECT_TRUE(tool.Errors.contains(QLatin1String(c.words))) << tool.Errors.toStdString();
        EXPECT_EQ(tool.Errors.count(path), 1) << tool.Errors.toStdString();
        EXPECT_TRUE(zvtest::readAll(path) == c.bytes) << "the file changed";
        expectAlone(path);
        QFile::remove(path);
    }
}

// MPEG audio that a two-byte look would take for another kind or for none: a first
// frame header with one bit flipped (its layer bits 00, as ADTS headers have them),
// and frames in free format (no bit rate in the header). Decoders play them, and a
// title goes in with the audio kept.
TEST_F(DamagedFileRefusal, MpegAudioIsKnownByItsFramesNotByItsFirstBytes)
{
    using namespace damagedrefusal;
    const QByteArray good = fixture("id3v24-chapters.mp3");
    // The first frame follows the tag's 10 header bytes and its 256 bytes of content. The next
    // line checks that a frame's sync byte really is there.
    const qint64 firstFrame = 10 + 256;
    ASSERT_EQ(quint8(good[firstFrame]), 0xFF);
    QByteArray layerBits = good;
    // Clears bits 1 and 2 of the second header byte, which hold the layer. A byte of 0xFB would
    // become 0xF9.
    layerBits[firstFrame + 1] = char(quint8(layerBits[firstFrame + 1]) & ~0x06);
    // Every frame header's bit-rate field set to 0, the frames as they were.
    QByteArray freeFormat = good;
    int frames = 0;
    // Steps from frame to frame by computed length and stops at the ID3v1 block or where no sync
    // byte follows. It reads the good bytes and changes only the copy, since the length depends on
    // the field being cleared.
    for (qint64 at = firstFrame; at + 4 <= good.size() - 128 && quint8(good[at]) == 0xFF; ++frames) {
        const quint8 rate = quint8(good[at + 2]);
        // The upper four bits are the bit-rate index. The step length below holds for 64 kbit/s
        // only, so another rate must stop the test.
        ASSERT_EQ(rate >> 4, 5) << "64 kbit/s";
        freeFormat[at + 2] = char(rate & 0x0F);
        // A frame takes 144 * 64000 / 44100 = 208.98 bytes, cut down to 208, and one more when the
        // padding bit, bit 1, is set.
        at += 208 + ((rate >> 1) & 1);
    }
    // Makes sure the walk went through the file; if it had stopped after a frame or two, most
    // headers would still have their bit rate.
    ASSERT_GE(frames, 10);
    for (const auto &[name, bytes] : {std::pair{"the layer bits of the first header 00", layerBits},
                                      std::pair{"free format", freeFormat}}) {
        SCOPED_TRACE(name);
        const QString path = put(bytes, QStringLiteral("song.mp3"));
        const QString copy = put(bytes, QStringLiteral("copy.mp3"));
        const editflow::TEditResult result = editflow::changeTitle(path, QStringLiteral("New title"));
        ASSERT_EQ(result.Commit, kCommitDone) << result.Error.toStdString();
        const QByteArray after = zvtest::readAll(path);
        // The audio, between the tag and the ID3v1 block (which takes the title too).
        const QByteArray audio = bytes.mid(firstFrame, bytes.size() - firstFrame - 128);
        // The tag in front may have grown, so the audio is found from the end: the last 128 bytes
        // are the ID3v1 block, and the audio is the stretch just before it.
        EXPECT_TRUE(after.right(128 + audio.size()).left(audio.size()) == audio) << "the audio changed";
        EXPECT_EQ(decodedaudio::decode(path), decodedaudio::decode(copy));
        TagLib::MPEG::File taglib(QFile::encodeName(path).constData(), false);
        // TagLib gives a null pointer when the file has no ID3v2 tag, so this must hold before the
        // title is read.
        ASSERT_TRUE(taglib.ID3v2Tag());
        EXPECT_EQ(taglib.ID3v2Tag()->title(), TagLib::String("New title"));
        QFile::remove(path);
        QFile::remove(copy);
    }
}

// On a file system that is full, a real one of its own, zvtagdump gives the reason.
TEST_F(DamagedFileRefusal, ZvTagDumpOnAFullDiskSaysSo)
{
    using namespace damagedrefusal;
    ASSERT_TRUE(QFileInfo::exists(zvtagdump()));
    const QString mp3 = put(fixture("id3v24-chapters.mp3"), QStringLiteral("song.mp3"));
    const QString ogg = put(fixture("vorbis-two-header-pages.ogg"), QStringLiteral("song.ogg"));
    const QString mount = dir.filePath(QStringLiteral("full"));
    // The folder has to exist beforehand, as mount needs a place to mount on.
    ASSERT_TRUE(QDir().mkpath(mount));
    // A small file system of its own in a mount namespace of its own, filled up
    // behind the two files; each file is then compared with its copy outside.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=256k zvfull \"$1\" 2>/dev/null || exit 77\n"
        "cp \"$2\" \"$3\" \"$1\"/ || exit 78\n"
        "dd if=/dev/zero of=\"$1\"/filler bs=4k 2>/dev/null\n"
        "\"$4\" --set title=X \"$1\"/song.mp3 >/dev/null; echo \"mp3 exit $?\"\n"
        "\"$4\" --set title=X \"$1\"/song.ogg >/dev/null; echo \"ogg exit $?\"\n"
        "cmp -s \"$2\" \"$1\"/song.mp3 && echo \"mp3 same\"\n"
        "cmp -s \"$3\" \"$1\"/song.ogg && echo \"ogg same\"\n");
    QProcess process;
    // unshare -m gives the script its own mounts, and private propagation keeps them from showing
    // outside, so there is nothing to unmount afterwards. The sh behind the script fills $0, which
    // makes the mount point $1.
    process.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("--propagation"),
                                              QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                                              script, QStringLiteral("sh"), mount, mp3, ogg, zvtagdump()});
    if (!process.waitForStarted())
        GTEST_SKIP() << "no unshare here";
    ASSERT_TRUE(process.waitForFinished(120000));
    // Exit code 77 is the script's own sign that mounting was not allowed. That depends on the
    // rights of the machine and says nothing about the tool, so the test is skipped and not
    // failed.
    if (process.exitCode() == 77 || (process.exitCode() != 0 && process.readAllStandardOutput().isEmpty()))
        GTEST_SKIP() << "no file system of its own can be mounted here";
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // Each file is tried on its own, since MP3 and Ogg are written in different ways and both must
    // report the failure.
    EXPECT_TRUE(out.contains(QLatin1String("mp3 exit 1")) && out.contains(QLatin1String("ogg exit 1"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("mp3 same")) && out.contains(QLatin1String("ogg same"))) << out.toStdString();
    // Both reasons must appear somewhere in the output of the two runs, so neither may be
    // swallowed or replaced by a bare result code.
    EXPECT_TRUE(errors.contains(QLatin1String("not enough free disk space"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String("No space left on device"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QLatin1String("Commit result"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QLatin1Char('\r'))) << errors.toStdString();
}
