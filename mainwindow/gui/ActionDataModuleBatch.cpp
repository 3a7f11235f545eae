// The commands that set, clear or exchange one field of many files, and delete
// tag kinds; the tag writing is the batch tools', the library rows follow here.
#include "ActionDataModule.h"

#include "CLVContainer.h"
#include "CommandBusyScope.h"
#include "IMainForm.h"
#include "ToolFactory.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/ITagUpdateManager.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/GeneralDataModule.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/MenuCaptions.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QScopeGuard>
#include <QSet>

namespace {

// Writes, clears or swaps tag fields across the selected files and brings the library rows into
// line. Setting and clearing pass through writeTags, which reports the files it could not write;
// withoutFiles then drops those names before the library is updated, so rows do not run ahead of
// the tags. Swapping and deleting whole tag kinds are handed to tools created from ToolFactory for
// each run. The values to set come from the Pending members, which must be filled before the
// matching action is triggered.
QString miscText(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), id,
                                                    QString::fromUtf8(english));
}

TManagementDataModule *batchManagement()
{
    return ZvGlobal() ? ZvGlobal()->GetManagementDataModule() : nullptr;
}

} // namespace

// Returns files minus left, keeping the order of files. Names are compared exactly, so both lists
// must spell a path the same way. With a, b, c and left b, the result is a, c.
QStringList TActionDataModule::withoutFiles(const QStringList &files, const QStringList &left)
{
    if (left.isEmpty())
        return files;
    // A set keeps the test in the loop cheap when both lists are long.
    const QSet<QString> skip(left.cbegin(), left.cend());
    QStringList kept;
    for (const QString &file : files)
        if (!skip.contains(file))
            kept << file;
    return kept;
}

// Takes the caption from the menu text with its accelerator marks stripped, so messages follow the
// wording the user clicked. The fallback serves when the action is null or its text is empty.
QString TActionDataModule::captionOf(const QAction *command, const char *fallback)
{
    const QString caption = command ? StripMenuAccelerators(command->text()) : QString();
    return caption.isEmpty() ? QString::fromUtf8(fallback) : caption;
}

ITagUpdateManager *TActionDataModule::tagWriterFor(const QString &caption) const
{
    return ToolFactory().TagWriter(caption);
}

// Returns the files whose tags were not written, after showing them in one message. An empty
// result lets the caller update the library for the whole list; otherwise the caller must remove
// the returned names first.
QStringList TActionDataModule::writeTags(const QString &caption, ITagUpdateManager &writer,
                                         const QStringList &files, const QVariant &value,
                                         const QString &extraText, int kind) const
{
    QStringList notWritten;
    // An empty list returns before the writer is called. For files a and b, a failure that lists b
    // returns just b, while a failure that lists nothing returns whichever of a and b
    // ExistingFiles keeps.
    if (files.isEmpty() || writer.UpdateFilesListingFailures(files, value, extraText, kind, true, notWritten))
        return {};
    // Failed without saying which: none counts as written.
    if (notWritten.isEmpty())
        notWritten = ITagUpdateManager::ExistingFiles(files);
    if (!notWritten.isEmpty()) {
        QString text = TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("Command List"), 4,
            QStringLiteral("%s: the tags of these files could not be written; their library rows "
                           "were left as they were:"));
        // The placeholder is searched for rather than assumed, because a translation may lack it;
        // the text is then shown without the caption. Just the first %s is replaced, and its
        // length is the 2 passed to replace.
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at >= 0)
            text.replace(at, 2, caption);
        MessageService::ShowError(text + QStringLiteral("\n\n") + notWritten.join(QLatin1Char('\n')));
    }
    return notWritten;
}

void TActionDataModule::connectBatchCommands()
{
    auto own = [this](QAction *action, const std::function<void()> &handler) {
        connect(action, &QAction::triggered, this, [this, handler] { runShowingErrors(handler); });
    };
    own(actRating, [this] { runValueCommand(ITagUpdateManager::Rating); });
    own(actReleaseType, [this] { runValueCommand(ITagUpdateManager::ReleaseType); });
    own(actSetQuality, [this] { runValueCommand(ITagUpdateManager::Quality); });
    own(actApplyFrontCover, [this] { runValueCommand(ITagUpdateManager::PictureFile); });

    // The kind given here must also appear in the table in ClearFieldOfSelection, which finds the
    // command's caption by it.
    const std::pair<QAction *, int> clearing[] = {
        {actDeleteGenre, ITagUpdateManager::Genre},
        {actDeleteArtist, ITagUpdateManager::Artist},
        {actDeleteAlbum, ITagUpdateManager::Album},
        {actDeleteTitle, ITagUpdateManager::Title},
        {actDeleteComment, ITagUpdateManager::Comment},
        {actDeleteRelYear, ITagUpdateManager::ReleaseYear},
        {actDeleteRecYear, ITagUpdateManager::RecordingYear},
        {actDeleteTrack, ITagUpdateManager::Track},
        {actDeleteCD, ITagUpdateManager::PartOfSet},
    };
    // The init-capture kind = kind copies the value into the lambda, because C++17 does not allow
    // a structured binding to be captured by its plain name.
    for (const auto &[action, kind] : clearing)
        own(action, [this, kind = kind] { ClearFieldOfSelection(kind); });

    struct TTagKinds {
        QAction *Action;
        bool Ogg, Lyrics3, Id3v1, Id3v2;
    };
    const TTagKinds tagKinds[] = {
        {actDeleteID31, false, false, true, false},  {actDeleteID32, false, false, false, true},
        {actDeleteL3, false, true, false, false},    {actDeleteOgg, true, false, false, false},
        {actDeleteAllTags, false, true, true, true},
    };
    // Each lambda copies its table row, so it stays valid after this method returns and the local
    // array is gone.
    for (const TTagKinds &k : tagKinds)
        own(k.Action, [this, k] {
            TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
            if (!list)
                return;
            if (std::unique_ptr<ITagDeleteManager> tool = ToolFactory().TagDelete.Create())
                tool->DeleteTagsOfSelection(*list, m_main->GetViewKind(), k.Ogg, k.Lyrics3, k.Id3v1, k.Id3v2);
        });

    const std::pair<QAction *, std::pair<const char *, const char *>> switches[] = {
        {actSwitchArtistTitle, {"Artist", "Title"}},
        {actSwitchArtistAlbum, {"Artist", "Album"}},
        {actSwitchCommentTitle, {"Comment", "Title"}},
        {actSwitchCommentRemix, {"Comment", "Remix"}},
    };
    // The captured pointers refer to string literals, which live as long as the program, so they
    // outlast the local table.
    for (const auto &[action, fields] : switches)
        own(action, [this, a = fields.first, b = fields.second] {
            SwitchSelectedTags(QString::fromLatin1(a), QString::fromLatin1(b));
        });
    // The empty field names are placeholders: the true argument makes switchSelectedTags ask for
    // both fields in a dialog.
    own(actSwitchTagsCustom, [this] { switchSelectedTags(QString(), QString(), true); });
}

// ---- values

void TActionDataModule::runValueCommand(int kind)
{
    // The writer is fetched before anything changes, so a refusal leaves the tags, the library and
    // the pending values as they were. Tags are written first, and the library setters then
    // receive just the names that succeeded.
    if (!m_main || !m_main->EnsureSelection(true, true, true, false))
        return;
    // The value commands have no caption of their own: their menus name the value.
    const QString command = kind == ITagUpdateManager::Rating        ? captionOf(actRating, "Set Rating")
                            : kind == ITagUpdateManager::ReleaseType ? captionOf(actReleaseType, "Set Release Type")
                            : kind == ITagUpdateManager::Quality     ? captionOf(actSetQuality, "Set Quality")
                                                      : captionOf(actApplyFrontCover, "Apply Front Cover");
    ITagUpdateManager *writer = tagWriterFor(command);
    if (!writer)
        return;
    const TCommandBusyScope playerBusy(TCommandBusyScope::PlayerBusy);
    // Caps the rating at 5 in the member itself, so the tag write and SetRatingOfFiles further
    // down use the same number: a pending 7 is stored as 5 in both. Lower values pass unchanged.
    if (kind == ITagUpdateManager::Rating && PendingRating > 5)
        PendingRating = 5;
    QVariant value;
    switch (kind) {
    case ITagUpdateManager::Rating:
        value = PendingRating;
        break;
    case ITagUpdateManager::ReleaseType:
        value = PendingReleaseType;
        break;
    case ITagUpdateManager::Quality:
        value = PendingQuality;
        break;
    // The front cover falls here, as would a kind not listed above; the caption chosen earlier has
    // the same fallback. A new value command therefore needs its own case in both places and in
    // the library update.
    default:
        value = PendingFrontCoverFile;
        break;
    }
    QStringList names;
    m_main->GetSelectedFileNames(names, false, true);
    const QStringList notWritten = writeTags(command, *writer, names, value, QString(), kind);
    // Without this the library would take on a value that the failed files do not carry in their
    // tags.
    names = withoutFiles(names, notWritten);
    m_main->RefreshActiveView(true);
    // A front cover has no branch here: its picture goes into the tags, and no library setter is
    // called for it.
    if (TZelvarDataModule *library = m_main->GetMainDataModule()) {
        if (kind == ITagUpdateManager::Rating)
            library->SetRatingOfFiles(names, PendingRating);
        else if (kind == ITagUpdateManager::ReleaseType)
            library->SetReleaseTypeOfFiles(names, PendingReleaseType);
        else if (kind == ITagUpdateManager::Quality)
            library->SetQualityOfFiles(names, PendingQuality);
    }
    if (kind != ITagUpdateManager::Rating)
        EventManager().Broadcast(ZvEvent::FileDetailsChanged);
}

// Counts each selected row but collects names just for available files. A selection of three
// missing files gives selected 3 and an empty list: the command goes on without a writer and still
// refreshes the views.
void TActionDataModule::ClearFieldOfSelection(int kind)
{
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    QStringList existing;
    int selected = 0;
    if (list)
        for (QModelIndex node = list->GetNextSelectedNode(QModelIndex()); node.isValid();
             node = list->GetNextSelectedNode(node)) {
            ++selected;
            if (!list->IsItemAvailable(node))
                continue;
            QString name;
            list->GetItemFileName(node, name);
            existing << name;
        }
    // Tests the count and not the name list, since an empty list may also mean that files are
    // selected but missing. Past this point selected is above 0, which proves that list and m_main
    // are not null.
    if (selected == 0) {
        MessageService::ShowInformation(miscText(63, "There are no files in the list."));
        return;
    }
    const std::pair<int, QAction *> commands[] = {
        {ITagUpdateManager::Genre, actDeleteGenre},
        {ITagUpdateManager::Artist, actDeleteArtist},
        {ITagUpdateManager::Album, actDeleteAlbum},
        {ITagUpdateManager::Title, actDeleteTitle},
        {ITagUpdateManager::Comment, actDeleteComment},
        {ITagUpdateManager::ReleaseYear, actDeleteRelYear},
        {ITagUpdateManager::RecordingYear, actDeleteRecYear},
        {ITagUpdateManager::Track, actDeleteTrack},
        {ITagUpdateManager::PartOfSet, actDeleteCD},
    };
    // Stays empty for a kind missing from the table, so a writer or error message would then have
    // no command name.
    QString command;
    for (const auto &[field, action] : commands)
        if (field == kind)
            command = captionOf(action, "Delete Field");
    // Rows of missing files write no tag, so they need no writer.
    ITagUpdateManager *writer = nullptr;
    if (!existing.isEmpty() && !(writer = tagWriterFor(command)))
        return;
    const TCommandBusyScope playerBusy(TCommandBusyScope::PlayerBusy);
    if (writer) {
        // The value that stands for cleared depends on the field, so it comes from
        // ClearedValue(kind) and not from one shared empty value.
        const QStringList notWritten =
            writeTags(command, *writer, existing, ITagUpdateManager::ClearedValue(kind), QString(), kind);
        existing = withoutFiles(existing, notWritten);
    }
    // Clearing the album changes which album a file belongs to, so its records are refreshed as
    // well, for the files whose tags were really cleared.
    if (kind == ITagUpdateManager::Album)
        RefreshRecordsAndAlbums(existing);
    EventManager().Broadcast(ZvEvent::AlbumsChanged);
    EventManager().Broadcast(ZvEvent::AlbumDetailsRecomputed);
    m_main->RefreshActiveView(true);
    if (TManagementDataModule *albums = batchManagement())
        albums->DeleteOrphanPictures();
}

// ---- switching two fields

bool TActionDataModule::selectedNamesForBatch(QStringList &names)
{
    // The database view leaves missing files out and says so; the explorer's
    // files are there.
    names.clear();
    // View kind 2 is the database view. The same flag is passed to GetSelectedFileNames and
    // decides whether missing files are reported.
    const bool database = m_main->GetViewKind() == 2;
    const bool missing = m_main->GetSelectedFileNames(names, database, false);
    // The message depends on what is left: with no names the batch ends through the false result,
    // otherwise it continues with the files found.
    if (database && missing)
        MessageService::ShowInformation(
            names.isEmpty() ? miscText(66, "None of the selected files could be found.")
                            : miscText(65, "Some of the selected files could not be found; only "
                                           "the files that exist are used."));
    return !names.isEmpty();
}

void TActionDataModule::SwitchSelectedTags(const QString &fieldA, const QString &fieldB)
{
    switchSelectedTags(fieldA, fieldB, false);
}

// The field names are taken by value because the dialog's answers overwrite them when ask is true.
void TActionDataModule::switchSelectedTags(QString fieldA, QString fieldB, bool ask)
{
    if (!m_main || !m_main->EnsureSelection(true, true, true, false))
        return;
    QStringList names;
    if (!selectedNamesForBatch(names))
        return;
    // The names are gathered before the dialog opens, so the user is not asked for fields when
    // there is no file to change.
    if (ask) {
        std::unique_ptr<ISwitchTagsDialog> dialog = ToolFactory().SwitchTagsDialog.Create(m_owner);
        if (!dialog || dialog->Execute() != QDialog::Accepted)
            return;
        fieldA = dialog->FieldA();
        fieldB = dialog->FieldB();
    }
    SwitchTagsOfFiles(names, fieldA, fieldB);
    // The swap goes straight to the files, so the library still holds the old values; in the
    // database view the files are read again before the list is redrawn.
    if (m_main->GetViewKind() == 2)
        m_main->RereadSelectedFiles();
    m_main->RefreshContainer(m_main->GetActiveContainer());
}

// Works on the given names without looking at the selection or refreshing a view;
// switchSelectedTags does both around it. Progress is optional, and without the general data
// module the files are still processed.
void TActionDataModule::SwitchTagsOfFiles(const QStringList &files, const QString &fieldA,
                                          const QString &fieldB)
{
    std::unique_ptr<ITagSwitchManager> switcher = ToolFactory().TagSwitch.Create();
    if (!switcher)
        return;
    TGeneralDataModule *general = ZvGlobal() ? ZvGlobal()->GetGeneralDataModule() : nullptr;
    if (general) {
        general->ShowProgress(16, false);
        general->SetProgressRange(int(files.size()));
    }
    // The window closes and the cursor comes back whatever a file does.
    const auto closeProgress = qScopeGuard([general] {
        if (general)
            general->CloseProgress();
    });
    // Declared after the progress guard, so it is destroyed first: the busy state ends before the
    // progress window closes, also when SwitchFields throws.
    const TCommandBusyScope hourglass(TCommandBusyScope::Hourglass);
    for (int i = 0; i < files.size(); ++i) {
        switcher->SwitchFields(files.at(i), fieldA, fieldB);
        if (general)
            general->SetProgress(i, files.at(i));
        // Events are handled at files 0, 20, 40 and so on, so 45 files give three rounds. This
        // lets the window repaint without the cost of a round per file.
        if (i % 20 == 0) {
            if (general && general->ProcessEvents)
                general->ProcessEvents();
            else
                QCoreApplication::processEvents();
        }
    }
}
