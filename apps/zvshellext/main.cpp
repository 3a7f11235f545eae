// zvshellext: the host the file managers' entries call. It loads the extension
// library and drives its handlers as a shell would: hands over the selection,
// asks for the context menu and invokes the chosen command.

#include "platform/ShellMenuHost.h"
#include "tagmodel/AudioContent.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The exit status lets a calling script tell a wrong command line (2) from a selection the
// extension has no command for (3) and from a failure (1).
enum ExitCode { Done = 0, Failed = 1, Usage = 2, NothingToDo = 3 };

// This class serves add-folder, the next one add-files and rate. The library has to answer to
// these ids, or runMenuCommand ends at its first check.
const QUuid kFoldersCLSID{"{991A7984-AEDE-485E-BB56-7E5DD40F3A11}"};
const QUuid kFilesCLSID{"{00EF5803-323C-43C3-AAD5-FBCFFD5E65E1}"};

void say(const QString &text)
{
    // The text is passed as an argument to %s, so a percent sign in a file name is not read as a
    // format.
    std::fprintf(stderr, "zvshellext: %s\n", qPrintable(text));
}

int usage()
{
    std::fprintf(stderr, "Usage: zvshellext add-folder [--recurse] DIR\n"
                         "       zvshellext add-files FILE...\n"
                         "       zvshellext rate N FILE...      (N from 0, no rating, to 5)\n"
                         "       zvshellext --register | --unregister\n");
    // Returned so that callers can print the help and end with the right code in one statement.
    return Usage;
}

QString libraryPath()
{
    // The lib folder beside the program's own folder wins over the program's folder: a program in
    // /opt/x/bin tries /opt/x/lib/libzvshellext.so first.
    const QDir exeDir(QCoreApplication::applicationDirPath());
    for (const QString &candidate : {exeDir.filePath(QStringLiteral("../lib/libzvshellext.so")),
                                     exeDir.filePath(QStringLiteral("libzvshellext.so"))})
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    // With neither file present, the bare name leaves the search to QLibrary, which adds the
    // platform's prefix and suffix and asks the system's loader.
    return QStringLiteral("zvshellext");
}

// Lets unique_ptr hold a reference-counted interface: the end of the scope gives back one
// reference with Release instead of deleting the object.
template <typename T> struct TReleaser {
    void operator()(T *p) const
    {
        if (p)
            p->Release();
    }
};
template <typename T> using TShellPtr = std::unique_ptr<T, TReleaser<T>>;

// The item with this caption path, or null.
const TShellMenuItem *findItem(const TShellMenu &menu, const QStringList &path)
{
    // Each level uses up one caption: for "Zelvar 2", "Rating", "Good" the top menu is searched
    // for the first, its submenu for the second, and that one's submenu for the third. The path
    // must not be empty, since its first entry is read unconditionally.
    for (int i = 0; i < menu.count(); ++i) {
        const TShellMenuItem &item = menu.item(i);
        if (item.Text != path.first())
            continue;
        if (path.size() == 1)
            return &item;
        // The first item with the caption decides. If captions remain and it has no submenu, the
        // answer is null, and later items with the same caption are not tried.
        return item.SubMenu ? findItem(*item.SubMenu, path.mid(1)) : nullptr;
    }
    return nullptr;
}

// The entry points may be called only after load() has returned true. Destroying a QLibrary does
// not unload it, so the code stays mapped until the process ends.
struct TLibrary {
    QLibrary Library;
    TDllGetClassObjectProc GetClassObject = nullptr;
    TDllRegisterServerProc Register = nullptr;
    TDllUnregisterServerProc Unregister = nullptr;

    bool load()
    {
        Library.setFileName(libraryPath());
        if (!Library.load()) {
            say(QStringLiteral("Could not load the extension library: %1").arg(Library.errorString()));
            return false;
        }
        GetClassObject = reinterpret_cast<TDllGetClassObjectProc>(Library.resolve("DllGetClassObject"));
        Register = reinterpret_cast<TDllRegisterServerProc>(Library.resolve("DllRegisterServer"));
        Unregister = reinterpret_cast<TDllUnregisterServerProc>(Library.resolve("DllUnregisterServer"));
        // All three are required whichever command runs, so a library without the registration
        // entry points is refused for add-files too.
        if (!GetClassObject || !Register || !Unregister) {
            say(QStringLiteral("The extension library lacks its entry points."));
            return false;
        }
        return true;
    }
};

// Right-click, then the command at captionPath, as the shell does it.
// nothingText says why, when the extension offers nothing for the selection.
int runMenuCommand(TLibrary &lib, const QUuid &clsid, const QStringList &names,
                   const QStringList &captionPath, const std::function<QString()> &nothingText)
{
    // Each step needs the one before: class factory, handler object, selection, context menu
    // interface, filled menu, command. A success code that comes with a null object counts as a
    // failure.
    void *object = nullptr;
    if (ShellResult::Failed(lib.GetClassObject(&clsid, &ShellIID::ClassFactory, &object)) || !object) {
        say(QStringLiteral("The extension offers no handler for this command."));
        return Failed;
    }
    auto *factory = static_cast<IShellClassFactory *>(object);
    // Cleared so that the null check after the next call tests what that call stored and not the
    // factory's pointer.
    object = nullptr;
    if (ShellResult::Failed(factory->CreateInstance(nullptr, ShellIID::ShellExtInit, &object)) || !object) {
        say(QStringLiteral("The extension's handler could not be created."));
        return Failed;
    }
    // Takes over the reference that CreateInstance handed out, so the early returns below release
    // it as well.
    TShellPtr<IShellExtensionInit> init(static_cast<IShellExtensionInit *>(object));
    TShellDataObject data;
    data.FileDrop = names;
    if (ShellResult::Failed(init->Initialize(std::nullopt, &data, QString()))) {
        say(QStringLiteral("The extension did not take the selection."));
        return Failed;
    }
    object = nullptr;
    if (ShellResult::Failed(init->QueryInterface(ShellIID::ContextMenu3, &object)) || !object) {
        say(QStringLiteral("The extension's handler has no context menu."));
        return Failed;
    }
    TShellPtr<IShellContextMenu3> menuHandler(static_cast<IShellContextMenu3 *>(object));
    TShellMenu menu;
    const std::uint32_t first = 1;
    const HRESULT query = menuHandler->QueryContextMenu(&menu, 0, first, 0x7FFF, ShellMenu::FlagNormal);
    // Tested ahead of the general failure check, so that this answer ends in an explanation and
    // NothingToDo instead of Failed.
    if (query == ShellResult::NotImplemented) {
        say(nothingText());
        return NothingToDo;
    }
    if (ShellResult::Failed(query)) {
        say(QStringLiteral("The extension's menu could not be built."));
        return Failed;
    }
    const TShellMenuItem *item = findItem(menu, captionPath);
    // A menu may be built and still lack this command; that too counts as nothing to do, not as an
    // error.
    if (!item) {
        say(nothingText());
        return NothingToDo;
    }
    TShellInvokeInfo info;
    // Menu ids start at first, command numbers at zero: the item with id 3 is invoked as command
    // 2.
    info.Command = item->Id - first;
    return ShellResult::Succeeded(menuHandler->InvokeCommand(info)) ? Done : Failed;
}

// Why the extension offers no command for the first of the selected files: what the
// file is, and which files the command takes.
QString notSupportedText(const QString &name, const QString &takes)
{
    // The checks go from the cheapest to the one that opens the file, so only an existing path
    // that is no folder gets probed. A link whose target is gone counts as not existing.
    const QFileInfo info(name);
    if (!info.exists())
        return QStringLiteral("%1 is not a supported audio file: it does not exist.").arg(name);
    if (info.isDir())
        return QStringLiteral("%1 is not a supported audio file: it is a folder.").arg(name);
    const TAudioContent content = ProbeAudioContent(name);
    const QString holds = content.Unreadable ? QStringLiteral("it cannot be read")
                                             : QStringLiteral("it holds %1").arg(content.Name);
    // The three-string arg() fills all places in one pass, so a "%2" inside a file name stays as
    // it is.
    return QStringLiteral("%1 is not a supported audio file: %2, and the extension %3.")
        .arg(name, holds, takes);
}

QStringList namesAfter(const QStringList &args, int from)
{
    QStringList names = args.mid(from);
    // One leading "--" is dropped, so that "add-folder -- --recurse" names a folder called
    // "--recurse". A second "--" would be kept as a name.
    if (!names.isEmpty() && names.first() == QLatin1String("--"))
        names.removeFirst();
    return names;
}

bool hasDisplay()
{
    // Only tells whether the variables are set, not whether a display answers. A Qt platform
    // chosen by hand, such as offscreen, counts as well.
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

int run(const QStringList &args)
{
    if (args.isEmpty())
        return usage();
    const QString command = args.first();
    // Loaded by each command only after its arguments have been checked, so a wrong command line
    // gets the usage text without the library being touched.
    TLibrary lib;

    if (command == QLatin1String("--register") || command == QLatin1String("--unregister")) {
        if (args.size() != 1)
            return usage();
        if (!lib.load())
            return Failed;
        const HRESULT hr = command == QLatin1String("--register") ? lib.Register() : lib.Unregister();
        // Any result but Ok gives exit code 1; the message is kept for real failure codes.
        if (hr != ShellResult::Ok) {
            if (ShellResult::Failed(hr))
                say(QStringLiteral("Registration failed."));
            return Failed;
        }
        return Done;
    }

    if (command == QLatin1String("add-folder")) {
        int at = 1;
        bool recurse = false;
        // value() gives an empty string when the argument is absent, so a lone "add-folder" passes
        // here and is caught by the count of names below.
        if (args.value(at) == QLatin1String("--recurse")) {
            recurse = true;
            ++at;
        }
        const QStringList names = namesAfter(args, at);
        if (names.size() != 1)
            return usage();
        if (!lib.load())
            return Failed;
        // The captions must equal the menu's texts to the letter, dots included, because findItem
        // compares whole strings.
        return runMenuCommand(
            lib, kFoldersCLSID, names,
            {QStringLiteral("Zelvar 2"),
             recurse ? QStringLiteral("Add to Database (recurse)...") : QStringLiteral("Add to Database...")},
            [&] { return QStringLiteral("\"%1\" is not a folder.").arg(names.first()); });
    }

    if (command == QLatin1String("add-files")) {
        const QStringList names = namesAfter(args, 1);
        if (names.isEmpty())
            return usage();
        if (!lib.load())
            return Failed;
        return runMenuCommand(
            lib, kFilesCLSID, names, {QStringLiteral("Zelvar 2"), QStringLiteral("Add to Database...")}, [&] {
                return notSupportedText(
                    names.first(),
                    QStringLiteral("adds only files named .mp3, .mp2, .mpc, .mp+, .ogg or .wma"));
            });
    }

    if (command == QLatin1String("rate")) {
        bool ok = false;
        // A missing or non-numeric rating leaves ok false and ends in the usage text.
        const int rating = args.value(1).toInt(&ok);
        const QStringList names = namesAfter(args, 2);
        if (!ok || rating < 0 || rating > 5 || names.isEmpty())
            return usage();
        // The rating is the index, which the range check above keeps within the six captions:
        // "rate 4 a.mp3" picks "Very Good".
        static const char *const captions[] = {"No Rating", "Bad", "Poor", "Good", "Very Good", "Awesome"};
        if (!lib.load())
            return Failed;
        return runMenuCommand(
            lib, kFilesCLSID, names,
            {QStringLiteral("Zelvar 2"), QStringLiteral("Rating"), QLatin1String(captions[rating])}, [&] {
                return notSupportedText(names.first(),
                                        QStringLiteral("rates MPEG audio, Musepack and Ogg Vorbis "
                                                       "files named .mp3, .mp2, .mpc, .mp+ or .ogg"));
            });
    }
    return usage();
}

} // namespace

int main(int argc, char **argv)
{
    // Messages appear in boxes where a screen exists, on standard error always.
    std::unique_ptr<QCoreApplication> app;
    if (hasDisplay())
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Calverin Design"));
    QCoreApplication::setApplicationName(QStringLiteral("zvshellext"));
    // The program's name is dropped, so the first argument run() sees is the command.
    return run(QCoreApplication::arguments().mid(1));
}
