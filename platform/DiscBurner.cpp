/*
 * Finds CD/DVD drives, builds an ISO image from a list of folders and files, and burns it through
 * libburn while the caller polls for progress. A compilation is gathered first, PrepareImage turns
 * it into a readable source, and StartWrite needs both that source and a selected drive. Writing
 * goes on in libburn's own thread, so the caller asks IsDone until it answers true; that call also
 * frees the image. Replaceable hooks for the writer, the drive list and the scan step sit behind
 * one mutex. Speeds are converted between kB/s and labels such as 8x.
 */
#include "DiscBurner.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <libburn/libburn.h>
// libburn declares its image source (in its namespace under C++); libisofs only names it.
#define LIBISOFS_WITHOUT_LIBBURN
#include <libisofs/libisofs.h>

using namespace burn;

#include <cmath>
#include <mutex>

namespace DiscBurner {

namespace {

// Bytes of user data in one disc sector; every size on the disc is counted in whole blocks of this
// length.
constexpr int kBlock = 2048;
// Divided by kBlock this gives 2048 chunks for the write cache.
constexpr int kCacheBytes = 4 * 1024 * 1024;
constexpr double kCdSpeed = 176.46; // kB/s of single speed

// One lock guards the three hooks below. They are function-local statics, so each exists from its
// first use, whatever the order in which other globals are set up.
std::mutex &seamMutex()
{
    static std::mutex m;
    return m;
}
std::function<std::unique_ptr<IDiscWriter>()> &writerFactory()
{
    static std::function<std::unique_ptr<IDiscWriter>()> f;
    return f;
}
// An unset value means the real search; a set but empty list means a search that finds nothing.
std::optional<QStringList> &pseudoDrives()
{
    static std::optional<QStringList> d;
    return d;
}
TScanPoll &scanPollSeam()
{
    static TScanPoll p;
    return p;
}

// libburn and libisofs keep process-wide state; started once, never torn down while
// the program runs (a drive may still be released late).
bool librariesStarted(QString &error)
{
    // The initialiser of a static runs once, even with several threads calling. A failed start is
    // therefore remembered and reported to each later caller, not tried again.
    static const QString failure = [] {
        if (!burn_initialize())
            return QStringLiteral("The disc-writing library could not be started.");
        // Messages are collected and shown by the caller, not printed.
        char queue[] = "SORRY";
        char print[] = "NEVER";
        char prefix[] = "libburn: ";
        burn_msgs_set_severities(queue, print, prefix);
        if (iso_init() < 0)
            return QStringLiteral("The disc-image library could not be started.");
        char isoQueue[] = "SORRY";
        char isoPrint[] = "NEVER";
        char isoPrefix[] = "libisofs: ";
        iso_set_msgs_severities(isoQueue, isoPrint, isoPrefix);
        return QString();
    }();
    // Written on success too, so an older text in error is cleared.
    error = failure;
    return failure.isEmpty();
}

// The most severe queued messages of both libraries, one line each.
QString queuedMessages()
{
    // Obtaining a message takes it out of its library's queue. Callers rely on that and also use
    // this function just to discard old messages.
    QStringList lines;
    char minimum[] = "SORRY";
    for (;;) {
        int code = 0, osErrno = 0;
        char text[BURN_MSGS_MESSAGE_LEN] = {};
        char severity[80] = {};
        if (burn_msgs_obtain(minimum, &code, text, &osErrno, severity) <= 0)
            break;
        lines << QString::fromLocal8Bit(text).trimmed();
    }
    for (;;) {
        int code = 0, imgId = 0;
        char text[4096] = {};
        char severity[80] = {};
        if (iso_obtain_msgs(minimum, &code, &imgId, text, severity) <= 0)
            break;
        lines << QString::fromLocal8Bit(text).trimmed();
    }
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

// Prefers the queued messages, which tell more about the case at hand, and falls back to the
// library's general text for the code. The queue is empty afterwards.
QString isoError(int code, const QString &what)
{
    const QString queued = queuedMessages();
    return QStringLiteral("%1: %2").arg(what, queued.isEmpty() ? QString::fromUtf8(iso_error_to_msg(code))
                                                               : queued);
}

// One call of libburn's search, which runs in a thread of its own and answers 0
// until it has finished.
int libburnScanPoll(QList<TDrive> &drives)
{
    burn_drive_info *infos = nullptr;
    unsigned int count = 0;
    // Zero means still searching and a negative value a failure; both go back unchanged for
    // ScanUntilDone to judge, with drives left untouched.
    const int rc = burn_drive_scan(&infos, &count);
    if (rc <= 0 || !infos)
        return rc;
    for (unsigned int i = 0; i < count; ++i) {
        char adr[BURN_DRIVE_ADR_LEN] = {};
        // A drive without an address could not be selected later, so it is left out.
        if (burn_drive_get_adr(&infos[i], adr) <= 0)
            continue;
        TDrive drive;
        drive.Address = QString::fromLocal8Bit(adr);
        // The three texts are filled in by one arg call, so a percent sign in a vendor or product
        // name is not taken for a placeholder.
        drive.Name = QStringLiteral("%1 %2 (%3)")
                         .arg(QString::fromLatin1(infos[i].vendor).trimmed(),
                              QString::fromLatin1(infos[i].product).trimmed(), drive.Address);
        drive.WritesCDR = infos[i].write_cdr;
        drive.WritesCDRW = infos[i].write_cdrw;
        drive.WritesDVD = infos[i].write_dvdr || infos[i].write_dvdram;
        drives << drive;
    }
    // Freeing lets the drives go again: they are taken one by one when chosen.
    burn_drive_info_free(infos);
    return rc;
}

// Any status not listed becomes Unknown, which UnitReady treats as not settled yet and asks for
// again.
TDiscState discState(burn_disc_status status)
{
    switch (status) {
    case BURN_DISC_BLANK:
        return TDiscState::Blank;
    case BURN_DISC_EMPTY:
        return TDiscState::Empty;
    case BURN_DISC_APPENDABLE:
        return TDiscState::Appendable;
    case BURN_DISC_FULL:
        return TDiscState::Full;
    case BURN_DISC_UNSUITABLE:
        return TDiscState::Unsuitable;
    default:
        return TDiscState::Unknown;
    }
}

// Path and size as they were when the file was added; CurrentFile uses them to work out which file
// is being written.
struct TLayoutFile {
    QString Path;
    qint64 Size = 0;
};

// Owns the grabbed drive, the image and the libburn objects of one write. Each group has its own
// freeing helper, which sets its pointers to null and so may be called repeatedly.
class TLibburnWriter : public IDiscWriter {
public:
    ~TLibburnWriter() override
    {
        // A running write still uses the track, the cache and the drive. It has to be cancelled
        // and seen idle before any of them is freed.
        if (m_writing) {
            burn_drive_cancel(m_drive);
            while (burn_drive_get_status(m_drive, nullptr) != BURN_DRIVE_IDLE)
                QThread::msleep(50);
        }
        // What reads the image goes first, then the image, then the drive.
        freeWrite();
        freeImage();
        releaseDrive(false);
    }

    QList<TDrive> ScanDrives(const std::function<void()> &waiting, QString &error) override
    {
        QList<TDrive> drives;
        error.clear();
        if (!librariesStarted(error))
            return drives;
        // libburn refuses a new search while drive information from an earlier one is held, and a
        // search makes old drive pointers invalid. The caller has to select a drive again
        // afterwards.
        releaseDrive(false);
        std::optional<QStringList> pseudo;
        {
            // The hook is copied under the lock and used outside it, so a slow search does not
            // block the setters.
            std::lock_guard lock(seamMutex());
            pseudo = pseudoDrives();
        }
        if (pseudo) {
            for (const QString &address : *pseudo) {
                burn_drive_info *infos = nullptr;
                QByteArray adr = address.toLocal8Bit();
                // An address that cannot be opened is passed over without an error.
                if (burn_drive_scan_and_grab(&infos, adr.data(), 0) <= 0 || !infos)
                    continue;
                TDrive drive;
                drive.Address = address;
                drive.Name = address;
                const int role = burn_drive_get_drive_role(infos[0].drive);
                drive.WritesCDR = drive.WritesCDRW = drive.WritesDVD = role == 2 || role == 3 || role == 5;
                burn_drive_release(infos[0].drive, 0);
                burn_drive_info_free(infos);
                drives << drive;
            }
            return drives;
        }
        TScanPoll poll;
        {
            std::lock_guard lock(seamMutex());
            poll = scanPollSeam();
        }
        // A replaced scan step still runs under the usual time limit, but libburn's message queue
        // is neither cleared nor added to the error.
        if (poll)
            return ScanUntilDone(poll, kScanLimitMs, waiting, error);
        queuedMessages(); // forget what an earlier run left
        drives = ScanUntilDone(libburnScanPoll, kScanLimitMs, waiting, error);
        // The queue is emptied in either case, but its text is added only to a failed search.
        if (const QString queued = queuedMessages(); !error.isEmpty() && !queued.isEmpty())
            error += QLatin1Char('\n') + queued;
        return drives;
    }

    bool SelectDrive(const QString &address, QString &error) override
    {
        if (!librariesStarted(error))
            return false;
        // Choosing the held drive again keeps the grab. For another address the old drive is
        // released first, since m_infos is about to be overwritten.
        if (m_drive && m_address == address)
            return true;
        releaseDrive(false);
        QByteArray adr = address.toLocal8Bit();
        // The last argument, 1, asks the drive to load its disc.
        if (burn_drive_scan_and_grab(&m_infos, adr.data(), 1) <= 0 || !m_infos) {
            const QString queued = queuedMessages();
            error = QStringLiteral("The drive %1 could not be opened.%2")
                        .arg(address, queued.isEmpty() ? QString() : QLatin1Char('\n') + queued);
            m_infos = nullptr;
            return false;
        }
        m_drive = m_infos[0].drive;
        m_address = address;
        return true;
    }

    int WriteSpeedKBs() override { return m_drive ? burn_drive_get_write_speed(m_drive) : 0; }

    // The write objects go before the image they read from; the selected drive is kept. Call it
    // only while no write is running.
    void ClearCompilation() override
    {
        freeWrite();
        freeImage();
        m_folders.clear();
        m_files.clear();
        m_layout.clear();
    }

    void AddFolder(const QString &discName, const QString &sourceFolder) override
    {
        m_folders.append({discName, sourceFolder});
        // This walk only records sizes for CurrentFile; the contents enter the image in
        // PrepareImage. Links are skipped because they bring no file data of their own.
        QDirIterator it(sourceFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            m_layout.append({it.filePath(), it.fileInfo().size()});
        }
    }

    void AddFile(const QString &sourceFile) override
    {
        m_files.append(sourceFile);
        m_layout.append({sourceFile, QFileInfo(sourceFile).size()});
    }

    // Puts each folder under its disc name and each single file directly in the root, then makes a
    // source that produces the image while it is read. No image file is written. Every failure
    // frees the unfinished image, so a later StartWrite finds no source and refuses.
    bool PrepareImage(const QString &volumeId, QString &error) override
    {
        if (!librariesStarted(error))
            return false;
        freeWrite();
        freeImage();
        queuedMessages(); // forget what an earlier run left
        const QByteArray volume = volumeId.toUtf8();
        int rc = iso_image_new(volume.constData(), &m_image);
        if (rc < 0) {
            error = isoError(rc, QStringLiteral("The disc image could not be created"));
            m_image = nullptr;
            return false;
        }
        iso_image_set_application_id(m_image, "Zelvar");
        // Links are stored as links instead of being followed to their targets.
        iso_tree_set_follow_symlinks(m_image, 0);
        IsoDir *root = iso_image_get_root(m_image);
        for (const auto &[discName, source] : std::as_const(m_folders)) {
            IsoDir *dir = nullptr;
            const QByteArray name = discName.toUtf8();
            // The folder is created under its disc name and then filled from the source, so the
            // source folder's own name does not appear on the disc.
            rc = iso_tree_add_new_dir(root, name.constData(), &dir);
            if (rc < 0) {
                error =
                    isoError(rc, QStringLiteral("The folder %1 could not be put on the disc").arg(discName));
                freeImage();
                return false;
            }
            // Source paths use the file system's encoding, whereas the names given for the disc
            // are UTF-8.
            const QByteArray path = QFile::encodeName(source);
            rc = iso_tree_add_dir_rec(m_image, dir, path.constData());
            if (rc < 0) {
                error =
                    isoError(rc, QStringLiteral("The folder %1 could not be put on the disc").arg(source));
                freeImage();
                return false;
            }
        }
        for (const QString &file : std::as_const(m_files)) {
            const QByteArray path = QFile::encodeName(file);
            rc = iso_tree_add_node(m_image, root, path.constData(), nullptr);
            if (rc < 0) {
                error = isoError(rc, QStringLiteral("The file %1 could not be put on the disc").arg(file));
                freeImage();
                return false;
            }
        }
        IsoWriteOpts *opts = nullptr;
        rc = iso_write_opts_new(&opts, 0);
        if (rc < 0) {
            error = isoError(rc, QStringLiteral("The disc image could not be created"));
            freeImage();
            return false;
        }
        // Level 3 admits files of 4 GiB and more. Rock Ridge and Joliet keep long names for
        // Unix-like systems and for Windows.
        iso_write_opts_set_iso_level(opts, 3);
        iso_write_opts_set_rockridge(opts, 1);
        iso_write_opts_set_joliet(opts, 1);
        iso_write_opts_set_joliet_longer_paths(opts, 1);
        iso_write_opts_set_allow_deep_paths(opts, 1);
        iso_write_opts_set_relaxed_vol_atts(opts, 1);
        ::burn_source *isoSource = nullptr;
        // The source takes over what it needs from the options, so they are freed straight away,
        // whether or not the call succeeded.
        rc = iso_image_create_burn_source(m_image, opts, &isoSource);
        iso_write_opts_free(opts);
        // Both libraries mean the same C structure; only the namespace around libburn's
        // declaration makes the types differ.
        m_source = reinterpret_cast<burn::burn_source *>(isoSource);
        if (rc < 0 || !m_source) {
            error = isoError(rc, QStringLiteral("The disc image could not be created"));
            m_source = nullptr;
            freeImage();
            return false;
        }
        // The size is known before anything is written, so the caller can compare ImageBlocks with
        // FreeBlocks first.
        m_imageBytes = m_source->get_size(m_source);
        return true;
    }

    // Rounds up to whole blocks: 4096 bytes give 2, 4097 give 3. Without a prepared image it is 0.
    qint64 ImageBlocks() const override { return (m_imageBytes + kBlock - 1) / kBlock; }

    // Asks at least once, then every 100 ms while the state is Unknown. With waitMs 250 it gives
    // up at the fourth look, after 300 ms of sleeping. Only a blank disc gives true. A false
    // answer may come with an empty reason: no drive, no disc, or a state still unknown.
    bool UnitReady(int waitMs, QString &reason) override
    {
        reason.clear();
        if (!m_drive)
            return false;
        for (int waited = 0;; waited += 100) {
            const TDiscState state = discState(burn_disc_get_status(m_drive));
            if (state != TDiscState::Unknown || waited >= waitMs) {
                reason = NotWritableReason(state, burn_disc_erasable(m_drive) == 1);
                return state == TDiscState::Blank;
            }
            QThread::msleep(100);
        }
    }

    // Rounds down, the opposite of ImageBlocks, so a partly available block is not counted as
    // room.
    qint64 FreeBlocks() override
    {
        return m_drive ? burn_disc_available_space(m_drive, nullptr) / kBlock : 0;
    }

    // Chains the image source through the cache into a track, the track into a session and the
    // session into a disc, then starts libburn's thread and returns. True means only that the
    // write has begun; its outcome comes from IsDone.
    bool StartWrite(const TWriteSettings &settings, QString &error) override
    {
        if (!m_drive || !m_source) {
            error = QStringLiteral("No drive or no disc image is ready.");
            return false;
        }
        freeWrite();
        // The cache evens out pauses in reading the source files, so that the drive keeps getting
        // data.
        m_fifo = burn_fifo_source_new(m_source, kBlock, kCacheBytes / kBlock, 0);
        if (!m_fifo) {
            error = QStringLiteral("The write cache could not be created.");
            return false;
        }
        m_disc = burn_disc_create();
        m_session = burn_session_create();
        m_track = burn_track_create();
        burn_disc_add_session(m_disc, m_session, BURN_POS_END);
        burn_track_define_data(m_track, 0, 0, 1, BURN_MODE1);
        // The track reads from the cache, not from the image source directly.
        if (burn_track_set_source(m_track, m_fifo) != BURN_SOURCE_OK) {
            error = QStringLiteral("The disc image could not be handed to the drive.");
            freeWrite();
            return false;
        }
        burn_session_add_track(m_session, m_track, BURN_POS_END);
        m_opts = burn_write_opts_new(m_drive);
        burn_write_opts_set_perform_opc(m_opts, 1);
        burn_write_opts_set_underrun_proof(m_opts, 1);
        burn_write_opts_set_simulate(m_opts, settings.TestWrite ? 1 : 0);
        // Without CloseDisc the disc stays open for further sessions, though UnitReady would then
        // refuse it as Appendable.
        burn_write_opts_set_multi(m_opts, settings.CloseDisc ? 0 : 1);
        // For libburn a speed of 0 means the fastest, which is also what SpeedFromLabel returns
        // for a label it cannot read.
        burn_drive_set_speed(m_drive, 0, settings.SpeedKBs);
        char reasons[BURN_REASONS_LEN] = {};
        // Comes after the other options because libburn weighs them, together with the disc
        // layout, when it looks for a write type the drive supports. The reasons it gives for
        // finding none go into the error.
        if (burn_write_opts_auto_write_type(m_opts, m_disc, reasons, 0) == BURN_WRITE_NONE) {
            error = QStringLiteral("The disc cannot be written: %1")
                        .arg(QString::fromLocal8Bit(reasons).trimmed());
            freeWrite();
            return false;
        }
        // Drops the messages of the preparation, so that those IsDone collects belong to the write
        // itself.
        queuedMessages();
        m_aborted = false;
        m_progress = {};
        burn_disc_write(m_opts, m_disc);
        m_writing = true;
        return true;
    }

    // Only requests the stop. The caller goes on polling IsDone, which reports the abort once the
    // drive is idle.
    void Abort() override
    {
        if (m_writing) {
            m_aborted = true;
            burn_drive_cancel(m_drive);
        }
    }

    qint64 BytesWritten() override
    {
        poll();
        // Widened before multiplying: 2,000,000 sectors are 4,096,000,000 bytes, too many for a
        // 32-bit int.
        return qint64(m_progress.sector) * kBlock;
    }

    int BufferFillPercent() override
    {
        if (!m_fifo)
            return 0;
        int size = 0, freeBytes = 0;
        char *text = nullptr;
        if (burn_fifo_inquire_status(m_fifo, &size, &freeBytes, &text) < 0 || size <= 0)
            return 0;
        // With 4,194,304 bytes of cache and 1,048,576 of them free, the answer is 75.
        return int(qRound(double(size - freeBytes) * 100.0 / size));
    }

    // Works out the file from the byte position. Say the image has 10 blocks and the files have
    // 5000 and 3000 bytes: they fill 3 and 2 blocks, leaving 5 in front of them. After 9 written
    // blocks the position is block 4 of the file data; taking off 3 leaves 1, taking off 2 more
    // goes below zero, so it is the second file. The answer is empty while the leading blocks are
    // written.
    QString CurrentFile() override
    {
        if (!m_writing)
            return QString();
        qint64 data = 0;
        for (const TLayoutFile &f : std::as_const(m_layout))
            data += (f.Size + kBlock - 1) / kBlock * kBlock;
        // The file data follows the directory records; files in the order added.
        qint64 position = BytesWritten() - qMax<qint64>(0, m_imageBytes - data);
        if (position < 0)
            return QString();
        for (const TLayoutFile &f : std::as_const(m_layout)) {
            // Each file takes whole blocks. An empty file takes none, so it is never the answer.
            position -= (f.Size + kBlock - 1) / kBlock * kBlock;
            if (position < 0)
                return f.Path;
        }
        return QString();
    }

    // In these phases the file data is done but the drive is still busy, so IsDone stays false.
    bool Finalizing() override
    {
        if (!m_writing)
            return false;
        const burn_drive_status status = poll();
        return status == BURN_DRIVE_CLOSING_TRACK || status == BURN_DRIVE_CLOSING_SESSION ||
               status == BURN_DRIVE_WRITING_LEADOUT;
    }

    // True means the write has ended, not that it succeeded: error is empty only after a good
    // write. It answers true once per write, because m_writing is cleared here.
    bool IsDone(QString &error) override
    {
        if (!m_writing)
            return false;
        if (poll() != BURN_DRIVE_IDLE)
            return false;
        m_writing = false;
        const bool well = burn_drive_wrote_well(m_drive);
        const QString queued = queuedMessages();
        // An abort is named first, since a cancelled write may also count as failed for the drive.
        if (m_aborted)
            error = QStringLiteral("The write was aborted.");
        else if (!well)
            error = queued.isEmpty() ? QStringLiteral("The drive reported a failed write.") : queued;
        else
            error.clear();
        freeWrite();
        // The image is used up, so another write needs PrepareImage again.
        freeImage();
        return true;
    }

    void ReleaseDisc(bool eject) override { releaseDrive(eject); }

private:
    burn_drive_status poll()
    {
        if (!m_drive)
            return BURN_DRIVE_IDLE;
        burn_progress progress{};
        const burn_drive_status status = burn_drive_get_status(m_drive, &progress);
        // Outside the writing state the sector count is taken only when it is higher. The progress
        // shown therefore does not drop back when the drive moves on to closing the disc.
        if (status == BURN_DRIVE_WRITING || progress.sector > m_progress.sector)
            m_progress = progress;
        return status;
    }

    // The pointers are cleared at the end so that a second call, for instance from the destructor
    // after IsDone, does nothing.
    void freeWrite()
    {
        if (m_opts)
            burn_write_opts_free(m_opts);
        if (m_track)
            burn_track_free(m_track);
        if (m_session)
            burn_session_free(m_session);
        if (m_disc)
            burn_disc_free(m_disc);
        if (m_fifo)
            burn_source_free(m_fifo);
        m_opts = nullptr;
        m_track = nullptr;
        m_session = nullptr;
        m_disc = nullptr;
        m_fifo = nullptr;
    }

    void freeImage()
    {
        if (m_source)
            burn_source_free(m_source);
        if (m_image)
            iso_image_unref(m_image);
        m_source = nullptr;
        m_image = nullptr;
        m_imageBytes = 0;
    }

    // The drive pointer came out of m_infos, so the drive is released before that array is freed.
    // Clearing the address makes the next SelectDrive open the drive anew.
    void releaseDrive(bool eject)
    {
        if (m_drive)
            burn_drive_release(m_drive, eject ? 1 : 0);
        if (m_infos)
            burn_drive_info_free(m_infos);
        m_drive = nullptr;
        m_infos = nullptr;
        m_address.clear();
    }

    // Holds the information array that m_drive was taken from; both are set and cleared together.
    burn_drive_info *m_infos = nullptr;
    burn_drive *m_drive = nullptr;
    QString m_address;
    // Pairs of the name on the disc and the source folder.
    QList<QPair<QString, QString>> m_folders;
    QStringList m_files;
    QList<TLayoutFile> m_layout;
    IsoImage *m_image = nullptr;
    burn::burn_source *m_source = nullptr;
    burn::burn_source *m_fifo = nullptr;
    burn_disc *m_disc = nullptr;
    burn_session *m_session = nullptr;
    burn_track *m_track = nullptr;
    burn_write_opts *m_opts = nullptr;
    qint64 m_imageBytes = 0;
    // The last progress accepted by poll; it stays readable after the write until the next
    // StartWrite.
    burn_progress m_progress{};
    // Set from StartWrite until IsDone sees the drive idle.
    bool m_writing = false;
    bool m_aborted = false;
};

} // namespace

// A factory that has been set runs with the mutex held, so it must not call the setters below: the
// mutex is not recursive.
std::unique_ptr<IDiscWriter> CreateWriter()
{
    {
        std::lock_guard lock(seamMutex());
        if (writerFactory())
            return writerFactory()();
    }
    return std::make_unique<TLibburnWriter>();
}

void SetWriterFactoryForTests(std::function<std::unique_ptr<IDiscWriter>()> factory)
{
    std::lock_guard lock(seamMutex());
    writerFactory() = std::move(factory);
}

// Passing nullopt brings the real search back. A set list takes precedence over a replaced scan
// step.
void SetPseudoDrivesForTests(std::optional<QStringList> addresses)
{
    std::lock_guard lock(seamMutex());
    pseudoDrives() = std::move(addresses);
}

void SetScanPollForTests(TScanPoll poll)
{
    std::lock_guard lock(seamMutex());
    scanPollSeam() = std::move(poll);
}

// Calls poll until it answers other than 0: positive returns the drives it filled in, negative is
// an error. The limit is checked after each call, so even a limit of 0 gives one try. It does not
// interrupt a poll or waiting call in progress.
QList<TDrive> ScanUntilDone(const TScanPoll &poll, int limitMs, const std::function<void()> &waiting,
                            QString &error)
{
    error.clear();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // A fresh list for each round, so entries from an unfinished poll do not pile up.
        QList<TDrive> drives;
        const int rc = poll(drives);
        if (rc > 0)
            return drives;
        if (rc < 0) {
            error = QStringLiteral("The search for CD/DVD drives failed.");
            return {};
        }
        if (clock.elapsed() >= limitMs) {
            // Rounded up to whole seconds: 2500 ms are reported as 3.
            error = QStringLiteral("The search for CD/DVD drives did not finish within %1 seconds.")
                        .arg((limitMs + 999) / 1000);
            return {};
        }
        if (waiting)
            waiting();
        QThread::msleep(100);
    }
}

// An empty text does not mean the disc is writable: Empty and Unknown give it as well as Blank.
// Callers have to look at the state too.
QString NotWritableReason(TDiscState state, bool erasable)
{
    const QString eraseFirst =
        erasable ? QStringLiteral(" A rewritable disc can be used once it has been erased.") : QString();
    switch (state) {
    case TDiscState::Blank:
        return QString();
    case TDiscState::Appendable:
        // A new session would have to carry the earlier sessions' files to keep them
        // visible, and this writer builds an image of the compilation alone.
        return QStringLiteral("The disc already holds data. The compilation is written only to a blank "
                              "disc: please insert one.") +
               eraseFirst;
    case TDiscState::Full:
        return QStringLiteral("The disc is full or closed: nothing more can be written to it. Please insert "
                              "a blank disc.") +
               eraseFirst;
    case TDiscState::Unsuitable:
        return QStringLiteral("The drive cannot write the disc in it. Please insert a blank disc that the "
                              "drive can write.");
    case TDiscState::Empty:
    case TDiscState::Unknown:
        break;
    }
    return QString();
}

// 1412 kB/s divided by 176.46 is about 8.002 and gives 8x. DVD speeds are expressed in the same CD
// unit.
QString SpeedLabel(int kilobytesPerSecond)
{
    return QString::number(qRound(kilobytesPerSecond / kCdSpeed)) + QLatin1Char('x');
}

// Reverses SpeedLabel: 8x gives 1411.68, rounded to 1412. A missing x, a part before it that is no
// whole number, or a factor below 1 gives 0.
int SpeedFromLabel(const QString &label)
{
    if (!label.endsWith(QLatin1Char('x')))
        return 0;
    bool ok = false;
    const int factor = label.chopped(1).toInt(&ok);
    return ok && factor > 0 ? int(std::lround(factor * kCdSpeed)) : 0;
}

} // namespace DiscBurner
