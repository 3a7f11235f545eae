// The commands on the custom view's own tree, offscreen: F2 on a folder node, the
// Delete key, the menus of the nodes and rows of the database list dropped on a node.
#include "dbexplorer/view/DBEViewTestSupport.h"

#include "database/core/ITagUpdateManager.h"
#include "dbexplorer/core/CustomViewModel.h"
#include "dbexplorer/core/CustomViewNode.h"
#include "dbexplorer/core/CustomViewQueryItem.h"
#include "dbexplorer/core/DBEDataset.h"
#include "dbexplorer/gui/CustomViewCommandsDrag.h"
#include "dbexplorer/gui/CustomViewCommandsGui.h"
#include "dbexplorer/gui/CustomViewCommandsWiring.h"
#include "dbexplorer/gui/DBENewCustomViewFrame.h"
#include "foundation/core/EventManagerUnit.h"

#include "support/FollowingLibrary.h"

#include <QDropEvent>
#include <QInputDialog>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

namespace K = CustomViewKind;

namespace {

// Notes each call as kind=value files and reports success without writing a tag, so the changed
// artist in the database is the commands' own work.
class WiringRecordingWriter : public ITagUpdateManager {
public:
    bool UpdateFiles(const QStringList &files, const QVariant &value, const QString &, int kind,
                     bool) override
    {
        Calls << QStringLiteral("%1=%2 %3").arg(kind).arg(value.toString()).arg(files.join(QLatin1Char(',')));
        return true;
    }
    bool ClearField(const QStringList &, int) override { return false; }
    QStringList Calls;
};

// What the database list would show: the rows of each statement the view sends.
class ListedPaths : public IEventListener {
public:
    // Listens from here until its destruction. The listener name is fixed and removal goes by
    // name, so keep one of these alive at a time.
    explicit ListedPaths(TSqlConnection &db) : m_db(db) { EventManager().AddListener(this); }
    ~ListedPaths() override { EventManager().RemoveListener(GetListenerName()); }
    QString GetListenerName() const override { return QStringLiteral("WiringListedPaths"); }
    // Events other than the choice of a node, senders of another type and empty statements are
    // passed over, and the last list stays as it was.
    void HandleEvent(quint8 event, QObject *sender) override
    {
        auto *item = qobject_cast<TCustomViewQueryItem *>(sender);
        if (event != ZvEvent::CustomViewNodeChosen || !item || item->Statement.IsEmpty())
            return;
        // Emptied after the checks above, so each statement replaces the list and an ignored event
        // does not wipe it.
        Paths.clear();
        // Runs the statement that was sent instead of just keeping it, so an outdated path in it
        // would show up as missing rows.
        QSqlQuery q = TDBEDataset::Run(m_db, item->Statement);
        while (q.next())
            Paths << q.value(int(TRecordColumn::Path)).toString() + QLatin1Char('/') +
                         q.value(int(TRecordColumn::FileName)).toString();
    }
    QStringList Paths;

private:
    TSqlConnection &m_db;
};

class WiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts = dbetest::englishTexts();
        lib = std::make_unique<dbetest::Library>();
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
        volume = lib->volume(lib->library(QStringLiteral("Lib")), QStringLiteral("Vol"));
        // canonicalPath is empty for a folder that does not exist, so the first attempt may yield
        // nothing and is repeated once the folder is made. The resolved form matters because
        // folderNode compares this path with the captions of the mount points, where a symbolic
        // link would not match.
        music = QDir(lib->home.file(QStringLiteral("m"))).canonicalPath();
        if (music.isEmpty()) {
            QDir().mkpath(lib->home.file(QStringLiteral("m")));
            music = QDir(lib->home.file(QStringLiteral("m"))).canonicalPath();
        }
        DatabaseGuiContext().Main = lib->zelvar.get();
    }
    void TearDown() override
    {
        // The frame was built on the library, so it goes first and the library last, with the
        // global pointers cleared in between.
        frame.reset();
        SetTagUpdateManager(nullptr);
        DatabaseGuiContext() = TDatabaseGuiContext();
        MessageService::setHandler({});
        lib.reset();
    }
    // Kept out of SetUp so that a test can put its folders and rows in place before the tree is
    // built.
    void createFrame()
    {
        frame = std::make_unique<TDBENewCustomViewFrame>(nullptr, lib->zelvar.get());
        commands = AttachCustomViewCommands(frame.get());
        // Gives the tree room for its nodes: dropOn takes its position from their rectangles, even
        // in a test that does not show the frame.
        frame->resize(300, 600);
    }
    TCustomViewModel &model() const { return *frame->Model(); }
    // Returns the first row whose caption matches exactly, case included, or an invalid index. It
    // sees the rows the model holds at that moment, so callers expand the parent first.
    QModelIndex child(const QModelIndex &parent, const QString &caption) const
    {
        for (int row = 0; row < model().rowCount(parent); ++row)
            if (model().Node(model().index(row, 0, parent))->Caption == caption)
                return model().index(row, 0, parent);
        return {};
    }
    // The folder's node, found from the folders root down its mount point.
    QModelIndex folderNode(const QString &path)
    {
        const QModelIndex root = model().FindRootNode(K::Folders);
        frame->ExpandNode(root);
        QModelIndex mount;
        QString mountPath;
        for (int row = 0; row < model().rowCount(root); ++row) {
            const QModelIndex drive = model().index(row, 0, root);
            const QString caption = model().Node(drive)->Caption;
            // The slash keeps "/home" from matching "/homework", and a root that already ends in
            // one does not get a second.
            const QString prefix = caption.endsWith(QLatin1Char('/')) ? caption : caption + QLatin1Char('/');
            // The longest mount point wins. For "/home/u/m" both "/" and "/home" fit, and "/home"
            // with its 5 characters replaces "/" with 1, whatever their order in the tree.
            if (path.startsWith(prefix) && caption.size() > mountPath.size()) {
                mount = drive;
                mountPath = caption;
            }
        }
        QModelIndex node = mount;
        // What is left below the mount point: "/home/u/m" under "/home" leaves "/u/m", which
        // splits into "u" and "m". The empty part before the first slash is skipped.
        const QString rest = path.mid(mountPath.size());
        for (const QString &part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            // A missing mount point or folder ends the walk with an invalid index, which callers
            // check with isValid.
            if (!node.isValid())
                return {};
            // The node must be opened before its children are looked up, one level at a time down
            // to the folder.
            frame->ExpandNode(node);
            node = child(node, part);
        }
        return node;
    }
    QString pathOf(qint64 id)
    {
        return lib->db().Scalar(QStringLiteral("SELECT path FROM tblDetail WHERE id = ?"), {id}).toString();
    }
    // Plays a drag as the tree receives it, with the enter event first. If that is refused no drop
    // is sent, as in a real drag. The target must be laid out, since its rectangle gives the
    // position.
    void dropOn(const QModelIndex &target, const QList<qint64> &ids)
    {
        // The events hold a plain pointer to the data, so it has to live until both have been
        // delivered.
        std::unique_ptr<QMimeData> data(DBEListDrag::CreateData(ids));
        const QPoint at = frame->VST->visualRect(target).center();
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame->VST->viewport(), &enter);
        Accepted = enter.isAccepted();
        if (!Accepted)
            return;
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame->VST->viewport(), &drop);
    }

    std::shared_ptr<TTranslationEngine> texts;
    std::unique_ptr<dbetest::Library> lib;
    int volume = 0;
    QString music;
    std::unique_ptr<TDBENewCustomViewFrame> frame;
    TCustomViewCommandsGui *commands = nullptr;
    QStringList Messages;
    bool Accepted = false;
};

TEST_F(WiringTest, F2OnAFolderNodeRenamesTheFolderAndItsRows)
{
    // The rows follow the rename as the program has them follow it.
    const zvtest::FollowingLibrary following(*lib->zelvar);
    const QString old = music + QStringLiteral("/Music");
    QDir().mkpath(old + QStringLiteral("/a"));
    const qint64 top = lib->file(volume, old, QStringLiteral("x.mp3"));
    const qint64 below = lib->file(volume, old + QStringLiteral("/a"), QStringLiteral("y.mp3"));
    // Shares its first letters with the renamed folder. A rename that replaced the bare prefix
    // would turn "Music2" into "Songs2"; the row must keep its path.
    const qint64 sibling = lib->file(volume, music + QStringLiteral("/Music2"), QStringLiteral("z.mp3"));
    createFrame();
    frame->show();
    frame->activateWindow();
    // F2 has to arrive at the tree as a shortcut, which needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    const QModelIndex node = folderNode(old);
    ASSERT_TRUE(node.isValid());
    frame->VST->setCurrentIndex(node);
    frame->VST->setFocus();
    // No call to UpdateActions here: making the node current is enough to bring the actions up to
    // date.
    ASSERT_TRUE(frame->RenameFolderAction->isEnabled());
    EXPECT_EQ(frame->NodePopupMenu(), commands->DrivesPopupMenu);

    // The name dialog blocks the key press below, so the answer is queued first and runs inside
    // the dialog's loop.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->textValue(), QStringLiteral("Music"));
        dialog->setTextValue(QStringLiteral("Songs"));
        dialog->accept();
    });
    QTest::keyClick(frame->VST, Qt::Key_F2);

    EXPECT_TRUE(QFileInfo(music + QStringLiteral("/Songs/a")).isDir());
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(pathOf(top), music + QStringLiteral("/Songs"));
    // The row one level further down changes just its leading part and keeps "/a".
    EXPECT_EQ(pathOf(below), music + QStringLiteral("/Songs/a"));
    EXPECT_EQ(pathOf(sibling), music + QStringLiteral("/Music2"));
    // The tree was built again and shows the new name.
    EXPECT_TRUE(folderNode(music + QStringLiteral("/Songs")).isValid());
}

TEST_F(WiringTest, AfterF2TheListShowsTheFilesAtTheirNewPaths)
{
    // The rows follow the rename as the program has them follow it.
    const zvtest::FollowingLibrary following(*lib->zelvar);
    const QString old = music + QStringLiteral("/Music");
    QDir().mkpath(old);
    lib->file(volume, old, QStringLiteral("x.mp3"));
    lib->file(volume, old, QStringLiteral("y.mp3"));
    createFrame();
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // Set up before the node becomes current, because the statement to catch is sent by that
    // change.
    ListedPaths list(lib->db());
    const QModelIndex node = folderNode(old);
    ASSERT_TRUE(node.isValid());
    frame->VST->setCurrentIndex(node);
    frame->VST->setFocus();
    // Shows that the list was filled from the old path beforehand, so the later check proves a new
    // statement and not a first one.
    EXPECT_EQ(list.Paths, (QStringList{old + "/x.mp3", old + "/y.mp3"}));

    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setTextValue(QStringLiteral("Songs"));
        dialog->accept();
    });
    QTest::keyClick(frame->VST, Qt::Key_F2);

    const QString renamed = music + QStringLiteral("/Songs");
    // Nothing is clicked after the rename, so the view itself must have sent a statement for the
    // new path.
    EXPECT_EQ(list.Paths, (QStringList{renamed + "/x.mp3", renamed + "/y.mp3"}));
    // Asserted because the next line reads through the pointer. The rebuilt tree must have put the
    // focus back on the renamed folder.
    ASSERT_NE(frame->FocusedNodeData(), nullptr);
    EXPECT_EQ(frame->FocusedNodeData()->Caption, QStringLiteral("Songs"));
}

TEST_F(WiringTest, ListRowsDroppedOnAnArtistGetItAndAFolderSelectionRefusesThem)
{
    const qint64 a = lib->file(volume, music, QStringLiteral("a.mp3"), {{"artist", "Abba"}});
    // This row is there to give the tree a Cher node to drop on.
    lib->file(volume, music, QStringLiteral("b.mp3"), {{"artist", "Cher"}});
    createFrame();
    WiringRecordingWriter writer;
    SetTagUpdateManager(&writer);
    const QModelIndex artists = model().FindRootNode(K::Artists);
    frame->ExpandNode(artists);
    // The current node counts as the source of the dragged rows, so this decides what a target
    // will take.
    frame->VST->setCurrentIndex(child(artists, QStringLiteral("Abba")));

    dropOn(child(artists, QStringLiteral("Cher")), {a});
    EXPECT_TRUE(Accepted);
    // The file's tag is written once, and the row then carries the artist of the node it was
    // dropped on.
    EXPECT_EQ(writer.Calls.size(), 1);
    EXPECT_EQ(lib->db().Scalar(QStringLiteral("SELECT artist FROM tblDetail WHERE id = ?"), {a}).toString(),
              QStringLiteral("Cher"));

    // With a folder selected, an artist takes nothing.
    frame->VST->setCurrentIndex(folderNode(music));
    // Looked up again because the tree may have been rebuilt since the first drop, and a
    // QModelIndex must not be kept across such a change.
    const QModelIndex again = model().FindRootNode(K::Artists);
    frame->ExpandNode(again);
    dropOn(child(again, QStringLiteral("Cher")), {a});
    // Refused as early as the drag enter, so no drop is sent and the writer still has its one call
    // from before.
    EXPECT_FALSE(Accepted);
    EXPECT_EQ(writer.Calls.size(), 1);
}

} // namespace
