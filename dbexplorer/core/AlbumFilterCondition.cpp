/*
 * Builds the album filter's SQL condition from the base filter, adding one further part for each
 * restriction that is set.
 */
#include "AlbumFilterCondition.h"

TSqlCondition AlbumFilterCondition(const TAlbumFilterChoice &choice, bool forFileList)
{
    TSqlCondition condition = FilterCondition(choice.Base);
    if (!choice.ReleaseTypes.isEmpty())
        condition = condition.And(TSqlCondition::IdList("tblDetail.ReleaseType", choice.ReleaseTypes));
    if (!forFileList) {
        // WithAndWithoutPictures matches neither test and adds nothing.
        if (choice.Pictures == TAlbumFilterChoice::PicturesOnly)
            condition = condition.And(TSqlCondition("tblPictures.picture IS NOT NULL"));
        else if (choice.Pictures == TAlbumFilterChoice::NoPicturesOnly)
            condition = condition.And(TSqlCondition("tblPictures.picture IS NULL"));
    }
    return condition;
}
