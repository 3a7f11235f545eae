#include "AlbumHandling.h"
#include "AlbumSplitData.h"

bool THeadlessAlbumHandling::AskRenameOrMerge(const QString &, const QString &)
{
    return true;
}

int THeadlessAlbumHandling::ShowAlbumHandler(int pictureId, TAlbumResult &, TSplitStorageList &splitList)
{
    // As when the handler has no row to show: the files without album text alone
    // are divided off.
    TAlbumSplitData data;
    data.Load(m_db, m_management, pictureId);
    data.AppendSplitItems({}, splitList);
    return 0;
}

bool THeadlessAlbumHandling::SelectAlbum(int &pictureId, QString &, const TIntegerList *, const QString &,
                                         bool, quint8)
{
    pictureId = -1;
    return false;
}
