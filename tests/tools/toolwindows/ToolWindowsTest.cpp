// The tool window base (its creation with the two data modules, its strip) and
// the capitalizer as the main window makes, loads and frees it.
#include "mainwindow/mainform/MainFormTestSupport.h"

#include "tools/gui/FilenameChangerToolBaseForm.h"
#include "tools/gui/InstallTagTools.h"

#include "controls/CLVStringGrid.h"
#include "database/DatabaseTestSupport.h"
#include "foundation/core/ICapitalizer.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ToolBaseFormUnit.h"
#include "mainwindow/gui/ToolFactory.h"
#include "platform/LoggerUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

namespace mainformtest {
namespace {

// InitTool stores the modules as they are at the moment it runs. Reading them from outside
// afterwards could not show whether they were set before or after the call.
class RecordingTool : public TToolBaseForm {
public:
    explicit RecordingTool(QWidget *owner) : TToolBaseForm(owner)
    {
        SetToolName(QStringLiteral("Recording Tool"));
    }
    TStandardDatabaseDataModule *SeenStandard = nullptr;
    TZelvarDataModule *SeenLibrary = nullptr;
    int Inits = 0;

protected:
    void InitTool() override
    {
        ++Inits;
        SeenStandard = StandardDataModule();
        SeenLibrary = LibraryDataModule();
    }
};

TEST(ToolBaseFormTest, CreateToolHandsBothModulesInBeforeInitTool)
{
    // Only the addresses matter: the base never touches the modules.
    alignas(8) char standardStandIn[8];
    // Two separate buffers give two different addresses, so modules handed over in the wrong order
    // would be noticed.
    alignas(8) char libraryStandIn[8];
    auto *standard = reinterpret_cast<TStandardDatabaseDataModule *>(standardStandIn);
    auto *library = reinterpret_cast<TZelvarDataModule *>(libraryStandIn);
    // Declared before the tool, so it is destroyed after it. The other way round the owner would
    // delete its child widget, which the unique_ptr would then delete again.
    QWidget owner;
    std::unique_ptr<RecordingTool> tool = TToolBaseForm::CreateTool<RecordingTool>(&owner, standard, library);
    // CreateTool makes the one call to InitTool; the constructor must not add another.
    EXPECT_EQ(tool->Inits, 1);
    EXPECT_EQ(tool->SeenStandard, standard);
    EXPECT_EQ(tool->SeenLibrary, library);
    EXPECT_EQ(tool->StandardDataModule(), standard);
    EXPECT_EQ(tool->LibraryDataModule(), library);
    EXPECT_EQ(tool->parentWidget(), &owner);

    // The strip: the tool's name in bold beside its icon, a tool bar at the bottom.
    tool->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool.get()));
    EXPECT_EQ(tool->ToolNameLabel->text(), QStringLiteral("Recording Tool"));
    EXPECT_TRUE(tool->ToolNameLabel->font().bold());
    EXPECT_TRUE(tool->ToolNameLabel->isVisible());
    EXPECT_EQ(tool->ToolNameLabel->parentWidget(), tool->TopWhitePanel);
    EXPECT_FALSE(tool->Image1->pixmap().isNull());
    EXPECT_EQ(tool->TopWhitePanel->palette().color(QPalette::Window), QColor(Qt::white));
    // The edges are compared with each other and not with fixed heights, so the check holds for
    // any font or style.
    EXPECT_LT(tool->TopWhitePanel->geometry().bottom(), tool->ClientArea->geometry().top());
    EXPECT_GT(tool->BottomToolBar->geometry().top(), tool->ClientArea->geometry().top());
}

class ToolWindowsTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        InstallTagTools();
    }
    void TearDown() override
    {
        // Closes a journal that a failed test left open, before the temporary folder it lies in is
        // removed along with the fixture.
        Logger::stopJournal();
        ToolFactory().Reset();
        MainFormTest::TearDown();
        // The factory is static and outlives the window, so it is cleared last and cannot reach
        // the next test.
        TZvGlobal::SetCapitalizerFactory({});
    }
    // Returns the file name for reading the journal later, or an empty string if no journal could
    // be started.
    QString startJournal()
    {
        TJournal *journal = Logger::startJournal(m_journalDir.path(), QStringLiteral("toolwindows"));
        EXPECT_TRUE(journal && journal->isOpen());
        return journal ? journal->fileName() : QString();
    }

    QTemporaryDir m_journalDir;
};

TEST_F(ToolWindowsTest, TheWindowLoadsTheCapitalizerAndFreesItAfterItsDataModules)
{
    {
        // The inner block closes this connection before the main window opens the same database.
        dbtest::Peek standard(TStartupManager::DataFolder() + QStringLiteral("/zelvar2.mdb"));
        ASSERT_TRUE(standard.ok());
        ASSERT_TRUE(standard.db().Exec(
            QStringLiteral("INSERT INTO tblReplaceWords (Original, Replacement) VALUES ('dj', 'DJ')")));
    }
    // The capitalizer reads its replacement words while the window is being created, so 'dj' has
    // to be in the table by now.
    create(true);
    TZvGlobal *global = ZvGlobal();
    ASSERT_NE(global->GetCapitalizer(), nullptr);
    EXPECT_EQ(global->ApplyCapitalizer(true, QStringLiteral("abba")), QStringLiteral("Abba"));
    // The stored replacement wins over the plain rule, which would have given "Dj". With false,
    // the next call returns the text untouched.
    EXPECT_EQ(global->ApplyCapitalizer(true, QStringLiteral("dj abba")), QStringLiteral("DJ Abba"));
    EXPECT_EQ(global->ApplyCapitalizer(false, QStringLiteral("dj abba")), QStringLiteral("dj abba"));

    // A text cell typed into and committed comes back converted.
    TCLVStringGrid grid;
    grid.SetColumns(QStringLiteral("Title,Length"), QStringLiteral("160,70"));
    grid.SetRowCount(3);
    grid.SetUseCapitalizer(true);
    // The grid passes the text first and ApplyCapitalizer takes the flag first, so the lambda also
    // swaps the arguments.
    grid.SetCapitalizer(
        [](const QString &text, bool enabled) { return ZvGlobal()->ApplyCapitalizer(enabled, text); });
    grid.resize(300, 150);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentIndex(grid.model()->index(0, 0));
    // F2 opens the editor on the current cell, so the current index has to be set before it.
    QTest::keyClick(&grid, Qt::Key_F2);
    QLineEdit *editor = grid.InplaceEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("the end - part two (live)"));
    // The text is converted on commit, so the result is read from the grid and not from the
    // editor.
    QTest::keyClick(editor, Qt::Key_Return);
    // The cell edited as model index (0, 0) is read back as Cells(0, 1). The word after " - " gets
    // a capital, the one after the bracket does not.
    EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("The End - Part Two (live)"));

    // Started just before the window goes, so the journal covers the freeing and not the start of
    // the program.
    const QString journal = startJournal();
    Window.reset();
    // The journal is stopped before it is read, so that nothing is still being written to it.
    Logger::stopJournal();
    EXPECT_TRUE(zvtest::readAll(journal).contains("Capitalizer - Free"));
    // The global object outlives the window and must not keep a pointer to the freed capitalizer.
    EXPECT_EQ(global->GetCapitalizer(), nullptr);
}

TEST_F(ToolWindowsTest, TheFilenameChangerOpensWithTheToolStripAndTheProgramsModules)
{
    create(true);
    std::unique_ptr<IFilenameChanger> changer = ToolFactory().FilenameChanger.Create(Window.get());
    ASSERT_NE(changer, nullptr);
    auto *tool = dynamic_cast<TFilenameChangerToolBaseForm *>(changer.get());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->StandardDataModule(), ZvGlobal()->GetStandardDataModule());
    // Two null pointers would also compare equal, so the comparison above proves something only
    // together with this check.
    EXPECT_NE(tool->StandardDataModule(), nullptr);
    EXPECT_EQ(tool->LibraryDataModule(), ZvGlobal()->GetMainDataModule());
    EXPECT_NE(tool->LibraryDataModule(), nullptr);

    bool driven = false;
    // The timer is set before Execute, which blocks in its own event loop; the lambda runs inside
    // that loop, with the dialog already open.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TFilenameChangerToolBaseForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr) << "no filename changer";
        EXPECT_TRUE(form->ToolNameLabel->isVisible());
        EXPECT_EQ(form->ToolNameLabel->text(), QStringLiteral("Filename Changer"));
        EXPECT_TRUE(form->ToolNameLabel->font().bold());
        EXPECT_EQ(form->TopWhitePanel->Caption(), QStringLiteral("Select how you will modify the filename"));
        EXPECT_EQ(form->OKButton->parentWidget(), form->BottomToolBar);
        EXPECT_EQ(form->CancelButton->parentWidget(), form->BottomToolBar);
        // Nothing listed: OK stays off; Cancel closes.
        EXPECT_FALSE(form->OKButton->isEnabled());
        QTest::mouseClick(form->CancelButton, Qt::LeftButton);
        // Set last, so a lambda that leaves early through its ASSERT is caught by the check after
        // Execute.
        driven = true;
    });
    EXPECT_EQ(changer->Execute(), QDialog::Rejected);
    EXPECT_TRUE(driven);
}

} // namespace
} // namespace mainformtest
