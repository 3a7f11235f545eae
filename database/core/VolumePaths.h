#pragma once

#include <QString>
#include <QStringList>

class TSqlConnection;

// The folders stored for a volume (tblVolumePaths): the one implementation behind
// the library data module and the management module. Folders are stored without
// a trailing "/" and compare exactly ("/music/Rock" and "/music/rock" are two
// folders). Failures throw EDatabaseError.
namespace VolumePaths {

// Appends each stored folder of the volume that the list does not hold yet.
void Read(TSqlConnection &db, int volumeId, QStringList &list);
// Stores each folder the volume does not have yet.
void Add(TSqlConnection &db, int volumeId, const QStringList &folders);
// The list becomes the volume's set of folders, all or nothing.
void Replace(TSqlConnection &db, int volumeId, const QStringList &folders);

} // namespace VolumePaths
