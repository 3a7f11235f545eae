#pragma once

#include "controls/SelectColumnsDialogBaseForm.h"

// The player's "Select columns" on its column file: the columns by number, titled
// by the language ("Columns", number + 1), written with width, id and visible only;
// "OK" only while a column is checked.
TSelectColumnsSetup OrsenColumnsSetup();
