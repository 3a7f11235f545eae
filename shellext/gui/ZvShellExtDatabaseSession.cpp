/*
 * Opens the databases for one wizard run and takes them down again. The constructor waits until no
 * other program writes to the library, connects the data module, then builds the management and
 * album-view modules on that one connection and publishes them all in the shared context. A failed
 * or cancelled opening leaves by exception before anything reaches the context. The destructor
 * withdraws the pointers first and then frees the modules. The store is kept by reference, so it
 * must outlive the session.
 */
#include "ZvShellExtDatabaseSession.h"

#include "NewLibraryForm.h"
#include "ZvShellExtDataModuleUnit.h"
#include "ZvShellExtLibraryWait.h"

#include "database/core/AlbumViewDataModule.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"
#include "database/core/ManagementDataModule.h"
#include "database/core/RegZelvarDatabaseSettings.h"
#include "database/gui/DatabaseGuiContext.h"
#include "database/gui/DatabaseGuiHost.h"
#include "database/gui/LibraryDialogs.h"
#include "database/gui/LibraryWait.h"
#include "database/gui/ThumbnailCodec.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "tools/core/FilenameToTag.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Settings the main program never wrote (their keys missing) read as defaults here:
// adding files must not fail over them.
class TZvShellExtDatabaseSession::TManagementSettings : public IManagementSettings {
public:
    explicit TManagementSettings(TRegZelvar &store) : m_store(store) {}
    bool GetDetectTags() override
    {
        return read([this] { return m_store.GetDetectTags(); }, true);
    }
    QString GetFN2TTemplatePath() override
    {
        return read([this] { return m_store.GetFN2TTemplatePath(); }, QString());
    }
    bool GetDBECopyRecToRel() override
    {
        return read([this] { return m_store.GetDBECopyRecToRel(); }, false);
    }
    int GetAddDBPicsAPICType() override
    {
        return read([this] { return int(m_store.GetAddDBPicsAPICType()); }, 3);
    }
    QString GetTempFolder() override
    {
        // Both branches get the trailing backslash, so the result has the same form whichever one
        // answers.
        return read([this] { return TRegZelvar::AddTrailingBackslash(m_store.GetTemporaryPath()); },
                    TRegZelvar::AddTrailingBackslash(QDir::tempPath()));
    }

private:
    // Turns a std::exception from the getter into the fallback; anything else thrown passes
    // through.
    template <typename F, typename T> static T read(F &&get, T fallback)
    {
        try {
            return get();
        } catch (const std::exception &) {
            return fallback;
        }
    }

    TRegZelvar &m_store;
};

TZvShellExtDatabaseSession::TZvShellExtDatabaseSession(TRegZelvar &store)
{
    // The albums of the pictures page are read from file names by the main
    // program's engine too.
    if (!FilenameParserFactory())
        SetFilenameParserFactory(&MakeFilenameToTag);

    // Opening the library brings it up to date, which writes to it: it waits for another
    // program's write as every later statement does, in one window for all of it.
    m_wait = std::make_unique<TShellLibraryWait>(QStringLiteral("Add to Database"));
    m_wait->BeginOpening();
    const QString library = TRegZelvarDatabaseSettings(store).GetRecentDatabase();
    try {
        // False means Cancel: m_data then stays null, but EndOpening below returns true and the
        // constructor throws, so the code after that check can rely on m_data.
        if (m_wait->WaitUntilFree(library)) {
            m_data = std::make_unique<TZvShellExtDataModule>(store, m_wait->Host(MakeGuiDatabaseHost()));
            m_data->Connect();
        }
    } catch (...) {
        // With true the held messages are shown even after a Cancel, as they may tell why the
        // opening failed.
        m_wait->EndOpening(true);
        LibraryWait::Forget();
        throw;
    }
    // Also true when Cancel was pressed while Connect was running, even if the connection was made
    // in the end; the add stops then too.
    if (m_wait->EndOpening()) {
        // The library the opening made, when there was none before the wait.
        const QString opened = m_data && m_data->IsConnected() ? m_data->Main().DBEConnection().FileName()
                                                               : QFileInfo(library).absoluteFilePath();
        const QString stopped =
            QStringLiteral("The add was stopped while another program was writing to the library \"%1\". "
                           "Nothing was added to the library.")
                .arg(QDir::toNativeSeparators(opened));
        MessageService::ShowError(stopped);
        LibraryWait::Forget();
        // The destructor does not run for a constructor that throws, hence the call to Forget
        // above; the unique_ptr members release themselves.
        throw EDatabaseReported(stopped);
    }
    m_managementSettings = std::make_unique<TManagementSettings>(store);
    m_codec = std::make_unique<TThumbnailCodec>();
    TManagementHost managementHost = MakeGuiManagementHost();
    managementHost.ProcessEvents = [] { QCoreApplication::processEvents(); };
    m_management = std::make_unique<TManagementDataModule>(m_data->Main().DBEConnection(),
                                                           *m_managementSettings, managementHost);
    TAlbumViewHost albumHost;
    albumHost.Base = MakeGuiDatabaseHost();
    albumHost.ThumbnailQuality = [&store] { return int(store.GetThumbnailQuality()); };
    m_albumView = std::make_unique<TAlbumViewDataModule>(m_data->Main().DBEConnection(), *m_codec, albumHost);

    TLibraryServices services;
    services.Management = m_management.get();
    LibraryDialogs::Connect(services);
    // The extension's own "New Library" tells names apart by letter case too.
    TZvShellExtDataModule *data = m_data.get();
    // Set after Connect has had the structure, so that this dialog is the one SetLibraryServices
    // receives.
    services.NewLibraryDialog = [data] { return ExecuteShellNewLibraryDialog(*data); };
    m_data->Main().SetLibraryServices(services);

    TDatabaseGuiContext &context = DatabaseGuiContext();
    context = TDatabaseGuiContext();
    context.Main = &m_data->Main();
    context.Management = m_management.get();
    context.Standard = &m_data->Standard();
    context.AlbumView = m_albumView.get();
}

TZvShellExtDatabaseSession::~TZvShellExtDatabaseSession()
{
    DatabaseGuiContext() = TDatabaseGuiContext();
    if (m_data->IsConnected())
        m_data->Main().SetLibraryServices(TLibraryServices());
    // These two were built on the codec, the settings and the library connection, so they go
    // before the codec and the data module.
    m_albumView.reset();
    m_management.reset();
    m_codec.reset();
    m_data.reset();
    LibraryWait::Forget();
    m_wait.reset();
}
