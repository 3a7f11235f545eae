#pragma once

#include <QString>

// Before the extension opens the library (opening it brings it up to date, which
// writes): while another program writes to the file, waits until it has finished, in
// a small window that says so after a moment and offers Cancel. False when the user
// cancelled. A file that is missing, that may not be written or that is no database
// is left to the opening, which says what is wrong with it.
bool WaitUntilLibraryIsFree(const QString &file);
