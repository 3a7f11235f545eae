#pragma once

#include "DatabaseHost.h"
#include "VersionSteps.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

class TSqlConnection;

// The schema steps of the library database, bound to the main data module's
// connection for the time the upgrade driver runs.
class TUpgradeDataModule : public IVersionStore {
public:
    static const QString CurrentVersion; // "zv1.762"
    // Every version a library of this program has had, oldest first.
    static const QStringList &Versions();

    // dataFolder: where the pictures of a 1.2 database are exported; empty means the
    // program's data folder.
    TUpgradeDataModule(TSqlConnection &connection, TDatabaseHost &host,
                       const QString &dataFolder = QString());

    // The version of the first row; empty when the table has no row, nullopt when
    // it cannot be read (no table).
    std::optional<QString> GetVersion();
    // Changes the first row's version, or adds the row when there is none.
    bool SetVersion(const QString &version);
    bool NeedsUpgrade();

    // The steps in the driver's order, each with the progress text posted before it.
    struct TDriverStep {
        QString ProgressText;
        TVersionStep Step;
    };
    std::vector<TDriverStep> Steps();

    TVersionStepRunner::Outcome RunStep(const TVersionStep &step);

    // Removes every album row that no file references. A failure is journalled; one
    // that another program's write caused (its wait over or cancelled) is KeptOut and
    // left to the caller to say, any other is shown as well.
    enum class TCleanUp { Done, KeptOut, Failed };
    TCleanUp DeleteOrphanPictures();

    // A file's text columns hold '' for no value: NULLs that older versions or other
    // programs wrote become '', and a file table made before its text columns had that
    // default gets it. Run at every open of a library at the current version; a failure
    // is journalled and the result is false.
    bool MendEmptyTexts();

    // The folder that receives the pictures of a 1.2 database, ending in '/'.
    QString PictureExportFolder() const;

    // IVersionStore
    std::optional<QString> ReadVersion(TSqlConnection &connection) override;
    bool WriteVersion(TSqlConnection &connection, const QString &from, const QString &to,
                      QString &error) override;

private:
    QString upgradeText(int number) const;
    void progress(int number);

    // The step bodies, each run inside the step's transaction.
    bool upgradeTo12(QString &error);
    bool upgradeTo12MR1(QString &error);
    bool upgradeTo122(QString &error);
    bool upgradeTo13(QString &error);
    bool upgradeTo16(QString &error);
    bool upgradeTo161(QString &error);
    bool upgradeTo17(QString &error);
    bool upgradeTo172(QString &error);
    bool upgradeTo176(QString &error);
    bool upgradeTo1761(QString &error);
    bool upgradeTo1762(QString &error);

    bool exec(const QString &sql, QString &error, const QVariantList &values = {});
    bool execAll(const QStringList &statements, QString &error);
    // Ids of the exported rows and of those without picture data.
    bool exportPictures(QList<qint64> &exported, QString &error);
    bool linkFilesToAlbums(QString &error);
    bool recountUncountedAlbums(QString &error);
    bool recountAlbumsWithoutTotals(QString &error);
    // The file table's text columns that are there at its version.
    QStringList emptyTextColumns();
    bool emptyNullTexts(QString &error);

    TSqlConnection &m_connection;
    TDatabaseHost &m_host;
    QString m_dataFolder;
};

// What a look at a library file finds before anything is written to it.
struct TLibraryCheck {
    enum TVerdict {
        Whole,
        Damaged,     // SQLite's check failed, or it holds no tables or no version
        NotALibrary, // a database, but without the tables every library has
        Newer,       // a version this program does not know, as a newer one writes
    };
    TVerdict Verdict = Whole;
    // SQLite's words, or what the file lacks.
    QString Reason;
    // The stored version text (Newer).
    QString Version;
};

// Reads only: SQLite's check of every page, the tables every library has and a version
// this program knows (a library older than any version has no version table yet).
TLibraryCheck CheckLibrary(TSqlConnection &connection);
// The same on a file that is not open, opened read only: nothing is written to it.
TLibraryCheck CheckLibraryFile(const QString &fileName);

// What the driver came to.
struct TLibraryUpgradeOutcome {
    // Every part went through.
    bool Ok = true;
    // The file is damaged (SQLite's check failed, or a statement met damage). When the
    // check found it, nothing was written and the earlier safety copy is untouched.
    bool Damaged = false;
    // The check's verdict; anything but Whole leaves the file as it was.
    TLibraryCheck Check;
    // Why the safety copy could not be made; the earlier one is kept. Only when steps
    // were due does this make the run fail (StepsSkipped).
    QString SafetyCopyError;
    // Steps were due but did not run, for want of a fresh safety copy: the library is
    // as it was.
    bool StepsSkipped = false;
    // The first failure's reason, in SQLite's words.
    QString Reason;
    // A clean-up another program's write kept out, as it was shown; it is no failure.
    QString KeptOut;
};

// The driver, run every time the library database has been opened: the check of the
// file (CheckLibrary, unless the caller made it already), the safety copy, the steps
// that are due, the orphan albums, the tables and indexes of the current schema that
// are missing, and the files' empty texts. Each failure is in the journal; the steps
// show their own, and a clean-up that another program's write kept out is said once.
// dataFolder as for TUpgradeDataModule.
TLibraryUpgradeOutcome RunLibraryUpgrade(TSqlConnection &connection, TDatabaseHost &host,
                                         const QString &dataFolder = QString(), bool checked = false);
// The same, only whether every part went through.
bool UpgradeLibraryDatabase(TSqlConnection &connection, TDatabaseHost &host,
                            const QString &dataFolder = QString());
