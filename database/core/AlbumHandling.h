#pragma once

// What the album-detail pass asks the user when the files of an album no longer
// agree on their album text, and the answers it gets back. The main program
// answers with its dialogs; without them the pass takes each question's quiet way.

#include "DatabaseHost.h"

#include <QList>
#include <QString>
#include <QStringList>

class TIntegerList;
class TManagementDataModule;
class TSqlConnection;

// The album handler's answer.
struct TAlbumResult {
    enum : quint8 { Divide = 0, Rename = 1 };
    quint8 Kind = Divide;
    QString Album;         // the name chosen in the rename list
    qint32 PictureId = -1; // the handled album
};

// One row of the divide list, as the pass carries it out.
struct TSplitStorageItem {
    enum : quint8 { NewAlbum = 0, ExistingAlbum = 1 };
    qint32 DestinationId = -1; // -1: none
    qint32 SourceId = -1;
    QString Album;
    quint8 Action = NewAlbum;
};
using TSplitStorageList = QList<TSplitStorageItem>;

// The divide row being edited in the action editor.
struct TAlbumChangeActionItem {
    QString Album;
    int Action = TSplitStorageItem::NewAlbum;
    int Destination = -1; // index into the candidate lists
};

class IAlbumHandlingUi {
public:
    virtual ~IAlbumHandlingUi() = default;
    // Rename the album (true) or add its files to an existing album of the new name.
    virtual bool AskRenameOrMerge(const QString &currentName, const QString &newName) = 0;
    // The handler for the album: the modal result, 0 when nothing was shown. Fills
    // result and, for a division, appends the rows to splitList.
    virtual int ShowAlbumHandler(int pictureId, TAlbumResult &result, TSplitStorageList &splitList) = 0;
    // The album chooser: true with the chosen album's id and GUID; false leaves the
    // GUID and sets pictureId to -1. Albums whose ids are in markedIds stand out.
    virtual bool SelectAlbum(int &pictureId, QString &albumGuid, const TIntegerList *markedIds,
                             const QString &filterText, bool noCancel, quint8 mode) = 0;
    // No tag writer is installed: "<caption>: not available yet." Nothing was changed.
    virtual void ShowNotAvailable(const QString &caption) = 0;
    // The album tags of these files could not be written; their rows stay as they were.
    virtual void ShowFilesNotWritten(const QString &caption, const QStringList &files) = 0;
};

// The texts of those two messages.
namespace AlbumTagTexts {
QString NotAvailable(const QString &caption);
QString FilesNotWritten(const QString &caption, const QStringList &files);
} // namespace AlbumTagTexts

// The answers without a user: rename; the handler not shown, so only a row of
// files without album text is divided off; the chooser cancelled.
// The messages go to the host's boxes.
class THeadlessAlbumHandling : public IAlbumHandlingUi {
public:
    THeadlessAlbumHandling(TSqlConnection &db, TManagementDataModule &management,
                           TDatabaseHost host = TDatabaseHost::Default())
        : m_db(db), m_management(management), m_host(std::move(host))
    {
        m_host.Complete();
    }
    bool AskRenameOrMerge(const QString &currentName, const QString &newName) override;
    int ShowAlbumHandler(int pictureId, TAlbumResult &result, TSplitStorageList &splitList) override;
    bool SelectAlbum(int &pictureId, QString &albumGuid, const TIntegerList *markedIds,
                     const QString &filterText, bool noCancel, quint8 mode) override;
    void ShowNotAvailable(const QString &caption) override;
    void ShowFilesNotWritten(const QString &caption, const QStringList &files) override;

private:
    TSqlConnection &m_db;
    TManagementDataModule &m_management;
    TDatabaseHost m_host;
};
