#pragma once

// The command list under test: a list in a fresh home with the English texts, the
// shared fake main window, the module over it, stand-in tools that follow a script
// and note what they were asked, and the messages the commands show.

#include "mainwindow/FakeMainForm.h"
#include "mainwindow/gui/ListTestSupport.h"

#include "mainwindow/gui/ActionDataModule.h"
#include "mainwindow/gui/ToolFactory.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/ToolFileList.h"
#include "foundation/gui/ZvGlobal.h"
#include "foundation/helpers/QtPrinters.h"

#include <QAction>
#include <QDialog>
#include <QDir>

#include <functional>
#include <memory>
#include <stdexcept>

namespace commandtest {

// What a stand-in tool does.
struct ToolScript {
    // Gives the return value of AddFile. The name is recorded before this is asked, so a refused
    // file still appears in ToolRecord::Files.
    std::function<bool(const QString &fileName)> Accept = [](const QString &) { return true; };
    bool Changed = false;
    int Result = QDialog::Accepted;
    bool Throw = false;
    // Runs inside Execute, after the call is noted and before Throw is looked at, so it also runs
    // for a tool that is going to fail. Left empty, it is skipped.
    std::function<void()> DuringExecute;
};

// What the stand-in tools of a test were asked.
struct ToolRecord {
    // Counts constructions, not executions: a tool that is made and dropped without Execute counts
    // too.
    int Created = 0;
    QStringList Calls;
    QStringList Files;
    // Compares whole entries, arguments included: "SetWorkMode(1)" is not counted when asked for
    // "SetWorkMode".
    int Count(const QString &call) const { return int(Calls.count(call)); }
};

template <typename Base> class FakeTool : public Base {
public:
    // Both are kept by reference, so they must outlive the tool. A change to the script after
    // creation still takes effect.
    FakeTool(ToolScript &script, ToolRecord &record) : m_script(script), m_record(record)
    {
        ++record.Created;
    }

    int Execute() override
    {
        note(QStringLiteral("Execute"));
        if (m_script.DuringExecute)
            m_script.DuringExecute();
        // Thrown after the call was noted, so the record shows the Execute even when it fails.
        if (m_script.Throw)
            throw std::runtime_error("the tool failed");
        return m_script.Result;
    }
    bool Changed() const override { return m_script.Changed; }

protected:
    void note(const QString &call) { m_record.Calls << call; }
    ToolScript &m_script;
    ToolRecord &m_record;
};

template <typename Base> class FakeFileTool : public FakeTool<Base> {
public:
    using FakeTool<Base>::FakeTool;
    bool AddFile(const QString &fileName, qint32) override
    {
        // The members need this-> because the base class depends on the template parameter;
        // without it the compiler does not look there.
        this->m_record.Files << fileName;
        return this->m_script.Accept(fileName);
    }
};

class FakeTagEditor : public FakeFileTool<ITagEditorWizard> {
public:
    using FakeFileTool::FakeFileTool;
    void SetupFileSteps() override { note(QStringLiteral("SetupFileSteps")); }
};

class FakeSubtrackWizard : public FakeTool<ISubtrackWizard> {
public:
    using FakeTool::FakeTool;
    void LoadFile(const QString &fileName) override { note(QStringLiteral("LoadFile(%1)").arg(fileName)); }
};

class FakeMPEGAnalyzer : public FakeFileTool<IMPEGAnalyzer> {
public:
    using FakeFileTool::FakeFileTool;
    void AnalyzeAll() override { note(QStringLiteral("AnalyzeAll")); }
};

class FakeFileRenameWizard : public FakeFileTool<IFileRenameWizard> {
public:
    using FakeFileTool::FakeFileTool;
    // Returns m_files as the test filled it. AddFile does not touch this list; it writes the names
    // to the record.
    const TToolFileList &GetFileList() const override { return m_files; }
    bool MovedFiles() const override { return Moved; }
    TToolFileList m_files;
    bool Moved = true;
};

class FakeCDDBWizard : public FakeFileTool<ICDDBWizard> {
public:
    using FakeFileTool::FakeFileTool;
    void ShowResults() override { note(QStringLiteral("ShowResults")); }
};

class FakeCDWriteWizard : public FakeTool<ICDWriteWizard> {
public:
    using FakeTool::FakeTool;
    void SetWorkMode(int mode) override { note(QStringLiteral("SetWorkMode(%1)").arg(mode)); }
    // Goes to Files and not to Calls, so a test can compare the order of the other steps without
    // the paths in between.
    void AddSourcePath(const QString &fileName) override { m_record.Files << fileName; }
    bool AddAudioFilesOfFolder(const QString &) override { return false; }
    void GotoPage(int page) override { note(QStringLiteral("GotoPage(%1)").arg(page)); }
};

class FakeAddToDatabaseWizard : public FakeTool<IAddToDatabaseWizard> {
public:
    using FakeTool::FakeTool;
    void SetFiles(const QStringList &files, const QString &folder, bool recursePictures) override
    {
        m_record.Files << files;
        // The files went to Files above; the folder and the flag are kept in the call text, as in
        // "SetFiles(/home,true)".
        note(QStringLiteral("SetFiles(%1,%2)").arg(folder, recursePictures ? "true" : "false"));
    }
    void SetLibraryId(int id) override { note(QStringLiteral("SetLibraryId(%1)").arg(id)); }
    void SetVolumeId(int id) override { note(QStringLiteral("SetVolumeId(%1)").arg(id)); }
};

// A message the commands showed.
struct Message {
    TMessageKind Kind;
    QString Text;
};

// The list, the fake main window over it as explorer and database list, and the
// module; messages are collected, questions answered with Answer.
class CommandTest : public listtest::ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        // Both handlers capture the fixture, so TearDown has to remove them before it is
        // destroyed.
        MessageService::setHandler([this](TMessageKind kind, const QString &, const QString &text) {
            Messages.push_back({kind, text});
        });
        MessageService::setQuestionHandler([this](const QString &, const QString &text) {
            Questions << text;
            // Read when the question is asked, so a test can change Answer between two runs.
            return Answer;
        });
        create();
        Main = std::make_unique<mainformtest::FakeMainForm>();
        // One list plays both parts, so a command finds the same rows whichever of the two it
        // asks.
        Main->ExplorerList = m_list;
        Main->DatabaseList = m_list;
        Main->ExplorerFolder = m_home->path();
        Module = new TActionDataModule(Main.get());
    }

    void TearDown() override
    {
        // The module was given a plain pointer to the form, so it goes first.
        delete Module;
        Main.reset();
        // The creators made by fake() capture this fixture and would dangle in the next test if
        // they stayed set.
        ToolFactory().Reset();
        MessageService::setQuestionHandler({});
        MessageService::setHandler({});
        ListTest::TearDown();
    }

    // A row of the list; an existing file is written into the home folder.
    void addFile(const QString &name, qint32 type = ZvAudioType::MPEG, bool exists = true,
                 bool selected = true, qint32 id = 0)
    {
        TListItemData row;
        row.Path = m_home->path() + QLatin1Char('/');
        row.FileName = name;
        row.AudioType = type;
        row.FileExists = exists;
        row.Id = id;
        if (exists) {
            // A failure here returns from addFile alone: the row is not appended, but the test
            // goes on.
            ASSERT_TRUE(zvtest::writeAll(row.FullName(), QByteArray("audio")));
        }
        const QModelIndex index = model()->AppendRow(row);
        // Select without Clear adds to the selection, so several calls in a row build up a
        // selection of several rows.
        if (selected)
            m_tree->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString path(const QString &name) const { return m_home->path() + QLatin1Char('/') + name; }

    QAction *action(const char *name) const
    {
        QAction *found = Module->FindAction(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The tests look at the results right after this call, so a command has to be finished when
    // trigger() returns.
    void run(const char *name) { action(name)->trigger(); }

    QStringList texts() const
    {
        QStringList out;
        for (const Message &m : Messages)
            out << m.Text;
        return out;
    }
    bool playerBusy() const { return ZvGlobal()->IsBusy(); }

    // A creator that makes a stand-in of type Fake over the test's script and record.
    template <typename Fake, typename... Args> auto fake()
    {
        // The arguments are ignored; their types are named by the caller to match the creator's
        // signature. So fake<FakeTagEditor, QWidget *, int>() gives a callable that takes a parent
        // and an int.
        return [this](Args...) { return std::make_unique<Fake>(Script, Record); };
    }

    std::unique_ptr<mainformtest::FakeMainForm> Main;
    TActionDataModule *Module = nullptr;
    std::vector<Message> Messages;
    bool Answer = true;
    QStringList Questions;
    ToolScript Script;
    ToolRecord Record;
};

} // namespace commandtest
