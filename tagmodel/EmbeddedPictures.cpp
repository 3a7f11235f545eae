/*
 * Decodes pictures held in Vorbis comments into TAPICFrame objects and writes a frame's bytes into
 * a new file. ExtractOggPictureToFolder runs the whole path: ReadOggVorbisPictures opens the file
 * and passes its comment entries to VorbisCommentPictures, which has picture blocks decoded by
 * ParseFlacPictureBlock, and the first frame of the wanted type goes to ExportPictureFrame.
 * Damaged entries are dropped without a message, while an unreadable file or a failed export
 * travels up as an error text that the outermost function shows.
 */
#include "EmbeddedPictures.h"

#include "AbstractAudioType.h"
#include "MP3Object.h"
#include "MP3ObjectConstUnit.h"
#include "OggVorbisAudioTypeEx.h"
#include "RegularFile.h"
#include "TagModelServices.h"
#include "VorbisComments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtEndian>

namespace {

constexpr quint8 kFrontCover = 3;
// The ID3v2 picture types end with the publisher's logo; a reader shows nothing beyond.
constexpr quint32 kLastPictureType = 20;

// Reads a big-endian length and the bytes it announces; false when they are not all there.
class TBlockReader {
public:
    // The reader keeps a view and no copy, so the block's bytes must outlive it.
    explicit TBlockReader(QByteArrayView block) : m_block(block) {}
    bool Number(quint32 &value)
    {
        if (m_block.size() - m_pos < 4)
            return false;
        value = qFromBigEndian<quint32>(m_block.data() + m_pos);
        m_pos += 4;
        return true;
    }
    // A failure can leave the position behind the length just read, so a caller has to stop at the
    // first false.
    bool Bytes(QByteArrayView &bytes)
    {
        quint32 length = 0;
        // The length is compared with what is left, in 64 bits, before it is narrowed or added to
        // the position. An announced 0xFFFFFFFF therefore fails here instead of wrapping round.
        if (!Number(length) || quint64(length) > quint64(m_block.size() - m_pos))
            return false;
        bytes = m_block.sliced(m_pos, qsizetype(length));
        m_pos += qsizetype(length);
        return true;
    }

private:
    QByteArrayView m_block;
    qsizetype m_pos = 0;
};

// The bytes of a base64 comment value; empty when it is not base64.
QByteArray fromBase64(const QByteArray &value)
{
    // Strict decoding rejects white space too, hence the trimming first. An empty value also ends
    // up as empty bytes, and callers treat both cases as no picture.
    const auto decoded =
        QByteArray::fromBase64Encoding(value.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

void fillFrame(TAPICFrame &frame, quint32 type, const QString &mime, const QString &description,
               const QByteArray &bytes)
{
    frame.Present = true;
    // The limit is applied before narrowing to 8 bits: type 259 becomes 20, where a bare cast
    // would make it 3, a front cover.
    frame.PictureType = quint8(qMin(type, kLastPictureType));
    frame.MIMEType = mime.isEmpty() ? PictureMIMEFromSignature(bytes) : mime;
    frame.Description = description;
    frame.Picture = bytes;
    frame.PictureSize = bytes.size();
    frame.Damaged = false;
}

} // namespace

QString ExportPictureFrame(const TAPICFrame &picture, const QString &path, QString &error)
{
    // The frame's own export name is kept when it parses as a GUID; otherwise, and for the null
    // GUID, a new one is made.
    QString guid = picture.GetExportName();
    if (QUuid::fromString(guid).isNull())
        guid = QUuid::createUuid().toString().toUpper();
    QString ext = picture.GetFileExtForMIME();
    // Without an extension from the MIME type, the bytes decide: a signature type of "image/png"
    // gives the part after the slash, "png".
    if (ext.isEmpty())
        ext = PictureMIMEFromSignature(picture.Picture).section(QLatin1Char('/'), 1);
    if (ext == QLatin1String("jpeg"))
        ext = QStringLiteral("jpg");
    if (ext.isEmpty())
        ext = QStringLiteral("bin");
    const QString folder = QFileInfo(path).absolutePath();
    const QString target = QDir(folder).filePath(QStringLiteral("%1.%2").arg(guid, ext));
    QFile out(target);
    // NewOnly makes the open fail when the name already exists, so an existing file is not
    // overwritten. Nothing has been created at that point, so there is nothing to remove.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = out.errorString();
        return QString();
    }
    // QFile buffers its writes, so a full disk may show up only at the flush. The error text is
    // fetched before closing and removing, which can reset it, and the incomplete file does not
    // stay behind.
    if (out.write(picture.Picture) != picture.Picture.size() || !out.flush()) {
        error = out.errorString();
        out.close();
        out.remove();
        return QString();
    }
    return target;
}

bool ParseFlacPictureBlock(QByteArrayView block, TAPICFrame &picture)
{
    TBlockReader reader(block);
    quint32 type = 0;
    QByteArrayView mime;
    QByteArrayView description;
    quint32 ignored = 0;
    QByteArrayView bytes;
    // The reads must follow the order of the fields in the block. The caller's picture stays
    // untouched until every check has passed.
    if (!reader.Number(type) || !reader.Bytes(mime) || !reader.Bytes(description))
        return false;
    // Width, height, colour depth and palette size.
    for (int i = 0; i < 4; ++i)
        if (!reader.Number(ignored))
            return false;
    if (!reader.Bytes(bytes) || bytes.isEmpty())
        return false;
    // "-->": the block names a picture elsewhere instead of holding it.
    if (mime == QByteArrayView("-->"))
        return false;
    fillFrame(picture, type, QString::fromLatin1(mime), UTF8ToWide(description), bytes.toByteArray());
    return true;
}

TPictureFrames VorbisCommentPictures(const QList<QByteArray> &entries)
{
    TPictureFrames pictures;
    QList<QByteArray> coverArt;
    QList<QByteArray> coverArtMime;
    for (const QByteArray &entry : entries) {
        const QString name = TVorbisCommentPacket::EntryName(entry);
        if (name == QLatin1String("METADATA_BLOCK_PICTURE")) {
            const QByteArray block = fromBase64(TVorbisCommentPacket::EntryValue(entry));
            auto frame = std::make_unique<TAPICFrame>();
            if (!block.isEmpty() && ParseFlacPictureBlock(block, *frame))
                pictures.push_back(std::move(frame));
        } else if (name == QLatin1String("COVERART")) {
            // Held back until all entries are seen, because a COVERARTMIME may come before or
            // after the COVERART it describes.
            coverArt << TVorbisCommentPacket::EntryValue(entry);
        } else if (name == QLatin1String("COVERARTMIME")) {
            coverArtMime << TVorbisCommentPacket::EntryValue(entry);
        }
    }
    // The n-th COVERARTMIME goes with the n-th COVERART.
    for (qsizetype i = 0; i < coverArt.size(); ++i) {
        // The index also advances past a damaged picture, so later ones keep their own MIME type.
        // When there are fewer COVERARTMIME entries than pictures, value(i) yields an empty text
        // and fillFrame goes by the bytes.
        const QByteArray bytes = fromBase64(coverArt.at(i));
        if (bytes.isEmpty())
            continue;
        auto frame = std::make_unique<TAPICFrame>();
        fillFrame(*frame, kFrontCover, QString::fromLatin1(coverArtMime.value(i).trimmed()), QString(),
                  bytes);
        pictures.push_back(std::move(frame));
    }
    return pictures;
}

bool ReadOggVorbisPictures(const QString &fileName, TPictureFrames &pictures, QString &error)
{
    pictures.clear();
    QFile file;
    if (!RegularFile::Open(file, fileName, QIODevice::ReadOnly, &error))
        return false;
    TOggVorbisFileInfo info;
    // An exception of another type passes through to the caller.
    try {
        // Another stream in an Ogg file (Opus, say) has no Vorbis comments to read.
        if (!ReadOggFileInfo(&file, info))
            return true;
    } catch (const EAudioStreamError &e) {
        error = QString::fromLocal8Bit(e.what());
        return false;
    }
    if (info.HasComments)
        pictures = VorbisCommentPictures(info.Comment.Entries);
    return true;
}

QString ExtractOggPictureToFolder(const QString &fileName, int pictureType, const QString &path)
{
    const auto failed = [](const QString &message) {
        TagModelServices::userInterface().showError(QString::fromLatin1(MP3ObjectConst::kMsgExtractPicture) +
                                                    message);
        return QString();
    };
    TPictureFrames pictures;
    QString error;
    if (!ReadOggVorbisPictures(fileName, pictures, error))
        return failed(error);
    for (const std::unique_ptr<TAPICFrame> &picture : pictures) {
        // The first match settles the result: if its export fails, later pictures of the same type
        // are not tried.
        if (picture->PictureType != pictureType)
            continue;
        const QString exported = ExportPictureFrame(*picture, path, error);
        return exported.isEmpty() ? failed(error) : exported;
    }
    // No picture of this type is no error, so no message appears; by the return value alone it
    // looks the same as a failure.
    return QString();
}
