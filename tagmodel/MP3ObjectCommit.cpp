// Committing tag side files into an audio file: the ID3v2 tag in place when it
// fits (a shrink within the pad size or the same size), otherwise the file is
// rewritten with PadSize bytes of padding; the ID3v1 block over or behind the
// audio; the Lyrics3 tag in front of the ID3v1 block. Every rewrite goes
// through the safe rewrite, which also checks the copied audio before the new
// file replaces the old, so a failure leaves the file as it was. Failures are
// shown and answer false.

#include "MP3Object.h"
#include "RegularFile.h"
#include "MP3ObjectInternal.h"

#include "AudioContent.h"

#include "MusepackAudioType.h"
#include "SafeFileRewrite.h"
#include "TagModelServices.h"

#include "platform/LoggerUnit.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace MP3ObjectConst;
using MP3ObjectInternal::EnoughFreeSpace;
using MP3ObjectInternal::MayWriteFile;
using MP3ObjectInternal::TReadOnlyGuard;
using SafeFileRewrite::TPiece;

namespace {

// Shows a failure of the write into fileName, the file named once.
void showError(const QString &fileName, const QString &text)
{
    TagModelServices::userInterface().showError(MP3ObjectInternal::NamingFile(fileName, text));
}

// Keeps the failure in lastError and shows it; false, for the caller to answer.
bool showFailure(QString &lastError, const QString &fileName, const QString &text)
{
    lastError = text;
    showError(fileName, text);
    return false;
}

QByteArray readHead(const QString &fileName, qint64 count)
{
    return MP3ObjectInternal::ReadFileHead(fileName, count);
}

// Writes bytes at position of an open file. An overwrite within the file may
// leave its data sync to the caller (*syncPending, when given, is then set);
// bytes that make the file grow are synced at once, since a full disk may only
// show when they reach it.
bool writeInto(MP3ObjectInternal::TRawFile &file, qint64 position, const QByteArray &bytes, QString *error,
               bool *syncPending)
{
    const bool grows = position + bytes.size() > file.size();
    if (!file.writeAt(position, bytes.constData(), bytes.size())) {
        *error = file.error();
        return false;
    }
    if (syncPending && !grows) {
        *syncPending = true;
        return true;
    }
    if (!file.syncData()) {
        *error = file.error();
        return false;
    }
    return true;
}

bool writeAt(const QString &fileName, qint64 position, const QByteArray &bytes, QString *error,
             bool *syncPending = nullptr)
{
    MP3ObjectInternal::TRawFile file(fileName, O_RDWR);
    if (!file.isOpen()) {
        *error = file.error();
        return false;
    }
    return writeInto(file, position, bytes, error, syncPending);
}

} // namespace

MP3ObjectInternal::TRawFile::TRawFile(const QString &fileName, int flags)
{
    // In the body: m_error is made after m_fd.
    m_fd = RegularFile::Open(fileName, flags, &m_error);
}

MP3ObjectInternal::TRawFile::~TRawFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool MP3ObjectInternal::TRawFile::failed()
{
    m_error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

qint64 MP3ObjectInternal::TRawFile::size() const
{
    struct stat st {};
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : -1;
}

template <class Data, class Transfer>
bool MP3ObjectInternal::TRawFile::whole(qint64 position, Data *data, qint64 count, Transfer transfer,
                                        int errorOnNothing)
{
    m_transferred = 0;
    while (count > 0) {
        const ssize_t done = transfer(m_fd, data, size_t(count), off_t(position));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = errorOnNothing;
            return failed();
        }
        data += done;
        position += done;
        count -= done;
        m_transferred += done;
    }
    return true;
}

bool MP3ObjectInternal::TRawFile::readAt(qint64 position, char *data, qint64 count)
{
    return whole(position, data, count, ::pread, EIO);
}

bool MP3ObjectInternal::TRawFile::writeAt(qint64 position, const char *data, qint64 count)
{
    return whole(position, data, count, ::pwrite, ENOSPC);
}

bool MP3ObjectInternal::TRawFile::truncate(qint64 size)
{
    return ::ftruncate(m_fd, off_t(size)) == 0 || failed();
}

bool MP3ObjectInternal::TRawFile::syncData()
{
    return ::fdatasync(m_fd) == 0 || failed();
}

QByteArray MP3ObjectInternal::ReadFileHead(const QString &fileName, qint64 count)
{
    TRawFile file(fileName, O_RDONLY);
    QByteArray bytes(qMax<qint64>(0, count), Qt::Uninitialized);
    if (count <= 0 || !file.isOpen() || !file.readAt(0, bytes.data(), count))
        return QByteArray();
    return bytes;
}

QString MP3ObjectInternal::WhyNoID31BlockMayFollow(const QString &fileName)
{
    QFile file;
    if (!RegularFile::Open(file, fileName, QIODevice::ReadOnly))
        return QString();
    const qint64 size = file.size();
    if (size >= 32 && file.seek(size - 32) && file.read(8) == "APETAGEX")
        return QStringLiteral("it ends with an APE tag");
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QLatin1String("MPC") || ext == QLatin1String("MP+")) {
        TID32Object tag;
        TMPCAudioType stream;
        stream.ReadFromStream(&file, qMax<qint64>(0, tag.ReadTagSizeOfFile(fileName)), false, fileName);
        if (stream.StreamVersion == 0)
            return QStringLiteral("its Musepack stream is of a version this program does not know");
        // Players of version 8 stop at its end packet, but the format keeps its tags
        // in an APE tag: its files get no ID3v1 block, as before the version was read.
        if (stream.StreamVersion == 8)
            return QStringLiteral("its Musepack stream is of version 8, whose tags belong in an APE tag");
    }
    return QString();
}

bool MP3ObjectInternal::SyncFileData(const QString &fileName, QString *error)
{
    TRawFile file(fileName, O_RDONLY);
    if (file.isOpen() && file.syncData())
        return true;
    *error = file.error();
    return false;
}

bool TMP3Object::rewriteWithTag(const QString &fileName, const QString &sideFileName, int padSize, qint64 newSize,
                                qint64 oldSize)
{
    const QByteArray side = readHead(sideFileName, newSize);
    if (side.size() < 10 || !side.startsWith("ID3")) {
        LastError = QStringLiteral("Error reading tag. 0 bytes read.");
        return false;
    }
    const qint64 fileSize = QFileInfo(fileName).size();
    const qint64 audioFrom = oldSize < 0 ? 0 : qMin(oldSize, fileSize);
    // The frames were encoded for the side file's version (frame sizes differ
    // between 2.3 and 2.4), so its version byte goes with them.
    QByteArray head("ID3", 3);
    head.append(side[3]).append('\0').append('\0');
    ID32Bytes::WriteSyncSafe32(head, quint32(qint64(padSize) + newSize - 10));
    head += side.mid(10);
    head += QByteArray(padSize, '\0');
    QString error;
    if (!SafeFileRewrite::RewriteFileVerified(
            fileName, {TPiece::literal(head), TPiece::range(fileName, audioFrom, fileSize - audioFrom)}, &error)) {
        LastError = error;
        return false;
    }
    return true;
}

bool TMP3Object::CommitID32File(const QString &fileName, const QString &sideFileName, int padSize, qint64 newSize,
                                qint64 oldSize)
{
    LastError.clear();
    if (newSize <= 1)
        return true;
    if (oldSize - newSize > padSize) {
        if (TReadOnlyGuard(fileName).isReadOnly())
            return showFailure(LastError, fileName, QString::fromLatin1(kMsgWriteProtected).arg(fileName));
        if (!rewriteWithTag(fileName, sideFileName, padSize, newSize, oldSize)) {
            showError(fileName, QStringLiteral("Error writing cached tag. 0 bytes written.\r") + LastError);
            return false;
        }
        return true;
    }
    // In place: the new frames, then zeros up to the old tag's end, under a
    // header that keeps the old tag's size.
    QByteArray tag(qMax(oldSize, newSize), '\0');
    MP3ObjectInternal::TRawFile side(sideFileName, O_RDONLY);
    const QByteArray oldHeader = readHead(fileName, 10);
    QString error;
    if (!side.readAt(0, tag.data(), newSize) || newSize < 10 || !tag.startsWith("ID3"))
        error = QStringLiteral("Error reading tag. 0 bytes read.");
    else if (oldHeader.size() < 10 || !oldHeader.startsWith("ID3") || oldSize < newSize)
        error = QStringLiteral("The tag of %1 changed since it was measured; nothing was written.").arg(fileName);
    else if (TReadOnlyGuard(fileName).isReadOnly())
        error = QString::fromLatin1(kMsgWriteProtected).arg(fileName);
    if (error.isEmpty()) {
        tag[4] = oldHeader[4];
        tag[5] = '\0';
        QByteArray size;
        ID32Bytes::WriteSyncSafe32(size, quint32(oldSize - 10));
        tag.replace(6, 4, size);
        if (writeAt(fileName, 0, tag, &error, deferredSync()))
            return true;
        error = QStringLiteral("Error writing cached tag. 0 bytes written.\r") + error;
    }
    return showFailure(LastError, fileName, error);
}

bool TMP3Object::CommitID32File(const TID32CommitArgs &args)
{
    return CommitID32File(args.FileName, args.SideFileName, args.PadSize, args.NewSize, args.OldSize);
}

bool TMP3Object::CommitID32FileSameSize(const QString &fileName, const QString &sideFileName, qint64 size)
{
    LastError.clear();
    // The side file's own header goes in whole: its version byte belongs to its frames.
    const QByteArray tag = readHead(sideFileName, size);
    if (tag.size() < 10 || !tag.startsWith("ID3"))
        return showFailure(LastError, fileName, QStringLiteral("Error reading tag. 0 bytes read."));
    if (TReadOnlyGuard(fileName).isReadOnly())
        return showFailure(LastError, fileName, QString::fromLatin1(kMsgWriteProtected).arg(fileName));
    QString error;
    if (!writeAt(fileName, 0, tag, &error, deferredSync())) {
        LastError = error;
        showError(fileName, QStringLiteral("Error writing cached tag. 0 bytes written.\r") + error);
        return false;
    }
    return true;
}

bool TMP3Object::CommitID32FileGrow(const TID32CommitArgs &args)
{
    return CommitID32FileGrow(args.FileName, args.SideFileName, args.PadSize, args.NewSize, args.OldSize);
}

bool TMP3Object::CommitID32FileGrow(const QString &fileName, const QString &sideFileName, int padSize, qint64 newSize,
                                    qint64 oldSize)
{
    LastError.clear();
    const qint64 fileSize = QFileInfo(fileName).size();
    const qint64 audioLength = fileSize - (oldSize < 0 ? 0 : qMin(oldSize, fileSize));
    // The new file is written beside the old one before it replaces it.
    if (!EnoughFreeSpace(fileName, newSize + padSize + audioLength + kSaveMargin, &FreeSpaceAnswer)) {
        LastError = QStringLiteral("Not enough free disk space");
        return false;
    }
    if (TReadOnlyGuard(fileName).isReadOnly())
        LastError = QString::fromLatin1(kMsgWriteProtected).arg(fileName);
    if (!LastError.isEmpty() || !rewriteWithTag(fileName, sideFileName, padSize, newSize, oldSize)) {
        TagModelServices::userInterface().showInformation(QStringLiteral("Error saving tag for file...\r") +
                                                          MP3ObjectInternal::NamingFile(fileName, LastError));
        return false;
    }
    return true;
}

bool TMP3Object::CommitID32Removal(const QString &fileName, qint64 oldSize)
{
    LastError.clear();
    const qint64 fileSize = QFileInfo(fileName).size();
    if (oldSize <= 0)
        return true; // no tag to remove
    if (!EnoughFreeSpace(fileName, fileSize - oldSize + kSaveMargin, &FreeSpaceAnswer)) {
        LastError = QStringLiteral("Not enough free disk space");
        return false;
    }
    if (TReadOnlyGuard(fileName).isReadOnly())
        return showFailure(LastError, fileName, QString::fromLatin1(kMsgWriteProtected).arg(fileName));
    QString error;
    if (oldSize > fileSize
        || !SafeFileRewrite::RewriteFileVerified(fileName, {TPiece::range(fileName, oldSize, fileSize - oldSize)},
                                                 &error)) {
        return showFailure(LastError, fileName,
                           QStringLiteral("Error saving tag for file...\r") +
                               MP3ObjectInternal::NamingFile(fileName, error));
    }
    return true;
}

bool TMP3Object::CommitID31File(const QString &fileName, const QString &sideFileName)
{
    LastError.clear();
    if (const QString why = WhyNoID3TagsMayBeWritten(fileName); !why.isEmpty())
        return showFailure(LastError, fileName, why);
    TReadOnlyGuard readOnly(fileName);
    if (!MayWriteFile(readOnly, fileName, OverrideReadOnly, LastError))
        return false;
    const QByteArray block = readHead(sideFileName, TID31Object::BlockSize);
    if (block.size() != TID31Object::BlockSize || !block.startsWith("TAG"))
        return showFailure(LastError, fileName, QStringLiteral("Error reading ID3v1.x tag. 0 bytes read."));
    MP3ObjectInternal::TRawFile file(fileName, O_RDWR);
    if (!file.isOpen())
        return showFailure(LastError, fileName, file.error());
    const qint64 size = file.size();
    char mark[3] = {};
    const bool hasBlock = size >= TID31Object::BlockSize && file.readAt(size - TID31Object::BlockSize, mark, 3)
                          && std::memcmp(mark, "TAG", 3) == 0;
    // The ID3v2 tag holds the same fields; a block players would play is left out.
    if (!hasBlock) {
        if (const QString why = MP3ObjectInternal::WhyNoID31BlockMayFollow(fileName); !why.isEmpty()) {
            Log(QStringLiteral("No ID3v1 block is added to %1: %2").arg(fileName, why), LogLevel::Info);
            return true;
        }
    }
    QString error;
    if (!writeInto(file, hasBlock ? size - TID31Object::BlockSize : size, block, &error, deferredSync())) {
        const qint64 written = file.transferred();
        // An append that failed half-way (a full disk) must not leave a piece
        // of a block behind that every later read would stumble over.
        if (!hasBlock && !file.truncate(size))
            error += QStringLiteral("\r") + file.error();
        LastError = error;
        showError(fileName,
                  QStringLiteral("Error writing cached ID3v1 tag. %1 of %2 bytes written.\r%3\r File:%4")
                      .arg(written)
                      .arg(TID31Object::BlockSize)
                      .arg(error, fileName));
        return false;
    }
    return true;
}

bool TMP3Object::CommitLyrics3File(const QString &fileName, const QString &sideFileName)
{
    LastError.clear();
    if (!QFileInfo::exists(sideFileName))
        return true;
    if (const QString why = WhyNoID3TagsMayBeWritten(fileName); !why.isEmpty())
        return showFailure(LastError, fileName, why);
    TReadOnlyGuard readOnly(fileName);
    if (!MayWriteFile(readOnly, fileName, OverrideReadOnly, LastError))
        return false;
    const qint64 l3Size = QFileInfo(sideFileName).size();
    Lyrics3SideFileSize = l3Size;
    const QByteArray lyrics = readHead(sideFileName, l3Size);
    if (lyrics.size() != l3Size || l3Size == 0)
        return showFailure(LastError, fileName, QStringLiteral("Error reading L3 tag. 0 bytes read."));

    QFile file;
    if (QString why; !RegularFile::Open(file, fileName, QIODevice::ReadOnly, &why))
        return showFailure(LastError, fileName, why);
    const qint64 oldFileSize = file.size();
    QByteArray id31;
    qint64 tail = 0;
    if (TID31Object::HasTag(&file)) {
        file.seek(oldFileSize - TID31Object::BlockSize);
        id31 = file.read(TID31Object::BlockSize);
        tail = TID31Object::BlockSize;
    }
    TLyrics3Object old;
    TID32Object tagProbe;
    file.seek(0);
    const qint64 audioStart = tagProbe.HasID3Header(&file) ? tagProbe.ReadTagSizeOfFile(fileName) : 0;
    if (old.FindTag(&file, int(tail), qMax<qint64>(0, audioStart)))
        tail += old.TagSize;
    file.close();
    const qint64 head = oldFileSize - tail;

    if (!EnoughFreeSpace(fileName, l3Size + head + id31.size() + kSaveMargin)) {
        LastError = QStringLiteral("Not enough free disk space");
        return false;
    }
    QString error;
    if (!SafeFileRewrite::RewriteFileVerified(fileName, {TPiece::range(fileName, 0, head), TPiece::literal(lyrics), TPiece::literal(id31)},
                                      &error)) {
        LastError = error;
        showError(fileName, QStringLiteral("Error writing cached L3 tag. 0 bytes written.\r") + error);
        return false;
    }
    return true;
}

int TMP3Object::IndexOfRating() const
{
    return ID32->IndexOfUserText(QString::fromLatin1(kUserTextRating));
}
