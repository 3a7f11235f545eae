/*
 * Holds the flat two-column model and the delegate behind the list of cards. The model keeps only
 * its nodes, each with an id and a picture; names and other text stay with the playlists
 * themselves. Changes to the rows go through the model's methods, which wrap each one in the
 * signals Qt needs to keep the view and its selection in step. A direct write to a node's fields
 * must be followed by Changed.
 */
#pragma once

// The playlist manager's list of playlists: one card per playlist of the store, its
// picture (a 64 x 64 thumbnail) beside four lines of text, drawn by the card delegate.

#include "PlaylistManagerForm.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

namespace ManagerCards {
constexpr int PictureColumn = 0;
constexpr int DescriptionColumn = 1;
} // namespace ManagerCards

class TPlaylistTreeModel : public QAbstractItemModel {
public:
    explicit TPlaylistTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

    std::vector<TPlaylistNode> Nodes;
    // headerData reads these by section with at(), so a replacement list must keep two entries.
    QStringList Titles{QStringLiteral("Picture"), QStringLiteral("Description")};

    void Reset(std::vector<TPlaylistNode> nodes)
    {
        beginResetModel();
        Nodes = std::move(nodes);
        endResetModel();
    }
    void Append(TPlaylistNode node)
    {
        const int row = int(Nodes.size());
        beginInsertRows(QModelIndex(), row, row);
        Nodes.push_back(std::move(node));
        endInsertRows();
    }
    // The row must exist: erase does no range check, unlike Changed, which ignores a row outside
    // the list.
    void Remove(int row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        Nodes.erase(Nodes.begin() + row);
        endRemoveRows();
    }
    void Changed(int row)
    {
        if (row >= 0 && row < int(Nodes.size()))
            emit dataChanged(index(row, 0), index(row, 1));
    }
    void ChangedAll()
    {
        // An empty list has no last row to name: the size minus one would be -1.
        if (!Nodes.empty())
            emit dataChanged(index(0, 0), index(int(Nodes.size()) - 1, 1));
    }
    // The rows in the new order; persistent indexes (selection, current) follow.
    void Reorder(const std::vector<int> &order)
    {
        emit layoutAboutToBeChanged();
        // Read after layoutAboutToBeChanged, since a selection model makes its persistent indexes
        // in answer to that signal. The order must be a permutation of the rows: with {1, 2, 0},
        // placeOf becomes {2, 0, 1}, so an index on old row 0 moves to row 2.
        const QModelIndexList before = persistentIndexList();
        std::vector<int> placeOf(Nodes.size());
        std::vector<TPlaylistNode> sorted;
        sorted.reserve(Nodes.size());
        for (size_t i = 0; i < order.size(); ++i) {
            placeOf[size_t(order[i])] = int(i);
            sorted.push_back(std::move(Nodes[size_t(order[i])]));
        }
        Nodes = std::move(sorted);
        QModelIndexList after;
        for (const QModelIndex &old : before)
            after << index(placeOf[size_t(old.row())], old.column());
        changePersistentIndexList(before, after);
        emit layoutChanged();
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        // A valid parent gets no index, which keeps the list flat; the column limit goes with
        // columnCount's 2.
        if (parent.isValid() || row < 0 || row >= int(Nodes.size()) || column < 0 || column > 1)
            return QModelIndex();
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex &) const override { return QModelIndex(); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(Nodes.size());
    }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 2; }
    // No role yields a value, so dataChanged serves only to make the view paint its cards again.
    QVariant data(const QModelIndex &, int) const override { return QVariant(); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2)
            return Titles.at(section);
        return QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
};

class TPlaylistCardDelegate : public QStyledItemDelegate {
public:
    TPlaylistCardDelegate(TPlaylistManagerForm &form, TOrsenDataModule &module, TPlaylistTreeModel &model);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    void paintPicture(QPainter *painter, const QRect &cell, const TPlaylistNode &node,
                      const TPlaylistItem &playlist, bool odd) const;
    void paintDescription(QPainter *painter, const QStyleOptionViewItem &option,
                          const TPlaylistItem &playlist, bool odd) const;

    TPlaylistManagerForm &m_form;
    TOrsenDataModule &m_module;
    TPlaylistTreeModel &m_model;
};
