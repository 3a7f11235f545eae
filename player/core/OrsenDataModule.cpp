#include "OrsenDataModule.h"

#include "FMODClass.h"
#include "OrsenTagModelServices.h"

#include "database/core/ManagementDataModule.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/PathHelpers.h"
#include "foundation/core/PluginManager.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/SubtrackManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <array>

namespace {

TOrsenDataModule *g_orsenModule = nullptr;

void moduleLog(const QString &text, int level = LogLevel::Info)
{
    Log(text, level);
}

// The actions' states while no widget library holds them.
class TOrsenActionStates final : public IOrsenActionSet {
public:
    TOrsenActionStates() { m_visible.fill(true); }
    bool Checked(TOrsenAction action) const override { return m_checked[size_t(action)]; }
    void SetChecked(TOrsenAction action, bool checked) override { m_checked[size_t(action)] = checked; }
    bool Visible(TOrsenAction action) const override { return m_visible[size_t(action)]; }
    void SetVisible(TOrsenAction action, bool visible) override { m_visible[size_t(action)] = visible; }
    void AddPluginItem(const TOrsenPluginItem &item) override { m_items.append(item); }
    void ClearPluginItems() override { m_items.clear(); }
    void Translate() override {}

private:
    std::array<bool, 6> m_checked{};
    std::array<bool, 6> m_visible{};
    QList<TOrsenPluginItem> m_items;
};

} // namespace

TOrsenDataModule *TOrsenDataModule::Instance()
{
    return g_orsenModule;
}

void TOrsenDataModule::SetInstance(TOrsenDataModule *module)
{
    g_orsenModule = module;
}

// --- start -----------------------------------------------------------------------

TOrsenDataModule::TOrsenDataModule(QObject *owner, TOrsenHost host)
    : QObject(owner), m_owner(owner), m_host(std::move(host))
{
    // 1.-2. What the module's description holds: its name and its actions.
    moduleLog(QStringLiteral("OrsenDM"), LogLevel::Begin);
    setObjectName(QStringLiteral("OrsenDM"));
    m_actions = m_host.MakeActions ? m_host.MakeActions(*this) : nullptr;
    if (!m_actions)
        m_actions = std::make_unique<TOrsenActionStates>();
    m_constructed = true;
    m_creating = true;

    // 3.-4.
    moduleLog(QStringLiteral("UsePath: ") + QCoreApplication::applicationFilePath());
    m_subtracks = std::make_unique<TSubtrackManager>();
    moduleLog(QStringLiteral("Subtrackmanager created"));

    // 5. The settings.
    readSettings();
    installTagModelServices();

    // 6. The engine on the settings' output.
    m_player = std::make_unique<TFMODClass>(this, this, 0, m_host.Engine);
    m_player->InitSound(m_settings->OutputType, m_settings->DriverIndex, m_settings->Mixer,
                        m_settings->OutputRate, m_settings->BufferSize);

    // 7. The engine plays at the remembered volume, so the exit saves what the user
    // heard rather than the engine's own start value.
    m_closing = false;
    m_volume = m_settings->Volume;
    m_player->SetVolume(m_volume);

    // 8.
    m_actions->SetChecked(TOrsenAction::PlaylistManager, m_settings->PlaylistManager);
    if (m_settings->PlaylistManager)
        moduleLog(QStringLiteral("Playlist manager visible"));
    m_actions->SetChecked(TOrsenAction::Continuous, m_settings->Continious);
    if (m_settings->Continious)
        moduleLog(QStringLiteral("Continious active"));
    m_actions->SetChecked(TOrsenAction::Random, m_settings->Random);
    if (m_settings->Random)
        moduleLog(QStringLiteral("Random active"));
    moduleLog(QStringLiteral("Settings handled"));

    // 9. The store.
    readOrCreateStore();

    // 10. The file-name-to-tag engine over the main program's templates.
    m_templateFolder = OrsenRegistry::ReadFilenameToTagTemplatePath();
    if (m_host.MakeFilenameParser)
        m_filenameParser = m_host.MakeFilenameParser(m_templateFolder);
    if (!m_filenameParser)
        moduleLog(QStringLiteral("FN2T engine not available yet"), LogLevel::Warning);
    moduleLog(QStringLiteral("FN2T created, template path: ") + m_templateFolder);

    // 11.-12.
    Translate();
    moduleLog(QStringLiteral("Transalted...") + m_templateFolder);
    moduleLog(QStringLiteral("OrsenDM"), LogLevel::End);
    m_creating = false;
}

void TOrsenDataModule::readSettings()
{
    m_settingsFile = OrsenFolders::SettingsFile();
    m_settings = std::make_unique<TOrsenSettings>();
    if (!QFileInfo::exists(m_settingsFile)) {
        m_settings->SetDefaults();
        moduleLog(QStringLiteral("Default inited settings"));
        return;
    }
    moduleLog(QStringLiteral("Read settings: ") + m_settingsFile);
    try {
        ReadStore(m_settingsFile, *m_settings);
    } catch (const ComponentStream::Error &e) {
        // One bad file must not keep the player from starting; its bytes are kept.
        m_settings = std::make_unique<TOrsenSettings>();
        m_settings->SetDefaults();
        moduleLog(QStringLiteral("Settings unreadable, defaults used: ") + e.message(), LogLevel::Error);
        MessageService::Show(TMessageKind::Warning,
                             e.message() + QStringLiteral("\rThe player starts with its default settings."),
                             Caption());
    }
}

void TOrsenDataModule::readOrCreateStore()
{
    m_storeFile = OrsenRegistry::PlayerStorePath();
    moduleLog(QStringLiteral("Filename: ") + m_storeFile);
    m_playlistHandler = std::make_unique<TPlaylistHandler>();
    if (QFileInfo::exists(m_storeFile)) {
        try {
            ReadStore(m_storeFile, *m_playlistHandler, &m_storeIdentity);
            moduleLog(QStringLiteral("Read playlist: ") + m_storeFile);
        } catch (const ComponentStream::Error &e) {
            // The store stays empty; the exit writes it over the kept bytes.
            moduleLog(QStringLiteral("Playlist store unreadable: ") + e.message(), LogLevel::Error);
            MessageService::Show(TMessageKind::Warning,
                                 e.message() + QStringLiteral("\rThe player starts without playlists."),
                                 Caption());
        }
        return;
    }
    try {
        writeStoreFile();
        moduleLog(QStringLiteral("Written default playlist: ") + m_storeFile);
    } catch (const ComponentStream::Error &e) {
        m_storeInMemory = true;
        moduleLog(QStringLiteral("Playlist store cannot be written: ") + e.message(), LogLevel::Error);
        MessageService::Show(TMessageKind::Warning,
                             e.message() +
                                 QStringLiteral("\rThe playlists of this session are kept in memory only "
                                                "and are not saved."),
                             Caption());
    }
}

// --- exit ------------------------------------------------------------------------

TOrsenDataModule::~TOrsenDataModule()
{
    // 1. No end-of-stream call reaches the module any more.
    TFMODClass::ClearEndLink();
    // 2.-5. The automation object keeps the bus name until the clients were told of
    // the close (13.): a client takes a player whose name went away for one that
    // closed, and a close notification sent after that for a stranger's.
    m_subtracks.reset();
    moduleLog(QStringLiteral("References: %1").arg(m_automation ? m_automation->ReferenceCount() : 0));
    m_filenameParser.reset();
    removeTagModelServices();

    // 6.-8.
    m_closing = true;
    // The user's volume, whatever a pause or a fade left the engine at; muted, what is heard.
    const quint8 volume = m_muted ? m_player->GetVolume() : m_volume;
    if (m_settings->FadeWhenClosing && m_player->IsPlaying())
        fadeOut();

    // 9.-10.
    saveWindowState();
    m_settings->Volume = volume;
    m_settings->ActivePlaylistName = m_activePlaylist ? m_activePlaylist->DisplayName : QString();
    moduleLog(QStringLiteral("Save active list: ") + m_settings->ActivePlaylistName);

    // 11.-12.
    writeFilesAtExit(true);
    // 13.
    notifyClientsOfClose();
    if (m_automation) {
        QString error;
        if (!m_automation->Revoke(&error)) {
            moduleLog(QStringLiteral("Revoking the automation object failed: ") + error, LogLevel::Error);
            MessageService::Show(TMessageKind::Error, error, Caption());
        }
        m_automation.reset();
    }
    // 14.
    m_settings.reset();
    m_player.reset();
    m_clients.clear();
    // 15. Again, for what a client changed while told of the close.
    writeFilesAtExit(false);
    m_playlistHandler.reset();
    m_plugins.Unload();
    if (g_orsenModule == this)
        g_orsenModule = nullptr;
}

void TOrsenDataModule::fadeOut()
{
    m_fading = true;
    for (int value = m_player->GetVolume(); value > 0; --value) {
        m_player->SetVolume(quint8(value));
        if (m_host.Sleep)
            m_host.Sleep(10);
        else
            QThread::msleep(10);
    }
}

void TOrsenDataModule::saveWindowState()
{
    TOrsenSettings &s = *m_settings;
    if (IPlaylistManager *manager = FindPlaylistManager()) {
        s.PLMWindowState = quint8(manager->WindowState());
        if (s.PLMWindowState == wsNormal) {
            s.PLMTop = manager->Top();
            s.PLMLeft = manager->Left();
            s.PLMWidth = manager->Width();
            s.PLMHeight = manager->Height();
        }
    } else {
        moduleLog(QStringLiteral("No playlist manager: its window state is kept"));
    }
    if (m_mainForm) {
        s.Continious = m_mainForm->ContinuousButtonDown();
        s.MainFormTop = m_mainForm->Top();
        s.MainFormLeft = m_mainForm->Left();
    } else {
        s.Continious = m_actions->Checked(TOrsenAction::Continuous);
        moduleLog(QStringLiteral("No main window: its position is kept"));
    }
    s.PlaylistManager = m_actions->Checked(TOrsenAction::PlaylistManager);
    s.Random = m_actions->Checked(TOrsenAction::Random);
}

void TOrsenDataModule::writeFilesAtExit(bool settingsToo)
{
    // Nothing here may stop the exit: a file that cannot be written is said and left.
    auto write = [&](const QString &what, const std::function<void()> &body) {
        try {
            body();
        } catch (const ComponentStream::Error &e) {
            moduleLog(QStringLiteral("Cannot save the ") + what + QStringLiteral(": ") + e.message(),
                      LogLevel::Error);
            MessageService::Show(TMessageKind::Error, e.message(), Caption());
        }
    };
    if (settingsToo)
        write(QStringLiteral("settings"), [&] { WriteStore(m_settingsFile, *m_settings); });
    if (!m_storeInMemory)
        write(QStringLiteral("playlists"), [&] { writeStoreFile(); });
}

void TOrsenDataModule::writeStoreFile()
{
    // The file as this module last read or wrote it needs no second look; one that
    // another program wrote meanwhile is checked first and then replaced all the
    // same: the last writer wins.
    const bool unchanged = m_storeIdentity.Verified && TStoreIdentity::Of(m_storeFile) == m_storeIdentity;
    // The exit writes twice; the file this module wrote a moment ago with the very
    // bytes it would write now is left as it is.
    if (unchanged && !m_writtenStoreBytes.isNull() &&
        PlaylistStore::StoreBytesEqual(*m_playlistHandler, m_writtenStoreBytes)) {
        moduleLog(QStringLiteral("Playlist store unchanged since it was written"));
        return;
    }
    m_writtenStoreBytes.clear();
    const QByteArray bytes = PlaylistStore::WriteStoreBytes(*m_playlistHandler);
    try {
        WriteStoreFile(m_storeFile, bytes, unchanged ? &m_storeIdentity : nullptr, &m_storeIdentity);
    } catch (const EStoreChanged &) {
        WriteStoreFile(m_storeFile, bytes, nullptr, &m_storeIdentity);
    }
    if (m_closing)
        m_writtenStoreBytes = bytes;
}

// --- windows and clients ---------------------------------------------------------

void TOrsenDataModule::RegisterPlaylistManager(IPlaylistManager *manager)
{
    if (manager && !m_playlistManagers.contains(manager))
        m_playlistManagers.append(manager);
}

void TOrsenDataModule::UnregisterPlaylistManager(IPlaylistManager *manager)
{
    m_playlistManagers.removeAll(manager);
}

IPlaylistManager *TOrsenDataModule::FindPlaylistManager() const
{
    return m_playlistManagers.isEmpty() ? nullptr : m_playlistManagers.first();
}

void TOrsenDataModule::RecreateAutomationObject()
{
    if (!m_host.MakeAutomationObject) {
        moduleLog(QStringLiteral("The automation object is not available yet"), LogLevel::Warning);
        return;
    }
    // One object stands at the bus path: the old one leaves before the new one comes.
    if (m_automation) {
        QString error;
        if (!m_automation->Revoke(&error))
            moduleLog(QStringLiteral("Revoking the automation object failed: ") + error, LogLevel::Error);
        m_automation.reset();
    }
    m_automation = m_host.MakeAutomationObject(*this);
}

void TOrsenDataModule::OnAddPlaylist(const QUuid &id)
{
    for (IPlaylistManager *manager : m_playlistManagers)
        manager->AddPlaylistByID(id);
}

void TOrsenDataModule::setButton(void (IOrsenMainFormInterface::*set)(bool), bool down, const char *what)
{
    if (m_mainForm)
        (m_mainForm->*set)(down);
    else
        moduleLog(QStringLiteral("No main window for its %1 button").arg(QLatin1String(what)));
}

// --- files this program changed ---------------------------------------------------

void TOrsenDataModule::FollowFileChange(const FileOps::TFileChange &change)
{
    switch (change.Kind) {
    case FileOps::TFileChange::Moved:
        FollowRenamedFile(change.Path, change.Target);
        break;
    case FileOps::TFileChange::Removed:
        FollowRemovedFile(change.Path);
        break;
    case FileOps::TFileChange::Written:
        break;
    }
}

void TOrsenDataModule::FollowRemovedFile(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString engineFile = m_player->GetFileName();
    const bool engineLetGo = !engineFile.isEmpty() && PathHelpers::IsSameOrBelow(engineFile, path);
    moduleLog(QStringLiteral("Removed: %1").arg(path));
    // A file this program moved to the trash is no longer played: the track stops, as the main
    // window's Stop stops it. The engine then names no file, so the bus tells none and a later
    // Play takes the playlist's current entry instead.
    if (engineLetGo) {
        const quint8 state = m_player->GetState();
        if (state == TPlayerBaseClass::psPlaying || state == TPlayerBaseClass::psPaused) {
            if (m_mainForm)
                m_mainForm->StopAndReset();
            else
                Stop();
        }
        m_player->FollowRenamedFile(engineFile, QString());
        // Nothing of it is left to play: the window reads the time of no track, not the length of
        // the file that went.
        m_player->SetTotalSeconds(0);
        if (m_mainForm)
            m_mainForm->ResetPosition();
        else
            ResetPosition();
    }
    const QStringList queued = m_player->QueuedFiles();
    if (std::any_of(queued.begin(), queued.end(),
                    [&path](const QString &file) { return PathHelpers::IsSameOrBelow(file, path); }))
        prepareFollower();
    if (engineLetGo)
        notifyClientsOfUpdate();
}

// --- services --------------------------------------------------------------------

void TOrsenDataModule::Translate()
{
    m_actions->Translate();
    if (m_creating)
        return;
    const std::shared_ptr<TTranslationEngine> engine = TTranslationEngine::Create();
    // Without a language there is no text to take; the format stays.
    const QString format = engine->GetTextDef("Orsen", 40, QString());
    if (!format.isEmpty())
        m_settings->NowPlayingFormat = format;
}

QString TOrsenDataModule::PluginFolder()
{
    return TPluginManager::DefaultFolder() + QStringLiteral("/orsen");
}

void TOrsenDataModule::LoadPlugins()
{
    m_plugins.Load(PluginFolder(), [this](const TOrsenPluginItem &item) { PluginLoaderNewAction(item); });
    const QStringList names = m_plugins.PluginNames();
    if (names.isEmpty()) {
        m_actions->SetVisible(TOrsenAction::Plugins, false);
        m_actions->SetVisible(TOrsenAction::DBQuery, false);
        return;
    }
    const bool dbQuery = names.contains(QStringLiteral("DatabaseQueryPlugin"));
    m_actions->SetVisible(TOrsenAction::DBQuery, dbQuery);
    m_actions->SetVisible(TOrsenAction::Plugins, dbQuery ? names.size() > 1 : true);
}

void TOrsenDataModule::UnloadPlugins()
{
    // The handlers live in the libraries: they go first.
    m_actions->ClearPluginItems();
    m_dbQueryCallback = nullptr;
    m_plugins.Unload();
    moduleLog(QStringLiteral("Unloaded plugins"));
}

void TOrsenDataModule::PluginLoaderNewAction(const TOrsenPluginItem &item)
{
    if (item.Name == QLatin1String("OpenForm")) {
        m_dbQueryCallback = item.Handler;
        return;
    }
    if (item.Name == QLatin1String("ConfigPlugin"))
        return;
    m_actions->AddPluginItem(item);
}

bool TOrsenDataModule::IsSupportedAudioFile(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    return suffix == QLatin1String("MP3") || suffix == QLatin1String("MP2") ||
           suffix == QLatin1String("OGG") || suffix == QLatin1String("WMA");
}

// --- actions ---------------------------------------------------------------------

void TOrsenDataModule::actPlaylistManagerExecute()
{
    TOrsenSettings &s = *m_settings;
    s.PlaylistManager = !s.PlaylistManager;
    m_actions->SetChecked(TOrsenAction::PlaylistManager, s.PlaylistManager);
    if (s.PlaylistManager) {
        if (IPlaylistManager *manager = FindPlaylistManager();
            manager && (s.PLMWindowState == wsMinimized || s.PLMWindowState == wsMaximized))
            manager->ShowWithState(s.PLMWindowState);
    }
    setButton(&IOrsenMainFormInterface::SetPlaylistManagerButtonDown, s.PlaylistManager, "playlist manager");
    for (IPlaylistManager *manager : m_playlistManagers)
        manager->SetManagerVisible(s.PlaylistManager);
}

void TOrsenDataModule::actRandomExecute()
{
    TOrsenSettings &s = *m_settings;
    s.Random = !s.Random;
    m_actions->SetChecked(TOrsenAction::Random, s.Random);
    setButton(&IOrsenMainFormInterface::SetShuffleButtonDown, s.Random, "shuffle");
    if (!m_activePlaylist)
        return;
    // A new order that still holds the entry now playing at its current place.
    if (s.Random)
        m_activePlaylist->RebuildShuffledOrder(false);
    else
        m_activePlaylist->RebuildSequentialOrder(false);
}

void TOrsenDataModule::actContinuousExecute()
{
    TOrsenSettings &s = *m_settings;
    s.Continious = !s.Continious;
    m_actions->SetChecked(TOrsenAction::Continuous, s.Continious);
    setButton(&IOrsenMainFormInterface::SetContinuousButtonDown, s.Continious, "continuous");
}

void TOrsenDataModule::actDBQueryExecute()
{
    if (m_dbQueryCallback)
        m_dbQueryCallback();
    else
        MessageService::Show(TMessageKind::Information,
                             QStringLiteral("The database query plug-in is not loaded."), Caption());
}
