/*
 * Works out how the files of one album divide by album text and which existing albums each group
 * may join. Load resets the object, collects the texts that differ from the album row's name,
 * gathers candidate albums for them and then builds one row per text, whose Destination is an
 * index into the candidate lists. AppendSplitItems turns rows handed in by the caller into storage
 * items, using the ids Load left behind. LoadAlbumJoinRows stands apart and shares no state with
 * the class.
 */
#include "AlbumSplitData.h"
#include "AlbumSql.h"
#include "ManagementDataModule.h"

#include <QSqlQuery>

void TAlbumSplitData::Load(TSqlConnection &db, TManagementDataModule &management, int pictureId)
{
    *this = TAlbumSplitData();
    PictureId = pictureId;
    management.GetAlbumName(pictureId, AlbumName);
    const bool untitledAlbum = AlbumName == TManagementDataModule::UntitledAlbum;

    QStringList texts;
    // In SQL, <> is not true when either side is NULL, so files with a NULL album, or of an album
    // row with a NULL name, yield no text here.
    QSqlQuery differing = AlbumSql::Run(
        db,
        QStringLiteral("SELECT DISTINCT tblDetail.album FROM tblPictures INNER JOIN tblDetail "
                       "ON tblPictures.Pic_ID = tblDetail.PictureID "
                       "WHERE tblDetail.album <> tblPictures.album AND tblDetail.PictureID = ?"),
        {pictureId});
    while (differing.next()) {
        const QString text = differing.value(0).toString();
        // The files of an untitled album carry no text: nothing differs.
        if (!(text.isEmpty() && untitledAlbum))
            texts << text;
    }
    differing.finish();

    for (const QString &text : texts) {
        QSqlQuery albums = AlbumSql::Run(
            db,
            QStringLiteral("SELECT DISTINCT tblPictures.Pic_ID, tblPictures.album, tblPictures.artist, "
                           "tblPictures.NumFiles FROM tblPictures INNER JOIN tblDetail "
                           "ON tblPictures.Pic_ID = tblDetail.PictureID WHERE tblPictures.album = ?"),
            {text.isEmpty() ? TManagementDataModule::UntitledAlbum : text});
        while (albums.next()) {
            // The three candidate lists grow together, so one index means the same album in each;
            // Destination and CandidateId depend on that.
            CandidateIds.Add(albums.value(0).toInt());
            CandidateNames << albums.value(1).toString();
            CandidateTexts << QStringLiteral("%1 - %2 (%3 tracks)")
                                  .arg(albums.value(1).toString(), albums.value(2).toString(),
                                       QString::number(albums.value(3).toInt()));
        }
    }

    for (const QString &text : texts) {
        TAlbumSplitRow row;
        row.Album = text;
        const QString name = text.isEmpty() ? TManagementDataModule::UntitledAlbum : text;
        // The first match wins, ignoring case: with candidates "Live" and "LIVE", the text "live"
        // gets Destination 0. Without a match the row keeps its defaults, NewAlbum and -1.
        for (int i = 0; i < CandidateNames.size(); ++i) {
            if (CandidateNames[i].compare(name, Qt::CaseInsensitive) == 0) {
                row.Action = TSplitStorageItem::ExistingAlbum;
                row.Destination = i;
                break;
            }
        }
        if (text.isEmpty()) {
            HasHeldBack = true;
            HeldBack = row;
        } else {
            Rows << row;
        }
    }
}

int TAlbumSplitData::CandidateId(int index) const
{
    // The range test also maps the -1 of a row without destination to id -1.
    return index >= 0 && index < CandidateIds.Count() ? CandidateIds[index] : -1;
}

void TAlbumSplitData::AppendSplitItems(const QList<TAlbumSplitRow> &rows, TSplitStorageList &list) const
{
    QList<TAlbumSplitRow> all = rows;
    // The held-back row is not in Rows, so it must be added here or its files would be missing
    // from the split.
    if (HasHeldBack)
        all << HeldBack;
    for (const TAlbumSplitRow &row : all) {
        TSplitStorageItem item;
        item.DestinationId = CandidateId(row.Destination);
        item.SourceId = PictureId;
        item.Album = row.Album;
        item.Action = quint8(row.Action);
        list << item;
    }
}

QList<TAlbumJoinRow> LoadAlbumJoinRows(TSqlConnection &db, TManagementDataModule &management, int pictureId)
{
    QString artist;
    management.GetAlbumArtist(pictureId, artist);
    QList<TAlbumJoinRow> rows;
    QSqlQuery q = AlbumSql::Run(db,
                                QStringLiteral("SELECT album, PictureID FROM tblDetail WHERE PictureID = ? "
                                               "GROUP BY album, PictureID"),
                                {pictureId});
    while (q.next())
        rows << TAlbumJoinRow{q.value(0).toString(), artist, q.value(1).toInt()};
    return rows;
}
