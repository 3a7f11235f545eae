// Damaged files, made by deterministic mutation of good ones: the readers must
// neither crash nor hang, and the rewrite either succeeds soundly or changes nothing.

#include "OggTestFiles.h"
#include "platform/asf/AsfTestFiles.h"
#include "support/TestEnv.h"

#include "tagmodel/OggVorbisAudioTypeEx.h"
#include "tagmodel/WMAAudioType.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray mutate(QByteArray bytes, std::mt19937 &rng)
{
    const int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const qsizetype at = qsizetype(rng() % quint32(bytes.size()));
        switch (rng() % 5) {
        case 0:
            bytes[at] = char(rng());
            break;
        case 1:
            bytes[at] = char(bytes[at] ^ (1 << (rng() % 8)));
            break;
        case 2:
            bytes.truncate(at);
            break;
        case 3: // a length or count field turned huge
            for (qsizetype i = at; i < qMin(at + 4, bytes.size()); ++i)
                bytes[i] = char(0xFF);
            break;
        default:
            bytes.insert(at, QByteArray(1 + rng() % 40, char(rng())));
            break;
        }
    }
    return bytes;
}

} // namespace

TEST(MutatedInput, OggReaderAndRewrite)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=t", "ARTIST=a", "REPLAYGAIN_TRACK_GAIN=1", "COMMENT=" + QByteArray(600, 'c')};
    spec.setupSize = 700;
    const QByteArray base = oggtest::buildFile(spec);

    QTemporaryDir dir;
    std::mt19937 rng(11235813);
    int rewritten = 0;
    for (int round = 0; round < 1500; ++round) {
        QByteArray bytes = mutate(base, rng);
        // Half of them as a program leaves them that damaged the contents but kept
        // every page whole: checksums that fit the changed bytes. Only such files
        // can be rewritten; a page whose checksum does not fit refuses the rewrite.
        if (round % 2 == 0) {
            for (const oggtest::Page &page : oggtest::walkPages(bytes, qMax<qsizetype>(0, bytes.indexOf("OggS"))))
                oggtest::restampPage(bytes, page.offset);
        }
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TOggVorbisAudioTypeEx ogg;
        ogg.ReadFromStream(&buffer, 0, false, QString());
        EXPECT_EQ(ogg.Comments.size(), 32);
        EXPECT_GE(ogg.GetDuration(), 0.0);
        // A Vorbis packet takes a byte at least and gives at most 4,096 samples.
        EXPECT_LE(ogg.Samples / 4096, bytes.size());
        if (!ogg.Damage.isEmpty())
            EXPECT_EQ(ogg.GetDuration(), 0.0) << ogg.Damage.toStdString();

        if (round % 5 != 0)
            continue;
        const QString path = dir.filePath(QStringLiteral("m%1.ogg").arg(round));
        ASSERT_TRUE(zvtest::writeAll(path, bytes));
        SetVorbisComment(ogg, QStringLiteral("ALBUM"), QStringLiteral("Mutant"));
        QString error;
        if (WriteVorbisCommentsToFile(ogg, path, QString(), &error)) {
            ++rewritten;
            TOggVorbisAudioTypeEx again;
            again.ReadFromStream(nullptr, 0, false, path);
            EXPECT_EQ(GetVorbisComment(again, QStringLiteral("ALBUM")), QStringLiteral("Mutant"));
            // The rewritten header pages verify.
            const QByteArray after = zvtest::readAll(path);
            const QList<oggtest::Page> pages = oggtest::walkPages(after, again.ID3v2Size);
            ASSERT_GE(pages.size(), 2);
            EXPECT_TRUE(pages[1].crcValid());
        } else {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(zvtest::readAll(path), bytes);
        }
        QFile::remove(path);
    }
    // Some mutations leave every page sound and the headers intact; those must have been rewritten.
    EXPECT_GT(rewritten, 0);
}

TEST(MutatedInput, WmaReader)
{
    using namespace asftest;
    const QByteArray base = header({
        fileProperties(4000000, 2500000000ull, 128000),
        streamProperties(2, 44100, 16000),
        contentDescription(QStringLiteral("T"), QStringLiteral("A"), QString(), QStringLiteral("D"),
                           QString()),
        extendedContent({text(QStringLiteral("WM/Title"), QStringLiteral("X")),
                         dword(QStringLiteral("WM/TrackNumber"), 3),
                         text(QStringLiteral("WM/Track"), QStringLiteral("4/9")),
                         text(QStringLiteral("WM/Year"), QStringLiteral("2001"))}),
    });
    std::mt19937 rng(271828);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = mutate(base, rng);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TWMAAudioType wma;
        EXPECT_EQ(wma.ReadFromStream(&buffer, 0, false, QString()), 0);
        // Less than a kilobit a second is no audio ASF carries.
        EXPECT_LE(wma.GetDuration(), double(bytes.size()) * 8 / 1000);
        if (wma.Valid) {
            EXPECT_TRUE(wma.ChannelMode == 1 || wma.ChannelMode == 2);
            EXPECT_LE(wma.Title.size(), TWMAAudioType::MaxTextLength);
        }
    }
}

// The header reader keeps what it read and serves pages from memory: every page it
// gives (or refuses) is the page the device gives at that place, whatever order the
// places come in, on sound and on damaged files of every size around its first read.
TEST(MutatedInput, PageReaderGivesThePagesTheDeviceHolds)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=t", "COMMENT=" + QByteArray(70000, 'c')}; // headers across several pages
    spec.audioPages = 30;
    const QByteArray base = oggtest::buildFile(spec);
    std::mt19937 rng(271828);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = round == 0 ? base : mutate(base, rng);
        if (round % 3 == 1)
            bytes.truncate(qsizetype(rng() % quint32(bytes.size() + 1)));
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        QList<qint64> places;
        for (const oggtest::Page &page : oggtest::walkPages(bytes))
            places << page.offset;
        for (int k = 0; k < 20; ++k)
            places << qint64(rng() % quint32(bytes.size() + 40));
        TOggPageReader reader(&device, 0);
        for (int k = 0; k < places.size() * 2; ++k) {
            // In order first, then back and forth.
            const qint64 at =
                k < places.size() ? places[k] : places[qsizetype(rng() % quint32(places.size()))];
            TOggPage fromDevice, fromReader;
            const bool expected = ReadOggPage(&device, at, fromDevice);
            ASSERT_EQ(reader.ReadPage(at, fromReader), expected) << "round " << round << " at " << at;
            if (!expected)
                continue;
            EXPECT_EQ(fromReader.Position, at);
            EXPECT_EQ(fromReader.Header.Serialize(), fromDevice.Header.Serialize());
            EXPECT_EQ(fromReader.Body, fromDevice.Body);
        }
    }
}
