// The file-rename wizard as a person starts it from the file explorer, with the
// tag tools installed as the program installs them: the files are renamed on disk
// and the explorer's rows take the new names.
#include "mainwindow/explorerview/ExplorerViewTestSupport.h"

#include "tools/core/TagToolsHost.h"
#include "tools/gui/FileRenameWizardCustomFolderFrame.h"
#include "tools/gui/FileRenameWizardDialog.h"
#include "tools/gui/FilerenameWizardEditForm.h"
#include "tools/gui/FilerenameWizardPreviewFrame.h"
#include "tools/gui/InstallTagTools.h"

#include "database/core/ITagUpdateManager.h"
#include "mainwindow/gui/AudioExplorerTreeFrame.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTimer>

#include <functional>

namespace {

class RenameWizardCommandTest : public explorerviewtest::ExplorerViewTest {
protected:
    void SetUp() override
    {
        ExplorerViewTest::SetUp();
        InstallTagTools();
        m_first = song(QStringLiteral("01.mp3"), "Waterloo", "Abba");
        m_second = song(QStringLiteral("02.mp3"), "SOS", "Abba");
        load();
    }
    void TearDown() override
    {
        SetTagUpdateManager(nullptr);
        ToolFactory().Reset();
        TagToolsHost() = TTagToolsHost();
        ExplorerViewTest::TearDown();
    }

    // The field dialog as the user fills it: a field chosen, its suffix typed, added.
    static void addFieldInDialog(TFilerenameWizardEditForm &form, const char *name, const char *suffix)
    {
        form.FieldComboBox->setCurrentIndex(form.FieldComboBox->findText(QLatin1String(name)));
        QTest::keyClicks(form.SuffixEdit, QLatin1String(suffix));
        form.actAddField->trigger();
    }

    static void clickNext(TFileRenameWizardDialog &wizard)
    {
        ASSERT_TRUE(wizard.NextButton->isEnabled()) << "at page " << wizard.GetPageIndex();
        QTest::mouseClick(wizard.NextButton, Qt::LeftButton);
    }

    // act runs on the modal window of that type once it is up; the command may
    // let events through before it opens the window.
    template <typename Window> static void whenModal(const std::function<void(Window &)> &act, int tries = 100)
    {
        QTimer::singleShot(20, [act, tries] {
            auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
            if (!window && tries > 0) {
                whenModal<Window>(act, tries - 1);
                return;
            }
            QStringList shown;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    shown << QString::fromLatin1(w->metaObject()->className());
            ASSERT_NE(window, nullptr) << "no modal " << Window::staticMetaObject.className() << "; shown: "
                                       << shown.join(QLatin1Char(' ')).toStdString();
            act(*window);
        });
    }

    // The command over both rows with the file name "Artist - Title"; copies
    // (the default) unless move. The preview's action texts are noted.
    bool runOverBothRows(bool move, QStringList &actions)
    {
        select(row(0));
        select(row(1), true);
        bool driven = false;
        whenModal<TFileRenameWizardDialog>([&driven, &actions, move](TFileRenameWizardDialog &wizard) {
            clickNext(wizard); // welcome
            clickNext(wizard); // a new template
            wizard.Structure()->EditFields = [](TFRW_NodeInfo &fields) {
                fields.Fields = {
                    TFRW_Field{QStringLiteral("Artist"), QString(), QStringLiteral(" - "), QString(), 0},
                    TFRW_Field{QStringLiteral("Title"), QString(), QString(), QString(), 0}};
                return true;
            };
            wizard.Structure()->actAddFile->trigger();
            if (move)
                wizard.Structure()->MoveRadioButton->click();
            clickNext(wizard);
            ASSERT_EQ(wizard.GetPageIndex(), TFileRenameWizardDialog::PreviewPage);
            for (int r = 0; r < wizard.Preview()->Model->rowCount(); r += 2)
                actions << wizard.Preview()->Model->item(r, 1)->text();
            clickNext(wizard); // Finish
            driven = true;
        });
        command("actFRWizard")->trigger();
        QCoreApplication::processEvents();
        for (int i = 0; i < 100 && !driven; ++i)
            QTest::qWait(50);
        return driven;
    }

    QStringList listedFiles()
    {
        QStringList listed;
        for (int r = 0; r < model()->rowCount(); ++r)
            listed << container()->ItemData(row(r))->FullName();
        listed.sort();
        return listed;
    }

    QString m_first;
    QString m_second;
};

TEST_F(RenameWizardCommandTest, TheCommandOpensTheWizardThatRenamesTheSelectedFiles)
{
    QAction *action = command("actFRWizard");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    select(row(0));
    select(row(1), true);

    bool driven = false;
    whenModal<TFileRenameWizardDialog>([&driven](TFileRenameWizardDialog &dialog) {
        TFileRenameWizardDialog *wizard = &dialog;
        clickNext(*wizard); // welcome
        clickNext(*wizard); // a new template
        ASSERT_EQ(wizard->GetPageIndex(), TFileRenameWizardDialog::StructurePage);
        whenModal<TFilerenameWizardEditForm>([](TFilerenameWizardEditForm &form) {
            addFieldInDialog(form, "Artist", " - ");
            addFieldInDialog(form, "Title", "");
            QTest::mouseClick(form.OKButton, Qt::LeftButton);
        });
        wizard->Structure()->actAddFile->trigger();
        wizard->Structure()->MoveRadioButton->click();
        clickNext(*wizard);
        ASSERT_EQ(wizard->GetPageIndex(), TFileRenameWizardDialog::PreviewPage);
        clickNext(*wizard); // Finish
        driven = true;
    });
    // The stand-in main window carries no menu bar for the shortcut: the command
    // runs as its menu item runs it.
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    QCoreApplication::processEvents();
    for (int i = 0; i < 100 && !driven; ++i)
        QTest::qWait(50);
    ASSERT_TRUE(driven) << messageTexts().join('\n').toStdString();

    const QString renamedFirst = folder() + QStringLiteral("Abba - Waterloo.mp3");
    const QString renamedSecond = folder() + QStringLiteral("Abba - SOS.mp3");
    EXPECT_TRUE(QFile::exists(renamedFirst));
    EXPECT_TRUE(QFile::exists(renamedSecond));
    EXPECT_FALSE(QFile::exists(m_first));
    EXPECT_FALSE(QFile::exists(m_second));
    QStringList listed;
    for (int r = 0; r < model()->rowCount(); ++r)
        listed << container()->ItemData(row(r))->FullName();
    EXPECT_TRUE(listed.contains(renamedFirst)) << listed.join('\n').toStdString();
    EXPECT_TRUE(listed.contains(renamedSecond));
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();
}

// The default copies: the preview says "Copy", the originals stay on disk and in
// the list, and the copies are listed beside them.
TEST_F(RenameWizardCommandTest, CopyingKeepsTheOriginalsAndListsTheCopies)
{
    const QByteArray firstBytes = zvtest::readAll(m_first);
    QStringList actions;
    ASSERT_TRUE(runOverBothRows(false, actions)) << messageTexts().join('\n').toStdString();
    EXPECT_EQ(actions, (QStringList{QStringLiteral("Copy"), QStringLiteral("Copy")}));
    const QString copyFirst = folder() + QStringLiteral("Abba - Waterloo.mp3");
    const QString copySecond = folder() + QStringLiteral("Abba - SOS.mp3");
    EXPECT_EQ(zvtest::readAll(m_first), firstBytes);
    EXPECT_EQ(zvtest::readAll(copyFirst), firstBytes);
    EXPECT_TRUE(QFile::exists(m_second));
    EXPECT_TRUE(QFile::exists(copySecond));
    QStringList expected{m_first, m_second, copyFirst, copySecond};
    expected.sort();
    EXPECT_EQ(listedFiles(), expected);
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();
}

// As the program runs it: the folder focused in the tree, the window's explorer
// refresh being the view's own. After copying, the header counts the rows listed.
TEST_F(RenameWizardCommandTest, AfterCopyingTheHeaderCountsTheRowsListed)
{
    viewtest::EventRecorder events;
    Main->OnRefreshAudioExplorer = [this] {
        View->findChild<QAction *>(QStringLiteral("actRefresh"))->trigger();
    };
    View->InitializeView();
    ASSERT_TRUE(View->FolderTree()->BrowseTo(folder()));
    ASSERT_EQ(model()->rowCount(), 2);
    QStringList actions;
    ASSERT_TRUE(runOverBothRows(false, actions)) << messageTexts().join('\n').toStdString();
    QCoreApplication::processEvents();
    ASSERT_EQ(model()->rowCount(), 4);
    QStringList headers;
    for (std::size_t i = 0; i < events.Events.size(); ++i)
        if (events.Events[i] == ZvEvent::StatusText)
            headers << events.Texts[int(i)];
    ASSERT_FALSE(headers.isEmpty());
    QString shown = folder();
    shown.chop(1);
    EXPECT_EQ(headers.last(), QStringLiteral("4 files in %1").arg(shown));
    EXPECT_FALSE(Main->Busy);
}

// Moving renames: the preview says "Rename", the list holds the new names only.
TEST_F(RenameWizardCommandTest, MovingRenamesTheFilesAndTheirRows)
{
    QStringList actions;
    ASSERT_TRUE(runOverBothRows(true, actions)) << messageTexts().join('\n').toStdString();
    EXPECT_EQ(actions, (QStringList{QStringLiteral("Rename"), QStringLiteral("Rename")}));
    QStringList expected{folder() + QStringLiteral("Abba - Waterloo.mp3"),
                         folder() + QStringLiteral("Abba - SOS.mp3")};
    expected.sort();
    EXPECT_EQ(listedFiles(), expected);
    EXPECT_FALSE(QFile::exists(m_first));
    EXPECT_FALSE(QFile::exists(m_second));
}

} // namespace
