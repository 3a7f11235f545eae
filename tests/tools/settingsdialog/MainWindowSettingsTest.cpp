// The main window's ways into the settings dialog, with the real dialog behind them.
#include "mainwindow/mainform/MainFormTestSupport.h"

#include "tools/gui/SettingsForm.h"

#include "foundation/core/EventNumbers.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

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
    }
    // Runs the command; the dialog it opens answers OK or Cancel. The page shown.
    QString runCommand(QAction *command, bool ok)
    {
        QString shownPage;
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
    mainformtest::waitFor([] { return false; }, 50);
    EXPECT_EQ(events.Count(ZvEvent::SettingsChanged), 0);
    EXPECT_EQ(runCommand(Window->Commands()->actSettings, true), "GeneralTS");
    EXPECT_TRUE(mainformtest::waitFor([&events] { return events.Count(ZvEvent::SettingsChanged) == 1; }));
}

TEST_F(MainWindowSettings, TheWordReplacerItemOpensItsPage)
{
    create(true);
    // The word replacer's page is not built yet: its node says so.
    EXPECT_EQ(runCommand(Window->actWordPrefs, false), "NotAvailablePage8");
}

} // namespace
