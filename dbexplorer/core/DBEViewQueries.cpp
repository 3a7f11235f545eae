/*
 * Builds the WHERE conditions for browsing by album, artist or genre and for the files of one
 * picture row.
 */
#include "DBEViewQueries.h"

namespace DBEViewQueries {

TSqlCondition Browse(TBrowseField field, const QString &text)
{
    // Column names are fixed here: the text only ever travels as a value.
    const bool empty = text.isEmpty();
    switch (field) {
    case TBrowseField::Album:
        // Binding an empty text to "album=?" would miss the NULL rows, since in SQL a comparison
        // with NULL is not true; hence a separate condition without a value.
        return empty ? TSqlCondition("(tblDetail.album IS NULL) OR (tblDetail.album='')")
                     : TSqlCondition("tblDetail.album=?", {text});
    case TBrowseField::Artist:
        return empty ? TSqlCondition("(tblDetail.artist IS NULL) OR (tblDetail.artist='')")
                     : TSqlCondition("tblDetail.artist=?", {text});
    case TBrowseField::Genre:
        return empty ? TSqlCondition("(tblDetail.genre IS NULL) OR (tblDetail.genre='')")
                     : TSqlCondition("tblDetail.genre=?", {text});
    }
    // A field outside the enumeration finds no file rather than all of them.
    return TSqlCondition("0=1");
}

TSqlCondition AlbumFiles(qint32 pictureId)
{
    return TSqlCondition("tblDetail.PictureID=?", {pictureId});
}

} // namespace DBEViewQueries
