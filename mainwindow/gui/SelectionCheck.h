#pragma once

class TCLVContainer;

// Makes sure a command has files to work on. An empty list says so ("Misc
// Strings" 63) when showMessage is set and gives false. A selection gives true.
// Without one, the files of the allowed types are selected, at once when the
// setting "Auto Select Items" is on, else when the user answers Yes ("Misc
// Strings" 64); the result is whether anything is selected then. The view hears
// of none of these selection changes.
bool EnsureSelection(TCLVContainer &list, bool showMessage, bool allowOgg, bool allowMusepack, bool allowWMA);
