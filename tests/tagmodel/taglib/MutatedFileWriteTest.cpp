// Files as users have them are often a little damaged. A title written into each of
// a few hundred damaged copies of a real file, the way the editors and zvtagdump
// write it, must either be refused with the file left byte for byte, or keep the
// audio the player's decoder gets from the file exactly as it was; and an Ogg file
// written must pass the page check the writer makes before it writes. One Ogg seed
// has headers that fill their page, and its title makes them take one more, so
// that every page behind them is renumbered.

#include "support/TestEnv.h"
#include "tagmodel/cachehandler/EditFlow.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"
#include "tagmodel/oggwma/OggPageCheck.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include "DecodedAudio.h"
#include "WriteTestFixture.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace mutatedwrite {

// OggGrown: an Ogg file whose headers fill their page, damaged also by stream flags
// set on its pages (their checksums set anew), as other programs leave them.
enum class TKind { Mp3, Ogg, Musepack, OggGrown };

// Where a mutation can do the most harm: fields that say how long something is,
// where something starts, or that it is whole.
struct TLayout {
    QList<qint64> Id3Frames; // offsets of the ID3v2 frame headers at the start
    struct TPage {
        qint64 Offset = 0;
        qint64 Size = 0;
        int Segments = 0;
    };
    QList<TPage> Pages; // Ogg pages
};

TLayout layoutOf(const QByteArray &file)
{
    TLayout layout;
    if (file.startsWith("ID3") && file.size() >= 10) {
        const auto *b = reinterpret_cast<const uchar *>(file.constData());
        const qint64 end = 10 + ((qint64(b[6]) << 21) | (qint64(b[7]) << 14) | (qint64(b[8]) << 7) | b[9]);
        for (qint64 pos = 10; pos + 10 <= qMin<qint64>(end, file.size()) && file.at(pos) != '\0';) {
            layout.Id3Frames << pos;
            const auto *f = b + pos + 4;
            pos += 10 + ((qint64(f[0]) << 21) | (qint64(f[1]) << 14) | (qint64(f[2]) << 7) | f[3]);
        }
    }
    for (const oggtest::Page &page : oggtest::walkPages(file, qMax<qsizetype>(0, file.indexOf("OggS"))))
        layout.Pages << TLayout::TPage{page.offset, page.raw.size(), int(page.segments.size())};
    return layout;
}

class TMutator {
public:
    explicit TMutator(quint32 seed) : m_random(seed) {}

    // One or two mutations; what was done, for the failure message.
    QString mutate(TKind kind, QByteArray &file)
    {
        QString done = once(kind, file);
        if (pick(4) == 0 && !file.isEmpty())
            done += QStringLiteral("; ") + once(kind, file);
        return done;
    }

private:
    qsizetype pick(qsizetype bound)
    {
        return bound <= 0 ? 0 : qsizetype(std::uniform_int_distribution<qint64>(0, bound - 1)(m_random));
    }

    quint32 sizeValue(quint32 huge)
    {
        switch (pick(4)) {
        case 0:
            return 0;
        case 1:
            return huge;
        default:
            return quint32(pick(600));
        }
    }

    static void putSyncSafe(QByteArray &file, qint64 at, quint32 value)
    {
        if (at + 4 > file.size())
            return;
        for (int i = 0; i < 4; ++i)
            file[at + i] = char((value >> (21 - 7 * i)) & 0x7F);
    }

    QString common(QByteArray &file)
    {
        if (file.isEmpty())
            return QStringLiteral("nothing");
        switch (pick(5)) {
        case 0: {
            const qsizetype at = pick(file.size());
            file[at] = char(file.at(at) ^ char(1 + pick(255)));
            return QStringLiteral("byte %1 changed").arg(at);
        }
        case 1: {
            const qsizetype at = pick(qMin<qsizetype>(file.size(), 700));
            file[at] = char(file.at(at) ^ char(1 + pick(255)));
            return QStringLiteral("byte %1 near the start changed").arg(at);
        }
        case 2: {
            const qsizetype to = pick(file.size());
            file.truncate(to);
            return QStringLiteral("cut to %1 bytes").arg(to);
        }
        case 3: {
            const qsizetype to = file.size() - 1 - pick(qMin<qsizetype>(file.size(), 300));
            file.truncate(to);
            return QStringLiteral("cut to %1 bytes, near the end").arg(to);
        }
        default: {
            const qsizetype at = pick(file.size() + 1);
            QByteArray junk(1 + pick(40), '\0');
            for (char &c : junk)
                c = char(pick(256));
            file.insert(at, junk);
            return QStringLiteral("%1 bytes put in at %2").arg(junk.size()).arg(at);
        }
        }
    }

    // A damaged ID3v2 tag header, in front of whatever the file holds.
    QString id3Header(QByteArray &file, const TLayout &layout)
    {
        if (!file.startsWith("ID3") || file.size() < 10 || pick(3) == 0) {
            QByteArray tag("ID3\x04\x00\x00", 6);
            const quint32 size = sizeValue(0x0FFFFFFF);
            tag.resize(10);
            putSyncSafe(tag, 6, size);
            tag += QByteArray(qMin<quint32>(size, 300), '\0');
            file.prepend(tag);
            return QStringLiteral("an ID3v2 tag of size field %1 put in front").arg(size);
        }
        switch (pick(4)) {
        case 0: {
            const quint32 size = sizeValue(0x0FFFFFFF);
            putSyncSafe(file, 6, size);
            return QStringLiteral("ID3v2 size field set to %1").arg(size);
        }
        case 1: {
            const char flags[] = {char(0x10), char(0x80), char(0x40), char(0x20), char(0xFF)};
            file[5] = flags[pick(std::size(flags))];
            return QStringLiteral("ID3v2 flags set to %1").arg(quint8(file[5]), 2, 16, QLatin1Char('0'));
        }
        case 2: {
            const char versions[] = {2, 3, 5, char(0xFF)};
            file[3] = versions[pick(std::size(versions))];
            return QStringLiteral("ID3v2 version set to %1").arg(quint8(file[3]));
        }
        default: {
            if (layout.Id3Frames.isEmpty())
                return common(file);
            const qint64 frame = layout.Id3Frames.at(pick(layout.Id3Frames.size()));
            const quint32 size = sizeValue(0x0FFFFFFF);
            putSyncSafe(file, frame + 4, size);
            return QStringLiteral("size of the ID3v2 frame at %1 set to %2").arg(frame).arg(size);
        }
        }
    }

    QString mp3(QByteArray &file, const TLayout &layout)
    {
        switch (pick(5)) {
        case 0:
        case 1:
            return id3Header(file, layout);
        case 2:
            // The ID3v1 block that ends the file, damaged or made to lie.
            if (file.size() >= 128 && file.right(128).startsWith("TAG")) {
                if (pick(2) == 0) {
                    file[file.size() - 127] = 'X';
                    return QStringLiteral("ID3v1 mark damaged");
                }
                file.chop(1 + pick(100));
                return QStringLiteral("ID3v1 block cut");
            }
            return common(file);
        default:
            return common(file);
        }
    }

    QString ogg(QByteArray &file, const TLayout &layout)
    {
        if (layout.Pages.isEmpty())
            return common(file);
        const int index = int(pick(layout.Pages.size()));
        const TLayout::TPage page = layout.Pages.at(index);
        const bool fixCrc = pick(3) == 0;
        QString done;
        switch (pick(7)) {
        case 0:
            qToLittleEndian<quint32>(0, file.data() + page.Offset + 22);
            return QStringLiteral("checksum of page %1 zeroed").arg(index);
        case 1: {
            if (page.Segments == 0)
                return common(file);
            const qint64 at = page.Offset + 27 + pick(page.Segments);
            const char values[] = {0, char(255), char(quint8(file[at]) + 1), char(quint8(file[at]) - 1)};
            file[at] = values[pick(std::size(values))];
            done = QStringLiteral("segment-table entry of page %1 set to %2").arg(index).arg(quint8(file[at]));
            break;
        }
        case 2: {
            const qint64 bodyStart = page.Offset + 27 + page.Segments;
            if (page.Size <= 27 + page.Segments)
                return common(file);
            const qint64 at = bodyStart + pick(page.Size - 27 - page.Segments);
            file[at] = char(file.at(at) ^ char(1 + pick(255)));
            done = QStringLiteral("packet byte %1 of page %2 changed").arg(at).arg(index);
            break;
        }
        case 3:
            file.remove(page.Offset, page.Size);
            return QStringLiteral("page %1 taken out").arg(index);
        case 4: {
            const quint32 sequence = qFromLittleEndian<quint32>(file.constData() + page.Offset + 18);
            qToLittleEndian<quint32>(sequence + 1 + quint32(pick(2)), file.data() + page.Offset + 18);
            done = QStringLiteral("page %1 numbered anew").arg(index);
            break;
        }
        case 5: {
            file[page.Offset + 5] = char(quint8(file[page.Offset + 5]) ^ (1 << pick(3)));
            done = QStringLiteral("flags of page %1 changed").arg(index);
            break;
        }
        default:
            return common(file);
        }
        if (fixCrc) {
            oggtest::restampPage(file, page.Offset);
            done += QStringLiteral(", its checksum set anew");
        }
        return done;
    }

    QString musepack(QByteArray &file, const TLayout &layout)
    {
        switch (pick(5)) {
        case 0: {
            // The APE tag's footer: its size and item count.
            if (file.size() < 32 || !file.right(32).startsWith("APETAGEX"))
                return common(file);
            const bool sizeField = pick(2) == 0;
            const quint32 value = sizeValue(0xFFFFFFF0u);
            qToLittleEndian<quint32>(value, file.data() + file.size() - 32 + (sizeField ? 12 : 16));
            return QStringLiteral("APE %1 set to %2").arg(sizeField ? "tag size" : "item count").arg(value);
        }
        case 1: {
            if (file.size() < 16)
                return common(file);
            // A packet's size byte in the stream header area (behind its two-letter key).
            const qint64 at = 4 + 2 + pick(qMin<qsizetype>(file.size(), 120) - 6);
            const char values[] = {0, char(0x7F), char(0xFF), 1};
            file[at] = values[pick(std::size(values))];
            return QStringLiteral("byte %1 of the stream header set to %2").arg(at).arg(quint8(file[at]));
        }
        case 2:
            return id3Header(file, layout);
        default:
            return common(file);
        }
    }

    // The end or beginning of a stream flagged on a page, or the end flag taken off
    // the last page; the checksum set anew, so the page stays whole.
    QString streamFlags(QByteArray &file, const TLayout &layout)
    {
        if (layout.Pages.size() < 3)
            return common(file);
        const int index = int(2 + pick(layout.Pages.size() - 2));
        const qint64 at = layout.Pages.at(index).Offset;
        const char flags[] = {0x04, 0x02, 0x06, 0x00};
        const char set = flags[pick(std::size(flags))];
        file[at + 5] = char((quint8(file[at + 5]) & ~0x06) | set);
        oggtest::restampPage(file, at);
        return QStringLiteral("stream flags of page %1 set to %2").arg(index).arg(int(set));
    }

    QString once(TKind kind, QByteArray &file)
    {
        const TLayout layout = layoutOf(file);
        switch (kind) {
        case TKind::Mp3:
            return mp3(file, layout);
        case TKind::Ogg:
            return ogg(file, layout);
        case TKind::Musepack:
            return musepack(file, layout);
        case TKind::OggGrown:
            return pick(3) == 0 ? streamFlags(file, layout) : ogg(file, layout);
        }
        return QString();
    }

    std::mt19937 m_random;
};

} // namespace mutatedwrite

using MutatedFileWrite = TagWriteTest;

TEST_F(MutatedFileWrite, ATitleGoesInOnlyWhereTheDecodedAudioStaysTheSame)
{
    using namespace mutatedwrite;
    const QString title = QStringLiteral("Mutant title");
    // Ninety characters: the headers that filled their page take one more.
    const QString longTitle =
        QStringLiteral("A mutant title of ninety characters, long enough that the comment "
                       "header needs a page more");
    const auto fixture = [](const char *name) {
        return zvtest::readAll(zvtest::dataPath(QLatin1String(name)));
    };
    const struct {
        TKind kind;
        const char *fixture;
        QByteArray original;
        const char *extension;
        QString title;
        int mutants = 100;
    } seeds[] = {
        {TKind::Mp3, "tagwrite/id3v24-chapters.mp3", fixture("tagwrite/id3v24-chapters.mp3"), "mp3", title},
        {TKind::Ogg, "tagwrite/vorbis-two-header-pages.ogg", fixture("tagwrite/vorbis-two-header-pages.ogg"),
         "ogg", title},
        {TKind::Musepack, "musepack/sv8-ape.mpc", fixture("musepack/sv8-ape.mpc"), "mpc", title},
        {TKind::OggGrown, "tagwrite/vorbis-two-header-pages.ogg, headers filling their page",
         oggtest::withFullHeaderPage(fixture("tagwrite/vorbis-two-header-pages.ogg")), "ogg", longTitle, 60},
    };
    constexpr quint32 kSeed = 125;
    // Each kind on its own (its own seed): a failure in one leaves the others tried.
    const auto tryKind = [&](const auto &seed, quint32 kindSeed) {
        TMutator mutator(kindSeed);
        const QByteArray &original = seed.original;
        ASSERT_FALSE(original.isEmpty()) << seed.fixture;
        int refused = 0;
        int written = 0;
        for (int i = 0; i < seed.mutants; ++i) {
            QByteArray mutant = original;
            const QString done = mutator.mutate(seed.kind, mutant);
            SCOPED_TRACE(QStringLiteral("%1, mutant %2 (seed %3): %4")
                             .arg(QLatin1String(seed.fixture))
                             .arg(i)
                             .arg(kindSeed)
                             .arg(done)
                             .toStdString());
            const QString path = dir.filePath(QStringLiteral("mutant.%1").arg(QLatin1String(seed.extension)));
            ASSERT_TRUE(zvtest::writeAll(path, mutant));

            const editflow::TEditResult result = editflow::changeTitle(path, seed.title);

            const QByteArray after = zvtest::readAll(path);
            if (result.Commit != kCommitDone) {
                ++refused;
                ASSERT_TRUE(after == mutant) << "a refused write changed the file: " << result.Error.toStdString();
                continue;
            }
            if (after == mutant)
                continue;
            ++written;
            const QString before =
                dir.filePath(QStringLiteral("before.%1").arg(QLatin1String(seed.extension)));
            ASSERT_TRUE(zvtest::writeAll(before, mutant));
            const decodedaudio::TDecoded was = decodedaudio::decode(before);
            const decodedaudio::TDecoded now = decodedaudio::decode(path);
            // A file that gave no audio may give none with other words.
            ASSERT_EQ(now.Error.empty(), was.Error.empty()) << was.Error << " / " << now.Error;
            ASSERT_EQ(now.Pcm.size(), was.Pcm.size()) << "the decoded audio changed in length";
            ASSERT_TRUE(now.Pcm == was.Pcm) << "the decoded audio changed";
            if (seed.kind == TKind::Ogg || seed.kind == TKind::OggGrown) {
                // What the writer wrote passes its own check, so the next write goes in.
                ASSERT_EQ(oggtest::pageFault(after), QString());
            }
        }
        // Both ways were taken, so the property was tried on writes that went in.
        EXPECT_GE(refused, 3) << seed.fixture;
        EXPECT_GE(written, 3) << seed.fixture;
    };
    for (quint32 k = 0; k < std::size(seeds); ++k)
        tryKind(seeds[k], kSeed + k);
}
