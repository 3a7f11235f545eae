/*
 * Builds and removes per-user right-click entries for Dolphin, Nautilus and Thunar, all generated
 * from the kEntries table. Install and Uninstall visit the three in the same order and collect
 * failures in a TOutcome, so one failed file does not stop the others. Dolphin gets two desktop
 * files and Nautilus a script per wanted entry, each simply overwritten. Thunar keeps all actions
 * in one XML file shared with the user's own, so that file is parsed, our actions are recognised
 * by their id prefix, and the whole is written back.
 */
#include "ServiceMenus.h"

#include "platform/DesktopEntry.h"

#include "platform/CheckedSaveFile.h"
#include "platform/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// One row feeds all three file managers, so a command is added or changed here once.
struct TEntry {
    // Tested literally by nautilusWanted and nautilusScript ("add-folder", "add-files"), so
    // renaming one of those means changing them too.
    const char *Id;      // unique among ours
    const char *Name;    // the caption the user sees
    // Inserted without quoting, so its spaces separate words: "rate 5" reaches the host as the two
    // arguments rate and 5.
    const char *Command; // the host's command words before the names
    bool Folder;         // on folders, else on audio files
    bool Single;         // one name (%f), else all of them (%F)
};

// The same commands as the context menus, in their order.
const TEntry kEntries[] = {
    {"add-folder", "Add to Database...", "add-folder", true, true},
    {"add-folder-recursive", "Add to Database (recurse)...", "add-folder --recurse", true, true},
    {"add-files", "Add to Database...", "add-files", false, false},
    {"rate-5", "Rating: Awesome", "rate 5", false, false},
    {"rate-4", "Rating: Very Good", "rate 4", false, false},
    {"rate-3", "Rating: Good", "rate 3", false, false},
    {"rate-2", "Rating: Poor", "rate 2", false, false},
    {"rate-1", "Rating: Bad", "rate 1", false, false},
    {"rate-0", "Rating: No Rating", "rate 0", false, false},
};

// Uninstall finds the Dolphin files by these names alone; after a rename, files written under the
// former name would stay behind.
const char *const kDolphinFolders = "zvshellext-folders.desktop";
const char *const kDolphinFiles = "zvshellext-files.desktop";
// Marks an action as ours inside the shared uca.xml. With another prefix, actions already written
// would count as foreign, stay in the file and appear twice after the next install.
const char *const kThunarPrefix = "zvshellext-";
const char *const kAudioMimeTypes = "audio/mpeg;audio/mp2;audio/x-mp2;audio/ogg;audio/x-vorbis+ogg;"
                                    "audio/x-ms-wma;audio/x-musepack;";
// Holds the all-lower and all-upper spellings of each extension; a mixed one such as *.Mp3 is not
// listed.
const char *const kAudioPatterns = "*.mp3;*.mp2;*.ogg;*.wma;*.mpc;*.mp+;*.MP3;*.MP2;*.OGG;*.WMA;*.MPC;*.MP+";

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString configHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// Stops at the first step that fails, adds one message for the user and returns false; the caller
// decides whether to go on.
bool writeFile(const QString &path, const QByteArray &bytes, bool executable, QStringList &messages)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        messages << QStringLiteral("Could not create the folder \"%1\".").arg(QFileInfo(path).absolutePath());
        return false;
    }
    CheckedSaveFile file(path);
    // A short write counts as a failure too, and commit is reached only when the full byte count
    // was accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        messages << QStringLiteral("Could not write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // Adds the execute bits to the permissions the file has now, keeping its read and write bits.
    // This needs the file in place under its final path, so it follows commit; if it fails, the
    // written file stays.
    if (executable && !QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner |
                                                       QFile::ExeGroup | QFile::ExeOther)) {
        messages << QStringLiteral("Could not make \"%1\" executable.").arg(path);
        return false;
    }
    return true;
}

// A file that is already gone counts as removed, so Uninstall can be repeated.
bool removeFile(const QString &path, QStringList &messages)
{
    // exists() follows links and is false for a dangling one; the isSymLink test lets such a link
    // be removed as well.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    if (QFile::remove(path))
        return true;
    messages << QStringLiteral("Could not remove \"%1\".").arg(path);
    return false;
}

// Gathers the action ids and the action groups in one pass, because the head has to list all ids
// under Actions= before the groups follow.
QByteArray dolphinEntry(const QString &host, bool folders)
{
    QStringList actions;
    QString body;
    for (const TEntry &e : kEntries) {
        if (e.Folder != folders)
            continue;
        // Hyphens become underscores: "add-folder-recursive" gives zv_add_folder_recursive. The
        // same id must stand in Actions= and in the group heading, or the action is not tied to
        // its group.
        const QString id =
            QStringLiteral("zv_") + QString::fromLatin1(e.Id).replace(QLatin1Char('-'), QLatin1Char('_'));
        actions << id;
        // The "--" separates the command words from the names, so that a name starting with a dash
        // need not be taken for an option. One arg() call fills all places in a single pass, so a
        // "%1" inside the host path is not replaced in turn.
        body += QStringLiteral("\n[Desktop Action %1]\nName=%2\nIcon=audio-x-generic\nExec=%3 %4 -- %5\n")
                    .arg(id, QLatin1String(e.Name), DesktopEntry::ExecQuote(host), QLatin1String(e.Command),
                         e.Single ? QStringLiteral("%f") : QStringLiteral("%F"));
    }
    QString head =
        QStringLiteral("[Desktop Entry]\nType=Service\nMimeType=%1\nActions=%2;\nX-KDE-Submenu=Zelvar 2\n")
            .arg(folders ? QStringLiteral("inode/directory;") : QLatin1String(kAudioMimeTypes),
                 actions.join(QLatin1Char(';')));
    if (!folders)
        head += QStringLiteral("X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n");
    else
        head += QStringLiteral("X-KDE-ServiceTypes=KonqPopupMenu/Plugin\nX-KDE-Priority=TopLevel\n");
    return (head + body).toUtf8();
}

// Nautilus lists a script under its file name, so the caption is the file name here. It must not
// contain a slash, and two wanted entries with the same caption would overwrite each other.
QString nautilusName(const TEntry &e)
{
    return QString::fromLatin1(e.Name);
}

// Nautilus passes the selected names as the script's arguments. exec replaces the shell with the
// host program, so nothing after a reached exec line runs.
QByteArray nautilusScript(const QString &host, const TEntry &e)
{
    const QString program = ServiceMenus::ShellQuote(host);
    QString script =
        QStringLiteral("#!/bin/sh\n# Zelvar 2 file-manager entry: the selected names go on as arguments.\n");
    // Only a selection of exactly one folder goes to add-folder; two folders, or a folder together
    // with files, fall through to add-files.
    if (QLatin1String(e.Id) == QLatin1String("add-files")) {
        // The one "Add to Database..." entry serves a folder as well as files.
        script +=
            QStringLiteral("if [ \"$#\" -eq 1 ] && [ -d \"$1\" ]; then\n  exec %1 add-folder -- \"$1\"\nfi\n")
                .arg(program);
        script += QStringLiteral("exec %1 add-files -- \"$@\"\n").arg(program);
    } else {
        // "$1" passes just the first selected name, while the quoted "$@" passes every name as its
        // own argument, spaces included.
        script += QStringLiteral("exec %1 %2 -- %3\n")
                      .arg(program, QLatin1String(e.Command),
                           e.Single ? QStringLiteral("\"$1\"") : QStringLiteral("\"$@\""));
    }
    return script.toUtf8();
}

// Nautilus shows one list: the folder entry "Add to Database..." is the script that
// also takes files, so only the recursive folder entry has a script of its own.
bool nautilusWanted(const TEntry &e)
{
    return QLatin1String(e.Id) != QLatin1String("add-folder");
}

QString thunarCaption(const TEntry &e)
{
    return QString::fromLatin1(e.Name);
}

// A missing file gives a new document with an empty root, so a first install takes the same path
// as a later one. A file that does not parse, or has another root element, sets malformed; the
// caller must then not write, or the user's own actions would be lost.
Xml::Document loadUca(const QString &path, QStringList &messages, bool &malformed)
{
    malformed = false;
    if (!QFileInfo::exists(path))
        return Xml::Document::create(QStringLiteral("actions"));
    Xml::Error error;
    Xml::Document doc = Xml::Document::fromFile(path, &error);
    if (doc.isNull() || doc.documentElement().isNull() ||
        doc.documentElement().name() != QLatin1String("actions")) {
        malformed = true;
        messages << QStringLiteral(
                        "The Thunar actions file \"%1\" could not be read, so it was left unchanged%2.")
                        .arg(path, error.isSet() ? QStringLiteral(" (") + error.toString() + QLatin1Char(')')
                                                 : QString());
    }
    return doc;
}

// The node is a handle: removing through this copy changes the caller's document. An action
// without a unique-id counts as foreign and stays.
void removeOurThunarActions(Xml::Node root)
{
    for (Xml::Node action : root.children(QStringLiteral("action"))) {
        const Xml::Node id = action.firstChild(QStringLiteral("unique-id"));
        if (id && id.text().trimmed().startsWith(QLatin1String(kThunarPrefix)))
            action.remove();
    }
}

} // namespace

namespace ServiceMenus {

// For /opt/z/lib/x.so this tries /opt/z/bin/zvshellext and, when that is not an executable file,
// answers /opt/z/lib/zvshellext without checking that it exists.
QString HostProgram(const QString &libraryPath)
{
    const QDir libDir = QFileInfo(libraryPath).absoluteDir();
    const QString beside = QDir::cleanPath(libDir.filePath(QStringLiteral("../bin/zvshellext")));
    if (QFileInfo(beside).isExecutable())
        return beside;
    return libDir.filePath(QStringLiteral("zvshellext"));
}

QString DolphinFolder()
{
    return dataHome() + QStringLiteral("/kio/servicemenus");
}

QString NautilusFolder()
{
    return dataHome() + QStringLiteral("/nautilus/scripts/Zelvar 2");
}

QString ThunarFile()
{
    return configHome() + QStringLiteral("/Thunar/uca.xml");
}

// Within single quotes only the quote itself is special, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. An empty argument becomes '' and so
// remains an argument.
QString ShellQuote(const QString &argument)
{
    QString quoted = argument;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

TOutcome Install(const QString &hostProgram)
{
    TOutcome outcome;
    // Ok can only go from true to false, so a later success does not hide an earlier failure.
    auto note = [&outcome](bool ok) { outcome.Ok = outcome.Ok && ok; };

    // KDE wants the execute bit on desktop files kept in a user's own folder before it runs their
    // commands.
    note(writeFile(DolphinFolder() + QLatin1Char('/') + QLatin1String(kDolphinFolders),
                   dolphinEntry(hostProgram, true), true, outcome.Messages));
    note(writeFile(DolphinFolder() + QLatin1Char('/') + QLatin1String(kDolphinFiles),
                   dolphinEntry(hostProgram, false), true, outcome.Messages));

    for (const TEntry &e : kEntries)
        if (nautilusWanted(e))
            note(writeFile(NautilusFolder() + QLatin1Char('/') + nautilusName(e),
                           nautilusScript(hostProgram, e), true, outcome.Messages));

    bool malformed = false;
    Xml::Document uca = loadUca(ThunarFile(), outcome.Messages, malformed);
    // The Dolphin and Nautilus entries are already in place at this point; only the Thunar part is
    // given up.
    if (malformed) {
        note(false);
        return outcome;
    }
    Xml::Node root = uca.documentElement();
    // Our old actions go first, so a second install leaves nine of them and not eighteen. The new
    // ones are appended behind the user's own.
    removeOurThunarActions(root);
    for (const TEntry &e : kEntries) {
        Xml::Node action = root.appendChild(QStringLiteral("action"));
        action.appendChild(QStringLiteral("icon")).setText(QStringLiteral("audio-x-generic"));
        action.appendChild(QStringLiteral("name")).setText(thunarCaption(e));
        action.appendChild(QStringLiteral("submenu")).setText(QStringLiteral("Zelvar 2"));
        action.appendChild(QStringLiteral("unique-id"))
            .setText(QLatin1String(kThunarPrefix) + QLatin1String(e.Id));
        // Thunar reads this command by shell quoting rules, hence ShellQuote here and not the
        // desktop file quoting used for Dolphin.
        action.appendChild(QStringLiteral("command"))
            .setText(QStringLiteral("%1 %2 -- %3")
                         .arg(ShellQuote(hostProgram), QLatin1String(e.Command),
                              e.Single ? QStringLiteral("%f") : QStringLiteral("%F")));
        action.appendChild(QStringLiteral("description")).setText(QStringLiteral("Zelvar 2"));
        action.appendChild(QStringLiteral("range"));
        // Thunar takes the empty elements as flags for the kinds of item the action is offered on;
        // patterns then narrows these by file name.
        if (e.Folder) {
            action.appendChild(QStringLiteral("patterns")).setText(QStringLiteral("*"));
            action.appendChild(QStringLiteral("directories"));
        } else {
            action.appendChild(QStringLiteral("patterns")).setText(QLatin1String(kAudioPatterns));
            action.appendChild(QStringLiteral("audio-files"));
            action.appendChild(QStringLiteral("other-files"));
        }
    }
    note(writeFile(ThunarFile(), uca.toBytes(true), false, outcome.Messages));
    return outcome;
}

TOutcome Uninstall()
{
    TOutcome outcome;
    auto note = [&outcome](bool ok) { outcome.Ok = outcome.Ok && ok; };
    note(removeFile(DolphinFolder() + QLatin1Char('/') + QLatin1String(kDolphinFolders), outcome.Messages));
    note(removeFile(DolphinFolder() + QLatin1Char('/') + QLatin1String(kDolphinFiles), outcome.Messages));
    // Must apply the same filter and names as Install, or scripts would be left behind or looked
    // for in vain.
    for (const TEntry &e : kEntries)
        if (nautilusWanted(e))
            note(removeFile(NautilusFolder() + QLatin1Char('/') + nautilusName(e), outcome.Messages));
    // The folder goes only when nothing of anyone else's is left in it.
    QDir().rmdir(NautilusFolder());

    if (!QFileInfo::exists(ThunarFile()))
        return outcome;
    bool malformed = false;
    Xml::Document uca = loadUca(ThunarFile(), outcome.Messages, malformed);
    if (malformed) {
        note(false);
        return outcome;
    }
    Xml::Node root = uca.documentElement();
    bool ours = false;
    for (Xml::Node action : root.children(QStringLiteral("action"))) {
        const Xml::Node id = action.firstChild(QStringLiteral("unique-id"));
        ours = ours || (id && id.text().trimmed().startsWith(QLatin1String(kThunarPrefix)));
    }
    // With no action of ours in it, the file is not written again, so its layout stays as the user
    // or Thunar left it.
    if (!ours)
        return outcome;
    removeOurThunarActions(root);
    note(writeFile(ThunarFile(), uca.toBytes(true), false, outcome.Messages));
    return outcome;
}

} // namespace ServiceMenus
