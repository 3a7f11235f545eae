// The main window's own commands: switching the main view, the side-bar,
// summary, filter and album-summary toggles, the tool buttons' default commands,
// the applications menu, following the shown folder, and browsing the library by
// one value.
#include "ZelvarMainForm.h"

#include "ActionDataModule.h"
#include "ActionImages.h"
#include "AudioExplorerTreeFrame.h"
#include "CLVContainer.h"
#include "MainFormFactories.h"
#include "MP3ExplorerViewBaseFrame.h"
#include "MainViewBaseFrame.h"
#include "QuickFilterFrame.h"
#include "SummaryFrame.h"
#include "ToolFactory.h"
#include "ViewInterfaces.h"
#include "ViewManager.h"

#include "mainwindow/core/ListEventPayloads.h"

#include "database/core/SqlCondition.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/FolderChangeWatcher.h"
#include "foundation/core/PathHelpers.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

// Value in an action's data by which RebuildApplicationsMenu recognises the applications item in
// the File menu. An action without data reads as 0 there, so ordinary items do not match.
constexpr int kApplicationsMenuTag = 9999;
// The player's mode text while a track is paused.
constexpr const char *kPausedMode = "Paused: ";

// The cast gives null both when there is no link and when the object is of another type, so
// callers test the result before each use.
TPlayerLink *playerLink()
{
    return dynamic_cast<TPlayerLink *>(ZvGlobal()->PlayerLink());
}

QIcon glyphIcon(TActionGlyph glyph, int size = 24)
{
    return QIcon(QPixmap::fromImage(DrawActionGlyph(glyph, size)));
}

// The search goes by object name through the whole widget tree below the view. A missing view or
// name gives null, which trigger() and pick() accept, so lookups can be chained without tests.
QAction *viewAction(QWidget *view, const char *name)
{
    return view ? view->findChild<QAction *>(QLatin1String(name)) : nullptr;
}

void trigger(QAction *action)
{
    if (action)
        action->trigger();
}

// The sub-view shown in the side bar of a main view.
QString currentSubView(const char *mainView)
{
    // With no such view the result is an empty string, which equals none of the sub-view names
    // that onFileDeleted compares with.
    TView *view = ViewManager().FindView(QLatin1String(mainView));
    return view ? view->GetSubViewManager()->GetCurrentViewName() : QString();
}

// The first "%s" of a text of the language file replaced by the value.
QString formatted(QString text, const QString &value)
{
    // "Year: %s" with "1999" finds the mark at position 6 and replaces its two characters, giving
    // "Year: 1999". The inserted value is not searched again, so a "%s" inside an artist's name
    // stays as it is. A text without the mark comes back unchanged.
    if (const qsizetype at = text.indexOf(QLatin1String("%s")); at >= 0)
        text.replace(at, 2, value);
    return text;
}

} // namespace

// Wires the window's actions, menus and folder watcher, which must exist by now. It is meant to
// run once: a second call would connect the lambdas again, and one click would then run each
// command twice.
void TZelvarMainForm::connectCommands()
{
    connect(actCreateMP3ExplorerView, &QAction::triggered, this, [this] { switchMainView(false); });
    connect(actCreateDBExplorerView, &QAction::triggered, this, [this] { switchMainView(true); });
    connect(actShowStartPage, &QAction::triggered, this, [this] {
        // The page comes from a registered factory that may be unset, and the factory may return
        // null; both cases do nothing. The unique_ptr destroys the dialog once exec() returns.
        if (!MainFormFactories().WelcomePage)
            return;
        if (std::unique_ptr<QDialog> page = MainFormFactories().WelcomePage(this))
            page->exec();
    });
    connect(actHideShowFolders, &QAction::triggered, this, [this] { toggleSideBar(); });
    connect(actSummaryPanel, &QAction::triggered, this, [this] { toggleSummaryPanel(); });
    connect(actHideShowDBEFilter, &QAction::triggered, this, [this] { toggleQuickFilter(); });
    connect(actHideShowDBEAlbumSummary, &QAction::triggered, this, [this] { toggleAlbumSummary(); });
    // Kind 1 is the file explorer and 2 the database view. Any other kind gives a null view, so
    // the refresh quietly does nothing.
    connect(actGenericRefresh, &QAction::triggered, this, [this] {
        const quint8 kind = GetViewKind();
        trigger(viewAction(kind == 1 ? ExplorerView() : kind == 2 ? DatabaseView() : nullptr, "actRefresh"));
    });
    connect(actWordPrefs, &QAction::triggered, this, [this] { ToolFactory().ExecuteSettingsAtPage(this, 8); });

    // Pairs each selection action with the list operation it runs. A new selection command of this
    // shape needs just another row here.
    const std::pair<QAction *, void (TCLVContainer::*)()> selections[] = {
        {actSelectAll, &TCLVContainer::SelectAll},
        {actSelectNone, &TCLVContainer::ClearSelection},
        {actSelectInverted, &TCLVContainer::InvertSelection},
        {actSelectNoTags, &TCLVContainer::SelectUntagged},
        {actSelectAllID31, &TCLVContainer::SelectWithID3v1},
        {actSelectAllID32, &TCLVContainer::SelectWithID3v2},
        {actSelectAllLyrics3, &TCLVContainer::SelectWithLyrics3},
        {actSelectAllUnavailable, &TCLVContainer::SelectMissing}};
    for (const auto &[action, operation] : selections) {
        // The operation is copied into the lambda because the table is local and gone by the time
        // the action fires. The list is looked up at that moment too, so the command acts on
        // whichever list is active then.
        connect(action, &QAction::triggered, this,
                [this, op = operation] { runOnActiveList([op](TCLVContainer &list) { (list.*op)(); }); });
    }

    // Going through close() sends the usual close event, so the exit command takes the same path
    // as the window's own close button.
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(actHelp, &QAction::triggered, this, [this] { ShowHelpTopic(QString()); });
    connect(actVolume, &QAction::triggered, this, [this] { startMixer(); });
    // The menu offers the volume control only where the desktop has one.
    connect(PlayEmbedItem, &QMenu::aboutToShow, this, [this] {
        // value(0) gives an empty string for an empty command, where first() would fail. The check
        // runs at each opening of the menu, so a changed setting or a newly installed program
        // shows up without a restart.
        const QString program = mixerCommand().value(0);
        actVolume->setVisible(!program.isEmpty() && !QStandardPaths::findExecutable(program).isEmpty());
    });
    const std::pair<QAction *, void (TPlayerLink::*)()> linkCommands[] = {
        {actVolumeUp, &TPlayerLink::PlayerVolumeUp},       {actVolumeDown, &TPlayerLink::PlayerVolumeDown},
        {actOrsenPause, &TPlayerLink::PlayerPause},        {actOrsenStop, &TPlayerLink::PlayerStop},
        {actOrsenFFW, &TPlayerLink::PlayerSkipForwards},   {actOrsenREW, &TPlayerLink::PlayerSkipBackwards},
        {actShowOrsen, &TPlayerLink::ShowPlayer}};
    // The link is fetched when the action fires, not while connecting, so the player link may
    // appear, change or vanish in between. With no link the command does nothing.
    for (const auto &[action, command] : linkCommands) {
        connect(action, &QAction::triggered, this, [cmd = command] {
            if (TPlayerLink *link = playerLink())
                (link->*cmd)();
        });
    }
    // Previous, Next and Play talk to the player interface directly, while the commands in the
    // table above go through the link. Here too a missing player means no action.
    connect(actOrsenPrevious, &QAction::triggered, this, [] {
        if (IOrsenPlayer3 *player = ZvGlobal()->GetPlayer())
            player->Previous();
    });
    connect(actOrsenNext, &QAction::triggered, this, [] {
        if (IOrsenPlayer3 *player = ZvGlobal()->GetPlayer())
            player->Next();
    });
    // The mode is compared as a whole text, so kPausedMode must match it to the last character,
    // including the colon and the trailing space. Pause() is then the call that resumes.
    connect(actOrsenPlay, &QAction::triggered, this, [this] {
        // Play after Pause goes on with the paused track where it stopped.
        if (IOrsenPlayer3 *player = ZvGlobal()->GetPlayer();
            player && player->GetPlayerMode() == QLatin1String(kPausedMode)) {
            player->Pause();
            return;
        }
        // The current row is focused and selected before playback is asked for, so that
        // PlayFromCurrentView finds that selection in place.
        runOnActiveList(&TZelvarMainForm::FocusAndSelectCurrent);
        PlayFromCurrentView(false);
    });
    // One action serves both directions, decided by m_minimized. showNormal() alone may leave the
    // window behind others, hence raise() and activateWindow().
    connect(actTrayDblClickHandler, &QAction::triggered, this, [this] {
        if (m_minimized) {
            showNormal();
            raise();
            activateWindow();
        } else {
            showMinimized();
        }
    });

    // The first text names the setting that may replace the address, the second is the default
    // used by openWebAddress.
    connect(VisitZelvarWebsite1, &QAction::triggered, this,
            [this] { openWebAddress("Web Site", "https://www.calverin-design.example/zelvar2"); });
    connect(Support1, &QAction::triggered, this,
            [this] { openWebAddress("Support Address", "mailto:support@calverin-design.example"); });
    connect(CDDBWebsite1, &QAction::triggered, this,
            [this] { openWebAddress("CDDB Web Site", "https://www.gracenote.com/"); });

    // The three file signals end in handlers that first test m_shellNotificationsOn. The folder
    // tree below is read again whatever that flag says.
    connect(SHChangeNotify, &TFolderChangeWatcher::FileCreated, this, &TZelvarMainForm::onFileCreated);
    connect(SHChangeNotify, &TFolderChangeWatcher::FileDeleted, this, &TZelvarMainForm::onFileDeleted);
    connect(SHChangeNotify, &TFolderChangeWatcher::FileRenamed, this, &TZelvarMainForm::onFileRenamed);
    connect(SHChangeNotify, &TFolderChangeWatcher::SubfoldersChanged, this, [this] {
        if (auto *explorer = qobject_cast<TMP3ExplorerViewBaseFrame *>(ExplorerView()))
            explorer->FolderTree()->ReadFoldersAgain();
    });

    View1->addAction(m_commands->actConfigureColumns);
    QAction *about = m_commands->actAbout;
    Help1->addAction(about);
}

void TZelvarMainForm::runOnActiveList(const std::function<void(TCLVContainer &)> &operation)
{
    // Commands that need a list pass through here, so the test for a missing list stands in one
    // place and the operation can take a reference.
    if (TCLVContainer *list = GetActiveContainer())
        operation(*list);
}

// ---------------------------------------------------------------- event handler

void TZelvarMainForm::HandleEvent(quint8 event, QObject *sender)
{
    // Most cases trigger the matching action instead of calling the toggle method. That way a
    // checkable action flips its mark first and the toggle, which reads isChecked(), sees the new
    // state, just as after a click.
    switch (event) {
    case ZvEvent::ToggleSidebar:
        actHideShowFolders->trigger();
        break;
    case ZvEvent::AlbumSummaryClosed:
        actHideShowDBEAlbumSummary->trigger();
        break;
    case ZvEvent::PlayerClosed:
        // The player wrote its store on the way out. The object's unsaved changes go
        // into that store first (the object makes them again on it), then the object
        // takes what the player left.
        if (m_playlistObject) {
            // If saving fails, the re-read is skipped, so what is in the store does not replace
            // changes that never reached it. The message shown is that of the step that failed.
            TOrsenResult result = m_playlistObject->SavePlaylist();
            if (result)
                result = m_playlistObject->ReReadPlaylist();
            if (!result)
                MessageService::ShowError(result.Message);
        }
        break;
    case ZvEvent::StatusText:
        // A sender of another type, or none, gives a null cast and the header keeps its text.
        if (auto *text = qobject_cast<TGeneralEventObject *>(sender))
            SetHeaderText(text->Text);
        break;
    case ZvEvent::OpenCapitalizerSettings:
        actWordPrefs->trigger();
        break;
    case ZvEvent::ToggleSummaryPanel:
        actSummaryPanel->trigger();
        break;
    case ZvEvent::ToggleQuickFilter:
        actHideShowDBEFilter->trigger();
        break;
    case ZvEvent::SidebarVisibility:
        // Any non-empty text means the side bar is visible, an empty one that it is hidden.
        // setChecked() does not emit triggered, so the mark follows the side bar without running
        // toggleSideBar again.
        if (auto *text = qobject_cast<TGeneralEventObject *>(sender))
            actHideShowFolders->setChecked(!text->Text.isEmpty());
        break;
    case ZvEvent::WelcomeHelp:
        actHelp->trigger();
        break;
    case ZvEvent::WelcomeBackup:
        trigger(m_commands->actBackup);
        break;
    case ZvEvent::ShowFileExplorer:
        actCreateMP3ExplorerView->trigger();
        break;
    case ZvEvent::ShowDatabaseExplorer:
        actCreateDBExplorerView->trigger();
        break;
    case ZvEvent::TagUpdateFinished:
        RefreshContainer(GetActiveContainer());
        break;
    case ZvEvent::SettingsChanged:
        ApplyChangedSettings();
        break;
    case ZvEvent::ExplorerFolderFocused:
        // The folder followed for changes is the one the explorer shows.
        watchExplorerFolder();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- switching the main view

void TZelvarMainForm::switchMainView(bool toDatabase)
{
    // The steps depend on their order: pending quick tag edits are committed before the database
    // view is left, the new view is shown next, and menus, marks and header are then set to match
    // it. Header texts come last because they describe the view now on screen.
    IDatabaseExplorer *database = Database();
    IExplorerViewServices *explorer = explorerServices();
    TMainViewBaseFrame *view = toDatabase ? DatabaseView() : ExplorerView();
    // 1.-2.
    if (!toDatabase && database)
        database->CommitQuickTagFiles();
    // "DBE" and "AFE" are the names under which currentSubView also finds the views. The three
    // check marks are passed on so that the view comes up with the same side bar, filter and
    // summary state as the one before; the last argument is the width stored for this view.
    ViewManager().ShowView(toDatabase ? QStringLiteral("DBE") : QStringLiteral("AFE"),
                           actHideShowFolders->isChecked(), actHideShowDBEFilter->isChecked(),
                           actSummaryPanel->isChecked(), toDatabase ? ZvGlobal()->Settings().GetDBEW() : ZvGlobal()->Settings().GetMP3EW());
    // Album updates collected by the explorer are applied on the way to the database view, after
    // that view has been shown.
    if (toDatabase && explorer)
        explorer->ApplyAlbumUpdates();
    // 3.-4.
    RebuildApplicationsMenu();
    MainControlBar->show();
    HeaderMainPanel->show();
    menuBar()->show();
    // The View menu's slots still belong to the previous view at this point, so they are bound
    // again before anyone can use them.
    bindSubViewSlots(toDatabase);
    // 5.-6.
    actCreateMP3ExplorerView->setChecked(!toDatabase);
    // Clicking the command of the view already shown would clear its mark if it is checkable.
    // Setting both marks here keeps exactly one of them on, and setChecked() does not start
    // another switch.
    actCreateDBExplorerView->setChecked(toDatabase);
    actHideShowFolders->setEnabled(true);
    actSummaryPanel->setEnabled(true);
    m_commands->actConfigureColumns->setEnabled(true);
    // The album summary exists for the database view alone, so its toggle is hidden here; the last
    // branch of this method shows it again on the way back.
    if (!toDatabase) {
        for (QAction *command : {m_commands->actDTEWizard, m_commands->actLyrics3TagEditor, m_commands->actCopyFiles,
                                 m_commands->actMoveFiles, m_commands->actDeleteFiles})
            command->setEnabled(true);
        actHideShowDBEAlbumSummary->setVisible(false);
    }
    // 7.-8.
    EventManager().Broadcast(ZvEvent::MainViewSwitched);
    HeaderPanelImage->setPixmap(
        QPixmap::fromImage(DrawActionGlyph(toDatabase ? TActionGlyph::Database : TActionGlyph::Folder, 20)));
    if (toDatabase)
        view->FitToolbar();
    // 9.-10.
    actGenericRefresh->setEnabled(true);
    // Called for both directions without a test, because the method checks the view kind itself
    // and returns for the database view.
    EnableExplorerCommands();
    const std::pair<const char *, TActionGlyph> switches[] = {{"AFEToolButton", TActionGlyph::Folder},
                                                              {"DBEToolButton", TActionGlyph::Database},
                                                              {"RefreshToolButton", TActionGlyph::Arrow}};
    for (const auto &[name, glyph] : switches) {
        // Both views are searched for the same button names; a name that a toolbar lacks is
        // skipped.
        if (auto *button = view->FrameToolBar->findChild<QToolButton *>(QLatin1String(name)))
            button->setIcon(glyphIcon(glyph));
    }
    view->update();
    ProcessMessages();
    // 11.
    if (!toDatabase) {
        if (IAudioExplorer *audio = Explorer())
            audio->UpdateHeaderText(false);
        // The handler for this event also calls watchExplorerFolder. If it has run by the time of
        // the direct call below, that call finds the folder already followed and returns at once.
        EventManager().Broadcast(ZvEvent::ExplorerFolderFocused);
        watchExplorerFolder();
    } else if (database) {
        database->UpdateHeaderText();
        // Sub-view kind 1 is the album view. In the other database sub-views the summary toggle
        // stays visible but disabled, while the new picture command is hidden altogether.
        const bool albumView = database->GetSubViewKind() == 1;
        actHideShowDBEAlbumSummary->setVisible(true);
        actHideShowDBEAlbumSummary->setEnabled(albumView);
        m_commands->actNewDBPic->setVisible(albumView);
    }
}

// The View menu's four slots stand for the shown view's sub-view commands.
void TZelvarMainForm::bindSubViewSlots(bool toDatabase)
{
    // The position in the list is the slot number. The explorer has two names, so its slots 2 and
    // 3 find no command and are hidden; for the database "actSearchView" lands in slot 2.
    const QStringList names = toDatabase ? QStringList{QStringLiteral("actAlbumView"), QStringLiteral("actNewCustomView"),
                                                       QStringLiteral("actSearchView"),
                                                       QStringLiteral("actQuickTagEditor")}
                                         : QStringList{QStringLiteral("actFolderView"),
                                                       QStringLiteral("actQuickTagEditor")};
    TMainViewBaseFrame *view = toDatabase ? DatabaseView() : ExplorerView();
    for (int i = 0; i < 4; ++i) {
        QAction *slot = miView[i];
        // Both old connections go before new ones are made: the one that copied the previous
        // command's state, and the one that triggered it. Otherwise a click would also run the
        // command of the view just left. On the first call there is nothing to take, and
        // disconnecting an empty connection is harmless.
        QObject::disconnect(m_bindings.take(slot));
        // Drops whatever connects this slot to the main window, so no other connection from a slot
        // to the window should be made elsewhere and expected to last.
        slot->disconnect(this);
        QAction *command = i < names.size() ? view->findChild<QAction *>(names[i]) : nullptr;
        slot->setVisible(command != nullptr);
        // Keeps the bound command with the slot as a QObject pointer, which is null for a hidden
        // slot.
        slot->setData(QVariant::fromValue<QObject *>(command));
        if (!command)
            continue;
        auto follow = [slot, command] {
            slot->setText(command->text());
            slot->setIcon(command->icon());
            // The menu shows the command's key; the command alone answers it (two
            // owners of one key in a window make it do nothing).
            slot->setShortcut(command->shortcut());
            slot->setShortcutContext(Qt::WidgetShortcut);
            slot->setChecked(command->isChecked());
            slot->setEnabled(command->isEnabled());
        };
        // Run once for the present state, then again on each change of the command. Without this
        // first call the slot would show the old view's text until the new command happened to
        // change.
        follow();
        m_bindings.insert(slot, connect(command, &QAction::changed, slot, follow));
        connect(slot, &QAction::triggered, this, [command] { command->trigger(); });
    }
}

// ---------------------------------------------------------------- toggles

void TZelvarMainForm::toggleSideBar()
{
    // Applies the mark to both main views, not just the shown one, so they agree after the next
    // switch. The mark has already flipped when this runs.
    const bool shown = actHideShowFolders->isChecked();
    for (TMainViewBaseFrame *view : {ExplorerView(), DatabaseView()}) {
        if (!view)
            continue;
        if (shown) {
            // The opening width is set just for a collapsed bar, so a width the user has dragged
            // to is kept.
            if (view->SideBarWidth() <= TMainViewBaseFrame::kCollapsedWidth)
                view->SetSideBarWidth(kSideBarOpenWidth);
        } else {
            view->SetSideBarWidth(0);
        }
    }
    if (shown) {
        // Showing ends here. The sub-view commands disabled further down are not enabled in this
        // method; the broadcast tells listeners that the side bar is back.
        EventManager().Broadcast(ZvEvent::SidebarShownAgain);
        return;
    }
    const std::pair<TMainViewBaseFrame *, QStringList> subViews[] = {
        {ExplorerView(), {QStringLiteral("actFolderView"), QStringLiteral("actQuickTagEditor")}},
        {DatabaseView(),
         {QStringLiteral("actAlbumView"), QStringLiteral("actNewCustomView"), QStringLiteral("actSearchView"),
          QStringLiteral("actQuickTagEditor")}}};
    // With the side bar hidden its sub-views cannot be seen, so their commands are disabled in
    // both views. Slots of the View menu bound to them turn grey too, through the changed signal
    // followed in bindSubViewSlots.
    for (const auto &[view, names] : subViews)
        for (const QString &name : names)
            if (QAction *action = view ? view->findChild<QAction *>(name) : nullptr)
                action->setEnabled(false);
}

void TZelvarMainForm::toggleSummaryPanel()
{
    // Just the shown view is changed. The other one receives the mark through ShowView at the next
    // switch. A fixed height of 0 folds the panel away without removing it from the layout.
    const quint8 kind = GetViewKind();
    if (TMainViewBaseFrame *view = kind == 1 ? ExplorerView() : kind == 2 ? DatabaseView() : nullptr)
        view->SummaryFrame->setFixedHeight(actSummaryPanel->isChecked() ? kSummaryHeight : 0);
}

void TZelvarMainForm::toggleQuickFilter()
{
    // Works on the shown view like the summary toggle, but hides the filter frame itself instead
    // of giving it a height of 0.
    const quint8 kind = GetViewKind();
    if (TMainViewBaseFrame *view = kind == 1 ? ExplorerView() : kind == 2 ? DatabaseView() : nullptr)
        view->QuickFilterFrame->setVisible(actHideShowDBEFilter->isChecked());
}

void TZelvarMainForm::toggleAlbumSummary()
{
    if (IDatabaseExplorer *database = Database())
        database->SetAlbumSummaryVisible(actHideShowDBEAlbumSummary->isChecked());
}

// ---------------------------------------------------------------- commands of the views

void TZelvarMainForm::EnableExplorerCommands()
{
    // The kind is asked here so that callers need not know which view is shown. The method just
    // enables; for another view it leaves the commands as they are.
    if (GetViewKind() != 1)
        return;
    for (QAction *command : {m_commands->actSynchronizeTags, m_commands->actExportTags, m_commands->actImportTags,
                             m_commands->actRemapPath, m_commands->actMPEGAnalyzer, m_commands->actFilenameChanger,
                             m_commands->actExportPlaylist, m_commands->actFRWizard, m_commands->actCDDBWizard,
                             m_commands->actDTEWizard})
        command->setEnabled(true);
}

// The views' "External Applications" menus: tagged 9999, or named after the
// design's component (the file explorer calls its ExternalApplicationsMenu).
QMenu *TZelvarMainForm::applicationsMenu(TMainViewBaseFrame *view, const char *name)
{
    if (!view)
        return nullptr;
    // The given name has priority and the common component name is the fallback. The result may
    // still be null when the view has neither menu.
    QMenu *menu = view->findChild<QMenu *>(QLatin1String(name));
    return menu ? menu : view->findChild<QMenu *>(QStringLiteral("ExternalApplicationsMenu"));
}

void TZelvarMainForm::buildApplicationLinks()
{
    m_commands->BuildAppLinkMenus(applicationsMenu(ExplorerView(), "miApplications"),
                                  applicationsMenu(DatabaseView(), "miApplicationsDBE"));
}

void TZelvarMainForm::RebuildApplicationsMenu()
{
    // The merged copy keeps the item's tag and takes the source's name with the view's.
    QMenu *host = nullptr;
    // Takes the first item of the File menu that matches by tag or by name. The name is compared
    // by its beginning because the merged copy carries the view's name after it.
    for (QAction *item : FileEmbedItem->actions()) {
        QMenu *menu = item->menu();
        if (menu && (item->data().toInt() == kApplicationsMenuTag ||
                     menu->objectName().startsWith(QLatin1String("ExternalApplicationsMenu")))) {
            host = menu;
            break;
        }
    }
    if (!host)
        return;
    // clear() also deletes the actions the menu owns, so the copies of the previous run go
    // together with their connections and do not pile up.
    host->clear();
    const QList<QAction *> applications = m_commands->AppsToolbarPopupMenu->actions();
    for (QAction *application : applications) {
        // The menu gets copies that pass the click on to the original action. Were the originals
        // added instead, their other uses would share whatever is done to them here. The original
        // is the receiver, so the connection ends if it is destroyed.
        QAction *copy = host->addAction(application->icon(), application->text());
        copy->setToolTip(application->toolTip());
        connect(copy, &QAction::triggered, application, &QAction::trigger);
    }
    host->menuAction()->setEnabled(!applications.isEmpty());
}

void TZelvarMainForm::SetupToolbarDefaults()
{
    setupViewToolbar(ExplorerView(), false);
    setupViewToolbar(DatabaseView(), true);
}

// A drop-down tool button runs its default command and keeps its own picture.
void TZelvarMainForm::setupViewToolbar(TMainViewBaseFrame *view, bool database)
{
    if (!view)
        return;
    TRegZelvar &store = ZvGlobal()->Settings();
    auto command = [this](const char *name) { return m_commands->FindAction(QLatin1String(name)); };
    // Turns a stored number into a command by position. With the three tools commands, 1 gives
    // "actCDBWizard", while 3 or -1 gives null and the button gets no new default. Since the
    // numbers are stored, new commands belong at the end of a list; reordering would change what
    // saved settings mean.
    auto pick = [](int value, std::initializer_list<QAction *> commands) -> QAction * {
        return value >= 0 && value < int(commands.size()) ? *(commands.begin() + value) : nullptr;
    };
    const int tagEditors = database ? store.GetDBETagEditorsAction() : store.GetMP3ETagEditorsAction();
    const int removeTags = database ? store.GetDBERemoveTagsAction() : store.GetMP3ERemoveTagsAction();
    const int tools = database ? store.GetDBEToolsAction() : store.GetMP3EToolsEditorsAction();
    const int browse = database ? store.GetDBEBrowseDBAction() : store.GetMP3EBrowseDBAction();
    QAction *browseCommand =
        database ? pick(browse, {viewAction(view, "actBrowseAlbumListView"), viewAction(view, "actBrowseArtistListView"),
                                 viewAction(view, "actBrowseGenreListView")})
                 : pick(browse, {viewAction(view, "actBrowseAlbum"), viewAction(view, "actBrowseArtist"),
                                 viewAction(view, "actBrowseGenre")});
    // The database view lets the user choose among seven commands; in the file explorer the button
    // has one fixed command and no setting is read.
    QAction *databaseCommand =
        database ? pick(store.GetDBEDatabaseAction(),
                        {command("actAddToDBAssist"), command("actNewDBPic"), viewAction(view, "actNewLibrary"),
                         viewAction(view, "actNewVolume"), viewAction(view, "actSyncVolDelegate"),
                         command("actDBManagement"), command("actDBStatistics")})
                 : command("actAddToDBAssistWithFile");
    struct Default {
        const char *button;
        QAction *command;
        TActionGlyph glyph;
    };
    // One row for each button: its object name, the command a click runs, and its fixed picture.
    // The row with a null command receives the picture alone.
    const Default defaults[] = {
        {"TagEditorsToolButton",
         pick(tagEditors, {command("actDTEWizard"), command("actCDDBWizard"), command("actNewSTE"),
                           command("actLyrics3TagEditor")}),
         TActionGlyph::Tag},
        {"RemoveTagsToolButton",
         pick(removeTags, {command("actTagRemoveWizard"), command("actDeleteAllTags"), command("actDeleteID31"),
                           command("actDeleteID32"), command("actDeleteL3"), command("actDeleteOgg")}),
         TActionGlyph::Cross},
        {"ToolsToolButton", pick(tools, {command("actFRWizard"), command("actCDBWizard"), command("actBasicReport")}),
         TActionGlyph::Gear},
        {"BrowseToolButton", browseCommand, TActionGlyph::Columns},
        {"DatabaseToolButton", databaseCommand, TActionGlyph::Database},
        {"PlaylistsToolButton", command("actAddToNewPlaylist"), TActionGlyph::Playlist},
        {"AppsToolButton", nullptr, TActionGlyph::Arrow},
    };
    for (const Default &entry : defaults) {
        auto *button = view->FrameToolBar->findChild<QToolButton *>(QLatin1String(entry.button));
        if (!button)
            continue;
        // SetupToolbarDefaults runs again after each change of settings. Dropping the earlier
        // binding keeps one connection per button, tied to its present command.
        QObject::disconnect(m_bindings.take(button));
        const QIcon icon = glyphIcon(entry.glyph);
        if (entry.command) {
            // setDefaultAction() makes the button take over the action's icon, and it does so
            // again whenever the action changes. The picture is therefore set afterwards, once
            // below and again on each changed signal.
            button->setDefaultAction(entry.command);
            // The button shows its kind, whichever command it runs.
            m_bindings.insert(button, connect(entry.command, &QAction::changed, button,
                                              [button, icon] { button->setIcon(icon); }));
        }
        button->setIcon(icon);
    }
}

// ---------------------------------------------------------------- the shown folder

void TZelvarMainForm::watchExplorerFolder()
{
    const QString folder = GetExplorerFolder();
    // Both sides are compared as absolute paths, so another spelling relative to the current
    // directory does not restart the watch. The same folder is set again if the watcher has
    // stopped.
    if (QFileInfo(folder).absoluteFilePath() == QFileInfo(SHChangeNotify->Folder()).absoluteFilePath() &&
        SHChangeNotify->IsWatching())
        return;
    SHChangeNotify->SetFolder(folder);
}

bool TZelvarMainForm::inExplorerFolder(const QString &path)
{
    // True for files directly in the shown folder: with "/music" shown, "/music/a.mp3" matches and
    // "/music/live/a.mp3" does not. The slash is added on both sides so that "/music" and
    // "/music/" count as equal. With no folder shown the answer is false.
    const QString folder = GetExplorerFolder();
    return !folder.isEmpty() && PathHelpers::WithTrailingSlash(QFileInfo(path).path()) == PathHelpers::WithTrailingSlash(folder);
}

void TZelvarMainForm::onFileCreated(const QString &path)
{
    if (!m_shellNotificationsOn || !IsMPEGFileName(path))
        return;
    IAudioExplorer *explorer = Explorer();
    if (!explorer)
        return;
    // A list entry is added just when the explorer is on screen and shows the file's folder. The
    // header text below is refreshed in either case.
    if (GetViewKind() == 1 && inExplorerFolder(path)) {
        if (TCLVContainer *list = explorer->GetContainer())
            list->AddFile(path);
    }
    explorer->UpdateHeaderText(false);
}

void TZelvarMainForm::onFileDeleted(const QString &path)
{
    if (!m_shellNotificationsOn || !IsMPEGFileName(path))
        return;
    // The quick tag views are told before the tests on the main view and folder, because they may
    // hold the file even when the explorer is not shown. The payload lives on the stack for the
    // length of the broadcast, so listeners must not keep its address.
    if (currentSubView("AFE") == QLatin1String("AFE Quick Tag View")) {
        TStringEventObject payload(path);
        EventManager().Broadcast(ZvEvent::ShellFileDeleted, &payload);
    }
    if (currentSubView("DBE") == QLatin1String("DBE Quick Tag View")) {
        TStringEventObject payload(path);
        EventManager().Broadcast(ZvEvent::ShellFolderDeleted, &payload);
    }
    IAudioExplorer *explorer = Explorer();
    if (!explorer || GetViewKind() != 1 || !inExplorerFolder(path))
        return;
    if (TCLVContainer *list = explorer->GetContainer())
        list->DeleteItemByFileName(path);
    explorer->UpdateHeaderText(false);
}

void TZelvarMainForm::onFileRenamed(const QString &oldPath, const QString &newPath)
{
    // One MPEG name of the two is enough, so a finished download renamed from "a.part" to "a.mp3"
    // is noticed as well.
    if (!m_shellNotificationsOn || !(IsMPEGFileName(oldPath) || IsMPEGFileName(newPath)) || GetViewKind() != 1)
        return;
    IAudioExplorer *explorer = Explorer();
    TCLVContainer *list = explorer ? explorer->GetContainer() : nullptr;
    if (!list)
        return;
    // With "/m" shown: "/m/a.mp3" to "/m/b.mp3" renames the entry, a move to "/x/a.mp3" removes
    // it, and a move from "/x" into "/m" adds the new path. If neither path is inside, the removal
    // branch is taken with the old path.
    const bool oldInside = inExplorerFolder(oldPath);
    const bool newInside = inExplorerFolder(newPath);
    if (oldInside && newInside)
        list->RenameItem(oldPath, newPath);
    else if (!newInside)
        list->DeleteItemByFileName(oldPath);
    else
        list->AddFile(newPath);
    explorer->UpdateHeaderText(false);
}

// ---------------------------------------------------------------- browsing the library by one value

void TZelvarMainForm::browseByCondition(const TSqlCondition &condition, const QString &headerFormat,
                                        const QString &value)
{
    // The header is written after the query so that it names the value being browsed. It is also
    // written when there is no database explorer.
    if (IDatabaseExplorer *database = Database())
        database->RunStandardQuery(condition);
    SetHeaderText(formatted(headerFormat, value));
}

void TZelvarMainForm::BrowseArtistInDatabase(const QString &artist)
{
    // trigger() runs switchMainView before it returns, and that sets a header of its own. The
    // query and its header text therefore have to follow it.
    actCreateDBExplorerView->trigger();
    // The query needs the stored form of the artist, the header the form the user saw, so the text
    // is converted for the condition alone. It is bound to the question mark, and a quote in a
    // name needs no escaping.
    browseByCondition(TSqlCondition("tblDetail.artist = ?", {ZvGlobal()->ArtistFromDisplay(artist)}),
                      ZvGlobal()->GetMiscText(52), artist);
}

void TZelvarMainForm::BrowseAlbumInDatabase(const QString &album)
{
    actCreateDBExplorerView->trigger();
    browseByCondition(TSqlCondition("tblDetail.album = ?", {ZvGlobal()->AlbumFromDisplay(album)}),
                      ZvGlobal()->GetMiscText(53), album);
}

void TZelvarMainForm::BrowseGenreInDatabase(const QString &genre)
{
    actCreateDBExplorerView->trigger();
    browseByCondition(TSqlCondition("tblDetail.genre = ?", {ZvGlobal()->GenreFromDisplay(genre)}),
                      ZvGlobal()->GetMiscText(54), genre);
}

void TZelvarMainForm::BrowseYearInDatabase(const QString &year)
{
    actCreateDBExplorerView->trigger();
    bool whole = false;
    // " 1999 " is accepted as 1999, while an empty text or "1999a" leaves the flag false. The
    // error then quotes the text as it was given, and the database view, already opened above,
    // stays on screen without a query.
    const int number = year.trimmed().toInt(&whole);
    if (!whole) {
        MessageService::ShowError(QStringLiteral("'%1' is not a valid integer value").arg(year));
        return;
    }
    // The same number is bound twice, once for each year column, and a match in either one is
    // enough.
    browseByCondition(TSqlCondition("tblDetail.recyear = ? OR tblDetail.relyear = ?", {number, number}),
                      ZvGlobal()->GetMiscText(55), year);
}

void TZelvarMainForm::OpenDatabaseSubView(int kind)
{
    // 0, 1 and 2 pick a sub-view; any other number just opens the database view. The sub-view is
    // chosen first, because switchMainView asks for its kind when it sets the album commands.
    const char *names[] = {"actAlbumView", "actNewCustomView", "actSearchView"};
    if (kind >= 0 && kind < 3)
        trigger(viewAction(DatabaseView(), names[kind]));
    actCreateDBExplorerView->trigger();
}

void TZelvarMainForm::RunAddToDatabaseAssistant()
{
    trigger(m_commands->actAddToDBAssist);
}

// ---------------------------------------------------------------- settings, status, outside programs

void TZelvarMainForm::ApplyChangedSettings()
{
    TRegZelvar &store = ZvGlobal()->Settings();
    // The stored mode 0 stands for transferring everything; any other value clears the flag.
    m_transferAll = store.GetPLTransferMode() == 0;
    if (TCLVContainer *list = GetActiveContainer()) {
        // A layout the user has changed is saved first, since the columns are created afresh
        // further down and unsaved changes could be lost there.
        if (list->LayoutChanged())
            list->SaveColumnSettings();
        list->SetDisplayOptions(false, store.GetItalicize(), false);
    }
    ApplyTraySettings();
    // Toolbar defaults and application links depend on the stored settings and are built anew. The
    // File menu comes last of the three because it copies the application actions as they stand at
    // that moment.
    SetupToolbarDefaults();
    buildApplicationLinks();
    RebuildApplicationsMenu();
    for (TMainViewBaseFrame *view : {ExplorerView(), DatabaseView()}) {
        // Container 0 belongs to the file explorer and 1 to the database view. Columns are rebuilt
        // in both, not just in the active list, before each view applies its own settings.
        if (TCLVContainer *list = view == ExplorerView() ? GetContainer(0) : GetContainer(1))
            list->CreateColumnsFromFile(QString());
        view->ApplySettings();
    }
}

void TZelvarMainForm::ShowActivityStatus(int kind)
{
    // The kind is the position in this table: 4 shows "Reading Database..." and 0 clears the
    // panel. A new text goes at the end so that existing numbers keep their meaning.
    static const char *const texts[] = {"",
                                        "Scanning...",
                                        "Updating...",
                                        "Caching...",
                                        "Reading Database...",
                                        "Rating files...",
                                        "Deleting tags...",
                                        "Updating Database...",
                                        "Reindexing..."};
    // A number outside the table leaves the previous text standing.
    if (kind >= 0 && kind < int(std::size(texts)))
        StatusPanels[1]->setText(QLatin1String(texts[kind]));
    // repaint() draws at once, whereas update() would wait for the event loop, which may not run
    // again until the announced work is over.
    MainStatusBar->repaint();
}

void TZelvarMainForm::openWebAddress(const char *settingName, const char *defaultAddress)
{
    // The address is handed to the desktop, which picks the program by its scheme: a browser for a
    // web address, the mail program for the "mailto:" default.
    QDesktopServices::openUrl(QUrl(preferenceText(settingName, defaultAddress)));
}

// The desktop's volume control, named by a setting since desktops differ.
QStringList TZelvarMainForm::mixerCommand()
{
    // The setting may hold arguments as well as a program. Splitting respects double quotes, so a
    // quoted path with spaces stays one entry, and an empty setting gives an empty list, which
    // both callers handle.
    return QProcess::splitCommand(preferenceText("Mixer Program", "pavucontrol"));
}

void TZelvarMainForm::startMixer()
{
    // The first entry is the program and the rest its arguments. The test for an empty list has to
    // come before takeFirst(), which needs at least one entry.
    QStringList arguments = mixerCommand();
    if (arguments.isEmpty())
        return;
    const QString program = arguments.takeFirst();
    // Started detached, the volume control keeps running after this window closes. The error
    // covers a program that could not be launched, not one that fails later.
    if (!QProcess::startDetached(program, arguments))
        MessageService::ShowError(QStringLiteral("%1 could not be started.").arg(program));
}
