/*
 * Exercises the music file list on real files in a temporary directory: scanning folders, reading
 * tags into rows and keeping the rows in step with files that change or vanish. Loading has two
 * stages: LoadFolder collects paths into FileList, then FillTree makes a row for each path and
 * reads it. Callbacks installed in the fixture record progress and can cancel either stage. Tests
 * that click headers or depend on painting show the view first. The last test covers the registry
 * value that remembers the column file.
 */
#include "ListTestSupport.h"

#include "mainwindow/ExplorerTestFiles.h"
#include "mainwindow/gui/CLVMP3Container.h"

#include <QItemSelectionModel>
#include <QLocale>
#include <QTemporaryDir>

#include <tuple>
#include <utility>
#include <vector>

using namespace explorertest;
using namespace listtest;

namespace {

// Assigning an empty record clears the counts and also switches cancelling off again.
struct ProgressRecord {
    std::vector<std::tuple<int, int, QString>> Starts;
    std::vector<std::pair<int, QString>> Steps;
    int CancelQuestions = 0;
    // Questions count from 1, so -1 never matches and nothing is cancelled.
    int CancelAt = -1; // the question that answers true
};

class CLVMP3ContainerTest : public ListTest {
protected:
    void SetUp() override
    {
        // The container below is built on m_view and m_tree from the base fixture, so the base
        // set-up comes first.
        ListTest::SetUp();
        ASSERT_TRUE(m_music.isValid());
        m_explorer =
            new TCLVMP3Container(m_view.get(), m_tree,
                                 writeTemplate(QStringLiteral("explorer.xml"), {{"cn_title", 150},
                                                                                {"cn_artist", 120},
                                                                                {"cn_tags", 50},
                                                                                {"cn_mixedcd", 50},
                                                                                {"cn_bitrate", 50},
                                                                                {"cn_cd", 50},
                                                                                {"cn_bpm", 50},
                                                                                {"cn_releasetype", 120}}),
                                 false, true, false);
        m_explorer->SetProgressStart([this](int total, int step, const QString &format) {
            m_progress.Starts.emplace_back(total, step, format);
        });
        m_explorer->SetProgressStep(
            [this](int position, const QString &text) { m_progress.Steps.emplace_back(position, text); });
        // The count goes up before the comparison, so CancelAt = 1 cancels at the first question.
        // Only that one question answers true; a later one would answer false again.
        m_explorer->SetCancelQuery([this] { return ++m_progress.CancelQuestions == m_progress.CancelAt; });
    }

    TCLVContainer *container() const override { return m_explorer; }

    // The trailing slash is part of the expected form: tests compare this text with FolderList and
    // put a file name straight behind it.
    QString folder() const { return m_music.path() + QLatin1Char('/'); }
    // Returns the path of the written file, which tests use to find the file in FileList,
    // overwrite it or delete it.
    QString song(const QString &relative, const QByteArray &title, const QByteArray &artist = "Artist")
    {
        return put(m_music.path(), relative, mp3File(title, artist));
    }
    // Scan and fill as the folder tree does.
    void load(bool recursive = false)
    {
        // Set on each load, so a recursive load does not carry over into the next one. LoadFolder
        // returning true means the scan was cancelled; the partial file list is then dropped
        // instead of being filled into rows.
        m_explorer->SetRecursive(recursive);
        if (m_explorer->LoadFolder(folder()))
            m_explorer->ClearFiles();
        else
            m_explorer->FillTree();
    }
    // Replaces the selection, so exactly this row is the target of the commands that work on
    // selected rows.
    void selectRow(int row)
    {
        m_tree->selectionModel()->select(model()->index(row, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Gives -1 when no row has the title, which is why some callers assert the result before using
    // it as a row.
    int rowOfTitle(const QString &title) const { return int(texts("cn_title").indexOf(title)); }
    // The column's texts as the view lays the rows out, top to bottom.
    QStringList shownTexts(const char *id) const
    {
        // Starts two pixels inside the column and one below the top edge, then steps down until no
        // row is left. It needs a view that has been shown, and it catches a view that paints
        // another order than the model holds, which texts() alone would miss.
        QStringList out;
        const int x = m_tree->header()->sectionViewportPosition(column(id)) + 2;
        for (QModelIndex at = m_tree->indexAt(QPoint(x, 1)); at.isValid(); at = m_tree->indexBelow(at))
            out << at.data().toString();
        return out;
    }

    QTemporaryDir m_music;
    TCLVMP3Container *m_explorer = nullptr;
    ProgressRecord m_progress;
};

TEST_F(CLVMP3ContainerTest, ClickingTheTitleHeaderShowsTheReadTitlesInOrder)
{
    // File names, titles and artists are chosen so that file order gives Charlie, Alpha, Bravo,
    // while titles and artists sort alike. One click on the title can then prove that whole rows
    // moved, not just the title cells.
    song(QStringLiteral("1.mp3"), "Charlie", "Carol");
    song(QStringLiteral("2.mp3"), "Alpha", "Alice");
    song(QStringLiteral("3.mp3"), "Bravo", "Bob");
    show();
    load();
    ASSERT_FALSE(m_explorer->IsLoading());
    ASSERT_EQ(model()->rowCount(), 3);

    clickHeader("cn_title");
    EXPECT_EQ(shownTexts("cn_title"),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")}));
    EXPECT_EQ(shownTexts("cn_artist"),
              (QStringList{QStringLiteral("Alice"), QStringLiteral("Bob"), QStringLiteral("Carol")}));
    EXPECT_EQ(texts("cn_tags"),
              (QStringList{QStringLiteral("21"), QStringLiteral("21"), QStringLiteral("21")}));
}

TEST_F(CLVMP3ContainerTest, ProgressIsReportedEvery32RowsFromTheFirst)
{
    for (int i = 0; i < 100; ++i)
        song(QStringLiteral("s%1.mp3").arg(i, 3, 10, QLatin1Char('0')), "T" + QByteArray::number(i));
    load();
    ASSERT_EQ(model()->rowCount(), 100);

    ASSERT_EQ(m_progress.Starts.size(), 1u);
    // The start call carries the total, the step width and the format with its placeholders still
    // unfilled.
    EXPECT_EQ(m_progress.Starts[0], std::make_tuple(100, 32, QStringLiteral("File %d of %d")));
    std::vector<int> positions;
    for (const auto &[position, text] : m_progress.Steps)
        positions.push_back(position);
    // -1 comes with the scanning text before any row is read. The first row reports 1, then follow
    // 31, 63 and 95; the next would be 127, beyond the 100 rows.
    EXPECT_EQ(positions, (std::vector<int>{-1, 1, 31, 63, 95}));
    EXPECT_EQ(m_progress.Steps[0].second, QStringLiteral("Scanning directories"));
    // The text names the file of the row just read.
    EXPECT_TRUE(m_progress.Steps[1].second.endsWith(QStringLiteral(".mp3")));
    EXPECT_EQ(m_progress.CancelQuestions, 100); // once per row; a single folder is not asked
    EXPECT_EQ(m_explorer->RowsRead(), 100);

    // Rows carry their running numbers.
    std::vector<int> ids;
    for (int r = 0; r < 100; ++r)
        ids.push_back(m_explorer->GetItemId(model()->index(r, 0)));
    // No header was clicked, so row order is still the order of filling and the ids must run from
    // 0 to 99.
    std::vector<int> expected(100);
    for (int i = 0; i < 100; ++i)
        expected[std::size_t(i)] = i;
    EXPECT_EQ(ids, expected);
}

TEST_F(CLVMP3ContainerTest, CancellingTheScanLeavesAnEmptyList)
{
    song(QStringLiteral("top.mp3"), "Top");
    for (int i = 0; i < 3; ++i)
        song(QStringLiteral("sub%1/s.mp3").arg(i), "Sub");
    load(true);
    ASSERT_EQ(model()->rowCount(), 4);

    // The first load has already asked questions; without this reset the count would be past 2 and
    // the cancel would never come.
    m_progress = {};
    m_progress.CancelAt = 2;
    m_explorer->SetRecursive(true);
    // Called directly, since load() would call ClearFiles right after the cancel and hide the
    // paths found so far.
    EXPECT_TRUE(m_explorer->LoadFolder(folder()));
    EXPECT_TRUE(m_explorer->IsCancelled());
    EXPECT_FALSE(m_explorer->IsLoading());
    EXPECT_EQ(model()->rowCount(), 0);              // the scan empties the list first
    EXPECT_FALSE(m_explorer->FileList().isEmpty()); // what was found before the cancel
    m_explorer->ClearFiles();
    EXPECT_TRUE(m_explorer->FileList().isEmpty());
    EXPECT_EQ(model()->rowCount(), 0);

    // The same through the recursive command, whatever the flag.
    m_explorer->SetRecursive(false);
    m_progress = {};
    // With the flag off LoadFolder asks nothing for a single folder, so a cancel at the first
    // question shows that this command does walk the folders recursively.
    m_progress.CancelAt = 1;
    EXPECT_TRUE(m_explorer->ScanFolderRecursive(folder()));
    EXPECT_FALSE(m_explorer->IsLoading());
}

TEST_F(CLVMP3ContainerTest, CancellingTheFillClearsListAndFilesAtOnce)
{
    for (int i = 0; i < 10; ++i)
        song(QStringLiteral("s%1.mp3").arg(i), "T" + QByteArray::number(i));
    // The scan of a single folder asks nothing, so the fourth question falls on the fourth of ten
    // rows. LoadFolder returns false here and load() goes on to FillTree, which means the clearing
    // checked below is FillTree's own work and not that of ClearFiles in load().
    m_progress.CancelAt = 4;
    load();
    EXPECT_EQ(m_progress.CancelQuestions, 4);
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_TRUE(m_explorer->FileList().isEmpty());
    EXPECT_FALSE(m_explorer->IsLoading());
}

// The tempo as other programs write it ("142", "128.5") and as this one does
// ("09800") shows as beats per minute, not as the five stored digits, and sorts
// by its value.
TEST_F(CLVMP3ContainerTest, TheTempoShowsAsBeatsPerMinute)
{
    // Five stored digits count hundredths: "09800" is 98.00 and shows as 98. A fraction is shown
    // with the decimal point of the locale, and zero shows as an empty cell.
    const struct {
        QByteArray frame;
        QString shown;
    } cases[] = {
        {"142", "142"}, {"128.5", "128" + QLocale().decimalPoint() + "5"}, {"09800", "98"}, {"0", ""}};
    for (const auto &c : cases) {
        Mp3Tags tags;
        // The frame text is part of the title, so each row can be found again whatever order the
        // scan delivers.
        tags.Title = "tempo " + c.frame;
        tags.ExtraFrames = mp3fixture::textFrame23("TBPM", c.frame);
        put(m_music.path(), QString::fromLatin1(tags.Title) + QStringLiteral(".mp3"), mp3File(tags));
    }
    show();
    load();
    ASSERT_EQ(model()->rowCount(), 4);
    for (const auto &c : cases) {
        const int row = rowOfTitle(QString::fromLatin1("tempo " + c.frame));
        ASSERT_GE(row, 0) << c.frame.constData();
        EXPECT_EQ(cell(row, "cn_bpm").data().toString(), c.shown) << c.frame.constData();
    }
    clickHeader("cn_bpm");
    // By value the empty cell counts as 0 and comes first, then 98, 128.5 and 142. Sorted as text,
    // 98 would come last.
    EXPECT_EQ(shownTexts("cn_bpm"),
              (QStringList{QString(), QStringLiteral("98"), cases[1].shown, QStringLiteral("142")}));
}

TEST_F(CLVMP3ContainerTest, AMixedFileGetsOneChildRowPerSubtrack)
{
    Mp3Tags tags;
    tags.Title = "The Mix";
    tags.Artist = "DJ";
    tags.MixTag = mixTag(3);
    put(m_music.path(), QStringLiteral("mix.mp3"), mp3File(tags));
    load();
    ASSERT_EQ(model()->rowCount(), 1);
    const QModelIndex file = model()->index(0, 0);
    ASSERT_EQ(model()->rowCount(file), 3);
    // The file's own row says No; only its children are marked as parts of a mix.
    EXPECT_EQ(cell(0, "cn_mixedcd").data().toString(), QStringLiteral("No"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cell(i, "cn_mixedcd", file).data().toString(), QStringLiteral("Yes"));
        EXPECT_EQ(cell(i, "cn_bitrate", file).data().toString(), QStringLiteral("128"));
        EXPECT_EQ(cell(i, "cn_title", file).data().toString(), QStringLiteral("Part %1").arg(i + 1));
        // Position and total are both padded to two digits: 01/03, 02/03, 03/03.
        EXPECT_EQ(cell(i, "cn_cd", file).data().toString(),
                  QStringLiteral("%1/03").arg(i + 1, 2, 10, QLatin1Char('0')));
        const TListItemData *child = m_explorer->GetItemData(model()->index(i, 0, file));
        EXPECT_TRUE(child->IsMixRow());
        // A child has no path of its own, so nothing can be opened for it; the file belongs to the
        // parent row.
        EXPECT_TRUE(child->FullName().isEmpty());
    }
    // Children are never read as files: a refresh of one changes nothing.
    m_tree->selectionModel()->select(model()->index(1, 0, file),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The qualified name calls the base class version directly, without virtual dispatch.
    m_explorer->TCLVContainer::RefreshSelected();
    EXPECT_EQ(cell(1, "cn_title", file).data().toString(), QStringLiteral("Part 2"));
}

TEST_F(CLVMP3ContainerTest, ReleaseTypeLivePerformanceIsKeptAndDamagedValuesShowNone)
{
    // std::pair turns the literals into const char pointers, so the three entries share one type
    // although the names differ in length. The values 7 and 5 come back unchanged, while 9 is read
    // as 0.
    for (const auto &[name, type] :
         {std::pair{"live.mp3", "7"}, std::pair{"sampler.mp3", "5"}, std::pair{"damaged.mp3", "9"}}) {
        Mp3Tags tags;
        tags.Title = name;
        tags.Artist = "A";
        tags.ReleaseType = type;
        put(m_music.path(), QString::fromLatin1(name), mp3File(tags));
    }
    load();
    // Looks the row up by title, which was set to the file name, so the scan order does not
    // matter.
    auto typeOf = [&](const char *title) {
        return m_explorer->GetItemData(model()->index(rowOfTitle(QString::fromLatin1(title)), 0))
            ->ReleaseType;
    };
    EXPECT_EQ(typeOf("live.mp3"), 7);
    EXPECT_EQ(m_explorer->ReleaseTypeNames().value(typeOf("live.mp3")), QStringLiteral("Live Performance"));
    EXPECT_EQ(typeOf("sampler.mp3"), 5);
    EXPECT_EQ(typeOf("damaged.mp3"), 0);
}

TEST_F(CLVMP3ContainerTest, AnMpegFileWithADamagedTagShowsBroken)
{
    song(QStringLiteral("good.mp3"), "Good");
    // The tag header announces 100000 bytes, but just three MPEG frames follow. The explicit
    // length 6 keeps the two zero bytes at the end of the literal, where a conversion without it
    // would stop at the first zero.
    put(m_music.path(), QStringLiteral("bad.mp3"),
        QByteArray("ID3\x03\x00\x00", 6) + mp3fixture::syncSafe(100000) + mp3fixture::mpegFrames(3));
    load();
    ASSERT_EQ(model()->rowCount(), 2);
    // The order of the two rows is not assumed: the bad one is found by its file name, and 1 - bad
    // is then the other.
    const int bad =
        m_explorer->GetItemData(model()->index(0, 0))->FileName == QStringLiteral("bad.mp3") ? 0 : 1;
    EXPECT_EQ(cell(bad, "cn_tags").data().toString(), QStringLiteral("Broken"));
    EXPECT_EQ(cell(1 - bad, "cn_tags").data().toString(), QStringLiteral("21"));
}

TEST_F(CLVMP3ContainerTest, AFileGoneBeforeItsRowIsReadLeavesTheRowEmpty)
{
    const QString a = song(QStringLiteral("a.mp3"), "A");
    song(QStringLiteral("b.mp3"), "B");
    // The two stages are called separately because the file has to vanish between them, after its
    // path was collected and before its row is read.
    ASSERT_FALSE(m_explorer->LoadFolder(folder()));
    ASSERT_TRUE(QFile::remove(a));
    m_explorer->FillTree();
    ASSERT_EQ(model()->rowCount(), 2);
    // The path stays in FileList, and with nothing sorted its position there is also its row.
    const int gone = int(m_explorer->FileList().indexOf(a));
    EXPECT_TRUE(m_explorer->GetItemData(model()->index(gone, 0))->FileName.isEmpty());
    EXPECT_EQ(cell(1 - gone, "cn_title").data().toString(), QStringLiteral("B"));
}

TEST_F(CLVMP3ContainerTest, AddingFilesOnePerNameAndAnEmptyFileKeepsAnEmptyRow)
{
    const QString a = song(QStringLiteral("a.mp3"), "A");
    const QString empty = put(m_music.path(), QStringLiteral("empty.mp3"), QByteArray());
    const QString b = song(QStringLiteral("b.mp3"), "B");

    // The second call finds the path already listed and adds nothing, while AddFile below appends
    // a row even for a file with no content.
    m_explorer->AddFileIfNew(a);
    m_explorer->AddFileIfNew(a);
    EXPECT_EQ(model()->rowCount(), 1);
    m_explorer->AddFile(empty);
    m_explorer->AddFile(b);
    ASSERT_EQ(model()->rowCount(), 3);
    EXPECT_EQ(texts("cn_title"), (QStringList{QStringLiteral("A"), QString(), QStringLiteral("B")}));
    EXPECT_TRUE(m_explorer->GetItemData(model()->index(1, 0))->FileName.isEmpty());
    EXPECT_NE(m_explorer->GetItemId(model()->index(0, 0)), m_explorer->GetItemId(model()->index(2, 0)));
    // The empty file keeps its place here as well, so list and rows still match one to one.
    EXPECT_EQ(m_explorer->FileList(), (QStringList{a, empty, b}));
}

TEST_F(CLVMP3ContainerTest, RemovingMissingFilesDropsTheirRows)
{
    song(QStringLiteral("a.mp3"), "A");
    const QString b = song(QStringLiteral("b.mp3"), "B");
    song(QStringLiteral("c.mp3"), "C");
    load();
    ASSERT_EQ(model()->rowCount(), 3);
    ASSERT_TRUE(QFile::remove(b));
    m_explorer->RemoveMissingFiles();
    // Sorted before comparing, because the order in which the scan found the files is not part of
    // this test.
    QStringList titles = texts("cn_title");
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
}

TEST_F(CLVMP3ContainerTest, RefreshingReadsTheTitleAndSubtracksAgain)
{
    Mp3Tags tags;
    tags.Title = "Old";
    tags.Artist = "DJ";
    tags.MixTag = mixTag(3);
    const QString path = put(m_music.path(), QStringLiteral("mix.mp3"), mp3File(tags));
    song(QStringLiteral("other.mp3"), "Other");
    load();
    const int row = rowOfTitle(QStringLiteral("Old"));
    ASSERT_GE(row, 0);
    // Kept to show that each refresh updates the same row instead of replacing it with a new one.
    const qint32 id = m_explorer->GetItemId(model()->index(row, 0));

    tags.Title = "New";
    // Going from three subtracks to two shows that old child rows are removed, not just
    // overwritten.
    tags.MixTag = mixTag(2);
    ASSERT_TRUE(zvtest::writeAll(path, mp3File(tags)));
    // This selection also serves the later RefreshSelected calls, which do not select again.
    selectRow(row);
    m_explorer->RefreshSelected();
    EXPECT_EQ(cell(row, "cn_title").data().toString(), QStringLiteral("New"));
    EXPECT_EQ(model()->rowCount(model()->index(row, 0)), 2);
    EXPECT_EQ(m_explorer->GetItemId(model()->index(row, 0)), id);

    // A row made bare again is read when the view paints it, its subtracks too,
    // while the view shows them.
    show();
    m_tree->expandAll();
    tags.MixTag = mixTag(4);
    ASSERT_TRUE(zvtest::writeAll(path, mp3File(tags)));
    m_explorer->RefreshItem(model()->index(row, 0));
    // RefreshItem only empties the row; the reading happens while painting. repaint() paints
    // before it returns, whereas update() would merely queue it and the checks below would come
    // too early.
    m_tree->viewport()->repaint();
    EXPECT_EQ(model()->rowCount(model()->index(row, 0)), 4);
    EXPECT_EQ(m_explorer->GetItemId(model()->index(row, 0)), id);
    // Paints once more with the new child rows in place, now that their number has grown from two
    // to four.
    m_tree->viewport()->repaint();

    // Without a mix tag the subtracks go.
    tags.MixTag.clear();
    ASSERT_TRUE(zvtest::writeAll(path, mp3File(tags)));
    m_explorer->RefreshSelected();
    EXPECT_EQ(model()->rowCount(model()->index(row, 0)), 0);

    // A file deleted meanwhile keeps its row, drawn as missing.
    ASSERT_TRUE(QFile::remove(path));
    m_explorer->RefreshSelected();
    const TListItemData *data = m_explorer->GetItemData(model()->index(row, 0));
    // The title is the one last read, since there is no file left to read it from.
    EXPECT_EQ(data->Title, QStringLiteral("New"));
    EXPECT_FALSE(data->FileExists);
}

TEST_F(CLVMP3ContainerTest, ADescendingSortSurvivesReloadAndRefresh)
{
    // Its path is kept so that this file can be given another title later.
    const QString b = song(QStringLiteral("1.mp3"), "Bravo");
    song(QStringLiteral("2.mp3"), "Alpha");
    song(QStringLiteral("3.mp3"), "Charlie");
    show();
    load();
    clickHeader("cn_title");
    clickHeader("cn_title");
    const QStringList descending = {QStringLiteral("Charlie"), QStringLiteral("Bravo"),
                                    QStringLiteral("Alpha")};
    ASSERT_EQ(texts("cn_title"), descending);

    // No header is clicked after this load, so the descending order has to come from the list's
    // own remembered sort.
    load();
    EXPECT_EQ(texts("cn_title"), descending);
    EXPECT_EQ(m_explorer->SortDirection(), Qt::DescendingOrder);

    // Delta sorts above Charlie, so the refreshed row must move from the middle to the top; a
    // refresh that only rewrote the cells would leave it second.
    ASSERT_TRUE(zvtest::writeAll(b, mp3File("Delta")));
    selectRow(rowOfTitle(QStringLiteral("Bravo")));
    m_explorer->RefreshSelected();
    EXPECT_EQ(texts("cn_title"),
              (QStringList{QStringLiteral("Delta"), QStringLiteral("Charlie"), QStringLiteral("Alpha")}));
}

TEST_F(CLVMP3ContainerTest, RowsOutsideTheScannedFoldersAreRemoved)
{
    // A second temporary directory, so the path lies under none of the scanned folders.
    QTemporaryDir elsewhere;
    const QString outside = put(elsewhere.path(), QStringLiteral("x.mp3"), mp3File("Outside"));
    song(QStringLiteral("a.mp3"), "A");
    song(QStringLiteral("sub/b.mp3"), "B");

    load(true);
    // The scanned folder itself counts as well: the root and sub.
    EXPECT_EQ(m_explorer->GetFolderCount(), 2);
    m_explorer->AddFile(outside);
    ASSERT_EQ(model()->rowCount(), 3);
    m_explorer->RemoveRowsOutsideFolders();
    QStringList titles = texts("cn_title");
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // Without recursion only the root is listed, so b.mp3 in sub is not loaded and the outside
    // file is again the one row to go.
    load(false);
    EXPECT_EQ(m_explorer->FolderList(), QStringList{folder()});
    m_explorer->AddFile(outside);
    m_explorer->RemoveRowsOutsideFolders();
    EXPECT_EQ(texts("cn_title"), QStringList{QStringLiteral("A")});
}

TEST_F(CLVMP3ContainerTest, RenamingTheFirstSelectedRow)
{
    song(QStringLiteral("a.mp3"), "A");
    load();
    selectRow(0);
    // The new name is given without a folder; the full path below shows that the file stays in its
    // folder and the row stays selected.
    m_explorer->RenameFirstSelected(QStringLiteral("renamed.mp3"));
    EXPECT_EQ(m_explorer->GetFirstSelectedFileName(), folder() + QStringLiteral("renamed.mp3"));
}

TEST_F(CLVMP3ContainerTest, TheColumnFileIsRememberedOnlyUnderAnExistingKey)
{
    const QString key = QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\MP3E");
    RegistryKey registry(RegistryHive::CurrentUser);
    // Starts without the key, whatever an earlier run left behind.
    registry.deleteKey(key);
    const QString columns = m_explorer->ColumnsFile();

    // With no key present the path is not stored, and above all the key is not created as a side
    // effect.
    m_explorer->CreateColumnsFromFile(columns);
    EXPECT_FALSE(registry.keyExists(key));

    ASSERT_TRUE(registry.createKey(key));
    // The same call with the key in place now writes the path.
    m_explorer->CreateColumnsFromFile(columns);
    ASSERT_TRUE(registry.openKey(key, false));
    EXPECT_EQ(registry.readString(QStringLiteral("Column File")), columns);
}

} // namespace
