/*
 * Registers everything the program's windows need and then hands control to ZelvarMain. The
 * application object comes first, followed by the process-wide helpers, the shown error kinds, the
 * tool sets and the window factories. The factories are only stored callbacks, so no window is
 * built here: the splash, database view and main window come into being when their callback is
 * called. ZelvarMain therefore has to stay last.
 */
#include "controls/ContextMenuKey.h"
#include "database/core/DatabaseError.h"
#include "dbexplorer/gui/DBEViewBaseFrame.h"
#include "discs/gui/InstallDiscTools.h"
#include "foundation/gui/DesktopColormap.h"
#include "foundation/gui/StartupManager.h"
#include "foundation/gui/WindowFit.h"
#include "foundation/gui/ZvApplication.h"
#include "mainwindow/core/RowsetXml.h"
#include "mainwindow/gui/MainFormFactories.h"
#include "mainwindow/gui/SplashForm.h"
#include "mainwindow/gui/StartPageForm.h"
#include "mainwindow/gui/ZelvarMainForm.h"
#include "tageditor/gui/TagEditorTools.h"
#include "tools/gui/InstallTagTools.h"

int main(int argc, char *argv[])
{
    TZvApplication app(argc, argv);
    DesktopColormap::Install();
    WindowFit::Install();
    ContextMenuKey::Install();
    // The about box, the welcome page's build label and the journal read it.
    QCoreApplication::setApplicationVersion(QString::fromLatin1(TZelvarMainForm::kVersion) + QStringLiteral(".0"));
    // Besides the application's own kinds, these may leave the program unstable.
    TZvApplication::AddShownKind<EDatabaseError>();
    TZvApplication::AddShownKind<EFCreateError>();
    InstallTagEditorTools();
    InstallTagTools();
    InstallDiscTools();
    // The splash and main window factories capture nothing, and each call makes a new form whose
    // raw pointer goes to the caller.
    TStartupManager::setSplashFactory([] { return new TSplashForm; });
    MainFormFactories().WelcomePage = CreateStartPageFormFor<TZelvarMainForm>;
    MainFormFactories().Database = [](QWidget *owner, TZelvarDataModule *library,
                                      TStandardDatabaseDataModule *standard,
                                      QWidget *toolbarHost) -> TMainViewBaseFrame * {
        return new TDBEViewBaseFrame(owner, library, standard, toolbarHost);
    };
    TStartupManager::setMainWindowFactory([] { return new TZelvarMainForm; });
    // Its result becomes the exit code of the process.
    return ZelvarMain(app);
}
