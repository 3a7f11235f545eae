/*
 * Reads album summaries from the library database and changes album rows, their thumbnails and
 * their files' rows. Statements go through run, which throws on failure, so the callers handle
 * only the results. LoadAlbums rebuilds the list and remembers its condition, which
 * GetAlbumsWithoutPicture later applies again. The picture setters make or receive a thumbnail
 * first and then meet in storeThumbnail, which finds the album by id or by guid. Changes that take
 * several statements are grouped under a TSqlAtomic and committed at the end.
 */
#include "AlbumViewDataModule.h"

#include "ManagementDataModule.h"
#include "PictureCodec.h"
#include "SqlConnection.h"

#include "foundation/core/PathHelpers.h"
#include "platform/CheckedSaveFile.h"
#include "platform/JpegCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <cmath>

const QString TAlbumViewDataModule::AlbumNotFoundText =
    QStringLiteral("Could not locate album in the database");

namespace {

constexpr int kDefaultThumbnailQuality = 40;

// The album list with its summaries. Ratings of 0 and release types of 0 mean
// "none" and are left out; an album's release type counts when its files agree.
const QString kLoadAlbums = QStringLiteral(
    "SELECT DISTINCT tblPictures.Pic_ID, tblPictures.Album, tblPictures.Artist, tblPictures.NumFiles, "
    "tblPictures.TotalSize, tblPictures.TotalLength, tblPictures.OriginalLocation, tblRating.AvgRating, "
    "tblRelType.releasetype, tblRelType.AntalReleaseType, tblCDS.antalcd "
    "FROM tblPictures "
    "LEFT JOIN (SELECT tbl1.Pic_ID, MIN(tbl1.releasetype) AS releasetype, "
    "  COUNT(tbl1.releasetype) AS AntalReleaseType "
    "  FROM (SELECT tblPictures.Pic_ID, tblDetail.releasetype FROM tblPictures "
    "    INNER JOIN tblDetail ON tblPictures.Pic_ID = tblDetail.PictureID "
    "    WHERE tblDetail.releasetype <> 0 GROUP BY tblPictures.Pic_ID, tblDetail.releasetype) AS tbl1 "
    "  GROUP BY tbl1.Pic_ID) AS tblRelType ON tblPictures.Pic_ID = tblRelType.Pic_ID "
    "LEFT JOIN (SELECT tblPictures.Pic_ID, AVG(tblDetail.rating) AS AvgRating FROM tblPictures "
    "  INNER JOIN tblDetail ON tblPictures.Pic_ID = tblDetail.PictureID "
    "  WHERE tblDetail.rating <> 0 GROUP BY tblPictures.Pic_ID) AS tblRating "
    "  ON tblPictures.Pic_ID = tblRating.Pic_ID "
    "LEFT JOIN (SELECT tbl1.PictureID, COUNT(tbl1.cd) AS antalcd "
    "  FROM (SELECT tblDetail.PictureID, tblDetail.cd FROM tblDetail "
    "    GROUP BY tblDetail.PictureID, tblDetail.cd) AS tbl1 "
    "  GROUP BY tbl1.PictureID) AS tblCDS ON tblPictures.Pic_ID = tblCDS.PictureID "
    "INNER JOIN tblDetail ON tblPictures.Pic_ID = tblDetail.PictureID "
    "INNER JOIN tblAliases ON tblAliases.alias_id = tblDetail.alias_id "
    "INNER JOIN tblCollections ON tblCollections.collection_id = tblAliases.collection_id");

// This text already ends in a WHERE, so a condition is joined to it with AndClause, while
// kLoadAlbums has no outer WHERE and takes Where instead.
const QString kAlbumsWithoutPictureIn = QStringLiteral(
    "SELECT DISTINCT tblPictures.album, tblPictures.artist, tblPictures.id_guid, tblPictures.Pic_ID "
    "FROM tblPictures "
    "INNER JOIN tblDetail ON tblPictures.Pic_ID = tblDetail.PictureID "
    "INNER JOIN tblAliases ON tblAliases.alias_id = tblDetail.alias_id "
    "INNER JOIN tblCollections ON tblCollections.collection_id = tblAliases.collection_id "
    "WHERE tblPictures.picture IS NULL");

// Clamping comes before the cast because converting an out-of-range double to quint8 is undefined:
// 300 becomes 255, -1 becomes 0, and a fraction is cut off.
quint8 byteOf(double value)
{
    return quint8(std::clamp(value, 0.0, 255.0));
}

} // namespace

// Fills in only what the caller left unset, and returns the object itself so that the constructor
// can complete and move the host in one expression.
TAlbumViewHost &TAlbumViewHost::Complete()
{
    Base.Complete();
    if (!ThumbnailQuality)
        ThumbnailQuality = [] { return kDefaultThumbnailQuality; };
    return *this;
}

// The host is completed before it is moved into m_host, so ThumbnailQuality can be called later
// without testing whether it is set.
TAlbumViewDataModule::TAlbumViewDataModule(TSqlConnection &connection, IPictureCodec &codec,
                                           TAlbumViewHost host)
    : m_db(connection), m_codec(codec), m_host(std::move(host.Complete()))
{
}

TAlbumViewDataModule::~TAlbumViewDataModule() = default;

QSqlQuery TAlbumViewDataModule::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = m_db.NewQuery();
    if (!m_db.Run(query, sql, values))
        throw EDatabaseError(m_db.LastError());
    return query;
}

// The callback is optional; without one the change is stored and nobody is told.
void TAlbumViewDataModule::pictureChanged(int pictureId)
{
    if (OnAlbumPictureChanged)
        OnAlbumPictureChanged(pictureId);
}

// ---------------------------------------------------------------- the album list

void TAlbumViewDataModule::LoadAlbums(const TSqlCondition &condition)
{
    // The condition is kept and the list emptied before the statement runs. If it throws, the list
    // stays empty and LastCondition already holds the new condition.
    m_lastCondition = condition;
    m_albums.clear();
    TBusyCursorScope busy(m_host.Base);
    QSqlQuery q = run(kLoadAlbums + condition.Where() + QStringLiteral(" ORDER BY tblPictures.Album"),
                      condition.Values());
    while (q.next()) {
        auto item = std::make_unique<TDBAlbumItem>();
        item->PictureId = q.value(0).toInt();
        item->Album = q.value(1).toString();
        if (item->Album.isEmpty())
            item->Album = TManagementDataModule::UntitledAlbum;
        item->Artist = q.value(2).toString();
        item->NumFiles = q.value(3).toInt();
        item->TotalSize = q.value(4).toInt();
        item->TotalLength = q.value(5).toInt();
        item->OriginalLocation = q.value(6).toString();
        // The average is NULL when no file has a rating other than 0; the item then keeps 0 stars.
        // Ratings 3, 4 and 4 average about 3.67, which gives Rating 3 and a half star; 3 and 3 and
        // 4 average about 3.33 and give 3 without one.
        if (!q.value(7).isNull()) {
            const double rating = q.value(7).toDouble();
            const double whole = std::floor(rating);
            item->Rating = byteOf(whole);
            item->HalfStar = rating - whole >= 0.5;
        }
        // Column 9 counts the distinct release types other than 0. Only a count of 1 means the
        // files agree; with 2 or more, column 8 is merely the smallest of them and is ignored. A
        // NULL count reads as 0.
        if (q.value(9).toInt() == 1)
            item->ReleaseType = byteOf(q.value(8).toInt());
        item->CDCount = q.value(10).toInt();
        m_albums.push_back(std::move(item));
    }
}

void TAlbumViewDataModule::GetAlbumsWithoutPicture(QList<TAlbumWithoutPicture> &list)
{
    list.clear();
    // Without a condition tblPictures is read alone, so an album without any file rows is listed
    // too. The joined form drops such albums.
    QSqlQuery q = m_lastCondition.IsEmpty()
                      ? run(QStringLiteral("SELECT album, artist, id_guid, Pic_ID FROM tblPictures "
                                           "WHERE picture IS NULL"))
                      : run(kAlbumsWithoutPictureIn + m_lastCondition.AndClause(), m_lastCondition.Values());
    // Both statements select album before artist, while the struct starts with Artist, hence value
    // 1 before value 0. A change to either column list must be made in both.
    while (q.next())
        list.append(
            {q.value(1).toString(), q.value(0).toString(), q.value(2).toString(), q.value(3).toInt()});
}

void TAlbumViewDataModule::GetAlbumFiles(QStringList &list, int pictureId)
{
    list.clear();
    QSqlQuery q =
        run(QStringLiteral("SELECT path || '/' || filename FROM tblDetail WHERE PictureID = ?"), {pictureId});
    while (q.next())
        list << q.value(0).toString();
}

// ---------------------------------------------------------------- pictures

namespace {

// These two texts are placed inside the UPDATE of storeThumbnail as a subselect. Each must yield
// at most one id and hold exactly one placeholder, for the key.
const QString kAlbumOfId = QStringLiteral("SELECT Pic_ID FROM tblPictures WHERE Pic_ID = ?");
// When several albums share a guid, the order and limit choose the one with the lowest Pic_ID, so
// a single row receives the picture.
const QString kAlbumOfGuid =
    QStringLiteral("SELECT Pic_ID FROM tblPictures WHERE id_guid = ? ORDER BY Pic_ID LIMIT 1");

} // namespace

QByteArray TAlbumViewDataModule::MakeThumbnail(const QString &fileName, int quality) const
{
    const QByteArray thumbnail = m_codec.MakeThumbnail(fileName, ThumbnailSize, quality);
    if (thumbnail.isEmpty())
        throw EPictureError(QStringLiteral("No thumbnail could be made of \"%1\".").arg(fileName));
    return thumbnail;
}

// The thumbnail is made before any statement runs, so a file that is no picture throws while the
// album row is still untouched.
bool TAlbumViewDataModule::storePicture(const QString &fileName, const QString &findAlbum,
                                        const QVariant &key)
{
    TBusyCursorScope busy(m_host.Base);
    return storeThumbnail(fileName, MakeThumbnail(fileName, m_host.ThumbnailQuality()), findAlbum, key);
}

bool TAlbumViewDataModule::storeThumbnail(const QString &fileName, const QByteArray &thumbnail,
                                          const QString &findAlbum, const QVariant &key)
{
    // The values are bound by position: location, picture, and last the key that belongs to the
    // placeholder inside findAlbum.
    QSqlQuery q = run(QStringLiteral("UPDATE tblPictures SET OriginalLocation = ?, Picture = ? "
                                     "WHERE Pic_ID = (") +
                          findAlbum + QLatin1Char(')'),
                      {QFileInfo(fileName).absoluteFilePath(), thumbnail, key});
    // For an unknown key the subselect yields NULL, and a comparison with NULL matches no row, so
    // a missing album shows up here as zero rows changed.
    if (q.numRowsAffected() < 1) {
        m_host.Base.ShowInformation(AlbumNotFoundText);
        return false;
    }
    return true;
}

bool TAlbumViewDataModule::SetAlbumPictureById(const QString &fileName, int pictureId)
{
    if (!storePicture(fileName, kAlbumOfId, pictureId))
        return false;
    pictureChanged(pictureId);
    return true;
}

// Unlike the store by id, this does not call pictureChanged, so a caller has to refresh the view
// itself.
bool TAlbumViewDataModule::SetAlbumPictureByGuid(const QString &fileName, const QString &guid)
{
    return storePicture(fileName, kAlbumOfGuid, guid);
}

bool TAlbumViewDataModule::SetAlbumThumbnailByGuid(const QString &fileName, const QByteArray &thumbnail,
                                                   const QString &guid)
{
    // The thumbnail comes from the caller, perhaps from a worker thread, so the check in
    // MakeThumbnail may not have been made for it. Without this one an empty value would replace
    // the album's present picture.
    if (thumbnail.isEmpty())
        throw EPictureError(QStringLiteral("No thumbnail could be made of \"%1\".").arg(fileName));
    return storeThumbnail(fileName, thumbnail, kAlbumOfGuid, guid);
}

QString TAlbumViewDataModule::ExportAlbumPicture(int pictureId, const QString &folder)
{
    if (pictureId == -1 || folder.isEmpty())
        return QString();
    QSqlQuery q = run(QStringLiteral("SELECT Picture FROM tblPictures WHERE Pic_ID = ?"), {pictureId});
    if (!q.next())
        return QString();
    const QByteArray picture = q.value(0).toByteArray();
    // Only a stored JPEG picture goes into a ".jpg" file, as it is.
    if (JpegCodec::PictureSize(picture).isEmpty())
        return QString();

    const QString target = QDir(folder).filePath(QString::number(pictureId) + QStringLiteral(".jpg"));
    CheckedSaveFile file(target);
    // The steps run left to right and stop at the first failure. A short write counts as failure,
    // so commit is reached only when all bytes were accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size() || !file.commit())
        return QString();
    return target;
}

void TAlbumViewDataModule::RemoveAlbumPicture(int pictureId)
{
    QSqlQuery q = run(QStringLiteral("UPDATE tblPictures SET Picture = NULL, OriginalLocation = '' "
                                     "WHERE Pic_ID = ?"),
                      {pictureId});
    // An id without a row changes nothing, so the view is not told to refresh.
    if (q.numRowsAffected() > 0)
        pictureChanged(pictureId);
}

// ---------------------------------------------------------------- albums

void TAlbumViewDataModule::DeleteAlbum(int pictureId)
{
    // The file rows and the album row are deleted under one TSqlAtomic, files first. An exception
    // from either run leaves the method before Commit is reached.
    TSqlAtomic atomic(m_db);
    run(QStringLiteral("DELETE FROM tblDetail WHERE PictureID = ?"), {pictureId});
    run(QStringLiteral("DELETE FROM tblPictures WHERE Pic_ID = ?"), {pictureId});
    if (!atomic.Commit())
        throw EDatabaseError(m_db.LastError());
}

void TAlbumViewDataModule::RenameAlbum(int pictureId, const QString &album)
{
    // The name is stored twice, in the file rows and in the album row. Both are changed together
    // because TAlbumSplitData::Load treats a difference between them as files that belong
    // elsewhere.
    TSqlAtomic atomic(m_db);
    run(QStringLiteral("UPDATE tblDetail SET album = ? WHERE PictureID = ?"), {album, pictureId});
    run(QStringLiteral("UPDATE tblPictures SET album = ? WHERE Pic_ID = ?"), {album, pictureId});
    if (!atomic.Commit())
        throw EDatabaseError(m_db.LastError());
}

int TAlbumViewDataModule::ChangeAlbumRoot(int pictureId, const QString &oldRoot, const QString &newRoot)
{
    TBusyCursorScope busy(m_host.Base);
    // The new paths are worked out completely before anything is written. The inner block ends the
    // reading query first, so no row is updated while the SELECT over the same table is still
    // open.
    QList<QPair<qint64, QString>> moves;
    {
        QSqlQuery q = run(QStringLiteral("SELECT id, path FROM tblDetail WHERE PictureID = ?"), {pictureId});
        while (q.next()) {
            const QString path = q.value(1).toString();
            const QString moved = PathHelpers::Rebase(path, oldRoot, newRoot);
            // A path outside oldRoot comes back unchanged and is skipped. With oldRoot "/mnt/a"
            // and newRoot "/mnt/b", "/mnt/a/x" is recorded as "/mnt/b/x", while "/home/x" is left
            // alone and not counted.
            if (moved != path)
                moves.append({q.value(0).toLongLong(), moved});
        }
    }
    // With nothing to move, no transaction is begun.
    if (moves.isEmpty())
        return 0;
    TSqlAtomic atomic(m_db);
    for (const auto &[id, path] : std::as_const(moves))
        run(QStringLiteral("UPDATE tblDetail SET path = ? WHERE id = ?"), {path, id});
    if (!atomic.Commit())
        throw EDatabaseError(m_db.LastError());
    return int(moves.size());
}
