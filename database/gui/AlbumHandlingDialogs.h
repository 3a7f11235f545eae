#pragma once

#include "database/core/AlbumHandling.h"

// The album-detail pass's questions answered by the program's dialogs: the
// auto-merge dialog, the album handler and the album chooser; its messages in the
// program's message boxes.
class TAlbumHandlingDialogs : public IAlbumHandlingUi {
public:
    bool AskRenameOrMerge(const QString &currentName, const QString &newName) override;
    int ShowAlbumHandler(int pictureId, TAlbumResult &result, TSplitStorageList &splitList) override;
    bool SelectAlbum(int &pictureId, QString &albumGuid, const TIntegerList *markedIds,
                     const QString &filterText, bool noCancel, quint8 mode) override;
    void ShowNotAvailable(const QString &caption) override;
    void ShowFilesNotWritten(const QString &caption, const QStringList &files) override;
};
