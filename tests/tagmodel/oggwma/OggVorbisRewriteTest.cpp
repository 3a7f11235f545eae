/*
 * Writes changed comments into Ogg Vorbis files in a temporary folder and checks the bytes that
 * result. A test builds a file from a FileSpec, stores it with put, loads it, sets comments and
 * calls WriteVorbisCommentsToFile; then it reads the file back and walks its pages and packets.
 * The checks cover the stored entries, page numbers and checksums, audio pages, foreign streams
 * and bytes around the stream, and for a refused or failed write that the file is unchanged. The
 * hooks of SafeFileRewrite are shared by the whole process, so the test that sets them resets them
 * after each write.
 */
#include "OggPageCheck.h"
#include "OggTestFiles.h"
#include "support/TestEnv.h"

#include "tagmodel/OggVorbisAudioTypeEx.h"
#include "tagmodel/SafeFileRewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace oggtest;

namespace {

// GoogleTest makes a new fixture object for each test, so each starts with an empty folder of its
// own. The helpers cover the steps that repeat: store bytes, load, write a title, and look at the
// stored result.
class OggVorbisRewrite : public ::testing::Test {
protected:
    // Removes the folder with its content when the fixture goes. Several tests list this folder to
    // find leftovers of a rewrite, so a test that does so must not place other files here.
    QTemporaryDir dir;

    // Loops call this again with the same name to start each case from fresh bytes.
    QString put(const QByteArray &bytes, const QString &name = QStringLiteral("song.ogg"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }

    // With no stream given, the object reads the file at path. The result of the read is ignored,
    // so a file that is not Ogg also yields an object, which the refusal test needs.
    static std::unique_ptr<TOggVorbisAudioTypeEx> load(const QString &path)
    {
        auto ogg = std::make_unique<TOggVorbisAudioTypeEx>();
        ogg->ReadFromStream(nullptr, 0, false, path);
        return ogg;
    }

    // Sets the title and writes; the error text, empty when written.
    static QString writeTitle(const QString &path, const QString &title)
    {
        auto ogg = load(path);
        SetVorbisComment(*ogg, QStringLiteral("TITLE"), title);
        QString error;
        // An empty text means success to the callers, so a failure that gives no reason must still
        // return some words, or it would pass for a written file.
        if (!WriteVorbisCommentsToFile(*ogg, path, QString(), &error))
            return error.isEmpty() ? QStringLiteral("failed without a reason") : error;
        return QString();
    }

    // The comment packet's entries as stored in the file.
    static QList<QByteArray> storedEntries(const QByteArray &file)
    {
        // The search for the first OggS skips a tag in front of the stream. Packet 0 identifies
        // the stream and packet 1 holds the comments. An empty list can also mean that there was
        // no such packet or that it did not parse.
        const QList<QByteArray> packets = packetsOf(walkPages(file, file.indexOf("OggS")));
        TVorbisCommentPacket parsed;
        if (packets.size() < 2 || !TVorbisCommentPacket::Parse(packets[1], parsed))
            return {};
        return parsed.Entries;
    }

    // Every page verifies, sequence numbers run on without a gap, and the audio pages
    // equal the original ones but for sequence number and CRC.
    static void expectSoundFile(const QByteArray &before, const QByteArray &after, qint64 audioStartBefore)
    {
        // Fits only a file with a single stream and nothing behind it: the walk must end at the
        // last byte and page i must have number i. Files with a suffix or a second stream need the
        // checks of the later tests. An ASSERT that fails here leaves this helper, not the test
        // that called it.
        qint64 end = 0;
        const QList<Page> pages = walkPages(after, after.indexOf("OggS"), &end);
        EXPECT_EQ(end, after.size()) << "bytes behind the last page";
        ASSERT_GE(pages.size(), 3);
        for (int i = 0; i < pages.size(); ++i) {
            EXPECT_TRUE(pages[i].crcValid()) << "page " << i;
            EXPECT_EQ(pages[i].sequence, quint32(i)) << "page " << i;
        }
        const QList<Page> oldAudio = walkPages(before, audioStartBefore);
        ASSERT_GE(pages.size(), oldAudio.size());
        // The number of header pages may have changed, so the audio pages are paired from the end:
        // with 5 old audio pages, the last 5 new pages are compared.
        const QList<Page> newAudio = pages.mid(pages.size() - oldAudio.size());
        for (int i = 0; i < oldAudio.size(); ++i) {
            EXPECT_EQ(newAudio[i].flags, oldAudio[i].flags);
            EXPECT_EQ(newAudio[i].granule, oldAudio[i].granule);
            EXPECT_EQ(newAudio[i].serial, oldAudio[i].serial);
            EXPECT_EQ(newAudio[i].segments, oldAudio[i].segments);
            EXPECT_EQ(newAudio[i].body, oldAudio[i].body);
        }
        // The setup packet passes unchanged.
        const QList<QByteArray> oldPackets = packetsOf(walkPages(before, before.indexOf("OggS")));
        const QList<QByteArray> newPackets = packetsOf(pages);
        // Packet 1 is the comment packet and is meant to differ, so only the packets on both sides
        // of it are compared.
        ASSERT_GE(newPackets.size(), 3);
        EXPECT_EQ(newPackets[0], oldPackets[0]);
        EXPECT_EQ(newPackets[2], oldPackets[2]);
    }
};

} // namespace

TEST_F(OggVorbisRewrite, KeepsUnmanagedCommentsAndStoresUtf8)
{
    const QByteArray longComment = "LYRICS=" + QByteArray(300, 'w');
    FileSpec spec;
    spec.entries = {"TITLE=Joga", "artist=Bj\xC3\xB6rk", "REPLAYGAIN_TRACK_GAIN=-6.20 dB", longComment};
    qint64 audioStart = 0;
    const QByteArray before = buildFile(spec, &audioStart);
    const QString path = put(before);

    auto ogg = load(path);
    SetVorbisComment(*ogg, QStringLiteral("ALBUM"), QString::fromUtf8("Homog\xC3\xA9nic"));
    QString error;
    ASSERT_TRUE(WriteVorbisCommentsToFile(*ogg, path, QString(), &error)) << error.toStdString();

    const QByteArray after = zvtest::readAll(path);
    // Entries keep their order and their spelling: artist stays in lower case since its value did
    // not change. ALBUM had no entry before and goes to the end.
    EXPECT_EQ(storedEntries(after),
              (QList<QByteArray>{"TITLE=Joga", "artist=Bj\xC3\xB6rk", "REPLAYGAIN_TRACK_GAIN=-6.20 dB",
                                 longComment, "ALBUM=Homog\xC3\xA9nic"}));
    expectSoundFile(before, after, audioStart);
    // With the header pages the same in number, the audio bytes are untouched.
    EXPECT_EQ(after.right(before.size() - audioStart), before.mid(audioStart));

    auto again = load(path);
    EXPECT_EQ(GetVorbisComment(*again, QStringLiteral("ALBUM")), QString::fromUtf8("Homog\xC3\xA9nic"));
    EXPECT_EQ(GetVorbisComment(*again, QStringLiteral("ARTIST")), QString::fromUtf8("Bj\xC3\xB6rk"));
    EXPECT_DOUBLE_EQ(again->GetDuration(), 10.0);
}

TEST_F(OggVorbisRewrite, AnEditedValueReplacesEveryCopyOfItsName)
{
    FileSpec spec;
    spec.entries = {"ARTIST=First", "PERFORMER=P1", "ARTIST=Second", "PERFORMER=P2"};
    const QString path = put(buildFile(spec));

    // The same object is written twice below without being loaded again, so the second write
    // starts from a file that the first has already replaced. It shows First for a name stored
    // twice, and writing that back must not count as an edit that drops Second.
    auto ogg = load(path);
    EXPECT_EQ(GetVorbisComment(*ogg, QStringLiteral("ARTIST")), QStringLiteral("First"));
    // Unchanged, both copies stay as they are.
    ASSERT_TRUE(WriteVorbisCommentsToFile(*ogg, path));
    EXPECT_EQ(storedEntries(zvtest::readAll(path)), spec.entries);
    // Changed, the new value takes the first copy's place and the old ones go, so
    // that no reader shows an old artist.
    SetVorbisComment(*ogg, QStringLiteral("ARTIST"), QStringLiteral("Changed"));
    ASSERT_TRUE(WriteVorbisCommentsToFile(*ogg, path));
    EXPECT_EQ(storedEntries(zvtest::readAll(path)),
              (QList<QByteArray>{"ARTIST=Changed", "PERFORMER=P1", "PERFORMER=P2"}));
    EXPECT_EQ(GetVorbisComment(*load(path), QStringLiteral("ARTIST")), QStringLiteral("Changed"));

    // Clearing takes out the listed names only. PERFORMER is not one of them, so both its copies
    // stay in the file while HasAnyVorbisComment reports none.
    auto cleared = load(path);
    ASSERT_TRUE(cleared->ClearAllCommentsInFile(path, QString()));
    EXPECT_EQ(storedEntries(zvtest::readAll(path)), (QList<QByteArray>{"PERFORMER=P1", "PERFORMER=P2"}));
    EXPECT_FALSE(HasAnyVorbisComment(*load(path)));
}

TEST_F(OggVorbisRewrite, MultiPagePacketsAreRepaginatedAndLaterPagesRenumbered)
{
    // A picture comment of 200 KB: a packet of several pages and far more than 255
    // lacing values. Adding it, changing beside it and removing it again moves the
    // page count both ways.
    QByteArray picture = "METADATA_BLOCK_PICTURE=";
    // Grows the entry to 204800 bytes, which take 804 lacing values and so at least four pages.
    // The letters repeat every 26 bytes and 255 is no multiple of 26, so a lost or doubled segment
    // shifts the pattern and the comparison below fails.
    for (int i = 0; picture.size() < 200 * 1024; ++i)
        picture.append(char('A' + i % 26));

    FileSpec small;
    small.entries = {"TITLE=Small"};
    FileSpec big;
    big.entries = {"TITLE=Big", picture, "REPLAYGAIN_TRACK_GAIN=+1.00 dB"};
    // A setup packet of 3000 bytes needs 12 lacing values, so it too has to be carried over in
    // several segments behind the long comment packet.
    big.setupSize = 3000;

    const struct {
        const char *name;
        FileSpec spec;
        QString newTitle;
    } cases[] = {
        {"big stays big", big, QStringLiteral("Big, renamed")},
        {"small grows", small, QString(1000, QLatin1Char('t'))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qint64 audioStart = 0;
        const QByteArray before = buildFile(c.spec, &audioStart);
        const QString path = put(before);
        auto ogg = load(path);
        SetVorbisComment(*ogg, QStringLiteral("TITLE"), c.newTitle);
        // 70000 bytes need 275 lacing values, more than the 255 of one page, so the small file
        // must gain a header page as well.
        SetVorbisComment(*ogg, QStringLiteral("COMMENT"), QString(70000, QLatin1Char('c')));
        QString error;
        ASSERT_TRUE(WriteVorbisCommentsToFile(*ogg, path, QString(), &error)) << error.toStdString();
        const QByteArray after = zvtest::readAll(path);
        expectSoundFile(before, after, audioStart);
        const QList<QByteArray> entries = storedEntries(after);
        // Compares two truth values: the big file must still hold the whole picture, and the small
        // one must not have gained it.
        EXPECT_EQ(entries.contains(picture), c.spec.entries.contains(picture));
        auto again = load(path);
        EXPECT_EQ(GetVorbisComment(*again, QStringLiteral("TITLE")), c.newTitle);
        EXPECT_EQ(GetVorbisComment(*again, QStringLiteral("COMMENT")).size(), 70000);
        EXPECT_DOUBLE_EQ(again->GetDuration(), 10.0);
    }

    // And back down: clearing the long comment shrinks the header pages again.
    qint64 audioStart = 0;
    FileSpec withLong = small;
    withLong.entries.append("COMMENT=" + QByteArray(150000, 'q'));
    const QByteArray before = buildFile(withLong, &audioStart);
    const QString path = put(before, QStringLiteral("shrink.ogg"));
    auto ogg = load(path);
    // An empty value removes the entry: the stored list below has no COMMENT= left over. The old
    // value of 150000 bytes took 589 lacing values, so its removal gives back whole pages and the
    // audio pages get lower numbers.
    SetVorbisComment(*ogg, QStringLiteral("COMMENT"), QString());
    ASSERT_TRUE(WriteVorbisCommentsToFile(*ogg, path));
    const QByteArray after = zvtest::readAll(path);
    expectSoundFile(before, after, audioStart);
    EXPECT_LT(walkPages(after).size(), walkPages(before).size());
    EXPECT_EQ(storedEntries(after), (QList<QByteArray>{"TITLE=Small"}));
}

TEST_F(OggVorbisRewrite, KeepsLeadingTagTrailingBytesAndFileMode)
{
    FileSpec spec;
    // The tag takes 10 + 4096 = 4106 bytes, the length compared below. The suffix of 3 + 125 = 128
    // bytes has the form of an ID3v1 block.
    spec.prefix = id3v2Tag(4096, false);
    spec.suffix = QByteArray("TAG") + QByteArray(125, ' ');
    spec.entries = {"TITLE=x"};
    qint64 audioStart = 0;
    const QByteArray before = buildFile(spec, &audioStart);
    const QString path = put(before);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    auto ogg = load(path);
    SetVorbisComment(*ogg, QStringLiteral("TITLE"), QString(2000, QLatin1Char('y')));
    ASSERT_TRUE(WriteVorbisCommentsToFile(*ogg, path));

    const QByteArray after = zvtest::readAll(path);
    EXPECT_EQ(after.left(4106), before.left(4106));
    EXPECT_TRUE(after.endsWith(spec.suffix));
    // QFile reports the rights of the current user beside those of the owner, so ReadUser and
    // WriteUser are expected although they were not set above.
    EXPECT_EQ(QFile::permissions(path),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser);
    // Nothing else is left in the folder: no backup name, no temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("song.ogg")});
}

TEST_F(OggVorbisRewrite, RefusesAndLeavesTheFileUntouched)
{
    FileSpec spec;
    spec.entries = {"TITLE=Keep"};
    const QByteArray good = buildFile(spec);

    // The comment header announces more entries than it holds.
    QByteArray damaged = good;
    {
        const qint64 second = walkPages(good)[1].offset;
        // The entry count lies behind the 27 fixed bytes of the page header, the segment table, 7
        // bytes of packet head, the 4-byte vendor length and the vendor text. This holds because
        // the comment packet starts at the beginning of page 1.
        const qint64 countAt = second + 27 + walkPages(good)[1].segments.size() + 7 + 4 + spec.vendor.size();
        qToLittleEndian<quint32>(5000, damaged.data() + countAt);
        const QList<Page> pages = walkPages(damaged);
        // Building the page anew gives it a matching checksum, so the refusal has to come from the
        // count of 5000 and not from a broken page. The segments are the same, so the length of
        // the file does not change.
        damaged.replace(pages[1].offset, pages[1].raw.size(),
                        makePage(pages[1].flags, pages[1].granule, pages[1].serial, pages[1].sequence,
                                 pages[1].segments, pages[1].body));
    }
    // The setup packet's last page also starts an audio packet.
    QByteArray shared;
    {
        const QList<Page> pages = walkPages(good);
        shared = pages[0].raw;
        // The page keeps its number and gains one lacing value, 4, with the bytes abcd. The pages
        // behind it are copied as they are, so this page is the only difference from the good
        // file.
        shared += makePage(0, 0, pages[1].serial, 1, pages[1].segments + lacing(4), pages[1].body + "abcd");
        for (int i = 2; i < pages.size(); ++i)
            shared += pages[i].raw;
    }

    const struct {
        const char *name;
        QByteArray bytes;
        bool readOnly;
    } cases[] = {
        {"not ogg", QByteArray(4000, 'x'), false},
        {"damaged comment header", damaged, false},
        {"setup page shared with audio", shared, false},
        {"read-only file", good, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = put(c.bytes, QStringLiteral("refuse.ogg"));
        QFile::setPermissions(path, c.readOnly ? QFile::ReadOwner : QFile::ReadOwner | QFile::WriteOwner);
        auto ogg = load(path);
        // Gives the object exactly one comment, whatever the load made of the bytes. There is then
        // something new to write in each case, and the refusal cannot come from a lack of changes.
        ogg->Comments.clear();
        ogg->AddComment(QStringLiteral("TITLE"), QStringLiteral("New"));
        QString error;
        EXPECT_FALSE(WriteVorbisCommentsToFile(*ogg, path, QString(), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(zvtest::readAll(path), c.bytes);
        // The one file is refuse.ogg itself, so no temporary copy stayed behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // Write permission has to come back after the read-only case, since some systems refuse to
        // delete such a file and the next case uses the same name.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path);
    }
}

TEST_F(OggVorbisRewrite, NewCommentPacketOf510BytesIsLaced255_255_0)
{
    FileSpec spec;
    const QString path = put(buildFile(spec));
    auto ogg = load(path);
    // 7 + 4 + vendor + 4 + (4 + "TITLE=" + value) + framing byte = 510
    const int valueLength = 510 - (7 + 4 + int(spec.vendor.size()) + 4 + 4 + 6 + 1);
    SetVorbisComment(*ogg, QStringLiteral("TITLE"), QString(valueLength, QLatin1Char('v')));
    ASSERT_TRUE(WriteVorbisCommentsToFile(*ogg, path));
    const QList<Page> pages = walkPages(zvtest::readAll(path));
    ASSERT_GE(pages.size(), 2);
    // 510 is 2 * 255, so the packet needs the closing 0. Without it the setup packet behind would
    // be read as part of the comments. Only three values are compared because more packets may
    // share the page.
    EXPECT_EQ(pages[1].segments.left(3), QByteArray("\xFF\xFF\x00", 3));
    EXPECT_EQ(packetsOf(pages)[1].size(), 510);
}

TEST_F(OggVorbisRewrite, ThroughASymbolicLinkTheTargetIsReplacedAndTheLinkStays)
{
    FileSpec spec;
    const QString target = put(buildFile(spec));
    const QString link = dir.filePath(QStringLiteral("link.ogg"));
    ASSERT_TRUE(QFile::link(target, link));
    // Loading and writing both go through the link. Renaming a new file onto the link's own path
    // would turn the link into a plain file and leave the target with the old title, so the check
    // below reads the target by its own name.
    auto ogg = load(link);
    SetVorbisComment(*ogg, QStringLiteral("TITLE"), QStringLiteral("Via link"));
    ASSERT_TRUE(WriteVorbisCommentsToFile(*ogg, link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(GetVorbisComment(*load(target), QStringLiteral("TITLE")), QStringLiteral("Via link"));
}

TEST_F(OggVorbisRewrite, MissingFileIsReported)
{
    // The object was never loaded, so the write has to notice the missing file itself and give a
    // reason.
    TOggVorbisAudioTypeEx ogg;
    QString error;
    EXPECT_FALSE(WriteVorbisCommentsToFile(ogg, dir.filePath(QStringLiteral("none.ogg")), QString(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(OggVorbisRewrite, AFailedStepOfTheSafeRewriteLeavesTheFile)
{
    FileSpec spec;
    spec.entries = {"TITLE=Old"};
    const QByteArray before = buildFile(spec);
    const QString path = put(before);
    // Arms one failure for each step and sets the other hooks to their idle values, -1 being the
    // idle value of FailWriteAfter. Step 1 lets 100 bytes through first, so the new copy breaks
    // off in the middle.
    const auto failWith = [](SafeFileRewrite::TTestHooks &h, int step) {
        h.FailChmod = step == 0; // the new copy's mode cannot be kept
        h.FailWriteAfter = step == 1 ? 100 : -1;
        h.FailRename = step == 2;
    };
    for (int step = 0; step < 3; ++step) {
        auto ogg = load(path);
        SetVorbisComment(*ogg, QStringLiteral("TITLE"), QStringLiteral("New"));
        // The hooks are armed only after the load and cleared straight after the write. The check
        // between is an EXPECT, which goes on after a failure; an ASSERT there could leave the
        // test with a hook still set for later tests.
        failWith(SafeFileRewrite::testHooks(), step);
        QString error;
        EXPECT_FALSE(WriteVorbisCommentsToFile(*ogg, path, QString(), &error)) << step;
        SafeFileRewrite::testHooks() = SafeFileRewrite::TTestHooks();
        EXPECT_FALSE(error.isEmpty()) << step;
        EXPECT_EQ(zvtest::readAll(path), before) << step;
        // After each failed step the folder must hold the original alone, so the partly made copy
        // has to be removed on all three paths.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("song.ogg")}) << step;
    }
}

// Files laid out as other programs leave them: bytes behind the last page, stream
// flags on middle pages, a Skeleton stream in front, a second stream multiplexed.
// Whatever the rewrite writes must pass the page check it makes before a rewrite,
// and every page it does not own stays as it was.
namespace ogglayoutrewrite {

// The pages of one serial, in file order.
QList<Page> pagesOfSerial(const QByteArray &file, quint32 serial)
{
    QList<Page> out;
    for (const Page &page : walkPages(file, file.indexOf("OggS")))
        if (page.serial == serial)
            out << page;
    return out;
}

// As stored.
QList<QByteArray> rawPagesOfSerial(const QByteArray &file, quint32 serial)
{
    // Raw pages include sequence number and checksum, so comparing these lists also catches a page
    // that was only renumbered.
    QList<QByteArray> out;
    for (const Page &page : pagesOfSerial(file, serial))
        out << page.raw;
    return out;
}

// The numbers stored in the pages of one stream, to be compared with counting. In a file with
// several streams each serial has its own run, so the position in the file says nothing about the
// expected number.
QList<quint32> sequencesOf(const QByteArray &file, quint32 serial)
{
    QList<quint32> out;
    for (const Page &page : pagesOfSerial(file, serial))
        out << page.sequence;
    return out;
}

// A run without gaps: counting(0, 3) gives 0, 1, 2. Callers pass the page count found in the
// written file, so the comparison checks the start and the steps but not how many pages there are.
QList<quint32> counting(quint32 from, qsizetype count)
{
    QList<quint32> out;
    for (qsizetype i = 0; i < count; ++i)
        out << from + quint32(i);
    return out;
}

// A title that makes the headers take more pages where they fill theirs, and one
// that fits where the old stood.
const QString kLongTitle(3000, QLatin1Char('L'));
const QString kShortTitle = QStringLiteral("Short");

} // namespace ogglayoutrewrite

TEST_F(OggVorbisRewrite, BytesBehindTheEndedStreamStayAsTheyAre)
{
    using namespace ogglayoutrewrite;
    FileSpec spec;
    spec.entries = {"TITLE=Old", "ARTIST=Artist"};
    const QByteArray ogg = buildFile(spec);
    QByteArray ape = QByteArray("APETAGEX") + QByteArray(24, '\x02');
    // The right side is built while ape is still the 32-byte block, so the result is that block, a
    // 19-byte item and the block again, 83 bytes. The item needs its explicit length because of
    // the zero bytes inside.
    ape += QByteArray("\x05\0\0\0\0\0\0\0Title\0Value", 19) + ape;
    const struct {
        const char *name;
        QByteArray suffix;
    } cases[] = {
        {"300 zero bytes", QByteArray(300, '\0')},
        {"4096 zero bytes", QByteArray(4096, '\0')},
        {"an APE tag", ape},
        {"an APE tag and an ID3v1 block", ape + "TAG" + QByteArray(125, ' ')},
    };
    for (const auto &c : cases) {
        for (const QString &title : {kShortTitle, kLongTitle}) {
            SCOPED_TRACE(std::string(c.name) + (title == kLongTitle ? ", headers grown" : ", headers kept"));
            const QByteArray before = ogg + c.suffix;
            // The input must pass the page check itself, or a fault found after the write would
            // say nothing about the write.
            ASSERT_EQ(pageFault(before), QString());
            const QString path = put(before);
            ASSERT_EQ(writeTitle(path, title), QString());
            const QByteArray after = zvtest::readAll(path);
            EXPECT_TRUE(after.endsWith(c.suffix)) << "the bytes behind the last page changed";
            // walkPages reports where the last page ends. That has to be exactly where the suffix
            // starts, so no byte was lost or added between them.
            qint64 end = 0;
            walkPages(after, 0, &end);
            EXPECT_EQ(end, after.size() - c.suffix.size());
            EXPECT_EQ(pageFault(after), QString());
            EXPECT_EQ(GetVorbisComment(*load(path), QStringLiteral("TITLE")), title);
            EXPECT_EQ(sequencesOf(after, spec.serial), counting(0, sequencesOf(after, spec.serial).size()));
        }
    }
}

// The end or beginning of the stream flagged on a middle page (its checksum set anew,
// so the page is whole): the pages behind it still belong to the stream, and where
// the headers take another number of pages they are renumbered with the rest. The
// written file passes the page check, and so a second write goes in too.
TEST_F(OggVorbisRewrite, FlagsOnMiddlePagesAreRenumberedWithTheirStream)
{
    using namespace ogglayoutrewrite;
    FileSpec spec;
    spec.entries = {"TITLE=Old"};
    spec.audioPages = 6;
    // The headers fill their one page: a longer title needs a page more.
    const QByteArray good = withFullHeaderPage(buildFile(spec));
    const int pages = int(walkPages(good).size());
    // The third page from the end. With six audio pages it is an audio page, and two more pages of
    // the same stream follow it.
    const int middle = pages - 3;
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"an end flag", withPageFlags(good, middle, 0x04)},
        {"a beginning flag", withPageFlags(good, middle, 0x02)},
        {"both flags", withPageFlags(good, middle, 0x06)},
        {"an end flag and none on the last page",
         withPageFlags(withPageFlags(good, middle, 0x04), pages - 1, 0)},
        {"an end flag on two pages", withPageFlags(withPageFlags(good, middle, 0x04), middle + 1, 0x04)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(pageFault(c.bytes), QString());
        const QString path = put(c.bytes);
        ASSERT_EQ(writeTitle(path, kLongTitle), QString());
        const QByteArray grown = zvtest::readAll(path);
        EXPECT_EQ(pageFault(grown), QString());
        const QList<Page> after = walkPages(grown);
        // The long title must really have added a page; otherwise the old numbers would still be
        // right and the renumbering would not be tested.
        ASSERT_GT(after.size(), pages);
        EXPECT_EQ(sequencesOf(grown, spec.serial), counting(0, after.size()));
        // The flags stay where they were, on the same audio pages.
        const QList<Page> before = walkPages(c.bytes);
        // Counted from the end, because the headers now take more pages. The range covers the
        // flagged page at k = 3 and the two behind it, and stays within the six audio pages.
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(after[after.size() - k].flags, before[before.size() - k].flags);
            EXPECT_EQ(after[after.size() - k].body, before[before.size() - k].body);
        }

        // Writes to the file just grown, not to the original, so the numbers now have to go down
        // again across the flagged page.
        ASSERT_EQ(writeTitle(path, kShortTitle), QString()) << "a second write";
        const QByteArray shrunk = zvtest::readAll(path);
        EXPECT_EQ(pageFault(shrunk), QString());
        EXPECT_EQ(sequencesOf(shrunk, spec.serial), counting(0, walkPages(shrunk).size()));
    }
}

// A second chain link of the same serial numbers its pages on its own: the copy
// leaves them as they are.
TEST_F(OggVorbisRewrite, ALaterChainLinkOfTheSameSerialKeepsItsPages)
{
    using namespace ogglayoutrewrite;
    FileSpec spec;
    spec.entries = {"TITLE=Old"};
    const QByteArray link = buildFile(spec);
    // Both links have the same serial, so the serial alone does not show where the first stream
    // ends. If the copy went on renumbering into the second link, its bytes would change and the
    // endsWith check would fail.
    const QString path = put(link + link);
    ASSERT_EQ(writeTitle(path, kLongTitle), QString());
    const QByteArray after = zvtest::readAll(path);
    EXPECT_TRUE(after.endsWith(link));
    EXPECT_EQ(pageFault(after), QString());
}

TEST_F(OggVorbisRewrite, TheVorbisStreamBehindASkeletonStreamIsReadAndWritten)
{
    using namespace ogglayoutrewrite;
    FileSpec spec;
    spec.entries = {"TITLE=Old", "ARTIST=Artist"};
    const QByteArray plain = buildFile(spec);
    const QByteArray before = withSkeleton(plain, 3);
    const quint32 skeleton = walkPages(before).first().serial;
    // With equal serials the helpers would mix the pages of both streams, and the checks by serial
    // would prove nothing.
    ASSERT_NE(skeleton, spec.serial);
    ASSERT_EQ(pageFault(before), QString());
    const QString path = put(before);
    {
        const auto ogg = load(path);
        EXPECT_EQ(GetVorbisComment(*ogg, QStringLiteral("TITLE")), QStringLiteral("Old"));
        EXPECT_EQ(GetVorbisComment(*ogg, QStringLiteral("ARTIST")), QStringLiteral("Artist"));
        EXPECT_EQ(ogg->GetSampleRate(), 44100u);
        EXPECT_EQ(ogg->Samples, 4 * 110250);
    }
    // The file is not stored anew between the titles: each write works on the result of the one
    // before, and the last has to shrink what the second made longer. The Skeleton pages are
    // compared with the first state each time, so a small change could not build up unseen.
    for (const QString &title : {kShortTitle, kLongTitle, kShortTitle}) {
        SCOPED_TRACE(title.size());
        ASSERT_EQ(writeTitle(path, title), QString());
        const QByteArray after = zvtest::readAll(path);
        EXPECT_EQ(pageFault(after), QString());
        EXPECT_EQ(GetVorbisComment(*load(path), QStringLiteral("TITLE")), title);
        EXPECT_EQ(GetVorbisComment(*load(path), QStringLiteral("ARTIST")), QStringLiteral("Artist"));
        // The Skeleton stream's pages stay byte for byte: its head first, its end
        // behind every Vorbis header page and in front of the audio.
        EXPECT_EQ(rawPagesOfSerial(after, skeleton), rawPagesOfSerial(before, skeleton));
        const QList<Page> pages = walkPages(after);
        EXPECT_EQ(pages.first().serial, skeleton);
        // Starting from -1 makes a missing end page fail the comparison below. Header pages are
        // known by their granule of 0, and 0x04 is the end flag.
        qsizetype skeletonEnd = -1;
        qsizetype lastHeader = -1;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (pages[i].serial == skeleton && (pages[i].flags & 0x04))
                skeletonEnd = i;
            if (pages[i].serial == spec.serial && pages[i].granule == 0)
                lastHeader = i;
        }
        EXPECT_GT(skeletonEnd, lastHeader);
        EXPECT_EQ(sequencesOf(after, spec.serial), counting(0, sequencesOf(after, spec.serial).size()));
    }
}

TEST_F(OggVorbisRewrite, TheFirstOfTwoMultiplexedVorbisStreamsIsWrittenAndTheOtherKept)
{
    using namespace ogglayoutrewrite;
    FileSpec spec;
    spec.entries = {"TITLE=Old"};
    const quint32 other = 0x0BADCAFE;
    // The second stream has its own serial and its pages lie among those of the first, so the
    // rewrite has to pass over them while it replaces headers and renumbers.
    const QByteArray before = multiplexed(buildFile(spec), other);
    ASSERT_EQ(pageFault(before), QString());
    const QString path = put(before);
    EXPECT_EQ(GetVorbisComment(*load(path), QStringLiteral("TITLE")), QStringLiteral("Old"));
    for (const QString &title : {kShortTitle, kLongTitle}) {
        SCOPED_TRACE(title.size());
        ASSERT_EQ(writeTitle(path, title), QString());
        const QByteArray after = zvtest::readAll(path);
        EXPECT_EQ(pageFault(after), QString());
        EXPECT_EQ(GetVorbisComment(*load(path), QStringLiteral("TITLE")), title);
        // The other stream must be the same to the byte, numbers and checksums included, even
        // though pages around it changed.
        EXPECT_EQ(rawPagesOfSerial(after, other), rawPagesOfSerial(before, other));
        EXPECT_EQ(sequencesOf(after, spec.serial), counting(0, sequencesOf(after, spec.serial).size()));
    }
}

// A Skeleton stream from version 4 on records byte positions of the file: a write
// that would move them is refused, saying why.
TEST_F(OggVorbisRewrite, ASkeletonThatRecordsBytePositionsRefusesAWriteThatMovesThem)
{
    using namespace ogglayoutrewrite;
    FileSpec spec;
    spec.entries = {"TITLE=Old"};
    const QByteArray before = withSkeleton(buildFile(spec), 4);
    const QString path = put(before);
    EXPECT_EQ(GetVorbisComment(*load(path), QStringLiteral("TITLE")), QStringLiteral("Old"));
    // Short is two bytes longer than Old, so even this small edit moves everything behind the
    // comment packet.
    const QString error = writeTitle(path, kShortTitle);
    // The message must name both the reason and the file, as it is all the caller learns about the
    // refusal.
    EXPECT_TRUE(error.contains(QLatin1String("more than one stream")) && error.contains(path))
        << error.toStdString();
    EXPECT_EQ(zvtest::readAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
