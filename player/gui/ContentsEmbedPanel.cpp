/*
 * Shows the entries of the selected playlist as rows in a tree and turns clicks, keys, drops and
 * menu commands into changes to that playlist, its files and the player. Rows hold an entry's ID
 * and index, not the entry itself, so the code that changes the playlist also has to bring the
 * rows back in line. Two playlists matter throughout: the selected one, which the list displays,
 * and the active one, which the player works through; playing first makes the selected one active.
 * Commands run as QAction objects whose enabled state follows the selection and the playlist's
 * lock. Longer changes run between BeginContentsUpdate and EndContentsUpdate, which share a depth
 * counter and must be paired.
 */
#include "ContentsEmbedPanel.h"

#include "CLVDragVirtualStringTree.h"
#include "OrsenColumnChooser.h"
#include "PlaylistContentsModel.h"

#include "player/core/CacheHandlerEx.h"
#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlayerBaseClass.h"
#include "player/core/PlaylistHandler.h"

#include "mainwindow/gui/ToolInterfaces.h"

#include "controls/CaptionPanel.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/ColumnTemplate.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/BusyCursor.h"
#include "foundation/gui/FormTranslation.h"
#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"
#include "foundation/core/RatingTag.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace {

// Holds the one creator that every panel shares. Being a function-local static, it is built on
// first use, and the returned reference lets SetPlaylistExportCreator write straight into it.
TContentsEmbedPanel::TExportDialogCreator &exportCreator()
{
    static TContentsEmbedPanel::TExportDialogCreator creator;
    return creator;
}

// Keeps the trailing slash: "/music/a.mp3" gives "/music/". A name without a slash gives an empty
// string.
QString contentsFolderOf(const QString &fileName)
{
    const int slash = int(fileName.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? QString() : fileName.left(slash + 1);
}

// Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole name comes back.
QString contentsNameOf(const QString &fileName)
{
    return fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

QString contentsNotAvailable(const QString &what)
{
    return what + QStringLiteral(": not available yet.");
}

// Each file once, in the order of its first entry; a set keeps large selections linear.
QStringList contentsDistinctFiles(const QList<const TPlaylistEntryItem *> &entries)
{
    QStringList files;
    QSet<QString> seen;
    // Names are compared as exact strings, so two spellings of one path count as two files. The
    // pointers are dereferenced unchecked; callers pass no null entries.
    for (const TPlaylistEntryItem *entry : entries) {
        if (seen.contains(entry->Filename))
            continue;
        seen.insert(entry->Filename);
        files << entry->Filename;
    }
    return files;
}

} // namespace

// The order of the calls matters: buildPanel makes the model and the tree that buildMenus and
// Translate use, and buildMenus makes the actions that UpdateLockActions and selectionChanged
// switch on and off.
TContentsEmbedPanel::TContentsEmbedPanel(TOrsenDataModule &module, QWidget *parent)
    : QWidget(parent), m_module(module)
{
    setObjectName(QStringLiteral("ContentsEmbedPanel"));
    buildPanel();
    buildMenus();
    Translate();
    UpdateLockActions();
    selectionChanged();
}

TContentsEmbedPanel::~TContentsEmbedPanel()
{
    // The list writes its column file on the way out, while its model still stands.
    TCLVDragVirtualStringTree *tree = ContentsTree;
    // Cleared before the delete because the tree can still send signals and events while it goes
    // down; eventFilter and selectionChanged test this pointer and return early when it is null.
    ContentsTree = nullptr;
    tree->removeEventFilter(this);
    tree->viewport()->removeEventFilter(this);
    delete tree;
}

// Applies to every panel at once. Passing an empty function withdraws the export again, and
// ExportPlaylist then answers with its "not available yet" message.
void TContentsEmbedPanel::SetPlaylistExportCreator(TExportDialogCreator creator)
{
    exportCreator() = std::move(creator);
}

bool TContentsEmbedPanel::HasPlaylistExportCreator()
{
    return bool(exportCreator());
}

void TContentsEmbedPanel::buildPanel()
{
    // The quick filter under its caption, whose close button hides it (the manager's action).
    QuickSearchFECaptionPanel = new TFECaptionPanel(this);
    QuickSearchFECaptionPanel->setObjectName(QStringLiteral("QuickSearchFECaptionPanel"));
    QuickSearchFECaptionPanel->SetCaption(QStringLiteral("Quick Filter"));
    QWidget *filter = QuickSearchFECaptionPanel->ClientArea();
    auto *fieldLabel = new QLabel(QStringLiteral("&Field:"), filter);
    fieldLabel->setObjectName(QStringLiteral("FieldLabel"));
    FieldComboBox = new QComboBox(filter);
    FieldComboBox->setObjectName(QStringLiteral("FieldComboBox"));
    fieldLabel->setBuddy(FieldComboBox);
    auto *expressionLabel = new QLabel(QStringLiteral("E&xpression:"), filter);
    expressionLabel->setObjectName(QStringLiteral("ExpressionLabel"));
    FieldFilterEdit = new QLineEdit(filter);
    FieldFilterEdit->setObjectName(QStringLiteral("FieldFilterEdit"));
    // Starts disabled because the combo box starts on "<No filter>"; fieldChanged enables it once
    // a real field is chosen.
    FieldFilterEdit->setEnabled(false);
    expressionLabel->setBuddy(FieldFilterEdit);
    ExactWithCLVFlatCheckBox = new QCheckBox(QStringLiteral("&Exact Match"), filter);
    ExactWithCLVFlatCheckBox->setObjectName(QStringLiteral("ExactWithCLVFlatCheckBox"));
    auto *filterRow = new QHBoxLayout(filter);
    filterRow->setContentsMargins(4, 2, 4, 2);
    filterRow->addWidget(fieldLabel);
    filterRow->addWidget(FieldComboBox);
    filterRow->addWidget(expressionLabel);
    filterRow->addWidget(FieldFilterEdit, 1);
    filterRow->addWidget(ExactWithCLVFlatCheckBox);
    connect(FieldComboBox, &QComboBox::currentIndexChanged, this, &TContentsEmbedPanel::fieldChanged);
    connect(FieldFilterEdit, &QLineEdit::textChanged, this, &TContentsEmbedPanel::applyFilterFromControls);
    // The clicked signal comes from the user's action, unlike toggled, which a call to setChecked
    // would also send.
    connect(ExactWithCLVFlatCheckBox, &QCheckBox::clicked, this,
            &TContentsEmbedPanel::applyFilterFromControls);
    FieldFilterEdit->installEventFilter(this);

    // The model gets functions instead of playlist pointers, so each call asks the module for the
    // playlist of that moment and a change of selection needs no new wiring here.
    Model = new TPlaylistContentsModel([this] { return m_module.SelectedPlaylist(); },
                                       [this] { return m_module.ActivePlaylist(); }, this);
    ContentsTree = new TCLVDragVirtualStringTree(this);
    ContentsTree->SetContentsModel(Model);
    ContentsTree->SetPlaylistManager(this);
    ContentsTree->setContextMenuPolicy(Qt::CustomContextMenu);
    ContentsTree->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both the tree and its viewport are watched because Qt sends key events to the view itself
    // but mouse events to the viewport inside it. eventFilter tells them apart by the watched
    // object.
    ContentsTree->installEventFilter(this);
    ContentsTree->viewport()->installEventFilter(this);
    // By the time rows have been dragged the model already has the new order; ApplyContentsOrder
    // then carries that order over to the playlist.
    connect(ContentsTree, &TCLVDragVirtualStringTree::OnMoveItems, this, [this] { ApplyContentsOrder(); });
    connect(ContentsTree, &TCLVDragVirtualStringTree::HeaderClick, this, &TContentsEmbedPanel::SortByColumn);
    connect(ContentsTree, &QAbstractItemView::doubleClicked, this, &TContentsEmbedPanel::doubleClicked);
    // A Qt view gets its selection model together with its data model, so this connection has to
    // come after SetContentsModel. Giving the view another model later would leave the connection
    // on the old selection model.
    connect(ContentsTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TContentsEmbedPanel::selectionChanged);
    // A model reset empties the selection without a selectionChanged signal, so the actions would
    // keep the state of the old rows if the reset were not connected too.
    connect(Model, &QAbstractItemModel::modelReset, this, &TContentsEmbedPanel::selectionChanged);

    PlaylistManagerStatusBar = new QStatusBar(this);
    PlaylistManagerStatusBar->setObjectName(QStringLiteral("PlaylistManagerStatusBar"));
    PlaylistManagerStatusBar->setSizeGripEnabled(false);
    const int widths[3] = {300, 160, 50};
    // Panel 0 shows messages and file names, panel 1 leaves room for the progress bar, and panel 2
    // shows the percentage and takes up the remaining width through its stretch of 1.
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(PlaylistManagerStatusBar);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setMinimumWidth(widths[i]);
        PlaylistManagerStatusBar->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    ProgressBar = new QProgressBar(PlaylistManagerStatusBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The bar is placed by hand over the second status panel and is not part of the status bar's
    // layout. It runs from 303 to 456, inside the stretch from 300 to 460 that the first two
    // minimum widths set aside.
    ProgressBar->setGeometry(303, 2, 153, 15);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(QuickSearchFECaptionPanel);
    layout->addWidget(ContentsTree, 1);
    layout->addWidget(PlaylistManagerStatusBar);
}

// Returns six icons whose index is the rating, 0 to 5. Both the model and the rating actions use
// them by that index, so the order must stay.
QList<QIcon> TContentsEmbedPanel::ratingImages() const
{
    // Five small stars, as many filled as the rating.
    QList<QIcon> images;
    for (int rating = 0; rating <= 5; ++rating) {
        QPixmap pixmap(60, 12);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int star = 0; star < 5; ++star) {
            QPainterPath path;
            // Each star has a cell 12 pixels wide in the 60 pixel pixmap, which puts the centres
            // at 6, 18, 30, 42 and 54.
            const QPointF centre(6 + star * 12, 6);
            // Ten corners, 36 degrees apart, alternate between the outer radius 5.5 and the inner
            // radius 2.3. The first angle is -90 degrees, which points up because y grows
            // downwards on the pixmap.
            for (int p = 0; p < 10; ++p) {
                const double radius = p % 2 == 0 ? 5.5 : 2.3;
                const double angle = -M_PI / 2 + p * M_PI / 5;
                const QPointF point(centre.x() + radius * std::cos(angle),
                                    centre.y() + radius * std::sin(angle));
                if (p == 0)
                    path.moveTo(point);
                else
                    path.lineTo(point);
            }
            path.closeSubpath();
            painter.setPen(QColor(160, 120, 0));
            // With rating 3, stars 0, 1 and 2 are filled and stars 3 and 4 keep just their
            // outline.
            painter.setBrush(star < rating ? QColor(255, 200, 0) : QColor(Qt::transparent));
            painter.drawPath(path);
        }
        // The painter has to let go of the pixmap before the icon takes its copy of it.
        painter.end();
        images << QIcon(pixmap);
    }
    return images;
}

void TContentsEmbedPanel::buildMenus()
{
    // Adding the action to the panel makes its shortcut work without any menu being open. The
    // context limits it to times when the focus is in the panel or one of its children, so plain
    // keys such as L do not act in the rest of the window.
    auto makeAction = [this](const char *name, const QString &caption, const QKeySequence &shortcut = {}) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(action);
        return action;
    };
    actPlay = makeAction("actPlay", QStringLiteral("Play"), QKeySequence(Qt::Key_Return));
    actAddFiles = makeAction("actAddFiles", QStringLiteral("Add Files..."), QKeySequence(Qt::Key_L));
    actAddDirectories =
        makeAction("actAddDirectories", QStringLiteral("Add Folders..."), QKeySequence(Qt::Key_Insert));
    actDelete = makeAction("actDelete", QStringLiteral("Remove From Playlist"), QKeySequence(Qt::Key_Delete));
    actDoFilter = makeAction("actDoFilter", QStringLiteral("Filter"));
    actExportPlaylist = makeAction("actExportPlaylist", QStringLiteral("Export to playlist..."));
    actConfigureColumns = makeAction("actConfigureColumns", QStringLiteral("Configure Columns..."));
    actBrowseSourceFolder = makeAction("actBrowseSourceFolder", QStringLiteral("Browse Source Folder"));
    actAutoFit = makeAction("actAutoFit", QStringLiteral("Auto Fit"));
    actCopy = makeAction("actCopy", QStringLiteral("Copy Files..."));
    actMove = makeAction("actMove", QStringLiteral("Move Files..."));
    actRemoveFile = makeAction("actRemoveFile", QStringLiteral("Delete Files..."));
    actRefreshTags = makeAction("actRefreshTags", QStringLiteral("Refresh Playlist Information"),
                                QKeySequence(Qt::SHIFT | Qt::Key_F5));
    // Return and Delete reach the list through its key handler.
    actPlay->setShortcut(QKeySequence());
    actDelete->setShortcut(QKeySequence());

    connect(actPlay, &QAction::triggered, this, &TContentsEmbedPanel::PlaySelected);
    connect(actAddFiles, &QAction::triggered, this, &TContentsEmbedPanel::AddFiles);
    connect(actAddDirectories, &QAction::triggered, this, &TContentsEmbedPanel::AddDirectories);
    connect(actDelete, &QAction::triggered, this, &TContentsEmbedPanel::RemoveSelectedEntries);
    connect(actDoFilter, &QAction::triggered, this, &TContentsEmbedPanel::applyFilterFromControls);
    connect(actExportPlaylist, &QAction::triggered, this, &TContentsEmbedPanel::ExportPlaylist);
    connect(actConfigureColumns, &QAction::triggered, this, &TContentsEmbedPanel::ConfigureColumns);
    connect(actBrowseSourceFolder, &QAction::triggered, this, &TContentsEmbedPanel::BrowseSourceFolder);
    connect(actAutoFit, &QAction::triggered, this, [this] {
        for (int i = 0; i < Model->columnCount(); ++i) {
            // Columns are told apart by tag, not by position, since the user can configure which
            // columns there are. The row number and rating columns keep their widths.
            const int tag = Model->ColumnTag(i);
            if (tag != ContentsColumn::RowNumber && tag != ContentsColumn::Rating)
                ContentsTree->resizeColumnToContents(i);
        }
    });
    connect(actCopy, &QAction::triggered, this, &TContentsEmbedPanel::CopyFiles);
    connect(actMove, &QAction::triggered, this, &TContentsEmbedPanel::MoveFiles);
    connect(actRemoveFile, &QAction::triggered, this, &TContentsEmbedPanel::DeleteFiles);
    connect(actRefreshTags, &QAction::triggered, this, &TContentsEmbedPanel::RefreshTags);

    const QList<QIcon> images = ratingImages();
    Model->SetRatingImages(images);
    struct RatingItem {
        const char *name;
        const char *caption;
        int rating;
        Qt::Key key;
    };
    // Runs from best to worst with "No Rating" in last place. fillRatings relies on that: it puts
    // its separator in front of the action with index 5.
    const RatingItem items[] = {
        {"Awesome1", "Awesome", 5, Qt::Key_Z}, {"VeryGood1", "Very Good", 4, Qt::Key_X},
        {"Good1", "Good", 3, Qt::Key_C},       {"Poor1", "Poor", 2, Qt::Key_V},
        {"Bad1", "Bad", 1, Qt::Key_B},         {"NoRating1", "No Rating", 0, Qt::Key_N}};
    for (const RatingItem &item : items) {
        QAction *action = makeAction(item.name, QString::fromUtf8(item.caption),
                                     QKeySequence(Qt::SHIFT | Qt::CTRL | item.key));
        action->setData(item.rating);
        action->setIcon(images.at(item.rating));
        // Copied into the lambda by value because the table is local to this method and is gone
        // long before the action is triggered.
        const int rating = item.rating;
        connect(action, &QAction::triggered, this, [this, rating] { RateSelected(rating); });
        m_ratingActions << action;
    }

    // Both rating menus share the same action objects, so a caption, an icon or an enabled state
    // is set once and shows in either place.
    auto fillRatings = [this](QMenu *menu) {
        for (int i = 0; i < m_ratingActions.size(); ++i) {
            if (i == 5)
                menu->addSeparator();
            menu->addAction(m_ratingActions.at(i));
        }
    };
    GridPopupMenu = new QMenu(this);
    GridPopupMenu->setObjectName(QStringLiteral("GridPopupMenu"));
    GridPopupMenu->addAction(actAddFiles);
    GridPopupMenu->addAction(actAddDirectories);
    GridPopupMenu->addAction(actDelete);
    GridPopupMenu->addSeparator();
    QMenu *ratingMenu = GridPopupMenu->addMenu(QStringLiteral("Rating"));
    ratingMenu->setObjectName(QStringLiteral("RatingMenu"));
    fillRatings(ratingMenu);
    GridPopupMenu->addSeparator();
    GridPopupMenu->addAction(actCopy);
    GridPopupMenu->addAction(actMove);
    GridPopupMenu->addAction(actRemoveFile);
    GridPopupMenu->addSeparator();
    GridPopupMenu->addAction(actPlay);
    GridPopupMenu->addSeparator();
    GridPopupMenu->addAction(actBrowseSourceFolder);
    // The enabled states are worked out again each time the menu opens, as the menu wants a
    // selection for removing entries while selectionChanged looks at the lock alone.
    connect(GridPopupMenu, &QMenu::aboutToShow, this, &TContentsEmbedPanel::gridMenuAboutToShow);

    HeaderPopupMenu = new QMenu(this);
    HeaderPopupMenu->setObjectName(QStringLiteral("HeaderPopupMenu"));
    HeaderPopupMenu->addAction(actConfigureColumns);
    HeaderPopupMenu->addSeparator();
    HeaderPopupMenu->addAction(actAutoFit);

    RatePopupMenu = new QMenu(this);
    RatePopupMenu->setObjectName(QStringLiteral("RatePopupMenu"));
    fillRatings(RatePopupMenu);

    RefreshPopupMenu = new QMenu(this);
    RefreshPopupMenu->setObjectName(QStringLiteral("RefreshPopupMenu"));
    RefreshPopupMenu->addAction(actRefreshTags);

    // For a scroll area Qt reports the menu position in viewport coordinates, so the viewport has
    // to do the mapping. Mapping through the tree would shift the menu by the height of the
    // header.
    connect(ContentsTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { GridPopupMenu->popup(ContentsTree->viewport()->mapToGlobal(pos)); });
    connect(ContentsTree->header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { HeaderPopupMenu->popup(ContentsTree->header()->mapToGlobal(pos)); });
}

// Can run again when the language changes: it refills the field list and keeps the user's choice
// of field. It needs the model, the tree and the actions, so it must follow buildPanel and
// buildMenus.
void TContentsEmbedPanel::Translate()
{
    const std::shared_ptr<TTranslationEngine> engine = TTranslationEngine::Create();
    // The rating names follow the language when it has them.
    m_ratingNames = {QStringLiteral("No Rating"), QStringLiteral("Bad"),       QStringLiteral("Poor"),
                     QStringLiteral("Good"),      QStringLiteral("Very Good"), QStringLiteral("Awesome")};
    // The texts are numbered from 1 while ratings start at 0: rating 0 asks for text 1 and rating
    // 5 for text 6. The English name already in the list is the fallback.
    for (int rating = 0; rating <= 5; ++rating)
        m_ratingNames[rating] =
            engine->GetTextDef(QStringLiteral("Rating"), rating + 1, m_ratingNames.at(rating));
    Model->SetRatingNames(m_ratingNames);
    if (engine->IsLoaded())
        FormTranslation::TranslateForm(*engine, this);
    // The choice is restored by index and not by text, since the texts themselves change with the
    // language. On the first run the box is empty, its index is -1, and 0 is chosen instead.
    const QString previous = FieldComboBox->currentText();
    const int previousIndex = FieldComboBox->currentIndex();
    // Without the blocker, clearing and refilling the box would run fieldChanged, and with it the
    // filter, on a half-filled list.
    QSignalBlocker block(FieldComboBox);
    FieldComboBox->clear();
    // The order of these items is a contract with ApplyQuickFilter, whose switch goes by index: 1
    // is the path, 2 the file name and so on to 7, the genre. A new field has to be added in both
    // places.
    FieldComboBox->addItem(engine->GetTextDef(QStringLiteral("Orsen"), 20, QStringLiteral("<No filter>")));
    FieldComboBox->addItem(engine->GetTextDef(QStringLiteral("Orsen"), 21, QStringLiteral("Path")));
    FieldComboBox->addItem(engine->GetTextDef(QStringLiteral("Orsen"), 22, QStringLiteral("Filename")));
    FieldComboBox->addItem(engine->GetTextDef(QStringLiteral("Orsen"), 23, QStringLiteral("Artist")));
    FieldComboBox->addItem(engine->GetTextDef(QStringLiteral("Orsen"), 24, QStringLiteral("Title")));
    FieldComboBox->addItem(engine->GetTextDef(QStringLiteral("Orsen"), 25, QStringLiteral("Album")));
    FieldComboBox->addItem(engine->GetTextDef(QStringLiteral("Orsen"), 26, QStringLiteral("Length")));
    FieldComboBox->addItem(engine->GetTextDef(QStringLiteral("Orsen"), 27, QStringLiteral("Genre")));
    FieldComboBox->setCurrentIndex(previousIndex >= 0 && !previous.isEmpty() ? previousIndex : 0);
    if (Model->columnCount() > 1)
        ContentsTree->RetranslateColumns();
    ContentsTree->FitRatingColumn();
    Model->Repaint();
}

// --- the column file ---------------------------------------------------------------

QString TContentsEmbedPanel::ColumnFileName()
{
    // The user's own copy of the columns. LoadColumnFile makes it from the shipped file when it
    // does not exist, and ConfigureColumns writes to it when the tree names no file of its own.
    return OrsenFolders::GetOrsenDataFolder() + QStringLiteral("columns.xml");
}

// Works in three steps: make the user's file if there is none, load it, and fall back on the
// shipped columns if loading throws. A failed copy is reported but does not end the method, as the
// load then fails in turn and leads to the fallback.
void TContentsEmbedPanel::LoadColumnFile()
{
    const QString file = ColumnFileName();
    const QString shipped = AppFolders::resourcesFolder() + QStringLiteral("/columns/orsencolumns.xml");
    Log(QStringLiteral("Read colums: ") + file, LogLevel::Info);
    if (!QFileInfo::exists(file)) {
        // QFile::copy also takes over the permissions of the source, and a shipped file may be
        // read-only. The owner's write permission is therefore set on the copy, since the columns
        // are saved back to it.
        if (!QFile::copy(shipped, file))
            MessageService::Show(
                TMessageKind::Error,
                QStringLiteral("The column file %1 could not be made from %2.").arg(file, shipped),
                TOrsenDataModule::Caption());
        else
            QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                       QFile::ReadOther);
    }
    try {
        ContentsTree->LoadColumnFile(file);
        return;
    } catch (const EColumnTemplateError &e) {
        MessageService::Show(TMessageKind::Error, e.message(), TOrsenDataModule::Caption());
    }
    // The shipped columns stand in; they are written to the column file at the end.
    try {
        ContentsTree->LoadColumns(shipped);
    } catch (const EColumnTemplateError &e) {
        MessageService::Show(TMessageKind::Error, e.message(), TOrsenDataModule::Caption());
    }
}

// --- what the module asks ----------------------------------------------------------

void TContentsEmbedPanel::AddEntryNode(const QUuid &entryId, int entryIndex, bool fileExists,
                                       bool hasChildren)
{
    Model->AddEntryNode(entryId, entryIndex, fileExists, hasChildren);
}

void TContentsEmbedPanel::ClearContents()
{
    BeginContentsUpdate();
    Model->ClearContents();
    EndContentsUpdate();
}

void TContentsEmbedPanel::RepaintContents()
{
    Model->Repaint();
    ContentsTree->viewport()->update();
}

void TContentsEmbedPanel::BeginContentsUpdate()
{
    // Painting is switched off by the outermost call alone; inner calls just raise the depth.
    // After two Begin calls the first End lowers it to 1 and the list stays frozen, and the second
    // brings it to 0 and repaints.
    if (m_updateDepth++ == 0)
        ContentsTree->setUpdatesEnabled(false);
}

void TContentsEmbedPanel::EndContentsUpdate()
{
    // The first test keeps a surplus End from driving the depth below 0, which would make the next
    // Begin miss its turn to switch painting off.
    if (m_updateDepth > 0 && --m_updateDepth == 0) {
        ContentsTree->setUpdatesEnabled(true);
        ContentsTree->viewport()->update();
    }
}

// Shares its panel with the progress display: ShowProgress writes file names over this text and
// EndProgress clears it.
void TContentsEmbedPanel::SetStatusText(const QString &text)
{
    StatusPanels[0]->setText(text);
}

void TContentsEmbedPanel::StartProgress(int maximum)
{
    ProgressBar->setGeometry(303, 2, 153, 15);
    // A negative maximum is raised to 0. Qt shows a range of 0 to 0 as a busy indicator without a
    // fixed end.
    ProgressBar->setRange(0, qMax(0, maximum));
    ProgressBar->setValue(0);
    ProgressBar->show();
    // The bar overlaps a status panel, so it has to be lifted above its siblings to be seen.
    ProgressBar->raise();
}

// The index counts from 1, so the last call reaches the total. File 3 of 8 gives 300 / 8 = 37 and
// the text "37% (File 3 of 8)"; one-digit percentages get a leading zero, as in "05%".
void TContentsEmbedPanel::ShowProgress(int index, int total, const QString &fileName)
{
    ProgressBar->setValue(index);
    StatusPanels[0]->setText(contentsNameOf(fileName));
    // The product is formed in 64 bits, as an int times 100 overflows from about 21 million on. A
    // total of 0 or less shows 0 percent and avoids the division.
    const int percent = total > 0 ? int(qint64(index) * 100 / total) : 0;
    StatusPanels[2]->setText(QString::asprintf("%.2d%s (File %d of %d)", percent, "%", index, total));
    // Lets the bar and the texts repaint in the middle of a caller's loop, which otherwise keeps
    // the GUI thread busy. The same call delivers waiting user input too.
    QCoreApplication::processEvents();
}

void TContentsEmbedPanel::EndProgress()
{
    ProgressBar->hide();
    StatusPanels[0]->clear();
    StatusPanels[2]->clear();
}

// Does something only when the list is showing the active playlist, as the current entry has no
// row in any other. The row is found by entry ID, so its position in the list does not matter, and
// no match leaves the scroll position alone.
void TContentsEmbedPanel::ScrollToCurrentEntry()
{
    TPlaylistItem *active = m_module.ActivePlaylist();
    if (!active || active != selected() || !active->CurrentEntry())
        return;
    const QUuid id = active->CurrentEntry()->ID();
    for (int i = 0; i < Model->TopLevelCount(); ++i) {
        if (Model->TopLevelRow(i)->EntryID == id) {
            ContentsTree->scrollTo(Model->index(i, 0));
            return;
        }
    }
}

// Throws away the rows and builds new ones in playlist order, so row position and entry index
// agree again afterwards. With no playlist selected the row list stays empty and the view is
// cleared.
void TContentsEmbedPanel::LoadSelectedPlaylist()
{
    BeginContentsUpdate();
    std::vector<std::unique_ptr<TContentsRow>> rows;
    if (TPlaylistItem *playlist = selected()) {
        rows.reserve(size_t(playlist->EntryCount()));
        for (int i = 0; i < playlist->EntryCount(); ++i) {
            const TPlaylistEntryItem *entry = playlist->EntryCollection.GetEntry(i);
            auto row = std::make_unique<TContentsRow>();
            row->EntryID = entry->ID();
            row->EntryIndex = i;
            // The disk is asked once per entry here and the answer is kept in the row.
            // PlaySelected and SelectAndPreload therefore ask again just before they use a file.
            row->FileExists = !entry->Filename.isEmpty() && QFileInfo::exists(entry->Filename);
            row->HasChildren = entry->MixEntryCollection.Count() > 0;
            rows.push_back(std::move(row));
        }
    }
    Model->SetRows(std::move(rows));
    EndContentsUpdate();
    // The steps after the rows are set depend on them: scrolling looks for a row, the lock update
    // reads the selection, and the filter has to hide rows afresh because these are new ones.
    ScrollToCurrentEntry();
    UpdateLockActions();
    applyFilterFromControls();
}

TPlaylistItem *TContentsEmbedPanel::selected() const
{
    return m_module.SelectedPlaylist();
}

// No selected playlist counts as locked, so a caller that tests this needs no null test of its own
// before it changes anything.
bool TContentsEmbedPanel::selectedLocked() const
{
    const TPlaylistItem *playlist = selected();
    return !playlist || playlist->LockedState != TLockedState::lsNormal;
}

// Has to run whenever another playlist is selected or the lock of the selected one changes. It
// ends in selectionChanged because copying, moving and deleting files depend on both the lock and
// the selection.
void TContentsEmbedPanel::UpdateLockActions()
{
    const bool normal = !selectedLocked();
    actAddFiles->setEnabled(normal);
    actAddDirectories->setEnabled(normal);
    actDelete->setEnabled(normal);
    ContentsTree->SetEditable(normal);
    selectionChanged();
}

void TContentsEmbedPanel::selectionChanged()
{
    if (!ContentsTree)
        return;
    const bool any = !ContentsTree->SelectedPositions().isEmpty();
    const bool normal = !selectedLocked();
    actCopy->setEnabled(normal && any);
    actMove->setEnabled(normal && any);
    actRemoveFile->setEnabled(normal && any);
    // Playing stays possible with a locked playlist, as it leaves the list of entries alone.
    actPlay->setEnabled(any);
    actDelete->setEnabled(normal);
    // Export goes by the playlist and not by the selection, since FillPlaylistWriter selects all
    // rows when none are selected.
    const bool hasEntries = selected() && selected()->HasExistingFile();
    actExportPlaylist->setEnabled(hasEntries);
}

void TContentsEmbedPanel::gridMenuAboutToShow()
{
    const bool any = !ContentsTree->SelectedPositions().isEmpty();
    actBrowseSourceFolder->setEnabled(any);
    actPlay->setEnabled(any);
    // Stricter than selectionChanged, which enables this action without a selection. The Delete
    // key is not affected, as eventFilter calls RemoveSelectedEntries directly and not through the
    // action.
    actDelete->setEnabled(any && !selectedLocked());
}

// --- keys and mouse ------------------------------------------------------------------

bool TContentsEmbedPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The pointer is null while the destructor runs, and the filter on FieldFilterEdit is still
    // installed then.
    if (!ContentsTree)
        return QWidget::eventFilter(watched, event);
    if (watched == ContentsTree && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Updated by key presses in the list alone, so it tells which key was pressed last, not
        // which one is held. The double click below reads it to choose between adding folders and
        // adding files.
        m_shiftWasLast = key->key() == Qt::Key_Shift;
        // Qt reports the main key as Return and the one on the number pad as Enter. With nothing
        // selected the key goes on to the tree's own handling.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !ContentsTree->SelectedPositions().isEmpty()) {
            // Triggering the action, and not calling PlaySelected, means that a disabled action
            // does nothing.
            actPlay->trigger();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            // The key is used up even when the playlist is locked, so it does not travel on to the
            // tree.
            if (!selectedLocked())
                RemoveSelectedEntries();
            return true;
        }
    }
    if (watched == ContentsTree->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // This branch is for the empty area below the rows. A double click on a row falls through
        // to the view, which sends its doubleClicked signal and so starts playing.
        if (!ContentsTree->indexAt(mouse->position().toPoint()).isValid()) {
            if (m_shiftWasLast)
                actAddDirectories->trigger();
            else
                actAddFiles->trigger();
            return true;
        }
    }
    if (watched == FieldFilterEdit) {
        // The edit's own keys (L, Insert, Delete) are not the list's while it has the focus.
        if (event->type() == QEvent::FocusIn)
            suspendEditKeys(true);
        else if (event->type() == QEvent::FocusOut)
            suspendEditKeys(false);
    }
    return QWidget::eventFilter(watched, event);
}

// The keys given back here repeat those set in buildMenus, so both places have to change together.
// Delete is not among them because its action carries no shortcut.
void TContentsEmbedPanel::suspendEditKeys(bool suspend)
{
    actAddFiles->setShortcut(suspend ? QKeySequence() : QKeySequence(Qt::Key_L));
    actAddDirectories->setShortcut(suspend ? QKeySequence() : QKeySequence(Qt::Key_Insert));
}

void TContentsEmbedPanel::doubleClicked(const QModelIndex &index)
{
    if (index.isValid())
        actPlay->trigger();
}

// --- playing -----------------------------------------------------------------------------

TPlaylistEntryItem *TContentsEmbedPanel::activeEntry(const TContentsRow &row) const
{
    // Looks the row up by ID in the active playlist, not in the selected one, so a row of a
    // playlist that is not active gives null. The entry still belongs to its collection; the
    // pointer is good until that collection changes.
    TPlaylistItem *active = m_module.ActivePlaylist();
    if (!active)
        return nullptr;
    const int index = active->EntryCollection.IndexOfID(row.EntryID);
    return index < 0 ? nullptr : active->EntryCollection.GetEntry(index);
}

void TContentsEmbedPanel::PlaySelected()
{
    TPlaylistItem *playlist = selected();
    if (!playlist) {
        AddFiles();
        return;
    }
    // Must come before activeEntry, which searches the active playlist and would not find the
    // row's entry otherwise.
    m_module.SetActive(playlist);
    const QList<TContentsRow *> rows = ContentsTree->SelectedRows();
    // With several rows selected just the first one is played. A row already marked as missing
    // ends the call, though the playlist has become active by then.
    if (rows.isEmpty() || !rows.first()->FileExists)
        return;
    TContentsRow *row = rows.first();
    TPlaylistEntryItem *entry = activeEntry(*row);
    if (!entry)
        return;
    // The mark in the row dates from when the list was loaded and the file may have gone since, so
    // the disk is asked again and the row is marked if the file is not there.
    if (!QFileInfo::exists(entry->Filename)) {
        Model->SetFileMissing(row);
        return;
    }
    playEntry(*entry, *row);
}

// --- removing ------------------------------------------------------------------------------

void TContentsEmbedPanel::RemoveSelectedEntries()
{
    removeRows(ContentsTree->SelectedPositions());
}

// Takes positions of top-level rows. Entries are deleted from the playlist first and rows from the
// model afterwards, in one call, so the positions stay valid all through the loop.
void TContentsEmbedPanel::removeRows(const QList<int> &positions)
{
    TPlaylistItem *playlist = selected();
    if (!playlist || positions.isEmpty())
        return;
    BeginContentsUpdate();
    for (int position : positions) {
        const TContentsRow *row = Model->TopLevelRow(position);
        // Looked up afresh by ID for every row, as each deletion moves the entries behind it to a
        // lower index and the index stored in the row may no longer fit.
        const int index = playlist->EntryCollection.IndexOfID(row->EntryID);
        if (index < 0)
            continue;
        LogFmt(QStringLiteral("Deleting item: %d  file: %s, id: %s"),
               {index, playlist->EntryCollection.GetEntry(index)->Filename, GuidText(row->EntryID)},
               LogLevel::Info);
        playlist->EntryCollection.DeleteByID(row->EntryID);
    }
    Model->RemoveTopLevelRows(positions);
    // The remaining rows still carry their old entry indexes. ApplyContentsOrder uses those
    // indexes to fetch entries, so they must match the playlist again before the next sort or
    // drag.
    Model->RenumberEntryNodes();
    EndContentsUpdate();
    // The play order lost the removed entries with them (a removed current entry
    // leaves Next on the one that followed it): no rebuild, which would forget that.
    if (playlist == m_module.ActivePlaylist())
        m_module.NotifyClientsUpdateGUI();
    if (IPlaylistManager *manager = m_module.FindPlaylistManager())
        manager->RepaintPlaylists();
    selectionChanged();
}

// --- adding --------------------------------------------------------------------------------

QString TContentsEmbedPanel::chooseFolder(const QString &start)
{
    // A function set from outside takes the place of the dialog. Either way an empty string means
    // that nothing was chosen, and the callers stop on it.
    if (m_chooseFolder)
        return m_chooseFolder(start);
    return QFileDialog::getExistingDirectory(this, QString(), start);
}

void TContentsEmbedPanel::AddFiles()
{
    if (!selected() || selectedLocked())
        return;
    TOrsenSettings &settings = m_module.Settings();
    QStringList files;
    // As in chooseFolder, a function can stand in for the dialog. An empty list means cancelled,
    // and the remembered folder then stays as it was.
    if (m_chooseFiles) {
        files = m_chooseFiles(settings.LastAddFilesPath);
    } else {
        const std::shared_ptr<TTranslationEngine> engine = TTranslationEngine::Create();
        QFileDialog dialog(this, engine->GetTextDef(QStringLiteral("Orsen"), 13, QStringLiteral("Add files")),
                           settings.LastAddFilesPath,
                           engine->GetTextDef(QStringLiteral("Orsen"), 15,
                                              QStringLiteral("Audio files (*.mp3 *.ogg *.wma)")));
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setDefaultSuffix(QStringLiteral("mp3"));
        if (dialog.exec() == QDialog::Accepted)
            files = dialog.selectedFiles();
    }
    if (files.isEmpty())
        return;
    // The folder of the first chosen file is remembered, so the next dialog opens there.
    settings.LastAddFilesPath = QFileInfo(files.first()).absolutePath();
    m_module.AddFilesToSelected(files, false);
    // Hides the bar and empties its two text panels once the files are in.
    EndProgress();
}

void TContentsEmbedPanel::AddDirectories()
{
    if (!selected() || selectedLocked())
        return;
    TOrsenSettings &settings = m_module.Settings();
    const QString folder = chooseFolder(settings.LastAddDirPath);
    if (folder.isEmpty())
        return;
    // Stored only after a folder was really chosen, so cancelling keeps the earlier start folder.
    settings.LastAddDirPath = folder;
    m_module.AddFolderToSelected(folder);
}

void TContentsEmbedPanel::DragOverAt(int) {}

void TContentsEmbedPanel::DropFile(const QString &name)
{
    if (!selected()) {
        Log(QStringLiteral("DropContentView - No selected playlist"), LogLevel::Info);
        return;
    }
    Log(QStringLiteral("DropContentView:Drop: ") + name, LogLevel::Info);
    // Kept because LoadSelectedPlaylist replaces the rows and scrolls to the current entry.
    // Putting the value back at the end leaves the user where the drop was made.
    const int scroll = ContentsTree->verticalScrollBar()->value();
    if (QFileInfo(name).isDir()) {
        m_module.AddFolderToSelected(name);
    } else {
        m_module.AddFileToSelected(name);
        LoadSelectedPlaylist();
    }
    m_module.RebuildSelectedOrder(false);
    ContentsTree->verticalScrollBar()->setValue(scroll);
}

void TContentsEmbedPanel::DropFileAt(const QString &name, int index)
{
    if (!selected()) {
        Log(QStringLiteral("DropContentView - No selected playlist"), LogLevel::Info);
        return;
    }
    Log(QStringLiteral("DropContentView:Drop: ") + name, LogLevel::Info);
    const int scroll = ContentsTree->verticalScrollBar()->value();
    if (QFileInfo(name).isDir())
        m_module.InsertFolderToSelected(name, index);
    else
        m_module.InsertFileToSelected(name, index);
    // An insertion in the middle moves every later entry up by at least one place, so the rows are
    // rebuilt to get matching indexes before the play order is rebuilt.
    LoadSelectedPlaylist();
    m_module.RebuildSelectedOrder(false);
    ContentsTree->verticalScrollBar()->setValue(scroll);
}

// --- order ----------------------------------------------------------------------------------

void TContentsEmbedPanel::SortByColumn(int column)
{
    // Sorting rewrites the order of the playlist itself and not merely the view, which is why a
    // locked playlist refuses it.
    if (selectedLocked() || column < 0 || column >= Model->columnCount())
        return;
    // A click on another column starts ascending, and a further click on the same one flips the
    // direction. Clicking column 2, 2 and then 3 sorts ascending, descending, ascending.
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = column;
    Model->SetSortColumn(column);
    TBusyCursor wait;
    // First the rows are put in sorted order, then ApplyContentsOrder reads that order back from
    // the model and gives it to the playlist. Dragging rows ends in the same second step.
    Model->Reorder(Model->SortedOrder(Model->ColumnTag(column), m_sortAscending));
    ApplyContentsOrder();
}

// Rebuilds the playlist in the order of the rows. Each row still knows the old index of its entry:
// rows with the old indexes 2, 0, 1 yield copies of entries 2, 0 and 1, and then get the indexes
// 0, 1, 2. All top-level rows take part, including those hidden by the filter.
void TContentsEmbedPanel::ApplyContentsOrder()
{
    TPlaylistItem *playlist = selected();
    if (!playlist)
        return;
    BeginContentsUpdate();
    // Full copies are needed because the playlist is cleared before it is refilled, and its own
    // entries do not outlive that.
    std::vector<std::unique_ptr<TPlaylistEntryItem>> copies;
    copies.reserve(size_t(Model->TopLevelCount()));
    for (int position = 0; position < Model->TopLevelCount(); ++position) {
        TContentsRow *row = Model->TopLevelRow(position);
        const int index = row->EntryIndex;
        try {
            if (index < 0 || index >= playlist->EntryCount())
                continue;
            auto copy = std::make_unique<TPlaylistEntryItem>();
            copy->Assign(*playlist->EntryCollection.GetEntry(index));
            Log(QStringLiteral("Added: ") + copy->Filename, LogLevel::Info);
            copies.push_back(std::move(copy));
            // The old index has been used by now, so the row can take its new place. Child rows
            // stand for the same entry and have to carry the same index.
            row->EntryIndex = position;
            for (auto &child : row->Children)
                child->EntryIndex = position;
        } catch (const std::exception &e) {
            MessageService::Show(TMessageKind::Error,
                                 QStringLiteral("Exception:\rMsg:%1\rLindex: %2\rCount%3")
                                     .arg(QString::fromLocal8Bit(e.what()), QString::number(index),
                                          QString::number(playlist->EntryCount())),
                                 TOrsenDataModule::Caption());
        }
    }
    const TPlaylistEntryItem *current = playlist->CurrentEntry();
    // The ID has to be taken before the playlist is cleared. After that the pointer is merely
    // tested for null to know whether there was a current entry, and must not be followed.
    const QUuid currentId = current ? current->ID() : QUuid();
    Log(QStringLiteral("1: ") + GuidText(currentId), LogLevel::Info);
    playlist->Clear();
    playlist->EntryCollection.Reserve(int(copies.size()));
    for (const auto &copy : copies) {
        TPlaylistEntryItem *entry = playlist->EntryCollection.Add();
        // The copy has to bring its ID along, as both the rows and the restored current entry are
        // matched by ID.
        entry->Assign(*copy);
    }
    EndContentsUpdate();
    if (current) {
        const bool suppressed = playlist->SuppressPlayCount;
        // Making the same entry current again is not a new play, so counting is held off for this
        // one call. The former value is put back, not plain false, so a suppression set by a
        // caller stays in force.
        playlist->SuppressPlayCount = true;
        playlist->SetCurrentEntryByID(currentId);
        playlist->SuppressPlayCount = suppressed;
    }
    // The order named the entries by their old places.
    m_module.RebuildSelectedOrder(false);
    Model->Repaint();
}

// --- quick filter ----------------------------------------------------------------------------

void TContentsEmbedPanel::fieldChanged()
{
    // Covers both "<No filter>" at index 0 and the -1 of an empty box.
    const bool none = FieldComboBox->currentIndex() <= 0;
    FieldFilterEdit->setEnabled(!none);
    QPalette palette = FieldFilterEdit->palette();
    // The edit takes the button colour while no field is chosen, so it looks as inactive as it is.
    // The local variable hides the method of the same name, hence the explicit this->palette().
    palette.setColor(QPalette::Base,
                     none ? this->palette().color(QPalette::Button) : this->palette().color(QPalette::Base));
    FieldFilterEdit->setPalette(palette);
    applyFilterFromControls();
}

void TContentsEmbedPanel::applyFilterFromControls()
{
    ApplyQuickFilter(FieldComboBox->currentText(), FieldFilterEdit->text());
}

void TContentsEmbedPanel::ApplyQuickFilter(const QString &field, const QString &expression)
{
    // The name is matched against the translated texts in the box, and its index decides what is
    // compared. An unknown name gives -1, while 0 means no filter.
    const int fieldIndex = FieldComboBox->findText(field, Qt::MatchExactly);
    const bool exact = ExactWithCLVFlatCheckBox->isChecked();
    const QString wanted = expression.toUpper();
    for (int position = 0; position < Model->TopLevelCount(); ++position) {
        // Rows are visible unless a filter says otherwise, so choosing "<No filter>" or emptying
        // the expression brings all of them back.
        bool visible = true;
        if (fieldIndex > 0 && !expression.isEmpty()) {
            const TContentsRow &row = *Model->TopLevelRow(position);
            const TPlaylistEntryItem *entry = Model->Entry(row);
            QString value;
            if (entry) {
                // The case numbers follow the order in which Translate fills the box; the last
                // field, the genre, is handled by the default branch.
                switch (fieldIndex) {
                case 1:
                    value = contentsFolderOf(entry->Filename);
                    break;
                case 2:
                    value = contentsNameOf(entry->Filename);
                    break;
                case 3:
                    value = entry->Artist;
                    break;
                case 4:
                    value = entry->Title;
                    break;
                case 5:
                    value = entry->Album;
                    break;
                case 6:
                    // The length is filtered as text, so the expression has to be typed the way
                    // FormatDuration writes it.
                    value = FormatDuration(entry->Length, false);
                    break;
                default:
                    value = entry->Genre;
                    break;
                }
            }
            value = value.toUpper();
            // Both sides are in upper case, so case does not matter. With the box ticked the value
            // has to begin with the expression: "night" then finds "Nightfall" but not "Midnight",
            // and without the tick it finds both. A row without an entry has an empty value and is
            // hidden.
            visible = exact ? value.startsWith(wanted) : value.contains(wanted);
        } else if (fieldIndex < 0) {
            continue; // a field the filter does not know leaves the row as it is
        }
        // Hidden equal to visible means that the row is in the wrong state, for instance hidden
        // (true) though it should show (true). Rows that are already right are not touched, which
        // spares the view needless layout work.
        if (ContentsTree->isRowHidden(position, QModelIndex()) == visible)
            ContentsTree->setRowHidden(position, QModelIndex(), !visible);
    }
    ContentsTree->viewport()->update();
}

// --- rating -------------------------------------------------------------------------------------

QList<TPlaylistEntryItem *> TContentsEmbedPanel::selectedEntries() const
{
    // Several selected rows can stand for one entry, as an entry's child rows do, so each entry is
    // taken once, in the order of its first row. The entries remain the property of their
    // collection.
    QList<TPlaylistEntryItem *> entries;
    QSet<const TPlaylistEntryItem *> seen;
    for (const TContentsRow *row : ContentsTree->SelectedRows()) {
        TPlaylistEntryItem *entry = Model->Entry(*row);
        if (entry && !seen.contains(entry)) {
            seen.insert(entry);
            entries << entry;
        }
    }
    return entries;
}

QStringList TContentsEmbedPanel::rateFiles(const QStringList &fileNames, int rating)
{
    // Read before the loop, because StopAndStore ends playback and the earlier state decides how
    // the player goes on afterwards.
    const quint8 state = m_module.GetPlayerState();
    QStringList refused;
    QStringList reasons;
    {
        // The inner block ends before the message box is shown, so the busy cursor is gone by the
        // time the user has to answer.
        TBusyCursor wait;
        for (const QString &name : fileNames) {
            QString error;
            // A kind that keeps no rating (WMA) is refused before the player lets go of it.
            const bool keeps = KeepsRating(name, &error);
            // Empty names and kinds that keep no rating never count as loaded, so playback is not
            // interrupted for a write that will not happen.
            const bool loaded = keeps && !name.isEmpty() && m_module.IsPlayingFile(name);
            if (loaded)
                m_module.StopAndStore();
            // The player has to have let go of the file by now. When the kind keeps no rating,
            // writeRating is skipped and the error text is the one from KeepsRating.
            const bool written = keeps && writeRating(name, rating, error);
            if (!written) {
                refused << name;
                reasons << name + QStringLiteral(": ") + error;
            }
            if (!loaded)
                continue;
            if (written)
                m_module.SetRating(quint8(rating));
            // Brings the player back to where it was, even when the write failed: playing goes on,
            // paused is loaded again but stays paused, and otherwise the position is reset,
            // through the main window if there is one.
            if (state == TPlayerBaseClass::psPlaying) {
                m_module.ResumeStopped();
            } else if (state == TPlayerBaseClass::psPaused) {
                m_module.ResumeStoppedPaused();
            } else if (IOrsenMainFormInterface *window = m_module.MainForm()) {
                window->ResetPosition();
            } else {
                m_module.ResetPosition();
            }
            if (written)
                if (IOrsenMainFormInterface *window = m_module.MainForm())
                    window->ShowTrackInfo();
        }
    }
    // One message lists all refused files, so rating many files does not bring up a box for each.
    if (!reasons.isEmpty())
        MessageService::Show(TMessageKind::Error,
                             QStringLiteral("The rating was not written to:\n") +
                                 reasons.join(QLatin1Char('\n')),
                             TOrsenDataModule::Caption());
    return refused;
}

// Files are written first and the entries follow, so the list does not show a rating that the file
// refused.
void TContentsEmbedPanel::RateSelected(int rating)
{
    const QList<TPlaylistEntryItem *> entries = selectedEntries();
    if (entries.isEmpty())
        return;
    QStringList names;
    for (const TPlaylistEntryItem *entry : entries)
        names << entry->Filename;
    const QStringList refused = rateFiles(names, rating);
    // Only an entry whose file took the rating shows it.
    for (TPlaylistEntryItem *entry : entries)
        if (!refused.contains(entry->Filename))
            entry->Rating = quint8(rating);
    RepaintContents();
}

void TContentsEmbedPanel::RateFiles(const QString &fileNames, int rating, bool updateCurrentEntry)
{
    // Takes one name per line with any kind of line break: "a.mp3\r\nb.mp3\r\n" gives two names,
    // and blank lines are dropped.
    const QStringList names =
        fileNames.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    const QStringList refused = rateFiles(names, rating);
    RepaintContents();
    // The current entry of the active playlist takes the rating unless its file was refused.
    // Whether that file is among the names is not compared here, so the flag is the caller's word
    // for it.
    if (!updateCurrentEntry)
        return;
    if (TPlaylistItem *active = m_module.ActivePlaylist())
        if (TPlaylistEntryItem *current = active->CurrentEntry())
            if (!refused.contains(current->Filename))
                current->Rating = quint8(rating);
}

// --- refreshing ----------------------------------------------------------------------------------

void TContentsEmbedPanel::RefreshTags()
{
    Model->SetColumnUpdate(true);
    BeginContentsUpdate();
    // With nothing selected every top-level row is refreshed, including the hidden ones.
    QList<int> positions = ContentsTree->SelectedPositions();
    if (positions.isEmpty())
        for (int i = 0; i < Model->TopLevelCount(); ++i)
            positions << i;
    StartProgress(int(positions.size()));
    // One reader serves the whole run and is handed to the module for each entry in turn.
    TMP3Object reader;
    int done = 0;
    for (int position : positions) {
        TPlaylistEntryItem *entry = Model->Entry(*Model->TopLevelRow(position));
        // Counted before the null test, so rows without an entry still move the count on and the
        // last file can reach the total.
        ++done;
        if (!entry)
            continue;
        m_module.RefreshEntry(reader, entry);
        ShowProgress(done, int(positions.size()), entry->Filename);
    }
    EndProgress();
    EndContentsUpdate();
    Model->SetColumnUpdate(false);
}

// --- files --------------------------------------------------------------------------------------

void TContentsEmbedPanel::CopyFiles()
{
    // The lock holds however the command is reached, not only through its enabled state.
    if (selectedLocked())
        return;
    const QList<TPlaylistEntryItem *> entries = selectedEntries();
    if (entries.isEmpty())
        return;
    const QString folder = chooseFolder(QString());
    if (folder.isEmpty())
        return;
    // A file that stands in the playlist twice is copied once. The braces build a list of const
    // pointers from the non-const ones.
    const QStringList files = contentsDistinctFiles({entries.cbegin(), entries.cend()});
    // A file that meets one of the same name in the target folder is given another name, and the
    // existing one is kept. Failures are gathered per file and reported together below.
    const FileOps::TResults results = FileOps::Copy(files, folder, FileOps::TCollision::Rename);
    const QString failures = FileOps::FailureText(results);
    if (!failures.isEmpty())
        MessageService::Show(
            TMessageKind::Error,
            TTranslationEngine::Create()->GetTextDef(QStringLiteral("File Commands"), 4,
                                                     QStringLiteral("These files could not be copied:")) +
                QLatin1Char('\n') + failures,
            TOrsenDataModule::Caption());
}

void TContentsEmbedPanel::MoveFiles()
{
    // The lock holds however the command is reached, not only through its enabled state.
    if (selectedLocked())
        return;
    // The pointers serve to collect the file names before the move starts; afterwards they are not
    // used again.
    const QList<TPlaylistEntryItem *> entries = selectedEntries();
    if (entries.isEmpty())
        return;
    const QString folder = chooseFolder(QString());
    if (folder.isEmpty())
        return;
    const QStringList files = contentsDistinctFiles({entries.cbegin(), entries.cend()});
    // The player follows each moved file to the name it got, as it follows the main program's
    // moves (the program's moved hook): every entry of it, the playing file and the engine's.
    const FileOps::TResults results = FileOps::Move(files, folder, FileOps::TCollision::Rename);
    const QString failures = FileOps::FailureText(results);
    if (!failures.isEmpty())
        MessageService::Show(
            TMessageKind::Error,
            TTranslationEngine::Create()->GetTextDef(
                QStringLiteral("Misc Strings"), 11, QStringLiteral("Some of the files could not be moved:")) +
                QLatin1Char('\n') + failures,
            TOrsenDataModule::Caption());
    // Moved entries have new file names by now, so the list is drawn again to show them.
    RepaintContents();
}

// Runs in a fixed order: find which files still exist, ask, move them to the trash, and only then
// take entries out of the playlist. Answering no leaves both the files and the playlist as they
// were.
void TContentsEmbedPanel::DeleteFiles()
{
    const QList<int> positions = ContentsTree->SelectedPositions();
    if (positions.isEmpty() || selectedLocked())
        return;
    QList<const TPlaylistEntryItem *> entries;
    for (int position : positions)
        if (const TPlaylistEntryItem *entry = Model->Entry(*Model->TopLevelRow(position)))
            if (QFileInfo::exists(entry->Filename))
                entries << entry;
    const QStringList existing = contentsDistinctFiles(entries);
    const QSet<QString> existingSet(existing.cbegin(), existing.cend());
    // Entries whose files are all gone need no question: there is nothing to move.
    if (!existing.isEmpty() &&
        !MessageService::AskYesNo(FileOps::TrashQuestion(existing), TOrsenDataModule::Caption()))
        return;
    const FileOps::TResults results = FileOps::Trash(existing);
    // Collected by source name because one trashed file can belong to several selected entries,
    // and all of those have to go.
    QSet<QString> trashed;
    for (const FileOps::TItemResult &result : results)
        if (result.Succeeded())
            trashed.insert(result.Source);
    // An entry goes with its file, or when its file was already gone.
    QList<int> remove;
    for (int position : positions) {
        const TPlaylistEntryItem *entry = Model->Entry(*Model->TopLevelRow(position));
        // Say three entries are selected: the first file was trashed, the second could not be, and
        // the third had already gone. The first and third entries leave the playlist, while the
        // second stays because its file is still there.
        if (entry && (trashed.contains(entry->Filename) || !existingSet.contains(entry->Filename)))
            remove << position;
    }
    // Comes after the loop because removing rows shifts the positions that the loop goes by.
    removeRows(remove);
    const QString failures = FileOps::FailureText(results);
    if (!failures.isEmpty())
        MessageService::Show(TMessageKind::Error,
                             TTranslationEngine::Create()->GetTextDef(
                                 QStringLiteral("File Commands"), 3,
                                 QStringLiteral("These files could not be moved to the trash:")) +
                                 QLatin1Char('\n') + failures,
                             TOrsenDataModule::Caption());
}

void TContentsEmbedPanel::BrowseSourceFolder()
{
    const QList<TPlaylistEntryItem *> entries = selectedEntries();
    if (entries.isEmpty())
        return;
    // With several entries selected, the folder of the first one is opened.
    const QString folder = QFileInfo(entries.first()->Filename).absolutePath();
    // A function set from outside takes the place of the desktop service, and its result is judged
    // in the same way.
    const bool opened =
        m_openFolder ? m_openFolder(folder) : QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    if (!opened)
        MessageService::Show(TMessageKind::Error,
                             QStringLiteral("The folder %1 could not be opened.").arg(folder),
                             TOrsenDataModule::Caption());
}

// --- export ---------------------------------------------------------------------------------------

void TContentsEmbedPanel::FillPlaylistWriter(TPlaylistIOClass &writer, const QString &format)
{
    // Exporting without a selection means the whole list. The rows really become selected, and
    // they stay so after the export.
    if (ContentsTree->SelectedPositions().isEmpty())
        ContentsTree->selectAll();
    // The format is a list of pieces separated by semicolons, each with the name of a field in it;
    // an empty format gives the three pieces listed here.
    const QStringList lines =
        format.isEmpty()
            ? QStringList{QStringLiteral("Track -"), QStringLiteral("Artist - "), QStringLiteral("Title")}
            : format.split(QLatin1Char(';'));
    writer.ClearEntries();
    for (int position : ContentsTree->SelectedPositions()) {
        const TPlaylistEntryItem *entry = Model->Entry(*Model->TopLevelRow(position));
        if (!entry)
            continue;
        // Pairs the name looked for in a piece with the entry's value. A bitrate of 0 becomes an
        // empty text, so it counts as unknown and is not written as a zero.
        const std::pair<const char *, QString> words[] = {
            {"Album", entry->Album},
            {"Artist", entry->Artist},
            {"Title", entry->Title},
            {"Subtitle", entry->Subtitle},
            {"Remix", entry->Remix},
            {"Bitrate", entry->Bitrate ? QString::number(entry->Bitrate) : QString()}};
        QString display;
        for (const QString &line : lines) {
            // A piece is added once a name is found in it and that value is not empty. With the
            // default pieces, artist "Band" and title "Song", "Track -" adds nothing, "Artist - "
            // adds "Band - " and "Title" adds "Song", giving "Band - Song". Without an artist just
            // "Song" remains, with no stray dash.
            for (const auto &word : words) {
                const QString name = QString::fromLatin1(word.first);
                // The search minds upper and lower case, so "Title" is not found inside
                // "Subtitle".
                const int at = int(line.indexOf(name));
                if (at < 0 || word.second.isEmpty())
                    continue;
                QString filled = line;
                filled.replace(at, name.size(), word.second);
                display += filled;
            }
        }
        writer.AddEntry(entry->Filename, display, qint32(entry->Length));
    }
}

void TContentsEmbedPanel::ExportPlaylist()
{
    const TExportDialogCreator &creator = exportCreator();
    if (!creator) {
        MessageService::Show(TMessageKind::Information,
                             contentsNotAvailable(QStringLiteral("Export to playlist...")),
                             TOrsenDataModule::Caption());
        return;
    }
    const std::unique_ptr<IPlaylistExportDialog> dialog = creator(this);
    // A creator may return no dialog at all, which gets the same answer as having no creator.
    if (!dialog) {
        MessageService::Show(TMessageKind::Information,
                             contentsNotAvailable(QStringLiteral("Export to playlist...")),
                             TOrsenDataModule::Caption());
        return;
    }
    TOrsenSettings &settings = m_module.Settings();
    // Refers to the dialog's own object: the values put in here are what it starts with, and after
    // Execute the same object holds the user's answers. The reference is good as long as the
    // dialog lives.
    TPlaylistExportChoice &choice = dialog->Choice();
    choice.Relative = settings.ExportRelative;
    choice.Extended = settings.ExportExtraInfo;
    choice.Folder = settings.LastExportPath;
    choice.TypeIndex = settings.ExportType;
    if (const QList<TPlaylistEntryItem *> entries = selectedEntries(); !entries.isEmpty())
        choice.DefaultName = entries.first()->Filename;
    if (dialog->Execute() != QDialog::Accepted)
        return;
    // Stored before the file is written, so the next export starts from these choices even if this
    // one fails. Cancelling has already returned and leaves the settings alone.
    settings.ExportRelative = choice.Relative;
    settings.ExportExtraInfo = choice.Extended;
    settings.LastExportPath = choice.Folder;
    // The bounds keep the type a valid index into the three extensions below: -1 becomes 0 and 5
    // becomes 2.
    settings.ExportType = quint8(qBound(0, choice.TypeIndex, 2));
    static const char *const extensions[] = {"m3u", "pls", "bpl"};
    // Folder "/music", name "mix" and type 1 give "/music/mix.pls".
    const QString target = QDir(choice.Folder).filePath(choice.FileName) + QLatin1Char('.') +
                           QLatin1String(extensions[settings.ExportType]);
    const std::unique_ptr<IPlaylistWriter> writer = dialog->CreateWriter();
    if (!writer) {
        MessageService::Show(TMessageKind::Error, QStringLiteral("No writer for the playlist type."),
                             TOrsenDataModule::Caption());
        return;
    }
    FillPlaylistWriter(*writer, QString());
    // The two options are handed on for m3u and pls; for bpl the writer keeps its own values.
    if (settings.ExportType != 2) {
        writer->ExtendedInfo = settings.ExportExtraInfo;
        writer->RelativePaths = settings.ExportRelative;
    }
    try {
        writer->SaveToFile(target);
    } catch (const std::exception &e) {
        MessageService::Show(TMessageKind::Error, QString::fromLocal8Bit(e.what()),
                             TOrsenDataModule::Caption());
    }
}

// --- columns ----------------------------------------------------------------------------------------

void TContentsEmbedPanel::ConfigureColumns()
{
    // The dialog works on the column file and not on the tree. The tree's present columns are
    // therefore saved first, or the dialog would start from an older state; if that save fails the
    // dialog is not opened.
    const QString file = ContentsTree->ColumnFile().isEmpty() ? ColumnFileName() : ContentsTree->ColumnFile();
    try {
        ContentsTree->SaveColumns(file, 3, QStringLiteral("Orsen Column File"));
    } catch (const EColumnTemplateError &e) {
        MessageService::Show(TMessageKind::Error, e.message(), TOrsenDataModule::Caption());
        return;
    }
    std::unique_ptr<TSelectColumnsDialogBaseForm> dialog;
    try {
        // Reading the file happens while the dialog is built, so the construction itself can
        // throw.
        dialog = std::make_unique<TSelectColumnsDialogBaseForm>(this, file, OrsenColumnsSetup());
    } catch (const EColumnTemplateError &e) {
        MessageService::Show(TMessageKind::Error, e.message(), TOrsenDataModule::Caption());
        return;
    }
    if (dialog->exec() != QDialog::Accepted)
        return;
    // Set only for the time of the reload. The exceptions caught in between do not leave the
    // method, so the flag is lowered after an error as well.
    Model->SetColumnUpdate(true);
    try {
        // The dialog writes its choices to the file, and the tree then reads that same file.
        // Swapping the two would load the old columns again.
        dialog->SaveTemplate();
        ContentsTree->LoadColumnFile(file);
    } catch (const EColumnTemplateError &e) {
        MessageService::Show(TMessageKind::Error, e.message(), TOrsenDataModule::Caption());
    }
    Model->SetColumnUpdate(false);
}

// --- the player's track operations -------------------------------------------------------------------

bool TContentsEmbedPanel::playEntry(TPlaylistEntryItem &entry, const TContentsRow &row)
{
    // Makes the entry current, redraws both lists and then starts the file. The entry must belong
    // to the active playlist, as activeEntry ensures for PlaySelected.
    TPlaylistItem *active = m_module.ActivePlaylist();
    if (!active)
        return false;
    active->SetCurrentEntry(&entry);
    RepaintContents();
    if (IPlaylistManager *manager = m_module.FindPlaylistManager())
        manager->RepaintPlaylists();
    IOrsenMainFormInterface *window = m_module.MainForm();
    if (row.SubtrackRow) {
        // A subtrack is a place within one file. If that file is already playing it is not started
        // again, and the window simply jumps to the place.
        if (!m_module.IsPlayingFile(entry.Filename)) {
            m_module.Play(entry.Filename, entry.Length);
            // The window's subtracks have to be those of the new file before GotoSubtrack can go
            // by their index.
            if (window)
                window->RefreshSubtracks();
        }
        if (window)
            window->GotoSubtrack(row.SubtrackIndex);
        return true;
    }
    m_module.Play(entry.Filename, entry.Length);
    return true;
}

bool TContentsEmbedPanel::writeRating(const QString &fileName, int rating, QString &error)
{
    // Reader and writer are made anew for every file. The error text is set only on failure, so
    // the caller reads it after a false result.
    TMP3Object reader;
    TCacheHandlerEx writer;
    if (writer.WriteRating(reader, fileName, rating))
        return true;
    error = writer.LastError;
    return false;
}

// Makes the first row ready to play without starting it. The row comes from the list but its entry
// is looked up in the active playlist, so the result is false when the list shows some other
// playlist.
bool TContentsEmbedPanel::SelectAndPreload()
{
    Log(QStringLiteral("PLM:SelectAndPreload"), LogLevel::Begin);
    TPlaylistItem *active = m_module.ActivePlaylist();
    Log(active ? QStringLiteral("PLS not NULL") : QStringLiteral("PLS IS NULL"), LogLevel::Info);
    bool result = false;
    if (active && Model->TopLevelCount() > 0) {
        ContentsTree->SelectPositions({0});
        TContentsRow *row = Model->TopLevelRow(0);
        TPlaylistEntryItem *entry = row->FileExists ? activeEntry(*row) : nullptr;
        // FileExists dates from the last load, so the disk is asked again. If the file has
        // vanished since, the branch below marks the row, nothing becomes current and the result
        // stays false.
        if (entry && QFileInfo::exists(entry->Filename)) {
            active->SetCurrentEntry(entry);
            RepaintContents();
            if (IPlaylistManager *manager = m_module.FindPlaylistManager())
                manager->RepaintPlaylists();
            m_module.Preload(entry->Filename, entry->Length);
            result = true;
        } else if (row->FileExists && entry) {
            Model->SetFileMissing(row);
        }
    }
    // The one way out of the method passes here, so the Begin written to the log always gets its
    // End.
    Log(QStringLiteral("PLM:SelectAndPreload"), LogLevel::End);
    return result;
}
