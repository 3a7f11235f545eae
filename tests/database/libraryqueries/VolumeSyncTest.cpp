// Synchronising a volume with its folder: new, changed and removed files, an
// unreachable folder that must not empty the volume, the summary page, the progress
// window and the failures on the way.
#include "LibraryQueriesSupport.h"

#include "database/addtodbwizard/LibraryLockHolder.h"
#include "database/core/VolumeReach.h"
#include "platform/MountTable.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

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
    const QString caption = QStringLiteral("Synchronization %1 (%2 %3)")
                                .arg(text)
                                .arg(count)
                                .arg(count == 1 ? QStringLiteral("item") : QStringLiteral("items"));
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
    EXPECT_FALSE(page.contains("item)") || page.contains("items)"));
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
              QStringLiteral("Synchronization 2 (1 item)</span></td></tr><tr><td><ul><li>") + lib.files[2] +
                  "<br></ul></td></tr>");
    EXPECT_EQ(lib.scalar("SELECT title FROM tblDetail WHERE filename = 'c.mp3'").toString(),
              QStringLiteral("Retitled"));
    EXPECT_EQ(lib.storedNames().size(), 6);
    // Read again, the row's stamp is the file's: the next run finds nothing.
    EXPECT_TRUE(lib.sync(false).contains("Synchronization 6"));
}

// Another program writes to the library all along, and nobody waits for it here: a
// changed file whose row kept its old values is not listed as changed. It is named once,
// with the library and the other program, and the summary shows what was done.
TEST(VolumeSync, ChangedFilesWhoseRowsWereNotUpdatedAreNotListedAsChanged)
{
    SyncLibrary lib;
    lib.sync(false);
    for (int i : {1, 4}) {
        zvtest::writeAll(lib.files[i], addfiles::mp3({"Artist", "Retitled", "Vol", "2001", ""}));
        touch(lib.files[i], 3600);
    }
    ASSERT_TRUE(lib.db().Exec("PRAGMA busy_timeout = 0"));
    locktest::TLockHolder holder;
    ASSERT_TRUE(holder.Hold(lib.db().FileName(), lib.home.path()));
    lib.rec.Errors.clear();
    lib.clock = lib.clock.addDays(1);

    const QString page = lib.sync(false);

    EXPECT_FALSE(page.contains("Synchronization 2 (")) << page.toStdString();
    const QString notUpdated = section(page, 19, 2);
    EXPECT_TRUE(notUpdated.contains("<li>" + lib.files[1] + "<br>")) << page.toStdString();
    EXPECT_TRUE(notUpdated.contains("<li>" + lib.files[4] + "<br>")) << page.toStdString();
    ASSERT_EQ(lib.rec.Errors.size(), 1) << lib.rec.Errors.join("|").toStdString();
    const QString message = lib.rec.Errors[0];
    EXPECT_TRUE(
        message.contains("Another program is writing to the library \"" + lib.db().FileName() + "\"."))
        << message.toStdString();
    EXPECT_TRUE(message.contains(lib.files[1] + "\n" + lib.files[4])) << message.toStdString();
    EXPECT_FALSE(message.contains(lib.files[0])) << message.toStdString();
    EXPECT_EQ(lib.column("SELECT title FROM tblDetail ORDER BY filename"),
              (QStringList{"Title 0", "Title 1", "Title 2", "Title 3", "Title 4", "Title 5"}));
    // Not stamped as synchronised on a day it was not.
    EXPECT_EQ(lib.scalar("SELECT sync_timestamp FROM tblAliases WHERE alias_id = 1").toInt(), 20240307);

    // Once the other program has finished, the rows follow the files.
    ASSERT_TRUE(holder.Finished());
    EXPECT_EQ(lib.module->RefreshStaleFiles(), 2);
    EXPECT_EQ(lib.column("SELECT title FROM tblDetail ORDER BY filename"),
              (QStringList{"Title 0", "Retitled", "Title 2", "Title 3", "Retitled", "Title 5"}));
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

// New files whose audio header is damaged go in with what their header tells truly and are
// named as damaged; a file that holds no audio the suite reads is not added, as a file that
// cannot be read.
TEST(VolumeSync, NewFilesWithDamagedHeadersAreNamedAndNoAudioIsNotAdded)
{
    SyncLibrary lib;
    lib.sync(false);
    const QByteArray absurd =
        zvtest::readAll(zvtest::dataPath(QStringLiteral("musepack/sv8-absurd-count.mpc")));
    ASSERT_GT(absurd.size(), 1000);
    const QString damaged = lib.folder + QStringLiteral("/absurd.mpc");
    const QString garbage = lib.folder + QStringLiteral("/garbage.mp3");
    ASSERT_TRUE(zvtest::writeAll(damaged, absurd));
    QByteArray noise(5000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    ASSERT_TRUE(zvtest::writeAll(garbage, noise));
    lib.rec.Errors.clear();
    lib.sync(false);
    ASSERT_EQ(lib.rec.Errors.size(), 1) << lib.rec.Errors.join("|").toStdString();
    const QString said = lib.rec.Errors[0];
    // "These files could not be added to the library:", text 14 of the synchronisation's, each
    // with the reason the add gives.
    EXPECT_TRUE(said.contains(QStringLiteral("Synchronization 14\r\r") + garbage +
                              QStringLiteral(": not a readable audio file: it holds data of a kind this "
                                             "program does not know")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(
        QStringLiteral("These files were added, but the header of their audio is damaged:\r\r") + damaged +
        QStringLiteral(": its Musepack stream header counts 9223372036854775807 "
                       "samples")))
        << said.toStdString();
    EXPECT_TRUE(lib.storedNames().contains(damaged));
    EXPECT_FALSE(lib.storedNames().contains(garbage));
    EXPECT_EQ(lib.scalar("SELECT filesize FROM tblDetail WHERE filename = 'absurd.mpc'").toLongLong(),
              absurd.size());
    EXPECT_EQ(lib.scalar("SELECT frequency FROM tblDetail WHERE filename = 'absurd.mpc'").toInt(), 32000);
}

TEST(VolumeSync, FoldersOfOtherVolumesAndEmptyListsAddNothing)
{
    SyncLibrary lib;
    lib.data().SynchronizeVolume(kVolume, false, {}, false);
    EXPECT_EQ(lib.count("tblDetail"), 0);
    EXPECT_EQ(lib.scalar("SELECT sync_timestamp FROM tblAliases WHERE alias_id = 1").toInt(), 20240307);
    EXPECT_TRUE(lib.scalar("SELECT sync_timestamp FROM tblAliases WHERE alias_id = 2").isNull());
}

// The batch of the failed addition is rolled back and reported, saying truly what went
// in (the batches are committed one by one); what happened before stays, and the volume
// is still stamped.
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
        lib.rec.Errors[0].startsWith("An error occured while adding the new files\r0 of the 1 new files were "
                                     "added; the others are not in the library.\r\rActive file: " +
                                     lib.folder + "/new.mp3\r\rError:\r"))
        << lib.rec.Errors[0].toStdString();
    EXPECT_EQ(lib.scalar("SELECT sync_timestamp FROM tblAliases WHERE alias_id = 1").toInt(), 20240308);
    EXPECT_FALSE(lib.db().InTransaction());
    EXPECT_EQ(lib.progress.Calls.last(), QStringLiteral("close"));
}

// A full disk in the middle of the additions: the batches before it stay, and the
// message says how many went in instead of that everything was undone.
TEST(VolumeSync, AFullDiskDuringTheAdditionsSaysWhatWentIn)
{
    SyncLibrary lib;
    for (int i = 0; i < 200; ++i)
        lib.write(QStringLiteral("vol/n%1.mp3").arg(i, 3, 10, QChar('0')), {"N", "N", "Vol", "", ""});
    const qint64 pages = lib.scalar("PRAGMA page_count").toLongLong();
    ASSERT_TRUE(lib.db().Exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 6)));
    lib.sync(false);
    const qint64 stored = lib.storedNames().size();
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 206);
    ASSERT_EQ(lib.rec.Errors.size(), 1);
    EXPECT_TRUE(
        lib.rec.Errors[0].startsWith(QStringLiteral("An error occured while adding the new files\r"
                                                    "%1 of the 206 new files were added; the others are "
                                                    "not in the library.")
                                         .arg(stored)))
        << lib.rec.Errors[0].toStdString();
    EXPECT_TRUE(lib.rec.Errors[0].endsWith("database or disk is full")) << lib.rec.Errors[0].toStdString();
    EXPECT_FALSE(lib.rec.Errors[0].contains("rolled back"));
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

// ---------------------------------------------------------------- offline disks

namespace {

// Ten files on a disk mounted at music/disk, stored and known as the volume's root.
struct DiskLibrary : Library {
    DiskLibrary()
    {
        root = home.file("music/disk");
        for (int i = 0; i < 10; ++i)
            files << write(QStringLiteral("disk/%1.mp3").arg(i), {"Artist", "Title", "Disk", "", ""});
        data().SynchronizeVolume(kVolume, false, {root}, false);
        data().AddVolumePath(kVolume, root);
        mountedAt = root;
        MountTable::SetTableForTests([this] {
            QList<TMountEntry> table{
                {QStringLiteral("/"), QStringLiteral("ext4"), QStringLiteral("/dev/sda1")}};
            if (!mountedAt.isEmpty())
                table.append({mountedAt, QStringLiteral("ext4"), QStringLiteral("/dev/sdb1")});
            return table;
        });
        VolumeReach::SetConfiguredMountPointsForTests([this] { return QStringList{root}; });
        TLibraryServices services = data().LibraryServices();
        services.AskYesNo = [this](const QString &question) {
            questions << question;
            return answer;
        };
        data().SetLibraryServices(services);
    }
    ~DiskLibrary()
    {
        MountTable::SetTableForTests({});
        VolumeReach::SetConfiguredMountPointsForTests({});
    }

    // The disk goes away and leaves its empty mount point; its files wait elsewhere.
    void unmount()
    {
        const QString away = home.file("away");
        QDir().mkpath(away);
        for (const QString &file : std::as_const(files))
            ASSERT_TRUE(QFile::rename(file, away + "/" + QFileInfo(file).fileName()));
        mountedAt.clear();
    }
    void mount()
    {
        for (const QString &file : std::as_const(files))
            QFile::rename(home.file("away/") + QFileInfo(file).fileName(), file);
        mountedAt = root;
    }
    QString sync()
    {
        errorLogs.clear();
        data().SynchronizeVolume(kVolume, true, {root}, true);
        return errorLogs.size() == 1 ? QString::fromUtf8(zvtest::readAll(errorLogs[0].file)) : QString();
    }
    QStringList stored()
    {
        return column("SELECT path || '/' || filename FROM tblDetail WHERE alias_id = ? ORDER BY id",
                      {kVolume});
    }

    QString root;
    QString mountedAt;
    QStringList files;
    QStringList questions;
    bool answer = false;
};

} // namespace

TEST(VolumeSyncOffline, AnUnmountedDiskKeepsEveryRowAndAMountedOneLosesOnlyItsMissingFiles)
{
    DiskLibrary lib;
    ASSERT_EQ(lib.stored(), lib.files);

    lib.unmount();
    const QString offline = lib.sync();
    EXPECT_EQ(lib.stored(), lib.files);
    const QString kept = section(offline, 5, 10);
    for (const QString &file : lib.files)
        EXPECT_TRUE(kept.contains("<li>" + file + "<br>")) << file.toStdString();
    EXPECT_FALSE(offline.contains("Synchronization 3"));
    EXPECT_TRUE(lib.questions.isEmpty());

    // Empty but not set up as a mount point: the folder is still no proof the files went.
    VolumeReach::SetConfiguredMountPointsForTests([] { return QStringList(); });
    lib.sync();
    EXPECT_EQ(lib.stored(), lib.files);

    lib.mount();
    VolumeReach::SetConfiguredMountPointsForTests([&lib] { return QStringList{lib.root}; });
    ASSERT_TRUE(QFile::remove(lib.files[3]));
    ASSERT_TRUE(QFile::remove(lib.files[7]));
    const QString online = lib.sync();
    QStringList expected = lib.files;
    expected.removeAt(7);
    expected.removeAt(3);
    EXPECT_EQ(lib.stored(), expected);
    EXPECT_TRUE(section(online, 3, 2).contains(lib.files[3]));
    EXPECT_TRUE(section(online, 3, 2).contains(lib.files[7]));
    EXPECT_TRUE(lib.questions.isEmpty());
    EXPECT_TRUE(lib.rec.Errors.isEmpty()) << lib.rec.Errors.join('\n').toStdString();
}

// Stale files in the mount point of a disk that is not mounted are not the disk's.
TEST(VolumeSyncOffline, AFilledMountPointWithoutItsDiskKeepsTheRows)
{
    DiskLibrary lib;
    lib.unmount();
    lib.write("disk/stray.txt", {"", "", "", "", ""});
    lib.sync();
    EXPECT_EQ(lib.stored(), lib.files);
}

TEST(VolumeSyncOffline, LosingMoreThanHalfOfARootAsksOnceBeforeDeleting)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        DiskLibrary lib;
        lib.answer = yes;
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(QFile::remove(lib.files[i]));
        const QString page = lib.sync();
        ASSERT_EQ(lib.questions.size(), 1);
        EXPECT_TRUE(lib.questions[0].contains("Synchronization 11")) << lib.questions[0].toStdString();
        EXPECT_EQ(lib.stored().size(), yes ? 4 : 10);
        EXPECT_EQ(!section(page, 3, 6).isEmpty(), yes);
        EXPECT_EQ(!section(page, 9, 6).isEmpty(), !yes) << page.toStdString();
    }
}

// Only "no such file" means a file is gone; any other answer keeps its row.
TEST(VolumeSyncOffline, FilesThatCannotBeLookedAtAreNotRemoved)
{
    DiskLibrary lib;
    const QString sub = lib.write("disk/sub/x.mp3", {"A", "T", "Disk", "", ""});
    const QString loop = lib.root + "/loop.mp3";
    ASSERT_TRUE(QFile::link(loop, loop));
    lib.data().SynchronizeVolume(kVolume, false, {lib.root}, false);
    // The loop was not gathered as an audio file; store it as the folder once held it.
    ASSERT_TRUE(lib.db().Exec("INSERT INTO tblDetail (alias_id, path, filename) VALUES (?, ?, 'loop.mp3')",
                              {kVolume, lib.root}));
    ASSERT_TRUE(QDir(lib.root + "/sub").removeRecursively());
    ASSERT_TRUE(zvtest::writeAll(lib.root + "/sub", "a file where the folder was"));

    const QString page = lib.sync();
    EXPECT_TRUE(lib.stored().contains(sub)) << "ENOTDIR";
    EXPECT_TRUE(lib.stored().contains(loop)) << "ELOOP";
    EXPECT_TRUE(section(page, 5, 2).contains(sub));
    EXPECT_TRUE(section(page, 5, 2).contains(loop));
}

TEST(VolumeSyncOffline, ARowThatCannotBeDeletedIsNotReportedAsRemoved)
{
    DiskLibrary lib;
    ASSERT_TRUE(QFile::remove(lib.files[0]));
    ASSERT_TRUE(lib.db().Exec("CREATE TEMP TRIGGER keep BEFORE DELETE ON tblDetail "
                              "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    const QString page = lib.sync();
    EXPECT_EQ(lib.stored(), lib.files);
    EXPECT_FALSE(page.contains("Synchronization 3"));
    EXPECT_TRUE(section(page, 15, 1).contains(lib.files[0])) << page.toStdString();
    ASSERT_EQ(lib.rec.Errors.size(), 1);
    EXPECT_TRUE(lib.rec.Errors[0].startsWith("Synchronization 13\r\r" + lib.files[0]))
        << lib.rec.Errors[0].toStdString();
}

// The adding lets events through; what they write is committed on its own and
// survives a batch that fails after it.
TEST(VolumeSync, AWriteFromAnEventDuringTheAddingSurvivesALaterFailure)
{
    SyncLibrary lib;
    lib.sync(false);
    lib.write("vol/n1.mp3", {"N", "One", "Vol", "", ""});
    lib.write("vol/n2.mp3", {"N", "Two", "Vol", "", ""});
    ASSERT_TRUE(lib.db().Exec("CREATE TABLE probe (volume INTEGER REFERENCES tblAliases (alias_id) "
                              "DEFERRABLE INITIALLY DEFERRED)"));
    ASSERT_TRUE(lib.db().Exec("CREATE TRIGGER spoil AFTER INSERT ON tblDetail WHEN NEW.filename = 'n2.mp3' "
                              "BEGIN INSERT INTO probe VALUES (999); END"));
    int events = 0;
    bool inTransaction = false;
    lib.processEvents = [&] {
        inTransaction = inTransaction || lib.db().InTransaction();
        if (events++ == 0)
            ASSERT_TRUE(lib.db().Exec("INSERT INTO tblCollections (DisplayName) VALUES ('From An Event')"));
    };
    const QString page = lib.sync(false);
    EXPECT_GE(events, 1);
    EXPECT_FALSE(inTransaction) << "events ran inside a half-written transaction";
    EXPECT_EQ(lib.count("tblCollections WHERE DisplayName = 'From An Event'"), 1);
    EXPECT_TRUE(lib.storedNames().contains(lib.folder + "/n1.mp3"));
    EXPECT_FALSE(lib.storedNames().contains(lib.folder + "/n2.mp3"));
    EXPECT_TRUE(section(page, 1, 1).contains("n1.mp3"));
    EXPECT_TRUE(section(page, 16, 1).contains("n2.mp3")) << page.toStdString();
    ASSERT_EQ(lib.rec.Errors.size(), 1);
    EXPECT_TRUE(lib.rec.Errors[0].startsWith("An error occured while adding the new files"));
    EXPECT_FALSE(lib.db().InTransaction());
}

TEST(VolumeSyncOffline, MountPointsTheSystemIsSetUpFor)
{
    const QByteArray fstab = "# <file system> <mount point> <type>\n"
                             "UUID=1 /               ext4 defaults 0 1\n"
                             "UUID=2 none            swap sw 0 0\n"
                             "  /dev/sdb1\t/mnt/My\\040Music/  ext4 noauto,user 0 0\n"
                             "server:/share /mnt/nas nfs4 defaults 0 0\n"
                             "broken-line\n";
    EXPECT_EQ(VolumeReach::ParseFstab(fstab), (QStringList{"/mnt/My Music", "/mnt/nas"}));
}

// Rows of files outside every stored root follow the rule of the roots, with the
// file's own folder in place of a root: a folder that still holds the disk's other
// files loses the missing file's row, an empty mount point keeps every row.
TEST(VolumeSyncOffline, RowsOutsideEveryRootAreKeptInAnEmptyMountPoint)
{
    SyncLibrary lib;
    lib.sync(false);
    VolumeReach::SetConfiguredMountPointsForTests([] { return QStringList(); });
    const auto restore = qScopeGuard([] { VolumeReach::SetConfiguredMountPointsForTests({}); });
    QStringList volumePaths;
    lib.data().GetVolumePaths(kVolume, volumePaths);
    ASSERT_TRUE(volumePaths.isEmpty());

    ASSERT_TRUE(QFile::remove(lib.files[5]));
    lib.data().SynchronizeVolume(kVolume, true, {}, false);
    EXPECT_EQ(lib.storedNames(), lib.files.mid(0, 5));

    // The disk goes and leaves its mount point behind, empty.
    const QString away = lib.home.file("away");
    ASSERT_TRUE(QDir().mkpath(away));
    for (const QString &file : lib.files.mid(0, 5))
        ASSERT_TRUE(QFile::rename(file, away + "/" + QFileInfo(file).fileName()));
    ASSERT_TRUE(QDir(lib.folder).isEmpty());
    lib.errorLogs.clear();
    lib.data().SynchronizeVolume(kVolume, true, {}, true);
    EXPECT_EQ(lib.storedNames(), lib.files.mid(0, 5));
    ASSERT_EQ(lib.errorLogs.size(), 1);
    const QString page = QString::fromUtf8(zvtest::readAll(lib.errorLogs[0].file));
    EXPECT_FALSE(page.contains("Synchronization 3")) << page.toStdString();
    EXPECT_FALSE(section(page, 5, 5).isEmpty()) << page.toStdString();
}
