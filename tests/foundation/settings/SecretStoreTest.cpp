/*
 * Checks the file that SecretStore falls back to when there is no keyring: overwriting, reading,
 * removing and the file's permissions.
 */
#include "SettingsFixture.h"

#include <QFileInfo>

namespace {

TEST_F(SettingsTest, SecretsWithoutKeyringLiveInAFileOnlyTheUserCanRead)
{
    EXPECT_FALSE(SecretStore::keyringAvailable());
    // A tab, a line feed and a non-ASCII letter would break a plain line-based file if they were
    // not encoded.
    const QString awkward = QStringLiteral("tab\there\nnew line \u00fc");
    SecretStore::write(QStringLiteral("Proxy PWD"), QStringLiteral("one"));
    SecretStore::write(QStringLiteral("Other"), awkward);
    // A second write under the same name replaces the first and must leave the other entry alone.
    SecretStore::write(QStringLiteral("Proxy PWD"), QStringLiteral("two"));
    EXPECT_EQ(SecretStore::read(QStringLiteral("Proxy PWD")), QStringLiteral("two"));
    EXPECT_EQ(SecretStore::read(QStringLiteral("Other")), awkward);
    EXPECT_EQ(SecretStore::read(QStringLiteral("Never")), QString());

    const QFileInfo file(SecretStore::fallbackFile());
    EXPECT_EQ(file.permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                      QFileDevice::WriteUser);
    EXPECT_NE(file.absolutePath(), QString());

    // Removing one entry rewrites nothing else; its name then reads like one never stored.
    SecretStore::remove(QStringLiteral("Proxy PWD"));
    EXPECT_EQ(SecretStore::read(QStringLiteral("Proxy PWD")), QString());
    EXPECT_EQ(SecretStore::read(QStringLiteral("Other")), awkward);
}

} // namespace
