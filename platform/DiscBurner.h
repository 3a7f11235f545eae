#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Writing a data disc (ISO 9660 with Joliet and Rock Ridge) to an optical drive
// through libburn and libisofs. The writer works in threads of its own; callers
// poll its progress (BytesWritten, BufferFillPercent, CurrentFile, IsDone) from
// their own thread.
namespace DiscBurner {

struct TDrive {
    QString Address; // libburn's address ("/dev/sr0", "stdio:/tmp/disc.iso")
    QString Name;    // vendor and product, or the address for a pseudo-drive
    bool WritesCDR = false;
    bool WritesCDRW = false;
    bool WritesDVD = false;

    bool CanWrite() const { return WritesCDR || WritesCDRW || WritesDVD; }
};

// What libburn says of the disc in a drive.
enum class TDiscState {
    Unknown,    // not yet known (the drive is still reading it)
    Blank,      // ready to be written from its start; also every overwritable disc
    Empty,      // no disc in the drive
    Appendable, // holds sessions and is open for another
    Full,       // closed, or read-only
    Unsuitable, // a disc the drive cannot write
};

// Why a disc in this state cannot take the compilation; empty for a blank disc.
// erasable: the disc is rewritable and could be erased.
QString NotWritableReason(TDiscState state, bool erasable);

struct TWriteSettings {
    int SpeedKBs = 0; // 0: the drive's fastest
    bool CloseDisc = true;
    bool TestWrite = false; // the drive simulates; no data reaches the disc
    bool Eject = false;     // after a write that succeeded
};

class IDiscWriter {
public:
    virtual ~IDiscWriter() = default;

    // Every drive found, writers or not. libburn searches in a thread of its own;
    // waiting (may be empty) runs between its polls. error is set when the search
    // failed or did not finish in time.
    virtual QList<TDrive> ScanDrives(const std::function<void()> &waiting, QString &error) = 0;
    // Takes the drive for the following calls (releasing one taken before).
    virtual bool SelectDrive(const QString &address, QString &error) = 0;
    // The selected drive's current write speed in kB/s; 0 when unknown.
    virtual int WriteSpeedKBs() = 0;

    // The compilation: a folder of the disc (a bare name, created under the root)
    // holding everything below sourceFolder; or a file put into the root.
    virtual void ClearCompilation() = 0;
    virtual void AddFolder(const QString &discName, const QString &sourceFolder) = 0;
    virtual void AddFile(const QString &sourceFile) = 0;

    // Builds the image of the compilation; volumeId is the disc's label.
    virtual bool PrepareImage(const QString &volumeId, QString &error) = 0;
    virtual qint64 ImageBlocks() const = 0; // 2048-byte blocks

    // Whether a disc the compilation can be written to is in the selected drive,
    // waiting up to waitMs for the drive to know. When not, reason says why, or is
    // empty when there is no disc (or none the drive could read in time).
    virtual bool UnitReady(int waitMs, QString &reason) = 0;
    virtual qint64 FreeBlocks() = 0;

    // Starts writing the prepared image; false (with error) when it cannot start.
    virtual bool StartWrite(const TWriteSettings &settings, QString &error) = 0;
    virtual void Abort() = 0;
    virtual qint64 BytesWritten() = 0;
    virtual int BufferFillPercent() = 0;
    virtual QString CurrentFile() = 0; // the source path being written, empty when none
    virtual bool Finalizing() = 0;     // closing the track or the session
    // True once the write has ended; error is then empty exactly when it succeeded.
    virtual bool IsDone(QString &error) = 0;

    // Lets the drive go; ejects the disc when asked.
    virtual void ReleaseDisc(bool eject) = 0;
};

// The writer over libburn and libisofs, or the one tests installed.
std::unique_ptr<IDiscWriter> CreateWriter();

// Tests: a writer of their own (empty restores the real one).
void SetWriterFactoryForTests(std::function<std::unique_ptr<IDiscWriter>()> factory);
// Tests: the real writer lists exactly these file-backed pseudo-drives ("stdio:/path")
// and never scans the system's drives; nullopt restores the scan.
void SetPseudoDrivesForTests(std::optional<QStringList> addresses);

// One poll of a drive search: 0 while it still searches; above 0 once it finished,
// with drives filled; below 0 when it failed.
using TScanPoll = std::function<int(QList<TDrive> &drives)>;
// How long the real writer waits for libburn's search.
constexpr int kScanLimitMs = 30000;
// Polls until the search finishes, every 100 ms, running waiting in between; after
// limitMs, or when the search fails, error says so and the list is empty.
QList<TDrive> ScanUntilDone(const TScanPoll &poll, int limitMs, const std::function<void()> &waiting,
                            QString &error);
// Tests: the real writer's search polls this instead of libburn (empty restores libburn).
void SetScanPollForTests(TScanPoll poll);

// kB/s as a multiple of the CD speed: "24x".
QString SpeedLabel(int kilobytesPerSecond);
// "Nx" back to kB/s; 0 for "Max" or anything else that is no speed.
int SpeedFromLabel(const QString &label);

} // namespace DiscBurner
