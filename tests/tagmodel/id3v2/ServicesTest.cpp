/*
 * Pins down what the tag model's service layer answers without any setup, and how settings change
 * its answers. MapSettings stands in for a settings store: a test fills its map, installs it
 * through a ScopedServices, and then calls the free functions, which read the map anew on each
 * call. Settings must be declared before the scope that points at them, so that the scope ends
 * first.
 */
#include "tagmodel/TagModelServices.h"

#include <QHash>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

class MapSettings : public TagModelServices::ISettings {
public:
    QHash<QString, QVariant> values;
    bool player = false;
    // A key missing from the map yields the caller's own default d, so an unset value behaves like
    // an untouched setting.
    bool readBool(const QString &name, bool d) override { return values.value(name, QVariant(d)).toBool(); }
    int readInteger(const QString &name, int d) override { return values.value(name, QVariant(d)).toInt(); }
    QString readString(const QString &name, const QString &d) override { return values.value(name, QVariant(d)).toString(); }
    bool isPlayerBuild() const override { return player; }
};

} // namespace

TEST(TagModelServices, HeadlessDefaults)
{
    EXPECT_TRUE(TagModelServices::compatibleMode());
    EXPECT_FALSE(TagModelServices::trueID3v23());
    EXPECT_FALSE(TagModelServices::writeID3v24());
    EXPECT_EQ(TagModelServices::padSize(), 2048);
    EXPECT_FALSE(TagModelServices::overrideReadonly());
    EXPECT_EQ(TagModelServices::userInterface().askRetryCancel(QStringLiteral("q")), TagModelServices::TPromptResult::Cancel);
    EXPECT_EQ(TagModelServices::userInterface().askCancelAbortRetry(QStringLiteral("q")), TagModelServices::TPromptResult::Cancel);
    EXPECT_TRUE(TagModelServices::playerControl().playingFileName().isEmpty());
    EXPECT_TRUE(TagModelServices::messageTexts().miscText(68).isEmpty());
}

TEST(TagModelServices, VersionAndPaddingFromSettings)
{
    MapSettings settings;
    TagModelServices::ScopedServices scope(&settings);
    const struct {
        bool compatible, v23, player, expectV24;
    } cases[] = {
        {true, false, false, false}, {false, true, false, false}, {false, false, false, true}, {true, true, true, true},
    };
    // Either switch alone keeps 2.4 off, and both off turn it on. A player build writes 2.4 even
    // with both switches set, as the last row shows.
    for (const auto &c : cases) {
        settings.values[QStringLiteral("Compatible Mode")] = c.compatible;
        settings.values[QStringLiteral("True ID3v23")] = c.v23;
        settings.player = c.player;
        EXPECT_EQ(TagModelServices::writeID3v24(), c.expectV24) << c.compatible << c.v23 << c.player;
    }
    // A stored 100 is not used: the answer falls back to 2048, whereas 4096 is taken as it is.
    settings.values[QStringLiteral("PadSize")] = 100;
    EXPECT_EQ(TagModelServices::padSize(), 2048);
    settings.values[QStringLiteral("PadSize")] = 4096;
    EXPECT_EQ(TagModelServices::padSize(), 4096);
}

TEST(TagModelServices, ScopeRestoresThePreviousServices)
{
    MapSettings outer, inner;
    outer.values[QStringLiteral("PadSize")] = 3000;
    inner.values[QStringLiteral("PadSize")] = 5000;
    {
        TagModelServices::ScopedServices a(&outer);
        {
            // The inner scope hides the outer one, giving 5000. Leaving it brings back 3000, and
            // leaving both brings back the built-in 2048.
            TagModelServices::ScopedServices b(&inner);
            EXPECT_EQ(TagModelServices::padSize(), 5000);
        }
        EXPECT_EQ(TagModelServices::padSize(), 3000);
    }
    EXPECT_EQ(TagModelServices::padSize(), 2048);
}
