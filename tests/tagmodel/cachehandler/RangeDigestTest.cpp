/*
 * Checks that the digest of a byte stream depends on its bytes and its length, not on how the
 * stream was split over add calls. Both tests go through digestInPieces, which feeds one
 * TRangeDigest piece by piece; an empty cut list feeds everything at once.
 */
#include "tagmodel/SafeFileRewrite.h"

#include <gtest/gtest.h>

#include <random>

using SafeFileRewrite::TRangeDigest;

namespace {

quint64 digestInPieces(const QByteArray &bytes, const std::vector<int> &cuts)
{
    TRangeDigest digest;
    qint64 at = 0;
    for (int cut : cuts) {
        // Clamped to what is left: {33, 100000} on 100003 bytes adds 33, then 99970, and the
        // closing add gets zero bytes, which must not alter the digest.
        const qint64 n = qMin<qint64>(cut, bytes.size() - at);
        digest.add(bytes.constData() + at, n);
        at += n;
    }
    digest.add(bytes.constData() + at, bytes.size() - at);
    return digest.result();
}

} // namespace

TEST(RangeDigest, SameStreamSameDigestHoweverItIsCut)
{
    std::mt19937 random(42);
    QByteArray bytes(100003, '\0');
    for (char &c : bytes)
        c = char(random());
    const quint64 whole = digestInPieces(bytes, {});
    const std::vector<std::vector<int>> cuts = {{1}, {31, 1, 32}, {7, 7, 7, 7, 7}, {65536}, {33, 100000}};
    for (const auto &c : cuts)
        EXPECT_EQ(digestInPieces(bytes, c), whole);
}

TEST(RangeDigest, AnyChangeOrLengthChangesTheDigest)
{
    QByteArray bytes(4099, 'a');
    const quint64 whole = digestInPieces(bytes, {});
    for (int at : {0, 31, 32, 4000, 4098}) {
        QByteArray changed = bytes;
        changed[at] = 'b';
        EXPECT_NE(digestInPieces(changed, {}), whole) << at;
    }
    EXPECT_NE(digestInPieces(bytes + QByteArray(1, '\0'), {}), whole);
    EXPECT_NE(digestInPieces(bytes.left(4098), {}), whole);
    EXPECT_NE(digestInPieces(QByteArray(), {}), digestInPieces(QByteArray(1, '\0'), {}));
}
