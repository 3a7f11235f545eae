// The general data module offscreen: the progress window as the user sees it,
// Cancel pressed with the mouse, the pump of pending events, the file-type filters
// of the language file and gathering through the module.
#include "database/gui/GeneralDataModule.h"
#include "database/addfiles/AddFilesSupport.h"
#include "database/gui/DatabaseGuiContext.h"
#include "database/gui/DatabaseGuiHost.h"
#include "database/gui/ProgressFormEx.h"

#include "controls/ErrorLogDialogForm.h"
#include "controls/FolderDialog.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/AppFolders.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the general data module with real widgets: the progress window it opens, feeds and
// closes, the file list it gathers and the hooks in the shared GUI context. The fixture loads the
// English texts, shows a main window for the module to attach to and replaces ProcessEvents with a
// version that counts its calls. Tests then call the module as a long job would, in the order
// show, set range, step, poll for cancel, close, and read the outcome from the form's widgets.
// Tests that need no progress window are plain TESTs and do without this setup.
class GeneralModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = TTranslationEngine::Create();
        m_engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        ASSERT_TRUE(m_engine->IsLoaded());
        mainWindow.resize(600, 400);
        mainWindow.show();
        // The replacement still processes events after counting, so the window behaves as usual
        // while pumped records how often the module let events through.
        module.ProcessEvents = [this] {
            ++pumped;
            QCoreApplication::processEvents();
        };
    }
    // The context is one object for the whole process. A hook left behind, such as one that
    // captures a test's local counter, would still be called in later tests after that local is
    // gone.
    void TearDown() override { DatabaseGuiContext() = TDatabaseGuiContext(); }

    // Asks the module each time instead of keeping a pointer, because showing another kind
    // replaces the window and closing it leaves null.
    TProgressFormEx *form() const { return module.ProgressForm(); }

    std::shared_ptr<TTranslationEngine> m_engine;
    QWidget mainWindow;
    // Declared after mainWindow, whose address it takes, and therefore destroyed before it.
    TGeneralDataModule module{&mainWindow};
    int pumped = 0;
};

} // namespace

TEST_F(GeneralModuleTest, ProgressShowsCounterBarAndItem)
{
    module.ShowProgress(14, true);
    ASSERT_NE(form(), nullptr);
    EXPECT_TRUE(form()->isVisible());
    EXPECT_TRUE(form()->CancelButton->isVisible());
    EXPECT_EQ(form()->CancelButton->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(form()->height(), TProgressFormEx::FullHeight);
    EXPECT_EQ(form()->HeaderLabel->text(), QStringLiteral("Synchronizing the volume"));
    EXPECT_EQ(form()->LongLabel->text(),
              QStringLiteral("The volume is being compared with its folders on disk."));
    EXPECT_EQ(form()->PictureName(), QStringLiteral("IDI_PRG_DB_OPERATION"));
    EXPECT_FALSE(form()->ProgressImage->pixmap().isNull());

    // The pattern receives the position and the total. Nothing has been stepped yet, so it reads 0
    // of 10.
    module.SetProgressRange(10, 1, QStringLiteral("Item %d of %d"));
    EXPECT_EQ(form()->FilenameLabel->text(), QStringLiteral("Item 0 of 10"));
    module.SetProgress(5, "x");
    EXPECT_EQ(form()->ProgressBar->value(), 5);
    EXPECT_EQ(form()->ProgressBar->maximum(), 10);
    EXPECT_EQ(form()->FileCounterLabel->text(), QStringLiteral("5 of 10"));
    EXPECT_EQ(form()->FilenameLabel->text(), QStringLiteral("x"));

    // A position of -1 means there is nothing to count: the text moves to the counter label and
    // the file name label is emptied.
    module.SetProgress(-1, QStringLiteral("Almost done"));
    EXPECT_EQ(form()->FileCounterLabel->text(), QStringLiteral("Almost done"));
    EXPECT_TRUE(form()->FilenameLabel->text().isEmpty());
    module.SetProgressLabels(QStringLiteral("c"), QStringLiteral("f"));
    EXPECT_EQ(form()->FileCounterLabel->text(), QStringLiteral("c"));
    EXPECT_EQ(form()->FilenameLabel->text(), QStringLiteral("f"));
    module.SetProgressPosition(7);
    EXPECT_EQ(form()->ProgressBar->value(), 7);

    // QPointer turns null when its object is destroyed, so the check below proves that the window
    // is deleted by the time CloseProgress returns, and not merely hidden.
    QPointer<TProgressFormEx> shown = form();
    module.CloseProgress();
    EXPECT_EQ(form(), nullptr);
    EXPECT_TRUE(shown.isNull());
}

TEST_F(GeneralModuleTest, CancelPressedWithTheMouse)
{
    int toolFormsAsked = 0;
    // Pressing Cancel must also reach the tool forms, once per click. The poll that follows the
    // click must not raise the count again.
    DatabaseGuiContext().CancelToolForms = [&toolFormsAsked] { ++toolFormsAsked; };
    EXPECT_FALSE(module.IsProgressCancelled()); // no window
    module.ShowProgress(6, true);
    module.SetProgressRange(3);
    EXPECT_FALSE(module.IsProgressCancelled());
    QTest::mouseClick(form()->CancelButton, Qt::LeftButton);
    EXPECT_TRUE(module.IsProgressCancelled());
    EXPECT_EQ(toolFormsAsked, 1);
    module.CloseProgress();
    // The cancelled state goes away with its window, so it cannot stop the next job.
    EXPECT_FALSE(module.IsProgressCancelled());
}

// Showing, setting the range and each poll let events through; steps only repaint.
TEST_F(GeneralModuleTest, EventsArePumpedWhereTheWindowWaits)
{
    module.ShowProgress(0, true);
    EXPECT_EQ(pumped, 1);
    module.SetProgressRange(100);
    EXPECT_EQ(pumped, 2);
    // A hundred steps leave the count at 2. A job therefore has to poll IsProgressCancelled
    // between its steps, or a click on Cancel is not noticed.
    for (int i = 0; i < 100; ++i)
        module.SetProgress(i, QStringLiteral("file %1").arg(i));
    EXPECT_EQ(pumped, 2);
    // The result is ignored on purpose: five polls add five pumps, from 2 to 7.
    for (int i = 0; i < 5; ++i)
        module.IsProgressCancelled();
    EXPECT_EQ(pumped, 7);
    module.CloseProgress();
    // Without a window the poll returns its answer without letting events through, so the count
    // stays at 7.
    module.IsProgressCancelled();
    EXPECT_EQ(pumped, 7);
}

TEST_F(GeneralModuleTest, TheWindowStaysInFrontOfTheMainWindow)
{
    module.ShowProgress(2, false);
    // Qt keeps a tool window above its parent, so the flag and the parent checked below work
    // together. Even with a parent the form remains a window of its own and is not embedded in the
    // main one.
    EXPECT_TRUE(form()->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(form()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(form()->parentWidget(), &mainWindow);
    EXPECT_TRUE(form()->isWindow());
    EXPECT_EQ(QApplication::activeModalWidget(), form());
    // Hiding does not end the progress: the module still holds the form, and ShowProgressWindow
    // brings it back.
    form()->hide();
    module.ShowProgressWindow();
    EXPECT_TRUE(form()->isVisible());
}

TEST_F(GeneralModuleTest, TheThreeShapesOfTheWindow)
{
    module.ShowProgress(1, false);
    EXPECT_FALSE(form()->CancelButton->isVisible());
    // Without the Cancel button the window is 30 pixels lower.
    EXPECT_EQ(form()->height(), TProgressFormEx::FullHeight - 30);
    EXPECT_TRUE(form()->ProgressBar->isVisible());

    QPointer<TProgressFormEx> previous = form();
    // Called without CloseProgress in between: the module itself must delete the old window before
    // it puts up the new one.
    module.ShowActivityProgress(3);
    EXPECT_TRUE(previous.isNull()); // one window at a time
    EXPECT_EQ(form()->height(), TProgressFormEx::FullHeight - 30);
    EXPECT_FALSE(form()->FileCounterLabel->isVisible());
    EXPECT_FALSE(form()->ProgressBar->isVisible());
    EXPECT_FALSE(form()->FilenameLabel->isVisible());
    EXPECT_FALSE(form()->CancelButton->isVisible());

    module.ShowMessageProgress(10, QStringLiteral("Clearing"));
    // This shape has a fixed height of its own. Its message goes into the counter label, and the
    // wave panel takes the place of the progress bar.
    EXPECT_EQ(form()->height(), 210);
    EXPECT_EQ(form()->FileCounterLabel->text(), QStringLiteral("Clearing"));
    EXPECT_FALSE(form()->ProgressBar->isVisible());
    EXPECT_TRUE(form()->WavePanel->isVisible());
    EXPECT_EQ(form()->HeaderLabel->text(), QStringLiteral("Clearing the cache"));
}

TEST_F(GeneralModuleTest, ClosingByTheCloseBoxFreesTheWindow)
{
    module.ShowProgress(0, true);
    QPointer<TProgressFormEx> shown = form();
    shown->close();
    // Closing only schedules the deletion, and deferred deletes are not carried out by plain event
    // processing here, so they are sent explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(form(), nullptr);
    EXPECT_FALSE(module.IsProgressCancelled());
    // A job may go on reporting after the user has closed the window, so stepping and closing
    // without a form must do nothing.
    module.SetProgress(1, "nothing to show");
    module.CloseProgress();
}

TEST_F(GeneralModuleTest, EveryKindHasItsTextsAndPicture)
{
    // The forms are built directly, without the module. The loop runs to KindCount, so a newly
    // added kind fails here until it has its texts and a picture; the streamed number tells which
    // one.
    for (int kind = 0; kind < TProgressFormEx::KindCount; ++kind) {
        TProgressFormEx shown(nullptr, kind, nullptr);
        EXPECT_FALSE(shown.HeaderLabel->text().isEmpty()) << kind;
        EXPECT_FALSE(shown.LongLabel->text().isEmpty()) << kind;
        EXPECT_TRUE(shown.PictureName().startsWith("IDI_PRG_")) << kind;
    }
    // A number outside the known kinds gives a blank window instead of an error.
    TProgressFormEx unknown(nullptr, 21, nullptr);
    EXPECT_TRUE(unknown.HeaderLabel->text().isEmpty());
    EXPECT_TRUE(unknown.PictureName().isEmpty());
}

TEST_F(GeneralModuleTest, FileFiltersComeFromTheLanguageFile)
{
    module.ApplyFileFilters();
    const QStringList open = module.AddFilesOpenDialog->nameFilters();
    ASSERT_EQ(open.size(), 6);
    EXPECT_EQ(open.first(),
              QStringLiteral("All supported audio files (*.mp3 *.mp2 *.mpc *.mp+ *.ogg *.wma)"));
    EXPECT_EQ(open.last(), QStringLiteral("All files (*)"));
    EXPECT_EQ(module.FolderDialog->Filters().size(), 5);
    EXPECT_EQ(module.FolderDialog->Filters().at(1), QStringLiteral("MPEG audio files"));
    // The folder dialog keeps names and masks in two parallel lists, so index 1 in both describes
    // the same filter. The open dialog instead takes single strings with the masks in parentheses.
    EXPECT_EQ(module.FolderDialog->FiltersExt().at(1), QStringLiteral("*.MP3;*.MP2"));
    EXPECT_TRUE(module.FolderDialog->RecurseVisible);
    EXPECT_TRUE(module.FolderDialog->Recurse);
    EXPECT_FALSE(module.FolderDialog->NewFolderVisible());
    EXPECT_EQ(module.FolderDialog->ExtendedControlType, TCLVFolderDialog::ectFilterCombo);
}

TEST(GeneralDataModule, PipeFiltersBecomeQtFilters)
{
    struct Case {
        const char *pipe;
        QStringList qt;
    };
    // The text is read in pairs of name and masks. "Audio|*.mp3;*.ogg|All|*.*" gives two filters,
    // and *.* becomes *, which also accepts names without a dot. Masks already written in a name
    // are not added again, blanks around a name are trimmed, a semicolon inside it stays, and a
    // name without masks gives no filter.
    const std::vector<Case> cases = {
        {"Audio|*.mp3;*.ogg|All|*.*", {"Audio (*.mp3 *.ogg)", "All (*)"}},
        {"MP3 files (*.mp3)|*.mp3", {"MP3 files (*.mp3)"}},
        {"Odd ; spaced | *.wma ;", {"Odd ; spaced (*.wma)"}},
        {"Name without masks", {}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TGeneralDataModule::QtNameFilters(c.pipe), c.qt) << c.pipe;
}

TEST(GeneralDataModule, GatheringKeepsOrAddsToTheList)
{
    QTemporaryDir dir;
    for (const char *name : {"b.mp3", "a.ogg", "sub/c.MP3", "empty.mp3"}) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        // Only empty.mp3 gets no content; it matches the masks but must not turn up in any of the
        // lists below.
        zvtest::writeAll(dir.filePath(name), QByteArray(QByteArray(name) == "empty.mp3" ? 0 : 4, 'x'));
    }
    TGeneralDataModule module;
    module.FileMask = QStringLiteral("*.MP3;*.OGG");
    module.GatherFilesRecursive(dir.path());
    EXPECT_EQ(module.FileList(),
              (QStringList{dir.filePath("b.mp3"), dir.filePath("sub/c.MP3"), dir.filePath("a.ogg")}));
    // Gathering replaces the list, so the three earlier entries are gone and only b.mp3 and a.ogg
    // from the top folder remain.
    module.GatherFiles(dir.path());
    EXPECT_EQ(module.GetFileCount(), 2);
    module.FileMask = QStringLiteral("*.mp3");
    // Adding keeps the two entries and appends b.mp3 and sub/c.MP3, which makes four. The next
    // call appends sub/c.MP3 once more as the fifth: duplicates are kept.
    module.AddFolderFilesRecursive(dir.path());
    module.AddFolderFiles(dir.path() + "/sub/");
    EXPECT_EQ(module.GetFileCount(), 5);
    QString name;
    module.GetFile(4, name);
    EXPECT_EQ(name, dir.filePath("sub/c.MP3"));
    // The index is one past the end while name still holds the previous file, so this shows that
    // GetFile empties the string instead of leaving it alone.
    module.GetFile(5, name);
    EXPECT_TRUE(name.isEmpty());
    module.ClearFileList();
    EXPECT_EQ(module.GetFileCount(), 0);
}

TEST(DatabaseGuiContext, EmptyUntilTheMainWindowConnectsIt)
{
    const TDatabaseGuiContext &context = DatabaseGuiContext();
    EXPECT_EQ(context.Main, nullptr);
    EXPECT_EQ(context.General, nullptr);
    // With no hook connected the answer is 2 for the page; the hook set below returns 1 for page
    // 30 and so shows that it was really called.
    EXPECT_EQ(context.SettingsAtPage(30), 2);
    context.CancelTools(); // nothing connected, nothing happens
    DatabaseGuiContext().ExecuteSettingsAtPage = [](int page) { return page == 30 ? 1 : 2; };
    EXPECT_EQ(DatabaseGuiContext().SettingsAtPage(30), 1);
    // A plain TEST has no TearDown to do this, and the hook would otherwise stay in the shared
    // context.
    DatabaseGuiContext() = TDatabaseGuiContext();
}

TEST(DatabaseGuiHost, PagesOfLongJobsOpenInTheErrorLogsInformationMode)
{
    QTemporaryDir dir;
    const QString page = dir.filePath("~syncmry.html");
    zvtest::writeAll(page, "<html><body><li>/m/a.mp3<br></body></html>");
    QString caption;
    bool infoShown = false;
    // ShowErrorLog returns only after the dialog is closed, so the timer must be set beforehand.
    // It fires inside the dialog's own event loop, reads what is shown and accepts it.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TErrorLogDialogForm *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        caption = dialog->windowTitle();
        infoShown = !dialog->InfoImage->isHidden() && dialog->ErrorImage->isHidden();
        dialog->accept();
    });
    MakeGuiManagementHost().ShowErrorLog(page, QStringLiteral("Synchronization"),
                                         QStringLiteral("What changed"));
    EXPECT_EQ(caption, QStringLiteral("Synchronization"));
    EXPECT_TRUE(infoShown);
}

// The synchronisation drives the real window: kind 14 without Cancel while it runs,
// none afterwards.
TEST_F(GeneralModuleTest, TheVolumeSynchronisationShowsItsWindow)
{
    addfiles::Library lib;
    for (const char *name : {"vol/a.mp3", "vol/b.mp3"})
        lib.write(name, {"A", "T", "X", "", ""});
    TLibraryServices services;
    services.Management = lib.module.get();
    services.Progress = &module;
    lib.zelvar->SetLibraryServices(services);
    QStringList seen;
    // Replaces the fixture's counter: at each pump it notes the header as it stands, with "
    // cancel" added if the button can be seen.
    module.ProcessEvents = [this, &seen] {
        if (form())
            seen << form()->HeaderLabel->text() + (form()->CancelButton->isVisible() ? " cancel" : "");
    };
    lib.zelvar->SynchronizeVolume(1, false, {lib.home.file("music/vol")}, false);
    EXPECT_EQ(lib.count("tblDetail"), 2);
    ASSERT_FALSE(seen.isEmpty());
    // The text has no " cancel" suffix, so the button was hidden at the first pump.
    EXPECT_EQ(seen.first(), QStringLiteral("Synchronizing the volume"));
    // All entries equal the first one, so neither the header nor the missing button changed during
    // the run.
    EXPECT_EQ(seen.count(seen.first()), seen.size());
    // The synchronisation closes the window itself; nothing in this test does.
    EXPECT_EQ(form(), nullptr);
}

// The progress window takes the keyboard while it is up; once it goes, the window and the field
// that had it have it again (no window manager hands it back), so their keys work at once.
TEST_F(GeneralModuleTest, TheKeyboardGoesBackWhereItWasWhenTheProgressCloses)
{
    auto *field = new QLineEdit(&mainWindow);
    field->show();
    mainWindow.show();
    QApplication::setActiveWindow(&mainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    field->setFocus();
    for (int kind : {6, 14}) {
        SCOPED_TRACE(kind);
        module.ShowProgress(kind, true);
        ASSERT_NE(form(), nullptr);
        // The progress window must really become active first. Otherwise the field would never
        // lose the keyboard, and the checks after closing would pass without proving anything.
        QApplication::setActiveWindow(form());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form()));
        module.CloseProgress();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
        EXPECT_EQ(QApplication::activeWindow(), &mainWindow);
        EXPECT_EQ(QApplication::focusWidget(), field);
    }
}
