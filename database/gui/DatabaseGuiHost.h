#pragma once

#include "database/core/DatabaseHost.h"
#include "database/core/ManagementDataModule.h"

// The main program's host for the database modules: message boxes through the
// message service and the hourglass; texts, splash status, the exit and the answer to
// a library problem (LibraryProblemDialog::Ask) are filled in by the caller.
TDatabaseHost MakeGuiDatabaseHost();

// The error-log dialog in its information mode, modal over the active window:
// how the program shows the pages of long jobs ("~adderror.html", "~syncmry.html").
void ShowErrorLogDialog(const QString &file, const QString &caption, const QString &subtitle);

// The management module's host of the main program: the boxes and cursor above
// and ShowErrorLogDialog; texts, file-name parser and event pump are the caller's.
TManagementHost MakeGuiManagementHost();
