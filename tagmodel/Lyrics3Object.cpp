/*
 * Reads and writes the Lyrics3 v2 tag near the end of an audio file: a begin mark, fields of a
 * three-letter id, a five-digit size and a body, then a six-digit size and an end mark. FindTag
 * measures the tag from its tail and sets the TagSize that ReadFromStream needs; Decode takes the
 * bytes directly. Both lead to DecodeData, where the field readers advance one shared Position
 * through Data. ToBytes builds the tag anew from the members, and WriteToStream sends it out, with
 * failures left in LastError.
 */
#include "Lyrics3Object.h"

#include "TagModelServices.h"
#include "platform/TextCodecs.h"

#include <QIODevice>

namespace {

const char kBegin[] = "LYRICSBEGIN";
constexpr int kBeginSize = 11;
const char kEnd[] = "LYRICS200";
// Decoding ends at an id not listed here, so a new field needs an entry here as well as a branch
// in DecodeFields.
const char *const kFieldIDs[] = {"IND", "LYR", "INF", "AUT", "EAL", "EAR", "ETT", "IMG"};

bool allDigits(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return false;
    for (char c : bytes) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A CR ends a line and the byte after it (the LF) is skipped.
QStringList splitLines(const QByteArray &body, bool keepEmptyLast)
{
    // The bytes "a\r\nb\r\n" give a and b, and with keepEmptyLast a third, empty line. An LF
    // without a CR before it stays in the text.
    QStringList lines;
    QByteArray current;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) == '\r') {
            lines.append(TextCodecs::fromWindows1252(current));
            current.clear();
            ++i;
        } else {
            current.append(body.at(i));
        }
    }
    if (keepEmptyLast || !current.isEmpty())
        lines.append(TextCodecs::fromWindows1252(current));
    return lines;
}

QString trimRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.left(end);
}

} // namespace

// Pads but never shortens: 32 at width 6 gives 000032, while a wider number comes back whole.
// ToBytes therefore checks its limits before calling this.
QString TLyrics3Object::PadNumber(qint64 number, int width)
{
    return QString::number(number).rightJustified(width, QLatin1Char('0'));
}

// Expects the end mark just in front of the last id31Size bytes, then steps back by the size
// written there to confirm the begin mark. On success the stream stands behind the begin mark and
// must be moved back before ReadFromStream.
bool TLyrics3Object::FindTag(QIODevice *stream, int id31Size, qint64 audioStart)
{
    Present = false;
    TagSize = 0;
    if (!stream)
        return false;
    const qint64 size = stream->size();
    const qint64 trailerAt = size - id31Size - TrailerSize;
    if (id31Size < 0 || trailerAt < 0 || !stream->seek(trailerAt))
        return false;
    const QByteArray trailer = stream->read(TrailerSize);
    if (trailer.size() != TrailerSize || trailer.mid(6) != kEnd || !allDigits(trailer.left(6)))
        return false;

    // The size field counts from the begin mark up to itself, so the trailer is added: 000032
    // means 47 bytes in all.
    const qint64 tagSize = trailer.left(6).toLongLong() + TrailerSize;
    const qint64 tagStart = size - id31Size - tagSize;
    // A size field pointing into the ID3v2 tag or before the file is not a tag.
    if (tagStart < qMax<qint64>(0, audioStart) || !stream->seek(tagStart)
        || stream->read(kBeginSize) != kBegin)
        return false;

    TagSize = tagSize;
    Present = true;
    return true;
}

// The stream must stand at the begin mark, with TagSize set by FindTag. True means the tag was
// read; an error in a field is shown by DecodeData and does not change the result.
bool TLyrics3Object::ReadFromStream(QIODevice *stream)
{
    if (!stream || TagSize < kBeginSize + TrailerSize)
        return false;
    const QByteArray tag = stream->read(TagSize);
    if (tag.size() < kBeginSize || !tag.startsWith(kBegin))
        return false;
    DecodeData(tag);
    return true;
}

void TLyrics3Object::Decode(const QByteArray &tag)
{
    TagSize = tag.size();
    Present = true;
    DecodeData(tag);
}

void TLyrics3Object::DecodeData(const QByteArray &tag)
{
    Data = tag;
    DecodeError.clear();
    DecodeFields();
    Data.clear();
    if (!DecodeError.isEmpty()) {
        TagModelServices::userInterface().showError(
            QStringLiteral("Unknown error occured while decoding Lyrics 3. Error: ") + DecodeError);
    }
}

// False means the bytes ran out. An unknown id returns true with FieldOK false, which ends
// DecodeFields without an error message.
bool TLyrics3Object::ReadFieldID(QString &id)
{
    QByteArray bytes;
    if (!ReadFieldBytes(3, bytes))
        return false;
    id = QString::fromLatin1(bytes);
    FieldOK = false;
    for (const char *known : kFieldIDs) {
        if (bytes == known)
            FieldOK = true;
    }
    return true;
}

bool TLyrics3Object::ReadFieldSize(qint64 &size)
{
    QByteArray bytes;
    if (!ReadFieldBytes(5, bytes))
        return false;
    if (!allDigits(bytes)) {
        DecodeError = QStringLiteral("'%1' is not a valid field length").arg(QString::fromLatin1(bytes));
        return false;
    }
    size = bytes.toLongLong();
    return true;
}

// A negative limit stands for the end of Data, which a short stream read can leave smaller than
// TagSize. Position moves only on success.
bool TLyrics3Object::ReadFieldBytes(qint64 count, QByteArray &bytes, qint64 limit)
{
    if (limit < 0 || limit > Data.size())
        limit = Data.size();
    if (count < 0 || Position < 0 || Position + count > limit) {
        DecodeError = QStringLiteral("a field runs past the end of the tag");
        return false;
    }
    bytes = Data.mid(Position, count);
    Position += count;
    return true;
}

void TLyrics3Object::DecodeFields()
{
    FieldOK = true;
    Position = kBeginSize;
    // After the last field Position equals TagSize - TrailerSize, so the loop runs once more,
    // takes three digits of the size field for an id, and ends quietly because they match no known
    // one.
    while (Position <= TagSize - TrailerSize && FieldOK) {
        QString id;
        if (!ReadFieldID(id))
            return;
        if (!FieldOK)
            return;
        qint64 length = 0;
        if (!ReadFieldSize(length))
            return;
        // A body never reaches into the size field and end mark.
        QByteArray body;
        if (!ReadFieldBytes(length, body, TagSize - TrailerSize))
            return;

        if (id == QLatin1String("IND")) {
            // Indicators beyond the two known ones are skipped with the body.
            HasLyrics = body.size() > 0 && body.at(0) == '1';
            HasTimeStamps = body.size() > 1 && body.at(1) == '1';
        } else if (id == QLatin1String("AUT")) {
            Author = TextCodecs::fromWindows1252(body);
        } else if (id == QLatin1String("EAL")) {
            ExtAlbum = TextCodecs::fromWindows1252(body);
        } else if (id == QLatin1String("EAR")) {
            ExtArtist = TextCodecs::fromWindows1252(body);
        } else if (id == QLatin1String("ETT")) {
            ExtTitle = TextCodecs::fromWindows1252(body);
        } else if (id == QLatin1String("LYR")) {
            LyricsBytes = body;
            LyricsLines = splitLines(body, false);
        } else if (id == QLatin1String("INF")) {
            InfoBytes = body;
            InfoLines = splitLines(body, true);
        } else if (id == QLatin1String("IMG")) {
            ImageBytes = body;
            ImageLines = splitLines(body, false);
            ImageFiles.clear();
            ImageDescriptions.clear();
            ImageTimeStamps.clear();
            // A missing part becomes an empty string, so the three lists stay equally long:
            // "a.jpg||Cover" gives file a.jpg, description Cover and an empty time stamp.
            for (const QString &line : std::as_const(ImageLines)) {
                const QStringList parts = line.split(QStringLiteral("||"));
                ImageFiles.append(parts.value(0));
                ImageDescriptions.append(parts.value(1));
                ImageTimeStamps.append(parts.value(2));
            }
            ReadDescriptions = ImageDescriptions;
        }
    }
}

// An empty result with ok true means there is no text to store; with ok false LastError tells
// which text or limit stopped it, and no partial tag is returned.
QByteArray TLyrics3Object::ToBytes(bool *ok)
{
    if (ok)
        *ok = true;
    LastError.clear();
    HasLyrics = !LyricsLines.isEmpty();

    const QString crlf = QStringLiteral("\r\n");
    QString lyrics;
    for (const QString &line : std::as_const(LyricsLines))
        lyrics += line + crlf;
    QString info;
    for (const QString &line : std::as_const(InfoLines))
        info += line + crlf;
    // Drops the line break added after the last line and any blank lines before it; information
    // made only of blanks becomes empty and gets no field.
    info = trimRight(info);
    // A tag that was read and whose image lines nobody rebuilt keeps them whole.
    const bool keepReadLines = !ImageLines.isEmpty() && ImageDescriptions == ReadDescriptions;
    const QString images = (keepReadLines ? ImageLines : ImageDescriptions).join(crlf);

    struct Field
    {
        const char *id;
        const char *name;
        const QString &text;
    };
    const Field fields[] = {
        {"AUT", "author", Author},       {"EAL", "album", ExtAlbum},
        {"EAR", "artist", ExtArtist},    {"ETT", "title", ExtTitle},
        {"LYR", "lyrics", lyrics},       {"INF", "information", info},
        {"IMG", "images", images},
    };

    QByteArray body;
    // The 10 is the IND field: 3 id, 5 size and 2 flag bytes. With the author Bob alone the total
    // is 11 + 10 + 8 + 3 = 32; the trailer is not counted.
    qint64 total = kBeginSize + 10;
    bool any = false;
    for (const Field &field : fields) {
        if (field.text.isEmpty())
            continue;
        any = true;
        bool lossless = true;
        const QByteArray bytes = TextCodecs::toWindows1252(field.text, &lossless);
        if (!lossless) {
            LastError = QStringLiteral("The Lyrics3 %1 text holds characters that an 8-bit tag cannot store.")
                            .arg(QLatin1String(field.name));
        } else if (bytes.size() > MaxBodySize) {
            LastError = QStringLiteral("The Lyrics3 %1 text is longer than %2 bytes.")
                            .arg(QLatin1String(field.name))
                            .arg(MaxBodySize);
        }
        if (!LastError.isEmpty())
            break;
        body += field.id;
        body += PadNumber(bytes.size(), 5).toLatin1();
        body += bytes;
        total += 8 + bytes.size();
    }
    if (LastError.isEmpty() && total > MaxSizeField)
        LastError = QStringLiteral("The Lyrics3 tag is longer than %1 bytes.").arg(MaxSizeField);
    if (!LastError.isEmpty()) {
        if (ok)
            *ok = false;
        return {};
    }
    if (!any)
        return {};

    QByteArray tag = QByteArray(kBegin) + "IND00002";
    tag += HasLyrics ? '1' : '0';
    tag += HasTimeStamps ? '1' : '0';
    tag += body;
    tag += PadNumber(total, 6).toLatin1();
    tag += kEnd;
    return tag;
}

// Writes at the stream's current position. Without any text to store nothing is written and the
// result is still true.
bool TLyrics3Object::WriteToStream(QIODevice *stream)
{
    bool ok = true;
    const QByteArray tag = ToBytes(&ok);
    if (!ok)
        return false;
    if (tag.isEmpty())
        return true;
    if (!stream || stream->write(tag) != tag.size()) {
        LastError = QStringLiteral("The Lyrics3 tag could not be written.");
        return false;
    }
    return true;
}
