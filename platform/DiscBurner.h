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

struct TWriteSettings {
    int SpeedKBs = 0; // 0: the drive's fastest
    bool CloseDisc = true;
    bool TestWrite = false; // the drive simulates; no data reaches the disc
    bool Eject = false;     // after a write that succeeded
};

class IDiscWriter {
public:
    virtual ~IDiscWriter() = default;

    // Every drive found, writers or not.
    virtual QList<TDrive> ScanDrives() = 0;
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

    // Whether a writable disc is in the selected drive, waiting up to waitMs.
    virtual bool UnitReady(int waitMs) = 0;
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

// kB/s as a multiple of the CD speed: "24x".
QString SpeedLabel(int kilobytesPerSecond);
// "Nx" back to kB/s; 0 for "Max" or anything else that is no speed.
int SpeedFromLabel(const QString &label);

} // namespace DiscBurner
