// The custom view's commands as the user starts them: questions, dialogs, the
// events they post, and what lands in the library and on disk.

#include "database/addfiles/AddFilesSupport.h"
#include "dbexplorer/DBETestSupport.h"
#include "mainwindow/ExplorerTestFiles.h"
#include "mainwindow/gui/ListTestSupport.h"
#include "mainwindow/gui/ViewTestSupport.h"

#include "database/core/ITagUpdateManager.h"
#include "database/core/JobProgress.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/DatabaseGuiContext.h"
#include "dbexplorer/core/DBEStatements.h"
#include "dbexplorer/gui/CustomViewCommandsDrag.h"
#include "dbexplorer/gui/CustomViewCommandsGui.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/core/MessageService.h"
#include "mainwindow/gui/ToolFactory.h"
#include "mainwindow/gui/ToolInterfaces.h"

#include "support/FollowingLibrary.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace {

// Events with the payloads the commands post.
class PayloadRecorder : public IEventListener {
public:
    // The base registration can use the name at once, because m_name is initialised before the
    // constructor body runs.
    PayloadRecorder() { EventManager().AddListener(this); }
    ~PayloadRecorder() override { EventManager().RemoveListener(GetListenerName()); }
    QString GetListenerName() const override { return m_name; }
    // Writes each event as number(name:id), so a library called Lib with id 1 posted as event 7
    // reads "7(Lib:1)". A null sender or one of another type leaves the brackets empty, as in
    // "16()". The order of the entries is the order of posting.
    void HandleEvent(quint8 event, QObject *sender) override
    {
        QString text;
        if (auto *library = qobject_cast<TNewLibraryItem *>(sender))
            text = QStringLiteral("%1:%2").arg(library->Name).arg(library->LibraryId);
        else if (auto *volume = qobject_cast<TNewVolumeItem *>(sender))
            text = QStringLiteral("%1:%2").arg(volume->Name).arg(volume->VolumeId);
        Events << QStringLiteral("%1(%2)").arg(event).arg(text);
    }
    QStringList Events;

private:
    // A fresh name for each recorder lets two of them listen at once, and the destructor, which
    // removes by name, takes out its own registration and not the other's.
    QString m_name = QUuid::createUuid().toString();
};

// Answers the volume question without a window. Zero and above count as chosen; a negative id
// plays the user who cancels.
class FakeVolumeChooser : public ISelectVolumeDialog {
public:
    explicit FakeVolumeChooser(int volume) : m_volume(volume) {}
    int Execute() override { return m_volume >= 0 ? QDialog::Accepted : QDialog::Rejected; }
    int VolumeId() const override { return m_volume; }
    int LibraryId() const override { return -1; }

private:
    int m_volume;
};

// Stands in for the tag writer: it reports success without touching a file and notes each call as
// kind=value files. A change seen in the database while it is set therefore comes from the
// commands, not from the writer.
class RecordingWriter : public ITagUpdateManager {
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

class CommandsTest : public listtest::ListTest {
protected:
    void SetUp() override
    {
        // Made before the base class sets up and freed after it tears down, since the rest of the
        // fixture is built on this database.
        lib = std::make_unique<dbetest::Library>();
        ListTest::SetUp();
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
        // Answer is read when the question comes, not when the handler is set, so a test can
        // refuse first and agree later with the same handler.
        MessageService::setQuestionHandler([this](const QString &, const QString &text) {
            Questions << text;
            return Answer;
        });
        libraryId = lib->library(QStringLiteral("Lib"));
        volume = lib->volume(libraryId, QStringLiteral("Vol"));
        music = lib->home.file(QStringLiteral("music"));
        // The folder exists on disk as well as in the rows, because several tests put or rename
        // real files below it.
        QDir().mkpath(music);
        settings = std::make_unique<addfiles::Settings>(lib->home.path());
        management = std::make_unique<TManagementDataModule>(lib->db(), *settings);
        // The context gets plain pointers to objects the fixture owns, so TearDown has to clear it
        // before it frees them.
        DatabaseGuiContext().Main = lib->zelvar.get();
        DatabaseGuiContext().Management = management.get();
        frame = std::make_unique<QWidget>();
        // Plays the tree's part without a tree. Focused is handed over as the current node,
        // requests to the view are logged by name in Calls, and statements for the list are kept
        // in Sent.
        TCustomViewTreeHooks hooks;
        hooks.FocusedNode = [this] { return Focused; };
        hooks.Refresh = [this] { Calls << QStringLiteral("Refresh"); };
        hooks.RequeryFocused = [this] { Calls << QStringLiteral("RequeryFocused"); };
        hooks.ClearLastQuery = [this] { Calls << QStringLiteral("ClearLastQuery"); };
        hooks.SendStatement = [this](const TSqlStatement &statement) { Sent << statement; };
        // The fixture does not delete this pointer itself; the object is tied to frame, which is
        // the first thing TearDown lets go.
        commands = new TCustomViewCommandsGui(frame.get(), hooks);
        commands->Progress = &progress;
    }

    // Takes things down in reverse of their use: first the frame with the commands, then the
    // global hooks, then the objects these pointed to, and the library at the very end.
    void TearDown() override
    {
        frame.reset();
        // The factories set by tests capture locals of the test body, which are gone by now, so
        // they must not stay in the global factory.
        ToolFactory().Reset();
        // The writer was a local of the test as well, so its pointer may not outlive the test.
        SetTagUpdateManager(nullptr);
        DatabaseGuiContext() = TDatabaseGuiContext();
        management.reset();
        // Both handlers capture this fixture and would be left pointing at a dead object in the
        // next test.
        MessageService::setQuestionHandler({});
        MessageService::setHandler({});
        ListTest::TearDown();
        lib.reset();
    }

    // Builds a node as the tree would report it. Kinds 14 and 15 carry the id of a library or a
    // volume in value, and kind 10 carries its path in folder. LibraryId and IsDrive are not
    // parameters, so a test that needs them sets them on the result.
    static TCVNode node(int kind, int value = -1, const QString &caption = QString(),
                        const QString &folder = QString())
    {
        TCVNode n;
        n.Valid = true;
        n.Kind = kind;
        n.Value = value;
        n.Caption = caption;
        n.FolderPath = folder;
        return n;
    }
    // Expects a statement that yields a single number; values are bound to its placeholders in
    // order.
    qint64 count(const QString &sql, const QVariantList &values = {})
    {
        return lib->db().Scalar(sql, values).toLongLong();
    }

    std::unique_ptr<dbetest::Library> lib;
    int libraryId = 0;
    int volume = 0;
    QString music;
    std::unique_ptr<addfiles::Settings> settings;
    std::unique_ptr<TManagementDataModule> management;
    std::unique_ptr<QWidget> frame;
    TCustomViewCommandsGui *commands = nullptr;
    IJobProgress progress;
    // The hook reads this at the moment a command asks, so changing it moves the focus for the
    // next command.
    TCVNode Focused;
    QStringList Calls;
    QList<TSqlStatement> Sent;
    QStringList Messages;
    QStringList Questions;
    bool Answer = true;
};

TEST_F(CommandsTest, DeletingALibraryAsksThenPostsItsNameAndIdThenTheListEvents)
{
    // One file in the library's volume, so that the deletion has a detail row to take along.
    lib->file(volume, music, QStringLiteral("a.mp3"));
    Focused = node(14, libraryId, QStringLiteral("Lib"));
    // There is no tree here to report a change of focus, so the enabled states are brought up to
    // date by hand.
    commands->UpdateActions(Focused);

    Answer = false;
    PayloadRecorder refused;
    commands->actDelete->trigger();
    // Refusing costs one question and nothing else: no event is posted and the library's row
    // stays.
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_TRUE(refused.Events.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCollections")), 1);

    Answer = true;
    // A second recorder starts empty, so it holds the events of the confirmed deletion alone.
    PayloadRecorder events;
    commands->actDelete->trigger();
    // The first event carries name and id; the two that follow have no payload.
    EXPECT_EQ(events.Events, (QStringList{QStringLiteral("7(Lib:%1)").arg(libraryId), "16()", "5()"}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCollections")), 0);
    // The file's row belongs to the volume, not directly to the library, and still has to go with
    // it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDetail")), 0);
    EXPECT_EQ(Questions.last(), dbetest::englishTexts()->GetText(QStringLiteral("DBENewCustomViewFrame"), 1));
}

TEST_F(CommandsTest, DeletingAVolumePostsTen)
{
    Focused = node(15, volume, QStringLiteral("Vol"));
    // Value holds the volume's own id, so the library it belongs to has to be given separately.
    Focused.LibraryId = libraryId;
    PayloadRecorder events;
    // Called directly rather than through its action, so no enabled state matters. The question is
    // answered by the default of Answer, which is yes.
    commands->DeleteLibraryOrVolume();
    EXPECT_EQ(events.Events, (QStringList{QStringLiteral("10(Vol:%1)").arg(volume), "16()", "5()"}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAliases")), 0);
}

TEST_F(CommandsTest, AddFoldersGathersEveryMaskAndPostsElevenWithTheVolume)
{
    const QString folder = music + QStringLiteral("/in");
    explorertest::put(folder, QStringLiteral("one.mp3"), explorertest::mp3File("One"));
    explorertest::put(folder, QStringLiteral("sub/two.ogg"), explorertest::oggFile("Two"));
    // Fits neither mask, so of the three files two are expected in the volume. Its content does
    // not matter.
    explorertest::put(folder, QStringLiteral("three.wma"), QByteArray(100, 'x'));
    Focused = node(15, volume, QStringLiteral("Vol"));
    // Takes the place of the folder picker. Capturing folder by reference is enough, because the
    // trigger below runs while the local still exists.
    commands->ChooseFolder = [&folder](QString &chosen, QString &mask, bool &recurse) {
        // The trailing slash is deliberate: the stored paths must not carry it over, so the file
        // below is expected under in/sub and not in//sub.
        chosen = folder + QLatin1Char('/');
        mask = QStringLiteral("*.mp3;*.ogg");
        recurse = true;
        return true;
    };

    commands->UpdateActions(Focused);
    PayloadRecorder events;
    commands->actAddFolders->trigger();

    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDetail WHERE alias_id = ?"), {volume}), 2);
    // Proves both that the search went into the subfolder and that the row keeps the subfolder as
    // its path, not the chosen folder.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDetail WHERE filename = 'two.ogg' AND path = ?"),
                    {folder + QStringLiteral("/sub")}),
              1);
    // The volume's node, then the albums its new files went to.
    EXPECT_EQ(events.Events, (QStringList{QStringLiteral("11(:%1)").arg(volume), "23()", "24()"}));
    EXPECT_TRUE(Calls.contains(QStringLiteral("ClearLastQuery")));
    QStringList folders;
    lib->zelvar->GetVolumePaths(volume, folders);
    // The volume remembers the one folder that was chosen; the subfolder searched along with it
    // gets no entry of its own.
    EXPECT_EQ(folders, QStringList{folder});
    // cleanPath drops a trailing slash, so the check holds whether or not the setting was saved
    // with one.
    EXPECT_EQ(QDir::cleanPath(ZvGlobal()->Settings().GetLastImportPath()), folder);
}

TEST_F(CommandsTest, AddFilesTakesTheVolumeOfTheSelectDialogWhenNoneIsSelected)
{
    const QString a = explorertest::put(music, QStringLiteral("a.mp3"), explorertest::mp3File("A"));
    // Kind 13 names no volume, so the command has to ask the select dialog for one.
    Focused = node(13);
    // The factory builds a new chooser for each request and hands over its ownership, so the same
    // registration could serve several calls.
    ToolFactory().SelectVolume.Set(
        [this](QWidget *, bool) { return std::make_unique<FakeVolumeChooser>(volume); });
    commands->ChooseFiles = [&a](QStringList &files) {
        files = {a};
        return true;
    };
    PayloadRecorder events;
    commands->AddFiles();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDetail WHERE alias_id = ?"), {volume}), 1);
    // The volume's node, then the albums its new files went to.
    EXPECT_EQ(events.Events, (QStringList{QStringLiteral("11(:%1)").arg(volume), "23()", "24()"}));

    // No volume chosen: nothing is asked for and nothing changes.
    ToolFactory().SelectVolume.Set([](QWidget *, bool) { return std::make_unique<FakeVolumeChooser>(-1); });
    // Becomes true if the file picker is reached. It must not be, because the volume question
    // comes first and its refusal ends the command.
    bool asked = false;
    // The assignment is also the return value, so the picker would report success if it were
    // called.
    commands->ChooseFiles = [&asked](QStringList &) { return asked = true; };
    commands->AddFiles();
    EXPECT_FALSE(asked);
}

TEST_F(CommandsTest, SynchronizingAnEmptyVolumeSaysSoAndOpensNoDialog)
{
    // SetUp creates the volume without files and this test adds none, which is the case under
    // test.
    Focused = node(15, volume);
    bool opened = false;
    // Returning null is enough, because the command is expected to stop with a message before it
    // asks the factory for a dialog.
    ToolFactory().SynchronizeVolume.Set([&opened](QWidget *, int) -> std::unique_ptr<IToolWindow> {
        opened = true;
        return nullptr;
    });
    commands->SynchronizeVolume();
    EXPECT_FALSE(opened);
    EXPECT_EQ(Messages, QStringList{ZvGlobal()->GetDatabaseViewText(25)});
}

TEST_F(CommandsTest, RecurseSendsTheLibraryOrEveryFile)
{
    // A library is sent as a statement with its id as the one bound value, while kind 13 sends the
    // statement for the standard records.
    Focused = node(14, libraryId);
    viewtest::EventRecorder events;
    commands->Recurse();
    Focused = node(13);
    commands->Recurse();
    // Asserted rather than expected, because the next lines index both entries.
    ASSERT_EQ(Sent.size(), 2);
    EXPECT_EQ(Sent[0].Values(), QVariantList{libraryId});
    EXPECT_EQ(Sent[1], DBEStatements::StandardRecords());
    // Each of the two calls posts both events once, hence two of each.
    EXPECT_EQ(events.Count(ZvEvent::DatabaseListContentChanged), 2);
    EXPECT_EQ(events.Count(ZvEvent::BrowseNodeFocused), 2);
}

TEST_F(CommandsTest, EnabledStatesFollowTheFocusedNode)
{
    // A drive is of kind 10 like any folder; IsDrive is what tells them apart. It can be recursed
    // and explored, but not renamed or moved.
    TCVNode drive = node(10, -1, QStringLiteral("/"), QStringLiteral("/"));
    drive.IsDrive = true;
    commands->UpdateActions(drive);
    EXPECT_TRUE(commands->actRecurseFolder->isEnabled());
    EXPECT_TRUE(commands->actExploreFolder->isEnabled());
    EXPECT_FALSE(commands->RenameFolderAction->isEnabled());
    EXPECT_FALSE(commands->MoveFolderAction->isEnabled());

    // The same kind without the flag, and renaming and moving become possible.
    commands->UpdateActions(node(10, -1, QStringLiteral("m"), QStringLiteral("/m")));
    EXPECT_TRUE(commands->RenameFolderAction->isEnabled());
    EXPECT_TRUE(commands->MoveFolderAction->isEnabled());

    commands->UpdateActions(node(13));
    EXPECT_TRUE(commands->actRecurse->isEnabled());
    EXPECT_TRUE(commands->actNewLibrary->isEnabled());
    EXPECT_FALSE(commands->actNewVolume->isEnabled());
    EXPECT_FALSE(commands->actDelete->isEnabled());

    // The actions that were on for kind 13 must also go off again, so one set of commands is taken
    // through the nodes in turn.
    commands->UpdateActions(node(15, volume));
    EXPECT_FALSE(commands->actRecurse->isEnabled());
    EXPECT_TRUE(commands->actAddFolders->isEnabled());
    EXPECT_TRUE(commands->actDelete->isEnabled());
    EXPECT_FALSE(commands->RenameFolderAction->isEnabled());

    commands->UpdateActions(node(2));
    EXPECT_FALSE(commands->actNewLibrary->isEnabled());
    EXPECT_FALSE(commands->actRecurseFolder->isEnabled());
    // Menus are chosen by kind alone, so no focus is needed here. A kind without a menu gives
    // null, which the caller has to expect.
    EXPECT_EQ(commands->PopupMenuFor(10), commands->DrivesPopupMenu);
    EXPECT_EQ(commands->PopupMenuFor(27), commands->CustomPopupMenu);
    EXPECT_EQ(commands->PopupMenuFor(2), nullptr);
}

TEST_F(CommandsTest, DroppedRowsOnAnArtistNeedTheTagUpdate)
{
    const qint64 a = lib->file(volume, music, QStringLiteral("a.mp3"), {{"artist", "Old"}});
    const TCVNode source = node(4, 1, QStringLiteral("Album"));
    // The caption is what gets written: dropping on this node means setting the artist to "New".
    const TCVNode artist = node(2, -1, QStringLiteral("New"));
    std::unique_ptr<QMimeData> data(DBEListDrag::CreateData({a}));
    ASSERT_TRUE(commands->CanDrop(data.get(), source, artist));
    // Data from elsewhere that merely looks like an id is turned down, since the drop goes by the
    // format of the data and not by its text.
    QMimeData foreign;
    foreign.setText(QStringLiteral("1"));
    EXPECT_FALSE(commands->CanDrop(&foreign, source, artist));

    // No tag writer is set yet, so the drop reports failure and says so, and the row keeps its old
    // artist. The ids are read back from the drag data, which checks that way round too.
    EXPECT_FALSE(commands->Drop(DBEListDrag::Ids(data.get()), source, artist));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Set Artist: not available yet.")});
    EXPECT_EQ(lib->db().Scalar(QStringLiteral("SELECT artist FROM tblDetail WHERE id = ?"), {a}).toString(),
              QStringLiteral("Old"));

    RecordingWriter writer;
    SetTagUpdateManager(&writer);
    // Leaves just the calls of the successful drop for the comparison at the end.
    Calls.clear();
    EXPECT_TRUE(commands->Drop({a}, source, artist));
    // Kind 1 with the caption as value, and the full path put together from the row's folder and
    // file name.
    EXPECT_EQ(writer.Calls, QStringList{QStringLiteral("1=New ") + music + QStringLiteral("/a.mp3")});
    EXPECT_EQ(lib->db().Scalar(QStringLiteral("SELECT artist FROM tblDetail WHERE id = ?"), {a}).toString(),
              QStringLiteral("New"));
    // The order counts: the focused node is queried again before the tree is refreshed.
    EXPECT_EQ(Calls, (QStringList{"RequeryFocused", "Refresh"}));
}

TEST_F(CommandsTest, DroppingOnAVolumeMovesTheRowsAndPostsThirteen)
{
    const qint64 a = lib->file(volume, music, QStringLiteral("a.mp3"));
    const int other = lib->volume(libraryId, QStringLiteral("Other"));
    viewtest::EventRecorder events;
    // Succeeds with no tag writer set, because moving to another volume changes the row's alias_id
    // and no tag.
    EXPECT_TRUE(commands->Drop({a}, node(2, -1, QStringLiteral("X")), node(15, other)));
    EXPECT_EQ(lib->db().Scalar(QStringLiteral("SELECT alias_id FROM tblDetail WHERE id = ?"), {a}).toInt(),
              other);
    EXPECT_EQ(events.Count(ZvEvent::FilesReread), 1);
}

TEST_F(CommandsTest, PathDeleteAsksWithTheCountOfThatFolderOnly)
{
    // Two rows lie in A itself and one in A/sub. The question must speak of 2, and after the
    // deletion the row in the subfolder is the 1 that remains.
    lib->file(volume, music + QStringLiteral("/A"), QStringLiteral("1.mp3"));
    lib->file(volume, music + QStringLiteral("/A"), QStringLiteral("2.mp3"));
    lib->file(volume, music + QStringLiteral("/A/sub"), QStringLiteral("3.mp3"));
    Focused = node(10, -1, QStringLiteral("A"), music + QStringLiteral("/A"));
    QString asked;
    // The question is a modal dialog that blocks the trigger below, so the answer is queued
    // beforehand. It keeps the text for the checks and then confirms, finding both widgets by
    // their object names.
    QTimer::singleShot(0, [&asked] {
        auto *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        asked = dialog->findChild<QLabel *>(QStringLiteral("QueryLabel"))->text();
        dialog->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
    viewtest::EventRecorder events;
    commands->actPathDelete->trigger();
    EXPECT_TRUE(asked.contains(QLatin1Char('2'))) << asked.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDetail")), 1);
    EXPECT_EQ(events.Count(ZvEvent::DatabaseContentChanged), 1);
}

TEST_F(CommandsTest, F2OnAFolderAsksForTheNameAndRenamesTheFolderAndItsRows)
{
    // The rows follow the rename as the program has them follow it.
    const zvtest::FollowingLibrary following(*lib->zelvar);
    const QString old = music + QStringLiteral("/Music");
    // The folder needs a real file and a matching row, as the rename has to reach both the disk
    // and the database.
    explorertest::put(old, QStringLiteral("a.mp3"), QByteArray("x"));
    const qint64 row = lib->file(volume, old, QStringLiteral("a.mp3"));
    Focused = node(10, -1, QStringLiteral("Music"), old);
    commands->UpdateActions(Focused);
    // The key press is meant to arrive as a shortcut, and those work in the active window, so the
    // test waits for that before it presses F2.
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->setFocus();

    QString offered;
    // Queued before the key press, because keyClick does not return until the name dialog it opens
    // has been closed.
    QTimer::singleShot(0, [&offered] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        offered = dialog->textValue();
        dialog->setTextValue(QStringLiteral("Songs"));
        dialog->accept();
    });
    QTest::keyClick(frame.get(), Qt::Key_F2);

    // The dialog starts from the folder's present name, so the user edits it instead of typing it
    // anew.
    EXPECT_EQ(offered, QStringLiteral("Music"));
    EXPECT_TRUE(QFileInfo::exists(music + QStringLiteral("/Songs/a.mp3")));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(lib->db().Scalar(QStringLiteral("SELECT path FROM tblDetail WHERE id = ?"), {row}).toString(),
              music + QStringLiteral("/Songs"));
    EXPECT_TRUE(Calls.contains(QStringLiteral("Refresh")));
}

TEST_F(CommandsTest, ARefusedRenameSaysWhyAndChangesNothing)
{
    const QString old = music + QStringLiteral("/Music");
    QDir().mkpath(old);
    // Occupies the new name, so the first rename has to be refused. The second fails on the slash,
    // which would make a path of the name.
    QDir().mkpath(music + QStringLiteral("/Songs"));
    const qint64 row = lib->file(volume, old, QStringLiteral("a.mp3"));
    Focused = node(10, -1, QStringLiteral("Music"), old);

    EXPECT_FALSE(commands->RenameFolderTo(QStringLiteral("Songs")));
    EXPECT_FALSE(commands->RenameFolderTo(QStringLiteral("a/b")));
    // One message for each refusal; the return value alone would not tell the user why.
    EXPECT_EQ(Messages.size(), 2);
    EXPECT_TRUE(QFileInfo(old).isDir());
    EXPECT_EQ(lib->db().Scalar(QStringLiteral("SELECT path FROM tblDetail WHERE id = ?"), {row}).toString(),
              old);
    EXPECT_FALSE(Calls.contains(QStringLiteral("Refresh")));
}

} // namespace
