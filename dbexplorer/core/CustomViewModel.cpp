/*
 * Builds the tree of the custom view for Qt's views: a hidden root item, visible root nodes for
 * the kinds named in an order list, and children that are read from the database when a node is
 * first expanded. A view's fetchMore leads to LoadChildren, which picks a loader by the node's
 * kind; the loader turns query rows into items and hands them to insertChildren, where they get
 * their parent and row. Going the other way, NodeStatement turns a node back into the statement
 * for its files, using its caption, its value or its place in the tree. Set the hierarchy levels
 * before building the roots, because both the hierarchy root's caption and the meaning of each
 * depth below it come from them.
 */
#include "CustomViewModel.h"

#include "CustomViewStatements.h"
#include "DBEDataset.h"
#include "SQLManager.h"

#include "database/core/DataModuleZelvar.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/LoggerUnit.h"
#include "platform/MountTable.h"
#include "tagmodel/MP3Object.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>

#include <set>

namespace K = CustomViewKind;

// One node of the tree together with its place in it. Children are held by unique_ptr so that an
// item keeps its address when the vector grows or shifts; every QModelIndex carries that address
// as its internal pointer.
struct TCustomViewModel::Item {
    TCustomViewNode Node;
    // A promise that lets a view draw an expander before anything was read. It counts only until
    // the node is loaded; after that the real children decide.
    bool HasChildren = false;
    Item *Parent = nullptr;
    std::vector<std::unique_ptr<Item>> Children;

    int Row = 0; // kept up to date by insertChildren and RemoveNode
};

namespace {

constexpr int kNodeImage = 12;
constexpr int kAlbumImage = 23;
constexpr int kFolderImage = 6;
constexpr int kFolderSelectedImage = 5;
// The third column of the volume query is added to this, so a volume with 2 there shows image 39.
constexpr int kVolumeImageBase = 37;

struct RootEntry {
    quint8 Kind;
    int TextId; // of "Custom View"; 0 for the hierarchy's own caption
    int Image;
};

// Supplies text and image for a root kind. The order of the roots comes from the list given to
// BuildRootNodes, not from this table, and a kind without an entry here gets no root.
constexpr RootEntry kRoots[] = {
    {K::Artists, 1, 0},
    {K::Albums, 2, 23},
    {K::Genres, 3, 2},
    {K::Folders, 4, 13},
    {K::Ratings, 5, 15},
    {K::Libraries, 7, 18},
    {K::ArtistsWithAlbums, 8, 40},
    {K::FileDates, 9, 21},
    {K::Decades, 6, 17},
    {K::StoredQueries, 13, 19},
    {K::Hierarchy, 0, 25},
    {K::Moods, 11, 34},
    {K::Situations, 12, 35},
    {K::ReleaseTypes, 18, 16},
    {K::Qualities, 30, 48},
    {K::Duplicates, 29, 50},
    {K::SeriesRoot, 42, 57},
};

// Release type, its text of "Custom View" and its image; in the order listed.
struct ReleaseTypeEntry {
    int Type;
    int TextId;
    int Image;
};
// Shown in this order while no filter is set. With a filter the rows of the query set the order,
// and this table only tells which types are known.
constexpr ReleaseTypeEntry kReleaseTypes[] = {{1, 15, 41}, {2, 16, 42}, {3, 17, 43}, {5, 27, 46},
                                              {4, 26, 45}, {6, 28, 47}, {0, 19, 33}};

// Returns null for a type that is not in the table; loadReleaseTypes uses that to drop unknown
// types.
const ReleaseTypeEntry *releaseType(int type)
{
    for (const ReleaseTypeEntry &entry : kReleaseTypes)
        if (entry.Type == type)
            return &entry;
    return nullptr;
}

// Ratings 1 to 5 map to images 7 to 11, and 0 has image 33. Callers must keep the rating within 0
// to 5.
int ratingImage(int rating)
{
    return rating == 0 ? 33 : 6 + rating;
}

// Turns a database NULL into an empty string that is not null. Captions are later used as values
// in conditions, and Qt binds a null QString as NULL, which an equals comparison does not match.
QString text(const QSqlQuery &query, int column)
{
    const QVariant value = query.value(column);
    return value.isNull() ? QStringLiteral("") : value.toString();
}

// The packed date of the day at that time of day.
qint32 dayAt(const QDate &day, int hour, int minute, int second)
{
    return PackedFileDateTime(QDateTime(day, QTime(hour, minute, second)));
}

// Ends the folder with exactly one separator, so that a prefix test for "/music/" does not accept
// "/music2/a". The root "/" stays as it is instead of becoming "//".
QString folderPrefix(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// One runner shared by all models of the process, created on first use with the template builder
// as its default.
TCustomViewModel::StoredQueryRunner &storedQueryRunner()
{
    static TCustomViewModel::StoredQueryRunner runner = &TSQLManager::BuildQueriesFromTemplate;
    return runner;
}

} // namespace

TCustomViewModel::TCustomViewModel(TZelvarDataModule &library, QObject *parent)
    : QAbstractItemModel(parent), m_library(library), m_root(std::make_unique<Item>())
{
}

TCustomViewModel::~TCustomViewModel() = default;

// An empty runner restores the default. The change reaches every model at once, since the runner
// belongs to none of them.
void TCustomViewModel::SetStoredQueryRunner(StoredQueryRunner runner)
{
    storedQueryRunner() = runner ? std::move(runner) : &TSQLManager::BuildQueriesFromTemplate;
}

const TCustomViewModel::StoredQueryRunner &TCustomViewModel::GetStoredQueryRunner()
{
    return storedQueryRunner();
}

QString TCustomViewModel::customViewText(int id) const
{
    return TTranslationEngine::Create()->GetText(QStringLiteral("Custom View"), id);
}

// Asks the callback anew for each list, so a changed filter affects only nodes loaded afterwards;
// lists already in the tree stay as they were read. Without a callback the condition is empty,
// which the loaders take as unfiltered.
TSqlCondition TCustomViewModel::filter() const
{
    return m_filter ? m_filter() : TSqlCondition();
}

// --- hierarchy

void TCustomViewModel::SetHierarchy(const QStringList &levels)
{
    // Kept exactly as passed in, including names that the catalogue does not know; only m_levels
    // is used to build nodes and statements.
    m_hierarchy = levels;
    m_levels.clear();
    for (const QString &level : levels) {
        // The catalogue's own spelling is what reaches a statement.
        for (const TDatabaseField &field : m_catalogue.Fields()) {
            // The given name is trimmed and lower-cased before the comparison, so " Genre " finds
            // a column named "genre". A name without a match adds no level, and the levels after
            // it move up by one.
            if (field.ColumnName == level.trimmed().toLower()) {
                m_levels << field.ColumnName;
                break;
            }
        }
    }
}

QString TCustomViewModel::HierarchyRootCaption() const
{
    QStringList names;
    for (const QString &level : m_levels)
        names << m_catalogue.DisplayNameOf(level);
    return customViewText(14) + QStringLiteral(" (") + names.join(QLatin1Char('/')) + QLatin1Char(')');
}

// Collects the conditions from the given node up to the hierarchy root, where the change of kind
// ends the loop. With the levels genre and artist, an artist node yields its artist condition
// first and then adds the genre of its parent.
TSqlCondition TCustomViewModel::HierarchyWhere(const QModelIndex &index) const
{
    TSqlCondition where;
    for (Item *node = item(index); node && node->Node.Kind == K::HierarchyValue; node = node->Parent) {
        // The depth alone tells which column a node stands for, so m_levels must still be the list
        // the nodes were built with. Level 1 reads m_levels[0].
        const int level = Level(indexOf(node)); // 1 for the first level
        if (level < 1 || level > m_levels.size())
            continue;
        const QString &column = m_levels.at(level - 1);
        const QString qualified = QStringLiteral("tblDetail.") + column;
        // Numbers are compared by the stored value because the caption may be formatted, as it is
        // for songlength. Text nodes carry -1 as their value and are compared by caption.
        const QVariant value = m_catalogue.KindOf(column) == TDatabaseFields::NumberKind
                                   ? QVariant(node->Node.Value)
                                   : QVariant(node->Node.Caption);
        where = where.And(TSqlCondition::Compare(qualified, QStringLiteral("="), value));
    }
    return where;
}

// --- roots

void TCustomViewModel::Clear()
{
    beginResetModel();
    m_root = std::make_unique<Item>();
    endResetModel();
}

// Replaces the whole tree by unloaded roots. The two lists are separated by semicolons and matched
// by position: "3;1" with "1;0" shows kind 3 and hides kind 1. An entry with no partner in the
// visible list is hidden.
void TCustomViewModel::BuildRootNodes(const QString &orderList, const QString &visibleList)
{
    Clear();
    QStringList order = orderList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList visible = visibleList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // An order list without entry 41 gets it at the end, marked as visible, so a list that does
    // not mention this kind still shows it.
    if (!order.contains(QStringLiteral("41"))) {
        order << QStringLiteral("41");
        visible << QStringLiteral("1");
    }
    std::vector<std::unique_ptr<Item>> roots;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i >= visible.size() || visible.at(i) != QLatin1String("1"))
            continue;
        bool ok = false;
        const int number = order.at(i).trimmed().toInt(&ok);
        // Only the low seven bits select the kind, so 129 means the same as 1. Text that is not a
        // number becomes 0.
        const quint8 kind = quint8(ok ? number : 0) & 0x7F;
        for (const RootEntry &entry : kRoots) {
            if (entry.Kind != kind)
                continue;
            auto root = std::make_unique<Item>();
            root->Node.Caption = kind == K::Hierarchy ? HierarchyRootCaption() : customViewText(entry.TextId);
            root->Node.Image = root->Node.SelectedImage = entry.Image;
            root->Node.Kind = kind;
            root->HasChildren = true;
            roots.push_back(std::move(root));
        }
    }
    insertChildren(QModelIndex(), std::move(roots));
}

// --- the model

TCustomViewModel::Item *TCustomViewModel::item(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Item *>(index.internalPointer()) : m_root.get();
}

// The hidden root maps to the invalid index, as Qt expects for the parent of top-level nodes. The
// row is taken from the item, which makes this cheap but depends on Row being correct.
QModelIndex TCustomViewModel::indexOf(Item *node) const
{
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->Row, 0, node);
}

QModelIndex TCustomViewModel::index(int row, int column, const QModelIndex &parent) const
{
    Item *owner = item(parent);
    if (column != 0 || row < 0 || row >= int(owner->Children.size()))
        return {};
    return createIndex(row, 0, owner->Children[std::size_t(row)].get());
}

QModelIndex TCustomViewModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOf(item(child)->Parent);
}

int TCustomViewModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(item(parent)->Children.size());
}

int TCustomViewModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TCustomViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const TCustomViewNode &node = item(index)->Node;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node.Caption;
    case KindRole:
        return node.Kind;
    case ValueRole:
        return node.Value;
    case ImageRole:
        return node.Image;
    case SelectedImageRole:
        return node.SelectedImage;
    default:
        return {};
    }
}

Qt::ItemFlags TCustomViewModel::flags(const QModelIndex &index) const
{
    // The invalid index is the empty area of the view; it accepts drops but can be neither
    // selected nor dragged.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

// An unloaded node answers from its promise, without a query. Once it is loaded only real children
// count, so the expander also goes away when loading failed and left the node empty.
bool TCustomViewModel::hasChildren(const QModelIndex &parent) const
{
    const Item *node = item(parent);
    return !node->Children.empty() || (parent.isValid() && node->HasChildren && !node->Node.Loaded);
}

bool TCustomViewModel::canFetchMore(const QModelIndex &parent) const
{
    // The hidden root is never loaded on demand; BuildRootNodes fills it.
    if (!parent.isValid())
        return false;
    const Item *node = item(parent);
    return node->HasChildren && !node->Node.Loaded;
}

void TCustomViewModel::fetchMore(const QModelIndex &parent)
{
    // Qt calls this from its event handlers, where no exception may pass.
    try {
        LoadChildren(parent);
    } catch (const std::exception &e) {
        // The error is logged in any case, while the handler is optional. The node stays marked as
        // loaded, so the view does not ask for it again.
        Log(QStringLiteral("Custom view: ") + QString::fromUtf8(e.what()), LogLevel::Error);
        if (m_onError)
            m_onError(QString::fromUtf8(e.what()));
    }
}

// Gives write access to the node, but a change made through the pointer tells no view; SetCaption
// and SetImages also emit dataChanged. The pointer holds until the node is removed or the tree is
// cleared.
TCustomViewNode *TCustomViewModel::Node(const QModelIndex &index) const
{
    return index.isValid() ? &item(index)->Node : nullptr;
}

// The one place where items enter the tree. It takes ownership and appends the batch behind the
// children already there, announcing it as a single range: two new items behind three existing
// ones become rows 3 and 4.
void TCustomViewModel::insertChildren(const QModelIndex &parent, std::vector<std::unique_ptr<Item>> children)
{
    // An empty batch has no valid row range, since last would be smaller than first, so no
    // insertion may be announced for it.
    if (children.empty())
        return;
    Item *owner = item(parent);
    const int first = int(owner->Children.size());
    beginInsertRows(parent, first, first + int(children.size()) - 1);
    for (auto &child : children) {
        child->Parent = owner;
        // Must be read before the push_back, when the size still equals the row the child is about
        // to take.
        child->Row = int(owner->Children.size());
        owner->Children.push_back(std::move(child));
    }
    endInsertRows();
}

// Adds a node outside the loaders. The parent is not marked as loaded by this, so a parent that is
// still to be expanded puts its own list behind the node added here. Note that the selected image
// comes before the plain one.
QModelIndex TCustomViewModel::AddNode(const QString &caption, int selectedImage, int image, quint8 kind,
                                      const QModelIndex &parent, qint32 value, bool hasChildren)
{
    auto node = std::make_unique<Item>();
    node->Node.Caption = caption;
    node->Node.SelectedImage = selectedImage;
    node->Node.Image = image;
    node->Node.Kind = kind;
    node->Node.Value = value;
    node->HasChildren = hasChildren;
    // Moving the unique_ptr leaves the item where it is, so this pointer still serves to make the
    // index after the insertion.
    Item *added = node.get();
    std::vector<std::unique_ptr<Item>> one;
    one.push_back(std::move(node));
    insertChildren(parent, std::move(one));
    return indexOf(added);
}

// Song lengths are shown as a duration, other columns as plain digits. The raw number is kept as
// the node's value in both cases, which is what conditions need.
QModelIndex TCustomViewModel::AddNumberNode(const QString &column, qint32 number, int selectedImage,
                                            int image, quint8 kind, const QModelIndex &parent,
                                            bool hasChildren)
{
    const QString caption = column.compare(QLatin1String("songlength"), Qt::CaseInsensitive) == 0
                                ? FormatDuration(number, false)
                                : QString::number(number);
    return AddNode(caption, selectedImage, image, kind, parent, number, hasChildren);
}

// Removes the node with everything below it; indexes and pointers into that subtree are invalid
// afterwards.
void TCustomViewModel::RemoveNode(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    Item *owner = item(index)->Parent;
    const int row = index.row();
    // The parent index has to be taken here, before the erase frees the item it is derived from.
    beginRemoveRows(index.parent(), row, row);
    owner->Children.erase(owner->Children.begin() + row);
    // Siblings behind the gap move up by one: with row 2 of five removed, rows 3 and 4 become 2
    // and 3. This has to be done before endRemoveRows, because views ask for indexes again on that
    // signal.
    for (std::size_t i = std::size_t(row); i < owner->Children.size(); ++i)
        owner->Children[i]->Row = int(i);
    endRemoveRows();
}

void TCustomViewModel::SetCaption(const QModelIndex &index, const QString &caption)
{
    if (TCustomViewNode *node = Node(index)) {
        node->Caption = caption;
        emit dataChanged(index, index);
    }
}

// The plain image comes first here, the reverse of the argument order of AddNode.
void TCustomViewModel::SetImages(const QModelIndex &index, int image, int selectedImage)
{
    if (TCustomViewNode *node = Node(index)) {
        node->Image = image;
        node->SelectedImage = selectedImage;
        emit dataChanged(index, index);
    }
}

void TCustomViewModel::SetHasChildren(const QModelIndex &index, bool hasChildren)
{
    if (!index.isValid())
        return;
    item(index)->HasChildren = hasChildren;
    emit dataChanged(index, index);
}

// Counts the steps up to the hidden root: -1 for the root itself, 0 for the visible roots, 1 for
// their children. The hierarchy and folder code depend on this numbering.
int TCustomViewModel::Level(const QModelIndex &index) const
{
    int level = -1;
    for (Item *node = item(index); node && node != m_root.get(); node = node->Parent)
        ++level;
    return level;
}

// Lists each node before its children, in row order. Only nodes present in the tree appear,
// nothing is loaded for it, and the indexes hold only until rows are inserted or removed.
QList<QModelIndex> TCustomViewModel::AllNodes() const
{
    QList<QModelIndex> nodes;
    std::function<void(Item *)> walk = [&](Item *owner) {
        for (const auto &child : owner->Children) {
            nodes << indexOf(child.get());
            walk(child.get());
        }
    };
    walk(m_root.get());
    return nodes;
}

// --- children

void TCustomViewModel::LoadChildren(const QModelIndex &index)
{
    Item *node = item(index);
    if (!index.isValid() || node->Node.Loaded)
        return;
    // Marked first: a failing list is not read again at every expansion.
    node->Node.Loaded = true;
    const TSqlCondition w = filter();
    switch (node->Node.Kind) {
    case K::Artists:
        loadList(index, CustomViewStatements::Artists(w), K::Artist, kNodeImage, false);
        break;
    case K::ArtistsWithAlbums:
        loadList(index, CustomViewStatements::Artists(w), K::ArtistWithAlbums, 0, true);
        break;
    case K::Albums:
        loadAlbums(index, CustomViewStatements::Albums(w), K::Album, 0);
        break;
    case K::ReleaseType:
        loadAlbums(index, CustomViewStatements::AlbumsOfReleaseType(node->Node.Value, w),
                   K::AlbumOfReleaseType, 0);
        break;
    case K::ArtistWithAlbums:
        loadAlbums(index, CustomViewStatements::AlbumsOfArtist(node->Node.Caption, w), K::AlbumOfArtist, 1);
        break;
    case K::Genres:
        loadList(index, CustomViewStatements::Genres(w), K::Genre, kNodeImage, false);
        break;
    case K::Moods:
        loadList(index, CustomViewStatements::Moods(w), K::Mood, kNodeImage, false);
        break;
    case K::Situations:
        loadList(index, CustomViewStatements::Situations(w), K::Situation, kNodeImage, false);
        break;
    case K::SeriesRoot:
        loadList(index, CustomViewStatements::Series(w), K::Series, kNodeImage, true);
        break;
    case K::Series:
        loadList(index, CustomViewStatements::AlbumsOfSeries(node->Node.Caption, w), K::AlbumInSeries,
                 kAlbumImage, false);
        break;
    case K::Ratings:
        loadRatings(index);
        break;
    case K::ReleaseTypes:
        loadReleaseTypes(index);
        break;
    case K::Qualities:
        loadQualities(index);
        break;
    case K::Duplicates: {
        std::vector<std::unique_ptr<Item>> tests;
        // The five tests are fixed and need no query. Their number is both the offset of the text,
        // 37 to 41, and the value that NodeStatement passes on to DuplicateTest.
        for (int test = 0; test <= 4; ++test) {
            auto child = std::make_unique<Item>();
            child->Node = {customViewText(37 + test), 49, 49, K::DuplicateTest, false, test};
            tests.push_back(std::move(child));
        }
        insertChildren(index, std::move(tests));
        break;
    }
    case K::Libraries:
        loadLibraries(index);
        break;
    case K::Library:
        loadVolumes(index);
        break;
    case K::FileDates:
        loadFileDates(index);
        break;
    case K::Decades:
        loadDecades(index);
        break;
    case K::Decade:
        loadYears(index);
        break;
    case K::StoredQueries:
        loadStoredQueries(index);
        break;
    case K::Folders:
        loadMounts(index);
        break;
    case K::Folder:
        loadFolders(index);
        break;
    case K::Hierarchy:
    case K::HierarchyValue:
        loadHierarchy(index);
        break;
    // Kinds without a list of their own are leaves.
    default:
        break;
    }
    // A node whose expansion found nothing loses its expander.
    if (node->Children.empty() && node->HasChildren)
        SetHasChildren(index, false);
}

// For lists whose first column is the whole identity of a child. The value is -1, and the caption
// is what later queries compare with.
void TCustomViewModel::loadList(const QModelIndex &parent, const TSqlStatement &statement, quint8 childKind,
                                int image, bool hasChildren)
{
    // All rows are gathered before the tree is touched, so a query that throws leaves no
    // half-filled node behind.
    QSqlQuery query = TDBEDataset::Run(m_library.DBEConnection(), statement);
    std::vector<std::unique_ptr<Item>> children;
    while (query.next()) {
        auto child = std::make_unique<Item>();
        child->Node = {text(query, 0), image, image, childKind, false, -1};
        child->HasChildren = hasChildren;
        children.push_back(std::move(child));
    }
    insertChildren(parent, std::move(children));
}

// The statements return caption and picture id in either order. captionColumn must be 0 or 1, and
// the other column becomes the value: with 1, as for the albums of an artist, the id is read from
// column 0.
void TCustomViewModel::loadAlbums(const QModelIndex &parent, const TSqlStatement &statement, quint8 childKind,
                                  int captionColumn)
{
    QSqlQuery query = TDBEDataset::Run(m_library.DBEConnection(), statement);
    std::vector<std::unique_ptr<Item>> children;
    while (query.next()) {
        auto child = std::make_unique<Item>();
        child->Node = {text(query, captionColumn),
                       kAlbumImage,
                       kAlbumImage,
                       childKind,
                       false,
                       query.value(1 - captionColumn).toInt()};
        children.push_back(std::move(child));
    }
    insertChildren(parent, std::move(children));
}

// Without a filter all six ratings are listed, whether files have them or not. With a filter only
// those returned by the query appear, in its order.
void TCustomViewModel::loadRatings(const QModelIndex &parent)
{
    QList<int> ratings{5, 4, 3, 2, 1, 0};
    const TSqlCondition w = filter();
    if (!w.IsEmpty()) {
        ratings.clear();
        QSqlQuery query = TDBEDataset::Run(m_library.DBEConnection(), CustomViewStatements::Ratings(w));
        while (query.next()) {
            const int rating = query.value(0).toInt();
            // The null test is needed because toInt turns NULL into 0, which would pass as a real
            // rating. The range test keeps the text and image numbers within their tables.
            if (!query.value(0).isNull() && rating >= 0 && rating <= 5)
                ratings << rating;
        }
    }
    std::vector<std::unique_ptr<Item>> children;
    for (const int rating : ratings) {
        auto child = std::make_unique<Item>();
        const int image = ratingImage(rating);
        // The texts run backwards: rating 5 has text 20 and rating 0 has text 25.
        child->Node = {customViewText(25 - rating), image, image, K::Rating, false, rating};
        children.push_back(std::move(child));
    }
    insertChildren(parent, std::move(children));
}

void TCustomViewModel::loadReleaseTypes(const QModelIndex &parent)
{
    QList<int> types;
    for (const ReleaseTypeEntry &entry : kReleaseTypes)
        types << entry.Type;
    const TSqlCondition w = filter();
    if (!w.IsEmpty()) {
        types.clear();
        QSqlQuery query = TDBEDataset::Run(m_library.DBEConnection(), CustomViewStatements::ReleaseTypes(w));
        while (query.next()) {
            const int type = query.value(0).toInt();
            if (!query.value(0).isNull() && releaseType(type))
                types << type;
        }
    }
    std::vector<std::unique_ptr<Item>> children;
    for (const int type : types) {
        // Not null here, since the list holds only types taken from the table or found in it.
        const ReleaseTypeEntry *entry = releaseType(type);
        auto child = std::make_unique<Item>();
        child->Node = {
            customViewText(entry->TextId), entry->Image, entry->Image, K::ReleaseType, false, type};
        child->HasChildren = true;
        children.push_back(std::move(child));
    }
    insertChildren(parent, std::move(children));
}

// Works like loadRatings: a fixed list without a filter, otherwise the values that the query
// returns.
void TCustomViewModel::loadQualities(const QModelIndex &parent)
{
    QList<int> qualities{1, 2, 3, 4, 5, 0};
    const TSqlCondition w = filter();
    if (!w.IsEmpty()) {
        qualities.clear();
        QSqlQuery query = TDBEDataset::Run(m_library.DBEConnection(), CustomViewStatements::Qualities(w));
        while (query.next()) {
            const int quality = query.value(0).toInt();
            if (!query.value(0).isNull() && quality >= 0 && quality <= 5)
                qualities << quality;
        }
    }
    std::vector<std::unique_ptr<Item>> children;
    for (const int quality : qualities) {
        auto child = std::make_unique<Item>();
        const int image = quality == 0 ? 33 : 48;
        // Qualities 1 to 5 use texts 31 to 35. Quality 0 would land on text 30, the caption of the
        // root, and therefore has 36.
        child->Node = {
            customViewText(quality == 0 ? 36 : 30 + quality), image, image, K::Quality, false, quality};
        children.push_back(std::move(child));
    }
    insertChildren(parent, std::move(children));
}

void TCustomViewModel::loadLibraries(const QModelIndex &parent)
{
    QSqlQuery query = TDBEDataset::Run(m_library.DBEConnection(), CustomViewStatements::Libraries(filter()));
    std::vector<std::unique_ptr<Item>> children;
    while (query.next()) {
        auto child = std::make_unique<Item>();
        child->Node = {text(query, 0), 3, 3, K::Library, false, query.value(1).toInt()};
        child->HasChildren = true;
        children.push_back(std::move(child));
    }
    insertChildren(parent, std::move(children));
}

// The parent's value is the library id stored by loadLibraries. Volumes get no promise of children
// and so are leaves.
void TCustomViewModel::loadVolumes(const QModelIndex &parent)
{
    QSqlQuery query = TDBEDataset::Run(m_library.DBEConnection(),
                                       CustomViewStatements::Volumes(Node(parent)->Value, filter()));
    std::vector<std::unique_ptr<Item>> children;
    while (query.next()) {
        auto child = std::make_unique<Item>();
        const int image = kVolumeImageBase + query.value(2).toInt();
        child->Node = {text(query, 0), image, image, K::Volume, false, query.value(1).toInt()};
        children.push_back(std::move(child));
    }
    insertChildren(parent, std::move(children));
}

// Reduces the time stamps to one node per day. Rows that are NULL or cannot be unpacked are left
// out, and days keep the order in which the query first names them.
void TCustomViewModel::loadFileDates(const QModelIndex &parent)
{
    QSqlQuery query = TDBEDataset::Run(m_library.DBEConnection(), CustomViewStatements::FileDates(filter()));
    std::vector<std::unique_ptr<Item>> children;
    QSet<QString> days;
    while (query.next()) {
        if (query.value(0).isNull())
            continue;
        QDate date;
        QTime time;
        if (!UnpackFileDateTime(query.value(0).toInt(), date, time))
            continue;
        const QString caption = date.toString(QStringLiteral("yyyy-MM-dd"));
        if (days.contains(caption))
            continue;
        days.insert(caption);
        auto child = std::make_unique<Item>();
        // The value is the first second of the day; NodeStatement uses it as the lower bound and
        // derives the end of the day from it.
        child->Node = {caption, kNodeImage, kNodeImage, K::FileDate, false, dayAt(date, 0, 0, 0)};
        children.push_back(std::move(child));
    }
    insertChildren(parent, std::move(children));
}

void TCustomViewModel::loadDecades(const QModelIndex &parent)
{
    // A set, because several statements are read and may name the same decade; it also sorts them
    // in ascending order.
    std::set<int> decades;
    for (const TSqlStatement &statement : CustomViewStatements::Decades(filter())) {
        QSqlQuery query = TDBEDataset::Run(m_library.DBEConnection(), statement);
        while (query.next()) {
            // Zero, which NULL also becomes, means no usable year and gets no node.
            if (const int decade = query.value(0).toInt(); decade > 0)
                decades.insert(decade);
        }
    }
    std::vector<std::unique_ptr<Item>> children;
    for (const int decade : decades) {
        auto child = std::make_unique<Item>();
        // The query counts in tens of years: 199 becomes the caption "1990's" and the value 1990,
        // from which loadYears and NodeStatement work.
        child->Node = {
            QStringLiteral("%1's").arg(decade * 10), kNodeImage, kNodeImage, K::Decade, false, decade * 10};
        child->HasChildren = true;
        children.push_back(std::move(child));
    }
    insertChildren(parent, std::move(children));
}

void TCustomViewModel::loadYears(const QModelIndex &parent)
{
    std::set<int> years;
    for (const TSqlStatement &statement :
         CustomViewStatements::YearsOfDecade(Node(parent)->Value, filter())) {
        QSqlQuery query = TDBEDataset::Run(m_library.DBEConnection(), statement);
        while (query.next()) {
            if (const int year = query.value(0).toInt(); year > 0)
                years.insert(year);
        }
    }
    std::vector<std::unique_ptr<Item>> children;
    for (const int year : years) {
        auto child = std::make_unique<Item>();
        child->Node = {QString::number(year), kNodeImage, kNodeImage, K::YearOfDecade, false, year};
        children.push_back(std::move(child));
    }
    insertChildren(parent, std::move(children));
}

// Reads names and files anew through the lister; without one the list is empty. Each node's value
// is its position in m_storedQueryFiles, so entries must not be removed from or reordered in that
// list while the nodes exist.
void TCustomViewModel::loadStoredQueries(const QModelIndex &parent)
{
    m_storedQueryNames.clear();
    m_storedQueryFiles.clear();
    if (m_storedQueryLister)
        m_storedQueryLister(m_storedQueryNames, m_storedQueryFiles);
    std::vector<std::unique_ptr<Item>> children;
    // A name without a file, or a file without a name, gets no node.
    for (qsizetype i = 0; i < m_storedQueryNames.size() && i < m_storedQueryFiles.size(); ++i) {
        auto child = std::make_unique<Item>();
        child->Node = {m_storedQueryNames.at(i), 20, 20, K::StoredQuery, false, qint32(i)};
        children.push_back(std::move(child));
    }
    insertChildren(parent, std::move(children));
}

void TCustomViewModel::AppendStoredQuery(const QString &name, const QString &file)
{
    const QModelIndex root = FindRootNode(K::StoredQueries);
    // Before the first expansion there is nothing to extend: loadStoredQueries clears both lists
    // and reads them from the lister.
    if (!root.isValid() || !Node(root)->Loaded)
        return;
    m_storedQueryNames << name;
    m_storedQueryFiles << file;
    // The value is the position of the file just appended, in the same numbering as
    // loadStoredQueries uses.
    AddNode(name, 20, 20, K::StoredQuery, root, qint32(m_storedQueryFiles.size() - 1), false);
}

// The drive level: the mount point holding each stored folder, with its picture.
std::vector<std::pair<QString, int>> TCustomViewModel::mountsOfFolders() const
{
    // Read once, so that every folder is judged against the same table.
    const QList<TMountEntry> table = MountTable::Current();
    QSqlQuery query = TDBEDataset::Run(m_library.DBEConnection(), CustomViewStatements::Folders(filter()));
    std::vector<std::pair<QString, int>> mounts;
    QSet<QString> added;
    while (query.next()) {
        const TMountEntry mount = MountTable::MountOf(table, text(query, 0));
        // Many folders share a mount; the first one decides where it stands in the list.
        if (added.contains(mount.MountPoint))
            continue;
        added.insert(mount.MountPoint);
        int image = 22;
        switch (MountTable::KindOf(mount.FileSystemType)) {
        case MountTable::TMountKind::Optical:
            image = 23;
            break;
        case MountTable::TMountKind::Network:
            image = 44;
            break;
        case MountTable::TMountKind::Local:
            break;
        }
        mounts.emplace_back(mount.MountPoint, image);
    }
    return mounts;
}

void TCustomViewModel::loadMounts(const QModelIndex &parent)
{
    std::vector<std::unique_ptr<Item>> children;
    for (const auto &[mountPoint, image] : mountsOfFolders()) {
        auto child = std::make_unique<Item>();
        child->Node = {mountPoint, image, image, K::Folder, false, -1};
        child->HasChildren = true;
        children.push_back(std::move(child));
    }
    insertChildren(parent, std::move(children));
}

// One level of folders: the next name of every stored folder below this one that
// lies on the same mount.
QStringList TCustomViewModel::subfolderNames(const QModelIndex &parent) const
{
    const QString folder = GetFolderPath(parent, true, false);
    const QString prefix = folderPrefix(folder);
    QModelIndex top = parent;
    // Level 0 is the folders root and level 1 the mounts, so the climb ends at the mount node,
    // whose caption is the mount point. The given node must itself be a folder node.
    while (Level(top) > 1)
        top = top.parent();
    const QString mountPoint = Node(top)->Caption;
    const QList<TMountEntry> table = MountTable::Current();
    QSqlQuery query =
        TDBEDataset::Run(m_library.DBEConnection(), CustomViewStatements::FoldersUnder(folder, filter()));
    QStringList names;
    QSet<QString> added;
    while (query.next()) {
        const QString path = text(query, 0);
        // Drops the folder itself and paths that do not really lie below it.
        if (!path.startsWith(prefix) || path.size() == prefix.size())
            continue;
        // Folders on a mount of their own show under that mount's node only.
        if (MountTable::MountOf(table, path).MountPoint != mountPoint)
            continue;
        // Takes the first name behind the prefix: below "/mnt/a", the path "/mnt/a/x/y" gives "x".
        // A folder in between therefore appears even if it is not stored itself.
        const QString name = path.mid(prefix.size()).section(QLatin1Char('/'), 0, 0);
        if (name.isEmpty() || added.contains(name))
            continue;
        added.insert(name);
        names << name;
    }
    return names;
}

void TCustomViewModel::loadFolders(const QModelIndex &parent)
{
    std::vector<std::unique_ptr<Item>> children;
    for (const QString &name : subfolderNames(parent)) {
        auto child = std::make_unique<Item>();
        child->Node = {name, kFolderSelectedImage, kFolderImage, K::Folder, false, -1};
        // Each folder is assumed to have subfolders; LoadChildren takes the expander away when the
        // expansion finds none.
        child->HasChildren = true;
        children.push_back(std::move(child));
    }
    insertChildren(parent, std::move(children));
}

// Compares the captions shown with those a fresh load would give, without changing the tree. Nodes
// that are not loaded, or are not folders, are never outdated.
bool TCustomViewModel::FolderChildrenOutdated(const QModelIndex &index) const
{
    const TCustomViewNode *node = Node(index);
    if (!node || !node->Loaded || (node->Kind != K::Folders && node->Kind != K::Folder))
        return false;
    QStringList wanted;
    if (node->Kind == K::Folders) {
        for (const auto &mount : mountsOfFolders())
            wanted << mount.first;
    } else {
        wanted = subfolderNames(index);
    }
    QStringList shown;
    for (int row = 0; row < rowCount(index); ++row)
        shown << Node(this->index(row, 0, index))->Caption;
    // Only the set of names matters, so both lists are sorted to keep a different order from
    // counting as a change.
    wanted.sort();
    shown.sort();
    return wanted != shown;
}

// Joins the captions from the mount down to this node. The chain ends at the first node that is
// not a folder, so for an index of another kind the names are empty.
QString TCustomViewModel::GetFolderPath(const QModelIndex &index, bool excludeTrailingSeparator,
                                        bool replaceBrackets) const
{
    QStringList names;
    for (Item *node = item(index); node && node != m_root.get() && node->Node.Kind == K::Folder;
         node = node->Parent)
        names.prepend(node->Node.Caption);
    QString path;
    for (const QString &name : names) {
        // The mount "/" already ends with a separator: "/", "music" and "rock" give "/music/rock".
        // For the same reason the path of that mount keeps its slash even when trailing separators
        // are excluded.
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += name;
    }
    if (!excludeTrailingSeparator && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    if (replaceBrackets) {
        path.replace(QLatin1Char('['), QLatin1Char('_'));
        path.replace(QLatin1Char(']'), QLatin1Char('_'));
    }
    return path;
}

// Lists the values of the next column within the values chosen above. The level of the parent is
// at the same time the position of the children's column in m_levels, so the root at level 0 lists
// m_levels[0].
void TCustomViewModel::loadHierarchy(const QModelIndex &parent)
{
    const int level = Level(parent); // the root is 0, its children level 1
    const int levels = int(m_levels.size());
    if (level >= levels)
        return;
    const QString &column = m_levels.at(level);
    const bool number = m_catalogue.KindOf(column) == TDatabaseFields::NumberKind;
    // Nodes of the last column are leaves. With two levels, the children of the root can be
    // expanded and theirs cannot.
    const bool deeper = level + 1 < levels;
    const TSqlCondition above = level == 0 ? TSqlCondition() : HierarchyWhere(parent);
    QSqlQuery query =
        TDBEDataset::Run(m_library.DBEConnection(), CustomViewStatements::HierarchyLevel(column, above));
    std::vector<std::unique_ptr<Item>> children;
    bool first = true;
    QVariant last;
    while (query.next()) {
        const QVariant value = number ? QVariant(query.value(0).toInt()) : QVariant(text(query, 0));
        // Drops repeats only when they follow each other. The comparison uses converted values, so
        // a NULL number next to a 0 falls together with it, as a NULL text does with an empty one.
        if (!first && value == last)
            continue;
        first = false;
        last = value;
        auto child = std::make_unique<Item>();
        if (number) {
            const qint32 n = value.toInt();
            child->Node = {column == QLatin1String("songlength") ? FormatDuration(n, false)
                                                                 : QString::number(n),
                           kNodeImage,
                           kNodeImage,
                           K::HierarchyValue,
                           false,
                           n};
        } else {
            child->Node = {value.toString(), kNodeImage, kNodeImage, K::HierarchyValue, false, -1};
        }
        child->HasChildren = deeper;
        children.push_back(std::move(child));
    }
    insertChildren(parent, std::move(children));
}

// --- statements of the nodes

TSqlStatement TCustomViewModel::NodeStatement(const QModelIndex &index, TSqlStatement *subtracks) const
{
    using namespace CustomViewStatements;
    // Cleared before any return, so the caller never keeps the subtracks of an earlier node.
    if (subtracks)
        *subtracks = TSqlStatement();
    const TCustomViewNode *node = Node(index);
    if (!node)
        return {};
    const QString &caption = node->Caption;
    const qint32 value = node->Value;
    switch (node->Kind) {
    case K::Artist:
    case K::ArtistWithAlbums:
        return NodeFiles(TSqlCondition("tblDetail.artist = ?", {caption}));
    case K::Album:
    case K::AlbumOfReleaseType:
        return NodeFiles(TSqlCondition("tblDetail.PictureID = ?", {value}));
    case K::Genre:
        return NodeFiles(TSqlCondition("tblDetail.genre = ?", {caption}));
    case K::Folder:
        return FolderFiles(GetFolderPath(index, true, false));
    case K::Rating:
        return NodeFiles(TSqlCondition("tblDetail.rating = ?", {value}));
    case K::Volume:
        return NodeFiles(TSqlCondition("tblDetail.alias_id = ?", {value}));
    case K::AlbumOfArtist:
        // The artist is the caption of the parent node, so an album node of this kind must stay
        // below its artist.
        return NodeFiles(TSqlCondition("tblDetail.artist = ? AND tblDetail.PictureID = ?",
                                       {Node(index.parent())->Caption, value}));
    case K::FileDate: {
        QDate day;
        QTime time;
        if (!UnpackFileDateTime(value, day, time))
            return {};
        // Covers the whole day, from the stored midnight to 23:59:59.
        return NodeFiles(
            TSqlCondition("tblDetail.file_timestamp BETWEEN ? AND ?", {value, dayAt(day, 23, 59, 59)}));
    }
    case K::Decade:
        // The decade and year lists come from both years: so do their files.
        return NodeFiles(
            TSqlCondition("tblDetail.recyear BETWEEN ? AND ? OR tblDetail.relyear BETWEEN ? AND ?",
                          {value, value + 9, value, value + 9}));
    case K::YearOfDecade:
        return NodeFiles(TSqlCondition("tblDetail.recyear = ? OR tblDetail.relyear = ?", {value, value}));
    case K::StoredQuery: {
        const StoredQueryRunner &runner = storedQueryRunner();
        TSqlStatement files;
        TSqlStatement subtrackRows;
        // The position is checked because it indexes a list kept apart from the nodes. A runner
        // that reports failure also leads to an empty statement, and subtracks stays empty.
        if (!runner || value < 0 || value >= m_storedQueryFiles.size() ||
            !runner(m_storedQueryFiles.at(value), files, subtrackRows))
            return {};
        if (subtracks)
            *subtracks = subtrackRows;
        return files;
    }
    case K::HierarchyValue:
        return NodeFiles(HierarchyWhere(index));
    case K::Mood:
        return NodeFiles(TSqlCondition("tblDetail.mood = ?", {caption}));
    case K::Situation:
        return NodeFiles(TSqlCondition("tblDetail.situation = ?", {caption}));
    case K::ReleaseType:
        return NodeFiles(TSqlCondition("tblDetail.releasetype = ?", {value}));
    case K::Quality:
        return NodeFiles(TSqlCondition("tblDetail.Quality = ?", {value}));
    case K::DuplicateTest:
        return DuplicateTest(value);
    case K::Series:
        return NodeFiles(TSqlCondition("tblDetail.PartOfSeries = ?", {caption}));
    case K::AlbumInSeries:
        return NodeFiles(TSqlCondition("tblDetail.album = ?", {caption}));
    default:
        return {};
    }
}

namespace {

// A header text of "Custom View Captions" for count files or items: the text of id + 100 is the
// same for one.
QString countCaption(int id, int count, const QString &english = QString())
{
    const auto engine = TTranslationEngine::Create();
    const QString many = engine->GetTextDef(QStringLiteral("Custom View Captions"), id, english);
    // For one item the text id + 100 is asked for, with the plural text as its default: id 16
    // looks up 116.
    return count == 1 ? engine->GetTextDef(QStringLiteral("Custom View Captions"), id + 100, many) : many;
}

} // namespace

// Finds the header text by kind. Texts marked as formats take the caption first and the count
// second, the plain ones are returned as they are.
QString TCustomViewModel::StatusText(const QModelIndex &index, int count) const
{
    const TCustomViewNode *node = Node(index);
    // Without a focused node the header still says what the list holds.
    if (!node)
        return FormatLogText(countCaption(32, count, QStringLiteral("%d files")), {count});
    // Plain texts and formats of "Custom View Captions" by kind.
    struct Entry {
        quint8 Kind;
        int TextId;
        bool Format;
    };
    static constexpr Entry kTexts[] = {
        {K::Artists, 1, false},
        {K::Artist, 16, true},
        {K::Albums, 2, false},
        {K::Album, 17, true},
        {K::Genres, 3, false},
        {K::Genre, 18, true},
        {K::Years, 4, false},
        {K::Year, 20, true},
        {K::Folders, 5, false},
        {K::Folder, 19, true},
        {K::Ratings, 6, false},
        {K::Rating, 21, true},
        {K::Libraries, 7, false},
        {K::Library, 15, true},
        {K::Volume, 22, true},
        {K::ArtistsWithAlbums, 8, false},
        {K::ArtistWithAlbums, 16, true},
        {K::AlbumOfArtist, 17, true},
        {K::FileDates, 9, false},
        {K::FileDate, 24, true},
        {K::Decades, 10, false},
        {K::Decade, 23, true},
        {K::StoredQueries, 11, false},
        {K::StoredQuery, 25, true},
        {K::Hierarchy, 29, false},
        {K::HierarchyValue, 31, true},
        {K::Moods, 12, false},
        {K::Mood, 26, true},
        {K::Situations, 13, false},
        {K::Situation, 27, true},
        {K::ReleaseTypes, 14, false},
        {K::ReleaseType, 30, true},
        {K::AlbumOfReleaseType, 16, true},
    };
    for (const Entry &entry : kTexts) {
        if (entry.Kind != node->Kind)
            continue;
        if (!entry.Format)
            return TTranslationEngine::Create()->GetText(QStringLiteral("Custom View Captions"),
                                                         entry.TextId);
        // A folder shows its full path instead of its own name, with square brackets replaced by
        // underscores.
        if (node->Kind == K::Folder)
            return FormatLogText(countCaption(entry.TextId, count),
                                 {GetFolderPath(index, true, true), count});
        if (node->Kind == K::Library) {
            // A library is counted in the database, and the passed count is ignored for it.
            const int files = m_library.CountLibraryFiles(node->Value);
            return FormatLogText(countCaption(entry.TextId, files), {node->Caption, files});
        }
        return FormatLogText(countCaption(entry.TextId, count), {node->Caption, count});
    }
    // Kinds without a text of their own name themselves: a root by its caption, a
    // node below it with what the list holds.
    if (!index.parent().isValid())
        return node->Caption;
    // Borrows the text that hierarchy values use, which also takes a caption and a count.
    return FormatLogText(countCaption(31, count), {node->Caption, count});
}

// --- finding nodes

QModelIndex TCustomViewModel::FindRootNode(quint8 kind) const
{
    for (const auto &root : m_root->Children)
        if (root->Node.Kind == kind)
            return indexOf(root.get());
    return {};
}

// Searches only nodes already in the tree, so the libraries root must have been expanded before.
QModelIndex TCustomViewModel::FindLibraryNode(qint32 libraryId) const
{
    for (const QModelIndex &node : AllNodes()) {
        const TCustomViewNode *n = Node(node);
        if (n->Kind == K::Library && n->Value == libraryId)
            return node;
    }
    return {};
}

QModelIndex TCustomViewModel::FindVolumeNode(qint32 libraryId, qint32 volumeId) const
{
    const QModelIndex library = FindLibraryNode(libraryId);
    if (!library.isValid())
        return {};
    // Volumes are direct children of their library, so no deeper search is needed. They are found
    // only once that library has been loaded.
    for (const auto &child : item(library)->Children)
        if (child->Node.Kind == K::Volume && child->Node.Value == volumeId)
            return indexOf(child.get());
    return {};
}

// Finds a node again by what it shows and holds, for use when no index survives, as after a
// rebuild. It loads nothing, so the parents have to be expanded first.
QModelIndex TCustomViewModel::FindStoredNode(const QString &caption, quint8 kind, qint32 value,
                                             const QString *parentCaption) const
{
    for (const QModelIndex &index : AllNodes()) {
        const TCustomViewNode *node = Node(index);
        if (node->Caption != caption || node->Kind != kind || node->Value != value)
            continue;
        // Tells apart equal nodes below different parents, such as one album under two artists.
        // With a null or empty parent caption the first match in tree order is taken.
        if (parentCaption && !parentCaption->isEmpty()) {
            const TCustomViewNode *parentNode = Node(index.parent());
            if (!parentNode || parentNode->Caption != *parentCaption)
                continue;
        }
        return index;
    }
    return {};
}
