#include "database/core/DatabaseHost.h"
#include "foundation/core/NaturalSort.h"
#include "foundation/core/RegZelvar.h"
#include "platform/AppFolders.h"
#include "tagmodel/GenreObject.h"

#include <QFile>

#include <gtest/gtest.h>

// The player, the file-manager extension and the playlist object build on these
// libraries: whatever they link, no Qt GUI library may come along.
TEST(WidgetFreeTest, TheCoreLibrariesLoadNoQtGuiLibrary)
{
    // One call into each library, so each is part of the program.
    EXPECT_FALSE(AppFolders::dataFolder(QStringLiteral("Zelvar2")).isEmpty());
    EXPECT_EQ(TGenreObject().GetGenreName(0), QStringLiteral("Blues"));
    EXPECT_LT(NaturalCompare(u"track2", u"track10"), 0);
    EXPECT_EQ(TRegZelvar::AddTrailingBackslash(QStringLiteral("/music")), QStringLiteral("/music/"));
    EXPECT_TRUE(bool(TDatabaseHost::Default().GetText));

    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray loaded = maps.readAll();
    ASSERT_TRUE(loaded.contains("libQt6Core.so"));
    for (const char *library : {"libQt6Gui.so", "libQt6Widgets.so"})
        EXPECT_FALSE(loaded.contains(library)) << library << " is loaded";
}
