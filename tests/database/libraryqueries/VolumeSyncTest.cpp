// Synchronising a volume with its folder: new, changed and removed files, an
// unreachable folder that must not empty the volume, the summary page, the progress
// window and the failures on the way.
#include "LibraryQueriesSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using libraryqueries::Library;

namespace {

constexpr int kVolume = 1;

struct SyncLibrary : Library {
    SyncLibrary()
    {
        for (int i = 0; i < 6; ++i)
            files << write(QStringLiteral("vol/%1.mp3").arg(QChar('a' + i)),
                           {"Artist", QByteArray("Title ") + QByteArray::number(i), "Vol", "2001", ""});
        folder = home.file("music/vol");
    }

    // Synchronises the folder and returns the summary page.
    QString sync(bool removeMissing)
    {
        errorLogs.clear();
        data().SynchronizeVolume(kVolume, removeMissing, {folder}, true);
        if (errorLogs.size() != 1)
            return QString();
        return QString::fromUtf8(zvtest::readAll(errorLogs[0].file));
    }
    QStringList storedNames()
    {
        return column(
            "SELECT path || '/' || filename FROM tblDetail WHERE alias_id = ? ORDER BY path, filename",
            {kVolume});
    }

    QStringList files;
    QString folder;
};

// The section of the page with that caption and count, or empty.
QString section(const QString &page, int text, int count)
{
    const QString caption = QStringLiteral("Synchronization %1 (%2 items)").arg(text).arg(count);
    const qsizetype at = page.indexOf(caption);
    if (at < 0)
        return QString();
    return page.mid(at, page.indexOf(QStringLiteral("</table>"), at) - at);
}

void touch(const QString &file, int secondsLater)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater), QFileDevice::FileModificationTime));
}

} // namespace

TEST(VolumeSync, AFirstSyncAddsTheFolderAndStampsTheVolume)
{
    SyncLibrary lib;
    const QString page = lib.sync(false);
    EXPECT_EQ(lib.storedNames(), lib.files);
    for (const QString &file : lib.files)
        EXPECT_TRUE(section(page, 1, 6).contains("<li>" + file + "<br>")) << file.toStdString();
    EXPECT_TRUE(page.contains("<td class=\"pgtitle\">Synchronization 4</td>"));
    EXPECT_EQ(lib.scalar("SELECT sync_timestamp FROM tblAliases WHERE alias_id = 1").toInt(), 20240307);
    EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE album = 'Vol'").toInt(), 6);
    ASSERT_EQ(lib.errorLogs.size(), 1);
    EXPECT_EQ(lib.errorLogs[0].file, lib.management.Temp + "/~syncmry.html");
    EXPECT_EQ(lib.errorLogs[0].caption, QStringLiteral("Synchronization 7"));
    EXPECT_EQ(lib.errorLogs[0].subtitle, QStringLiteral("Synchronization 8"));
    EXPECT_EQ(lib.rec.BusyDepth, 0);
    EXPECT_EQ(lib.progress.Calls.first(), QStringLiteral("show 14 0"));
    EXPECT_EQ(lib.progress.Calls.last(), QStringLiteral("close"));
    EXPECT_EQ(lib.progress.Calls.count("range 6"), 2); // the folder's files, then the new ones
    EXPECT_EQ(lib.progress.LastText, QString());
    EXPECT_TRUE(lib.rec.Errors.isEmpty());
}

TEST(VolumeSync, AnUnchangedVolumeReportsNothing)
{
    SyncLibrary lib;
    lib.sync(false);
    lib.clock = lib.clock.addDays(30);
    const QString page = lib.sync(true);
    EXPECT_TRUE(page.contains("<td class=\"pgtitle\">Synchronization 6</td>"));
    EXPECT_FALSE(page.contains("items)"));
    EXPECT_TRUE(page.endsWith("  </td></tr></body></html>\n"));
    EXPECT_EQ(lib.storedNames().size(), 6);
    EXPECT_EQ(lib.scalar("SELECT sync_timestamp FROM tblAliases WHERE alias_id = 1").toInt(), 20240406);
    // Without the summary no page is shown.
    lib.errorLogs.clear();
    lib.data().SynchronizeVolume(kVolume, true, {lib.folder}, false);
    EXPECT_TRUE(lib.errorLogs.isEmpty());
}

TEST(VolumeSync, AChangedFileIsReadAgain)
{
    SyncLibrary lib;
    lib.sync(false);
    zvtest::writeAll(lib.files[2], addfiles::mp3({"Artist", "Retitled", "Vol", "2001", ""}));
    touch(lib.files[2], 3600);
    const QString page = lib.sync(false);
    EXPECT_EQ(section(page, 2, 1),
              QStringLiteral("Synchronization 2 (1 items)</span></td></tr><tr><td><ul><li>") + lib.files[2] +
                  "<br></ul></td></tr>");
    EXPECT_EQ(lib.scalar("SELECT title FROM tblDetail WHERE filename = 'c.mp3'").toString(),
              QStringLiteral("Retitled"));
    EXPECT_EQ(lib.storedNames().size(), 6);
    // Read again, the row's stamp is the file's: the next run finds nothing.
    EXPECT_TRUE(lib.sync(false).contains("Synchronization 6"));
}

TEST(VolumeSync, AMissingFileGoesOnlyWithRemoveMissing)
{
    SyncLibrary lib;
    lib.sync(false);
    ASSERT_TRUE(QFile::remove(lib.files[4]));

    const QString kept = lib.sync(false);
    EXPECT_EQ(lib.storedNames().size(), 6);
    EXPECT_TRUE(kept.contains("Synchronization 6")) << kept.toStdString();

    const QString removed = lib.sync(true);
    EXPECT_FALSE(lib.storedNames().contains(lib.files[4]));
    EXPECT_EQ(lib.storedNames().size(), 5);
    EXPECT_TRUE(section(removed, 3, 1).contains(lib.files[4]));
    EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE album = 'Vol'").toInt(), 5);
}

// An unmounted disk looks like a folder that is gone: its rows stay and are listed.
TEST(VolumeSync, AFolderThatIsGoneKeepsItsRows)
{
    SyncLibrary lib;
    lib.sync(false);
    ASSERT_TRUE(QDir().rename(lib.folder, lib.home.file("music/elsewhere")));
    const QString page = lib.sync(true);
    EXPECT_EQ(lib.storedNames(), lib.files);
    const QString unreachable = section(page, 5, 6);
    for (const QString &file : lib.files)
        EXPECT_TRUE(unreachable.contains(file)) << file.toStdString();
    EXPECT_TRUE(section(page, 3, 1).isEmpty() && !page.contains("Synchronization 3"));
}

TEST(VolumeSync, NewFilesAreAddedByExactNameAndListedEscaped)
{
    SyncLibrary lib;
    lib.sync(false);
    const QString odd = lib.write("vol/<i>&.mp3", {"Odd", "Name", "Vol", "", ""});
    // "A.mp3" beside the stored "a.mp3" is another file.
    const QString upper = lib.write("vol/A.mp3", {"Upper", "Case", "Vol", "", ""});
    const QString page = lib.sync(false);
    const QString added = section(page, 1, 2);
    EXPECT_TRUE(added.contains("<li>" + lib.folder + "/&lt;i&gt;&amp;.mp3<br>")) << page.toStdString();
    EXPECT_FALSE(page.contains("<i>&"));
    EXPECT_TRUE(added.contains("<li>" + upper + "<br>"));
    EXPECT_TRUE(lib.storedNames().contains(odd));
    EXPECT_TRUE(lib.storedNames().contains(upper));
    EXPECT_EQ(lib.storedNames().size(), 8);
}

TEST(VolumeSync, FoldersOfOtherVolumesAndEmptyListsAddNothing)
{
    SyncLibrary lib;
    lib.data().SynchronizeVolume(kVolume, false, {}, false);
    EXPECT_EQ(lib.count("tblDetail"), 0);
    EXPECT_EQ(lib.scalar("SELECT sync_timestamp FROM tblAliases WHERE alias_id = 1").toInt(), 20240307);
    EXPECT_TRUE(lib.scalar("SELECT sync_timestamp FROM tblAliases WHERE alias_id = 2").isNull());
}

// The additions are rolled back and reported; what happened before stays, and the
// volume is still stamped.
TEST(VolumeSync, AFailedAdditionIsRolledBackAndShown)
{
    SyncLibrary lib;
    lib.sync(false);
    ASSERT_TRUE(QFile::remove(lib.files[0]));
    lib.write("vol/new.mp3", {"N", "N", "Vol", "", ""});
    // A reference checked only at commit time fails the addition's transaction.
    ASSERT_TRUE(lib.db().Exec("CREATE TABLE probe (volume INTEGER REFERENCES tblAliases (alias_id) "
                              "DEFERRABLE INITIALLY DEFERRED)"));
    ASSERT_TRUE(lib.db().Exec("CREATE TRIGGER spoil AFTER INSERT ON tblDetail WHEN NEW.filename = 'new.mp3' "
                              "BEGIN INSERT INTO probe VALUES (999); END"));
    lib.clock = lib.clock.addDays(1);
    lib.progress.Calls.clear();
    lib.sync(true);
    EXPECT_EQ(lib.storedNames().size(), 5);
    EXPECT_FALSE(lib.storedNames().contains(lib.files[0]));
    ASSERT_EQ(lib.rec.Errors.size(), 1);
    EXPECT_TRUE(
        lib.rec.Errors[0].startsWith("An error occured while adding the new files\rThe transaction will be "
                                     "rolled back\r\rActive file: " +
                                     lib.folder + "/new.mp3\r\rError:\r"))
        << lib.rec.Errors[0].toStdString();
    EXPECT_EQ(lib.scalar("SELECT sync_timestamp FROM tblAliases WHERE alias_id = 1").toInt(), 20240308);
    EXPECT_FALSE(lib.db().InTransaction());
    EXPECT_EQ(lib.progress.Calls.last(), QStringLiteral("close"));
}

TEST(VolumeSync, AFailingStatementEndsTheRunWithTheWindowClosed)
{
    SyncLibrary lib;
    ASSERT_TRUE(lib.db().Exec("CREATE TEMP TRIGGER spoil BEFORE UPDATE ON tblAliases "
                              "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    EXPECT_THROW(lib.data().SynchronizeVolume(kVolume, false, {lib.folder}, true), EDatabaseError);
    EXPECT_EQ(lib.progress.Calls.first(), QStringLiteral("show 14 0"));
    EXPECT_EQ(lib.progress.Calls.last(), QStringLiteral("close"));
    EXPECT_EQ(lib.rec.BusyDepth, 0);
    EXPECT_TRUE(lib.errorLogs.isEmpty());
}

TEST(VolumeSync, NeedsTheManagementModule)
{
    SyncLibrary lib;
    lib.data().SetLibraryServices({});
    EXPECT_THROW(lib.data().SynchronizeVolume(kVolume, false, {lib.folder}, true), EDatabaseError);
    EXPECT_EQ(lib.count("tblDetail"), 0);
}
