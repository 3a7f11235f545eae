// Folders ▸ "Burn Contents Of This Folder..." in the file explorer's folder tree, as a
// person reaches it in the main window with the disc tools the program installs: the
// CD-writing wizard opens on its compilation page with every audio file under the
// folder right-clicked, and nothing for a folder that holds none.
#include "mainwindow/ExplorerTestFiles.h"
#include "mainwindow/foldertree/FolderTreeMenu.h"
#include "mainwindow/mainform/MainFormTestSupport.h"

#include "discs/gui/CDWriteWizardDialog.h"
#include "discs/gui/CDWriteWizardPages.h"
#include "discs/gui/InstallDiscTools.h"
#include "mainwindow/core/FolderTreeModel.h"
#include "mainwindow/gui/AudioExplorerTreeFrame.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

namespace {

class BurnFolderCommandTest : public mainformtest::MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        MainFormFactories().Explorer = TMainFormFactories().Explorer;
        InstallDiscTools();
        ASSERT_TRUE(music.isValid());
        settings().SetMP3ELastPath(music.path() + QLatin1Char('/'));
        settings().SetLastView(1);
    }
    void TearDown() override
    {
        Window.reset();
        ToolFactory().Reset();
        MainFormTest::TearDown();
    }

    QString put(const QString &relative)
    {
        return explorertest::put(music.path(), relative, explorertest::mp3File("Song", "Band"));
    }

    // The rows of the wizard's compilation page when the entry is taken on the folder,
    // or "no wizard" when none opened; the wizard is closed.
    QStringList burnRows(const QString &folder)
    {
        auto *tree = Window->findChild<TAudioExplorerTreeFrame *>();
        if (!tree)
            return {QStringLiteral("no folder tree")};
        QStringList rows{QStringLiteral("no wizard")};
        // Looks, while the entry is taken, until the wizard opened over the window. The timer
        // goes with this call: no look is left to run after it.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            auto *wizard = qobject_cast<TCDWriteWizardDialog *>(QApplication::activeModalWidget());
            if (!wizard)
                return;
            poll.stop();
            rows.clear();
            if (wizard->GetPageIndex() != TCDWriteWizardDialog::WorkPage)
                rows << QStringLiteral("on page %1").arg(wizard->GetPageIndex());
            QTreeWidget *list = wizard->Work()->List;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                rows << list->topLevelItem(i)->text(0);
            wizard->reject();
        });
        poll.start();
        foldertreetest::ChooseOnRightClick(tree->VirtualExplorerTreeview, tree->Model->IndexOfPath(folder),
                                           QStringLiteral("Folders"),
                                           QStringLiteral("Burn Contents Of This Folder..."));
        poll.stop();
        QCoreApplication::processEvents();
        return rows;
    }

    QTemporaryDir music;
};

TEST_F(BurnFolderCommandTest, TheWizardTakesEveryAudioFileUnderTheFolder)
{
    const QString album = music.path() + QStringLiteral("/Album 01");
    const QStringList songs = {put(QStringLiteral("Album 01/01-song.mp3")),
                               put(QStringLiteral("Album 01/02-song.mp3")),
                               put(QStringLiteral("Album 01/CD2/03-song.mp3"))};
    QDir().mkpath(album + QStringLiteral("/Empty"));
    QDir().mkpath(music.path() + QStringLiteral("/Nothing/Empty"));
    create(true);
    ASSERT_TRUE(mainformtest::waitFor([&] { return Window->GetViewKind() == 1; }));

    QStringList rows = burnRows(album);
    rows.sort();
    EXPECT_EQ(rows, songs);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    Messages.clear();

    EXPECT_EQ(burnRows(music.path() + QStringLiteral("/Nothing")), QStringList{QStringLiteral("no wizard")});
    EXPECT_EQ(Messages, QStringList{QStringLiteral("This folder holds no audio files to burn.")});
}

} // namespace
