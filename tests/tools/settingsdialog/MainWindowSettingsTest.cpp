// The main window's ways into the settings dialog, with the real dialog behind them.
#include "mainwindow/mainform/MainFormTestSupport.h"

#include "tools/gui/ProgramCapitalizer.h"
#include "tools/gui/SettingsForm.h"
#include "tools/gui/SettingsListPages.h"
#include "tools/gui/WordPropsToolBaseForm.h"

#include "database/core/StandardDatabaseDataModuleUnit.h"

#include "foundation/core/EventNumbers.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Opens the settings dialog from the main window's own actions and checks what reaches the rest of
// the program. SetUp() adds the real dialog to the base fixture's window, and TearDown() removes
// the factories again. An action's trigger() does not return while its dialog is open, so the
// answers are queued on a zero timer beforehand and run inside the dialog's event loop. The tests
// then look at the events sent, the database row written and the capitalizer's output.
class MainWindowSettings : public mainformtest::MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        InstallSettingsDialog();
    }
    void TearDown() override
    {
        ToolFactory().Reset();
        MainFormTest::TearDown();
        // The factory is static and would outlive the fixture, so an empty one is put back for
        // later tests.
        TZvGlobal::SetCapitalizerFactory({});
    }
    // Runs the command; the dialog it opens answers OK or Cancel. The page shown.
    QString runCommand(QAction *command, bool ok)
    {
        QString shownPage;
        // Must be queued before trigger(), which blocks until the dialog closes. Capturing
        // shownPage by reference works because the function is still waiting in trigger() when the
        // lambda runs.
        QTimer::singleShot(0, [&shownPage, ok] {
            auto *form = qobject_cast<TSettingsForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr) << "no settings dialog";
            shownPage = form->PageControl->currentWidget()->objectName();
            QTest::mouseClick(ok ? form->OKButton : form->CancelButton, Qt::LeftButton);
        });
        command->trigger();
        return shownPage;
    }
};

TEST_F(MainWindowSettings, SettingsOpensTheGeneralPageAndOKTellsEveryone)
{
    create(true);
    viewtest::EventRecorder events;
    EXPECT_EQ(runCommand(Window->Commands()->actSettings, false), "GeneralTS");
    // The condition is never true, so this just lets events run for 50 ms. A notice wrongly sent
    // after Cancel gets time to arrive before the count is checked.
    mainformtest::waitFor([] { return false; }, 50);
    EXPECT_EQ(events.Count(ZvEvent::SettingsChanged), 0);
    EXPECT_EQ(runCommand(Window->Commands()->actSettings, true), "GeneralTS");
    EXPECT_TRUE(mainformtest::waitFor([&events] { return events.Count(ZvEvent::SettingsChanged) == 1; }));
}

TEST_F(MainWindowSettings, AWordPairAddedOnTheWordReplacerPageIsUsedAtOnce)
{
    InstallCapitalizer();
    create(true);
    // The baseline: without a pair for "acdc" the word only gets a capital letter. The same input
    // is tried again at the end.
    EXPECT_EQ(ZvGlobal()->ApplyCapitalizer(true, QStringLiteral("acdc live")), QStringLiteral("Acdc Live"));
    bool added = false;
    QTimer::singleShot(0, [&added] {
        auto *form = qobject_cast<TSettingsForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr) << "no settings dialog";
        auto *page = qobject_cast<TWordReplacerSettingsPage *>(form->PageControl->currentWidget());
        if (!page) {
            ADD_FAILURE() << "not the word replacer page";
            // Without closing the form here, trigger() would never return and the test would hang.
            form->reject();
            return;
        }
        // A second modal loop is coming: the click on AddButton blocks until the word dialog
        // closes, so its answers are queued first. Only then does the click on the form's OK
        // button run.
        QTimer::singleShot(0, [&added] {
            auto *dialog = qobject_cast<TWordPropsToolBaseForm *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no Word Properties dialog";
            QTest::keyClicks(dialog->OriginalEdit, QStringLiteral("acdc"));
            QTest::keyClicks(dialog->ReplaceEdit, QStringLiteral("AC/DC"));
            QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
            added = true;
        });
        QTest::mouseClick(page->AddButton, Qt::LeftButton);
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    Window->actWordPrefs->trigger();
    // Stops here if the inner dialog was never answered, since the checks below would then say
    // nothing about saving.
    ASSERT_TRUE(added);
    TSqlConnection &db = ZvGlobal()->GetStandardDataModule()->ADOConnection();
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT Replacement FROM tblReplaceWords WHERE Original = 'acdc'"))
                  .toString(),
              QStringLiteral("AC/DC"));
    EXPECT_EQ(ZvGlobal()->ApplyCapitalizer(true, QStringLiteral("acdc live")), QStringLiteral("AC/DC Live"));
}

} // namespace
