// The statements of the duplicate tests and of the folder commands, run against
// fixture rows that differ in exactly one column.
#include "CustomViewTestSupport.h"

#include "dbexplorer/core/CustomViewStatements.h"

using namespace cvtest;

namespace {

using CustomViewStatementsTest = CustomViewTest;

// Every case stores two equal rows plus, for each column the test compares, one row that differs
// from them in that column alone. The list must hold just the pair, so a statement that ignored
// one of its columns would show that column's near miss as well.
TEST_F(CustomViewStatementsTest, EachDuplicateTestListsExactlyItsPair)
{
    const QVariantMap base{
        {"artist", "Abba"}, {"title", "SOS"}, {"remix", "Long"}, {"album", "Gold"}, {"songlength", 200}};
    // Works on a copy of the base row, so a change made for one near miss does not reach the next.
    auto with = [&base](std::initializer_list<std::pair<const char *, QVariant>> changes) {
        QVariantMap row = base;
        for (const auto &[column, value] : changes)
            row[QString::fromLatin1(column)] = value;
        return row;
    };
    const struct {
        int test;
        // Each column the test compares, changed in one near miss.
        std::vector<std::pair<const char *, QVariant>> misses;
    } cases[] = {
        {0, {}},
        {1, {{"artist", "Cher"}, {"title", "Believe"}}},
        {2, {{"artist", "Cher"}, {"title", "Believe"}, {"remix", "Short"}}},
        {3, {{"artist", "Cher"}, {"album", "Silver"}, {"title", "Believe"}}},
        {4, {{"title", "Believe"}, {"songlength", 201}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.test);
        // Rows of the previous case are equal to the base too and would be listed with this pair
        // if they stayed.
        lib->db().Exec("DELETE FROM tblDetail");
        // Test 0 goes by folder and file name, which are no entries of the base row, so it gets
        // rows of its own.
        if (c.test == 0) {
            // Same folder and name, in two volumes; one differs in the folder, one in the name.
            const int other = lib->volume(lib->library("Second"), "Vol2");
            file("/m/a", "pair.mp3", base);
            lib->file(other, "/m/a", "pair.mp3", base);
            file("/m/b", "pair.mp3", base);
            file("/m/a", "other.mp3", base);
            const QStringList listed = files(CustomViewStatements::DuplicateTest(0));
            EXPECT_EQ(listed, (QStringList{"pair.mp3", "pair.mp3"}));
            continue;
        }
        file("/m", "pair1.mp3", base);
        file("/m", "pair2.mp3", base);
        int n = 0;
        // Two misses of one case do not pair up either: in test 4 they are Believe with 200 and
        // SOS with 201, so neither value pair occurs twice.
        for (const auto &[column, value] : c.misses)
            file("/m", QStringLiteral("miss%1.mp3").arg(++n), with({{column, value}}));
        EXPECT_EQ(sorted(files(CustomViewStatements::DuplicateTest(c.test))),
                  (QStringList{"pair1.mp3", "pair2.mp3"}));
    }
    // The tests are numbered 0 to 4; the first number past them gives an empty statement.
    EXPECT_TRUE(CustomViewStatements::DuplicateTest(5).IsEmpty());
}

TEST_F(CustomViewStatementsTest, FolderStatementsTakeTheFolderAndWhatLiesBelowOnly)
{
    // Music2 and Music_x begin with the same text as the folder asked for, so a comparison by bare
    // prefix would take in 3.mp3 and 4.mp3.
    file("/m/Music", "1.mp3");
    file("/m/Music/a", "2.mp3");
    file("/m/Music2", "3.mp3");
    file("/m/Music_x", "4.mp3");
    EXPECT_EQ(sorted(files(CustomViewStatements::FilesUnder("/m/Music"))), (QStringList{"1.mp3", "2.mp3"}));
    // This one stops at the folder itself: 2.mp3 lies one level down and stays out.
    EXPECT_EQ(files(CustomViewStatements::FolderFiles("/m/Music")), QStringList{"1.mp3"});
    EXPECT_EQ(lib->db().Scalar(CustomViewStatements::FolderFileCount("/m/Music").Text(),
                               CustomViewStatements::FolderFileCount("/m/Music").Values()),
              1);
    QSqlQuery q = TDBEDataset::Run(lib->db(), CustomViewStatements::FolderFileRows("/m/Music"));
    ASSERT_TRUE(q.next());
    // Columns 1 and 2 are the path and the name; the path is stored without a closing slash, so
    // one is put between them.
    EXPECT_EQ(q.value(1).toString() + "/" + q.value(2).toString(), QStringLiteral("/m/Music/1.mp3"));
    EXPECT_FALSE(q.next());
}

TEST_F(CustomViewStatementsTest, LibraryStatementsListTheirFiles)
{
    const int other = lib->volume(lib->library("Second"), "Vol2");
    file("/m", "1.mp3");
    lib->file(other, "/n", "2.mp3");
    EXPECT_EQ(sorted(files(CustomViewStatements::AllFiles())), (QStringList{"1.mp3", "2.mp3"}));
    const int second =
        lib->db().Scalar("SELECT collection_id FROM tblCollections WHERE DisplayName='Second'").toInt();
    EXPECT_EQ(files(CustomViewStatements::LibraryFiles(second)), QStringList{"2.mp3"});
}

TEST_F(CustomViewStatementsTest, HierarchyColumnsMustBeIdentifiers)
{
    // SQL has no placeholder for a column name, so the column is checked while the statement is
    // built, before any database sees it.
    EXPECT_THROW(CustomViewStatements::HierarchyLevel("x) OR (1=1", {}), std::logic_error);
    EXPECT_NO_THROW(CustomViewStatements::HierarchyLevel("artist", {}));
}

} // namespace
