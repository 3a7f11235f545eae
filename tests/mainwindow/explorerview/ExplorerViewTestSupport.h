#pragma once

// The file explorer view under test: shown in the shared fake main window with the
// command list, in a fresh home with the English texts, over a folder of audio
// files built in the test. The player is a stand-in that plays what the test
// says; messages are collected.

#include "mainwindow/ExplorerTestFiles.h"
#include "mainwindow/FakeMainForm.h"
#include "mainwindow/gui/ListTestSupport.h"
#include "mainwindow/gui/ViewTestSupport.h"
#include "tagmodel/cachehandler/CacheFakes.h"

#include "mainwindow/core/ListEventPayloads.h"
#include "mainwindow/gui/ActionDataModule.h"
#include "mainwindow/gui/CLVMP3Container.h"
#include "mainwindow/gui/MP3ExplorerViewBaseFrame.h"
#include "mainwindow/gui/QuickTagEditorStandIn.h"
#include "mainwindow/gui/SummaryFrame.h"

#include "foundation/core/MessageService.h"
#include "tagmodel/TagModelServices.h"

#include <QAction>
#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace explorerviewtest {

struct Message {
    TMessageKind Kind;
    QString Text;
};

class ExplorerViewTest : public listtest::ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        ASSERT_TRUE(m_music.isValid());
        MessageService::setHandler([this](TMessageKind kind, const QString &, const QString &text) {
            Messages.push_back({kind, text});
        });
        TagModelServices::setPlayerControl(&Player);
        ZvGlobal()->Settings().SetMP3EColumnFile(
            writeTemplate(QStringLiteral("explorer.xml"),
                          {{"cn_title", 150}, {"cn_artist", 120}, {"cn_rating", 80}, {"cn_filename", 150}}));
        Main = std::make_unique<mainformtest::FakeMainForm>();
        Main->resize(1200, 700);
        new QVBoxLayout(Main.get());
        Module = new TActionDataModule(Main.get());
        createView();
    }

    void TearDown() override
    {
        delete View;
        View = nullptr;
        delete Module;
        Main.reset();
        SetQuickTagEditorFactory({});
        TagModelServices::setPlayerControl(nullptr);
        MessageService::setHandler({});
        ListTest::TearDown();
    }

    void createView()
    {
        View = new TMP3ExplorerViewBaseFrame(Main.get(), nullptr, nullptr, nullptr);
        Main->layout()->addWidget(View);
        Main->ExplorerList = View->Container();
        View->show();
        Main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
    }
    // The view goes (storing its settings); between that and the new view the
    // settings may be changed.
    void recreateView(const std::function<void()> &meanwhile = {})
    {
        delete View;
        View = nullptr;
        if (meanwhile)
            meanwhile();
        createView();
    }

    TCLVContainer *container() const override { return View->Container(); }
    QTreeView *list() const { return View->MP3ExplorerListView; }

    QString folder() const { return m_music.path() + QLatin1Char('/'); }
    QString song(const QString &name, const QByteArray &title, const QByteArray &artist = "Artist")
    {
        return explorertest::put(m_music.path(), name, explorertest::mp3File(title, artist));
    }
    // Fills the list from the folder as focusing it in the tree does.
    void load()
    {
        TCLVMP3Container *explorer = View->Container();
        if (explorer->LoadFolder(folder()))
            explorer->ClearFiles();
        else
            explorer->FillTree();
        View->DisableMoveActions();
        EventManager().Broadcast(ZvEvent::ExplorerFolderFocused);
    }
    QModelIndex row(int r, const QModelIndex &parent = QModelIndex()) const
    {
        return model()->index(r, 0, parent);
    }
    void select(const QModelIndex &index, bool add = false)
    {
        list()->selectionModel()->select(
            index, (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                       QItemSelectionModel::Rows);
    }
    QString titleOf(const QModelIndex &index) const { return container()->ItemData(index)->Title; }

    // The command's own handler is taken away; the spy sees each run.
    std::unique_ptr<QSignalSpy> watch(const char *name)
    {
        QAction *action = Module->FindAction(QString::fromLatin1(name));
        QObject::disconnect(action, &QAction::triggered, Module, nullptr);
        return std::make_unique<QSignalSpy>(action, &QAction::triggered);
    }
    QAction *command(const char *name) const { return Module->FindAction(QString::fromLatin1(name)); }

    QStringList messageTexts() const
    {
        QStringList out;
        for (const Message &m : Messages)
            out << m.Text;
        return out;
    }

    QTemporaryDir m_music;
    cachefakes::FakePlayer Player;
    std::unique_ptr<mainformtest::FakeMainForm> Main;
    TActionDataModule *Module = nullptr;
    TMP3ExplorerViewBaseFrame *View = nullptr;
    std::vector<Message> Messages;
};

} // namespace explorerviewtest
