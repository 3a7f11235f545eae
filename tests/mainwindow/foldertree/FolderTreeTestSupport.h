#pragma once

// The folder tree on a stand-in explorer view that holds a real explorer list,
// driven by a stand-in main window, in a fresh home with the English texts.

#include "mainwindow/ExplorerTestFiles.h"
#include "mainwindow/FakeMainForm.h"
#include "mainwindow/gui/ViewTestSupport.h"

#include "controls/FolderDialog.h"
#include "foundation/core/MessageService.h"
#include "mainwindow/core/FolderTreeModel.h"
#include "mainwindow/gui/AudioExplorerTreeFrame.h"
#include "mainwindow/gui/CLVMP3Container.h"
#include "mainwindow/gui/ViewInterfaces.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QTimer>
#include <QTreeView>

namespace foldertreetest {

// The explorer view as the tree sees it: its list, its header (which posts event
// 31 as the view does) and the calls with effects elsewhere.
class FakeExplorer : public IAudioExplorer {
public:
    // Must be set before the view is used: the methods below go through it without a null check.
    TCLVMP3Container *List = nullptr;
    QStringList Calls;

    QAbstractItemView *GetListView() override { return List->GetTree(); }
    void ClearSummary() override { Calls << QStringLiteral("ClearSummary"); }
    void FillPlaylistMenuFromPlaylistObject(IOrsenPlaylistAutoObject *) override {}
    void FillPlaylistMenuFromPlayer(IOrsenPlayer3 *) override {}
    bool IsBusy() override { return List->IsLoading(); }
    TCLVContainer *GetContainer() override { return List; }
    // Leaves two traces: the call with its flag, and a status event with the current count, such
    // as "3 files". The event object lives only until this method returns.
    void UpdateHeaderText(bool listingSubfolders) override
    {
        Calls << QStringLiteral("UpdateHeaderText(%1)").arg(listingSubfolders ? "true" : "false");
        TGeneralEventObject header(QStringLiteral("%1 files").arg(List->GetItemCount()));
        EventManager().Broadcast(ZvEvent::StatusText, &header);
    }
    void DisableMoveActions() override { Calls << QStringLiteral("DisableMoveActions"); }
    void ReloadCurrentFolder() override {}
};

class FolderTreeTest : public listtest::ListTest {
protected:
    // The base set-up comes first, since the view, the tree and the home used below are taken from
    // it.
    void SetUp() override
    {
        ListTest::SetUp();
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
        // Answer is read when the question comes, so a test may change it between two steps.
        MessageService::setQuestionHandler([this](const QString &, const QString &text) {
            Questions << text;
            return Answer;
        });
        m_music = m_home->file(QStringLiteral("Music"));
        QDir().mkpath(m_music);
        // The list has to exist before the frame, which is given the explorer that refers to it.
        explorer.List = new TCLVMP3Container(
            m_view.get(), m_tree,
            writeTemplate(QStringLiteral("explorer.xml"), {{"cn_title", 150}, {"cn_filename", 150}}), false,
            true, false);
        main.ExplorerList = explorer.List;
        frame = new TAudioExplorerTreeFrame(m_view.get(), &explorer);
        frame->setGeometry(0, 0, 300, 400);
        m_tree->setGeometry(300, 0, 1100, 420);
        // Replaces the lookup of a drop's source, so a test names the source by setting
        // DragSource; null stands for none.
        frame->DragSourceOf = [this](const QDropEvent *) -> const QObject * { return DragSource; };
    }
    void TearDown() override
    {
        // Both handlers hold this fixture's pointer, so they are cleared before it goes away.
        MessageService::setHandler({});
        MessageService::setQuestionHandler({});
        ListTest::TearDown();
    }

    TCLVContainer *container() const override { return explorer.List; }

    // An empty argument gives the Music folder itself, without a closing slash.
    QString music(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_music : m_music + QLatin1Char('/') + relative;
    }
    QString song(const QString &relative, const QByteArray &title)
    {
        return explorertest::put(m_music, relative, explorertest::mp3File(title));
    }
    QTreeView *tree() const { return frame->VirtualExplorerTreeview; }
    QModelIndex node(const QString &folder) const { return frame->Model->IndexOfPath(folder); }
    // The file names of the list's rows, sorted.
    QStringList listed() const
    {
        QStringList names;
        for (int r = 0; r < model()->rowCount(); ++r)
            names << model()->ItemData(model()->index(r, 0))->FileName;
        // Sorted so that comparisons do not depend on the list's own order.
        names.sort();
        return names;
    }
    QStringList statusTexts(int panel) const
    {
        QStringList texts;
        // For panel 1 the tail is ",1)". From "SetStatusText(3 files,1)" the 14 leading characters
        // and the 3 of the tail are cut, which leaves "3 files"; commas inside the text do no
        // harm.
        const QString tail = QStringLiteral(",%1)").arg(panel);
        for (const QString &call : main.Calls)
            if (call.startsWith(QLatin1String("SetStatusText(")) && call.endsWith(tail))
                texts << call.mid(14, call.size() - 14 - tail.size());
        return texts;
    }

    // Types the text into the next input question and confirms it.
    static void answerInput(const QString &text)
    {
        // A modal question blocks its caller, so the answer is queued beforehand and runs in the
        // question's own event loop. With no question open, the assertion fails and ends only this
        // lambda.
        QTimer::singleShot(0, [text] {
            auto *input = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(input, nullptr) << "no input question";
            input->setTextValue(text);
            input->accept();
        });
    }

    // Chooses the folder in the next folder question and confirms it; words, when
    // given, takes what the question says (its title and texts).
    static void answerFolder(const QString &folder, QString *words = nullptr)
    {
        // Runs later, as in answerInput, so words must still exist when the question opens and can
        // be read only after it has closed.
        QTimer::singleShot(0, [folder, words] {
            auto *browser = qobject_cast<TCLVFolderBrowser *>(QApplication::activeModalWidget());
            ASSERT_NE(browser, nullptr) << "no folder question";
            if (words) {
                *words = browser->windowTitle();
                // Hidden labels are left out, so words holds just what the user could read, one
                // label to a line after the title.
                for (const QLabel *label : browser->findChildren<QLabel *>())
                    if (label->isVisible())
                        *words += QLatin1Char('\n') + label->text();
            }
            // A failed choice is recorded without stopping, so that accept still closes the
            // question and the test does not hang in it.
            EXPECT_TRUE(browser->SelectFolder(folder)) << folder.toStdString();
            browser->accept();
        });
    }

    // The frame keeps working through a pointer to this member, and explorer.List and
    // main.ExplorerList name the same list.
    FakeExplorer explorer;
    mainformtest::FakeMainForm main;
    TAudioExplorerTreeFrame *frame = nullptr; // a child of the view
    viewtest::EventRecorder events;
    QStringList Messages;
    QStringList Questions;
    bool Answer = true;
    const QObject *DragSource = nullptr;

private:
    QString m_music;
};

} // namespace foldertreetest
