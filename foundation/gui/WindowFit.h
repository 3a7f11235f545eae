#pragma once

// Every window of both programs opens within the available area of the screen it opens on: a
// place or size restored from the settings (perhaps from a larger screen), designed for a larger
// screen, or computed beside another window is raised to the window's minimum size (below which
// its controls would overlap: the minimum its program gives it, else its layout's minimum), moved
// into that area, then shrunk to fit it, never below that minimum. A window whose minimum is
// larger than the area keeps its top left corner in it. A window the program makes larger while
// it is shown is fitted so again, on the screen it stood on.
//
// What is fitted is the framed window: its title bar and borders count. A window manager frames
// a window only after it was shown, so until then the frame it gives the program's other windows
// stands in for it. While a window is being placed (framed, and moved by the window manager, a
// slow one perhaps late) it is placed again by the same rule at each move the window manager
// makes of it or of the window it was placed beside, and once more when both stand still, as
// the X server has them. A user who takes hold of the window meanwhile ends the placing: it stays
// where the user lets go of it, fitted back inside the screen where that left part of it off.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace WindowFit {

// The frame (outer rectangle) fitted into area: its size raised to minimum and bounded by the
// area's, not below minimum; then moved so it lies inside, or, when still larger, to the area's
// top left.
QRect FittedFrame(const QRect &frame, const QSize &minimum, const QRect &area);

// The available area (without panels and docks) of the screen the window opens on: the one
// holding the centre of its frame, else its owner's, else the primary screen.
QRect AvailableArea(const QWidget *window);

// The window manager's frame around the window: its own once the window stands framed, until
// then the one it gave the window's owner, or another shown window of the program (none for a
// window it leaves bare).
QMargins FrameMargins(const QWidget *window);

// The window's outer rectangle: its frame position and its size with that frame.
QRect FrameRect(const QWidget *window);

// Fits a top-level window into the available area of its screen. Windows maximised, minimised
// or full screen, popups and tool tips are left as they are. withPlace false keeps the position
// (for a dialog that the toolkit centres on its owner next, and keeps on the screen); once the
// window manager framed the window it is moved too, where its frame reaches past the area.
void FitToScreen(QWidget *window, bool withPlace = true);

// Fits a shown window that grew on the screen that holds stood (the centre of its frame before
// it grew), as FitToScreen does: moved, and shrunk where it is larger, into that screen.
void FitGrown(QWidget *window, const QPoint &stood);

// Places the window's frame at corner with its inside at size (a place the program stored: the
// frame's corner, the inside's size), fitted to the screen as FitToScreen does.
void PlaceAt(QWidget *window, const QPoint &corner, const QSize &size);

// Places window beside owner, on the first side where the room fits the window's minimum:
// right, below, left, above; then fits it to the screen as FitToScreen does.
void PlaceBeside(QWidget *window, QWidget *owner);

// Places window's frame centred on owner's, then fits it to the screen as FitToScreen does: a
// window the program opens for another (a wait, a progress window) that the toolkit does not
// centre by itself. Without an owner shown, the window is fitted where it stands.
void CentreOn(QWidget *window, QWidget *owner);

// Fits window to the screen, and where it then covers owner, places it beside owner as
// PlaceBeside does. When no side of owner has room for it but the area would beside owner at
// one of its edges, owner moves to the nearest such edge first.
void KeepApart(QWidget *window, QWidget *owner);

// From now on every top-level window the application shows is fitted as it opens, and again
// whenever the program makes it larger while it is shown (FitGrown; call once the application
// exists). A window that places itself while showing or later calls FitToScreen, PlaceAt,
// PlaceBeside or KeepApart itself.
void Install();

} // namespace WindowFit
