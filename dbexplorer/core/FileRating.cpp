/*
 * Brings a row's stored rating in line with the file's tag, testing from cheap to costly: the row,
 * the file's date, the tag, then the write. The row passed in stays as it is, so the caller has to
 * put the returned rating into it.
 */
#include "FileRating.h"

#include "database/core/DatabaseError.h"
#include "database/core/SqlConnection.h"
#include "tagmodel/MP3Object.h"

#include <QFileInfo>

#include <algorithm>

std::optional<quint8> FollowFileRating(TSqlConnection &connection, const TListItemData &row)
{
    // A subtrack's Id is a tblMix key; in the UPDATE below it could hit an unrelated file.
    if (row.IsSubtrack || row.Id <= 0 || !row.IsPresent())
        return std::nullopt;
    const QString fileName = row.FullName();
    const QFileInfo file(fileName);
    // The file's date is the cheap check: its tag is read only when it changed.
    if (!file.isFile() || PackedFileDateTime(file.lastModified()) == row.FileTimestamp)
        return std::nullopt;
    TMP3Object tag;
    if (!tag.LoadTags(fileName, true, true, false, true))
        return std::nullopt;
    // Kept within 0 to 5 before narrowing: a 7 becomes 5, a -1 becomes 0 and not 255.
    const auto rating = quint8(std::clamp(tag.GetRating(), 0, 5));
    if (rating == row.Rating)
        return std::nullopt;
    if (!connection.Exec(QStringLiteral("UPDATE tblDetail SET rating = ? WHERE id = ?"),
                         {int(rating), row.Id}))
        throw EDatabaseError(connection.LastError());
    return rating;
}
