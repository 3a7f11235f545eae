/*
 * Checks the list model without a view: rows filled on demand, cells chosen by column id, sorting,
 * and rows that follow moved files. Ids are kept in the header's tool tip role, and a cell shows
 * whatever field the id of its column names. Persistent indexes stand in for what views hold, so
 * the tests can see that a row keeps its identity while its number changes. Most tests add rows
 * with their data; the first two set an initializer that supplies it later.
 */
#include "mainwindow/gui/ListItemModel.h"

#include "foundation/core/NaturalSort.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Compares numbers inside the text by value, which puts "Track 2" before "Track 10".
const TTextCompare kNatural = [](const QString &a, const QString &b) { return NaturalCompare(a, b); };

// A model with the columns title, length and the fixed column.
class ListItemModelTest : public ::testing::Test {
protected:
    // The ids must be set before cells are read, because without them a column does not know which
    // field to show.
    void SetUp() override
    {
        ASSERT_TRUE(m_model.insertColumns(0, 3));
        m_model.setHeaderData(0, Qt::Horizontal, QStringLiteral("cn_mix"), Qt::ToolTipRole);
        m_model.setHeaderData(1, Qt::Horizontal, QStringLiteral("cn_title"), Qt::ToolTipRole);
        m_model.setHeaderData(2, Qt::Horizontal, QStringLiteral("cn_length"), Qt::ToolTipRole);
    }

    // Title and sort order get the same text, so the displayed order can be compared with the
    // sorted one.
    QModelIndex add(const QString &title, int seconds = 0, const QModelIndex &parent = QModelIndex())
    {
        TListItemData r;
        r.Title = r.TitleSortOrder = title;
        r.LengthSeconds = seconds;
        r.LengthText = QString::number(seconds);
        return m_model.AppendRow(r, parent);
    }

    // Reads column 1, so it gives titles only while that column has the id cn_title. Reading a
    // bare row here would also fill it.
    QStringList titles(const QModelIndex &parent = QModelIndex()) const
    {
        QStringList out;
        for (int r = 0; r < m_model.rowCount(parent); ++r)
            out << m_model.index(r, 1, parent).data().toString();
        return out;
    }

    TListItemModel m_model;
};

} // namespace

// The list of filled rows records when the initializer runs and in which order. Setting the count
// must not run it.
TEST_F(ListItemModelTest, BareRowsAreFilledOnFirstReadOnce)
{
    QList<int> filled;
    m_model.SetRowInitializer([&](const QModelIndex &row, TListItemData &data) {
        filled << row.row();
        // A row filled again still holds what it had.
        data.Title =
            data.Title.isEmpty() ? QStringLiteral("row %1").arg(row.row()) : data.Title + QLatin1Char('+');
    });
    m_model.SetTopLevelCount(3);
    EXPECT_EQ(m_model.rowCount(), 3);
    EXPECT_TRUE(filled.isEmpty());
    EXPECT_EQ(m_model.index(1, 1).data().toString(), QStringLiteral("row 1"));
    // The second cell of row 1 is read from data already there, so the row is not filled again.
    EXPECT_EQ(m_model.index(1, 2).data().toString(), QString());
    EXPECT_EQ(filled, QList<int>{1});
    EXPECT_FALSE(m_model.IsInitialized(m_model.index(0, 0)));
    // Fills only the rows still bare: 0 and 2 follow the earlier 1.
    m_model.InitializeAll();
    EXPECT_EQ(filled, (QList<int>{1, 0, 2}));

    // A reset only marks the row; the next read fills it. The old data is handed to the
    // initializer, so "row 2" becomes "row 2+".
    m_model.ResetRow(m_model.index(2, 0));
    EXPECT_EQ(filled.size(), 3);
    EXPECT_EQ(m_model.ItemData(m_model.index(2, 1))->Title, QStringLiteral("row 2+"));
    EXPECT_EQ(filled, (QList<int>{1, 0, 2, 2}));
}

// The initializer adds children to the very row it is filling, so the model must allow rows to be
// appended during a read. The children come with their data and are not passed to the initializer,
// which would have renamed them "mix".
TEST_F(ListItemModelTest, AFilledRowMayGetChildren)
{
    m_model.SetRowInitializer([&](const QModelIndex &row, TListItemData &data) {
        data.Title = QStringLiteral("mix");
        for (const char *sub : {"two", "one"}) {
            TListItemData child;
            child.Title = child.TitleSortOrder = QString::fromLatin1(sub);
            child.IsSubtrack = true;
            m_model.AppendRow(child, row);
        }
    });
    m_model.SetTopLevelCount(1);
    m_model.InitializeAll();
    const QModelIndex mix = m_model.index(0, 0);
    ASSERT_EQ(m_model.rowCount(mix), 2);
    EXPECT_TRUE(m_model.hasChildren(mix));
    EXPECT_EQ(titles(mix), (QStringList{"two", "one"}));
    // The parent is reported in column 0 even for a child cell in column 1, as only that column
    // carries children.
    EXPECT_EQ(m_model.parent(m_model.index(1, 1, mix)), mix);
    EXPECT_EQ(m_model.rowCount(m_model.index(0, 1)), 0); // only the first column has children

    // Sorting reaches below the top level: the children change from two, one to one, two.
    m_model.SortRows(1, Qt::AscendingOrder, kNatural);
    EXPECT_EQ(titles(mix), (QStringList{"one", "two"}));
    m_model.RemoveChildren(mix);
    EXPECT_EQ(m_model.rowCount(mix), 0);
}

// The id decides what a column shows, not its number, so changing or removing columns needs no
// change to the rows.
TEST_F(ListItemModelTest, CellsFollowTheirColumnId)
{
    add(QStringLiteral("Song"), 61);
    EXPECT_EQ(m_model.index(0, 0).data().toString(), QString()); // the fixed column shows nothing
    EXPECT_EQ(m_model.index(0, 1).data().toString(), QStringLiteral("Song"));
    EXPECT_EQ(m_model.ColumnOfId(QStringLiteral("cn_length")), 2);
    EXPECT_EQ(m_model.ColumnOfId(QStringLiteral("cn_size")), -1);

    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    // Turns the length column into a second title column. Views must be told that its cells
    // changed, and one signal for the column is enough.
    m_model.setHeaderData(2, Qt::Horizontal, QStringLiteral("cn_title"), Qt::ToolTipRole);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m_model.index(0, 2).data().toString(), QStringLiteral("Song"));
    m_model.setHeaderData(1, Qt::Horizontal, int(Qt::AlignRight), Qt::TextAlignmentRole);
    EXPECT_EQ(m_model.index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));

    // The remaining columns move down by one and keep their ids, so the title is now in column 0.
    ASSERT_TRUE(m_model.removeColumns(0, 1));
    EXPECT_EQ(m_model.ColumnId(0), QStringLiteral("cn_title"));
    EXPECT_EQ(m_model.index(0, 0).data().toString(), QStringLiteral("Song"));
    // Columns belong to the whole model; inserting them below a row is refused.
    EXPECT_FALSE(m_model.insertColumns(0, 1, m_model.index(0, 0)));
}

// The held index must follow "Track 10" through sorting and removal, or a view's selection would
// jump to another row.
TEST_F(ListItemModelTest, SortingKeepsWhatViewsHoldOnRows)
{
    add(QStringLiteral("Track 10"), 30);
    add(QStringLiteral("Track 2"), 600);
    add(QStringLiteral("Track 1"), 120);
    const QPersistentModelIndex held(m_model.index(0, 2)); // "Track 10", length column
    m_model.SortRows(1, Qt::AscendingOrder, kNatural);
    EXPECT_EQ(titles(), (QStringList{"Track 1", "Track 2", "Track 10"}));
    EXPECT_EQ(held.row(), 2);
    EXPECT_EQ(held.column(), 2);
    EXPECT_EQ(m_model.ItemData(held)->Title, QStringLiteral("Track 10"));

    // By length the order is 600, 120, 30 seconds, which leaves "Track 10" last, so the held row
    // stays 2.
    m_model.SortRows(2, Qt::DescendingOrder, kNatural);
    EXPECT_EQ(titles(), (QStringList{"Track 2", "Track 1", "Track 10"}));
    EXPECT_EQ(held.row(), 2);

    // The fixed column has no key: the order stays.
    m_model.SortRows(0, Qt::AscendingOrder, kNatural);
    EXPECT_EQ(titles(), (QStringList{"Track 2", "Track 1", "Track 10"}));

    // Removing a row above the held one moves it from 2 to 1.
    m_model.RemoveRow(m_model.index(0, 0));
    EXPECT_EQ(titles(), (QStringList{"Track 1", "Track 10"}));
    EXPECT_EQ(held.row(), 1);
    m_model.Clear();
    EXPECT_EQ(m_model.rowCount(), 0);
    EXPECT_FALSE(held.isValid());
}

// Rows found by their files follow a file or a folder that moved, their subtracks
// with them; a folder whose name merely starts the same is another folder.
TEST_F(ListItemModelTest, RowsFollowAMovedFileOrFolder)
{
    // The path ends with a slash, so the full name is simply path and file name joined.
    const auto file = [this](const QString &path, const QString &name) {
        TListItemData r;
        r.Path = path;
        r.FileName = name;
        return m_model.AppendRow(r);
    };
    const QPersistentModelIndex a = file("/m/Album/", "a.mp3");
    const QPersistentModelIndex deep = file("/m/Album/CD1/", "b.mp3");
    const QPersistentModelIndex other = file("/m/Album2/", "c.mp3");
    // The subtrack is a copy of its parent's data and so names the same file; it has to move along
    // with it.
    TListItemData part = *m_model.ItemData(deep);
    part.IsSubtrack = true;
    m_model.AppendRow(part, deep);
    const auto fullName = [this](const QModelIndex &row) { return m_model.ItemData(row)->FullName(); };

    // A folder matches its own files and those in folders below. The subtrack has the same path
    // but is not listed, only its top-level row is.
    EXPECT_EQ(m_model.RowsAt("/m/Album"), (QList<QPersistentModelIndex>{a, deep}));
    EXPECT_EQ(m_model.RowsAt("/m/Album/a.mp3"), QList<QPersistentModelIndex>{a});
    EXPECT_TRUE(m_model.RowsAt("/m/Alb").isEmpty());
    EXPECT_TRUE(m_model.RowsAt(QString()).isEmpty());

    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    // Only the leading folder is replaced and the rest stays: /m/Album/CD1/ becomes /n/Best
    // Of/CD1/.
    EXPECT_EQ(m_model.FollowMove("/m/Album", "/n/Best Of"), (QList<QPersistentModelIndex>{a, deep}));
    EXPECT_EQ(fullName(a), "/n/Best Of/a.mp3");
    EXPECT_EQ(m_model.ItemData(a)->Path, "/n/Best Of/");
    EXPECT_EQ(fullName(deep), "/n/Best Of/CD1/b.mp3");
    EXPECT_EQ(fullName(m_model.index(0, 0, deep)), "/n/Best Of/CD1/b.mp3");
    EXPECT_EQ(fullName(other), "/m/Album2/c.mp3");
    EXPECT_GE(changed.size(), 2);

    // For a single file the last part of the new path becomes the file name, so a rename is
    // handled like a move.
    EXPECT_EQ(m_model.FollowMove("/n/Best Of/a.mp3", "/n/Best Of/A side.mp3"),
              QList<QPersistentModelIndex>{a});
    EXPECT_EQ(m_model.ItemData(a)->FileName, "A side.mp3");
    EXPECT_TRUE(m_model.FollowMove("/nowhere", "/n").isEmpty());
}
