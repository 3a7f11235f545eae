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

class OggVorbisRewrite : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString put(const QByteArray &bytes, const QString &name = QStringLiteral("song.ogg"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }

    static std::unique_ptr<TOggVorbisAudioTypeEx> load(const QString &path)
    {
        auto ogg = std::make_unique<TOggVorbisAudioTypeEx>();
        ogg->ReadFromStream(nullptr, 0, false, path);
        return ogg;
    }

    // The comment packet's entries as stored in the file.
    static QList<QByteArray> storedEntries(const QByteArray &file)
    {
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
    for (int i = 0; picture.size() < 200 * 1024; ++i)
        picture.append(char('A' + i % 26));

    FileSpec small;
    small.entries = {"TITLE=Small"};
    FileSpec big;
    big.entries = {"TITLE=Big", picture, "REPLAYGAIN_TRACK_GAIN=+1.00 dB"};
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
        SetVorbisComment(*ogg, QStringLiteral("COMMENT"), QString(70000, QLatin1Char('c')));
        QString error;
        ASSERT_TRUE(WriteVorbisCommentsToFile(*ogg, path, QString(), &error)) << error.toStdString();
        const QByteArray after = zvtest::readAll(path);
        expectSoundFile(before, after, audioStart);
        const QList<QByteArray> entries = storedEntries(after);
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
        const qint64 countAt = second + 27 + walkPages(good)[1].segments.size() + 7 + 4 + spec.vendor.size();
        qToLittleEndian<quint32>(5000, damaged.data() + countAt);
        const QList<Page> pages = walkPages(damaged);
        damaged.replace(pages[1].offset, pages[1].raw.size(),
                        makePage(pages[1].flags, pages[1].granule, pages[1].serial, pages[1].sequence,
                                 pages[1].segments, pages[1].body));
    }
    // The setup packet's last page also starts an audio packet.
    QByteArray shared;
    {
        const QList<Page> pages = walkPages(good);
        shared = pages[0].raw;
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
        ogg->Comments.clear();
        ogg->AddComment(QStringLiteral("TITLE"), QStringLiteral("New"));
        QString error;
        EXPECT_FALSE(WriteVorbisCommentsToFile(*ogg, path, QString(), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(zvtest::readAll(path), c.bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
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
    EXPECT_EQ(pages[1].segments.left(3), QByteArray("\xFF\xFF\x00", 3));
    EXPECT_EQ(packetsOf(pages)[1].size(), 510);
}

TEST_F(OggVorbisRewrite, ThroughASymbolicLinkTheTargetIsReplacedAndTheLinkStays)
{
    FileSpec spec;
    const QString target = put(buildFile(spec));
    const QString link = dir.filePath(QStringLiteral("link.ogg"));
    ASSERT_TRUE(QFile::link(target, link));
    auto ogg = load(link);
    SetVorbisComment(*ogg, QStringLiteral("TITLE"), QStringLiteral("Via link"));
    ASSERT_TRUE(WriteVorbisCommentsToFile(*ogg, link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(GetVorbisComment(*load(target), QStringLiteral("TITLE")), QStringLiteral("Via link"));
}

TEST_F(OggVorbisRewrite, MissingFileIsReported)
{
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
    const auto failWith = [](SafeFileRewrite::TTestHooks &h, int step) {
        h.FailChmod = step == 0; // the new copy's mode cannot be kept
        h.FailWriteAfter = step == 1 ? 100 : -1;
        h.FailRename = step == 2;
    };
    for (int step = 0; step < 3; ++step) {
        auto ogg = load(path);
        SetVorbisComment(*ogg, QStringLiteral("TITLE"), QStringLiteral("New"));
        failWith(SafeFileRewrite::testHooks(), step);
        QString error;
        EXPECT_FALSE(WriteVorbisCommentsToFile(*ogg, path, QString(), &error)) << step;
        SafeFileRewrite::testHooks() = SafeFileRewrite::TTestHooks();
        EXPECT_FALSE(error.isEmpty()) << step;
        EXPECT_EQ(zvtest::readAll(path), before) << step;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("song.ogg")}) << step;
    }
}
