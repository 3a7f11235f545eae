// The backup run on a settings store, two databases and template folders made in
// the test: the dated folder, its index, the exported branches, consistent
// database copies and the failures that must not pass as a backup.

#include "tools/core/BackupRun.h"
#include "tools/core/BackupIndexFile.h"

#include "database/core/SqlConnection.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "platform/KeyStore.h"
#include "platform/KeyStoreFormat.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The leading backslash makes this an absolute key path; both write() overloads append one more
// backslash and the key, so "DBE" becomes the branch that the run logs as "Zelvar2\DBE".
const QString kZelvar = QStringLiteral("\\Software\\Calverin Design\\Zelvar2");

// SetUp() fills a scratch settings store, template folders and two databases; a test may alter
// them, calls run(), and compares the outcome, the collected log and messages, and the files under
// folder. GoogleTest builds a new object for each test, so log, messages and library start empty
// every time. A test that runs the backup twice shares them between its runs.
class BackupRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both variables have to point into the scratch home before KeyStore::resetCache(), so
        // that the next access reads these files and not a store cached earlier.
        qputenv("ZV_HKCU_FILE", home.file(QStringLiteral("config/hkcu.zks")).toLocal8Bit());
        qputenv("ZV_HKLM_FILE", home.file(QStringLiteral("config/hklm.zks")).toLocal8Bit());
        writeMachineFile(true);
        KeyStore::resetCache();
        // Settings errors and message boxes land in the same list, so an empty messages means that
        // neither source complained.
        TRegZelvar::setErrorReporter([this](const QString &text) { messages << text; });
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { messages << text; });

        {
            // The batch ends with this block, before any test body calls run().
            KeyStore::Batch batch;
            // Each of the six branches that a backup exports gets at least one value here, so each
            // of their .reg files has something to hold.
            write("DBE", "Compress Database", 1);
            write("MP3E", "LastPath", QStringLiteral("/music/"));
            write("Preferences", "Language File", QStringLiteral("english.etf"));
            write("Preferences", "Proxy PWD", TRegZelvar::protectedPasswordMarker());
            // This path, the drive and the window options below are bound to the machine, as are
            // the Cache and Paths subkeys. The export of Preferences must drop them yet keep
            // Language File, Proxy PWD and Colors.
            write("Preferences", "Filename Changer Last Path", QStringLiteral("/tmp/"));
            write("Preferences", "CDAudioDrive", QStringLiteral("/dev/sr0"));
            write("Preferences", "Window Options", 3);
            write("Preferences\\Cache", "Path", home.file(QStringLiteral("cache/")));
            write("Preferences\\Colors", "Grid", 255);
            write("Tag Editors", "Template", QStringLiteral("a.xml"));
            write("Tag Editors\\Lyrics 3", "Width", 400);
            write("Tools", "Last", QStringLiteral("x"));
            write("Wizards\\Rename", "Template Path", QStringLiteral("/r/"));

            // The space and the accented letter check that a path survives as an index key and as
            // the name of the copy.
            dteFolder =
                templateFolder("DTE", {QStringLiteral("Mein Lied é.xml"), QStringLiteral("plain.xml")});
            write("Preferences\\Paths", "DTE", dteFolder);
            // An empty folder, given only a text file below, stands for a template kind that must
            // leave no section in the index.
            write("Preferences\\Paths", "DBQ", templateFolder("DBQ", {}));
            write("Wizards\\FN2T", "Template Path", templateFolder("FN2T", {QStringLiteral("fn.xml")}));
            // Setting, index section and backup folder can have different names: RENW is indexed
            // and stored as FRW, while Column Paths is indexed as Columns and stored under
            // Templates/COL.
            write("Preferences\\Paths", "RENW", templateFolder("RENW", {QStringLiteral("ren.xml")}));
            write("Preferences\\Paths", "RTW", templateFolder("RTW", {QStringLiteral("rtw.xml")}));
            write("Preferences\\Paths", "Column Paths",
                  templateFolder("columns", {QStringLiteral("cols.xml")}));
            // Not "*.xml": never copied.
            zvtest::writeAll(home.file(QStringLiteral("templates/DBQ/readme.txt")), "text");

            // The databases differ in row count, three here and two in the standard one, so a test
            // can tell which of them a copy came from.
            libraryFile = makeDatabase(home.file(QStringLiteral("data/lib one.zdf")), 3);
            QDir().mkpath(home.file(QStringLiteral("data/zv")));
            standardFile = makeDatabase(home.file(QStringLiteral("data/zv/zelvar2.mdb")), 2);
            // Recent Database names a file, while Data names just a folder in which the run has to
            // find zelvar2.mdb itself.
            write("Preferences\\Paths", "Recent Database", libraryFile);
            write("Preferences\\Paths", "Data", home.file(QStringLiteral("data/zv/")));
        }
        // The destination is not created here, because one test checks that a refused run leaves
        // it missing.
        destination = home.file(QStringLiteral("zv"));
        // Follows from the clock set in run(): 3 February 2004, 14:05:42 gives "040203 - 14.05",
        // year, month and day in two digits each, with the seconds dropped.
        folder = destination + QStringLiteral("/040203 - 14.05/");
    }

    void TearDown() override
    {
        // One test makes German the default locale; left in place, it would turn the "1.7" that
        // later tests expect into "1,7".
        QLocale::setDefault(QLocale::c());
        // The handlers capture this, so they must be gone before the fixture is destroyed.
        MessageService::setHandler({});
        TRegZelvar::setErrorReporter({});
        qunsetenv("ZV_HKCU_FILE");
        qunsetenv("ZV_HKLM_FILE");
        // Reset last, once the variables are unset, so that no later test sees values cached from
        // this home.
        KeyStore::resetCache();
    }

    // Replaces the whole machine file. Without the App Paths entry the run cannot find the
    // installed program and refuses to start, which a test brings about by calling this again
    // after SetUp().
    void writeMachineFile(bool withAppPaths)
    {
        QByteArray text = "[SOFTWARE\\Calverin Design\\Zelvar2]\n\"Version\"=sz:\"2\"\n\n";
        if (withAppPaths)
            text += "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Zelvar2.exe]\n"
                    "\"\"=sz:\"/opt/zelvar/bin/zelvar2\"\n\"Path\"=sz:\"/opt/zelvar/bin\"\n";
        // A failed ASSERT leaves just this helper, not the calling test, and then skips the cache
        // reset below.
        ASSERT_TRUE(zvtest::writeAll(home.file(QStringLiteral("config/hklm.zks")), text));
        KeyStore::resetCache();
    }

    // Opens the key with true so that it is made when missing, which SetUp() relies on as its
    // store starts out empty. An existing value is replaced, so tests can call this again to
    // change one setting.
    static void write(const char *key, const char *name, const QString &value)
    {
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(kZelvar + QLatin1Char('\\') + QLatin1String(key), true));
        reg.writeString(QLatin1String(name), value);
    }
    // The integer form; such a value is read back from an export through dword, not text, as the
    // check of Grid shows.
    static void write(const char *key, const char *name, int value)
    {
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(kZelvar + QLatin1Char('\\') + QLatin1String(key), true));
        reg.writeInteger(QLatin1String(name), value);
    }

    // Returns the path with its trailing "/", the form kept in the settings, so that folder plus
    // file name gives exactly the key expected in the index.
    QString templateFolder(const char *name, const QStringList &files)
    {
        const QString path = home.file(QStringLiteral("templates/") + QLatin1String(name) + QLatin1Char('/'));
        QDir().mkpath(path);
        // Each file carries its own name in its content, so comparing a copy with its source also
        // reveals two files that were swapped.
        for (const QString &file : files)
            zvtest::writeAll(path + file, "<template id=\"" + file.toUtf8() + "\"/>");
        return path;
    }

    static QString makeDatabase(const QString &file, int rows)
    {
        // An empty file counts as a valid, empty SQLite database, so the table can be created in
        // it directly.
        zvtest::writeAll(file, QByteArray());
        TSqlConnection db(QStringLiteral("make ") + file);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(db.Open(file)) << db.LastError().toStdString();
        EXPECT_TRUE(
            db.Exec(QStringLiteral("CREATE TABLE tblFile (id INTEGER PRIMARY KEY, name TEXT NOT NULL)")));
        for (int i = 1; i <= rows; ++i)
            EXPECT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblFile (name) VALUES (?)"),
                                {QStringLiteral("song %1").arg(i)}));
        return file;
    }

    // Returns -1 when the file does not open, which no row count can be, so a missing copy cannot
    // pass for an empty table.
    static int rowsOf(const QString &file, QString *integrity = nullptr)
    {
        TSqlConnection db(QStringLiteral("read ") + file);
        if (!db.Open(file))
            return -1;
        // SQLite answers "ok" when the database is intact; otherwise the text describes the
        // damage.
        if (integrity)
            *integrity = db.Scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        return db.Scalar(QStringLiteral("SELECT count(*) FROM tblFile")).toInt();
    }

    // Builds the settings and the run afresh on each call, so changes a test made since the last
    // one are seen. The fixed clock makes the folder name predictable, and log keeps growing until
    // a test clears it.
    TBackupOutcome run()
    {
        TRegZelvar settings;
        TBackupRun backup(settings);
        backup.SetClock([] { return QDateTime(QDate(2004, 2, 3), QTime(14, 5, 42)); });
        backup.SetLog([this](const QString &line) { log << line; });
        // Just one test sets library; in the others the run has to find the database through the
        // Recent Database setting.
        if (library)
            backup.SetLibraryDatabase({library, QString()});
        return backup.Execute(destination);
    }

    // The index as an INI reader sees it: section -> key -> value, keys in order.
    QList<std::pair<QString, QList<std::pair<QString, QString>>>> index() const
    {
        QList<std::pair<QString, QList<std::pair<QString, QString>>>> sections;
        const QString text = QString::fromUtf8(zvtest::readAll(folder + QStringLiteral("index.zrf")));
        // Skipping empty parts drops the blank lines between sections. "[DTE]" loses its brackets,
        // and an entry is split at its first "=", so "k=a=b" gives "k" and "a=b". Escapes are not
        // undone, so this suits paths without "=", backslashes or line breaks.
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1Char('[')))
                sections.append({line.mid(1, line.size() - 2), {}});
            else if (!sections.isEmpty())
                sections.last().second.append(
                    {line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1)});
        }
        return sections;
    }
    QString indexValue(const QString &section, const QString &key) const
    {
        for (const auto &[name, entries] : index())
            if (name == section)
                for (const auto &[k, v] : entries)
                    if (k == key)
                        return v;
        return QStringLiteral("<none>");
    }
    // Keeps file order and repeats, so a section written twice shows up twice.
    QStringList indexSections() const
    {
        QStringList names;
        for (const auto &section : index())
            names << section.first;
        return names;
    }

    zvtest::ScopedHome home;
    QString dteFolder;
    QString libraryFile;
    QString standardFile;
    QString destination;
    QString folder;
    // Not owned: it points to a connection local to the test, which must outlive run().
    TSqlConnection *library = nullptr;
    QStringList log;
    QStringList messages;
};

// The full successful run, checked from the outcome down to the order of the log lines; the other
// tests each vary one condition of it.
TEST_F(BackupRunTest, MakesTheDatedFolderWithItsIndexBranchesDatabasesAndTemplates)
{
    const TBackupOutcome outcome = run();
    EXPECT_TRUE(outcome.Ran);
    EXPECT_EQ(outcome.BackupFolder, folder);
    EXPECT_TRUE(outcome.Failures.isEmpty()) << outcome.Failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    // These are file names, not branch names: "Tag Editors" is exported to TagEditors.reg and
    // "DBE" to dbe.reg.
    for (const char *name : {"dbe", "mp3e", "Preferences", "TagEditors", "Tools", "Wizards"})
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Registry/") + QLatin1String(name) +
                                      QStringLiteral(".reg")))
            << name;
    EXPECT_EQ(rowsOf(folder + QStringLiteral("DB/lib one.zdf")), 3);
    EXPECT_EQ(rowsOf(folder + QStringLiteral("DB/zelvar2.mdb")), 2);
    const QString song = dteFolder + QStringLiteral("Mein Lied é.xml");
    const QString songCopy = folder + QStringLiteral("Templates/DTE/Mein Lied é.xml");
    EXPECT_EQ(zvtest::readAll(songCopy), zvtest::readAll(song));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Templates/DBQ/readme.txt")));

    // [DBQ] has no "*.xml", so no keys and no section.
    EXPECT_EQ(indexSections(),
              (QStringList{QStringLiteral("Version"), QStringLiteral("DB"), QStringLiteral("DTE"),
                           QStringLiteral("FN2T"), QStringLiteral("FRW"), QStringLiteral("RTW"),
                           QStringLiteral("Columns")}));
    EXPECT_EQ(indexValue(QStringLiteral("Version"), QStringLiteral("BackupVersion")), QStringLiteral("1.7"));
    // Databases are indexed under the fixed keys ActiveDB and ZvDB, whereas a template's key is
    // the full path it was copied from. The value is the path of the copy in both cases.
    EXPECT_EQ(indexValue(QStringLiteral("DB"), QStringLiteral("ActiveDB")),
              folder + QStringLiteral("DB/lib one.zdf"));
    EXPECT_EQ(indexValue(QStringLiteral("DB"), QStringLiteral("ZvDB")),
              folder + QStringLiteral("DB/zelvar2.mdb"));
    EXPECT_EQ(indexValue(QStringLiteral("DTE"), song), songCopy);
    EXPECT_EQ(indexValue(QStringLiteral("DTE"), dteFolder + QStringLiteral("plain.xml")),
              folder + QStringLiteral("Templates/DTE/plain.xml"));
    EXPECT_EQ(indexValue(QStringLiteral("FRW"), home.file(QStringLiteral("templates/RENW/ren.xml"))),
              folder + QStringLiteral("Templates/FRW/ren.xml"));
    EXPECT_EQ(indexValue(QStringLiteral("Columns"), home.file(QStringLiteral("templates/columns/cols.xml"))),
              folder + QStringLiteral("Templates/COL/cols.xml"));

    // The program folder is logged with a trailing "/", although the Path value in the machine
    // file has none.
    const QStringList expectedStart{
        QStringLiteral("Locating installed software"),
        QStringLiteral("  Located installed program: /opt/zelvar/bin/"),
        QStringLiteral("Initiated - Creating directories"),
        QStringLiteral("  Created dir \"%1\"").arg(folder),
        QStringLiteral("  Created dir \"%1Registry/\"").arg(folder),
    };
    ASSERT_GE(log.size(), expectedStart.size());
    EXPECT_EQ(log.mid(0, expectedStart.size()), expectedStart);
    EXPECT_TRUE(log.contains(QStringLiteral("  Created dir \"%1Templates/COL/\"").arg(folder)));
    // Compared as one unbroken slice of the log, so an extra line in between fails the test as
    // much as a wrong order does. The accented file comes first among the DTE templates because
    // "M" sorts before "plain.xml".
    const QStringList sequence{
        QStringLiteral("Registry"),
        QStringLiteral("  Exported \"Zelvar2\\DBE\""),
        QStringLiteral("  Exported \"Zelvar2\\MP3E\""),
        QStringLiteral("  Exported \"Zelvar2\\Preferences\""),
        QStringLiteral("  Exported \"Zelvar2\\Tag Editors\""),
        QStringLiteral("  Exported \"Zelvar2\\Tools\""),
        QStringLiteral("  Exported \"Zelvar2\\Wizards\""),
        QStringLiteral("Copying Databases"),
        QStringLiteral("  Copied file \"%1\" to \"%2DB/lib one.zdf\"").arg(libraryFile, folder),
        QStringLiteral("  Copied file \"%1\" to \"%2DB/zelvar2.mdb\"").arg(standardFile, folder),
        QStringLiteral("Copying rename Dynamic Tag Editor templates"),
        QStringLiteral("  Copied file \"%1\" to \"%2\"").arg(song, songCopy)};
    // indexOf() on a string list matches whole entries, so the earlier "Created dir" line that
    // contains "Registry/" is not taken for the heading.
    const qsizetype at = log.indexOf(sequence.first());
    ASSERT_GE(at, 0);
    EXPECT_EQ(log.mid(at, sequence.size()), sequence);
    // The last six lines cover the final template copy, the clean-up of the preferences, two blank
    // lines and the closing line.
    EXPECT_EQ(log.mid(log.size() - 6),
              (QStringList{QStringLiteral("Copying column templates"),
                           QStringLiteral("  Copied file \"%1\" to \"%2Templates/COL/cols.xml\"")
                               .arg(home.file(QStringLiteral("templates/columns/cols.xml")), folder),
                           QStringLiteral("  Cleaned up preferences"), QString(), QString(),
                           QStringLiteral("All done.")}));
}

TEST_F(BackupRunTest, TheVersionIsWrittenInTheLocalesNotation)
{
    // Must precede run(), since the number is formatted while the index is written; German uses a
    // decimal comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    run();
    EXPECT_EQ(indexValue(QStringLiteral("Version"), QStringLiteral("BackupVersion")), QStringLiteral("1,7"));
}

// The branch of the store's own file, alone under its chain of keys, as text.
QByteArray storedBranch(const QString &branch)
{
    KeyStoreFormat::ParseError error;
    // Parses the hive file on disk, not the values in memory, so the expected branch does not
    // depend on the export code being tested.
    std::unique_ptr<KeyStoreFormat::Node> hive =
        KeyStoreFormat::parse(zvtest::readAll(KeyStore::hiveFile(RegistryHive::CurrentUser)), &error);
    EXPECT_TRUE(hive) << error.reason.toStdString();
    KeyStoreFormat::Node *zelvar = hive->child(u"Software")->child(u"Calverin Design")->child(u"Zelvar2");
    KeyStoreFormat::Node alone;
    // Rebuilds the same chain of parent keys that an export holds, so both sides can be compared
    // as serialized bytes.
    KeyStoreFormat::Node *chain = alone.ensureChild(QStringLiteral("Software"))
                                      ->ensureChild(QStringLiteral("Calverin Design"))
                                      ->ensureChild(QStringLiteral("Zelvar2"));
    // The matching node is moved out of hive, which is a private parse, so neither the store nor
    // its file changes.
    for (auto &child : zelvar->children)
        if (child->name == branch)
            chain->children.push_back(std::move(child));
    return KeyStoreFormat::serialize(alone, QString());
}

// Returns null when the file does not parse, after reporting the file and the reason; callers
// assert on the result before using it.
std::unique_ptr<KeyStoreFormat::Node> parsedExport(const QString &file)
{
    KeyStoreFormat::ParseError error;
    std::unique_ptr<KeyStoreFormat::Node> parsed = KeyStoreFormat::parse(zvtest::readAll(file), &error);
    EXPECT_TRUE(parsed) << file.toStdString() << ": " << error.reason.toStdString();
    return parsed;
}

TEST_F(BackupRunTest, EachBranchParsesBackToTheStoresBranchAndPreferencesLoseMachineBoundEntries)
{
    run();
    // Pairs of export file and store branch. Preferences is left out because its export is trimmed
    // on purpose and would not equal the stored branch.
    const QList<std::pair<QString, QString>> plain{
        {QStringLiteral("dbe"), QStringLiteral("DBE")},
        {QStringLiteral("mp3e"), QStringLiteral("MP3E")},
        {QStringLiteral("TagEditors"), QStringLiteral("Tag Editors")},
        {QStringLiteral("Tools"), QStringLiteral("Tools")},
        {QStringLiteral("Wizards"), QStringLiteral("Wizards")}};
    for (const auto &[file, branch] : plain) {
        std::unique_ptr<KeyStoreFormat::Node> parsed =
            parsedExport(folder + QStringLiteral("Registry/") + file + QStringLiteral(".reg"));
        ASSERT_TRUE(parsed);
        // Serializing both sides the same way compares their keys and values and ignores how the
        // export file itself is laid out.
        EXPECT_EQ(KeyStoreFormat::serialize(*parsed, QString()), storedBranch(branch)) << file.toStdString();
    }

    std::unique_ptr<KeyStoreFormat::Node> parsed =
        parsedExport(folder + QStringLiteral("Registry/Preferences.reg"));
    ASSERT_TRUE(parsed);
    KeyStoreFormat::Node *preferences =
        parsed->child(u"Software")->child(u"Calverin Design")->child(u"Zelvar2")->child(u"Preferences");
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences->child(u"Cache"), nullptr);
    EXPECT_EQ(preferences->child(u"Paths"), nullptr);
    // Colors must survive beside the two subkeys that are dropped, so leaving out all subkeys
    // would fail here.
    ASSERT_NE(preferences->child(u"Colors"), nullptr);
    EXPECT_EQ(preferences->child(u"Colors")->value(u"Grid")->dword, 255u);
    for (const char16_t *gone : {u"Filename Changer Last Path", u"CDAudioDrive", u"Window Options"})
        EXPECT_EQ(preferences->value(gone), nullptr);
    ASSERT_NE(preferences->value(u"Language File"), nullptr);
    EXPECT_EQ(preferences->value(u"Language File")->text, QStringLiteral("english.etf"));
    ASSERT_NE(preferences->value(u"Proxy PWD"), nullptr);
    EXPECT_EQ(preferences->value(u"Proxy PWD")->text, QStringLiteral("<protected>"));
    // The store itself keeps everything.
    RegistryKey paths(RegistryHive::CurrentUser, true);
    // Paths is gone from the export but must still open in the store, so the trimming worked on a
    // copy.
    EXPECT_TRUE(paths.openKeyReadOnly(kZelvar + QStringLiteral("\\Preferences\\Paths")));
}

TEST_F(BackupRunTest, APasswordLeftInClearTextNeverReachesTheBackup)
{
    // Overwrites the marker that SetUp() stored with a plain password.
    write("Preferences", "Proxy PWD", QStringLiteral("s3cret!"));
    run();
    // Searches the raw text, not the parsed values, so the password is found wherever it might
    // stand in the file.
    const QByteArray text = zvtest::readAll(folder + QStringLiteral("Registry/Preferences.reg"));
    EXPECT_FALSE(text.contains("s3cret!"));
    EXPECT_TRUE(text.contains("\"Proxy PWD\"=sz:\"<protected>\""));
}

TEST_F(BackupRunTest, TheLibraryCopyIsConsistentWhileAnotherConnectionWrites)
{
    TSqlConnection program(QStringLiteral("program library"));
    ASSERT_TRUE(program.Open(libraryFile));
    library = &program;
    TSqlConnection writer(QStringLiteral("writer"));
    ASSERT_TRUE(writer.Open(libraryFile));
    // The transaction stays open during the whole backup, so its 50 rows are written but not
    // committed when the copy is made.
    ASSERT_TRUE(writer.BeginTrans());
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(writer.Exec(QStringLiteral("INSERT INTO tblFile (name) VALUES (?)"),
                                {QStringLiteral("pending")}));

    const TBackupOutcome outcome = run();
    EXPECT_TRUE(outcome.Failures.isEmpty()) << outcome.Failures.join(QLatin1Char('\n')).toStdString();
    QString integrity;
    // Three rows, those committed before the writer began; any of the 50 pending ones would mean
    // the copy had caught a half-done change.
    EXPECT_EQ(rowsOf(folder + QStringLiteral("DB/lib one.zdf"), &integrity), 3);
    EXPECT_EQ(integrity, QStringLiteral("ok"));
    // The commit must still work after the backup, which gives 3 + 50 = 53 rows in the source.
    EXPECT_TRUE(writer.CommitTrans());
    EXPECT_EQ(rowsOf(libraryFile), 53);
}

TEST_F(BackupRunTest, ASecondRunInTheSameMinuteReusesTheFolderWithAFreshIndex)
{
    run();
    // Makes sure that the first index had the entry, or its absence after the second run would
    // prove nothing.
    ASSERT_NE(indexValue(QStringLiteral("DTE"), dteFolder + QStringLiteral("plain.xml")),
              QStringLiteral("<none>"));
    ASSERT_TRUE(QFile::remove(dteFolder + QStringLiteral("plain.xml")));
    zvtest::writeAll(dteFolder + QStringLiteral("Mein Lied é.xml"), "<template id=\"changed\"/>");
    // Cleared so that the final check sees lines of the second run alone.
    log.clear();

    const TBackupOutcome outcome = run();
    EXPECT_EQ(outcome.BackupFolder, folder);
    EXPECT_TRUE(outcome.Failures.isEmpty());
    // The fixed clock gives both runs the same minute and hence the same name, so exactly one
    // folder may exist.
    EXPECT_EQ(QDir(destination).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("040203 - 14.05")});
    // A template deleted between the runs must vanish from the index, which is therefore built
    // anew and not merged into the old one.
    EXPECT_EQ(indexValue(QStringLiteral("DTE"), dteFolder + QStringLiteral("plain.xml")),
              QStringLiteral("<none>"));
    EXPECT_EQ(zvtest::readAll(folder + QStringLiteral("Templates/DTE/Mein Lied é.xml")),
              "<template id=\"changed\"/>");
    EXPECT_EQ(indexSections().count(QStringLiteral("DTE")), 1);
    EXPECT_EQ(log.last(), QStringLiteral("All done."));
}

TEST_F(BackupRunTest, AnUnreadableTemplateIsLoggedLeftOutOfTheIndexAndNamed)
{
    const QString gone = dteFolder + QStringLiteral("gone.xml");
    // A link to a missing file cannot be read even by a user with full rights, which removing read
    // permission would not guarantee. The run must still list it in order to report it.
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("nowhere/gone.xml")), gone));
    const QString target = folder + QStringLiteral("Templates/DTE/gone.xml");

    const TBackupOutcome outcome = run();
    EXPECT_TRUE(log.contains(QStringLiteral("  Failed to copy file \"%1\" to \"%2\"").arg(gone, target)));
    EXPECT_EQ(indexValue(QStringLiteral("DTE"), gone), QStringLiteral("<none>"));
    EXPECT_FALSE(QFileInfo::exists(target));
    // Failures holds the path of the source, not that of the intended copy.
    EXPECT_EQ(outcome.Failures, QStringList{gone});
    EXPECT_NE(log.last(), QStringLiteral("All done."));
    // The rest is backed up all the same.
    EXPECT_NE(indexValue(QStringLiteral("DTE"), dteFolder + QStringLiteral("plain.xml")),
              QStringLiteral("<none>"));
}

TEST_F(BackupRunTest, ADatabaseThatCannotBeCopiedIsNotIndexed)
{
    const QString broken = home.file(QStringLiteral("data/broken.zdf"));
    // Content is needed here, because an empty file would open as an empty SQLite database. The
    // 37-character text repeated 40 times gives 1480 bytes without the SQLite header.
    zvtest::writeAll(broken, QByteArray("this is no database file, only text; ").repeated(40));
    write("Preferences\\Paths", "Recent Database", broken);

    const TBackupOutcome outcome = run();
    EXPECT_TRUE(log.contains(
        QStringLiteral("  Failed to copy file \"%1\" to \"%2DB/broken.zdf\"").arg(broken, folder)));
    // The failed copy gets no ActiveDB entry, while the standard database is still copied and
    // indexed.
    EXPECT_EQ(indexValue(QStringLiteral("DB"), QStringLiteral("ActiveDB")), QStringLiteral("<none>"));
    EXPECT_EQ(indexValue(QStringLiteral("DB"), QStringLiteral("ZvDB")),
              folder + QStringLiteral("DB/zelvar2.mdb"));
    EXPECT_EQ(outcome.Failures, QStringList{broken});
}

TEST_F(BackupRunTest, WithoutTheProgramsAppPathsEntryNothingIsCreated)
{
    writeMachineFile(false);
    const TBackupOutcome outcome = run();
    EXPECT_FALSE(outcome.Ran);
    // The program is looked up before any folder is made, so a refusal leaves nothing behind.
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_EQ(log, QStringList{QStringLiteral("Locating installed software")});
    // Asserted because first() on an empty list is not allowed.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(),
              QStringLiteral(
                  "Error: \rCould not locate the installed version of\r\tZelvar 2\r\rTherefore the backup "
                  "tool cannot continue.\rYou are recommended to backup your files on your own"));
}

TEST_F(BackupRunTest, AnEmptyDestinationCreatesNothing)
{
    // Two blanks and not an empty string, so a destination of nothing but spaces has to be refused
    // as well.
    destination = QStringLiteral("  ");
    const TBackupOutcome outcome = run();
    EXPECT_FALSE(outcome.Ran);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(outcome.BackupFolder.isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("Initiated - Creating directories")));
}

TEST(BackupIndexFile, KeepsPathKeysWhole)
{
    zvtest::ScopedHome home;
    TBackupIndexFile index(home.file(QStringLiteral("index.zrf")));
    index.WriteString(QStringLiteral("Version"), QStringLiteral("BackupVersion"), QStringLiteral("1.7"));
    index.WriteString(QStringLiteral("DTE"), QStringLiteral("/a/b c/é.xml"), QStringLiteral("/x/é.xml"));
    // Writing the same key again replaces its value in place: the expected file has one DTE entry,
    // with the second value. The Escapes=1 line comes from the class itself.
    index.WriteString(QStringLiteral("DTE"), QStringLiteral("/a/b c/é.xml"), QStringLiteral("/y/é.xml"));
    ASSERT_TRUE(index.Save()) << index.ErrorString().toStdString();
    EXPECT_EQ(
        zvtest::readAll(home.file(QStringLiteral("index.zrf"))),
        QStringLiteral("[Version]\nBackupVersion=1.7\nEscapes=1\n\n[DTE]\n/a/b c/é.xml=/y/é.xml\n").toUtf8());

    // The parent folder does not exist, so Save() has to return false and explain why instead of
    // creating it.
    TBackupIndexFile unwritable(home.file(QStringLiteral("no/such/folder/index.zrf")));
    unwritable.WriteString(QStringLiteral("Version"), QStringLiteral("BackupVersion"), QStringLiteral("1.7"));
    EXPECT_FALSE(unwritable.Save());
    EXPECT_FALSE(unwritable.ErrorString().isEmpty());
}

// A path holding "=", a line break or a backslash stays one key and one value;
// an index of the older, unescaped form still reads as it was written.
TEST(BackupIndexFile, KeysAndValuesThatWouldSplitALineAreEscaped)
{
    zvtest::ScopedHome home;
    const QString file = home.file(QStringLiteral("index.zrf"));
    // The second key has a real line break, the third a backslash followed by the letter n; after
    // a round trip they must still differ. The last two start with characters that could be taken
    // for a section heading, a comment or an empty key.
    const struct {
        const char *Key;
        const char *Value;
    } cases[] = {
        {"/t/a=b.xml", "/backup/a=b.xml"},
        {"/t/two\nlines.xml", "/backup/two\nlines.xml"},
        {"/t/back\\slash\\n.xml", "/backup/cr\r.xml"},
        {"[DTE]", ";not a comment"},
        {";x.xml", "=y.xml"},
    };
    TBackupIndexFile index(file);
    index.WriteString(QStringLiteral("Version"), QStringLiteral("BackupVersion"), QStringLiteral("1.7"));
    for (const auto &c : cases)
        index.WriteString(QStringLiteral("DTE"), QString::fromUtf8(c.Key), QString::fromUtf8(c.Value));
    ASSERT_TRUE(index.Save()) << index.ErrorString().toStdString();
    const QByteArray text = zvtest::readAll(file);
    // Two section headings, BackupVersion, Escapes, one blank line and five entries make 10 line
    // ends; a line break left unescaped would add to them.
    EXPECT_EQ(text.count('\n'), 2 + 1 + 1 + 1 + std::size(cases)) << text.toStdString();
    // "=" is escaped in the key alone. In the value it can stand as it is, since the first
    // unescaped "=" already ended the key.
    EXPECT_TRUE(text.contains("/t/a\\=b.xml=/backup/a=b.xml\n")) << text.toStdString();

    // A second object, so that the values come from the file and not from what the first one holds
    // in memory.
    TBackupIndexFile read(file);
    ASSERT_TRUE(read.Load()) << read.ErrorString().toStdString();
    QStringList keys;
    for (const auto &c : cases) {
        keys << QString::fromUtf8(c.Key);
        EXPECT_EQ(read.ReadString(QStringLiteral("DTE"), QString::fromUtf8(c.Key)),
                  QString::fromUtf8(c.Value))
            << c.Key;
    }
    // Keys come back unescaped and in the order they were written.
    EXPECT_EQ(read.Keys(QStringLiteral("DTE")), keys);
    EXPECT_EQ(read.ReadString(QStringLiteral("Version"), QStringLiteral("BackupVersion")),
              QStringLiteral("1.7"));
    EXPECT_EQ(read.Text(), text) << "read and written again, the same bytes";

    // The older form: raw paths, split at the first "=", a backslash as it stands.
    ASSERT_TRUE(zvtest::writeAll(file, "[Version]\nBackupVersion=1.7\n\n[DB]\nActiveDB=/b/DB/dbe.zdf\n\n"
                                       "[RTW]\n/t/x\\n.xml=/b/Templates/RTW/x\\n.xml\n"));
    // Without Escapes=1 the text is taken literally, so the backslash and n in the RTW entry stay
    // two characters and do not become a line break.
    TBackupIndexFile old(file);
    ASSERT_TRUE(old.Load());
    EXPECT_EQ(old.ReadString(QStringLiteral("DB"), QStringLiteral("ActiveDB")),
              QStringLiteral("/b/DB/dbe.zdf"));
    EXPECT_EQ(old.ReadString(QStringLiteral("RTW"), QStringLiteral("/t/x\\n.xml")),
              QStringLiteral("/b/Templates/RTW/x\\n.xml"));
}

} // namespace
