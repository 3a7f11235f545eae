/*
 * Connects the album pass to the dialogs by plain forwarding. The three questions go to the static
 * function of the matching dialog, whose return value and reference parameters pass straight
 * through to the caller. The two notices take their wording from AlbumTagTexts and go to
 * MessageService, one as information and the other as an error.
 */
#include "AlbumHandlingDialogs.h"
#include "AlbumHandlerForm.h"
#include "AutoMergeActionDialog.h"
#include "SelectAlbumBaseForm.h"

#include "foundation/core/MessageService.h"

bool TAlbumHandlingDialogs::AskRenameOrMerge(const QString &currentName, const QString &newName)
{
    return TAutoMergeActionDialog::AskRenameOrMerge(currentName, newName);
}

int TAlbumHandlingDialogs::ShowAlbumHandler(int pictureId, TAlbumResult &result, TSplitStorageList &splitList)
{
    return TAlbumHandlerForm::ShowAlbumHandler(pictureId, result, splitList);
}

bool TAlbumHandlingDialogs::SelectAlbum(int &pictureId, QString &albumGuid, const TIntegerList *markedIds,
                                        const QString &filterText, bool noCancel, quint8 mode)
{
    return TSelectAlbumBaseForm::SelectAlbum(pictureId, albumGuid, markedIds, filterText, noCancel, mode);
}

void TAlbumHandlingDialogs::ShowNotAvailable(const QString &caption)
{
    MessageService::ShowInformation(AlbumTagTexts::NotAvailable(caption));
}

void TAlbumHandlingDialogs::ShowFilesNotWritten(const QString &caption, const QStringList &files)
{
    MessageService::ShowError(AlbumTagTexts::FilesNotWritten(caption, files));
}
