/*
 * Picks a drive by its audio track count and derives track names and lengths from the disc's table
 * of contents, which is read anew whenever it is needed.
 */
#include "GetCDDriveLetter.h"

#include "foundation/core/MessageService.h"
#include "platform/AudioCdDevice.h"

QString TGetCDDriveLetter::GetAudioCDDrive(int numberOfTracks)
{
    const QStringList devices = AudioCdDevice::Devices();
    // A sole drive is returned without reading its disc, so numberOfTracks plays no part here.
    if (devices.size() == 1)
        return devices.first();
    for (const QString &device : devices) {
        const std::optional<TCdToc> toc = AudioCdDevice::ReadToc(device);
        if (toc && toc->AudioTrackCount() == numberOfTracks)
            return device;
    }
    return QString();
}

QStringList TGetCDDriveLetter::GetCDAFiles(const QString &device)
{
    QStringList names;
    const std::optional<TCdToc> toc = AudioCdDevice::ReadToc(device);
    if (!toc)
        return names;
    for (const TCdTrack &track : toc->Tracks) {
        // Names keep the disc's own track number: with track 1 as data and track 2 as audio, the
        // list starts at Track02.cda.
        if (track.Audio)
            names.append(QStringLiteral("Track%1.cda").arg(track.Number, 2, 10, QLatin1Char('0')));
    }
    return names;
}

int TGetCDDriveLetter::GetTrackLength(const QString &device, int trackNumber)
{
    const std::optional<TCdToc> toc = AudioCdDevice::ReadToc(device);
    if (!toc) {
        MessageService::ShowError(QStringLiteral("Unable to open MCI"));
        return -1;
    }
    return toc->TrackLengthSeconds(trackNumber);
}
