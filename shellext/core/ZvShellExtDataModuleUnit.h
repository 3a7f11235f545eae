#pragma once

// The extension's access to the main program's two databases: the standard
// database (the picture exclude list) and the library database it used last
// (libraries, volumes, files). Both are opened, made from their templates when
// missing and upgraded with the main program's own steps; every value travels as a
// bound parameter through the library modules.

#include "database/core/DatabaseHost.h"

#include <QStringList>

#include <memory>

class TRegZelvar;
class TRegZelvarDatabaseSettings;
class TStandardDatabaseDataModule;
class TZelvarDataModule;

class TZvShellExtDataModule {
public:
    // Library rows made here have this type.
    static constexpr int LibraryType = 0;

    explicit TZvShellExtDataModule(TRegZelvar &store, TDatabaseHost host = TDatabaseHost::Default());
    ~TZvShellExtDataModule();
    TZvShellExtDataModule(const TZvShellExtDataModule &) = delete;
    TZvShellExtDataModule &operator=(const TZvShellExtDataModule &) = delete;

    // Opens and upgrades both databases and loads the exclude list. Throws
    // EDatabaseError naming what failed (EDatabaseReported when the user was told
    // already); nothing is left half open then.
    void Connect();
    bool IsConnected() const { return m_main != nullptr; }

    // Throw EDatabaseError before Connect.
    TStandardDatabaseDataModule &Standard() const;
    TZelvarDataModule &Main() const;

    // One expression per entry, as SaveExcludeList stored them.
    QStringList ExcludeList;
    // The list becomes the stored expressions; throws when they cannot be read.
    void LoadExcludeList(QStringList &strings);
    // Stores the list (one row "a;b;") and keeps it as ExcludeList; throws when
    // it cannot be stored, and the old list stays then.
    void SaveExcludeList(const QStringList &strings);
    // A picture whose full name holds one of the expressions (exactly, case and all).
    bool IsExcludedPicture(const QString &fileName) const;

    // 0 when there is none. By name: libraries of LibraryType only.
    int GetLibraryIdByName(const QString &name);
    int GetVolumeIdByName(int libraryId, const QString &name);
    // Any type of library.
    int GetLibraryIdByAnyName(const QString &name);
    // Empty when there is none.
    QString GetLibraryName(int libraryId);
    QString GetVolumeName(int libraryId, int volumeId);
    void ListLibraryNames(QStringList &names);
    void ListVolumeNames(QStringList &names, int libraryId);

    void AddLibrary(const QString &name);
    // Stamped with the local date (YYYYMMDD) and time (HMMSS) of now.
    void AddVolume(int libraryId, const QString &name, int iconIndex);
    // Remove the library with its volumes, their folders and their file rows, or
    // the volume with its folders and file rows.
    bool DeleteLibrary(int libraryId);
    bool DeleteVolume(int volumeId);
    // The dialogs of the library services; the new id, or -1 after Cancel.
    int AddLibraryInteractive();
    int AddVolumeInteractive(int libraryId);

    // Whether a library or volume was added or removed since the last call.
    bool TakeLibraryChangedFlag();

private:
    void openStandard();
    void openLibrary();

    TRegZelvar &m_store;
    TDatabaseHost m_host;
    std::unique_ptr<TRegZelvarDatabaseSettings> m_settings;
    std::unique_ptr<TStandardDatabaseDataModule> m_standard;
    std::unique_ptr<TZelvarDataModule> m_main;
    bool m_changed = false;
};
