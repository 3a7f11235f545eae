// The album commands: files moved to an existing album, marked as a new album,
// and an album's picture taken from a file's tag.
#include "ActionDataModule.h"

#include "CLVContainer.h"
#include "CommandBusyScope.h"
#include "IMainForm.h"
#include "ToolFactory.h"

#include "database/core/AlbumViewDataModule.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/ITagUpdateManager.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/LibraryWait.h"
#include "database/gui/MarkAsNewAlbumListForm.h"
#include "database/gui/SelectAlbumBaseForm.h"
#include "database/gui/ThumbnailCodec.h"
#include "foundation/core/IntegerList.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "tagmodel/MP3Object.h"

#include <QAction>
#include <QFileInfo>
#include <QUuid>

namespace {

// Moves selected files between albums in both their tags and their library rows, and stores a
// file's embedded front cover as an album picture. The two album-changing paths share one order:
// selectedAlbumRows splits the selection, the tags of the available files are written, and files
// whose tags failed are left out when the rows are moved. The ids of the albums the files leave
// are collected before that, since their totals are recounted at the end. Broadcasts then tell the
// other views that albums changed.
TManagementDataModule *management()
{
    return ZvGlobal() ? ZvGlobal()->GetManagementDataModule() : nullptr;
}

} // namespace

// Handlers are member function pointers called through runShowingErrors, so an exception such as
// the EDatabaseError thrown by markAsNewAlbum passes through that wrapper before it could reach
// Qt's signal code.
void TActionDataModule::connectAlbumCommands()
{
    auto own = [this](QAction *action, void (TActionDataModule::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { runShowingErrors([this, handler] { (this->*handler)(); }); });
    };
    own(actAddToAlbum, &TActionDataModule::actAddToAlbumExecute);
    own(actMarkAsUniqueRecord, &TActionDataModule::actMarkAsUniqueRecordExecute);
    own(actSetAsAlbumPicture, &TActionDataModule::actSetAsAlbumPictureExecute);
}

QString TActionDataModule::addToAlbumCaption() const
{
    return captionOf(actAddToAlbum, "Add Files To Album");
}

QString TActionDataModule::markAsNewAlbumCaption() const
{
    return captionOf(actMarkAsUniqueRecord, "Mark As New Album");
}

// Names receives each selected row and Existing just those the list reports as available, in the
// same order. With rows a, b, c selected and b offline, Names is a, b, c and Existing is a, c. The
// result is false, after a message, when nothing is selected; a missing main form or container
// ends the same way.
bool TActionDataModule::selectedAlbumRows(TSelectedRows &rows)
{
    rows = {};
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    if (list)
        for (QModelIndex node = list->GetNextSelectedNode(QModelIndex()); node.isValid();
             node = list->GetNextSelectedNode(node)) {
            QString name;
            list->GetItemFileName(node, name);
            rows.Names << name;
            if (list->IsItemAvailable(node))
                rows.Existing << name;
        }
    if (rows.Names.isEmpty()) {
        MessageService::ShowInformation(TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("Misc Strings"), 63, QStringLiteral("There are no files in the list.")));
        return false;
    }
    return true;
}

void TActionDataModule::actAddToAlbumExecute()
{
    // The writer is checked before the album dialog opens, so the user is not asked to pick a
    // target for a move that cannot write its tags.
    TManagementDataModule *albums = management();
    if (!m_main || !albums || !m_main->EnsureSelection(true, true, true, true))
        return;
    TSelectedRows rows;
    if (!selectedAlbumRows(rows))
        return;
    // Rows of missing files move without a tag, so they need no writer.
    if (!rows.Existing.isEmpty() && !tagWriterFor(addToAlbumCaption()))
        return;
    // Read before the move: afterwards the rows point to the new album, and the albums they left
    // could no longer be found from the file names.
    TIntegerList oldAlbums;
    albums->GetPictureIdsOfFileNames(rows.Names, oldAlbums);
    int pictureId = -1;
    QString guid;
    if (!TSelectAlbumBaseForm::SelectAlbum(pictureId, guid, &oldAlbums, QString(), false, 0))
        return;
    moveRowsToAlbum(rows, oldAlbums, pictureId, guid);
}

// The same move as actAddToAlbumExecute with the target already known, so no dialog opens. The
// GUID is looked up from the id because both the tag write and the recount of the target need it.
void TActionDataModule::AddSelectionToAlbum(int pictureId)
{
    TManagementDataModule *albums = management();
    TSelectedRows rows;
    if (!albums || !selectedAlbumRows(rows))
        return;
    if (!rows.Existing.isEmpty() && !tagWriterFor(addToAlbumCaption()))
        return;
    TIntegerList oldAlbums;
    albums->GetPictureIdsOfFileNames(rows.Names, oldAlbums);
    QString guid;
    albums->GetAlbumGuid(pictureId, guid);
    moveRowsToAlbum(rows, oldAlbums, pictureId, guid);
}

// Dereferences management() and m_main without a test, so callers must have checked both.
// AddSelectionToAlbum has no explicit test of m_main, but selectedAlbumRows returns false without
// it.
void TActionDataModule::moveRowsToAlbum(const TSelectedRows &rows, const TIntegerList &oldAlbums,
                                        int pictureId, const QString &guid)
{
    TManagementDataModule &albums = *management();
    const TCommandBusyScope busy(TCommandBusyScope::PlayerBusy);
    albums.ClearTempLists();
    QString name;
    albums.GetAlbumName(pictureId, name);
    // Stays empty when no selected file is available, and then each row moves. With Names a, b, c,
    // Existing a, c and a failed write for c, rows a and b move and c keeps its album.
    QStringList notWritten;
    if (!rows.Existing.isEmpty()) {
        ITagUpdateManager *writer = tagWriterFor(addToAlbumCaption());
        if (!writer)
            return;
        notWritten =
            writeTags(addToAlbumCaption(), *writer, rows.Existing, name, guid, ITagUpdateManager::Album);
    }
    // Rows of missing files (an offline volume) move as well; rows whose tags
    // still name the old album stay with it, or a re-read would undo the move.
    for (const QString &file : withoutFiles(rows.Names, notWritten))
        albums.SetFileAlbum(pictureId, file);
    // Totals depend on which files belong to an album, so the target and the albums left behind
    // are recounted after the rows have moved, not before.
    albums.UpdateAlbumTotalsForGuid(guid, pictureId);
    albums.DeleteOrphanPictures();
    for (int i = 0; i < oldAlbums.Count(); ++i)
        albums.UpdateAlbumTotals(oldAlbums.Get(i));
    EventManager().Broadcast(ZvEvent::AlbumsChanged);
    EventManager().Broadcast(ZvEvent::AlbumDetailsRecomputed);
    m_main->RefreshActiveView(true);
}

// With at most one album selected, the new album keeps that name and the tags receive just a new
// id. With several, the user chooses a name, which is written to the tags as well. The album
// events are sent only if markAsNewAlbum reports success.
void TActionDataModule::actMarkAsUniqueRecordExecute()
{
    TManagementDataModule *albums = management();
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    if (!albums || !list || !m_main->EnsureSelection(true, false, false, false))
        return;
    bool marked = false;
    if (list->CountSelectedAlbums() <= 1) {
        TSelectedRows rows;
        const bool selected = selectedAlbumRows(rows);
        if (selected && !rows.Existing.isEmpty() && !tagWriterFor(markAsNewAlbumCaption()))
            return;
        if (selected) {
            TIntegerList oldAlbums;
            albums->GetPictureIdsOfFileNames(rows.Names, oldAlbums);
            QString oldGuid;
            // Stays -1 unless the lookup finds an album of this name; markAsNewAlbum copies no
            // picture for a negative id.
            int sameName = -1;
            const QString name = list->GetFirstSelectedAlbum();
            albums->FindAlbumByName(name, oldGuid, sameName, true);
            marked = markAsNewAlbum(rows, oldAlbums, name, sameName, false);
        }
    } else {
        TSelectedRows rows;
        if (!selectedAlbumRows(rows))
            return;
        TIntegerList oldAlbums;
        albums->GetPictureIdsOfFileNames(rows.Names, oldAlbums);
        if (oldAlbums.Count() == 0)
            return;
        if (!rows.Existing.isEmpty() && !tagWriterFor(markAsNewAlbumCaption()))
            return;
        QString name;
        int chosen = -1;
        TMarkAsNewAlbumListForm::SelectAlbumName(oldAlbums, name, chosen);
        // An empty name means nothing was chosen, so no tag or album row is touched and marked
        // stays false.
        if (!name.isEmpty())
            marked = markAsNewAlbum(rows, oldAlbums, name, chosen, true);
    }
    albums->DeleteOrphanPictures();
    // The views that show albums (the album view, even while hidden) read them again, as after
    // Add To Album: the album they showed may be gone, its files in the new one.
    if (marked) {
        EventManager().Broadcast(ZvEvent::AlbumsChanged);
        EventManager().Broadcast(ZvEvent::AlbumDetailsRecomputed);
    }
}

// Returns true only after the commit. withName selects the tag write: true sends the name as the
// value with the GUID beside it, false sends the GUID alone as the album id. pictureFrom is the
// album whose picture is copied, or negative for none.
bool TActionDataModule::markAsNewAlbum(const TSelectedRows &rows, const TIntegerList &oldAlbums,
                                       const QString &name, int pictureFrom, bool withName)
{
    TManagementDataModule &albums = *management();
    TZelvarDataModule *library = m_main->GetMainDataModule();
    if (!library)
        return false;
    // The library first: while another program writes to it, the files are not touched
    // either, and nothing is left half done when the user stops the wait.
    TSqlAtomic atomic(library->DBEConnection());
    if (!atomic.Started()) {
        const TSqlConnection &connection = library->DBEConnection();
        LibraryWait::Say(markAsNewAlbumCaption() + QStringLiteral(": nothing was changed.\n\n") +
                         LibraryWait::FailureText(EDatabaseError(connection.LastError(), connection.LastErrorCode())));
        return false;
    }
    const TCommandBusyScope busy(TCommandBusyScope::PlayerBusy);
    albums.ClearTempLists();
    // One GUID is made per call and goes into both the tags and the new album row, which is what
    // ties the files to that row. It is stored in upper case with braces.
    const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    QStringList notWritten;
    if (!rows.Existing.isEmpty()) {
        ITagUpdateManager *writer = tagWriterFor(markAsNewAlbumCaption());
        if (!writer)
            return false;
        notWritten = withName ? writeTags(markAsNewAlbumCaption(), *writer, rows.Existing, name, guid,
                                          ITagUpdateManager::Album)
                              : writeTags(markAsNewAlbumCaption(), *writer, rows.Existing, guid, QString(),
                                          ITagUpdateManager::AlbumId);
    }
    // If the tags of each selected file failed, the method ends here, before an album row without
    // files is added.
    const QStringList moving = withoutFiles(rows.Names, notWritten);
    if (moving.isEmpty())
        return false;
    // The new row comes first because the picture copy and the file assignments both need its id.
    const int newId = albums.AddAlbumRow(guid, name);
    if (pictureFrom >= 0)
        albums.CopyAlbumPicture(pictureFrom, newId, true);
    for (const QString &file : moving)
        albums.SetFileAlbum(newId, file);
    albums.CommitAlbumChanges(true);
    for (int i = 0; i < oldAlbums.Count(); ++i)
        albums.UpdateAlbumTotals(oldAlbums.Get(i));
    // A failed commit throws, so the refresh here and the broadcasts in the caller are skipped and
    // no view is told of an album that was not stored.
    if (!atomic.Commit())
        throw EDatabaseError(library->DBEConnection().LastError(), library->DBEConnection().LastErrorCode());
    m_main->RefreshActiveView(true);
    return true;
}

// Works on the first selected file alone. The cover is extracted to the temp folder because the
// picture is handed on as a file path. A file without a front cover, or a failed extraction, ends
// the command without a message.
void TActionDataModule::actSetAsAlbumPictureExecute()
{
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    TZelvarDataModule *library = m_main ? m_main->GetMainDataModule() : nullptr;
    TManagementDataModule *albums = management();
    if (!list || !library || !albums)
        return;
    const QString file = list->GetFirstSelectedFileName();
    if (file.isEmpty())
        return;
    const QString album = list->GetFirstSelectedAlbum();
    TMP3Object mp3;
    mp3.LoadTags(file, false, true, false, false);
    const int cover = mp3.FindFrontCover();
    if (cover < 0)
        return;
    const QString picture = mp3.ExtractPictureToFolder2(ZvGlobal()->GetTempFolder(), QString(), cover);
    if (picture.isEmpty() || !QFileInfo::exists(picture))
        return;
    int pictureId = library->GetFilePictureId(list->GetFirstSelectedId());
    // -1 means the file's row names no album, so the album name decides. Exactly one album of that
    // name is taken directly; with 0 or 2 of them the user has to choose, and cancelling stores
    // nothing.
    if (pictureId == -1) {
        QString guid;
        if (albums->CountAlbumsNamed(album) == 1)
            albums->FindAlbumByName(album, guid, pictureId, false);
        else if (!TSelectAlbumBaseForm::SelectAlbum(pictureId, guid, nullptr, album, false, 1))
            return;
    }
    TThumbnailCodec codec;
    TAlbumViewDataModule(library->DBEConnection(), codec).SetAlbumPictureById(picture, pictureId);
    EventManager().Broadcast(ZvEvent::AlbumsChanged);
}
