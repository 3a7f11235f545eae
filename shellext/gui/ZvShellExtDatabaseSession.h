#pragma once

// The databases of one wizard run: the extension's data module, the management and
// album-view modules on its library connection, plugged into the database pages'
// context and the library dialogs for the run, and taken out again after it.

#include <memory>

class TAlbumViewDataModule;
class TManagementDataModule;
class TRegZelvar;
class TShellLibraryWait;
class TThumbnailCodec;
class TZvShellExtDataModule;

class TZvShellExtDatabaseSession {
public:
    // Connects; throws EDatabaseError when a database cannot be opened.
    explicit TZvShellExtDatabaseSession(TRegZelvar &store);
    ~TZvShellExtDatabaseSession();
    TZvShellExtDatabaseSession(const TZvShellExtDatabaseSession &) = delete;
    TZvShellExtDatabaseSession &operator=(const TZvShellExtDatabaseSession &) = delete;

    TZvShellExtDataModule &Data() const { return *m_data; }
    TManagementDataModule &Management() const { return *m_management; }
    TAlbumViewDataModule &AlbumView() const { return *m_albumView; }

private:
    class TManagementSettings;

    // First made, last gone: the modules' statements wait in it.
    std::unique_ptr<TShellLibraryWait> m_wait;
    std::unique_ptr<TZvShellExtDataModule> m_data;
    std::unique_ptr<TManagementSettings> m_managementSettings;
    std::unique_ptr<TThumbnailCodec> m_codec;
    std::unique_ptr<TManagementDataModule> m_management;
    std::unique_ptr<TAlbumViewDataModule> m_albumView;
};
