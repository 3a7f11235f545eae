#pragma once

#include "FilterCondition.h"

#include <QList>

// What the album filter's controls hold: the filter frame's choice, the release
// types whose buttons are down and which albums to keep by their picture.
struct TAlbumFilterChoice {
    enum TPictures { WithAndWithoutPictures, PicturesOnly, NoPicturesOnly };

    TFilterChoice Base;
    QList<int> ReleaseTypes; // 0..7; none down restricts nothing
    TPictures Pictures = WithAndWithoutPictures;
};

// The choice as a condition on the album list's statement (tblDetail,
// tblAliases, tblCollections, tblPictures), parts in the order library, field,
// release types, pictures. A condition for file lists (forFileList) leaves the
// picture part out: the files of an album never depend on its picture.
TSqlCondition AlbumFilterCondition(const TAlbumFilterChoice &choice, bool forFileList);
