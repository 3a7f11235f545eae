// The library database files of a data folder: what is listed, which names a new
// database may take, copies from the template and imports, and deletion.
#include "database/core/DatabaseFiles.h"
#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"

#include "support/OrdinaryUser.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using DatabaseFiles::TResult;

// Every test gets its own temporary directory, removed with the fixture, so files left by one test
// cannot change the listing or the free names seen by the next.
class DatabaseFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The data folder is a subfolder, not the temporary directory itself, so that there is a
        // place beside it for import sources and for checking that nothing escapes.
        data = m_dir.filePath(QStringLiteral("data"));
        QDir().mkpath(data);
        templateFile = dbtest::builtTemplates() + QStringLiteral("/db.dat");
        // A fatal failure in SetUp keeps the test body from running, so a missing template shows
        // up here once and not as a series of confusing copy errors.
        ASSERT_TRUE(QFileInfo::exists(templateFile)) << "build zv_resources first";
    }

    QString in(const QString &name) const { return QDir(data).filePath(name); }
    // Resolves beside the data folder but still inside the temporary directory, which is exactly
    // where a name such as ../escape would end up.
    QString outside(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString data;
    QString templateFile;
};

} // namespace

TEST_F(DatabaseFilesTest, OnlyTheExactExtensionIsListed)
{
    // Only a.zdf passes: B.ZDF and d.Zdf differ in case, while e.zdf~ and f.zdf1 have characters
    // after the extension.
    for (const char *name : {"a.zdf", "B.ZDF", "c.txt", "d.Zdf", "e.zdf~", "f.zdf1"})
        ASSERT_TRUE(zvtest::writeAll(in(QString::fromLatin1(name)), "x"));
    // A directory must stay out of the list even though its name ends in the right extension.
    QDir().mkpath(in(QStringLiteral("folder.zdf")));
    EXPECT_EQ(DatabaseFiles::List(data), QStringList{QStringLiteral("a.zdf")});
    EXPECT_TRUE(DatabaseFiles::List(outside(QStringLiteral("missing"))).isEmpty());
}

TEST_F(DatabaseFilesTest, NamesOfNewDatabases)
{
    // Dots within a name are allowed, but a blank name, the two directory names and anything with
    // a slash are refused, since those could point outside the data folder.
    const struct {
        const char *name;
        bool valid;
    } cases[] = {{"My Library", true}, {"my.lib", true}, {"x.zdf", true}, {"", false},      {"   ", false},
                 {".", false},         {"..", false},    {"a/b", false},  {"../up", false}, {"/abs", false}};
    for (const auto &c : cases)
        EXPECT_EQ(DatabaseFiles::IsValidName(QString::fromUtf8(c.name)), c.valid) << c.name;
    EXPECT_EQ(DatabaseFiles::FileNameFor(QStringLiteral("Rock")), QStringLiteral("Rock.zdf"));
    EXPECT_EQ(DatabaseFiles::FileNameFor(QStringLiteral("Rock.zdf")), QStringLiteral("Rock.zdf"));
    // The extension is compared with case, as in List: Rock.ZDF counts as having none and gets
    // .zdf appended, otherwise the new database would never be listed.
    EXPECT_EQ(DatabaseFiles::FileNameFor(QStringLiteral("Rock.ZDF")), QStringLiteral("Rock.ZDF.zdf"));
}

TEST_F(DatabaseFilesTest, ANewDatabaseIsACopyOfTheTemplate)
{
    QString created;
    EXPECT_EQ(DatabaseFiles::CreateFromTemplate(data, QStringLiteral("Jazz"), templateFile, &created),
              TResult::Done);
    EXPECT_EQ(created, QStringLiteral("Jazz.zdf"));
    EXPECT_EQ(zvtest::readAll(in(created)), zvtest::readAll(templateFile));
    // Copying a file can carry its permissions along, so a read-only template could otherwise
    // yield a library that cannot be changed.
    EXPECT_TRUE(QFileInfo(in(created)).isWritable());
    EXPECT_TRUE(DatabaseFiles::IsLibraryDatabase(in(created)));

    // Jazz.zdf exists from the call above, and a second request must report that instead of
    // replacing a library that may hold data.
    EXPECT_EQ(DatabaseFiles::CreateFromTemplate(data, QStringLiteral("Jazz"), templateFile), TResult::Exists);
    EXPECT_EQ(DatabaseFiles::CreateFromTemplate(data, QStringLiteral("../escape"), templateFile),
              TResult::InvalidName);
    EXPECT_EQ(DatabaseFiles::CreateFromTemplate(data, QStringLiteral(".."), templateFile),
              TResult::InvalidName);
    // With the extension added, ../escape would have landed here, one level above the data folder.
    EXPECT_FALSE(QFileInfo::exists(outside(QStringLiteral("escape.zdf"))));
    EXPECT_EQ(
        DatabaseFiles::CreateFromTemplate(data, QStringLiteral("Lost"), outside(QStringLiteral("none.dat"))),
        TResult::CopyFailed);
    // Jazz.zdf alone remains, so neither the refused names nor the failed copy of Lost left a
    // partial file.
    EXPECT_EQ(DatabaseFiles::List(data), QStringList{QStringLiteral("Jazz.zdf")});
}

TEST_F(DatabaseFilesTest, ImportsTakeTheFirstFreeNameAndMustBeLibraries)
{
    const QString source = outside(QStringLiteral("a.zdf"));
    ASSERT_TRUE(QFile::copy(templateFile, source));
    const QByteArray original = zvtest::readAll(source);
    // The name is taken by something that is not a library, so the import has to go by the file's
    // existence and not by its content.
    ASSERT_TRUE(zvtest::writeAll(in(QStringLiteral("a.zdf")), "taken"));

    QString imported;
    EXPECT_EQ(DatabaseFiles::Import(data, source, &imported), TResult::Done);
    EXPECT_EQ(imported, QStringLiteral("a (2).zdf"));
    // Importing the same source again makes another copy: with a.zdf and a (2).zdf taken, the next
    // free number is 3.
    EXPECT_EQ(DatabaseFiles::Import(data, source, &imported), TResult::Done);
    EXPECT_EQ(imported, QStringLiteral("a (3).zdf"));
    EXPECT_TRUE(DatabaseFiles::IsLibraryDatabase(in(imported)));
    EXPECT_EQ(zvtest::readAll(source), original) << "the user's file is only read";

    const QString text = outside(QStringLiteral("notes.zdf"));
    ASSERT_TRUE(zvtest::writeAll(text, "no database"));
    EXPECT_EQ(DatabaseFiles::Import(data, text), TResult::NotALibrary);
    const QString empty = outside(QStringLiteral("empty.zdf"));
    // SQLite opens a zero-length file as a valid empty database, so opening without an error is
    // not proof enough of a library.
    ASSERT_TRUE(zvtest::writeAll(empty, QByteArray()));
    EXPECT_EQ(DatabaseFiles::Import(data, empty), TResult::NotALibrary);
    // The three are a.zdf, a (2).zdf and a (3).zdf.
    EXPECT_EQ(DatabaseFiles::List(data).size(), 3) << "a refused import leaves nothing behind";
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("notes.zdf"))));
}

// The last commits of a database in use may still sit in its write-ahead journal.
TEST_F(DatabaseFilesTest, AnImportKeepsWhatTheJournalHolds)
{
    const QString source = outside(QStringLiteral("live.zdf"));
    ASSERT_TRUE(QFile::copy(templateFile, source));
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
    // This connection has to stay open during the import, because SQLite normally checkpoints and
    // removes the journal when the last connection closes.
    TSqlConnection live(QStringLiteral("live"));
    ASSERT_TRUE(live.Open(source));
    ASSERT_TRUE(
        live.Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Only In The Journal')")));
    // A missing file also has size 0 here, so this proves that the journal exists and holds data.
    // Without it the test could pass with a plain copy of the main file.
    ASSERT_GT(QFileInfo(source + QStringLiteral("-wal")).size(), 0) << "the row must not be checkpointed yet";

    QString imported;
    ASSERT_EQ(DatabaseFiles::Import(data, source, &imported), TResult::Done);
    dbtest::Peek copy(in(imported));
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT count(*) FROM tblCollections WHERE DisplayName = "
                                         "'Only In The Journal'"))
                  .toInt(),
              1);
}

TEST_F(DatabaseFilesTest, DeletingTakesTheJournalsAlong)
{
    const QString file = in(QStringLiteral("old.zdf"));
    // The empty suffix is the database itself, the other two are the files SQLite keeps beside it
    // in write-ahead mode.
    for (const char *suffix : {"", "-wal", "-shm"})
        ASSERT_TRUE(zvtest::writeAll(file + QLatin1String(suffix), "x"));
    // A neighbour that must survive, showing that only the files of the given database go.
    ASSERT_TRUE(zvtest::writeAll(in(QStringLiteral("other.zdf")), "x"));
    EXPECT_TRUE(DatabaseFiles::Delete(file));
    EXPECT_EQ(QDir(data).entryList(QDir::Files), QStringList{QStringLiteral("other.zdf")});
    EXPECT_FALSE(DatabaseFiles::Delete(file)) << "nothing left to delete";
}

// Run as an ordinary user by DatabaseFilesTest.AReadOnlyLibraryIsImportedWithoutJournalFilesBesideIt.
TEST(DatabaseFilesHelper, ImportReadOnly)
{
    const QString folder = zvtest::OrdinaryUser::HelperFolder();
    // In a normal run of the whole program no folder is handed over, so the helper skips itself
    // instead of failing.
    if (folder.isEmpty())
        GTEST_SKIP() << "run as an ordinary user by DatabaseFilesTest";
    // Permission bits do not hold back root, so the read-only source below would prove nothing in
    // a process they do not bind.
    ZV_ASSERT_FILE_MODES_BIND();
    const QString outside = folder + QStringLiteral("/elsewhere");
    const QString source = outside + QStringLiteral("/shared.zdf");
    dbtest::makeLibraryFile(source, [](TSqlConnection &db) {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Shared')")));
    });
    // The folder must start without journals, or the same comparison after the import could not
    // tell who made them.
    ASSERT_EQ(QDir(outside).entryList(QDir::Files).join(QLatin1Char('\n')).toStdString(), "shared.zdf");
    // Only the file loses its write permission. Its folder is left as it was, so a careless open
    // could still create journals there.
    ASSERT_TRUE(QFile::setPermissions(source, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray bytes = zvtest::readAll(source);

    const QString data = folder + QStringLiteral("/data");
    QString imported;
    ASSERT_EQ(DatabaseFiles::Import(data, source, &imported), TResult::Done);
    dbtest::Peek copy(QDir(data).filePath(imported));
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT DisplayName FROM tblCollections")).toString(),
              QStringLiteral("Shared"));
    // The source stays as it was: no journal files that would refuse its owner later.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files).join(QLatin1Char('\n')).toStdString(), "shared.zdf");
    EXPECT_EQ(zvtest::readAll(source), bytes);
}

TEST_F(DatabaseFilesTest, AReadOnlyLibraryIsImportedWithoutJournalFilesBesideIt)
{
    // The helper is found by its name as text, so renaming that test means changing this string as
    // well.
    ZV_RUN_AS_ORDINARY_USER("DatabaseFilesHelper.ImportReadOnly", QProcessEnvironment());
}
