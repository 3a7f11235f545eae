#pragma once

// Puts the audio-CD tools in place of the stand-ins the main program starts with:
// the CDDB client's dialogs, the CDDB handler's prompts and the tool factory's
// CDDB handler, CDDB wizard, add-audio-CD wizard and CD-writing wizard. Called once by the program's main(),
// before any window.
void InstallDiscTools();
