/*
 * Runs the database view: a side bar with four exchangeable sub-views and an in-place player, next
 * to a list filled from SQL statements. Statements reach the list through RunQuery() or
 * RunSubtrackQuery(), and both end in fillList(), which reports database errors, applies the quick
 * filter again and updates the header line. m_subViewKind and m_currentSubViewFrame hold which
 * sub-view is shown; refreshing, the header text and the selected library or volume depend on
 * them. The constructor has to register the view before its sub-views can be registered, and the
 * destructor hides the sub-views and unregisters the view before it deletes their widgets.
 */
#include "DBEViewBaseFrame.h"

#include "CustomViewCommandsDrag.h"
#include "CustomViewCommandsWiring.h"
#include "DBEListView.h"
#include "DBENewAlbumFrameFrame.h"
#include "DBENewCustomViewFrame.h"
#include "DBSearchMainForm.h"

#include "dbexplorer/core/DBEStatements.h"
#include "dbexplorer/gui/CLVDBEContainer.h"
#include "foundation/core/SettingsOnClose.h"

#include "controls/CLVSpeedButton.h"
#include "controls/SharedMessageBoxes.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"
#include "database/core/JobProgress.h"
#include "database/gui/DatabaseGuiContext.h"
#include "database/gui/GeneralDataModule.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/ActionDataModule.h"
#include "mainwindow/gui/IMainForm.h"
#include "mainwindow/gui/IQuickTagEditor.h"
#include "mainwindow/gui/InplacePlayerSubViewFrame.h"
#include "mainwindow/gui/PanelLayout.h"
#include "mainwindow/gui/QuickFilterFrame.h"
#include "mainwindow/gui/QuickTagEditorStandIn.h"
#include "mainwindow/gui/SummaryFrame.h"
#include "mainwindow/gui/ViewManager.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/TagModelServices.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The names serve as lookup keys as well: the first finds and unregisters this view, and
// switchSubView() asks for a sub-view by the name it was registered with.
const QString kViewName = QStringLiteral("DBE");
const QString kAlbumViewName = QStringLiteral("DBE Album View");
const QString kCustomViewName = QStringLiteral("DBE Custom View");
const QString kSearchViewName = QStringLiteral("DBE Search View");
const QString kQuickTagViewName = QStringLiteral("DBE Quick Tag View");

// The in-place player's row also becomes the list's focused and only selected row.
QString selectPlayerRow(TCLVContainer &list)
{
    // Without a current row the selection stays as it was, and the returned name still comes from
    // the container's focused file.
    const QModelIndex row = list.CurrentRow();
    if (row.isValid())
        list.GetTree()->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
    return list.GetFocusedFileName();
}

} // namespace

TDBEViewBaseFrame::TDBEViewBaseFrame(QWidget *owner, TZelvarDataModule *mainDataModule,
                                     TStandardDatabaseDataModule *standardDataModule,
                                     QWidget *toolbarHostPanel)
    : TMainViewBaseFrame(owner, mainDataModule, standardDataModule, toolbarHostPanel),
      m_miniPlayerSkin(TMiniPlayerSkin::Default())
{
    Log(QStringLiteral("DB Constructor"), LogLevel::Begin);
    setObjectName(QStringLiteral("DBEViewBaseFrame"));
    FormTranslation::MarkAsFrame(this);
    m_owner = owner;
    // The owner need not be a main form; the program-wide interface is the fallback, and m_main
    // can still be null after it, so its users check it.
    m_main = dynamic_cast<IMainForm *>(owner);
    if (!m_main)
        m_main = MainFormInterface();
    if (!MainDataModule && m_main)
        MainDataModule = m_main->GetMainDataModule();
    // Checked before the sub-views and datasets are built, because they are handed this module and
    // its connection is used below without another check.
    if (!MainDataModule)
        throw EDatabaseError(QStringLiteral("The database view needs the library database"));
    SetCloseButtonMargin(kSideBarButtonsWidth);
    TRegZelvar *store = ZvSettings();

    SummaryFrame->ShowNoSelection();
    SummaryFrame->SetRenameHandler([this] { RenameFromSummary(); });

    // The sub-views share the side bar with the in-place player below them.
    m_subViewHost = new QWidget(SideBarHostPanel());
    m_subViewHost->setObjectName(QStringLiteral("SubViewHostPanel"));
    PanelLayout(SideBarHostPanel())->addWidget(m_subViewHost, 1);
    // The double click that resets the side bar's width is picked up in eventFilter().
    LeftrmPanel->installEventFilter(this);

    createActions();
    createSubViews();

    DBEListView = new TDBEListView(this);
    SetClientWidget(DBEListView);
    // Without a settings store the container starts with no column file and without italics. It
    // works on the list created just above, so the list has to exist first.
    m_container = new TCLVDBEContainer(this, DBEListView, store ? store->GetDBEColumnFile() : QString(),
                                       false, store && store->GetItalicize(), false);
    m_doubleClickAction = store ? store->GetDBEAction() : 0;
    DBEListView->setIndentation(18);
    DBEListView->header()->setFont(
        QFont(QStringLiteral("Tahoma"), DBEListView->header()->font().pointSize()));
    DBEListView->setRootIsDecorated(true);
    DBEListView->setExpandsOnDoubleClick(false);
    DBEListView->SetSearchText(
        [this](const QModelIndex &row) { return m_container->GetSortColumnText(row); });
    if (store)
        CustomView->SetShowTreeLines(store->GetShowTreeLines());

    // Subtrack queries have a dataset of their own, so running one leaves the statement in
    // m_dataset alone. RunQuery() with reuseCurrent and the requery methods rely on that
    // statement.
    m_dataset = std::make_unique<TDBEDataset>(MainDataModule->DBEConnection());
    m_subtrackDataset = std::make_unique<TDBEDataset>(MainDataModule->DBEConnection());

    createMenus();
    createToolbar();
    connectListSignals();
    // Rows dragged beyond the list land on the custom view's nodes.
    DBEListDrag::InstallDragOut(DBEListView, m_container);
    connectQuickFilter();

    // Comes after the actions, menus and toolbar are created, so that they exist when the frame is
    // translated.
    if (auto engine = TTranslationEngine::Create(); engine->IsLoaded()) {
        FormTranslation::TranslateFrame(*engine, this);
        SummaryFrame->RenameSpeedButton->setToolTip(engine->GetTextDef("Misc Strings", 71, QString()));
    }

    SearchForm = new TDBSearchMainForm(this);
    SearchForm->hide();
    if (store && store->GetAdvancedSearch())
        SearchForm->SwitchToAdvanced();
    SearchForm->SetCombinator(QStringLiteral("AND"));

    createMiniPlayer();

    // SubViewManager() finds this view by name and returns null until it is registered. The
    // registration therefore has to precede the sub-view lines below, which use the manager
    // unchecked.
    ViewManager().RegisterView(this, kViewName, false, FileEmbedMenu, EditEmbedMenu, ToolsEmbedMenu);
    TViewManager *subViews = SubViewManager();
    subViews->SetHost(m_subViewHost);
    subViews->RegisterView(AlbumView, kAlbumViewName, true);
    subViews->RegisterView(CustomView, kCustomViewName, true);
    subViews->RegisterView(SearchForm, kSearchViewName, true);
    subViews->RegisterView(m_quickTagEditor->Widget(), kQuickTagViewName, true);

    // Has to stay behind the registrations: showing a sub-view needs its registered name, and it
    // can also use the list, the actions and the quick tag editor at once.
    ShowSubView(store ? store->GetLastPage() : 0);
    Log(QStringLiteral("DB Constructor"), LogLevel::End);
}

TDBEViewBaseFrame::~TDBEViewBaseFrame()
{
    Log(QStringLiteral("DBE Destroy"), LogLevel::Begin);
    // Empty handlers keep list changes during the teardown from calling back into a frame that is
    // partly gone.
    m_container->SetChangeHandler({});
    m_container->SetContentChangeHandler({});
    StoreSettingsOnClose("Database view", [this] { storeSettings(); });
    freeMiniPlayer();
    // The sub-views are hidden through their manager while their widgets still exist; after
    // UnregisterView() the manager can no longer be found by the view's name.
    if (TView *view = ViewManager().FindView(kViewName)) {
        if (TViewManager *subViews = view->GetSubViewManager())
            subViews->HideAll();
    }
    ViewManager().UnregisterView(kViewName);
    if (m_container->LayoutChanged()) {
        // An exception leaving a destructor would end the program, so a failed save of the columns
        // is only logged and the teardown goes on.
        try {
            m_container->SaveColumnSettings();
        } catch (const std::exception &e) {
            Log(QStringLiteral("DBE columns: ") + QString::fromUtf8(e.what()), LogLevel::Error);
        }
    }
    // Deleted by hand in the destructor's body, while the datasets and other members still exist.
    // Child widgets left to Qt would go only in the base class destructor, after those members are
    // destroyed. The container goes after the sub-views.
    SearchForm->FreeFrames();
    delete AlbumView;
    delete CustomView;
    delete SearchForm;
    m_quickTagEditor.reset();
    delete m_container;
    Log(QStringLiteral("DBE Destroy"), LogLevel::End);
}

void TDBEViewBaseFrame::storeSettings()
{
    TRegZelvar *store = ZvSettings();
    if (!store)
        return;
    // The sub-view's kind saved here is the page that the constructor passes to ShowSubView() at
    // the next start. The player's collapsed state is saved separately, in freeMiniPlayer().
    store->SetDBEW(SideBarWidth());
    store->SetLastPage(m_subViewKind);
}

// --- sub-views

void TDBEViewBaseFrame::createSubViews()
{
    // Every sub-view starts hidden; the constructor's final ShowSubView() brings up one of them
    // after they are registered.
    CustomView = new TDBENewCustomViewFrame(this, MainDataModule);
    AttachCustomViewCommands(CustomView);
    CustomView->hide();
    AlbumView = new TDBENewAlbumFrameFrame(this);
    AlbumView->hide();

    // The editor comes with its options from the settings and its value lists.
    m_quickTagEditor = CreateQuickTagEditor(this, mainWindowAction("actWordPrefs"));
    m_quickTagEditor->Widget()->hide();
}

void TDBEViewBaseFrame::createMiniPlayer()
{
    MiniPlayer = new TInplacePlayerSubViewFrame(this);
    TMiniPlayerActions actions;
    // These are the main window's own actions, found by object name, so the small player shares
    // their state and handlers. An action the window doesn't have arrives as null.
    actions.Previous = mainWindowAction("actOrsenPrevious");
    actions.Play = mainWindowAction("actOrsenPlay");
    actions.Pause = mainWindowAction("actOrsenPause");
    actions.Stop = mainWindowAction("actOrsenStop");
    actions.Next = mainWindowAction("actOrsenNext");
    actions.Volume = mainWindowAction("actVolume");
    actions.ShowPlayer = mainWindowAction("actShowOrsen");
    MiniPlayer->SetPlayerActions(actions);
    // The skin is passed as a pointer to a member of this frame, so it must be detached before the
    // member is destroyed; freeMiniPlayer() does that.
    MiniPlayer->AttachSkin(SideBarHostPanel(), &m_miniPlayerSkin);
    if (TRegZelvar *store = ZvSettings(); store && store->GetDBEMiniplayerCollapsed())
        MiniPlayer->SetCollapsed(true);
}

void TDBEViewBaseFrame::freeMiniPlayer()
{
    // The pointer is set to null at the end, so a second call does nothing. The collapsed state
    // has to be read first, before the player is taken apart.
    if (!MiniPlayer)
        return;
    StoreSettingsOnClose("Database view", [this] {
        if (TRegZelvar *store = ZvSettings())
            store->SetDBEMiniplayerCollapsed(MiniPlayer->Collapsed());
    });
    MiniPlayer->DetachSkin();
    MiniPlayer->UnregisterListener();
    delete MiniPlayer;
    MiniPlayer = nullptr;
}

TViewManager *TDBEViewBaseFrame::SubViewManager() const
{
    // Looked up on each call instead of being kept, so the result is null before the view is
    // registered and again after it is unregistered.
    TView *view = ViewManager().FindView(kViewName);
    return view ? view->GetSubViewManager() : nullptr;
}

void TDBEViewBaseFrame::ShowSubView(int kind)
{
    // Also takes the page number from the settings, which can be any integer. A number that is
    // none of the four kinds is logged and leads to the album view.
    switch (kind) {
    case AlbumKind:
    case SearchKind:
    case QuickTagKind:
    case CustomKind:
        switchSubView(kind);
        break;
    default:
        Log(QStringLiteral("Default dispatcher"), LogLevel::Info);
        switchSubView(AlbumKind);
        break;
    }
}

void TDBEViewBaseFrame::beforeViewChange(int kind)
{
    // The quick tag editor shows the selected file, so the list stays for it.
    if (kind != QuickTagKind)
        EventManager().Broadcast(ZvEvent::DatabaseListCleared);
    // m_subViewKind still names the sub-view being left, so this must run before switchSubView()
    // changes it. Files touched in the quick tag editor get their albums updated on the way out,
    // even when the same editor is chosen again.
    if (m_subViewKind == QuickTagKind)
        CommitQuickTagFiles();
}

void TDBEViewBaseFrame::switchSubView(int kind)
{
    beforeViewChange(kind);
    static const QHash<int, QString> names = {{AlbumKind, kAlbumViewName},
                                              {SearchKind, kSearchViewName},
                                              {QuickTagKind, kQuickTagViewName},
                                              {CustomKind, kCustomViewName}};
    if (TViewManager *subViews = SubViewManager())
        subViews->ShowView(names.value(kind), false, true, false, 0);
    switch (kind) {
    case AlbumKind:
        AlbumView->ReloadAlbums();
        m_currentSubViewFrame = AlbumView;
        break;
    case CustomKind:
        m_currentSubViewFrame = CustomView;
        // The kind and the frame are set before the requery because filling the list ends in
        // UpdateHeaderText(), which picks its text by these two.
        m_subViewKind = kind;
        CustomView->RequeryFocusedNode();
        break;
    case QuickTagKind:
        m_currentSubViewFrame = nullptr;
        // The old fields are emptied first, then the selected file is loaded. A selection is still
        // there because beforeViewChange() doesn't broadcast the clearing of the list for this
        // kind.
        m_quickTagEditor->ClearFields();
        m_subViewKind = kind;
        loadFirstSelectedIntoQuickTagEditor();
        break;
    default:
        m_currentSubViewFrame = nullptr;
        break;
    }
    m_subViewKind = kind;
    subViewChanged();
}

void TDBEViewBaseFrame::subViewChanged()
{
    // The commands may be missing from the action module or the main window, so each lookup is
    // checked. The album summary and picture commands belong to the album view alone.
    if (QAction *add = command("actAddToDBAssist"))
        add->setEnabled(true);
    if (QAction *albumSummary = mainWindowAction("actHideShowDBEAlbumSummary"))
        albumSummary->setEnabled(m_subViewKind == AlbumKind);
    if (QAction *picture = command("actNewDBPic"))
        picture->setVisible(m_subViewKind == AlbumKind);
    updateSubViewChecks();
    EventManager().Broadcast(ZvEvent::DatabaseListContentChanged);
}

void TDBEViewBaseFrame::updateSubViewChecks()
{
    const std::pair<int, QAction *> actions[] = {{AlbumKind, actAlbumView},
                                                 {SearchKind, actSearchView},
                                                 {QuickTagKind, actQuickTagEditor},
                                                 {CustomKind, actNewCustomView}};
    // With a kind outside the table the check marks stay as they are. Otherwise exactly one action
    // ends up checked, since the four kinds differ.
    if (std::none_of(std::begin(actions), std::end(actions),
                     [this](const auto &entry) { return entry.first == m_subViewKind; }))
        return;
    for (const auto &[kind, action] : actions)
        action->setChecked(kind == m_subViewKind);
}

void TDBEViewBaseFrame::loadFirstSelectedIntoQuickTagEditor()
{
    const QModelIndex row = m_container->GetFirstSelectedNode();
    const TListItemData *item = m_container->ItemData(row);
    // With nothing selected, or with a subtrack as the first selected row, the editor gets an
    // empty name, no row and the id -1 rather than keeping the previous file.
    if (!item || item->IsSubtrack) {
        m_quickTagEditor->LoadFile(QString(), nullptr, -1);
        return;
    }
    m_quickTagEditor->LoadFile(item->FullName(), row.internalPointer(), item->Id);
}

void TDBEViewBaseFrame::CommitQuickTagFiles()
{
    // beforeViewChange() calls this when the quick tag view is left, so the albums are updated
    // once for the whole set of touched files and not after each edit.
    const QString files = m_quickTagEditor->TakeTouchedFiles();
    if (ZvGlobal() && !files.isEmpty())
        ZvGlobal()->UpdateAlbumsOfFiles(files);
}

bool TDBEViewBaseFrame::HasQuickTagFiles()
{
    return m_quickTagEditor->HasTouchedFiles();
}

int TDBEViewBaseFrame::GetSelectedLibraryId()
{
    // The tree keeps its focused node while hidden, but that node counts only while the custom
    // view is shown. -1 therefore means either another sub-view or no library node in focus.
    return m_subViewKind == CustomKind ? CustomView->GetSelectedLibraryId() : -1;
}

int TDBEViewBaseFrame::GetSelectedVolumeId()
{
    return m_subViewKind == CustomKind ? CustomView->GetSelectedVolumeId() : -1;
}

// --- filling the list

IJobProgress &TDBEViewBaseFrame::progress() const
{
    // An override comes first, then the general data module, then a progress object that does
    // nothing, so callers always get a usable reference.
    if (m_progressOverride)
        return *m_progressOverride;
    if (TGeneralDataModule *general = DatabaseGuiContext().General)
        return *general;
    return IJobProgress::Inert();
}

bool TDBEViewBaseFrame::fillWithProgress(const std::function<bool()> &fill, bool withProgress)
{
    // The callbacks set below refer to local variables of this call. The guard removes them
    // however the fill ends, by an exception too, so that a later fill can't reach variables that
    // are gone.
    const auto noCallbacks = qScopeGuard([this] {
        m_container->SetProgressRange({});
        m_container->SetProgressStep({});
        m_container->SetCancelQuery({});
    });
    if (!withProgress)
        return fill();
    TJobProgressScope window(progress(), 5, true);
    m_container->ConnectProgress(*window);
    // Asking the window lets pending events through, which costs more than reading
    // a record: it is asked at the first record and then every few milliseconds,
    // which keeps Cancel as quick to answer.
    QElapsedTimer sinceAsked;
    m_container->SetCancelQuery([&window, &sinceAsked] {
        // The timer is not valid until its first start(), which is what lets the first record
        // through to the window. Between two questions the answer is "not cancelled", so a cancel
        // takes effect at the first record after the interval.
        if (sinceAsked.isValid() && sinceAsked.elapsed() < kCancelPollMilliseconds)
            return false;
        sinceAsked.start();
        return window->IsProgressCancelled();
    });
    return fill();
}

void TDBEViewBaseFrame::RunQuery(const TSqlStatement &statement, bool reuseCurrent,
                                 const TSqlCondition &extraWhere, bool skipExtraWhere)
{
    QAction *addDirectory = command("actAddDirectoryToDatabase");
    // The progress window lets pending events through during the fill, so the command is switched
    // off to keep it from starting in the middle. The guard enables it again on every way out.
    if (addDirectory)
        addDirectory->setEnabled(false);
    const auto enable = qScopeGuard([addDirectory] {
        if (addDirectory)
            addDirectory->setEnabled(true);
    });
    // Copied before the dataset is closed and given its next statement. With reuseCurrent the
    // statement argument is ignored, and the reused one includes any condition that was joined to
    // it last time.
    const TSqlStatement previous = m_dataset->Statement();
    m_dataset->Close();
    TSqlStatement next = reuseCurrent ? previous : statement;
    // The extra condition is added only if the caller allows it, it restricts something and the
    // settings want the filter on file lists; without a settings store it is left out.
    if (!skipExtraWhere && !extraWhere.IsEmpty() && ZvSettings() && ZvSettings()->GetUseFilterOnFilelists())
        next = next.And(extraWhere);
    m_dataset->SetStatement(next);
    // Both steps are passed as functions so that they run inside fillList()'s try block, where a
    // database error in the count or the fill becomes a message. A count equal to kDirectFillLimit
    // still fills without a progress window; one more opens it.
    fillList([this] { return m_container->FillFromDataset(*m_dataset); },
             [this] { return m_dataset->RecordCount() > kDirectFillLimit; });
}

void TDBEViewBaseFrame::RunSubtrackQuery(const TSqlStatement &statement)
{
    m_subtrackDataset->Close();
    m_subtrackDataset->SetStatement(statement);
    // The rows are appended to the list, always with the progress window. If that fails,
    // fillList() clears the whole list, including the rows that were there before.
    fillList([this] { return m_container->AppendSubtrackResults(*m_subtrackDataset); }, [] { return true; });
}

void TDBEViewBaseFrame::fillList(const std::function<bool()> &fill, const std::function<bool()> &withProgress)
{
    setActivity(SharedMessageBoxes::ReadingDatabaseText());
    TagModelServices::BusyCursor wait;
    // Runs after UpdateHeaderText() below and before the busy cursor is released, also when an
    // exception passes through. New rows thus get the current quick filter, and the activity text
    // never outlasts the fill.
    const auto restore = qScopeGuard([this] {
        applyQuickFilter();
        setActivity(QString());
    });
    bool filled = false;
    try {
        filled = fillWithProgress(fill, withProgress());
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
    }
    // filled stays false after a database error or when the fill itself returns false; the list is
    // then emptied so that no partial result is taken for a complete one.
    if (!filled)
        m_container->Clear();
    UpdateHeaderText();
}

void TDBEViewBaseFrame::RunStandardQuery(const TSqlCondition &condition)
{
    // The last argument skips the extra condition, so a browse by album, artist or genre lists its
    // matches whatever the filter setting says.
    RunQuery(DBEStatements::StandardRecords().And(condition), false, {}, true);
}

void TDBEViewBaseFrame::browse(DBEViewQueries::TBrowseField field, const QString &text)
{
    RunStandardQuery(DBEViewQueries::Browse(field, text));
}

void TDBEViewBaseFrame::BrowseByAlbum(const QString &album)
{
    browse(DBEViewQueries::TBrowseField::Album, album);
}

void TDBEViewBaseFrame::BrowseByArtist(const QString &artist)
{
    browse(DBEViewQueries::TBrowseField::Artist, artist);
}

void TDBEViewBaseFrame::BrowseByGenre(const QString &genre)
{
    browse(DBEViewQueries::TBrowseField::Genre, genre);
}

void TDBEViewBaseFrame::browseFromFirstSelected(DBEViewQueries::TBrowseField field)
{
    // The item belongs to the list that the browse is about to refill, so it must not be used
    // after one of the calls below.
    const TListItemData *item = m_container->GetFirstSelectedItemData();
    if (!item)
        return;
    switch (field) {
    case DBEViewQueries::TBrowseField::Album:
        BrowseByAlbum(item->Album);
        break;
    case DBEViewQueries::TBrowseField::Artist:
        BrowseByArtist(item->Artist);
        break;
    case DBEViewQueries::TBrowseField::Genre:
        BrowseByGenre(item->Genre);
        break;
    }
}

void TDBEViewBaseFrame::RequerySelectedItems()
{
    try {
        m_container->RequeryItems(*m_dataset);
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
    }
}

void TDBEViewBaseFrame::SetAlbumSummaryVisible(bool visible)
{
    AlbumView->SetAlbumSummaryVisible(visible);
}

void TDBEViewBaseFrame::RefreshRecordById(qint32 id)
{
    try {
        // The whole list is read again only when RequeryRecordById() returns true. Both steps are
        // inside the try block, so an error in either one is shown as a message.
        if (m_container->RequeryRecordById(*m_dataset, id))
            m_container->ReloadAll(*m_dataset);
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
    }
}

// --- IDatabaseExplorer

QAbstractItemView *TDBEViewBaseFrame::GetListView()
{
    return DBEListView;
}

void TDBEViewBaseFrame::ClearSummary()
{
    SummaryFrame->ShowNoSelection();
    SummaryFrame->ClearCovers();
}

TCLVContainer *TDBEViewBaseFrame::GetContainer()
{
    return m_container;
}

void TDBEViewBaseFrame::ClearSortColumn()
{
    // Section -1 is Qt's value for no sorted column, so the header shows no arrow.
    DBEListView->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void TDBEViewBaseFrame::Refresh()
{
    actRefresh->trigger();
}

void TDBEViewBaseFrame::refreshExecute()
{
    // The flag works once: the guard clears it whether this call was skipped or carried out. With
    // the flag set, the first refresh does nothing and the second one reloads.
    const auto clear = qScopeGuard([this] { m_skipNextRefresh = false; });
    if (m_skipNextRefresh)
        return;
    switch (m_subViewKind) {
    case AlbumKind:
        AlbumView->ReloadAlbums();
        break;
    case SearchKind:
        SearchForm->actSearch->trigger();
        break;
    case CustomKind:
        CustomView->actDoRefresh->trigger();
        break;
    // The quick tag view has no query of its own to run again.
    default:
        break;
    }
}

void TDBEViewBaseFrame::UpdateHeaderText()
{
    const int count = m_container->Model()->rowCount();
    QString text;
    // Search and quick tag are asked first because m_currentSubViewFrame is null for them; the
    // album and custom views answer through that pointer. If no case applies, nothing is broadcast
    // and the header keeps its text.
    if (m_subViewKind == SearchKind) {
        SearchForm->GetStatusText(count, text);
    } else if (m_subViewKind == QuickTagKind) {
        text = m_quickTagEditor->GetStatusText();
    } else if (m_currentSubViewFrame) {
        m_currentSubViewFrame->GetStatusText(count, text);
    } else {
        return;
    }
    broadcastStatusText(text);
}

void TDBEViewBaseFrame::broadcastStatusText(const QString &text)
{
    // The header line is the shown view's: a hidden view that follows a change says
    // nothing above the other view's list.
    if (m_main && m_main->GetViewKind() != 2)
        return;
    // The payload lives on the stack, so receivers may use it only during the broadcast.
    TGeneralEventObject payload(text);
    EventManager().Broadcast(ZvEvent::StatusText, &payload);
}

bool TDBEViewBaseFrame::RequeryChangedRecords()
{
    try {
        // A false result can also mean that the requery failed, in which case the user has already
        // seen the message.
        return m_container->RequeryFirstSelected(*m_dataset);
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
        return false;
    }
}

void TDBEViewBaseFrame::ClearResults()
{
    m_dataset->Close();
    // Unlike refreshExecute(), this reloads both browsing views whichever one is shown, so the
    // hidden one doesn't keep entries from before.
    AlbumView->ReloadAlbums();
    CustomView->actDoRefresh->trigger();
}

void TDBEViewBaseFrame::EnableDeleteAction(bool enabled)
{
    actDelete->setEnabled(enabled);
}

void TDBEViewBaseFrame::GetSelectionSummary(TSearchSummary &summary)
{
    TSelectionStruct totals;
    m_container->GetListSummary(totals);
    summary.Count = totals.ItemCount;
    // From the rows' bytes, as the status bar shows them: whole megabytes would
    // make 0.48 MB of files "0.00 MB".
    const qint64 bytes = m_container->GetTotalSize();
    summary.TotalSizeText = TZvGlobal::FormatFileSize(true, bytes);
    summary.TotalLengthText = totals.TotalLengthText;
    // Whole-number division: three files of 10,000,000 bytes together average 3,333,333 bytes. An
    // empty selection gives 0 and avoids dividing by zero.
    summary.AverageSizeText =
        TZvGlobal::FormatFileSize(true, totals.ItemCount > 0 ? bytes / totals.ItemCount : 0);
    summary.AverageLengthText = totals.AverageLengthText;
}

// --- IFileNavigator

QString TDBEViewBaseFrame::SelectPreviousFile()
{
    // The container moves its own focus first; selectPlayerRow() then brings the list's selection
    // in line and returns the file to play. The two methods below differ only in the move.
    m_container->FocusPrevious();
    return selectPlayerRow(*m_container);
}

QString TDBEViewBaseFrame::SelectNextFile()
{
    m_container->FocusNext();
    return selectPlayerRow(*m_container);
}

QString TDBEViewBaseFrame::SelectCurrentFile()
{
    m_container->FocusCurrent();
    return selectPlayerRow(*m_container);
}

qint32 TDBEViewBaseFrame::GetCurrentSongLength()
{
    return m_container->GetFocusedSongLength();
}

// --- quick filter

void TDBEViewBaseFrame::quickFilterFieldChange()
{
    TQuickFilterFrame *filter = QuickFilterFrame;
    // Entry 0 stands for no chosen field, and an empty box reports -1, so only indexes from 1 up
    // enable the edit.
    const bool field = filter->FieldComboBox->currentIndex() > 0;
    filter->FieldFilterEdit->setEnabled(field);
    applyQuickFilter();
}

void TDBEViewBaseFrame::applyQuickFilter()
{
    TQuickFilterFrame *filter = QuickFilterFrame;
    const bool field = filter->FieldComboBox->currentIndex() > 0;
    // Without a chosen field an empty text is passed, so words left in the disabled edit don't
    // filter the list.
    m_container->ApplyQuickFilter(filter->FieldComboBox->currentText(),
                                  field ? filter->FieldFilterEdit->text() : QString(),
                                  filter->ExactWithCLVFlatCheckBox->isChecked());
}

void TDBEViewBaseFrame::resetQuickFilter()
{
    TQuickFilterFrame *filter = QuickFilterFrame;
    filter->FieldFilterEdit->clear();
    // Blocking the signal keeps the index change from running the handler by itself. The handler
    // is called directly below instead, which also covers a box that already stood at 0 and would
    // have sent no signal.
    const QSignalBlocker quiet(filter->FieldComboBox);
    filter->FieldComboBox->setCurrentIndex(0);
    quickFilterFieldChange();
}

// --- settings

void TDBEViewBaseFrame::ApplySettings()
{
    TRegZelvar *store = ZvSettings();
    SetSmallIcons(store && store->GetSmallIcons());
    // Without a settings store the double-click action falls back to 0 as in the constructor,
    // while the tree lines keep their present state.
    m_doubleClickAction = store ? store->GetDBEAction() : 0;
    actRefresh->trigger();
    if (store)
        CustomView->SetShowTreeLines(store->GetShowTreeLines());
}

bool TDBEViewBaseFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The double click is not consumed and still goes on to the base class. A key event on the
    // list stops here only if listKeyEvent() has handled it.
    if (watched == LeftrmPanel && event->type() == QEvent::MouseButtonDblClick)
        SetSideBarWidth(kSideBarDoubleClickWidth);
    if (watched == DBEListView &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && listKeyEvent(event))
        return true;
    return TMainViewBaseFrame::eventFilter(watched, event);
}

// --- helpers

TManagementDataModule *TDBEViewBaseFrame::management() const
{
    // The module may be found in neither place, so the result can be null.
    if (TManagementDataModule *module = DatabaseGuiContext().Management)
        return module;
    return ZvGlobal() ? ZvGlobal()->GetManagementDataModule() : nullptr;
}

QAction *TDBEViewBaseFrame::command(const char *name) const
{
    // Searches the shared action module, whereas mainWindowAction() searches the owner's child
    // objects by name. Both return null for an unknown name, so a misspelt one shows up only as a
    // command that does nothing.
    TActionDataModule *module = ActionDataModule();
    return module ? module->FindAction(QString::fromLatin1(name)) : nullptr;
}

QAction *TDBEViewBaseFrame::mainWindowAction(const char *name) const
{
    return m_owner ? m_owner->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
}

void TDBEViewBaseFrame::setActivity(const QString &text)
{
    if (m_main)
        m_main->SetStatusText(text, 1);
}
