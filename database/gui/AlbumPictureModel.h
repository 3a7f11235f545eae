#pragma once

#include "database/core/AlbumPictureList.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QStringList>

// The rows of the pictures page as the tree shows them: album, artist and picture
// file, a row without a match light red, a close call in the tooltip colour.
// Only the picture column is editable: a new text becomes the row's picture and
// marks the row changed, the matcher's verdicts stay.
class TAlbumPictureModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { AlbumColumn, ArtistColumn, PictureColumn, ColumnCount };
    static const QColor NoMatchColor; // RGB(245, 205, 205)

    TAlbumPictureModel(TAlbumPictureList &list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetCaptions(const QStringList &captions);
    // The rows changed wholesale (added, matched, sorted).
    void Reset();
    void RowChanged(int row);
    void AllChanged();

    static QColor RowColor(const TAlbumPictureRow &row);

private:
    TAlbumPictureList &m_list;
    QStringList m_captions;
    QIcon m_albumIcon;
    QIcon m_pictureIcon;
};
