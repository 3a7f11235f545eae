// The player as its program wires it: an M3U read through the installed readers
// fills the selected playlist, and the entry list's export, answered in the tools'
// export dialog, writes a PLS that the tools read back to the same files.
#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlayerBaseClass.h"
#include "player/core/PlaylistHandler.h"
#include "player/gui/ContentsEmbedPanel.h"
#include "player/gui/PlaylistContentsModel.h"
#include "player/readers/PlaylistFileReaders.h"

#include "platform/audio/AudioEngine.h"
#include "tools/core/PlaylistIO.h"
#include "tools/gui/ExportPlaylistDialogForm.h"

#include "EntryListTestSupport.h"
#include "player/OrsenTestEnv.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The M3U names its songs relative to its own folder and the PLS must give back the absolute paths
// in songs, so every step between has to keep both the files and their order.
TEST(PlayerPlaylistFiles, AnM3UReadByTheInstalledReadersExportsAsAPlsOfTheSameFiles)
{
    using namespace mp3fixture;
    orsentest::OrsenWorld world;
    world.SetStorePath(QStringLiteral("data/store.ops"));
    const QString music = world.File(QStringLiteral("music"));
    const QString lists = world.File(QStringLiteral("lists"));
    ASSERT_TRUE(QDir().mkpath(music) && QDir().mkpath(lists));
    QStringList songs;
    for (const char *name : {"one.mp3", "two.mp3"}) {
        const QString path = music + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(zvtest::writeAll(
            path, id3v23(textFrame23("TIT2", name) + textFrame23("TPE1", "Band"), 256) + mpegFrames(40)));
        songs << path;
    }
    const QString m3u = lists + QStringLiteral("/two.m3u");
    ASSERT_TRUE(zvtest::writeAll(m3u, "#EXTM3U\r\n../music/one.mp3\r\n../music/two.mp3\r\n"));

    TAudioEngine engine;
    TOrsenHost host;
    host.Engine = &engine;
    // The readers go into the host before it is moved into the module; after that move the local
    // host is spent. The engine is passed as a plain pointer, so it is declared first and outlives
    // the module.
    InstallPlaylistFileReaders(host);
    TOrsenDataModule module(nullptr, std::move(host));
    TContentsEmbedPanel panel(module);
    entrylisttest::PanelManager manager;
    manager.panel = &panel;
    module.RegisterPlaylistManager(&manager);
    TContentsEmbedPanel::SetPlaylistExportCreator(
        [](QWidget *owner) { return std::make_unique<TExportPlaylistDialogBaseForm>(owner); });

    TPlaylistItem *playlist = module.AddPlaylist(QStringLiteral("From M3U"), QString(), QString());
    module.SetSelectedPlaylist(playlist);
    // The panel is loaded while the playlist is still empty, so the two rows counted below come
    // from AddFilesToSelected and not from this load.
    panel.LoadSelectedPlaylist();
    QStringList named;
    ASSERT_EQ(module.LoadPlaylistFileNames(m3u, named).Outcome, TPlaylistFileNamesResult::Loaded);
    module.AddFilesToSelected(named, true);
    ASSERT_EQ(playlist->EntryCount(), 2);
    EXPECT_EQ(panel.Model->TopLevelCount(), 2);

    // With this folder and export type, the bare name "exported" typed in the dialog is expected
    // to end up as exported.pls in lists.
    module.Settings().LastExportPath = lists;
    module.Settings().ExportType = 1;
    bool answered = false;
    // Queued before ExportPlaylist because that call blocks in the modal dialog; the dialog's own
    // event loop runs this step. With no such dialog active, answered stays false and the test
    // fails.
    QTimer::singleShot(0, [&answered] {
        auto *dialog = qobject_cast<TExportPlaylistDialogBaseForm *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->FilenameEdit->setText(QStringLiteral("exported"));
        // Read after the name is typed and before the click, which ends the dialog.
        answered = dialog->OKButton->isEnabled();
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    panel.ExportPlaylist();
    ASSERT_TRUE(answered) << "the export dialog did not come up ready";

    const QString pls = lists + QStringLiteral("/exported.pls");
    ASSERT_TRUE(QFile::exists(pls));
    TPLSClass reader;
    reader.LoadFromFile(pls);
    QStringList back;
    reader.GetFileNames(back);
    // QStringList equality counts order as well as content.
    EXPECT_EQ(back, songs);

    module.UnregisterPlaylistManager(&manager);
    // The creator is static and outlasts this panel, so it is emptied for whatever runs next in
    // the process.
    TContentsEmbedPanel::SetPlaylistExportCreator({});
}

} // namespace
