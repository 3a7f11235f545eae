/*
 * Sets up a database view inside a test and replaces what surrounds it with recorders. DBEViewTest
 * builds the library, the management module, the process-wide services and the fake main window in
 * SetUp; a test then fills the library with file() and album(), calls createView() and runs a
 * query with listAll(). What the view asks of its surroundings lands in string lists and counters
 * that the test reads afterwards. The globals hold plain pointers and lambdas into the fixture, so
 * TearDown takes them back before their owners go.
 */
#pragma once

// The database view under test: a library from the template with its management
// module, the shared fake main window showing the database view, the command
// list, a recording progress window, player and quick tag editor, and the
// messages and broadcasts of the test.

#include "database/addfiles/AddFilesSupport.h"
#include "dbexplorer/DBETestSupport.h"
#include "mainwindow/FakeMainForm.h"
#include "mainwindow/gui/ViewTestSupport.h"

#include "database/core/JobProgress.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/DatabaseGuiContext.h"
#include "dbexplorer/core/DBEStatements.h"
#include "dbexplorer/gui/CLVDBEContainer.h"
#include "dbexplorer/gui/DBEListView.h"
#include "dbexplorer/gui/DBEViewBaseFrame.h"
#include "foundation/core/MessageService.h"
#include "mainwindow/gui/ActionDataModule.h"
#include "mainwindow/gui/IQuickTagEditor.h"
#include "mainwindow/gui/LibraryFollowsFiles.h"
#include "mainwindow/gui/QuickTagEditorStandIn.h"
#include "tagmodel/TagModelServices.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace dbeviewtest {

// The progress window as the view drives it; Cancel answers from CancelAt on.
class RecordingProgress : public IJobProgress {
public:
    void ShowProgress(int kind, bool cancellable) override
    {
        Calls << QStringLiteral("ShowProgress(%1,%2)").arg(kind).arg(cancellable);
        Open = true;
    }
    void ShowMessageProgress(int kind, const QString &text) override
    {
        Calls << QStringLiteral("ShowMessageProgress(%1,%2)").arg(kind).arg(text);
        Open = true;
    }
    void SetProgressRange(int total, int, const QString &) override { Range = total; }
    // A step that takes its time, so that the fill asks for Cancel again after it.
    void SetProgress(int, const QString &) override
    {
        if (StepMilliseconds > 0)
            QThread::msleep(ulong(StepMilliseconds));
    }
    // The poll is counted before the comparison, so Polls is right even when CancelAt is 0, which
    // means no cancelling. With CancelAt 3 the first two polls answer false, the third and later
    // ones true.
    bool IsProgressCancelled() override { return ++Polls >= CancelAt && CancelAt > 0; }
    void CloseProgress() override
    {
        Calls << QStringLiteral("CloseProgress");
        Open = false;
    }

    QStringList Calls;
    bool Open = false;
    // -1 tells a range that was not set from a range of 0.
    int Range = -1;
    int Polls = 0;
    int CancelAt = 0;
    int StepMilliseconds = 0;
};

// The player as the tag model sees it: playing one file, stopping on request.
class FakePlayerControl : public TagModelServices::IPlayerControl {
public:
    QString playingFileName() override { return Playing; }
    void stop() override
    {
        ++Stops;
        Playing.clear();
    }
    QString Playing;
    int Stops = 0;
};

// A quick tag editor that notes what the view asks of it.
class FakeQuickTagEditor : public QFrame, public IQuickTagEditor {
public:
    explicit FakeQuickTagEditor(QWidget *owner) : QFrame(owner)
    {
        for (QAction **option : {&m_saveID3v1, &m_merge, &m_capitalizer, &m_sortOrder}) {
            *option = new QAction(this);
            (*option)->setCheckable(true);
        }
    }
    QWidget *Widget() override { return this; }
    void LoadFile(const QString &fileName, const void *, qint32 recordId) override
    {
        Calls << QStringLiteral("LoadFile(%1)").arg(QFileInfo(fileName).fileName());
        FileName = fileName;
        RecordId = recordId;
        // A file counts as touched once it is loaded, not when it is applied; a repeated load adds
        // no second entry and an empty name none.
        if (!fileName.isEmpty() && !Touched.contains(fileName))
            Touched << fileName;
    }
    QString GetFileName() const override { return FileName; }
    void SetFileName(const QString &fileName) override { FileName = fileName; }
    QString GetStatusText() const override { return QStringLiteral("Editing ") + FileName; }
    qint32 GetRecordId() const override { return RecordId; }
    bool CanApply() const override { return Edited; }
    bool Apply() override
    {
        Calls << QStringLiteral("Apply");
        // The hook runs while Edited is still true, so a test can act in the middle of an apply.
        // An empty std::function would throw when called, hence the check.
        if (DuringApply)
            DuringApply();
        Edited = false;
        return true;
    }
    void Reset() override
    {
        Calls << QStringLiteral("Reset");
        // Just the file name goes: RecordId, Touched and Edited keep their values, so touched
        // files can still be taken after a reset.
        FileName.clear();
    }
    void ClearFields() override { Calls << QStringLiteral("ClearFields"); }
    void RebuildFieldPanel() override { Calls << QStringLiteral("RebuildFieldPanel"); }
    void LoadValueLists() override { Calls << QStringLiteral("LoadValueLists"); }
    QString TakeTouchedFiles() override
    {
        // Taking hands over the list and empties it: after loading a.mp3 and b.mp3 the first call
        // gives both paths with a newline between, the second an empty string.
        const QString text = Touched.join(QLatin1Char('\n'));
        Touched.clear();
        return text;
    }
    bool HasTouchedFiles() const override { return !Touched.isEmpty(); }
    QAction *SaveID3v1Action() override { return m_saveID3v1; }
    QAction *MergeWithExistingAction() override { return m_merge; }
    QAction *UseCapitalizerAction() override { return m_capitalizer; }
    QAction *AutoSetSortOrderAction() override { return m_sortOrder; }

    QStringList Calls;
    QString FileName;
    qint32 RecordId = -1;
    QStringList Touched;
    bool Edited = false;
    std::function<void()> DuringApply;

private:
    QAction *m_saveID3v1 = nullptr;
    QAction *m_merge = nullptr;
    QAction *m_capitalizer = nullptr;
    QAction *m_sortOrder = nullptr;
};

// Runs the action on the modal window that opens next, once its own loop runs.
inline void onNextModal(const std::function<void(QWidget *)> &action)
{
    // Call it before the code that opens the window, since a modal exec() blocks there; the zero
    // timer waits in the queue until that loop turns. The action is captured by value because the
    // timer fires after this function has returned, and it gets null if no modal window is open by
    // then.
    QTimer::singleShot(0, [action] { action(QApplication::activeModalWidget()); });
}

inline void answerNextBox(QMessageBox::StandardButton button)
{
    onNextModal([button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr) << "no message box";
        box->button(button)->click();
    });
}

// The fixture for tests of the view. SetUp does not make the view, so view stays null until
// createView(); container(), listAll() and select() need it first.
class DBEViewTest : public listtest::ListTest {
protected:
    void SetUp() override
    {
        // The library's home first: the settings of the list's home are the ones read.
        lib = std::make_unique<dbetest::Library>();
        ListTest::SetUp();
        // The handler, like the lambdas below, captures this, so TearDown must replace it before
        // the fixture is destroyed. Only the text is kept, not the kind.
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
        volume = lib->volume(lib->library(QStringLiteral("Lib")), QStringLiteral("Vol"));
        music = lib->home.file(QStringLiteral("music"));
        QDir().mkpath(music);
        managementSettings = std::make_unique<addfiles::Settings>(lib->home.path());
        // The module is built on a reference to the settings; managementSettings is declared
        // before management and outlives it.
        management = std::make_unique<TManagementDataModule>(lib->db(), *managementSettings);
        DatabaseGuiContext().Main = lib->zelvar.get();
        DatabaseGuiContext().Management = management.get();
        TMainWindowServices services;
        services.ClearBatchLists = [] {};
        services.UpdateAlbumDetails = [this](const QStringList &files) { AlbumUpdates << files.join('|'); };
        // The rows follow what the view's commands do to files, as in the program, where a
        // test wants them to.
        services.FollowFileChange = [this](const FileOps::TFileChange &change) {
            // Read at the time of the change, so a test may switch it on after SetUp.
            if (RowsFollowFiles)
                LibraryFollowsFiles::Follow(change);
        };
        ZvGlobal()->SetMainWindowServices(services);
        player = std::make_unique<FakePlayerControl>();
        TagModelServices::setPlayerControl(player.get());

        main = std::make_unique<mainformtest::FakeMainForm>();
        main->ViewKind = 2;
        main->MainDataModule = lib->zelvar.get();
        module = new TActionDataModule(main.get(), main.get());
    }

    void TearDown() override
    {
        // Users go before what they use: view, then module, then the main window. Deleting a null
        // view does nothing, which covers a test that made none or that deleted it and cleared the
        // pointer.
        delete view;
        delete module;
        main.reset();
        SetQuickTagEditorFactory({});
        TagModelServices::setPlayerControl(nullptr);
        ZvGlobal()->SetMainWindowServices({});
        // The context is blanked before management and lib go, as it holds their raw pointers.
        DatabaseGuiContext() = TDatabaseGuiContext();
        management.reset();
        MessageService::setHandler({});
        ListTest::TearDown();
        // The library goes last: management was built on its database, and the base fixture was
        // set up after it.
        lib.reset();
    }

    // The view, made after the test's own arrangements (quick tag editor, settings).
    TDBEViewBaseFrame *createView(QWidget *toolbarHost = nullptr)
    {
        view = new TDBEViewBaseFrame(main.get(), lib->zelvar.get(), nullptr, toolbarHost);
        view->SetProgress(&progress);
        main->DatabaseList = view->Container();
        main->resize(1000, 600);
        return view;
    }
    void useFakeQuickTagEditor()
    {
        SetQuickTagEditorFactory([this](QWidget *owner, QAction *) {
            auto editor = std::make_unique<FakeQuickTagEditor>(owner);
            // editor_ only observes; the unique_ptr goes to whoever called the factory. It stays
            // null until an editor is asked for and must not be used once that editor is gone.
            editor_ = editor.get();
            return editor;
        });
    }

    TCLVContainer *container() const override { return view->Container(); }

    // A row of the library; its file is written into the music folder when exists.
    qint64 file(const QString &name, const QVariantMap &columns = {}, bool exists = false)
    {
        // The row is added either way; without exists it names a file that is not written to the
        // disk.
        if (exists)
            zvtest::writeAll(music + QLatin1Char('/') + name, addfiles::mp3({"A", "T", "", "", ""}));
        return lib->file(volume, music, name, columns);
    }
    // An album row; its id is what the files' PictureID names.
    int album(const QString &name)
    {
        QSqlQuery q = lib->db().NewQuery();
        EXPECT_TRUE(lib->db().Run(
            q, QStringLiteral("INSERT INTO tblPictures (Album, artist, id_guid) VALUES (?, ?, ?)"),
            {name, QStringLiteral("A"), QUuid::createUuid().toString()}));
        return q.lastInsertId().toInt();
    }
    void listAll()
    {
        // Ordering by id gives the rows a fixed order, so a test can address them by number.
        view->RunQuery(DBEStatements::StandardRecords().OrderBy("tblDetail.id"), false, {}, true);
    }
    void select(std::initializer_list<int> rows, const QModelIndex &parent = QModelIndex())
    {
        QItemSelectionModel *selection = view->DBEListView->selectionModel();
        selection->clearSelection();
        for (const int row : rows)
            selection->select(model()->index(row, 0, parent),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The first row listed becomes current without changing the selection: select({2, 0})
        // selects rows 0 and 2 with 2 current. An empty list clears the selection and leaves the
        // current index alone.
        if (rows.size() > 0)
            selection->setCurrentIndex(model()->index(*rows.begin(), 0, parent),
                                       QItemSelectionModel::NoUpdate);
    }
    // The text of the last header-line event, "<none>" without one.
    static QString lastHeaderText(const viewtest::EventRecorder &events)
    {
        // Counts down with an unsigned index: the comparison uses the value before the decrement,
        // so 3 events visit 2, 1, 0 and an empty recorder ends at once. Events and Texts are read
        // at the same index.
        for (std::size_t i = events.Events.size(); i-- > 0;)
            if (events.Events[i] == ZvEvent::StatusText)
                return events.Texts.at(qsizetype(i));
        return QStringLiteral("<none>");
    }
    QAction *command(const char *name) const { return module->FindAction(QString::fromLatin1(name)); }
    QString rowFileName(int row) const { return model()->ItemData(model()->index(row, 0))->FileName; }

    std::unique_ptr<dbetest::Library> lib;
    bool RowsFollowFiles = false;
    int volume = 0;
    QString music;
    std::unique_ptr<addfiles::Settings> managementSettings;
    std::unique_ptr<TManagementDataModule> management;
    std::unique_ptr<FakePlayerControl> player;
    std::unique_ptr<mainformtest::FakeMainForm> main;
    TActionDataModule *module = nullptr;
    TDBEViewBaseFrame *view = nullptr;
    FakeQuickTagEditor *editor_ = nullptr;
    RecordingProgress progress;
    QStringList Messages;
    QStringList AlbumUpdates;
};

} // namespace dbeviewtest
