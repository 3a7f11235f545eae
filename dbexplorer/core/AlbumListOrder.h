#pragma once

#include <QString>

#include <functional>
#include <vector>

class TDBAlbumItem;

// The order and the names of the album view's albums, apart from its widgets.
namespace AlbumListOrder {

// The program's file-name comparison (TZvGlobal::FileNameComparer): <0, 0, >0.
using TComparer = std::function<int(const QString &, const QString &)>;

// Sorts by artist, then album (artistMode), or by album, then artist; descending reverses
// the order (Z to A). Albums that compare equal keep their order.
void Sort(std::vector<const TDBAlbumItem *> &albums, bool artistMode, bool descending,
          const TComparer &compare);

// "title (artist)", or "artist (title)" in artist mode, with every character a
// file name may not hold replaced by "_".
QString PlaylistName(const TDBAlbumItem &album, bool artistMode);

// Incremental search: the typed text against the artist (artist mode) or the
// title, without regard to case, over the shorter of the two lengths; an empty
// artist or title compares as lower. <0, 0 (a match), >0.
int CompareTyped(const TDBAlbumItem &album, bool artistMode, const QString &typed);

} // namespace AlbumListOrder
