// The wizard as the program starts it: "Tag Editor..." from the command list,
// with the tag editor installed in the tool factory, over the database view's
// list of two stored MP3 copies.
#include "WizardTestSupport.h"

#include "mainwindow/FakeMainForm.h"
#include "mainwindow/gui/ListTestSupport.h"

#include "mainwindow/gui/ActionDataModule.h"
#include "mainwindow/gui/ToolFactory.h"

#include "platform/LoggerUnit.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <functional>

using namespace wizardtest;

namespace {

// Puts a fake main form, a list and the action module around the library of the base fixture, so
// that the wizard is reached through its menu action. Tests select library rows first and then
// call runTagEditor, which triggers the action and works the modal dialog from inside its event
// loop.
class WizardCommandTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Puts the wizard into the global tool factory, which TearDown resets so that the next
        // test starts without it.
        InstallTagEditorTools();
        const QString columns = m_lib->home.file(QStringLiteral("columns.xml"));
        ASSERT_TRUE(QFile::copy(AppFolders::resourcesFolder() + QStringLiteral("/columns/afetemplate.xml"),
                                columns));
        // QFile::copy takes the permissions of the source along, so the copy of a read-only
        // template is made writable here.
        QFile::setPermissions(columns, QFile::ReadOwner | QFile::WriteOwner);

        m_main = std::make_unique<mainformtest::FakeMainForm>();
        auto *tree = new QTreeView(m_main.get());
        m_list = new listtest::TTestContainer(m_main.get(), tree, columns, false, true, false);
        // One container stands for both lists, so the selected rows are the same whichever list a
        // command asks for.
        m_main->ExplorerList = m_list;
        m_main->DatabaseList = m_list;
        m_main->ViewKind = TTagEditorWizardDialog::DatabaseView;
        m_main->MainDataModule = m_lib->zelvar.get();
        // Made last, over a main form whose lists, view kind and data module are already set.
        m_module = new TActionDataModule(m_main.get());
    }

    void TearDown() override
    {
        // The reverse of SetUp: the module was made over the main form and goes before it, and the
        // form points into the library, which the base fixture still holds. After a failed SetUp
        // the module is null and the delete does nothing.
        delete m_module;
        m_main.reset();
        ToolFactory().Reset();
        WizardTest::TearDown();
    }

    // The file's library row, selected in the list.
    void select(const QString &path)
    {
        // The folder is stored with its closing slash and apart from the file name.
        TListItemData row;
        row.Path = QFileInfo(path).path() + QLatin1Char('/');
        row.FileName = QFileInfo(path).fileName();
        row.AudioType = ZvAudioType::MPEG;
        row.FileExists = true;
        // Ties the list row to the row in the library; path and name alone would not carry its id.
        row.Id = rowOf(path);
        const QModelIndex index = m_list->Model()->AppendRow(row);
        // Select without Clear adds to the selection, so two calls leave two files for the wizard.
        m_list->GetTree()->selectionModel()->select(index,
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Runs "Tag Editor..." while drive works the wizard it opens.
    void runTagEditor(const std::function<void(TTagEditorWizardDialog &)> &drive)
    {
        bool driven = false;
        // The trigger below does not return while the modal wizard runs, so the work on it is
        // queued beforehand and runs from the wizard's own event loop. The captured references
        // stay valid because this function waits in trigger meanwhile.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TTagEditorWizardDialog *>(QApplication::activeModalWidget());
            // A fatal check leaves only the lambda. Then driven stays false and the check after
            // the trigger reports it as well.
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->ViewKind(), TTagEditorWizardDialog::DatabaseView);
            // An open editor holds nothing of the library: other programs write meanwhile.
            EXPECT_FALSE(m_lib->db().InTransaction());
            drive(*dialog);
            // Also reached when a fatal check ended drive early, since that returns from drive
            // alone; the dialog is then still closed below.
            driven = true;
            // Whatever drive left open ends as the user's close would.
            if (dialog->isVisible())
                dialog->reject();
        });
        m_module->FindAction(QStringLiteral("actDTEWizard"))->trigger();
        EXPECT_TRUE(driven);
        // Checked again after the wizard has ended: neither Finish nor Cancel may leave a
        // transaction or the busy state behind.
        EXPECT_FALSE(m_lib->db().InTransaction());
        EXPECT_FALSE(m_main->Busy);
        EXPECT_FALSE(ZvGlobal()->IsBusy());
    }

    static void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void typeTitle(TTagEditorWizardDialog &dialog, const QString &text)
    {
        // Found by its object name, as the dialog is handed in here and is not the fixture's
        // m_dialog.
        auto *title = dialog.EditPage()->findChild<TCLVCombo *>(QStringLiteral("ctrl_cmb_zzTITL"));
        ASSERT_NE(title, nullptr);
        QLineEdit *line = title->Combo()->lineEdit();
        line->setFocus();
        // The first key then replaces the old title; otherwise the text would be typed into it.
        line->selectAll();
        QTest::keyClicks(line, text);
    }

    std::unique_ptr<mainformtest::FakeMainForm> m_main;
    listtest::TTestContainer *m_list = nullptr;
    TActionDataModule *m_module = nullptr;
};

} // namespace

TEST_F(WizardCommandTest, FinishKeepsTheRefreshedRowAndCancelWritesNothing)
{
    const QString first = mp3(QStringLiteral("first.mp3"), "First");
    const QString second = mp3(QStringLiteral("second.mp3"), "Second");
    // Taken before the wizard runs, to show that a file stepped through without an edit keeps
    // every byte.
    const QByteArray secondBytes = zvtest::readAll(second);
    select(first);
    select(second);
    QTemporaryDir journalDir;
    // Runs during the first command, so that its text can show whether the command's name was
    // logged.
    TJournal *journal = Logger::startJournal(journalDir.path(), QStringLiteral("commands"));
    ASSERT_TRUE(journal && journal->isOpen());
    const QString journalFile = journal->fileName();

    runTagEditor([&](TTagEditorWizardDialog &dialog) {
        EXPECT_EQ(dialog.GetFileList()->Count(), 2);
        // Two steps lead from the file list at page 0 to page 2, where the first file is edited.
        click(dialog.NextButton);
        click(dialog.NextButton);
        ASSERT_EQ(dialog.GetPageIndex(), 2);
        typeTitle(dialog, QStringLiteral("Edited"));
        // This step goes on to the second file, and the one after it, on the last file, finishes.
        click(dialog.NextButton);
        click(dialog.NextButton);
        EXPECT_TRUE(dialog.IsFinishing());
    });
    EXPECT_EQ(fileTitle(first), QStringLiteral("Edited"));
    EXPECT_EQ(zvtest::readAll(second), secondBytes);
    EXPECT_EQ(rowText(first, "title"), QStringLiteral("Edited"));
    EXPECT_EQ(m_main->Count(QStringLiteral("RefreshActiveView(false)")), 1);
    // The journal is stopped before its file is read.
    Logger::stopJournal();
    const QString journalText = QString::fromUtf8(zvtest::readAll(journalFile));
    EXPECT_FALSE(journalText.contains(QStringLiteral("actDTEWizard"))) << journalText.toStdString();

    const QByteArray firstBytes = zvtest::readAll(first);
    runTagEditor([&](TTagEditorWizardDialog &dialog) {
        click(dialog.NextButton);
        click(dialog.NextButton);
        typeTitle(dialog, QStringLiteral("Dropped"));
        // Moving on to the second file first means that Cancel has to drop an edit the wizard
        // already keeps, not just text in an open field.
        click(dialog.NextButton);
        click(dialog.CancelButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    // The one question comes from Cancel with an edit pending; the finished run before it asked
    // nothing.
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(zvtest::readAll(first), firstBytes);
    EXPECT_EQ(rowText(first, "title"), QStringLiteral("Edited"));
    // Still 1 from the first run: a cancelled wizard does not refresh the view.
    EXPECT_EQ(m_main->Count(QStringLiteral("RefreshActiveView(false)")), 1);
}

TEST_F(WizardCommandTest, TheWizardsToolsComeFromTheToolFactory)
{
    // Records into a list of the test, because the factory makes a new dialog for each request and
    // the dialog does not last.
    struct TTemplates : ITemplateDialog {
        QList<int> &kinds;
        explicit TTemplates(QList<int> &k) : kinds(k) {}
        int ExecuteOpen(int kind, QString &path, QString &) override
        {
            kinds << kind;
            path.clear();
            return QDialog::Rejected;
        }
        int ExecuteSave(int kind, QString &, QString &) override
        {
            // Saving is noted with a minus sign, so one list shows both the kind and the
            // direction: 5 for open, -5 for save.
            kinds << -kind;
            return QDialog::Rejected;
        }
        void ListTemplates(int, QStringList &, QStringList &) override {}
    };
    struct TSettings : ISettingsDialog {
        QList<int> &pages;
        explicit TSettings(QList<int> &p) : pages(p) {}
        // Notes the page asked for and returns Rejected, as if the user had closed the settings
        // without a change.
        int ExecuteAtPage(int page) override
        {
            pages << page;
            return QDialog::Rejected;
        }
    };
    QList<int> kinds;
    QList<int> pages;
    // The lambdas refer to lists of this test, so they must not be called once it has ended;
    // TearDown resets the factory.
    ToolFactory().TemplateDialog.Set([&kinds](QWidget *) { return std::make_unique<TTemplates>(kinds); });
    ToolFactory().Settings.Set([&pages](QWidget *) { return std::make_unique<TSettings>(pages); });

    const QString file = mp3(QStringLiteral("file.mp3"), "Title");
    TTagEditorWizardDialog &dialog = open({file});
    next();
    dialog.AdjustPage()->Action(QStringLiteral("actLoadTemplate"))->trigger();
    dialog.AdjustPage()->Action(QStringLiteral("actSaveTemplate"))->trigger();
    // No tool is set for this action nor for the analyzer below, so each leaves a message, in the
    // order of the triggers.
    dialog.AdjustPage()->Action(QStringLiteral("actPictureFormats"))->trigger();
    next();
    dialog.Action(QStringLiteral("actSettings"))->trigger();
    dialog.Action(QStringLiteral("actStartMPEGA"))->trigger();
    EXPECT_EQ(kinds, (QList<int>{5, -5}));
    EXPECT_EQ(pages, QList<int>{27});
    // Tools nobody plugged in yet say so under the factory's captions.
    EXPECT_EQ(Messages, (QStringList{QStringLiteral("Picture Formats: not available yet."),
                                     QStringLiteral("MPEG Analyzer...: not available yet.")}));
}
