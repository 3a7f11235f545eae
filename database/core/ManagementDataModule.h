#pragma once

// The one place where audio files enter the library database, and where existing
// rows and albums are brought back in step with the files: adding files with
// their albums and subtracks, the audio-CD insert, the row refresh after a tag
// write, album totals and the end-of-batch album commit.

#include "DatabaseError.h"
#include "DatabaseHost.h"
#include "DetailColumns.h"
#include "SqlConnection.h"

#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/IntegerList.h"

#include <QMap>
#include <QPair>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TMP3Object;
class TMediaObject;

// A statement of the module that failed; passes to the caller.
class EManagementError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The fields that the file-name-to-tag engine parses out of a file name.
struct TFilenameTagFields {
    QString Artist;
    QString Album;
    QString Title;
    QString Subtitle;
    QString Remix;
    QString Comment;
    QString FeaturedArtist;
    QString Track;
    QString TrackTotal;
    QString Disc;
    QString DiscTotal;
    QString Year; // the recording year
    QString ReleaseYear;
    QString BPM;
};

// Which templates the file-name-to-tag engine tries, and how they must fit.
enum class TFilenameTemplateMode {
    AnchoredPlain,      // the folder's plain set, fitting the whole file name (the default)
    UnanchoredExtended, // the extended built-in set, found anywhere in a full path
};

// How one given template is matched: found anywhere in the name, or fitting it whole;
// both ignore case and take the shortest values.
enum class TFilenameMatchMode { Unanchored = 0, Anchored = 1 };

// What a look for the template of a file name came to.
struct TFilenameTemplateSearch {
    enum TOutcome {
        Found,     // Template holds the chosen template
        NoneFits,  // no template of the folder fits the name
        Cancelled, // several fitted and the user cancelled the choice
    };
    TOutcome Outcome = NoneFits;
    QString Template;
    // The user asked in the choice to keep the template among the own ones.
    bool SaveRequested = false;
};

// Fills the tags of an untagged file from its name. The engine arrives with the
// file-name tools; until then nothing is parsed.
class IFilenameTagParser {
public:
    virtual ~IFilenameTagParser() = default;
    // True when a template of the folder fits the file name; fields then hold the values.
    // fileName is the name without its folder, or in the unanchored mode a full path.
    virtual bool ParseFileName(const QString &fileName, TFilenameTagFields &fields) = 0;
    virtual void SetTemplateMode(TFilenameTemplateMode /*mode*/) {}

    // The editors' use: the template for a file name among the folder's templates,
    // asking the user to choose when several fit and askUser allows it.
    virtual TFilenameTemplateSearch FindTemplate(const QString & /*fileName*/, bool /*askUser*/)
    {
        return {};
    }
    // Parses the name (extension stripped, the engine's word lists applied) with the
    // given template; true on a match, fields then hold the values.
    virtual bool ParseWithTemplate(const QString & /*fileName*/, const QString & /*templateText*/,
                                   TFilenameMatchMode /*mode*/, TFilenameTagFields & /*fields*/)
    {
        return false;
    }
    // The name the templates are matched against (extension stripped, word lists
    // applied); empty when the engine cannot tell.
    virtual QString StrippedName(const QString & /*fileName*/) { return QString(); }
    // The user's own templates of the engine's settings file.
    virtual QStringList UserTemplateList() { return {}; }
    // Makes the list the user's templates and writes the settings file; false with
    // the reason in error when it could not be written.
    virtual bool SaveUserTemplates(const QStringList & /*templates*/, QString * /*error*/) { return true; }
};

using TFilenameParserFactory =
    std::function<std::unique_ptr<IFilenameTagParser>(const QString &templateFolder)>;
// The program's file-name-to-tag engine, installed by the file-name tools; empty
// until then. The management host and the picture matching fall back to it.
void SetFilenameParserFactory(TFilenameParserFactory factory);
const TFilenameParserFactory &FilenameParserFactory();

// The settings the module reads.
class IManagementSettings {
public:
    virtual ~IManagementSettings() = default;
    virtual bool GetDetectTags() = 0;          // "DBE\Detect Tags"
    virtual QString GetFN2TTemplatePath() = 0; // "Wizards\FN2T\Template Path"
    virtual bool GetDBECopyRecToRel() = 0;     // "DBE\DBE Copy Rec To Rel"
    virtual int GetAddDBPicsAPICType() = 0;    // "Tools\Add DB Pics\APICType"
    // The temporary folder, ending in '/'.
    virtual QString GetTempFolder() = 0;
};

struct TManagementHost {
    // Error boxes, texts and the hour-glass.
    TDatabaseHost Base = TDatabaseHost::Default();
    // The error-log dialog in its information mode, modal; nothing by default.
    std::function<void(const QString &file, const QString &caption, const QString &subtitle)> ShowErrorLog;
    // Lets pending events through during long loops.
    std::function<void()> ProcessEvents;
    // Makes a file-name parser over a template folder; the program's factory
    // (SetFilenameParserFactory) by default, else none.
    TFilenameParserFactory MakeFilenameParser;

    TManagementHost &Complete();
};

// What bringing one file's library rows up to date came to.
struct [[nodiscard]] TRowRefresh {
    enum TOutcome {
        Updated,    // every row of the file holds what the file holds now
        NotStored,  // the library holds no row of the file: nothing to do
        NotUpdated, // the rows keep what they held (Reason)
    };
    QString FileName;
    TOutcome Outcome = NotStored;
    // Why the rows were not updated, in SQLite's or the tag reader's words.
    QString Reason;
    // SQLite's result code when the library refused the change; 0 otherwise.
    int Code = 0;
    // FileName is a folder: the rows of everything in it.
    bool Folder = false;

    bool Done() const { return Outcome != NotUpdated; }
    // Another program's write kept the change out: the rows are brought up to date
    // once the library is free (RefreshStaleFiles).
    bool LibraryBusy() const;
};

// One track of the audio-CD import, as its result page lists it.
struct TAudioCDItem {
    QString Folder; // with or without a trailing separator
    QString FileName;
    QString Track;
    QString Disc;
    QString Album;
    QString AlbumSortOrder;
    QString Artist;
    QString ArtistSortOrder;
    QString Title;
    QString TitleSortOrder;
    QString Subtitle;
    QString Remix;
    QString Year;
    QString Genre;
    QString Language;
    QString Comment;
    QString Copyright;
    QString Lyricist;
    QString BPM;
    qint32 SongLength = 0;
};

class TManagementDataModule {
public:
    static const QString UntitledAlbum; // "[Untitled Album]"
    static const QString ErrorPageName; // "~adderror.html"

    TManagementDataModule(TSqlConnection &connection, IManagementSettings &settings,
                          TManagementHost host = TManagementHost());
    ~TManagementDataModule();
    TManagementDataModule(const TManagementDataModule &) = delete;
    TManagementDataModule &operator=(const TManagementDataModule &) = delete;

    // ---- adding files
    // True when at least one row was written. Rows go in in batches, each with the
    // totals of the albums it filled; a batch whose commit fails is journalled and its
    // files are listed with the failed ones. A failure of the library itself (a full
    // disk, another program's write not waited out) stops the add: its batch goes, the
    // files after it are not tried, and the error page says why. While it runs, a row
    // of tblAddRuns tells a later start that the add did not finish if it is killed.
    //
    // No add stores a file twice: a file the volume already holds under the same name
    // (compared exactly) gets its row written again from the file, as adding it would
    // write it, and keeps its album unless its album text or album id changed: then it
    // is filed as a first add files it; with checkDuplicates it is skipped instead. New
    // files join the album of the already stored files of the list whose album text
    // they share, so adding the files of an add that was killed again completes its
    // albums rather than making them a second time.
    bool AddFiles(int volumeId, const QStringList &files, bool checkDuplicates, bool extractPictures);
    void AddFileRecord(const QStringList &files, int volumeId, const QStringList *skipList,
                       bool extractPictures, bool copyRecordingYear);
    // Full names of the files stored for the volume.
    void GetVolumeFiles(int volumeId, QStringList &list);
    void AddMixRows(int detailId, const QString &mixTag);
    void WriteAddErrorsPage();
    QString ErrorPagePath() const;
    // The program's temporary folder, ending in '/'.
    QString TempFolder() const;
    // The host's error-log dialog in its information mode, modal.
    void ShowErrorLog(const QString &file, const QString &caption, const QString &subtitle);
    // The file AddFileRecord was adding last; empty when it stopped before its first file.
    QString CurrentFile() const { return m_currentFile; }
    // Why the last batch of AddFileRecord that could not be committed failed; empty
    // when every batch of its last run went in.
    QString LastBatchError() const { return m_lastBatchError; }
    // Why the last AddFileRecord stopped before its end (SQLite's words: "database or
    // disk is full"); empty when it went through its list.
    QString StopReason() const { return m_stopReason; }
    // The last AddFileRecord stopped because another program kept its write out.
    bool StoppedByAnotherProgram() const;
    // The files the last AddFileRecord never tried, once it stopped.
    const QStringList &NotTried() const { return m_notTried; }
    // What the error page and its dialog say of a stopped add: the reason and how
    // many of the listed files went in, in the words of FilesAddedText.
    QString StoppedText() const;
    // "N of M files were added to the library." and its forms for none and all: what
    // every page that sums up an add says of it.
    static QString FilesAddedText(int added, qsizetype total);
    // The files of the last AddFileRecord that are not in the library because it
    // stopped or they failed: the failed ones, then those never tried.
    QStringList NotAdded() const { return m_errorList + m_notTried; }
    // A file that did not go in, with why where the add knows it, as its results say it
    // ("name: not a readable audio file: it holds FLAC audio").
    QString NotAddedText(const QString &fileName) const
    {
        const QString why = m_notReadableAudio.value(fileName);
        return why.isEmpty() ? fileName : fileName + QStringLiteral(": ") + why;
    }
    // Creates a new album for the tracks and returns its GUID; all of them or, when it
    // throws, none.
    void AddAudioCDItems(int volumeId, const QString &album, QString &albumGuid,
                         const QList<TAudioCDItem> &items);

    // Called before each file with the number of rows written so far. Those rows are
    // committed by then, and no transaction of the module is open while it runs; the same
    // holds for the host's ProcessEvents.
    std::function<void(int)> OnAddProgress;
    // The handler only shows the count and lets no event through, so nothing else can
    // reach the connection while it runs: it is then called inside the open batch, and
    // the rows are committed in batches as without a handler.
    bool QuietAddProgress = false;

    // ---- refresh
    // Reads the file into every row stored under its name, all of them or none. Nothing
    // is shown: the caller is told how it went and says what was not updated. A file
    // whose rows another program's write kept out is remembered (StaleFiles).
    TRowRefresh RefreshFileRecord(const QString &fileName, bool flag = false);
    // The refreshes of the files that did not go in, in list order.
    [[nodiscard]] QList<TRowRefresh> RefreshFileRecords(const QStringList &files);
    // The files whose rows another program's write kept from being updated, oldest first.
    const QStringList &StaleFiles() const { return m_staleFiles; }
    // Another library is opened on the connection: the statements prepared for the one before
    // are prepared anew, its batch lists go, and its stale files were kept for it (RowsWaiting).
    void LibraryReopened();
    // Brings the rows of the stale files up to date, in one transaction: the number of
    // files now up to date, 0 while the library is still busy. A file that fails for
    // another reason leaves the list (its caller said so when it failed first).
    [[nodiscard]] int RefreshStaleFiles();
    // The message that names the files whose rows were not updated, and why; empty when
    // every refresh went in.
    QString RowsNotUpdatedText(const QList<TRowRefresh> &refreshes) const;
    // The library the module writes to.
    QString LibraryFile() const { return m_db.FileName(); }
    // Why one file's rows were not updated, as the user is told: another program's write
    // is named with the library.
    QString NotUpdatedReason(const TRowRefresh &refresh) const;
    // With uneditedFileName, a tag file made the same way from the file as it
    // stands, only the columns whose values the two differ in are written: what
    // the edit left alone keeps its stored form in the row.
    void RefreshFileRecordFromEditor(const QString &idText, const QString &fileName, bool flag = false,
                                     const QString &uneditedFileName = QString());
    // Copies the loaded object's fields into the row rowId; nothing for -1.
    void FillRecordFromFile(TMP3Object &mp3, const TMediaObject &media, int rowId, const QString &fileName,
                            bool flag, bool updateTags);

    // ---- albums
    int FindOrCreateAlbumByGuid(int oldPictureId, const QString &guid, const QString &album);
    int AddAlbumRow(const QString &guid, const QString &album);
    int FindOrCreateUntitledAlbum(QString &guid);
    int FindUntitledAlbumId();
    void UpdateAlbumTotals(int pictureId);
    void UpdateAlbumTotalsForGuid(const QString &guid, int pictureId);
    void ClearTempLists();
    void CommitAlbumChanges(bool copyPictures);
    void DeleteOrphanPictures();
    void CopyAlbumPicture(int fromId, int toId, bool overwrite);
    int GetLastFileId() const { return m_lastFileId; }
    int GetLastPictureId() const { return m_lastPictureId; }
    int GetLastMixId() const { return m_lastMixId; }

    // ---- subtracks
    void DeleteFileMixes(int rowId);
    void DeleteOrphanMixes();

    // ---- small queries
    void GetAlbumGuid(int pictureId, QString &guid);
    void GetAlbumName(int pictureId, QString &album);
    void GetAlbumNameOfFiles(int pictureId, QString &album);
    void GetAlbumArtist(int pictureId, QString &artist);
    void GetAlbumFiles(int pictureId, QStringList &list, bool existingOnly);
    int CountAlbumsNamed(const QString &album);
    void FindAlbumsNamed(const QString &album, int &pictureId, QString &guid);
    void FindAlbumByName(const QString &album, QString &guid, int &pictureId, bool withPictureOnly);
    void GetAlbumLibraries(int pictureId, QString &text);
    void GetAlbumVolumes(int pictureId, QString &text);
    void GetPictureIdsOfFiles(const QString &idListText, TIntegerList &list);
    // By file name: a folder view's list numbers its rows, it knows no library ids.
    void GetPictureIdsOfFileNames(const QStringList &files, TIntegerList &list);
    void GetVolumePaths(int volumeId, QStringList &list);
    void SetFileAlbum(int pictureId, const QString &fileName);
    void SetFilesAlbum(const QStringList &files, const QString &album, int pictureId);
    void SetAlbumNameOfIds(const TIntegerList &ids, const QString &album);
    void RenameAlbumRow(const QString &album, int pictureId);
    void AddVolumePaths(int volumeId, const QStringList &folders);
    static void AlbumFromDisplayName(const QString &album, QString &text);

    // ---- the batch lists, read by the callers after a batch
    const QStringList &AlbumNames() const { return m_albumNames; }
    const QStringList &ErrorList() const { return m_errorList; }
    // The files of the last AddFileRecord that went in although the header of their audio is damaged,
    // each with what is wrong ("name: its Musepack stream header counts ..."), in list order.
    QStringList DamagedFiles() const;
    TAddTempList &AlbumList() { return m_albumList; }
    TAddTempList2 &NewAlbumList() { return m_newAlbumList; }
    TOldNewIDList &OldNewIdList() { return m_oldNewIdList; }
    int InsertedCount() const { return m_insertedCount; }
    // The files of the last AddFiles that the volume held already: their rows were
    // written again instead of being added a second time.
    int RewrittenCount() const { return m_rewrittenCount; }

    // Helpers shared with the tests: the stored form of a folder, text cut at NUL and
    // the picture count.
    static QString StoredFolder(const QString &folder);
    static void SplitFileName(const QString &fileName, QString &folder, QString &name);
    static QString CleanText(const QString &text);
    static int PictureCountColumn(qint64 count);
    static QString NewGuid();

private:
    struct Totals {
        qint64 numFiles = 0;
        qint64 totalSize = 0;
        qint64 totalLength = 0;
    };

    void addOneFile(const QString &fileName, int volumeId, bool extractPictures, bool copyRecordingYear,
                    int apicType, TMP3Object &mp3, const TMediaObject &media, IFilenameTagParser *parser);
    // The row adding the file writes, but for its volume and album; loads mp3.
    TDetailRow rowOfFile(const QString &fileName, bool copyRecordingYear, TMP3Object &mp3,
                         const TMediaObject &media, IFilenameTagParser *parser);
    // A row of the volume that holds a file, with its album.
    struct TStoredRow {
        int Id = -1;
        int PictureId = -1; // -1: none
        QString Album;      // the row's album text
        QString AlbumGuid;  // of its album row; empty when that row is gone
    };
    // The rows of the volume that hold the file under exactly this name.
    QList<TStoredRow> storedRows(int volumeId, const QString &fileName);
    // Writes the stored rows of the file again, as adding it would write them. A row
    // whose album text (or album id) the file no longer carries is filed as a first
    // add files it; the others keep their albums. Both albums are counted again.
    void rewriteStoredFile(const QList<TStoredRow> &rows, const QString &fileName, bool extractPictures,
                           bool copyRecordingYear, int apicType, TMP3Object &mp3, const TMediaObject &media,
                           IFilenameTagParser *parser);
    // The embedded picture of the type, exported for the album when it has none yet.
    void extractAlbumPicture(const QString &guid, const QString &fileName, int apicType,
                             const TMP3Object &mp3);
    // The albums of the listed files the volume holds already, by their stored album text.
    // Throws EManagementError when they cannot be read.
    void noteStoredAlbums(const QStringList &files, int volumeId);
    int albumOfNewRow(const QString &albumText, const TMP3Object &mp3, QString &guid);
    // The columns that adding a file and refreshing its row read alike from the tags;
    // parsed replaces the tags' fields when an untagged file's name gave them.
    static TDetailRow rowFromTags(const TMP3Object &mp3, const TMediaObject &media,
                                  const TFilenameTagFields *parsed);
    void insertDetailRow(const TDetailRow &row);
    // unedited, when given, holds the tags the edit started from: columns it
    // gives the same value are left as stored.
    void refreshRow(TMP3Object &mp3, const TMediaObject &media, int rowId, const QString &fileName,
                    const QString &mixSource, bool updateTags, const TMP3Object *unedited = nullptr);
    std::optional<Totals> albumTotals(int pictureId);
    QString albumArtist(int pictureId);
    void writeTotals(int pictureId, const Totals &totals, const QString &artist);
    int insertAlbum(const QString &guid, const QString &album);
    QString variousArtistsText() const;

    QSqlQuery run(const QString &sql, const QVariantList &values = {});
    QSqlQuery &prepared(QSqlQuery &query, const QString &sql);
    void execPrepared(QSqlQuery &query, const QVariantList &values);
    // Rows are written in batches, one transaction each, opened by the first row.
    void beginBatch();
    // Counts the batch's albums and commits; false with SQLite's reason and code.
    bool tryCommitBatch(QString &reason, int &code);
    void commitBatch();
    // Commits the open batch; when that fails, its files are listed as failed instead
    // of as added (and a failure of the library itself stops the add). False then.
    bool settleBatch();
    // The open batch is gone: its files are listed as failed, its albums forgotten.
    void dropBatch(const QString &reason, int code);
    // Rolls back the open batch after a statement failed.
    void rollBackBatch(const QString &reason, int code);
    void stopWith(const QString &reason, int code);
    // A row of tblAddRuns for the time the add runs (its id, or -1 inside a caller's
    // transaction or when it could not be written).
    qint64 markAddRun(int fileCount);
    void unmarkAddRun(qint64 run);
    void forgetAlbumsSince(int newAlbums, int oldNewIds);

    TSqlConnection &m_db;
    IManagementSettings &m_settings;
    TManagementHost m_host;
    bool m_detectTags = false;
    QString m_templateFolder;

    QStringList m_albumNames;
    QStringList m_errorList;
    // What the last add found wrong with the files it read, by file: a damaged audio header
    // (the file went in) and no audio this program reads (it did not).
    QMap<QString, QString> m_damagedHeaders;
    QMap<QString, QString> m_notReadableAudio;
    TAddTempList m_albumList;
    TAddTempList2 m_newAlbumList;
    TOldNewIDList m_oldNewIdList;
    QString m_currentFile;
    QString m_lastBatchError;
    QString m_stopReason;
    int m_stopCode = 0;
    QStringList m_notTried;
    QStringList m_staleFiles;
    int m_insertedCount = 0;
    // Files listed to the last AddFileRecord.
    qsizetype m_listedCount = 0;
    int m_rewrittenCount = 0;
    int m_batchCount = 0;
    int m_lastFileId = -1;
    int m_lastPictureId = -1;
    int m_lastMixId = -1;
    bool m_ownTransaction = false;
    QStringList m_batchFiles;
    // The files whose stored rows the open batch wrote again.
    QStringList m_batchRewritten;
    // Album text to album GUID of the listed files already stored, for new files to join.
    TAddTempList m_storedAlbums;
    int m_albumsBeforeBatch = 0;
    int m_idsBeforeBatch = 0;
    QSet<int> m_joinedAlbums;
    // The albums the open batch added rows to.
    QSet<int> m_batchAlbums;

    // Statements that run once per file, prepared once.
    QSqlQuery m_insertDetail;
    QSqlQuery m_insertMix;
    QSqlQuery m_insertDetailMix;
    QSqlQuery m_findAlbumByGuid;
    QSqlQuery m_insertAlbum;
    QSqlQuery m_findStored;
    QSqlQuery m_findStoredAlbum;
};
