#pragma once

// Qt gives each X11 window a colormap of its own, also where the window uses the screen's own
// visual. Tools that read the screen whole (root screenshots, screen readers and recorders built
// on xwd's way of reading it) then show a window lying wholly over another one, a dialog over its
// main window, as solid black. Windows on the screen's visual take its default colormap instead,
// which every other client sees alike. Nothing happens on other platforms.
namespace DesktopColormap {
// From now on, for every window the application makes (call once the application exists).
void Install();
} // namespace DesktopColormap
