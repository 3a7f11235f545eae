#pragma once

#include <QString>
#include <QStringList>

// Finds the CD drive holding a disc and reads its tracks. Devices take the place
// of drive letters; a track of the disc stands where a ".cda" file would.
class TGetCDDriveLetter {
public:
    // The only drive; of several, the first whose disc has exactly that many audio
    // tracks; otherwise (and without drives) "".
    static QString GetAudioCDDrive(int numberOfTracks);
    // "Track01.cda", "Track02.cda", ... one per audio track of the device's disc,
    // in track order; empty when the device cannot be read.
    static QStringList GetCDAFiles(const QString &device);
    // Whole seconds of the track on that device's disc. A device that cannot be
    // read shows "Unable to open MCI" and gives -1; so does a track it lacks, silently.
    static int GetTrackLength(const QString &device, int trackNumber);
};
