// Synchronising a volume with its folders on disk, and its summary page.
#include "DataModuleZelvar.h"
#include "FileGatherer.h"
#include "JobProgress.h"
#include "ManagementDataModule.h"
#include "ReportPage.h"

#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace {

enum SyncKind : quint8 {
    NewFile = 0,
    ChangedFile = 1,
    RemovedFile = 2,
    // Missing, but its folder is gone too (an unmounted disk): the row stays.
    UnreachableFile = 3,
};

struct StoredRow {
    qint64 id = 0;
    QVariant stamp;
    QString fileName;
};

} // namespace

struct TZelvarDataModule::SyncEntry {
    quint8 kind;
    QString fileName;
};

void TZelvarDataModule::SynchronizeVolume(int volumeId, bool removeMissing, const QStringList &folders,
                                          bool showSummary)
{
    TManagementDataModule *management = m_services.Management;
    if (!management)
        throw EDatabaseError(
            QStringLiteral("The volume cannot be synchronised: no management module is set."));

    QList<SyncEntry> summary;
    {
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

        // Known names compare exactly: "A.MP3" and "a.mp3" are two files.
        QSet<QString> known;
        known.reserve(rows.size());
        QHash<QString, bool> folderThere;
        progressWindow->SetProgressRange(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            const StoredRow &row = rows.at(i);
            progressWindow->SetProgress(i, QString());
            const QFileInfo file(row.fileName);
            const bool exists = file.exists();
            if (!removeMissing || exists)
                known.insert(row.fileName);
            if (exists) {
                if (row.stamp.isNull() || PackedFileDateTime(file.lastModified()) != row.stamp.toInt()) {
                    summary.append({ChangedFile, row.fileName});
                    management->RefreshFileRecord(row.fileName, true);
                }
            } else if (removeMissing) {
                const QString folder = file.absolutePath();
                auto there = folderThere.find(folder);
                if (there == folderThere.end())
                    there = folderThere.insert(folder, QFileInfo(folder).isDir());
                if (there.value()) {
                    summary.append({RemovedFile, row.fileName});
                    DeleteFileRecord(row.id);
                } else {
                    summary.append({UnreachableFile, row.fileName});
                }
            }
        }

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
                    if (known.contains(name) || newSet.contains(name))
                        continue;
                    summary.append({NewFile, name});
                    newNames << name;
                    newSet.insert(name);
                }
            }
        }

        if (!newNames.isEmpty()) {
            progressWindow->SetProgressRange(int(newNames.size()));
            const qsizetype failedBefore = management->ErrorList().size();
            const std::function<void(int)> previousHandler = management->OnAddProgress;
            management->OnAddProgress = [&progressWindow](int added) {
                progressWindow->SetProgress(added, QString());
            };
            try {
                TSqlAtomic transaction(m_connection);
                if (!transaction.Started())
                    throw EDatabaseError(m_connection.LastError());
                management->AddFileRecord(newNames, volumeId, nullptr, false, true);
                if (!transaction.Commit())
                    throw EDatabaseError(m_connection.LastError());
            } catch (const std::exception &e) {
                const QString reason = dynamic_cast<const EDatabaseError *>(&e)
                                           ? static_cast<const EDatabaseError &>(e).message()
                                           : QString::fromUtf8(e.what());
                Log(QStringLiteral("SynchronizeVolume: ") + reason, LogLevel::Error);
                m_host.ShowError(
                    QStringLiteral("An error occured while adding the new files\rThe transaction will "
                                   "be rolled back\r\rActive file: ") +
                    management->CurrentFile() + QStringLiteral("\r\rError:\r") + reason);
            }
            management->OnAddProgress = previousHandler;
            for (qsizetype i = failedBefore; i < management->ErrorList().size(); ++i)
                Log(QStringLiteral("SynchronizeVolume: could not add ") + management->ErrorList().at(i),
                    LogLevel::Error);
        }

        const QDate today = now().date();
        run(QStringLiteral("UPDATE tblAliases SET sync_timestamp = ? WHERE alias_id = ?"),
            {today.year() * 10000 + today.month() * 100 + today.day(), volumeId});
        management->CommitAlbumChanges(true);
    }

    if (showSummary) {
        management->ShowErrorLog(writeSummaryPage(summary),
                                 m_host.GetText(QStringLiteral("Synchronization"), 7),
                                 m_host.GetText(QStringLiteral("Synchronization"), 8));
    }

    QList<int> albums;
    {
        QSqlQuery q =
            run(QStringLiteral("SELECT pic_id FROM tblPictures WHERE pic_id IN "
                               "(SELECT pictureid FROM tblDetail WHERE alias_id = ?) ORDER BY pic_id"),
                {volumeId});
        while (q.next())
            albums << q.value(0).toInt();
    }
    // One commit for all the totals rather than one per album.
    TSqlAtomic totals(m_connection);
    for (int pictureId : std::as_const(albums))
        management->UpdateAlbumTotals(pictureId);
    if (totals.Started() && !totals.Commit())
        throw EDatabaseError(m_connection.LastError());
}

QString TZelvarDataModule::writeSummaryPage(const QList<SyncEntry> &entries)
{
    const QString path = m_services.Management->TempFolder() + SummaryPageName;
    QString page;
    if (entries.isEmpty()) {
        page = ReportPage::Begin(m_host.GetText(QStringLiteral("Synchronization"), 6));
    } else {
        auto namesOf = [&entries](quint8 kind) {
            QStringList names;
            for (const SyncEntry &entry : entries)
                if (entry.kind == kind)
                    names << entry.fileName;
            return names;
        };
        const QString count = QStringLiteral("%1 (%2 items)");
        page = ReportPage::Begin(m_host.GetText(QStringLiteral("Synchronization"), 4)) +
               ReportPage::Section(m_host.GetText(QStringLiteral("Synchronization"), 1), count,
                                   namesOf(NewFile)) +
               ReportPage::Section(m_host.GetText(QStringLiteral("Synchronization"), 2), count,
                                   namesOf(ChangedFile)) +
               ReportPage::Section(m_host.GetText(QStringLiteral("Synchronization"), 3), count,
                                   namesOf(RemovedFile)) +
               ReportPage::Section(m_host.GetText(QStringLiteral("Synchronization"), 5), count,
                                   namesOf(UnreachableFile));
    }
    page += ReportPage::End();
    QString error;
    if (!ReportPage::Save(path, page, error))
        throw EDatabaseError(QStringLiteral("Could not write \"%1\": %2").arg(path, error));
    return path;
}
