#include "mainwindow/core/PluginsAddress.h"
#include "mainwindow/gui/ListTestSupport.h"

#include "foundation/core/RegZelvar.h"

#include <gtest/gtest.h>

namespace {
class PluginsAddressTest : public listtest::ListTest {};
} // namespace

TEST_F(PluginsAddressTest, EmptyUntilTheUserSetsOne)
{
    EXPECT_TRUE(TPluginsAddress::Address().isEmpty());
    TRegZelvar().WriteStringValue(TRegZelvar::rootKey() + QStringLiteral("\\Preferences"),
                                  QStringLiteral("Get Plugins URL"),
                                  QStringLiteral(" https://plugins.test/list "));
    EXPECT_EQ(TPluginsAddress::Address(), QStringLiteral("https://plugins.test/list"));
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
