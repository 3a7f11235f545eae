/*
 * Writes the edits of a tool file list back, one processed file at a time, and keeps what went
 * wrong for one closing message. Commit resets the results, then sends each processed file through
 * commitFile, which picks the route: row only, Vorbis comments, or the ID3 writer with an optional
 * Lyrics3 block. Problems gather in m_unwritten, or in m_rowsNotUpdated when the file itself took
 * the edit. m_messages is set only while Commit runs, so commitFile depends on being called from
 * there. UnwrittenReport turns the collected results into text and is meant for after Commit.
 */
#include "TagEditorCommit.h"

#include "TagEditorBaseTag.h"

#include "database/core/AlbumDetailUpdateDataModule.h"
#include "database/core/JobProgress.h"
#include "database/core/LibraryBusy.h"
#include "database/core/ManagementDataModule.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TagSideFileCommit.h"
#include "foundation/core/ToolFileList.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <exception>

namespace {

// Takes what follows the last dot and ignores case, so "Song.WMA" counts as "wma"; the extension
// is given without its dot.
bool hasExtension(const QString &fileName, const char *extension)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

// Ids 17 and 18 are each asked for in two places, which have to keep the same English text.
QString text(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Tag Editor Strings"), id,
                                                    QString::fromUtf8(english));
}

// Once its file was tried, written or not, nothing reads a file's side files again: the
// list's names die with it, and the next edit writes new ones.
void removeSideFiles(const TToolFileList &files, int index)
{
    // The results are ignored, because a file need not have all four side files and removing an
    // absent one just returns false.
    for (const QString &side : {files.GetID32CacheName(index), files.GetID31CacheName(index),
                                files.GetOggCacheName(index), files.GetL3CacheName(index)})
        QFile::remove(side);
}

} // namespace

// Joins up to three parts: unwritten files, rows left behind, albums left behind. Without any part
// the join gives an empty string, which is how a caller sees that all went in.
QString TTagEditorCommitter::UnwrittenReport() const
{
    QStringList parts;
    if (!m_unwritten.isEmpty()) {
        QString report = TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("Tag Editor Strings"), 10, QStringLiteral("These files were not written:"));
        for (const TTagEditorUnwrittenFile &file : m_unwritten)
            report += QStringLiteral("\r\r") +
                      MessageService::FileAndReason(file.FileName, file.Reason, QStringLiteral("\r"));
        parts << report;
    }
    // Tells KeptOutText whether the rows part above already holds a row that a busy library kept
    // out.
    bool rowsFollow = false;
    if (Management && !m_rowsNotUpdated.isEmpty()) {
        parts << Management->RowsNotUpdatedText(m_rowsNotUpdated);
        rowsFollow = std::any_of(m_rowsNotUpdated.cbegin(), m_rowsNotUpdated.cend(),
                                 [](const TRowRefresh &row) { return row.LibraryBusy(); });
    }
    if (AlbumDetails && m_albums.IsKeptOut())
        parts << AlbumDetails->KeptOutText(m_albums.Files, rowsFollow);
    return parts.join(QStringLiteral("\r\r"));
}

// Files are matched by the exact name. A file in use whose row then fails as well ends up as one
// entry: "The file was in use. The library row was not updated: ...".
void TTagEditorCommitter::unwritten(const QString &fileName, const QString &reason)
{
    // One line per file: a second problem of the same file joins the first.
    for (TTagEditorUnwrittenFile &file : m_unwritten) {
        if (file.FileName == fileName) {
            file.Reason += QLatin1Char(' ') + reason;
            return;
        }
    }
    m_unwritten.append({fileName, reason.trimmed()});
}

bool TTagEditorCommitter::commitOgg(const QString &fileName, const QString &id32Side, const QString &oggSide,
                                    QString &reason)
{
    // An exception from either writer becomes the reason for this one file, so the loop in Commit
    // goes on with the next.
    try {
        if (CommitOgg)
            return CommitOgg(fileName, id32Side, oggSide, reason);
        TMP3Object object;
        if (object.CommitID32FileToOgg(fileName, id32Side, oggSide))
            return true;
        reason = object.LastError;
    } catch (const std::exception &e) {
        reason = QString::fromLocal8Bit(e.what());
    }
    return false;
}

void TTagEditorCommitter::refreshFromFile(const QString &fileName, bool written)
{
    if (!Management)
        return;
    TRowRefresh refresh = Management->RefreshFileRecord(fileName, true);
    if (refresh.Done())
        return;
    // After a successful write only the row is behind, so the file must not be listed as
    // unwritten; otherwise the row's problem joins the reason the file already has.
    if (written)
        m_rowsNotUpdated << std::move(refresh);
    else
        unwritten(fileName, text(18, "The library row was not updated:") + QLatin1Char(' ') +
                                Management->NotUpdatedReason(refresh));
}

void TTagEditorCommitter::refreshFromSideFile(const QString &fileName, const QString &idText,
                                              const QString &id32Side)
{
    if (!Management)
        return;
    // A WMA file keeps its attributes and its row takes the edit alone: the
    // side file is compared with one made the same way from the file, and a
    // field the user left keeps its stored form ("7", a release year of -1).
    QString unedited;
    // Captures the name by reference because it is still empty here and is set further down. The
    // temporary file goes on every way out, also when an exception passes.
    const auto removeUnedited = qScopeGuard([&unedited] {
        if (!unedited.isEmpty())
            QFile::remove(unedited);
    });
    if (hasExtension(fileName, "wma") && QFileInfo::exists(fileName)) {
        TMP3Object tag;
        unedited = NewTagSideFileName(QStringLiteral("ID32"));
        // Both steps must succeed for the comparison to be usable; with an empty name the refresh
        // below gets no comparison file.
        if (!TagEditorBaseTag::Load(tag, fileName) || !tag.SaveID32ToFile(unedited))
            unedited.clear();
    }
    try {
        Management->RefreshFileRecordFromEditor(idText, id32Side, true, unedited);
    } catch (const std::exception &e) {
        QString why = QString::fromLocal8Bit(e.what());
        // The pointer cast gives null for other exceptions, so just a database error with a busy
        // code has its text replaced; the rest keep their own.
        if (const auto *library = dynamic_cast<const EDatabaseError *>(&e); library && IsLibraryBusy(library->code()))
            why = LibraryBusyText(Management->LibraryFile());
        const QString reason = QStringLiteral("%1 %2").arg(text(18, "The library row was not updated:"), why);
        Log(QStringLiteral("Tag editor: ") + fileName + QStringLiteral(": ") + reason, LogLevel::Error);
        unwritten(fileName, reason);
    }
}

// The order of the checks decides the route: files that are not to be written at all, then a file
// in use, then Ogg, then write protection, and last the ID3 writer. Each route ends with its own
// row refresh, except an abort, which leaves the row alone.
void TTagEditorCommitter::commitFile(TToolFileList &files, int index, bool databaseMode)
{
    const QString fileName = files.GetFileName(index);
    const QString id32Side = files.GetID32CacheName(index);
    const QString id31Side = files.GetID31CacheName(index);
    const QString oggSide = files.GetOggCacheName(index);
    const QString lyrics3Side = files.GetL3CacheName(index);
    const QString idText = files.GetIdText(index);

    // These files count neither as written nor as unwritten unless the row refresh itself fails.
    if (!files.GetExisted(index) || hasExtension(fileName, "wma") || databaseMode) {
        refreshFromSideFile(fileName, idText, id32Side);
        return;
    }

    TCacheHandler handler;
    // Has to run before the first use of the handler, which is the wait below.
    if (PrepareCacheHandler)
        PrepareCacheHandler(handler);
    // The most exact reason wins: the writer's own, then the last message box held back for this
    // file, then the general text.
    const auto reasonOf = [this](const QString &known, const QString &fallback) {
        if (!known.isEmpty())
            return known;
        return m_messages && !m_messages->isEmpty() ? m_messages->last() : fallback;
    };

    // Comes before both writers. Here, and for an Ogg file that failed, the row is refreshed from
    // the file and not from the side file.
    if (!handler.WaitUntilFileFree(fileName)) {
        unwritten(fileName, reasonOf(QString(), text(16, "The file was in use.")));
        refreshFromFile(fileName, false);
        return;
    }
    if (IsOggFileName(fileName)) {
        QString reason;
        const bool written = commitOgg(fileName, id32Side, oggSide, reason);
        if (written) {
            ++m_written;
            FileOps::TellWritten(fileName);
        } else {
            unwritten(fileName, reasonOf(reason, text(19, "The Vorbis comments could not be written.")));
        }
        refreshFromFile(fileName, written);
        return;
    }

    // The writer refuses the ID3v2 tag of a write-protected file but would still
    // add its ID3v1 block: such a file is left whole.
    if (!handler.OverrideReadOnly && !QFileInfo(fileName).permissions().testFlag(QFileDevice::WriteOwner)) {
        unwritten(fileName, text(23, "The file is write-protected."));
        refreshFromSideFile(fileName, idText, id32Side);
        return;
    }
    // Three outcomes are told apart: an abort ends the whole run, any other result but kCommitDone
    // fails this file alone, and kCommitDone goes on to Lyrics3.
    const int result = handler.CommitTagFiles(fileName, id32Side, id31Side);
    if (result == kCommitAbort) {
        m_aborted = true;
        unwritten(fileName, text(17, "The save was stopped before this file was written."));
        return;
    }
    if (result != kCommitDone) {
        unwritten(fileName, reasonOf(handler.LastError, text(20, "The tags could not be written.")));
        // The file did not take the edit, but the library row still gets it from the side file.
        refreshFromSideFile(fileName, idText, id32Side);
        return;
    }
    ++m_written;
    FileOps::TellWritten(fileName);
    // The Lyrics3 block goes in only behind tags that went in.
    if (QFileInfo::exists(lyrics3Side)) {
        TMP3Object lyrics3;
        if (!lyrics3.CommitLyrics3File(fileName, lyrics3Side))
            unwritten(fileName,
                      reasonOf(lyrics3.LastError, text(21, "The Lyrics3 tag could not be written.")));
    }
    // The row is read from the file only after the Lyrics3 step, when the last write is over.
    refreshFromFile(fileName, true);
}

// Clears the results of an earlier run first, so one committer can be used again.
void TTagEditorCommitter::Commit(TToolFileList &files, bool databaseMode)
{
    m_unwritten.clear();
    m_rowsNotUpdated.clear();
    m_albums = TAlbumDetailsOutcome();
    m_written = 0;
    m_aborted = false;

    // The tag model's boxes are held back: their texts go into the closing message.
    TTagModelMessageCollector collector;
    // Points into the local collector, so it is set back to null after the loop, before the
    // collector goes.
    m_messages = &collector.Messages;
    {
        TJobProgressScope progress(Progress ? *Progress : IJobProgress::Inert(), 2, false);
        // The range covers all listed files, also those not processed, because SetProgress below
        // gets the list index.
        progress->SetProgressRange(files.Count());
        const TagModelServices::BusyCursor busy;
        for (int i = 0; i < files.Count(); ++i) {
            if (!files.GetProcessed(i))
                continue;
            // Set up before the abort check so that the side files of files skipped after an abort
            // go too. Files that were not processed keep theirs.
            const auto sideFilesGo = qScopeGuard([&files, i] { removeSideFiles(files, i); });
            // The loop runs on after an abort to name each remaining file. With five processed
            // files and an abort at the third, the third, fourth and fifth are listed with this
            // text.
            if (m_aborted) {
                unwritten(files.GetFileName(i),
                          text(17, "The save was stopped before this file was written."));
                continue;
            }
            progress->SetProgress(i, files.GetFileName(i));
            // Without this, reasonOf could give a message of an earlier file as the reason for
            // this one.
            collector.Messages.clear();
            commitFile(files, i, databaseMode);
            if (ProcessEvents)
                ProcessEvents();
        }
    }
    m_messages = nullptr;

    if (Management)
        Management->ClearTempLists();
    // Runs after an abort too, and takes every listed file, whether it was processed or not.
    if (AlbumDetails) {
        QStringList all;
        for (int i = 0; i < files.Count(); ++i)
            all << files.GetFileName(i);
        m_albums = AlbumDetails->UpdateAlbumDetails(all);
    }
}
