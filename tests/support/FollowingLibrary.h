#pragma once

// For its life the library's rows follow what the file operations do, as they follow it in
// the program: the program's follower (LibraryFollowsFiles) over the test's library, through
// the GUI context the program sets up, told by the global object or, where a test has none,
// by the file operations' hook directly. For fixtures that build a window's parts without
// the main window.

#include "database/core/DataModuleZelvar.h"
#include "database/gui/DatabaseGuiContext.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/LibraryFollowsFiles.h"

namespace zvtest {

class FollowingLibrary {
public:
    explicit FollowingLibrary(TZelvarDataModule &library)
    {
        TMainWindowServices services;
        services.FollowFileChange = &LibraryFollowsFiles::Follow;
        if (ZvGlobal())
            ZvGlobal()->SetMainWindowServices(services);
        else
            FileOps::SetChangeHook(&LibraryFollowsFiles::Follow);
        DatabaseGuiContext().Main = &library;
    }
    ~FollowingLibrary()
    {
        DatabaseGuiContext().Main = nullptr;
        if (ZvGlobal())
            ZvGlobal()->SetMainWindowServices({});
        else
            FileOps::SetChangeHook({});
    }
    FollowingLibrary(const FollowingLibrary &) = delete;
    FollowingLibrary &operator=(const FollowingLibrary &) = delete;
};

} // namespace zvtest
