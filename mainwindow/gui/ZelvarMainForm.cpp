/*
 * Builds the main window and carries it through first activation, minimizing and closing. The
 * constructor makes panels, actions, menus and tray, then the playlist object, data modules,
 * commands and the two main views, and last tells the view manager where to show them. Window
 * placement, last view and tray mode are applied once, at the first activation, and FormClose
 * writes the placement and view back. Three flags, for first activation, minimized and closed,
 * keep repeated events from running the same step twice. The destructor takes the parts down by
 * hand, users before the things they use.
 */
#include "ZelvarMainForm.h"

#include "ActionDataModule.h"
#include "ActionImages.h"
#include "InplacePlayerSubViewFrame.h"
#include "ListImages.h"
#include "MainFormDataModules.h"
#include "MainFormFactories.h"
#include "MainViewBaseFrame.h"
#include "PanelLayout.h"
#include "PlaylistObjectBus.h"
#include "ViewInterfaces.h"
#include "ViewManager.h"

#include "mainwindow/core/WindowPlacement.h"

#include "controls/EllipsLabel.h"
#include "controls/FolderDialog.h"
#include "controls/ImageList.h"
#include "controls/SxTrayIcon.h"
#include "database/core/DataModuleZelvar.h"
#include "database/gui/LibraryWait.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/StartupManager.h"
#include "foundation/gui/WindowFit.h"
#include "foundation/gui/ZvApplication.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/FolderChangeWatcher.h"
#include "platform/LoggerUnit.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QUuid>

#include <stdexcept>

namespace {

// The text is read as Latin-1, so this suits plain literals; messages with a variable part go to
// Log directly. Begin and End levels bracket a stage.
void mainFormJournal(const char *text, int level = LogLevel::Info)
{
    Log(QLatin1String(text), level);
}

// The picture the player shows for the playlist the window fills: the header's
// colours with a note.
QImage playlistPicture()
{
    // The 32-pixel glyph sits in the middle: (64 - 32) / 2 gives the offset of 16 on either axis.
    // createComponents puts the picture into PLSPicImage, from which writePlaylistPicture saves
    // it.
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(15, 48, 99));
    QPainter painter(&picture);
    painter.drawImage(16, 16, DrawActionGlyph(TActionGlyph::Playlist, 32));
    return picture;
}

} // namespace

// Works through numbered stages whose order matters. Actions exist before the menus and the tray
// that list them, ToolbarHostPanel before the views that receive it, and the data modules before
// the views that are handed pointers to them. Placement and last view wait for FormActivate. A
// playlist object, data module or view that cannot be made ends the construction with an
// exception.
TZelvarMainForm::TZelvarMainForm(QWidget *owner)
    : QMainWindow(owner), m_listenerName(QUuid::createUuid().toString(QUuid::WithBraces).toUpper())
{
    // 1.-2.
    setObjectName(QStringLiteral("ZelvarMainForm"));
    // This blocks the calling thread for the given time, so no events are handled meanwhile when
    // it is called on the window's thread.
    Sleeper = [](int milliseconds) { QThread::msleep(milliseconds); };
    // Stays off while the window is half built and goes on once the caption and the status text
    // are set.
    m_shellNotificationsOn = false;
    createComponents();
    createActions();
    createMenus();
    createTray();
    mainFormJournal("MainFormConstructor", LogLevel::Begin);
    m_minimized = false;

    // 3.
    miTrayMinimizeRestore->setText(
        TTranslationEngine::Create()->GetTextDef(QStringLiteral("ZelvarMainForm"), 1, QStringLiteral("&Minimize")));
    SxTrayIcon->SetTip(QStringLiteral("Zelvar 2 (Double click to minimize)"));

    // 4.
    createPlaylistObject();
    mainFormJournal("Playlist Handler Created");
    mainFormJournal("Action 2");

    // 5.
    const std::pair<QAction *, QKeySequence> shortcuts[] = {{actVolumeUp, QKeySequence(Qt::ALT | Qt::Key_Up)},
                                                            {actVolumeDown, QKeySequence(Qt::ALT | Qt::Key_Down)},
                                                            {actOrsenFFW, QKeySequence(Qt::ALT | Qt::Key_Right)},
                                                            {actOrsenREW, QKeySequence(Qt::ALT | Qt::Key_Left)}};
    int number = 0;
    for (const auto &[action, keys] : shortcuts) {
        // The counter is raised before it is logged, so the lines read SC 1 to SC 4.
        action->setShortcut(keys);
        Log(QStringLiteral("SC %1").arg(++number), LogLevel::Info);
    }

    // 6. With a display name the desktop would add it to every title that does not
    // end in it: the boxes, titled with the product name, would read "Zelvar 2 —
    // Zelvar 2 v1.7.7". Each window's title stands as it is given.
    const QString caption = QLatin1String(kProductName) + QStringLiteral(" v") + QLatin1String(kVersion);
    setWindowTitle(caption);
    QGuiApplication::setApplicationDisplayName(QString());
    mainFormJournal("App title");
    StatusPanels[0]->setText(
        TTranslationEngine::Create()->GetTextDef(QStringLiteral("ZelvarMainForm"), 4, QString()));
    m_shellNotificationsOn = true;
    mainFormJournal("Shell Ext");

    // 7.
    EventManager().AddListener(this);

    // 8.
    mainFormJournal("Will create data module");
    // Set before the data modules are made, so that the global object already knows the window
    // while they are built. The destructor and abandonConstruction withdraw it.
    ZvGlobal()->SetMainForm(this);
    TMainFormDataModules::TWindowHooks hooks;
    // The database view does not exist yet at this point. The hook therefore asks for it at each
    // call and does nothing while there is none.
    hooks.RefreshDatabaseView = [this] {
        if (IDatabaseExplorer *database = Database())
            database->Refresh();
    };
    hooks.CancelToolForms = [this] { CancelToolForms(); };
    try {
        m_modules = std::make_unique<TMainFormDataModules>(this, hooks);
    } catch (...) {
        // A database the program cannot work with (EStartAborted): the start ends here,
        // before anything of the window is shown or stored. No destructor runs for a
        // window left half made, so what it handed out is taken back now.
        abandonConstruction();
        throw;
    }
    mainFormJournal("Connected Datamodule");
    m_commands = std::make_unique<TActionDataModule>(this, this);
    mainFormJournal("Action DM created");

    // 9.
    m_transferAll = ZvGlobal()->Settings().GetPLTransferMode() == 0;
    // Sets the mark that FormClose later stores again with SetFilterView.
    actHideShowDBEFilter->setChecked(ZvGlobal()->Settings().GetFilterView());
    mainFormJournal("Properties");

    // 10.-12. The splash window shows the progress texts.
    auto splashText = [](const QString &text) {
        // The payload lives only until this lambda returns, so a listener has to copy what it
        // needs and must not keep the pointer.
        TTextNotificationItem payload(text, QString());
        EventManager().Broadcast(ZvEvent::StartupProgress, &payload);
    };
    splashText(TTranslationEngine::Create()->GetTextDef(QStringLiteral("ZelvarMainForm"), 5, QString()));
    mainFormJournal("Create Capitalizer");
    mainFormJournal("System fonts");
    splashText(TTranslationEngine::Create()->GetTextDef(QStringLiteral("ZelvarMainForm"), 6, QString()));
    mainFormJournal("Create views", LogLevel::Begin);

    // 13.-14.
    createViews();
    mainFormJournal("256 color check");
    // A depth of 8 bits gives at most 2^8 = 256 colours; on such a screen the in-place players of
    // both views are hidden. This needs the views, so it comes after createViews. Without a
    // primary screen nothing is hidden.
    if (const QScreen *screen = QGuiApplication::primaryScreen(); screen && screen->depth() <= 8) {
        for (TMainViewBaseFrame *view : {ExplorerView(), DatabaseView()})
            for (auto *player : view->findChildren<TInplacePlayerSubViewFrame *>())
                player->hide();
    }
    mainFormJournal("Create views", LogLevel::End);

    // 15.
    buildApplicationLinks();
    connectCommands();

    // 16.-17.
    m_firstActivationPending = true;
    mainFormJournal("Connecting to Orsen");
    BroadcastPlaylistSource();
    mainFormJournal("HTML Help Created", LogLevel::End);

    // 18.
    // The help pages are on the web; their address is a setting.
    m_helpAddress = preferenceText("Help Address", "https://www.calverin-design.example/zelvar2/help/");
    mainFormJournal("MainFormConstructor", LogLevel::End);
    m_shellNotificationsOn = true;

    // 19.
    ViewManager().SetHost(ClientContainerPanel, ToolbarHostPanel, FileEmbedItem, EditEmbedItem, ToolsEmbedItem);
}

// Frees the parts explicitly instead of leaving them to Qt. Child widgets would otherwise be
// deleted in the base class's destructor, when this class's members are already gone, yet the
// views were handed pointers to the modules that m_modules owns. So the views go first, then the
// playlist parts, the modules and the commands.
TZelvarMainForm::~TZelvarMainForm()
{
    mainFormJournal("MainFormDestroy", LogLevel::Begin);
    // Comes first, so that the event manager no longer lists a window that is being taken apart.
    EventManager().RemoveListener(m_listenerName);
    SHChangeNotify->SetFolder(QString());
    // Unregistering hides a view that is still shown, which brings its tool bar and control back
    // from the host panels before the view is deleted below. A name that is not registered is
    // passed over.
    ViewManager().UnregisterView(QStringLiteral("AFE"));
    ViewManager().UnregisterView(QStringLiteral("DBE"));
    // The other arguments default to null. The manager is a static object that lives until the
    // program ends, so it must forget this window's panels and menus.
    ViewManager().SetHost(nullptr);
    delete m_explorerView.data();
    mainFormJournal("Free View: AFE");
    if (m_databaseView) {
        delete m_databaseView.data();
        mainFormJournal("Free View: DBE");
    }
    // The writer captured this window, so an empty one takes its place. A missing link or one of
    // another type makes the cast null, and nothing needs to be undone.
    if (TPlayerLink *link = dynamic_cast<TPlayerLink *>(ZvGlobal()->PlayerLink()))
        link->SetPlaylistPictureWriter({});
    // The adaptor was built on the playlist object, so it has to go before the object does.
    delete m_playlistBus;
    m_playlistBus = nullptr;
    m_playlistObject.reset();
    mainFormJournal("Freed FOrsenPlaylistAutoObject");
    m_modules.reset();
    mainFormJournal("Data Module");
    mainFormJournal("Before Cleaned up temporary files");
    ZvGlobal()->DeleteLyricsCacheFiles();
    ZvGlobal()->ClearCachedPictures();
    mainFormJournal("Cleaned up temporary files");
    m_commands.reset();
    mainFormJournal("Action Data Module Destroy");
    // Withdrawn only while the global object still names this window, so an entry made for another
    // window stays.
    if (ZvGlobal()->MainFormUnderConstruction() == this)
        ZvGlobal()->SetMainForm(nullptr);
    mainFormJournal("MainFormDestroy", LogLevel::End);
}

// Takes back what the constructor has handed out when the data modules fail: the listener entry,
// the picture writer, the published playlist object and the main-form entry. The adaptor goes
// before the object it was built on. No view has to be freed, since none has been made by then;
// members already built are destroyed by the language as the exception leaves the constructor.
void TZelvarMainForm::abandonConstruction()
{
    EventManager().RemoveListener(m_listenerName);
    if (TPlayerLink *link = dynamic_cast<TPlayerLink *>(ZvGlobal()->PlayerLink()))
        link->SetPlaylistPictureWriter({});
    delete m_playlistBus;
    m_playlistBus = nullptr;
    m_playlistObject.reset();
    if (ZvGlobal()->MainFormUnderConstruction() == this)
        ZvGlobal()->SetMainForm(nullptr);
}

// ---------------------------------------------------------------- the parts

void TZelvarMainForm::createComponents()
{
    setMinimumSize(790, 560);

    MainStatusBar = new QStatusBar(this);
    MainStatusBar->setObjectName(QStringLiteral("MainStatusBar"));
    MainStatusBar->setSizeGripEnabled(false);
    const int widths[3] = {114, 160, 1024};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(MainStatusBar);
        StatusPanels[i]->setObjectName(QStringLiteral("MainStatusPanel%1").arg(i));
        StatusPanels[i]->setFixedWidth(widths[i]);
        MainStatusBar->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    StatusPanels[0]->setAlignment(Qt::AlignCenter);
    setStatusBar(MainStatusBar);

    MainControlBar = new QToolBar(this);
    MainControlBar->setObjectName(QStringLiteral("MainControlBar"));
    MainControlBar->setMovable(false);
    MainControlBar->setFloatable(false);
    // Starts empty. HostToolbar of the shown main view moves its tool bar in here and sets the
    // panel's width to match.
    ToolbarHostPanel = new QWidget(MainControlBar);
    ToolbarHostPanel->setObjectName(QStringLiteral("ToolbarHostPanel"));
    MainControlBar->addWidget(ToolbarHostPanel);
    addToolBar(Qt::TopToolBarArea, MainControlBar);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralPanel"));
    QBoxLayout *layout = PanelLayout(central);
    HeaderMainPanel = new QWidget(central);
    HeaderMainPanel->setObjectName(QStringLiteral("HeaderMainPanel"));
    // Less the margins of 2 above and below, this leaves 28 for MainTopPanel.
    HeaderMainPanel->setFixedHeight(32);
    QBoxLayout *headerLayout = PanelLayout(HeaderMainPanel);
    headerLayout->setContentsMargins(2, 2, 2, 2);
    MainTopPanel = new QWidget(HeaderMainPanel);
    MainTopPanel->setObjectName(QStringLiteral("MainTopPanel"));
    // A plain child widget does not paint its palette's background by itself; without this the
    // dark colour set below would not appear.
    MainTopPanel->setAutoFillBackground(true);
    QPalette colours = MainTopPanel->palette();
    colours.setColor(QPalette::Window, QColor(15, 48, 99));
    colours.setColor(QPalette::WindowText, Qt::white);
    MainTopPanel->setPalette(colours);
    headerLayout->addWidget(MainTopPanel);
    QBoxLayout *top = PanelLayout(MainTopPanel, QBoxLayout::LeftToRight);
    top->setContentsMargins(6, 0, 6, 0);
    top->setSpacing(6);
    HeaderPanelImage = new QLabel(MainTopPanel);
    HeaderPanelImage->setObjectName(QStringLiteral("HeaderPanelImage"));
    HeaderPanelImage->setFixedSize(20, 20);
    auto *headerLabel = new TEllipsLabel(MainTopPanel);
    headerLabel->SetEllipsType(TEllipsLabel::etEndEllips);
    HeaderTopLabel = headerLabel;
    HeaderTopLabel->setObjectName(QStringLiteral("HeaderTopLabel"));
    QFont bold = HeaderTopLabel->font();
    bold.setBold(true);
    HeaderTopLabel->setFont(bold);
    top->addWidget(HeaderPanelImage);
    top->addWidget(HeaderTopLabel, 1);
    layout->addWidget(HeaderMainPanel);
    ClientContainerPanel = new QWidget(central);
    ClientContainerPanel->setObjectName(QStringLiteral("ClientContainerPanel"));
    layout->addWidget(ClientContainerPanel, 1);
    // Hidden, the label serves as the store of the playlist picture. The explicit hide() below
    // keeps it from appearing together with its parent.
    PLSPicImage = new QLabel(ClientContainerPanel);
    PLSPicImage->setObjectName(QStringLiteral("PLSPicImage"));
    PLSPicImage->setPixmap(QPixmap::fromImage(playlistPicture()));
    PLSPicImage->setFixedSize(64, 64);
    PLSPicImage->hide();
    setCentralWidget(central);

    PBFolderDialog = new TCLVFolderDialog(this);
    PBFolderDialog->setObjectName(QStringLiteral("PBFolderDialog"));
    RatingImageList = CreateListImages(this);
    RatingImageList->setObjectName(QStringLiteral("RatingImageList"));
    SHChangeNotify = new TFolderChangeWatcher(this);
    SHChangeNotify->setObjectName(QStringLiteral("SHChangeNotify"));
}

void TZelvarMainForm::createActions()
{
    // Adding the action to the window as well makes its shortcut work even if the action is in no
    // menu. An empty key sequence stands for no shortcut; the constructor gives four of the player
    // actions theirs later.
    auto make = [this](const char *name, const char *category, const char *caption,
                       const QKeySequence &keys = QKeySequence()) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QLatin1String(name));
        action->setProperty("category", QLatin1String(category));
        action->setShortcut(keys);
        addAction(action);
        return action;
    };
    actCreateMP3ExplorerView = make("actCreateMP3ExplorerView", "Views", "&Audio File Explorer", Qt::Key_F6);
    actCreateDBExplorerView = make("actCreateDBExplorerView", "Views", "&Database Explorer", Qt::Key_F7);
    actShowStartPage = make("actShowStartPage", "Views", "Welcome page");
    actHideShowFolders = make("actHideShowFolders", "Views", "Sidebar", QKeySequence(Qt::CTRL | Qt::Key_H));
    actSummaryPanel = make("actSummaryPanel", "Views", "Summary");
    actHideShowDBEFilter = make("actHideShowDBEFilter", "Views", "Quick Filter");
    actHideShowDBEAlbumSummary = make("actHideShowDBEAlbumSummary", "Views", "Album Summary");
    actGenericRefresh = make("actGenericRefresh", "Views", "Refresh", Qt::Key_F5);
    actWordPrefs = make("actWordPrefs", "Configure", "Word Replacer/Capitalizer Settings...");
    actSelectAll = make("actSelectAll", "Select", "Select All", QKeySequence(Qt::CTRL | Qt::Key_A));
    actSelectNone = make("actSelectNone", "Select", "Select None", QKeySequence(Qt::CTRL | Qt::Key_D));
    actSelectInverted =
        make("actSelectInverted", "Select", "Invert Selection", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    actSelectNoTags = make("actSelectNoTags", "Select", "Select All Without Tags");
    actSelectAllID31 = make("actSelectAllID31", "Select", "Select All With ID3 v1.x Tags");
    actSelectAllID32 = make("actSelectAllID32", "Select", "Select All With ID3 v2.x Tags");
    actSelectAllLyrics3 = make("actSelectAllLyrics3", "Select", "Select All With Lyrics3 v2.0 Tags");
    actSelectAllUnavailable = make("actSelectAllUnavailable", "Select", "Select All Unavailable");
    actExit = make("actExit", "System", "Exit");
    actExit->setToolTip(QStringLiteral("Quit Zelvar 2"));
    actHelp = make("actHelp", "System", "Help");
    actVolume = make("actVolume", "Orsen", "Windows Play Control...");
    actVolumeUp = make("actVolumeUp", "Orsen", "Increase Volume");
    actVolumeDown = make("actVolumeDown", "Orsen", "Decrease Volume");
    actOrsenPrevious = make("actOrsenPrevious", "Orsen", "Previous");
    actOrsenNext = make("actOrsenNext", "Orsen", "Next");
    actOrsenPlay = make("actOrsenPlay", "Orsen", "Play");
    actOrsenPause = make("actOrsenPause", "Orsen", "Pause");
    actOrsenStop = make("actOrsenStop", "Orsen", "Stop");
    actOrsenFFW = make("actOrsenFFW", "Orsen", "Skip forward");
    actOrsenREW = make("actOrsenREW", "Orsen", "Skip backwards");
    actShowOrsen = make("actShowOrsen", "Orsen", "");
    actShowOrsen->setToolTip(QStringLiteral("Start/Show Orsen"));
    // Has no caption because it serves as a hook: createTray triggers it when the tray icon is
    // double-clicked.
    actTrayDblClickHandler = make("actTrayDblClickHandler", "Tray", "");

    // For the side bar, summary, quick filter and album summary the check mark is the state
    // itself: FormClose reads these settings from the actions when it stores them.
    for (QAction *toggle : {actCreateMP3ExplorerView, actCreateDBExplorerView, actHideShowFolders, actSummaryPanel,
                            actHideShowDBEFilter, actHideShowDBEAlbumSummary})
        toggle->setCheckable(true);
    // Only a starting value; FormActivate replaces it with the stored one.
    actSummaryPanel->setChecked(true);
    // Until the welcome page is built in, there is none to show.
    actShowStartPage->setEnabled(bool(MainFormFactories().WelcomePage));
}

void TZelvarMainForm::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("ZelvarMainMenu"));
    // The window owns each menu, nested ones included, since addMenu does not take ownership. The
    // parent argument only says where the menu is hung; the main menus pass null and are put on
    // the bar below.
    auto menu = [this](QMenu *parent, const char *name, const char *title) {
        auto *m = new QMenu(QString::fromUtf8(title), this);
        m->setObjectName(QLatin1String(name));
        if (parent)
            parent->addMenu(m);
        return m;
    };
    FileEmbedItem = menu(nullptr, "FileEmbedItem", "&File ");
    EditEmbedItem = menu(nullptr, "EditEmbedItem", "&Edit ");
    ToolsEmbedItem = menu(nullptr, "ToolsEmbedItem", "&Tools ");
    View1 = menu(nullptr, "View1", "&View ");
    PlayEmbedItem = menu(nullptr, "PlayEmbedItem", "&Play ");
    Help1 = menu(nullptr, "Help1", "&Help ");
    for (QMenu *m : {FileEmbedItem, EditEmbedItem, ToolsEmbedItem, View1, PlayEmbedItem, Help1})
        bar->addMenu(m);
    // Filled with the shown view's menus; empty until a view is shown.
    for (QMenu *host : {FileEmbedItem, EditEmbedItem, ToolsEmbedItem})
        host->menuAction()->setVisible(false);

    View1->addActions({actCreateMP3ExplorerView, actCreateDBExplorerView, actShowStartPage});
    View1->addSeparator();
    auto *slotGroup = new QActionGroup(this);
    // An action group is exclusive by default, so without this line checking one slot would clear
    // the others.
    slotGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (int i = 0; i < 4; ++i) {
        miView[i] = new QAction(this);
        // The array counts from 0 but the names from 1: miView[0] is called miView1 and miView[3]
        // is called miView4.
        miView[i]->setObjectName(QStringLiteral("miView%1").arg(i + 1));
        miView[i]->setCheckable(true);
        slotGroup->addAction(miView[i]);
        View1->addAction(miView[i]);
    }
    View1->addSeparator();
    View1->addActions({actHideShowFolders, actSummaryPanel, actHideShowDBEFilter, actHideShowDBEAlbumSummary});
    View1->addSeparator();
    View1->addAction(actGenericRefresh);
    View1->addSeparator();

    PlayEmbedItem->addActions({actOrsenPrevious, actOrsenPlay, actOrsenPause, actOrsenStop, actOrsenNext});
    PlayEmbedItem->addSeparator();
    PlayEmbedItem->addActions({actOrsenREW, actOrsenFFW});
    PlayEmbedItem->addSeparator();
    PlayEmbedItem->addActions({actVolumeUp, actVolumeDown, actVolume});

    Help1->addAction(actHelp);
    QMenu *web = menu(Help1, "ZelvarOnTheWeb1", "Zelvar 2 On The Web");
    VisitZelvarWebsite1 = web->addAction(QStringLiteral("Official Web Site"));
    VisitZelvarWebsite1->setObjectName(QStringLiteral("VisitZelvarWebsite1"));
    Support1 = web->addAction(QStringLiteral("Get Support"));
    Support1->setObjectName(QStringLiteral("Support1"));
    web->addSeparator();
    CDDBWebsite1 = web->addAction(QStringLiteral("Gracenote CDDB\u00AE - the #1 Music Information Source."));
    CDDBWebsite1->setObjectName(QStringLiteral("CDDBWebsite1"));
    Help1->addSeparator();
}

void TZelvarMainForm::createTray()
{
    TrayPopupMenu = new QMenu(this);
    TrayPopupMenu->setObjectName(QStringLiteral("TrayPopupMenu"));
    miTrayMinimizeRestore = TrayPopupMenu->addAction(QStringLiteral("&Minimize"));
    miTrayMinimizeRestore->setObjectName(QStringLiteral("miTrayMinimizeRestore"));
    TrayPopupMenu->addSeparator();
    TrayPopupMenu->addAction(actExit);
    SxTrayIcon = new TSxTrayIcon(this);
    SxTrayIcon->setObjectName(QStringLiteral("SxTrayIcon"));
    SxTrayIcon->SetIcon(QIcon(QPixmap::fromImage(DrawActionGlyph(TActionGlyph::Playlist, 32))));
    SxTrayIcon->SetPopupMenu(TrayPopupMenu);
    // One item serves both directions, and m_minimized decides which, not the caption. The flag
    // and the caption are not changed here; that follows in changeEvent, when the window's state
    // has really changed.
    connect(miTrayMinimizeRestore, &QAction::triggered, this, [this] {
        if (m_minimized)
            showNormal();
        else
            showMinimized();
    });
    connect(SxTrayIcon, &TSxTrayIcon::OnDblClick, this, [this] { actTrayDblClickHandler->trigger(); });
    connect(SxTrayIcon, &TSxTrayIcon::OnClick, this, [this] {
        raise();
        activateWindow();
    });
}

// Makes the playlist object, publishes it on the session bus and registers the window as its
// client. A missing object or a refused registration ends the construction with an exception,
// while a failed publication is only logged.
void TZelvarMainForm::createPlaylistObject()
{
    QString why;
    // Without a factory the pointer stays null and why stays empty, so the exception below then
    // names no reason.
    m_playlistObject.reset(MainFormFactories().PlaylistObject ? MainFormFactories().PlaylistObject(&why)
                                                              : nullptr);
    if (!m_playlistObject)
        throw std::runtime_error(("The playlist object could not be created: " + why).toStdString());
    // Other programs find the running object on the session bus; without a bus (or
    // with the name taken) the program works on without publishing it.
    m_playlistBus = new TPlaylistObjectBusAdaptor(m_playlistObject.get(), this);
    if (!m_playlistBus->Publish(QDBusConnection::sessionBus(), why))
        Log(QStringLiteral("The playlist object is not on the session bus: ") + why, LogLevel::Error);
    int clientId = 0;
    const TOrsenResult registered = m_playlistObject->RegisterClient(this, clientId);
    if (!registered)
        throw std::runtime_error(("The playlist object refused its client: " + registered.Message).toStdString());
    // Only a link of this concrete type takes a picture writer; with another link, or none, the
    // step is left out. The writer holds a pointer to this window, so it must be replaced before
    // the window goes.
    if (TPlayerLink *link = dynamic_cast<TPlayerLink *>(ZvGlobal()->PlayerLink()))
        link->SetPlaylistPictureWriter([this](const QString &fileName) { writePlaylistPicture(fileName); });
}

// Makes the two main views, explorer first. Both get the window as owner, the same data modules
// and the same tool-bar panel. Both are required: a factory that returns null ends the
// construction with an exception.
void TZelvarMainForm::createViews()
{
    TZelvarDataModule *main = m_modules->Main();
    TStandardDatabaseDataModule *standard = m_modules->Standard();
    mainFormJournal("AFE view", LogLevel::Begin);
    m_explorerView = MainFormFactories().Explorer(this, main, standard, ToolbarHostPanel);
    if (!m_explorerView)
        throw std::runtime_error("the file explorer view could not be created");
    // Qt shows a child together with its parent unless it was hidden explicitly, and the view has
    // to stay out of sight until it is docked.
    m_explorerView->hide();
    mainFormJournal("AFE view", LogLevel::End);
    mainFormJournal("DBE view", LogLevel::Begin);
    m_databaseView = MainFormFactories().Database(this, main, standard, ToolbarHostPanel);
    if (!m_databaseView)
        throw std::runtime_error("the database explorer view could not be created");
    m_databaseView->hide();
    SetupToolbarDefaults();
    // trigger() flips the mark before it emits its signal, so the opposite of the stored value is
    // set first. With true stored, the mark is set to false, flips to true, and the action's
    // handlers see the stored value. Setting the mark directly would not emit triggered.
    actHideShowDBEAlbumSummary->setChecked(!ZvGlobal()->Settings().GetAlbumSummary());
    actHideShowDBEAlbumSummary->trigger();
    mainFormJournal("DBE view", LogLevel::End);
}

// Reads a text from the Preferences key below the program's root key. The name is taken as
// Latin-1, while the default may hold any UTF-8 text.
QString TZelvarMainForm::preferenceText(const char *name, const char *defaultValue)
{
    return ZvGlobal()->Settings().ReadStringValue(TRegZelvar::rootKey() + QStringLiteral("\\Preferences"), QLatin1String(name),
                                      QString::fromUtf8(defaultValue));
}

void TZelvarMainForm::SetHeaderText(const QString &text)
{
    m_headerText = text;
    HeaderTopLabel->setText(text);
    // The label may cut a long text short, so the tool tip carries the whole of it.
    HeaderTopLabel->setToolTip(text);
}

void TZelvarMainForm::writePlaylistPicture(const QString &fileName) const
{
    // Saving does not create folders, so the path is made first. If that fails, the save fails as
    // well and its log line reports it.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // The format is named outright, so the file's extension has no say in it.
    if (!PLSPicImage->pixmap().save(fileName, "BMP"))
        Log(QStringLiteral("Could not write the playlist picture ") + fileName, LogLevel::Error);
}

// ---------------------------------------------------------------- activation

void TZelvarMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_firstActivationPending)
        return;
    // FormShow: the language's texts, the caption set at construction.
    const QString caption = windowTitle();
    // The translation may set a title of its own, so the caption with the version is read
    // beforehand and put back afterwards.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    setWindowTitle(caption);
    // A desktop without a window manager never activates the window.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

bool TZelvarMainForm::event(QEvent *event)
{
    // This event and showEvent can both queue a call. Whichever runs first clears the flag, and
    // the other returns at once. The zero timer lets the current event finish before the views are
    // set up.
    if (event->type() == QEvent::WindowActivate && m_firstActivationPending && isVisible())
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    return QMainWindow::event(event);
}

// Finishes the start once the window is on screen: frees the splash window, places the window,
// restores the check marks, prepares the explorer view, opens the view used last and sets up the
// tray. The flag lets this happen once, however many calls were queued.
void TZelvarMainForm::FormActivate()
{
    if (!m_firstActivationPending)
        return;
    // Cleared before any work, because the steps below change the window's state and can bring
    // further activation events.
    m_firstActivationPending = false;
    mainFormJournal("Activate", LogLevel::Begin);
    if (QWidget *splash = TStartupManager::Splash()) {
        delete splash;
        mainFormJournal("FreeSplash");
    }
    TRegZelvar &store = ZvGlobal()->Settings();
    ApplyWindowPlacement(store.GetWindowOptions());
    mainFormJournal("Window State");
    // The marks are restored before a view is opened, so that whatever the view's command reads
    // from them is the stored state.
    actHideShowFolders->setChecked(store.GetShowFolders());
    actSummaryPanel->setChecked(store.GetShowSummary());
    mainFormJournal("Summary adjustement");
    m_explorerView->InitializeView();
    // The number is what FormClose stored from GetViewKind: 1 for the file explorer, 2 for the
    // database. With any other value no view is opened here.
    switch (store.GetLastView()) {
    case 1:
        mainFormJournal("AFE:Init");
        actCreateMP3ExplorerView->trigger();
        m_explorerView->ApplySettings();
        break;
    case 2:
        mainFormJournal("DBE:Init");
        actCreateDBExplorerView->trigger();
        // The skip encloses ApplySettings alone. It is set after the view's command has been
        // triggered and taken back right afterwards, so that it does not reach a refresh asked for
        // later.
        if (IDatabaseExplorer *database = Database())
            database->SetSkipNextRefresh(true);
        m_databaseView->ApplySettings();
        if (IDatabaseExplorer *database = Database())
            database->SetSkipNextRefresh(false);
        break;
    default:
        break;
    }
    // The welcome page comes once, on the first run; without one the flag waits for it.
    if (MainFormFactories().WelcomePage && store.GetShowStartPage()) {
        // Stored before the page is opened, so it does not come again at the next start even if
        // opening it goes wrong.
        store.SetShowStartPage(false);
        actShowStartPage->trigger();
    }
    ApplyTraySettings();
    mainFormJournal("Systray");
    mainFormJournal("Activate", LogLevel::End);
}

void TZelvarMainForm::ApplyWindowPlacement(const QString &options)
{
    // State 1 is minimized, 2 is maximized and anything else normal. Only the normal case goes on
    // to the stored corner and size; the other two return before they are used.
    const TWindowPlacement placement = ParseWindowOptions(options);
    switch (placement.State) {
    case 1:
        setWindowState(Qt::WindowMinimized);
        return;
    case 2:
        setWindowState(Qt::WindowMaximized);
        return;
    default:
        break;
    }
    setWindowState(Qt::WindowNoState);
    // The stored corner is the frame's, as WindowPlacementText gives it. Stored on another
    // screen perhaps: the window stands where it is shown now.
    WindowFit::PlaceAt(this, QPoint(placement.Left, placement.Top), QSize(placement.Width, placement.Height));
}

// Writes what ApplyWindowPlacement reads. Minimized is tested first, so a maximized window that
// has been minimized is stored as 1, not 2. x() and y() include the window frame, while width()
// and height() leave it out.
QString TZelvarMainForm::WindowPlacementText() const
{
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    return FormatWindowOptions(state, x(), y(), width(), height());
}

// ---------------------------------------------------------------- tray

void TZelvarMainForm::ApplyTraySettings()
{
    // The minimized window has a setting of its own, so m_minimized must be up to date before this
    // is called; both handlers set it first. Mode 0 switches the icon off, 1 switches it on and
    // also hides a minimized window, 2 only switches it on. Any other mode leaves the icon as it
    // is.
    const int mode = m_minimized ? ZvGlobal()->Settings().GetSystrayModeMinimized() : ZvGlobal()->Settings().GetSystrayMode();
    // Without a system tray the modes are passed over altogether: a minimized window hidden by
    // mode 1 would have no icon to bring it back.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        switch (mode) {
        case 0:
            SxTrayIcon->SetActive(false);
            break;
        case 1:
            // Without a task-bar button of its own, a minimized window lives in the tray only.
            SxTrayIcon->SetActive(true);
            if (m_minimized)
                hide();
            break;
        case 2:
            SxTrayIcon->SetActive(true);
            break;
        default:
            break;
        }
    }
    // Done with or without a tray, so a restored window comes to the front in either case. A
    // minimized one is left alone.
    if (!m_minimized) {
        raise();
        activateWindow();
    }
}

void TZelvarMainForm::minimizeHandler()
{
    m_minimized = true;
    ApplyTraySettings();
    // The item offers the way back, so its text is always the opposite of the present state;
    // restoreHandler does the same in the other direction.
    miTrayMinimizeRestore->setText(
        TTranslationEngine::Create()->GetTextDef(QStringLiteral("ZelvarMainForm"), 8, QStringLiteral("&Restore")));
    SxTrayIcon->SetTip(QStringLiteral("Zelvar 2 (Double click to restore)"));
}

void TZelvarMainForm::restoreHandler()
{
    m_minimized = false;
    ApplyTraySettings();
    miTrayMinimizeRestore->setText(
        TTranslationEngine::Create()->GetTextDef(QStringLiteral("ZelvarMainForm"), 9, QStringLiteral("&Minimize")));
    SxTrayIcon->SetTip(QStringLiteral("Zelvar 2 (Double click to minimize)"));
}

void TZelvarMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Maximizing and full screen send this event too. Comparing the real state with m_minimized
    // picks out true changes: from normal to maximized both sides stay false, and neither handler
    // runs.
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized() && !m_minimized)
        minimizeHandler();
    else if (!isMinimized() && m_minimized)
        restoreHandler();
}

// ---------------------------------------------------------------- closing

void TZelvarMainForm::closeEvent(QCloseEvent *event)
{
    // The settings are stored and the views prepared while the window still exists. The event is
    // accepted afterwards whatever FormClose reported, so an error does not keep the window open.
    FormClose();
    event->accept();
}

// Can be called more than once. Pending library work is settled as long as m_closed is false, the
// player link is released at each call, and the remaining steps run until one pass gets through.
// An exception there is shown to the user and leaves m_closed false, so the next call goes through
// the sequence again.
void TZelvarMainForm::FormClose()
{
    if (!m_closed) {
        ApplyPendingAlbumUpdates();
        // What another program's write still keeps out is taken up at the next start.
        if (QString why; !LibraryWait::KeepWhatWaits(&why))
            MessageService::ShowError(
                QStringLiteral("The library rows and albums that wait for another program to finish "
                               "writing could not be kept for the next start; synchronise their volume "
                               "then to bring them up to date:\r\r") +
                why);
    }
    if (TPlayerLink *link = dynamic_cast<TPlayerLink *>(ZvGlobal()->PlayerLink()))
        link->UnregisterFromPlayer();
    ZvGlobal()->SetPlayerLinkClosed(true);
    if (m_closed)
        return;
    try {
        mainFormJournal("MainFormClose", LogLevel::Begin);
        SxTrayIcon->SetActive(false);
        mainFormJournal("Unregistered Client in Orsen ");
        TRegZelvar &store = ZvGlobal()->Settings();
        // The settings are taken from the window before PrepareClose, so that closing the view
        // cannot change what gets stored.
        store.SetFilterView(actHideShowDBEFilter->isChecked());
        store.SetAlbumSummary(actHideShowDBEAlbumSummary->isChecked());
        store.SetShowFolders(actHideShowFolders->isChecked());
        store.SetShowSummary(actSummaryPanel->isChecked());
        store.SetWindowOptions(WindowPlacementText());
        store.SetLastView(GetViewKind());
        mainFormJournal("Registry");
        SHChangeNotify->SetFolder(QString());
        m_explorerView->PrepareClose();
        mainFormJournal("Freed notification hooks");
        deleteSessionFiles();
        mainFormJournal("Cleaned up session files");
        MessageService::ShowInformation(
            TTranslationEngine::Create()->GetTextDef(QStringLiteral("ZelvarMainForm"), 7, QString()));
        m_closed = true;
        mainFormJournal("MainFormClose", LogLevel::End);
    } catch (const std::exception &e) {
        MessageService::ShowInformation(QStringLiteral("Close::Exception: ") + TZvApplication::ClassName(e) +
                                        QLatin1Char(' ') + QString::fromLocal8Bit(e.what()));
    }
}

// The run's temporary files ("~" first) go; a failure leaves the folder as it is
// and the window following changes again. Only inside the program's own cache
// folder: a temporary folder set elsewhere (the home folder, "/") may hold the
// user's own "~" files.
void TZelvarMainForm::deleteSessionFiles()
{
    m_shellNotificationsOn = false;
    try {
        const QDir folder(ZvGlobal()->GetTempFolder());
        // canonicalFilePath resolves links and dots, so two spellings of one folder compare as
        // equal. It gives an empty text for a path that does not exist; then the path is only
        // tidied as text.
        const auto real = [](const QString &path) {
            const QString canonical = QFileInfo(path).canonicalFilePath();
            return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
        };
        // This is the parent of the default temporary folder: a default of /c/app/tmp gives
        // /c/app. cleanPath first drops a trailing slash, without which path() would return the
        // temporary folder itself.
        const QString own = real(QFileInfo(QDir::cleanPath(TRegZelvar::defaultTemporaryPath())).path());
        const QString target = real(folder.absolutePath());
        // The added slash keeps out neighbours that merely begin alike: with own as /c/app,
        // /c/app/tmp passes but /c/app2/tmp does not.
        if (target != own && !target.startsWith(own + QLatin1Char('/'))) {
            Log(QStringLiteral("Session files left: %1 is not in %2").arg(target, own), LogLevel::Info);
            return;
        }
        // Folders are left alone even when their name starts with "~". Hidden files must be asked
        // for, since entryList leaves them out by default. A file that cannot be removed is passed
        // over and the loop goes on.
        const QStringList names = folder.entryList({QStringLiteral("~*")}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names)
            QFile::remove(folder.filePath(name));
    } catch (const std::exception &e) {
        m_shellNotificationsOn = true;
        Log(QStringLiteral("Session files: ") + QString::fromLocal8Bit(e.what()), LogLevel::Error);
    }
}
