#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The folders of the explorer's side bar as a lazy tree: one top node "Desktop"
// (the desktop folder) holding the home folder, "Computer" (no folder of its own:
// "/" and the mounted volumes below it) and the desktop's subfolders. A folder's
// subfolders are read when it is first expanded (fetchMore), synchronously, so
// that browsing to a folder and loading it never race a background fill.
// Refresh reads every node read before again and keeps the nodes that still exist
// (with their persistent indexes, so expanded and selected nodes stay).
//
// Paths are absolute, without a trailing "/" except for "/" itself; "Computer"
// has none.
class TFolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class TNodeKind : quint8 { Desktop, Home, Computer, Volume, Folder };
    enum : int {
        PathRole = Qt::UserRole + 1, // QString
        KindRole,                    // TNodeKind as int
    };

    // The captions are the user's texts for the two nodes without a name of their own.
    TFolderTreeModel(const QString &desktopFolder, const QString &homeFolder, const QString &desktopCaption,
                     const QString &computerCaption, QObject *parent = nullptr);
    ~TFolderTreeModel() override;

    QModelIndex DesktopIndex() const;
    QModelIndex ComputerIndex() const;
    QString PathOf(const QModelIndex &index) const;
    TNodeKind KindOf(const QModelIndex &index) const;
    QString CaptionOf(const QModelIndex &index) const;
    // A node the folder commands leave alone (no rename, delete, move, or copy
    // from it): "Desktop", the home folder, "Computer", "/", the volumes, and any
    // folder that is the desktop or home folder or a mount point. So is an
    // invalid index.
    bool IsFixedPlace(const QModelIndex &index) const;
    static bool IsMountPoint(const QString &path);

    // The node of the folder, reading the folders on the way; invalid when the
    // folder is not in the tree (missing, or below a hidden folder while hidden
    // folders are not shown). A trailing "/" does not matter.
    QModelIndex IndexOfPath(const QString &path);
    // The same without reading anything: invalid when the tree has not read the
    // folder's node yet.
    QModelIndex LoadedIndexOfPath(const QString &path);

    bool ShowHidden() const { return m_showHidden; }
    // Reads the folders again when the setting changes.
    void SetShowHidden(bool show);
    void Refresh();
    // Reads the subfolders of these folders again, where the tree has read them
    // already, as Refresh does for the whole tree; other nodes stay untouched.
    void ReadFoldersAgain(const QStringList &folders);

    // The mounted volumes shown under "Computer" besides "/": root paths and
    // captions. Replaceable for tests; by default QStorageInfo's volumes that a
    // user mounts (a device below /dev, not the root).
    struct TVolume {
        QString RootPath;
        QString Caption;
    };
    using TVolumeSource = std::function<std::vector<TVolume>()>;
    void SetVolumeSource(TVolumeSource source);
    static std::vector<TVolume> MountedVolumes();

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    struct Node;
    struct Spec;

    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const Node *node) const;
    // What the node's children should be now, in display order.
    std::vector<Spec> childSpecs(const Node &node) const;
    void populate(Node &node);
    void synchronise(Node &node);
    // read: a node's children are read first when the tree has not read them yet;
    // without it such a node has none.
    Node *childNamed(Node &node, const QString &name, bool read);
    Node *descend(Node *from, const QString &fromPath, const QString &path, bool read);
    Node *nodeOfPath(const QString &path, bool read);

    QString m_desktopFolder;
    QString m_homeFolder;
    QString m_desktopCaption;
    QString m_computerCaption;
    bool m_showHidden = false;
    TVolumeSource m_volumes;
    std::unique_ptr<Node> m_root; // invisible; holds the desktop node
};
