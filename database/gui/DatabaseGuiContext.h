#pragma once

#include <functional>

class TAlbumViewDataModule;
class TGeneralDataModule;
class TManagementDataModule;
class TStandardDatabaseDataModule;
class TZelvarDataModule;

// What the database dialogs, wizards and the progress window reach of the program
// around them. The main window fills it once its modules exist and empties it
// before they go; tests fill what they need. Until then every member is empty:
// callers check a module before use, and the call helpers below do nothing.
struct TDatabaseGuiContext {
    // ---- the data modules (not owned)
    TZelvarDataModule *Main = nullptr;
    TManagementDataModule *Management = nullptr;
    TStandardDatabaseDataModule *Standard = nullptr;
    TAlbumViewDataModule *AlbumView = nullptr;
    TGeneralDataModule *General = nullptr;

    // ---- functions of the main program
    // The settings dialog opened at a page; returns its modal result (1 for OK).
    std::function<int(int page)> ExecuteSettingsAtPage;
    // Asks every open tool form to stop; the progress window's Cancel calls it.
    std::function<void()> CancelToolForms;

    // 2 (Cancel) while no settings dialog is connected.
    int SettingsAtPage(int page) const { return ExecuteSettingsAtPage ? ExecuteSettingsAtPage(page) : 2; }
    void CancelTools() const
    {
        if (CancelToolForms)
            CancelToolForms();
    }
};

// The program's one context.
TDatabaseGuiContext &DatabaseGuiContext();
