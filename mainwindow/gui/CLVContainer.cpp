/*
 * Turns a plain QTreeView into a list of audio files, giving it a model, a delegate, columns from
 * a template file, header sorting, row colours and mouse handling for ratings. The constructor
 * sets up the names and default colours first, then InitTree attaches the model and signals, and
 * CreateColumnsFromFile builds the columns on top of them. Stored colours pass through
 * applyColours into tables indexed by row kind, from which CellLook picks the look of a cell.
 * Header clicks and ReapplySort both end in sortBy, whose m_sortColumn also decides which cells
 * CellLook shades. Mouse events arrive through an event filter on the tree's viewport.
 */
#include "CLVContainer.h"

#include "ListImages.h"
#include "ListItemDelegate.h"

#include "controls/ImageList.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTreeView>

#include <exception>

namespace {

// Compared with the tree's objectName to tell the list's kind. The name must be set before the
// container is built, because InitTree already reads it.
const QString kExplorerTree = QStringLiteral("MP3ExplorerListView");
const QString kDatabaseTree = QStringLiteral("DBEListView");

// The desktop's stand-ins for the system colours a stored colour may name.
struct SystemColour {
    quint8 Number;
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};
// Naming the group keeps a colour independent of the palette's current group. A number without a
// row here, such as 9, ends as the Window colour in storedColour.
const SystemColour kSystemColours[] = {
    {4, QPalette::Active, QPalette::Window},
    {5, QPalette::Active, QPalette::Base},
    {6, QPalette::Active, QPalette::Shadow},
    {7, QPalette::Active, QPalette::WindowText},
    {8, QPalette::Active, QPalette::Text},
    {13, QPalette::Active, QPalette::Highlight},
    {14, QPalette::Active, QPalette::HighlightedText},
    {15, QPalette::Active, QPalette::Button},
    {16, QPalette::Active, QPalette::Dark},
    {17, QPalette::Disabled, QPalette::Text},
    {18, QPalette::Active, QPalette::ButtonText},
    {20, QPalette::Active, QPalette::Light},
    {21, QPalette::Active, QPalette::Shadow},
    {22, QPalette::Active, QPalette::Midlight},
    {23, QPalette::Active, QPalette::ToolTipText},
    {24, QPalette::Active, QPalette::ToolTipBase},
};

// A stored colour: 0x00BBGGRR, or a system colour (high byte 0x80 or 0xFF, the
// low byte its number) taken from the desktop's palette.
QColor storedColour(qint32 value, const QPalette &palette)
{
    // The unsigned copy makes the shift fill with zeros. 0x000080FF has high byte 0 and gives red
    // 255, green 128, blue 0; 0x80000005 has high byte 0x80 and gives the palette's Base colour.
    const quint32 bits = quint32(value);
    const quint32 high = bits >> 24;
    if (high == 0x80 || high == 0xFF) {
        for (const SystemColour &system : kSystemColours) {
            if (system.Number == (bits & 0xFF))
                return palette.color(system.Group, system.Role);
        }
        return palette.color(QPalette::Window);
    }
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

QColor halfBright(const QColor &c)
{
    // Halves each channel, rounding down: (200, 100, 51) becomes (100, 50, 25).
    return QColor(c.red() >> 1, c.green() >> 1, c.blue() >> 1);
}

QColor sortShade(const QColor &c)
{
    // Darkens each channel by 5 percent and cuts the fraction, so 255 becomes 242 and black stays
    // black.
    return QColor(int(c.red() * 0.95), int(c.green() * 0.95), int(c.blue() * 0.95));
}

} // namespace

TCLVContainer::TCLVContainer(QWidget *ownerView, QTreeView *tree, const QString &columnsFile, bool option1,
                             bool italicizeMissing, bool option2)
    : QObject(ownerView), m_ownerView(ownerView), m_tree(tree)
{
    Log(QStringLiteral("CreateWithParamsFile"), LogLevel::Begin);
    m_dateMask = ListDateMask();
    Log(QStringLiteral("C:Date"), LogLevel::Info);
    // Must exist before InitTree, which hands the model a pointer to these lines; the object has
    // to stay in place as long as the model may use them.
    m_qualityNames = std::make_unique<TQualityTypeFields>();
    Log(QStringLiteral("QualityList"), LogLevel::Info);
    m_layoutChanged = false;
    m_option1 = option1;
    m_italicizeMissing = italicizeMissing;
    m_option2 = option2;
    // Gives the colour tables valid entries even when readColours later finds no settings to read.
    applyColours(DefaultListRowColours());

    Log(QStringLiteral("B.InitTree"), LogLevel::Info);
    InitTree();
    Log(QStringLiteral("A.InitTree"), LogLevel::Info);

    Log(QStringLiteral("B.CreateColumnsFromFile: ") + columnsFile, LogLevel::Info);
    try {
        CreateColumnsFromFile(columnsFile);
    } catch (const std::exception &e) {
        Log(QStringLiteral("CreateColumnsFromFile: ") + QString::fromLocal8Bit(e.what()), LogLevel::Error);
        // Once more from the built-in template of the list's kind; a second failure is the caller's.
        CreateColumnsFromFile(fallbackColumnsFile());
    }
    Log(QStringLiteral("A.CreateColumnsFromFile: ") + m_columnsFile, LogLevel::Info);

    m_releaseTypeNames = TReleaseTypeFields().Lines();
    Log(QStringLiteral("CreateWithParamsFile"), LogLevel::End);
}

TCLVContainer::~TCLVContainer()
{
    // The tree outlives the container: it must not keep drawing through it.
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    // The model and the delegate are children of this container and die with it, after this body.
    // Each is taken off the tree only if it is still the one set here, so a replacement set by
    // someone else stays.
    if (m_tree) {
        if (m_tree->itemDelegate() == m_delegate)
            m_tree->setItemDelegate(nullptr);
        if (m_tree->model() == m_model)
            m_tree->setModel(nullptr);
    }
}

// Empties the stored column file setting of this list's kind and returns what the setting then
// yields, so the earlier choice is dropped. Without global settings, or for a tree of another
// name, it returns the current file and the constructor's second attempt reads the same one again.
QString TCLVContainer::fallbackColumnsFile()
{
    if (!ZvGlobal())
        return m_columnsFile;
    TRegZelvar &settings = ZvGlobal()->Settings();
    const QString name = m_tree->objectName();
    if (name == kExplorerTree) {
        settings.SetMP3EColumnFile(QString());
        return settings.GetMP3EColumnFile();
    }
    if (name == kDatabaseTree) {
        settings.SetDBEColumnFile(QString());
        return settings.GetDBEColumnFile();
    }
    return m_columnsFile;
}

bool TCLVContainer::IsDatabaseList() const
{
    return m_tree->objectName() == kDatabaseTree;
}

void TCLVContainer::InitTree()
{
    m_model = new TListItemModel(this);
    TCellTextContext context;
    context.DatabaseList = IsDatabaseList();
    context.QualityNames = &m_qualityNames->Lines();
    m_model->SetCellTextContext(context);
    m_tree->setModel(m_model);
    m_delegate = new TListItemDelegate(this);
    m_tree->setItemDelegate(m_delegate);
    m_ownImages = CreateListImages(this);
    m_images = m_ownImages;

    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setUniformRowHeights(true);
    m_tree->setIndentation(0);
    // Sorting goes through HeaderClick and sortBy. With Qt's own sorting on, the setSortIndicator
    // calls below would make the view sort the model as well.
    m_tree->setSortingEnabled(false);
    m_tree->setExpandsOnDoubleClick(true);
    // Without tracking, move events come only while a button is held, and handleMouseMove could
    // not change the cursor on mere hovering.
    m_tree->setMouseTracking(true);
    m_tree->setAutoScroll(true);

    QHeaderView *header = m_tree->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setFixedHeight(qMax(18, header->sizeHint().height()));
    connect(header, &QHeaderView::sectionClicked, this, &TCLVContainer::HeaderClick);
    // A double click on a column's edge fits the column to its content.
    connect(header, &QHeaderView::sectionHandleDoubleClicked, m_tree, &QTreeView::resizeColumnToContents);
    // Building columns also resizes and moves sections. m_buildingColumns keeps those signals from
    // counting as a change of layout made by the user.
    auto userChangedLayout = [this] {
        if (!m_buildingColumns)
            m_layoutChanged = true;
    };
    connect(header, &QHeaderView::sectionResized, this, userChangedLayout);
    connect(header, &QHeaderView::sectionMoved, this, userChangedLayout);
    m_viewport = m_tree->viewport();
    m_viewport->installEventFilter(this);
    connectChangeHandler();
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TCLVContainer::contentChanged);
}

// Null goes back to the container's own images, so m_images is not left null.
void TCLVContainer::SetImages(TImageList *images)
{
    m_images = images ? images : m_ownImages;
    m_tree->viewport()->update();
}

void TCLVContainer::readColours()
{
    if (!ZvGlobal())
        return;
    // Starts from the defaults, so an entry that reading leaves alone keeps its default. When
    // reading reports false, the colours applied before stay in force.
    TListRowColours stored = DefaultListRowColours();
    if (ReadListRowColours(ZvGlobal()->Settings().registry(), stored))
        applyColours(stored);
}

void TCLVContainer::applyColours(const TListRowColours &stored)
{
    // System colours are resolved against the palette as it is now; a later palette change reaches
    // these tables only when applyColours runs again. All three tables share the index of the
    // stored colour.
    const QPalette palette = m_tree->palette();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const QColor colour = storedColour(stored[i], palette);
        m_rowColours[i] = colour;
        m_missingColours[i] = halfBright(colour);
        m_sortColours[i] = sortShade(colour);
    }
    m_sortedHeaderColour = sortShade(palette.color(QPalette::Base));
}

// Builds the columns anew from the file, or from the current one when file is empty. The new name
// is kept in m_columnsFile before building starts, so it stays there even if building throws.
void TCLVContainer::CreateColumnsFromFile(const QString &file, QMenu *columnMenu,
                                          const TColumnMenuClick &onClick)
{
    readColours();
    if (!file.isEmpty())
        m_columnsFile = file;
    m_buildingColumns = true;
    // Clears the flag on an exception too; otherwise later changes by the user would go unnoticed.
    const auto done = qScopeGuard([this] { m_buildingColumns = false; });
    UpgradeColumnsTemplateFile(m_columnsFile);
    m_templateDescription = BuildColumnsFromTemplate(m_tree, m_columnsFile, columnMenu, onClick);
    // The new columns hold no sort.
    m_sortColumn = -1;
    // Section -1 hides the arrow. With m_sortColumn at -1, the next header click counts as a new
    // column and sorts ascending.
    m_tree->header()->setSortIndicator(-1, m_sortOrder);
}

// Empty arguments stand for the current file and the description read from the template. Saving
// under another name does not make that file the current one.
void TCLVContainer::SaveColumnSettings(const QString &file, const QString &description)
{
    SaveColumnsTemplate(m_tree, file.isEmpty() ? m_columnsFile : file, m_templateKind,
                        description.isEmpty() ? m_templateDescription : description);
}

void TCLVContainer::SetDisplayOptions(bool option1, bool italicizeMissing, bool option2)
{
    m_option1 = option1;
    m_italicizeMissing = italicizeMissing;
    m_option2 = option2;
    m_tree->viewport()->update();
}

void TCLVContainer::SetCurrentRow(const QModelIndex &row)
{
    const QModelIndex old = m_currentRow;
    // Kept as the index in column 0, because CellLook compares it with the cell's sibling in that
    // column. An invalid row clears the mark; the old row is announced as well, so that it can
    // lose its special look.
    m_currentRow = row.isValid() ? row.siblingAtColumn(0) : QModelIndex();
    m_model->RowChanged(old);
    m_model->RowChanged(m_currentRow);
}

TTextCompare TCLVContainer::TextComparer() const
{
    if (ZvGlobal())
        return ZvGlobal()->FileNameComparer();
    return [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b); };
}

void TCLVContainer::HeaderClick(int column)
{
    if (column < 0)
        return;
    // A new column starts ascending and a repeated click flips the order: clicking 3, 3, 5 gives 3
    // ascending, 3 descending, 5 ascending. ReapplySort sets m_keepSortDirection to suppress the
    // flip.
    Qt::SortOrder order = m_sortOrder;
    if (column != m_sortColumn)
        order = Qt::AscendingOrder;
    else if (!m_keepSortDirection)
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortBy(column, order);
}

void TCLVContainer::sortBy(int column, Qt::SortOrder order)
{
    m_tree->setUpdatesEnabled(false);
    // Turns painting back on however the function is left, even when sorting throws.
    const auto repaint = qScopeGuard([this] { m_tree->setUpdatesEnabled(true); });
    m_previousSortColumn = m_sortColumn;
    // The old heading goes white before the new one is shaded. When the same column is sorted
    // again both are one heading, and the reverse order would leave it white.
    if (m_previousSortColumn != -1)
        m_model->setHeaderData(m_previousSortColumn, Qt::Horizontal, QColor(Qt::white), Qt::BackgroundRole);
    m_sortColumn = column;
    m_model->setHeaderData(column, Qt::Horizontal, m_sortedHeaderColour, Qt::BackgroundRole);
    m_sortOrder = order;
    m_tree->header()->setSortIndicator(column, m_sortOrder);
    m_model->SortRows(column, m_sortOrder, TextComparer());
    AfterSort();
}

void TCLVContainer::RememberColumnsFile()
{
    RegistryKey key(RegistryHive::CurrentUser);
    // Does nothing when there is no settings key or it cannot be opened; the caller gets no sign
    // of it.
    if (!m_settingsKey.isEmpty() && key.openKey(QLatin1Char('\\') + m_settingsKey, false))
        key.writeString(QStringLiteral("Column File"), m_columnsFile);
}

// Sorts again by the same column in the same direction, so a list sorted descending stays
// descending. Does nothing while no column is sorted.
void TCLVContainer::ReapplySort()
{
    if (m_sortColumn < 0)
        return;
    m_keepSortDirection = true;
    const auto done = qScopeGuard([this] { m_keepSortDirection = false; });
    HeaderClick(m_sortColumn);
}

TCLVContainer::TCellLook TCLVContainer::CellLook(const QModelIndex &index, bool selected) const
{
    TCellLook look;
    const TListItemData *item = m_model->ItemData(index);
    if (!item)
        return look;
    const bool inSortColumn = index.column() == m_sortColumn;
    if (!selected) {
        // A mix row takes the mix colour whatever its TagKind is. A kind outside the table, or a
        // selected row, leaves the background at the default of TCellLook.
        const int kind = item->IsMixRow() ? ListColourMix : item->TagKind;
        if (kind < ListRowColourCount)
            look.Background =
                inSortColumn ? m_sortColours[std::size_t(kind)] : m_rowColours[std::size_t(kind)];
    }

    // The row given to SetCurrentRow gets only its background here; its text colour and italics
    // stay at their defaults, even when the file is missing.
    if (m_currentRow.isValid() && index.siblingAtColumn(0) == m_currentRow)
        return look;
    const TListColumnRule *rule = m_model->ColumnRule(index.column());
    const bool fromID3v1 = rule && rule->IsFromID3v1(*item);
    const bool present = item->IsPresent();
    const QPalette palette = m_tree->palette();
    look.Italic = m_italicizeMissing && !present;
    if (selected) {
        look.Text = palette.color(QPalette::HighlightedText);
    } else if (present) {
        look.Text = fromID3v1 ? m_rowColours[ListColourID3v1Text] : palette.color(QPalette::Text);
    } else if (fromID3v1) {
        look.Text = m_missingColours[ListColourID3v1Text];
    } else {
        // A missing file's text is the half-bright form of its kind's row colour: on a row of
        // (200, 100, 50) the text is (100, 50, 25).
        look.Text = item->TagKind < ListRowColourCount ? m_missingColours[item->TagKind]
                                                       : palette.color(QPalette::Text);
    }
    return look;
}

QString TCLVContainer::FormatFileDate(const QString &fileName, const QString &previous) const
{
    return ::FormatFileDate(fileName, m_dateMask, previous);
}

QString TCLVContainer::FormatFileStamp(qint32 stamp, const QString &previous) const
{
    return ::FormatFileStamp(stamp, m_dateMask, previous);
}

bool TCLVContainer::eventFilter(QObject *watched, QEvent *event)
{
    // Only the event's type until the viewport is known: this runs while the tree
    // is being torn down as well.
    const QEvent::Type type = event->type();
    const bool mouseEvent =
        type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove;
    if (mouseEvent && watched == m_viewport) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Drag handling comes first and may consume the event, in which case neither the tree nor
        // the rating code sees it.
        if (handleDragMouse(type, mouse))
            return true;
        // Rating waits for the release, because handleRatingClick works on the tree's current row
        // and the view sets that while handling the press.
        if (type == QEvent::MouseButtonPress)
            return false;
        if (type == QEvent::MouseMove)
            handleMouseMove(mouse->position().toPoint(), mouse->modifiers());
        else if (mouse->button() == Qt::LeftButton)
            handleRatingClick(mouse->position().toPoint(), mouse->modifiers());
    }
    return QObject::eventFilter(watched, event);
}

// Acts only on an Alt click in the rating column, and only when the current row is an MPEG or Ogg
// Vorbis file that is no subtrack. The row comes from currentIndex, not from the click's height.
void TCLVContainer::handleRatingClick(const QPoint &viewportPos, Qt::KeyboardModifiers modifiers)
{
    QHeaderView *header = m_tree->header();
    const int column = header->logicalIndexAt(viewportPos.x());
    if (column < 0 || m_model->ColumnId(column) != QLatin1String("cn_rating") ||
        !modifiers.testFlag(Qt::AltModifier))
        return;
    const TListItemData *item = m_model->ItemData(m_tree->currentIndex());
    if (!item || item->IsSubtrack ||
        (item->AudioType != ZvAudioType::MPEG && item->AudioType != ZvAudioType::OggVorbis))
        return;
    // The view turns the distance into a rating.
    TPointObject point(viewportPos.x() - header->sectionViewportPosition(column),
                       m_tree->viewport()->mapTo(m_tree, viewportPos).y());
    // The point holds x from the column's left edge and y in the tree's coordinates: a click at
    // 230 in a column starting at 200 sends x 30. It lives on the stack, so a receiver must not
    // keep its address.
    EventManager().Broadcast(ZvEvent::RatingCellClicked, &point);
}

void TCLVContainer::handleMouseMove(const QPoint &viewportPos, Qt::KeyboardModifiers modifiers)
{
    QWidget *viewport = m_tree->viewport();
    const int column = m_tree->header()->logicalIndexAt(viewportPos.x());
    // Inside the same column the only change is that the hand cursor goes away once the mouse is
    // over no row, such as below the last one. The hand is set on entering the rating column with
    // Alt held.
    if (column == m_hoverColumn) {
        if (!m_tree->indexAt(viewportPos).isValid() && viewport->cursor().shape() == Qt::PointingHandCursor)
            viewport->unsetCursor();
    } else if (column != -1 && modifiers.testFlag(Qt::AltModifier)) {
        if (m_model->ColumnId(column) == QLatin1String("cn_rating"))
            viewport->setCursor(Qt::PointingHandCursor);
        else
            viewport->unsetCursor();
    }
    // Updated last, since the tests above need the column of the previous move.
    m_hoverColumn = column;
}
