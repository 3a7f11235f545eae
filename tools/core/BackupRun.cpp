/*
 * Makes one backup in a folder named after the time: registry branches are exported to .reg files,
 * two databases and the user's templates are copied, and an index records where each copied file
 * went. Execute runs the steps in order and hands each the same outcome, where failed items are
 * collected while the run goes on with the next. Only a missing program, an empty destination or a
 * main folder that cannot be created ends it early. The subfolders are made before the steps that
 * write into them, and the index is saved after the copying steps that fill it.
 */
#include "BackupRun.h"

#include "BackupIndexFile.h"

#include "database/core/SqlConnection.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/KeyStore.h"
#include "platform/KeyStoreFormat.h"

#include "platform/CheckedSaveFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <atomic>
#include <exception>
#include <memory>

namespace {

const QString kProductKey = QStringLiteral("Software\\Calverin Design");
const QString kAppPathsKey =
    QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Zelvar2.exe");

QString backupQuoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// An empty folder would become "/", the root, so callers rule out an empty one first.
QString backupWithSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The program's folder from its App Paths entry; false when the key is missing.
bool backupLocateProgram(QString &folder)
{
    RegistryKey key(RegistryHive::LocalMachine, true);
    if (!key.openKeyReadOnly(kAppPathsKey))
        return false;
    QString program;
    try {
        program = key.readString(QString());
    } catch (const ERegistryException &) {
        // A default value of another type names no program; the key is there.
    }
    // Keeps everything up to the last slash: "/opt/z/Zelvar2.exe" gives "/opt/z/". Without a slash
    // lastIndexOf is -1, so the length is 0 and the folder stays empty, yet the result is still
    // true; Execute only logs the folder.
    folder = program.left(program.lastIndexOf(QLatin1Char('/')) + 1);
    return true;
}

// The key and everything below it, read through the store, into node.
void backupReadKey(const QString &path, KeyStoreFormat::Node &node)
{
    // Recurses once per subkey and lets exceptions through, so one unreadable value or subkey
    // abandons the whole branch; exportRegistry catches the error and counts that branch as
    // failed.
    RegistryKey key(RegistryHive::CurrentUser, true);
    if (!key.openKeyReadOnly(QLatin1Char('\\') + path))
        throw ERegistryException(QStringLiteral("the key \"%1\" does not exist").arg(path));
    for (const QString &name : key.valueNames()) {
        const RegValueType type = key.valueType(name);
        KeyStoreFormat::Value &value = node.setValue(name, type);
        switch (type) {
        case RegValueType::String:
        case RegValueType::ExpandString:
            value.text = key.readString(name);
            break;
        case RegValueType::DWord:
            // A negative number is kept as its unsigned 32-bit equivalent: -1 becomes 4294967295.
            value.dword = quint32(key.readInteger(name));
            break;
        case RegValueType::Binary:
            value.binary = key.readBinary(name);
            break;
        // The value has already been added with its name and type, so it is kept without data.
        case RegValueType::None:
            break;
        }
    }
    // The child node is made before it is read, so a subkey without values still has its place in
    // the tree.
    for (const QString &child : key.keyNames())
        backupReadKey(path + QLatin1Char('\\') + child, *node.ensureChild(child));
}

// What a restore must not bring back: machine-bound folders and states, and a
// password in clear text (the keyring keeps it; the store holds only its marker).
void backupCleanPreferences(KeyStoreFormat::Node &preferences)
{
    // Only the tree in memory is changed, never the user's own settings. It has to run after
    // backupReadKey has filled the node and before the node is serialized.
    preferences.removeChild(u"Cache");
    preferences.removeChild(u"Paths");
    for (const char16_t *name : {u"Filename Changer Last Path", u"CDAudioDrive", u"Window Options"})
        preferences.removeValue(name);
    // An empty password stays empty, so the export does not suggest that one was set.
    if (KeyStoreFormat::Value *password = preferences.value(u"Proxy PWD"))
        if (!password->text.isEmpty())
            password->text = TRegZelvar::protectedPasswordMarker();
}

// A copy that replaces the target whole, or leaves it as it was.
bool backupCopyFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    CheckedSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Copies in blocks of 65536 bytes, so a large file is not held in memory whole. The buffer can
    // start uninitialized because only the n bytes just read are written out.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        // A negative count is a read error and 0 is the end of the file. Taking an error for the
        // end would commit a truncated copy.
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            return false;
    }
    // Reached only after the whole source has been read and written; the earlier returns leave
    // without a commit, which is what keeps an existing target as it was.
    return out.commit();
}

// error is set only on failure, so the caller reads it only when the result is false.
bool backupWriteFile(const QString &target, const QByteArray &bytes, QString &error)
{
    CheckedSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

// The "*.xml" of a folder. Dangling links are listed too, so a template the
// user can no longer read is reported instead of silently missing; pipes and
// devices are not (opening them could block).
QFileInfoList backupTemplateFiles(const QString &folder)
{
    QFileInfoList files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::System, QDir::Name);
    // isFile follows links, so a link to a regular file passes and a link to a pipe does not. The
    // second test lets through links whose target is gone; these fail later in backupCopyFile and
    // are counted there.
    for (const QFileInfo &entry : entries)
        if (entry.isFile() || (entry.isSymLink() && !entry.exists()))
            files << entry;
    return files;
}

// Describes one sort of template: the line logged before copying, the settings getter that names
// the source folder, the index section for its entries and the subfolder of "Templates" that
// receives the copies. Section and subfolder may differ, as "Columns" and "COL" do.
struct TBackupTemplateKind {
    const char *logLine;
    QString (TRegZelvar::*folder)();
    const char *section;
    const char *target;
};

// Copied and logged in this order. A new row also needs its target in the list of subfolders that
// Execute creates, since copyTemplates creates none.
const TBackupTemplateKind kBackupTemplateKinds[] = {
    {"Copying rename Dynamic Tag Editor templates", &TRegZelvar::GetDTEPath, "DTE", "DTE"},
    {"Copying rename database queries", &TRegZelvar::GetDBQPath, "DBQ", "DBQ"},
    {"Copying rename filename to tag templates", &TRegZelvar::GetFN2TTemplatePath, "FN2T", "FN2T"},
    {"Copying rename wizard templates", &TRegZelvar::GetRENWPath, "FRW", "FRW"},
    {"Copying Tag Remove Wizard templates", &TRegZelvar::GetRTWPath, "RTW", "RTW"},
    {"Copying column templates", &TRegZelvar::GetColumnPaths, "Columns", "COL"},
};

} // namespace

TBackupRun::TBackupRun(TRegZelvar &settings) : m_settings(settings) {}

QString TBackupRun::FolderName(const QDateTime &moment)
{
    // Year, month and day come first, so names sort by date within a century. The hour runs to 23
    // and a dot precedes the minutes: five past nine in the evening ends in "21.05".
    return moment.toString(QStringLiteral("yyMMdd - hh.mm"));
}

const QList<std::pair<QString, QString>> &TBackupRun::RegistryBranches()
{
    // Each pair holds the name of the .reg file and the key below kProductKey; they can differ, as
    // "TagEditors" and "Tag Editors" do. exportRegistry recognizes the branch to clean by the name
    // "Preferences", so renaming that entry would switch the cleaning off.
    static const QList<std::pair<QString, QString>> branches{
        {QStringLiteral("dbe"), QStringLiteral("Zelvar2\\DBE")},
        {QStringLiteral("mp3e"), QStringLiteral("Zelvar2\\MP3E")},
        {QStringLiteral("Preferences"), QStringLiteral("Zelvar2\\Preferences")},
        {QStringLiteral("TagEditors"), QStringLiteral("Zelvar2\\Tag Editors")},
        {QStringLiteral("Tools"), QStringLiteral("Zelvar2\\Tools")},
        {QStringLiteral("Wizards"), QStringLiteral("Zelvar2\\Wizards")},
    };
    return branches;
}

void TBackupRun::log(const QString &line) const
{
    // The log receiver is optional; without one the line is dropped.
    if (m_log)
        m_log(line);
}

bool TBackupRun::createFolder(const QString &folder, TBackupOutcome &outcome)
{
    // mkpath makes missing parents as well and also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        log(QStringLiteral("  Failed to create dir ") + backupQuoted(folder));
        return false;
    }
    log(QStringLiteral("  Created dir ") + backupQuoted(folder));
    // Only the first folder made is recorded. Execute creates the main folder first, so the
    // subfolders do not replace it.
    if (outcome.BackupFolder.isEmpty())
        outcome.BackupFolder = folder;
    return true;
}

TBackupOutcome TBackupRun::Execute(const QString &destination)
{
    TBackupOutcome outcome;
    log(QStringLiteral("Locating installed software"));
    QString programFolder;
    // This check and the next return with Ran not yet set, which tells the caller that no backup
    // was attempted, as opposed to one that failed.
    if (!backupLocateProgram(programFolder)) {
        MessageService::ShowInformation(QStringLiteral(
            "Error: \rCould not locate the installed version of\r\tZelvar 2\r\rTherefore the backup "
            "tool cannot continue.\rYou are recommended to backup your files on your own"));
        return outcome;
    }
    log(QStringLiteral("  Located installed program: ") + programFolder);
    if (destination.trimmed().isEmpty()) {
        MessageService::ShowWarning(TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("BackupToolBaseForm"), 3,
            QStringLiteral("Select the folder the backup is placed in.")));
        return outcome;
    }
    outcome.Ran = true;
    log(QStringLiteral("Initiated - Creating directories"));

    // A clock that has been set takes precedence over the system time, which makes the folder name
    // predictable.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QString folder = backupWithSlash(backupWithSlash(destination) + FolderName(now));
    // Everything else goes below this folder, so without it the run ends with the folder as its
    // one failure.
    if (!createFolder(folder, outcome)) {
        outcome.Failures << folder;
        log(QString());
        log(QString());
        log(QStringLiteral("Nothing could be backed up."));
        return outcome;
    }
    TBackupIndexFile index(folder + QStringLiteral("index.zrf"));
    // Written with the default locale's decimal sign, so the text may be "1.7" or "1,7" and a
    // reader has to allow for both.
    index.WriteString(QStringLiteral("Version"), QStringLiteral("BackupVersion"), QLocale().toString(1.7));
    // The results are not used: a subfolder that cannot be made is logged but adds nothing to
    // Failures itself.
    for (const char *sub : {"Registry", "DB", "Templates/DTE", "Templates/DBQ", "Templates/FN2T",
                            "Templates/FRW", "Templates/RTW", "Templates/COL"})
        createFolder(folder + QLatin1String(sub) + QLatin1Char('/'), outcome);

    // Set by exportRegistry once the cleaned preferences are on disk, so the message further down
    // is not logged when that export failed.
    bool preferencesWritten = false;
    exportRegistry(folder + QStringLiteral("Registry/"), outcome, preferencesWritten);
    copyDatabases(folder + QStringLiteral("DB/"), index, outcome);
    copyTemplates(folder + QStringLiteral("Templates/"), index, outcome);
    // The preferences were cleaned as they were written; reported where the
    // clean-up has always been reported.
    if (preferencesWritten)
        log(QStringLiteral("  Cleaned up preferences"));

    // Comes after the copying steps because they add the entries. If it fails, the files already
    // copied stay and the index counts as one more failure.
    if (!index.Save()) {
        log(QStringLiteral("  Failed to write file ") + backupQuoted(index.FileName()) +
            QStringLiteral(": ") + index.ErrorString());
        outcome.Failures << index.FileName();
    }
    log(QString());
    log(QString());
    if (outcome.Failures.isEmpty())
        log(QStringLiteral("All done."));
    else
        log(QStringLiteral("Done, but %1 item(s) could not be backed up.").arg(outcome.Failures.size()));
    return outcome;
}

void TBackupRun::exportRegistry(const QString &folder, TBackupOutcome &outcome, bool &preferencesWritten)
{
    log(QStringLiteral("Registry"));
    for (const auto &[name, key] : RegistryBranches()) {
        const QString path = kProductKey + QLatin1Char('\\') + key;
        // Each branch has its own try block, so a missing key or a failed write costs that branch
        // only and the loop goes on.
        try {
            KeyStoreFormat::Node root;
            // node walks down from root, one level for each part of the path: a path of four parts
            // gives four nested nodes, and the branch's values go into the last. root is what gets
            // serialized, so the export holds the full path.
            KeyStoreFormat::Node *node = &root;
            {
                // The chain down to the branch keeps the store's spelling of each key.
                RegistryKey probe(RegistryHive::CurrentUser, true);
                if (!probe.openKeyReadOnly(QLatin1Char('\\') + path))
                    throw ERegistryException(QStringLiteral("the key \"%1\" does not exist").arg(path));
                for (const QString &part : probe.currentPath().split(QLatin1Char('\\'), Qt::SkipEmptyParts))
                    node = node->ensureChild(part);
            }
            backupReadKey(path, *node);
            const bool preferences = name == QLatin1String("Preferences");
            // Cleaned before serialize runs, so a password in clear text never reaches the .reg
            // file.
            if (preferences)
                backupCleanPreferences(*node);
            QString error;
            const QString target = folder + name + QStringLiteral(".reg");
            // A failed write is thrown as the same exception as a failed read, so both are logged
            // and counted in one place.
            if (!backupWriteFile(
                    target, KeyStoreFormat::serialize(root, QStringLiteral("HKEY_CURRENT_USER\\") + path),
                    error))
                throw ERegistryException(QStringLiteral("could not write \"%1\": %2").arg(target, error));
            log(QStringLiteral("  Exported ") + backupQuoted(key));
            if (preferences)
                preferencesWritten = true;
        } catch (const ERegistryException &e) {
            log(QStringLiteral("Error: ") + e.message());
            outcome.Failures << QStringLiteral("HKEY_CURRENT_USER\\") + path;
        }
    }
}

void TBackupRun::logCopy(bool copied, const QString &source, const QString &target,
                         TBackupOutcome &outcome) const
{
    log((copied ? QStringLiteral("  Copied file ") : QStringLiteral("  Failed to copy file ")) +
        backupQuoted(source) + QStringLiteral(" to ") + backupQuoted(target));
    // The failure is recorded by its source, the item the user is missing, not by the target.
    if (!copied)
        outcome.Failures << source;
}

void TBackupRun::copyDatabases(const QString &folder, TBackupIndexFile &index, TBackupOutcome &outcome)
{
    log(QStringLiteral("Copying Databases"));
    // Stays empty when the key or the value is missing. It only matters if m_library has neither
    // an open connection nor a file name.
    QString recent;
    {
        // Read as it stands: a value that cannot be read counts as empty.
        RegistryKey paths(RegistryHive::CurrentUser, true);
        if (paths.openKeyReadOnly(
                QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Paths"))) {
            try {
                recent = paths.readString(QStringLiteral("Recent Database"));
            } catch (const ERegistryException &) {
            }
        }
    }
    copyDatabase(m_library, recent, folder, QStringLiteral("ActiveDB"), index, outcome);
    QString standard;
    // The default path is worked out only when copyDatabase would fall back on it; the test
    // mirrors the order of choice there, so the two must change together.
    if (!(m_standard.Connection && m_standard.Connection->IsOpen()) && m_standard.FileName.isEmpty())
        standard = TRegZelvar::GetDataPath() + TStandardDatabaseDataModule::FileName;
    copyDatabase(m_standard, standard, folder, QStringLiteral("ZvDB"), index, outcome);
}

void TBackupRun::copyDatabase(const TBackupDatabase &database, const QString &fallbackFile,
                              const QString &folder, const QString &key, TBackupIndexFile &index,
                              TBackupOutcome &outcome)
{
    // An open connection comes first, then the file name given, then the fallback. A closed
    // connection is treated as none.
    TSqlConnection *connection =
        database.Connection && database.Connection->IsOpen() ? database.Connection : nullptr;
    const QString source = connection ? connection->FileName()
                                      : (database.FileName.isEmpty() ? fallbackFile : database.FileName);
    const QString target = folder + QFileInfo(source).fileName();
    bool copied = false;
    // With no source at all nothing is tried; copied stays false and logCopy counts it as a
    // failure with an empty name.
    if (!source.isEmpty()) {
        if (connection) {
            copied = connection->BackupTo(target);
        } else {
            // The counter gives each temporary connection its own name, "BackupSource1", then
            // "BackupSource2"; being atomic, it stays unique even if runs overlap in different
            // threads.
            static std::atomic<int> counter{0};
            TSqlConnection own(QStringLiteral("BackupSource%1").arg(++counter));
            // A source this user may not write is only read.
            const TSqlConnection::TUse use = TSqlConnection::WriteProblem(source).isEmpty()
                                                 ? TSqlConnection::TUse::Write
                                                 : TSqlConnection::TUse::ReadOnly;
            // Any content is accepted, and BackupTo runs only if the source could be opened.
            copied = own.Open(source, TSqlConnection::TContent::Any, use) && own.BackupTo(target);
        }
    }
    logCopy(copied, source, target, outcome);
    // Only copies that succeeded are entered, so the index does not point to a file that was not
    // made.
    if (copied)
        index.WriteString(QStringLiteral("DB"), key, target);
}

void TBackupRun::copyTemplates(const QString &templatesFolder, TBackupIndexFile &index,
                               TBackupOutcome &outcome)
{
    for (const TBackupTemplateKind &kind : kBackupTemplateKinds) {
        log(QLatin1String(kind.logLine));
        QString folder;
        try {
            // Calls the getter named in the table on m_settings. If it throws, folder stays empty
            // and this kind is skipped below without counting as a failure.
            folder = (m_settings.*kind.folder)();
        } catch (const std::exception &) {
            // A value that cannot be read counts as empty.
        }
        // An empty value names no folder (not the file system's root).
        if (folder.trimmed().isEmpty())
            continue;
        const QString target = templatesFolder + QLatin1String(kind.target) + QLatin1Char('/');
        for (const QFileInfo &file : backupTemplateFiles(folder)) {
            // This path is both what gets copied and the key in the index, with the copy's path as
            // its value, so each entry leads from the original place to the backup.
            const QString source = backupWithSlash(folder) + file.fileName();
            const QString copy = target + file.fileName();
            // One unreadable template is logged and counted, and the loop goes on with the next
            // file.
            const bool copied = backupCopyFile(source, copy);
            logCopy(copied, source, copy, outcome);
            if (copied)
                index.WriteString(QLatin1String(kind.section), source, copy);
        }
    }
}
