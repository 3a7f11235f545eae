#include "MainFormDataModules.h"

#include "LibraryFollowsFiles.h"
#include "ToolFactory.h"

#include "database/core/AlbumDetailUpdateDataModule.h"
#include "database/core/AlbumViewDataModule.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/ManagementDataModule.h"
#include "database/core/RegZelvarDatabaseSettings.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "database/gui/DatabaseGuiContext.h"
#include "database/gui/DatabaseGuiHost.h"
#include "database/gui/GeneralDataModule.h"
#include "database/gui/LibraryDialogs.h"
#include "database/gui/LibraryProblemDialog.h"
#include "database/gui/LibraryWait.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/ICapitalizer.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/StartupManager.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"

#include <QCoreApplication>

namespace {

TDatabaseHost programHost()
{
    TDatabaseHost host = MakeGuiDatabaseHost();
    host.GetText = [](const QString &category, int number) {
        return TTranslationEngine::Create()->GetTextDef(category, number, QString());
    };
    // The splash window shows the start-up progress texts.
    host.SetSplashStatus = host.PostProgress;
    host.ResolveLibraryProblem = &LibraryProblemDialog::Ask;
    // Every write of the program waits for another program's in one way, and what it kept
    // out is said once, at the end of the command.
    host.LibraryOpened = &LibraryWait::Install;
    host.SayKeptOut = &LibraryWait::Say;
    // A library the program cannot work with ends the start before the window stands.
    host.Terminate = [](int exitCode) { throw EStartAborted(exitCode); };
    return host;
}

void journal(const char *text)
{
    Log(QLatin1String(text), LogLevel::Info);
}

} // namespace

class TMainFormDataModules::TManagementSettings : public IManagementSettings {
public:
    explicit TManagementSettings(TRegZelvar &store) : m_store(store) {}
    bool GetDetectTags() override { return m_store.GetDetectTags(); }
    QString GetFN2TTemplatePath() override { return m_store.GetFN2TTemplatePath(); }
    bool GetDBECopyRecToRel() override { return m_store.GetDBECopyRecToRel(); }
    int GetAddDBPicsAPICType() override { return m_store.GetAddDBPicsAPICType(); }
    QString GetTempFolder() override { return TRegZelvar::AddTrailingBackslash(m_store.GetTemporaryPath()); }

private:
    TRegZelvar &m_store;
};

// The global object's view of the three shared modules. It may outlive them (the
// global object goes last): then it hands out none.
struct TMainFormDataModules::TShared : IZvDataModules {
    TStandardDatabaseDataModule *StandardModule = nullptr;
    TManagementDataModule *ManagementModule = nullptr;
    TAlbumDetailUpdateDataModule *AlbumDetailModule = nullptr;

    TStandardDatabaseDataModule *Standard() override { return StandardModule; }
    TManagementDataModule *Management() override { return ManagementModule; }
    TAlbumDetailUpdateDataModule *AlbumDetail() override { return AlbumDetailModule; }
};

namespace {

// Hands the shared set to the global object, which owns what it is given.
class TSharedHandle : public IZvDataModules {
public:
    explicit TSharedHandle(std::shared_ptr<IZvDataModules> shared) : m_shared(std::move(shared)) {}
    TStandardDatabaseDataModule *Standard() override { return m_shared->Standard(); }
    TManagementDataModule *Management() override { return m_shared->Management(); }
    TAlbumDetailUpdateDataModule *AlbumDetail() override { return m_shared->AlbumDetail(); }

private:
    std::shared_ptr<IZvDataModules> m_shared;
};

} // namespace

TMainFormDataModules::TMainFormDataModules(QWidget *window, TWindowHooks hooks)
    : m_shared(std::make_shared<TShared>())
{
    TZvGlobal *global = ZvGlobal();
    TRegZelvar &store = global->Settings();
    m_databaseSettings = std::make_unique<TRegZelvarDatabaseSettings>(store);
    m_managementSettings = std::make_unique<TManagementSettings>(store);

    // The services first: modules made below already ask the global object for them.
    TMainWindowServices services;
    services.MainDataModule = [this] { return m_main.get(); };
    services.GeneralDataModule = [this] { return m_general.get(); };
    services.RefreshDatabaseView = hooks.RefreshDatabaseView;
    services.ClearBatchLists = [this] {
        if (m_management)
            m_management->ClearTempLists();
    };
    services.UpdateAlbumDetails = [this](const QStringList &files) {
        if (m_albumDetail)
            LibraryWait::NoteAlbumsNotUpdated(m_albumDetail->UpdateAlbumDetails(files));
    };
    services.FollowFileChange = &LibraryFollowsFiles::Follow;
    global->SetMainWindowServices(services);
    try {
        createModules(window, hooks);
    } catch (...) {
        // A start that stops here changes no setting.
        if (m_main)
            m_main->StartAbandoned();
        // What the global object and the dialogs were handed must not outlive us.
        release();
        throw;
    }
}

void TMainFormDataModules::createModules(QWidget *window, const TWindowHooks &hooks)
{
    TZvGlobal *global = ZvGlobal();
    // Opening the library is one command, up to its first follow of what waits from the last
    // run: one wait for another program's write, whose Cancel holds for all of it (a box on
    // the way included), and what it kept out said once, at its end.
    const TLibraryCommandScope opening(TLibraryCommandScope::CancelHoldsThroughout);
    m_main = std::make_unique<TZelvarDataModule>(*m_databaseSettings, QString(), programHost());
    journal("Created DBE Datamodule");
    TAlbumViewHost albumHost;
    albumHost.Base = programHost();
    albumHost.ThumbnailQuality = [] { return int(ZvGlobal()->Settings().GetThumbnailQuality()); };
    m_albumView = std::make_unique<TAlbumViewDataModule>(m_main->DBEConnection(), m_codec, albumHost);
    journal("Created Album View Datamodule");

    global->SetDataModuleFactory([this]() -> std::unique_ptr<IZvDataModules> {
        createShared();
        return std::make_unique<TSharedHandle>(m_shared);
    });
    global->CreateDataModules();
    if (!IsStandardConnected()) {
        // Its module has shown why; the program cannot work without it.
        journal("Datamodule NOT connected.");
        throw EStartAborted(TStartupManager::ExitCheckFailed);
    }
    // The capitalizer's word pairs live in the standard database just made.
    if (ICapitalizer *capitalizer = global->GetCapitalizer())
        capitalizer->LoadWords();

    m_general = std::make_unique<TGeneralDataModule>(window);
    journal("General DM created");

    TLibraryServices library;
    library.Management = m_management.get();
    library.Progress = m_general.get();
    LibraryDialogs::Connect(library);
    m_main->SetLibraryServices(library);

    TDatabaseGuiContext &context = DatabaseGuiContext();
    context.Main = m_main.get();
    context.Management = m_management.get();
    context.Standard = m_standard.get();
    context.AlbumView = m_albumView.get();
    context.General = m_general.get();
    context.ExecuteSettingsAtPage = [window](int page) { return ToolFactory().ExecuteSettingsAtPage(window, page); };
    context.CancelToolForms = hooks.CancelToolForms;
    LibraryFollowsFiles::LibraryOpened();
}

void TMainFormDataModules::createShared()
{
    TZvGlobal *global = ZvGlobal();
    m_standard = std::make_unique<TStandardDatabaseDataModule>(TStartupManager::DataFolder(), programHost());
    // The start ends without it; the others would read (and so write) their settings.
    if (!m_standard->IsConnected()) {
        m_shared->StandardModule = m_standard.get();
        return;
    }
    TManagementHost managementHost;
    managementHost.Base = MakeGuiManagementHost().Base;
    managementHost.Base.GetText = programHost().GetText;
    managementHost.ShowErrorLog = ShowErrorLogDialog;
    managementHost.ProcessEvents = [] { QCoreApplication::processEvents(); };
    m_management =
        std::make_unique<TManagementDataModule>(m_main->DBEConnection(), *m_managementSettings, managementHost);
    TAlbumDetailServices albumServices;
    albumServices.Host = programHost();
    albumServices.Ui = &m_albumDialogs;
    albumServices.AlbumSplitMode = [global] { return int(global->Settings().GetAlbumSplitMode()); };
    m_albumDetail =
        std::make_unique<TAlbumDetailUpdateDataModule>(m_main->DBEConnection(), *m_management, albumServices);
    m_shared->StandardModule = m_standard.get();
    m_shared->ManagementModule = m_management.get();
    m_shared->AlbumDetailModule = m_albumDetail.get();
}

TMainFormDataModules::~TMainFormDataModules()
{
    release();
}

void TMainFormDataModules::release()
{
    DatabaseGuiContext() = TDatabaseGuiContext();
    LibraryWait::Forget();
    if (TZvGlobal *global = ZvGlobal()) {
        global->SetMainWindowServices(TMainWindowServices());
        global->SetDataModuleFactory({});
    }
    m_shared->StandardModule = nullptr;
    m_shared->ManagementModule = nullptr;
    m_shared->AlbumDetailModule = nullptr;
    m_general.reset();
    m_albumDetail.reset();
    m_management.reset();
    m_standard.reset();
    m_albumView.reset();
    m_main.reset();
    // After the data modules, as the program's teardown frees them.
    if (TZvGlobal *global = ZvGlobal())
        global->FreeCapitalizer();
}

bool TMainFormDataModules::IsStandardConnected() const
{
    return m_standard && m_standard->IsConnected();
}
