// Synchronising a volume with its folders on disk, and its summary page.
#include "DataModuleZelvar.h"
#include "FileGatherer.h"
#include "JobProgress.h"
#include "LibraryBusy.h"
#include "ManagementDataModule.h"
#include "ReportPage.h"
#include "VolumeReach.h"

#include "foundation/core/PathHelpers.h"

#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Brings the rows of one volume into line with the disk and reports what happened. Each stored
// file is checked first: changed ones are read again, and missing ones are deleted, kept or left
// alone depending on whether their folder can be reached. Then the given folders are searched, and
// names not yet known are added. The date and the album totals come last, after all the rows have
// settled. Each outcome is collected as an entry for the summary page, while failures build up in
// one text shown at the end, so one bad file does not stop the rest.
enum SyncKind : quint8 {
    NewFile = 0,
    ChangedFile = 1,
    RemovedFile = 2,
    // Missing or not to be looked at, but its disk did not answer: the row stays.
    UnreachableFile = 3,
    // Missing, and the user chose to keep the rows.
    KeptFile = 4,
    // Missing, but its row could not be deleted.
    NotRemovedFile = 5,
    // Found, but could not be added.
    NotAddedFile = 6,
    // Changed, but its row could not be updated.
    NotUpdatedFile = 7,
};

// A row as read at the start of a run. The stamp stays a QVariant so that NULL can be told from 0,
// and fileName is the path and filename columns joined by a slash.
struct StoredRow {
    qint64 id = 0;
    QVariant stamp;
    QString fileName;
};

// A root folder of the volume and the rows stored under it.
struct SyncRoot {
    QString folder;
    // Judged once for the root, not for each file.
    bool reachable = true;
    // Counts the rows in whatever state their files are; it is the base for the more-than-half
    // rule.
    int rows = 0;
    QList<int> missing; // indexes into the rows
};

// The innermost root holding the file; -1 when none does.
int rootOfFile(const QList<SyncRoot> &roots, const QString &fileName)
{
    // Roots may lie inside one another. With /music and /music/live, the file /music/live/a.mp3
    // goes to the second, whose path is longer, and so is counted under one root alone.
    int found = -1;
    for (int r = 0; r < roots.size(); ++r) {
        if (PathHelpers::IsSameOrBelow(fileName, roots.at(r).folder) &&
            (found < 0 || roots.at(r).folder.size() > roots.at(found).folder.size()))
            found = r;
    }
    return found;
}

} // namespace

// One line of the summary. For NotAddedFile, fileName holds the text of NotAddedText and not a
// bare name, so it must not be used as a path.
struct TZelvarDataModule::SyncEntry {
    quint8 kind;
    QString fileName;
};

// The English text steps in when the host has no text under that number.
QString TZelvarDataModule::syncText(int number, const QString &english) const
{
    const QString text = m_host.GetText(QStringLiteral("Synchronization"), number);
    return text.isEmpty() ? english : text;
}

// With removeMissing false, no row is deleted and missing files are not reported. The folders are
// those searched for new files; when removing, they also count as roots beside the stored folders.
// An empty list means that nothing is added.
void TZelvarDataModule::SynchronizeVolume(int volumeId, bool removeMissing, const QStringList &folders,
                                          bool showSummary)
{
    TManagementDataModule *management = m_services.Management;
    if (!management)
        throw EDatabaseError(
            QStringLiteral("The volume cannot be synchronised: no management module is set."));

    QList<SyncEntry> summary;
    QString failure;
    // Messages are joined with a blank line between them, so the user gets one box however many
    // steps failed.
    const auto fail = [&failure](const QString &message) {
        failure = failure.isEmpty() ? message : failure + QStringLiteral("\r\r") + message;
    };
    QList<TRowRefresh> notUpdated;
    {
        // The progress window and the busy cursor live in this block, so both are gone before the
        // error box and the summary appear.
        TJobProgressScope progressWindow(progress(), 14, false);
        management->ClearTempLists();
        TBusyCursorScope busy(m_host);

        // The rows are read first: deleting and re-reading must not run under an open cursor.
        QList<StoredRow> rows;
        {
            QSqlQuery q = run(QStringLiteral("SELECT id, file_timestamp, path, filename FROM tblDetail "
                                             "WHERE alias_id = ? ORDER BY id"),
                              {volumeId});
            while (q.next())
                rows.append({q.value(0).toLongLong(), q.value(1),
                             q.value(2).toString() + QLatin1Char('/') + q.value(3).toString()});
        }

        QList<SyncRoot> roots;
        QList<TMountEntry> mounted;
        QStringList configured;
        // Roots and mounts serve to judge missing files, so without removal they are not looked
        // up.
        if (removeMissing) {
            QStringList rootFolders;
            GetVolumePaths(volumeId, rootFolders);
            rootFolders += folders;
            mounted = MountTable::Current();
            configured = VolumeReach::ConfiguredMountPoints();
            for (const QString &folder : std::as_const(rootFolders)) {
                // "/m/" and "/m" must compare equal, or the same root would be listed twice. An
                // empty root starts as seen and is thereby dropped.
                const QString root = PathHelpers::WithoutTrailingSlash(folder);
                bool seen = root.isEmpty();
                for (const SyncRoot &known : std::as_const(roots))
                    seen = seen || known.folder == root;
                if (!seen)
                    roots.append(
                        {root, VolumeReach::IsReachable(VolumeReach::CheckRoot(root, mounted, configured))});
            }
        }

        // Known names compare exactly: "A.MP3" and "a.mp3" are two files.
        QSet<QString> known;
        known.reserve(rows.size());
        // Like the other lists below, this holds indexes into rows, so rows must not be reordered
        // or shortened from here on.
        QList<int> missingOutsideRoots;
        progressWindow->SetProgressRange(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            const StoredRow &row = rows.at(i);
            progressWindow->SetProgress(i, QString());
            // The root is found before the file is checked, because present files count towards
            // its total too.
            const int root = removeMissing ? rootOfFile(roots, row.fileName) : -1;
            if (root >= 0)
                ++roots[root].rows;
            switch (VolumeReach::StatFile(row.fileName)) {
            case VolumeReach::TFileState::Present: {
                known.insert(row.fileName);
                const QFileInfo file(row.fileName);
                // A row without a stamp is always read again. The test is for a different time,
                // not a later one, so a file replaced by an older copy counts as changed as well.
                if (row.stamp.isNull() || PackedFileDateTime(file.lastModified()) != row.stamp.toInt()) {
                    // Listed as changed once its row holds the change.
                    const TRowRefresh refresh = management->RefreshFileRecord(row.fileName, true);
                    summary.append({refresh.Done() ? ChangedFile : NotUpdatedFile, row.fileName});
                    if (!refresh.Done())
                        notUpdated << refresh;
                }
                break;
            }
            case VolumeReach::TFileState::Unreachable:
                // Counted as known so that, should the folder search find the file after all, it
                // does not get a second row.
                known.insert(row.fileName);
                if (removeMissing)
                    summary.append({UnreachableFile, row.fileName});
                break;
            case VolumeReach::TFileState::Removed:
                // Without removal the row stays, so its name must stay known.
                if (!removeMissing)
                    known.insert(row.fileName);
                else if (root >= 0)
                    roots[root].missing << i;
                else
                    missingOutsideRoots << i;
                break;
            }
        }

        // Which missing rows go: none under a root that cannot be reached, and those of
        // a root that lost more than half of its rows only when the user says so.
        QList<int> doomed;
        QList<int> unreachable;
        QList<int> doubtful;
        QStringList doubtfulRoots;
        for (const SyncRoot &root : std::as_const(roots)) {
            if (root.missing.isEmpty())
                continue;
            // Tested before the share of missing files: when the root is out of reach, even a
            // total loss proves nothing, and the user is not asked.
            if (!root.reachable) {
                unreachable += root.missing;
            } else if (root.missing.size() * 2 > root.rows) {
                // Doubling avoids a division. With 10 rows, 6 missing give 12 > 10 and a question,
                // while 5 give 10 > 10, which is false, so they go without one. A root with a
                // single row that is missing also asks.
                doubtful += root.missing;
                doubtfulRoots << FormatLogText(syncText(10, QStringLiteral("%s (%d of %d files missing)")),
                                               {root.folder, int(root.missing.size()), root.rows});
            } else {
                doomed += root.missing;
            }
        }
        // Without a root, the file's own folder stands in for one, by the same rule: an
        // empty mount point or a disk the system is set up for but that is not mounted
        // is no proof that its files went.
        QHash<QString, bool> folderReachable;
        // The answer is kept for each folder, so a hundred missing files in one folder cost one
        // check. The mount lists are filled by now, since files get into this list just when
        // removing.
        for (int i : std::as_const(missingOutsideRoots)) {
            const QString folder = QFileInfo(rows.at(i).fileName).absolutePath();
            auto reachable = folderReachable.find(folder);
            if (reachable == folderReachable.end())
                reachable = folderReachable.insert(
                    folder, VolumeReach::IsReachable(VolumeReach::CheckRoot(folder, mounted, configured)));
            (reachable.value() ? doomed : unreachable) << i;
        }
        // One question covers all the doubtful roots; the answer cannot differ from root to root.
        if (!doubtful.isEmpty()) {
            const QString question =
                syncText(11, QStringLiteral("More than half of the files of these folders are missing:")) +
                QStringLiteral("\r\r") + doubtfulRoots.join(QLatin1Char('\r')) + QStringLiteral("\r\r") +
                syncText(12, QStringLiteral("Remove their rows from the library?"));
            // Where no question can be asked the answer counts as no, so the rows stay.
            const bool remove = m_services.AskYesNo && m_services.AskYesNo(question);
            if (remove)
                doomed += doubtful;
            else
                for (int i : std::as_const(doubtful))
                    summary.append({KeptFile, rows.at(i).fileName});
        }
        // The lists were filled root by root; sorting the indexes restores the order of the ids
        // for the deletions and the summary.
        std::sort(doomed.begin(), doomed.end());
        std::sort(unreachable.begin(), unreachable.end());
        for (int i : std::as_const(unreachable))
            summary.append({UnreachableFile, rows.at(i).fileName});
        QStringList notRemoved;
        for (int i : std::as_const(doomed)) {
            // Each deletion stands alone: a failure is logged by DeleteFileRecord and noted here,
            // and the others still go ahead.
            if (DeleteFileRecord(rows.at(i).id)) {
                summary.append({RemovedFile, rows.at(i).fileName});
            } else {
                summary.append({NotRemovedFile, rows.at(i).fileName});
                notRemoved << rows.at(i).fileName;
            }
        }
        if (!notUpdated.isEmpty())
            fail(management->RowsNotUpdatedText(notUpdated));
        if (!notRemoved.isEmpty())
            fail(syncText(13, QStringLiteral("These files are missing, but their rows could not be "
                                                  "removed from the library:")) +
                      QStringLiteral("\r\r") + notRemoved.join(QLatin1Char('\r')));

        // The list keeps the order in which files were found, and the set makes the lookup quick.
        QStringList newNames;
        QSet<QString> newSet;
        if (!folders.isEmpty()) {
            const TFileGatherer gatherer(TFileGatherer::AudioMasks);
            for (int k = 0; k < folders.size(); ++k) {
                const QStringList found = gatherer.Gather(folders.at(k), true);
                progressWindow->SetProgressRange(int(found.size()));
                const QString text = FormatLogText(QStringLiteral("Processing directory %d of %d"),
                                                   {k + 1, int(folders.size())});
                for (int j = 0; j < found.size(); ++j) {
                    const QString &name = found.at(j);
                    progressWindow->SetProgress(j, text);
                    // The second test matters when the folders overlap: a file found through both
                    // /music and /music/live is added once.
                    if (known.contains(name) || newSet.contains(name))
                        continue;
                    newNames << name;
                    newSet.insert(name);
                }
            }
        }

        if (!newNames.isEmpty()) {
            progressWindow->SetProgressRange(int(newNames.size()));
            // The error list may hold entries from before, for instance from the refreshes above.
            // Its length now marks where those of this add begin.
            const qsizetype failedBefore = management->ErrorList().size();
            const std::function<void(int)> previousHandler = management->OnAddProgress;
            // The handler refers to the progress window of this block, so it must not stay in
            // place after the block ends.
            management->OnAddProgress = [&progressWindow](int added) {
                progressWindow->SetProgress(added, QString());
            };
            // No transaction of ours around the adding: it commits its batches before it
            // lets events through, so what they write is neither mixed into a batch nor
            // undone with one.
            QString reason;
            // Errors are caught here so that the old handler is put back and the date, the totals
            // and the summary still follow.
            try {
                management->AddFileRecord(newNames, volumeId, nullptr, false, true);
            } catch (const EDatabaseError &e) { // a management error as well
                reason = e.message();
            } catch (const std::exception &e) {
                reason = QString::fromUtf8(e.what());
            }
            management->OnAddProgress = previousHandler;
            // Files after a stop (a full disk) were never tried: they are not added either.
            const QStringList notAdded = management->ErrorList().mid(failedBefore) + management->NotTried();
            // As a set, a name that is both in the error list and among the untried files is
            // subtracted once below: 40 new names with 15 distinct failures give 25 of 40.
            const QSet<QString> notAddedSet(notAdded.begin(), notAdded.end());
            for (const QString &name : std::as_const(newNames))
                summary.append(notAddedSet.contains(name)
                                   ? SyncEntry{NotAddedFile, management->NotAddedText(name)}
                                   : SyncEntry{NewFile, name});
            for (const QString &name : notAdded)
                Log(QStringLiteral("SynchronizeVolume: could not add ") + name, LogLevel::Error);
            // The exception's own text comes first, then the reason for a stop, then the last
            // batch error; the first that is not empty is used.
            if (reason.isEmpty())
                reason = management->StopReason();
            if (reason.isEmpty())
                reason = management->LastBatchError();
            QString message;
            if (!reason.isEmpty()) {
                Log(QStringLiteral("SynchronizeVolume: ") + reason, LogLevel::Error);
                // Done after logging, so the log keeps the database's text while the user reads
                // the plainer one.
                if (management->StoppedByAnotherProgram())
                    reason = LibraryBusyText(m_connection.FileName());
                // The files go in in batches, each committed on its own: what went in
                // before the failure stays.
                message = QStringLiteral("An error occured while adding the new files\r"
                                         "%1 of the %2 new files were added; the others are not in the "
                                         "library.")
                              .arg(newNames.size() - notAddedSet.size())
                              .arg(newNames.size());
                // Stopped before its first file, the add was at none.
                if (const QString active = management->CurrentFile(); !active.isEmpty())
                    message += QStringLiteral("\r\rActive file: ") + active;
                message += QStringLiteral("\r\rError:\r") + reason;
            } else if (!notAdded.isEmpty()) {
                // No general reason is known here, so each file is named with its own text.
                QStringList named;
                for (const QString &name : notAdded)
                    named << management->NotAddedText(name);
                message = syncText(14, QStringLiteral("These files could not be added to the library:")) +
                          QStringLiteral("\r\r") + named.join(QLatin1Char('\r'));
            }
            if (!message.isEmpty())
                fail(message);
            // These files did go in, so they are told separately and do not count as failures
            // above.
            if (const QStringList damaged = management->DamagedFiles(); !damaged.isEmpty())
                fail(QStringLiteral("These files were added, but the header of their audio is damaged:\r\r") +
                     damaged.join(QLatin1Char('\r')));
        }

        // Another program's write keeping these out is said, and the summary still shows
        // what was done; any other failure ends the run.
        const auto keptOut = [&](const QString &what, const EDatabaseError &e) {
            // Leaves the whole method, so neither the error box nor the summary appears in that
            // case.
            if (!IsLibraryBusy(e.code()))
                throw e;
            fail(what + QStringLiteral("\r") + LibraryBusyText(m_connection.FileName()));
        };
        const QDate today = now().date();
        // Exec is used so that the error code is at hand for keptOut. The date is packed as in
        // AddVolume, 9 March 2024 being 20240309, and is stored even if some files failed.
        if (!m_connection.Exec(QStringLiteral("UPDATE tblAliases SET sync_timestamp = ? WHERE alias_id = ?"),
                               {today.year() * 10000 + today.month() * 100 + today.day(), volumeId}))
            keptOut(syncText(17, QStringLiteral("The date of this synchronization was not stored:")),
                    EDatabaseError(m_connection.LastError(), m_connection.LastErrorCode()));
        try {
            // Comes before the query, so that the albums are listed after this commit.
            management->CommitAlbumChanges(true);
            QList<int> albums;
            {
                // The ids are copied and the query is closed before any total is written. An album
                // with twelve files in the volume is listed once, because the volume's rows serve
                // just as a filter.
                QSqlQuery q = run(QStringLiteral("SELECT pic_id FROM tblPictures WHERE pic_id IN "
                                                 "(SELECT pictureid FROM tblDetail WHERE alias_id = ?) "
                                                 "ORDER BY pic_id"),
                                  {volumeId});
                while (q.next())
                    albums << q.value(0).toInt();
            }
            // One commit for all the totals rather than one per album.
            TSqlAtomic totals(m_connection);
            // If any total fails, the scope undoes them all; the rows changed earlier are not part
            // of it and stay.
            if (!totals.Started())
                throw EDatabaseError(m_connection.LastError(), m_connection.LastErrorCode());
            for (int pictureId : std::as_const(albums))
                management->UpdateAlbumTotals(pictureId);
            if (!totals.Commit())
                throw EDatabaseError(m_connection.LastError(), m_connection.LastErrorCode());
        } catch (const EDatabaseError &e) {
            keptOut(syncText(18, QStringLiteral("The totals of the volume's albums were not counted again:")), e);
        }
    }

    // Failures do not suppress the summary, which is shown after this box.
    if (!failure.isEmpty())
        m_host.ShowError(failure);

    if (showSummary) {
        management->ShowErrorLog(writeSummaryPage(summary),
                                 m_host.GetText(QStringLiteral("Synchronization"), 7),
                                 m_host.GetText(QStringLiteral("Synchronization"), 8));
    }
}

// Writes the page and returns its path. It uses Management without testing it, so the caller must
// have made sure that it is set, as SynchronizeVolume does at its start.
QString TZelvarDataModule::writeSummaryPage(const QList<SyncEntry> &entries)
{
    const QString path = m_services.Management->TempFolder() + SummaryPageName;
    QString page;
    // A run that changed and missed nothing gets a page with a heading alone.
    if (entries.isEmpty()) {
        page = ReportPage::Begin(m_host.GetText(QStringLiteral("Synchronization"), 6));
    } else {
        // Picks the entries of one kind in the order they were noted. Each value of SyncKind needs
        // its own section below, or its files would be missing from the page.
        auto namesOf = [&entries](quint8 kind) {
            QStringList names;
            for (const SyncEntry &entry : entries)
                if (entry.kind == kind)
                    names << entry.fileName;
            return names;
        };
        const ReportPage::TCounted count = ReportPage::TCounted::Items;
        page =
            ReportPage::Begin(m_host.GetText(QStringLiteral("Synchronization"), 4)) +
            ReportPage::Section(m_host.GetText(QStringLiteral("Synchronization"), 1), count,
                                namesOf(NewFile)) +
            ReportPage::Section(m_host.GetText(QStringLiteral("Synchronization"), 2), count,
                                namesOf(ChangedFile)) +
            ReportPage::Section(m_host.GetText(QStringLiteral("Synchronization"), 3), count,
                                namesOf(RemovedFile)) +
            ReportPage::Section(m_host.GetText(QStringLiteral("Synchronization"), 5), count,
                                namesOf(UnreachableFile)) +
            ReportPage::Section(syncText(9, QStringLiteral("Missing files kept at your request")), count,
                                namesOf(KeptFile)) +
            ReportPage::Section(syncText(15, QStringLiteral("Missing files whose rows could not be removed")),
                                count, namesOf(NotRemovedFile)) +
            ReportPage::Section(syncText(16, QStringLiteral("Files that could not be added")), count,
                                namesOf(NotAddedFile)) +
            ReportPage::Section(syncText(19, QStringLiteral("Changed files whose rows could not be updated")),
                                count, namesOf(NotUpdatedFile));
    }
    page += ReportPage::End();
    QString error;
    // By now the database work is finished, so a page that cannot be saved costs the report and
    // not the synchronisation.
    if (!ReportPage::Save(path, page, error))
        throw EDatabaseError(QStringLiteral("Could not write \"%1\": %2").arg(path, error));
    return path;
}
