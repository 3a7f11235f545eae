/*
 * Compares the album text of file rows with the album row they point at, and renames the row or
 * moves the files where the two differ. A pass collects the album ids of the given files, counts
 * the distinct texts in each album, then aligns albums with one text and divides those with
 * several. Moves into titled albums write the tags first and change the rows afterwards, so a file
 * whose tags failed stays where it was. Files of a pass that met a busy library wait in a pending
 * list until a later pass settles them.
 */
#include "AlbumDetailUpdateDataModule.h"
#include "AlbumSql.h"
#include "ITagUpdateManager.h"
#include "LibraryBusy.h"
#include "ManagementDataModule.h"

#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/LoggerUnit.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <exception>

namespace {

const QString &untitled()
{
    return TManagementDataModule::UntitledAlbum;
}

// The files' album text as stored: '' for an untitled album, never NULL.
QString storedAlbum(const QString &album)
{
    // The untitled name and an empty text both become '', so the steps below also test the result
    // for emptiness to tell whether an album is untitled and needs no tag writer.
    return album.isEmpty() || album == untitled() ? QStringLiteral("") : album;
}

} // namespace

TAlbumDetailUpdateDataModule::TAlbumDetailUpdateDataModule(TSqlConnection &db,
                                                           TManagementDataModule &management,
                                                           TAlbumDetailServices services, QObject *parent)
    : QObject(parent), m_db(db), m_management(management), m_services(std::move(services)),
      m_headless(nullptr)
{
    setObjectName(QStringLiteral("AlbumDetailUpdateDataModule"));
    // Must run before the next line, which hands the host to the headless handler.
    m_services.Host.Complete();
    m_headless = std::make_unique<THeadlessAlbumHandling>(db, management, m_services.Host);
    // The pass adds a file id for every row it reads without looking for repeats, so a file named
    // twice is listed twice. Album ids are screened by a set instead.
    m_fileIds.SetDuplicates(TIntegerList::dupAccept);
}

TAlbumDetailUpdateDataModule::~TAlbumDetailUpdateDataModule() = default;

IAlbumHandlingUi &TAlbumDetailUpdateDataModule::ui()
{
    return m_services.Ui ? *m_services.Ui : *m_headless;
}

ITagUpdateManager &TAlbumDetailUpdateDataModule::tagWriter()
{
    return m_services.TagWriter ? *m_services.TagWriter : TagUpdateManager();
}

QString TAlbumDetailUpdateDataModule::caption(int number) const
{
    // The blank entry at 0 lets the caption numbers 1 to 4 index the array directly. No range
    // check is made, so a new caption number needs a new entry here.
    static const char *const english[] = {"", "Move files to a new album", "Move files to an album",
                                          "Divide album", "Rename album"};
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("AlbumDetailUpdateDataModule"), number,
                                                    QString::fromLatin1(english[number]));
}

bool TAlbumDetailUpdateDataModule::tagWriterAvailable(int captionNumber)
{
    // A writer passed in through the services counts as available even when the program-wide one
    // is not installed, in the same order of preference as tagWriter().
    if (m_services.TagWriter || IsTagUpdateManagerInstalled())
        return true;
    if (!m_notAvailableShown) {
        m_notAvailableShown = true;
        ui().ShowNotAvailable(caption(captionNumber));
    }
    return false;
}

TAlbumDetailsOutcome TAlbumDetailUpdateDataModule::UpdateAlbumDetails(const QStringList &files)
{
    TAlbumDetailsOutcome outcome;
    outcome.Files = files;
    QString message;
    QString className;
    int code = 0;
    m_notAvailableShown = false;
    // Clears the flag on every way out, exceptions included, so that a step called directly after
    // the pass can show its message again.
    struct Reset {
        bool &shown;
        ~Reset() { shown = false; }
    } reset{m_notAvailableShown};
    // Takes the files off the pending list. This happens after success and after failures other
    // than a busy library, so a pass that fails for another reason is not repeated from that list.
    const auto settled = [this, &files] {
        for (const QString &file : files)
            m_pending.removeAll(file);
    };
    try {
        runPass(files);
        settled();
        // Rows another program's write kept back were counted as they stood: their pass is
        // made again once they follow their files.
        for (const QString &file : files)
            if (m_management.StaleFiles().contains(file) && !m_pending.contains(file))
                m_pending << file;
        return outcome;
    } catch (const EManagementError &e) {
        message = e.message();
        className = QStringLiteral("EManagementError");
        code = e.code();
    } catch (const EDatabaseError &e) {
        message = e.message();
        className = QStringLiteral("EDatabaseError");
        code = e.code();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
        className = QStringLiteral("Exception");
    }
    // The pass's own statements carry no result code: the connection's last failure is theirs.
    if (code == 0 && className != QLatin1String("Exception") && message == m_db.LastError())
        code = m_db.LastErrorCode();
    // The code decides between waiting and failing. It comes from the exception or, when that has
    // none, from the connection, but only if the connection's last message is the one caught;
    // otherwise an unrelated earlier failure could pass for a busy library.
    if (IsLibraryBusy(code)) {
        Log(QStringLiteral("Album details kept out by another program's write: ") + message, LogLevel::Error);
        // Files already waiting keep their place and are not added twice, which keeps the list in
        // the order of arrival.
        for (const QString &file : files)
            if (!m_pending.contains(file))
                m_pending << file;
        outcome.Result = TAlbumDetailsOutcome::KeptOut;
        return outcome;
    }
    settled();
    m_services.Host.ShowError(QStringLiteral("Exception: ") + message + QLatin1Char(' ') + className);
    outcome.Result = TAlbumDetailsOutcome::Failed;
    return outcome;
}

TAlbumDetailsOutcome TAlbumDetailUpdateDataModule::UpdatePendingAlbumDetails()
{
    if (m_pending.isEmpty())
        return {};
    // A copy is needed: the pass removes its files from m_pending while it walks the list it was
    // given, and would otherwise be changing the list under its own loop.
    const QStringList files = m_pending;
    return UpdateAlbumDetails(files);
}

QString TAlbumDetailUpdateDataModule::KeptOutText(const QStringList &files, bool afterRows) const
{
    if (files.isEmpty())
        return QString();
    if (afterRows)
        return QStringLiteral("Their albums are brought up to date then as well.");
    return LibraryBusyText(m_db.FileName()) +
           QStringLiteral(" The albums of these files were not brought up to date; they are brought up to "
                          "date once it has finished:\n\n") +
           files.join(QLatin1Char('\n'));
}

void TAlbumDetailUpdateDataModule::runPass(const QStringList &files)
{
    m_files = files;
    m_management.DeleteOrphanPictures();
    m_fileIds.Clear();
    m_albumIds.Clear();

    QSqlQuery rows = m_db.NewQuery();
    rows.setForwardOnly(true);
    if (!rows.prepare(QStringLiteral("SELECT id, PictureID FROM tblDetail WHERE path = ? AND filename = ?")))
        throw EDatabaseError(rows.lastError().text());
    // An album with ten of the given files is handled once. The set answers the lookup, while
    // m_albumIds keeps the order in which the albums were first met.
    QSet<int> seenAlbums;
    for (const QString &file : files) {
        QString folder;
        QString name;
        TManagementDataModule::SplitFileName(file, folder, name);
        rows.bindValue(0, folder);
        rows.bindValue(1, name);
        if (!rows.exec())
            throw EDatabaseError(rows.lastError().text());
        while (rows.next()) {
            // Recorded before the NULL check, so files without an album appear in the file id list
            // although they add no album.
            m_fileIds.Add(rows.value(0).toInt());
            if (rows.value(1).isNull())
                continue;
            const int album = rows.value(1).toInt();
            if (!seenAlbums.contains(album)) {
                seenAlbums.insert(album);
                m_albumIds.Add(album);
            }
        }
    }
    // Ends the reading statement before the album steps start to change the same table.
    rows.finish();
    if (m_albumIds.Count() == 0)
        return;

    // Read once, so all albums of a pass are treated by the same setting even if it changes while
    // a question is open.
    const int splitMode = m_services.AlbumSplitMode ? m_services.AlbumSplitMode() : 0;
    // The counts are those from before the first change. One text, or none, means the files agree
    // and only the row may differ; two or more mean the album has to be divided. The album itself
    // is recounted after its step, while the move steps recount the destinations.
    for (const AlbumCount &album : countAlbumTexts()) {
        if (album.texts <= 1)
            alignSingleText(album.pictureId, splitMode);
        else
            divideAlbum(album.pictureId, splitMode);
        m_management.UpdateAlbumTotals(album.pictureId);
    }
    // Committed before the broadcast, so that listeners reading the library find the finished
    // state.
    commitPending();
    EventManager().Broadcast(ZvEvent::AlbumDetailsRecomputed, this);
}

QList<TAlbumDetailUpdateDataModule::AlbumCount> TAlbumDetailUpdateDataModule::countAlbumTexts()
{
    // Read whole before any album changes.
    QList<AlbumCount> counts;
    for (const AlbumSql::TIdSlice &slice : AlbumSql::IdSlices(m_albumIds.values())) {
        // The inner query leaves one row per album and text, and the outer one counts them: files
        // with 'A', 'A' and 'B' give 2. count() skips NULL, so an album whose files all have a
        // NULL text gives 0 and is treated like one with a single text.
        QSqlQuery q =
            AlbumSql::Run(m_db,
                          QStringLiteral("SELECT tbl.PictureID, count(tbl.album) FROM "
                                         "(SELECT PictureID, album FROM tblDetail WHERE PictureID IN (%1) "
                                         "GROUP BY PictureID, album) AS tbl GROUP BY tbl.PictureID")
                              .arg(slice.Marks),
                          slice.Values);
        while (q.next())
            counts << AlbumCount{q.value(0).toInt(), q.value(1).toInt()};
    }
    return counts;
}

void TAlbumDetailUpdateDataModule::alignSingleText(int pictureId, int splitMode)
{
    QString filesAlbum;
    m_management.GetAlbumNameOfFiles(pictureId, filesAlbum);
    if (filesAlbum.isEmpty())
        filesAlbum = untitled();
    QString rowAlbum;
    m_management.GetAlbumName(pictureId, rowAlbum);
    // With an empty text already replaced by the untitled name, an untitled row with untitled
    // files compares equal and is left alone.
    if (filesAlbum == rowAlbum)
        return;

    // Take a row "Old" whose files all say "New". Mode 0 leaves rename false, so the files move to
    // an album "New", which is created if there is none. Mode 1 renames the row in place when no
    // other album "New" has files, and otherwise asks whether to rename or merge. Other modes
    // change nothing.
    bool rename = false;
    if (splitMode == 1)
        rename = CountOtherAlbumsWithFiles(filesAlbum, pictureId) == 0 ||
                 ui().AskRenameOrMerge(rowAlbum, filesAlbum);
    else if (splitMode != 0)
        return;
    if (rename)
        m_management.RenameAlbumRow(filesAlbum, pictureId);
    else
        moveByCount(pictureId, filesAlbum);
}

void TAlbumDetailUpdateDataModule::divideAlbum(int pictureId, int splitMode)
{
    // With a row "A" and files "A", "B" and "C", mode 0 moves the files of "B" and then those of
    // "C", while "A" keeps its own. A NULL text fails the <> comparison, so such files stay in the
    // album too.
    if (splitMode == 0) {
        QString rowAlbum;
        m_management.GetAlbumName(pictureId, rowAlbum);
        QStringList texts;
        QSqlQuery q =
            AlbumSql::Run(m_db,
                          QStringLiteral("SELECT DISTINCT tblDetail.album FROM tblPictures INNER JOIN "
                                         "tblDetail ON tblPictures.Pic_ID = tblDetail.PictureID "
                                         "WHERE tblDetail.album <> ? AND tblDetail.PictureID = ?"),
                          {storedAlbum(rowAlbum), pictureId});
        while (q.next())
            texts << q.value(0).toString();
        // The texts are collected and the query closed first, because the moves update the rows it
        // selects from.
        q.finish();
        for (const QString &text : texts)
            moveByCount(pictureId, text);
    } else if (splitMode == 1) {
        // Dividing and renaming both write tags: no question while they cannot.
        if (!tagWriterAvailable(3))
            return;
        // Emptied so that actions chosen for an earlier album cannot be applied to this one;
        // ApplySplitActions reads the list from the member.
        m_splitList.clear();
        TAlbumResult result;
        ui().ShowAlbumHandler(pictureId, result, m_splitList);
        if (result.Kind == TAlbumResult::Divide)
            ApplySplitActions(pictureId);
        else
            RenameToChoice(result);
    }
}

void TAlbumDetailUpdateDataModule::moveByCount(int sourceId, const QString &album)
{
    // No album of the name: a new one is made. Exactly one: the files go there without a question.
    // Two or more: the name does not settle it, so the user picks.
    const int existing = m_management.CountAlbumsNamed(album);
    if (existing == 0)
        MoveFilesToNewAlbum(sourceId, album);
    else
        MoveFilesToAlbum(sourceId, album, existing == 1);
}

int TAlbumDetailUpdateDataModule::CountOtherAlbumsWithFiles(const QString &album, int pictureId)
{
    // The inner join leaves out albums without files, and DISTINCT is needed because it yields one
    // row per file.
    QSqlQuery q =
        AlbumSql::Run(m_db,
                      QStringLiteral("SELECT count(DISTINCT tblPictures.Pic_ID) FROM tblPictures "
                                     "INNER JOIN tblDetail ON tblPictures.Pic_ID = tblDetail.PictureID "
                                     "WHERE tblPictures.album = ? AND tblPictures.Pic_ID <> ?"),
                      {album, pictureId});
    return q.next() ? q.value(0).toInt() : 0;
}

void TAlbumDetailUpdateDataModule::MoveFilesToNewAlbum(int sourceId, const QString &album)
{
    // Checked here as well as in moveAndRetag, because by then the album row would exist and be
    // left without files.
    if (!storedAlbum(album).isEmpty() && !tagWriterAvailable(1))
        return;
    const QString guid = TManagementDataModule::NewGuid();
    const int newId = m_management.FindOrCreateAlbumByGuid(-1, guid, album);
    moveAndRetag(album, newId, guid, sourceId, 1);
    m_management.UpdateAlbumTotals(newId);
}

void TAlbumDetailUpdateDataModule::MoveFilesToAlbum(int sourceId, const QString &album, bool pickFirst)
{
    if (!storedAlbum(album).isEmpty() && !tagWriterAvailable(2))
        return;
    // -1 stands for no destination. It remains when the lookup finds nothing, and the check below
    // then ends the step before any tag or row changes.
    int destId = -1;
    QString guid;
    if (pickFirst)
        m_management.FindAlbumsNamed(album, destId, guid);
    else if (!ui().SelectAlbum(destId, guid, &m_albumIds, album, true, 0))
        destId = -1; // a cancelled chooser moves nothing
    if (destId == -1)
        return;
    MoveAndRetagFiles(album, destId, guid, sourceId);
    m_management.UpdateAlbumTotals(destId);
}

void TAlbumDetailUpdateDataModule::MoveAndRetagFiles(const QString &album, int destId,
                                                     const QString &destGuid, int sourceId)
{
    // The same source and destination means the album stays and only its tags are rewritten, hence
    // the rename caption.
    moveAndRetag(album, destId, destGuid, sourceId, destId == sourceId ? 4 : 2);
}

void TAlbumDetailUpdateDataModule::moveAndRetag(const QString &album, int destId, const QString &destGuid,
                                                int sourceId, int captionNumber)
{
    // Files are never pointed at an album that does not exist.
    if (destId < 0)
        return;
    // Untitled albums carry no album id in their tags: their rows just move.
    if (storedAlbum(album).isEmpty()) {
        // When the album stays there is no row to move, but an open transaction is still committed
        // below.
        if (destId != sourceId)
            AlbumSql::Run(
                m_db, QStringLiteral("UPDATE tblDetail SET PictureID = ? WHERE album = ? AND PictureID = ?"),
                {destId, storedAlbum(album), sourceId});
        commitPending();
        return;
    }
    if (!tagWriterAvailable(captionNumber))
        return;

    // Only the source's files of this album text move.
    QList<qint32> movingIds;
    // Runs parallel to movingIds: the same index means the same file. The writer reports failures
    // by name while the rows are updated by id, so both lists must be filled together.
    QStringList moving;
    if (destId != sourceId) {
        QSqlQuery q = AlbumSql::Run(
            m_db,
            QStringLiteral(
                "SELECT id, path || '/' || filename FROM tblDetail WHERE album = ? AND PictureID = ?"),
            {storedAlbum(album), sourceId});
        while (q.next()) {
            movingIds << q.value(0).toInt();
            moving << q.value(1).toString();
        }
    }
    // The tag writer lets events through: no half-done transaction of the caller stays open.
    commitPending();

    QStringList notWritten;
    if (destId == sourceId) {
        QString name;
        // When the album stays, the tags receive the name from its row, not the album argument.
        m_management.GetAlbumName(destId, name);
        // The writer reads back only the files it wrote.
        notWritten = writeTags(filesOfAlbum(destId), name, destGuid, ITagUpdateManager::Album, true);
    } else {
        // The destination's present files are written along with the arriving ones, so that they
        // carry the same album id. The rows are not refreshed by the writer, since the update
        // below sets them.
        notWritten =
            writeTags(filesOfAlbum(destId) + moving, destGuid, QString(), ITagUpdateManager::AlbumId, false);
        // With ids 7, 8 and 9 moving and the file of 8 reported as failed, only 7 and 9 are
        // updated; 8 still points at the source album, as its tags do.
        const QSet<QString> failed(notWritten.begin(), notWritten.end());
        QList<qint32> written;
        for (int i = 0; i < movingIds.size(); ++i)
            if (!failed.contains(moving.at(i)))
                written << movingIds.at(i);
        for (const AlbumSql::TIdSlice &slice : AlbumSql::IdSlices(written)) {
            // The order matters: destId fills the first placeholder, in SET, and the slice's ids
            // fill those of the IN list.
            QVariantList values{destId};
            values += slice.Values;
            AlbumSql::Run(
                m_db, QStringLiteral("UPDATE tblDetail SET PictureID = ? WHERE id IN (%1)").arg(slice.Marks),
                values);
        }
        commitPending();
    }
    if (!notWritten.isEmpty())
        ui().ShowFilesNotWritten(caption(captionNumber), notWritten);
}

void TAlbumDetailUpdateDataModule::ApplySplitActions(int sourceId)
{
    // One titled album among the items is enough to require the writer, and without it no item is
    // carried out. A split into untitled albums only can go ahead.
    bool writesTags = false;
    for (const TSplitStorageItem &item : std::as_const(m_splitList))
        writesTags = writesTags || !storedAlbum(item.Album).isEmpty();
    if (writesTags && !tagWriterAvailable(3))
        return;
    QList<int> newIds;
    // A copy, because the member can be reached through SplitList() and the tag writer lets events
    // through while the loop runs.
    const TSplitStorageList items = m_splitList;
    for (const TSplitStorageItem &item : items) {
        if (item.Action == TSplitStorageItem::NewAlbum) {
            const QString guid = TManagementDataModule::NewGuid();
            const int newId = m_management.FindOrCreateAlbumByGuid(-1, guid, item.Album);
            newIds << newId;
            moveAndRetag(item.Album, newId, guid, sourceId, 3);
        } else {
            QString guid;
            m_management.GetAlbumGuid(item.DestinationId, guid);
            moveAndRetag(item.Album, item.DestinationId, guid, item.SourceId, 3);
            m_management.UpdateAlbumTotals(item.DestinationId);
        }
    }
    // The new albums are counted only after all items have been carried out; existing destinations
    // were counted right after their own move.
    for (int id : newIds)
        m_management.UpdateAlbumTotals(id);
}

void TAlbumDetailUpdateDataModule::RenameToChoice(const TAlbumResult &result)
{
    if (!tagWriterAvailable(4))
        return;
    QString guid;
    m_management.GetAlbumGuid(result.PictureId, guid);
    // Filled in step with ids, so that a file name reported as failed can be traced back to its
    // row.
    QStringList files;
    TIntegerList ids;
    QSqlQuery q = AlbumSql::Run(
        m_db, QStringLiteral("SELECT path || '/' || filename, id FROM tblDetail WHERE PictureID = ?"),
        {result.PictureId});
    while (q.next()) {
        files << q.value(0).toString();
        ids.Add(q.value(1).toInt());
    }
    q.finish();
    const QStringList notWritten = writeTags(files, result.Album, guid, ITagUpdateManager::Album, false);
    const QSet<QString> failed(notWritten.begin(), notWritten.end());
    TIntegerList written;
    for (int i = 0; i < files.size(); ++i)
        if (!failed.contains(files.at(i)))
            written.Add(ids.Get(i));
    // Turns a null string into '', as file rows store it. A null QString binds as SQL NULL, which
    // the text count and the <> comparison of the pass both skip.
    m_management.SetAlbumNameOfIds(written, result.Album.isNull() ? QStringLiteral("") : result.Album);
    // The row takes the name its files now carry; when none does, it keeps its own.
    if (written.Count() > 0 || files.isEmpty())
        m_management.RenameAlbumRow(result.Album, result.PictureId);
    if (!notWritten.isEmpty())
        ui().ShowFilesNotWritten(caption(4), notWritten);
}

QStringList TAlbumDetailUpdateDataModule::filesOfAlbum(int pictureId)
{
    QStringList files;
    m_management.GetAlbumFiles(pictureId, files, false);
    return files;
}

QStringList TAlbumDetailUpdateDataModule::writeTags(const QStringList &files, const QVariant &value,
                                                    const QString &extraText, int kind, bool refreshRows)
{
    // With no files there is nothing to fail, and the writer is not even fetched.
    if (files.isEmpty())
        return {};
    QStringList notWritten;
    if (!tagWriter().UpdateFilesListingFailures(files, value, extraText, kind, refreshRows, notWritten) &&
        notWritten.isEmpty())
        notWritten = files; // failed without saying which: none counts as written
    return notWritten;
}

void TAlbumDetailUpdateDataModule::commitPending()
{
    // Also commits a transaction the caller had opened, so a later failure cannot roll back what
    // was done before this point. Without an open transaction it does nothing.
    if (m_db.InTransaction() && !m_db.CommitTrans())
        throw EDatabaseError(m_db.LastError());
}
