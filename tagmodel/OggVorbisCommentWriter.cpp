// The rewrite of an Ogg Vorbis file's comment packet.

#include "OggVorbisAudioTypeEx.h"
#include "RegularFile.h"

#include "AudioContent.h"
#include "SafeFileRewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

bool fail(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
    return false;
}

// The pages behind the headers, from headerEnd on, with the Vorbis stream's sequence
// numbers moved by delta where its header pages changed in number. The pages are
// walked from the first one (oggStart) with the walk of the page check, so the copy
// takes every page of that stream for renumbering that the check counts as one run
// of numbers with its headers: a later chain link of the serial keeps its own
// numbers, as do the pages of other streams and the bytes behind the last page. A
// page is stamped with a new checksum only when its old one held: anything
// unexpected (the file changed since it was checked) fails the copy.
// path names the file in is open on, for the plain copies.
bool copyAudioPages(QFile &in, const QString &path, qint64 oggStart, qint64 headerEnd, quint32 serial,
                    qint64 delta, SafeFileRewrite::TSink &out, QString *errorText)
{
    const auto changed = [&] {
        return fail(errorText, QStringLiteral("The file changed while it was rewritten"));
    };
    const qint64 size = in.size();
    if (delta == 0)
        return out.copyRange(path, headerEnd, size - headerEnd, errorText);
    TOggPageWalk walk(&in, oggStart);
    while (walk.Next()) {
        const qint64 pos = walk.Position();
        const qint64 pageSize = walk.Header().PageSize();
        if (pos < headerEnd) {
            if (pos + pageSize > headerEnd)
                return changed();
            continue;
        }
        QByteArray bytes = walk.Bytes().toByteArray();
        if (walk.Header().Serial == serial && walk.Link() == 0) {
            qToLittleEndian<quint32>(quint32(qint64(walk.Header().Sequence) + delta), bytes.data() + 18);
            qToLittleEndian<quint32>(0, bytes.data() + 22);
            qToLittleEndian<quint32>(OggPageCRC(bytes), bytes.data() + 22);
        }
        if (!out.write(bytes))
            return false;
    }
    if (!walk.Fault().isEmpty() || walk.TrailingStart() < headerEnd)
        return changed();
    return out.copyRange(path, walk.TrailingStart(), size - walk.TrailingStart(), errorText);
}

// The value the reader shows for an entry.
QString shownValue(const QByteArray &entry)
{
    return UTF8ToWide(TVorbisCommentPacket::EntryValue(entry)).trimmed();
}

// A known name whose value the model still shows as read keeps every entry byte
// for byte; a changed one is written once, where the name first stood, and its
// other entries go (else another reader would still show an old value).
QList<QByteArray> mergedEntries(const QList<QByteArray> &entries, const QList<QString> &values)
{
    const QStringList &names = VorbisKnownCommentNames();
    QList<qsizetype> first(names.size(), -1);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const int k = VorbisKnownCommentIndex(TVorbisCommentPacket::EntryName(entries.at(i)));
        if (k >= 0 && first[k] < 0)
            first[k] = i;
    }
    // The reader shows the first entry of a name.
    QList<bool> changed(names.size(), false);
    for (int k = 0; k < names.size(); ++k)
        changed[k] = first[k] < 0 ? !values.at(k).isEmpty()
                                  : shownValue(entries.at(first[k])) != values.at(k).trimmed();
    QList<QByteArray> out;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray &entry = entries.at(i);
        const int k = VorbisKnownCommentIndex(TVorbisCommentPacket::EntryName(entry));
        if (k < 0 || !changed[k])
            out.append(entry);
        else if (i == first[k] && !values.at(k).isEmpty())
            out.append(TVorbisCommentPacket::MakeEntry(names.at(k), values.at(k)));
    }
    for (int k = 0; k < names.size(); ++k) {
        if (first[k] < 0 && changed[k])
            out.append(TVorbisCommentPacket::MakeEntry(names.at(k), values.at(k)));
    }
    return out;
}

} // namespace

bool WriteVorbisCommentsToFile(const TOggVorbisAudioTypeEx &object, const QString &fileName,
                               const QString &extra, QString *errorText)
{
    Q_UNUSED(extra);
    // A link is followed, so the file it names is replaced and the link stays a link.
    const QFileInfo named(fileName);
    const QFileInfo fileInfo(named.exists() ? named.canonicalFilePath() : fileName);
    if (!fileInfo.exists() || !fileInfo.isFile())
        return fail(errorText, QStringLiteral("The file %1 does not exist.").arg(fileName));
    // A file without its owner's write bit counts as read-only, also for root.
    if (!fileInfo.isWritable() || !(fileInfo.permissions() & QFileDevice::WriteOwner))
        return fail(errorText, QStringLiteral("The file %1 is read-only.").arg(fileName));

    const QString path = fileInfo.absoluteFilePath();
    QFile in;
    if (QString why; !RegularFile::Open(in, path, QIODevice::ReadOnly, &why))
        return fail(errorText, QStringLiteral("Cannot open %1: %2").arg(fileName, why));

    TOggVorbisFileInfo info;
    try {
        if (!ReadOggFileInfo(&in, info)) {
            const QString why = WhyNoVorbisCommentsMayBeWritten(fileName);
            return fail(errorText,
                        why.isEmpty() ? QStringLiteral("%1 is not an Ogg Vorbis file.").arg(fileName) : why);
        }
    } catch (const EAudioStreamError &e) {
        return fail(errorText,
                    QStringLiteral("Cannot read %1: %2").arg(fileName, QString::fromStdString(e.what())));
    }
    if (!info.HasComments || !info.Comment.Complete || !info.HeadersComplete)
        return fail(
            errorText,
            QStringLiteral("The Vorbis headers of %1 are damaged; the file was not changed.").arg(fileName));
    if (!info.SetupPacket.startsWith(QByteArrayView("\x05vorbis", 7)))
        return fail(
            errorText,
            QStringLiteral("The Vorbis headers of %1 are damaged; the file was not changed.").arg(fileName));
    if (!info.IdentAloneOnFirstPage || info.SecondPageContinues || !info.SetupEndsPage)
        return fail(
            errorText,
            info.StreamCount > 1
                ? QStringLiteral("%1 holds more than one stream, and the header pages of its Vorbis stream "
                                 "are laid out in a way this program cannot rewrite; the file was not "
                                 "changed.")
                      .arg(fileName)
                : QStringLiteral("The Vorbis header pages of %1 are laid out in an unsupported way; the "
                                 "file was not changed.")
                      .arg(fileName));
    // The pages behind the headers are copied, and renumbered when the headers take
    // another number of pages: a damaged page would then come out looking sound, and
    // a decoder that dropped it before would now play it. So every page must be sound.
    try {
        if (const QString fault = FindOggPageFault(&in, info.ID3v2Size); !fault.isEmpty())
            return fail(
                errorText,
                QStringLiteral("%1 is damaged: %2. Its tags were not written; the file was not changed.")
                    .arg(fileName, fault));
    } catch (const EAudioStreamError &e) {
        return fail(errorText,
                    QStringLiteral("Cannot read %1: %2").arg(fileName, QString::fromStdString(e.what())));
    }

    const QStringList &names = VorbisKnownCommentNames();
    QList<QString> values(names.size());
    for (int k = 0; k < names.size(); ++k)
        values[k] = GetVorbisComment(object, names.at(k));

    TVorbisCommentPacket comment = info.Comment;
    comment.Entries = mergedEntries(info.Comment.Entries, values);
    const QByteArray commentPacket = comment.Render();

    const quint8 lastFlags = info.LastHeaderPageFlags & TOggPageHeader::FlagLast;
    QList<TOggPage> pages = PaginateOggPackets({commentPacket, info.SetupPacket}, info.Serial,
                                               info.SecondPageSequence, lastFlags);
    if (pages.size() != info.HeaderPageCount) {
        // Each header on pages of its own, as other writers lay them out: when that
        // keeps the number of pages, the pages behind keep their numbers and bytes.
        QList<TOggPage> apart = PaginateOggPackets({commentPacket}, info.Serial, info.SecondPageSequence);
        apart += PaginateOggPackets({info.SetupPacket}, info.Serial,
                                    info.SecondPageSequence + quint32(apart.size()), lastFlags);
        if (apart.size() == info.HeaderPageCount)
            pages = apart;
    }
    const qint64 delta = qint64(pages.size()) - info.HeaderPageCount;

    // A Skeleton stream from version 4 on records byte positions of the file (its
    // length, where content starts, an index of pages), which headers of another
    // size would make wrong: its pages could not stay as they are.
    qint64 oldHeaderBytes = 0;
    for (const TOggVorbisFileInfo::THeaderPage &page : info.HeaderRegion)
        oldHeaderBytes += page.Vorbis ? page.Size : 0;
    qint64 newHeaderBytes = 0;
    for (const TOggPage &page : pages)
        newHeaderBytes += page.Header.PageSize();
    if (info.SkeletonVersion >= 4 && newHeaderBytes != oldHeaderBytes)
        return fail(errorText,
                    QStringLiteral("%1 holds more than one stream: its Skeleton stream records where "
                                   "the pages of the file lie, and new Vorbis comments would move them. "
                                   "Its tags were not written; the file was not changed.")
                        .arg(fileName));

    // The safe rewrite keeps the file as it was until the new one is complete. The
    // new header pages take the places of the old ones, in order, the pages of other
    // streams among them staying where they were; pages beyond the old number
    // follow the last of the old places.
    const auto writer = [&](SafeFileRewrite::TSink &out, QString *why) {
        if (!out.copyRange(path, 0, info.SecondPagePos, why))
            return false;
        qsizetype next = 0;
        int vorbisPagesLeft = info.HeaderPageCount;
        for (const TOggVorbisFileInfo::THeaderPage &old : info.HeaderRegion) {
            if (!old.Vorbis) {
                if (!out.copyRange(path, old.Position, old.Size, why))
                    return false;
                continue;
            }
            const qsizetype upTo = --vorbisPagesLeft == 0 ? pages.size() : qMin(next + 1, pages.size());
            for (; next < upTo; ++next) {
                if (!out.write(pages.at(next).Render()))
                    return false;
            }
        }
        try {
            return copyAudioPages(in, path, info.ID3v2Size, info.HeaderEnd, info.Serial, delta, out, why);
        } catch (const EAudioStreamError &e) {
            *why = QString::fromStdString(e.what());
            return false;
        }
    };
    QString why;
    if (!SafeFileRewrite::RewriteFileWith(path, writer, &why))
        return fail(errorText, QStringLiteral("Cannot write the new copy of %1: %2").arg(fileName, why));
    return true;
}
