// The database list on its tree: fills with progress and cancel, subtracks on
// expand, re-reads of rows, and the remembered column template.
#include "dbexplorer/DBETestSupport.h"
#include "mainwindow/gui/ListTestSupport.h"

#include "database/core/JobProgress.h"
#include "dbexplorer/core/DBEDataset.h"
#include "dbexplorer/core/DBEStatements.h"
#include "dbexplorer/gui/CLVDBEContainer.h"

#include <QItemSelectionModel>

#include <tuple>
#include <utility>
#include <vector>

using namespace listtest;

namespace {

// Puts a TCLVDBEContainer on the base fixture's tree and records what a fill reports: ranges,
// steps and the number of cancel questions. The records add up over several fills, so a test that
// checks a later fill resets the ones it looks at.
class CLVDBEContainerTest : public ListTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the view and the tree used below are its members.
        ListTest::SetUp();
        m_lib = std::make_unique<dbetest::Library>();
        m_volume = m_lib->volume(m_lib->library(QStringLiteral("Lib")), QStringLiteral("Vol"));
        m_tree->setObjectName(QStringLiteral("DBEListView"));
        m_list = new TCLVDBEContainer(
            m_view.get(), m_tree, copyBuiltIn(QStringLiteral("dbetemplate.xml"), QStringLiteral("dbe.xml")),
            false, true, false);
        m_list->SetProgressRange([this](int maximum, int step, const QString &format) {
            m_ranges.emplace_back(maximum, step, format);
        });
        m_list->SetProgressStep(
            [this](int position, const QString &text) { m_steps.emplace_back(position, text); });
        // Counts the question before comparing, so m_cancelAt = 1 cancels at the first one. The
        // default of -1 is never reached, and the fill runs to its end.
        m_list->SetCancelQuery([this] { return ++m_cancelQuestions == m_cancelAt; });
    }

    void TearDown() override
    {
        m_lib.reset();
        ListTest::TearDown();
    }

    TCLVContainer *container() const override { return m_list; }

    // Returns the id of the new record, which retitle, remove and subtrack take. An empty path
    // stores a file without a folder.
    qint64 file(const QString &name, const QVariantMap &columns = {},
                const QString &path = QStringLiteral("/m"))
    {
        return m_lib->file(m_volume, path, name, columns);
    }
    // Ordering by id makes the rows follow the order of the file() calls. The tests rely on this
    // when they address rows by number.
    TDBEDataset dataset(const TSqlCondition &condition = {})
    {
        return TDBEDataset(m_lib->db(),
                           DBEStatements::StandardRecords().And(condition).OrderBy("tblDetail.id"));
    }
    bool fill(const TSqlCondition &condition = {}) { return m_list->FillFromDataset(dataset(condition)); }
    // The row must exist, as the pointer is not checked. The reference is good only until the row
    // is removed or the list is filled again.
    TListItemData &data(int row, const QModelIndex &parent = QModelIndex())
    {
        return *model()->ItemData(model()->index(row, 0, parent));
    }
    // Clears first, so exactly the given top-level rows are selected, each over all its columns.
    void select(std::initializer_list<int> rows)
    {
        m_tree->selectionModel()->clearSelection();
        for (const int row : rows)
            m_tree->selectionModel()->select(model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Changes the database behind the list's back, so the row shows the old title until it is read
    // again. A failed ASSERT leaves only this helper, not the calling test.
    void retitle(qint64 id, const QString &title)
    {
        ASSERT_TRUE(
            m_lib->db().Exec(QStringLiteral("UPDATE tblDetail SET title = ? WHERE id = ?"), {title, id}));
    }
    void remove(qint64 id)
    {
        ASSERT_TRUE(m_lib->db().Exec(QStringLiteral("DELETE FROM tblDetail WHERE id = ?"), {id}));
    }

    std::unique_ptr<dbetest::Library> m_lib;
    int m_volume = 0;
    TCLVDBEContainer *m_list = nullptr;
    std::vector<std::tuple<int, int, QString>> m_ranges;
    std::vector<std::pair<int, QString>> m_steps;
    int m_cancelQuestions = 0;
    int m_cancelAt = -1;
};

TEST_F(CLVDBEContainerTest, AnEmptyResultReportsItsRangeOnly)
{
    ASSERT_TRUE(fill());
    ASSERT_EQ(m_ranges.size(), 1u);
    // The range is reported even for no records, with a maximum of 0, and no step follows it.
    EXPECT_EQ(m_ranges[0], std::make_tuple(0, 32, QStringLiteral("Item %d of %d")));
    EXPECT_TRUE(m_steps.empty());
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_FALSE(m_list->IsLoading());
}

TEST_F(CLVDBEContainerTest, ProgressEverySixtyFourRowsAndCancel)
{
    // One transaction spares a commit for each of the 130 inserts.
    ASSERT_TRUE(m_lib->db().BeginTrans());
    for (int i = 1; i <= 130; ++i)
        file(QStringLiteral("%1.mp3").arg(i));
    ASSERT_TRUE(m_lib->db().CommitTrans());

    ASSERT_TRUE(fill());
    EXPECT_EQ(m_ranges.size(), 1u);
    EXPECT_EQ(std::get<0>(m_ranges[0]), 130);
    // The first record is reported, then 63 and 127, each one short of a multiple of 64. The next
    // would be 191, which 130 records do not reach.
    const std::vector<std::pair<int, QString>> expected = {
        {1, QStringLiteral("1.mp3")}, {63, QStringLiteral("63.mp3")}, {127, QStringLiteral("127.mp3")}};
    EXPECT_EQ(m_steps, expected);
    // The cancel question is asked for each record, not only for those that report a step.
    EXPECT_EQ(m_cancelQuestions, 130);
    EXPECT_EQ(model()->rowCount(), 130);

    // Cancel when asked after the second step: the list is empty.
    m_steps.clear();
    m_cancelQuestions = 0;
    // Question 63 belongs to record 63, whose step has been reported by then, so steps 1 and 63
    // are recorded. The rows read before the cancel are dropped as well.
    m_cancelAt = 63;
    EXPECT_FALSE(fill());
    EXPECT_EQ(m_steps.size(), 2u);
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_FALSE(m_list->IsLoading());

    // A reload reports nothing and cannot be cancelled.
    m_ranges.clear();
    m_steps.clear();
    // This would cancel at the very first question, so the full 130 rows show that ReloadAll does
    // not ask.
    m_cancelAt = 1;
    m_cancelQuestions = 0;
    EXPECT_TRUE(m_list->ReloadAll(dataset()));
    EXPECT_EQ(model()->rowCount(), 130);
    EXPECT_TRUE(m_ranges.empty() && m_steps.empty());
    EXPECT_EQ(m_cancelQuestions, 0);
}

TEST_F(CLVDBEContainerTest, TheSharedProgressWindowServesAsCallbacks)
{
    struct Window : IJobProgress {
        void SetProgressRange(int total, int step, const QString &format) override
        {
            Calls << QStringLiteral("range %1 %2 %3").arg(total).arg(step).arg(format);
        }
        void SetProgress(int index, const QString &text) override
        {
            Calls << QStringLiteral("at %1 %2").arg(index).arg(text);
        }
        // Says yes to the second question. With three files the fill stops at record 2, after a
        // single step for record 1, and leaves the list empty.
        bool IsProgressCancelled() override { return ++Questions == 2; }
        QStringList Calls;
        int Questions = 0;
    } window;
    for (int i = 1; i <= 3; ++i)
        file(QStringLiteral("%1.mp3").arg(i));
    m_list->ConnectProgress(window);
    EXPECT_FALSE(fill());
    EXPECT_EQ(window.Calls, (QStringList{"range 3 32 Item %d of %d", "at 1 1.mp3"}));
    EXPECT_EQ(model()->rowCount(), 0);
}

TEST_F(CLVDBEContainerTest, RowsShowTheirRecords)
{
    file(QStringLiteral("a.mp3"), {{QStringLiteral("track"), QStringLiteral("3/12")}});
    file(QStringLiteral("b.mp3"), {{QStringLiteral("track"), QStringLiteral("3")}});
    file(QStringLiteral("c.mp3"), {{QStringLiteral("track"), QStringLiteral("/5")}});
    file(QStringLiteral("d.mp3"), {{QStringLiteral("track"), QString()}});
    file(QString(), {{QStringLiteral("itemtype"), 8}}, QString());
    file(QStringLiteral("e.mp3"), {{QStringLiteral("itemtype"), 0}}, QString());
    // The size is 3221225472 bytes, more than the 2147483647 a signed 32-bit number can hold. The
    // value is widened before the shift, and it has to stay 64 bits wide all the way to the row.
    file(QStringLiteral("big.mp3"), {{QStringLiteral("filesize"), qint64(3) << 30}});
    ASSERT_TRUE(fill());
    ASSERT_EQ(model()->rowCount(), 7);

    // A missing part of the track text becomes 0: "3" gives 3 and 0, "/5" gives 0 and 5, and an
    // empty text gives 0 and 0.
    const std::pair<int, int> tracks[] = {{3, 12}, {3, 0}, {0, 5}, {0, 0}};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(data(row).TrackNumber, tracks[row].first) << row;
        EXPECT_EQ(data(row).TrackTotal, tracks[row].second) << row;
    }
    EXPECT_EQ(cell(0, "cn_track").data().toString(), QStringLiteral("03/12"));
    // Two zeros show as an empty cell, while the 3 of "3/12" is padded to two digits.
    EXPECT_EQ(cell(3, "cn_track").data().toString(), QString());
    EXPECT_TRUE(data(4).FileExists);  // a stream entry without a folder
    EXPECT_FALSE(data(5).FileExists); // a file without a folder
    EXPECT_EQ(data(6).FileSize, qint64(3) << 30);
    EXPECT_TRUE(cell(6, "cn_size").data().toString().startsWith(QStringLiteral("3"))) // 3072 Mb, not 0
        << cell(6, "cn_size").data().toString().toStdString();
    EXPECT_EQ(cell(0, "cn_library").data().toString(), QStringLiteral("Lib"));
    EXPECT_EQ(cell(0, "cn_volume").data().toString(), QStringLiteral("Vol"));
}

TEST_F(CLVDBEContainerTest, AFillKeepsTheSortOfTheList)
{
    // Stored out of alphabetical order, so the unsorted list and the sorted one can be told apart.
    for (const char *name : {"b.mp3", "a.mp3", "c.mp3"})
        file(QString::fromUtf8(name));
    show();
    ASSERT_TRUE(fill());
    EXPECT_EQ(texts("cn_filename"), (QStringList{"b.mp3", "a.mp3", "c.mp3"}));
    clickHeader("cn_filename");
    EXPECT_EQ(texts("cn_filename"), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
    clickHeader("cn_filename");
    // The new file has the highest id and would come last in the order of the statement. It comes
    // first because the fill applies the descending sort from the second click again.
    file(QStringLiteral("d.mp3"));
    ASSERT_TRUE(fill());
    EXPECT_EQ(texts("cn_filename"), (QStringList{"d.mp3", "c.mp3", "b.mp3", "a.mp3"}));
}

TEST_F(CLVDBEContainerTest, SubtracksLoadWhenTheRowIsOpened)
{
    const qint64 mix = file(QStringLiteral("mix.mp3"), {{QStringLiteral("album"), QStringLiteral("Mixes")}});
    m_lib->subtrack(mix, QStringLiteral("One"), QStringLiteral("1/2"));
    m_lib->subtrack(mix, QStringLiteral("Two"), QStringLiteral("2/2"));
    file(QStringLiteral("plain.mp3"));
    // A row marked as a mix whose subtracks are gone.
    file(QStringLiteral("empty.mp3"), {{QStringLiteral("mixmaster"), 1}});
    show();
    ASSERT_TRUE(fill());
    ASSERT_EQ(model()->rowCount(), 3);
    const QModelIndex mixRow = model()->index(0, 0);
    // The row claims children before any are read, which lets the tree offer to open it. The
    // children themselves come with the expand.
    EXPECT_TRUE(model()->hasChildren(mixRow));
    EXPECT_FALSE(model()->hasChildren(model()->index(1, 0)));
    // The mixmaster mark alone is enough for this, even though no subtrack exists.
    EXPECT_TRUE(model()->hasChildren(model()->index(2, 0)));

    m_tree->expand(mixRow);
    ASSERT_EQ(model()->rowCount(mixRow), 2);
    EXPECT_EQ(texts("cn_title").first(), QString());
    EXPECT_EQ(cell(0, "cn_title", mixRow).data().toString(), QStringLiteral("One"));
    EXPECT_EQ(cell(1, "cn_title", mixRow).data().toString(), QStringLiteral("Two"));
    for (int row = 0; row < 2; ++row) {
        const QModelIndex sub = model()->index(row, 0, mixRow);
        EXPECT_FALSE(model()->hasChildren(sub));
        EXPECT_TRUE(model()->ItemData(sub)->IsSubtrack);
        // The subtracks were stored with a title and a track only, so the album comes from the mix
        // they belong to.
        EXPECT_EQ(model()->ItemData(sub)->Album, QStringLiteral("Mixes"));
    }
    // Opened again, nothing is read twice.
    m_tree->collapse(mixRow);
    m_tree->expand(mixRow);
    EXPECT_EQ(model()->rowCount(mixRow), 2);

    const QModelIndex emptyRow = model()->index(2, 0);
    m_tree->expand(emptyRow);
    // Opening a mix without subtracks simply yields no rows.
    EXPECT_EQ(model()->rowCount(emptyRow), 0);
}

TEST_F(CLVDBEContainerTest, SubtrackResultsFollowTheRows)
{
    const qint64 mix = file(QStringLiteral("mix.mp3"));
    m_lib->subtrack(mix, QStringLiteral("Found"));
    m_lib->subtrack(mix, QStringLiteral("Other"));
    ASSERT_TRUE(fill());
    // Drops the range of the fill, so the entry read below is the one from the append.
    m_ranges.clear();
    // The condition asks for "found" in lower case and still matches the title "Found", so this
    // comparison ignores case.
    const TDBEDataset found(m_lib->db(), DBEStatements::SubtrackSearch().And(
                                             TSqlCondition("tblMix.title = ?", {QStringLiteral("found")})));
    ASSERT_TRUE(m_list->AppendSubtrackResults(found));
    EXPECT_EQ(std::get<0>(m_ranges.at(0)), 1);
    // The result is added as a top-level row after the mix, not below it. It has its own title but
    // the file name of the mix, and it cannot be opened.
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(data(1).Title, QStringLiteral("Found"));
    EXPECT_EQ(data(1).FileName, QStringLiteral("mix.mp3"));
    EXPECT_TRUE(data(1).IsSubtrack);
    EXPECT_FALSE(model()->hasChildren(model()->index(1, 0)));

    m_cancelQuestions = 0;
    m_cancelAt = 1;
    // Cancelling at the first question empties the whole list, so the rows that were there before
    // the append go too.
    EXPECT_FALSE(m_list->AppendSubtrackResults(found));
    EXPECT_EQ(model()->rowCount(), 0);
}

TEST_F(CLVDBEContainerTest, ReReadsFollowTheLibrary)
{
    const qint64 a = file(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("A")}});
    const qint64 b = file(QStringLiteral("b.mp3"), {{QStringLiteral("title"), QStringLiteral("B")}});
    const qint64 c = file(QStringLiteral("c.mp3"), {{QStringLiteral("title"), QStringLiteral("C")}});
    const qint64 d = file(QStringLiteral("d.mp3"), {{QStringLiteral("title"), QStringLiteral("D")}});
    // The list shows the files whose title starts with a capital letter.
    const TSqlCondition capitals("tblDetail.title GLOB ?", {QStringLiteral("[A-Z]*")});
    ASSERT_TRUE(fill(capitals));
    const TDBEDataset list = dataset(capitals);

    // By id: not listed, changed, gone.
    EXPECT_FALSE(m_list->RequeryRecordById(list, 999));
    // An id that is not listed returns false and leaves the rows alone.
    EXPECT_EQ(model()->rowCount(), 4);
    retitle(a, QStringLiteral("A2"));
    EXPECT_FALSE(m_list->RequeryRecordById(list, qint32(a)));
    EXPECT_EQ(data(0).Title, QStringLiteral("A2"));
    remove(a);
    // The result tells the caller whether a new fill is needed: false for the changed record that
    // was updated in place, true for this one, which is gone.
    EXPECT_TRUE(m_list->RequeryRecordById(list, qint32(a)));
    EXPECT_EQ(model()->rowCount(), 4); // the caller fills the list again

    // The selected rows: one changed, one that no longer matches, one gone.
    retitle(b, QStringLiteral("B2"));
    retitle(c, QStringLiteral("lower case"));
    remove(d);
    // The row of the deleted file a is still at 0, so these are b, c and d.
    select({1, 2, 3});
    EXPECT_TRUE(m_list->RequeryItems(list));
    // The two rows without a match are removed here, unlike in the re-read by id. A2 stays
    // although its record is gone, because it was not selected.
    EXPECT_EQ(texts("cn_title"), (QStringList{"A2", "B2"}));

    select({1});
    retitle(b, QStringLiteral("B3"));
    EXPECT_FALSE(m_list->RequeryFirstSelected(list));
    EXPECT_EQ(data(1).Title, QStringLiteral("B3"));
    remove(b);
    EXPECT_TRUE(m_list->RequeryFirstSelected(list));
    // The single re-read removes its row too, which takes the list from two rows to one.
    EXPECT_EQ(model()->rowCount(), 1);

    // Without a statement nothing is read.
    select({0});
    // The remaining row is A2, whose record was deleted earlier. Any reading would have found it
    // missing, so its staying shows that none took place.
    EXPECT_FALSE(m_list->RequeryItems(TDBEDataset(m_lib->db())));
    EXPECT_EQ(model()->rowCount(), 1);
}

TEST_F(CLVDBEContainerTest, AReReadRowGetsItsSubtracksAnew)
{
    const qint64 mix = file(QStringLiteral("mix.mp3"));
    m_lib->subtrack(mix, QStringLiteral("One"));
    show();
    ASSERT_TRUE(fill());
    const QModelIndex row = model()->index(0, 0);
    m_tree->expand(row);
    ASSERT_EQ(model()->rowCount(row), 1);
    m_lib->subtrack(mix, QStringLiteral("Two"));
    EXPECT_FALSE(m_list->RequeryRecordById(dataset(), qint32(mix)));
    // Two rows mean that the re-read replaced the loaded subtracks: keeping them would give 1, and
    // adding to them would give 3.
    EXPECT_EQ(model()->rowCount(row), 2);
}

TEST_F(CLVDBEContainerTest, PathsOfSelectedRows)
{
    const QString folder = m_home->path();
    ASSERT_TRUE(zvtest::writeAll(m_home->file(QStringLiteral("a.mp3")), "x"));
    // Only a.mp3 and moved.mp3 exist on disk, and b.mp3 does not. Both records start with the
    // folder /m, so a.mp3 is not found until its path is changed.
    ASSERT_TRUE(zvtest::writeAll(m_home->file(QStringLiteral("moved.mp3")), "x"));
    file(QStringLiteral("a.mp3"));
    file(QStringLiteral("b.mp3"));
    ASSERT_TRUE(fill());
    EXPECT_FALSE(data(0).FileExists);
    select({0, 1});
    // Sets the folder of both rows and looks for the files again, so the flag of a.mp3 turns true
    // while that of b.mp3 stays false.
    m_list->SetSelectedPaths(folder);
    EXPECT_EQ(data(1).Path, folder);
    EXPECT_TRUE(data(0).FileExists);
    EXPECT_FALSE(data(1).FileExists);

    select({1});
    // Takes a full path and replaces the file name of the row with it. The existence check runs
    // again and now succeeds.
    m_list->SetFirstSelectedFileName(m_home->file(QStringLiteral("moved.mp3")));
    EXPECT_EQ(data(1).FullName(), m_home->file(QStringLiteral("moved.mp3")));
    EXPECT_TRUE(data(1).FileExists);
    m_list->Clear();
    EXPECT_EQ(model()->rowCount(), 0);
}

TEST_F(CLVDBEContainerTest, ColumnFileIsRememberedOnlyWhereTheViewKeepsItsSettings)
{
    const QString columns = copyBuiltIn(QStringLiteral("dbetemplate.xml"), QStringLiteral("other.xml"));
    const QString key = QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\DBE");
    RegistryKey registry(RegistryHive::CurrentUser);
    // Starts without the key, whatever an earlier run left behind.
    registry.deleteKey(key);
    m_list->CreateColumnsFromFile(columns);
    // Loading the columns must not create the key. Its presence decides whether the file is
    // remembered.
    EXPECT_FALSE(registry.keyExists(key));

    ASSERT_TRUE(registry.createKey(key));
    // The same call as before. Only the key created in between makes it store the path.
    m_list->CreateColumnsFromFile(columns);
    ASSERT_TRUE(registry.openKey(key, false));
    EXPECT_EQ(registry.readString(QStringLiteral("Column File")), columns);
}

} // namespace
