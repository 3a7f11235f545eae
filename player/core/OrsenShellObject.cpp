/*
 * Makes the player the desktop's default program for a file extension, tells whether it is, and
 * gives the earlier default back. An extension is turned into its MIME types, and each type into a
 * line of the "[Default Applications]" section of mimeapps.list, which is read whole, edited in
 * memory and written back. Associate saves the earlier defaults in the key store, then writes the
 * desktop file, and changes the list last; RestoreAssociation puts the saved values back into the
 * list before it deletes them. The key store values are the only state that links the two calls.
 * Failed writes end in ERegistryException.
 */
#include "OrsenShellObject.h"

#include "platform/CheckedSaveFile.h"
#include "platform/DesktopEntry.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

namespace {

// Both the file name under "applications" and the value written to mimeapps.list; the desktop
// finds the program only while the two agree.
const QString kShellDesktopId = QStringLiteral("orsen.desktop");
const QString kShellBackupValue = QStringLiteral("Orsen_old");
// Ends in a backslash because the lower-case extension is appended as the key's last part, as in
// "FileTypes\.mp3".
const QString kShellFileTypesKey = QStringLiteral("\\Software\\Calverin Design\\Orsen\\FileTypes\\");
// The same name stands as literal text in shellBplMimeInfo, so a change here must be made there
// too.
const QString kShellBplMimeType = QStringLiteral("audio/x-orsen-bpl");
const QByteArray kShellDefaultSection = QByteArrayLiteral("[Default Applications]");

// The MIME types that stand for an extension, the main one first.
QStringList shellMimeTypes(const QString &extension)
{
    // Case is dropped, so ".MP3" and ".mp3" give the same types. The order within a list matters:
    // shellBackupName names the first type's backup differently, so reordering would tie stored
    // backups to the wrong type.
    const QString ext = extension.toLower();
    if (ext == QLatin1String(".mp3"))
        return {QStringLiteral("audio/mpeg")};
    if (ext == QLatin1String(".ogg"))
        return {QStringLiteral("audio/ogg"), QStringLiteral("audio/x-vorbis+ogg")};
    if (ext == QLatin1String(".wma"))
        return {QStringLiteral("audio/x-ms-wma")};
    if (ext == QLatin1String(".m3u"))
        return {QStringLiteral("audio/x-mpegurl")};
    if (ext == QLatin1String(".pls"))
        return {QStringLiteral("audio/x-scpls")};
    if (ext == QLatin1String(".bpl"))
        return {kShellBplMimeType};
    // An empty list marks an unsupported extension: shellCheckedTypes turns it into an exception,
    // IsAssociated into false.
    return {};
}

// The desktop file declares all supported types whichever extension is being associated, so each
// Associate call writes the same list of seven types.
QStringList shellAllMimeTypes()
{
    QStringList all;
    for (const char *ext : {".mp3", ".ogg", ".wma", ".m3u", ".pls", ".bpl"})
        all += shellMimeTypes(QLatin1String(ext));
    return all;
}

// The backup of the extension's main type keeps the one name the key store has
// always used; a further type of the same extension gets its own value beside it.
QString shellBackupName(const QStringList &types, int index)
{
    // For ".ogg", index 0 gives "Orsen_old" and index 1 gives "Orsen_old:audio/x-vorbis+ogg".
    // Associate and RestoreAssociation must both take the name from here, or a backup would not be
    // found again.
    return index == 0 ? kShellBackupValue : kShellBackupValue + QLatin1Char(':') + types.at(index);
}

QString shellMimeAppsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/mimeapps.list");
}

QString shellDataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// The reason goes to the log only, while the exception names just the path. Since this never
// returns, callers need no return of their own after it.
[[noreturn]] void shellCannotWrite(const QString &path, const QString &reason)
{
    Log(QStringLiteral("File types: cannot write %1: %2").arg(path, reason), LogLevel::Warning);
    throw ERegistryException(
        QStringLiteral("Cannot create %1, the user account may not have the required rights to write it.")
            .arg(path));
}

void shellWriteFile(const QString &path, const QByteArray &bytes)
{
    // The parent folders may not exist yet in a fresh user profile; mkpath also succeeds when they
    // are already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        shellCannotWrite(path, QStringLiteral("no folder"));
    CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        shellCannotWrite(path, file.errorString());
    // A short write and a failed commit both count as failure, so returning normally means that
    // the whole content was accepted.
    if (file.write(bytes) != bytes.size() || !file.commit())
        shellCannotWrite(path, file.errorString());
}

QByteArray shellDesktopEntry()
{
    // Both texts are filled in by one arg call, so a "%1" or "%2" inside the program's path is not
    // taken for a placeholder.
    const QString program = DesktopEntry::ExecQuote(QCoreApplication::applicationFilePath());
    // "--" keeps a file whose name begins with '-' a file.
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Orsen\n"
                                  "Exec=%1 -- %F\n"
                                  "MimeType=%2;\n"
                                  "Actions=Play;Enqueue;\n"
                                  "\n"
                                  "[Desktop Action Play]\n"
                                  "Name=Play\n"
                                  "Exec=%1 --play -- %F\n"
                                  "\n"
                                  "[Desktop Action Enqueue]\n"
                                  "Name=Enqueue\n"
                                  "Exec=%1 --enqueue -- %F\n")
                       .arg(program, shellAllMimeTypes().join(QLatin1Char(';')));
    return text.toUtf8();
}

QByteArray shellBplMimeInfo()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"audio/x-orsen-bpl\">\n"
                             "    <comment>Orsen playlist</comment>\n"
                             "    <glob pattern=\"*.bpl\"/>\n"
                             "  </mime-type>\n"
                             "</mime-info>\n");
}

// The desktop reads its MIME types from a cache that only this tool rebuilds.
void shellRefreshMimeDatabase(const QString &mimeFolder)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    // A missing tool is only logged, and the association goes on; a tool that runs and fails
    // throws instead, which stops Associate before mimeapps.list is touched.
    if (tool.isEmpty()) {
        Log(QStringLiteral(
                "File types: no update-mime-database; .bpl is known once the MIME cache is rebuilt"),
            LogLevel::Warning);
        return;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, {mimeFolder});
    // Waits at most 60000 ms, one minute, and blocks the calling thread meanwhile. A tool that
    // does not start, runs out of time, crashes or exits with a code other than 0 is a failure.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        // The tool's own message explains more than Qt's, so errorString is used only when nothing
        // was printed. The merged channels bring its error output in here.
        const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
        shellCannotWrite(mimeFolder, output.isEmpty() ? process.errorString() : output);
    }
}

// mimeapps.list as lines that keep their own bytes and line ends, so that a change
// of one entry leaves every other line as it was.
class TShellMimeApps {
public:
    // Splits after each '\n' and keeps it with its line: "a\r\nb" becomes "a\r\n" and "b". Joining
    // the lines therefore gives back the same bytes, and empty input gives no lines.
    explicit TShellMimeApps(const QByteArray &bytes)
    {
        qsizetype start = 0;
        while (start < bytes.size()) {
            qsizetype end = bytes.indexOf('\n', start);
            end = end < 0 ? bytes.size() : end + 1;
            m_lines.push_back(bytes.mid(start, end - start));
            start = end;
        }
    }

    QByteArray Bytes() const { return m_lines.join(); }

    // The entry's text after '='; none when the section has no such key (a key
    // given twice counts as its last, as the desktop reads it).
    std::optional<QString> Value(const QString &mimeType) const
    {
        std::optional<QString> found;
        forEachEntry(mimeType, [&](qsizetype index) {
            const QByteArray line = body(m_lines.at(index));
            found = QString::fromUtf8(line.mid(line.indexOf('=') + 1).trimmed());
        });
        return found;
    }

    // Rewrites each entry of the type, duplicates included, so Value finds the new text whichever
    // of them counts. Without an entry, one is added to the first default section, and without a
    // section, both are appended at the end.
    void SetValue(const QString &mimeType, const QString &value)
    {
        const QByteArray entry = mimeType.toUtf8() + '=' + value.toUtf8();
        bool replaced = false;
        forEachEntry(mimeType, [&](qsizetype index) {
            QByteArray &line = m_lines[index];
            // The part of the old line beyond its body is its line end, so "\r\n" stays "\r\n" and
            // a last line without one stays without.
            line = entry + line.mid(body(line).size());
            replaced = true;
        });
        if (replaced)
            return;
        qsizetype header = -1;
        for (qsizetype i = 0; i < m_lines.size() && header < 0; ++i)
            if (body(m_lines.at(i)).trimmed() == kShellDefaultSection)
                header = i;
        if (header < 0) {
            // Without this, a file whose last line has no line end would get the section header
            // glued onto that line.
            endLastLine();
            m_lines.push_back(kShellDefaultSection + '\n');
            m_lines.push_back(entry + '\n');
            return;
        }
        // After the section's last entry, before the blank lines that part it from the next.
        qsizetype insertAt = header + 1;
        for (qsizetype i = header + 1; i < m_lines.size() && !isHeader(m_lines.at(i)); ++i)
            if (!body(m_lines.at(i)).trimmed().isEmpty())
                insertAt = i + 1;
        // This must come before the insert: it may also give the header its line end, when the
        // header is the file's last line.
        if (insertAt == m_lines.size())
            endLastLine();
        // The new line takes the header's line end, so a file with "\r\n" lines stays consistent.
        m_lines.insert(insertAt, entry + lineEnd(m_lines.at(header)));
    }

private:
    // The line without its line end: at most one '\n' and then one '\r' are cut. SetValue and
    // lineEnd rely on the rest of the line being exactly the line end.
    static QByteArray body(const QByteArray &line)
    {
        qsizetype size = line.size();
        if (size > 0 && line.at(size - 1) == '\n')
            --size;
        if (size > 0 && line.at(size - 1) == '\r')
            --size;
        return line.left(size);
    }
    static QByteArray lineEnd(const QByteArray &line)
    {
        const QByteArray end = line.mid(body(line).size());
        return end.isEmpty() ? QByteArrayLiteral("\n") : end;
    }
    static bool isHeader(const QByteArray &line)
    {
        const QByteArray text = body(line).trimmed();
        return text.startsWith('[') && text.endsWith(']');
    }
    void endLastLine()
    {
        if (!m_lines.isEmpty() && !m_lines.last().endsWith('\n'))
            m_lines.last() += '\n';
    }
    // Calls visit with the index of each line in the default section whose key is mimeType.
    // Indexes rather than lines are passed so that SetValue can replace a line during the walk; a
    // visitor must not add or remove lines.
    template <typename F> void forEachEntry(const QString &mimeType, F &&visit) const
    {
        const QByteArray key = mimeType.toUtf8();
        bool inSection = false;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const QByteArray text = body(m_lines.at(i));
            if (isHeader(text)) {
                inSection = text.trimmed() == kShellDefaultSection;
                continue;
            }
            const qsizetype equals = text.indexOf('=');
            // A line without '=' or with nothing before it is no entry, and "#" starts a comment.
            // Blanks around the key are ignored, so "audio/mpeg = x" matches "audio/mpeg".
            if (inSection && equals > 0 && !text.trimmed().startsWith('#') &&
                text.left(equals).trimmed() == key)
                visit(i);
        }
    }

    QList<QByteArray> m_lines;
};

TShellMimeApps shellReadMimeApps()
{
    const QString path = shellMimeAppsFile();
    QFile file(path);
    // A missing file is an empty list, so the first association creates it.
    if (!file.exists())
        return TShellMimeApps(QByteArray());
    if (!file.open(QIODevice::ReadOnly)) {
        // Writing over a file that could not be read would lose the user's other entries.
        Log(QStringLiteral("File types: cannot read %1: %2").arg(path, file.errorString()),
            LogLevel::Warning);
        throw ERegistryException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    return TShellMimeApps(file.readAll());
}

bool shellIsOurs(const std::optional<QString> &value)
{
    // The value may be a list, and only its first program counts: "orsen.desktop;other.desktop;"
    // is ours, "other.desktop;orsen.desktop;" is not.
    return value && value->section(QLatin1Char(';'), 0, 0).trimmed() == kShellDesktopId;
}

QStringList shellCheckedTypes(const QString &extension)
{
    const QStringList types = shellMimeTypes(extension);
    if (types.isEmpty())
        throw ERegistryException(QStringLiteral("The file type %1 cannot be associated.").arg(extension));
    return types;
}

} // namespace

void TOrsenShellObject::Associate(const QString &extension)
{
    const QStringList types = shellCheckedTypes(extension);
    TShellMimeApps list = shellReadMimeApps();

    // 1. The previous default of each type, unless it is ours already; a type without
    // an entry has nothing to give back.
    {
        RegistryKey reg;
        for (int i = 0; i < types.size(); ++i) {
            const std::optional<QString> previous = list.Value(types.at(i));
            // Saving our own id would overwrite the real earlier default when Associate runs a
            // second time, and there would be nothing left to give back.
            if (!previous || shellIsOurs(previous))
                continue;
            if (!reg.openKey(kShellFileTypesKey + extension.toLower(), true))
                throw ERegistryException(
                    QStringLiteral("Cannot create key %1").arg(kShellFileTypesKey + extension));
            // The whole value is stored, further programs after ';' included, so the restored line
            // names the same programs in the same order.
            reg.writeString(shellBackupName(types, i), *previous);
        }
    }

    // 2. The class, its verbs and (for our own playlist type) the type itself.
    const QString dataHome = shellDataHome();
    // Written before the list, so that mimeapps.list does not name a desktop file that could not
    // be written.
    shellWriteFile(dataHome + QStringLiteral("/applications/") + kShellDesktopId, shellDesktopEntry());
    if (types.contains(kShellBplMimeType)) {
        shellWriteFile(dataHome + QStringLiteral("/mime/packages/orsen-bpl.xml"), shellBplMimeInfo());
        shellRefreshMimeDatabase(dataHome + QStringLiteral("/mime"));
    }

    // 3. The association.
    for (const QString &type : types)
        list.SetValue(type, kShellDesktopId);
    shellWriteFile(shellMimeAppsFile(), list.Bytes());
    Log(QStringLiteral("File types: %1 associated").arg(extension), LogLevel::Info);
}

// True only when every type of the extension points to the player: ".ogg" needs both of its types.
// An unsupported extension or a list that cannot be opened gives false rather than an exception.
bool TOrsenShellObject::IsAssociated(const QString &extension) const
{
    const QStringList types = shellMimeTypes(extension);
    if (types.isEmpty())
        return false;
    QFile file(shellMimeAppsFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const TShellMimeApps list(file.readAll());
    for (const QString &type : types)
        if (!shellIsOurs(list.Value(type)))
            return false;
    return true;
}

void TOrsenShellObject::RestoreAssociation(const QString &extension)
{
    const QStringList types = shellCheckedTypes(extension);
    RegistryKey reg;
    // No key means that no earlier default was saved, so the list is left alone.
    if (!reg.openKey(kShellFileTypesKey + extension.toLower(), false))
        return;
    TShellMimeApps list = shellReadMimeApps();
    QStringList restored;
    for (int i = 0; i < types.size(); ++i) {
        const QString name = shellBackupName(types, i);
        // Types are restored one by one, because Associate saves a backup only for those that had
        // another default.
        if (!reg.valueExists(name))
            continue;
        list.SetValue(types.at(i), reg.readString(name));
        restored << name;
    }
    if (restored.isEmpty())
        return;
    // The list first: a backup is only dropped once its entry stands again.
    shellWriteFile(shellMimeAppsFile(), list.Bytes());
    for (const QString &name : restored)
        if (!reg.deleteValue(name))
            Log(QStringLiteral("File types: cannot delete the backup %1 of %2").arg(name, extension),
                LogLevel::Warning);
    Log(QStringLiteral("File types: %1 given back").arg(extension), LogLevel::Info);
}
