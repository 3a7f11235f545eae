/*
 * Presents the folders as a tree that is read from disk only where it is opened. A hidden root
 * holds the Desktop node, below which come the home folder, Computer with its volumes, and the
 * desktop's own folders. childSpecs works out which children a node should have; populate creates
 * them the first time, and synchronise later changes the existing ones to match. Model indexes
 * carry raw Node pointers, so rows may change only between the begin and end calls, and Row must
 * equal the node's place in its parent.
 */
#include "FolderTreeModel.h"

#include "foundation/core/NaturalSort.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <functional>

// Nodes are held by unique_ptr, so their addresses survive when Children grows or shifts.
// Populated tells a folder not yet read from one that was read and is empty. Row spares parent() a
// search.
struct TFolderTreeModel::Node {
    QString Caption;
    QString Path;
    TNodeKind Kind = TNodeKind::Folder;
    Node *Parent = nullptr;
    int Row = 0;
    bool Populated = false;
    std::vector<std::unique_ptr<Node>> Children;
};

// A child as it ought to be now, compared with the existing nodes before any is made.
struct TFolderTreeModel::Spec {
    QString Caption;
    QString Path;
    TNodeKind Kind;
};

namespace {

// Gives an empty text for a relative path, which the callers treat as no folder. "/music/../a/"
// becomes "/a", so equal folders compare equal as texts.
QString cleanAbsolute(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return QString();
    return QDir::cleanPath(path);
}

// The root already ends with a slash; a second one would make "//music", which matches no cleaned
// path.
QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Strictly below: a folder is not below itself. The slash test keeps "/music2" from counting as
// below "/music".
bool isBelow(const QString &path, const QString &folder)
{
    if (folder == QLatin1String("/"))
        return path.size() > 1 && path.startsWith(folder);
    return path.size() > folder.size() && path.startsWith(folder) &&
           path.at(folder.size()) == QLatin1Char('/');
}

// "Computer" has no path; the others are told apart by theirs.
QString keyOf(const QString &path)
{
    // Real paths start with "/", so this key cannot equal one of them.
    return path.isEmpty() ? QStringLiteral(":computer") : path;
}

} // namespace

TFolderTreeModel::TFolderTreeModel(const QString &desktopFolder, const QString &homeFolder,
                                   const QString &desktopCaption, const QString &computerCaption,
                                   QObject *parent)
    : QAbstractItemModel(parent), m_desktopFolder(cleanAbsolute(desktopFolder)),
      m_homeFolder(cleanAbsolute(homeFolder)), m_desktopCaption(desktopCaption),
      m_computerCaption(computerCaption), m_volumes(&TFolderTreeModel::MountedVolumes),
      m_root(std::make_unique<Node>())
{
    // The root counts as read and keeps this one child, which is why front() may be used on it
    // throughout.
    m_root->Populated = true;
    auto desktop = std::make_unique<Node>();
    desktop->Caption = m_desktopCaption;
    desktop->Path = m_desktopFolder;
    desktop->Kind = TNodeKind::Desktop;
    desktop->Parent = m_root.get();
    m_root->Children.push_back(std::move(desktop));
}

// Defined here because destroying the nodes needs the complete Node type.
TFolderTreeModel::~TFolderTreeModel() = default;

// Does not read anything itself; the new source is used the next time the children of Computer are
// worked out. An empty source brings back the mounted volumes.
void TFolderTreeModel::SetVolumeSource(TVolumeSource source)
{
    m_volumes = source ? std::move(source) : TVolumeSource(&TFolderTreeModel::MountedVolumes);
}

std::vector<TFolderTreeModel::TVolume> TFolderTreeModel::MountedVolumes()
{
    std::vector<TVolume> volumes;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        const QString device = QString::fromLocal8Bit(volume.device());
        // Pseudo and loop file systems, the boot partition and single bind-mounted
        // files are nothing a user keeps music on.
        if (!volume.isValid() || !volume.isReady() || root == QLatin1String("/") ||
            !device.startsWith(QLatin1String("/dev/")) || device.startsWith(QLatin1String("/dev/loop")) ||
            root == QLatin1String("/boot") || root.startsWith(QLatin1String("/boot/")) ||
            !QFileInfo(root).isDir())
            continue;
        const QString label = volume.name();
        // Both texts are filled in at once, so a label that holds "%2" stays as it is. "Music" at
        // "/mnt/m" shows as "Music (/mnt/m)".
        volumes.push_back({root, label.isEmpty() ? root : QStringLiteral("%1 (%2)").arg(label, root)});
    }
    return volumes;
}

// QStorageInfo finds the volume that holds the path, so the two are equal only when the path is
// that volume's root.
bool TFolderTreeModel::IsMountPoint(const QString &path)
{
    const QStorageInfo volume(path);
    return volume.isValid() && QDir::cleanPath(volume.rootPath()) == QDir::cleanPath(path);
}

bool TFolderTreeModel::IsFixedPlace(const QModelIndex &index) const
{
    // Validity is tested first because KindOf gives Folder, the root's default kind, for an
    // invalid index.
    if (!index.isValid() || KindOf(index) != TNodeKind::Folder)
        return true;
    // The same place can also appear as an ordinary folder, such as the home folder reached
    // through "/", so the path is checked as well as the kind.
    const QString path = QDir::cleanPath(PathOf(index));
    return path.isEmpty() || path == QLatin1String("/") || path == QDir::cleanPath(m_desktopFolder) ||
           path == QDir::cleanPath(m_homeFolder) || IsMountPoint(path);
}

TFolderTreeModel::Node *TFolderTreeModel::nodeOf(const QModelIndex &index) const
{
    // An invalid index stands for the hidden root, as Qt's models expect for the top level.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

QModelIndex TFolderTreeModel::indexOf(const Node *node) const
{
    // Accepts null, so a failed search can be passed straight in and becomes an invalid index.
    if (!node || node == m_root.get())
        return QModelIndex();
    return createIndex(node->Row, 0, const_cast<Node *>(node));
}

QModelIndex TFolderTreeModel::DesktopIndex() const
{
    return indexOf(m_root->Children.front().get());
}

// Finds Computer only after the desktop node has been read; until then the index is invalid.
QModelIndex TFolderTreeModel::ComputerIndex() const
{
    const Node *desktop = m_root->Children.front().get();
    for (const auto &child : desktop->Children)
        if (child->Kind == TNodeKind::Computer)
            return indexOf(child.get());
    return QModelIndex();
}

QString TFolderTreeModel::PathOf(const QModelIndex &index) const
{
    return index.isValid() ? nodeOf(index)->Path : QString();
}

TFolderTreeModel::TNodeKind TFolderTreeModel::KindOf(const QModelIndex &index) const
{
    return nodeOf(index)->Kind;
}

QString TFolderTreeModel::CaptionOf(const QModelIndex &index) const
{
    return index.isValid() ? nodeOf(index)->Caption : QString();
}

std::vector<TFolderTreeModel::Spec> TFolderTreeModel::childSpecs(const Node &node) const
{
    std::vector<Spec> specs;
    QString folder = node.Path;
    switch (node.Kind) {
    case TNodeKind::Desktop:
        if (!m_homeFolder.isEmpty())
            specs.push_back({QDir(m_homeFolder).dirName(), m_homeFolder, TNodeKind::Home});
        specs.push_back({m_computerCaption, QString(), TNodeKind::Computer});
        // A desktop that is the home folder itself shows its folders there only.
        if (m_desktopFolder == m_homeFolder)
            folder.clear();
        break;
    case TNodeKind::Computer: {
        // "/" is put first and skipped in the list below, so it appears once whatever the source
        // returns.
        specs.push_back({QStringLiteral("/"), QStringLiteral("/"), TNodeKind::Volume});
        std::vector<TVolume> volumes = m_volumes ? m_volumes() : std::vector<TVolume>();
        // Sorted by path because a source may change its order between calls, while synchronise
        // needs a constant one.
        std::sort(volumes.begin(), volumes.end(),
                  [](const TVolume &a, const TVolume &b) { return a.RootPath < b.RootPath; });
        for (const TVolume &volume : volumes) {
            const QString root = cleanAbsolute(volume.RootPath);
            if (!root.isEmpty() && root != QLatin1String("/"))
                specs.push_back({volume.Caption, root, TNodeKind::Volume});
        }
        return specs;
    }
    default:
        break;
    }
    // Reached by nodes with a folder of their own; the desktop's folders go after its two fixed
    // entries.
    if (folder.isEmpty())
        return specs;
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
    if (m_showHidden)
        filters |= QDir::Hidden;
    QStringList names = QDir(folder).entryList(filters, QDir::NoSort);
    // Equal in the natural order (names that differ in case only) still needs one
    // fixed order, which Refresh relies on.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = NaturalCompare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    specs.reserve(specs.size() + std::size_t(names.size()));
    for (const QString &name : std::as_const(names))
        specs.push_back({name, joined(folder, name), TNodeKind::Folder});
    return specs;
}

void TFolderTreeModel::populate(Node &node)
{
    if (node.Populated)
        return;
    std::vector<Spec> specs = childSpecs(node);
    // Marked before the rows are announced, so a view that asks canFetchMore in response gets
    // false. A folder without subfolders is marked too and is not read at each opening.
    node.Populated = true;
    // An insertion of no rows must not be announced, as its last row would be -1.
    if (specs.empty())
        return;
    beginInsertRows(indexOf(&node), 0, int(specs.size()) - 1);
    node.Children.reserve(specs.size());
    for (Spec &spec : specs) {
        auto child = std::make_unique<Node>();
        child->Caption = std::move(spec.Caption);
        child->Path = std::move(spec.Path);
        child->Kind = spec.Kind;
        child->Parent = &node;
        child->Row = int(node.Children.size());
        node.Children.push_back(std::move(child));
    }
    endInsertRows();
}

// Changes only what differs, so kept nodes hold on to their children and a view to its expanded
// rows. With a, c, d present and a, b, d wanted, c is removed, b is inserted at row 1 and d is
// kept.
void TFolderTreeModel::synchronise(Node &node)
{
    // A node that was never opened needs no work; populate will read its state when the time
    // comes.
    if (!node.Populated)
        return;
    const std::vector<Spec> specs = childSpecs(node);
    QSet<QString> wanted;
    wanted.reserve(qsizetype(specs.size()));
    for (const Spec &spec : specs)
        wanted.insert(keyOf(spec.Path));
    const QModelIndex parent = indexOf(&node);
    auto renumber = [&node](std::size_t from) {
        for (std::size_t i = from; i < node.Children.size(); ++i)
            node.Children[i]->Row = int(i);
    };
    auto removeAt = [&](std::size_t row) {
        beginRemoveRows(parent, int(row), int(row));
        node.Children.erase(node.Children.begin() + std::ptrdiff_t(row));
        // Renumbered before the end call, since views may ask for indexes in answer to it and
        // those are built from Row.
        renumber(row);
        endRemoveRows();
    };
    // Goes backwards, so a removal does not shift the rows still to be looked at.
    for (std::size_t i = node.Children.size(); i-- > 0;)
        if (!wanted.contains(keyOf(node.Children[i]->Path)))
            removeAt(i);
    // Both lists keep one order, so what stays is a subsequence of what is wanted.
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const Spec &spec = specs[i];
        // At the end of each round the children up to i equal the wanted ones up to i.
        if (i < node.Children.size() && node.Children[i]->Path == spec.Path) {
            Node &kept = *node.Children[i];
            if (kept.Caption != spec.Caption) {
                kept.Caption = spec.Caption;
                const QModelIndex at = indexOf(&kept);
                emit dataChanged(at, at);
            }
            continue;
        }
        beginInsertRows(parent, int(i), int(i));
        auto child = std::make_unique<Node>();
        child->Caption = spec.Caption;
        child->Path = spec.Path;
        child->Kind = spec.Kind;
        child->Parent = &node;
        node.Children.insert(node.Children.begin() + std::ptrdiff_t(i), std::move(child));
        renumber(i);
        endInsertRows();
    }
    // The first specs.size() children now match, so whatever stands behind them is surplus, as
    // after a change of order.
    while (node.Children.size() > specs.size())
        removeAt(node.Children.size() - 1);
    // Goes down into the kept nodes; those just inserted are unread and return at once.
    for (const auto &child : node.Children)
        synchronise(*child);
}

void TFolderTreeModel::Refresh()
{
    synchronise(*m_root->Children.front());
}

void TFolderTreeModel::SetShowHidden(bool show)
{
    // Saves reading every opened folder again when nothing changes.
    if (show == m_showHidden)
        return;
    m_showHidden = show;
    Refresh();
}

TFolderTreeModel::Node *TFolderTreeModel::childNamed(Node &node, const QString &name, bool read)
{
    if (read)
        populate(node);
    // Home, Computer and the volumes are passed over, since a folder on the desktop could bear the
    // same caption. For plain folders the caption is the file name.
    for (const auto &child : node.Children)
        if (child->Kind == TNodeKind::Folder && child->Caption == name)
            return child.get();
    return nullptr;
}

TFolderTreeModel::Node *TFolderTreeModel::descend(Node *from, const QString &fromPath, const QString &path,
                                                  bool read)
{
    if (!from)
        return nullptr;
    Node *node = from;
    // From "/music" to "/music/a/b" the parts are a and b. Equal paths leave no parts, and the
    // starting node itself is the answer.
    const QStringList parts = path.mid(fromPath.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        node = childNamed(*node, part, read);
        if (!node)
            return nullptr;
    }
    return node;
}

// Tries the desktop, then the home folder, then the volumes, so a folder that shows in several
// places is found at the first that leads to it. A failed descent, for instance at a folder not
// listed there, falls through to the next. With read false nothing is loaded, and an unread node
// on the way ends that branch.
TFolderTreeModel::Node *TFolderTreeModel::nodeOfPath(const QString &path, bool read)
{
    const QString wanted = cleanAbsolute(path);
    if (wanted.isEmpty())
        return nullptr;
    Node *desktop = m_root->Children.front().get();
    // When the desktop is also the home folder, the folder itself is found here, but what lies
    // below it is looked for under Home.
    if (wanted == m_desktopFolder)
        return desktop;
    if (read)
        populate(*desktop);
    auto childOfKind = [](Node *parent, TNodeKind kind) -> Node * {
        for (const auto &child : parent->Children)
            if (child->Kind == kind)
                return child.get();
        return nullptr;
    };
    if (!m_desktopFolder.isEmpty() && m_desktopFolder != m_homeFolder && isBelow(wanted, m_desktopFolder)) {
        if (Node *found = descend(desktop, m_desktopFolder, wanted, read))
            return found;
    }
    if (!m_homeFolder.isEmpty() && (wanted == m_homeFolder || isBelow(wanted, m_homeFolder))) {
        if (Node *found = descend(childOfKind(desktop, TNodeKind::Home), m_homeFolder, wanted, read))
            return found;
    }
    // Absent while the desktop is unread, which can happen only with read false.
    Node *computer = childOfKind(desktop, TNodeKind::Computer);
    if (!computer)
        return nullptr;
    if (read)
        populate(*computer);
    // The volume with the longest root that holds the folder; "/" holds them all.
    Node *volume = nullptr;
    // For "/mnt/usb/a" both "/" and "/mnt/usb" fit, and the longer one wins.
    for (const auto &child : computer->Children) {
        if ((wanted == child->Path || isBelow(wanted, child->Path)) &&
            (!volume || child->Path.size() > volume->Path.size()))
            volume = child.get();
    }
    return descend(volume, volume ? volume->Path : QString(), wanted, read);
}

// Reads the folders on the way from disk, so it may insert rows before it returns.
QModelIndex TFolderTreeModel::IndexOfPath(const QString &path)
{
    return indexOf(nodeOfPath(path, true));
}

// Looks through the loaded nodes without changing the model.
QModelIndex TFolderTreeModel::LoadedIndexOfPath(const QString &path)
{
    return indexOf(nodeOfPath(path, false));
}

void TFolderTreeModel::ReadFoldersAgain(const QStringList &folders)
{
    QSet<QString> wanted;
    for (const QString &folder : folders)
        if (const QString clean = cleanAbsolute(folder); !clean.isEmpty())
            wanted.insert(clean);
    if (wanted.isEmpty())
        return;
    // A folder can show in two places (below the home folder and below "/"); each
    // read node of it is read again. A node may go while an earlier one is read
    // again, so they are looked for afresh each time.
    std::function<Node *(Node &, const QString &, const QSet<const Node *> &)> find =
        [&find](Node &node, const QString &path, const QSet<const Node *> &skip) -> Node * {
        // Unread nodes are left out; they have nothing to refresh.
        if (node.Path == path && node.Populated && !skip.contains(&node))
            return &node;
        for (const auto &child : node.Children)
            if (Node *found = find(*child, path, skip))
                return found;
        return nullptr;
    };
    for (const QString &path : std::as_const(wanted)) {
        // Holds addresses for comparison only, as a node in it may have been deleted by a later
        // pass. Each round adds one node, so the search does not return to it.
        QSet<const Node *> done;
        while (Node *node = find(*m_root, path, done)) {
            done.insert(node);
            synchronise(*node);
        }
    }
}

QModelIndex TFolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *node = nodeOf(parent);
    if (column != 0 || row < 0 || std::size_t(row) >= node->Children.size())
        return QModelIndex();
    // The index carries the child itself; nodeOf and parent rely on that.
    return createIndex(row, 0, node->Children[std::size_t(row)].get());
}

QModelIndex TFolderTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    // The Desktop's parent is the hidden root, which indexOf turns into the invalid index of a
    // top-level item.
    return indexOf(nodeOf(child)->Parent);
}

int TFolderTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    // An unread node reports 0 rows; the count does not touch the disk.
    return int(nodeOf(parent)->Children.size());
}

int TFolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TFolderTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node *node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return node->Caption;
    case Qt::ToolTipRole:
        // Computer has no path, so its caption stands in for one.
        return node->Path.isEmpty() ? node->Caption : node->Path;
    case PathRole:
        return node->Path;
    case KindRole:
        return int(node->Kind);
    default:
        return QVariant();
    }
}

Qt::ItemFlags TFolderTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without a path there is no folder to drag or to drop into.
    if (!nodeOf(index)->Path.isEmpty())
        flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return flags;
}

bool TFolderTreeModel::hasChildren(const QModelIndex &parent) const
{
    const Node *node = nodeOf(parent);
    // An unread node claims to have children so that a view offers to open it. If reading then
    // finds none, the claim is withdrawn.
    return !node->Populated || !node->Children.empty();
}

bool TFolderTreeModel::canFetchMore(const QModelIndex &parent) const
{
    // The hidden root is left out, as its child exists from the start.
    return parent.isValid() && !nodeOf(parent)->Populated;
}

void TFolderTreeModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        populate(*nodeOf(parent));
}
