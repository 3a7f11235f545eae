#include "CacheHandler.h"

#include "AudioContent.h"
#include "ID31Object.h"
#include "MP3Object.h"
#include "MP3ObjectInternal.h"
#include "RegularFile.h"
#include "SafeFileRewrite.h"
#include "TagModelServices.h"

#include "platform/AppFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTime>
#include <QUuid>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

using MP3ObjectInternal::TReadOnlyGuard;
using TagModelServices::TPromptResult;

namespace {

// Misc texts 68 (cannot open or clear read-only) and 73 (gave up waiting).
QString miscText(int number, const QString &fileName)
{
    QString text = TagModelServices::messageTexts().miscText(number);
    if (text.isEmpty())
        text = number == 68 ? QStringLiteral("The file %s cannot be written at the moment.\r\rIt may be in use or "
                                             "write protected.")
                            : QStringLiteral("The tags of %s were not saved: the file stayed in use.");
    return text.replace(QLatin1String("%s"), fileName);
}

// The user stopped the write in the free-space box (a program without boxes stops it there).
QString noRoomText(const QString &fileName)
{
    return QStringLiteral("There is not enough free disk space to write the tags of %1; the file was not changed.")
        .arg(fileName);
}

void removeSideFile(const QString &name)
{
    if (!name.isEmpty())
        QFile::remove(name);
}

// What a commit needs to know of the file before it writes, read at once: its
// size, its first bytes and the total size of its ID3v2 tag (-1 without one).
struct TFileProbe {
    qint64 Size = -1;
    QByteArray Head;
    qint64 TagSize = -1;

    explicit TFileProbe(const QString &fileName)
    {
        MP3ObjectInternal::TRawFile file(fileName, O_RDONLY);
        Size = file.size();
        Head = QByteArray(int(qMin<qint64>(16, qMax<qint64>(0, Size))), Qt::Uninitialized);
        if (!file.readAt(0, Head.data(), Head.size()))
            Head.clear();
        TID32Header header;
        if (Head.startsWith("ID3") && header.ReadFromBytes(QByteArrayView(Head).sliced(3)))
            TagSize = header.GetTotalSize();
    }
};

// Puts back the ID3v2 tag the file began with (oldHead; empty when it had none) in
// place of the one a commit wrote, the audio behind it untouched.
bool restoreID32(const QString &fileName, const QByteArray &oldHead, QString *error)
{
    const TFileProbe now(fileName);
    const qint64 current = qMax<qint64>(0, now.TagSize);
    if (now.Size < current) {
        *error = QStringLiteral("the file is shorter than its tag");
        return false;
    }
    if (current == oldHead.size()) {
        MP3ObjectInternal::TRawFile file(fileName, O_RDWR);
        if (file.isOpen() && file.writeAt(0, oldHead.constData(), oldHead.size()) && file.syncData())
            return true;
        *error = file.error();
        return false;
    }
    return SafeFileRewrite::RewriteFileVerified(
        fileName,
        {SafeFileRewrite::TPiece::literal(oldHead),
         SafeFileRewrite::TPiece::range(fileName, current, now.Size - current)},
        error);
}

// Why no ID3 tag goes into the file: a name that says WMA or Ogg (those take none),
// or what the file holds (AudioContent.h). Empty when tags may be written.
QString whyNoID3Tags(const QString &fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QLatin1String("WMA") || ext == QLatin1String("OGG"))
        return QStringLiteral("%1 is a WMA or Ogg Vorbis file; ID3 tags are not written into it.").arg(fileName);
    return WhyNoID3TagsMayBeWritten(fileName);
}

} // namespace

QString TagSideFileFolder()
{
    // "Path" of Preferences\Cache; a Windows path (the old default) means ours.
    QString folder = TagModelServices::settings().readString(QStringLiteral("Path"), QString());
    if (folder.isEmpty() || folder.contains(QLatin1Char('\\')) || folder.contains(QLatin1Char(':'))
        || QDir::isRelativePath(folder))
        folder = AppFolders::cacheFolder(QStringLiteral("Zelvar2"));
    AppFolders::ensureFolder(folder);
    return QDir::cleanPath(folder);
}

namespace {

// The lock of each side-file folder this program uses, held until it ends: shared
// while it works with side files, exclusive for a moment while it removes stale ones.
class TSideFileFolderLocks {
public:
    // Shares the folder's lock (once); waits only while another program removes
    // stale files.
    void Share(const QString &folder)
    {
        const QMutexLocker locker(&m_guard);
        const int fd = lockFile(folder);
        if (fd >= 0 && !m_sharing.contains(folder) && ::flock(fd, LOCK_SH) == 0)
            m_sharing.insert(folder);
    }
    // Runs work while no other program holds the folder's lock; false when one does.
    bool Alone(const QString &folder, const std::function<void()> &work)
    {
        const QMutexLocker locker(&m_guard);
        const int fd = lockFile(folder);
        if (fd < 0)
            return false;
        const bool alone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (alone)
            work();
        // Shared again (a refused exclusive lock may have dropped the shared one).
        if (::flock(fd, LOCK_SH) == 0)
            m_sharing.insert(folder);
        else
            m_sharing.remove(folder);
        return alone;
    }

private:
    int lockFile(const QString &folder)
    {
        if (const auto it = m_files.constFind(folder); it != m_files.cend())
            return it.value();
        // In the user's runtime folder, not among the side files: one per side-file folder.
        const QByteArray key =
            QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha1).toHex();
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        const QByteArray path = QFile::encodeName(
            QDir(runtime).filePath(QStringLiteral("zvsidefiles-%1.lock").arg(QLatin1String(key.left(16)))));
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            m_files.insert(folder, fd);
        return fd;
    }

    QMutex m_guard;
    QHash<QString, int> m_files;
    QSet<QString> m_sharing;
};

TSideFileFolderLocks &sideFileFolderLocks()
{
    static TSideFileFolderLocks locks;
    return locks;
}

} // namespace

int RemoveStaleTagSideFiles()
{
    static const QRegularExpression sideFile(QStringLiteral(
        "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\\.(ID32|ID31|L3|OGG)$"));
    const QString folder = TagSideFileFolder();
    int removed = 0;
    sideFileFolderLocks().Alone(folder,
                                [&] { removed = SafeFileRewrite::RemoveStaleFiles(folder, sideFile); });
    return removed;
}

QString ClaimTagSideFileFolder()
{
    const QString folder = TagSideFileFolder();
    sideFileFolderLocks().Share(folder);
    return folder + QLatin1Char('/');
}

QString NewTagSideFileName(const QString &extension)
{
    const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    QString ext = extension;
    ext.remove(QLatin1Char('/')).remove(QLatin1Char('.'));
    return ClaimTagSideFileFolder() + guid + QLatin1Char('.') + ext;
}

TCacheHandler::TCacheHandler()
    : OverrideReadOnly(TagModelServices::overrideReadonly()),
      PadSize(qMax(2048, TagModelServices::padSize())),
      CompatibleMode(TagModelServices::compatibleMode())
{
}

TCacheHandler::TCacheHandler(bool deleteSideFiles) : TCacheHandler()
{
    DeleteSideFiles = deleteSideFiles;
}

bool TCacheHandler::canOpen(const QString &fileName) const
{
    if (FileOpenProbe)
        return FileOpenProbe(fileName);
    QFile file;
    return RegularFile::Open(file, fileName, QIODevice::ReadOnly);
}

void TCacheHandler::pause() const
{
    if (RetryPause) {
        RetryPause();
        return;
    }
    // Until the seconds digit has changed twice: between one and two seconds.
    int second = QTime::currentTime().second();
    for (int changes = 0; changes < 2;) {
        QThread::msleep(50);
        const int now = QTime::currentTime().second();
        if (now != second) {
            second = now;
            ++changes;
        }
    }
}

TCacheHandler::TCacheHandler(const TCacheHandler &other)
    : OverrideReadOnly(other.OverrideReadOnly), PadSize(other.PadSize), DeleteSideFiles(other.DeleteSideFiles),
      CompatibleMode(other.CompatibleMode), LastError(other.LastError), FileOpenProbe(other.FileOpenProbe),
      RetryPause(other.RetryPause)
{
    // The player let go of by the other handler is the other's to resume.
}

TCacheHandler::~TCacheHandler()
{
    ResumePlayer();
}

void TCacheHandler::ResumePlayer()
{
    if (!std::exchange(m_playerStored, false))
        return;
    TagModelServices::playerControl().resumeStored();
}

bool TCacheHandler::WaitUntilFileFree(const QString &fileName)
{
    auto &player = TagModelServices::playerControl();
    if (!fileName.isEmpty() && player.playingFileName() == fileName) {
        // The write replaces the file or writes into it; the player only has to let
        // go of its stream for it, and plays on from the same place afterwards.
        if (player.storeIfPlaying())
            m_playerStored = true;
        return true;
    }
    for (;;) {
        if (canOpen(fileName))
            return true;
        if (TagModelServices::userInterface().askRetryCancel(miscText(68, fileName)) != TPromptResult::Retry)
            return false;
        TagModelServices::BusyCursor busy;
        player.stop();
        pause();
    }
}

int TCacheHandler::CommitTagFiles(const QString &fileName, const QString &id32SideFileName,
                                  const QString &id31SideFileName)
{
    LastError.clear();
    auto &ui = TagModelServices::userInterface();
    // The player plays on once this file is done, however the commit ends.
    const auto resume = qScopeGuard([this] { ResumePlayer(); });

    if (!QFileInfo::exists(fileName)) {
        // Nothing can take these tags any more; say so rather than drop them quietly.
        LastError = QStringLiteral("The file %1 no longer exists; its changed tags could not be saved.").arg(fileName);
        ui.showInformation(LastError);
        if (DeleteSideFiles) {
            removeSideFile(id32SideFileName);
            removeSideFile(id31SideFileName);
        }
        return kCommitFailed;
    }

    // What a rewrite killed here earlier left: this commit writes the folder now.
    SafeFileRewrite::RemoveStaleTemporaryFiles(QFileInfo(fileName).absolutePath());
    // Nothing is written into a file whose audio a tag would break or hide.
    if (const QString why = whyNoID3Tags(fileName); !why.isEmpty()) {
        LastError = why;
        ui.showInformation(LastError);
        return kCommitFailed;
    }
    const TFileProbe probe(fileName);

    // Puts a cleared read-only attribute back on every way out. Without the
    // override a write-protected file takes neither tag: one refused and the
    // other written would leave it half saved.
    TReadOnlyGuard readOnly(fileName);
    const bool anySideFile = (!id32SideFileName.isEmpty() && QFileInfo::exists(id32SideFileName))
                             || (!id31SideFileName.isEmpty() && QFileInfo::exists(id31SideFileName));
    if (anySideFile && readOnly.isReadOnly()) {
        if (!OverrideReadOnly)
            LastError = QString::fromLatin1(MP3ObjectConst::kMsgWriteProtected).arg(fileName);
        else if (!readOnly.clear())
            LastError = miscText(68, fileName);
        if (!LastError.isEmpty()) {
            ui.showInformation(LastError);
            return kCommitReadOnly;
        }
    }

    // A file's tags go in all or none: a block that cannot be written is found before
    // anything is, and the ID3v2 tag the file had is put back when the ID3v1 block
    // fails behind it.
    const bool id32Wanted = !id32SideFileName.isEmpty() && QFileInfo::exists(id32SideFileName);
    const bool id31Wanted = !id31SideFileName.isEmpty() && QFileInfo::exists(id31SideFileName);
    if (id31Wanted) {
        const QByteArray block = MP3ObjectInternal::ReadFileHead(id31SideFileName, TID31Object::BlockSize);
        if (!block.startsWith("TAG")) {
            LastError = QStringLiteral("The tag side file %1 holds no ID3v1 block; no tag of %2 was written.")
                            .arg(id31SideFileName, fileName);
            ui.showInformation(LastError);
            return kCommitFailed;
        }
    }
    const QByteArray oldHead = id32Wanted && id31Wanted
                                   ? MP3ObjectInternal::ReadFileHead(fileName, qMax<qint64>(0, probe.TagSize))
                                   : QByteArray();
    if (id32Wanted && id31Wanted && oldHead.size() != qMax<qint64>(0, probe.TagSize)) {
        LastError =
            QStringLiteral("The ID3v2 tag of %1 could not be read; no tag was written.").arg(fileName);
        ui.showInformation(LastError);
        return kCommitFailed;
    }

    // In-place writes of both tags reach the disk with one sync at the end; the
    // side files go only once their tags are there.
    bool syncPending = false;
    QStringList committed;
    bool failed = false;
    if (id32Wanted) {
        TMP3Object object(CompatibleMode, false, true);
        object.DeferDataSync = true;
        const qint64 oldSize = probe.TagSize;
        const qint64 fileSize = probe.Size;
        // An empty side file is a tag whose every frame was cleared.
        const bool removal = QFileInfo(id32SideFileName).size() == 0;
        const qint64 newSize = removal ? 0 : TFileProbe(id32SideFileName).TagSize;
        bool written = true;
        if (!removal && newSize <= 0) {
            written = false;
            object.LastError = QStringLiteral("The tag side file %1 holds no ID3v2 tag.").arg(id32SideFileName);
        } else if (!removal || oldSize > 0) {
            const bool inPlace = !removal && (newSize == oldSize || (newSize < oldSize && oldSize - newSize <= PadSize));
            // A rewrite holds the old and the new file until the rename.
            const qint64 needed = inPlace ? 0 : fileSize - qMax<qint64>(0, oldSize) + newSize + (removal ? 0 : PadSize);
            for (;;) {
                const int answer = CheckFreeDiskSpace(fileName, needed + MP3ObjectConst::kSaveMargin);
                if (answer == kFreeSpaceRetry)
                    continue;
                if (answer == kFreeSpaceAbort || answer == kFreeSpaceCancel) {
                    LastError = noRoomText(fileName);
                    return answer == kFreeSpaceAbort ? kCommitAbort : kCommitSkipped;
                }
                break;
            }
            if (!WaitUntilFileFree(fileName)) {
                // Nothing of this file is written; the side files stay for a later try.
                LastError = miscText(73, fileName);
                ui.showInformation(LastError);
                return kCommitSkipped;
            }
            if (removal)
                written = object.CommitID32Removal(fileName, oldSize);
            else if (newSize < oldSize)
                written = object.CommitID32File(TID32CommitArgs{fileName, id32SideFileName, PadSize, newSize, oldSize});
            else if (newSize == oldSize)
                written = object.CommitID32FileSameSize(fileName, id32SideFileName, newSize);
            else
                written = object.CommitID32FileGrow(TID32CommitArgs{fileName, id32SideFileName, PadSize, newSize, oldSize});
            // The user's answer in a box of the writer itself counts as in ours.
            if (!written && (object.FreeSpaceAnswer == kFreeSpaceAbort || object.FreeSpaceAnswer == kFreeSpaceCancel)) {
                LastError = noRoomText(fileName);
                return object.FreeSpaceAnswer == kFreeSpaceAbort ? kCommitAbort : kCommitSkipped;
            }
        }
        syncPending = object.DataSyncPending;
        if (!written) {
            failed = true;
            LastError = object.LastError.isEmpty() ? QStringLiteral("The ID3v2 tag of %1 was not saved.").arg(fileName)
                                                   : object.LastError;
        } else {
            committed << id32SideFileName;
        }
    }

    if (id31Wanted && failed) {
        LastError += QStringLiteral("\rNo tag of %1 was written.").arg(fileName);
    } else if (id31Wanted) {
        TMP3Object object(CompatibleMode, false, true);
        object.DeferDataSync = true;
        if (!object.CommitID31File(fileName, id31SideFileName)) {
            failed = true;
            LastError = object.LastError.isEmpty()
                            ? QStringLiteral("The ID3v1 tag of %1 was not saved.").arg(fileName)
                            : object.LastError;
            if (!committed.isEmpty()) {
                QString why;
                if (restoreID32(fileName, oldHead, &why)) {
                    committed.clear();
                    syncPending = false;
                    LastError += QStringLiteral("\rNo tag of %1 was written.").arg(fileName);
                } else {
                    LastError += QStringLiteral("\rIts new ID3v2 tag was written, its ID3v1 tag was not; the "
                                                "ID3v2 tag it had could not be put back: %1")
                                     .arg(why);
                    ui.showError(LastError);
                }
            }
        } else {
            committed << id31SideFileName;
        }
        syncPending = syncPending || object.DataSyncPending;
    }
    QString syncError;
    if (syncPending && !MP3ObjectInternal::SyncFileData(fileName, &syncError)) {
        LastError = QStringLiteral("The tags of %1 may not have reached the disk: %2").arg(fileName, syncError);
        ui.showError(LastError);
        return kCommitFailed;
    }
    if (DeleteSideFiles) {
        for (const QString &side : committed)
            removeSideFile(side);
    }
    return failed ? kCommitFailed : kCommitDone;
}
