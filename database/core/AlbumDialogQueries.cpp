/*
 * Reads albums, covers and file rows for the album dialogs and turns each result row into a plain
 * struct. Every statement goes through AlbumSql::Run, and its columns are then taken by position,
 * so the order of a SELECT list and the value() indexes must change together. The functions share
 * no state beyond the connection passed in.
 */
#include "AlbumDialogQueries.h"
#include "AlbumSql.h"

#include <QSqlQuery>

QList<TAlbumChoice> LoadAlbumChoices(TSqlConnection &db, const QString &filter)
{
    QList<TAlbumChoice> albums;
    // The inner join drops albums without a tblDetail row. It also yields one row per file, so
    // DISTINCT folds an album of 12 files back into one entry.
    QSqlQuery q = AlbumSql::Run(
        db,
        QStringLiteral("SELECT DISTINCT tblPictures.Pic_ID, tblPictures.album, tblPictures.artist, "
                       "tblPictures.id_guid, tblPictures.NumFiles, tblPictures.TotalLength FROM tblPictures "
                       "INNER JOIN tblDetail ON tblPictures.Pic_ID = tblDetail.PictureID "
                       "ORDER BY tblPictures.album"));
    while (q.next()) {
        TAlbumChoice album;
        album.Album = q.value(1).toString();
        // The filter looks at the rows read, never into the statement.
        if (!filter.isEmpty() && !album.Album.contains(filter, Qt::CaseInsensitive))
            continue;
        album.PictureId = q.value(0).toInt();
        album.Artist = q.value(2).toString();
        album.Guid = q.value(3).toString();
        album.NumFiles = q.value(4).toInt();
        album.TotalLength = q.value(5).toLongLong();
        albums << album;
    }
    return albums;
}

QList<TAlbumCover> LoadAlbumCovers(TSqlConnection &db, const QList<qint32> &pictureIds)
{
    QList<TAlbumCover> covers;
    // Each slice's marks go into the IN list as text while its values are passed separately. ORDER
    // BY sorts within one slice only; the slices follow in the order IdSlices gives them.
    for (const AlbumSql::TIdSlice &slice : AlbumSql::IdSlices(pictureIds)) {
        QSqlQuery q = AlbumSql::Run(
            db,
            QStringLiteral(
                "SELECT pic_id, picture, album FROM tblPictures WHERE Pic_ID IN (%1) ORDER BY Pic_ID")
                .arg(slice.Marks),
            slice.Values);
        while (q.next())
            covers << TAlbumCover{q.value(0).toInt(), q.value(1).toByteArray(), q.value(2).toString()};
    }
    return covers;
}

TAlbumContents LoadAlbumContents(TSqlConnection &db, int pictureId)
{
    TAlbumContents contents;
    QSqlQuery album = AlbumSql::Run(
        db,
        QStringLiteral(
            "SELECT album, artist, TotalLength, picture, NumFiles FROM tblPictures WHERE Pic_ID = ?"),
        {pictureId});
    // An unknown id returns here with Found still false, and the file query is not run.
    if (!album.next())
        return contents;
    contents.Found = true;
    contents.Album = album.value(0).toString();
    contents.Artist = album.value(1).toString();
    contents.TotalLength = album.value(2).toLongLong();
    contents.Picture = album.value(3).toByteArray();
    contents.NumFiles = album.value(4).toLongLong();
    // The album values must be read before finish(), which ends this result ahead of the second
    // statement.
    album.finish();

    QSqlQuery files =
        AlbumSql::Run(db,
                      QStringLiteral("SELECT path || '/' || filename, track, artist, title FROM "
                                     "tblDetail WHERE PictureID = ? ORDER BY track"),
                      {pictureId});
    while (files.next())
        contents.Files << TAlbumContentsFile{files.value(0).toString(), files.value(1).toString(),
                                             files.value(2).toString(), files.value(3).toString()};
    return contents;
}
