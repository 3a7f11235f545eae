#pragma once

// Both views of the program's window open on one folder of two files that the
// library holds: the explorer on the folder, the database view's custom view on
// its node; what the user does in one shows in the other.

#include "DBEWindowTestSupport.h"

#include "mainwindow/ExplorerTestFiles.h"

#include "controls/CLVComboBoxEx.h"
#include "controls/FolderDialog.h"
#include "database/core/ManagementDataModule.h"
#include "dbexplorer/core/CustomViewNode.h"
#include "dbexplorer/core/DBEStatements.h"
#include "dbexplorer/gui/CLVDBEContainer.h"
#include "dbexplorer/gui/DBEListView.h"
#include "dbexplorer/gui/DBENewCustomViewFrame.h"
#include "foundation/core/FileChangeQueue.h"
#include "mainwindow/core/FolderTreeModel.h"
#include "mainwindow/gui/AudioExplorerTreeFrame.h"
#include "mainwindow/gui/CLVMP3Container.h"
#include "mainwindow/gui/MP3ExplorerViewBaseFrame.h"
#include "tageditor/gui/QTEEmbedFrameUnit.h"
#include "tagmodel/MP3Object.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace viewsfollowtest {

using namespace dbewindowtest;
using mainformtest::waitFor;

class ViewsFollowChangesTest : public DBEWindowTest {
protected:
    void SetUp() override
    {
        DBEWindowTest::SetUp();
        // The program's own explorer view, which also tells the window its folder.
        MainFormFactories().Explorer = [this, made = TMainFormFactories().Explorer](
                                           QWidget *owner, TZelvarDataModule *library,
                                           TStandardDatabaseDataModule *standard,
                                           QWidget *host) -> TMainViewBaseFrame * {
            Explorer = dynamic_cast<TMP3ExplorerViewBaseFrame *>(made(owner, library, standard, host));
            return Explorer;
        };
        // "Do you want to move One.mp3 to the trash?"
        MessageService::setQuestionHandler([this](const QString &, const QString &text) {
            Questions << text;
            return true;
        });
        QDir().mkpath(m_home->file(QStringLiteral("music/Album")));
        music = QDir(m_home->file(QStringLiteral("music"))).canonicalPath();
        album = music + QStringLiteral("/Album");
        one = explorertest::put(album, QStringLiteral("One.mp3"), explorertest::mp3File("One", "Artist"));
        two = explorertest::put(album, QStringLiteral("Two.mp3"), explorertest::mp3File("Two", "Artist"));
        settings().SetMP3ELastPath(album + QLatin1Char('/'));
    }

    // The window at the database view, the explorer on the album, the album's
    // files in the library and the custom view's node of the album focused.
    void start()
    {
        create(true);
        ASSERT_NE(Explorer, nullptr);
        ASSERT_NE(View, nullptr);
        TSqlConnection &db = DatabaseGuiContext().Main->DBEConnection();
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) "
                                           "VALUES ('Music', 0)")));
        ASSERT_TRUE(db.Exec(
            QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (1, 'Disc')")));
        ASSERT_TRUE(ZvGlobal()->GetManagementDataModule()->AddFiles(1, {one, two}, false, false));
        ASSERT_TRUE(waitFor([this] {
            return explorerNames() == QStringList({"One.mp3", "Two.mp3"});
        })) << explorerNames().join(',').toStdString();
        View->ShowSubView(TDBEViewBaseFrame::CustomKind);
        ASSERT_TRUE(View->CustomView->FocusFolder(album));
        ASSERT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
        Messages.clear();
    }

    static QStringList names(TCLVContainer *list)
    {
        QStringList out;
        for (int r = 0; r < list->Model()->rowCount(); ++r)
            out << list->ItemData(list->Model()->index(r, 0))->FileName;
        out.sort();
        return out;
    }
    QStringList explorerNames() const { return names(Explorer->Container()); }
    QStringList databaseNames() const { return names(View->Container()); }
    // What the list shows in the column of that id on the row of the file.
    static QString cell(TCLVContainer *list, const QString &fileName, const char *columnId)
    {
        TListItemModel *model = list->Model();
        const int column = model->ColumnOfId(QLatin1String(columnId));
        for (int r = 0; r < model->rowCount(); ++r)
            if (list->ItemData(model->index(r, 0))->FileName == fileName)
                return model->index(r, column).data().toString();
        return QStringLiteral("<no row of %1>").arg(fileName);
    }
    static QModelIndex rowOf(TCLVContainer *list, const QString &fileName)
    {
        for (int r = 0; r < list->Model()->rowCount(); ++r)
            if (list->ItemData(list->Model()->index(r, 0))->FileName == fileName)
                return list->Model()->index(r, 0);
        return {};
    }
    // A click on the row of the file, as the user selects it.
    static void click(TCLVContainer *list, const QString &fileName)
    {
        const QModelIndex row = rowOf(list, fileName);
        ASSERT_TRUE(row.isValid()) << fileName.toStdString();
        QTreeView *tree = list->GetTree();
        tree->scrollTo(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(row).center());
    }
    // The window's list whose command runs is the shown view's; it runs as from its menu.
    void run(const char *command)
    {
        QAction *action = ActionDataModule()->FindAction(QLatin1String(command));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
    }

    // The custom view's node of the folder among the nodes it has read.
    QModelIndex customFolderNode(const QString &folder) const
    {
        TDBENewCustomViewFrame *custom = View->CustomView;
        for (const QModelIndex &node : custom->Model()->AllNodes())
            if (custom->Model()->Node(node)->Kind == CustomViewKind::Folder &&
                custom->GetFolderPath(node, true, false) == folder)
                return node;
        return {};
    }

    // Answers the modal window of kind T once the command opens it.
    template <class T>
    void whenAsked(std::function<void(T *)> answer)
    {
        auto *poll = new QTimer(Window.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
            if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                answer(window);
            }
        });
        poll->start();
    }
    void selectAll(QTreeView *list)
    {
        list->setFocus();
        list->selectAll();
    }
    // What the user meets once the command is done and the program waits for him
    // again (its event loop blocks, as the program's does between two commands).
    void settle()
    {
        QEventLoop loop;
        QTimer::singleShot(3 * TFileChangeQueue::kHoldRetryMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }

    TMP3ExplorerViewBaseFrame *Explorer = nullptr;
    QString music;
    QString album;
    QString one;
    QString two;
    QStringList Questions;
};

} // namespace viewsfollowtest
