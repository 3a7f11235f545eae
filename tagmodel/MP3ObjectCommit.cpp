// Committing tag side files into an audio file: the ID3v2 tag in place when it
// fits (a shrink within the pad size or the same size), otherwise the file is
// rewritten with PadSize bytes of padding; the ID3v1 block over or behind the
// audio; the Lyrics3 tag in front of the ID3v1 block. Every rewrite goes
// through the safe rewrite, which also checks the copied audio before the new
// file replaces the old, so a failure leaves the file as it was. Failures are
// shown and answer false.

#include "MP3Object.h"
#include "MP3ObjectInternal.h"

#include "SafeFileRewrite.h"
#include "TagModelServices.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace MP3ObjectConst;
using MP3ObjectInternal::EnoughFreeSpace;
using MP3ObjectInternal::MayWriteFile;
using MP3ObjectInternal::TReadOnlyGuard;
using SafeFileRewrite::TPiece;

namespace {

void showError(const QString &text)
{
    TagModelServices::userInterface().showError(text);
}

// Keeps the failure in lastError and shows it; false, for the caller to answer.
bool showFailure(QString &lastError, const QString &text)
{
    lastError = text;
    showError(text);
    return false;
}

// The first count bytes of a file; empty when fewer are there.
QByteArray readHead(const QString &fileName, qint64 count)
{
    QFile file(fileName);
    if (count <= 0 || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.read(count);
    return bytes.size() == count ? bytes : QByteArray();
}

bool writeAt(const QString &fileName, qint64 position, const QByteArray &bytes, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite)) {
        *error = file.errorString();
        return false;
    }
    if (!file.seek(position) || file.write(bytes) != bytes.size() || !file.flush()) {
        *error = file.errorString();
        return false;
    }
    // A full disk may only show when the data reaches it.
    if (::fsync(file.handle()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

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
            return showFailure(LastError, QString::fromLatin1(kMsgWriteProtected).arg(fileName));
        if (!rewriteWithTag(fileName, sideFileName, padSize, newSize, oldSize)) {
            showError(QStringLiteral("Error writing cached tag. 0 bytes written.\r") + LastError);
            return false;
        }
        return true;
    }
    // In place: the new frames, then zeros up to the old tag's end, under a
    // header that keeps the old tag's size.
    const QByteArray side = readHead(sideFileName, newSize);
    const QByteArray oldHeader = readHead(fileName, 10);
    QString error;
    if (side.size() < 10 || !side.startsWith("ID3"))
        error = QStringLiteral("Error reading tag. 0 bytes read.");
    else if (oldHeader.size() < 10 || !oldHeader.startsWith("ID3") || oldSize < newSize)
        error = QStringLiteral("The tag of %1 changed since it was measured; nothing was written.").arg(fileName);
    else if (TReadOnlyGuard(fileName).isReadOnly())
        error = QString::fromLatin1(kMsgWriteProtected).arg(fileName);
    if (error.isEmpty()) {
        QByteArray tag(oldSize, '\0');
        tag.replace(0, side.size(), side);
        tag[4] = oldHeader[4];
        tag[5] = '\0';
        QByteArray size;
        ID32Bytes::WriteSyncSafe32(size, quint32(oldSize - 10));
        tag.replace(6, 4, size);
        if (writeAt(fileName, 0, tag, &error))
            return true;
        error = QStringLiteral("Error writing cached tag. 0 bytes written.\r") + error;
    }
    return showFailure(LastError, error);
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
        return showFailure(LastError, QStringLiteral("Error reading tag. 0 bytes read."));
    if (TReadOnlyGuard(fileName).isReadOnly())
        return showFailure(LastError, QString::fromLatin1(kMsgWriteProtected).arg(fileName));
    QString error;
    if (!writeAt(fileName, 0, tag, &error)) {
        LastError = error;
        showError(QStringLiteral("Error writing cached tag. 0 bytes written.\r") + error);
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
        TagModelServices::userInterface().showInformation(QStringLiteral("Error saving tag for file...\r") + LastError);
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
        return showFailure(LastError, QString::fromLatin1(kMsgWriteProtected).arg(fileName));
    QString error;
    if (oldSize > fileSize
        || !SafeFileRewrite::RewriteFileVerified(fileName, {TPiece::range(fileName, oldSize, fileSize - oldSize)},
                                                 &error)) {
        return showFailure(LastError, QStringLiteral("Error saving tag for file...\r") + fileName
                                          + QStringLiteral("\r") + error);
    }
    return true;
}

bool TMP3Object::CommitID31File(const QString &fileName, const QString &sideFileName)
{
    LastError.clear();
    TReadOnlyGuard readOnly(fileName);
    if (!MayWriteFile(readOnly, fileName, OverrideReadOnly, LastError))
        return false;
    const QByteArray block = readHead(sideFileName, TID31Object::BlockSize);
    if (block.size() != TID31Object::BlockSize || !block.startsWith("TAG"))
        return showFailure(LastError, QStringLiteral("Error reading ID3v1.x tag. 0 bytes read."));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return showFailure(LastError, file.errorString());
    const qint64 size = file.size();
    const bool hasBlock = size >= TID31Object::BlockSize && file.seek(size - TID31Object::BlockSize)
                          && file.read(3) == "TAG";
    file.close();
    QString error;
    if (!writeAt(fileName, hasBlock ? size - TID31Object::BlockSize : size, block, &error)) {
        // An append that failed half-way (a full disk) must not leave a piece
        // of a block behind that every later read would stumble over.
        if (!hasBlock && ::truncate(QFile::encodeName(fileName).constData(), size) != 0)
            error += QStringLiteral("\r") + QString::fromLocal8Bit(std::strerror(errno));
        LastError = error;
        showError(QStringLiteral("Error writing cached ID3v1 tag. 0 bytes written.\r") + error);
        return false;
    }
    return true;
}

bool TMP3Object::CommitLyrics3File(const QString &fileName, const QString &sideFileName)
{
    LastError.clear();
    if (!QFileInfo::exists(sideFileName))
        return true;
    TReadOnlyGuard readOnly(fileName);
    if (!MayWriteFile(readOnly, fileName, OverrideReadOnly, LastError))
        return false;
    const qint64 l3Size = QFileInfo(sideFileName).size();
    Lyrics3SideFileSize = l3Size;
    const QByteArray lyrics = readHead(sideFileName, l3Size);
    if (lyrics.size() != l3Size || l3Size == 0)
        return showFailure(LastError, QStringLiteral("Error reading L3 tag. 0 bytes read."));

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return showFailure(LastError, file.errorString());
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
        showError(QStringLiteral("Error writing cached L3 tag. 0 bytes written.\r") + error);
        return false;
    }
    return true;
}

int TMP3Object::IndexOfRating() const
{
    return ID32->IndexOfUserText(QString::fromLatin1(kUserTextRating));
}
