#pragma once

// Every window of both programs opens within the available area of the screen it opens on: a
// place or size restored from the settings (perhaps from a larger screen), designed for a larger
// screen, or computed beside another window is moved into that area, then shrunk to fit it,
// never below the window's minimum size (its layout's minimum), below which its controls would
// overlap (the minimum its program gives it, else its layout's minimum). A window whose minimum
// is larger than the area keeps its top left corner in it.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace WindowFit {

// The frame (outer rectangle) fitted into area: its size bounded by the area's, not below
// minimum; then moved so it lies inside, or, when still larger, to the area's top left.
QRect FittedFrame(const QRect &frame, const QSize &minimum, const QRect &area);

// The available area (without panels and docks) of the screen the window opens on: the one
// holding the centre of its frame, else its owner's, else the primary screen.
QRect AvailableArea(const QWidget *window);

// The window's outer rectangle: its frame position and its size with the window manager's frame
// (when known).
QRect FrameRect(const QWidget *window);

// Fits a top-level window into the available area of its screen. Windows maximised, minimised
// or full screen, popups and tool tips are left as they are. withPlace false keeps the position
// (for a dialog that the toolkit centres on its owner next, and keeps on the screen).
void FitToScreen(QWidget *window, bool withPlace = true);

// Places window beside owner, on the first side where the room fits the window's minimum:
// right, below, left, above; then fits it to the screen as FitToScreen does.
void PlaceBeside(QWidget *window, const QWidget *owner);

// From now on every top-level window the application shows is fitted as it opens (call once the
// application exists). A window that places itself while showing or later calls FitToScreen or
// PlaceBeside itself.
void Install();

} // namespace WindowFit
