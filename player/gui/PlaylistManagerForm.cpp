/*
 * Runs the playlist manager window: a list of playlist cards on the left, the entries of the
 * selected playlist on the right, and the actions, tool bars and menu that work on both. The
 * module owns the selected and the active playlist; this window tells it of a new selection and
 * reads it back when it sets labels and enables actions. A selection goes through focusChanged,
 * whether it comes from the user, through the view's signal, or from code, through SelectRow,
 * which mutes that signal with m_selecting. Card rows and positions in the playlist collection are
 * different numbers once the cards are sorted, so the two are matched by the playlist's id. Calls
 * from the module about entries, progress and status are passed on to ContentsEmbedPanel. Closing
 * or minimising only hides the window.
 */
#include "PlaylistManagerForm.h"

#include "CLVDragVirtualStringTree.h"
#include "ContentsEmbedPanel.h"
#include "OrsenActions.h"
#include "OrsenMainFormUnit.h"
#include "PlaylistContentsModel.h"
#include "PlaylistManagerCards.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlaylistHandler.h"

#include "controls/CaptionPanel.h"
#include "controls/NewPlaylistDialogBaseForm.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/GuiHelpers.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/WindowFit.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

void managerLog(const QString &text, int level = LogLevel::Info)
{
    Log(text, level);
}

} // namespace

// Looks the id up in the "Orsen" section; the fallback is UTF-8 text, handed along as the default.
QString TPlaylistManagerForm::Text(int id, const char *fallback)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Orsen"), id, QString::fromUtf8(fallback));
}

// --- construction ------------------------------------------------------------------------

TPlaylistManagerForm::TPlaylistManagerForm(TOrsenDataModule &module, QWidget *owner)
    : QWidget(owner, Qt::Window), m_module(module), m_moduleAlive(&module)
{
    // 1.
    managerLog(QStringLiteral("PLMInit"), LogLevel::Begin);
    setObjectName(QStringLiteral("PlaylistManagerForm"));
    setWindowTitle(QStringLiteral("Orsen - Playlist Manager"));
    setMinimumSize(660, 418);
    resize(962, 418);
    // 2.
    ManagerGlyphs::Build(HotImageList, NormalImageList, DisabledImageList, PlaylistImageList);
    const QColor white(Qt::white);
    StripeColor = DarkenColor(white, 10);
    BoxBorderColor = DarkenColor(white, 25);
    SortColumnColor = DarkenColor(white, 8);
    CurrentEntryColor = LightenColor(QColor(166, 202, 240), 20);
    // The order matters: the glyph lists are filled above because makeAction takes icons from
    // them, buildActions connects to ContentsEmbedPanel, which buildComponents makes, and the tool
    // bars and menus are filled with the finished actions.
    buildComponents();
    buildActions();
    buildToolBars();
    buildMenus();
    ContentsEmbedPanel->LoadColumnFile();
    // 3.
    const TOrsenSettings &settings = m_module.Settings();
    applySettings();
    // setChecked does not emit triggered, so ToggleQuickFilter does not run here and the filter
    // panel has to be shown or hidden by hand on the next line. For the same reason restoring the
    // state writes nothing back to the settings.
    actQuickFilter->setChecked(settings.QuickFilter);
    ContentsEmbedPanel->QuickSearchFECaptionPanel->setVisible(settings.QuickFilter);
    // 4.-5.
    if (!ThemesActive()) {
        QPalette palette = PlaylistsPanel->palette();
        palette.setColor(QPalette::Window, LightenColor(palette.color(QPalette::Dark), 40));
        PlaylistsPanel->setPalette(palette);
    }
    if (settings.PLMLeft == settings.MainFormLeft && settings.PLMTop == settings.MainFormTop && owner) {
        // Both windows still at the same stored corner (a first start): the manager would
        // cover the player, so it opens beside it (once the player has its size) at its
        // designed size.
        m_firstPlace = TFirstPlace::BesideOwner;
    } else if (settings.PLMWidth > 0 && settings.PLMHeight > 0) {
        // The stored corner is the frame's (as the window gives it back at exit); the size its
        // inside's.
        move(settings.PLMLeft, settings.PLMTop);
        // A stored size below the minimum is raised to it, each side by itself: 500 x 600 opens as
        // 660 x 600. A stored width or height of zero does not get here, and the window then keeps
        // the 962 x 418 set above.
        resize(qMax(660, int(settings.PLMWidth)), qMax(418, int(settings.PLMHeight)));
    }
    // Registered only now that the widgets, actions and model exist, because the methods the
    // module calls on a manager use them without a null check.
    m_module.RegisterPlaylistManager(this);
    Translate();
    UpdateActivePlaylistLabel();
    // Puts window and module into the same starting state: no selected playlist, an emptied
    // selection label and the playlist actions disabled, until a card is selected.
    focusChanged(-1);
    managerLog(QStringLiteral("PLMInit"), LogLevel::End);
}

TPlaylistManagerForm::~TPlaylistManagerForm()
{
    // The module may be gone already: the main window frees it first.
    if (m_moduleAlive)
        m_module.UnregisterPlaylistManager(this);
}

// One index picks the matching picture from three lists, for the normal, hovered and disabled
// look. The range is tested against HotImageList alone, so the three lists must have the same
// length and order. An index outside it gives an empty icon.
QIcon TPlaylistManagerForm::glyph(TManagerGlyph image) const
{
    QIcon icon;
    const int index = int(image);
    if (index < 0 || index >= HotImageList.Count())
        return icon;
    icon.addPixmap(QPixmap::fromImage(NormalImageList.Image(index)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(HotImageList.Image(index)), QIcon::Active);
    icon.addPixmap(QPixmap::fromImage(DisabledImageList.Image(index)), QIcon::Disabled);
    return icon;
}

// Makes the widgets first and connects them at the end, when both sides of each connection exist.
// The widgets get a parent here, so Qt deletes them with the window.
void TPlaylistManagerForm::buildComponents()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));

    PlaylistsPanel = new QWidget(this);
    PlaylistsPanel->setObjectName(QStringLiteral("PlaylistsPanel"));
    PlaylistsPanel->setAutoFillBackground(true);
    QPalette panelColours = PlaylistsPanel->palette();
    panelColours.setColor(QPalette::Window, panelColours.color(QPalette::Highlight));
    PlaylistsPanel->setPalette(panelColours);
    PlaylistsPanel->setFixedHeight(26);
    SelectedPlaylistLabel = new QLabel(PlaylistsPanel);
    SelectedPlaylistLabel->setObjectName(QStringLiteral("SelectedPlaylistLabel"));
    QFont bold = SelectedPlaylistLabel->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    SelectedPlaylistLabel->setFont(bold);
    // A copy of the label's palette with white text, used for both labels, since they stand on the
    // coloured panel.
    QPalette white = SelectedPlaylistLabel->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    SelectedPlaylistLabel->setPalette(white);
    ActivePlaylistLabel = new QLabel(PlaylistsPanel);
    ActivePlaylistLabel->setObjectName(QStringLiteral("ActivePlaylistLabel"));
    ActivePlaylistLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ActivePlaylistLabel->setPalette(white);
    auto *panelRow = new QHBoxLayout(PlaylistsPanel);
    panelRow->setContentsMargins(8, 2, 8, 2);
    panelRow->addWidget(SelectedPlaylistLabel, 1);
    panelRow->addWidget(ActivePlaylistLabel, 0);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    PlaylistsrmPanel = new QWidget(Splitter);
    PlaylistsrmPanel->setObjectName(QStringLiteral("PlaylistsrmPanel"));
    m_model = new TPlaylistTreeModel(this);
    PlaylistTree = new QTreeView(PlaylistsrmPanel);
    PlaylistTree->setObjectName(QStringLiteral("PlaylistTree"));
    PlaylistTree->setModel(m_model);
    // The delegate keeps references to the form, the module and the model, so it must not be used
    // after any of them is gone.
    PlaylistTree->setItemDelegate(new TPlaylistCardDelegate(*this, m_module, *m_model));
    PlaylistTree->setRootIsDecorated(false);
    // The view then measures one row and takes that height for all of them, so the cards must all
    // be equally high. In return a long list needs no measuring row by row.
    PlaylistTree->setUniformRowHeights(true);
    PlaylistTree->setSelectionMode(QAbstractItemView::SingleSelection);
    PlaylistTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    PlaylistTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PlaylistTree->setContextMenuPolicy(Qt::CustomContextMenu);
    PlaylistTree->header()->setSectionsClickable(true);
    PlaylistTree->header()->setSectionsMovable(false);
    PlaylistTree->header()->setStretchLastSection(true);
    // The header has sections only once the view has its model, so this must follow setModel. The
    // 70 pixels hold the 64 pixel thumbnail with 6 to spare; Fixed keeps the user from dragging
    // the width, and the last section takes the rest.
    PlaylistTree->header()->resizeSection(ManagerCards::PictureColumn, 70);
    PlaylistTree->header()->setSectionResizeMode(ManagerCards::PictureColumn, QHeaderView::Fixed);
    // eventFilter handles Delete, Return and Enter for the cards before the tree sees them.
    PlaylistTree->installEventFilter(this);
    PLMToolBar = new QToolBar(PlaylistsrmPanel);
    PLMToolBar->setObjectName(QStringLiteral("PLMToolBar"));
    PLMToolBar->setIconSize(QSize(24, 24));
    auto *leftColumn = new QVBoxLayout(PlaylistsrmPanel);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    leftColumn->addWidget(PlaylistTree, 1);
    leftColumn->addWidget(PLMToolBar);

    auto *right = new QWidget(Splitter);
    right->setObjectName(QStringLiteral("ContentsSide"));
    ContentsEmbedPanel = new TContentsEmbedPanel(m_module, right);
    // Translated from its own section, not from the window's.
    FormTranslation::MarkAsFrame(ContentsEmbedPanel);
    ToolBar2 = new QToolBar(right);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setIconSize(QSize(16, 16));
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    rightColumn->addWidget(ContentsEmbedPanel, 1);
    rightColumn->addWidget(ToolBar2);
    // Both panels are already children of the splitter; adding them in turn settles which is left
    // and which is right. The stretch factor and the sizes below go by that order: index 1, the
    // entries, takes the extra width, and 305 + 657 makes the 962 of the window's first width.
    Splitter->addWidget(PlaylistsrmPanel);
    Splitter->addWidget(right);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({305, 657});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(PlaylistsPanel);
    layout->addWidget(Splitter, 1);

    // Connected after setModel, which gives the view a new selection model; an earlier connection
    // would hang on the old one. While m_selecting is set, the code that moves the selection calls
    // focusChanged itself where it is needed.
    connect(PlaylistTree->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_selecting)
                    focusChanged(current.isValid() ? current.row() : -1);
            });
    connect(PlaylistTree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            PlaylistsPlay();
    });
    // Only the description column sorts; a click on the picture column's header does nothing.
    connect(PlaylistTree->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == ManagerCards::DescriptionColumn && QGuiApplication::mouseButtons() != Qt::RightButton)
            SortByName();
    });
    // The position serves only to place the menu. Its commands work on the selected playlist, not
    // on what lies under that point.
    connect(PlaylistTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { LeftPopupMenu->popup(PlaylistTree->viewport()->mapToGlobal(pos)); });
    // Entries dragged out of the entry list onto a card.
    ContentsEmbedPanel->ContentsTree->viewport()->installEventFilter(this);
    // A reset clears the view's selection without a selectionChanged signal, so both signals are
    // needed to keep the copy, move and remove actions in step with the selected entries.
    connect(ContentsEmbedPanel->Model, &QAbstractItemModel::modelReset, this,
            &TPlaylistManagerForm::UpdatePlaylistActions);
    connect(ContentsEmbedPanel->ContentsTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TPlaylistManagerForm::UpdatePlaylistActions);
}

// Makes an action owned by the window. An empty hint leaves the tool tip to Qt, which then shows
// the caption; None as image leaves the icon unset, and an empty key sequence leaves the action
// without a shortcut.
QAction *TPlaylistManagerForm::makeAction(const char *name, const QString &caption, const QString &hint,
                                          TManagerGlyph image, const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        action->setToolTip(hint);
    if (image != TManagerGlyph::None)
        action->setIcon(glyph(image));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // The shortcut works wherever the focus is inside this window, but not while another
        // window is active.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // Adding the action to the window itself makes its shortcut work even when it sits on no tool
    // bar or menu, as with actHide and its Escape key.
    addAction(action);
    return action;
}

// Makes the actions, sets up their icons and checkable state, then connects them.
// ContentsEmbedPanel must exist by now: some of the connections and icons at the end belong to its
// own actions.
void TPlaylistManagerForm::buildActions()
{
    actNewPlaylist = makeAction("actNewPlaylist", QStringLiteral("New Playlist..."),
                                QStringLiteral("Create a new playlist"), TManagerGlyph::NewPlaylist,
                                QKeySequence(Qt::CTRL | Qt::Key_N));
    actProperties = makeAction("actProperties", QStringLiteral("Edit Playlist Details..."),
                               QStringLiteral("Edit Playlist details"), TManagerGlyph::EditDetails,
                               QKeySequence(Qt::Key_F2));
    actSetDefault =
        makeAction("actSetDefault", QStringLiteral("actSetDefault"), QString(), TManagerGlyph::None);
    actPlaylistsPlay = makeAction("actPlaylistsPlay", QStringLiteral("Play"), QString(), TManagerGlyph::Play);
    actQuickFilter = makeAction("actQuickFilter", QStringLiteral("Quick Filter"),
                                QStringLiteral("Hide/Show the quick filter"), TManagerGlyph::QuickFilter,
                                QKeySequence(Qt::CTRL | Qt::Key_Q));
    actHide = makeAction("actHide", QStringLiteral("actHide"), QString(), TManagerGlyph::None,
                         QKeySequence(Qt::Key_Escape));
    actImportPlaylist = makeAction("actImportPlaylist", QStringLiteral("Import Playlist..."),
                                   QStringLiteral("Import an existing playlist"), TManagerGlyph::Import);
    actExportEntirePlaylist =
        makeAction("actExportEntirePlaylist", QStringLiteral("Export Selected Playlist..."), QString(),
                   TManagerGlyph::None);
    actExportDelegator = makeAction("actExportDelegator", QStringLiteral("Export to playlist..."),
                                    QStringLiteral("Export playlist"), TManagerGlyph::Export);
    actRepeatPlaylist =
        makeAction("actRepeatPlaylist", QStringLiteral("actRepeat Playlist"),
                   QStringLiteral("Repeat the selected playlist when the last track is reached"),
                   TManagerGlyph::RepeatPlaylist);
    actPictures = makeAction("actPictures", QStringLiteral("actPictures"),
                             QStringLiteral("Show pictures in Playlist Manager"), TManagerGlyph::Pictures);
    actRefresh = makeAction("actRefresh", QStringLiteral("Refresh"), QString(), TManagerGlyph::Refresh,
                            QKeySequence(Qt::Key_F5));
    actShowPlayer = makeAction("actShowPlayer", QStringLiteral("actShowPlayer"),
                               QStringLiteral("Show player"), TManagerGlyph::ShowPlayer);
    actPreferencesDelegator = makeAction("actPreferencesDelegator", QStringLiteral("actPreferencesDelegator"),
                                         QStringLiteral("Settings"), TManagerGlyph::Settings);
    actAddReplacePicture =
        makeAction("actAddReplacePicture", QStringLiteral("Add/Replace Picture..."), QString(),
                   TManagerGlyph::AddReplacePicture, QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    actRemovePicture = makeAction("actRemovePicture", QStringLiteral("Remove Picture"), QString(),
                                  TManagerGlyph::RemovePicture, QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    actLock = makeAction("actLock", QStringLiteral("Lock Playlist"), QString(), TManagerGlyph::Lock,
                         QKeySequence(Qt::CTRL | Qt::Key_L));
    actPasswordLock = makeAction("actPasswordLock", QStringLiteral("Password Lock Playlist..."), QString(),
                                 TManagerGlyph::PasswordLock, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_L));
    actUnlock = makeAction("actUnlock", QStringLiteral("Unlock Playlist"), QString(), TManagerGlyph::None,
                           QKeySequence(Qt::CTRL | Qt::Key_U));
    // Delete and Enter are the card list's own: the entry list has its own use for them.
    actDelete = makeAction("actDelete", QStringLiteral("Remove From Playlist"),
                           QStringLiteral("Remove the seleted playlist or the selected items"),
                           TManagerGlyph::Remove);
    actDoPrevious = makeAction("actDoPrevious", QStringLiteral("actDoPrevious"),
                               QStringLiteral("Previous Track"), TManagerGlyph::None);
    actDoPlay = makeAction("actDoPlay", QStringLiteral("actDoPlay"), QStringLiteral("Play Selected"),
                           TManagerGlyph::None);
    actDoPause =
        makeAction("actDoPause", QStringLiteral("actDoPause"), QStringLiteral("Pause"), TManagerGlyph::None);
    actDoStop =
        makeAction("actDoStop", QStringLiteral("actDoStop"), QStringLiteral("Stop"), TManagerGlyph::None);
    actDoNext = makeAction("actDoNext", QStringLiteral("actDoNext"), QStringLiteral("Next Track"),
                           TManagerGlyph::None);
    actEditMode = makeAction("actEditMode", QStringLiteral("Edit Mode"), QString(), TManagerGlyph::None);
    const struct {
        QAction *action;
        QStyle::StandardPixmap pixmap;
    } transport[] = {{actDoPrevious, QStyle::SP_MediaSkipBackward},
                     {actDoPlay, QStyle::SP_MediaPlay},
                     {actDoPause, QStyle::SP_MediaPause},
                     {actDoStop, QStyle::SP_MediaStop},
                     {actDoNext, QStyle::SP_MediaSkipForward}};
    // These five were made with None as image; their icons come from the widget style instead of
    // the glyph lists.
    for (const auto &item : transport)
        item.action->setIcon(style()->standardIcon(item.pixmap));
    // Must come before the constructor restores their checked state. When the user triggers a
    // checkable action, Qt flips its state first and emits triggered afterwards, so the Toggle
    // methods read the new state from isChecked.
    for (QAction *toggle : {actQuickFilter, actRepeatPlaylist, actPictures})
        toggle->setCheckable(true);
    // Nothing is selected yet; focusChanged and UpdatePlaylistActions enable these two later.
    actProperties->setEnabled(false);
    actPlaylistsPlay->setEnabled(false);

    connect(actNewPlaylist, &QAction::triggered, this, &TPlaylistManagerForm::NewPlaylist);
    connect(actProperties, &QAction::triggered, this, &TPlaylistManagerForm::EditPlaylistDetails);
    connect(actSetDefault, &QAction::triggered, this, &TPlaylistManagerForm::SetDefault);
    connect(actPlaylistsPlay, &QAction::triggered, this, &TPlaylistManagerForm::PlaylistsPlay);
    connect(actQuickFilter, &QAction::triggered, this, &TPlaylistManagerForm::ToggleQuickFilter);
    ContentsEmbedPanel->QuickSearchFECaptionPanel->SetCloseAction(actQuickFilter);
    connect(actHide, &QAction::triggered, this, &TPlaylistManagerForm::hideWindow);
    connect(actImportPlaylist, &QAction::triggered, this, &TPlaylistManagerForm::ImportPlaylist);
    connect(actExportEntirePlaylist, &QAction::triggered, this, &TPlaylistManagerForm::ExportEntirePlaylist);
    connect(actExportDelegator, &QAction::triggered, this, &TPlaylistManagerForm::ExportDelegator);
    connect(actRepeatPlaylist, &QAction::triggered, this, &TPlaylistManagerForm::ToggleRepeatPlaylist);
    connect(actPictures, &QAction::triggered, this, &TPlaylistManagerForm::TogglePictures);
    connect(actRefresh, &QAction::triggered, this, &TPlaylistManagerForm::Refresh);
    connect(actShowPlayer, &QAction::triggered, this, [this] {
        IOrsenMainFormInterface *window = m_module.MainForm();
        if (!window)
            return;
        window->RestoreIfMinimized();
        // The interface is no QWidget by type, so the cast looks for the widget side of the same
        // object. If there is none, the window is still restored, only not raised or activated.
        if (auto *widget = dynamic_cast<QWidget *>(window)) {
            widget->raise();
            widget->activateWindow();
        }
    });
    connect(actPreferencesDelegator, &QAction::triggered, this, [this] {
        if (IOrsenMainFormInterface *window = m_module.MainForm())
            window->ShowSettings();
    });
    connect(actAddReplacePicture, &QAction::triggered, this, &TPlaylistManagerForm::AddReplacePicture);
    connect(actRemovePicture, &QAction::triggered, this, &TPlaylistManagerForm::RemovePicture);
    connect(actLock, &QAction::triggered, this, &TPlaylistManagerForm::LockPlaylist);
    connect(actPasswordLock, &QAction::triggered, this, &TPlaylistManagerForm::PasswordLockPlaylist);
    connect(actUnlock, &QAction::triggered, this, &TPlaylistManagerForm::UnlockPlaylist);
    connect(actDelete, &QAction::triggered, this, &TPlaylistManagerForm::Delete);
    connect(actDoPrevious, &QAction::triggered, this, [this] { m_module.Previous(); });
    connect(actDoNext, &QAction::triggered, this, [this] { m_module.Next(); });
    connect(actDoStop, &QAction::triggered, this, [this] { m_module.Stop(); });
    connect(actDoPause, &QAction::triggered, this, [this] { m_module.PauseResume(); });
    // Goes through the entry list's own action, so a disabled actPlay makes this button do nothing
    // as well.
    connect(actDoPlay, &QAction::triggered, this, [this] { ContentsEmbedPanel->actPlay->trigger(); });

    // The entry list's commands that sit on this window's tool bar.
    ContentsEmbedPanel->actAddFiles->setIcon(glyph(TManagerGlyph::AddFiles));
    ContentsEmbedPanel->actAddDirectories->setIcon(glyph(TManagerGlyph::AddFolders));
    ContentsEmbedPanel->actConfigureColumns->setIcon(glyph(TManagerGlyph::ConfigureColumns));
}

// Fills the three tool bars. The plug-in and query buttons at the end of ToolBar1 depend on the
// module's actions and can come and go while the window is open; the rest stays fixed.
void TPlaylistManagerForm::buildToolBars()
{
    ToolBar1->addAction(actNewPlaylist);
    ToolBar1->addAction(actProperties);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actImportPlaylist);
    ToolBar1->addAction(actExportDelegator);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actDelete);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ContentsEmbedPanel->actAddFiles);
    ToolBar1->addAction(ContentsEmbedPanel->actAddDirectories);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actPreferencesDelegator);
    ToolBar1->addAction(ContentsEmbedPanel->actConfigureColumns);
    ToolBar1->addAction(actQuickFilter);
    ToolBar1->addAction(actShowPlayer);
    ToolBar1->addSeparator();
    RateButton = new QToolButton(ToolBar1);
    RateButton->setObjectName(QStringLiteral("RateButton"));
    RateButton->setIcon(glyph(TManagerGlyph::Rate));
    RateButton->setToolTip(QStringLiteral("Rate"));
    RateButton->setMenu(ContentsEmbedPanel->RatePopupMenu);
    // InstantPopup opens the rating menu on a plain click, so the button needs no action of its
    // own.
    RateButton->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(RateButton);
    // The module hands out its actions by a general type; the menu and the two actions used below
    // are reached only through TOrsenActions. Should the cast fail, both buttons and their
    // separator stay hidden.
    auto *moduleActions = dynamic_cast<TOrsenActions *>(&m_module.Actions());
    PluginsSeparator = ToolBar1->addSeparator();
    PluginsButton = new QToolButton(ToolBar1);
    PluginsButton->setObjectName(QStringLiteral("PluginsButton"));
    PluginsButton->setIcon(glyph(TManagerGlyph::Plugins));
    PluginsButton->setPopupMode(QToolButton::InstantPopup);
    // The action that addWidget returns is kept, because the button's visibility on the bar is set
    // through it.
    m_pluginsButtonAction = ToolBar1->addWidget(PluginsButton);
    DBQueryButton = new QToolButton(ToolBar1);
    DBQueryButton->setObjectName(QStringLiteral("DBQueryButton"));
    m_dbQueryButtonAction = ToolBar1->addWidget(DBQueryButton);
    if (moduleActions) {
        QAction *query = moduleActions->Action(TOrsenAction::DBQuery);
        QAction *plugins = moduleActions->Action(TOrsenAction::Plugins);
        PluginsButton->setMenu(moduleActions->PluginsPopupMenu());
        PluginsButton->setToolTip(plugins->text());
        query->setIcon(glyph(TManagerGlyph::DBQuery));
        DBQueryButton->setDefaultAction(query);
        // The module shows and hides both as the plug-ins offer them; a tool bar hides
        // its widgets through their actions.
        auto follow = [this, query, plugins] {
            m_dbQueryButtonAction->setVisible(query->isVisible());
            m_pluginsButtonAction->setVisible(plugins->isVisible() && !m_pluginsButtonHidden);
            // Worked out after the two buttons: the separator shows while at least one of them
            // does, so no lone separator is left at the end of the bar.
            PluginsSeparator->setVisible(m_dbQueryButtonAction->isVisible() ||
                                         m_pluginsButtonAction->isVisible());
        };
        // changed is emitted for a change of any property, visibility among them, so follow sets
        // all three states afresh each time and may run more often than needed.
        connect(query, &QAction::changed, this, follow);
        connect(plugins, &QAction::changed, this, follow);
        // The signals tell only of later changes; this call sets the state the buttons start with.
        follow();
    } else {
        m_dbQueryButtonAction->setVisible(false);
        m_pluginsButtonAction->setVisible(false);
        PluginsSeparator->setVisible(false);
    }

    PLMToolBar->addAction(actPictures);
    PLMToolBar->addAction(actRepeatPlaylist);
    auto *refreshButton = new QToolButton(PLMToolBar);
    refreshButton->setObjectName(QStringLiteral("RefreshButton"));
    refreshButton->setDefaultAction(actRefresh);
    refreshButton->setMenu(ContentsEmbedPanel->RefreshPopupMenu);
    // The button has two parts: its face triggers actRefresh, and the arrow beside it opens the
    // menu with the other refresh commands.
    refreshButton->setPopupMode(QToolButton::MenuButtonPopup);
    PLMToolBar->addWidget(refreshButton);

    for (QAction *action : {actDoPrevious, actDoPlay, actDoPause, actDoStop, actDoNext})
        ToolBar2->addAction(action);
}

// The menu shares its QAction objects with the tool bars, so enabling, checking or renaming an
// action once changes it in both places.
void TPlaylistManagerForm::buildMenus()
{
    LeftPopupMenu = new QMenu(this);
    LeftPopupMenu->setObjectName(QStringLiteral("LeftPopupMenu"));
    LeftPopupMenu->addAction(actNewPlaylist);
    LeftPopupMenu->addAction(actProperties);
    LeftPopupMenu->addAction(actDelete);
    LeftPopupMenu->addSeparator();
    LeftPopupMenu->addAction(actRepeatPlaylist);
    LeftPopupMenu->addSeparator();
    LeftPopupMenu->addAction(actAddReplacePicture);
    LeftPopupMenu->addAction(actRemovePicture);
    LeftPopupMenu->addSeparator();
    LeftPopupMenu->addAction(actLock);
    LeftPopupMenu->addAction(actPasswordLock);
    LeftPopupMenu->addAction(actUnlock);
    LeftPopupMenu->addSeparator();
    LeftPopupMenu->addAction(actImportPlaylist);
    LeftPopupMenu->addAction(actExportEntirePlaylist);
    LeftPopupMenu->addSeparator();
    LeftPopupMenu->addAction(actPlaylistsPlay);
}

// Sets the texts in the current language. It runs at construction and again at each showing, so it
// must stay repeatable and must not depend on the texts it finds.
void TPlaylistManagerForm::Translate()
{
    const std::shared_ptr<TTranslationEngine> engine = TTranslationEngine::Create();
    if (engine->IsLoaded())
        FormTranslation::TranslateForm(*engine, this);
    // The window's own lookups come after the general translation, so that these texts are the
    // ones that stand.
    actDelete->setText(engine->GetTextDef(QStringLiteral("Misc"), 1, QStringLiteral("Remove")));
    m_entryCountFormat = engine->GetTextDef(QStringLiteral("Orsen"), 34, QStringLiteral("%d entries"));
    m_model->Titles = {
        engine->GetTextDef(QStringLiteral("Playlist Columns"), 1, QStringLiteral("Picture")),
        engine->GetTextDef(QStringLiteral("Playlist Columns"), 2, QStringLiteral("Description"))};
    // Titles is a plain member, so the header learns of the new texts only through this signal for
    // sections 0 to 1.
    emit m_model->headerDataChanged(Qt::Horizontal, 0, 1);
    ContentsEmbedPanel->Translate();
    UpdateActivePlaylistLabel();
    // With a playlist selected the label carries its name, which is not a text to translate.
    if (!m_module.SelectedPlaylist())
        SelectedPlaylistLabel->setText(Text(18, "No playlist selected"));
    RepaintPlaylists();
    RepaintContents();
}

// --- cards -----------------------------------------------------------------------------------

int TPlaylistManagerForm::NodeCount() const
{
    return int(m_model->Nodes.size());
}

// at() throws on a bad row, so callers check the row first. The reference is good only until the
// list of nodes changes.
const TPlaylistNode &TPlaylistManagerForm::Node(int row) const
{
    return m_model->Nodes.at(size_t(row));
}

// A linear search by id. The result is a card's row, not a position in the playlist collection; -1
// means that no card has this id.
int TPlaylistManagerForm::RowOf(const QUuid &id) const
{
    for (size_t i = 0; i < m_model->Nodes.size(); ++i)
        if (m_model->Nodes[i].ID == id)
            return int(i);
    return -1;
}

// Goes by the view's current index; -1 if there is none. Callers pass that -1 straight to
// focusChanged, which takes it as "nothing selected".
int TPlaylistManagerForm::SelectedRow() const
{
    const QModelIndex current = PlaylistTree->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Leads from a card to its playlist by way of the id, since the two lists may be ordered
// differently. Returns null for a row outside the list and for a card whose playlist is no longer
// in the collection.
TPlaylistItem *TPlaylistManagerForm::playlistOf(int row) const
{
    if (row < 0 || row >= NodeCount())
        return nullptr;
    const TPlaylistCollection &playlists = m_module.PlaylistHandler().PlaylistCollection;
    const int index = playlists.IndexOfID(Node(row).ID);
    return index < 0 ? nullptr : playlists.GetItem(index);
}

// Asked of the module at each call, so that this window keeps no playlist pointer of its own.
TPlaylistItem *TPlaylistManagerForm::selectedPlaylist() const
{
    return m_module.SelectedPlaylist();
}

// Builds all cards anew in the collection's order, which drops an order made by SortByName. The
// reset also clears the selection, but focusChanged is not called, so the caller has to select a
// row afterwards to bring the labels, the entries and the module in step.
void TPlaylistManagerForm::BuildPlaylistTree()
{
    std::vector<TPlaylistNode> nodes;
    const TPlaylistCollection &playlists = m_module.PlaylistHandler().PlaylistCollection;
    const QColor fill = palette().color(QPalette::Window);
    nodes.reserve(size_t(playlists.Count()));
    for (int i = 0; i < playlists.Count(); ++i) {
        const TPlaylistItem *playlist = playlists.GetItem(i);
        TPlaylistNode node;
        node.ID = playlist->ID();
        node.PictureFilename = playlist->PictureFilename;
        // A picture whose file is missing keeps its name in the node but gets no thumbnail.
        if (!node.PictureFilename.isEmpty() && QFileInfo::exists(node.PictureFilename))
            node.Thumbnail = MakeThumbnail(node.PictureFilename, fill);
        nodes.push_back(std::move(node));
    }
    m_selecting = true;
    m_model->Reset(std::move(nodes));
    m_selecting = false;
}

// Selects a card from code and reports it exactly once. A row outside the list, such as -1, clears
// the selection.
void TPlaylistManagerForm::SelectRow(int row)
{
    if (row < 0 || row >= NodeCount()) {
        // clear() can emit currentRowChanged; the flag keeps the connected handler quiet, as
        // focusChanged is called directly below.
        m_selecting = true;
        PlaylistTree->selectionModel()->clear();
        m_selecting = false;
        focusChanged(-1);
        return;
    }
    const QModelIndex index = m_model->index(row, ManagerCards::DescriptionColumn);
    // currentRowChanged comes only when the row differs. Muting it and calling focusChanged by
    // hand gives one reload in both cases: when the row changes and when the same row is selected
    // again.
    m_selecting = true;
    PlaylistTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    m_selecting = false;
    PlaylistTree->scrollTo(index);
    focusChanged(row);
}

// The single place where a change of selection takes effect: it tells the module, sets the label,
// loads the entries and updates the actions. A negative row means that no playlist is selected.
void TPlaylistManagerForm::focusChanged(int row)
{
    if (row < 0) {
        actProperties->setEnabled(false);
        SelectedPlaylistLabel->setText(Text(18, "No playlist selected"));
        // The module has to know the selection before the two updates below, as they read it back
        // through SelectedPlaylist.
        m_module.SetSelectedPlaylist(nullptr);
        ContentsEmbedPanel->LoadSelectedPlaylist();
        UpdatePlaylistActions();
        UpdateLockActions();
        return;
    }
    actProperties->setEnabled(true);
    TPlaylistItem *playlist = playlistOf(row);
    if (!playlist)
        return;
    // Set before the entries are loaded and the actions updated; UpdatePlaylistActions and
    // UpdateLockActions ask the module, not the card.
    m_module.SetSelectedPlaylist(playlist);
    SelectedPlaylistLabel->setText(playlist->DisplayName);
    // Reloads the entries, scrolls to the current one and applies the quick filter.
    ContentsEmbedPanel->LoadSelectedPlaylist();
    UpdatePlaylistActions();
    UpdateLockActions();
}

// Applies the current card again. The view would emit nothing for an unchanged row, so
// focusChanged is called directly.
void TPlaylistManagerForm::ReselectPlaylist()
{
    focusChanged(SelectedRow());
}

// The index counts in the playlist collection, not in the cards. With the cards sorted, index 0
// may well be row 2, so the row is found through the playlist's id. An index out of range, or a
// playlist without a card, changes nothing.
void TPlaylistManagerForm::SelectPlaylistByIndex(int index)
{
    const TPlaylistCollection &playlists = m_module.PlaylistHandler().PlaylistCollection;
    if (index < 0 || index >= playlists.Count())
        return;
    const TPlaylistItem *playlist = playlists.GetItem(index);
    const int row = RowOf(playlist->ID());
    if (row < 0)
        return;
    // The node holds its own copy of the picture's name and its thumbnail; both are taken anew in
    // case the playlist's picture has changed since. An empty name clears the thumbnail.
    TPlaylistNode &node = m_model->Nodes[size_t(row)];
    node.PictureFilename = playlist->PictureFilename;
    node.Thumbnail = node.PictureFilename.isEmpty()
                         ? QImage()
                         : MakeThumbnail(node.PictureFilename, palette().color(QPalette::Window));
    m_model->Changed(row);
    SelectRow(row);
}

// Sorts the cards by playlist name and turns the direction round at each call. Only the cards
// move; the collection keeps its order. The flag m_sortAscending is flipped first, so it tells the
// direction of the order now shown.
void TPlaylistManagerForm::SortByName()
{
    m_sortAscending = !m_sortAscending;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    const TPlaylistCollection &playlists = m_module.PlaylistHandler().PlaylistCollection;
    QStringList names;
    // The names are gathered once by row, so the comparison needs no search in the collection. A
    // card without a playlist counts as having an empty name.
    for (const TPlaylistNode &node : m_model->Nodes) {
        const int index = playlists.IndexOfID(node.ID);
        names << (index < 0 ? QString() : playlists.GetItem(index)->DisplayName);
    }
    // Sorting moves row numbers, not nodes: for the names C, A, B the order starts as 0, 1, 2 and
    // ends ascending as 1, 2, 0, meaning that old row 1 comes first.
    std::vector<int> order(m_model->Nodes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const bool ascending = m_sortAscending;
    // Both directions use a strict comparison, as the sort requires: two equal names must not each
    // come before the other. Being stable, it leaves cards of equal name in their present order in
    // either direction.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = collator.compare(names.at(a), names.at(b));
        return ascending ? c < 0 : c > 0;
    });
    // The selected card keeps its selection through the persistent indexes, only its row changes,
    // so there is no need to load its entries again.
    m_selecting = true;
    m_model->Reorder(order);
    m_selecting = false;
    // The view's own sorting is not used, so the arrow in the header has to be set by hand to
    // match.
    PlaylistTree->header()->setSortIndicatorShown(true);
    PlaylistTree->header()->setSortIndicator(ManagerCards::DescriptionColumn,
                                             ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// --- actions' states -----------------------------------------------------------------------------

void TPlaylistManagerForm::UpdatePlaylistActions()
{
    // Three cases follow from this pair. Without a playlist normal is false and everything set
    // here is off. With a normal one the editing actions are on. With a locked one only unlocking,
    // playing and, if a file exists, exporting are left.
    TPlaylistItem *playlist = selectedPlaylist();
    TContentsEmbedPanel *panel = ContentsEmbedPanel;
    const bool normal = playlist && playlist->LockedState == TLockedState::lsNormal;
    const bool anyEntry = !panel->ContentsTree->SelectedPositions().isEmpty();
    // The main program's playlist cannot be locked, even though it is in the normal state.
    actLock->setEnabled(normal && !m_module.IsMainProgramPlaylist());
    actPasswordLock->setEnabled(normal && !m_module.IsMainProgramPlaylist());
    actUnlock->setEnabled(playlist && !normal);
    for (QAction *action : {actDelete, actAddReplacePicture, actRemovePicture, actProperties,
                            panel->actAddFiles, panel->actAddDirectories})
        action->setEnabled(normal);
    // These work on selected entries, so they need at least one of them as well as an unlocked
    // playlist.
    for (QAction *action : {panel->actCopy, panel->actMove, panel->actRemoveFile})
        action->setEnabled(normal && anyEntry);
    // Exporting goes by the files, not by the lock: a locked playlist can be exported, one without
    // any existing file cannot.
    const bool exportable = playlist && playlist->HasExistingFile();
    actExportEntirePlaylist->setEnabled(exportable);
    actExportDelegator->setEnabled(exportable);
    actPlaylistsPlay->setEnabled(playlist != nullptr);
}

// Lets the entry panel update itself first and then sets the shared add actions, so that this
// window's rule is applied last. Without a playlist normal is false and the four actions are
// disabled.
void TPlaylistManagerForm::UpdateLockActions()
{
    const TPlaylistItem *playlist = selectedPlaylist();
    const bool normal = playlist && playlist->LockedState == TLockedState::lsNormal;
    ContentsEmbedPanel->UpdateLockActions();
    for (QAction *action :
         {ContentsEmbedPanel->actAddFiles, ContentsEmbedPanel->actAddDirectories, actDelete, actProperties})
        action->setEnabled(normal);
}

// --- active playlist -----------------------------------------------------------------------------

void TPlaylistManagerForm::SetDefault()
{
    // The playlist is activated by id, because the row says nothing about its place in the
    // collection. Without a selected card the active playlist stays as it is.
    const int row = SelectedRow();
    if (row >= 0)
        m_module.ActivateByID(Node(row).ID);
}

// Makes the selected playlist the active one before playing, so that PlayCurrent starts from this
// playlist and not from the one active before. The cards are repainted in between, since the
// active one has changed.
void TPlaylistManagerForm::PlaylistsPlay()
{
    if (SelectedRow() < 0)
        return;
    SetDefault();
    RepaintPlaylists();
    m_module.PlayCurrent();
}

void TPlaylistManagerForm::UpdateActivePlaylistLabel()
{
    const TPlaylistItem *active = m_module.ActivePlaylist();
    ActivePlaylistLabel->setText(active ? active->DisplayName : Text(17, "No active playlist"));
}

// --- new, edit, delete -----------------------------------------------------------------------------

void TPlaylistManagerForm::NewPlaylist()
{
    TNewPlaylistDialogBaseForm dialog(this, true);
    dialog.setWindowTitle(Text(10, "New Playlist"));
    dialog.ATTitlePanel->SetTitle(Text(11, "Create a new playlist"));
    QStringList names;
    for (int i = 0; i < m_module.PlaylistCount(); ++i)
        names << m_module.PlaylistNameAt(i);
    dialog.SetPlaylistNames(names);
    if (dialog.exec() == QDialog::Accepted)
        m_module.AddPlaylist(dialog.PlaylistName(), dialog.PlaylistComment(), dialog.PlaylistPicture());
    // The new card is selected by now; its picture follows the dialog's field.
    const int row = SelectedRow();
    if (row >= 0 && dialog.result() == QDialog::Accepted) {
        m_model->Nodes[size_t(row)].PictureFilename = dialog.PlaylistPicture();
        ReloadSelectedPicture();
    }
}

void TPlaylistManagerForm::EditPlaylistDetails()
{
    // Tested here too, so a locked playlist is left alone even if this is called while the
    // action's state is out of date.
    TPlaylistItem *playlist = selectedPlaylist();
    if (!playlist || playlist->LockedState != TLockedState::lsNormal)
        return;
    TNewPlaylistDialogBaseForm dialog(this, true);
    dialog.setWindowTitle(Text(8, "Edit Playlist Details"));
    dialog.ATTitlePanel->SetTitle(Text(9, "Change the details of the playlist"));
    QStringList names;
    for (int i = 0; i < m_module.PlaylistCount(); ++i)
        names << m_module.PlaylistNameAt(i);
    dialog.SetPlaylistNames(names);
    dialog.SetEditMode(playlist->DisplayName, playlist->Comment, playlist->PictureFilename);
    // Until here only the dialog has been filled; cancelling leaves the playlist untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The playlist may have gone while the dialog stood (a client deleted it).
    if (selectedPlaylist() != playlist)
        return;
    playlist->DisplayName = dialog.PlaylistName();
    playlist->Comment = dialog.PlaylistComment();
    playlist->PictureFilename = dialog.PlaylistPicture();
    SelectedPlaylistLabel->setText(playlist->DisplayName);
    const int row = SelectedRow();
    if (row >= 0) {
        // The card has its own copy of the picture's name, so the playlist and the node are both
        // changed. The name and comment need no copying, as the card does not store them.
        m_model->Nodes[size_t(row)].PictureFilename = playlist->PictureFilename;
        ReloadSelectedPicture();
    }
    // The edited playlist may be the active one, whose name the right-hand label shows.
    UpdateActivePlaylistLabel();
    m_module.NotifyClientsPlaylistRebuild();
}

// One action serves both lists, and the keyboard focus decides: with the focus in the entry list
// the selected entries are removed, otherwise the whole playlist. A locked playlist keeps its
// entries as well as itself.
void TPlaylistManagerForm::Delete()
{
    if (ContentsEmbedPanel->ContentsTree->hasFocus()) {
        const TPlaylistItem *playlist = selectedPlaylist();
        if (playlist && playlist->LockedState == TLockedState::lsNormal)
            ContentsEmbedPanel->RemoveSelectedEntries();
        return;
    }
    DeleteSelectedPlaylist();
}

// Removes the selected playlist after a question, then its card, and selects the first remaining
// card. Nothing happens without a selection, for a locked playlist or when the user says no.
void TPlaylistManagerForm::DeleteSelectedPlaylist()
{
    TPlaylistItem *playlist = selectedPlaylist();
    const int row = SelectedRow();
    if (!playlist || row < 0 || playlist->LockedState != TLockedState::lsNormal)
        return;
    // 1.
    if (!MessageService::AskYesNo(Text(19, "Do you want to remove the selected playlist?"),
                                  TOrsenDataModule::Caption()))
        return;
    // 2.
    const bool wasActive = playlist == m_module.ActivePlaylist();
    // Painting is off while playlists and cards are out of step, and on again near the end. There
    // is no return in between; an early one added here would leave the list frozen.
    PlaylistTree->setUpdatesEnabled(false);
    ContentsEmbedPanel->ClearContents();
    // 3.
    if (m_module.DeletePlaylist(Node(row).ID)) {
        // Removing the current row makes Qt move the current index to a neighbour and emit
        // currentRowChanged. Without the flag that neighbour's entries would be loaded, only to be
        // replaced at once by those of row 0 below.
        m_selecting = true;
        m_model->Remove(row);
        m_selecting = false;
    }
    // 4.
    if (NodeCount() > 0) {
        // This also replaces the module's selected playlist, which until now was the one being
        // removed.
        SelectRow(0);
    } else {
        SelectRow(-1);
    }
    // 5.
    if (wasActive) {
        m_module.SetActive(nullptr);
        m_module.NotifyClientsUpdateGUI();
    }
    // 6.
    PlaylistTree->setUpdatesEnabled(true);
    // The repainting and the two updates wait until the new selection and the active playlist are
    // settled.
    RepaintPlaylists();
    UpdateActivePlaylistLabel();
    UpdatePlaylistActions();
}

// --- pictures ----------------------------------------------------------------------------------

QString TPlaylistManagerForm::chooseFile(const TFileChooser &chooser, const QString &start,
                                         const QString &title, const QString &filter)
{
    // A chooser handed in takes the place of the file dialog. It gets only the start folder or
    // file; title and filter matter for the dialog alone. The dialog returns an empty string when
    // it is cancelled.
    if (chooser)
        return chooser(start);
    return QFileDialog::getOpenFileName(this, title, start, filter);
}

// The checked action and the setting are kept equal: this writes the action's state to the
// settings, applySettings goes the other way, and GetRepeatPlaylist answers from the action.
void TPlaylistManagerForm::ToggleRepeatPlaylist()
{
    m_module.Settings().RepeatPlaylist = actRepeatPlaylist->isChecked();
}

void TPlaylistManagerForm::ToggleQuickFilter()
{
    // The state is already the new one. The panel and the stored setting both follow it, and the
    // constructor restores them from there at the next start.
    const bool on = actQuickFilter->isChecked();
    ContentsEmbedPanel->QuickSearchFECaptionPanel->setVisible(on);
    m_module.Settings().QuickFilter = on;
}

// Loads the selected playlist's entries again; the cards are not rebuilt.
void TPlaylistManagerForm::Refresh()
{
    ContentsEmbedPanel->LoadSelectedPlaylist();
}

// --- IPlaylistManager ------------------------------------------------------------------------------

void TPlaylistManagerForm::AddPlaylistByID(const QUuid &id)
{
    // Adds a card at the end without selecting it, whatever the present sort order. An id that is
    // not in the collection, or that already has a card, is ignored, so there are never two cards
    // added for one id.
    const TPlaylistCollection &playlists = m_module.PlaylistHandler().PlaylistCollection;
    const int index = playlists.IndexOfID(id);
    if (index < 0 || RowOf(id) >= 0)
        return;
    TPlaylistNode node;
    node.ID = id;
    node.PictureFilename = playlists.GetItem(index)->PictureFilename;
    if (!node.PictureFilename.isEmpty())
        node.Thumbnail = MakeThumbnail(node.PictureFilename, palette().color(QPalette::Window));
    m_model->Append(std::move(node));
}

// Makes sure that the playlist has a card, then selects it. The new node gets only its id here;
// SelectPlaylistByIndex fills in the picture. The id and the index must therefore mean the same
// playlist.
void TPlaylistManagerForm::AddPlaylistNode(const QUuid &id, int index)
{
    if (RowOf(id) < 0) {
        TPlaylistNode node;
        node.ID = id;
        m_model->Append(std::move(node));
    }
    SelectPlaylistByIndex(index);
}

// Minimised is tested first because Qt can report a window as minimised and maximised at once, the
// second being the state it will return to.
int TPlaylistManagerForm::WindowState() const
{
    if (isMinimized())
        return wsMinimized;
    if (isMaximized())
        return wsMaximized;
    return wsNormal;
}

// A value other than maximised or minimised shows the window in its normal state.
void TPlaylistManagerForm::ShowWithState(int windowState)
{
    if (windowState == wsMaximized) {
        showMaximized();
    } else if (windowState == wsMinimized) {
        // The stored state: the window stays minimised, where the user's minimise hides it.
        m_showingMinimized = true;
        // The flag around this call tells changeEvent that the program is minimising the window,
        // not the user; without it the window would be restored and hidden.
        showMinimized();
        m_showingMinimized = false;
    } else {
        showNormal();
    }
}

// Copies the stored settings to the controls. It runs at construction and at each
// SetManagerVisible call, so it must stay repeatable. PicturesInPLM sets both the button and the
// hidden state of the picture column, which keeps the two equal.
void TPlaylistManagerForm::applySettings()
{
    const TOrsenSettings &settings = m_module.Settings();
    actRepeatPlaylist->setChecked(settings.RepeatPlaylist);
    actPictures->setChecked(settings.PicturesInPLM);
    PlaylistTree->setColumnHidden(ManagerCards::PictureColumn, !settings.PicturesInPLM);
    ContentsEmbedPanel->ContentsTree->SetHorizontalGridLines(settings.ShowLines);
}

void TPlaylistManagerForm::SetManagerVisible(bool visible)
{
    // The main window hands its settings on through here as well (after the preferences).
    applySettings();
    if (visible) {
        show();
        // A window shown minimised stays so.
        if (!isMinimized()) {
            raise();
            activateWindow();
        }
    } else {
        hide();
    }
}

void TPlaylistManagerForm::AddEntryNode(const QUuid &entryId, int entryIndex, bool fileExists,
                                        bool hasChildren)
{
    ContentsEmbedPanel->AddEntryNode(entryId, entryIndex, fileExists, hasChildren);
}

void TPlaylistManagerForm::ClearContents()
{
    ContentsEmbedPanel->ClearContents();
}

void TPlaylistManagerForm::RepaintContents()
{
    ContentsEmbedPanel->RepaintContents();
}

// With no cards ChangedAll emits nothing, so the viewport is asked to repaint as well.
void TPlaylistManagerForm::RepaintPlaylists()
{
    m_model->ChangedAll();
    PlaylistTree->viewport()->update();
}

// An id without a card is ignored, and so is the card already selected, which saves loading its
// entries again.
void TPlaylistManagerForm::FocusPlaylist(const QUuid &id)
{
    const int row = RowOf(id);
    if (row >= 0 && row != SelectedRow())
        SelectRow(row);
}

void TPlaylistManagerForm::RefreshSelectedPlaylist()
{
    // Works without a selection too: SelectedRow is then -1, which focusChanged takes as "nothing
    // selected" and Changed ignores.
    focusChanged(SelectedRow());
    m_model->Changed(SelectedRow());
}

void TPlaylistManagerForm::SetStatusText(const QString &text)
{
    ContentsEmbedPanel->SetStatusText(text);
}

void TPlaylistManagerForm::SetPlayerStateText(const QString &text)
{
    ContentsEmbedPanel->StatusPanels[1]->setText(text);
}

void TPlaylistManagerForm::StartProgress(int maximum)
{
    ContentsEmbedPanel->StartProgress(maximum);
}

void TPlaylistManagerForm::ShowProgress(int index, int total, const QString &fileName)
{
    ContentsEmbedPanel->ShowProgress(index, total, fileName);
}

void TPlaylistManagerForm::EndProgress()
{
    ContentsEmbedPanel->EndProgress();
}

void TPlaylistManagerForm::BeginContentsUpdate()
{
    ContentsEmbedPanel->BeginContentsUpdate();
}

void TPlaylistManagerForm::EndContentsUpdate()
{
    ContentsEmbedPanel->EndContentsUpdate();
}

bool TPlaylistManagerForm::GetRepeatPlaylist() const
{
    return actRepeatPlaylist->isChecked();
}

void TPlaylistManagerForm::ScrollToCurrentEntry()
{
    ContentsEmbedPanel->ScrollToCurrentEntry();
}

bool TPlaylistManagerForm::SelectAndPreload()
{
    return ContentsEmbedPanel->SelectAndPreload();
}

// The result is true in each case and does not depend on how the rating went.
bool TPlaylistManagerForm::RateFiles(const QString &fileNames, int rating, bool updateCurrentEntry)
{
    ContentsEmbedPanel->RateFiles(fileNames, rating, updateCurrentEntry);
    return true;
}

void TPlaylistManagerForm::HidePluginsButton()
{
    // Remembered in a flag, because follow in buildToolBars sets the button's visibility again
    // whenever the module's actions change. Hiding the button alone would last only until the next
    // such change.
    m_pluginsButtonHidden = true;
    m_pluginsButtonAction->setVisible(false);
    // With the plug-in button gone, the separator depends on the query button alone.
    PluginsSeparator->setVisible(m_dbQueryButtonAction->isVisible());
    RateButton->setFixedWidth(44);
}

// --- window ----------------------------------------------------------------------------------------

void TPlaylistManagerForm::hideWindow()
{
    // The module's action can lead back here while it runs; the flag makes such a nested call
    // return at once.
    if (m_hiding)
        return;
    m_hiding = true;
    // The module's action is run only while the setting is still on. The hide below happens in
    // either case, and does no harm if the window is hidden already.
    if (m_module.Settings().PlaylistManager)
        m_module.actPlaylistManagerExecute();
    hide();
    m_hiding = false;
}

void TPlaylistManagerForm::closeEvent(QCloseEvent *event)
{
    // The event is refused so that Qt does not close the window itself; the object stays alive,
    // with its entries and selection, and can be shown again.
    event->ignore();
    hideWindow();
}

void TPlaylistManagerForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !m_showingMinimized) {
        // Minimising hides the window; it comes back in its normal state.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        // Taking the minimised flag away arrives here as another state change. That one goes
        // through the branch below, so the state stored is the one the window comes back in, and
        // not the minimised one.
        hideWindow();
    } else if (event->type() == QEvent::WindowStateChange) {
        // The stored state follows the window, so settings applied again (or the
        // window shown again) keep what the user made of it.
        m_module.Settings().PLMWindowState = quint8(WindowState());
    }
}

void TPlaylistManagerForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // After the events in hand: the player takes its skin's size only then. Stored places (from
    // a larger screen perhaps) keep the player uncovered too: the manager stays above it.
    switch (std::exchange(m_firstPlace, TFirstPlace::Done)) {
    case TFirstPlace::BesideOwner:
        // The zero timer runs once control is back in the event loop. With this window as context,
        // the call is dropped if the window is destroyed before then.
        QTimer::singleShot(0, this, [this] { WindowFit::PlaceBeside(this, parentWidget()); });
        break;
    case TFirstPlace::ApartFromOwner:
        QTimer::singleShot(0, this, [this] { WindowFit::KeepApart(this, parentWidget()); });
        break;
    case TFirstPlace::Done:
        break;
    }
    Translate();
    // Each showing starts with the first entry of the search field list.
    ContentsEmbedPanel->FieldComboBox->setCurrentIndex(0);
}

void TPlaylistManagerForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Nothing snaps while the window is hidden, so the constructor's move to the stored place is
    // taken as it is. m_snapping stops the move below, which sends another move event, from
    // snapping again.
    if (!m_module.Settings().ScreenSnap || m_snapping || !isVisible() || !screen())
        return;
    QList<QRect> others;
    // The main window counts as something to snap to only while it can be seen.
    if (auto *owner = dynamic_cast<QWidget *>(m_module.MainForm()); owner && owner->isVisible())
        others << owner->frameGeometry();
    const QPoint snapped =
        TOrsenMainForm::SnapPosition(frameGeometry(), screen()->availableGeometry(), others);
    // Measured by the frame, title bar included, because move() also places the frame's corner and
    // not that of the inside.
    if (snapped != frameGeometry().topLeft()) {
        m_snapping = true;
        move(snapped);
        m_snapping = false;
    }
}

// Ctrl+F and F1 are taken when the key is released and are not passed on; other keys go to the
// base class. F1 together with Ctrl is left alone.
void TPlaylistManagerForm::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F && event->modifiers().testFlag(Qt::ControlModifier)) {
        m_module.actDBQueryExecute();
        return;
    }
    if (event->key() == Qt::Key_F1 && !event->modifiers().testFlag(Qt::ControlModifier)) {
        OrsenServices::ShowHelp(QStringLiteral("playlistmanager.html"));
        return;
    }
    QWidget::keyReleaseEvent(event);
}

bool TPlaylistManagerForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        // The main window's skip shortcuts are switched off while this window is active and on
        // again when it loses activation. There may be no main window, hence the test. The event
        // still goes to the base class below.
        if (IOrsenMainFormInterface *window = m_module.MainForm())
            window->EnableSkipShortcuts(event->type() == QEvent::WindowDeactivate);
    }
    return QWidget::event(event);
}

// Watches two widgets: the card tree for its keys, and the viewport of the entry list for entries
// being dragged onto a card. Returning true keeps an event from the watched widget.
bool TPlaylistManagerForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PlaylistTree && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only the bare key counts, as Shift+Delete belongs to actRemovePicture. The key is used
        // up even while actDelete is disabled, so the tree never acts on it.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            if (actDelete->isEnabled())
                DeleteSelectedPlaylist();
            return true;
        }
        // Return is the main key and Enter the one on the number pad; Qt reports them as different
        // keys.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            PlaylistsPlay();
            return true;
        }
    }
    // The filter is put on the card tree before the entry panel is made, so the panel is tested
    // before it is used.
    if (ContentsEmbedPanel && ContentsEmbedPanel->ContentsTree &&
        watched == ContentsEmbedPanel->ContentsTree->viewport()) {
        TCLVDragVirtualStringTree *tree = ContentsEmbedPanel->ContentsTree;
        if (event->type() == QEvent::MouseMove) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A drag counts only if the button went down on a row that is selected. PressedIndex
            // is negative when no row was pressed.
            const bool pressedSelected =
                tree->PressedIndex() >= 0 && tree->SelectedPositions().contains(tree->PressedIndex());
            if ((mouse->buttons() & Qt::LeftButton) && pressedSelected) {
                const QPoint global = mouse->globalPosition().toPoint();
                entryDragMove(global);
                // Over the cards the entry list does not move its rows.
                if (m_entryDragOver)
                    return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const bool pressedSelected =
                tree->PressedIndex() >= 0 && tree->SelectedPositions().contains(tree->PressedIndex());
            // m_entryDragOver is enough by itself, so a drag already over the cards is finished
            // even if the pressed row is no longer selected. The release is not held back: the
            // entry list gets it too and can end its own handling of the press.
            if (mouse->button() == Qt::LeftButton && (pressedSelected || m_entryDragOver))
                entryDragRelease(mouse->globalPosition().toPoint(), mouse->modifiers());
        }
    }
    return QWidget::eventFilter(watched, event);
}
