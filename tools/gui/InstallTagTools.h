#pragma once

// Puts the tag and file-name tools in place of the stand-ins the main program
// starts with: the engines behind the interfaces of the library, the tag editor
// and the tool factory. Called once by the program's main(), before any window.
void InstallTagTools();
