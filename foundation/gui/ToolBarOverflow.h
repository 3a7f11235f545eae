#pragma once

class QToolBar;

// A tool bar outside a main window shows a "»" button when its buttons do not fit,
// whose menu leaves out (and which is switched off for) buttons made by the
// program rather than by the bar. This makes that button drop down a menu of every
// command that did not fit, with a button's own drop-down menu as a submenu, so
// each stays in reach however narrow the bar is.
void ShowToolBarOverflowAsMenu(QToolBar *bar);
