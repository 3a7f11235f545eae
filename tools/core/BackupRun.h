#pragma once

// One run of the backup tool: a dated folder "<destination>/<yymmdd - hh.mm>/"
// holding the settings branches ("Registry/*.reg", in the key store's own text
// form), copies of the library and the standard database ("DB/"), the templates
// ("Templates/DTE", "DBQ", "FN2T", "FRW", "RTW", "COL") and the index
// "index.zrf" naming where every copy came from. A second run in the same minute
// reuses the folder and writes a fresh index.
//
// Nothing that failed is indexed: a copy that could not be made is logged, left
// out of the index and named in the outcome, and the run goes on with the rest.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class TBackupIndexFile;
class TRegZelvar;
class TSqlConnection;

// A database to copy: the program's open connection to it when there is one
// (copied through it, consistently even while another connection writes), else
// the file, opened for the copy alone.
struct TBackupDatabase {
    TSqlConnection *Connection = nullptr;
    QString FileName;
};

struct TBackupOutcome {
    // False when the run stopped before it created anything (no installed
    // program, no destination); the reason was shown.
    bool Ran = false;
    // The dated folder; empty when it could not be created.
    QString BackupFolder;
    // What could not be backed up, one entry each (source path, settings key or
    // the index file); empty after a complete backup.
    QStringList Failures;
};

class TBackupRun {
public:
    using LogSink = std::function<void(const QString &line)>;
    using Clock = std::function<QDateTime()>;

    // settings: the template folders and the data folder are read through it.
    explicit TBackupRun(TRegZelvar &settings);

    // Where each log line goes as it is made (the window's status memo).
    void SetLog(LogSink sink) { m_log = std::move(sink); }
    // The local time naming the folder; unset is the system clock.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // The library database: without a connection the file is "Recent Database".
    void SetLibraryDatabase(const TBackupDatabase &database) { m_library = database; }
    // The standard database: without a connection the file is "zelvar2.mdb" of
    // the data folder.
    void SetStandardDatabase(const TBackupDatabase &database) { m_standard = database; }

    TBackupOutcome Execute(const QString &destination);

    // The folder's name for a moment: "yymmdd - hh.mm".
    static QString FolderName(const QDateTime &moment);
    // The settings branches, in their order: file name (without ".reg") and the
    // key below "Software\Calverin Design".
    static const QList<std::pair<QString, QString>> &RegistryBranches();

private:
    void log(const QString &line) const;
    bool createFolder(const QString &folder, TBackupOutcome &outcome);
    void exportRegistry(const QString &folder, TBackupOutcome &outcome, bool &preferencesWritten);
    void copyDatabases(const QString &folder, TBackupIndexFile &index, TBackupOutcome &outcome);
    void copyDatabase(const TBackupDatabase &database, const QString &fallbackFile, const QString &folder,
                      const QString &key, TBackupIndexFile &index, TBackupOutcome &outcome);
    void copyTemplates(const QString &templatesFolder, TBackupIndexFile &index, TBackupOutcome &outcome);
    void logCopy(bool copied, const QString &source, const QString &target, TBackupOutcome &outcome) const;

    TRegZelvar &m_settings;
    LogSink m_log;
    Clock m_clock;
    TBackupDatabase m_library;
    TBackupDatabase m_standard;
};
