#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What stands in for the CD audio devices: the optical drives found through libcdio
// and the table of contents of the disc in each. Frames are 1/75 s and count from
// the start of the disc's lead-in, so the first track of a pressed CD starts at 150.
struct TCdTrack {
    int Number = 0;
    int StartFrame = 0;
    bool Audio = true;
};

struct TCdToc {
    int FirstTrack = 0;
    QList<TCdTrack> Tracks; // in track order
    int LeadOutFrame = 0;

    int AudioTrackCount() const;
    // Whole seconds from the track's start to the next track's (or the lead-out);
    // -1 for a number the disc does not have.
    int TrackLengthSeconds(int trackNumber) const;
};

namespace AudioCdDevice {

// The optical drives of the system (device paths), or the devices a test installed.
QStringList Devices();

// The disc's table of contents; none when the device cannot be opened or holds no
// disc. error (optional) receives libcdio's complaint.
std::optional<TCdToc> ReadToc(const QString &device, QString *error = nullptr);

// Tests install their devices: CUE sheets, opened by libcdio's BIN/CUE driver
// instead of a drive (an empty list: no drive at all). None puts the system's
// drives back.
void SetCueDevicesForTests(std::optional<QStringList> cueFiles);

} // namespace AudioCdDevice
