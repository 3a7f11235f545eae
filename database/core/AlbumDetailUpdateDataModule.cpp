#include "AlbumDetailUpdateDataModule.h"
#include "AlbumSql.h"
#include "ITagUpdateManager.h"
#include "ManagementDataModule.h"

#include "foundation/core/EventManagerUnit.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <exception>

namespace {

const QString &untitled()
{
    return TManagementDataModule::UntitledAlbum;
}

// The files' album text as stored: '' for an untitled album, never NULL.
QString storedAlbum(const QString &album)
{
    return album.isEmpty() || album == untitled() ? QStringLiteral("") : album;
}

} // namespace

TAlbumDetailUpdateDataModule::TAlbumDetailUpdateDataModule(TSqlConnection &db,
                                                           TManagementDataModule &management,
                                                           TAlbumDetailServices services, QObject *parent)
    : QObject(parent), m_db(db), m_management(management), m_services(std::move(services)),
      m_headless(std::make_unique<THeadlessAlbumHandling>(db, management))
{
    setObjectName(QStringLiteral("AlbumDetailUpdateDataModule"));
    m_services.Host.Complete();
    m_fileIds.SetDuplicates(TIntegerList::dupAccept);
}

TAlbumDetailUpdateDataModule::~TAlbumDetailUpdateDataModule() = default;

IAlbumHandlingUi &TAlbumDetailUpdateDataModule::ui()
{
    return m_services.Ui ? *m_services.Ui : *m_headless;
}

ITagUpdateManager &TAlbumDetailUpdateDataModule::tagWriter()
{
    return m_services.TagWriter ? *m_services.TagWriter : TagUpdateManager();
}

void TAlbumDetailUpdateDataModule::UpdateAlbumDetails(const QStringList &files)
{
    QString message;
    QString className;
    try {
        runPass(files);
        return;
    } catch (const EManagementError &e) {
        message = e.message();
        className = QStringLiteral("EManagementError");
    } catch (const EDatabaseError &e) {
        message = e.message();
        className = QStringLiteral("EDatabaseError");
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
        className = QStringLiteral("Exception");
    }
    m_services.Host.ShowError(QStringLiteral("Exception: ") + message + QLatin1Char(' ') + className);
}

void TAlbumDetailUpdateDataModule::runPass(const QStringList &files)
{
    m_files = files;
    m_management.DeleteOrphanPictures();
    m_fileIds.Clear();
    m_albumIds.Clear();

    QSqlQuery rows = m_db.NewQuery();
    rows.setForwardOnly(true);
    if (!rows.prepare(QStringLiteral("SELECT id, PictureID FROM tblDetail WHERE path = ? AND filename = ?")))
        throw EDatabaseError(rows.lastError().text());
    QSet<int> seenAlbums;
    for (const QString &file : files) {
        QString folder;
        QString name;
        TManagementDataModule::SplitFileName(file, folder, name);
        rows.bindValue(0, folder);
        rows.bindValue(1, name);
        if (!rows.exec())
            throw EDatabaseError(rows.lastError().text());
        while (rows.next()) {
            m_fileIds.Add(rows.value(0).toInt());
            if (rows.value(1).isNull())
                continue;
            const int album = rows.value(1).toInt();
            if (!seenAlbums.contains(album)) {
                seenAlbums.insert(album);
                m_albumIds.Add(album);
            }
        }
    }
    rows.finish();
    if (m_albumIds.Count() == 0)
        return;

    const int splitMode = m_services.AlbumSplitMode ? m_services.AlbumSplitMode() : 0;
    for (const AlbumCount &album : countAlbumTexts()) {
        if (album.texts <= 1)
            alignSingleText(album.pictureId, splitMode);
        else
            divideAlbum(album.pictureId, splitMode);
        m_management.UpdateAlbumTotals(album.pictureId);
    }
    commitPending();
    EventManager().Broadcast(ZvEvent::AlbumDetailsRecomputed, this);
}

QList<TAlbumDetailUpdateDataModule::AlbumCount> TAlbumDetailUpdateDataModule::countAlbumTexts()
{
    // Read whole before any album changes.
    QList<AlbumCount> counts;
    for (const AlbumSql::TIdSlice &slice : AlbumSql::IdSlices(m_albumIds.values())) {
        QSqlQuery q =
            AlbumSql::Run(m_db,
                          QStringLiteral("SELECT tbl.PictureID, count(tbl.album) FROM "
                                         "(SELECT PictureID, album FROM tblDetail WHERE PictureID IN (%1) "
                                         "GROUP BY PictureID, album) AS tbl GROUP BY tbl.PictureID")
                              .arg(slice.Marks),
                          slice.Values);
        while (q.next())
            counts << AlbumCount{q.value(0).toInt(), q.value(1).toInt()};
    }
    return counts;
}

void TAlbumDetailUpdateDataModule::alignSingleText(int pictureId, int splitMode)
{
    QString filesAlbum;
    m_management.GetAlbumNameOfFiles(pictureId, filesAlbum);
    if (filesAlbum.isEmpty())
        filesAlbum = untitled();
    QString rowAlbum;
    m_management.GetAlbumName(pictureId, rowAlbum);
    if (filesAlbum == rowAlbum)
        return;

    bool rename = false;
    if (splitMode == 1)
        rename = CountOtherAlbumsWithFiles(filesAlbum, pictureId) == 0 ||
                 ui().AskRenameOrMerge(rowAlbum, filesAlbum);
    else if (splitMode != 0)
        return;
    if (rename)
        m_management.RenameAlbumRow(filesAlbum, pictureId);
    else
        moveByCount(pictureId, filesAlbum);
}

void TAlbumDetailUpdateDataModule::divideAlbum(int pictureId, int splitMode)
{
    if (splitMode == 0) {
        QString rowAlbum;
        m_management.GetAlbumName(pictureId, rowAlbum);
        QStringList texts;
        QSqlQuery q =
            AlbumSql::Run(m_db,
                          QStringLiteral("SELECT DISTINCT tblDetail.album FROM tblPictures INNER JOIN "
                                         "tblDetail ON tblPictures.Pic_ID = tblDetail.PictureID "
                                         "WHERE tblDetail.album <> ? AND tblDetail.PictureID = ?"),
                          {storedAlbum(rowAlbum), pictureId});
        while (q.next())
            texts << q.value(0).toString();
        q.finish();
        for (const QString &text : texts)
            moveByCount(pictureId, text);
    } else if (splitMode == 1) {
        m_splitList.clear();
        TAlbumResult result;
        ui().ShowAlbumHandler(pictureId, result, m_splitList);
        if (result.Kind == TAlbumResult::Divide)
            ApplySplitActions(pictureId);
        else
            RenameToChoice(result);
    }
}

void TAlbumDetailUpdateDataModule::moveByCount(int sourceId, const QString &album)
{
    const int existing = m_management.CountAlbumsNamed(album);
    if (existing == 0)
        MoveFilesToNewAlbum(sourceId, album);
    else
        MoveFilesToAlbum(sourceId, album, existing == 1);
}

int TAlbumDetailUpdateDataModule::CountOtherAlbumsWithFiles(const QString &album, int pictureId)
{
    QSqlQuery q =
        AlbumSql::Run(m_db,
                      QStringLiteral("SELECT count(DISTINCT tblPictures.Pic_ID) FROM tblPictures "
                                     "INNER JOIN tblDetail ON tblPictures.Pic_ID = tblDetail.PictureID "
                                     "WHERE tblPictures.album = ? AND tblPictures.Pic_ID <> ?"),
                      {album, pictureId});
    return q.next() ? q.value(0).toInt() : 0;
}

void TAlbumDetailUpdateDataModule::MoveFilesToNewAlbum(int sourceId, const QString &album)
{
    const QString guid = TManagementDataModule::NewGuid();
    const int newId = m_management.FindOrCreateAlbumByGuid(-1, guid, album);
    MoveAndRetagFiles(album, newId, guid, sourceId);
    m_management.UpdateAlbumTotals(newId);
}

void TAlbumDetailUpdateDataModule::MoveFilesToAlbum(int sourceId, const QString &album, bool pickFirst)
{
    int destId = -1;
    QString guid;
    if (pickFirst)
        m_management.FindAlbumsNamed(album, destId, guid);
    else if (!ui().SelectAlbum(destId, guid, &m_albumIds, album, true, 0))
        destId = -1; // a cancelled chooser moves nothing
    if (destId == -1)
        return;
    MoveAndRetagFiles(album, destId, guid, sourceId);
    m_management.UpdateAlbumTotals(destId);
}

void TAlbumDetailUpdateDataModule::MoveAndRetagFiles(const QString &album, int destId,
                                                     const QString &destGuid, int sourceId)
{
    // Files are never pointed at an album that does not exist.
    if (destId < 0)
        return;
    if (destId != sourceId) {
        AlbumSql::Run(m_db,
                      QStringLiteral("UPDATE tblDetail SET PictureID = ? WHERE album = ? AND PictureID = ?"),
                      {destId, storedAlbum(album), sourceId});
    }
    commitPending();
    if (album.isEmpty() || album == untitled())
        return; // untitled albums carry no album id in their tags

    const QStringList files = filesOfAlbum(destId);
    if (destId == sourceId) {
        QString name;
        m_management.GetAlbumName(destId, name);
        writeTags(files, name, destGuid, ITagUpdateManager::Album, true);
    } else {
        writeTags(files, destGuid, QString(), ITagUpdateManager::AlbumId, false);
    }
}

void TAlbumDetailUpdateDataModule::ApplySplitActions(int sourceId)
{
    QList<int> newIds;
    const TSplitStorageList items = m_splitList;
    for (const TSplitStorageItem &item : items) {
        if (item.Action == TSplitStorageItem::NewAlbum) {
            const QString guid = TManagementDataModule::NewGuid();
            const int newId = m_management.FindOrCreateAlbumByGuid(-1, guid, item.Album);
            newIds << newId;
            MoveAndRetagFiles(item.Album, newId, guid, sourceId);
        } else {
            QString guid;
            m_management.GetAlbumGuid(item.DestinationId, guid);
            MoveAndRetagFiles(item.Album, item.DestinationId, guid, item.SourceId);
            m_management.UpdateAlbumTotals(item.DestinationId);
        }
    }
    for (int id : newIds)
        m_management.UpdateAlbumTotals(id);
}

void TAlbumDetailUpdateDataModule::RenameToChoice(const TAlbumResult &result)
{
    QString guid;
    m_management.GetAlbumGuid(result.PictureId, guid);
    QStringList files;
    TIntegerList ids;
    QSqlQuery q = AlbumSql::Run(
        m_db, QStringLiteral("SELECT path || '/' || filename, id FROM tblDetail WHERE PictureID = ?"),
        {result.PictureId});
    while (q.next()) {
        files << q.value(0).toString();
        ids.Add(q.value(1).toInt());
    }
    q.finish();
    writeTags(files, result.Album, guid, ITagUpdateManager::Album, false);
    m_management.SetAlbumNameOfIds(ids, result.Album.isNull() ? QStringLiteral("") : result.Album);
    m_management.RenameAlbumRow(result.Album, result.PictureId);
}

QStringList TAlbumDetailUpdateDataModule::filesOfAlbum(int pictureId)
{
    QStringList files;
    m_management.GetAlbumFiles(pictureId, files, false);
    return files;
}

void TAlbumDetailUpdateDataModule::writeTags(const QStringList &files, const QVariant &value,
                                             const QString &extraText, int kind, bool refreshRows)
{
    // The rows are already moved; tags that could not be written leave them so.
    if (!files.isEmpty())
        tagWriter().UpdateFiles(files, value, extraText, kind, refreshRows);
}

void TAlbumDetailUpdateDataModule::commitPending()
{
    if (m_db.InTransaction() && !m_db.CommitTrans())
        throw EDatabaseError(m_db.LastError());
}
