#pragma once

#include <QString>

class QWidget;
class TCLVContainer;

// Writes the selected rows of the list as a playlist file. The export dialog (the
// tool factory's PlaylistExport) asks for folder, name and type, preset from the
// settings under "Tools\Playlist Export" and the given file name, and offering the
// first selected file as the name; after OK the choices are stored back, and the
// dialog's writer gets the rows (TCLVContainer::WritePlaylist with the setting
// "Info Format") and saves them as folder/name.type ("m3u", "pls" or "bpl").
// Cancel writes nothing; an error of the writer is thrown to the caller.
void ExportPlaylist(QWidget *owner, TCLVContainer &list, const QString &fileName);

// "m3u", "pls" or "bpl" for the type index 0, 1, 2; "m3u" for any other.
QString PlaylistTypeExtension(int typeIndex);
