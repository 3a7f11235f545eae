/*
 * Keeps the album view's cover thumbnails and offers the albums to the view as a two-column table.
 * A thumbnail is found in two steps: a hash gives the index for a picture id, and the index less
 * one is the position in the image list. Load() fills both for one album through a prepared query
 * kept between calls, LoadAll() does so for many in one table scan, and both hand the bytes to
 * add(). The model holds plain pointers to albums it does not own, so these must outlive their
 * stay in the list.
 */
#include "AlbumListModel.h"

#include "controls/CLVCustomImageList.h"
#include "database/core/AlbumViewDataModule.h"
#include "database/core/DatabaseError.h"
#include "database/core/SqlConnection.h"

#include <QScopeGuard>

namespace {

constexpr int kProgressEvery = 64;

} // namespace

TAlbumThumbnails::TAlbumThumbnails() : m_images(std::make_unique<TCLVCustomImageList>(CellSize, CellSize))
{
    Clear();
}

// Defined here because the header only forward-declares TCLVCustomImageList, and unique_ptr needs
// the full type to delete it.
TAlbumThumbnails::~TAlbumThumbnails() = default;

void TAlbumThumbnails::SetConnection(TSqlConnection *connection)
{
    // The prepared query belongs to the old connection; the next Load() that needs one prepares it
    // anew.
    m_byId.reset();
    m_db = connection;
}

void TAlbumThumbnails::Clear()
{
    m_images->Clear();
    // Must be the first image added, since index 1 stands for image 0.
    m_images->AddEmptyCD();
    m_index.clear();
}

int TAlbumThumbnails::add(int pictureId, const QVariant &picture)
{
    int index = 1;
    const QByteArray bytes = picture.toByteArray();
    if (!picture.isNull() && !bytes.isEmpty()) {
        const int before = m_images->Count();
        // If the number does not grow, the picture counts as none and the empty CD stays. Growing
        // from 1 to 2 gives index 2, which is drawn as image 1.
        const int after = m_images->AddJPEG(bytes);
        if (after > before)
            index = after;
    }
    m_index.insert(pictureId, index);
    return index;
}

int TAlbumThumbnails::Load(int pictureId)
{
    if (IsLoaded(pictureId))
        return IndexOf(pictureId);
    if (!m_db)
        return 0;
    if (!m_byId) {
        m_byId = std::make_unique<QSqlQuery>(m_db->NewQuery());
        if (!m_byId->prepare(QStringLiteral("SELECT Picture FROM tblPictures WHERE Pic_ID = ?"))) {
            // Dropped so that the next call tries to prepare it again.
            m_byId.reset();
            return 0;
        }
    }
    m_byId->bindValue(0, pictureId);
    if (!m_byId->exec() || !m_byId->next())
        return 0;
    const QVariant picture = m_byId->value(0);
    // Ends the result but keeps the statement prepared for the next album.
    m_byId->finish();
    return add(pictureId, picture);
}

void TAlbumThumbnails::LoadAll(const std::vector<const TDBAlbumItem *> &albums,
                               const std::function<void(int)> &progress)
{
    if (!m_db)
        return;
    // The albums still to load; each picture is decoded as its row streams by,
    // so no more than one stored picture is held at a time.
    QHash<int, int> wanted;
    wanted.reserve(qsizetype(albums.size()));
    for (std::size_t i = 0; i < albums.size(); ++i)
        if (!IsLoaded(albums[i]->PictureId))
            wanted.insert(albums[i]->PictureId, int(i));
    if (wanted.isEmpty())
        return;
    QSqlQuery q = m_db->NewQuery();
    q.setForwardOnly(true);
    if (!m_db->Run(q, QStringLiteral("SELECT Pic_ID, Picture FROM tblPictures")))
        throw EDatabaseError(m_db->LastError());
    m_images->SetUpdating(true);
    // Also runs when the progress callback throws.
    const auto done = qScopeGuard([this] { m_images->SetUpdating(false); });
    int loaded = 0;
    // Stops once the last wanted album is loaded, without reading the rest of the table.
    while (q.next() && loaded < wanted.size()) {
        const int id = q.value(0).toInt();
        if (!wanted.contains(id) || IsLoaded(id))
            continue;
        // Called at 0, 64, 128 and so on, with the number loaded so far.
        if (progress && loaded % kProgressEvery == 0)
            progress(loaded);
        add(id, q.value(1));
        ++loaded;
    }
}

// ---------------------------------------------------------------- the model

void TAlbumListModel::SetAlbums(std::vector<const TDBAlbumItem *> albums)
{
    beginResetModel();
    m_albums = std::move(albums);
    endResetModel();
}

const TDBAlbumItem *TAlbumListModel::AlbumAt(int row) const
{
    // An invalid index has row -1 and so gives null too, which data() relies on.
    return row >= 0 && row < int(m_albums.size()) ? m_albums[std::size_t(row)] : nullptr;
}

int TAlbumListModel::RowOf(int pictureId) const
{
    for (std::size_t i = 0; i < m_albums.size(); ++i)
        if (m_albums[i]->PictureId == pictureId)
            return int(i);
    return -1;
}

void TAlbumListModel::RemoveRow(int row)
{
    if (row < 0 || row >= int(m_albums.size()))
        return;
    // The view must be told before and after the erase, or its indexes and selection no longer fit
    // the rows.
    beginRemoveRows(QModelIndex(), row, row);
    m_albums.erase(m_albums.begin() + row);
    endRemoveRows();
}

void TAlbumListModel::RowChanged(int row)
{
    if (row >= 0 && row < int(m_albums.size()))
        emit dataChanged(index(row, 0), index(row, 1));
}

int TAlbumListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_albums.size());
}

int TAlbumListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TAlbumListModel::data(const QModelIndex &index, int role) const
{
    const TDBAlbumItem *album = AlbumAt(index.row());
    if (!album)
        return {};
    switch (role) {
    case AlbumRole:
        // The pointer travels as an integer and is cast back by the delegate.
        return QVariant::fromValue(reinterpret_cast<quintptr>(album));
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // The delegate paints the text itself; the title given here serves keyboard search and
        // screen readers.
        return index.column() == 1 ? album->Album : QVariant();
    default:
        return {};
    }
}

QVariant TAlbumListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Cover") : QStringLiteral("Information");
}

Qt::ItemFlags TAlbumListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled
                           : Qt::NoItemFlags;
}
