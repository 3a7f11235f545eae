/*
 * Reads the list row colours from the key store inside a temporary home, covering stored, missing
 * and wrongly typed values, a missing key and a key that cannot be opened.
 */
#include "mainwindow/core/ListRowColours.h"

#include "platform/KeyStore.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kColors = QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Colors");

class ListRowColoursTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache is reset once the new home stands, and again before it goes, so that key data
        // from one test's home does not reach the next test.
        m_home = std::make_unique<zvtest::ScopedHome>();
        KeyStore::resetCache();
    }
    void TearDown() override
    {
        KeyStore::resetCache();
        m_home.reset();
    }

    std::unique_ptr<zvtest::ScopedHome> m_home;
};

} // namespace

TEST_F(ListRowColoursTest, StoredValuesAreReadAndMissingOnesTakeTheirDefault)
{
    {
        // The writer lives in its own block so that it is gone before the reader opens the same
        // key.
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(kColors, true));
        reg.writeInteger(QStringLiteral("NoTag"), 0x0000FF);
        reg.writeInteger(QStringLiteral("tid31"), 0x123456);             // names without regard to case
        reg.writeString(QStringLiteral("Ogg"), QStringLiteral("green")); // not an integer
    }
    RegistryKey reg;
    TListRowColours colours{};
    ASSERT_TRUE(ReadListRowColours(reg, colours));
    const TListRowColours &defaults = DefaultListRowColours();
    EXPECT_EQ(colours[0], 0x0000FF);
    EXPECT_EQ(colours[ListColourID3v1Text], 0x123456);
    EXPECT_EQ(colours[9], defaults[9]);
    EXPECT_EQ(colours[ListColourMix], defaults[ListColourMix]);
    EXPECT_FALSE(reg.hasOpenKey());
}

TEST_F(ListRowColoursTest, TheKeyIsCreatedWhenMissing)
{
    RegistryKey reg;
    TListRowColours colours{};
    ASSERT_TRUE(ReadListRowColours(reg, colours));
    EXPECT_EQ(colours, DefaultListRowColours());
    EXPECT_TRUE(RegistryKey().keyExists(kColors));
}

// The read-only key object cannot create the missing key, so the call fails and the marker value 7
// must remain in each slot.
TEST_F(ListRowColoursTest, AKeyThatCannotBeOpenedLeavesTheColours)
{
    RegistryKey readOnly(RegistryHive::CurrentUser, true);
    TListRowColours colours{};
    colours.fill(7);
    EXPECT_FALSE(ReadListRowColours(readOnly, colours));
    for (qint32 c : colours)
        EXPECT_EQ(c, 7);
}
