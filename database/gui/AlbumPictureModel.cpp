/*
 * Presents a TAlbumPictureList owned elsewhere as a flat three-column table. The model keeps a
 * reference, not a copy, so the list must outlive it, and edits go straight into its rows. Code
 * that changes the list from outside has to report it: Reset when rows were added, removed or
 * reordered, RowChanged or AllChanged when only their contents differ.
 */
#include "AlbumPictureModel.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

const QColor TAlbumPictureModel::NoMatchColor = QColor(245, 205, 205);

TAlbumPictureModel::TAlbumPictureModel(TAlbumPictureList &list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list), m_captions{QStringLiteral("Album"), QStringLiteral("Artist"),
                                                            QStringLiteral("Picture File")}
{
    QStyle *style = QApplication::style();
    // The style's standard icon stands in when the icon theme has no such entry.
    m_albumIcon =
        QIcon::fromTheme(QStringLiteral("media-optical-audio"), style->standardIcon(QStyle::SP_DriveCDIcon));
    m_pictureIcon =
        QIcon::fromTheme(QStringLiteral("image-x-generic"), style->standardIcon(QStyle::SP_FileIcon));
}

int TAlbumPictureModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children; a count for a valid parent would make a tree view nest the whole
    // table under each row.
    return parent.isValid() ? 0 : int(m_list.Rows.size());
}

int TAlbumPictureModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QColor TAlbumPictureModel::RowColor(const TAlbumPictureRow &row)
{
    // Tested first, so a row with both flags set gets the no-match colour.
    if (row.NoMatch)
        return NoMatchColor;
    if (row.CloseCall)
        return QApplication::palette().color(QPalette::ToolTipBase);
    return QColor(Qt::white);
}

QVariant TAlbumPictureModel::data(const QModelIndex &index, int role) const
{
    // The list can shrink before Reset is called, so the row is checked against its present size.
    if (!index.isValid() || index.row() >= m_list.Rows.size())
        return {};
    const TAlbumPictureRow &row = m_list.Rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // Sharing the display text with the edit role makes the editor open with the current file
    // name.
    case Qt::EditRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case AlbumColumn:
            return row.Album;
        case ArtistColumn:
            return row.Artist;
        case PictureColumn:
            return row.PictureFile;
        }
        return {};
    case Qt::DecorationRole:
        if (index.column() == AlbumColumn)
            return m_albumIcon;
        if (index.column() == PictureColumn && !row.PictureFile.isEmpty())
            return m_pictureIcon;
        return {};
    case Qt::BackgroundRole:
        return RowColor(row);
    case Qt::ForegroundRole:
        // Dark text on the light row colours whatever the style's text colour.
        return QColor(Qt::black);
    }
    return {};
}

bool TAlbumPictureModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != PictureColumn ||
        index.row() >= m_list.Rows.size())
        return false;
    TAlbumPictureRow &row = m_list.Rows[index.row()];
    const QString file = value.toString();
    // An unchanged text returns false without setting Changed, so opening and closing the editor
    // does not mark the row.
    if (file == row.PictureFile)
        return false;
    row.PictureFile = file;
    row.Changed = true;
    RowChanged(index.row());
    return true;
}

Qt::ItemFlags TAlbumPictureModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == PictureColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TAlbumPictureModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // value() gives an empty caption for a section beyond the list, for instance after SetCaptions
    // with fewer than three texts.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_captions.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TAlbumPictureModel::SetCaptions(const QStringList &captions)
{
    m_captions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TAlbumPictureModel::Reset()
{
    // Nothing happens between the two calls because the list has already changed; the pair makes
    // views drop their old indexes and read everything again.
    beginResetModel();
    endResetModel();
}

void TAlbumPictureModel::RowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TAlbumPictureModel::AllChanged()
{
    // An empty list would give a last row of -1 and an invalid index. With 5 rows the range runs
    // from (0, 0) to (4, 2).
    if (!m_list.Rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_list.Rows.size()) - 1, ColumnCount - 1));
}
