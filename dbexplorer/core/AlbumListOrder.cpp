/*
 * Sorts the album view's albums, names playlists after them and matches typed text against them.
 * The artistMode flag decides in all three functions whether artist or title leads, so callers
 * should pass the same value for one view.
 */
#include "AlbumListOrder.h"

#include "database/core/AlbumViewDataModule.h"
#include "foundation/core/HelperRoutines.h"

#include <algorithm>

namespace AlbumListOrder {

void Sort(std::vector<const TDBAlbumItem *> &albums, bool artistMode, bool descending,
          const TComparer &compare)
{
    // The first key decides, the second only between equals: joined texts would
    // put "Abba/zoo" after "Abbac/A".
    struct Keyed {
        // Points at the album's own strings, so the albums must stay alive and unchanged during
        // the sort.
        const QString *first;
        const QString *second;
        const TDBAlbumItem *album;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(albums.size());
    for (const TDBAlbumItem *album : albums)
        keyed.push_back(artistMode ? Keyed{&album->Artist, &album->Album, album}
                                   : Keyed{&album->Album, &album->Artist, album});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        int c = compare(*a.first, *b.first);
        if (c == 0)
            c = compare(*a.second, *b.second);
        // Both directions use a strict comparison, as stable_sort requires; equal albums give
        // false either way.
        return descending ? c > 0 : c < 0;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        albums[i] = keyed[i].album;
}

QString PlaylistName(const TDBAlbumItem &album, bool artistMode)
{
    const QString name = artistMode ? album.Artist + QStringLiteral(" (") + album.Album + QLatin1Char(')')
                                    : album.Album + QStringLiteral(" (") + album.Artist + QLatin1Char(')');
    return ReplaceIllegalFileNameChars(name, QStringLiteral("_"));
}

int CompareTyped(const TDBAlbumItem &album, bool artistMode, const QString &typed)
{
    const QString &text = artistMode ? album.Artist : album.Album;
    if (text.isEmpty())
        return -1;
    // Typed "abb" matches "Abba", and so does "abbac", since only its first four characters are
    // compared. Empty typed text matches any album whose text is not empty.
    const qsizetype length = std::min(text.size(), typed.size());
    return QStringView(text).left(length).compare(QStringView(typed).left(length), Qt::CaseInsensitive);
}

} // namespace AlbumListOrder
