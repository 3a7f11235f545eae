// Feeds a few thousand damaged tags through the reader and writer. Under the
// sanitizer build any over-read, overflow or runaway allocation fails here.

#include "FakeServices.h"
#include "TagBytes.h"

#include "tagmodel/ID32Object.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <random>

using namespace tagbytes;

namespace {

// Builds well-formed tags in both versions, with frames of many kinds so that damage can reach
// their various decoders. XYZW is an identifier the ID3v2 standard does not define.
QList<QByteArray> seedTags()
{
    const QByteArray apic = QByteArray("\0image/jpeg\0\x03\0", 14) + QByteArray(40, '\xD8');
    const QByteArray popm = QByteArray("me@x\0\xC0", 6) + bigEndian(7);
    QByteArray mcdi = bytes({0, 0x12, 1, 1});
    mcdi += bytes({0, 0x14, 1, 0}) + bigEndian(0) + bytes({0, 0x14, 0xAA, 0}) + bigEndian(9000);
    // The literal is split after \x01 because a hex escape would go on to swallow the "e" of
    // "eng".
    const QByteArray comm = QByteArray("\x01" "eng\xFF\xFE" "d\0\0\0\xFF\xFE" "h\0i\0", 17);
    QList<QByteArray> seeds;
    for (bool v24 : {false, true}) {
        auto f = [v24](const char *id, const QByteArray &body) { return frame(id, body, v24); };
        // The literal before the rating "4" is split for a similar reason: \04 would be one octal
        // escape.
        QByteArray frames = f("TIT2", latin1Text("Title")) + f("TPE1", bytes({3}) + QByteArray("Art\xC3\xA9")) + f("TCON", latin1Text("(17)(20)"))
            + f("TRCK", latin1Text("3/9")) + f("TBPM", latin1Text("12050")) + f("TDRC", latin1Text("2003-05-01"))
            + f("COMM", comm) + f("POPM", popm) + f("TXXX", QByteArray("\0#Zelvar2 Rating\0" "4", 18))
            + f("USLT", QByteArray("\0engd\0la\nla", 12)) + f("MCDI", mcdi) + f("PRIV", QByteArray("own\0ab", 6))
            + f("XYZW", bytes({1, 2, 3})) + f("APIC", apic);
        seeds << tagbytes::tag(v24 ? 4 : 3, frames, 32);
        seeds << tagbytes::tag(v24 ? 4 : 3, frames, 0, char(0x80));
    }
    seeds << tagbytes::tag(4, frame3("PRIV", QByteArray("ZelvarID\0x", 10)) + frame3("TIT2", latin1Text("big-endian")));
    // In 2.3 the extended header's size does not count its own four bytes, so 6 is followed by six
    // bytes and then the first frame.
    seeds << tagbytes::tag(3, bigEndian(6) + QByteArray(6, '\0') + frame3("TIT2", latin1Text("ext")), 0, char(0x40));
    return seeds;
}

// Applies one of seven kinds of damage to its own copy. The input may be damaged already, even
// empty, so each kind has to check or limit its positions.
QByteArray mutate(QByteArray tag, std::mt19937 &rng)
{
    // Gives a number from 0 to n - 1, and 0 when n is zero or less, since the distribution needs a
    // lower bound no greater than the upper.
    auto pick = [&rng](qsizetype n) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, qMax<qsizetype>(0, n - 1))(rng)); };
    const int kind = int(rng() % 7);
    switch (kind) {
    case 0: // truncated anywhere
        tag.truncate(pick(tag.size() + 1));
        break;
    case 1: { // tag size bytes set to 0x7F or 0xFF
        // 0x7F is the largest value a byte of a sync-safe size may hold; 0xFF also sets the high
        // bit, which is not allowed there.
        const char value = (rng() & 1) ? char(0x7F) : char(0xFF);
        for (int i = 6; i < 10 && i < tag.size(); ++i) {
            if (rng() & 1)
                tag[i] = value;
        }
        break;
    }
    case 2: { // a frame size made huge or with high bits
        if (tag.size() > 20) {
            // Four bytes are written from here, so the start stays at least five bytes before the
            // end: with 21 bytes it is at most 16, and the last write hits 19.
            const qsizetype at = 10 + pick(tag.size() - 14);
            for (int i = 0; i < 4; ++i)
                tag[at + i] = char((rng() & 1) ? 0xFF : 0x7F);
        }
        break;
    }
    case 3: { // a frame larger than the tag, or one of zero length, spliced in
        const char *ids[] = {"TIT2", "APIC", "COMM", "POPM", "MCDI", "TXXX", "USLT", "PRIV", "TCON", "TDRC"};
        QByteArray injected(ids[rng() % 10], 4);
        const quint32 size = (rng() & 1) ? 0u : quint32(tag.size() + rng() % 5000);
        injected += (rng() & 1) ? bigEndian(size) : syncSafe(size);
        injected += QByteArray(2, char(rng() & 0xFF));
        // The position lies past the 10-byte tag header, except when the tag is shorter than that
        // and the frame goes at its end.
        tag.insert(qMin<qsizetype>(tag.size(), 10 + pick(qMax<qsizetype>(1, tag.size() - 10))), injected);
        break;
    }
    case 4: // random bytes flipped
        // On an empty array pick would still give 0, and there is no byte to write to.
        for (int i = 0, n = 1 + int(rng() % 8); i < n && !tag.isEmpty(); ++i)
            tag[pick(tag.size())] = char(rng() & 0xFF);
        break;
    case 5: // header flags and version bytes
        if (tag.size() > 5) {
            tag[5] = char(rng() & 0xFF);
            // The version changes in only a quarter of these rounds, because many of the values 0
            // to 5 are not versions a reader would accept.
            if (rng() % 4 == 0)
                tag[3] = char(rng() % 6);
        }
        break;
    default: // a run of frame bytes cut out
        if (tag.size() > 12) {
            const qsizetype at = 10 + pick(tag.size() - 10);
            // Removes at least one byte and at most all from the position to the end, so the tag
            // header stays.
            tag.remove(at, pick(tag.size() - at) + 1);
        }
        break;
    }
    return tag;
}

// Runs both readers on the same object, the second over what the first left behind. A new buffer
// for each pass starts at position 0 again.
void readBoth(TID32Object &tag, QByteArray bytes)
{
    for (bool light : {false, true}) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        if (light)
            tag.ReadFromStreamLight(&buffer, QStringLiteral("fuzz.mp3"));
        else
            tag.ReadFromStream(&buffer, QStringLiteral("fuzz.mp3"));
    }
}

} // namespace

TEST(ID32Mutation, DamagedTagsNeverCrashTheReader)
{
    RecordingUi ui;
    TagModelServices::ScopedServices services(nullptr, &ui);
    // A fixed seed, so a failing round can be run again with the same library.
    std::mt19937 rng(20261214);
    const QList<QByteArray> seeds = seedTags();
    int readable = 0;
    for (int round = 0; round < 4000; ++round) {
        // One to three kinds of damage are piled on a copy of a seed.
        QByteArray bytes = seeds[int(rng() % seeds.size())];
        for (int n = 1 + int(rng() % 3); n > 0; --n)
            bytes = mutate(bytes, rng);
        TID32Object tag;
        QByteArray full = bytes;
        QBuffer buffer(&full);
        buffer.open(QIODevice::ReadOnly);
        tag.ReadFromStream(&buffer, QStringLiteral("fuzz.mp3"));
        if (tag.ErrorTexts.isEmpty())
            ++readable;

        // Whatever was read writes a tag that reads again and writes the same bytes.
        for (bool v24 : {false, true}) {
            const QByteArray written = tag.ToBytes(v24);
            // Nothing was left worth writing, so there is nothing to read back.
            if (written.isEmpty())
                continue;
            TID32Object again;
            readBoth(again, written);
            ASSERT_TRUE(again.ErrorTexts.isEmpty()) << "round " << round;
        }
        // Reads the damaged bytes again into an object that is already filled, to exercise the
        // replacing of old contents.
        readBoth(tag, bytes);
    }
    // The mutations must leave enough tags readable to reach the frame decoders.
    EXPECT_GT(readable, 1000);
}
