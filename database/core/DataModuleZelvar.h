#pragma once

#include "DatabaseError.h"
#include "DatabaseHost.h"
#include "DetailColumns.h"
#include "SqlConnection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class IJobProgress;
class TManagementDataModule;
class TToolFileList;

// What the library module reaches beyond its connection; the main window sets it
// once its modules exist, tests hand in their own. Everything may stay empty:
// SynchronizeVolume alone needs the management module.
struct TLibraryServices {
    // Row refresh, adding files, batch lists, album totals, the temporary folder
    // and the error-log dialog of the synchronisation.
    TManagementDataModule *Management = nullptr;
    // The shared progress window; none shows nothing.
    IJobProgress *Progress = nullptr;
    // The new-library and new-volume dialogs: they store what the user entered and
    // return its name, or "" when nothing was stored. Unset answers "".
    std::function<QString()> NewLibraryDialog;
    std::function<QString(int libraryId)> NewVolumeDialog;
    // Local date and time; unset is the system clock.
    std::function<QDateTime()> Now;
    // A question with Yes and No; unset answers No.
    std::function<bool(const QString &question)> AskYesNo;
};

// The library database: where its file lies, making it from its template, the one
// connection every other module uses, the upgrade at every open and the optional
// compaction at the end; and the small reads and writes about libraries, volumes
// and file rows, the welcome page's counts and top-10 tables and the
// synchronisation of a volume with its folders.
//
// Values always travel as bound parameters and no caller hands in SQL text.
// Folders are stored without a trailing "/" and compare exactly; empty texts are
// stored as ''. Operations that do not say otherwise throw EDatabaseError when a
// statement fails.
class TZelvarDataModule {
public:
    static const QString ConnectionName;   // "DBEConnection"
    static const QString DefaultFileName;  // "dbe.zdf"
    static const QString TemplateFileName; // "db.dat"
    static const QString SummaryPageName;  // "~syncmry.html"

    // Ends the program through host.Terminate(1) when no library can be opened: the
    // one of "Recent Database" is missing, damaged or cannot be opened, and the user
    // (host.ResolveLibraryProblem) chose none in its place. "dbe.zdf" of the data folder
    // is made from the template when the setting names none or names it before it
    // exists (a first start); only then, or with the user's choice, does the setting
    // change. No file of the user's is ever replaced.
    TZelvarDataModule(IDatabaseSettings &settings, const QString &driveText,
                      TDatabaseHost host = TDatabaseHost::Default());
    // Closes the connection; compacts the file when "Compress Database" is on.
    ~TZelvarDataModule();
    // The program does not start after all: the end only closes the connection, reads
    // no setting and so writes none.
    void StartAbandoned() { m_startAbandoned = true; }
    TZelvarDataModule(const TZelvarDataModule &) = delete;
    TZelvarDataModule &operator=(const TZelvarDataModule &) = delete;

    // Opens the given file, or the "Recent Database" one for an empty path, checks and
    // upgrades it. A library that is missing or damaged is put to the user through the
    // host; a given path, or one the user chose, becomes "Recent Database" once it
    // opened. False when none opened (FailureText says why).
    bool Connect(const QString &path);
    // The program goes on with another library (Manage Databases' Activate): it is opened,
    // checked and brought up to date as at the start, without asking the user anything. When
    // it cannot serve, the library open before is opened again and why goes to *why; false.
    bool SwitchTo(const QString &file, QString *why);

    TSqlConnection &DBEConnection() { return m_connection; }
    // A connection attempt started and did not fail.
    bool IsConnected() const { return m_connected; }
    // Whether the last upgrade run went through without a failure.
    bool UpgradeSucceeded() const { return m_upgradeOk; }
    // The message of the last library that could not be used; empty when none.
    QString FailureText() const { return m_failureText; }

    // The fatal message: the database ("(DBE Database)", "(Main Database)"), its file,
    // SQLite's reason and, by SQLite's result code (or a disk without space), a hint;
    // ending closes it.
    static QString ConnectFailureText(const QString &databaseName, const QString &file, const QString &reason,
                                      int code,
                                      const QString &ending = QStringLiteral("Zelvar will now close down."));
    // folder/baseName + suffix, or "baseName 2" + suffix and on, whichever neither
    // exists (a dangling link counts) nor has a safety copy.
    static QString FreeFileName(const QString &folder, const QString &baseName, const QString &suffix);

    void SetLibraryServices(TLibraryServices services);
    const TLibraryServices &LibraryServices() const { return m_services; }

    // ---- file rows. These four journal a failure (level 6) and return false;
    // the id lists are changed all or not at all.
    bool DeleteFileRecord(qint64 id);
    bool DeleteFileRecords(const QList<qint64> &ids);
    bool SetPathOfIds(const QList<qint64> &ids, const QString &folder);
    // The row gets the folder and the name of fileName.
    bool SetFileLocation(qint64 id, const QString &fileName);

    void SetFileVolume(qint64 fileId, int volumeId);
    // For every processed entry that was renamed: its row follows the new name.
    void MoveFileRecords(const TToolFileList &list);
    // The row of the old name gets the folder of the new one; its file name stays.
    void SetPathOfFile(const QString &oldName, const QString &newName);
    // -1 when the row has none or does not exist.
    int GetFilePictureId(qint64 fileId);

    // The rows of the listed files that do not exist on disk (an offline volume)
    // get the value; the callers write existing files through their tags.
    void SetRatingOfFiles(const QStringList &files, int rating);
    void SetReleaseTypeOfFiles(const QStringList &files, quint8 releaseType);
    void SetQualityOfFiles(const QStringList &files, quint8 quality);
    void SetArtistOfFiles(const QStringList &files, const QString &artist);
    void SetGenreOfFiles(const QStringList &files, const QString &genre);
    void SetRecordingYearOfFiles(const QStringList &files, int year);

    // ---- libraries and volumes
    void GetLibraryName(int libraryId, QString &name);
    // Appends every library's name.
    void GetLibraryNames(QStringList &names);
    // Clears the list first.
    void GetLibraryNamesOfType(int libraryType, QStringList &names);
    // 0 when there is none.
    int GetLibraryId(const QString &name);
    int GetDefaultLibraryId(const QString &name);
    bool DeleteLibrary(int libraryId);
    int CountLibraryFiles(int libraryId);
    // The id of the library the dialog stored; -1 when it stored none.
    int CreateLibraryWithDialog();
    void GetVolumeName(int volumeId, QString &name);
    void GetVolumeNameOfLibrary(int libraryId, int volumeId, QString &name);
    void GetVolumeNames(int libraryId, QStringList &names, bool clearFirst);
    // 0 when there is none.
    int GetVolumeId(int libraryId, const QString &name);
    // Throws for a volume that does not exist.
    int GetVolumeIcon(int volumeId);
    // Stamps the volume with today's date (YYYYMMDD) and time (HMMSS).
    void AddVolume(int libraryId, const QString &name, int iconIndex);
    bool DeleteVolume(int volumeId);
    bool IsVolumeEmpty(int volumeId);
    // The id of the volume the dialog stored; -1 when it stored none.
    int CreateVolumeWithDialog(int libraryId);
    // Whether a library or volume was created or deleted here since the last call.
    bool TakeLibraryChangedFlag();
    void GetVolumePaths(int volumeId, QStringList &folders);
    void AddVolumePath(int volumeId, const QString &folder);
    // The list becomes the volume's set of folders.
    void ClearVolumePaths(int volumeId, const QStringList &folders);

    // ---- counts of the welcome page
    int CountAlbums();
    int CountArtists();
    int CountGenres();
    int CountTitles();
    int CountFilesWithSubtracks();
    int CountLibraries();
    int CountVolumes();
    int GetFileCount();
    // 0 for an empty library.
    int GetNewestRecordingYear();
    int GetOldestRecordingYear();

    // ---- top-10 tables of the welcome page: HTML table rows appended to html,
    // or, when there is nothing, html replaced by one "No ... found." row. Link
    // arguments are script string literals and link texts are HTML-escaped.
    // Artists and genres list every value tied at the tenth place.
    void GetTopArtistsHtml(const QString &colour, QString &html);
    void GetTopAlbumsHtml(const QString &colour, QString &html);
    void GetTopGenresHtml(const QString &colour, QString &html);
    // Recording and release years counted together.
    void GetTopYearsHtml(const QString &colour, QString &html);
    // The number of rows the last GetTopYearsHtml wrote, as decimal text.
    QString GetTopYearsRowCount() const;

    // ---- synchronisation
    // Re-reads the volume's changed files, removes the rows of missing files (with
    // removeMissing), adds the new files found in the folders (and their subfolders),
    // stamps the volume and recounts its albums. With showSummary the page
    // SummaryPageName of the temporary folder lists what happened and is shown.
    //
    // Only a file the system reports as not there counts as removed, and only under a
    // root folder of the volume (stored or given) that can be reached: one that exists,
    // is not empty and, on a mount point the system is set up for, is mounted. Rows
    // under other roots stay and are listed. When more than half of a root's rows are
    // missing the user is asked once before any is removed. New files are added in
    // committed batches, so nothing the event loop runs meanwhile joins them.
    // Throws EDatabaseError without a management module or when a statement fails.
    void SynchronizeVolume(int volumeId, bool removeMissing, const QStringList &folders, bool showSummary);

private:
    enum class TopColumn { Artist, Album, Genre };
    struct SyncEntry;

    void ensureDatabaseFile();
    // "dbe.zdf" of the data folder, the library a first start makes.
    bool isDefaultFile(const QString &file) const;
    // Copies the template to target (never over a file); empty when done, else why not.
    QString copyTemplate(const QString &target);
    // Opens, checks and upgrades file; what keeps it from being used, if anything.
    std::optional<TLibraryProblem> openLibrary(const QString &file);
    // The problem of that kind with its message: what is wrong, what is kept, and the
    // safety copy beside the file when one can be opened in its place.
    TLibraryProblem problemOf(TLibraryProblem::TKind kind, const QString &file, const QString &reason,
                              const QString &version = QString());
    TLibraryProblem unopenable(const QString &file, const QString &reason, int code);
    // The first lines of a problem's message: what is wrong with the file.
    static QString describe(const TLibraryProblem &problem);
    // Whether the user is asked about a problem here (the main program) or only told.
    bool offersChoices() const { return bool(m_host.ResolveLibraryProblem); }
    // The file the user chose to open in place of the problem's; empty to quit.
    QString answerProblem(const TLibraryProblem &problem);
    // Says which adds of files were killed before they finished (rows of tblAddRuns
    // whose program is gone), and forgets them.
    void reportUnfinishedAdds();
    // The rows follow the file changes recorded while they could not (LibraryRowsFollow).
    void followRecordedChanges();
    void compact();

    QSqlQuery run(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    int countRows(const QString &sql);
    QDateTime now() const;
    IJobProgress &progress() const;
    // Runs the statement over the ids in slices, all of them or none.
    bool updateIds(const QString &what, const QString &sqlBefore, const QVariantList &leading,
                   const QList<qint64> &ids);
    bool journalFailure(const QString &what);
    void setOfMissingFiles(const QStringList &files, TDetailField field, const QVariant &value);
    void topTable(TopColumn column, const QString &colour, QString &html);
    QString writeSummaryPage(const QList<SyncEntry> &entries);
    QString syncText(int number, const QString &english) const;

    IDatabaseSettings &m_settings;
    TDatabaseHost m_host;
    TSqlConnection m_connection;
    TLibraryServices m_services;
    QString m_failureText;
    QString m_defaultFile;
    QString m_templateFailure;
    bool m_connected = false;
    bool m_startAbandoned = false;
    bool m_upgradeOk = false;
    bool m_libraryChanged = false;
    int m_yearRowCount = 0;
};
