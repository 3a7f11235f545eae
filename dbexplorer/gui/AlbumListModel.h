#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlQuery>

#include <functional>
#include <memory>
#include <vector>

class TCLVCustomImageList;
class TDBAlbumItem;
class TSqlConnection;

// The album view's thumbnails: the image list (image 0 the empty CD) and, per
// album, its thumbnail index: 0 not known yet, 1 the empty CD, n image n-1. An
// album's stored picture is read and decoded the first time it is drawn, or for
// all albums at once. An album whose row is not found stays unknown and is looked
// for again at its next drawing; a picture that cannot be decoded counts as none.
class TAlbumThumbnails {
public:
    static constexpr int CellSize = 70;

    TAlbumThumbnails();
    ~TAlbumThumbnails();

    // The library to read pictures from; null reads none.
    void SetConnection(TSqlConnection *connection);
    // Empties the list (the empty CD stays as image 0) and forgets every index.
    void Clear();

    int IndexOf(int pictureId) const { return m_index.value(pictureId, 0); }
    bool IsLoaded(int pictureId) const { return m_index.contains(pictureId); }
    // Reads the album's picture unless known; the index afterwards.
    int Load(int pictureId);
    // The album's picture changed: read again at its next drawing.
    void Forget(int pictureId) { m_index.remove(pictureId); }
    void SetIndex(int pictureId, int index) { m_index.insert(pictureId, index); }
    // Every album of the list that is not loaded yet, by one pass over the
    // stored pictures, each decoded as it is read; progress(n) before the n-th
    // album loaded, every 64th.
    void LoadAll(const std::vector<const TDBAlbumItem *> &albums, const std::function<void(int)> &progress);

    TCLVCustomImageList &Images() const { return *m_images; }

private:
    int add(int pictureId, const QVariant &picture);

    std::unique_ptr<TCLVCustomImageList> m_images;
    TSqlConnection *m_db = nullptr;
    std::unique_ptr<QSqlQuery> m_byId;
    QHash<int, int> m_index;
};

// The albums in the view's order, two columns: "Cover" and "Information". The
// rows are drawn by TAlbumRowDelegate; the album of a row is AlbumRole.
class TAlbumListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int AlbumRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void SetAlbums(std::vector<const TDBAlbumItem *> albums);
    const std::vector<const TDBAlbumItem *> &Albums() const { return m_albums; }
    const TDBAlbumItem *AlbumAt(int row) const;
    int RowOf(int pictureId) const;
    void RemoveRow(int row);
    void RowChanged(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<const TDBAlbumItem *> m_albums;
};
