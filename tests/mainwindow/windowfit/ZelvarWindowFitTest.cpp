// Every window of zelvar2 a user can open, on a screen of 800 x 600: the main window at its
// first-start size, its tools, wizards and dialogs, each lies within the screen's available
// area with its buttons visible, and each Alt letter of its pages (tabs, wizard steps) names one
// control; a place stored on a larger screen opens on this one.

#include "WindowFitSupport.h"

#include "mainwindow/ExplorerTestFiles.h"
#include "mainwindow/mainform/MainFormTestSupport.h"
#include "player/XvfbDisplay.h"

#include "controls/ErrorLogDialogForm.h"
#include "controls/FolderDialog.h"
#include "controls/NewPlaylistDialogBaseForm.h"
#include "controls/SelectColumnsDialogBaseForm.h"
#include "database/core/DataModuleZelvar.h"
#include "database/gui/AddDBPicturesDialogForm.h"
#include "database/gui/AddToDBWizardDialog.h"
#include "database/gui/AlbumActionPropertiesForm.h"
#include "database/gui/AlbumHandlerForm.h"
#include "database/gui/AutoMergeActionDialog.h"
#include "database/gui/DBManagementForm.h"
#include "database/gui/LibraryDialogBaseForm.h"
#include "database/gui/MarkAsNewAlbumListForm.h"
#include "database/gui/NewCollectionToolBaseForm.h"
#include "database/gui/NewVolumeDialogForm.h"
#include "database/gui/PictureDestDirForm.h"
#include "database/gui/RemapPathToolBaseForm.h"
#include "database/gui/RemoveItemsForm.h"
#include "database/gui/SelectAlbumBaseForm.h"
#include "database/gui/SelectPictureForm.h"
#include "database/gui/SelectVolumeDialogForm.h"
#include "database/gui/SynchronizeVolumeBaseForm.h"
#include "database/gui/ViewAlbumContentsForm.h"
#include "database/gui/VolumeDialogBaseForm.h"
#include "dbexplorer/gui/CVSelectFieldsDialogForm.h"
#include "dbexplorer/gui/DBAlbumReportDialogBaseForm.h"
#include "dbexplorer/gui/DBEViewBaseFrame.h"
#include "discs/core/CddbControl.h"
#include "discs/core/CddbDisc.h"
#include "discs/gui/AddAudioCDWizardDialog.h"
#include "discs/gui/CDDBProxyToolBaseForm.h"
#include "discs/gui/CDDBSelectTracksToolBaseForm.h"
#include "discs/gui/CDDBWizardForm.h"
#include "discs/gui/CDWriteWizardDialog.h"
#include "discs/gui/CDWriteWizardPages.h"
#include "discs/gui/CddbDialogs.h"
#include "discs/gui/InstallDiscTools.h"
#include "foundation/core/MessageService.h"
#include "foundation/gui/DesktopColormap.h"
#include "foundation/gui/MessageBoxes.h"
#include "mainwindow/gui/AboutForm.h"
#include "mainwindow/gui/FilePropertiesDialog.h"
#include "mainwindow/gui/PluginQueryForm.h"
#include "mainwindow/gui/SplashForm.h"
#include "mainwindow/gui/StartPageForm.h"
#include "mainwindow/gui/ToolFactory.h"
#include "tageditor/gui/BPMCounterToolBaseForm.h"
#include "tageditor/gui/CDDBQueryDialogBaseFormUnit.h"
#include "tageditor/gui/IPLMCLToolBaseFormUnit.h"
#include "tageditor/gui/SubtrackWizardDialogUnit.h"
#include "tageditor/gui/TagEditorTools.h"
#include "tageditor/gui/TagEditorWizardDialogUnit.h"
#include "tools/gui/AppLinkDialogForm.h"
#include "tools/gui/BackupToolBaseFormUnit.h"
#include "tools/gui/BasicReportBaseForm.h"
#include "tools/gui/DTEPicFormatsDialogBaseForm.h"
#include "tools/gui/ExportPlaylistDialogForm.h"
#include "tools/gui/ExportTagsToolBaseForm.h"
#include "tools/gui/FN2TEditorForm.h"
#include "tools/gui/FileRenameWizardDialog.h"
#include "tools/gui/FilenameChangerToolBaseForm.h"
#include "tools/gui/FilerenameWizardEditForm.h"
#include "tools/gui/ImportTagsToolBaseForm.h"
#include "tools/gui/InstallTagTools.h"
#include "tools/gui/LinkedImageToolBaseFormUnit.h"
#include "tools/gui/Lyrics3ToolBaseFormUnit.h"
#include "tools/gui/MPEGAnalyzeForm.h"
#include "tools/gui/MergeID3TagsForm.h"
#include "tools/gui/SFVManagerForm.h"
#include "tools/gui/SaveWizardTemplateDialogForm.h"
#include "tools/gui/SettingsForm.h"
#include "tools/gui/StatisticsToolBaseForm.h"
#include "tools/gui/SwitchTagsToolBaseForm.h"
#include "tools/gui/TagRemoveWizardDialog.h"
#include "tools/gui/TemplateSelectionForm.h"
#include "tools/gui/WordPropsToolBaseForm.h"

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace mainformtest {
namespace {

using windowfit::Faults;
using windowfit::OpenAndLook;

class ZelvarWindowFitTest : public MainFormTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(windowfit::SmallScreen());
        // The CDDB look-up's password stays off the desktop's keyring.
        qputenv("ZV_SECRET_STORE", "file");
        MainFormTest::SetUp();
        // As the program's main() does (the colormap for a run on a real display).
        DesktopColormap::Install();
        WindowFit::Install();
        InstallTagEditorTools();
        InstallTagTools();
        InstallDiscTools();
        TMainFormFactories &factories = MainFormFactories();
        factories.Explorer = TMainFormFactories().Explorer;
        factories.Database = [](QWidget *owner, TZelvarDataModule *library,
                                TStandardDatabaseDataModule *standard,
                                QWidget *toolbarHost) -> TMainViewBaseFrame * {
            return new TDBEViewBaseFrame(owner, library, standard, toolbarHost);
        };
        factories.WelcomePage = CreateStartPageFormFor<TZelvarMainForm>;
        // The welcome page comes as a case of its own, not in the way of the others.
        settings().SetShowStartPage(false);
        // A profile of the look-up's own, which it would ask for first otherwise.
        TCddbControl::SaveProfile(
            {QStringLiteral("127.0.0.1:9"), QString(), QStringLiteral("me@example.org")});
        Mp3 = explorertest::put(m_home->path(), QStringLiteral("music/Song.mp3"),
                                explorertest::mp3File("Song", "Artist"));
    }
    void TearDown() override
    {
        Shown.reset();
        ToolFactory().Reset();
        MainFormTest::TearDown();
        qunsetenv("ZV_SECRET_STORE");
    }

    // Shows the window as its command does: a dialog modally, any other window as it is.
    void run(QWidget *window)
    {
        Shown.reset(window);
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->exec();
        else
            window->show();
    }

    // Opens the window and gives what is wrong with it; "did not open" when nothing came up.
    QStringList look(const std::function<void()> &open)
    {
        QStringList faults;
        if (!OpenAndLook(open, [&](QWidget *window) {
                faults = Faults(window);
                faults << windowfit::LetterClashes(window);
            }))
            faults << QStringLiteral("did not open: ") + Messages.join(QLatin1Char('|'));
        Messages.clear();
        Shown.reset();
        return faults;
    }

    struct WindowCase {
        const char *Name;
        std::function<void()> Open;
    };

    // The tag editor as its command runs it over the selected files.
    void runTagEditor(const QStringList &files)
    {
        std::unique_ptr<ITagEditorWizard> editor = ToolFactory().TagEditor.Create(Window.get(), 1);
        ASSERT_NE(editor, nullptr);
        for (const QString &file : files)
            editor->AddFile(file, 0);
        editor->SetupFileSteps();
        editor->Execute();
    }

    // The test's own answers again, after a case that showed the program's boxes.
    void restoreMessageHandlers()
    {
        MessageService::setPresenter({});
        MessageService::setChoiceHandler({});
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
        MessageService::setQuestionHandler([](const QString &, const QString &) { return false; });
    }

    std::unique_ptr<QWidget> Shown;
    QString Mp3;
    QStringList PictureChoices{QStringLiteral("front.jpg")};
};

// A tool as its command makes it, over one file.
template <typename Tool> void executeWithFile(std::unique_ptr<Tool> tool, const QString &file)
{
    ASSERT_NE(tool, nullptr);
    tool->AddFile(file, 0);
    tool->Execute();
}

TEST_F(ZelvarWindowFitTest, EveryWindowLiesWithinTheScreenWithItsButtonsShown)
{
    create(true);
    EXPECT_EQ(Faults(Window.get()), QStringList()) << "the main window at its first-start size";
    EXPECT_EQ(windowfit::LetterClashes(Window.get()), QStringList()) << "the main window";
    // Each of its views, as F6 and F7 show them.
    for (QAction *view : {Window->actCreateMP3ExplorerView, Window->actCreateDBExplorerView}) {
        view->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(windowfit::LetterClashes(Window.get()), QStringList()) << view->text().toStdString();
    }
    QWidget *owner = Window.get();
    const auto withOwner = [this, owner](auto make) { return [this, owner, make] { run(make(owner)); }; };
    TZelvarDataModule *library = ZvGlobal()->GetMainDataModule();
    ASSERT_NE(library, nullptr);

    const WindowCase cases[] = {
        // The main window's commands.
        {"welcome page", [this] { Window->actShowStartPage->trigger(); }},
        // The splash window of the start-up, which leaves the about box its picture.
        {"splash", withOwner([](QWidget *) { return new TSplashForm; })},
        {"about box", [this] { Window->Commands()->actAbout->trigger(); }},
        {"settings", [this] { Window->Commands()->actSettings->trigger(); }},
        {"backup", [this] { Window->Commands()->actBackup->trigger(); }},
        {"statistics", [this] { Window->Commands()->actDBStatistics->trigger(); }},
        {"database management", [this] { Window->Commands()->actDBManagement->trigger(); }},
        {"add to database wizard",
         [this] { Window->Commands()->actAddToDBAssist->trigger(); }},
        // Tools over the selected files, as their commands make them.
        {"tag editor", [this] { runTagEditor({Mp3}); }},
        {"subtrack wizard",
         [this] {
             std::unique_ptr<ISubtrackWizard> wizard = ToolFactory().SubtrackWizard.Create(Window.get());
             ASSERT_NE(wizard, nullptr);
             wizard->LoadFile(Mp3);
             wizard->Execute();
         }},
        {"tag remove wizard",
         [this] { executeWithFile(ToolFactory().TagRemoveWizard.Create(Window.get()), Mp3); }},
        {"rename wizard",
         [this] { executeWithFile(ToolFactory().FileRenameWizard.Create(Window.get()), Mp3); }},
        {"MPEG analyzer",
         [this] { executeWithFile(ToolFactory().MPEGAnalyzer.Create(Window.get()), Mp3); }},
        {"SFV checker",
         [this] { executeWithFile(ToolFactory().SFVChecker.Create(Window.get()), Mp3); }},
        {"CDDB wizard",
         [this] { executeWithFile(ToolFactory().CDDBWizard.Create(Window.get(), 1), Mp3); }},
        {"Lyrics3 editor",
         [this] {
             std::unique_ptr<ILyrics3Editor> editor = ToolFactory().Lyrics3Editor.Create(Window.get());
             ASSERT_NE(editor, nullptr);
             editor->AddFile(Mp3, 0);
             editor->Prepare([](const QString &text) { return text; });
             editor->Execute();
         }},
        {"filename changer",
         [this] {
             std::unique_ptr<IFilenameChanger> changer = ToolFactory().FilenameChanger.Create(Window.get());
             ASSERT_NE(changer, nullptr);
             changer->AddFile(Mp3);
             changer->OKCheck();
             changer->Execute();
         }},
        {"CD writing wizard",
         [this] {
             std::unique_ptr<ICDWriteWizard> wizard = ToolFactory().CDWriteWizard.Create(Window.get());
             ASSERT_NE(wizard, nullptr);
             wizard->Execute();
         }},
        {"switch tags", [this] { ToolFactory().SwitchTagsDialog.Create(Window.get())->Execute(); }},
        {"merge tags",
         [this] {
             std::unique_ptr<IFileListDialog> dialog = ToolFactory().MergeTags.Create(Window.get());
             dialog->SetFiles({Mp3});
             dialog->Execute();
         }},
        {"export tags",
         [this] {
             std::unique_ptr<IFileListDialog> dialog = ToolFactory().ExportTags.Create(Window.get());
             dialog->SetFiles({Mp3});
             dialog->Execute();
         }},
        {"import tags",
         [this] {
             std::unique_ptr<IFileListDialog> dialog = ToolFactory().ImportTags.Create(Window.get());
             dialog->SetFiles({Mp3});
             dialog->Execute();
         }},
        {"list report",
         [this] {
             std::unique_ptr<IReportWindow> report =
                 ToolFactory().Report.Create(Window.get(), Window->GetActiveContainer(), 1);
             ASSERT_NE(report, nullptr);
             report->Execute();
         }},
        {"playlist export",
         [this] { ToolFactory().PlaylistExport.Create(Window.get())->Execute(); }},
        {"picture formats",
         [this] { ToolFactory().PictureFormats.Create(Window.get())->Execute(); }},
        {"template save dialog",
         [this] {
             QString path, description;
             ToolFactory().TemplateDialog.Create(Window.get())->ExecuteSave(5, path, description);
         }},
        {"select volume", [this] { ToolFactory().SelectVolume.Create(Window.get(), true)->Execute(); }},
        {"remap path", [this] { ToolFactory().RemapPath.Create(Window.get())->Execute(); }},
        {"add pictures", [this] { ToolFactory().AddPictures.Create(Window.get())->Execute(); }},
        // Dialogs opened from those windows and from the views.
        {"folder browser", withOwner([](QWidget *o) {
             auto *dialog = new TCLVFolderDialog(o);
             return new TCLVFolderBrowser(dialog, o);
         })},
        {"new playlist", withOwner([](QWidget *o) { return new TNewPlaylistDialogBaseForm(o); })},
        {"select columns", withOwner([this](QWidget *o) {
             return new TSelectColumnsDialogBaseForm(o, m_columns, TSelectColumnsSetup());
         })},
        {"error log", withOwner([](QWidget *o) { return new TErrorLogDialogForm(o, QString()); })},
        {"file properties", withOwner([this](QWidget *o) { return new TFilePropertiesDialog(o, Mp3); })},
        {"plug-in query", withOwner([](QWidget *o) { return new TPluginQueryForm(o); })},
        {"new library", withOwner([](QWidget *o) { return new TNewCollectionToolBaseForm(o); })},
        {"library properties", withOwner([](QWidget *o) { return new TLibraryDialogBaseForm(o); })},
        {"new volume", withOwner([](QWidget *o) { return new TNewVolumeDialogForm(o, 1); })},
        {"volume properties", withOwner([](QWidget *o) { return new TVolumeDialogBaseForm(o); })},
        {"select volume dialog", withOwner([](QWidget *o) { return new TSelectVolumeDialogForm(o, true); })},
        {"synchronize volume", withOwner([](QWidget *o) { return new TSynchronizeVolumeBaseForm(o, 1); })},
        {"remap path dialog", withOwner([](QWidget *o) { return new TRemapPathToolBaseForm(o); })},
        {"add pictures dialog", withOwner([](QWidget *o) { return new TAddDBPicturesDialogForm(o); })},
        {"add to database wizard dialog", withOwner([](QWidget *o) { return new TAddToDBWizardDialog(o); })},
        {"album handler", withOwner([](QWidget *o) { return new TAlbumHandlerForm(o, 1); })},
        {"album action", withOwner([](QWidget *o) {
             return new TAlbumActionPropertiesForm(o, TAlbumChangeActionItem(), {QStringLiteral("Album")},
                                                   TIntegerList());
         })},
        {"auto merge", withOwner([](QWidget *o) { return new TAutoMergeActionDialog(o); })},
        {"mark as new album", withOwner([](QWidget *o) { return new TMarkAsNewAlbumListForm(o, TIntegerList()); })},
        {"picture folder", withOwner([](QWidget *o) { return new TPictureDestDirForm(o); })},
        {"remove items", withOwner([](QWidget *o) { return new TRemoveItemsForm(o); })},
        {"select album", withOwner([](QWidget *o) { return new TSelectAlbumBaseForm(o); })},
        {"select picture", withOwner([this](QWidget *o) { return new TSelectPictureForm(PictureChoices, o); })},
        {"album contents", withOwner([](QWidget *o) { return new TViewAlbumContentsForm(o, 1); })},
        {"custom view fields", withOwner([](QWidget *o) { return new TCVSelectFieldsDialogForm(o); })},
        {"album report", withOwner([library](QWidget *o) {
             return new TDBAlbumReportDialogBaseForm(library->DBEConnection(), o);
         })},
        {"CDDB proxy", withOwner([](QWidget *o) { return new TCDDBProxyToolBaseForm(o); })},
        {"CDDB select track", withOwner([this](QWidget *o) {
             return new TCDDBSelectTracksToolBaseForm(QStringLiteral("Disc"), Mp3, {QStringLiteral("One")}, o);
         })},
        {"CDDB choose disc", withOwner([](QWidget *o) { return new TCddbChooseDiscForm({TCddbDisc()}, o); })},
        {"CDDB edit disc", withOwner([](QWidget *o) { return new TCddbEditDiscForm(TCddbDisc(), o); })},
        {"CDDB profile", withOwner([](QWidget *o) { return new TCddbProfileForm(TCddbProfile(), o); })},
        // Its command needs a drive; the wizard is the one a user with a drive sees.
        {"add audio CD wizard", withOwner([](QWidget *o) { return new TAddAudioCDWizardDialog(o); })},
        {"CD writing options", withOwner([](QWidget *o) { return new TCDWriteWizardAdvancedDialog(o); })},
        {"BPM counter", withOwner([](QWidget *o) { return new TBPMCounterToolBaseForm(o); })},
        {"CDDB look-up options", withOwner([](QWidget *o) { return new TCDDBQueryDialogBaseForm(o); })},
        {"involved people", withOwner([](QWidget *o) { return new TIPLMCLToolBaseForm(o); })},
        {"application link", withOwner([](QWidget *o) { return new TAppLinkDialogForm(o); })},
        {"file-name-to-tag editor", withOwner([](QWidget *o) { return new TFN2TEditorForm(o); })},
        {"rename pattern editor", withOwner([](QWidget *o) { return new TFilerenameWizardEditForm(o); })},
        {"linked image", withOwner([](QWidget *o) { return new TLinkedImageToolBaseForm(o); })},
        {"template selection", withOwner([](QWidget *o) { return new TTemplateSelectionForm(o); })},
        {"word properties", withOwner([](QWidget *o) { return new TWordPropsToolBaseForm(o); })},
        {"message box with a long text",
         [this] {
             MessageBoxes::Install();
             QStringList lines;
             for (int i = 1; i <= 80; ++i)
                 lines << QStringLiteral("Line %1 of a long question").arg(i);
             MessageService::AskYesNo(lines.join(QLatin1Char('\r')));
             restoreMessageHandlers();
         }},
    };
    for (const WindowCase &c : cases) {
        if (!windowfit::Chosen(c.Name))
            continue;
        SCOPED_TRACE(c.Name);
        const QStringList faults = look(c.Open);
        EXPECT_EQ(faults, QStringList()) << c.Name << ": " << faults.join(QStringLiteral("; ")).toStdString();
    }
}

// The places a user left the windows in on a screen of 1280 x 1024.
TEST_F(ZelvarWindowFitTest, PlacesStoredOnALargerScreenOpenWithinThisOne)
{
    settings().SetWindowOptions(QStringLiteral("0|312|233|1024|768"));
    settings().SetDynamicLeft(312);
    settings().SetDynamicTop(233);
    create(true);
    EXPECT_EQ(Faults(Window.get()), QStringList()) << "the main window";
    const QStringList faults = look([this] { runTagEditor({Mp3}); });
    EXPECT_EQ(faults, QStringList()) << "the tag editor: " << faults.join(QStringLiteral("; ")).toStdString();
}

// A size below the main window's minimum (stored under another language or font), at a corner
// of a larger screen: the window opens at its minimum, within this screen.
TEST_F(ZelvarWindowFitTest, AStoredSizeBelowTheMinimumOpensAtTheMinimumWithinTheScreen)
{
    settings().SetWindowOptions(QStringLiteral("0|600|500|640|420"));
    create(true);
    windowfit::Settle(Window.get());
    EXPECT_EQ(Faults(Window.get()), QStringList()) << "the main window";
    EXPECT_EQ(Window->size(), Window->minimumSize());
}

// The corner the main window stood at when it closed is where its frame stands at the next
// start, and what it stores again (not a title bar's height higher at each start).
TEST_F(ZelvarWindowFitTest, AStoredPlaceIsTheFramesAndIsStoredAgainAsItWas)
{
    settings().SetWindowOptions(QStringLiteral("0|5|10|790|560"));
    create(true);
    windowfit::Settle(Window.get());
    EXPECT_EQ(windowfit::FrameOf(Window.get()).topLeft(), QPoint(5, 10))
        << windowfit::describe(windowfit::FrameOf(Window.get())).toStdString();
    EXPECT_EQ(Window->WindowPlacementText(), QStringLiteral("0|5|10|790|560"));
}

// The sizes a window that keeps its size may find stored: a hand edit's 1 x 1, and what a window
// manager that kept it to no minimum let a user drag it to.
const QSize kTinyStoredSizes[] = {QSize(1, 1), QSize(100, 100), QSize(280, 180), QSize(300, 200),
                                  QSize(700, 120)};

std::string text(const QStringList &faults)
{
    return faults.join(QStringLiteral("; ")).toStdString();
}

// Each window that keeps its size, from a tiny stored size: it opens at its minimum (on the sides
// stored below it), usable there: on the screen, every button inside it and none over another;
// the tag editor so on each of its steps. Under a window manager, which is told that minimum.
TEST_F(ZelvarWindowFitTest, AWindowThatKeepsItsSizeOpensFromATinyStoredSizeAtItsMinimumUsable)
{
    const QString second = explorertest::put(m_home->path(), QStringLiteral("music/Other.mp3"),
                                             explorertest::mp3File("Other", "Band"));
    for (const QSize &stored : kTinyStoredSizes) {
        const std::string size =
            QStringLiteral("%1x%2").arg(stored.width()).arg(stored.height()).toStdString();
        SCOPED_TRACE(size);
        settings().SetWindowOptions(QStringLiteral("0|0|0|%1|%2").arg(stored.width()).arg(stored.height()));
        create(true);
        windowfit::Settle(Window.get());
        const QStringList mainWindow = windowfit::UsableFromStoredSize(Window.get(), stored);
        EXPECT_TRUE(mainWindow.isEmpty()) << "the main window: " << text(mainWindow);

        settings().SetDynamicWidth(stored.width());
        settings().SetDynamicHeight(stored.height());
        settings().SetDynamicLeft(0);
        settings().SetDynamicTop(0);
        QStringList editor;
        const bool opened = OpenAndLook(
            [&] {
                runTagEditor({Mp3, second});
            },
            [&](QWidget *window) {
                editor << windowfit::UsableFromStoredSize(window, stored);
                auto *wizard = qobject_cast<TAbstractWizardDialog *>(window);
                ASSERT_NE(wizard, nullptr);
                windowfit::WalkWizard(wizard, [&](const QString &page) {
                    windowfit::Settle(window);
                    QStringList faults = Faults(window) << windowfit::ButtonFaults(window);
                    if (window->width() < window->minimumWidth() ||
                        window->height() < window->minimumHeight())
                        faults << QStringLiteral("below its minimum");
                    // The step of choosing fields: its lists and buttons shown whole, unscrolled.
                    if (page.startsWith(QStringLiteral("TagEditorAdjustWizardPageFrame")))
                        if (const TAbstractWizardPageFrame *shown = wizard->CurrentPage()) {
                            const QWidget *content = shown->Content();
                            const QSize room = shown->viewport()->size();
                            QSize needed = content->minimumSizeHint();
                            // Its wrapped texts as tall as they are at that width.
                            if (content->hasHeightForWidth())
                                needed.setHeight(
                                    std::max(needed.height(), content->heightForWidth(room.width())));
                            if (needed.width() > room.width() || needed.height() > room.height())
                                faults << QStringLiteral("%1x%2 to scroll in a view of %3x%4")
                                              .arg(needed.width())
                                              .arg(needed.height())
                                              .arg(room.width())
                                              .arg(room.height());
                        }
                    for (const QString &fault : faults)
                        editor << page + QStringLiteral(": ") + fault;
                });
            });
        EXPECT_TRUE(opened) << Messages.join(QLatin1Char('|')).toStdString();
        editor.removeDuplicates();
        EXPECT_TRUE(editor.isEmpty()) << "the tag editor: " << text(editor);
        Messages.clear();
        Window.reset();
    }
}

// A user who drags a corner of the tag editor as small as he can, on a step of a file: it stays at
// its minimum, usable there, and opens at that size again.
TEST_F(ZelvarWindowFitTest, AUserCannotDragTheTagEditorBelowItsMinimum)
{
    if (!windowfit::UnderWindowManager())
        GTEST_SKIP() << "a window manager resizes a window at a user's drag";
    const QString second = explorertest::put(m_home->path(), QStringLiteral("music/Other.mp3"),
                                             explorertest::mp3File("Other", "Band"));
    create(true);
    QStringList faults;
    QSize minimum;
    const bool opened = OpenAndLook(
        [&] {
            runTagEditor({Mp3, second});
        },
        [&](QWidget *window) {
            auto *wizard = qobject_cast<TAbstractWizardDialog *>(window);
            ASSERT_NE(wizard, nullptr);
            // The first file's step.
            while (wizard->GetPageIndex() < 2 && wizard->NextButton->isEnabled()) {
                wizard->NextButton->click();
                QCoreApplication::processEvents();
            }
            ASSERT_TRUE(windowfit::ShrinkByHand(window));
            faults = windowfit::UsableFromStoredSize(window, QSize(1, 1));
            minimum = window->minimumSize();
        });
    ASSERT_TRUE(opened) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(faults.isEmpty()) << text(faults);
    EXPECT_EQ(QSize(settings().GetDynamicWidth(), settings().GetDynamicHeight()), minimum);
}

// A user who drags a window by its title bar as soon as it appears, while the program may still
// be placing it, finds it where he let go of it, as later.
TEST_F(ZelvarWindowFitTest, AUsersDragJustAfterAWindowAppearsIsKept)
{
    if (!windowfit::UnderWindowManager())
        GTEST_SKIP() << "a drag reaches a window through a window manager";
    // At its minimum, the main window has room on this screen to be dragged only upwards.
    settings().SetWindowOptions(QStringLiteral("0|0|13|790|560"));
    create(false);
    Window->show();
    const QStringList mainWindow = windowfit::DragJustAfterItAppears(Window.get(), QPoint(0, -12));
    EXPECT_TRUE(mainWindow.isEmpty()) << "the main window: " << text(mainWindow);
    QApplication::setActiveWindow(Window.get());
    windowfit::Settle(Window.get());

    struct DragCase {
        const char *Name;
        std::function<void()> Open;
        QPoint By;
    };
    const DragCase cases[] = {
        // Nearly as large as the screen: dragged partly past its edge, it is put back inside.
        {"settings", [this] { Window->Commands()->actSettings->trigger(); }, QPoint(60, 40)},
        {"tag editor", [this] { runTagEditor({Mp3}); }, QPoint(-40, -10)},
    };
    for (const DragCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList faults;
        if (!OpenAndLook(
                c.Open, [&](QWidget *window) { faults = windowfit::DragJustAfterItAppears(window, c.By); },
                false))
            faults << QStringLiteral("did not open");
        EXPECT_TRUE(faults.isEmpty()) << c.Name << ": " << text(faults);
    }
}

// The same windows on a desktop with a window manager, which frames each: the frame, title bar
// and borders included, stands on the screen.
TEST(ZelvarWindowFitUnderWindowManager, EveryWindowStandsOnTheScreenWithItsFrame)
{
    if (windowfit::UnderWindowManager())
        GTEST_SKIP() << "this is the run under the window manager";
    // Of every kind: windows the toolkit centres on the main window, windows larger than the
    // screen, wizards, windows that place themselves, a splash window the window manager leaves
    // bare, a message box.
    windowfit::RunUnderWindowManager(
        QStringLiteral("WindowFitRule.*:ZelvarWindowFitTest.*-ZelvarWindowFitTest.AUser*"),
        {QStringLiteral("welcome page"), QStringLiteral("splash"), QStringLiteral("about box"),
         QStringLiteral("settings"), QStringLiteral("backup"), QStringLiteral("statistics"),
         QStringLiteral("add to database wizard"), QStringLiteral("tag editor"),
         QStringLiteral("MPEG analyzer"), QStringLiteral("CD writing wizard"), QStringLiteral("list report"),
         QStringLiteral("playlist export"), QStringLiteral("new playlist"), QStringLiteral("folder browser"),
         QStringLiteral("message box")});
}

// A user's hand on the windows, through a window manager that answers at once: a stopped one
// would take a quick drag for none.
TEST(ZelvarWindowFitUnderWindowManager, AUsersHandOnAWindowIsKept)
{
    if (windowfit::UnderWindowManager())
        GTEST_SKIP() << "this is the run under the window manager";
    windowfit::RunUnderWindowManager(QStringLiteral("ZelvarWindowFitTest.AUser*"), {}, false);
}

// The program as a user starts it on a desktop of 800 x 600, its place stored in the user's
// settings: every window it shows (the main window, then the welcome page of a first run)
// stands on the screen and stays so; with a window manager, framed (one slow at moments, perhaps).
struct ProgramStart {
    QString WindowOptions;
    bool WindowManager = false;
    bool SlowWindowManager = false;
};

void everyWindowOfTheProgramStandsOnTheScreen(const ProgramStart &start)
{
    zvtest::ScopedHome home;
    QTemporaryDir runtime;
    KeyStore::resetCache();
    TRegistryAccountManager::setErrorReporter([](const QString &) {});
    TRegistryAccountManager::ValidateAccount();
    {
        TRegZelvar settings;
        settings.SetWindowOptions(start.WindowOptions);
    }
    TRegistryAccountManager::setErrorReporter({});
    KeyStore::resetCache();
    zvtest::XvfbServer server;
    const QString display = server.Start(QStringLiteral("800x600x24"));
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
    orsentest::DesktopWindowManager windowManager;
    if (start.WindowManager) {
        if (const QString why = windowManager.Start(display); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    std::optional<windowfit::WindowManagerPauses> pauses;
    if (start.SlowWindowManager) {
        pauses.emplace(windowfit::OwnChild(QStringLiteral("openbox")));
        ASSERT_TRUE(pauses->Pausing()) << "the window manager's process was not found";
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("ZV_NO_MESSAGE_BOXES"), QStringLiteral("1"));
    QProcess program;
    program.setProgram(QStringLiteral(ZELVAR2_PROGRAM));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start();
    ASSERT_TRUE(program.waitForStarted(20000));

    const QRect screen(0, 0, 800, 600);
    const QString title = QLatin1String(TZelvarMainForm::kProductName) + QStringLiteral(" v");
    const auto mainWindowUp = [&](const QList<orsentest::ShownWindow> &shown) {
        return std::any_of(shown.cbegin(), shown.cend(),
                           [&](const orsentest::ShownWindow &w) { return w.Title.startsWith(title); });
    };
    const auto standing = [&](const QList<orsentest::ShownWindow> &shown) {
        return mainWindowUp(shown) && shown.size() >= 2 &&
               std::all_of(shown.cbegin(), shown.cend(),
                           [&](const orsentest::ShownWindow &w) { return screen.contains(w.Frame); });
    };
    // Once the main window is up, what follows it (its placement, the welcome page) has a
    // moment to come.
    const windowfit::Standing windows =
        windowfit::WaitUntilStanding(display, program, mainWindowUp, standing, pauses ? &*pauses : nullptr);
    EXPECT_TRUE(windows.Up) << windows.Seen();
    EXPECT_TRUE(windows.Placed) << windows.Seen();
    program.terminate();
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished(10000);
    }
}

// A place stored on a screen of 1280 x 1024.
const QString kPlacedOnALargerScreen = QStringLiteral("0|312|233|1024|768");

TEST(ZelvarProgramWindowFit, OnASmallDesktopEveryWindowItShowsStandsOnTheScreen)
{
    everyWindowOfTheProgramStandsOnTheScreen({.WindowOptions = kPlacedOnALargerScreen});
}

TEST(ZelvarProgramWindowFit, UnderAWindowManagerEveryWindowItShowsStandsOnTheScreenWithItsFrame)
{
    everyWindowOfTheProgramStandsOnTheScreen(
        {.WindowOptions = kPlacedOnALargerScreen, .WindowManager = true});
}

TEST(ZelvarProgramWindowFit, UnderASlowWindowManagerEveryWindowItShowsStandsOnTheScreenWithItsFrame)
{
    everyWindowOfTheProgramStandsOnTheScreen(
        {.WindowOptions = kPlacedOnALargerScreen, .WindowManager = true, .SlowWindowManager = true});
}

// A size below the main window's minimum (as another language or font leaves it), at a corner
// of a larger screen: the window opens at its minimum, within this screen.
TEST(ZelvarProgramWindowFit, UnderAWindowManagerAStoredSizeBelowTheMinimumOpensOnTheScreen)
{
    everyWindowOfTheProgramStandsOnTheScreen(
        {.WindowOptions = QStringLiteral("0|600|500|640|420"), .WindowManager = true});
}

} // namespace
} // namespace mainformtest
