/*
 * Reads the tags of audio files and stores them as tblDetail rows, each tied to an album, with
 * subtracks in tblMix; CD tracks take a separate path through AddAudioCDItems. AddFiles hands the
 * list to AddFileRecord, which looks each file up and either rewrites its stored rows or inserts a
 * new one, both from the row that rowOfFile builds. The work runs in batches: beginBatch opens a
 * transaction unless the caller has one, and settleBatch recounts the touched albums and commits,
 * or takes the files back out of the counts. One bad file goes to m_errorList and the loop goes
 * on, while a failure that would hit later files too fills m_stopReason and ends the add. The
 * temporary album lists must agree with what was committed, so a rollback has to trim them as
 * well.
 */
#include "ManagementDataModule.h"
#include "LibraryBusy.h"
#include "ReportPage.h"

#include "tagmodel/EmbeddedPictures.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/MediaObject.h"
#include "tagmodel/SubtrackManager.h"

#include "platform/LoggerUnit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUuid>

#include <algorithm>
#include <array>
#include <limits>

using namespace MP3ObjectConst;

// Files without album text share this name as their key in m_albumList, and a CD imported without
// an album name gets it for its album row.
const QString TManagementDataModule::UntitledAlbum = QStringLiteral("[Untitled Album]");
// Appended to TempFolder(), which supplies the slash. With no temp folder set, the path is this
// bare name, relative to the current directory.
const QString TManagementDataModule::ErrorPageName = QStringLiteral("~adderror.html");

namespace {

// Files per transaction while adding: large enough to spare the journal, small
// enough that another process waiting on the file gets its turn.
constexpr int kFilesPerTransaction = 48;

// These numbers are stored in the library, so changing one leaves rows written earlier with the
// old value. Any file type not listed is stored as 0.
int itemTypeOf(quint8 fileType)
{
    switch (fileType) {
    case kTypeMusepack:
        return 5;
    case kTypeOggVorbis:
        return 6;
    case kTypeWMA:
        return 8;
    default:
        return 0;
    }
}

// A whole decimal number; 0 otherwise.
int numberOr0(const QString &text)
{
    bool ok = false;
    // "7b", an empty text and a number too large for an int all fail the conversion and end up as
    // 0. A minus sign is accepted.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString twoDigits(int n)
{
    // The precision pads but does not cut: 3 gives "03" and 123 stays "123".
    return QString::asprintf("%.2d", n);
}

// "%.2d/%.2d" with both, "%.2d" with the first only, empty without it.
QString numberPair(const QString &number, const QString &total)
{
    if (number.trimmed().isEmpty())
        return QString();
    // A first text that is present but not a number still counts as present: "A1" with a total of
    // "12" gives "00/12".
    const int n = numberOr0(number);
    if (total.trimmed().isEmpty())
        return twoDigits(n);
    return twoDigits(n) + QLatin1Char('/') + twoDigits(numberOr0(total));
}

QString mediaCode(const TMP3Object &mp3, const TMediaObject &media)
{
    const int index = mp3.GetID32MediaIndex();
    // The test has to come before the narrowing to 8 bits, where 256 would turn into index 0 and
    // pick the wrong medium.
    if (index < 0 || index > 255)
        return QString();
    return media.GetCode(uint8_t(index));
}

// A failure every later file of an add meets as well: the disk, the file, or another
// program's write on the library that was not waited out.
bool stopsTheAdd(int code)
{
    // Any other code costs just the file at hand: AddFileRecord lists it and goes on with the same
    // batch.
    return TSqlConnection::IsStorageFailure(code) || code == TSqlConnection::Busy ||
           code == TSqlConnection::Locked;
}

// Used for the sort-order columns, so that a file without a sort text sorts by the text it shows.
QString orFallback(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

// Takes the place of a real parser when none is installed. Its false makes rowOfFile keep to what
// the tags say, even if they are empty.
class NoFilenameParser : public IFilenameTagParser {
public:
    bool ParseFileName(const QString &, TFilenameTagFields &) override { return false; }
};

TFilenameParserFactory &installedFilenameParserFactory()
{
    // Built on the first call, so a factory may be installed from another unit's static
    // initialiser, whatever order those run in.
    static TFilenameParserFactory factory;
    return factory;
}

} // namespace

void SetFilenameParserFactory(TFilenameParserFactory factory)
{
    installedFilenameParserFactory() = std::move(factory);
}

const TFilenameParserFactory &FilenameParserFactory()
{
    return installedFilenameParserFactory();
}

// Fills the callbacks the caller left empty, so the module can call them without testing.
// Callbacks already set are kept. The constructor runs this before it moves the host into m_host.
TManagementHost &TManagementHost::Complete()
{
    Base.Complete();
    if (!ShowErrorLog)
        ShowErrorLog = [](const QString &, const QString &, const QString &) {};
    if (!ProcessEvents)
        ProcessEvents = [] { QCoreApplication::processEvents(); };
    if (!MakeFilenameParser)
        MakeFilenameParser = [](const QString &folder) -> std::unique_ptr<IFilenameTagParser> {
            // The factory is looked up at each call, so one installed after the host was completed
            // still counts. No factory, or a factory that returns null, falls through to the
            // parser that finds nothing.
            if (const TFilenameParserFactory &make = FilenameParserFactory())
                if (std::unique_ptr<IFilenameTagParser> parser = make(folder))
                    return parser;
            return std::make_unique<NoFilenameParser>();
        };
    return *this;
}

TManagementDataModule::TManagementDataModule(TSqlConnection &connection, IManagementSettings &settings,
                                             TManagementHost host)
    : m_db(connection), m_settings(settings), m_host(std::move(host.Complete()))
{
    // These two are copied at construction, while the temp folder and the picture type are asked
    // from the settings when an add needs them.
    m_detectTags = m_settings.GetDetectTags();
    m_templateFolder = m_settings.GetFN2TTemplatePath();
}

// A transaction the caller opened is left to the caller, since beginBatch sets m_ownTransaction
// just for one it began itself.
TManagementDataModule::~TManagementDataModule()
{
    // Never leave a half-done batch open on the shared connection.
    if (m_ownTransaction && m_db.InTransaction())
        m_db.CommitTrans();
}

// ---------------------------------------------------------------- statements

QSqlQuery TManagementDataModule::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = m_db.NewQuery();
    // The result code travels with the exception, because stopsTheAdd later decides by it whether
    // one file or the whole add is lost.
    if (!m_db.Run(query, sql, values))
        throw EManagementError(m_db.LastError(), m_db.LastErrorCode());
    return query;
}

// Returns the caller's cached statement, ready for binding. The reference is to that same member,
// so a result must be read out before the statement is used again.
QSqlQuery &TManagementDataModule::prepared(QSqlQuery &query, const QString &sql)
{
    // The statement's own SQL text is the cache key. A loop that passes the same text prepares
    // once, while an insert whose column list differs from the previous row's is prepared anew.
    if (query.lastQuery() != sql) {
        query = m_db.NewQuery();
        // Results are read once from front to back, so Qt need not keep the rows already passed.
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw EManagementError(TSqlConnection::ErrorText(query.lastError()),
                                   TSqlConnection::ResultCode(query.lastError()));
    }
    return query;
}

void TManagementDataModule::LibraryReopened()
{
    // A prepared statement belongs to the connection it was made on. An empty QSqlQuery has no
    // last text, so prepared() sees a mismatch and prepares again on the reopened library.
    for (QSqlQuery *query : {&m_insertDetail, &m_insertMix, &m_insertDetailMix, &m_findAlbumByGuid,
                             &m_insertAlbum, &m_findStored, &m_findStoredAlbum})
        *query = QSqlQuery();
    m_staleFiles.clear();
    // The temporary lists hold album ids of the library that was open before, which mean nothing
    // in the new one.
    ClearTempLists();
}

void TManagementDataModule::execPrepared(QSqlQuery &query, const QVariantList &values)
{
    // Values are bound by position, so the list must follow the order of the ? marks in the
    // statement.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw EManagementError(TSqlConnection::ErrorText(query.lastError()),
                               TSqlConnection::ResultCode(query.lastError()));
}

// Called before each file is stored. It returns at once while a batch is open, so one transaction
// gathers many files until settleBatch ends it.
void TManagementDataModule::beginBatch()
{
    // A caller's own transaction (the tag editor keeps one) takes our rows with it.
    if (m_ownTransaction || m_db.InTransaction())
        return;
    if (!m_db.BeginTrans())
        throw EManagementError(m_db.LastError(), m_db.LastErrorCode());
    m_ownTransaction = true;
    m_batchFiles.clear();
    m_batchRewritten.clear();
    m_batchAlbums.clear();
    // The lengths of both lists are noted so that dropBatch can cut them back to what they held
    // before this batch.
    m_albumsBeforeBatch = m_newAlbumList.Count();
    m_idsBeforeBatch = m_oldNewIdList.Count();
}

// Recounts the albums, then commits. On failure it rolls back and returns false with the reason
// and code. With no transaction of our own there is nothing to do and it returns true, so inside a
// caller's transaction a batch never fails here.
bool TManagementDataModule::tryCommitBatch(QString &reason, int &code)
{
    if (!m_ownTransaction)
        return true;
    // Cleared first, so that on each way out below the module no longer believes it owns a
    // transaction.
    m_ownTransaction = false;
    try {
        // The albums the batch filled are counted with it, so a library left by a
        // kill or a full disk holds right totals for every row it holds.
        for (int pictureId : std::as_const(m_batchAlbums))
            UpdateAlbumTotals(pictureId);
    } catch (const EDatabaseError &e) {
        // A failed recount gives up the whole batch rather than committing rows whose album totals
        // are wrong.
        reason = e.message();
        code = e.code();
        m_db.RollbackTrans();
        return false;
    }
    if (m_db.CommitTrans())
        return true;
    // A refused commit can leave the SQLite transaction open, hence the rollback. The text and
    // code are read before it, so they are those of the commit.
    reason = m_db.LastError();
    code = m_db.LastErrorCode();
    m_db.RollbackTrans();
    return false;
}

// The throwing form. Unlike settleBatch, it leaves the batch's file lists and the counts as they
// are on failure.
void TManagementDataModule::commitBatch()
{
    QString reason;
    int code = 0;
    if (!tryCommitBatch(reason, code))
        throw EManagementError(reason, code);
}

// Ends the batch without throwing for a failed commit: the loss is booked by dropBatch and the
// result tells the caller. Inside a caller's transaction it just empties the lists.
bool TManagementDataModule::settleBatch()
{
    QString reason;
    int code = 0;
    const bool committed = tryCommitBatch(reason, code);
    // Must come before the lists are emptied, because dropBatch moves their files to the errors
    // and subtracts their numbers.
    if (!committed)
        dropBatch(reason, code);
    m_batchFiles.clear();
    m_batchRewritten.clear();
    m_batchAlbums.clear();
    return committed;
}

void TManagementDataModule::dropBatch(const QString &reason, int code)
{
    Log(QStringLiteral("Error: the files could not be written into the library: ") + reason, LogLevel::Error);
    m_lastBatchError = reason.isEmpty() ? QStringLiteral("The files could not be committed.") : reason;
    // The first reason is kept, as later failures tend to follow from it. A failure that is not of
    // the stopping kind loses this batch alone and the add goes on.
    if (stopsTheAdd(code) && m_stopReason.isEmpty())
        stopWith(m_lastBatchError, code);
    // The rows went with the rollback: their files are not in the library, and the
    // album rows made for them are gone too.
    m_errorList << m_batchFiles << m_batchRewritten;
    // With 88 files inserted and a lost batch of 40 new and 8 rewritten ones, m_insertedCount
    // falls to 48, m_rewrittenCount drops by 8, and all 48 files are listed as errors.
    m_insertedCount -= int(m_batchFiles.size());
    m_rewrittenCount -= int(m_batchRewritten.size());
    m_batchCount -= int(m_batchFiles.size());
    forgetAlbumsSince(m_albumsBeforeBatch, m_idsBeforeBatch);
}

// A non-empty m_stopReason is what marks the add as stopped throughout this class, so the reason
// must hold text. The code just tells which kind of failure it was.
void TManagementDataModule::stopWith(const QString &reason, int code)
{
    m_stopReason = reason;
    m_stopCode = code;
}

// Tells a library locked by another program from a full disk or a similar failure. The answer
// holds until the next AddFileRecord clears the reason.
bool TManagementDataModule::StoppedByAnotherProgram() const
{
    return !m_stopReason.isEmpty() && IsLibraryBusy(m_stopCode);
}

// For a failure in the middle of a batch, where committing makes no sense. The file that failed is
// not in the batch lists yet, so AddFileRecord lists it itself.
void TManagementDataModule::rollBackBatch(const QString &reason, int code)
{
    if (m_ownTransaction) {
        // With the flag down, a settleBatch that follows finds nothing to commit.
        m_ownTransaction = false;
        // SQLite may have rolled it back already (a full disk); then this only says so.
        m_db.RollbackTrans();
        dropBatch(reason, code);
    } else if (stopsTheAdd(code) && m_stopReason.isEmpty()) {
        // The transaction is the caller's, so the stop is noted and the rollback is left to
        // whoever opened it.
        stopWith(reason, code);
    }
    m_batchFiles.clear();
    m_batchRewritten.clear();
    m_batchAlbums.clear();
}

// Copies the leading entries into fresh lists. With 3 albums before the batch and 5 now, the first
// 3 stay. The other 2 name picture ids that the rollback removed. m_albumList is not touched, so a
// later file of such an album still gets the same guid.
void TManagementDataModule::forgetAlbumsSince(int newAlbums, int oldNewIds)
{
    TAddTempList2 albums;
    // The smaller of the two counts is used, as the list may have become shorter since its length
    // was noted.
    for (int i = 0; i < std::min(newAlbums, m_newAlbumList.Count()); ++i)
        albums.Add(m_newAlbumList.Items(i).Guid, m_newAlbumList.Items(i).PictureId);
    m_newAlbumList = albums;
    TOldNewIDList ids;
    for (int i = 0; i < std::min(oldNewIds, m_oldNewIdList.Count()); ++i) {
        const TOldNewIDItem &item = m_oldNewIdList.Items(i);
        ids.Add(item.OldId, item.NewId, item.Guid);
    }
    m_oldNewIdList = ids;
}

// ---------------------------------------------------------------- helpers

QString TManagementDataModule::StoredFolder(const QString &folder)
{
    // "/m/a//" becomes "/m/a", and the root "/" becomes an empty text. GetVolumeFiles puts the
    // slash back.
    QString f = folder;
    while (f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

// Splits "/m/a/x.mp3" into "/m/a" and "x.mp3". Storing and looking up both go through here; if
// they split differently, a stored file would not be found and would be added twice.
void TManagementDataModule::SplitFileName(const QString &fileName, QString &folder, QString &name)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    folder = StoredFolder(slash < 0 ? QString() : fileName.left(slash));
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text as the name and the
    // folder stays empty.
    name = fileName.mid(slash + 1);
}

QString TManagementDataModule::CleanText(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    // Everything from the first NUL on is dropped; a text without one passes unchanged.
    return nul < 0 ? text : text.left(nul);
}

int TManagementDataModule::PictureCountColumn(qint64 count)
{
    // A count outside 0 to 65535 is stored as 0, not cut to the limit: 65536 gives 0.
    return count < 0 || count > 65535 ? 0 : int(count);
}

QString TManagementDataModule::NewGuid()
{
    // Upper case with braces. albumOfNewRow puts the album ids found in files into upper case too,
    // so both kinds compare alike.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString TManagementDataModule::TempFolder() const
{
    QString folder = m_settings.GetTempFolder();
    // An empty setting stays empty; adding a slash to it would point at the root folder.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString TManagementDataModule::ErrorPagePath() const
{
    return TempFolder() + ErrorPageName;
}

void TManagementDataModule::ShowErrorLog(const QString &file, const QString &caption, const QString &subtitle)
{
    m_host.ShowErrorLog(file, caption, subtitle);
}

// ---------------------------------------------------------------- adding files

bool TManagementDataModule::AddFiles(int volumeId, const QStringList &files, bool checkDuplicates,
                                     bool extractPictures)
{
    m_errorList.clear();
    m_albumNames.clear();
    QStringList skipList;
    const bool copyRecToRel = m_settings.GetDBECopyRecToRel();
    if (files.isEmpty())
        return false;

    m_host.Base.SetBusyCursor(true);
    // The destructor gives the cursor back on every way out, an exception from reading the volume
    // or from the add included.
    struct CursorBack {
        TManagementHost &host;
        ~CursorBack() { host.Base.SetBusyCursor(false); }
    } cursorBack{m_host};

    // With the check on, files already on the volume are skipped unread. Without it they are read
    // again and their rows rewritten.
    if (checkDuplicates)
        GetVolumeFiles(volumeId, skipList);
    m_insertedCount = 0;
    m_rewrittenCount = 0;
    AddFileRecord(files, volumeId, checkDuplicates ? &skipList : nullptr, extractPictures, copyRecToRel);

    const QStringList damaged = DamagedFiles();
    // Any of the three brings up the results: failed files, an add that stopped, or files that
    // went in with damaged headers. A clean run shows nothing.
    if (!m_errorList.isEmpty() || !m_stopReason.isEmpty() || !damaged.isEmpty()) {
        // The dialog's subtitle is one short line; the page says the rest.
        const QString subtitle =
            !m_stopReason.isEmpty() ? QStringLiteral("The add stopped: ") + m_stopReason
            : !m_errorList.isEmpty()
                ? QStringLiteral("There was error when the files was added to the database")
                : QStringLiteral("The audio headers of some files added are damaged");
        try {
            WriteAddErrorsPage();
            m_host.ShowErrorLog(ErrorPagePath(), QStringLiteral("Add To Database Results"), subtitle);
        } catch (const EManagementError &e) {
            // The rows written stay written; the user still learns which files failed.
            Log(QStringLiteral("Error: the page of failed files could not be written: ") + e.message(),
                LogLevel::Error);
            Log(QStringLiteral("Files not added: ") + m_errorList.join(QStringLiteral(", ")),
                LogLevel::Error);
            // Last resort when the page cannot be written, which is likely on a full disk: the
            // same lists go into a message, followed by the reason the page failed.
            m_host.Base.ShowError((m_stopReason.isEmpty() ? subtitle : StoppedText()) +
                                  QStringLiteral("\r\r") + (NotAdded() + damaged).join(QLatin1Char('\r')) +
                                  QStringLiteral("\r\r") + e.message());
        }
    }
    // Rewritten files do not count here, so an add that just refreshed stored files returns false.
    const bool result = m_insertedCount >= 1;
    m_albumNames.sort(Qt::CaseInsensitive);

    // Files without album text end up in this album, so its totals are taken once more when all is
    // written; -1 means the library has no such album.
    const int untitled = FindUntitledAlbumId();
    if (untitled != -1)
        UpdateAlbumTotals(untitled);
    return result;
}

QStringList TManagementDataModule::DamagedFiles() const
{
    // Damage is noted while a file is read, before its row is stored. A file that failed or was
    // rolled back afterwards must not be told as added, so those are left out.
    const QStringList notAdded = NotAdded();
    QStringList damaged;
    for (auto it = m_damagedHeaders.cbegin(); it != m_damagedHeaders.cend(); ++it)
        if (!notAdded.contains(it.key()))
            damaged << it.key() + QStringLiteral(": ") + it.value();
    return damaged;
}

void TManagementDataModule::GetVolumeFiles(int volumeId, QStringList &list)
{
    QSqlQuery q = run(QStringLiteral("SELECT path, filename FROM tblDetail WHERE alias_id = ?"), {volumeId});
    while (q.next()) {
        QString path = q.value(0).toString();
        // Folders are stored without a closing slash, so it is put back to give names that match
        // the caller's list exactly. An empty folder becomes "/".
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        list << path + q.value(1).toString();
    }
}

// Works through the list in order and leaves the outcome in the counts, m_errorList, m_notTried
// and m_stopReason. It does not clear m_errorList or the two counts; AddFiles does that before the
// call.
void TManagementDataModule::AddFileRecord(const QStringList &files, int volumeId, const QStringList *skipList,
                                          bool extractPictures, bool copyRecordingYear)
{
    const int apicType = m_settings.GetAddDBPicsAPICType();
    m_albumList.Clear();
    m_newAlbumList.Clear();
    m_joinedAlbums.clear();
    m_listedCount = files.size();
    m_batchCount = 0;
    m_lastBatchError.clear();
    m_stopReason.clear();
    m_stopCode = 0;
    m_currentFile.clear();
    m_notTried.clear();
    m_damagedHeaders.clear();
    m_notReadableAudio.clear();

    // Paths compare exactly: /m/Song.mp3 and /m/song.mp3 are two files. A set keeps
    // large volumes cheap.
    QSet<QString> skip;
    // A null list means that duplicates are not checked, and the set stays empty.
    if (skipList)
        skip = QSet<QString>(skipList->begin(), skipList->end());

    TMediaObject media;
    std::unique_ptr<IFilenameTagParser> parser = m_host.MakeFilenameParser(m_templateFolder);
    TMP3Object mp3(false, false, true);
    // Must run before the loop, while the stored rows still show the album texts they had before
    // any rewriting.
    noteStoredAlbums(files, volumeId);

    // Written before the first batch opens, so the mark is committed by itself and survives a
    // batch that is rolled back or a process that is killed.
    const qint64 run = markAddRun(int(files.size()));
    int index = 0;
    // Where the files that were never tried begin, once the add stopped.
    qsizetype untried = m_stopReason.isEmpty() ? files.size() : 0;
    // If marking the run already failed for good, the bound is 0 and no file is tried. Later a
    // stop lowers the bound inside the loop, which ends it after the current pass.
    for (qsizetype i = 0; i < untried; ++i) {
        const QString &fileName = files.at(i);
        // Unless it is quiet, the progress handler may let the user's events through, and
        // with them other code on this connection: it must find no half-written batch open.
        if (OnAddProgress && !QuietAddProgress && !settleBatch() && !m_stopReason.isEmpty()) {
            // The previous batch was lost before file i was touched, so i itself counts as not
            // tried. With a handler that is not quiet, each batch is settled before the next file
            // and so holds at most one.
            untried = i;
            break;
        }
        try {
            if (OnAddProgress)
                OnAddProgress(m_insertedCount + m_rewrittenCount);
            if (skip.contains(fileName))
                continue;
            ++index;
            m_currentFile = fileName;
            beginBatch();
            // Looked up inside the batch: another program adding the same files meanwhile
            // waits for it, and the batch sees what that program committed.
            if (const QList<TStoredRow> stored = storedRows(volumeId, fileName); !stored.isEmpty()) {
                rewriteStoredFile(stored, fileName, extractPictures, copyRecordingYear, apicType, mp3, media,
                                  parser.get());
                // Counted and listed once the work has succeeded, so that a file that threw stays
                // out of the batch lists and dropBatch subtracts exactly what was added.
                ++m_rewrittenCount;
                m_batchRewritten << fileName;
            } else {
                addOneFile(fileName, volumeId, extractPictures, copyRecordingYear, apicType, mp3, media,
                           parser.get());
                ++m_insertedCount;
                ++m_batchCount;
                m_batchFiles << fileName;
            }
        } catch (const EDatabaseError &e) {
            // A full disk (or a file that can no longer be written, or a library another
            // program keeps locked) fails every later file as well: the open batch goes,
            // and the add stops with its reason.
            if (stopsTheAdd(e.code()))
                rollBackBatch(e.message(), e.code());
            m_errorList << fileName;
        } catch (...) {
            // Any other failure of one file, the progress handler's included, only skips that file.
            m_errorList << fileName;
        }
        // The batch is settled first because the events may run other code on this connection.
        // With quiet progress and 130 good files in our own transactions, commits fall after files
        // 1, 49, 64, 112 and 128, and the last two go in after the loop.
        if (m_stopReason.isEmpty() && (index == 1 || index % 64 == 0)) {
            settleBatch();
            m_host.ProcessEvents();
        }
        if (m_stopReason.isEmpty() && m_batchFiles.size() + m_batchRewritten.size() >= kFilesPerTransaction)
            settleBatch();
        // The current file was tried, so the untried ones begin after it.
        if (!m_stopReason.isEmpty())
            untried = i + 1;
    }
    // Commits the last, partly filled batch. If that fails, dropBatch moves its files to
    // m_errorList.
    settleBatch();
    // Files the duplicate check would have skipped are already in the library, so they are not
    // reported as missed.
    for (qsizetype i = untried; i < files.size(); ++i)
        if (!skip.contains(files.at(i)))
            m_notTried << files.at(i);
    if (!m_stopReason.isEmpty())
        Log(QStringLiteral("The add stopped: %1; %2 files were not tried")
                .arg(m_stopReason, QString::number(m_notTried.size())),
            LogLevel::Error);
    // Each batch counted its albums; these recounts fill the album list's artists.
    CommitAlbumChanges(false);
    // Files that joined an album stored by an earlier batch (by its album id)
    // change its totals too.
    for (int i = 0; i < m_newAlbumList.Count(); ++i)
        m_joinedAlbums.remove(m_newAlbumList.Items(i).PictureId);
    // Inside a caller's transaction tryCommitBatch returns before it counts, so there these
    // recounts are the ones that bring older albums up to date.
    for (int pictureId : std::as_const(m_joinedAlbums))
        UpdateAlbumTotals(pictureId);
    m_joinedAlbums.clear();
    // Comes after the recounts, so a process killed during them still leaves its mark behind.
    unmarkAddRun(run);
}

// Returns the id of the mark, or -1 when there is none. unmarkAddRun takes -1 as nothing to
// remove.
qint64 TManagementDataModule::markAddRun(int fileCount)
{
    // Inside a caller's transaction the rows go in (or not) with it, all at once.
    if (m_db.InTransaction())
        return -1;
    QSqlQuery query = m_db.NewQuery();
    if (m_db.Run(query, QStringLiteral("INSERT INTO tblAddRuns (pid, started, files) VALUES (?, ?, ?)"),
                 {QCoreApplication::applicationPid(), QDateTime::currentDateTime().toString(Qt::ISODate),
                  fileCount}))
        return query.lastInsertId().toLongLong();
    Log(QStringLiteral("The add could not be marked as under way: ") + m_db.LastError(), LogLevel::Error);
    // Failing to write this small row on a full or locked library means the files would fail too,
    // so the add stops before the first. Other failures are just logged and the add goes on
    // unmarked.
    if (stopsTheAdd(m_db.LastErrorCode()))
        stopWith(m_db.LastError(), m_db.LastErrorCode());
    return -1;
}

void TManagementDataModule::unmarkAddRun(qint64 run)
{
    if (run < 0)
        return;
    // Left behind (a full disk), it only makes the next start say the add did not finish.
    if (!m_db.Exec(QStringLiteral("DELETE FROM tblAddRuns WHERE run_id = ?"), {run}))
        Log(QStringLiteral("The add could not be marked as finished: ") + m_db.LastError(), LogLevel::Error);
}

TDetailRow TManagementDataModule::rowOfFile(const QString &fileName, bool copyRecordingYear, TMP3Object &mp3,
                                            const TMediaObject &media, IFilenameTagParser *parser)
{
    // One tag reader serves the whole list, so what the previous file left in it is cleared before
    // loading.
    mp3.ResetTags();
    if (!mp3.LoadTags(fileName, true, true, false, true))
        throw EManagementError(mp3.LastError.isEmpty() ? QStringLiteral("Cannot read the file")
                                                       : mp3.LastError);
    // Not added, as a file that cannot be read; a damaged header goes in with what it tells
    // truly, and both are said with the add's results.
    if (!mp3.NotReadableAudio.isEmpty()) {
        const QString why = QStringLiteral("not a readable audio file: ") + mp3.NotReadableAudio;
        // Recorded before the throw, because the handler in AddFileRecord keeps the file name and
        // not the reason.
        m_notReadableAudio.insert(fileName, why);
        throw EManagementError(why);
    }
    if (!mp3.StreamDamage.isEmpty())
        m_damagedHeaders.insert(fileName, mp3.StreamDamage);

    QString folder;
    QString name;
    SplitFileName(fileName, folder, name);

    TFilenameTagFields parsed;
    // The file name is consulted when the file has no tag at all, detection is on and a parser
    // exists. The order matters: a null parser is ruled out before it is called.
    const bool fromName =
        mp3.TagPresence == 0 && m_detectTags && parser && parser->ParseFileName(name, parsed);

    TDetailRow row = rowFromTags(mp3, media, fromName ? &parsed : nullptr);
    int releaseYear = mp3.GetReleaseYear();
    // With the setting on, a recording year of 1987 and no release year store 1987 in both
    // columns. A release year of its own is never replaced. The year may come from the file name,
    // as it is taken from the row.
    if (copyRecordingYear && releaseYear == 0)
        releaseYear = row.Stored(TDetailField::RecYear).toInt();

    row.Set(TDetailField::Path, folder);
    row.Set(TDetailField::FileName, name);
    // The column holds 32 bits: a longer length is kept at its largest, never wrapped round.
    row.Set(TDetailField::SongLength,
            qint32(qMin<qint64>(mp3.GetDurationSeconds(), std::numeric_limits<qint32>::max())));
    row.Set(TDetailField::FileSize, mp3.GetFileSize());
    row.Set(TDetailField::VbrCbr, mp3.IsVBR() ? 1 : 0);
    row.Set(TDetailField::BitRate, mp3.GetBitRate());
    row.Set(TDetailField::Frequency, mp3.GetSampleRate());
    // Texts taken from the file name are stored under the fixed kind 1, as the file has no tag to
    // name one.
    row.Set(TDetailField::Tags, fromName ? 1 : int(mp3.GetTagKind()));
    row.Set(TDetailField::ItemType, itemTypeOf(mp3.FileTypeCode));
    row.Set(TDetailField::Copyright, mp3.GetID32Copyright());
    row.Set(TDetailField::RelYear, releaseYear);
    row.Set(TDetailField::MixMaster, mp3.HasMixTag() ? 1 : 0);
    return row;
}

// Stores one new file in an order the tables need: the album first, since the row holds its id,
// then the row, then the subtracks, which link to the row's new id.
void TManagementDataModule::addOneFile(const QString &fileName, int volumeId, bool extractPictures,
                                       bool copyRecordingYear, int apicType, TMP3Object &mp3,
                                       const TMediaObject &media, IFilenameTagParser *parser)
{
    TDetailRow row = rowOfFile(fileName, copyRecordingYear, mp3, media, parser);
    const QString album = row.Stored(TDetailField::Album).toString();
    // Names are gathered without regard to case, so "Blue" and "BLUE" appear once, in the spelling
    // met first.
    if (!m_albumNames.contains(album, Qt::CaseInsensitive))
        m_albumNames << album;

    QString guid;
    const int pictureId = albumOfNewRow(album, mp3, guid);
    // m_joinedAlbums lives until the end of the add, while m_batchAlbums is emptied with each
    // batch and is what tryCommitBatch recounts.
    m_joinedAlbums.insert(pictureId);
    m_batchAlbums.insert(pictureId);
    row.Set(TDetailField::AliasId, volumeId);
    row.Set(TDetailField::PictureId, pictureId);

    if (extractPictures)
        extractAlbumPicture(guid, fileName, apicType, mp3);

    insertDetailRow(row);
    // Uses the id that insertDetailRow has just left in m_lastFileId, so no other insert into
    // tblDetail may come between.
    if (mp3.HasMixTag())
        AddMixRows(m_lastFileId, mp3.GetMixTag());
}

void TManagementDataModule::extractAlbumPicture(const QString &guid, const QString &fileName, int apicType,
                                                const TMP3Object &mp3)
{
    // The first picture found serves the whole album: once m_albumList has a picture file for the
    // guid, later files are not searched.
    if (guid.isEmpty() || m_albumList.HasPictureFile(guid))
        return;
    QString exported;
    if (const int picture = mp3.FindPictureByType(apicType); picture >= 0)
        exported = mp3.ExtractPictureToFolder2(m_settings.GetTempFolder(), QString(), picture);
    else if (mp3.FileTypeCode == kTypeOggVorbis)
        // An Ogg file carries its cover in its comments.
        exported = ExtractOggPictureToFolder(fileName, apicType, m_settings.GetTempFolder());
    // A file without a fitting picture leaves the album open, so the next file of that album is
    // tried.
    if (!exported.isEmpty())
        m_albumList.SetPictureFileByGuid(guid, exported);
}

// Finds the rows of one file on one volume, oldest first. More than one can exist, and
// rewriteStoredFile updates them all. The left join keeps rows whose album is gone; these come
// back with an empty guid.
QList<TManagementDataModule::TStoredRow> TManagementDataModule::storedRows(int volumeId,
                                                                           const QString &fileName)
{
    QString folder;
    QString name;
    SplitFileName(fileName, folder, name);
    static const QString sql =
        QStringLiteral("SELECT d.id, d.PictureID, d.album, p.id_guid FROM tblDetail d "
                       "LEFT JOIN tblPictures p ON p.Pic_ID = d.PictureID "
                       "WHERE d.path = ? AND d.filename = ? AND d.alias_id = ? ORDER BY d.id");
    QSqlQuery &find = prepared(m_findStored, sql);
    execPrepared(find, {folder, name, volumeId});
    QList<TStoredRow> rows;
    // A null PictureID is told as -1, since toInt() would turn it into 0 and make it look like an
    // id.
    while (find.next())
        rows.append({find.value(0).toInt(), find.value(1).isNull() ? -1 : find.value(1).toInt(),
                     find.value(2).toString(), find.value(3).toString()});
    find.finish();
    return rows;
}

void TManagementDataModule::rewriteStoredFile(const QList<TStoredRow> &rows, const QString &fileName,
                                              bool extractPictures, bool copyRecordingYear, int apicType,
                                              TMP3Object &mp3, const TMediaObject &media,
                                              IFilenameTagParser *parser)
{
    // The file is read once, before the loop, and the same values go to each stored row. An
    // unreadable file throws here, before any row has changed.
    const TDetailRow row = rowOfFile(fileName, copyRecordingYear, mp3, media, parser);
    const QString album = row.Stored(TDetailField::Album).toString();
    const QString albumId = mp3.GetAlbumID().trimmed();
    QStringList columns;
    QVariantList values;
    // Unlike insertDetailRow, a column the row does not set is left out altogether, so its stored
    // value stays.
    for (const TDetailColumn &column : DetailColumns::All()) {
        // Where the row lies is settled below; the rest is what adding the file writes.
        if (column.ColumnKind == TDetailColumn::FileName || column.Field == TDetailField::AliasId ||
            column.Field == TDetailField::PictureId || !row.Has(column.Field))
            continue;
        columns << QLatin1String(column.Name) + QStringLiteral(" = ?");
        values << row.Stored(column.Field);
    }
    columns << QStringLiteral("PictureID = ?");
    // The value order follows the text: the columns of the loop, then PictureID, then the id for
    // the WHERE clause.
    const QString sql =
        QStringLiteral("UPDATE tblDetail SET %1 WHERE id = ?").arg(columns.join(QStringLiteral(", ")));
    for (const TStoredRow &stored : rows) {
        // A file still on its album keeps it, however that album came about; one whose
        // album text or album id changed goes where a first add would put it.
        const bool stays = stored.PictureId >= 0 && !stored.AlbumGuid.isEmpty() &&
                           stored.Album.compare(album, Qt::CaseInsensitive) == 0 &&
                           (albumId.isEmpty() || albumId.compare(stored.AlbumGuid, Qt::CaseInsensitive) == 0);
        // A stored "Blue" and a tag "BLUE" without an album id count as unchanged, so the row
        // keeps its picture id. The same text with an album id other than the stored guid does
        // not.
        int pictureId = stored.PictureId;
        if (!stays) {
            QString guid;
            pictureId = albumOfNewRow(album, mp3, guid);
            if (extractPictures)
                extractAlbumPicture(guid, fileName, apicType, mp3);
        }
        run(sql, values + QVariantList{pictureId, stored.Id});
        // Its subtracks are made again from the file, as for a new row.
        DeleteFileMixes(stored.Id);
        if (mp3.HasMixTag())
            AddMixRows(stored.Id, mp3.GetMixTag());
        // The album it left is counted again too; one left empty keeps its totals until
        // the orphan clean-up removes it.
        for (const int counted : {stored.PictureId, pictureId}) {
            // -1 stands for no album and is passed over. When the file stays on its album both ids
            // are the same, and the sets hold it once.
            if (counted >= 0) {
                m_joinedAlbums.insert(counted);
                m_batchAlbums.insert(counted);
            }
        }
    }
}

// Remembers which guid the listed files already have for each album text. albumOfNewRow then lets
// new files of that album join it instead of starting a second one: with ten stored files of
// "Live" and two new ones without an album id, all twelve share a guid.
void TManagementDataModule::noteStoredAlbums(const QStringList &files, int volumeId)
{
    m_storedAlbums.Clear();
    static const QString sql = QStringLiteral(
        "SELECT d.album, p.id_guid FROM tblDetail d JOIN tblPictures p ON p.Pic_ID = d.PictureID "
        "WHERE d.path = ? AND d.filename = ? AND d.alias_id = ? ORDER BY d.id LIMIT 1");
    for (const QString &fileName : files) {
        QString folder;
        QString name;
        SplitFileName(fileName, folder, name);
        QSqlQuery &find = prepared(m_findStoredAlbum, sql);
        execPrepared(find, {folder, name, volumeId});
        if (find.next()) {
            const QString album = find.value(0).toString();
            const QString guid = find.value(1).toString();
            // The first guid met for an album text wins, in list order. Untitled files are passed
            // over, as they have an album of their own.
            if (!album.isEmpty() && !guid.isEmpty() && !m_storedAlbums.ContainsAlbum(album))
                m_storedAlbums.Add(album, guid);
        }
        // One row is read and the statement is not run to its end, so it is reset here; left
        // active it would keep a read open on the library.
        find.finish();
    }
}

TDetailRow TManagementDataModule::rowFromTags(const TMP3Object &mp3, const TMediaObject &media,
                                              const TFilenameTagFields *parsed)
{
    using F = TDetailField;
    // With parsed set, the fields a file name can give come from it. The others, such as genre and
    // mood, still come from mp3.
    TDetailRow row;
    // Texts are cut at NUL alike on insert and refresh, so a refresh never changes a
    // row whose file did not change.
    const QString artist = CleanText(parsed ? parsed->Artist : mp3.GetArtist());
    const QString title = CleanText(parsed ? parsed->Title : mp3.GetTitle());
    const QString album = CleanText(parsed ? parsed->Album : mp3.GetAlbum());
    row.Set(F::Artist, artist);
    row.Set(F::Title, title);
    row.Set(F::Album, album);
    row.Set(F::Subtitle, CleanText(parsed ? parsed->Subtitle : mp3.GetSubtitle()));
    row.Set(F::Remix, CleanText(parsed ? parsed->Remix : mp3.GetRemix()));
    row.Set(F::RecYear, parsed ? numberOr0(parsed->Year) : mp3.GetYear());
    row.Set(F::Bpm, parsed ? parsed->BPM : mp3.GetBPM());
    row.Set(F::Genre, CleanText(mp3.GetGenre()));
    // The file name's parts are brought into the stored form: track "3" of "12" gives "03/12", and
    // without a total just "03".
    row.Set(F::Track, parsed ? numberPair(parsed->Track, parsed->TrackTotal) : mp3.GetTrackText());
    row.Set(F::Cd, parsed ? numberPair(parsed->Disc, parsed->DiscTotal) : mp3.GetCDText());
    row.Set(F::Tempo, CleanText(mp3.GetTempo()));
    row.Set(F::Mood, CleanText(mp3.GetMood()));
    row.Set(F::Preference, CleanText(mp3.GetPreference()));
    row.Set(F::Situation, CleanText(mp3.GetSituation()));
    row.Set(F::FeaturedArtist, CleanText(parsed ? parsed->FeaturedArtist : mp3.GetFeaturedArtist()));
    row.Set(F::FileTimestamp, mp3.FileAge);
    // The fallback is the artist chosen above, so a row named from its file name sorts by that
    // name too.
    row.Set(F::ArtistSortOrder, orFallback(CleanText(mp3.GetID32ArtistSortOrder()), artist));
    row.Set(F::TitleSortOrder, orFallback(CleanText(mp3.GetID32TitleSortOrder()), title));
    row.Set(F::AlbumSortOrder, orFallback(CleanText(mp3.GetID32AlbumSortOrder()), album));
    row.Set(F::Comment, parsed ? parsed->Comment : mp3.GetComment());
    row.Set(F::Composer, mp3.GetID32Composer());
    row.Set(F::EncodedBy, mp3.GetID32EncodedBy());
    row.Set(F::Media, mediaCode(mp3, media));
    row.Set(F::Produced, mp3.GetID32Produced());
    row.Set(F::Publisher, mp3.GetPublisher());
    row.Set(F::BandOrch, mp3.GetBand());
    row.Set(F::Conductor, mp3.GetID32Conductor());
    row.Set(F::SoftwareSettings, mp3.GetID32EncoderSettings());
    row.Set(F::Lyricist, mp3.GetID32Lyricist());
    row.Set(F::SetSubtitle, mp3.GetAlbumSubtitle());
    row.Set(F::Lang, mp3.GetID32Language());
    row.Set(F::OrgArtist, mp3.GetID32OriginalArtist());
    row.Set(F::OrgTitle, mp3.GetID32OriginalAlbum());
    row.Set(F::OrgLyricist, mp3.GetID32OriginalLyricist());
    row.Set(F::OrgYear, mp3.GetID32OriginalReleaseYear());
    // A negative rating is stored as 0, so the column does not go below zero.
    row.Set(F::Rating, std::max(0, mp3.GetRating()));
    row.Set(F::Pics, PictureCountColumn(mp3.GetPictureCount()));
    row.Set(F::ReleaseType, int(mp3.GetReleaseType()));
    // Held to 0 through 5: a 7 is stored as 5 and a -1 as 0.
    row.Set(F::Quality, std::clamp(mp3.GetSongsDBPreference(), 0, 5));
    row.Set(F::PartOfSeries, mp3.GetPartOfSeries());
    return row;
}

void TManagementDataModule::insertDetailRow(const TDetailRow &row)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    // Names, marks and values grow in the same pass, which keeps them aligned. A number the row
    // does not set is left out of the statement, so the table's default applies.
    for (const TDetailColumn &column : DetailColumns::All()) {
        // A text the row does not set still goes in, as ''.
        if (!row.Has(column.Field) && column.ColumnKind == TDetailColumn::Number)
            continue;
        names << QLatin1String(column.Name);
        marks << QStringLiteral("?");
        values << row.Stored(column.Field);
    }
    const QString sql =
        QStringLiteral("INSERT INTO tblDetail (%1) VALUES (%2)").arg(names.join(", "), marks.join(", "));
    execPrepared(prepared(m_insertDetail, sql), values);
    // Read at once from the same statement, before another insert can replace it.
    m_lastFileId = m_insertDetail.lastInsertId().toInt();
}

// Chooses the guid that decides which album a file joins, and returns the picture id for it. The
// file's own album id comes first, then the guid this add already uses for the text, then that of
// a stored file in the list, and last a new one.
int TManagementDataModule::albumOfNewRow(const QString &albumText, const TMP3Object &mp3, QString &guid)
{
    if (!albumText.isEmpty()) {
        guid = mp3.GetAlbumID().trimmed();
        if (!guid.isEmpty()) {
            guid = guid.toUpper();
            // The first id met for a text is remembered for files without one. If two files named
            // "Hits" carry different ids, they go to two albums, and a later "Hits" without an id
            // joins the first.
            if (!m_albumList.ContainsAlbum(albumText))
                m_albumList.Add(albumText, guid);
        } else if (m_albumList.ContainsAlbum(albumText)) {
            guid = m_albumList.GetGuidByAlbum(albumText);
        } else {
            guid = m_storedAlbums.ContainsAlbum(albumText) ? m_storedAlbums.GetGuidByAlbum(albumText)
                                                           : NewGuid();
            m_albumList.Add(albumText, guid);
        }
        return FindOrCreateAlbumByGuid(-1, guid, albumText);
    }
    // Files without album text share one album for the whole add. The first goes through
    // FindOrCreateUntitledAlbum below, and the rest find its guid here.
    if (m_albumList.ContainsAlbum(UntitledAlbum)) {
        guid = m_albumList.GetGuidByAlbum(UntitledAlbum);
        return FindOrCreateAlbumByGuid(-1, guid, UntitledAlbum);
    }
    const int id = FindOrCreateUntitledAlbum(guid);
    // Remembered under the fixed name, so the next untitled file takes the branch above.
    m_albumList.Add(UntitledAlbum, guid);
    return id;
}

// Writes one tblMix row for each subtrack and links it to detailId. It does not remove earlier
// ones, so rewriteStoredFile calls DeleteFileMixes first.
void TManagementDataModule::AddMixRows(int detailId, const QString &mixTag)
{
    const TSubtrackManager subtracks(mixTag);
    const int n = subtracks.GetCount();
    static const QString insertMix = QStringLiteral(
        "INSERT INTO tblMix (track, artist, title, remix, featured_artist, subtitle, cd, rel_year, bpm, "
        "songlength, genre, mood, preference, situation, tempo, lyricist, composer, band_orch, conductor, "
        "Rating) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    static const QString insertLink =
        QStringLiteral("INSERT INTO tblDetail_Mix (detail_id, mix_id) VALUES (?, ?)");
    for (int i = 0; i < n; ++i) {
        const TSubtrack &s = *subtracks.GetSubtrack(i);
        // The values follow the column order of insertMix. Positions count from 1: the second of
        // 12 subtracks, on CD 1 of 1, gets "02/12" and "01/01".
        execPrepared(prepared(m_insertMix, insertMix),
                     {twoDigits(i + 1) + QLatin1Char('/') + twoDigits(n),
                      s.Artist,
                      s.Title,
                      s.Remix,
                      s.FeaturedArtist,
                      s.Subtitle,
                      twoDigits(s.CurrentCD) + QLatin1Char('/') + twoDigits(s.TotalCD),
                      s.ReleaseYear,
                      s.BPM,
                      s.SongLength,
                      s.Genre,
                      s.Mood,
                      s.Preference,
                      s.Situation,
                      s.Tempo,
                      s.Lyricist,
                      s.Composer,
                      s.Band,
                      s.Conductor,
                      QString::number(s.Rating)});
        // The link row needs this id, so it is taken before the second insert runs.
        m_lastMixId = m_insertMix.lastInsertId().toInt();
        execPrepared(prepared(m_insertDetailMix, insertLink), {detailId, m_lastMixId});
    }
}

QString TManagementDataModule::FilesAddedText(int added, qsizetype total)
{
    // Tested before the comparison with the total, so that 0 of 0 reads as no file and not as all
    // of them.
    if (added <= 0)
        return QStringLiteral("No file was added to the library.");
    if (added == total)
        return QStringLiteral("All %1 files were added to the library.").arg(added);
    return QStringLiteral("%1 of %2 files were added to the library.").arg(added).arg(total);
}

QString TManagementDataModule::StoppedText() const
{
    return QStringLiteral("The add stopped: the library could not be written (%1). ").arg(m_stopReason) +
           FilesAddedText(m_insertedCount, m_listedCount);
}

void TManagementDataModule::WriteAddErrorsPage()
{
    QString page = ReportPage::Begin(QStringLiteral("Add errors"));
    // An add that ran to its end lists each failed file with its text from NotAddedText. One that
    // stopped gives the common reason once, above the files.
    if (m_stopReason.isEmpty()) {
        QStringList failed;
        for (const QString &file : std::as_const(m_errorList))
            failed << NotAddedText(file);
        page += ReportPage::Section(QStringLiteral("The following files caused errors when they was added"),
                                    ReportPage::TCounted::Files, failed);
    } else {
        // The files of a batch the full disk took back caused no error of their own: every
        // file that did not go in is listed once, under the count the wizard shows too.
        page += ReportPage::Paragraph(QStringLiteral("The add stopped"), StoppedText()) +
                ReportPage::Section(QStringLiteral("These files were not added"), ReportPage::TCounted::Files,
                                    NotAdded());
    }
    page += ReportPage::Section(
        QStringLiteral("These files were added, but the header of their audio is damaged"),
        ReportPage::TCounted::Files, DamagedFiles());
    page += ReportPage::End();
    QString error;
    // The throw is caught in AddFiles, which then shows the lists in a message instead.
    if (!ReportPage::Save(ErrorPagePath(), page, error))
        throw EManagementError(error);
}

// Stores the tracks of one disc under a new album. It does not go through the batches or look for
// a stored album of the same name.
void TManagementDataModule::AddAudioCDItems(int volumeId, const QString &album, QString &albumGuid,
                                            const QList<TAudioCDItem> &items)
{
    const bool copyRecToRel = m_settings.GetDBECopyRecToRel();
    // The disc goes in whole or not at all: a failure half-way leaves neither tracks
    // nor their album behind (a savepoint inside a caller's transaction).
    TSqlAtomic atomic(m_db);
    if (!atomic.Started())
        throw EManagementError(m_db.LastError());
    // The rollback restores the database but not these members, so their values are kept to be put
    // back by hand.
    const int albumsBefore = m_newAlbumList.Count();
    const int idsBefore = m_oldNewIdList.Count();
    const int lastPictureId = m_lastPictureId;
    const int lastFileId = m_lastFileId;
    const QString guid = NewGuid();
    try {
        // The album goes in first because each track row holds its picture id.
        const int pictureId = AddAlbumRow(guid, album.isEmpty() ? UntitledAlbum : album);
        using F = TDetailField;
        for (const TAudioCDItem &item : items) {
            const QString folder = StoredFolder(item.Folder);
            const QFileInfo info(folder + QLatin1Char('/') + item.FileName);
            const QString itemAlbum = CleanText(item.Album);
            const QString artist = CleanText(item.Artist);
            const QString title = CleanText(item.Title);
            // A year that is not a whole number stores 0 rather than ending the import half-way.
            int year = 0;
            // "1999" is stored as 1999, while "c1999", an empty text or one with a NUL or "#0" in
            // it is stored as 0.
            if (!item.Year.isEmpty() && !item.Year.contains(QChar(0)) &&
                !item.Year.contains(QLatin1String("#0")))
                year = numberOr0(item.Year);
            TDetailRow row;
            row.Set(F::AliasId, volumeId);
            row.Set(F::PictureId, pictureId);
            // A track whose file cannot be found stores a null time stamp rather than a made-up
            // date.
            row.Set(F::FileTimestamp,
                    info.exists() ? QVariant(PackedFileDateTime(info.lastModified())) : QVariant());
            row.Set(F::SongLength, item.SongLength);
            row.Set(F::Path, folder);
            row.Set(F::FileName, item.FileName);
            row.Set(F::Track, item.Track);
            row.Set(F::Cd, item.Disc);
            row.Set(F::Album, itemAlbum);
            row.Set(F::Artist, artist);
            row.Set(F::Title, title);
            row.Set(F::ArtistSortOrder, orFallback(CleanText(item.ArtistSortOrder), artist));
            row.Set(F::TitleSortOrder, orFallback(CleanText(item.TitleSortOrder), title));
            row.Set(F::AlbumSortOrder, orFallback(CleanText(item.AlbumSortOrder), itemAlbum));
            row.Set(F::Subtitle, CleanText(item.Subtitle));
            row.Set(F::Remix, CleanText(item.Remix));
            row.Set(F::RelYear, year);
            // The disc's one year goes to the release year. The recording year gets it too when
            // the setting is on, and is otherwise left out of the row.
            if (copyRecToRel)
                row.Set(F::RecYear, year);
            row.Set(F::Genre, CleanText(item.Genre));
            row.Set(F::Lyricist, item.Lyricist);
            row.Set(F::Lang, item.Language);
            row.Set(F::Comment, item.Comment);
            row.Set(F::Copyright, item.Copyright);
            row.Set(F::Bpm, item.BPM);
            insertDetailRow(row);
        }
        // Counted before the commit, so the album and its totals become visible together.
        UpdateAlbumTotals(pictureId);
        if (!atomic.Commit())
            throw EManagementError(m_db.LastError());
    } catch (...) {
        // The database is rolled back first, then the lists and last ids are set back to match it.
        // The failure is passed on to the caller.
        atomic.Rollback();
        forgetAlbumsSince(albumsBefore, idsBefore);
        m_lastPictureId = lastPictureId;
        m_lastFileId = lastFileId;
        throw;
    }
    // Set after the commit, so on failure the caller's variable keeps the value it had.
    albumGuid = guid;
}
