#pragma once

#include "database/core/DatabaseHost.h"

// The main program's host for the database modules: real message boxes and the
// hourglass; texts, splash status and the exit are filled in by the caller.
TDatabaseHost MakeGuiDatabaseHost();
