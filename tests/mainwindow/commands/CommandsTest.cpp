// The commands' own steps around their tools.

#include "CommandTestSupport.h"

#include "mainwindow/gui/ViewTestSupport.h"

#include "controls/SharedMessageBoxes.h"
#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/core/IntegerList.h"

#include <QLineEdit>

using namespace commandtest;

namespace {

class FakeSettingsDialog : public ISettingsDialog {
public:
    // The page list belongs to the test and outlives the dialog; the result is copied when the
    // dialog is made.
    FakeSettingsDialog(QList<int> &pages, int result) : m_pages(pages), m_result(result) {}
    int ExecuteAtPage(int page) override
    {
        m_pages << page;
        return m_result;
    }

private:
    QList<int> &m_pages;
    int m_result;
};

class FakeStatistics : public FakeTool<IStatisticsWindow> {
public:
    using FakeTool::FakeTool;
    void CalculateGraph() override { note(QStringLiteral("CalculateGraph")); }
    void FillSummary() override { note(QStringLiteral("FillSummary")); }
};

class FakeLyrics3Editor : public FakeFileTool<ILyrics3Editor> {
public:
    using FakeFileTool::FakeFileTool;
    void Prepare(const TCapitalizer &capitalizer) override
    {
        // Calling the capitalizer on "x" shows whether one was handed over: a set one that leaves
        // the letter alone gives "Prepare(x)", an empty one gives "Prepare()".
        note(QStringLiteral("Prepare(%1)").arg(capitalizer ? capitalizer(QStringLiteral("x")) : QString()));
    }
    // Holds the refused names too, since AddFile records a name before it asks Accept.
    QStringList GetFiles() const override { return m_record.Files; }
};

class FakeSelectVolume : public FakeTool<ISelectVolumeDialog> {
public:
    FakeSelectVolume(ToolScript &script, ToolRecord &record, int volume)
        : FakeTool(script, record), m_volume(volume)
    {
    }
    int VolumeId() const override { return m_volume; }
    // A volume of -1 stands for no choice and gives no library either; other volumes are reported
    // as part of library 1.
    int LibraryId() const override { return m_volume == -1 ? -1 : 1; }

private:
    int m_volume;
};

bool isOgg(const QString &name)
{
    // The comparison is case-sensitive, so "A.OGG" would not count.
    return name.endsWith(QLatin1String(".ogg"));
}

// The tag editor's stand-in and a window with two edits, the first focused.
class TagEditorTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ToolFactory().TagEditor.Set(fake<FakeTagEditor, QWidget *, int>());
        m_window = std::make_unique<QWidget>();
        edit = new QLineEdit(m_window.get());
        other = new QLineEdit(m_window.get());
        m_window->show();
        // The window has to be shown and active before setFocus below, or
        // QApplication::focusWidget() would not report the edit and the focus checks would fail
        // for the wrong reason.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::setActiveWindow(m_window.get());
        edit->setFocus();
    }
    void TearDown() override
    {
        // Deletes the two edits as well, since they are its children; edit and other must not be
        // used after this.
        m_window.reset();
        CommandTest::TearDown();
    }

    std::unique_ptr<QWidget> m_window;
    QLineEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

} // namespace

// ---- the tag editor

TEST_F(TagEditorTest, OnWMAFilesOnlyItSaysSoAndLeavesTheFocusAlone)
{
    // Makes sure the focus really starts here; otherwise the later comparisons would say nothing
    // about the command.
    ASSERT_EQ(QApplication::focusWidget(), edit);

    addFile(QStringLiteral("a.wma"), ZvAudioType::WMA);
    addFile(QStringLiteral("b.wma"), ZvAudioType::WMA);
    run("actDTEWizard");
    ASSERT_EQ(texts(), QStringList{SharedMessageBoxes::OnlyWMAFilesText()});
    // No tool was even made, so the selection is judged before the creator is called.
    EXPECT_EQ(Record.Created, 0);
    EXPECT_EQ(QApplication::focusWidget(), edit);

    // A list with other files but a selection of WMA files only: the same.
    Messages.clear();
    // Not selected, so the selection is still the two WMA files while the list now holds another
    // type. This shows that the selection decides, not the list.
    addFile(QStringLiteral("c.mp3"), ZvAudioType::MPEG, true, false);
    // Moves the focus to the other edit, so the second run shows that the command leaves the focus
    // where it is and does not return it to a fixed widget.
    other->setFocus();
    run("actDTEWizard");
    EXPECT_EQ(texts(), QStringList{SharedMessageBoxes::OnlyWMAFilesText()});
    EXPECT_EQ(Record.Created, 0);
    EXPECT_EQ(QApplication::focusWidget(), other);
    // Either the busy state was not entered or it was left again; both are accepted.
    EXPECT_TRUE(Main->BusyValues.empty() || !Main->Busy);
}

TEST_F(TagEditorTest, ItGetsEveryFileAndGivesTheFocusBack)
{
    addFile(QStringLiteral("a.mp3"));
    addFile(QStringLiteral("gone.mp3"), ZvAudioType::MPEG, false);
    // Together with other types a WMA file is passed on like the rest; the refusal in the test
    // above is for selections made up of WMA files alone.
    addFile(QStringLiteral("b.wma"), ZvAudioType::WMA);
    Script.Changed = true;
    // Stands for a window that takes the focus while it is open. Without this the focus would not
    // move, and the check for edit below would pass even if the command restored nothing.
    Script.DuringExecute = [this] { other->setFocus(); };
    run("actDTEWizard");
    EXPECT_EQ(Record.Calls, (QStringList{QStringLiteral("SetupFileSteps"), QStringLiteral("Execute")}));
    // Missing files too.
    EXPECT_EQ(Record.Files, (QStringList{path(QStringLiteral("a.mp3")), path(QStringLiteral("gone.mp3")),
                                         path(QStringLiteral("b.wma"))}));
    // The refresh comes from Script.Changed. The whole list is compared, so a second refresh or a
    // call for pending updates would fail here.
    EXPECT_EQ(Main->Calls, QStringList{QStringLiteral("RefreshActiveView(false)")});
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_FALSE(Main->Busy);
}

TEST_F(TagEditorTest, ItAppliesPendingAlbumUpdatesAndKeepsTheSelection)
{
    // The first row is left unselected, so a command that took the whole list would show up in the
    // files and in the selected ids.
    addFile(QStringLiteral("a.mp3"), ZvAudioType::MPEG, true, false, 1);
    addFile(QStringLiteral("b.mp3"), ZvAudioType::MPEG, true, true, 2);
    addFile(QStringLiteral("c.mp3"), ZvAudioType::MPEG, true, true, 3);
    Main->PendingAlbumUpdates = true;
    run("actDTEWizard");
    // The pending updates are applied before the handlers are detached, and the handlers are
    // attached again afterwards. Just the first three calls are compared, so later ones such as a
    // refresh are left open.
    EXPECT_EQ(Main->Calls.mid(0, 3), (QStringList{QStringLiteral("ApplyPendingAlbumUpdates"),
                                                  QStringLiteral("DetachListChangeHandlers"),
                                                  QStringLiteral("AttachListChangeHandlers")}));
    TIntegerList ids;
    // Asked after the command: the ids 2 and 3 are still selected, although the updates ran in
    // between.
    m_list->GetSelectedIds(ids);
    EXPECT_EQ(ids.Count(), 2);
    EXPECT_EQ(Record.Files, (QStringList{path(QStringLiteral("b.mp3")), path(QStringLiteral("c.mp3"))}));
}

// ---- tools with steps of their own

TEST_F(CommandTest, TheSubtrackEditorWithNothingSelectedOpensWithAnEmptyName)
{
    ToolFactory().SubtrackWizard.Set(fake<FakeSubtrackWizard, QWidget *>());
    addFile(QStringLiteral("a.mp3"), ZvAudioType::MPEG, true, false);
    run("actNewSTE");
    EXPECT_EQ(Record.Calls, (QStringList{QStringLiteral("LoadFile()"), QStringLiteral("Execute")}));
    // Assigned in place, since the creator refers to this same object; the second run then starts
    // with empty lists.
    Record = ToolRecord();
    m_list->SelectAll();
    run("actNewSTE");
    EXPECT_EQ(Record.Calls.first(), QStringLiteral("LoadFile(%1)").arg(path(QStringLiteral("a.mp3"))));
    EXPECT_FALSE(Main->Busy);
    EXPECT_FALSE(playerBusy());
}

TEST_F(CommandTest, TheMPEGAnalyzerOnOggFilesShowsNoWindow)
{
    ToolFactory().MPEGAnalyzer.Set(fake<FakeMPEGAnalyzer, QWidget *>());
    // Refuses the Ogg files in AddFile, so in the first run the tool is left with nothing to work
    // on.
    Script.Accept = [](const QString &name) { return name.endsWith(QLatin1String(".mp3")); };
    addFile(QStringLiteral("a.ogg"), ZvAudioType::OggVorbis);
    addFile(QStringLiteral("b.ogg"), ZvAudioType::OggVorbis);
    viewtest::EventRecorder events;
    run("actMPEGAnalyzer");
    // The tool itself may have been made, since its AddFile is what refuses the files. What counts
    // is that it neither analyses nor opens.
    EXPECT_EQ(Record.Count(QStringLiteral("Execute")), 0);
    EXPECT_EQ(Record.Count(QStringLiteral("AnalyzeAll")), 0);
    // Empty, not just reset: the busy state was not entered at all for a run without usable files.
    EXPECT_TRUE(Main->BusyValues.empty());

    // Added to the selection, so the two Ogg files are still offered and refused. One accepted
    // file is enough to open the window.
    addFile(QStringLiteral("c.mp3"));
    Script.Changed = true;
    run("actMPEGAnalyzer");
    EXPECT_EQ(Record.Calls, (QStringList{QStringLiteral("AnalyzeAll"), QStringLiteral("Execute")}));
    // The recorder has been listening since before the first run, so a count of 1 also shows that
    // the run without usable files sent no such event.
    EXPECT_EQ(events.Count(ZvEvent::FileDetailsChanged), 1);
    EXPECT_EQ(Main->Count(QStringLiteral("RefreshActiveView(true)")), 1);
}

TEST_F(CommandTest, TheLyrics3EditorTellsOfFilesItCannotTake)
{
    ToolFactory().Lyrics3Editor.Set(fake<FakeLyrics3Editor, QWidget *>());
    // Takes whatever does not end in ".ogg", so a.ogg is refused and b.mp3 accepted.
    Script.Accept = [](const QString &name) { return !isOgg(name); };
    addFile(QStringLiteral("a.ogg"), ZvAudioType::OggVorbis);
    run("actLyrics3TagEditor");
    EXPECT_EQ(texts(),
              QStringList{QStringLiteral("The Lyrics 3 Tag Editor can only be used with MPEG files.")});
    EXPECT_EQ(Record.Count(QStringLiteral("Execute")), 0);

    // Just the messages are cleared. The record runs on, so the calls compared below cover both
    // runs and show that the first one did not reach Prepare either.
    Messages.clear();
    addFile(QStringLiteral("b.mp3"));
    run("actLyrics3TagEditor");
    // One of the two selected files was accepted, so the text is now a notice and the editor opens
    // all the same.
    EXPECT_EQ(texts(),
              QStringList{QStringLiteral(
                  "Not all files was included, since the selection\rcontained more than just MPEG files.")});
    EXPECT_EQ(Record.Calls, (QStringList{QStringLiteral("Prepare(x)"), QStringLiteral("Execute")}));
    EXPECT_FALSE(Main->Busy);
    EXPECT_FALSE(playerBusy());
}

TEST_F(CommandTest, TheCDWritingWizardGetsTheSelectedFilesAndTellsOfMissingOnes)
{
    ToolFactory().CDWriteWizard.Set(fake<FakeCDWriteWizard, QWidget *>());
    addFile(QStringLiteral("a.mp3"));
    addFile(QStringLiteral("gone.mp3"), ZvAudioType::MPEG, false);
    Main->ViewKind = 2;
    run("actCDBWizard");
    EXPECT_EQ(texts(), QStringList{ZvGlobal()->GetMiscText(65)});
    // The missing file is reported and left out; it does not keep the others from being handed
    // over.
    EXPECT_EQ(Record.Files, QStringList{path(QStringLiteral("a.mp3"))});
    // The mode and the page are set before Execute, in this order.
    EXPECT_EQ(Record.Calls, (QStringList{QStringLiteral("SetWorkMode(1)"), QStringLiteral("GotoPage(2)"),
                                         QStringLiteral("Execute")}));
    EXPECT_FALSE(Main->Busy);

    // Nothing that exists selected: the wizard as it is.
    Messages.clear();
    Record = ToolRecord();
    m_list->ClearSelection();
    run("actCDBWizard");
    // Without a selection the mode and the page are left alone too, and no message about missing
    // files appears.
    EXPECT_EQ(Record.Calls, QStringList{QStringLiteral("Execute")});
    EXPECT_TRUE(Messages.empty());
}

TEST_F(CommandTest, StatisticsCoverTheWholeLibrary)
{
    QList<TStatisticsScope> scopes;
    // Written out instead of using fake(), which drops its arguments: here the scope passed to the
    // creator is what the test wants to see.
    ToolFactory().Statistics.Set([this, &scopes](QWidget *, TStatisticsScope scope) {
        scopes << scope;
        return std::make_unique<FakeStatistics>(Script, Record);
    });
    run("actDBStatistics");
    EXPECT_EQ(scopes, QList<TStatisticsScope>{TStatisticsScope::WholeLibrary});
    // The graph and the summary are filled before Execute, so the window has its contents when it
    // opens.
    EXPECT_EQ(Record.Calls, (QStringList{QStringLiteral("CalculateGraph"), QStringLiteral("FillSummary"),
                                         QStringLiteral("Execute")}));
}

TEST_F(CommandTest, SettingsOpenAtTheFirstPageAndTellOfAChange)
{
    QList<int> pages;
    int result = QDialog::Rejected;
    ToolFactory().Settings.Set(
        [&pages, &result](QWidget *) { return std::make_unique<FakeSettingsDialog>(pages, result); });
    viewtest::EventRecorder events;
    run("actSettings");
    EXPECT_EQ(events.Count(ZvEvent::SettingsChanged), 0);
    result = QDialog::Accepted;
    run("actSettings");
    // Page 1 in both runs; the accepted and the rejected dialog were opened at the same place.
    EXPECT_EQ(pages, (QList<int>{1, 1}));
    EXPECT_EQ(events.Count(ZvEvent::SettingsChanged), 1);
}

TEST_F(CommandTest, DatabaseManagementTellsOfAnotherDatabase)
{
    ToolFactory().DatabaseManagement.Set(fake<FakeTool<IToolWindow>, QWidget *>());
    viewtest::EventRecorder events;
    run("actDBManagement");
    // Script.Result is Accepted in both runs. What brings the event is Changed, not the result of
    // Execute.
    EXPECT_EQ(events.Count(ZvEvent::DatabaseManagementClosed), 0);
    Script.Changed = true;
    run("actDBManagement");
    EXPECT_EQ(events.Count(ZvEvent::DatabaseManagementClosed), 1);
}

// ---- the add-to-database wizard

// A folder whose audio file lies in a subfolder: the command says it holds none of its
// own and opens nothing; recursively the file is found.
TEST_F(CommandTest, AddingAFolderWithoutAudioFilesOfItsOwnSaysSo)
{
    int created = 0;
    ToolFactory().AddToDatabase.Set(
        [this, &created](QWidget *, const QStringList &,
                         const QString &) -> std::unique_ptr<IAddToDatabaseWizard> {
            ++created;
            return std::make_unique<FakeAddToDatabaseWizard>(Script, Record);
        });
    // A file that is not audio, so the folder is not empty: the message is about audio files, not
    // about files as such.
    ASSERT_TRUE(zvtest::writeAll(path(QStringLiteral("cover.jpg")), "jpeg"));
    QDir().mkpath(path(QStringLiteral("sub")));
    ASSERT_TRUE(zvtest::writeAll(path(QStringLiteral("sub/deep.mp3")), "audio"));
    run("actAddDirectoryToDatabase");
    EXPECT_EQ(created, 0);
    // An ASSERT, because front() below needs an element.
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages.front().Text.contains(QStringLiteral("of its own"))) << Messages.front().Text.toStdString();
    EXPECT_FALSE(playerBusy());

    // Recursively the file below is found.
    QStringList given;
    ToolFactory().AddToDatabase.Set(
        [this, &given](QWidget *, const QStringList &files, const QString &folder) {
            given = files;
            // Files first and the folder last in one list, so a single comparison covers both
            // arguments.
            given << folder;
            return std::make_unique<FakeAddToDatabaseWizard>(Script, Record);
        });
    // Set for the second run, which then hands library 4 and volume 9 to the wizard before it
    // opens.
    Main->ViewKind = 2;
    Main->SelectedLibraryId = 4;
    Main->SelectedVolumeId = 9;
    run("actAddDirectoryRecursivelyToDatabase");
    // The picture beside the subfolder is not among the files.
    EXPECT_EQ(given, (QStringList{path(QStringLiteral("sub/deep.mp3")), m_home->path()}));
    // There is no SetFiles entry: here the files reach the wizard through the creator's arguments,
    // unlike in the next test.
    EXPECT_EQ(Record.Calls, (QStringList{QStringLiteral("SetLibraryId(4)"), QStringLiteral("SetVolumeId(9)"),
                                         QStringLiteral("Execute")}));
    EXPECT_FALSE(playerBusy());
}

TEST_F(CommandTest, AddToDatabaseHandsTheExplorersSelection)
{
    ToolFactory().AddToDatabase.Set(
        fake<FakeAddToDatabaseWizard, QWidget *, const QStringList &, const QString &>());
    addFile(QStringLiteral("a.mp3"));
    addFile(QStringLiteral("b.mpc"), ZvAudioType::Musepack);
    addFile(QStringLiteral("gone.mp3"), ZvAudioType::MPEG, false);
    Script.Changed = true;
    viewtest::EventRecorder events;
    run("actAddToDBAssist");
    // Existing files only, Musepack files left out.
    EXPECT_EQ(Record.Files, QStringList{path(QStringLiteral("a.mp3"))});
    // The files are handed over before anything else. The call text holds the folder and the flag;
    // the files themselves were compared above.
    EXPECT_EQ(Record.Calls.first(), QStringLiteral("SetFiles(%1,true)").arg(m_home->path()));
    EXPECT_EQ(events.Count(ZvEvent::FilesRenamedOrAdded), 1);
    EXPECT_EQ(events.Count(ZvEvent::FileDetailsChanged), 1);

    // With files, after nothing was selected and the user declined: the plain wizard.
    Record = ToolRecord();
    m_list->ClearSelection();
    ZvGlobal()->Settings().SetAutoSelectItems(false);
    // Read by the question handler, so a question asked in this run is answered with no.
    Answer = false;
    run("actAddToDBAssistWithFile");
    // Declining does not end the command: one wizard is still made, and it is given the folder.
    EXPECT_EQ(Record.Created, 1);
    EXPECT_EQ(Record.Calls.first(), QStringLiteral("SetFiles(%1,true)").arg(m_home->path()));
}

// ---- volume synchronisation

TEST_F(CommandTest, SynchronisingAVolumeChoosesOneFirstAndTellsOfTheResult)
{
    dbtest::Recorder recorder;
    dbtest::FakeSettings settings(m_home->path());
    TZelvarDataModule library(settings, QString(), dbtest::recordingHost(recorder));
    TSqlConnection &db = library.DBEConnection();
    ASSERT_TRUE(
        db.Exec(QStringLiteral("INSERT INTO tblCollections (collection_id, DisplayName) VALUES (1, 'L')")));
    // Two volumes in library 1. The next statement gives volume 1 a file, so volume 2 stays empty
    // and can serve for the refusal.
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblAliases (alias_id, collection_id, DisplayName) VALUES "
                                       "(1, 1, 'Full'), (2, 1, 'Empty')")));
    ASSERT_TRUE(db.Exec(
        QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename) VALUES (1, '/a', 'x.mp3')")));
    // A plain pointer to a local object. It is set back to null at the end, because the library is
    // destroyed before TearDown deletes the module and the form.
    Main->MainDataModule = &library;
    Main->ViewKind = 2;

    // Captured by reference, so the test steers the chooser from run to run. With -1 it reports
    // neither a volume nor a library. Script.Result stays Accepted here, so the cancelled choice
    // is told by the ids.
    int chosen = -1;
    ToolFactory().SelectVolume.Set([this, &chosen](QWidget *, bool allowEditing) {
        EXPECT_FALSE(allowEditing);
        return std::make_unique<FakeSelectVolume>(Script, Record, chosen);
    });
    QList<int> synchronised;
    ToolFactory().SynchronizeVolume.Set([this, &synchronised](QWidget *, int volume) {
        synchronised << volume;
        return std::make_unique<FakeTool<IToolWindow>>(Script, Record);
    });
    viewtest::EventRecorder events;
    run("actSyncVolume"); // the chooser is cancelled
    EXPECT_TRUE(synchronised.isEmpty());
    chosen = 2;
    run("actSyncVolume"); // a volume without files
    // Volume 2 has no row in tblDetail, so the command shows a text and does not make the
    // synchronising tool.
    EXPECT_EQ(texts(), QStringList{ZvGlobal()->GetDatabaseViewText(25)});
    EXPECT_TRUE(synchronised.isEmpty());
    // The chooser would still give 2, so the 1 found below can come from the main window alone: a
    // volume selected there is used directly.
    Main->SelectedVolumeId = 1;
    run("actSyncVolume");
    EXPECT_EQ(synchronised, QList<int>{1});
    // Compares the order as well. The recorder covers the three runs, so the cancelled and the
    // refused one sent nothing.
    EXPECT_EQ(events.Events, (std::vector<quint8>{ZvEvent::VolumeSynchronised, ZvEvent::AlbumsChanged,
                                                  ZvEvent::AlbumDetailsRecomputed}));
    EXPECT_FALSE(playerBusy());
    Main->MainDataModule = nullptr;
}

TEST_F(CommandTest, TheSynchronisedVolumeTravelsWithItsEvent)
{
    dbtest::Recorder recorder;
    dbtest::FakeSettings settings(m_home->path());
    TZelvarDataModule library(settings, QString(), dbtest::recordingHost(recorder));
    for (const char *sql :
         {"INSERT INTO tblCollections (collection_id, DisplayName) VALUES (1, 'L')",
          "INSERT INTO tblAliases (alias_id, collection_id, DisplayName) VALUES (7, 1, 'V')",
          "INSERT INTO tblDetail (alias_id, path, filename) VALUES (7, '/a', 'x.mp3')"})
        ASSERT_TRUE(library.DBEConnection().Exec(QString::fromLatin1(sql)));
    Main->MainDataModule = &library;
    Main->ViewKind = 2;
    Main->SelectedVolumeId = 7;
    ToolFactory().SynchronizeVolume.Set(fake<FakeTool<IToolWindow>, QWidget *, int>());
    int volume = 0;
    // A local struct cannot capture variables of the test, so it gets a pointer to volume, which
    // has to be set before the listener is added.
    struct Listener : IEventListener {
        int *Volume;
        QString GetListenerName() const override { return QStringLiteral("volume listener"); }
        void HandleEvent(quint8 event, QObject *sender) override
        {
            // Events can come with other senders; qobject_cast gives null for those, and they are
            // passed over. The id is copied out at once, so the sender is not needed after the
            // call.
            if (auto *item = qobject_cast<TNewVolumeItem *>(sender);
                item && event == ZvEvent::VolumeSynchronised)
                *Volume = item->VolumeId;
        }
    } listener;
    listener.Volume = &volume;
    EventManager().AddListener(&listener);
    run("actSyncVolume");
    // The listener is a local object and has to be taken out before it goes out of scope.
    EventManager().RemoveListener(listener.GetListenerName());
    EXPECT_EQ(volume, 7);
    // Cancel tells nothing.
    volume = 0;
    // The tool still runs but ends with Rejected; volume was set back to 0, so a 7 left from the
    // first run cannot hide an event.
    Script.Result = QDialog::Rejected;
    EventManager().AddListener(&listener);
    run("actSyncVolume");
    EventManager().RemoveListener(listener.GetListenerName());
    EXPECT_EQ(volume, 0);
    // The local library ends with this test, before the form is destroyed in TearDown.
    Main->MainDataModule = nullptr;
}
