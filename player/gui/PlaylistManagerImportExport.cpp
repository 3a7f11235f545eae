/*
 * Turns a playlist file into a new playlist and passes exports on to the contents panel. An import
 * reads the file names before it makes the playlist, so a failed read leaves no playlist behind.
 * An export goes straight to the panel when the contents have the focus, and otherwise makes sure
 * first that some rows are selected.
 */
#include "PlaylistManagerForm.h"

#include "CLVDragVirtualStringTree.h"
#include "ContentsEmbedPanel.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"

#include "foundation/gui/BusyCursor.h"

#include <QFileInfo>

// --- import and export -------------------------------------------------------------------------------

void TPlaylistManagerForm::ImportPlaylist()
{
    TOrsenSettings &settings = m_module.Settings();
    // 1.
    const QString file = chooseFile(m_chooseImport, settings.LastImportPath, Text(14, "Import Playlist"),
                                    Text(16, "Playlists (*.m3u *.pls *.bpl);;All files (*)"));
    if (file.isEmpty())
        return;
    // 2.
    settings.LastImportPath = QFileInfo(file).absolutePath();
    // 3.
    TBusyCursor wait;
    QStringList names;
    const TPlaylistFileNamesResult read = m_module.LoadPlaylistFileNames(file, names);
    // The module has said why a playlist file could not be read; nothing is made then.
    if (read.Outcome == TPlaylistFileNamesResult::Failed ||
        read.Outcome == TPlaylistFileNamesResult::NoReader)
        return;
    // Other outcomes still make a playlist, but an empty one: names gathered so far are dropped.
    if (read.Outcome != TPlaylistFileNamesResult::Loaded)
        names.clear();
    // 4.
    const QString base = QFileInfo(file).fileName();
    // Cuts the last four characters: "Summer.pls" gives "Summer". qMax matters for shorter names,
    // because left() with a negative count returns the whole string.
    const QString name = m_module.GetUniquePlaylistName(base.left(qMax(0, int(base.size()) - 4)));
    // 5.
    const QString comment = Text(12, "Imported from %s").replace(QStringLiteral("%s"), name);
    m_module.AddPlaylist(name, comment, QString());
    // The files go to the selected playlist, so the new one has to be added first.
    if (!names.isEmpty())
        m_module.AddFilesToSelected(names, false);
    // 6.
    RefreshSelectedPlaylist();
    EndProgress();
}

void TPlaylistManagerForm::ExportDelegator()
{
    if (ContentsEmbedPanel->ContentsTree->hasFocus())
        ContentsEmbedPanel->ExportPlaylist();
    else
        ExportEntirePlaylist();
}

void TPlaylistManagerForm::ExportEntirePlaylist()
{
    if (!selectedPlaylist())
        return;
    // An existing selection is kept as it is; only an empty one is widened to all rows.
    if (ContentsEmbedPanel->ContentsTree->SelectedPositions().isEmpty())
        ContentsEmbedPanel->ContentsTree->selectAll();
    ContentsEmbedPanel->ExportPlaylist();
}
