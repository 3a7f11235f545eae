/*
 * Builds two context-menu handlers, one for folders and one for audio files, and runs the commands
 * behind their items. The constructor ties actions, popups and handlers together; when a selection
 * arrives, the init methods attach the fitting popup or none. An add command first makes sure that
 * a library is known, then collects the files and opens the wizard on them. A rating click writes
 * its level to the supported files of the selection. A failed wizard run or rating ends as
 * ESxCommandFailed, thrown to the caller once the reason has been shown.
 */
#include "ZvSxModuleUnit.h"

#include "ZvShellExtAddToDBWizardDialog.h"
#include "ZvShellExtGlobalUnit.h"

#include "database/core/DatabaseError.h"
#include "database/core/RecursiveScan.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/MessageService.h"
#include "tagmodel/MP3Object.h"
#include "foundation/core/RatingTag.h"
#include "tagmodel/TagModelServices.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QScopeGuard>

// The constructor passes these ids to the handlers' SetCLSID. They have to stay the same from
// build to build, because an existing registration finds its handler by them.
const QUuid TZvSxModule::FoldersCLSID{"{991A7984-AEDE-485E-BB56-7E5DD40F3A11}"};
const QUuid TZvSxModule::FilesCLSID{"{00EF5803-323C-43C3-AAD5-FBCFFD5E65E1}"};

namespace {

TSxMenuItem *actionItem(TSxAction *action)
{
    auto *item = new TSxMenuItem;
    item->SetAction(action);
    return item;
}

// The hourglass while the command runs, where a screen exists.
class TWaitCursor {
public:
    TWaitCursor()
    {
        // The cast gives null both without an application object and with a plain
        // QCoreApplication, and then the cursor is left alone. The answer is kept, so that the
        // destructor restores exactly what was set here.
        m_on = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
        if (m_on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TWaitCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_on = false;
};

} // namespace

TSxModuleClass TZvSxModule::ModuleClass()
{
    // Each call of the lambda makes a new module without an owner; startLibrary hands this class
    // to SxComServer, which needs it to build the factories.
    return {QStringLiteral("TZvSxModule"), [] { return new TZvSxModule; }};
}

// The order follows the references: the actions come first, then the popups that show them, then
// the file classes, and last the handlers that point to popups and classes. ModuleCreated is
// called when all of it is wired.
TZvSxModule::TZvSxModule(QObject *owner) : TSxModule(owner)
{
    setObjectName(QStringLiteral("ZvSxModule"));
    ThreadFree = false;
    const QList<QImage> images = TZvShellExtGlobal::MenuImages();

    auto makeAction = [this](const char *name, const char *category, const char *caption) {
        auto *action = new TSxAction(this);
        action->setObjectName(QLatin1String(name));
        action->Category = QLatin1String(category);
        action->Caption = QLatin1String(caption);
        // An index into the list from MenuImages, where 2 is the plus on the green square. Both
        // popups carry that list as Images; their top items use 0 and the rating item uses 1.
        action->ImageIndex = 2;
        return action;
    };
    actAddToDatabase = makeAction("actAddToDatabase", "Files", "Add to Database...");
    actAddToDatabaseRecursive =
        makeAction("actAddToDatabaseRecursive", "Folder", "Add to Database (recurse)...");
    actAddToDatabaseDirectory = makeAction("actAddToDatabaseDirectory", "Folder", "Add to Database...");
    actAddToDatabase->OnExecute = [this](TSxAction *) { actAddToDatabaseExecute(); };
    actAddToDatabaseRecursive->OnExecute = [this](TSxAction *) { actAddToDatabaseRecursiveExecute(); };
    actAddToDatabaseDirectory->OnExecute = [this](TSxAction *) { actAddToDatabaseDirectoryExecute(); };

    SxPopupMenuFolders = new TSxPopupMenu(this);
    SxPopupMenuFolders->setObjectName(QStringLiteral("SxPopupMenuFolders"));
    SxPopupMenuFolders->Images = images;
    {
        auto *top = SxPopupMenuFolders->Items()->Add(new TSxMenuItem);
        top->Caption = QStringLiteral("Zelvar 2");
        top->ImageIndex = 0;
        top->Add(actionItem(actAddToDatabaseDirectory));
        top->Add(actionItem(actAddToDatabaseRecursive));
    }

    SxPopupMenuFiles = new TSxPopupMenu(this);
    SxPopupMenuFiles->setObjectName(QStringLiteral("SxPopupMenuFiles"));
    SxPopupMenuFiles->Images = images;
    {
        auto *top = SxPopupMenuFiles->Items()->Add(new TSxMenuItem);
        top->Caption = QStringLiteral("Zelvar 2");
        top->ImageIndex = 0;
        top->Add(actionItem(actAddToDatabase));
        auto *rating = top->Add(new TSxMenuItem);
        rating->Caption = QStringLiteral("Rating");
        rating->ImageIndex = 1;
        // The number becomes the item's Tag, and RatingHandler passes it on as the rating: "Good"
        // writes 3, "No Rating" writes 0. The "-" row has -1, which keeps it from getting a Tag or
        // a click handler.
        const std::pair<const char *, int> levels[] = {{"Awesome", 5},  {"Very Good", 4}, {"Good", 3},
                                                       {"Poor", 2},     {"Bad", 1},       {"-", -1},
                                                       {"No Rating", 0}};
        for (const auto &[caption, tag] : levels) {
            auto *item = rating->Add(new TSxMenuItem);
            item->Caption = QLatin1String(caption);
            if (tag >= 0) {
                item->Tag = tag;
                item->OnClick = [this](TSxMenuItem *sender) { RatingHandler(sender); };
            }
        }
    }

    FoldersSxFileClasses = new TSxFileClasses(this);
    FoldersSxFileClasses->setObjectName(QStringLiteral("FoldersSxFileClasses"));
    FoldersSxFileClasses->Add(QStringLiteral("Folder"), QString(), QString());
    FilesSxFileClasses = new TSxFileClasses(this);
    FilesSxFileClasses->setObjectName(QStringLiteral("FilesSxFileClasses"));
    FilesSxFileClasses->Add(QStringLiteral("Winamp.File"), QStringLiteral("mp3"),
                            QStringLiteral("Winamp media file"));
    FilesSxFileClasses->Add(QStringLiteral("QCD.file"), QStringLiteral("ogg"),
                            QStringLiteral("QCD Media File"));
    FilesSxFileClasses->Add(QStringLiteral("Winamp.File"), QStringLiteral("wma"),
                            QStringLiteral("Winamp media file"));

    FoldersSxContextMenu = new TSxContextMenu(this);
    FoldersSxContextMenu->setObjectName(QStringLiteral("FoldersSxContextMenu"));
    FoldersSxContextMenu->SetCLSID(FoldersCLSID.toString(QUuid::WithBraces));
    FoldersSxContextMenu->Description = QStringLiteral("Zelvar 2 Shell Extension (Folders)");
    FoldersSxContextMenu->ExtensionName = FoldersSxContextMenu->Description;
    FoldersSxContextMenu->FileClasses = FoldersSxFileClasses;
    FoldersSxContextMenu->SetContextMenu(SxPopupMenuFolders);
    FoldersSxContextMenu->OnShellExtInit = [this](QObject *s, const QString &f) {
        FoldersSxContextMenuShellExtInit(s, f);
    };
    FoldersSxContextMenu->OnGetMenuPosition = [this](TSxContextMenu *s, int count, int &position) {
        FoldersSxContextMenuGetMenuPosition(s, count, position);
    };

    FilesSxContextMenu = new TSxContextMenu(this);
    FilesSxContextMenu->setObjectName(QStringLiteral("FilesSxContextMenu"));
    FilesSxContextMenu->SetCLSID(FilesCLSID.toString(QUuid::WithBraces));
    FilesSxContextMenu->Description = QStringLiteral("Zelvar 2 Shell Extension (Files)");
    FilesSxContextMenu->ExtensionName = FilesSxContextMenu->Description;
    FilesSxContextMenu->FileClasses = FilesSxFileClasses;
    FilesSxContextMenu->SetContextMenu(SxPopupMenuFiles);
    FilesSxContextMenu->OnShellExtInit = [this](QObject *s, const QString &f) {
        FilesSxContextMenuShellExtInit(s, f);
    };

    ModuleCreated();
}

TZvSxModule::~TZvSxModule() = default;

void TZvSxModule::FoldersSxContextMenuShellExtInit(QObject *, const QString &)
{
    // The name passed in is ignored; the first name of the handler's own selection decides. isDir
    // is also false for a path that does not exist, so such a selection gets no popup.
    const QString first = FoldersSxContextMenu->FirstSelectedName();
    FoldersSxContextMenu->SetContextMenu(!first.isEmpty() && QFileInfo(first).isDir() ? SxPopupMenuFolders
                                                                                      : nullptr);
}

void TZvSxModule::FilesSxContextMenuShellExtInit(QObject *, const QString &fileName)
{
    // Only the one name passed in is tested, so a mixed selection can still get the popup. The
    // commands therefore test each selected name again.
    FilesSxContextMenu->SetContextMenu(IsShellAudioFile(fileName) ? SxPopupMenuFiles : nullptr);
}

void TZvSxModule::FoldersSxContextMenuGetMenuPosition(TSxContextMenu *, int, int &position)
{
    // The number of items already in the menu does not matter: the folder entry asks for position
    // 0. The file handler has no such callback.
    position = 0;
}

namespace {
// The database gate of every add command. An account the main program never ran on has
// no library in use yet: it is set up as the main program's first start sets it up (the
// installation's settings for every user copied into the user's), and the opening then
// makes the library from its template, as there. Where the set-up brings no library, the
// main program must make it.
void requireRecentDatabase()
{
    if (!ReadRecentDatabase().isEmpty())
        return;
    QStringList problems;
    // The reporter writes to a local list, so it must be gone before this function returns. The
    // guard below sees to that, also when ValidateAccount throws, and it runs before the list is
    // destroyed because it is declared later.
    TRegistryAccountManager::setErrorReporter([&problems](const QString &text) { problems << text; });
    // Afterwards the set-up's messages go to the message service again, as everywhere in the extension.
    const auto restore = qScopeGuard([] { TRegistryAccountManager::setErrorReporter({}); });
    TRegistryAccountManager::ValidateAccount();
    // Only the setting tells whether the set-up brought a library. If it did, the collected
    // problems are dropped and the command goes on.
    if (!ReadRecentDatabase().isEmpty())
        return;
    QString text = QStringLiteral("Zelvar 2 has not made its library yet, and it could not be made here");
    // With the problems A and B the text goes on as ":\r\rA\rB"; with none it goes straight to the
    // advice to start the main program.
    if (!problems.isEmpty())
        text += QStringLiteral(":\r\r") + problems.join(QLatin1Char('\r'));
    text += QStringLiteral("\r\rStart Zelvar 2 once to make the library; then add the files again.");
    MessageService::ShowError(text);
    throw ESxCommandFailed(text);
}

// Shows the wizard modally over the files; a database that cannot be opened or a
// failing run is told and fails the command.
void runAddToDBWizard(const QString &folder, const QStringList &files)
{
    // Widgets need a QApplication, so a host without one is turned away before the wizard is
    // built.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        MessageService::ShowError(QStringLiteral("Adding to the database needs a screen."));
        throw ESxCommandFailed(QStringLiteral("Adding to the database needs a screen."));
    }
    QString failure;
    try {
        TZvShellExtAddToDBWizardDialog wizard(nullptr, ZvShellExtGlobal()->Settings(), folder, files);
        wizard.exec();
        // Kept for after the try block. Thrown in here, it could be caught by the handlers below
        // and shown a second time.
        failure = wizard.FailureText();
    } catch (const EDatabaseReported &e) {
        // The message behind this exception has been shown already, so it is passed on without
        // another ShowError.
        throw ESxCommandFailed(e.message());
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        MessageService::ShowError(text);
        throw ESxCommandFailed(text);
    }
    if (!failure.isEmpty()) {
        // The wizard's page said it; the file manager's log hears it too.
        MessageService::WriteLine(TMessageKind::Error, failure);
        throw ESxCommandFailed(failure);
    }
}
} // namespace

void TZvSxModule::addFolder(bool recursive)
{
    // Comes before the scan, so that a large folder is not searched for nothing when there is no
    // library to add to.
    requireRecentDatabase();
    const QString folder = FoldersSxContextMenu->FirstSelectedName();
    QStringList files;
    {
        // The inner block ends the hourglass before the wizard opens; otherwise the override
        // cursor would lie over the modal dialog.
        TWaitCursor wait;
        TRecursiveScan scan;
        if (recursive)
            scan.Scan(folder, ShellScanMask());
        else
            scan.ScanFolderOnly(folder, ShellScanMask());
        files = scan.Files;
    }
    // An empty list is passed on as well: the wizard also opens for a folder without matching
    // files.
    runAddToDBWizard(folder, files);
}

void TZvSxModule::actAddToDatabaseDirectoryExecute()
{
    addFolder(false);
}

void TZvSxModule::actAddToDatabaseRecursiveExecute()
{
    addFolder(true);
}

void TZvSxModule::actAddToDatabaseExecute()
{
    requireRecentDatabase();
    QStringList files;
    // Names without a known ending are dropped without a message: of "a.mp3", "b.txt" and "c.ogg"
    // the wizard gets the first and the last.
    for (const QString &name : std::as_const(FilesSxContextMenu->SelectedNames))
        if (IsShellAudioFile(name))
            files << name;
    // The pictures of the first file's folder are the candidates.
    const QString folder = files.isEmpty() ? QString() : QFileInfo(files.first()).absolutePath();
    runAddToDBWizard(folder, files);
}

void TZvSxModule::RatingHandler(TSxMenuItem *sender)
{
    RateSelectedFiles(sender->Tag);
}

namespace {

// What the tag model shows or asks while one file is rated becomes that file's reason
// in the one summary at the end. Its questions are answered as where nobody could
// answer them: Cancel, the file is left as it was.
class TRatingMessages final : public TagModelServices::IUserInterface {
public:
    TRatingMessages() : m_installed(nullptr, this) {}
    // The services hold the address of this very object, so a copy would not be the one the tag
    // model talks to.
    TRatingMessages(const TRatingMessages &) = delete;
    TRatingMessages &operator=(const TRatingMessages &) = delete;

    void showError(const QString &text) override { Texts << text; }
    void showInformation(const QString &text) override { Texts << text; }
    TagModelServices::TPromptResult askRetryCancel(const QString &text) override
    {
        Texts << text;
        // Retry would only repeat the same attempt, with nobody there to remove its cause.
        return TagModelServices::TPromptResult::Cancel;
    }
    TagModelServices::TPromptResult askCancelAbortRetry(const QString &text) override
    {
        Texts << text;
        return TagModelServices::TPromptResult::Cancel;
    }
    // Nothing to do here, since RateSelectedFiles holds one TWaitCursor for the whole run.
    void beginBusy() override {}
    void endBusy() override {}

    QStringList Texts;

private:
    // Declared after Texts on purpose: members are built in order and destroyed in reverse, so the
    // list exists for as long as messages can arrive.
    TagModelServices::ScopedServices m_installed;
};

// A message of several lines as one line of the list.
QString oneLine(const QString &text)
{
    // simplified() turns each run of white space, line breaks included, into one space and trims
    // the ends: "a\r\r b " becomes "a b". The summary needs this because it puts a "\r" between
    // its entries.
    return MessageService::DisplayText(text).simplified();
}

} // namespace

void TZvSxModule::RateSelectedFiles(int rating)
{
    // A copy of the selection, so the loop keeps its list even if the handler is given a new one
    // meanwhile.
    const QStringList names = FilesSxContextMenu->SelectedNames;
    if (names.isEmpty())
        return;
    TWaitCursor wait;
    TMP3Object object;
    TRatingMessages messages;
    int tried = 0;
    QStringList failures;
    for (const QString &name : names) {
        if (!IsShellAudioFile(name))
            continue;
        ++tried;
        // Emptied for each file; otherwise the reasons of one file would also be listed under the
        // next.
        messages.Texts.clear();
        QString error;
        // A successful write also drops whatever the tag model said about this file; only failures
        // reach the summary.
        if (WriteRatingTag(object, name, rating, error))
            continue;
        // The tag model's own words say more than the writer's summary of them.
        QStringList reasons;
        // Compared in their one-line form, so the same message with different line breaks is
        // listed once.
        for (const QString &text : std::as_const(messages.Texts))
            if (!reasons.contains(oneLine(text)))
                reasons << oneLine(text);
        // The reason is taken from the tag model's messages first, then from the writer's error,
        // and only then from the fixed sentence, so no entry is without one.
        if (reasons.isEmpty())
            reasons << oneLine(error.isEmpty() ? QStringLiteral("The tag could not be written.") : error);
        failures << MessageService::FileAndReason(QDir::toNativeSeparators(name), reasons.join(QLatin1Char(' ')));
    }
    if (failures.isEmpty())
        return;
    // Files that fail the name test are not counted. With five selected, one of them a ".txt", and
    // two failures, the text is "2 of 4 files could not be rated."
    const QString summary =
        tried == 1 ? QStringLiteral("The file could not be rated.")
                   : QStringLiteral("%1 of %2 files could not be rated.").arg(failures.size()).arg(tried);
    MessageService::ShowError(summary + QStringLiteral("\r\r") + failures.join(QLatin1Char('\r')));
    // The exception carries only the summary; the names and reasons are in the message shown just
    // before.
    throw ESxCommandFailed(summary);
}
