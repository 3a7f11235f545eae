// The installed readers turn real M3U and PLS files into the module's list.
#include "player/readers/PlaylistFileReaders.h"
#include "player/core/OrsenDataModule.h"

#include "support/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Both formats run through one flow: install the readers into a host, then pass the host's factory
// to LoadPlaylistFileNames, which fills the list.
TEST(PlaylistFileReaders, InstalledReadersGiveTheFilesOfM3UAndPLSFiles)
{
    zvtest::ScopedHome home;
    QDir().mkpath(home.file(QStringLiteral("music/lists")));
    for (const char *name : {"music/a.mp3", "music/lists/b.mp3"})
        ASSERT_TRUE(zvtest::writeAll(home.file(QString::fromUtf8(name)), QByteArray(64, 'x')));
    const QString m3u = home.file(QStringLiteral("music/lists/mix.m3u"));
    // Entries are relative to music/lists, the folder of the list: b.mp3 lies beside it, ..\a.mp3
    // climbs one level with a backslash, and missing.mp3 does not exist, so it must be left out.
    ASSERT_TRUE(zvtest::writeAll(m3u, "#EXTM3U\r\n#EXTINF:10,B\r\nb.mp3\r\n..\\a.mp3\r\nmissing.mp3\r\n"));
    // The upper-case suffix must still lead to the PLS reader.
    const QString pls = home.file(QStringLiteral("music/lists/radio.PLS"));
    ASSERT_TRUE(zvtest::writeAll(pls, "[playlist]\r\nFile1=http://x/s\r\nTitle1=Radio\r\nFile2=b.mp3\r\n"
                                      "NumberOfEntries=2\r\nVersion=2\r\n"));

    TOrsenHost host;
    InstallPlaylistFileReaders(host);
    ASSERT_TRUE(host.MakePlaylistReader);
    EXPECT_EQ(host.MakePlaylistReader(QStringLiteral(".txt")), nullptr);

    QStringList list;
    ASSERT_EQ(LoadPlaylistFileNames(m3u, list, host.MakePlaylistReader).Outcome,
              TPlaylistFileNamesResult::Loaded);
    EXPECT_EQ(list, (QStringList{home.file(QStringLiteral("music/lists/b.mp3")),
                                 QDir::cleanPath(home.file(QStringLiteral("music/a.mp3")))}));
    // The list still holds the M3U names, so two entries afterwards show that a load replaces the
    // names instead of appending.
    ASSERT_EQ(LoadPlaylistFileNames(pls, list, host.MakePlaylistReader).Outcome,
              TPlaylistFileNamesResult::Loaded);
    // A titled stream is joined to its title with a bar.
    EXPECT_EQ(list, (QStringList{QStringLiteral("http://x/s|Radio"),
                                 home.file(QStringLiteral("music/lists/b.mp3"))}));

    // A file that cannot be read keeps the list and says why.
    const TPlaylistFileNamesResult missing =
        LoadPlaylistFileNames(home.file(QStringLiteral("none.m3u")), list, host.MakePlaylistReader);
    EXPECT_EQ(missing.Outcome, TPlaylistFileNamesResult::Failed);
    EXPECT_TRUE(missing.Message.contains(QStringLiteral("none.m3u"))) << missing.Message.toStdString();
    EXPECT_EQ(list.size(), 2);
}

} // namespace
