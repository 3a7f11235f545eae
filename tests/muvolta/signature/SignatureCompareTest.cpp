/*
 * Checks the signature comparison calls, mostly on hand-built blocks whose distances can be worked
 * out on paper. A block starts with one value at all its places, gets single places changed, and
 * is passed alone or packed back to back, where its position becomes the index found in the
 * results. Error records stay in a list between calls, so the fixture empties it before a test,
 * and a test that counts the records of a further call clears it again first. The last test takes
 * its signatures from analysed WAV files instead.
 */
#include "AudioFixtures.h"
#include "muvolta/muvolta.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace mvtest;

namespace {

using Block = std::vector<unsigned char>;

// The layout used here is four magic bytes, four zero bytes, then 538 values of 16 bits, low byte
// first, in bytes 8 to 1083. magic needs at least four characters, because four are copied
// whatever its length.
Block block(uint16_t fill = 0, const char *magic = "AM01")
{
    Block b(MUVOLTA_SIGNATURE_SIZE, 0);
    std::memcpy(b.data(), magic, 4);
    for (int i = 0; i < 538; ++i) {
        b[8 + 2 * i] = static_cast<unsigned char>(fill & 0xFF);
        b[9 + 2 * i] = static_cast<unsigned char>(fill >> 8);
    }
    return b;
}

// index counts values, not bytes, and must lie in 0..537: place 17 is bytes 42 and 43.
void setValue(Block &b, int index, uint16_t value)
{
    b[8 + 2 * index] = static_cast<unsigned char>(value & 0xFF);
    b[9 + 2 * index] = static_cast<unsigned char>(value >> 8);
}

std::vector<unsigned char> pack(const std::vector<Block> &blocks)
{
    std::vector<unsigned char> out;
    for (const Block &b : blocks)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Follows the next links without removing anything, so a test can still read GetError() after
// counting.
size_t recordCount()
{
    size_t n = 0;
    for (const ErrorRecord *r = GetError(); r; r = r->next)
        ++n;
    return n;
}

class MuvoltaSignatureTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
};

TEST_F(MuvoltaSignatureTest, DistanceOfTwoBlocks)
{
    Block a = block(1000);
    EXPECT_EQ(CompareSignatures(a.data(), a.data()), 0.0f);

    Block b = a;
    // The sum of the differences is divided by 542, not by the 538 values: one place off by 542
    // gives exactly 1, in either order of the arguments.
    setValue(b, 17, 1000 + 542);
    EXPECT_NEAR(CompareSignatures(a.data(), b.data()), 1.0f, 1e-5f);
    EXPECT_NEAR(CompareSignatures(b.data(), a.data()), 1.0f, 1e-5f);

    const Block low = block(0);
    const Block high = block(65535);
    // All 538 places differ by 65535, so the result is about 65051.3, just below 65535.
    EXPECT_NEAR(CompareSignatures(low.data(), high.data()), 65535.0f * 538.0f / 542.0f, 1.0f);
    EXPECT_EQ(GetError(), nullptr);
}

TEST_F(MuvoltaSignatureTest, BadHeaderGives10000AndOneRecord)
{
    const Block good = block(5);
    const Block bad = block(5, "AM02");
    Block noNul = block(5);
    // The magic is right here, but byte 4 is not zero, which has to count as a bad header too.
    noNul[4] = 'x';
    for (const Block *wrong : std::initializer_list<const Block *>{&bad, &noNul}) {
        // Without this the second round would also count the record of the first.
        ClearError();
        EXPECT_EQ(CompareSignatures(good.data(), wrong->data()), 10000.0f);
        ASSERT_EQ(recordCount(), 1u);
        EXPECT_STREQ(GetError()->message, "Incorrect signature header");
        EXPECT_STREQ(GetError()->text, "The signature for this song is incorrect");
        EXPECT_STREQ(GetError()->expression, "no code");
    }
    ClearError();
    EXPECT_EQ(CompareSignatures(nullptr, good.data()), 10000.0f);
    EXPECT_EQ(recordCount(), 1u);
}

TEST_F(MuvoltaSignatureTest, CrossCompareWithFewerPairsThanPlaces)
{
    // Three blocks: pairs (0,1) at 1.0, (0,2) at 3.0, (1,2) at 2.0.
    Block b0 = block(100), b1 = block(100), b2 = block(100);
    setValue(b1, 0, 100 + 542);
    setValue(b2, 0, 100 + 3 * 542);
    const auto packed = pack({b0, b1, b2});
    float distances[5];
    int32_t first[5];
    int32_t second[5];
    // No index has this value, so the zeros expected in the unused places of first must come from
    // the call itself.
    std::memset(first, 0x7F, sizeof first);
    ASSERT_EQ(CompareCrossSignatures(packed.data(), 3, distances, first, second, 5), 1);
    // Pairs are sorted by distance, not by index: (1,2) at 2.0 comes before (0,2) at 3.0. The two
    // places left over hold 65535 and the indexes 0 and 0.
    const float wantD[5] = {1.0f, 2.0f, 3.0f, 65535.0f, 65535.0f};
    const int wantFirst[5] = {0, 1, 0, 0, 0};
    const int wantSecond[5] = {1, 2, 2, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(distances[i], wantD[i], 1e-4f) << i;
        EXPECT_EQ(first[i], wantFirst[i]) << i;
        EXPECT_EQ(second[i], wantSecond[i]) << i;
    }

    // With one place for three pairs the nearest pair is kept, and the call still succeeds.
    ASSERT_EQ(CompareCrossSignatures(packed.data(), 3, distances, first, second, 1), 1);
    EXPECT_NEAR(distances[0], 1.0f, 1e-4f);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(second[0], 1);
    EXPECT_EQ(GetError(), nullptr);
}

TEST_F(MuvoltaSignatureTest, CrossCompareSkipsBadBlocksWithARecordPerPair)
{
    const auto packed = pack({block(1), block(1, "XXXX"), block(2)});
    float distances[3];
    int32_t first[3];
    int32_t second[3];
    ASSERT_EQ(CompareCrossSignatures(packed.data(), 3, distances, first, second, 3), 1);
    EXPECT_EQ(recordCount(), 2u); // (0,1) and (1,2)
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(second[0], 2);
    // The one good pair fills place 0. The 10000 that a bad header gives in a single comparison
    // must not show up here as a distance.
    EXPECT_EQ(distances[1], 65535.0f);
}

TEST_F(MuvoltaSignatureTest, NewCompareListsSecondArrayIndexFirst)
{
    Block a0 = block(10), a1 = block(500);
    Block b0 = block(480), b1 = block(10);
    setValue(b1, 3, 10 + 542 * 2);
    const auto as = pack({a0, a1});
    const auto bs = pack({b0, b1});
    float distances[4];
    int32_t indexesB[4];
    int32_t indexesA[4];
    ASSERT_EQ(CompareNewSignatures(as.data(), 2, bs.data(), 2, distances, indexesB, indexesA, 4), 1);
    // The four distances are 2.0 for b1 with a0, about 19.9 for b0 with a1, 466.5 for b0 with a0
    // and 486.6 for b1 with a1. The two index arrays differ in the first two results, so swapping
    // them would be noticed.
    EXPECT_NEAR(distances[0], 2.0f, 1e-4f);
    EXPECT_EQ(indexesB[0], 1);
    EXPECT_EQ(indexesA[0], 0);
    EXPECT_NEAR(distances[1], 20.0f * 538.0f / 542.0f, 1e-2f);
    EXPECT_EQ(indexesB[1], 0);
    EXPECT_EQ(indexesA[1], 1);
    EXPECT_LT(distances[2], distances[3]);
}

TEST_F(MuvoltaSignatureTest, MisuseFailsWithTheOperationsRecord)
{
    const auto packed = pack({block(1), block(2)});
    float distances[2];
    int32_t x[2];
    int32_t y[2];
    // Zero places for results is an error, not an empty success.
    EXPECT_EQ(CompareCrossSignatures(packed.data(), 2, distances, x, y, 0), 0);
    ASSERT_EQ(recordCount(), 1u);
    EXPECT_STREQ(GetError()->message, "CompareCrossSignatures error");
    EXPECT_STREQ(GetError()->text, "An error occured in Muvolta");
    ClearError();
    EXPECT_EQ(CompareNewSignatures(packed.data(), 2, nullptr, 1, distances, x, y, 2), 0);
    ASSERT_EQ(recordCount(), 1u);
    EXPECT_STREQ(GetError()->message, "CompareNewSignatures error");
}

TEST_F(MuvoltaSignatureTest, SignatureOfAnAnalysedTrack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string a = dir.filePath("a.wav").toStdString();
    const std::string b = dir.filePath("b.wav").toStdString();
    ASSERT_TRUE(writeBytes(a, wavBytes(clickTrack(120.0, 15.0))));
    ASSERT_TRUE(writeBytes(b, wavBytes(clickTrack(90.0, 15.0))));

    Block sigA(MUVOLTA_SIGNATURE_SIZE), sigA2(MUVOLTA_SIGNATURE_SIZE), sigB(MUVOLTA_SIGNATURE_SIZE);
    ASSERT_EQ(DoAnalyses(a.c_str()), 1);
    GetSongSignature(sigA.data());
    ASSERT_EQ(DoAnalyses(b.c_str()), 1);
    GetSongSignature(sigB.data());
    // Analysing a again after b shows that nothing of b's pass leaks into the signature.
    ASSERT_EQ(DoAnalyses(a.c_str()), 1);
    GetSongSignature(sigA2.data());

    // memcmp with a length is needed because a string comparison would stop at the first zero byte
    // and miss the other three.
    EXPECT_EQ(std::memcmp(sigA.data(), "AM01\0\0\0\0", 8), 0);
    EXPECT_EQ(sigA, sigA2);
    EXPECT_EQ(CompareSignatures(sigA.data(), sigA2.data()), 0.0f);
    EXPECT_GT(CompareSignatures(sigA.data(), sigB.data()), 100.0f);
    // Values are the curve over its mean times 10000, cut at 65535: the beat's lag (275.6 at
    // 120 BPM, place 145 or 146) stands out, and cutting keeps the average at most 10000.
    double sum = 0;
    int best = 0;
    const auto value = [&](int i) { return sigA[8 + 2 * i] | sigA[9 + 2 * i] << 8; };
    for (int i = 0; i < 538; ++i) {
        sum += value(i);
        if (value(i) > value(best))
            best = i;
    }
    EXPECT_GT(sum, 0.0);
    EXPECT_LE(sum / 538.0, 10000.0);
    EXPECT_EQ(std::max(value(145), value(146)), value(best));
    EXPECT_LT(value(145 - 60), value(145) / 10); // half way between beats the curve is low
}

} // namespace
