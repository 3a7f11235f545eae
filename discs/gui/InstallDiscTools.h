#pragma once

// Puts the audio-CD tools in place of the stand-ins the main program starts with:
// the CDDB client's dialogs and the CD-writing wizard. Called once by the program's main(), before any window.
void InstallDiscTools();
