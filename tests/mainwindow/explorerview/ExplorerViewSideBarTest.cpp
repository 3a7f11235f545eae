// The side bar of the explorer: the folder tree and the quick tag editor as its
// two sub-views (the stand-in editor until the real one comes, or whatever the
// factory makes), the in-place player below them, and the view's place among the
// main window's views.

#include "ExplorerViewTestSupport.h"

#include "foundation/core/RegZelvar.h"
#include "mainwindow/gui/AudioExplorerTreeFrame.h"
#include "mainwindow/gui/InplacePlayerSubViewFrame.h"
#include "mainwindow/gui/ViewManager.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>

using namespace explorerviewtest;

namespace {

// A quick tag editor that notes what its host asks of it.
class FakeQuickTagEditor : public QFrame, public IQuickTagEditor {
public:
    // Belongs to the test and not to the editor, so the notes survive when the view throws one
    // editor away and makes another. CanApply and Touched are set by the test as the editor's
    // answers; the rest is filled in by the editor.
    struct Record {
        int Created = 0;
        QStringList Calls;
        QStringList Loaded;
        // The row pointers are kept as plain addresses, to be compared and not followed.
        std::vector<const void *> Rows;
        bool CanApply = false;
        QString Touched;
    };

    FakeQuickTagEditor(QWidget *parent, Record &record) : QFrame(parent), m_record(record)
    {
        ++record.Created;
        // Makes the four option actions through pointers to their members. They are checkable, as
        // the view sets their states, and are owned by this widget, so they go with it.
        for (QAction **action : {&m_save, &m_merge, &m_capitalizer, &m_sortOrder}) {
            *action = new QAction(this);
            (*action)->setCheckable(true);
        }
    }

    QWidget *Widget() override { return this; }
    void LoadFile(const QString &fileName, const void *row, qint32 recordId) override
    {
        m_file = fileName;
        // Noted as path and record number with a bar between, such as "/m/1.mp3|-1", so one
        // comparison covers both.
        m_record.Loaded << QStringLiteral("%1|%2").arg(fileName).arg(recordId);
        m_record.Rows.push_back(row);
    }
    QString GetFileName() const override { return m_file; }
    qint32 GetRecordId() const override { return -1; }
    bool CanApply() const override { return m_record.CanApply; }
    // Reports success but leaves CanApply as the test set it, so later changes of the selection
    // can lead to another Apply.
    bool Apply() override { return note("Apply", true); }
    void Reset() override
    {
        // After this the editor names no file any more.
        m_file.clear();
        note("Reset");
    }
    void ClearFields() override { note("ClearFields"); }
    void RebuildFieldPanel() override { note("RebuildFieldPanel"); }
    void LoadValueLists() override { note("LoadValueLists"); }
    // Hands the list over and empties it in one step, so HasTouchedFiles() turns false and a
    // second call gets nothing.
    QString TakeTouchedFiles() override { return std::exchange(m_record.Touched, QString()); }
    bool HasTouchedFiles() const override { return !m_record.Touched.isEmpty(); }
    QAction *SaveID3v1Action() override { return m_save; }
    QAction *MergeWithExistingAction() override { return m_merge; }
    QAction *UseCapitalizerAction() override { return m_capitalizer; }
    QAction *AutoSetSortOrderAction() override { return m_sortOrder; }

private:
    void note(const char *call) { m_record.Calls << QLatin1String(call); }
    // Notes the call and passes the answer through, so an override with a result fits on one line.
    bool note(const char *call, bool answer)
    {
        note(call);
        return answer;
    }

    // The referenced record must outlive the editor. The fixture's TearDown deletes the view while
    // the record still exists.
    Record &m_record;
    QString m_file;
    QAction *m_save = nullptr;
    QAction *m_merge = nullptr;
    QAction *m_capitalizer = nullptr;
    QAction *m_sortOrder = nullptr;
};

// Holds the record that the fake editors write to. Tests that do not call useFakeEditor() run with
// the editor the view gets by default.
class ExplorerViewSideBarTest : public ExplorerViewTest {
protected:
    void useFakeEditor()
    {
        // The view built by SetUp already has its editor, so the factory is set first and the view
        // is then made again. TearDown removes the factory, which refers to this fixture.
        SetQuickTagEditorFactory([this](QWidget *parent, QAction *) {
            return std::make_unique<FakeQuickTagEditor>(parent, m_editor);
        });
        recreateView();
    }
    void loadSongs()
    {
        song(QStringLiteral("1.mp3"), "One");
        song(QStringLiteral("2.mp3"), "Two");
        load();
    }
    // The full path as the list knows it, which is also what the editor is given.
    QString fileOf(int r) const { return container()->ItemData(row(r))->FullName(); }
    QWidget *sideBarHost() const { return View->SideBarHostPanel(); }

    FakeQuickTagEditor::Record m_editor;
};

TEST_F(ExplorerViewSideBarTest, FolderTreeIsShownFirstAndTheEditorOnItsAction)
{
    EXPECT_EQ(View->ShownSubView(), TMP3ExplorerViewBaseFrame::kFolderSubView);
    EXPECT_TRUE(View->actFolderView->isChecked());
    EXPECT_EQ(View->FolderTree()->parentWidget(), sideBarHost());
    EXPECT_TRUE(View->FolderTree()->isVisible());
    // The manager is used right below, so the test cannot go on without it.
    ASSERT_NE(View->SubViewManager(), nullptr);
    EXPECT_EQ(View->SubViewManager()->GetCurrentViewName(), QStringLiteral("AFE Folder View"));

    // The two actions exclude each other: checking one unchecks the other, hides its widget and
    // changes the manager's current view along with it.
    View->actQuickTagEditor->trigger();
    EXPECT_EQ(View->ShownSubView(), TMP3ExplorerViewBaseFrame::kQuickTagSubView);
    EXPECT_TRUE(View->actQuickTagEditor->isChecked());
    EXPECT_FALSE(View->actFolderView->isChecked());
    EXPECT_EQ(View->SubViewManager()->GetCurrentViewName(), QStringLiteral("AFE Quick Tag View"));
    EXPECT_FALSE(View->FolderTree()->isVisible());
    EXPECT_TRUE(View->QuickTagEditor()->Widget()->isVisible());

    View->actFolderView->trigger();
    EXPECT_TRUE(View->FolderTree()->isVisible());
    EXPECT_FALSE(View->QuickTagEditor()->Widget()->isVisible());
}

TEST_F(ExplorerViewSideBarTest, StandInEditorSaysItIsMissingAndHoldsNoFile)
{
    loadSongs();
    View->actQuickTagEditor->trigger();
    select(row(0));
    IQuickTagEditor *editor = View->QuickTagEditor();
    auto *label = editor->Widget()->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("The quick tag editor is not available yet."));
    EXPECT_TRUE(editor->GetFileName().isEmpty());
    EXPECT_FALSE(editor->CanApply());
    EXPECT_FALSE(View->HasAlbumUpdates());
    // The options as the settings have them (all on by default).
    for (QAction *option : {editor->SaveID3v1Action(), editor->MergeWithExistingAction(),
                            editor->UseCapitalizerAction(), editor->AutoSetSortOrderAction()})
        EXPECT_TRUE(option->isChecked());
}

TEST_F(ExplorerViewSideBarTest, EditorFollowsTheSelectionOnlyWhileShown)
{
    useFakeEditor();
    EXPECT_EQ(m_editor.Created, 1);
    EXPECT_TRUE(m_editor.Calls.contains(QStringLiteral("LoadValueLists")));
    loadSongs();
    select(row(0));
    // The editor is hidden behind the folder tree, so the selection does not reach it.
    EXPECT_TRUE(m_editor.Loaded.isEmpty());

    View->actQuickTagEditor->trigger();
    // Showing the editor makes up for the missed selection: it gets the selected file once, with
    // -1 as the record number.
    EXPECT_EQ(m_editor.Loaded, QStringList{fileOf(0) + QStringLiteral("|-1")});
    EXPECT_TRUE(m_editor.Calls.contains(QStringLiteral("ClearFields")));

    // Pending edits are applied before the next file comes.
    m_editor.Calls.clear();
    // Makes the editor claim unsaved edits, which the view has to ask about before it loads the
    // next row.
    m_editor.CanApply = true;
    select(row(1));
    // The whole list is compared, so between the two files the view may call Apply and nothing
    // else that is noted.
    EXPECT_EQ(m_editor.Calls, QStringList{QStringLiteral("Apply")});
    EXPECT_EQ(m_editor.Loaded.last(), fileOf(1) + QStringLiteral("|-1"));
    // The editor gets the address of the list's own item, not of a copy.
    EXPECT_EQ(m_editor.Rows.back(), static_cast<const void *>(container()->ItemData(row(1))));

    View->actFolderView->trigger();
    // The number of loads is kept because hiding the editor must stop them again, as before it was
    // first shown.
    const qsizetype loads = m_editor.Loaded.size();
    select(row(0));
    EXPECT_EQ(m_editor.Loaded.size(), loads);
}

TEST_F(ExplorerViewSideBarTest, EditorEventsReachIt)
{
    useFakeEditor();
    loadSongs();
    select(row(0));
    View->actQuickTagEditor->trigger();
    IQuickTagEditor *editor = View->QuickTagEditor();

    TQTESettingsEventObject options;
    // Two options off and two on, alternating, so a value that landed on the wrong action would
    // most likely show.
    options.SaveID3v1 = false;
    options.MergeWithExisting = true;
    options.UseCapitalizer = false;
    options.AutoSetSortOrder = true;
    EventManager().Broadcast(ZvEvent::QuickTagEditorOptions, &options);
    EXPECT_FALSE(editor->SaveID3v1Action()->isChecked());
    EXPECT_TRUE(editor->MergeWithExistingAction()->isChecked());
    EXPECT_FALSE(editor->UseCapitalizerAction()->isChecked());
    EXPECT_TRUE(editor->AutoSetSortOrderAction()->isChecked());

    // A deleted file is dropped only when it is the one shown.
    TStringEventObject other(fileOf(1));
    // The editor holds row 0, so news about the file of row 1 must leave it alone.
    EventManager().Broadcast(ZvEvent::ShellFileDeleted, &other);
    EXPECT_FALSE(m_editor.Calls.contains(QStringLiteral("Reset")));
    TStringEventObject shown(fileOf(0));
    EventManager().Broadcast(ZvEvent::ShellFileDeleted, &shown);
    EXPECT_EQ(m_editor.Calls.count(QStringLiteral("Reset")), 1);

    // Applied edits show in the row again.
    QFile::remove(fileOf(0));
    // The file was removed from the disk just before, without telling the list. The flag can turn
    // false only if the event makes the view read the row again.
    EventManager().Broadcast(ZvEvent::QuickTagEditorApplied);
    EXPECT_FALSE(container()->ItemData(row(0))->FileExists);
}

TEST_F(ExplorerViewSideBarTest, ShownEditorTakesTheRenamedFile)
{
    useFakeEditor();
    loadSongs();
    select(row(0));
    View->actQuickTagEditor->trigger();
    // The name is typed without its extension; the renaming keeps ".mp3".
    View->SummaryFrame->FilenameEdit->setText(QStringLiteral("Renamed"));
    View->RenameFromSummary();
    // The editor has to be given the new path, since the one it holds no longer leads to a file.
    EXPECT_EQ(m_editor.Loaded.last(), folder() + QStringLiteral("Renamed.mp3|-1"));
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("Renamed.mp3")));
}

TEST_F(ExplorerViewSideBarTest, TouchedFilesGoToTheAlbumBookkeepingOnce)
{
    useFakeEditor();
    // Two paths with a line break between them, in the form the editor hands over.
    m_editor.Touched = QStringLiteral("/m/a.mp3\n/m/b.mp3");
    EXPECT_TRUE(View->HasAlbumUpdates());
    View->ApplyAlbumUpdates();
    // The fake empties its list when TakeTouchedFiles() is called, so the answer false shows that
    // the view has taken it and a second run would find nothing.
    EXPECT_FALSE(View->HasAlbumUpdates());
}

TEST_F(ExplorerViewSideBarTest, SideBarShownAgainRebuildsThePlayerAndLaterTheEditor)
{
    useFakeEditor();
    TInplacePlayerSubViewFrame *player = View->InplacePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->parentWidget(), View->LeftrmPanel);
    // Turns null when the player is destroyed, which shows a real replacement without touching the
    // old pointer.
    const QPointer<TInplacePlayerSubViewFrame> old(player);

    // Switched off by hand, so that the check below can see the event switch it on again.
    View->actFolderView->setEnabled(false);
    EventManager().Broadcast(ZvEvent::SidebarShownAgain);
    // The old player is gone when the broadcast returns, not at some later turn of the event loop.
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(View->InplacePlayer(), nullptr);
    EXPECT_EQ(View->InplacePlayer()->parentWidget(), View->LeftrmPanel);
    EXPECT_TRUE(View->InplacePlayer()->isVisible());
    EXPECT_TRUE(View->actFolderView->isEnabled());
    EXPECT_TRUE(View->FolderTree()->isVisible());

    // The folder tree was shown again: the editor is made anew when it is next shown.
    View->actQuickTagEditor->trigger();
    // One editor came with the view and the second on being shown after the event.
    EXPECT_EQ(m_editor.Created, 2);
    EXPECT_TRUE(View->QuickTagEditor()->Widget()->isVisible());
    // The manager shows and hides sub-views through this pointer, so it must follow to the new
    // widget.
    EXPECT_EQ(View->SubViewManager()->FindView(QStringLiteral("AFE Quick Tag View"))->Control,
              View->QuickTagEditor()->Widget());

    // With the editor shown, the same event takes another path: the editor stays and only its
    // field panel is rebuilt.
    m_editor.Calls.clear();
    EventManager().Broadcast(ZvEvent::SidebarShownAgain);
    EXPECT_EQ(m_editor.Calls, QStringList{QStringLiteral("RebuildFieldPanel")});
    EXPECT_TRUE(View->QuickTagEditor()->Widget()->isVisible());
}

TEST_F(ExplorerViewSideBarTest, SideBarWidthComesFromTheSettings)
{
    // 5 and 6 are too small to be used and give way to 280, while 200 is taken as stored.
    for (const auto &[stored, shown] : {std::pair{5, 280}, {6, 280}, {200, 200}}) {
        // The width must be set between the two views: the old one stores its own width as it goes
        // and would overwrite a value set earlier. The capture is spelled out because C++17 does
        // not let a lambda capture a structured binding by its name alone.
        recreateView([stored = stored] { ZvGlobal()->Settings().SetMP3EW(stored); });
        EXPECT_EQ(View->SideBarWidth(), shown) << stored;
    }
    // Passes through both ends: the old view stores 310 as it goes and the new one reads it back.
    View->SetSideBarWidth(310);
    recreateView();
    EXPECT_EQ(ZvGlobal()->Settings().GetMP3EW(), 310);
    EXPECT_EQ(View->SideBarWidth(), 310);
}

// Settings that cannot be stored as the view goes (their keys are gone) do not
// throw out of its destructor: the view goes and the journal names them.
TEST_F(ExplorerViewSideBarTest, SettingsThatCannotBeStoredOnCloseAreJournalled)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    TJournal *journal = Logger::startJournal(logs.path(), QStringLiteral("close"));
    ASSERT_TRUE(journal && journal->isOpen());
    RegistryKey raw;
    // The keys go while the view is still alive. It finds them missing when recreateView() deletes
    // it and it tries to store its settings.
    for (const char *sub : {"\\MP3E", "\\Preferences"})
        ASSERT_TRUE(raw.deleteKey(QLatin1Char('\\') + TRegZelvar::rootKey() + QLatin1String(sub)));
    // The file name is fetched while the journal is running, as the pointer is not used once it is
    // stopped.
    const QString file = journal->fileName();
    recreateView();
    Logger::stopJournal();
    const QString text = QString::fromUtf8(zvtest::readAll(file));
    // Two separate entries are expected: the failure to store the player's state must not keep the
    // view from trying its width as well.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "Explorer view: settings not stored on close: Failed to set data for 'Miniplayer Collapsed'")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("Explorer view: settings not stored on close: Failed to set data for 'MP3EW'")))
        << text.toStdString();
    // The failed storing does not stop the next view from being made.
    EXPECT_NE(View, nullptr);
}

TEST_F(ExplorerViewSideBarTest, InitializeViewReturnsOnceTheListIsFilled)
{
    // Marks the list as still loading by hand; the timer below ends that after 30 ms.
    container()->SetLoading(true);
    bool cleared = false;
    QTimer::singleShot(30, [&] {
        cleared = true;
        container()->SetLoading(false);
    });
    // The timer can fire only if this call keeps handling events while it waits. If it returned at
    // once, cleared would still be false.
    View->InitializeView();
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(View->IsBusy());
}

TEST_F(ExplorerViewSideBarTest, DoubleClickOnTheSideBarWidensIt)
{
    // Starts from a width different from the wide one, so the double click has something to
    // change.
    View->SetSideBarWidth(200);
    QTest::mouseDClick(View->LeftrmPanel, Qt::LeftButton);
    EXPECT_EQ(View->SideBarWidth(), TMP3ExplorerViewBaseFrame::kWideSideBarWidth);
}

TEST_F(ExplorerViewSideBarTest, CollapsedPlayerIsRemembered)
{
    View->InplacePlayer()->SetCollapsed(true);
    // The collapsed state is stored as the old view goes and read by the new one, so both halves
    // are checked below.
    recreateView();
    EXPECT_TRUE(ZvGlobal()->Settings().GetMP3EMiniplayerCollapsed());
    EXPECT_TRUE(View->InplacePlayer()->Collapsed());
}

TEST_F(ExplorerViewSideBarTest, ShownAsTheMainViewItsMenusMergeIntoTheWindow)
{
    // Declared before the guard, so these widgets are destroyed after it has run.
    QWidget host;
    QWidget toolbarHost;
    QMenu file;
    QMenu edit;
    QMenu tools;
    ViewManager().SetHost(&host, &toolbarHost, &file, &edit, &tools);
    // The view goes back to the window before the host goes.
    const auto unhost = qScopeGuard([] {
        // A view still parented to the host would be destroyed with it, and TearDown would then
        // delete it again.
        ViewManager().HideAll();
        ViewManager().SetHost(nullptr);
    });
    ASSERT_NO_THROW(ViewManager().ShowView(QStringLiteral("AFE"), true, true, true, 280));
    EXPECT_EQ(View->parentWidget(), &host);
    EXPECT_TRUE(View->IsToolbarHosted());
    // Each of the window's three menus must have received something from the view.
    for (QMenu *menu : {&file, &edit, &tools})
        EXPECT_FALSE(menu->actions().isEmpty());
    EXPECT_TRUE(edit.actions().contains(command("actCopyFiles")));
}

TEST_F(ExplorerViewSideBarTest, WindowActionsAreFoundByName)
{
    auto *selectAll = new QAction(QStringLiteral("Select All"), Main.get());
    // The view looks for this object name; the text is only what the menu shows.
    selectAll->setObjectName(QStringLiteral("actSelectAll"));
    auto *play = new QAction(QStringLiteral("Play"), Main.get());
    play->setObjectName(QStringLiteral("actOrsenPlay"));
    EXPECT_FALSE(View->EditEmbedMenu->actions().contains(selectAll));

    // The actions were made after the view, so it has to be told to look for them.
    View->BindWindowActions(Main.get());
    EXPECT_TRUE(View->EditEmbedMenu->actions().contains(selectAll));
    QSignalSpy played(play, &QAction::triggered);
    // The click on the player's button has to arrive at the window's action of that name.
    View->InplacePlayer()->PlayDIBButton->click();
    EXPECT_EQ(played.count(), 1);

    // A view made after the window's actions finds them itself.
    recreateView();
    EXPECT_TRUE(View->EditEmbedMenu->actions().contains(selectAll));
}

} // namespace
