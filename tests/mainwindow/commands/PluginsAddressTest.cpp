/*
 * Checks the plug-in list address from the settings: Address() returns the stored text without
 * surrounding spaces, and IsUsable() accepts just http and https addresses that name a host. The
 * first test writes the settings value that Address() reads back, so it empties that value before
 * and after its own checks.
 */
#include "mainwindow/core/PluginsAddress.h"

#include "foundation/core/RegZelvar.h"

#include <gtest/gtest.h>

TEST(PluginsAddress, EmptyUntilTheUserSetsOne)
{
    const QString key = TRegZelvar::rootKey() + QStringLiteral("\\Preferences");
    TRegZelvar settings;
    settings.WriteStringValue(key, QStringLiteral("Get Plugins URL"), QString());
    EXPECT_TRUE(TPluginsAddress::Address().isEmpty());
    settings.WriteStringValue(key, QStringLiteral("Get Plugins URL"),
                              QStringLiteral(" https://plugins.test/list "));
    EXPECT_EQ(TPluginsAddress::Address(), QStringLiteral("https://plugins.test/list"));
    settings.WriteStringValue(key, QStringLiteral("Get Plugins URL"), QString());
}

TEST(PluginsAddress, OnlyWebPagesAreUsable)
{
    const struct {
        const char *address;
        bool usable;
    } cases[] = {
        {"https://plugins.test/eng/plugins.php", true},
        {"HTTP://plugins.test", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"http://", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TPluginsAddress::IsUsable(QString::fromLatin1(c.address)), c.usable) << c.address;
}
