// Row refresh, album bookkeeping, subtrack clean-up and the module's small queries.
#include "LibraryBusy.h"
#include "ManagementDataModule.h"
#include "Megabytes.h"
#include "VolumePaths.h"

#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/MediaObject.h"

#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace {

// An empty album name is stored and searched as UntitledAlbum, so lookups such as CountAlbumsNamed
// find the rows that insertAlbum and RenameAlbumRow wrote. AlbumFromDisplayName turns the text
// back.
QString displayAlbum(const QString &album)
{
    return album.isEmpty() ? TManagementDataModule::UntitledAlbum : album;
}

// The last statement's rows, first column, as texts.
QStringList firstColumn(QSqlQuery &q)
{
    // A NULL comes out as an empty text and still counts as an entry, which matters to callers
    // that decide by the size of the list.
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

// The host's text wins; the English words step in only when it has none, so an album row never
// gets an empty artist from here.
QString TManagementDataModule::variousArtistsText() const
{
    const QString text = m_host.Base.GetText(QStringLiteral("DBENewAlbumFrameFrame"), 15);
    return text.isEmpty() ? QStringLiteral("Various Artists") : text;
}

// ---------------------------------------------------------------- refresh

bool TRowRefresh::LibraryBusy() const
{
    // Code is looked at only after a failed refresh; in the other outcomes it says nothing.
    return Outcome == NotUpdated && IsLibraryBusy(Code);
}

// Finds the rows by folder and name, reads the tags once and rewrites all those rows in one atomic
// block. Database errors and other standard exceptions from that work come back in the result
// instead of being thrown, so a caller with many files can carry on.
TRowRefresh TManagementDataModule::RefreshFileRecord(const QString &fileName, bool /*flag*/)
{
    TRowRefresh result;
    result.FileName = fileName;
    // The one way out for failures: it fills the result, logs it and, if the library was busy,
    // puts the file on m_staleFiles once, where RefreshStaleFiles picks it up.
    const auto notUpdated = [&](const QString &reason, int code) {
        result.Outcome = TRowRefresh::NotUpdated;
        result.Reason = reason;
        result.Code = code;
        Log(QStringLiteral("The library rows of %1 were not updated: %2").arg(fileName, reason),
            LogLevel::Error);
        if (result.LibraryBusy() && !m_staleFiles.contains(fileName))
            m_staleFiles << fileName;
        return result;
    };
    QString folder;
    QString name;
    SplitFileName(fileName, folder, name);
    QList<int> rows;
    try {
        QSqlQuery q =
            run(QStringLiteral("SELECT id FROM tblDetail WHERE path = ? AND filename = ?"), {folder, name});
        while (q.next())
            rows << q.value(0).toInt();
    } catch (const EDatabaseError &e) {
        return notUpdated(e.message(), e.code());
    }
    // A file the library does not hold has nothing to bring up to date, so it also stops waiting.
    // The result goes back with the outcome it was created with.
    if (rows.isEmpty()) {
        m_staleFiles.removeAll(fileName);
        return result;
    }

    // The tags are loaded before this method opens its atomic block, so an unreadable file ends
    // the refresh before any row is touched.
    TMP3Object mp3(false, false, true);
    if (!mp3.LoadTags(fileName, true, true, false, true))
        return notUpdated(mp3.LastError.isEmpty() ? QStringLiteral("Cannot read the file") : mp3.LastError,
                          0);
    TMediaObject media;
    // All rows of the file or none: a row left behind would show the file half changed.
    TSqlAtomic atomic(m_db);
    try {
        // Failures to start or commit are thrown into the handlers below with their database code,
        // because that code is what lets LibraryBusy recognise a library in use.
        if (!atomic.Started())
            throw EManagementError(m_db.LastError(), m_db.LastErrorCode());
        for (int rowId : std::as_const(rows))
            refreshRow(mp3, media, rowId, fileName, fileName, true);
        if (!atomic.Commit())
            throw EManagementError(m_db.LastError(), m_db.LastErrorCode());
    } catch (const EDatabaseError &e) {
        return notUpdated(e.message(), e.code());
    } catch (const std::exception &e) {
        return notUpdated(QString::fromUtf8(e.what()), 0);
    }
    m_staleFiles.removeAll(fileName);
    result.Outcome = TRowRefresh::Updated;
    return result;
}

// Each file is refreshed on its own, so one failure does not stop the rest. Only results that are
// not Done come back; those with a busy library are also waiting in m_staleFiles.
QList<TRowRefresh> TManagementDataModule::RefreshFileRecords(const QStringList &files)
{
    QList<TRowRefresh> notUpdated;
    for (const QString &file : files)
        if (TRowRefresh refresh = RefreshFileRecord(file, false); !refresh.Done())
            notUpdated << refresh;
    return notUpdated;
}

// Returns how many files had their rows rewritten and committed. 0 can mean an empty list, a block
// that could not start, or a failed commit.
int TManagementDataModule::RefreshStaleFiles()
{
    if (m_staleFiles.isEmpty())
        return 0;
    // The loop walks a copy because RefreshFileRecord adds to and removes from m_staleFiles while
    // it runs.
    const QStringList stale = m_staleFiles;
    // One try for them all while the library is still busy.
    TSqlAtomic atomic(m_db);
    // If the block cannot start, the list stays as it is and no file is tried, so the wait for the
    // library happens once rather than once per file.
    if (!atomic.Started())
        return 0;
    int updated = 0;
    for (const QString &file : stale) {
        const TRowRefresh refresh = RefreshFileRecord(file, true);
        // An updated file is counted, and RefreshFileRecord has already taken it off the list. A
        // failure with another cause than a busy library drops the file, so it is not tried again
        // on every call; a busy one stays.
        if (refresh.Outcome == TRowRefresh::Updated)
            ++updated;
        else if (!refresh.Done() && !refresh.LibraryBusy())
            m_staleFiles.removeAll(file);
    }
    // Every file of the copy goes back, including those dropped in the loop. With three files
    // updated and a failed commit, the list holds all three again and the result is 0, not 3.
    if (!atomic.Commit()) {
        // The rows went with the rollback: the files wait for the next try.
        for (const QString &file : stale)
            if (!m_staleFiles.contains(file))
                m_staleFiles << file;
        return 0;
    }
    return updated;
}

// A busy library gets the general text naming the library file; other failures show the reason
// stored by the refresh.
QString TManagementDataModule::NotUpdatedReason(const TRowRefresh &refresh) const
{
    return refresh.LibraryBusy() ? LibraryBusyText(LibraryFile()) : refresh.Reason;
}

namespace {

// "these files", "these folders" or "these files and folders", as the list holds them.
QString theseRows(bool files, bool folders)
{
    if (files && folders)
        return QStringLiteral("these files and folders");
    return folders ? QStringLiteral("these folders") : QStringLiteral("these files");
}

} // namespace

// Sorts the refreshes into those that will be caught up later and those that failed for good, and
// gives each group its own paragraph. The text is empty when all of them are Done.
QString TManagementDataModule::RowsNotUpdatedText(const QList<TRowRefresh> &refreshes) const
{
    QStringList busy;
    QStringList failed;
    bool busyFiles = false, busyFolders = false, failedFiles = false, failedFolders = false;
    for (const TRowRefresh &refresh : refreshes) {
        if (refresh.Done())
            continue;
        // Busy entries share one explanation, so a name is listed once however often it occurs.
        // Failed entries are all kept, since each carries its own reason.
        if (refresh.LibraryBusy()) {
            if (!busy.contains(refresh.FileName)) {
                busy << refresh.FileName;
                (refresh.Folder ? busyFolders : busyFiles) = true;
            }
        } else {
            failed << refresh.FileName + QStringLiteral(": ") + refresh.Reason;
            (refresh.Folder ? failedFolders : failedFiles) = true;
        }
    }
    QStringList parts;
    if (!busy.isEmpty())
        parts << LibraryBusyText(LibraryFile()) +
                     QStringLiteral(" The library rows of %1 were not updated; they are brought up to date "
                                    "once it has finished:\n\n")
                         .arg(theseRows(busyFiles, busyFolders)) +
                     busy.join(QLatin1Char('\n'));
    if (!failed.isEmpty())
        parts << QStringLiteral("The library rows of %1 were not updated:\n\n")
                         .arg(theseRows(failedFiles, failedFolders)) +
                     failed.join(QLatin1Char('\n'));
    return parts.join(QStringLiteral("\n\n"));
}

// Unlike RefreshFileRecord, this works on one row given by its id and throws when a file cannot be
// read. A missing file or an id that is not a number ends it silently, with nothing written.
void TManagementDataModule::RefreshFileRecordFromEditor(const QString &idText, const QString &fileName,
                                                        bool /*flag*/, const QString &uneditedFileName)
{
    if (!QFileInfo(fileName).isFile())
        return;
    bool ok = false;
    const int rowId = idText.trimmed().toInt(&ok);
    if (!ok)
        return;
    TMP3Object mp3(false, false, true);
    TMediaObject media;
    if (!mp3.LoadTags(fileName, true, true, false, true))
        throw EManagementError(mp3.LastError.isEmpty() ? QStringLiteral("Cannot read the file")
                                                       : mp3.LastError);
    TMP3Object unedited(false, false, true);
    // Without an unedited file there is nothing to compare, and all refreshed columns are written.
    // If one is named it must load, or the method throws before the batch begins.
    const bool compare = !uneditedFileName.isEmpty();
    if (compare && !unedited.LoadTags(uneditedFileName, true, true, false, true))
        throw EManagementError(unedited.LastError.isEmpty() ? QStringLiteral("Cannot read the file")
                                                            : unedited.LastError);
    // No file size from the editor's refresh, but the subtracks are rebuilt from the
    // file that still carries them rather than dropped.
    beginBatch();
    // The batch is closed on both paths, so an exception from refreshRow does not leave it open
    // for whatever is written next.
    try {
        refreshRow(mp3, media, rowId, QString(), fileName, false, compare ? &unedited : nullptr);
    } catch (...) {
        commitBatch();
        throw;
    }
    commitBatch();
}

// A row id of -1 means there is no row to fill. The file serves both as the source of the size and
// of the subtracks, so both are refreshed.
void TManagementDataModule::FillRecordFromFile(TMP3Object &mp3, const TMediaObject &media, int rowId,
                                               const QString &fileName, bool /*flag*/, bool updateTags)
{
    if (rowId == -1)
        return;
    refreshRow(mp3, media, rowId, fileName, fileName, updateTags);
}

// Works out the column values, leaves out what the edit did not change, writes the row and then
// rebuilds its subtracks. It opens no transaction itself; several statements run here, so a caller
// that needs all or nothing has to provide one. An empty fileName leaves the size alone, an empty
// mixSource means no subtracks are added.
void TManagementDataModule::refreshRow(TMP3Object &mp3, const TMediaObject &media, int rowId,
                                       const QString &fileName, const QString &mixSource, bool updateTags,
                                       const TMP3Object *unedited)
{
    // Used for the edited and the unedited tags alike, so both rows are built by the same rules
    // and can be compared column by column.
    const auto refreshed = [&](const TMP3Object &tags) {
        TDetailRow row = rowFromTags(tags, media, nullptr);
        const int year = tags.GetYear();
        const int releaseYear = tags.GetReleaseYear();
        if (updateTags)
            row.Set(TDetailField::Tags, int(tags.GetTagKind()));
        // If the file is not on disk the size field stays unset, and the loop below then leaves
        // the stored size as it is.
        if (!fileName.isEmpty() && QFileInfo(fileName).isFile())
            row.Set(TDetailField::FileSize, tags.GetFileSize());
        row.Set(TDetailField::Copyright, tags.GetCopyright());
        // A release year of 0 falls back to the year: 1999 with 0 gives 1999, while 1999 with 2004
        // gives 2004.
        row.Set(TDetailField::RelYear, releaseYear == 0 ? year : releaseYear);
        return row;
    };
    const TDetailRow row = refreshed(mp3);
    const std::optional<TDetailRow> before = unedited ? std::optional(refreshed(*unedited)) : std::nullopt;

    QStringList columns;
    QVariantList values;
    // A column is written only if the table marks it as refreshed and the row has a value for it;
    // everything else in the library row is left untouched.
    for (const TDetailColumn &column : DetailColumns::All()) {
        if (!column.Refreshed || !row.Has(column.Field))
            continue;
        // Columns that read the same before and after the edit are skipped, so a library value
        // that differs from the file survives unless that field was edited. If only the title
        // changed, only the title is written.
        if (before && before->Has(column.Field) && before->Stored(column.Field) == row.Stored(column.Field))
            continue;
        columns << QLatin1String(column.Name) + QStringLiteral(" = ?");
        values << row.Stored(column.Field);
    }

    // The old flag has to be read before the update overwrites it, since it decides below whether
    // subtracks must be deleted. If the row no longer exists, nothing is written at all.
    QSqlQuery mixFlag = run(QStringLiteral("SELECT mixmaster FROM tblDetail WHERE id = ?"), {rowId});
    if (!mixFlag.next())
        return;
    const bool wasMix = mixFlag.value(0).toInt() == 1;
    mixFlag.finish();
    const bool hasMix = !mixSource.isEmpty() && mp3.HasMixTag();
    // The flag is written when the file had subtracks or has them now: a mix that lost its tag
    // goes from 1 to 0. With neither, the column is not touched.
    if (wasMix || hasMix) {
        columns << QStringLiteral("mixmaster = ?");
        values << (hasMix ? 1 : 0);
    }

    // An edit that changed nothing leaves no columns, and an UPDATE with an empty SET list would
    // be a syntax error. The row id goes last to match the last placeholder.
    if (!columns.isEmpty()) {
        values << rowId;
        run(QStringLiteral("UPDATE tblDetail SET %1 WHERE id = ?").arg(columns.join(QStringLiteral(", "))),
            values);
    }

    // Old subtracks must go before the new ones are added: DeleteFileMixes takes every mix linked
    // to the row and would delete the new ones too.
    if (wasMix)
        DeleteFileMixes(rowId);
    if (hasMix)
        AddMixRows(rowId, mp3.GetMixTag());
}

// ---------------------------------------------------------------- albums

int TManagementDataModule::insertAlbum(const QString &guid, const QString &album)
{
    static const QString sql = QStringLiteral("INSERT INTO tblPictures (ID_GUID, Album) VALUES (?, ?)");
    // One prepared statement serves all album inserts, so adding many albums does not parse the
    // same text each time.
    execPrepared(prepared(m_insertAlbum, sql), {guid, displayAlbum(album)});
    m_lastPictureId = m_insertAlbum.lastInsertId().toInt();
    return m_lastPictureId;
}

// Only an album created here is entered in m_oldNewIdList and m_newAlbumList, from which
// CommitAlbumChanges later copies pictures and counts totals. An album that already exists is
// returned without an entry.
int TManagementDataModule::FindOrCreateAlbumByGuid(int oldPictureId, const QString &guid,
                                                   const QString &album)
{
    static const QString sql = QStringLiteral("SELECT pic_id FROM tblPictures WHERE ID_GUID = ?");
    QSqlQuery &find = prepared(m_findAlbumByGuid, sql);
    execPrepared(find, {guid});
    if (find.next()) {
        const int id = find.value(0).toInt();
        find.finish();
        return id;
    }
    // The statement is a member and is used again for the next album, so it is reset on both paths
    // before anything else runs.
    find.finish();
    const int id = insertAlbum(guid, album);
    m_oldNewIdList.Add(oldPictureId, id, guid);
    m_newAlbumList.Add(guid, id);
    return id;
}

// Inserts without looking for the guid first, so the caller must know it is new. The old id of -1
// records that there is no earlier album to take a picture from.
int TManagementDataModule::AddAlbumRow(const QString &guid, const QString &album)
{
    const int id = insertAlbum(guid, album);
    m_oldNewIdList.Add(-1, id, guid);
    m_newAlbumList.Add(guid, id);
    return id;
}

// Takes the untitled album with the lowest id, and sets guid whether it was found or created. A
// new one is not entered in the temporary lists, so CommitAlbumChanges does not count it.
int TManagementDataModule::FindOrCreateUntitledAlbum(QString &guid)
{
    QSqlQuery q =
        run(QStringLiteral("SELECT pic_id, id_guid FROM tblPictures WHERE album = ? ORDER BY pic_id"),
            {UntitledAlbum});
    if (q.next()) {
        guid = q.value(1).toString();
        return q.value(0).toInt();
    }
    q.finish();
    guid = NewGuid();
    return insertAlbum(guid, UntitledAlbum);
}

int TManagementDataModule::FindUntitledAlbumId()
{
    QSqlQuery q = run(QStringLiteral("SELECT pic_id FROM tblPictures WHERE album = ? ORDER BY pic_id"),
                      {UntitledAlbum});
    return q.next() ? q.value(0).toInt() : -1;
}

// Gives no value for an album without files, which callers use to leave its row alone. The size is
// rounded after summing: three files of 5,000,000 bytes make 15,000,000, stored as 14 megabytes.
std::optional<TManagementDataModule::Totals> TManagementDataModule::albumTotals(int pictureId)
{
    QSqlQuery q = run(QStringLiteral("SELECT count(id), sum(filesize), sum(songlength) FROM tblDetail "
                                     "WHERE PictureID = ?"),
                      {pictureId});
    if (!q.next() || q.value(0).toLongLong() == 0)
        return std::nullopt;
    return Totals{q.value(0).toLongLong(), WholeMegabytes(q.value(1).toLongLong()), q.value(2).toLongLong()};
}

// A single distinct artist is used as it stands; otherwise the various-artists text is. Rows with
// no artist count as one more artist, so one name plus a NULL already gives the various text.
QString TManagementDataModule::albumArtist(int pictureId)
{
    QSqlQuery q =
        run(QStringLiteral("SELECT DISTINCT artist FROM tblDetail WHERE PictureID = ?"), {pictureId});
    const QStringList artists = firstColumn(q);
    return artists.size() == 1 ? artists.first() : variousArtistsText();
}

void TManagementDataModule::writeTotals(int pictureId, const Totals &totals, const QString &artist)
{
    run(QStringLiteral("UPDATE tblPictures SET NumFiles = ?, TotalSize = ?, TotalLength = ?, Artist = ? "
                       "WHERE Pic_ID = ?"),
        {totals.numFiles, totals.totalSize, totals.totalLength, artist, pictureId});
}

void TManagementDataModule::UpdateAlbumTotals(int pictureId)
{
    const std::optional<Totals> totals = albumTotals(pictureId);
    if (!totals)
        return; // an album without files keeps what it had
    writeTotals(pictureId, *totals, albumArtist(pictureId));
}

// Also hands the artist to m_albumList, so the list in memory agrees with the row just written.
void TManagementDataModule::UpdateAlbumTotalsForGuid(const QString &guid, int pictureId)
{
    const std::optional<Totals> totals = albumTotals(pictureId);
    if (!totals)
        return;
    const QString artist = albumArtist(pictureId);
    writeTotals(pictureId, *totals, artist);
    m_albumList.SetArtistByGuid(guid, artist);
}

// CommitAlbumChanges chooses its work by what these lists hold and does not empty them, so entries
// left from one run would be worked through again in the next.
void TManagementDataModule::ClearTempLists()
{
    m_albumList.Clear();
    m_newAlbumList.Clear();
    m_oldNewIdList.Clear();
}

void TManagementDataModule::CommitAlbumChanges(bool copyPictures)
{
    // An album whose files all failed or went has no totals; it is passed over so
    // the albums after it are still counted.
    for (int i = 0; i < m_newAlbumList.Count(); ++i) {
        const TAddTempItem2 item = m_newAlbumList.Items(i);
        UpdateAlbumTotalsForGuid(item.Guid, item.PictureId);
    }
    if (!copyPictures)
        return;
    // With albums listed but none created, there are no pictures to carry over; only the names are
    // written, matched by guid.
    if (m_oldNewIdList.Count() == 0 && m_albumList.Count() > 0) {
        for (int i = 0; i < m_albumList.Count(); ++i) {
            const TAddTempItem &item = m_albumList.Items(i);
            run(QStringLiteral("UPDATE tblPictures SET Album = ? WHERE id_guid = ?"),
                {item.AlbumName, item.Guid});
        }
        return;
    }
    for (int i = 0; i < m_oldNewIdList.Count(); ++i) {
        const TOldNewIDItem item = m_oldNewIdList.Items(i);
        QSqlQuery old =
            run(QStringLiteral("SELECT picture, originallocation FROM tblPictures WHERE Pic_ID = ?"),
                {item.OldId});
        // An old album that is gone or has no picture leaves the new album's picture as it is, but
        // the totals below are still counted.
        if (old.next() && !old.value(0).toByteArray().isEmpty()) {
            run(QStringLiteral("UPDATE tblPictures SET picture = ?, originallocation = ? WHERE Pic_ID = ?"),
                {old.value(0).toByteArray(), old.value(1), item.NewId});
        }
        old.finish();
        UpdateAlbumTotals(item.NewId);
    }
}

// The join leaves albums that no file row points to. A freshly inserted album looks the same until
// its files are assigned, so this belongs after the file rows are written.
void TManagementDataModule::DeleteOrphanPictures()
{
    run(QStringLiteral("DELETE FROM tblPictures WHERE Pic_ID IN (SELECT tblPictures.Pic_ID FROM tblPictures "
                       "LEFT JOIN tblDetail ON tblPictures.Pic_ID = tblDetail.PictureID "
                       "WHERE tblDetail.PictureID IS NULL)"));
}

// A source without a picture changes nothing, even with overwrite, so this cannot be used to clear
// a picture. Without overwrite, only an empty target is filled.
void TManagementDataModule::CopyAlbumPicture(int fromId, int toId, bool overwrite)
{
    QSqlQuery from =
        run(QStringLiteral("SELECT picture, OriginalLocation FROM tblPictures WHERE pic_id = ?"), {fromId});
    if (!from.next() || from.value(0).toByteArray().isEmpty())
        return;
    // The values are copied out before finish, which discards the current row.
    const QByteArray picture = from.value(0).toByteArray();
    const QVariant location = from.value(1);
    from.finish();
    QSqlQuery to = run(QStringLiteral("SELECT picture FROM tblPictures WHERE pic_id = ?"), {toId});
    if (!to.next())
        return;
    const bool empty = to.value(0).toByteArray().isEmpty();
    to.finish();
    if (empty || overwrite)
        run(QStringLiteral("UPDATE tblPictures SET picture = ?, OriginalLocation = ? WHERE pic_id = ?"),
            {picture, location, toId});
}

// ---------------------------------------------------------------- subtracks

void TManagementDataModule::DeleteFileMixes(int rowId)
{
    QSqlQuery q = run(QStringLiteral("SELECT mix_id FROM tblDetail_mix WHERE detail_id = ?"), {rowId});
    // The ids are collected and the query closed before deleting, because the deletes also remove
    // rows from the table it reads.
    const QStringList ids = firstColumn(q);
    q.finish();
    // The link rows go with the cascade.
    for (const QString &id : ids)
        run(QStringLiteral("DELETE FROM tblMix WHERE mix_id = ?"), {id.toInt()});
}

void TManagementDataModule::DeleteOrphanMixes()
{
    m_host.Base.SetBusyCursor(true);
    // The destructor restores the cursor even if the delete throws.
    struct CursorBack {
        TManagementHost &host;
        ~CursorBack() { host.Base.SetBusyCursor(false); }
    } cursorBack{m_host};
    run(QStringLiteral("DELETE FROM tblMix WHERE mix_id IN (SELECT tblMix.mix_id FROM tblMix LEFT JOIN "
                       "tblDetail_mix ON tblMix.mix_id = tblDetail_mix.mix_id "
                       "WHERE tblDetail_mix.detail_mix_id IS NULL)"));
}

// ---------------------------------------------------------------- queries

void TManagementDataModule::GetAlbumGuid(int pictureId, QString &guid)
{
    QSqlQuery q = run(QStringLiteral("SELECT id_guid FROM tblPictures WHERE Pic_ID = ?"), {pictureId});
    guid = q.next() ? q.value(0).toString() : QString();
}

void TManagementDataModule::GetAlbumName(int pictureId, QString &album)
{
    QSqlQuery q = run(QStringLiteral("SELECT DISTINCT album FROM tblPictures WHERE Pic_ID = ?"), {pictureId});
    album = q.next() ? q.value(0).toString() : QString();
}

// Reads the name from the file rows, not from the album's own row, and the two can differ. If the
// files disagree, one of their names is returned with no fixed choice.
void TManagementDataModule::GetAlbumNameOfFiles(int pictureId, QString &album)
{
    QSqlQuery q =
        run(QStringLiteral("SELECT DISTINCT album FROM tblDetail WHERE PictureID = ?"), {pictureId});
    album = q.next() ? q.value(0).toString() : QString();
}

// Differs from albumArtist in two ways: an album without files gives an empty text, and several
// artists give the fixed English words rather than the host's text.
void TManagementDataModule::GetAlbumArtist(int pictureId, QString &artist)
{
    QSqlQuery q =
        run(QStringLiteral("SELECT DISTINCT artist FROM tblDetail WHERE PictureID = ?"), {pictureId});
    const QStringList artists = firstColumn(q);
    if (artists.isEmpty())
        artist.clear();
    else
        artist = artists.size() == 1 ? artists.first() : QStringLiteral("Various Artists");
}

// The names are put together from the rows; the disk is asked only when existingOnly is set.
void TManagementDataModule::GetAlbumFiles(int pictureId, QStringList &list, bool existingOnly)
{
    list.clear();
    QSqlQuery q =
        run(QStringLiteral("SELECT path || '/' || filename FROM tblDetail WHERE PictureID = ?"), {pictureId});
    for (const QString &name : firstColumn(q))
        if (!existingOnly || QFileInfo::exists(name))
            list << name;
}

int TManagementDataModule::CountAlbumsNamed(const QString &album)
{
    QSqlQuery q =
        run(QStringLiteral("SELECT count(Pic_ID) FROM tblPictures WHERE album = ?"), {displayAlbum(album)});
    return q.next() ? q.value(0).toInt() : 0;
}

// Returns one album, the one with the lowest id, or -1 and an empty guid if there is none.
void TManagementDataModule::FindAlbumsNamed(const QString &album, int &pictureId, QString &guid)
{
    QSqlQuery q =
        run(QStringLiteral("SELECT Pic_ID, id_guid FROM tblPictures WHERE album = ? ORDER BY Pic_ID"),
            {displayAlbum(album)});
    if (q.next()) {
        pictureId = q.value(0).toInt();
        guid = q.value(1).toString();
    } else {
        pictureId = -1;
        guid.clear();
    }
}

// The name is searched exactly as given: unlike in FindAlbumsNamed, an empty one is not turned
// into UntitledAlbum.
void TManagementDataModule::FindAlbumByName(const QString &album, QString &guid, int &pictureId,
                                            bool withPictureOnly)
{
    const QString sql =
        withPictureOnly
            ? QStringLiteral(
                  "SELECT id_guid, pic_id FROM tblPictures WHERE album = ? AND picture IS NOT NULL "
                  "ORDER BY pic_id")
            : QStringLiteral("SELECT id_guid, pic_id FROM tblPictures WHERE album = ? ORDER BY pic_id");
    QSqlQuery q = run(sql, {album});
    if (q.next()) {
        guid = q.value(0).toString();
        pictureId = q.value(1).toInt();
    } else {
        guid.clear();
        pictureId = -1;
    }
}

// Goes from the files through their aliases to the collections, so an album spread over several
// collections lists each display name once.
void TManagementDataModule::GetAlbumLibraries(int pictureId, QString &text)
{
    QSqlQuery q =
        run(QStringLiteral(
                "SELECT DISTINCT tblCollections.DisplayName FROM (tblCollections INNER JOIN tblAliases ON "
                "tblCollections.collection_id = tblAliases.collection_id) INNER JOIN tblDetail ON "
                "tblAliases.alias_id = tblDetail.alias_id WHERE tblDetail.PictureID = ?"),
            {pictureId});
    text = firstColumn(q).join(QStringLiteral(", "));
}

void TManagementDataModule::GetAlbumVolumes(int pictureId, QString &text)
{
    QSqlQuery q =
        run(QStringLiteral("SELECT DISTINCT tblAliases.DisplayName FROM tblAliases INNER JOIN tblDetail "
                           "ON tblAliases.alias_id = tblDetail.alias_id WHERE tblDetail.PictureID = ?"),
            {pictureId});
    text = firstColumn(q).join(QStringLiteral(", "));
}

void TManagementDataModule::GetPictureIdsOfFiles(const QString &idListText, TIntegerList &list)
{
    list.Clear();
    // Chunks end before the first ',' at or past position 15000, as the list was
    // always sent; each id travels as a bound number, never as statement text.
    QString rest = idListText;
    while (!rest.trimmed().isEmpty()) {
        // With six-digit ids each entry takes seven characters, and the first comma found is at
        // position 15000, giving a chunk of 2143 ids. A shorter rest has no such comma and goes as
        // the last chunk.
        const qsizetype cut = rest.indexOf(QLatin1Char(','), 15000);
        const QString chunk = cut < 0 ? rest : rest.left(cut);
        rest = cut < 0 ? QString() : rest.mid(cut + 1);
        QVariantList ids;
        for (const QString &piece : chunk.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = piece.trimmed().toInt(&ok);
            // Ids already found by earlier chunks stay in the list when a later piece makes this
            // throw.
            if (!ok)
                throw EManagementError(QStringLiteral("Not a row id: %1").arg(piece.trimmed()));
            ids << id;
        }
        // A chunk of commas alone has no ids to ask for; rest has already moved on, so the loop
        // still ends.
        if (ids.isEmpty())
            continue;
        QStringList marks(ids.size(), QStringLiteral("?"));
        QSqlQuery q = run(QStringLiteral("SELECT DISTINCT PictureID FROM tblDetail WHERE id IN (%1)")
                              .arg(marks.join(QLatin1Char(','))),
                          ids);
        // DISTINCT reaches only across one chunk, and nothing here compares the chunks with each
        // other. Files without an album are skipped.
        while (q.next())
            if (!q.value(0).isNull())
                list.Add(q.value(0).toInt());
    }
}

void TManagementDataModule::GetPictureIdsOfFileNames(const QStringList &files, TIntegerList &list)
{
    list.Clear();
    for (const QString &fileName : files) {
        QString folder;
        QString name;
        SplitFileName(fileName, folder, name);
        QSqlQuery q = run(QStringLiteral("SELECT PictureID FROM tblDetail WHERE path = ? AND filename = ?"),
                          {folder, name});
        // One query runs per file, so repeated albums are caught here by IndexOf; the list keeps
        // the order of first appearance.
        while (q.next())
            if (!q.value(0).isNull() && list.IndexOf(q.value(0).toInt()) < 0)
                list.Add(q.value(0).toInt());
    }
}

void TManagementDataModule::GetVolumePaths(int volumeId, QStringList &list)
{
    VolumePaths::Read(m_db, volumeId, list);
}

// Moves the file's rows to another album but leaves their album text alone; SetFilesAlbum changes
// both.
void TManagementDataModule::SetFileAlbum(int pictureId, const QString &fileName)
{
    QString folder;
    QString name;
    SplitFileName(fileName, folder, name);
    run(QStringLiteral("UPDATE tblDetail SET PictureID = ? WHERE path = ? AND filename = ?"),
        {pictureId, folder, name});
}

void TManagementDataModule::SetFilesAlbum(const QStringList &files, const QString &album, int pictureId)
{
    for (const QString &fileName : files) {
        QString folder;
        QString name;
        SplitFileName(fileName, folder, name);
        run(QStringLiteral("UPDATE tblDetail SET album = ?, PictureID = ? WHERE path = ? AND filename = ?"),
            {album, pictureId, folder, name});
    }
}

// Changes only the album text of the rows; the album they belong to through PictureID stays the
// same.
void TManagementDataModule::SetAlbumNameOfIds(const TIntegerList &ids, const QString &album)
{
    for (qint32 id : ids.values())
        run(QStringLiteral("UPDATE tblDetail SET album = ? WHERE id = ?"), {album, id});
}

// Renames the album's own row only; the album text in the file rows is set separately, by
// SetFilesAlbum or SetAlbumNameOfIds.
void TManagementDataModule::RenameAlbumRow(const QString &album, int pictureId)
{
    run(QStringLiteral("UPDATE tblPictures SET album = ? WHERE Pic_ID = ?"),
        {displayAlbum(album), pictureId});
}

void TManagementDataModule::AddVolumePaths(int volumeId, const QStringList &folders)
{
    VolumePaths::Add(m_db, volumeId, folders);
}

void TManagementDataModule::AlbumFromDisplayName(const QString &album, QString &text)
{
    text = album == UntitledAlbum ? QString() : album;
}
