#pragma once

#include "CustomViewNode.h"
#include "DatabaseFields.h"

#include "database/core/SqlStatement.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TZelvarDataModule;

// The custom browse tree over the library database: fixed roots chosen and
// ordered by the settings, children read from the database the first time a
// node is expanded (Qt's fetchMore, or LoadChildren), and for each node the
// statement that lists its files. Widget-free; the frame shows it in a tree view
// and maps the image numbers to pictures.
class TCustomViewModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role : int { KindRole = Qt::UserRole + 1, ValueRole, ImageRole, SelectedImageRole };

    // Runs a stored query's file: its statement on the standard record query and
    // the one for the subtrack rows (may stay empty); false when it cannot.
    using StoredQueryRunner =
        std::function<bool(const QString &file, TSqlStatement &files, TSqlStatement &subtracks)>;

    explicit TCustomViewModel(TZelvarDataModule &library, QObject *parent = nullptr);
    ~TCustomViewModel() override;

    // The search's query builder by default; tests put their own in its place and
    // an empty runner restores the builder.
    static void SetStoredQueryRunner(StoredQueryRunner runner);
    static const StoredQueryRunner &GetStoredQueryRunner();

    // ---- inputs
    // The filter frame's condition at the time a list is read; none by default.
    void SetFilter(std::function<TSqlCondition()> filter) { m_filter = std::move(filter); }
    // Fills the descriptions and files of the stored queries; none by default.
    void SetStoredQueryLister(std::function<void(QStringList &names, QStringList &files)> lister)
    {
        m_storedQueryLister = std::move(lister);
    }
    // Told of a list that could not be read (the children read before it stay).
    void SetErrorHandler(std::function<void(const QString &message)> handler)
    {
        m_onError = std::move(handler);
    }

    // The levels of the user-defined hierarchy as the settings hold them (column
    // names); only the catalogue's columns become levels.
    void SetHierarchy(const QStringList &levels);
    const QStringList &Hierarchy() const { return m_hierarchy; }
    const QStringList &Levels() const { return m_levels; }
    QString HierarchyRootCaption() const;
    const TDatabaseFields &Catalogue() const { return m_catalogue; }

    // ";"-separated root kinds and their "1" (shown) marks; the series root is
    // added last when the order lacks it.
    void BuildRootNodes(const QString &orderList, const QString &visibleList);
    void Clear();

    // ---- QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    // LoadChildren; a failure goes to the error handler.
    void fetchMore(const QModelIndex &parent) override;

    // ---- nodes
    TCustomViewNode *Node(const QModelIndex &index) const;
    QModelIndex AddNode(const QString &caption, int selectedImage, int image, quint8 kind,
                        const QModelIndex &parent, qint32 value, bool hasChildren);
    // The number as caption (for "songlength" its time without hours).
    QModelIndex AddNumberNode(const QString &column, qint32 number, int selectedImage, int image, quint8 kind,
                              const QModelIndex &parent, bool hasChildren);
    void RemoveNode(const QModelIndex &index);
    void SetCaption(const QModelIndex &index, const QString &caption);
    void SetImages(const QModelIndex &index, int image, int selectedImage);
    void SetHasChildren(const QModelIndex &index, bool hasChildren);
    // Reads the node's children once (marks it Loaded); throws EDatabaseError.
    void LoadChildren(const QModelIndex &index);
    // 0 for a root.
    int Level(const QModelIndex &index) const;
    // Every node in tree order (a node before its children).
    QList<QModelIndex> AllNodes() const;

    // ---- what the nodes stand for
    // The folder of a folder node: its mount point, then its folders joined
    // with "/"; with the trailing "/" unless excluded, "[" and "]" made "_" when asked.
    QString GetFolderPath(const QModelIndex &index, bool excludeTrailingSeparator,
                          bool replaceBrackets) const;
    // The files of the node (empty for a node that lists none); subtracks gets
    // the subtrack rows' statement of a stored query.
    TSqlStatement NodeStatement(const QModelIndex &index, TSqlStatement *subtracks = nullptr) const;
    // Whether the library's folders now differ from the children a folder node (or
    // the folders root) read; false for a node that has read none. Throws
    // EDatabaseError.
    bool FolderChildrenOutdated(const QModelIndex &index) const;
    // The header text for the node with count items.
    QString StatusText(const QModelIndex &index, int count) const;
    // The hierarchy levels' conditions of a kind-27 node and its ancestors.
    TSqlCondition HierarchyWhere(const QModelIndex &index) const;

    QModelIndex FindRootNode(quint8 kind) const;
    QModelIndex FindLibraryNode(qint32 libraryId) const;
    QModelIndex FindVolumeNode(qint32 libraryId, qint32 volumeId) const;
    // The first node in tree order with the caption, kind and value, and, when
    // parentCaption is given, under a parent of that caption.
    QModelIndex FindStoredNode(const QString &caption, quint8 kind, qint32 value,
                               const QString *parentCaption = nullptr) const;

    const QStringList &StoredQueryNames() const { return m_storedQueryNames; }
    const QStringList &StoredQueryFiles() const { return m_storedQueryFiles; }
    // A query saved while the stored-queries root is loaded: one more node.
    void AppendStoredQuery(const QString &name, const QString &file);

private:
    struct Item;

    Item *item(const QModelIndex &index) const;
    QModelIndex indexOf(Item *item) const;
    void insertChildren(const QModelIndex &parent, std::vector<std::unique_ptr<Item>> children);
    TSqlCondition filter() const;
    QString customViewText(int id) const;

    void loadList(const QModelIndex &parent, const TSqlStatement &statement, quint8 childKind, int image,
                  bool hasChildren);
    void loadAlbums(const QModelIndex &parent, const TSqlStatement &statement, quint8 childKind,
                    int captionColumn);
    void loadRatings(const QModelIndex &parent);
    void loadReleaseTypes(const QModelIndex &parent);
    void loadQualities(const QModelIndex &parent);
    void loadLibraries(const QModelIndex &parent);
    void loadVolumes(const QModelIndex &parent);
    void loadFileDates(const QModelIndex &parent);
    void loadDecades(const QModelIndex &parent);
    void loadYears(const QModelIndex &parent);
    void loadStoredQueries(const QModelIndex &parent);
    void loadMounts(const QModelIndex &parent);
    void loadFolders(const QModelIndex &parent);
    // The mount points holding stored folders, with their pictures.
    std::vector<std::pair<QString, int>> mountsOfFolders() const;
    // The names of the folder node's children as the library has them now.
    QStringList subfolderNames(const QModelIndex &parent) const;
    void loadHierarchy(const QModelIndex &parent);

    TZelvarDataModule &m_library;
    std::unique_ptr<Item> m_root;
    TDatabaseFields m_catalogue{false, false};
    QStringList m_hierarchy;
    QStringList m_levels;
    QStringList m_storedQueryNames;
    QStringList m_storedQueryFiles;
    std::function<TSqlCondition()> m_filter;
    std::function<void(QStringList &, QStringList &)> m_storedQueryLister;
    std::function<void(const QString &)> m_onError;
};
