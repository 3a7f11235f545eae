/*
 * Runs the explorer view: a file list in the middle, a folder tree and a quick tag editor taking
 * turns in the side bar, and a summary, a quick filter and a small player around them. A changed
 * selection goes to selectionChanged, which gathers it in m_selection and broadcasts it;
 * HandleEvent picks that event up and updates commands, status line and move actions. Menus and
 * tool bar are put together from action names, so the actions and set menus must exist before
 * buildMenus runs. The view must be registered before its sub-views, because SubViewManager finds
 * their manager through the view's own record.
 */
#include "MP3ExplorerViewBaseFrame.h"

#include "ActionDataModule.h"
#include "AudioExplorerTreeFrame.h"
#include "CLVMP3Container.h"
#include "FileChangeFollow.h"
#include "IMainForm.h"
#include "InplacePlayerSubViewFrame.h"
#include "PanelLayout.h"
#include "PlaylistTarget.h"
#include "QuickFilterFrame.h"
#include "QuickTagEditorStandIn.h"
#include "SummaryFrame.h"
#include "ViewManager.h"

#include "mainwindow/core/ListEventPayloads.h"

#include "SummaryRename.h"
#include "controls/CLVSpeedButton.h"
#include "controls/SharedMessageBoxes.h"
#include "database/core/DataModuleZelvar.h"
#include "database/gui/LibraryWait.h"
#include "foundation/core/FileChangeQueue.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/SettingsOnClose.h"
#include "foundation/core/SharedMessages.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/TagModelServices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <functional>

namespace {

// The three names are the keys for registering, showing and removing the views, so each use has to
// go through these constants.
const QString kViewName = QStringLiteral("AFE");
const QString kFolderViewName = QStringLiteral("AFE Folder View");
const QString kQuickTagViewName = QStringLiteral("AFE Quick Tag View");
constexpr int kCloseButtonMargin = 60;
// The view kind the command list knows the explorer by.
constexpr int kExplorerView = 1;

// The main window's actions that the view's menus, tool bar, summary and player use.
const char *const kWindowActions[] = {"actCreateMP3ExplorerView",
                                      "actCreateDBExplorerView",
                                      "actWordPrefs",
                                      "actSelectAll",
                                      "actSelectNone",
                                      "actSelectInverted",
                                      "actExit",
                                      "actOrsenPrevious",
                                      "actOrsenPlay",
                                      "actOrsenPause",
                                      "actOrsenStop",
                                      "actOrsenNext",
                                      "actVolume",
                                      "actShowOrsen"};

// The list with the explorer's keys and its search by the sort column.
class TExplorerListView : public QTreeView {
public:
    using QTreeView::QTreeView;

    // Whether the row's sort text matches what was typed.
    std::function<bool(const QModelIndex &row, const QString &typed)> Matches;
    // A key whose callback is empty goes on to QTreeView as usual.
    std::function<void()> EnterPressed;
    std::function<void()> DeletePressed;

    // Looks for the typed text among the visible top-level rows. "b" and "e" typed quickly search
    // for "be"; after a pause longer than Qt's input interval, "e" starts a new search.
    void keyboardSearch(const QString &text) override
    {
        if (!Matches || !model())
            return;
        // Keys typed in quick succession extend the text searched for.
        if (m_typing.isValid() && m_typing.elapsed() < QApplication::keyboardInputInterval())
            m_typed += text;
        else
            m_typed = text;
        // Restarted with each key, so the interval counts from the last key and not from the
        // first.
        m_typing.start();
        const int rows = model()->rowCount();
        // A current subtrack row is traced up to its top-level row, since only those are searched.
        QModelIndex current = currentIndex().siblingAtColumn(0);
        while (current.parent().isValid())
            current = current.parent();
        // From the last hit on, round to it again.
        const int start = current.isValid() ? current.row() : 0;
        // Begins with the current row itself, so a longer text keeps the hit while it still fits.
        // From row 3 of five the order is 3, 4, 0, 1, 2. An empty list skips the loop and with it
        // the division by zero rows.
        for (int i = 0; i < rows; ++i) {
            const int row = (start + i) % rows;
            if (isRowHidden(row, QModelIndex()))
                continue;
            const QModelIndex index = model()->index(row, 0);
            if (Matches(index, m_typed)) {
                selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
                scrollTo(index);
                return;
            }
        }
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The Enter key of the number pad comes with the keypad modifier, which must not count as
        // a held key. With Ctrl, Shift or Alt the key goes to QTreeView.
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && EnterPressed) {
            EnterPressed();
            return;
        }
        if (plain && event->key() == Qt::Key_Delete && DeletePressed) {
            DeletePressed();
            return;
        }
        QTreeView::keyPressEvent(event);
    }

private:
    QString m_typed;
    QElapsedTimer m_typing;
};

// The owner's parents are asked first, so the view binds to the window it sits in; the global main
// form is the fallback for an owner outside such a window.
IMainForm *findMainForm(QWidget *owner)
{
    for (QWidget *w = owner; w; w = w->parentWidget()) {
        if (auto *main = dynamic_cast<IMainForm *>(w))
            return main;
    }
    return MainFormInterface();
}

// The object name matters: buildMenus finds the action by it among the owner's direct children. A
// default key combination means no shortcut, and a shortcut works only once the action has been
// added to a widget.
QAction *newAction(QObject *owner, const char *name, const char *caption, QKeyCombination shortcut = {})
{
    auto *action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QLatin1String(name));
    if (shortcut != QKeyCombination())
        action->setShortcut(QKeySequence(shortcut));
    return action;
}

QMenu *newMenu(QWidget *owner, const char *name, const char *title)
{
    auto *menu = new QMenu(QString::fromUtf8(title), owner);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

QString viewText(int id)
{
    // Literal look-ups, so that each number is checked against the English file.
    auto engine = TTranslationEngine::Create();
    switch (id) {
    case 2:
        return engine->GetText(QStringLiteral("MP3ExplorerViewBaseFrame"), 2);
    case 3:
        return engine->GetText(QStringLiteral("MP3ExplorerViewBaseFrame"), 3);
    case 4:
        return engine->GetText(QStringLiteral("MP3ExplorerViewBaseFrame"), 4);
    case 6:
        return engine->GetText(QStringLiteral("MP3ExplorerViewBaseFrame"), 6);
    case 7:
        return engine->GetText(QStringLiteral("MP3ExplorerViewBaseFrame"), 7);
    // Any other number falls to text 5, which UpdateHeaderText asks for when a single folder has
    // no rows.
    default:
        return engine->GetText(QStringLiteral("MP3ExplorerViewBaseFrame"), 5);
    }
}

} // namespace

TMP3ExplorerViewBaseFrame::TMP3ExplorerViewBaseFrame(QWidget *owner, TZelvarDataModule *mainDataModule,
                                                     TStandardDatabaseDataModule *standardDataModule,
                                                     QWidget *toolbarHostPanel)
    : TMainViewBaseFrame(owner, mainDataModule, standardDataModule, toolbarHostPanel),
      m_playerSkin(TMiniPlayerSkin::Default())
{
    Log(QStringLiteral("MP3E Create"), LogLevel::Begin);
    m_selection = new TSelectedItems(this);
    // Holds selectionChanged back while the parts are being made and connected, when a signal
    // could reach members that are not set yet.
    m_constructing = true;
    setObjectName(QStringLiteral("MP3ExplorerViewBaseFrame"));
    FormTranslation::MarkAsFrame(this);
    m_main = findMainForm(owner);
    // Needed before the quick tag editor, the menus and the player are made, as they all take
    // actions from this collection.
    collectWindowActions(owner ? owner->window() : nullptr);
    SetCloseButtonMargin(kCloseButtonMargin);

    m_folderTree = new TAudioExplorerTreeFrame(this, this);
    m_folderTree->setObjectName(QStringLiteral("AudioExplorerTreeFrame"));
    m_folderTree->hide();
    // No sub-view is shown yet; sideBarShownAgain restores one only from 0 up.
    m_shownSubView = -1;

    createActions();
    createList();
    createQuickTagEditor();

    TRegZelvar *store = ZvSettings();
    Log(QStringLiteral("Themes"), LogLevel::Info);
    SetShowHiddenFolders(store && store->GetHiddenFolders());
    Log(QStringLiteral("Init actions"), LogLevel::Info);
    const bool recurse = store && store->GetRecurseSubDirs();
    m_list->SetRecursive(recurse);
    m_folderTree->actToggleRecurseScan->setCheckable(true);
    m_folderTree->actToggleRecurseScan->setChecked(recurse);
    m_doubleClickAction = store ? store->GetMP3EAction() : 0;

    const int storedWidth = store ? store->GetMP3EW() : kDefaultSideBarWidth;
    // A width stored while the side bar was collapsed would bring it back collapsed, so such a
    // value gives way to the default width.
    SetSideBarWidth(storedWidth <= kCollapsedWidth ? kDefaultSideBarWidth : storedWidth);
    Log(QStringLiteral("Splitter width"), LogLevel::Info);

    // F5 belongs to the main window's Refresh, which runs this one: a second owner
    // of the key in one window would make it do nothing.
    createSetMenus();
    // Comes after createSetMenus, whose menus are found by name here, and before the tool bar,
    // whose buttons open the menus filled here.
    buildMenus();
    buildToolBar();
    connectList();
    connectQuickFilter();
    SummaryFrame->SetRenameHandler([this] { RenameFromSummary(); });
    LeftrmPanel->installEventFilter(this);
    m_constructing = false;

    // Runs once the actions, menus and list exist, so that their captions are there to be
    // translated.
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
    if (TZvGlobal *global = ZvGlobal())
        SummaryFrame->RenameSpeedButton->setToolTip(global->GetMiscText(71));
    Log(QStringLiteral("MP3E Create"), LogLevel::End);

    createInplacePlayer();
    if (store && store->GetMP3EMiniplayerCollapsed())
        m_inplacePlayer->SetCollapsed(true);

    // Has to come before SubViewManager is asked, which returns null until a record with this name
    // points to this view.
    ViewManager().RegisterView(this, kViewName, false, FileEmbedMenu, EditEmbedMenu, ToolsEmbedMenu);
    if (TViewManager *subViews = SubViewManager()) {
        subViews->SetHost(SideBarHostPanel());
        subViews->RegisterView(m_folderTree, kFolderViewName, true);
        subViews->RegisterView(m_quickTagEditor->Widget(), kQuickTagViewName, true);
    }

    EventManager().Broadcast(ZvEvent::PopupMenuBuilt, SummaryFrame);
    EventManager().Broadcast(ZvEvent::PopupMenuBuilt, this);
    // Opens the folder tree as the first sub-view. Going through the action also sets the check
    // marks and m_shownSubView, and it needs the registration above.
    actFolderView->trigger();
}

TMP3ExplorerViewBaseFrame::~TMP3ExplorerViewBaseFrame()
{
    // Nothing may reach the view while it comes apart.
    EventManager().RemoveListener(ListenerName);
    // The handler captures this view and leads to m_selection, which is deleted further down.
    if (m_list)
        m_list->SetContentChangeHandler({});
    TRegZelvar *store = ZvSettings();
    // The collapsed state must be read before freeInplacePlayer deletes the player.
    if (store && m_inplacePlayer)
        StoreSettingsOnClose("Explorer view",
                             [&] { store->SetMP3EMiniplayerCollapsed(m_inplacePlayer->Collapsed()); });
    freeInplacePlayer();
    // The record is removed only if it still belongs to this view; another view may have been
    // registered under the same name in the meantime.
    if (TView *record = ViewManager().FindView(kViewName); record && record->Control == this)
        ViewManager().UnregisterView(kViewName);
    // Deleted by hand at this point, because the base destructors, which delete remaining
    // children, run only after this class's own members are gone. The list goes last, as its
    // columns still have to be saved.
    delete m_folderTree;
    m_folderTree = nullptr;
    m_quickTagEditor.reset();
    delete m_selection;
    m_selection = nullptr;
    if (store)
        StoreSettingsOnClose("Explorer view", [&] { store->SetMP3EW(SideBarWidth()); });
    if (m_list && m_list->LayoutChanged()) {
        // An exception leaving a destructor would end the program, so a failed save of the columns
        // is only logged.
        try {
            m_list->SaveColumnSettings(m_list->ColumnsFile(), m_list->TemplateDescription());
        } catch (const std::exception &e) {
            Log(QStringLiteral("MP3E columns: ") + QString::fromLocal8Bit(e.what()), LogLevel::Error);
        }
    }
    delete m_list;
    m_list = nullptr;
}

// ---- construction

void TMP3ExplorerViewBaseFrame::createActions()
{
    actMoveUp = newAction(this, "actMoveUp", "Move Up", Qt::CTRL | Qt::Key_Up);
    actMoveDown = newAction(this, "actMoveDown", "Move Down", Qt::CTRL | Qt::Key_Down);
    // Both stay off until updateMoveActions finds a selection that can move.
    actMoveUp->setEnabled(false);
    actMoveDown->setEnabled(false);
    actWipeTags = newAction(this, "actWipeTags", "Remove Tags...");
    actDBLClick = newAction(this, "actDBLClick", "Default Action");
    actRecurse = newAction(this, "actRecurse", "Recurse");
    actFolderView = newAction(this, "actFolderView", "Folder View", Qt::CTRL | Qt::Key_1);
    actQuickTagEditor = newAction(this, "actQuickTagEditor", "Quick Tag Editor", Qt::CTRL | Qt::Key_2);
    actFolderView->setCheckable(true);
    actQuickTagEditor->setCheckable(true);
    actQuickFilter = newAction(this, "actQuickFilter", "Quick Filter");
    actBrowseArtist = newAction(this, "actBrowseArtist", "Browse This Artist");
    actBrowseAlbum = newAction(this, "actBrowseAlbum", "Browse Album");
    actBrowseGenre = newAction(this, "actBrowseGenre", "Browse Genre");
    actRefresh = newAction(this, "actRefresh", "Refresh");
    // Shortcuts reach the actions while the view is shown.
    addActions({actMoveUp, actMoveDown, actFolderView, actQuickTagEditor});

    connect(actMoveUp, &QAction::triggered, this, [this] { moveSelection(true); });
    connect(actMoveDown, &QAction::triggered, this, [this] { moveSelection(false); });
    // These actions hold no logic of their own: they pass on to a command of the action module,
    // found by name when triggered, or to a method here.
    connect(actWipeTags, &QAction::triggered, this, [this] { runCommand("actTagRemoveWizard"); });
    connect(actDBLClick, &QAction::triggered, this, &TMP3ExplorerViewBaseFrame::runDoubleClickAction);
    connect(actFolderView, &QAction::triggered, this, &TMP3ExplorerViewBaseFrame::showFolderView);
    connect(actQuickTagEditor, &QAction::triggered, this, &TMP3ExplorerViewBaseFrame::showQuickTagEditor);
    // The numbers are read by browse: 0 is the artist, 1 the genre and 2 the album.
    connect(actBrowseArtist, &QAction::triggered, this, [this] { browse(0); });
    connect(actBrowseAlbum, &QAction::triggered, this, [this] { browse(2); });
    connect(actBrowseGenre, &QAction::triggered, this, [this] { browse(1); });
    connect(actRefresh, &QAction::triggered, this, [this] { m_folderTree->actRefresh->trigger(); });
    AddSideBarAction(actFolderView);
    AddSideBarAction(actQuickTagEditor);
}

void TMP3ExplorerViewBaseFrame::createList()
{
    Log(QStringLiteral("Create Columns"), LogLevel::Info);
    TRegZelvar *store = ZvSettings();
    const QString columnsFile = store ? store->GetMP3EColumnFile() : QString();
    Log(QStringLiteral("Column File: ") + columnsFile, LogLevel::Info);
    auto *tree = new TExplorerListView(this);
    MP3ExplorerListView = tree;
    tree->setObjectName(QStringLiteral("MP3ExplorerListView"));
    tree->setFrameShape(QFrame::NoFrame);
    // Works without a settings store too: the column file name is then empty and the italics
    // argument true.
    m_list = new TCLVMP3Container(this, tree, columnsFile, false, !store || store->GetItalicize(), false);
    Log(QStringLiteral("After Create Columns"), LogLevel::Info);
    // Subtrack rows hang below their file and can be opened.
    tree->setIndentation(18);
    tree->setRootIsDecorated(true);
    // With this policy the list and its header send signals instead of handling the menu
    // themselves; connectList turns the signals into the pop-up menus.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    SetClientWidget(tree);
}

// Also used by showQuickTagEditor to replace an old editor. The new one stays hidden until the
// sub-view manager shows it, and it holds no file yet, so the remembered row is cleared.
void TMP3ExplorerViewBaseFrame::createQuickTagEditor()
{
    m_quickTagEditor = CreateQuickTagEditor(this, windowAction("actWordPrefs"));
    m_quickTagEditor->Widget()->hide();
    m_quickTagRow = QPersistentModelIndex();
}

void TMP3ExplorerViewBaseFrame::createInplacePlayer()
{
    m_inplacePlayer = new TInplacePlayerSubViewFrame();
    TMiniPlayerActions actions;
    // An action the window lacks is passed as null. The player keeps the pointers given here,
    // which is why BindWindowActions makes a new player after collecting the actions again.
    actions.Previous = windowAction("actOrsenPrevious");
    actions.Play = windowAction("actOrsenPlay");
    actions.Pause = windowAction("actOrsenPause");
    actions.Stop = windowAction("actOrsenStop");
    actions.Next = windowAction("actOrsenNext");
    actions.Volume = windowAction("actVolume");
    actions.ShowPlayer = windowAction("actShowOrsen");
    m_inplacePlayer->SetPlayerActions(actions);
    m_inplacePlayer->AttachSkin(LeftrmPanel, &m_playerSkin);
}

void TMP3ExplorerViewBaseFrame::freeInplacePlayer()
{
    if (!m_inplacePlayer)
        return;
    // The skin leaves the panel and the listener its registration before the delete, so neither is
    // left pointing to a player that is gone. Clearing the pointer makes a second call harmless.
    m_inplacePlayer->DetachSkin();
    m_inplacePlayer->UnregisterListener();
    delete m_inplacePlayer;
    m_inplacePlayer = nullptr;
}

QMenu *TMP3ExplorerViewBaseFrame::createSetMenu(const char *name, const char *title,
                                                const std::vector<TSetItem> &items,
                                                void (TMP3ExplorerViewBaseFrame::*apply)(int))
{
    QMenu *menu = newMenu(this, name, title);
    for (const TSetItem &item : items) {
        QAction *action = newAction(this, item.Name, item.Caption, item.Shortcut);
        action->setData(item.Value);
        // The value is captured by copy, because the item list is a temporary that ends with the
        // call while the action lives on.
        connect(action, &QAction::triggered, this,
                [this, apply, value = item.Value] { (this->*apply)(value); });
        menu->addAction(action);
        // Added to the view itself, so that the key works without the menu being open.
        if (item.Shortcut != QKeyCombination())
            addAction(action);
    }
    return menu;
}

void TMP3ExplorerViewBaseFrame::createSetMenus()
{
    const auto ctrlShift = [](Qt::Key key) { return Qt::CTRL | Qt::SHIFT | key; };
    RatingMenu = createSetMenu("RatingMenu", "Rating",
                               {{"miRatingAwesome", "Awesome", 5, ctrlShift(Qt::Key_Z)},
                                {"miRatingVeryGood", "Very Good", 4, ctrlShift(Qt::Key_X)},
                                {"miRatingGood", "Good", 3, ctrlShift(Qt::Key_C)},
                                {"miRatingPoor", "Poor", 2, ctrlShift(Qt::Key_V)},
                                {"miRatingBad", "Bad", 1, ctrlShift(Qt::Key_B)},
                                {"miRatingNone", "No Rating", 0, ctrlShift(Qt::Key_N)}},
                               &TMP3ExplorerViewBaseFrame::applyPendingRating);
    // The numbers are the values handed to the command, not the order in the menu: Sampler is 5
    // and stands before Bootleg, which is 4.
    ReleaseTypeMenu = createSetMenu("ReleaseTypeMenu", "Release Type",
                                    {{"miReleaseMaxi", "Set As Maxi/EP", 1, {}},
                                     {"miReleaseAlbum", "Set As Album", 2, {}},
                                     {"miReleaseCompilation", "Set As Compilation", 3, {}},
                                     {"miReleaseSampler", "Set As Sampler", 5, {}},
                                     {"miReleaseBootleg", "Set As Bootleg", 4, {}},
                                     {"miReleaseSoundtrack", "Set As Soundtrack", 6, {}},
                                     {"miReleaseLive", "Set As Live Performance", 7, {}},
                                     {"miReleaseNone", "No Release Type", 0, {}}},
                                    &TMP3ExplorerViewBaseFrame::applyPendingReleaseType);
    QualityMenu = createSetMenu("QualityMenu", "Quality",
                                {{"miQualityExcellent", "Excellent", 5, {}},
                                 {"miQualityVeryGood", "Very Good", 4, {}},
                                 {"miQualityGood", "Good", 3, {}},
                                 {"miQualityFair", "Fair", 2, {}},
                                 {"miQualityPoor", "Poor", 1, {}},
                                 {"miQualityNone", "No Quality", 0, {}}},
                                &TMP3ExplorerViewBaseFrame::applyPendingQuality);

    // These menus start empty; buildMenus fills them by name and may do so again when the window's
    // actions are bound.
    ListviewPopupMenu = newMenu(this, "ListviewPopupMenu", "");
    HeaderPopupMenu = newMenu(this, "HeaderPopupMenu", "");
    FileEmbedMenu = newMenu(this, "FileEmbedMenu", "");
    EditEmbedMenu = newMenu(this, "EditEmbedMenu", "");
    ToolsEmbedMenu = newMenu(this, "ToolsEmbedMenu", "");
    BrowsePopupMenu = newMenu(this, "BrowsePopupMenu", "Browse");
    BrowsePopupMenu->addActions({actBrowseAlbum, actBrowseArtist, actBrowseGenre});
    miPlaylists = newMenu(this, "miPlaylists", "Add to an Existing Playlist");
    miPlaylists->setEnabled(false);
    ExternalApplicationsMenu = newMenu(this, "ExternalApplicationsMenu", "External Applications");
    ExternalApplicationsMenu->setEnabled(false);
}

// The menus as lists of names: the view's own actions and menus, the command
// list's actions and the window's; "-" is a separator, a name nobody has is left out.
void TMP3ExplorerViewBaseFrame::buildMenus()
{
    const auto item = [this](const QString &name) -> QAction * {
        // The view's own names win over those of the module and the window. Only direct children
        // count, so the folder tree's actRefresh is not mistaken for the view's action of the same
        // name.
        if (QAction *own = findChild<QAction *>(name, Qt::FindDirectChildrenOnly))
            return own;
        // A menu is handed out as its menu action, so naming it in a list makes it a sub-menu
        // there.
        if (QMenu *menu = findChild<QMenu *>(name, Qt::FindDirectChildrenOnly))
            return menu->menuAction();
        if (QAction *action = command(name.toLatin1().constData()))
            return action;
        return windowAction(name.toLatin1().constData());
    };
    const auto fill = [&item](QMenu *menu, std::initializer_list<const char *> names) {
        // Allows filling a menu again. Qt deletes only actions owned by the menu, such as its
        // separators; the shared actions belong to other objects and survive.
        menu->clear();
        for (const char *name : names) {
            if (qstrcmp(name, "-") == 0) {
                menu->addSeparator();
            } else if (QAction *action = item(QLatin1String(name))) {
                menu->addAction(action);
            }
        }
    };
    // Sub-menus the pop-up and the embedded menus share.
    QMenu *tagEditors = findChild<QMenu *>(QStringLiteral("TagEditorsMenu"), Qt::FindDirectChildrenOnly);
    // The sub-menus are made together on the first call, so finding one of them means that all
    // exist. Later calls only refill them, and pointers held by menus and buttons stay good.
    if (!tagEditors) {
        for (const auto &[name, title] : {std::pair{"TagEditorsMenu", "Tag Editors"},
                                          {"ToolsMenu", "&Tools"},
                                          {"AdvancedMenu", "Advanced"},
                                          {"AddMenu", "Add"},
                                          {"SetMenu", "Set"},
                                          {"SwitchTagsMenu", "Switch Tags"},
                                          {"RemoveTagsMenu", "Remove Tags"},
                                          {"DeleteFieldsMenu", "Delete Fields"},
                                          {"DeleteEntireTagsMenu", "Delete Entire Tags"},
                                          {"DatabaseMenu", "Database"},
                                          {"PlaylistMenu", "Playlist"}})
            newMenu(this, name, title);
    }
    const auto menu = [this](const char *name) {
        return findChild<QMenu *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    };
    // The order of these calls does not matter: a sub-menu can be placed in another before it is
    // filled, since its menu action already exists.
    fill(menu("TagEditorsMenu"), {"actDTEWizard", "actCDDBWizard", "actNewSTE", "actLyrics3TagEditor"});
    fill(menu("AdvancedMenu"), {"actMarkAsUniqueRecord", "-", "actImportTags", "actExportTags", "-",
                                "actExtractAttachedPictures", "-", "actFilenameChanger"});
    fill(menu("ToolsMenu"),
         {"actFRWizard", "actExportPlaylist", "actBasicReport", "actCDBWizard", "-", "actSynchronizeTags",
          "actMPEGAnalyzer", "SFVManagerAction", "-", "AdvancedMenu"});
    fill(menu("AddMenu"), {"actAddToNewPlaylist", "miPlaylists", "-", "actAddToDBAssistWithFile"});
    fill(menu("SetMenu"), {"RatingMenu", "ReleaseTypeMenu", "QualityMenu"});
    fill(menu("SwitchTagsMenu"), {"actSwitchArtistAlbum", "actSwitchArtistTitle", "actSwitchCommentTitle",
                                  "actSwitchCommentRemix", "-", "actSwitchTagsCustom"});
    fill(menu("DeleteFieldsMenu"),
         {"actDeleteArtist", "actDeleteTitle", "actDeleteAlbum", "actDeleteComment", "actDeleteGenre",
          "actDeleteRecYear", "actDeleteRelYear", "actDeleteCD", "actDeleteTrack"});
    fill(menu("DeleteEntireTagsMenu"),
         {"actDeleteAllTags", "-", "actDeleteID31", "actDeleteID32", "actDeleteL3", "actDeleteOgg"});
    fill(menu("RemoveTagsMenu"), {"DeleteFieldsMenu", "DeleteEntireTagsMenu", "-", "actTagRemoveWizard"});
    fill(menu("DatabaseMenu"),
         {"actAddToDBAssist", "-", "actAddDirectoryToDatabase", "actAddDirectoryRecursivelyToDatabase"});
    fill(menu("PlaylistMenu"), {"actAddToNewPlaylist", "-", "actExportPlaylist"});

    fill(ListviewPopupMenu, {"TagEditorsMenu",
                             "ToolsMenu",
                             "-",
                             "AddMenu",
                             "SetMenu",
                             "ExternalApplicationsMenu",
                             "-",
                             "PlayInOrsenAction",
                             "-",
                             "SwitchTagsMenu",
                             "RemoveTagsMenu",
                             "-",
                             "actMoveUp",
                             "actMoveDown",
                             "-",
                             "actCopyFiles",
                             "actMoveFiles",
                             "actDeleteFiles",
                             "-",
                             "actProperties"});
    fill(HeaderPopupMenu, {"actConfigureColumns", "-", "actLoadColumns", "actSaveColumns", "actSaveColumnsAs",
                           "-", "actAutoFitColumns"});
    fill(FileEmbedMenu, {"DatabaseMenu", "PlaylistMenu", "ExternalApplicationsMenu", "-", "actSettings",
                         "actWordPrefs", "actConfigureColumns", "-", "actExit"});
    fill(EditEmbedMenu,
         {"actCopyFiles", "actMoveFiles", "actDeleteFiles", "-", "actSelectAll", "actSelectNone",
          "actSelectInverted", "-", "RatingMenu", "ReleaseTypeMenu", "QualityMenu"});
    fill(ToolsEmbedMenu, {"TagEditorsMenu", "-", "actFRWizard", "actBasicReport", "actCDBWizard", "-",
                          "SwitchTagsMenu", "RemoveTagsMenu", "-", "actMPEGAnalyzer", "SFVManagerAction", "-",
                          "BrowsePopupMenu", "-", "AdvancedMenu"});
}

void TMP3ExplorerViewBaseFrame::buildToolBar()
{
    FrameToolBar->clear();
    // The buttons are tracked and deleted here, because clear only takes their actions off the
    // bar; a rebuild would otherwise leave the old buttons behind.
    for (QToolButton *button : m_toolButtons)
        delete button;
    m_toolButtons.clear();
    const auto addButton = [this](const char *name, QAction *action, QMenu *menu) {
        auto *button = new QToolButton(FrameToolBar);
        button->setObjectName(QLatin1String(name));
        if (action)
            button->setDefaultAction(action);
        if (menu) {
            button->setMenu(menu);
            // With an action the button runs it and opens the menu from its arrow. Without one, a
            // click opens the menu at once, and text and icon come from the menu, as with the
            // applications button.
            button->setPopupMode(action ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
            if (!action) {
                button->setText(menu->title());
                button->setIcon(menu->icon());
            }
        }
        FrameToolBar->addWidget(button);
        m_toolButtons.push_back(button);
    };
    const auto menu = [this](const char *name) {
        return findChild<QMenu *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    };
    TActionDataModule *module = ActionDataModule();
    for (const char *name : {"actCreateMP3ExplorerView", "actCreateDBExplorerView"}) {
        if (QAction *action = windowAction(name))
            FrameToolBar->addAction(action);
    }
    FrameToolBar->addSeparator();
    FrameToolBar->addAction(m_folderTree->actRefresh);
    FrameToolBar->addSeparator();
    addButton("TagEditorsToolButton", command("actDTEWizard"), menu("TagEditorsMenu"));
    addButton("RemoveTagsToolButton", actWipeTags, menu("RemoveTagsMenu"));
    addButton("ToolsToolButton", command("actFRWizard"), menu("ToolsMenu"));
    // Without the action module the playlist button has no menu, while the applications button
    // falls back to the view's own menu.
    addButton("PlaylistsToolButton", command("actAddToNewPlaylist"),
              module ? module->PlaylistsToolbarPopupMenu : nullptr);
    addButton("BrowseToolButton", actBrowseArtist, BrowsePopupMenu);
    addButton("AppsToolButton", nullptr, module ? module->AppsToolbarPopupMenu : ExternalApplicationsMenu);
    addButton("AddToDBToolButton", command("actAddToDBAssist"), nullptr);
}

void TMP3ExplorerViewBaseFrame::collectWindowActions(QWidget *window)
{
    m_windowActions.clear();
    // A view without a window keeps an empty collection, and windowAction then answers null for
    // each name.
    if (!window)
        return;
    for (const char *name : kWindowActions) {
        const QString key = QLatin1String(name);
        if (QAction *action = window->findChild<QAction *>(key))
            m_windowActions.emplace_back(key, action);
    }
}

// Takes the actions of the given window and rebuilds what was made from the former ones. The
// collection comes first, since menus, tool bar and player all read it.
void TMP3ExplorerViewBaseFrame::BindWindowActions(QWidget *window)
{
    collectWindowActions(window);
    buildMenus();
    buildToolBar();
    if (m_inplacePlayer) {
        freeInplacePlayer();
        createInplacePlayer();
    }
}

void TMP3ExplorerViewBaseFrame::connectList()
{
    // The cast holds because createList makes the list as this very class.
    auto *tree = static_cast<TExplorerListView *>(MP3ExplorerListView);
    // True stands for another selection, which applies the quick tag editor's fields and loads the
    // new file. The content handler and the click pass false, so they refresh the shown details
    // without touching the editor.
    m_list->SetChangeHandler([this] { selectionChanged(true); });
    // Renamed, moved or deleted rows: the status line and the summary follow.
    m_list->SetContentChangeHandler([this] { selectionChanged(false); });
    connect(tree, &QAbstractItemView::clicked, this, [this] { selectionChanged(false); });
    connect(tree, &QAbstractItemView::doubleClicked, this, &TMP3ExplorerViewBaseFrame::runDoubleClickAction);
    tree->EnterPressed = [this] { runDoubleClickAction(); };
    tree->DeletePressed = [this] { runCommand("actDeleteFiles"); };
    tree->Matches = [this](const QModelIndex &row, const QString &typed) {
        const QString text = m_list->GetSortColumnText(row);
        // An empty text is ruled out first; compared over a length of 0 it would match anything
        // typed.
        if (text.isEmpty())
            return false;
        // Only the shorter length is compared, ignoring case: "be" finds "Beatles", and a row
        // whose whole text is "Be" still matches when "beat" is typed.
        const qsizetype length = qMin(text.size(), typed.size());
        return QStringView(text).left(length).compare(QStringView(typed).left(length), Qt::CaseInsensitive) ==
               0;
    };
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint &pos) {
        // For a scrolling widget Qt gives the position in viewport coordinates, so the viewport
        // does the mapping.
        ListviewPopupMenu->popup(tree->viewport()->mapToGlobal(pos));
    });
    connect(tree->header(), &QWidget::customContextMenuRequested, this,
            [this, tree](const QPoint &pos) { HeaderPopupMenu->popup(tree->header()->mapToGlobal(pos)); });
    // After the list's own filter, so that this one sees the mouse first.
    tree->viewport()->installEventFilter(this);
}

void TMP3ExplorerViewBaseFrame::connectQuickFilter()
{
    TQuickFilterFrame *filter = QuickFilterFrame;
    connect(filter->FieldComboBox, &QComboBox::currentIndexChanged, this,
            &TMP3ExplorerViewBaseFrame::quickFilterFieldChanged);
    // Typing alone filters nothing; the text takes effect with the button or Return.
    connect(filter->ApplyButton, &QPushButton::clicked, this, &TMP3ExplorerViewBaseFrame::applyQuickFilter);
    connect(filter->FieldFilterEdit, &QLineEdit::returnPressed, this,
            &TMP3ExplorerViewBaseFrame::applyQuickFilter);
    // clicked comes from the user only, so setting the box from code does not start the filter.
    connect(filter->ExactWithCLVFlatCheckBox, &QCheckBox::clicked, this,
            &TMP3ExplorerViewBaseFrame::applyQuickFilter);
    connect(filter->ResetButton, &QPushButton::clicked, this, &TMP3ExplorerViewBaseFrame::resetQuickFilter);
}

// ---- the view hooks

void TMP3ExplorerViewBaseFrame::InitializeView()
{
    m_folderTree->Initialize(m_main);
    // Returns only when the list has loaded. Events are processed meanwhile so that loading can go
    // on, which means other handlers of this view may run inside the loop; the short sleep keeps
    // it from using a full processor core.
    while (m_list->IsLoading()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
}

void TMP3ExplorerViewBaseFrame::PrepareClose()
{
    // Read here while the folder tree still exists; the destructor deletes it.
    if (TRegZelvar *store = ZvSettings())
        store->SetMP3ELastPath(m_folderTree->CurrentFolder());
}

void TMP3ExplorerViewBaseFrame::ApplySettings()
{
    TRegZelvar *store = ZvSettings();
    if (!store)
        return;
    // Repeats for a running view what the constructor read from the same settings. Without a store
    // the method has already returned and the present state stays.
    SetSmallIcons(store->GetSmallIcons());
    m_doubleClickAction = store->GetMP3EAction();
    m_list->SetRecursive(store->GetRecurseSubDirs());
    ExternalApplicationsMenu->clear();
    ExternalApplicationsMenu->setEnabled(false);
    m_folderTree->SetShowTreeLines(store->GetShowTreeLines());
    SetShowHiddenFolders(store->GetHiddenFolders());
}

// ---- IAudioExplorer

QAbstractItemView *TMP3ExplorerViewBaseFrame::GetListView()
{
    return MP3ExplorerListView;
}

void TMP3ExplorerViewBaseFrame::ClearSummary()
{
    SummaryFrame->ShowNoSelection();
    SummaryFrame->ClearCovers();
}

void TMP3ExplorerViewBaseFrame::FillPlaylistMenuFromPlaylistObject(IOrsenPlaylistAutoObject *playlistObject)
{
    if (TActionDataModule *module = ActionDataModule())
        module->FillPlaylistMenu(miPlaylists, TPlaylistTarget(playlistObject));
}

void TMP3ExplorerViewBaseFrame::FillPlaylistMenuFromPlayer(IOrsenPlayer3 *player)
{
    if (TActionDataModule *module = ActionDataModule())
        module->FillPlaylistMenu(miPlaylists, TPlaylistTarget(player));
}

bool TMP3ExplorerViewBaseFrame::IsBusy()
{
    return m_list->IsLoading();
}

TCLVContainer *TMP3ExplorerViewBaseFrame::GetContainer()
{
    return m_list;
}

void TMP3ExplorerViewBaseFrame::UpdateHeaderText(bool listingSubfolders)
{
    if (!isActiveView())
        return;
    QString folder = m_folderTree->CurrentFolder();
    // Drops the closing slash for display but leaves the root "/" as it is.
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // A node without a folder ("Computer") is named by its caption.
    if (folder.isEmpty())
        folder = m_folderTree->FocusedCaption();
    const int rows = m_list->GetItemCount();
    // The wording for subfolders needs rows from more than one folder: 12 rows from three folders
    // of a recursive list use text 2, 12 rows from a single folder use text 4.
    const bool subfolders = (m_list->IsRecursive() || listingSubfolders) && m_list->GetFolderCount() > 1;
    QString text;
    if (rows == 0)
        text = FormatLogText(viewText(subfolders ? 3 : 5), {folder});
    else if (rows == 1)
        text = FormatLogText(viewText(subfolders ? 6 : 7), {rows, folder});
    else
        text = FormatLogText(viewText(subfolders ? 2 : 4), {rows, folder});
    // The payload lives on the stack for this broadcast only, so a listener has to take the text
    // during the call.
    TGeneralEventObject payload(text);
    EventManager().Broadcast(ZvEvent::StatusText, &payload);
}

void TMP3ExplorerViewBaseFrame::DisableMoveActions()
{
    actMoveUp->setEnabled(false);
    actMoveDown->setEnabled(false);
}

void TMP3ExplorerViewBaseFrame::ReloadCurrentFolder()
{
    QString folder = m_folderTree->CurrentFolder();
    // SetAllPaths is given the folder with a closing slash; one that already ends in a slash does
    // not get a second.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_list->SetAllPaths(folder);
}

// ---- IFileNavigator

QString TMP3ExplorerViewBaseFrame::SelectPreviousFile()
{
    m_list->FocusPrevious();
    return m_list->GetFocusedFileName();
}

QString TMP3ExplorerViewBaseFrame::SelectNextFile()
{
    m_list->FocusNext();
    return m_list->GetFocusedFileName();
}

QString TMP3ExplorerViewBaseFrame::SelectCurrentFile()
{
    m_list->FocusCurrent();
    return m_list->GetFocusedFileName();
}

qint32 TMP3ExplorerViewBaseFrame::GetCurrentSongLength()
{
    return m_list->GetFocusedSongLength();
}

// ---- for the main window

QString TMP3ExplorerViewBaseFrame::GetCurrentFolder() const
{
    return m_folderTree->CurrentFolder();
}

void TMP3ExplorerViewBaseFrame::SetShowHiddenFolders(bool show)
{
    m_folderTree->SetShowHiddenFolders(show);
}

void TMP3ExplorerViewBaseFrame::ApplyAlbumUpdates()
{
    if (!m_quickTagEditor)
        return;
    const QString files = m_quickTagEditor->TakeTouchedFiles();
    if (TZvGlobal *global = ZvGlobal())
        global->UpdateAlbumsOfFiles(files);
}

bool TMP3ExplorerViewBaseFrame::HasAlbumUpdates() const
{
    return m_quickTagEditor && m_quickTagEditor->HasTouchedFiles();
}

// ---- selection and events

void TMP3ExplorerViewBaseFrame::selectionChanged(bool fromChange)
{
    if (m_constructing)
        return;
    const bool closing = ZvGlobal() && ZvGlobal()->IsPlayerLinkClosed();
    if (fromChange && m_shownSubView == kQuickTagSubView && !closing && m_quickTagEditor) {
        // Pending fields are applied before the next file is loaded, because loading replaces both
        // the fields and the file they belong to. None of this is done while the player link is
        // closed.
        if (m_quickTagEditor->CanApply())
            m_quickTagEditor->Apply();
        loadFirstSelectedIntoQuickTagEditor();
    }
    TSelectedItems &items = *m_selection;
    items.Count = m_list->GetSelectedCount();
    // m_selection is one object used again for each broadcast, so it is emptied first; details of
    // the former selection would otherwise remain when nothing is selected.
    items.FileAvailable = false;
    items.HasPictures = false;
    items.Item = TListItemData();
    items.Selection = TSelectionStruct();
    const TListItemData *first = m_list->GetFirstSelectedItemData();
    // A selection that starts with a subtrack row is reported as empty, whatever the number of
    // selected rows.
    if (first && first->IsSubtrack) {
        items.Count = 0;
    } else if (items.Count == 1 && first) {
        // One selected row fills Item and leaves Selection empty; three rows do the reverse. Item
        // is a copy, so listeners do not depend on the row staying in the list.
        items.Item = *first;
        items.FileAvailable = first->FileExists;
        items.HasPictures = first->PictureCount > 0;
    } else if (items.Count > 1) {
        m_list->GetSelectionSummary(items.Selection);
    }
    // Only switched off here. The check for the active view keeps this list from changing the
    // command for another view.
    if (items.Count != 1 && isActiveView())
        enableCommand("actProperties", false);
    // The event also comes back to this view, where HandleEvent passes it to
    // explorerSelectionChanged.
    EventManager().Broadcast(ZvEvent::ExplorerSelectionChanged, m_selection);
}

void TMP3ExplorerViewBaseFrame::explorerSelectionChanged(const TSelectedItems &items)
{
    updateCommands(items);
    // This is how the status line is refreshed: HandleEvent answers the event with showStatusText.
    EventManager().Broadcast(ZvEvent::BrowseNodeFocused);
    updateMoveActions();
}

// The commands follow the list that is shown; the status line and the moves are
// the explorer's own.
void TMP3ExplorerViewBaseFrame::updateCommands(const TSelectedItems &) const
{
    if (!isActiveView())
        return;
    if (TActionDataModule *module = ActionDataModule())
        module->EnableForSelection(*m_list, kExplorerView);
}

void TMP3ExplorerViewBaseFrame::updateMoveActions()
{
    QItemSelectionModel *selection = MP3ExplorerListView->selectionModel();
    const int rows = m_list->Model()->rowCount();
    // With no rows both actions are off, and the last row number, which would then be -1, is not
    // used.
    const bool any = m_list->GetSelectedCount() > 0 && rows > 0;
    // A selection can move up only if it leaves out the first row, and down only if it leaves out
    // the last. With rows 0 and 3 of six selected, up is off and down is on.
    actMoveUp->setEnabled(any && !selection->isRowSelected(0, QModelIndex()));
    actMoveDown->setEnabled(any && !selection->isRowSelected(rows - 1, QModelIndex()));
}

void TMP3ExplorerViewBaseFrame::showStatusText()
{
    // Count and details come from the last gathered selection, the visible number and total size
    // from the list at this moment.
    const TSelectedItems &items = *m_selection;
    ShowSelectionStatus(items.Count, m_list->GetVisibleCount(), m_list->GetTotalSize(), items.Item,
                        items.Selection);
}

// Each event expects its own kind of sender. The casts give null for a missing or different
// object, and the event is then ignored.
void TMP3ExplorerViewBaseFrame::HandleEvent(quint8 event, QObject *sender)
{
    switch (event) {
    case ZvEvent::ExplorerSelectionChanged:
        if (auto *items = qobject_cast<TSelectedItems *>(sender))
            explorerSelectionChanged(*items);
        break;
    case ZvEvent::BrowseNodeFocused:
        showStatusText();
        break;
    case ZvEvent::PlaylistsChangedPlayer:
        FillPlaylistMenuFromPlayer(m_main ? m_main->GetPlayer(false) : nullptr);
        break;
    case ZvEvent::PlaylistsChangedObject:
        FillPlaylistMenuFromPlaylistObject(m_main ? m_main->GetPlaylistObject() : nullptr);
        break;
    case ZvEvent::RatingCellClicked:
        // X 1 to 16 gives one star, 17 gives two and 80 gives five; 81 would compute to six and is
        // held at five. The width must agree with TListItemDelegate::StarSpacing, which sets where
        // the stars stand.
        if (auto *point = qobject_cast<TPointObject *>(sender); point && isActiveView()) {
            // 16 pixels a star; a click right of the fifth star is still the fifth.
            applyPendingRating(qBound(1, (point->X - 1) / 16 + 1, 5));
        }
        break;
    case ZvEvent::MainViewSwitched:
        // Sends the last gathered selection again, so commands and status line suit the view now
        // shown without asking the list anew.
        EventManager().Broadcast(ZvEvent::ExplorerSelectionChanged, m_selection);
        break;
    case ZvEvent::SidebarShownAgain:
        sideBarShownAgain();
        break;
    case 47:
        refreshQuickTagRow();
        break;
    case ZvEvent::QuickTagEditorApplied:
        if (isActiveView())
            refreshQuickTagRow();
        break;
    case ZvEvent::ShellFileDeleted:
        // The editor is emptied only if the deleted file is the one it holds. An empty name is
        // ruled out, since it would match an editor without a file.
        if (auto *deleted = qobject_cast<TGeneralEventObject *>(sender);
            deleted && m_quickTagEditor && !deleted->Text.isEmpty() &&
            m_quickTagEditor->GetFileName() == deleted->Text)
            m_quickTagEditor->Reset();
        break;
    case ZvEvent::QuickTagEditorOptions:
        if (auto *options = qobject_cast<TQTESettingsEventObject *>(sender); options && m_quickTagEditor)
            ApplyQuickTagEditorOptions(*m_quickTagEditor, *options);
        break;
    case ZvEvent::ExplorerFolderFocused:
        // False, so that moving to another folder does not by itself apply or load the quick tag
        // editor.
        selectionChanged(false);
        break;
    case ZvEvent::FilesChangedByProgram:
        if (auto *changes = qobject_cast<TFileChangesEventObject *>(sender))
            followFileChanges(changes->Changes);
        break;
    default:
        break;
    }
}

// What another view or command did to files: the quick tag editor keeps its file,
// the tree and the list follow.
void TMP3ExplorerViewBaseFrame::followFileChanges(const QList<FileOps::TFileChange> &changes)
{
    // The editor goes first: should the selection change while the tree follows, selectionChanged
    // may apply the editor's fields, and by then it should know the new name of its file.
    if (m_quickTagEditor)
        FollowQuickTagEditorFile(*m_quickTagEditor, changes);
    m_folderTree->FollowFileChanges(changes);
}

void TMP3ExplorerViewBaseFrame::sideBarShownAgain()
{
    actFolderView->setEnabled(true);
    actQuickTagEditor->setEnabled(true);
    TViewManager *subViews = SubViewManager();
    if (subViews && m_shownSubView >= 0) {
        subViews->ForceShow = true;
        // ForceShow is meant for the one ShowView call below; the guard takes it back on each way
        // out of the block, an exception included.
        const auto unforce = qScopeGuard([subViews] { subViews->ForceShow = false; });
        if (m_shownSubView == kFolderSubView) {
            // With the folder tree in front, the editor is only marked, and showQuickTagEditor
            // makes a new one when it is next opened. An editor that is showing has its field
            // panel rebuilt at once instead.
            m_rebuildQuickTagEditor = true;
            subViews->ShowView(kFolderViewName, true, true, true, 0);
        } else if (m_shownSubView == kQuickTagSubView) {
            m_quickTagEditor->RebuildFieldPanel();
            subViews->ShowView(kQuickTagViewName, true, true, true, 0);
        }
    }
    // The player is made anew whichever sub-view is shown, even when there is none.
    freeInplacePlayer();
    createInplacePlayer();
}

void TMP3ExplorerViewBaseFrame::refreshQuickTagRow()
{
    // The persistent index follows the row through sorting and turns invalid when the row is
    // removed, so a row that is gone is not refreshed.
    if (m_quickTagRow.isValid())
        m_list->RefreshItem(m_quickTagRow);
}

void TMP3ExplorerViewBaseFrame::loadFirstSelectedIntoQuickTagEditor()
{
    const QModelIndex first = m_list->GetFirstSelectedNode();
    // Row and file are taken from the same first selected row, so a later refreshQuickTagRow meets
    // the row whose file was loaded. With nothing selected the index is invalid and that refresh
    // does nothing.
    m_quickTagRow = first;
    m_quickTagEditor->LoadFile(m_list->GetFirstSelectedFileName(), m_list->GetItemData(first), -1);
}

// ---- actions

void TMP3ExplorerViewBaseFrame::moveSelection(bool up)
{
    if (m_list->GetSelectedCount() == 0)
        return;
    if (up)
        m_list->MoveSelectionUp();
    else
        m_list->MoveSelectionDown();
    m_list->ScrollToFirstSelected();
    // After the move the selection may have reached the first or last row, and the action for that
    // direction has to go off.
    updateMoveActions();
}

void TMP3ExplorerViewBaseFrame::showFolderView()
{
    if (TViewManager *subViews = SubViewManager())
        subViews->ShowView(kFolderViewName, true, true, true, 0);
    // Set outright, because triggering a checkable action flips its mark: choosing the folder view
    // a second time would otherwise leave it unchecked while still shown.
    actFolderView->setChecked(true);
    actQuickTagEditor->setChecked(false);
    m_shownSubView = kFolderSubView;
}

void TMP3ExplorerViewBaseFrame::showQuickTagEditor()
{
    TViewManager *subViews = SubViewManager();
    // The old widget is unregistered before it is destroyed, so the manager is not left with a
    // deleted widget, and the new one is registered before ShowView looks for its name.
    if (m_rebuildQuickTagEditor) {
        if (subViews)
            subViews->UnregisterView(kQuickTagViewName);
        m_quickTagEditor.reset();
        createQuickTagEditor();
        if (subViews)
            subViews->RegisterView(m_quickTagEditor->Widget(), kQuickTagViewName, true);
        m_rebuildQuickTagEditor = false;
    }
    if (subViews)
        subViews->ShowView(kQuickTagViewName, true, true, true, 0);
    // Empties the editor before loading, so no field of the former file stays when nothing is
    // selected.
    m_quickTagEditor->ClearFields();
    loadFirstSelectedIntoQuickTagEditor();
    actFolderView->setChecked(false);
    actQuickTagEditor->setChecked(true);
    // Set last, so a selection change arriving during the switch does not yet apply or load the
    // editor.
    m_shownSubView = kQuickTagSubView;
}

void TMP3ExplorerViewBaseFrame::browse(quint8 kind)
{
    const TListItemData *item = m_list->GetFirstSelectedItemData();
    if (!item || !m_main)
        return;
    // The kind is passed on together with the matching text of the first selected row: 0 takes its
    // artist, 2 its album and any other kind its genre.
    m_main->BrowseDatabase(kind, kind == 0 ? item->Artist : kind == 2 ? item->Album : item->Genre);
}

void TMP3ExplorerViewBaseFrame::runDoubleClickAction()
{
    // The number comes from the settings, read at construction and in ApplySettings. Enter and
    // actDBLClick end here as well, and a number without a case does nothing.
    switch (m_doubleClickAction) {
    case 0:
        if (m_main)
            m_main->PlayFromCurrentView(true);
        break;
    case 1:
        runCommand("actDTEWizard");
        break;
    case 2:
        runCommand("actFRWizard");
        break;
    case 3:
        runCommand("actSynchronizeTags");
        break;
    case 4:
        runCommand("actTagRemoveWizard");
        break;
    case 5:
        runCommand("actLaunchDefaultApp");
        break;
    default:
        break;
    }
}

void TMP3ExplorerViewBaseFrame::applyPendingRating(int rating)
{
    if (TActionDataModule *module = ActionDataModule()) {
        // The value has to be in place before the trigger, as the action itself carries none and
        // the command reads the pending one. Release type and quality follow the same order.
        module->SetPendingRating(quint8(rating));
        module->actRating->trigger();
    }
}

void TMP3ExplorerViewBaseFrame::applyPendingReleaseType(int releaseType)
{
    if (TActionDataModule *module = ActionDataModule()) {
        module->PendingReleaseType = quint8(releaseType);
        module->actReleaseType->trigger();
    }
}

void TMP3ExplorerViewBaseFrame::applyPendingQuality(int quality)
{
    if (TActionDataModule *module = ActionDataModule()) {
        module->PendingQuality = quint8(quality);
        module->actSetQuality->trigger();
    }
}

void TMP3ExplorerViewBaseFrame::quickFilterFieldChanged()
{
    // Entry 0 means no field. Choosing it closes the edit box and filters at once with an empty
    // text; another field waits until the filter is applied.
    const bool noField = QuickFilterFrame->FieldComboBox->currentIndex() == 0;
    QuickFilterFrame->FieldFilterEdit->setEnabled(!noField);
    if (noField)
        applyQuickFilter();
}

void TMP3ExplorerViewBaseFrame::applyQuickFilter()
{
    const TQuickFilterFrame *filter = QuickFilterFrame;
    const bool noField = filter->FieldComboBox->currentIndex() == 0;
    // Without a field the text left in the edit box is ignored but not erased, so it is there
    // again when a field is chosen.
    m_list->ApplyQuickFilter(filter->FieldComboBox->currentText(),
                             noField ? QString() : filter->FieldFilterEdit->text(),
                             filter->ExactWithCLVFlatCheckBox->isChecked());
}

void TMP3ExplorerViewBaseFrame::resetQuickFilter()
{
    QuickFilterFrame->FieldFilterEdit->clear();
    // currentIndexChanged is sent only for a real change. With entry 0 already chosen the handler
    // is called directly; otherwise setting the index calls it through the signal, so the filter
    // runs once either way.
    if (QuickFilterFrame->FieldComboBox->currentIndex() == 0)
        quickFilterFieldChanged();
    else
        QuickFilterFrame->FieldComboBox->setCurrentIndex(0);
}

// ---- the summary's rename

void TMP3ExplorerViewBaseFrame::RenameFromSummary()
{
    // Switched off so that the rename made here is not also reported from outside while it is
    // under way. The guard switches the notifications on again at each return below.
    if (m_main)
        m_main->DisableShellNotifications();
    const auto notifyAgain = qScopeGuard([this] {
        if (m_main)
            m_main->EnableShellNotifications();
    });
    const QString oldName = m_list->GetFirstSelectedFileName();
    if (oldName.isEmpty())
        return;
    // The row of this very file follows it from the record of file changes, and what keeps
    // it out is said with the command.
    const TLibraryCommandScope command;
    const auto refuse = [](const QString &why) {
        // The general message comes first, with built-in English as the fallback, and the reason
        // follows after a blank line if there is one.
        QString text = TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("Shared Messages"), 9, QString::fromUtf8(SharedMessages::UnableToRenameSelected));
        if (!why.isEmpty())
            text += QStringLiteral("\r\r") + why;
        MessageService::ShowInformation(text);
    };
    const TSummaryRename rename = RenameToTypedName(this, oldName, SummaryFrame->FilenameEdit->text());
    // An unchanged or declined name ends silently, an invalid one shows the general message, and a
    // failed rename adds its error. Only Renamed goes on to the list.
    switch (rename.Kind) {
    case TSummaryRename::Unchanged:
    case TSummaryRename::Declined:
        return;
    case TSummaryRename::Invalid:
        refuse(QString());
        return;
    case TSummaryRename::Failed:
        refuse(rename.Error);
        return;
    case TSummaryRename::Renamed:
        break;
    }
    // The row is renamed only after the file itself has been, so a failure above leaves the list
    // as it was.
    m_list->RenameFirstSelected(rename.NewFileName);
    // An open editor still holds the old name and is loaded again from the renamed row.
    if (m_shownSubView == kQuickTagSubView && m_quickTagEditor)
        loadFirstSelectedIntoQuickTagEditor();
}

// ---- dragging files out of the list

QMimeData *TMP3ExplorerViewBaseFrame::CreateDragData() const
{
    QStringList names;
    m_list->GetSelectedFileNames(names, true, false);
    // Several selected rows may give the same file name, and each file should be handed over once.
    names.removeDuplicates();
    if (names.isEmpty())
        return nullptr;
    QList<QUrl> urls;
    for (const QString &name : std::as_const(names))
        urls << QUrl::fromLocalFile(name);
    // The caller owns the result and must expect null when no selected row gives a file name.
    auto *data = new QMimeData();
    data->setUrls(urls);
    return data;
}

void TMP3ExplorerViewBaseFrame::dragFilesOut()
{
    QMimeData *data = CreateDragData();
    if (!data)
        return;
    auto *drag = new QDrag(MP3ExplorerListView);
    // The drag takes over the data. exec returns only when the files are dropped or the drag is
    // cancelled, with moving as the proposed action.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    MP3ExplorerListView->viewport()->unsetCursor();
}

bool TMP3ExplorerViewBaseFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MP3ExplorerListView->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Files can be dragged out only after a left press on a row; a press on the empty area
            // or with another button clears the mark.
            m_pressOnRow = mouse->button() == Qt::LeftButton &&
                           MP3ExplorerListView->indexAt(mouse->position().toPoint()).isValid();
            break;
        }
        case QEvent::MouseButtonRelease:
            m_pressOnRow = false;
            break;
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Rows move inside the list; once the mouse leaves it, the files go.
            if (m_pressOnRow && (mouse->buttons() & Qt::LeftButton) &&
                !MP3ExplorerListView->viewport()->rect().contains(mouse->position().toPoint())) {
                // Cleared before the drag, which runs its own event loop and may swallow the
                // release. A mark left standing would let the next move start a second drag.
                m_pressOnRow = false;
                dragFilesOut();
                // The list does not get this move, since it would take it as part of its own row
                // moving.
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (watched == LeftrmPanel && event->type() == QEvent::MouseButtonDblClick) {
        SetSideBarWidth(kWideSideBarWidth);
    }
    return TMainViewBaseFrame::eventFilter(watched, event);
}

// ---- helpers

TViewManager *TMP3ExplorerViewBaseFrame::SubViewManager() const
{
    // Looked up on each call instead of being kept, so it is null before the registration and when
    // the name belongs to another view. Callers have to test for null.
    TView *record = ViewManager().FindView(kViewName);
    return record && record->Control == this ? record->GetSubViewManager() : nullptr;
}

bool TMP3ExplorerViewBaseFrame::isActiveView() const
{
    // The 1 is the same view kind as kExplorerView. Without a main form the view counts as
    // inactive.
    return m_main && m_main->GetViewKind() == 1;
}

QAction *TMP3ExplorerViewBaseFrame::command(const char *name) const
{
    TActionDataModule *module = ActionDataModule();
    return module ? module->FindAction(QLatin1String(name)) : nullptr;
}

void TMP3ExplorerViewBaseFrame::enableCommand(const char *name, bool enabled) const
{
    // A name the module does not know, or a missing module, is passed over silently, here and in
    // runCommand, so a misspelt name shows no error.
    if (QAction *action = command(name))
        action->setEnabled(enabled);
}

void TMP3ExplorerViewBaseFrame::runCommand(const char *name) const
{
    if (QAction *action = command(name))
        action->trigger();
}

QAction *TMP3ExplorerViewBaseFrame::windowAction(const char *name) const
{
    for (const auto &[key, action] : m_windowActions) {
        if (key == QLatin1String(name))
            return action;
    }
    return nullptr;
}
