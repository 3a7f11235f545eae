#pragma once

class QWidget;

// Shift+F10 asks for the context menu of the control with the keyboard focus, as
// the Menu key does: a list or tree shows its menu for its current row, at that
// row; any other control at its text cursor or its middle.
namespace ContextMenuKey {

// From now on in every window of the application (call once the application exists).
void Install();

// Sends the control the context-menu request of the keyboard. False for a
// control that is disabled.
bool RequestContextMenu(QWidget *control);

} // namespace ContextMenuKey
