#pragma once

// The extension's fixed English texts (it reads no language file), by the
// numbers of the main program's text categories.

#include <QString>

void ShellAddToDBString(int id, QString &text);
void ShellAlbumViewString(int id, QString &text);
void ShellMiscString(int id, QString &text);

// The text as a value.
inline QString ShellText(void (*getter)(int, QString &), int id)
{
    QString text;
    getter(id, text);
    return text;
}
