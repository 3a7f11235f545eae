// The database view's actions, menus and tool bar.
#include "DBEViewBaseFrame.h"

#include "CLVDBEContainer.h"
#include "DBENewAlbumFrameFrame.h"
#include "DBENewCustomViewFrame.h"
#include "DBSearchMainForm.h"

#include "mainwindow/gui/ActionDataModule.h"
#include "mainwindow/gui/ActionImages.h"
#include "mainwindow/gui/IMainForm.h"
#include "mainwindow/gui/PlaylistTarget.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <initializer_list>

namespace {

// Goes through QPixmap, which Qt allows only once the GUI application object exists, so this
// cannot be called from a static initialiser. Without a size it draws 24 pixels, and the view
// switches ask for 16.
QIcon glyphIcon(TActionGlyph glyph, int size = 24)
{
    return QIcon(QPixmap::fromImage(DrawActionGlyph(glyph, size)));
}

} // namespace

// Runs before createMenus and createToolbar, because both insert these action pointers into what
// they build. The actions are children of the view and are deleted with it.
void TDBEViewBaseFrame::createActions()
{
    // Takes the member pointer by reference, so a single call both creates the action and stores
    // it in the field. Leaving out the shortcut gives an empty key sequence, which binds no key.
    auto make = [this](QAction *&action, const char *name, const QString &caption,
                       const QKeySequence &shortcut = {}) {
        action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        // The keys work while the view or one of its child widgets has the focus. Ctrl+1 pressed
        // elsewhere in the window therefore does not reach this view.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Qt checks the shortcut context against the widgets an action has been added to. Being a
        // child of the view is not enough: without this call the keys would not respond across the
        // view.
        addAction(action);
    };
    make(actDelete, "actDelete", QStringLiteral("Delete Items..."));
    make(actRefresh, "actRefresh", QStringLiteral("Refresh"));
    make(actMoveUp, "actMoveUp", QStringLiteral("Move Up"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    make(actMoveDown, "actMoveDown", QStringLiteral("Move Down"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    // Has no caption and goes into none of the menus built below. It gives the double-click a
    // named action that can be triggered like the others.
    make(actDBLClick, "actDBLClick", QString());
    make(actBrowseArtistListView, "actBrowseArtistListView",
         QStringLiteral("Browse All Items From This Artist"));
    make(actBrowseAlbumListView, "actBrowseAlbumListView",
         QStringLiteral("Browse All Items From This Album"));
    make(actBrowseGenreListView, "actBrowseGenreListView", QStringLiteral("Browse All Items In This Genre"));
    make(actAlbumView, "actAlbumView", QStringLiteral("Albums"), QKeySequence(Qt::CTRL | Qt::Key_1));
    make(actNewCustomView, "actNewCustomView", QStringLiteral("Custom View"),
         QKeySequence(Qt::CTRL | Qt::Key_2));
    make(actSearchView, "actSearchView", QStringLiteral("Search"), QKeySequence(Qt::CTRL | Qt::Key_3));
    make(actQuickTagEditor, "actQuickTagEditor", QStringLiteral("Quick Tag Editor"),
         QKeySequence(Qt::CTRL | Qt::Key_5));
    make(actSyncVolDelegate, "actSyncVolDelegate", QStringLiteral("Synchronize Volume..."));

    // These work on selected rows, and nothing is selected yet when the view is built, so they
    // start greyed out.
    for (QAction *disabled : {actDelete, actMoveUp, actMoveDown, actBrowseArtistListView,
                              actBrowseAlbumListView, actBrowseGenreListView})
        disabled->setEnabled(false);
    actRefresh->setIcon(glyphIcon(TActionGlyph::Arrow));
    // One table drives both the set-up loop below and the side bar loop at the end, so a view
    // switch added here gets its icon, category and side bar entry together. Its triggered handler
    // still has to be connected separately.
    const std::pair<QAction *, TActionGlyph> views[] = {{actAlbumView, TActionGlyph::Disc},
                                                        {actNewCustomView, TActionGlyph::Bars},
                                                        {actSearchView, TActionGlyph::Info},
                                                        {actQuickTagEditor, TActionGlyph::Tag}};
    for (const auto &[action, glyph] : views) {
        // Qt flips the check mark of a checkable action before it emits triggered, so
        // switchSubView runs with the clicked action's state already changed. No QActionGroup is
        // set up here, so Qt does not uncheck the other three by itself.
        action->setCheckable(true);
        action->setProperty("category", QStringLiteral("DBViews"));
        action->setIcon(glyphIcon(glyph, 16));
    }

    // The lambdas drop the checked flag that triggered carries. Passing the view as context object
    // makes Qt cut each connection when the view is destroyed, so the captured pointer is not used
    // after that.
    connect(actDelete, &QAction::triggered, this, [this] { DeleteSelectedItems(); });
    connect(actRefresh, &QAction::triggered, this, [this] { refreshExecute(); });
    // The argument is the direction: -1 moves the selection towards the top and 1 towards the
    // bottom.
    connect(actMoveUp, &QAction::triggered, this, [this] { moveSelection(-1); });
    connect(actMoveDown, &QAction::triggered, this, [this] { moveSelection(1); });
    connect(actDBLClick, &QAction::triggered, this, [this] { doubleClick(); });
    connect(actBrowseArtistListView, &QAction::triggered, this,
            [this] { browseFromFirstSelected(DBEViewQueries::TBrowseField::Artist); });
    connect(actBrowseAlbumListView, &QAction::triggered, this,
            [this] { browseFromFirstSelected(DBEViewQueries::TBrowseField::Album); });
    connect(actBrowseGenreListView, &QAction::triggered, this,
            [this] { browseFromFirstSelected(DBEViewQueries::TBrowseField::Genre); });
    connect(actAlbumView, &QAction::triggered, this, [this] { switchSubView(AlbumKind); });
    connect(actNewCustomView, &QAction::triggered, this, [this] { switchSubView(CustomKind); });
    connect(actSearchView, &QAction::triggered, this, [this] { switchSubView(SearchKind); });
    connect(actQuickTagEditor, &QAction::triggered, this, [this] { switchSubView(QuickTagKind); });
    // Forwards to the custom view's own command. CustomView is read at the click and not here, so
    // it may be created after this function has run, but it must exist before the action is
    // triggered.
    connect(actSyncVolDelegate, &QAction::triggered, this,
            [this] { CustomView->actSynchronizeVolume->trigger(); });
    // The side bar receives the same action objects that the Views menu shows, so check marks and
    // enabled state stay in step between the two.
    for (const auto &[action, glyph] : views)
        AddSideBarAction(action);
}

// Without a parent argument the view owns the menu. QMenu::addMenu does not take ownership, which
// is why createMenus can hang one menu under several others and keep some in local variables.
QMenu *TDBEViewBaseFrame::newMenu(const QString &name, const QString &title, QWidget *parent)
{
    auto *menu = new QMenu(title, parent ? parent : this);
    menu->setObjectName(name);
    // The entry that opens the menu gets its own name: for RatingMenu it is RatingMenuItem. Code
    // that searches by object name can thus tell the two apart.
    menu->menuAction()->setObjectName(name + QStringLiteral("Item"));
    return menu;
}

// Adds one item per call. A click does not change the files directly: it stores the value in the
// action data module and then triggers the shared command, which has to pick the value up from
// there.
void TDBEViewBaseFrame::addSetValueItems(QMenu *menu, const char *commandName, int value,
                                         const QString &caption, const QKeySequence &shortcut)
{
    auto *item = new QAction(caption, menu);
    // The menu's object name must already be set, as newMenu does. Value 5 in RatingMenu gives
    // RatingMenu5, so values must be unique within a menu for the names to be unique.
    item->setObjectName(QStringLiteral("%1%2").arg(menu->objectName()).arg(value));
    item->setShortcut(shortcut);
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    menu->addAction(item);
    // An item with a key is also added to the view, so that the key works while the menu is
    // closed. Of the three value menus, Rating is the one that passes keys.
    if (!shortcut.isEmpty())
        addAction(item);
    const QString name = QString::fromLatin1(commandName);
    // The name and value are captured by copy because the click comes long after the caller's loop
    // has ended. Module and command are looked up at each click, and if either is missing nothing
    // is stored.
    connect(item, &QAction::triggered, this, [name, value] {
        TActionDataModule *module = ActionDataModule();
        QAction *run = module ? module->FindAction(name) : nullptr;
        if (!run)
            return;
        // The command name selects the field that receives the value. Every name other than these
        // two falls through to PendingQuality, so a further kind of value needs its own branch
        // here. The tables below use 0 to 7, well within quint8.
        if (name == QLatin1String("actRating"))
            module->SetPendingRating(quint8(value));
        else if (name == QLatin1String("actReleaseType"))
            module->PendingReleaseType = quint8(value);
        else
            module->PendingQuality = quint8(value);
        // Must come after the value is stored, since the command would otherwise run with the
        // value left from an earlier click.
        run->trigger();
    });
}

// Submenus are built first and then hung into the larger menus, so a block may only use menus
// created above it. It needs the actions from createActions and has to run before createToolbar,
// which attaches several of these menus to buttons.
void TDBEViewBaseFrame::createMenus()
{
    // Commands of the command list and the main window; a missing one leaves no item.
    auto add = [this](QMenu *menu, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            // The null test comes first so that neither lookup is handed a null name.
            if (!name) {
                menu->addSeparator();
            } else if (QAction *action = command(name)) {
                // The menu shows the action without owning it. A command listed in several menus
                // is one object, so disabling it greys it out in each of them.
                menu->addAction(action);
            } else if (QAction *own = mainWindowAction(name)) {
                menu->addAction(own);
            }
        }
    };
    // Marks a separator in the name lists. QMenu by default collapses neighbouring separators and
    // hides those at either end, so commands that were not found do not leave doubled lines.
    const std::nullptr_t sep = nullptr;

    RatingMenu = newMenu(QStringLiteral("RatingMenu"), QStringLiteral("Rating"));
    // Each row holds the stored value, the caption and the key used with Ctrl+Shift. Ctrl+Shift+Z
    // sets 5 and Ctrl+Shift+N sets 0, which removes the rating. On a QWERTY keyboard the six keys
    // lie side by side.
    const std::tuple<int, const char *, Qt::Key> ratings[] = {
        {5, "Awesome", Qt::Key_Z}, {4, "Very Good", Qt::Key_X}, {3, "Good", Qt::Key_C},
        {2, "Poor", Qt::Key_V},    {1, "Bad", Qt::Key_B},       {0, "No Rating", Qt::Key_N}};
    for (const auto &[value, caption, key] : ratings)
        addSetValueItems(RatingMenu, "actRating", value, QString::fromLatin1(caption),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | key));
    ReleaseTypeMenu = newMenu(QStringLiteral("ReleaseTypeMenu"), QStringLiteral("Release Type"));
    // The rows give the order on screen, while the number is what gets stored. The clearing entry
    // is therefore last although its value is 0, and rows can be reordered without changing their
    // meaning.
    const std::pair<int, const char *> releaseTypes[] = {
        {1, "Set As Maxi/EP"},          {2, "Set As Album"},   {3, "Set As Compilation"},
        {4, "Set As Bootleg"},          {5, "Set As Sampler"}, {6, "Set As Soundtrack"},
        {7, "Set As Live Performance"}, {0, "No Release Type"}};
    for (const auto &[value, caption] : releaseTypes)
        addSetValueItems(ReleaseTypeMenu, "actReleaseType", value, QString::fromLatin1(caption));
    QualityMenu = newMenu(QStringLiteral("QualityMenu"), QStringLiteral("Quality"));
    // These items run actSetQuality, which addSetValueItems handles in its last branch.
    const std::pair<int, const char *> qualities[] = {{5, "Excellent"}, {4, "Very Good"}, {3, "Good"},
                                                      {2, "Fair"},      {1, "Poor"},      {0, "No Quality"}};
    for (const auto &[value, caption] : qualities)
        addSetValueItems(QualityMenu, "actSetQuality", value, QString::fromLatin1(caption));

    QMenu *tagEditors = newMenu(QStringLiteral("TagEditorsMenu"), QStringLiteral("Tag Editors"));
    add(tagEditors, {"actDTEWizard", "actCDDBWizard", "actNewSTE", sep, "actLyrics3TagEditor"});
    QMenu *tools = newMenu(QStringLiteral("ToolsMenu"), QStringLiteral("Tools"));
    add(tools, {"actNewDBPic", "actAddAudioCD", "actSyncVolume", "actDuplicateFinder", sep,
                "actMarkAsUniqueRecord", "actAddToAlbum", sep, "actFRWizard", sep, "actExportPlaylist",
                "actBasicReport", "actCDBWizard", sep, "actMPEGAnalyzer", "SFVManagerAction"});
    // Starts with just the fixed command. The playlist entries are put in later by
    // rebuildPlaylistMenu, which works on this same menu.
    miPlaylists = newMenu(QStringLiteral("miPlaylists"), QStringLiteral("Add to Playlist"));
    add(miPlaylists, {"actAddToNewPlaylist"});
    AddMenu = newMenu(QStringLiteral("AddMenu"), QStringLiteral("Add"));
    AddMenu->addMenu(miPlaylists);
    AddMenu->addSeparator();
    add(AddMenu, {"actAddToDBAssist"});
    BrowseMenu = newMenu(QStringLiteral("BrowseMenu"), QStringLiteral("Browse"));
    BrowseMenu->addActions({actBrowseArtistListView, actBrowseAlbumListView, actBrowseGenreListView});
    QMenu *set = newMenu(QStringLiteral("SetMenu"), QStringLiteral("Set"));
    set->addMenu(RatingMenu);
    set->addMenu(ReleaseTypeMenu);
    set->addMenu(QualityMenu);
    ExternalApplicationsMenu =
        newMenu(QStringLiteral("miApplicationsDBE"), QStringLiteral("External Applications"));
    // No applications are added here. The same menu object hangs in both the list popup and
    // FileEmbedMenu, so entries put into it later appear in both places.
    ExternalApplicationsMenu->menuAction()->setData(9999);
    SwitchTagsMenu = newMenu(QStringLiteral("SwitchTagsMenu"), QStringLiteral("Switch Tags"));
    add(SwitchTagsMenu, {"actSwitchArtistAlbum", "actSwitchArtistTitle", "actSwitchCommentTitle",
                         "actSwitchCommentRemix", sep, "actSwitchTagsCustom"});
    QMenu *removeTags = newMenu(QStringLiteral("RemoveTagsMenu"), QStringLiteral("Remove Tags"));
    QMenu *deleteFields = newMenu(QStringLiteral("DeleteFieldsMenu"), QStringLiteral("Delete Fields"));
    add(deleteFields,
        {"actDeleteArtist", "actDeleteTitle", "actDeleteAlbum", "actDeleteComment", "actDeleteGenre",
         "actDeleteRecYear", "actDeleteRelYear", "actDeleteCD", "actDeleteTrack"});
    QMenu *deleteTags = newMenu(QStringLiteral("DeleteEntireTagsMenu"), QStringLiteral("Delete Entire Tags"));
    add(deleteTags,
        {"actDeleteAllTags", sep, "actDeleteID31", "actDeleteID32", sep, "actDeleteL3", sep, "actDeleteOgg"});
    removeTags->addMenu(deleteFields);
    removeTags->addMenu(deleteTags);
    removeTags->addSeparator();
    add(removeTags, {"actTagRemoveWizard"});

    ListViewPopupMenu = newMenu(QStringLiteral("ListViewPopupMenu"), QString());
    // The order of this list is the order on screen. The submenus are shared with the menus
    // further down and not copied.
    for (QMenu *sub : {tagEditors, tools, AddMenu, BrowseMenu, set, ExternalApplicationsMenu})
        ListViewPopupMenu->addMenu(sub);
    ListViewPopupMenu->addSeparator();
    add(ListViewPopupMenu, {"actOrsenPlay"});
    ListViewPopupMenu->addSeparator();
    ListViewPopupMenu->addMenu(SwitchTagsMenu);
    ListViewPopupMenu->addMenu(removeTags);
    ListViewPopupMenu->addSeparator();
    add(ListViewPopupMenu, {"MoveUpAction", "MoveDownAction", sep, "actCopyFiles", "actMoveFiles"});
    // The view's own actions are inserted directly, because the add helper looks names up among
    // the shared commands and the main window's actions.
    ListViewPopupMenu->addAction(actDelete);
    ListViewPopupMenu->addSeparator();
    add(ListViewPopupMenu, {"actProperties"});

    HeaderPopupMenu = newMenu(QStringLiteral("HeaderPopupMenu"), QString());
    add(HeaderPopupMenu, {"actConfigureColumns", sep, "actLoadColumns", "actSaveColumns", "actSaveColumnsAs",
                          sep, "actAutoFitColumns"});

    ViewsPopupMenu = newMenu(QStringLiteral("ViewsPopupMenu"), QStringLiteral("Views"));
    ViewsPopupMenu->addActions({actAlbumView, actNewCustomView, actSearchView, actQuickTagEditor});
    ToolbarTagToolsPopupMenu =
        newMenu(QStringLiteral("ToolbarTagToolsPopupMenu"), QStringLiteral("Tag Editors"));
    // Offers the same commands as the Tag Editors submenu, without its separator. A command added
    // to one list has to be added to the other by hand.
    add(ToolbarTagToolsPopupMenu, {"actDTEWizard", "actCDDBWizard", "actNewSTE", "actLyrics3TagEditor"});
    ToolbarDeleteTagsPopupMenu =
        newMenu(QStringLiteral("ToolbarDeleteTagsPopupMenu"), QStringLiteral("Remove Tags"));
    add(ToolbarDeleteTagsPopupMenu, {"actDeleteAllTags", "actDeleteID31", "actDeleteID32", "actDeleteL3",
                                     "actDeleteOgg", "actTagRemoveWizard"});
    ToolbarToolsPopupMenu = newMenu(QStringLiteral("ToolbarToolsPopupMenu"), QStringLiteral("Tools"));
    add(ToolbarToolsPopupMenu,
        {"actFRWizard", "actBasicReport", "actCDBWizard", "actMPEGAnalyzer", "SFVManagerAction"});
    ToolbarDatabasePopupMenu =
        newMenu(QStringLiteral("ToolbarDatabasePopupMenu"), QStringLiteral("Database"));
    add(ToolbarDatabasePopupMenu, {"actAddToDBAssist", "actNewDBPic", "actAddAudioCD",
                                   "actMarkAsUniqueRecord", "actAddToAlbum", "actDuplicateFinder"});
    // Takes the place that actSyncVolume has in the Tools and Database menus. This one goes
    // through the custom view's command instead of the shared one.
    ToolbarDatabasePopupMenu->addAction(actSyncVolDelegate);
    add(ToolbarDatabasePopupMenu, {"actDBManagement", "actDBStatistics"});
    BrowseByPopupMenu = newMenu(QStringLiteral("BrowseByPopupMenu"), QStringLiteral("Browse"));
    // Holds the same three actions as BrowseMenu, but as a separate menu object. When
    // setSubtrackMenus greys out BrowseMenu, this one is not affected.
    BrowseByPopupMenu->addActions({actBrowseArtistListView, actBrowseAlbumListView, actBrowseGenreListView});

    FileEmbedMenu = newMenu(QStringLiteral("FileEmbedMenu"), QString());
    QMenu *database = newMenu(QStringLiteral("DatabaseMenu"), QStringLiteral("Database"));
    add(database, {"actDBManagement", sep, "actAddToDBAssist", "actAddAudioCD", "actNewDBPic", sep,
                   "actSyncVolume", "actDuplicateFinder", sep, "actDBStatistics"});
    QMenu *playlist = newMenu(QStringLiteral("PlaylistMenu"), QStringLiteral("Playlist"));
    add(playlist, {"actAddToNewPlaylist", sep, "actExportPlaylist"});
    FileEmbedMenu->addMenu(database);
    FileEmbedMenu->addMenu(playlist);
    FileEmbedMenu->addMenu(ExternalApplicationsMenu);
    FileEmbedMenu->addSeparator();
    add(FileEmbedMenu, {"actSettings", "actWordPrefs", "actConfigureColumns", sep, "actExit"});

    EditEmbedMenu = newMenu(QStringLiteral("EditEmbedMenu"), QString());
    add(EditEmbedMenu, {"actCopyFiles", "actMoveFiles", "actDeleteFiles", sep, "actSelectAll",
                        "actSelectNone", "actSelectInverted", "actSelectAllUnavailable", sep});
    // These are the menus already placed under Set. A QMenu has a single menuAction, so greying
    // out RatingMenu in setSubtrackMenus shows here as well.
    EditEmbedMenu->addMenu(RatingMenu);
    EditEmbedMenu->addMenu(ReleaseTypeMenu);
    EditEmbedMenu->addMenu(QualityMenu);

    ToolsEmbedMenu = newMenu(QStringLiteral("ToolsEmbedMenu"), QString());
    ToolsEmbedMenu->addMenu(tagEditors);
    ToolsEmbedMenu->addSeparator();
    add(ToolsEmbedMenu, {"actFRWizard", "actBasicReport", "actCDBWizard", sep, "actMarkAsUniqueRecord",
                         "actAddToAlbum", sep});
    ToolsEmbedMenu->addMenu(SwitchTagsMenu);
    ToolsEmbedMenu->addMenu(removeTags);
    add(ToolsEmbedMenu, {sep, "actBackup", sep, "actMPEGAnalyzer", "SFVManagerAction", sep});
    ToolsEmbedMenu->addMenu(BrowseMenu);
    ToolsEmbedMenu->addSeparator();
    QMenu *advanced = newMenu(QStringLiteral("AdvancedMenu"), QStringLiteral("Advanced"));
    add(advanced, {"actSetAsAlbumPicture", sep, "actRemapPath", "actRemapFilename", sep, "actImportTags",
                   "actExportTags", "actSynchronizeTags", sep, "actExtractAttachedPictures", sep,
                   "actFilenameChanger"});
    ToolsEmbedMenu->addMenu(advanced);
}

// Either action or menu may be null, and a negative glyph means no icon of its own. The order of
// the steps matters: setDefaultAction copies text, icon and tool tip from the action, and the
// later steps overwrite parts of that.
QToolButton *TDBEViewBaseFrame::addToolButton(const QString &name, QAction *action, QMenu *menu, int glyph)
{
    auto *button = new QToolButton(FrameToolBar);
    button->setObjectName(name);
    if (action)
        button->setDefaultAction(action);
    if (menu) {
        button->setMenu(menu);
        // The main part runs the button's default command once the window gives it one.
        button->setPopupMode(QToolButton::MenuButtonPopup);
        // Replaces the tool tip taken from a default action, so a drop-down is described by its
        // menu's title.
        button->setToolTip(menu->title());
    }
    if (glyph >= 0)
        button->setIcon(glyphIcon(TActionGlyph(glyph)));
    button->setAutoRaise(true);
    FrameToolBar->addWidget(button);
    // Returned so that the caller can adjust the finished button, as createToolbar does for the
    // views button.
    return button;
}

// The window finds the buttons by their names and gives the drop-downs their
// default commands.
void TDBEViewBaseFrame::createToolbar()
{
    // If the main window lacks the action, the lookup gives null and the button is still created,
    // with its name and icon but no command.
    addToolButton(QStringLiteral("AFEToolButton"), mainWindowAction("actCreateMP3ExplorerView"), nullptr,
                  int(TActionGlyph::Folder));
    addToolButton(QStringLiteral("DBEToolButton"), mainWindowAction("actCreateDBExplorerView"), nullptr,
                  int(TActionGlyph::Database));
    // This button has no command for its main part, so the split style set by addToolButton is
    // replaced: a click anywhere on it opens the menu.
    addToolButton(QStringLiteral("ViewsToolButton"), nullptr, ViewsPopupMenu, int(TActionGlyph::Columns))
        ->setPopupMode(QToolButton::InstantPopup);
    addToolButton(QStringLiteral("RefreshToolButton"), actRefresh, nullptr, int(TActionGlyph::Arrow));
    addToolButton(QStringLiteral("TagEditorsToolButton"), nullptr, ToolbarTagToolsPopupMenu,
                  int(TActionGlyph::Tag));
    addToolButton(QStringLiteral("RemoveTagsToolButton"), nullptr, ToolbarDeleteTagsPopupMenu,
                  int(TActionGlyph::Cross));
    addToolButton(QStringLiteral("ToolsToolButton"), nullptr, ToolbarToolsPopupMenu, int(TActionGlyph::Gear));
    addToolButton(QStringLiteral("DatabaseToolButton"), nullptr, ToolbarDatabasePopupMenu,
                  int(TActionGlyph::Database));
    // The playlist and application menus belong to the module. Without it both buttons are left
    // out, while the rest of the bar is built as usual.
    TActionDataModule *module = ActionDataModule();
    if (module)
        addToolButton(QStringLiteral("PlaylistsToolButton"), nullptr, module->PlaylistsToolbarPopupMenu,
                      int(TActionGlyph::Playlist));
    addToolButton(QStringLiteral("BrowseToolButton"), nullptr, BrowseByPopupMenu, int(TActionGlyph::Columns));
    // Tested a second time because the Browse button stands between the two module buttons, and
    // buttons appear in the order they are added. The glyph -1 keeps the icon that comes with the
    // command.
    if (module)
        addToolButton(QStringLiteral("AppsToolButton"), command("actLaunchDefaultApp"),
                      module->AppsToolbarPopupMenu, -1);
    // Added as a plain action, so the tool bar makes the button itself, with the action's own icon
    // and without one of the object names used above.
    if (QAction *add = command("actAddToDBAssist"))
        FrameToolBar->addAction(add);
}

// Needs the menus and the three sub-views to exist, since their pointers are sent out here. It
// announces them one after another, so that listeners can add to them.
void TDBEViewBaseFrame::InitializeView()
{
    // The list type is spelled out because menus and sub-views have different classes and share
    // only the QObject base. Listeners therefore also receive objects that are not a QMenu and
    // have to check the type.
    for (QObject *menu : std::initializer_list<QObject *>{
             ListViewPopupMenu, AlbumView, CustomView, SearchForm, ToolbarTagToolsPopupMenu,
             ToolbarDeleteTagsPopupMenu, ToolbarToolsPopupMenu, ToolbarDatabasePopupMenu, BrowseByPopupMenu})
        EventManager().Broadcast(ZvEvent::PopupMenuBuilt, menu);
}

// Wraps the playlist object in a TPlaylistTarget so that both sources share one rebuild. Null
// becomes a default-constructed target, and the menu is still rebuilt.
void TDBEViewBaseFrame::FillPlaylistMenuFromPlaylistObject(IOrsenPlaylistAutoObject *playlistObject)
{
    rebuildPlaylistMenu(playlistObject ? TPlaylistTarget(playlistObject) : TPlaylistTarget());
}

void TDBEViewBaseFrame::FillPlaylistMenuFromPlayer(IOrsenPlayer3 *player)
{
    rebuildPlaylistMenu(player ? TPlaylistTarget(player) : TPlaylistTarget());
}

void TDBEViewBaseFrame::rebuildPlaylistMenu(const TPlaylistTarget &source)
{
    // Without the module the menu keeps its present items, and the naming loop below still runs
    // over them.
    if (TActionDataModule *module = ActionDataModule())
        module->FillPlaylistMenu(miPlaylists, source);
    // The items are named after the view, in their order.
    int index = 0;
    // The counter advances only for items that get a name. With the new-playlist command, a
    // separator and two playlists in the menu, the playlists become miDBEPlaylistItem0 and
    // miDBEPlaylistItem1.
    for (QAction *item : miPlaylists->actions()) {
        // The new-playlist command is one object shared with other menus, so renaming it here
        // would rename it everywhere.
        if (!item->isSeparator() && item != command("actAddToNewPlaylist"))
            item->setObjectName(QStringLiteral("miDBEPlaylistItem%1").arg(index++));
    }
}

void TDBEViewBaseFrame::enableCommandsForSelection()
{
    constexpr int databaseView = 2;
    // The explorer's menus share these commands: another view's list never sets them.
    TActionDataModule *module = ActionDataModule();
    // With another view kind in front, or without a module or main window, the commands keep the
    // state they have. The container is dereferenced without a test, so it must be set before this
    // is called.
    if (module && m_main && m_main->GetViewKind() == databaseView)
        module->EnableForSelection(*m_container, databaseView);
}

// Called with true it greys out the four submenus and clears the list popup flag, and with false
// it restores both, so it has to be called again when the selection leaves a subtrack.
void TDBEViewBaseFrame::setSubtrackMenus(bool subtrackSelected)
{
    // Disabling the menuAction greys out the entry that opens the submenu. The items inside keep
    // their own enabled state, so nothing has to be remembered for restoring them.
    for (QMenu *menu : {AddMenu, BrowseMenu, RatingMenu, SwitchTagsMenu})
        menu->menuAction()->setEnabled(!subtrackSelected);
    m_listPopupEnabled = !subtrackSelected;
}
