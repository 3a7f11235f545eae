/*
 * Lists the library's albums under a filter and a summary card, and runs the commands on the
 * focused album. loadAlbums reads the items, sortAlbums orders them and restores the focus, and
 * reportFocus broadcasts AlbumFocused, which HandleEvent answers by filling the card and enabling
 * the actions. The items are replaced on every load, so m_focusedAlbumId carries the focus across
 * it, and m_quietFocus mutes currentChanged while the model is being swapped. A reload asked for
 * while the frame is hidden is only noted, and showEvent does it. Actions run through guarded,
 * which turns exceptions into messages.
 */
#include "DBENewAlbumFrameFrame.h"

#include "AlbumFilterFrame.h"
#include "AlbumRowDelegate.h"
#include "CustomViewCommandsDrag.h"
#include "DBAlbumReportDialogBaseForm.h"

#include "controls/CLVCustomImageList.h"
#include "database/core/AlbumViewDataModule.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"
#include "database/core/ITagUpdateManager.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/DatabaseGuiContext.h"
#include "database/gui/GeneralDataModule.h"
#include "database/gui/RemoveItemsForm.h"
#include "dbexplorer/core/AlbumList.h"
#include "dbexplorer/core/AlbumListOrder.h"
#include "dbexplorer/core/AlbumReport.h"
#include "dbexplorer/core/AlbumRoot.h"
#include "dbexplorer/core/AlbumRowLayout.h"
#include "dbexplorer/core/CustomViewCommands.h"
#include "dbexplorer/core/DBEStatements.h"
#include "dbexplorer/core/DBEViewQueries.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/core/FileChangeQueue.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/PluginManager.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/SettingsOnClose.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/GuiHelpers.h"
#include "foundation/gui/OrsenPlayer3.h"
#include "foundation/gui/ToolBarOverflow.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/ConnectionCheck.h"
#include "mainwindow/core/MenuCaptions.h"
#include "mainwindow/core/PluginsAddress.h"
#include "mainwindow/gui/ActionDataModule.h"
#include "mainwindow/gui/CLVContainer.h"
#include "mainwindow/gui/IMainForm.h"
#include "mainwindow/gui/PluginQueryForm.h"
#include "mainwindow/gui/ToolFactory.h"
#include "mainwindow/gui/ViewInterfaces.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QDragMoveEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace {

// Asks for all the room its content asks for: only a side bar lower than the
// content needs shows the scroll bar. Down to the filter's header strip.
class TWholeContentScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The base class caps its hint at a size taken from the font, which would cut a tall filter
    // and summary short; the content's own hint has no such cap.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return {QScrollArea::minimumSizeHint().width(), TFilterFrame::CollapsedHeight};
    }

protected:
    // QScrollArea installs itself as the event filter of its widget in setWidget, so the content's
    // LayoutRequest arrives here with no further set-up. The base class still has to get the event
    // afterwards, since it resizes the content in its own filter.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A part collapsed, hidden or shown again: the room asked for changes.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

// The filter and the summary (in their scroll box), the tool bar and the album
// list, one under the other. The list is the view's way between albums: it keeps
// room for ShownRows rows, and the box above it gets what is left, down to the
// filter's header strip, scrolling when that is less than its content; a taller
// side bar shows the whole box and gives the list the rest.
class TAlbumViewLayout : public QLayout {
public:
    TAlbumViewLayout(QWidget *owner, QWidget *top, QWidget *toolBar, QAbstractScrollArea *list)
        : QLayout(owner), m_list(list)
    {
        setContentsMargins(0, 0, 0, 0);
        // The order is fixed: item 0 is the scroll box, 1 the tool bar, 2 the list, and
        // setGeometry and measure go by these positions. addChildWidget makes the widgets children
        // of the owner, so the destructor deletes just the QWidgetItem wrappers and not the
        // widgets.
        for (QWidget *part : {top, toolBar, static_cast<QWidget *>(list)}) {
            addChildWidget(part);
            m_items.push_back(new QWidgetItem(part));
        }
    }
    ~TAlbumViewLayout() override
    {
        qDeleteAll(m_items);
        qDeleteAll(m_extra);
    }

    // QLayout demands this method. Items added from outside are kept and owned here and counted
    // after the three fixed ones, but setGeometry gives them no place.
    void addItem(QLayoutItem *item) override { m_extra.push_back(item); }
    int count() const override { return int(m_items.size() + m_extra.size()); }
    QLayoutItem *itemAt(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (index < int(m_items.size()))
            return m_items[size_t(index)];
        index -= int(m_items.size());
        return index < int(m_extra.size()) ? m_extra[size_t(index)] : nullptr;
    }
    QLayoutItem *takeAt(int index) override
    {
        // Only items from outside can be taken, index 3 being the first of them; ownership then
        // passes to the caller. The three fixed items are refused with null because setGeometry
        // uses them without a check.
        index -= int(m_items.size());
        if (index < 0 || index >= int(m_extra.size()))
            return nullptr;
        QLayoutItem *item = m_extra[size_t(index)];
        m_extra.erase(m_extra.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

    QSize sizeHint() const override
    {
        // The preferred size counts the list at its ShownRows height, not at the view's own hint,
        // which knows nothing of that wish.
        return measure([](const QLayoutItem *item) { return item->sizeHint(); }, wantedListHeight());
    }
    QSize minimumSize() const override
    {
        // The list counts as 0 here, so the frame can be made lower than the ShownRows rows it
        // would like to show.
        return measure([](const QLayoutItem *item) { return item->minimumSize(); }, 0);
    }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        QLayoutItem *top = m_items[0];
        QLayoutItem *bar = m_items[1];
        QLayoutItem *list = m_items[2];
        // A hidden tool bar makes its item empty; it then takes no height, and the list moves up
        // to the scroll box.
        const int barHeight = bar->isEmpty() ? 0 : bar->sizeHint().height();
        const int room = qMax(0, rect.height() - barHeight);
        // Say the list wants 200 and the box has a minimum of 20 and a hint of 400. A room of 500
        // gives the box 300 and the list 200; a room of 900 stops the box at 400 and leaves the
        // list 500; a room of 150 would give -50, so the box gets 20. The outer qMin covers a room
        // below even that minimum, and the inner qMax keeps the upper bound from falling below the
        // lower one, which qBound requires.
        const int topHeight = qMin(room, qBound(top->minimumSize().height(), room - wantedListHeight(),
                                                qMax(top->minimumSize().height(), top->sizeHint().height())));
        int y = rect.top();
        top->setGeometry(QRect(rect.left(), y, rect.width(), topHeight));
        y += topHeight;
        bar->setGeometry(QRect(rect.left(), y, rect.width(), barHeight));
        y += barHeight;
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: a rectangle from 0
        // with height 600 has bottom 599, and with y at 420 the list gets 180. The list takes the
        // remainder, so rounding or a missing tool bar leaves no gap.
        list->setGeometry(QRect(rect.left(), y, rect.width(), qMax(0, rect.bottom() + 1 - y)));
    }

private:
    int wantedListHeight() const
    {
        // The frame is drawn above and below the rows, so its width counts twice; without it the
        // last row would be cut off.
        return TDBENewAlbumFrameFrame::ShownRows * TAlbumRowLayout::RowHeight + 2 * m_list->frameWidth();
    }
    template <typename Size> QSize measure(Size size, int listHeight) const
    {
        QSize total;
        // The parts lie one under the other, so the widest sets the width and the heights add up.
        // Hidden parts are left out, and for the list, item 2, the given height replaces its own.
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i]->isEmpty())
                continue;
            const QSize part = size(m_items[i]);
            total.setWidth(qMax(total.width(), part.width()));
            total.rheight() += i == 2 ? qMax(listHeight, 0) : part.height();
        }
        return total;
    }

    QAbstractScrollArea *m_list;
    std::vector<QLayoutItem *> m_items;
    std::vector<QLayoutItem *> m_extra;
};

constexpr int kThumbnailSize = 64;
constexpr int kLoadThumbnailsProgressKind = 10;

const char *const kAlbumFrameCategory = "DBENewAlbumFrameFrame";

// The album list: incremental search over the artist or title of the rows.
class TAlbumTreeView : public QTreeView {
public:
    TAlbumTreeView(QWidget *parent, const bool &artistMode) : QTreeView(parent), m_artistMode(artistMode) {}

    void keyboardSearch(const QString &search) override
    {
        // The cast is unchecked: the constructor gives this view a TAlbumListModel, and no other
        // kind of model may be set on it.
        auto *model = static_cast<TAlbumListModel *>(this->model());
        if (!model || search.isEmpty())
            return;
        // Without a current row currentIndex().row() is -1, and the search starts at 0. It wraps
        // past the end, so with 4 rows and row 2 focused the order is 2, 3, 0, 1; a focused album
        // that still matches keeps the focus. With no rows the loop does not run, so there is no
        // division by zero.
        const int start = std::max(currentIndex().row(), 0);
        const int count = model->rowCount();
        for (int i = 0; i < count; ++i) {
            const int row = (start + i) % count;
            if (AlbumListOrder::CompareTyped(*model->AlbumAt(row), m_artistMode, search) == 0) {
                setCurrentIndex(model->index(row, 0));
                return;
            }
        }
    }

private:
    // A reference to the frame's own flag, so that a toggle of the mode reaches the next search
    // without a call to the view.
    const bool &m_artistMode;
};

// The album data module owns its items and lets the view keep them up to date.
TDBAlbumItem *mutableAlbum(const TDBAlbumItem *album)
{
    return const_cast<TDBAlbumItem *>(album);
}

QImage withSilverBorder(const QImage &picture)
{
    QImage image(TAlbumThumbnails::CellSize, TAlbumThumbnails::CellSize, QImage::Format_ARGB32_Premultiplied);
    // The white ground shows through transparent parts of the picture and fills what a picture
    // smaller than the cell leaves open.
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawImage(0, 0, picture);
    p.setPen(QColor(192, 192, 192));
    // Drawn after the picture, so that the border covers its edge. The lines run along pixels 0
    // and 69, a square of 70, and do not follow CellSize: whoever changes that constant has to
    // change these numbers too.
    p.drawLine(0, 0, 69, 0);
    p.drawLine(69, 0, 69, 69);
    p.drawLine(69, 69, 0, 69);
    p.drawLine(0, 69, 0, 0);
    return image;
}

// A setting read while the view is built; its default when the settings cannot
// be read or written (a fresh home), journalled, so the view still comes up.
template <typename T, typename Read> T readSetting(T fallback, Read read)
{
    try {
        return read();
    } catch (const std::exception &e) {
        Log(QStringLiteral("Album view: setting not read: ") + QString::fromUtf8(e.what()), LogLevel::Error);
        return fallback;
    }
}

// The plug-in page's address; none while the settings cannot be read (a fresh
// home has no preferences key yet), so building the menu never fails.
QString pluginsAddress()
{
    try {
        return TPluginsAddress::Address();
    } catch (const std::exception &e) {
        Log(QStringLiteral("Album view: no plug-in address: ") + QString::fromUtf8(e.what()),
            LogLevel::Error);
        return QString();
    }
}

TManagementDataModule *management()
{
    // The module in the database context wins over the one held by the global object. With neither
    // there the result is null, so it has to be tested before use.
    if (TManagementDataModule *module = DatabaseGuiContext().Management)
        return module;
    return ZvGlobal() ? ZvGlobal()->GetManagementDataModule() : nullptr;
}

} // namespace

TDBENewAlbumFrameFrame::TDBENewAlbumFrameFrame(QWidget *owner) : TSubViewFrame(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("DBENewAlbumFrameFrame"));
    FormTranslation::MarkAsFrame(this);
    m_shadedColour = TZvGlobal::ShadeColor(palette().color(QPalette::Base), 0.95);

    // The commands ask the user through these three functions instead of opening dialogs
    // themselves, so another answer can be put in their place. Both file dialogs return an empty
    // string on Cancel, which addPicture and changeDrive take as "leave everything as it is".
    Dialogs.OpenPicture = [](QWidget *parent, const QString &folder) {
        return QFileDialog::getOpenFileName(
            parent, QStringLiteral("Select a picture"), folder,
            QStringLiteral("All Pictures (*.bmp *.jpg *.jpe *.jpeg *.png *.gif);;Bitmaps (*.bmp);;"
                           "JPEG Images (*.jpg *.jpe *.jpeg);;PNG Images (*.png);;GIF Images (*.gif)"));
    };
    Dialogs.ChooseFolder = [](QWidget *parent, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, QString(), start);
    };
    Dialogs.AskText = [](QWidget *parent, const QString &caption, const QString &prompt,
                         const QString &value) -> std::optional<QString> {
        bool ok = false;
        const QString typed = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
        // Cancel gives nullopt and OK on an emptied field gives an empty string. changeAlbumName
        // needs the difference: it ends silently on the first and tells the user that a name is
        // required on the second.
        if (!ok)
            return std::nullopt;
        return typed;
    };

    // First of all, because createMenus and the connections below use the action pointers that
    // this call fills in.
    createActions();

    auto *scroll = new TWholeContentScrollArea(this);
    TopScrollBox = scroll;
    scroll->setObjectName(QStringLiteral("AlbumViewScrollBox"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content take the width of the side bar; otherwise it would keep its own size inside
    // the scroll box.
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("AlbumViewContent"));
    scroll->setWidget(content);
    auto *top = new QVBoxLayout(content);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    AlbumFilterFrame = new TAlbumFilterFrame(content);
    top->addWidget(AlbumFilterFrame);
    createSummaryPanel();
    top->addWidget(AlbumSummaryPanel);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ShowToolBarOverflowAsMenu(ToolBar);

    m_model = new TAlbumListModel(this);
    VDT = new TAlbumTreeView(this, m_artistMode);
    VDT->setObjectName(QStringLiteral("VDT"));
    VDT->setModel(m_model);
    VDT->setRootIsDecorated(false);
    // Album rows are equally high, and saying so spares the tree from measuring each row of a long
    // list.
    VDT->setUniformRowHeights(true);
    VDT->setAllColumnsShowFocus(true);
    VDT->setSelectionBehavior(QAbstractItemView::SelectRows);
    VDT->setSelectionMode(QAbstractItemView::SingleSelection);
    VDT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VDT->setContextMenuPolicy(Qt::CustomContextMenu);
    // eventFilter decides on the viewport whether a drag fits. A drop goes onto an album and not
    // between two rows, so the view's drop line stays off.
    VDT->setAcceptDrops(true);
    VDT->setDropIndicatorShown(false);
    VDT->header()->setStretchLastSection(true);
    VDT->header()->resizeSection(0, TAlbumRowLayout::CoverWidth);
    VDT->header()->hide();
    Delegate = new TAlbumRowDelegate(m_thumbnails, this);
    Delegate->ShadedColour = m_shadedColour;
    VDT->setItemDelegate(Delegate);
    // Constructed with the frame as its parent, the layout installs itself on the frame and is
    // owned by it, so the pointer need not be kept. The three parts have to exist by now.
    new TAlbumViewLayout(this, scroll, ToolBar, VDT);
    // Keys are delivered to the view itself but drag events to its viewport, so eventFilter has to
    // watch both.
    VDT->installEventFilter(this);
    VDT->viewport()->installEventFilter(this);
    // setModel above gave the view a new selection model, so this connection must come after it.
    // Setting another model later would leave the connection on the old selection model, and focus
    // changes would go unnoticed.
    connect(VDT->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TDBENewAlbumFrameFrame::currentChanged);
    connect(VDT, &QTreeView::doubleClicked, this, [this] { actPlay->trigger(); });
    // For a scroll area the signal gives the point in viewport coordinates, which is why the
    // viewport and not the view maps it to the screen.
    connect(VDT, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { AlbumPopupMenu->popup(VDT->viewport()->mapToGlobal(at)); });

    // Fills the tool bar as well as the context menu, so ToolBar has to exist before this call.
    createMenus();

    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
    actArtistMode->setToolTip(text(1, "Show the albums by artist"));
    // Texts 12 and 19 are also the ones showSummary uses, so a list row and the card word the
    // number of files alike.
    Delegate->FilesFormat = text(12, "%d files");
    Delegate->OneFileFormat = text(19, "%d file");
    Delegate->SizeFormat = text(13, "Size: %s");
    Delegate->LengthFormat = text(14, "Length: %s");

    if (TRegZelvar *store = ZvSettings())
        AlbumFilterFrame->SetCollapsed(readSetting(false, [store] { return store->GetAVFilter(); }));
    AlbumFilterFrame->FillLibraries();
    if (auto *view = explorer())
        connect(AlbumFilterFrame, &TFilterFrame::ClearSummaryRequested, this,
                [view] { view->ClearSummary(); });
    connect(AlbumFilterFrame->SearchCLVBitBtn, &QPushButton::clicked, actFilter, &QAction::trigger);
    connect(AlbumFilterFrame->ResetCLVBitBtn, &QPushButton::clicked, actReset, &QAction::trigger);
    if (TRegZelvar *store = ZvSettings()) {
        // trigger() flips the check mark and runs the handler, so m_artistMode, the delegate and
        // the action's texts change together. Setting only the check mark would leave them in the
        // other mode. The list is still empty at this point, so the sort that goes with it costs
        // nothing.
        if (readSetting(false, [store] { return store->GetArtistMode(); }))
            actArtistMode->trigger();
        if (readSetting(false, [store] { return store->GetAscendingSort(); }))
            actAscendingSort->trigger();
    }
    // With no album yet, this empties the card, shows the blank picture and disables the commands
    // that need an album.
    showSummary(nullptr);
}

TDBENewAlbumFrameFrame::~TDBENewAlbumFrameFrame()
{
    // In the destructor's body the child widgets and actions still exist, as QObject deletes them
    // only afterwards, so their state can be read here.
    StoreSettingsOnClose("Album view", [this] {
        if (TRegZelvar *store = ZvSettings()) {
            store->SetAVFilter(AlbumFilterFrame->IsCollapsed());
            store->SetArtistMode(actArtistMode->isChecked());
            store->SetAscendingSort(actAscendingSort->isChecked());
        }
    });
}

QString TDBENewAlbumFrameFrame::text(int id, const char *fallback) const
{
    return TTranslationEngine::Create()->GetTextDef(QString::fromLatin1(kAlbumFrameCategory), id,
                                                    QString::fromUtf8(fallback));
}

TAlbumViewDataModule *TDBENewAlbumFrameFrame::albums() const
{
    return DatabaseGuiContext().AlbumView;
}

IDatabaseExplorer *TDBENewAlbumFrameFrame::explorer() const
{
    // The cast gives null when the owner is gone or is no database view, so callers test the
    // result and skip what needs the view.
    return dynamic_cast<IDatabaseExplorer *>(m_owner.data());
}

IMainForm *TDBENewAlbumFrameFrame::mainForm() const
{
    // The nearest main form among the owners is preferred to the global one. The search starts at
    // the owner, not at this frame, and the result can still be null.
    for (QObject *o = m_owner; o; o = o->parent())
        if (auto *main = dynamic_cast<IMainForm *>(o))
            return main;
    return MainFormInterface();
}

void TDBENewAlbumFrameFrame::guarded(const std::function<void()> &command)
{
    // Qt does not support exceptions that leave a slot, so a failing command has to end here. The
    // two specific types come first because their message() can be shown as it is, while what() of
    // any other standard exception is read as UTF-8.
    try {
        command();
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
    } catch (const EAlbumReportError &e) {
        MessageService::ShowError(e.message());
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- actions and menus

void TDBENewAlbumFrameFrame::createActions()
{
    const auto make = [this](QAction *&action, const char *name, const char *caption,
                             void (TDBENewAlbumFrameFrame::*run)()) {
        action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        // A null run leaves the action unconnected for the caller to connect. Otherwise each
        // trigger goes through guarded, so the command methods may throw freely.
        if (run)
            connect(action, &QAction::triggered, this,
                    [this, run] { guarded([this, run] { (this->*run)(); }); });
    };
    make(actAddPicture, "actAddPicture", "&Add Picture...", &TDBENewAlbumFrameFrame::addPicture);
    make(actRemovePicture, "actRemovePicture", "&Remove Picture", &TDBENewAlbumFrameFrame::removePicture);
    make(actViewOriginal, "actViewOriginal", "View Original Picture...",
         &TDBENewAlbumFrameFrame::viewOriginal);
    make(actSetPic, "actSetPic", "Apply picture to tags", &TDBENewAlbumFrameFrame::setPicture);
    make(actReport, "actReport", "Report", &TDBENewAlbumFrameFrame::report);
    make(actChangeAlbumName, "actChangeAlbumName", "Change Album Name...",
         &TDBENewAlbumFrameFrame::changeAlbumName);
    make(actChangeDrive, "actChangeDrive", "Change Drive Letter...", &TDBENewAlbumFrameFrame::changeDrive);
    make(actArtistMode, "actArtistMode", "Artist Mode", &TDBENewAlbumFrameFrame::toggleArtistMode);
    make(actAscendingSort, "actAscendingSort", "Ascending", &TDBENewAlbumFrameFrame::toggleAscendingSort);
    make(actPlay, "actPlay", "Play Selected Album", &TDBENewAlbumFrameFrame::play);
    // newPlaylist returns bool and does not fit the void method pointer that make takes, so it is
    // connected by hand, with the same guard.
    make(actNewPlaylist, "actNewPlaylist", "Create Orsen Playlist", nullptr);
    connect(actNewPlaylist, &QAction::triggered, this, [this] { guarded([this] { newPlaylist(); }); });
    make(actDeleteAlbum, "actDeleteAlbum", "Delete Selected Album", &TDBENewAlbumFrameFrame::deleteAlbum);
    make(actFilter, "actFilter", "&Apply", &TDBENewAlbumFrameFrame::ReloadAlbums);
    make(actReset, "actReset", "Reset", &TDBENewAlbumFrameFrame::resetFilter);
    make(GetPluginsAction, "GetPluginsAction", "Get Plugins", &TDBENewAlbumFrameFrame::getPlugins);
    actArtistMode->setCheckable(true);
    actAscendingSort->setCheckable(true);
    // The toggles change their check mark themselves.
    for (QAction *toggle : {actArtistMode, actAscendingSort})
        toggle->setAutoRepeat(false);
    // Adding the actions to the frame lets them be reached through QWidget::actions() and makes a
    // shortcut given to one of them work in the frame without a menu being open.
    addActions({actAddPicture, actRemovePicture, actViewOriginal, actSetPic, actReport, actChangeAlbumName,
                actChangeDrive, actArtistMode, actAscendingSort, actPlay, actNewPlaylist, actDeleteAlbum,
                actFilter, actReset, GetPluginsAction});
}

void TDBENewAlbumFrameFrame::createMenus()
{
    TActionDataModule *commands = ActionDataModule();
    AlbumPopupMenu = new QMenu(this);
    AlbumPopupMenu->setObjectName(QStringLiteral("AlbumPopupMenu"));
    // The module and its actions may be missing; the menu is then built without these entries
    // instead of failing.
    if (commands && commands->actAddToDBAssist)
        AlbumPopupMenu->addAction(commands->actAddToDBAssist);
    AlbumPopupMenu->addSeparator();
    PicturesMenu = AlbumPopupMenu->addMenu(QStringLiteral("Pictures"));
    PicturesMenu->setObjectName(QStringLiteral("PicturesMenu"));
    if (commands && commands->actNewDBPic)
        PicturesMenu->addAction(commands->actNewDBPic);
    PicturesMenu->addActions({actAddPicture, actRemovePicture, actViewOriginal, actSetPic});
    PicturesMenu->addSeparator();
    GetFromInternetMenu = PicturesMenu->addMenu(QStringLiteral("Get From Internet"));
    GetFromInternetMenu->setObjectName(QStringLiteral("GetFromInternetMenu"));
    buildGetFromInternetMenu();
    // The address is read again each time the menu opens, as the settings can have changed since
    // the menu was built.
    connect(GetFromInternetMenu, &QMenu::aboutToShow, this,
            [this] { GetPluginsAction->setEnabled(TPluginsAddress::IsUsable(pluginsAddress())); });
    AlbumPopupMenu->addSeparator();
    AlbumPopupMenu->addActions({actReport, actChangeAlbumName, actChangeDrive});
    AlbumPopupMenu->addSeparator();
    AlbumPopupMenu->addActions({actArtistMode, actAscendingSort});
    AlbumPopupMenu->addSeparator();
    AlbumPopupMenu->addActions({actPlay, actNewPlaylist, actDeleteAlbum});

    ToolBar->addActions({actArtistMode, actAscendingSort});
    auto *pictures = new QToolButton(ToolBar);
    pictures->setObjectName(QStringLiteral("AddPictureToolButton"));
    pictures->setDefaultAction(actAddPicture);
    auto *pictureMenu = new QMenu(pictures);
    pictureMenu->addActions({actAddPicture, actRemovePicture, actViewOriginal});
    pictures->setMenu(pictureMenu);
    // The button has two parts: a click on the button itself runs its default action,
    // actAddPicture, and only the arrow opens the menu with the other picture commands.
    pictures->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar->addWidget(pictures);
    ToolBar->addActions({actReport, actPlay, actDeleteAlbum});
    if (IMainForm *main = mainForm()) {
        if (auto *window = dynamic_cast<QWidget *>(main)) {
            // This action belongs to the main window and is found by its object name alone. If it
            // gets another name there, or the window has not created it by now, the tool bar
            // silently lacks the button.
            if (auto *summary = window->findChild<QAction *>(QStringLiteral("actHideShowDBEAlbumSummary")))
                ToolBar->addAction(summary);
        }
    }
}

void TDBENewAlbumFrameFrame::buildGetFromInternetMenu()
{
    // QMenu::clear deletes only actions owned by the menu, that is the plug-in entries made below.
    // GetPluginsAction belongs to the frame, survives, and is added again at the end.
    GetFromInternetMenu->clear();
    if (TZvGlobal *global = ZvGlobal()) {
        for (int i = 0; i < global->GetPluginCount(); ++i) {
            const TAbstractZvPlugin *plugin = global->GetPlugin(i);
            if (!plugin || !plugin->HasCapability(TAbstractZvPlugin::AlbumPicture))
                continue;
            QAction *item = GetFromInternetMenu->addAction(plugin->Name());
            item->setData(i);
            // i is the plug-in's index in the global list, not its position in this menu. If only
            // plug-in 2 of 0, 1 and 2 delivers album pictures, the first entry carries 2, and
            // pluginPicture needs that number.
            connect(item, &QAction::triggered, this, [this, i] { guarded([this, i] { pluginPicture(i); }); });
        }
    }
    GetFromInternetMenu->addSeparator();
    GetFromInternetMenu->addAction(GetPluginsAction);
    GetPluginsAction->setEnabled(TPluginsAddress::IsUsable(pluginsAddress()));
}

void TDBENewAlbumFrameFrame::createSummaryPanel()
{
    AlbumSummaryPanel = new QWidget(this);
    AlbumSummaryPanel->setObjectName(QStringLiteral("AlbumSummaryPanel"));
    auto *grid = new QGridLayout(AlbumSummaryPanel);
    grid->setContentsMargins(4, 0, 4, 4);
    grid->setVerticalSpacing(1);
    SummaryCaptionButton = new QToolButton(AlbumSummaryPanel);
    SummaryCaptionButton->setObjectName(QStringLiteral("SummaryCaptionButton"));
    SummaryCaptionButton->setText(QStringLiteral("Album Summary"));
    SummaryCaptionButton->setAutoRaise(true);
    SummaryCaptionButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The click only announces the wish to close. The panel is not hidden here but in
    // SetAlbumSummaryVisible, so the panel's state is set in one place.
    connect(SummaryCaptionButton, &QToolButton::clicked, this,
            [] { EventManager().Broadcast(ZvEvent::AlbumSummaryClosed); });
    grid->addWidget(SummaryCaptionButton, 0, 0, 1, 2);
    SummaryImage = new QLabel(AlbumSummaryPanel);
    SummaryImage->setObjectName(QStringLiteral("SummaryImage"));
    SummaryImage->setFixedSize(TAlbumThumbnails::CellSize, TAlbumThumbnails::CellSize);
    SummaryImage->installEventFilter(this);
    // The picture spans rows 1 to 7 beside the seven labels; a further label row means a larger
    // span here.
    grid->addWidget(SummaryImage, 1, 0, 7, 1, Qt::AlignTop);
    const auto label = [this, grid](QLabel *&target, const char *name, int row) {
        target = new QLabel(AlbumSummaryPanel);
        target->setObjectName(QString::fromLatin1(name));
        // Tags are free text: a title such as "<b>Live</b>" has to appear as written and not be
        // taken for markup.
        target->setTextFormat(Qt::PlainText);
        grid->addWidget(target, row, 1);
    };
    label(ArtistLabel, "ArtistLabel", 1);
    label(TitleLabel, "TitleLabel", 2);
    label(LibrariesLabel, "LibrariesLabel", 3);
    label(VolumesLabel, "VolumesLabel", 4);
    label(FilesLabel, "FilesLabel", 5);
    label(LengthLabel, "LengthLabel", 6);
    label(SizeLabel, "SizeLabel", 7);
    ArtistLabel->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so eventFilter handles its mouse and hover events, as it does
    // the double click on SummaryImage.
    ArtistLabel->installEventFilter(this);
    grid->setColumnStretch(1, 1);
}

// ---------------------------------------------------------------- the album list

void TDBENewAlbumFrameFrame::ReloadAlbums()
{
    // A hidden frame waits, so a view that is not shown reads nothing.
    if (!isVisible()) {
        m_reloadPending = true;
        return;
    }
    // The listed file is looked up before the load starts, since the load ends in a focus
    // broadcast to which listeners can respond by changing the file list.
    loadAlbums(listedFileId());
}

void TDBENewAlbumFrameFrame::showEvent(QShowEvent *event)
{
    TSubViewFrame::showEvent(event);
    if (!m_reloadPending)
        return;
    // Coming from another sub-view, the list is still that one's; the album view's own
    // list only when the database view itself was hidden.
    qint32 listedFile = listsThisView() ? listedFileId() : -1;
    // Falls back on the file that ClearListAndReload noted while the frame was hidden. It can be
    // -1 as well, and then the load does without a file to follow.
    if (listedFile < 0)
        listedFile = m_hiddenListedFile;
    // An event handler is no place to let an exception out either, and no action wraps this call,
    // so it needs its own guard.
    guarded([this, listedFile] { loadAlbums(listedFile); });
}

bool TDBENewAlbumFrameFrame::listsThisView() const
{
    constexpr int kAlbumSubView = 1;
    IDatabaseExplorer *view = explorer();
    return view && view->GetSubViewKind() == kAlbumSubView;
}

qint32 TDBENewAlbumFrameFrame::listedFileId() const
{
    IDatabaseExplorer *view = explorer();
    TCLVContainer *list = view ? view->GetContainer() : nullptr;
    // An empty list and a missing one both give -1, which loadAlbums takes as "no file to follow".
    if (!list || list->Model()->rowCount() == 0)
        return -1;
    // A selected file wins over the first row, since it is what the user is working with; without
    // a selection any listed file can lead to its album, and the first is taken.
    if (list->GetSelectedCount() > 0)
        return list->GetFirstSelectedId();
    const TListItemData *first = list->ItemData(list->Model()->index(0, 0));
    return first ? first->Id : -1;
}

void TDBENewAlbumFrameFrame::loadAlbums(qint32 listedFile)
{
    // Both notes are settled by this load: the pending reload is being done, and the remembered
    // file has already been passed in by showEvent.
    m_reloadPending = false;
    m_hiddenListedFile = -1;
    std::vector<const TDBAlbumItem *> list;
    // The old items go with the reload: the list lets go of them first, keeping
    // the focused album's id for the new list.
    {
        // Emptying the model takes the current row away, and currentChanged would then set
        // m_focusedAlbumId to -1. Muted, the id survives for sortAlbums to find again. The scope
        // guard turns the signals on again even when SetAlbums throws.
        m_quietFocus = true;
        const auto loud = qScopeGuard([this] { m_quietFocus = false; });
        m_model->SetAlbums({});
    }
    // Handed over on every load, so that the thumbnails come from the same library as the albums
    // read below, or from none when no library is open.
    m_thumbnails.SetConnection(DatabaseGuiContext().Main ? &DatabaseGuiContext().Main->DBEConnection()
                                                         : nullptr);
    m_thumbnails.Clear();
    // The model holds plain pointers to the items that m_albums owns, so they may be freed only
    // now that the model is empty. Clearing them first would leave the view painting from freed
    // items.
    m_albums.clear();
    TZelvarDataModule *library = DatabaseGuiContext().Main;
    // Without a library the list stays empty; the code still runs on to sortAlbums, so a focus
    // from before is given up and listeners are told.
    if (albums() && library) {
        m_albumListWhere = AlbumFilterFrame->GetWhere(false);
        m_albums = AlbumList::Load(library->DBEConnection(), m_albumListWhere);
        list.reserve(m_albums.size());
        for (const auto &album : m_albums)
            list.push_back(album.get());
    }
    m_model->SetAlbums(std::move(list));
    // The focused album went (its files all went to another album): the album that
    // holds the listed files now is focused, so the list keeps them.
    if (m_focusedAlbumId != -1 && m_model->RowOf(m_focusedAlbumId) < 0 && listedFile >= 0 && library) {
        // If the only file, 70, of the focused album 12 went to album 15, RowOf(12) is negative,
        // GetFilePictureId(70) gives 15, and 15 takes over the focus in sortAlbums. The row is
        // checked first because the filter can keep the holder out of the list.
        const int holder = library->GetFilePictureId(listedFile);
        if (m_model->RowOf(holder) >= 0)
            m_focusedAlbumId = holder;
    }
    sortAlbums();
}

void TDBENewAlbumFrameFrame::sortAlbums()
{
    // A copy of the pointers is sorted and handed back as a whole, so the model is not changed
    // behind the view's back. The items themselves stay where they are.
    std::vector<const TDBAlbumItem *> list = m_model->Albums();
    const AlbumListOrder::TComparer localeOrder = [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a, b);
    };
    // The order follows the program's file name comparer, so albums sort as names do elsewhere.
    // The locale's order steps in without a global object or when the comparer cannot be had
    // because the settings fail.
    const AlbumListOrder::TComparer compare =
        ZvGlobal() ? readSetting(localeOrder,
                                 [] { return AlbumListOrder::TComparer(ZvGlobal()->FileNameComparer()); })
                   : localeOrder;
    AlbumListOrder::Sort(list, m_artistMode, m_sortDescending, compare);
    {
        // Handing over the new order can disturb the current row. Muted, m_focusedAlbumId keeps
        // the album whose new row is looked up next.
        m_quietFocus = true;
        const auto loud = qScopeGuard([this] { m_quietFocus = false; });
        m_model->SetAlbums(std::move(list));
    }
    if (m_focusedAlbumId != -1) {
        const int row = m_model->RowOf(m_focusedAlbumId);
        if (row >= 0) {
            const QModelIndex index = m_model->index(row, 0);
            {
                // Muted as well, so that the reportFocus after the block is the single broadcast;
                // with currentChanged active the card would be filled twice for one change.
                m_quietFocus = true;
                const auto loud = qScopeGuard([this] { m_quietFocus = false; });
                VDT->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
            }
            reportFocus();
            VDT->scrollTo(index);
        } else {
            // The focused album left the list.
            m_focusedAlbumId = -1;
            // The list was swapped silently, so this is where listeners learn that the focus is
            // gone.
            reportFocus();
        }
    }
    VDT->viewport()->update();
}

const TDBAlbumItem *TDBENewAlbumFrameFrame::FocusedAlbum() const
{
    // The result points into m_albums and is valid until the next load. pluginPicture therefore
    // keeps the PictureId over its dialog and looks the album up again afterwards.
    const QModelIndex current = VDT->selectionModel()->currentIndex();
    return current.isValid() ? m_model->AlbumAt(current.row()) : nullptr;
}

void TDBENewAlbumFrameFrame::FocusAlbum(int pictureId)
{
    const int row = m_model->RowOf(pictureId);
    // Not muted: a change of row runs currentChanged and so reaches the listeners. An id that is
    // not in the list leaves the focus where it is.
    if (row >= 0)
        VDT->selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                           QItemSelectionModel::Rows);
}

void TDBENewAlbumFrameFrame::currentChanged()
{
    if (m_quietFocus)
        return;
    const TDBAlbumItem *album = FocusedAlbum();
    m_focusedAlbumId = album ? album->PictureId : -1;
    // While an arrow key is held down, only the id follows the rows. The broadcast waits for the
    // release in eventFilter, so running through 20 albums fills the card once and not 20 times.
    if (!m_arrowKeyDown)
        reportFocus();
}

void TDBENewAlbumFrameFrame::reportFocus()
{
    const TDBAlbumItem *album = FocusedAlbum();
    m_focusedAlbumId = album ? album->PictureId : -1;
    // The item itself travels as the sender, and null means that no album is focused. Listeners
    // should not keep the pointer, since the next load frees the item.
    EventManager().Broadcast(ZvEvent::AlbumFocused, album ? mutableAlbum(album) : nullptr);
}

void TDBENewAlbumFrameFrame::repaintAlbum(int pictureId)
{
    m_model->RowChanged(m_model->RowOf(pictureId));
}

bool TDBENewAlbumFrameFrame::eventFilter(QObject *watched, QEvent *event)
{
    // createSummaryPanel installs this filter on the picture and the artist label before the list
    // is created, so events can arrive while VDT is still null.
    if (!VDT) {
        // Still being built.
    } else if (watched == VDT) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                // Only noted; the event goes on to the view, which moves the current row and
                // thereby calls currentChanged.
                m_arrowKeyDown = true;
            } else if (key == Qt::Key_Delete) {
                actDeleteAlbum->trigger();
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
            // A held key produces auto-repeat releases, which the condition leaves out. At the
            // real release the focus that currentChanged kept back is broadcast.
            m_arrowKeyDown = false;
            reportFocus();
        }
    } else if (watched == VDT->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            const QModelIndex target = VDT->indexAt(drag->position().toPoint());
            const QModelIndex first = VDT->selectionModel()->currentIndex();
            // The focused album is no target for a drop: with row 4 focused, row 5 accepts the
            // drag and row 4 refuses it. Without a focused album any row will do, but the empty
            // space below the rows never does.
            const bool fits = DBEListDrag::HasIds(drag->mimeData()) && target.isValid() &&
                              (!first.isValid() || target.row() != first.row());
            if (fits)
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Consumed even when refused; otherwise the tree's own drag handling would run next
            // and could overrule the answer given here.
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QModelIndex target = VDT->indexAt(drop->position().toPoint());
            if (DBEListDrag::HasIds(drop->mimeData()) && target.isValid()) {
                drop->acceptProposedAction();
                const int row = target.row();
                guarded([this, row] { dropRows(row); });
            }
            return true;
        }
        default:
            break;
        }
    } else if (watched == ArtistLabel) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            QFont font = ArtistLabel->font();
            // Underlined while the mouse is over it, to show that the name works as a link. The
            // event is not consumed, so the label still gets it.
            font.setUnderline(event->type() == QEvent::Enter);
            ArtistLabel->setFont(font);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            guarded([this] { artistLabelClicked(); });
            return true;
        }
    } else if (watched == SummaryImage && event->type() == QEvent::MouseButtonDblClick) {
        actViewOriginal->trigger();
        return true;
    }
    return TSubViewFrame::eventFilter(watched, event);
}

void TDBENewAlbumFrameFrame::dropRows(int row)
{
    // The ids in the drag served only to recognise it. What is added is the selection at this
    // moment, which AddSelectionToAlbum fetches itself; the row only decides the album.
    const TDBAlbumItem *album = m_model->AlbumAt(row);
    TActionDataModule *commands = ActionDataModule();
    if (album && commands)
        commands->AddSelectionToAlbum(album->PictureId);
}

// ---------------------------------------------------------------- the database view's calls

void TDBENewAlbumFrameFrame::ClearListAndReload()
{
    // The list is the shown view's: a hidden album view leaves it to that one and
    // reloads when it is shown again.
    if (!isVisible()) {
        // Noted only when the list holds a file of this view; an id noted earlier is kept when
        // there is nothing better. ReloadAlbums then merely marks the reload as pending.
        if (const qint32 listed = listsThisView() ? listedFileId() : -1; listed >= 0)
            m_hiddenListedFile = listed;
        ReloadAlbums();
        return;
    }
    // Has to come before ClearList: on an emptied list listedFileId gives -1, and loadAlbums could
    // no longer follow the files to their new album.
    const qint32 listedFile = listedFileId();
    if (IDatabaseExplorer *view = explorer()) {
        if (TCLVContainer *list = view->GetContainer())
            list->ClearList();
    }
    loadAlbums(listedFile);
}

TSqlCondition TDBENewAlbumFrameFrame::GetFileListWhere() const
{
    // The same filter that loadAlbums asks with false for the albums; true asks it for the
    // condition on the list of files.
    return AlbumFilterFrame->GetWhere(true);
}

void TDBENewAlbumFrameFrame::FillFilterLibraries()
{
    AlbumFilterFrame->FillLibraries();
}

void TDBENewAlbumFrameFrame::RepaintFilter()
{
    AlbumFilterFrame->update();
}

void TDBENewAlbumFrameFrame::SetAlbumSummaryVisible(bool visible)
{
    m_albumSummaryVisible = visible;
    AlbumSummaryPanel->setVisible(visible);
}

void TDBENewAlbumFrameFrame::LoadAllThumbnails()
{
    TGeneralDataModule *general = DatabaseGuiContext().General;
    // A progress given to the frame goes first, then the general module's; with neither, an inert
    // one takes the calls, so the code below needs no null checks.
    IJobProgress &progress = m_progress ? *m_progress : general ? *general : IJobProgress::Inert();
    const std::vector<const TDBAlbumItem *> &list = m_model->Albums();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked, so each one set must be taken off again, also when loading a
    // picture throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TJobProgressScope scope(progress, kLoadThumbnailsProgressKind, false);
    progress.SetProgressRange(int(list.size()), 1);
    const QString label = text(10, "Loading the album pictures...");
    m_thumbnails.LoadAll(list, [&progress, &label](int index) { progress.SetProgress(index, label); });
    VDT->viewport()->update();
}

void TDBENewAlbumFrameFrame::GetStatusText(int itemCount, QString &statusText)
{
    // itemCount comes from the caller and need not equal the album's NumFiles. Only a count of
    // exactly 1 takes the singular text; 0 uses the plural.
    if (const TDBAlbumItem *album = FocusedAlbum())
        statusText =
            FormatLogText(itemCount == 1 ? text(20, "Album %s: %d file") : text(16, "Album %s: %d files"),
                          {album->Album, itemCount});
    else
        statusText = FormatLogText(itemCount == 1 ? text(19, "%d file") : text(17, "%d files"), {itemCount});
}

// ---------------------------------------------------------------- events

void TDBENewAlbumFrameFrame::HandleEvent(quint8 event, QObject *sender)
{
    // Guarded as a whole, because several of these events read the database. The qobject_casts
    // give null for a missing sender or one of another type, and the library and volume events are
    // then passed over.
    guarded([&] {
        switch (event) {
        case ZvEvent::FilesRenamedOrAdded:
        case ZvEvent::AlbumsChanged:
            ClearListAndReload();
            break;
        case ZvEvent::AlbumFocused:
            // This frame's own broadcasts from reportFocus end here too. A null sender is meant:
            // it empties the card.
            showSummary(qobject_cast<TDBAlbumItem *>(sender));
            EventManager().Broadcast(ZvEvent::DatabaseListContentChanged);
            break;
        case ZvEvent::LibraryAdded:
            if (auto *item = qobject_cast<TNewLibraryItem *>(sender))
                AlbumFilterFrame->AddLibrary(item->Name);
            break;
        case ZvEvent::LibraryRemoved:
            if (auto *item = qobject_cast<TNewLibraryItem *>(sender))
                AlbumFilterFrame->RemoveLibrary(item->Name);
            break;
        case ZvEvent::LibraryRenamed:
            // The filter finds its entry by the old name, so the sender has to carry both names.
            if (auto *item = qobject_cast<TNewLibraryItem *>(sender))
                AlbumFilterFrame->RenameLibrary(item->OldName, item->Name);
            break;
        case ZvEvent::VolumeAdded:
            if (auto *item = qobject_cast<TNewVolumeItem *>(sender))
                AlbumFilterFrame->AddVolume(item->Name);
            break;
        case ZvEvent::VolumeRemoved:
            if (auto *item = qobject_cast<TNewVolumeItem *>(sender))
                AlbumFilterFrame->RemoveVolume(item->Name);
            break;
        case ZvEvent::VolumeChanged:
            if (auto *item = qobject_cast<TNewVolumeItem *>(sender))
                AlbumFilterFrame->RenameVolume(item->OldName, item->Name);
            break;
        case ZvEvent::PicturesAdded:
            ReloadAlbums();
            // A hidden frame has only noted the reload, so its model still holds the old albums;
            // loading pictures for them would be wasted.
            if (isVisible())
                LoadAllThumbnails();
            break;
        // One Removed entry among the changes is enough for a reload. The file list is not
        // cleared, in contrast to the events at the top.
        case ZvEvent::FilesChangedByProgram:
            // Files trashed by any command were counted out of their albums: the list
            // and the focused album's card count again.
            if (auto *changes = qobject_cast<TFileChangesEventObject *>(sender);
                changes && std::any_of(changes->Changes.cbegin(), changes->Changes.cend(), [](const auto &c) {
                    return c.Kind == FileOps::TFileChange::Removed;
                }))
                ReloadAlbums();
            break;
        default:
            break;
        }
    });
}

void TDBENewAlbumFrameFrame::showSummary(const TDBAlbumItem *album)
{
    QImage picture = TCLVCustomImageList::EmptyCDPicture();
    if (album) {
        const int thumbnail = m_thumbnails.Load(album->PictureId);
        // Only an index above 1 belongs to a picture, and the image list counts one lower: 5 means
        // Image(4). With 1 or less the blank CD chosen above stays.
        if (thumbnail > 1)
            picture = m_thumbnails.Images().Image(thumbnail - 1);
        ArtistLabel->setText(album->Artist);
        TitleLabel->setText(album->Album);
        QString libraries;
        QString volumes;
        if (TManagementDataModule *module = management()) {
            module->GetAlbumLibraries(album->PictureId, libraries);
            module->GetAlbumVolumes(album->PictureId, volumes);
        }
        LibrariesLabel->setText(libraries);
        VolumesLabel->setText(volumes);
        FilesLabel->setText(FormatLogText(album->NumFiles == 1 ? text(19, "%d file") : text(12, "%d files"),
                                          {album->NumFiles}));
        LengthLabel->setText(AlbumList::LengthText(*album));
        SizeLabel->setText(AlbumList::SizeText(*album));
    } else {
        for (QLabel *label :
             {ArtistLabel, TitleLabel, LibrariesLabel, VolumesLabel, FilesLabel, LengthLabel, SizeLabel})
            label->clear();
    }
    SummaryImage->setPixmap(QPixmap::fromImage(withSilverBorder(picture)));
    // The original is a path outside the library and can disappear at any time, so the file's
    // presence is part of the test.
    actViewOriginal->setEnabled(album && !album->OriginalLocation.isEmpty() &&
                                QFileInfo::exists(album->OriginalLocation));
    // The same limit as for the picture above: with 1 or less the card shows the blank CD, and
    // there is nothing to remove.
    actRemovePicture->setEnabled(album && m_thumbnails.IndexOf(album->PictureId) > 1);
    // These need a focused album. actReport is not among them since it works on the whole list.
    for (QAction *action :
         {actAddPicture, actPlay, actDeleteAlbum, actChangeAlbumName, actSetPic, actChangeDrive})
        action->setEnabled(album != nullptr);
}

void TDBENewAlbumFrameFrame::artistLabelClicked()
{
    IDatabaseExplorer *view = explorer();
    if (!view || !FocusedAlbum())
        return;
    // The label holds the name as it is displayed; the query needs the form stored in the library,
    // so it is converted back first.
    const QString artist =
        ZvGlobal() ? ZvGlobal()->ArtistFromDisplay(ArtistLabel->text()) : ArtistLabel->text();
    view->RunQuery(DBEStatements::StandardRecords().And(
                       DBEViewQueries::Browse(DBEViewQueries::TBrowseField::Artist, artist)),
                   false, {}, true);
    EventManager().Broadcast(ZvEvent::BrowseNodeFocused);
}

// ---------------------------------------------------------------- picture commands

void TDBENewAlbumFrameFrame::addPicture()
{
    const TDBAlbumItem *album = FocusedAlbum();
    if (!album)
        return;
    TRegZelvar *store = ZvSettings();
    const QString file = Dialogs.OpenPicture(this, store ? store->GetLastAddPicPath() : QString());
    if (file.isEmpty())
        return;
    // The folder is remembered before the picture is stored, so the next dialog opens there even
    // when storing fails.
    if (store)
        store->SetLastAddPicPath(QFileInfo(file).absolutePath());
    storePicture(*album, file);
}

void TDBENewAlbumFrameFrame::storePicture(const TDBAlbumItem &album, const QString &file)
{
    // Database first: when it refuses the picture, neither the item nor the thumbnail is touched,
    // and the view keeps showing what is stored.
    TAlbumViewDataModule *module = albums();
    if (!module || !module->SetAlbumPictureById(file, album.PictureId))
        return;
    mutableAlbum(&album)->OriginalLocation = QFileInfo(file).absoluteFilePath();
    // Forgotten before the repaint, or the row would be drawn with the old cached picture again.
    m_thumbnails.Forget(album.PictureId);
    repaintAlbum(album.PictureId);
    // The card belongs to the focused album, and storePicture can be called for another one.
    // showSummary also brings the view and remove commands up to date.
    if (FocusedAlbum() == &album)
        showSummary(&album);
}

void TDBENewAlbumFrameFrame::removePicture()
{
    const TDBAlbumItem *album = FocusedAlbum();
    TAlbumViewDataModule *module = albums();
    if (!album || !module)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    module->RemoveAlbumPicture(album->PictureId);
    // The item has to forget its original too, or showSummary would leave actViewOriginal enabled
    // for a picture that was removed.
    mutableAlbum(album)->OriginalLocation.clear();
    m_thumbnails.Forget(album->PictureId);
    repaintAlbum(album->PictureId);
    showSummary(album);
}

void TDBENewAlbumFrameFrame::viewOriginal()
{
    const TDBAlbumItem *album = FocusedAlbum();
    // Tested again although the action was enabled on the same condition: the file can have gone
    // since the album got the focus.
    if (album && !album->OriginalLocation.isEmpty() && QFileInfo::exists(album->OriginalLocation))
        ShellOpenFile(album->OriginalLocation);
}

QString TDBENewAlbumFrameFrame::WriteThumbnailFile(int pictureId)
{
    QImage picture;
    if (TZelvarDataModule *library = DatabaseGuiContext().Main) {
        // Read from the library and not from the thumbnail cache, whose images are made for the
        // cells of the list. An empty result leaves the picture null, and the blank CD takes its
        // place below.
        const QByteArray stored =
            library->DBEConnection()
                .Scalar(QStringLiteral("SELECT Picture FROM tblPictures WHERE Pic_ID = ?"), {pictureId})
                .toByteArray();
        if (!stored.isEmpty())
            picture = TCLVCustomImageList::DecodeJPEGScaled(stored, QSize(kThumbnailSize, kThumbnailSize));
    }
    if (picture.isNull())
        picture = TCLVCustomImageList::EmptyCDPicture();
    // JPEG knows no transparency, so the picture is painted on an opaque white square.
    QImage bitmap(kThumbnailSize, kThumbnailSize, QImage::Format_RGB888);
    bitmap.fill(Qt::white);
    {
        // The block ends the painter before the image is saved; an image should not be read while
        // a painter is active on it.
        QPainter p(&bitmap);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawn into the full square whatever its shape, so a picture that is not square is
        // stretched.
        p.drawImage(QRect(0, 0, kThumbnailSize, kThumbnailSize), picture);
    }
    // A name of our own inside the temporary folder: an album title may hold
    // anything, "../" included.
    const QString folder = ZvGlobal() ? ZvGlobal()->GetTempFolder() : QDir::tempPath();
    QDir().mkpath(folder);
    // QTemporaryFile replaces the six X by characters that make the name unique and keeps the
    // ".jpg" after them.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("~albumXXXXXX.jpg")));
    // The file has to outlive this function, since setPicture passes its path on. The error path
    // below therefore has to remove a half-written file itself.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    if (!bitmap.save(&file, "JPG")) {
        file.remove();
        return QString();
    }
    // Closing writes out what is still buffered, so whoever opens the path next finds the complete
    // picture.
    file.close();
    return QFileInfo(file.fileName()).absoluteFilePath();
}

void TDBENewAlbumFrameFrame::setPicture()
{
    const TDBAlbumItem *album = FocusedAlbum();
    TActionDataModule *commands = ActionDataModule();
    if (!album || !commands || !commands->actApplyFrontCover)
        return;
    const QString file = WriteThumbnailFile(album->PictureId);
    if (file.isEmpty()) {
        MessageService::ShowError(
            QStringLiteral("The album picture could not be written to the temporary folder."));
        return;
    }
    // Set before the trigger, because the action's slots run inside trigger() and would otherwise
    // not find the file.
    commands->PendingFrontCoverFile = file;
    commands->actApplyFrontCover->trigger();
}

void TDBENewAlbumFrameFrame::pluginPicture(int pluginIndex)
{
    const TDBAlbumItem *album = FocusedAlbum();
    if (!album || !TConnectionCheck::CheckConnection())
        return;
    // Copied before the dialog opens; a reload during the dialog frees the item, and album must
    // not be used after it.
    const int pictureId = album->PictureId;
    const TPluginQueryResult result =
        TPluginQueryForm::Execute(256, album->Artist, album->Album, QString(), pluginIndex);
    // Kind 2 ends the command without a word. For other kinds an empty Text is reported to the
    // user further down.
    if (result.Kind == 2)
        return;
    // The dialog let events through: find the album again.
    const int row = m_model->RowOf(pictureId);
    const TDBAlbumItem *still = m_model->AlbumAt(row);
    if (!still)
        return;
    if (result.Text.isEmpty()) {
        MessageService::ShowInformation(TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("Misc Strings"), 84, QStringLiteral("The plug-in found no album picture.")));
        return;
    }
    storePicture(*still, result.Text);
    // storePicture drops the thumbnail and loads it again only for the focused album, by way of
    // the card. This covers an album that lost the focus while the dialog was open.
    m_thumbnails.Load(pictureId);
    repaintAlbum(pictureId);
}

void TDBENewAlbumFrameFrame::getPlugins()
{
    const QString address = pluginsAddress();
    // Checked here too, as the action's state dates from the last time the menu was shown.
    if (TPluginsAddress::IsUsable(address))
        ShellOpen(address);
}

// ---------------------------------------------------------------- album commands

void TDBENewAlbumFrameFrame::report()
{
    TAlbumViewDataModule *module = albums();
    TZelvarDataModule *library = DatabaseGuiContext().Main;
    if (!module || !library)
        return;
    // The report reads its pictures itself: no thumbnail is decoded for it.
    TDBAlbumReportDialogBaseForm dialog(library->DBEConnection(), this);
    // Taken from the model and not from m_albums, so the dialog lists the albums in the order the
    // user sees.
    for (const TDBAlbumItem *album : m_model->Albums()) {
        // Only a TAlbumViewItem knows its size in bytes. Other items pass -1, which is also
        // AddAlbum's default for a missing byte count.
        const auto *exact = dynamic_cast<const TAlbumViewItem *>(album);
        dialog.AddAlbum(album->PictureId, album->Album, album->Artist, album->NumFiles, album->TotalSize,
                        album->TotalLength, exact ? exact->Bytes : -1);
    }
    // Makes its lines from the albums added so far, so it has to follow the loop.
    dialog.FillList();
    dialog.exec();
}

void TDBENewAlbumFrameFrame::changeAlbumName()
{
    const TDBAlbumItem *album = FocusedAlbum();
    TAlbumViewDataModule *module = albums();
    if (!album || !module)
        return;
    ITagUpdateManager &tags = ToolFactory().TagUpdate();
    // When the factory hands out the program's own manager and none is installed, tags cannot be
    // written; the command ends before it asks for a name. A different manager supplied by the
    // factory passes this test.
    if (&tags == &TagUpdateManager() && !IsTagUpdateManagerInstalled()) {
        // The message names the command without menu decoration: "Change Album Name..." becomes
        // "Change Album Name".
        QString caption = StripMenuAccelerators(actChangeAlbumName->text());
        if (caption.endsWith(QLatin1String("...")))
            caption.chop(3);
        MessageService::ShowInformation(CustomViewCommands::TagUpdateUnavailableText(caption));
        return;
    }
    const QString untitled =
        ZvGlobal() ? ZvGlobal()->UntitledAlbumText() : TManagementDataModule::UntitledAlbum;
    // Files without an album name share this album, and they would all get the same title, so the
    // user has to agree first.
    if (album->Album == untitled &&
        !MessageService::AskYesNo(text(18, "This album has no name. Give its files one album name?")))
        return;
    const std::optional<QString> typed =
        Dialogs.AskText(this, text(7, "Change Album Name"), text(8, "New album name:"), album->Album);
    if (!typed)
        return;
    // Spaces around the name do not count: " Live " for an album called "Live" ends below without
    // any write, and a name of spaces alone counts as empty.
    const QString title = typed->trimmed();
    if (title.isEmpty()) {
        MessageService::ShowInformation(text(9, "An album needs a name."));
        return;
    }
    if (title == album->Album)
        return;
    const int pictureId = album->PictureId;
    QStringList files;
    module->GetAlbumFiles(files, pictureId);
    QString guid;
    if (TManagementDataModule *bookkeeping = management())
        bookkeeping->GetAlbumGuid(pictureId, guid);
    // Tags can be written only to files that can be reached. If 3 of 10 files are on a drive that
    // is not connected, 7 get new tags, and the library still renames the album as a whole. With
    // none reachable, the rename happens in the library alone.
    QStringList existing;
    for (const QString &file : std::as_const(files))
        if (QFileInfo::exists(file))
            existing << file;
    // The library follows the tags: nothing is renamed when they were not written.
    if (!existing.isEmpty() && !tags.UpdateFiles(existing, title, guid, ITagUpdateManager::Album, true)) {
        MessageService::ShowError(CustomViewCommands::TagsNotWrittenText(existing));
        return;
    }
    module->RenameAlbum(pictureId, title);
    // Looked up by its id again, so that an item replaced by a reload while the tags were being
    // written is not touched.
    if (const TDBAlbumItem *still = m_model->AlbumAt(m_model->RowOf(pictureId))) {
        mutableAlbum(still)->Album = title;
        repaintAlbum(pictureId);
    }
}

void TDBENewAlbumFrameFrame::changeDrive()
{
    const TDBAlbumItem *album = FocusedAlbum();
    TAlbumViewDataModule *module = albums();
    if (!album || !module)
        return;
    const int pictureId = album->PictureId;
    QStringList files;
    module->GetAlbumFiles(files, pictureId);
    // An empty result means there is no folder that could be exchanged for another, and the
    // command ends.
    const QString oldRoot = AlbumRoot::CommonFolder(files);
    if (oldRoot.isEmpty())
        return;
    const QString chosen = Dialogs.ChooseFolder(this, oldRoot);
    if (chosen.isEmpty())
        return;
    // Brings the chosen path into the same form as the old one, so that "/music/" is recognised as
    // "/music" and does not start a move to the same place.
    const QString newRoot = QDir::cleanPath(chosen);
    if (newRoot == oldRoot)
        return;
    // The rows follow only files that are there: a folder without them would
    // leave every row naming a file nowhere.
    const AlbumRoot::TPresence presence = AlbumRoot::CountPresentUnder(files, oldRoot, newRoot);
    if (presence.Present == 0) {
        // QString::arg fills the lowest number still open. The text for one file has no %1, so it
        // gets no count; the other gets its count first, and then both go on with %2 and %3. Title
        // and folder go in with one call, so a "%3" inside a title is not taken for a place to
        // fill.
        MessageService::ShowError(
            (presence.Total == 1
                 ? QStringLiteral("The file of the album \"%2\" is not in %3. The album stays "
                                  "where it is.")
                 : QStringLiteral("None of the %1 files of the album \"%2\" is in %3. The "
                                  "album stays where it is.")
                       .arg(presence.Total))
                .arg(album->Album, newRoot));
        return;
    }
    // Some files being there is enough to go on, but the user decides: with 9 of 12 present the
    // question names 3 of 12. With all of them present nothing is asked.
    if (presence.Missing() > 0 &&
        !MessageService::AskYesNo(
            (presence.Missing() == 1 ? QStringLiteral("%1 of the %2 files of the album \"%3\" is not in %4. "
                                                      "Move the album there anyway?")
                                     : QStringLiteral("%1 of the %2 files of the album \"%3\" are not in %4. "
                                                      "Move the album there anyway?"))
                .arg(presence.Missing())
                .arg(presence.Total)
                .arg(album->Album, newRoot)))
        return;
    module->ChangeAlbumRoot(pictureId, oldRoot, newRoot);
    // Rows listed before the change carry the old paths, so the database view runs its query
    // again.
    if (IDatabaseExplorer *view = explorer())
        view->RunQuery({}, true, {}, true);
}

void TDBENewAlbumFrameFrame::toggleArtistMode()
{
    // The flag steers the sort, the typed search, which refers to it directly, and the playlist
    // names. The delegate keeps a copy of its own, which has to be set along with it.
    m_artistMode = actArtistMode->isChecked();
    Delegate->ArtistMode = m_artistMode;
    // Tool tip and caption name what the next click brings, not the present state: in artist mode
    // they offer the albums by title.
    actArtistMode->setToolTip(m_artistMode ? text(2, "Show the albums by title")
                                           : text(1, "Show the albums by artist"));
    actArtistMode->setText(m_artistMode ? text(3, "Album Mode") : text(4, "Artist Mode"));
    sortAlbums();
}

void TDBENewAlbumFrameFrame::toggleAscendingSort()
{
    m_sortDescending = actAscendingSort->isChecked();
    sortAlbums();
}

// Returns true when a playlist of this name is there to be played, also when it was found locked
// and left as it was; false without a focused album or a player. play relies on m_playlistName,
// which is set before the first return of true.
bool TDBENewAlbumFrameFrame::newPlaylist()
{
    const TDBAlbumItem *album = FocusedAlbum();
    if (!album)
        return false;
    const QString name = AlbumListOrder::PlaylistName(*album, m_artistMode);
    m_playlistName = name;
    const qint32 length = album->TotalLength;
    QString picture;
    if (TRegZelvar *store = ZvSettings()) {
        const QString folder = store->GetPLSPicsPath();
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            picture = QDir(folder).filePath(name + QStringLiteral(".bmp"));
            // The picture is the one on the summary card, silver border included. When it cannot
            // be saved, the path is emptied, so the player is not pointed to a file that is
            // missing or broken.
            if (!SummaryImage->pixmap().save(picture, "BMP"))
                picture.clear();
        }
    }
    IMainForm *main = mainForm();
    IOrsenPlayer3 *player = main ? main->GetPlayer(true) : nullptr;
    if (!player)
        return false;
    const int index = player->GetPlaylistIndex(name);
    if (index == -1) {
        player->AddPlaylist(name, name, FormatDuration(length, false), true, picture);
    } else {
        // An existing playlist is used again and not created twice. In lock state 1 or 2 it gets
        // no new files, which still counts as success, so that play can go on with it.
        const int lock = player->GetPlaylistLockStateByIndex(index);
        if (lock == 1 || lock == 2)
            return true;
    }
    player->DisableUpdates();
    // The guard switches the updates on again on every way out, also when adding the files throws;
    // the player would otherwise stay frozen. The refresh below still falls within the pause.
    const auto enable = qScopeGuard([player] { player->EnableUpdates(); });
    if (TActionDataModule *commands = ActionDataModule())
        commands->AddSelectionToPlaylist(name, 1);
    player->RefreshSelectedPlaylist();
    return true;
}

void TDBENewAlbumFrameFrame::play()
{
    // newPlaylist fills the playlist first and leaves its name in m_playlistName. On false there
    // may be no such playlist, so nothing is played.
    if (!FocusedAlbum() || !newPlaylist())
        return;
    IMainForm *main = mainForm();
    // newPlaylist has already asked for the player with true, so false is enough here; a player
    // that is gone by now is passed over.
    if (IOrsenPlayer3 *player = main ? main->GetPlayer(false) : nullptr)
        player->PlayPlaylist(m_playlistName);
}

void TDBENewAlbumFrameFrame::deleteAlbum()
{
    const TDBAlbumItem *album = FocusedAlbum();
    TAlbumViewDataModule *module = albums();
    if (!album || !module)
        return;
    const int pictureId = album->PictureId;
    // Starts with the milder choice: the files on disk are touched only when the form sets this to
    // false.
    bool databaseOnly = true;
    if (TRemoveItemsForm::AskForAlbum(pictureId, databaseOnly) != QDialog::Accepted)
        return;
    TZelvarDataModule *library = DatabaseGuiContext().Main;
    if (!library)
        return;
    // Rows first, then the files: no row is left naming a file in the trash.
    const CustomViewCommands::TOutcome outcome =
        CustomViewCommands::DeleteAlbumAndFiles(*library, *module, management(), pictureId, databaseOnly);
    // There are three results. Not Ok leaves the view as it is; Ok with an error text means that
    // part of the files stayed, so everything is read again; Ok without one means the album is
    // gone, and removing its row is enough.
    if (!outcome.Ok) {
        MessageService::ShowError(outcome.Error);
        return;
    }
    if (!outcome.Error.isEmpty()) {
        // Files that stayed keep their rows and their album.
        MessageService::ShowWarning(outcome.Error);
        ClearListAndReload();
        return;
    }
    const int row = m_model->RowOf(pictureId);
    {
        // Removing the focused row makes the view choose another one. Muted, the new focus is not
        // announced before DatabaseListCleared has gone out.
        m_quietFocus = true;
        const auto loud = qScopeGuard([this] { m_quietFocus = false; });
        // Only the row goes. The item stays in m_albums until the next load, so a listener that
        // still holds it from the last broadcast has no dangling pointer.
        m_model->RemoveRow(row);
    }
    EventManager().Broadcast(ZvEvent::DatabaseListCleared);
    const QModelIndexList selected = VDT->selectionModel()->selectedRows();
    // The view has already selected the next album; NoUpdate moves the focus to it and leaves the
    // selection alone.
    if (!selected.isEmpty())
        VDT->selectionModel()->setCurrentIndex(selected.first(), QItemSelectionModel::NoUpdate);
    // Needed even when the line above announced a change: if the focus was already on the right
    // row, or no album is left, currentChanged does not run, and m_focusedAlbumId would still name
    // the deleted album.
    reportFocus();
}

void TDBENewAlbumFrameFrame::resetFilter()
{
    AlbumFilterFrame->Reset();
    // Takes the same way as the Apply button, so the reload is guarded and, in a hidden frame, put
    // off until it is shown.
    actFilter->trigger();
}
