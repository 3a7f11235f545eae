/*
 * Loads the album view's rows with one grouped statement and turns an album's size and length into
 * text. Load puts the optional filter into an EXISTS test and copies each result row into a
 * TAlbumViewItem. SizeText and LengthText accept the base type too and fall back to its whole
 * figures when exact ones are absent.
 */
#include "AlbumList.h"

#include "database/core/DatabaseError.h"
#include "database/core/ManagementDataModule.h"
#include "database/core/Megabytes.h"
#include "database/core/SqlConnection.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/HelperRoutines.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace AlbumList {

namespace {

// The files of each album once, grouped; ratings and release types of 0 mean
// "none". The filter (tables named as in the file lists) only decides which
// albums appear, through EXISTS, so the figures stay those of all the files.
const char *const kAlbumList =
    "SELECT tblPictures.Pic_ID, tblPictures.Album, tblPictures.Artist, count(f.id), sum(f.filesize), "
    "sum(f.songlength), tblPictures.OriginalLocation, avg(CASE WHEN f.rating <> 0 THEN f.rating END), "
    "min(CASE WHEN f.releasetype <> 0 THEN f.releasetype END), "
    "count(DISTINCT CASE WHEN f.releasetype <> 0 THEN f.releasetype END), count(DISTINCT f.cd) "
    "FROM tblPictures INNER JOIN tblDetail AS f ON f.PictureID = tblPictures.Pic_ID";

// Ends with two parentheses open, that of EXISTS and that around the condition; Load closes both.
// The inner pair keeps an OR within the condition from escaping the match on Pic_ID.
const char *const kFilteredFiles =
    "EXISTS (SELECT 1 FROM (tblDetail INNER JOIN tblAliases ON tblAliases.alias_id = tblDetail.alias_id) "
    "INNER JOIN tblCollections ON tblCollections.collection_id = tblAliases.collection_id "
    "WHERE tblDetail.PictureID = tblPictures.Pic_ID AND (";

// Clamping comes first because converting an out-of-range double to quint8 is undefined; 300
// becomes 255.
quint8 byteOf(double value)
{
    return quint8(std::clamp(value, 0.0, 255.0));
}

} // namespace

// Columns are read by position, so the numbers below must follow the order of the SELECT list in
// kAlbumList.
TItems Load(TSqlConnection &db, const TSqlCondition &condition)
{
    QString sql = QString::fromLatin1(kAlbumList);
    if (!condition.IsEmpty())
        sql += QStringLiteral(" WHERE ") + QLatin1String(kFilteredFiles) + condition.Fragment() +
               QStringLiteral("))");
    sql += QStringLiteral(" GROUP BY tblPictures.Pic_ID ORDER BY tblPictures.Album");
    QSqlQuery q = db.NewQuery();
    q.setForwardOnly(true);
    if (!db.Run(q, sql, condition.Values()))
        throw EDatabaseError(db.LastError());
    TItems items;
    while (q.next()) {
        auto item = std::make_unique<TAlbumViewItem>();
        item->PictureId = q.value(0).toInt();
        item->Album = q.value(1).toString();
        if (item->Album.isEmpty())
            item->Album = TManagementDataModule::UntitledAlbum;
        item->Artist = q.value(2).toString();
        item->NumFiles = q.value(3).toInt();
        item->Bytes = q.value(4).toLongLong();
        item->Seconds = q.value(5).toLongLong();
        item->TotalSize = qint32(WholeMegabytes(item->Bytes));
        item->TotalLength = qint32(item->Seconds);
        item->OriginalLocation = q.value(6).toString();
        // The average is NULL when no file is rated, and the item keeps its default rating. An
        // average of 3.5 gives 3 and a half star, 3.4 just 3.
        if (!q.value(7).isNull()) {
            const double rating = q.value(7).toDouble();
            const double whole = std::floor(rating);
            item->Rating = byteOf(whole);
            item->HalfStar = rating - whole >= 0.5;
        }
        // The type is taken only when the files agree, ignoring those with 0: types 0, 3, 3 give
        // 3, while 2 and 5 leave the default.
        if (q.value(9).toInt() == 1)
            item->ReleaseType = byteOf(q.value(8).toInt());
        item->CDCount = q.value(10).toInt();
        items.push_back(std::move(item));
    }
    return items;
}

QString SizeText(const TDBAlbumItem &album)
{
    const auto *exact = dynamic_cast<const TAlbumViewItem *>(&album);
    if (exact && exact->Bytes >= 0)
        return FormatFileSize(true, exact->Bytes);
    // Widening before the multiplication matters: 2048 MB is already 2147483648 bytes, too large
    // for 32 bits.
    return FormatFileSize(false, qint64(album.TotalSize) * 1048576);
}

QString LengthText(const TDBAlbumItem &album)
{
    const auto *exact = dynamic_cast<const TAlbumViewItem *>(&album);
    if (exact && exact->Seconds >= 0)
        return FormatDuration(exact->Seconds, true);
    // Rounds to the nearest minute, so 3720 seconds read "62 min" and 90 seconds "2 min".
    return QStringLiteral("%1 min").arg(std::lround(double(album.TotalLength) / 60.0));
}

} // namespace AlbumList
