#pragma once

#include <QString>
#include <QtGlobal>

// The main window's place as the setting "Window Options" keeps it: window state
// (0 normal, 1 minimized, 2 maximized), left, top, width and height, as
// "state|left|top|width|height".
struct TWindowPlacement {
    quint8 State = 0;
    quint16 Left = 0;
    quint16 Top = 0;
    quint16 Width = 790;
    quint16 Height = 590;
};

// The first four fields are read one by one, each up to the next "|" (none when
// there is no "|"), and that field and one more character are taken off; the
// rest is the height. A field that is not a number gives its default. The values
// are kept in 16 bits (the state in 8); a bound above 2048 (a negative one among
// them) becomes its default.
TWindowPlacement ParseWindowOptions(const QString &text);
QString FormatWindowOptions(int state, int left, int top, int width, int height);
