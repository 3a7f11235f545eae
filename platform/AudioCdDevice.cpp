/*
 * Lists CD drives and reads a disc's table of contents through libcdio, with positions in frames
 * of 1/75 second. A mutex-guarded list can replace the drives by cue files: Devices then returns
 * that list, and ReadToc opens its argument as a cue sheet. Both functions install the log handler
 * before they call libcdio.
 */
#include "AudioCdDevice.h"

#include "LoggerUnit.h"

#include <QFile>
#include <QMutex>

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <memory>

namespace {

struct TCueSeam {
    QMutex Lock;
    // Unset means the real drives are used. An empty list is still a replacement and makes Devices
    // report none.
    std::optional<QStringList> Devices;
};

TCueSeam &cueSeam()
{
    static TCueSeam seam;
    return seam;
}

bool usingCueDevices()
{
    TCueSeam &seam = cueSeam();
    QMutexLocker locker(&seam.Lock);
    return seam.Devices.has_value();
}

struct TCdioCloser {
    void operator()(CdIo_t *cdio) const { cdio_destroy(cdio); }
};

// libcdio's own log handler ends the process on an error message (a missing or
// unreadable image is one); ours only keeps the text for the journal, and the
// caller reports the failure to the user.
void cdioLogHandler(cdio_log_level_t level, const char *message)
{
    if (level >= CDIO_LOG_WARN)
        Log(QStringLiteral("libcdio: %1").arg(QString::fromLocal8Bit(message)), LogLevel::Info);
}

void quietCdio()
{
    // The initialiser of a local static runs once even when threads arrive together, so the
    // handler is set a single time.
    static const bool done = [] {
        cdio_log_set_handler(cdioLogHandler);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

int TCdToc::AudioTrackCount() const
{
    int count = 0;
    for (const TCdTrack &track : Tracks)
        count += track.Audio ? 1 : 0;
    return count;
}

int TCdToc::TrackLengthSeconds(int trackNumber) const
{
    for (qsizetype i = 0; i < Tracks.size(); ++i) {
        if (Tracks[i].Number != trackNumber)
            continue;
        // A track ends where the next one starts, or at the lead-out for the last. Starts of 150
        // and 15150 give 15000 / 75 = 200 seconds; part seconds are dropped, and an end not after
        // the start gives 0. An unknown track number gives -1.
        const int end = i + 1 < Tracks.size() ? Tracks[i + 1].StartFrame : LeadOutFrame;
        return end > Tracks[i].StartFrame ? (end - Tracks[i].StartFrame) / 75 : 0;
    }
    return -1;
}

namespace AudioCdDevice {

QStringList Devices()
{
    {
        TCueSeam &seam = cueSeam();
        QMutexLocker locker(&seam.Lock);
        if (seam.Devices)
            return *seam.Devices;
    }
    quietCdio();
    QStringList devices;
    char **list = cdio_get_devices(DRIVER_DEVICE);
    if (!list)
        return devices;
    // The array ends with a null pointer. The names are copied before libcdio frees it.
    for (char **entry = list; *entry; ++entry)
        devices.append(QFile::decodeName(*entry));
    cdio_free_device_list(list);
    return devices;
}

std::optional<TCdToc> ReadToc(const QString &device, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<TCdToc> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (device.isEmpty())
        return fail(QStringLiteral("No CD device"));
    quietCdio();
    if (usingCueDevices() && !QFile::exists(device))
        return fail(QStringLiteral("No image %1").arg(device));
    const QByteArray path = QFile::encodeName(device);
    // The unique_ptr closes the handle on each return below, failures included.
    std::unique_ptr<CdIo_t, TCdioCloser> cdio(usingCueDevices() ? cdio_open_cue(path.constData())
                                                                : cdio_open(path.constData(), DRIVER_DEVICE));
    if (!cdio)
        return fail(QStringLiteral("Cannot open the CD device %1").arg(device));
    const track_t first = cdio_get_first_track_num(cdio.get());
    const track_t count = cdio_get_num_tracks(cdio.get());
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
        return fail(QStringLiteral("No disc in %1").arg(device));
    TCdToc toc;
    toc.FirstTrack = first;
    // Numbering starts at the disc's first track, which need not be 1: first 3 and count 2 read
    // tracks 3 and 4.
    for (int n = first; n < first + count; ++n) {
        // An LBA in libcdio includes the 150 frames of lead-in offset, so a first track at the
        // start of the disc has 150, not 0.
        const lba_t start = cdio_get_track_lba(cdio.get(), track_t(n));
        if (start == CDIO_INVALID_LBA)
            return fail(QStringLiteral("Unreadable table of contents in %1").arg(device));
        toc.Tracks.append(
            {n, int(start), cdio_get_track_format(cdio.get(), track_t(n)) == TRACK_FORMAT_AUDIO});
    }
    // TrackLengthSeconds needs the lead-out as the last track's end, so a table without it is
    // refused.
    const lba_t leadOut = cdio_get_track_lba(cdio.get(), CDIO_CDROM_LEADOUT_TRACK);
    if (leadOut == CDIO_INVALID_LBA)
        return fail(QStringLiteral("Unreadable table of contents in %1").arg(device));
    toc.LeadOutFrame = int(leadOut);
    return toc;
}

void SetCueDevicesForTests(std::optional<QStringList> cueFiles)
{
    TCueSeam &seam = cueSeam();
    QMutexLocker locker(&seam.Lock);
    // Passing nullopt switches back to the real drives.
    seam.Devices = std::move(cueFiles);
}

} // namespace AudioCdDevice
