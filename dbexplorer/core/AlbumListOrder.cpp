#include "AlbumListOrder.h"

#include "database/core/AlbumViewDataModule.h"
#include "foundation/core/HelperRoutines.h"

#include <algorithm>

namespace AlbumListOrder {

void Sort(std::vector<const TDBAlbumItem *> &albums, bool artistMode, bool descending,
          const TComparer &compare)
{
    // Keys made once: a sort compares each album many times.
    struct Keyed {
        QString key;
        const TDBAlbumItem *album;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(albums.size());
    for (const TDBAlbumItem *album : albums)
        keyed.push_back({artistMode ? album->Artist + album->Album : album->Album + album->Artist, album});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        const int c = compare(a.key, b.key);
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
    const qsizetype length = std::min(text.size(), typed.size());
    return QStringView(text).left(length).compare(QStringView(typed).left(length), Qt::CaseInsensitive);
}

} // namespace AlbumListOrder
