#pragma once

#include <QList>
#include <QString>

class TSqlConnection;

struct TLibraryEntry {
    int Id = -1;
    QString Name;
};

struct TVolumeEntry {
    int Id = -1;
    QString Name;
    int IconIndex = 0;
};

// What the volume properties show. Dates are YYYYMMDD, the time HHMMSS, 0 for none.
struct TVolumeStatistics {
    int Items = 0;
    int CreateDate = 0;
    int CreateTime = 0;
    int SyncTimestamp = 0;
};

// The reads and writes of the library and volume dialogs and of the library/volume
// page. Names compare as the table's columns do (without regard to case). Every
// operation throws EDatabaseError when its statement fails.
namespace LibraryDialogQueries {

// In the order they were created.
QList<TLibraryEntry> Libraries(TSqlConnection &db);
QList<TVolumeEntry> Volumes(TSqlConnection &db, int libraryId);

bool LibraryExists(TSqlConnection &db, const QString &name, int libraryType);
// The new library's id.
int InsertLibrary(TSqlConnection &db, const QString &name, int libraryType);
void RenameLibrary(TSqlConnection &db, int libraryId, const QString &name);
int CountVolumes(TSqlConnection &db, int libraryId);
int CountRecords(TSqlConnection &db, int libraryId);

// A volume without files counts 0 items; one that does not exist gives all zeros.
TVolumeStatistics VolumeStatistics(TSqlConnection &db, int volumeId);
void UpdateVolume(TSqlConnection &db, int volumeId, const QString &name, int iconIndex);
// The most recently created volume of that name in the library; 0 when none.
int NewestVolumeId(TSqlConnection &db, int libraryId, const QString &name);

} // namespace LibraryDialogQueries
