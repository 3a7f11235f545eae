#pragma once

class TCustomViewCommandsGui;
class TDBENewCustomViewFrame;

// Puts the custom view's commands on the frame: its actions and menus run them,
// Delete and F2 on the tree reach them, and rows of the database list dropped on a
// node give their files the node's value. The commands belong to the frame.
TCustomViewCommandsGui *AttachCustomViewCommands(TDBENewCustomViewFrame *frame);
