#pragma once

#include "database/gui/AlbumHandlingDialogs.h"
#include "database/gui/ThumbnailCodec.h"

#include <functional>
#include <memory>

class QWidget;
class TAlbumDetailUpdateDataModule;
class TAlbumViewDataModule;
class TGeneralDataModule;
class TManagementDataModule;
class TRegZelvarDatabaseSettings;
class TStandardDatabaseDataModule;
class TZelvarDataModule;

// The program-wide data modules, made by the main window while it is built and
// freed with it: the library module, the album-view module, the three shared
// modules the global object hands out (standard, management, album details) and
// the general module with the progress window. Making them also fills the
// database dialogs' context and the global object's main-window services;
// freeing them empties both again, dependents first.
class TMainFormDataModules {
public:
    // What the window adds: the database view's refresh and the tool forms' cancel.
    struct TWindowHooks {
        std::function<void()> RefreshDatabaseView;
        std::function<void()> CancelToolForms;
    };

    // In this order, each step journalled: the library module, the album-view
    // module, the global object's three, the general module (owner: the window).
    // Throws EStartAborted when the library or the standard database cannot be used
    // (the reason shown already); nothing made is left behind then.
    TMainFormDataModules(QWidget *window, TWindowHooks hooks);
    ~TMainFormDataModules();
    TMainFormDataModules(const TMainFormDataModules &) = delete;
    TMainFormDataModules &operator=(const TMainFormDataModules &) = delete;

    TZelvarDataModule *Main() const { return m_main.get(); }
    TAlbumViewDataModule *AlbumView() const { return m_albumView.get(); }
    TStandardDatabaseDataModule *Standard() const { return m_standard.get(); }
    TManagementDataModule *Management() const { return m_management.get(); }
    TAlbumDetailUpdateDataModule *AlbumDetail() const { return m_albumDetail.get(); }
    TGeneralDataModule *General() const { return m_general.get(); }

    // The standard database could not be opened: the program cannot work.
    bool IsStandardConnected() const;

private:
    class TManagementSettings;
    struct TShared;

    void createModules(QWidget *window, const TWindowHooks &hooks);
    void createShared();
    // Empties what the global object and the dialogs hold of us, then frees the
    // modules, dependents first.
    void release();

    std::unique_ptr<TRegZelvarDatabaseSettings> m_databaseSettings;
    std::unique_ptr<TManagementSettings> m_managementSettings;
    TThumbnailCodec m_codec;
    TAlbumHandlingDialogs m_albumDialogs;
    std::unique_ptr<TZelvarDataModule> m_main;
    std::unique_ptr<TAlbumViewDataModule> m_albumView;
    std::unique_ptr<TStandardDatabaseDataModule> m_standard;
    std::unique_ptr<TManagementDataModule> m_management;
    std::unique_ptr<TAlbumDetailUpdateDataModule> m_albumDetail;
    std::unique_ptr<TGeneralDataModule> m_general;
    // What the global object's module set points at; emptied before the modules go.
    std::shared_ptr<TShared> m_shared;
};
