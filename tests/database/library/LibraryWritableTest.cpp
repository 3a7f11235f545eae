// A library or standard database the user may not write: refused with what to make
// writable, nothing left beside it, and opened again once the user made it writable,
// as an ordinary user meets it (root writes any file whatever its mode).
#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"

#include "support/OrdinaryUser.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace dbtest;

namespace {

// The tests come in pairs: a LibraryWritable test starts its LibraryWritableHelper partner through
// ZV_RUN_AS_ORDINARY_USER, and the partner does the real work inside the folder that
// HelperFolder() names. A helper first makes a database that opens, closes it, and takes the write
// permission off the database, its journal files or both. It then takes a folderState() snapshot,
// tries to open, and expects one fatal message and an unchanged snapshot. Last it gives the
// permission back and expects the same data to open. The module has to be destroyed before the
// snapshots are compared, since closing a database can itself add or remove files.
constexpr QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
// Differs from kReadOnly in the owner's write bit alone, so masking a file's permissions with it
// and comparing with kReadOnly tells whether that bit is off.
constexpr QFile::Permissions kWritable = kReadOnly | QFile::WriteOwner;

// Every file of the folder with a hash of its bytes, a line each: nothing may come, go
// or change.
std::string folderState(const QString &folder)
{
    // File modes are not part of the result, so a snapshot stays comparable after a
    // setPermissions() call; subfolders are not listed either.
    QStringList state;
    const QDir dir(folder);
    // Hidden and System bring in entries Qt would otherwise leave out, and the order by name makes
    // equal folders give equal strings.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        state << name + QLatin1Char(' ') +
                     QString::fromLatin1(QCryptographicHash::hash(zvtest::readAll(dir.filePath(name)),
                                                                  QCryptographicHash::Sha1)
                                             .toHex());
    return state.join(QLatin1Char('\n')).toStdString();
}

// What an older program left: it opened the read-only file for writing, and SQLite gave
// the journal files it made there the file's own mode.
void openAsTheOlderProgramDid(const QString &file)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(file);
        // A failed ASSERT leaves only this helper, not the test that called it; the caller's
        // checks on the -wal and -shm files then catch the missing setup.
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // SQLite puts off touching the file until the first statement, so without this read no
        // journal files would appear.
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")));
        db.close();
    }
    // The database handle and the query must be gone before the connection is removed, or Qt warns
    // that it is still in use; the inner block ends their lives first.
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
}

// Constructing the module is the attempt to open: callers read the outcome from IsConnected() and
// the messages from rec. They declare the Recorder before the module so that it outlives what
// reports into it.
std::unique_ptr<TZelvarDataModule> openLibrary(FakeSettings &settings, Recorder &rec)
{
    return std::make_unique<TZelvarDataModule>(settings, QString(), recordingHost(rec));
}

// The message of a library that may not be written, with the reason expected in it.
void expectRefused(const Recorder &rec, const TZelvarDataModule &module, const QString &file,
                   const QString &reason)
{
    // A refusal means three things together: no connection, exit code 1 asked for exactly once,
    // and a single message.
    EXPECT_FALSE(module.IsConnected());
    EXPECT_EQ(rec.ExitCodes, QList<int>{1});
    // Guards the index below, but a failure returns only to the caller. That is why callers read
    // the text again with Errors.value(0), which yields an empty string for an empty list.
    ASSERT_EQ(rec.Errors.size(), 1);
    const QString &text = rec.Errors[0];
    // The lines of the message are parted by \r, and the full path of the file must stand in it so
    // the user knows what to change.
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("FATAL ERROR: Could not connect to the Database (DBE Database).\r\rFile: ") + file +
        QStringLiteral("\rReason: ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(reason)) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("Zelvar must be able to write the file and the folder holding it.")))
        << text.toStdString();
}

} // namespace

// Run as an ordinary user by LibraryWritable.AReadOnlyLibraryIsRefusedLeavesNothingAndOpensOnceWritable.
TEST(LibraryWritableHelper, ReadOnlyLibrary)
{
    const QString folder = zvtest::OrdinaryUser::HelperFolder();
    // In a plain run of the whole test program there is no helper folder, so the helper skips
    // itself instead of failing.
    if (folder.isEmpty())
        GTEST_SKIP() << "run as an ordinary user by LibraryWritable";
    // What follows rests on mode r--r--r-- really stopping this process from writing, which it
    // does not do for root.
    ZV_ASSERT_FILE_MODES_BIND();
    const QString data = folder + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(data));
    FakeSettings settings(data);
    const QString library = data + QStringLiteral("/dbe.zdf");
    {
        // A library as the programs leave it: made, written and closed.
        Recorder rec;
        auto module = openLibrary(settings, rec);
        ASSERT_TRUE(module->IsConnected()) << module->FailureText().toStdString();
        // The row is the proof for the end of the test that the refused attempts did not replace
        // the library with a fresh one.
        ASSERT_TRUE(module->DBEConnection().Exec(
            QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Kept')")));
    }
    // Shows that the path put together above is the file the module really made, so the
    // permissions below are changed on the right one.
    ASSERT_EQ(settings.RecentDatabase, library);
    // After a clean close the journal has been folded into the database, so this test covers a
    // read-only library without journal files.
    ASSERT_FALSE(QFileInfo::exists(library + QStringLiteral("-wal")));

    ASSERT_TRUE(QFile::setPermissions(library, kReadOnly));
    const std::string before = folderState(data);
    // Refused every time while it stays read-only, and nothing is left beside it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        Recorder rec;
        auto module = openLibrary(settings, rec);
        // The expected text stops after "owner " because the account name that follows depends on
        // the machine.
        expectRefused(rec, *module, library,
                      QStringLiteral("the file may not be written (r--r--r--, owner "));
        // Closes whatever the failed open still holds, so that only files really left behind can
        // show up in the comparison.
        module.reset();
        EXPECT_EQ(folderState(data), before);
    }

    // Made writable as the message says: it opens with what it held, and takes changes.
    ASSERT_TRUE(QFile::setPermissions(library, kWritable));
    Recorder rec;
    auto module = openLibrary(settings, rec);
    ASSERT_TRUE(module->IsConnected()) << module->FailureText().toStdString();
    EXPECT_TRUE(rec.Errors.isEmpty()) << rec.Errors.join(QStringLiteral("\n")).toStdString();
    TSqlConnection &db = module->DBEConnection();
    // The query names no row, so it must run while 'Kept' is the only one, before the insert
    // below.
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT DisplayName FROM tblCollections")).toString(),
              QStringLiteral("Kept"));
    EXPECT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Written')")))
        << db.LastError().toStdString();
}

TEST(LibraryWritable, AReadOnlyLibraryIsRefusedLeavesNothingAndOpensOnceWritable)
{
    // The helper is found by this string, so renaming the helper test means changing it here too.
    ZV_RUN_AS_ORDINARY_USER("LibraryWritableHelper.ReadOnlyLibrary", QProcessEnvironment());
}

// Run as an ordinary user by LibraryWritable.JournalFilesThatCannotBeWrittenAreNamed.
TEST(LibraryWritableHelper, ReadOnlyJournalFiles)
{
    const QString folder = zvtest::OrdinaryUser::HelperFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "run as an ordinary user by LibraryWritable";
    ZV_ASSERT_FILE_MODES_BIND();
    const QString data = folder + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(data));
    FakeSettings settings(data);
    const QString library = data + QStringLiteral("/dbe.zdf");
    {
        Recorder rec;
        auto module = openLibrary(settings, rec);
        ASSERT_TRUE(module->IsConnected()) << module->FailureText().toStdString();
    }
    // The order of these three steps makes the case: read-only while the journal files are
    // created, so they take over that mode, then writable again so that only the journal files
    // stand in the way.
    ASSERT_TRUE(QFile::setPermissions(library, kReadOnly));
    openAsTheOlderProgramDid(library);
    ASSERT_TRUE(QFile::setPermissions(library, kWritable));
    const QString wal = library + QStringLiteral("-wal");
    const QString shm = library + QStringLiteral("-shm");
    // permissions() may also report bits for the current user, which the mask drops. A file with
    // rw-r--r-- would give kWritable here and fail, as would a missing file.
    ASSERT_EQ(QFileInfo(wal).permissions() & kWritable, kReadOnly);
    ASSERT_EQ(QFileInfo(shm).permissions() & kWritable, kReadOnly);
    const std::string before = folderState(data);

    // The file itself is writable now; what stands in the way is named, each of them.
    {
        Recorder rec;
        auto module = openLibrary(settings, rec);
        expectRefused(rec, *module, library,
                      QStringLiteral("the journal files beside it may not be written"));
        const QString text = rec.Errors.value(0);
        EXPECT_TRUE(text.contains(wal + QStringLiteral(" (r--r--r--, owner "))) << text.toStdString();
        EXPECT_TRUE(text.contains(shm + QStringLiteral(" (r--r--r--, owner "))) << text.toStdString();
        // The database file is writable in this case, so the message must not blame it as well.
        EXPECT_FALSE(text.contains(QStringLiteral("the file may not be written"))) << text.toStdString();
        module.reset();
        EXPECT_EQ(folderState(data), before);
    }

    // Each of the two files was named in the message, and mending both is what it asks of the
    // user.
    ASSERT_TRUE(QFile::setPermissions(wal, kWritable));
    ASSERT_TRUE(QFile::setPermissions(shm, kWritable));
    Recorder rec;
    auto module = openLibrary(settings, rec);
    ASSERT_TRUE(module->IsConnected()) << module->FailureText().toStdString();
    EXPECT_TRUE(module->DBEConnection().Exec(
        QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('W')")));
}

TEST(LibraryWritable, JournalFilesThatCannotBeWrittenAreNamed)
{
    ZV_RUN_AS_ORDINARY_USER("LibraryWritableHelper.ReadOnlyJournalFiles", QProcessEnvironment());
}


namespace {

// A library whose write-ahead journal still holds a commit, as a writer killed before
// its checkpoint leaves it: the two files copied while that writer has them open.
void leaveJournalWithChanges(const QString &library, const QString &scratch)
{
    // The writer works on a copy in the scratch folder, so its own journal files never show up in
    // the folder whose state is compared.
    const QString open = scratch + QStringLiteral("/open.zdf");
    ASSERT_TRUE(QFile::copy(library, open));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("killed"));
        db.setDatabaseName(open);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // WAL mode sends commits to the -wal file, and switching the automatic checkpoint off
        // keeps them there. The insert runs outside a transaction and so commits at once.
        for (const char *sql : {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
                                "INSERT INTO tblCollections (DisplayName) VALUES ('In the journal')"})
            ASSERT_TRUE(query.exec(QLatin1String(sql))) << sql;
        ASSERT_GT(QFileInfo(open + QStringLiteral("-wal")).size(), 0);
        for (const char *suffix : {"", "-wal"}) {
            // QFile::copy() does not overwrite, so an old file has to go first; the result is
            // ignored because there may be no old journal.
            QFile::remove(library + QLatin1String(suffix));
            // Copied while the writer is still open: closing the last connection would move the
            // commit into the database and delete the journal. The -shm file is not copied, as
            // SQLite can rebuild it from the -wal.
            ASSERT_TRUE(QFile::copy(open + QLatin1String(suffix), library + QLatin1String(suffix)));
            ASSERT_TRUE(QFile::setPermissions(library + QLatin1String(suffix), kWritable));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("killed"));
}

} // namespace

// Run as an ordinary user by LibraryWritable.AReadOnlyLibraryWithAFullJournalIsLookedAtWithoutAFileLeft.
TEST(LibraryWritableHelper, ReadOnlyLibraryWithJournal)
{
    const QString folder = zvtest::OrdinaryUser::HelperFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "run as an ordinary user by LibraryWritable";
    ZV_ASSERT_FILE_MODES_BIND();
    const QString data = folder + QStringLiteral("/data");
    const QString scratch = folder + QStringLiteral("/scratch");
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(scratch));
    FakeSettings settings(data);
    const QString library = data + QStringLiteral("/dbe.zdf");
    {
        Recorder rec;
        auto module = openLibrary(settings, rec);
        ASSERT_TRUE(module->IsConnected()) << module->FailureText().toStdString();
    }
    leaveJournalWithChanges(library, scratch);
    const QString wal = library + QStringLiteral("-wal");
    // With no -shm file at the start, one appearing later would be a leftover of the look or of a
    // refused open.
    ASSERT_FALSE(QFileInfo::exists(library + QStringLiteral("-shm")));

    ASSERT_TRUE(QFile::setPermissions(library, kReadOnly));
    const std::string before = folderState(data);
    {
        // The look reads what the journal holds, and leaves nothing beside the file.
        TSqlConnection look(QStringLiteral("look"));
        ASSERT_TRUE(look.Open(library, TSqlConnection::TContent::Tables, TSqlConnection::TUse::CheckFirst))
            << look.LastError().toStdString();
        // The file cannot be written, so a CheckFirst open succeeds but reports that it can only
        // look.
        EXPECT_TRUE(look.IsLookOnly());
        // The row exists only in the -wal file, so reading the database file alone would count 0.
        EXPECT_EQ(look.Scalar(QStringLiteral("SELECT count(*) FROM tblCollections WHERE DisplayName = ?"),
                              {QStringLiteral("In the journal")})
                      .toInt(),
                  1);
    }
    // The look has gone out of scope by now, so this also covers what its closing does to the
    // folder.
    EXPECT_EQ(folderState(data), before);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        Recorder rec;
        auto module = openLibrary(settings, rec);
        expectRefused(rec, *module, library, QStringLiteral("the file may not be written (r--r--r--, owner "));
        module.reset();
        EXPECT_EQ(folderState(data), before);
    }

    // Journal unwritable as well: the first message names both.
    ASSERT_TRUE(QFile::setPermissions(wal, kReadOnly));
    {
        Recorder rec;
        auto module = openLibrary(settings, rec);
        expectRefused(rec, *module, library, QStringLiteral("the file may not be written (r--r--r--, owner "));
        // expectRefused() has checked the reason for the database file; this adds that the journal
        // is named in the same message, so the user need not mend one only to be stopped by the
        // other.
        EXPECT_TRUE(rec.Errors.value(0).contains(wal + QStringLiteral(" (r--r--r--, owner ")))
            << rec.Errors.value(0).toStdString();
    }

    // Mended as the message says: it opens with the journal's changes and takes more.
    ASSERT_TRUE(QFile::setPermissions(library, kWritable));
    ASSERT_TRUE(QFile::setPermissions(wal, kWritable));
    Recorder rec;
    auto module = openLibrary(settings, rec);
    ASSERT_TRUE(module->IsConnected()) << module->FailureText().toStdString();
    EXPECT_TRUE(rec.Errors.isEmpty()) << rec.Errors.join(QStringLiteral("\n")).toStdString();
    TSqlConnection &db = module->DBEConnection();
    // Exactly 1 means the commit in the journal survived the look and all the refused opens.
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM tblCollections WHERE DisplayName = ?"),
                        {QStringLiteral("In the journal")})
                  .toInt(),
              1);
    EXPECT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Written')")))
        << db.LastError().toStdString();
}

TEST(LibraryWritable, AReadOnlyLibraryWithAFullJournalIsLookedAtWithoutAFileLeft)
{
    ZV_RUN_AS_ORDINARY_USER("LibraryWritableHelper.ReadOnlyLibraryWithJournal", QProcessEnvironment());
}

// Run as an ordinary user by LibraryWritable.AReadOnlyStandardDatabaseIsRefusedAndOpensOnceWritable.
TEST(LibraryWritableHelper, ReadOnlyStandardDatabase)
{
    const QString folder = zvtest::OrdinaryUser::HelperFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "run as an ordinary user by LibraryWritable";
    ZV_ASSERT_FILE_MODES_BIND();
    const QString data = folder + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(data));
    const QString file = data + QStringLiteral("/") + TStandardDatabaseDataModule::FileName;
    // Unlike the library, this file starts as a copy of the built template instead of being made
    // by the module.
    ASSERT_TRUE(QFile::copy(
        builtTemplates() + QStringLiteral("/") + TStandardDatabaseDataModule::TemplateFileName, file));
    // QFile::copy() takes over the mode of the source, which may lack the write bit, so it is set
    // outright.
    ASSERT_TRUE(QFile::setPermissions(file, kWritable));
    {
        Recorder rec;
        TStandardDatabaseDataModule standard(data, recordingHost(rec));
        // Shows that the copy is sound while writable, so the refusal below can only come from the
        // mode.
        ASSERT_TRUE(standard.IsConnected()) << standard.FailureText().toStdString();
    }
    ASSERT_TRUE(QFile::setPermissions(file, kReadOnly));
    const std::string before = folderState(data);
    {
        Recorder rec;
        TStandardDatabaseDataModule standard(data, recordingHost(rec));
        // The checks are written out because expectRefused() takes the library's module and
        // expects "DBE Database" in the message, not "Main Database".
        EXPECT_FALSE(standard.IsConnected());
        ASSERT_EQ(rec.Errors.size(), 1);
        const QString &text = rec.Errors[0];
        EXPECT_TRUE(text.startsWith(
            QStringLiteral("FATAL ERROR: Could not connect to the Database (Main Database).\r\rFile: ") +
            file))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("the file may not be written (r--r--r--, owner ")))
            << text.toStdString();
        // A file that merely may not be written must not be reported as a broken one.
        EXPECT_FALSE(text.contains(QStringLiteral("damaged"))) << text.toStdString();
    }
    EXPECT_EQ(folderState(data), before);

    ASSERT_TRUE(QFile::setPermissions(file, kWritable));
    Recorder rec;
    TStandardDatabaseDataModule standard(data, recordingHost(rec));
    EXPECT_TRUE(standard.IsConnected()) << standard.FailureText().toStdString();
    EXPECT_TRUE(rec.Errors.isEmpty());
}

TEST(LibraryWritable, AReadOnlyStandardDatabaseIsRefusedAndOpensOnceWritable)
{
    ZV_RUN_AS_ORDINARY_USER("LibraryWritableHelper.ReadOnlyStandardDatabase", QProcessEnvironment());
}
