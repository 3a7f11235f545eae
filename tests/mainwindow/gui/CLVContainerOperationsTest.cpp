/*
 * The list's operations on its rows are tested here: selecting, querying, deleting, filtering,
 * moving, dragging, sorting, renaming and exporting. The fixture builds a three-column list, and
 * each test fills the model, sets a selection through the tree's selection model and then calls
 * the list. Results are read back from the model, the selection or an exported file. Rows may have
 * subtracks as children, and many checks turn on whether an operation counts them, skips them or
 * carries them along. Several tests are one running sequence, in which each step starts from the
 * order and selection left by the step before.
 */
#include "ListTestSupport.h"

#include "foundation/core/IntegerList.h"
#include "foundation/core/ToolFileList.h"
#include "tools/core/PlaylistIOClass.h"
#include "mainwindow/core/RowsetXml.h"
#include "platform/XmlDocument.h"

#include <QItemSelectionModel>

#include <vector>

using namespace listtest;

namespace {

// The defaulted comparison covers all three fields, so whole entry lists can be compared at once.
struct Entry {
    QString FileName;
    QString Title;
    qint32 Seconds;
    bool operator==(const Entry &) const = default;
};

// Stands in for a playlist format: it keeps the entries in the order given and counts the clears.
// Loading and saving do nothing, as the tests look only at what the list hands over.
class RecordingWriter : public TPlaylistIOClass {
public:
    void ClearEntries() override
    {
        ++Clears;
        Entries.clear();
    }
    void AddEntry(const QString &fileName, const QString &title, qint32 seconds) override
    {
        Entries.push_back({fileName, title, seconds});
    }
    void LoadFromFile(const QString &) override {}
    void SaveToFile(const QString &) override {}
    int Clears = 0;
    std::vector<Entry> Entries;
};

class CLVContainerOperationsTest : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        create(writeTemplate(QStringLiteral("operations.xml"),
                             {{"cn_title", 150}, {"cn_artist", 150}, {"cn_length", 60}}));
        show();
    }

    // With a valid parent the new row becomes a subtrack of that file.
    QModelIndex add(const QString &title, const QModelIndex &parent = QModelIndex())
    {
        return model()->AppendRow(row(title), parent);
    }

    void addRows(const QStringList &titles)
    {
        for (const QString &t : titles)
            add(t);
    }

    // Gives the stored item itself, so a test can change a row in place. The row has to exist,
    // because the pointer from the model is used without a check.
    TListItemData &data(int r, const QModelIndex &parent = QModelIndex())
    {
        return *model()->ItemData(model()->index(r, 0, parent));
    }

    // Replaces the whole selection in a single call. Handing over the rows one by one would raise
    // several selection changes, and the change handler test counts them.
    void select(const QModelIndexList &nodes)
    {
        QItemSelection selection;
        for (const QModelIndex &node : nodes)
            selection.select(node, node);
        m_tree->selectionModel()->select(selection,
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Takes top-level row numbers only; subtracks need select with their own indexes.
    void selectRows(std::initializer_list<int> rows)
    {
        QModelIndexList nodes;
        for (int r : rows)
            nodes << model()->index(r, 0);
        select(nodes);
    }

    // Top-level selected rows, top to bottom.
    std::vector<int> selectedRows() const
    {
        // Subtracks are left out because their row number counts within their parent and would
        // look like that of another file.
        std::vector<int> rows;
        for (const QModelIndex &node : m_list->SelectedNodes()) {
            if (!node.parent().isValid())
                rows.push_back(node.row());
        }
        return rows;
    }

    // The row must be laid out and in view, or there is no rectangle to take the centre of.
    QPoint centreOf(int r) const { return m_tree->visualRect(cell(r, "cn_title")).center(); }

    // A file under the test's home; created when present is set.
    TListItemData fileRow(const QString &name, bool present, int id = 0)
    {
        TListItemData r = row(name);
        r.FileName = name;
        // The path keeps its closing slash, since the full name is the path followed directly by
        // the file name.
        r.Path = m_home->path() + QLatin1Char('/');
        r.Id = id;
        if (present)
            EXPECT_TRUE(zvtest::writeAll(r.FullName(), "x"));
        return r;
    }
};

} // namespace

TEST_F(CLVContainerOperationsTest, IdsOfTheSelection)
{
    for (int id : {3, 5, 7})
        model()->AppendRow(fileRow(QStringLiteral("f%1.mp3").arg(id), false, id));

    selectRows({0, 2});
    // Rows 0 and 2 hold the ids 3 and 7. With true, only files that are present count, and as
    // neither exists the clause is empty.
    EXPECT_EQ(m_list->BuildIdWhereClause(false), QStringLiteral("ID=3 OR ID=7"));
    EXPECT_EQ(m_list->BuildIdWhereClause(true), QString()); // both files missing
    // This call appends to the text it is given, so the "x" stays in front. GetSelectedIds below
    // does the opposite and drops the 99 that was in its list.
    QString text = QStringLiteral("x");
    m_list->GetSelectedIdsText(text);
    EXPECT_EQ(text, QStringLiteral("x3,7"));
    EXPECT_EQ(m_list->GetSelectedIdsList(), QStringLiteral("3, 7"));
    TIntegerList ids;
    ids.Add(99);
    m_list->GetSelectedIds(ids);
    EXPECT_EQ(ids.values(), QList<qint32>({3, 7}));
    EXPECT_EQ(m_list->GetFirstSelectedId(), 3);

    selectRows({1});
    EXPECT_EQ(m_list->BuildIdWhereClause(false), QStringLiteral("ID=5"));
    // The file is created after its row was added, and the clause then includes it, so presence is
    // looked up on the disk at the time of the call.
    ASSERT_TRUE(zvtest::writeAll(data(1).FullName(), "x"));
    EXPECT_EQ(m_list->BuildIdWhereClause(true), QStringLiteral("ID=5"));

    TIntegerList wanted;
    // The ids are given in the reverse of the row order to show that their order does not matter.
    wanted.Add(7);
    wanted.Add(3);
    m_list->SelectItemsByIds(wanted);
    EXPECT_EQ(selectedRows(), std::vector<int>({0, 2}));
    m_list->ClearSelection();
    // -1 stands for no id, both for an empty selection and for an invalid index.
    EXPECT_EQ(m_list->GetFirstSelectedId(), -1);
    EXPECT_EQ(m_list->GetItemId(QModelIndex()), -1);
}

TEST_F(CLVContainerOperationsTest, SelectedFileNamesLeaveOutMissingAndMusepackFiles)
{
    model()->AppendRow(fileRow(QStringLiteral("a.mp3"), true, 1));
    model()->AppendRow(fileRow(QStringLiteral("gone.mp3"), false, 2));
    model()->AppendRow(fileRow(QStringLiteral("x.mpc"), true, 3));
    selectRows({0, 1, 2});
    const QString folder = m_home->path() + QLatin1Char('/');

    // The old entry shows that the list is replaced, not added to.
    QStringList names = {QStringLiteral("stale")};
    EXPECT_TRUE(m_list->GetSelectedFileNames(names, true, false));
    EXPECT_EQ(names, QStringList({folder + "a.mp3", folder + "x.mpc"}));
    // The first flag leaves out missing files, the second Musepack files. The result is true in
    // the two calls that skip the missing file and false here, where only the Musepack file is
    // skipped.
    EXPECT_FALSE(m_list->GetSelectedFileNames(names, false, true));
    EXPECT_EQ(names, QStringList({folder + "a.mp3", folder + "gone.mp3"}));
    EXPECT_TRUE(m_list->GetSelectedFileNames(names, true, true));
    EXPECT_EQ(names, QStringList({folder + "a.mp3"}));

    QList<TFileItem> items;
    m_list->GetSelectedFileItems(items);
    // The file items are not filtered: all three rows come, and each says for itself whether its
    // file exists.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1].FileName, folder + "gone.mp3");
    EXPECT_EQ(items[1].Id, 2);
    EXPECT_FALSE(items[1].Exists);
    EXPECT_TRUE(items[2].Exists);

    EXPECT_EQ(m_list->GetFirstSelectedFileName(), folder + "a.mp3");
    EXPECT_EQ(m_list->FindItemByFileName(folder + "x.mpc"), model()->index(2, 0));
    // The search minds upper and lower case, so the same name in capitals finds nothing.
    EXPECT_FALSE(m_list->FindItemByFileName(folder + "X.MPC").isValid());
    m_list->DeleteItemByFileName(folder + "gone.mp3");
    EXPECT_EQ(model()->rowCount(), 2);
}

TEST_F(CLVContainerOperationsTest, SelectionByKindReplacesTheSelection)
{
    // Row n: tag kind n; MPEG, Musepack, Ogg, WMA; the Musepack file is missing.
    const int audioTypes[] = {ZvAudioType::MPEG, ZvAudioType::Musepack, ZvAudioType::OggVorbis,
                              ZvAudioType::WMA};
    // The tag kinds 0 to 3 are no tag, ID3v1, ID3v2 and both, which is why row 3 turns up in both
    // tag selections below.
    for (int n = 0; n < 4; ++n) {
        TListItemData r = row(QStringLiteral("t%1").arg(n), n);
        r.AudioType = audioTypes[n];
        r.FileExists = n != 1;
        model()->AppendRow(r);
    }
    // The name labels a failure, the function runs the operation, and the rows are the whole
    // selection expected after it.
    struct Step {
        const char *name;
        std::function<void()> select;
        std::vector<int> rows;
    };
    // The steps share one selection and must stay in order: "inverted" turns the {1} left by
    // "missing" into {0, 2, 3}. The MPEG row 0 is taken whatever the three type flags say.
    const Step steps[] = {
        {"Ogg, not WMA", [this] { m_list->SelectFilesOfTypes(true, false, false); }, {0, 2}},
        {"Musepack and WMA", [this] { m_list->SelectFilesOfTypes(false, true, true); }, {0, 1, 3}},
        {"untagged", [this] { m_list->SelectUntagged(); }, {0}},
        {"ID3v1", [this] { m_list->SelectWithID3v1(); }, {1, 3}},
        {"ID3v2", [this] { m_list->SelectWithID3v2(); }, {2, 3}},
        {"Lyrics3", [this] { m_list->SelectWithLyrics3(); }, {}},
        {"missing", [this] { m_list->SelectMissing(); }, {1}},
        {"inverted", [this] { m_list->InvertSelection(); }, {0, 2, 3}},
        {"all types", [this] { m_list->SelectFilesOfTypes(true, true, true); }, {0, 1, 2, 3}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.select();
        EXPECT_EQ(selectedRows(), s.rows);
    }

    // The queries over the selection and the list.
    selectRows({0, 2});
    // Row 0 is MPEG and row 2 is Ogg, so both of these hold at once.
    EXPECT_TRUE(m_list->IsFirstSelectedMPEG());
    EXPECT_TRUE(m_list->SelectionHasNonMPEG());
    EXPECT_FALSE(m_list->IsSelectionAllWMA());
    EXPECT_TRUE(m_list->IsFirstSelectedAvailable());
    selectRows({3});
    EXPECT_TRUE(m_list->IsSelectionAllWMA());
    EXPECT_FALSE(m_list->IsListAllWMA());
    selectRows({1});
    EXPECT_FALSE(m_list->IsFirstSelectedAvailable());
    m_list->ClearSelection();
    // An empty selection has no row that is not WMA, so this is true, while a question about the
    // first selected row is false when there is none.
    EXPECT_TRUE(m_list->IsSelectionAllWMA());
    EXPECT_FALSE(m_list->IsFirstSelectedMPEG());
    EXPECT_TRUE(m_list->HasAvailableItems());
}

TEST_F(CLVContainerOperationsTest, SelectedRowsComeTopToBottomWithSubtracksAfterTheirFile)
{
    const QModelIndex a = add(QStringLiteral("a"));
    const QModelIndex a1 = add(QStringLiteral("a1"), a);
    const QModelIndex a2 = add(QStringLiteral("a2"), a);
    const QModelIndex b = add(QStringLiteral("b"));
    add(QStringLiteral("c"));
    // Chosen in reverse on purpose: the results must follow the tree and not the order of
    // selecting.
    select({b, a2, a});

    EXPECT_EQ(m_list->SelectedNodes(), QModelIndexList({a, a2, b}));
    EXPECT_EQ(m_list->GetSelectedCount(), 3);
    EXPECT_EQ(m_list->GetFirstSelectedNode(), a);
    EXPECT_EQ(m_list->GetNextSelectedNode(a), a2);
    // The starting row need not be selected itself: from a1 the search goes on to a2. An invalid
    // index starts from the top.
    EXPECT_EQ(m_list->GetNextSelectedNode(a1), a2);
    EXPECT_EQ(m_list->GetNextSelectedNode(a2), b);
    EXPECT_FALSE(m_list->GetNextSelectedNode(b).isValid());
    EXPECT_EQ(m_list->GetNextSelectedNode(QModelIndex()), a);
    // The index is that of the top-level row b, while the item count below includes subtracks: a,
    // a1, a2, b and c make 5.
    EXPECT_EQ(m_list->GetLastSelectedIndex(), 1);
    EXPECT_EQ(m_list->GetItemCount(), 5);
    EXPECT_EQ(m_list->GetNextSibling(a), b);

    // A file goes with its subtracks; a subtrack alone leaves its file.
    m_list->DeleteSelectedItems();
    // Only a, a2 and b were selected, yet a1 is gone too, because its file was deleted.
    EXPECT_EQ(texts("cn_title"), QStringList({"c"}));
    EXPECT_EQ(m_list->GetItemCount(), 1);

    const QModelIndex d = add(QStringLiteral("d"));
    add(QStringLiteral("d1"), d);
    const QModelIndex d2 = add(QStringLiteral("d2"), d);
    // Selects one subtrack and the file c. Deleting them must leave d with its other subtrack.
    select({d2, model()->index(0, 0)});
    m_list->DeleteSelectedItems();
    EXPECT_EQ(texts("cn_title"), QStringList({"d"}));
    ASSERT_EQ(model()->rowCount(model()->index(0, 0)), 1);
    EXPECT_EQ(data(0, model()->index(0, 0)).Title, QStringLiteral("d1"));
}

TEST_F(CLVContainerOperationsTest, QuickFilterHidesFilesAndLeavesSubtracks)
{
    const char *artists[] = {"Beatles", "The Beatles", "Abba"};
    for (const char *artist : artists) {
        TListItemData r = row(QString::fromLatin1(artist));
        r.Artist = QString::fromLatin1(artist);
        model()->AppendRow(r);
    }
    const QModelIndex abba = model()->index(2, 0);
    add(QStringLiteral("Abba part"), abba);

    // With true the text has to stand at the start of the field, so "beat" finds "Beatles" but not
    // "The Beatles"; case is ignored.
    m_list->ApplyQuickFilter(QStringLiteral("Artist"), QStringLiteral("beat"), true);
    EXPECT_FALSE(m_tree->isRowHidden(0, QModelIndex()));
    EXPECT_TRUE(m_tree->isRowHidden(1, QModelIndex()));
    EXPECT_TRUE(m_tree->isRowHidden(2, QModelIndex()));
    // The subtrack is not hidden itself, but it does not add to the visible count, since its file
    // is hidden.
    EXPECT_FALSE(m_tree->isRowHidden(0, abba));
    EXPECT_EQ(m_list->GetVisibleCount(), 1);

    // Selecting all takes the shown rows; inverting takes every row.
    m_list->SelectAll();
    EXPECT_EQ(selectedRows(), std::vector<int>({0}));
    m_list->InvertSelection();
    EXPECT_EQ(selectedRows(), std::vector<int>({1, 2}));
    // Rows 1 and 2 and the subtrack of row 2 were all unselected, so inverting picks all three,
    // hidden or not.
    EXPECT_EQ(m_list->GetSelectedCount(), 3); // with the subtrack

    // With false the text may stand anywhere in the field, so both Beatles rows show.
    m_list->ApplyQuickFilter(QStringLiteral("Artist"), QStringLiteral("beat"), false);
    EXPECT_EQ(m_list->GetVisibleCount(), 2);
    m_list->ApplyQuickFilter(QStringLiteral("Artist"), QString(), false);
    // An empty text removes the filter: three files and one subtrack are visible.
    EXPECT_EQ(m_list->GetVisibleCount(), 4);
}

TEST_F(CLVContainerOperationsTest, SummariesOfTheSelectionAndTheList)
{
    // Sizes of 1 and 3 MiB add up to 4194304 bytes with an average of 2097152, and twice 1800
    // seconds make one hour.
    for (qint64 mib : {1, 3}) {
        TListItemData r = row(QStringLiteral("s%1").arg(mib));
        r.FileSize = mib * 1048576;
        r.LengthSeconds = 1800;
        model()->AppendRow(r);
    }
    selectRows({0, 1});
    TSelectionStruct selection;
    m_list->GetSelectionSummary(selection);
    EXPECT_EQ(selection.ItemCount, 2);
    EXPECT_EQ(selection.TotalSize, 4194304);
    EXPECT_EQ(selection.AverageSize, 2097152);
    EXPECT_EQ(selection.TotalLengthText, QStringLiteral("01:00:00"));
    TSelectionStruct list;
    m_list->GetListSummary(list);
    // The list summary gives its sizes in whole MiB, unlike the selection summary and
    // GetTotalSize, which give bytes.
    EXPECT_EQ(list.TotalSize, 4);
    EXPECT_EQ(list.AverageSize, 2);
    EXPECT_EQ(m_list->GetTotalSize(), 4194304);

    // The same structure is passed again, so its old totals must be overwritten. The average of no
    // files is 0 and not a division by zero.
    m_list->ClearSelection();
    m_list->GetSelectionSummary(selection);
    EXPECT_EQ(selection.ItemCount, 0);
    EXPECT_EQ(selection.TotalSize, 0);
    EXPECT_EQ(selection.AverageSize, 0);
}

TEST_F(CLVContainerOperationsTest, TheCurrentRowWalksWithoutTouchingTheSelection)
{
    addRows({"a", "b", "c"});
    data(2).LengthSeconds = 42;
    // No row is current yet, so focusing starts at the first one.
    m_list->FocusCurrent();
    EXPECT_EQ(m_list->CurrentRow(), model()->index(0, 0));
    m_list->FocusPrevious();
    EXPECT_EQ(m_list->CurrentRow(), model()->index(0, 0));
    // Three steps from row 0 in a list of three: the walk stops at row 2 and does not wrap round.
    m_list->FocusNext();
    m_list->FocusNext();
    m_list->FocusNext();
    EXPECT_EQ(m_list->CurrentRow(), model()->index(2, 0));
    EXPECT_EQ(m_list->GetFocusedFileName(), QStringLiteral("/music/c.mp3"));
    EXPECT_EQ(m_list->GetFocusedSongLength(), 42);
    EXPECT_EQ(m_list->GetSelectedCount(), 0);

    // Makes b the tree's own current row, which FocusCurrent then takes over for the list.
    m_tree->selectionModel()->setCurrentIndex(model()->index(1, 0), QItemSelectionModel::ClearAndSelect |
                                                                        QItemSelectionModel::Rows);
    m_list->FocusCurrent();
    EXPECT_EQ(m_list->CurrentRow(), model()->index(1, 0));
    EXPECT_EQ(selectedRows(), std::vector<int>({1}));
}

TEST_F(CLVContainerOperationsTest, MovingABlockKeepsItsGapsAndItsSelection)
{
    addRows({"a", "b", "c", "d", "e"});
    add(QStringLiteral("b part"), model()->index(1, 0));
    m_list->SetCurrentRow(model()->index(3, 0));
    selectRows({1, 3});
    // Each selected row changes places with the unselected one below it, so b and d move from rows
    // 1 and 3 to 2 and 4, still with one row between them.
    m_list->MoveSelectionDown();
    EXPECT_EQ(texts("cn_title"), QStringList({"a", "c", "b", "e", "d"}));
    EXPECT_EQ(selectedRows(), std::vector<int>({2, 4}));
    // Subtracks and the current row go with their files.
    EXPECT_EQ(data(0, model()->index(2, 0)).Title, QStringLiteral("b part"));
    EXPECT_EQ(m_list->CurrentRow(), model()->index(4, 0));
    // The first step undoes the move down and the second goes one further, which brings the block
    // to rows 0 and 2.
    m_list->MoveSelectionUp();
    m_list->MoveSelectionUp();
    EXPECT_EQ(texts("cn_title"), QStringList({"b", "a", "d", "c", "e"}));
    EXPECT_EQ(selectedRows(), std::vector<int>({0, 2}));

    // While dragging is locked, moving the selection by an offset has no effect either.
    m_list->SetDragLocked(true);
    m_list->MoveSelectionTo(2);
    EXPECT_EQ(texts("cn_title"), QStringList({"b", "a", "d", "c", "e"}));
}

TEST_F(CLVContainerOperationsTest, DraggingRowsMovesTheBlockInsideItsOwnList)
{
    addRows({"a", "b", "c", "d", "e"});
    QWidget *viewport = m_tree->viewport();
    // Sends the whole gesture through the viewport. The block moves by the difference between the
    // two rows, not to the row it is dropped on.
    auto drag = [&](int from, int to) {
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(from));
        QTest::mouseMove(viewport, centreOf(to));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(to));
    };

    selectRows({1, 2});
    // One row down for b and c: d moves up to take the place in front of them.
    drag(1, 2);
    EXPECT_EQ(texts("cn_title"), QStringList({"a", "d", "b", "c", "e"}));
    EXPECT_EQ(selectedRows(), std::vector<int>({2, 3}));

    // Down to the last row, and no further: that drop would push the block out.
    drag(2, 3);
    EXPECT_EQ(texts("cn_title"), QStringList({"a", "d", "e", "b", "c"}));
    // One more step would put c at row 5 of a list that ends at row 4, so the whole block stays
    // where it is.
    drag(3, 4);
    EXPECT_EQ(texts("cn_title"), QStringList({"a", "d", "e", "b", "c"}));
    EXPECT_EQ(selectedRows(), std::vector<int>({3, 4}));

    // A click on a row of the block without dragging selects it alone.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(3));
    EXPECT_EQ(selectedRows(), std::vector<int>({3}));

    // A drop whose drag came from another list does nothing.
    auto *other = new QTreeView(m_view.get());
    other->setObjectName(QStringLiteral("OtherListView"));
    selectRows({0});
    // The drag is started by direct calls, so that the drop can name a source of the test's
    // choosing.
    m_list->MouseDown(centreOf(0));
    m_list->StartDrag();
    EXPECT_TRUE(m_list->DragOver(centreOf(1)));
    m_list->DragDrop(other, centreOf(1));
    EXPECT_EQ(texts("cn_title"), QStringList({"a", "d", "e", "b", "c"}));
    // The refused drop did not end the drag: the same one, now with the list's own tree as source,
    // moves a down by one row.
    m_list->DragDrop(m_tree, centreOf(1));
    EXPECT_EQ(texts("cn_title"), QStringList({"d", "a", "e", "b", "c"}));

    // With the lock on, the same gesture that moved a block above leaves the order unchanged.
    m_list->SetDragLocked(true);
    selectRows({1, 2});
    drag(1, 2);
    EXPECT_EQ(texts("cn_title"), QStringList({"d", "a", "e", "b", "c"}));
}

TEST_F(CLVContainerOperationsTest, PlaylistEntriesOfTheSelectedRows)
{
    TListItemData first = row(QStringLiteral("T"));
    first.Artist = QStringLiteral("A");
    // The numbers give the "03/12 -" in front of the title, with the track padded to two digits.
    // The other two rows have no track number and get no such prefix.
    first.TrackNumber = 3;
    first.TrackTotal = 12;
    first.LengthSeconds = 200;
    const QModelIndex file = model()->AppendRow(first);
    TListItemData second = row(QStringLiteral("U"));
    second.Artist = QStringLiteral("B");
    model()->AppendRow(second);
    const QModelIndex part = add(QStringLiteral("P"), file);
    // Selected out of order; the playlist must still follow the tree, with the part directly after
    // its file.
    select({model()->index(1, 0), part, file});

    RecordingWriter writer;
    // An entry left from before shows that the writer is cleared, exactly once, before the new
    // entries come.
    writer.Entries.push_back({QStringLiteral("old"), QString(), 0});
    m_list->WritePlaylist(writer, QString());
    EXPECT_EQ(writer.Clears, 1);
    const std::vector<Entry> expected = {
        {QStringLiteral("/music/T.mp3"), QStringLiteral("03/12 -A - T"), 200},
        {QStringLiteral("/music/P.mp3"), QStringLiteral("P"), 0},
        {QStringLiteral("/music/U.mp3"), QStringLiteral("B - U"), 0}};
    EXPECT_EQ(writer.Entries, expected);
}

TEST_F(CLVContainerOperationsTest, RowsetExportOfAllOrTheSelectedRows)
{
    addRows({"a", "b", "c"});
    add(QStringLiteral("a part"), model()->index(0, 0));
    const QString target = m_home->file(QStringLiteral("export.xml"));
    // Writes the file and reads it back with the XML reader, so the test checks what is really on
    // disk.
    auto exportedTitles = [&](bool selectedOnly) {
        m_list->ExportRowsetXml(target, selectedOnly);
        QStringList titles;
        const Xml::Document document = Xml::Document::fromFile(target);
        for (const Xml::Node &r : document.documentElement().firstChild(QStringLiteral("data")).children())
            titles << r.attribute(QStringLiteral("title"));
        return titles;
    };
    // Subtracks are left out of both exports: "a part" is missing here, and also below, where it
    // is selected along with c.
    EXPECT_EQ(exportedTitles(false), QStringList({"a", "b", "c"}));
    select({model()->index(2, 0), model()->index(0, 0, model()->index(0, 0))});
    EXPECT_EQ(exportedTitles(true), QStringList({"c"}));

    // The folder "none" was not created, so the file cannot be opened for writing.
    EXPECT_THROW(m_list->ExportRowsetXml(m_home->file(QStringLiteral("none/x.xml")), false), EFCreateError);
}

TEST_F(CLVContainerOperationsTest, SortingByACaption)
{
    addRows({"b", "c", "a"});
    m_list->SortByColumnCaption(QStringLiteral("Title"), QStringLiteral("ASC"));
    EXPECT_EQ(texts("cn_title"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(m_list->SortColumn(), column("cn_title"));
    EXPECT_EQ(m_list->GetSortColumnText(model()->index(1, 0)), QStringLiteral("b"));
    // Asking for the same column a second time, now with the direction in lower case, gives the
    // descending order.
    m_list->SortByColumnCaption(QStringLiteral("Title"), QStringLiteral("asc"));
    EXPECT_EQ(texts("cn_title"), QStringList({"c", "b", "a"}));
    // An unknown caption is ignored and the present order stays.
    m_list->SortByColumnCaption(QStringLiteral("No Such Column"), QStringLiteral("ASC"));
    EXPECT_EQ(texts("cn_title"), QStringList({"c", "b", "a"}));
    EXPECT_EQ(m_list->GetSortColumnText(QModelIndex()), QString());
}

TEST_F(CLVContainerOperationsTest, RenamedFilesTakeTheirNewNames)
{
    addRows({"a", "b", "c"});
    // The new name is split after its last slash: the folder goes to the path and the rest to the
    // file name.
    m_list->RenameItem(QStringLiteral("/music/c.mp3"), QStringLiteral("/other/z.mp3"));
    EXPECT_EQ(data(2).Path, QStringLiteral("/other/"));
    EXPECT_EQ(data(2).FileName, QStringLiteral("z.mp3"));

    TToolFileList files;
    files.AddFile(QStringLiteral("/music/a.mp3"), 1);
    files.AddFile(QStringLiteral("/music/b.mp3"), 2);
    files.SetRenamed(0, QStringLiteral("/music/a.mp3"), QStringLiteral("/new/A.mp3"));
    files.SetProcessed(0, true);
    // This file has a new name but is not marked as processed, so its row must keep the old one.
    files.SetRenamed(1, QStringLiteral("/music/b.mp3"), QStringLiteral("/new/B.mp3")); // not processed
    selectRows({0, 1});
    m_list->ApplyRenamedFiles(files);
    EXPECT_EQ(data(0).FullName(), QStringLiteral("/new/A.mp3"));
    EXPECT_EQ(data(0).Path, QStringLiteral("/new/"));
    EXPECT_EQ(data(1).FullName(), QStringLiteral("/music/b.mp3"));

    // Given without a closing slash, which is added, as the full name below shows.
    m_list->SetAllPaths(QStringLiteral("/same"));
    QString name = QStringLiteral("unchanged");
    // For an invalid index the caller's text is left as it was, so the caller must not take it for
    // a result.
    m_list->GetItemFileName(QModelIndex(), name);
    EXPECT_EQ(name, QStringLiteral("unchanged"));
    m_list->GetItemFileName(model()->index(1, 0), name);
    EXPECT_EQ(name, QStringLiteral("/same/b.mp3"));
}

TEST_F(CLVContainerOperationsTest, TheChangeHandlerHearsNothingWhileDetached)
{
    addRows({"a", "b", "c"});
    int changes = 0;
    m_list->SetChangeHandler([&changes] { ++changes; });
    selectRows({0});
    EXPECT_EQ(changes, 1);

    // Detaching is counted: two detaches need two attaches before the handler is called again.
    m_list->DetachChangeHandler();
    m_list->DetachChangeHandler();
    m_list->SelectAll();
    m_list->AttachChangeHandler();
    // One attach has been made, so the handler is still detached and this change goes unheard as
    // well.
    m_list->InvertSelection();
    EXPECT_FALSE(m_list->IsChangeHandlerAttached());
    m_list->AttachChangeHandler();
    // The changes made in the meantime are not reported afterwards; the count is still 1.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(m_list->IsChangeHandlerAttached());

    // A real click is heard once the handler is attached again, just like a selection made by
    // code.
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(2));
    EXPECT_EQ(changes, 2);
    // The surplus attach is not saved up, and the next change is reported once, not twice.
    m_list->AttachChangeHandler(); // one too many changes nothing
    selectRows({1});
    EXPECT_EQ(changes, 3);
}
