// Frames the tag keeps without decoding them, and how their bodies change
// between ID3v2.3 and ID3v2.4.

#include "ID32Frames.h"

#include <optional>

using namespace ID32Bytes;
using namespace ID32Text;

namespace {

// Chapters hold frames that may hold chapters; deeper nesting is not followed.
constexpr int kMaxNesting = 4;

bool isEncoding(char byte)
{
    return IsKnownEncoding(uint8_t(byte));
}

// Texts as 2.3 stores them: every string of a UTF-8 or UTF-16BE run in UTF-16
// with its own byte order mark, the strings ended as UTF-16 ends them.
QByteArray textsAs23(const QByteArray &bytes, uint8_t encoding)
{
    QByteArray out;
    const QStringList parts = Decode(bytes, encoding).split(QChar(0));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out.append(Terminator(Utf16Bom));
        if (!parts[i].isEmpty())
            out.append(Encode(parts[i], Utf16Bom));
    }
    return out;
}

// The body of a frame with texts after an encoding byte, made fit for 2.3: the
// texts from textFrom on (up to textEnd, -1 for the end or the first terminator
// when onlyFirstText) re-encoded, everything else kept.
QByteArray reencodedFor23(const QByteArray &body, qint64 textFrom, bool onlyFirstText)
{
    const uint8_t encoding = uint8_t(body[0]);
    if (encoding != Utf16BE && encoding != Utf8)
        return body;
    qint64 textEnd = body.size();
    if (onlyFirstText) {
        qint64 pos = textFrom;
        ReadTerminated(body, pos, body.size(), encoding);
        textEnd = pos;
    }
    QByteArray out(1, char(Utf16Bom));
    out += body.mid(1, textFrom - 1);
    out += textsAs23(body.mid(textFrom, textEnd - textFrom), encoding);
    out += body.mid(textEnd);
    return out;
}

// Where the texts of the frames that carry an encoding begin; -1 for a frame
// without texts of its own encoding. firstOnly: a description, then other data.
qint64 textStart(const QString &id, const QByteArray &body, bool *firstOnly)
{
    *firstOnly = false;
    if (body.isEmpty() || !isEncoding(body[0]))
        return -1;
    if (id.startsWith(QLatin1Char('T')))
        return 1;
    if (id == QLatin1String("COMM") || id == QLatin1String("USLT"))
        return body.size() >= 4 ? 4 : -1;
    if (id == QLatin1String("WXXX")) {
        *firstOnly = true;
        return 1;
    }
    if (id == QLatin1String("APIC")) {
        const qint64 mimeEnd = body.indexOf('\0', 1);
        *firstOnly = true;
        return mimeEnd < 0 || mimeEnd + 2 > body.size() ? -1 : mimeEnd + 2;
    }
    return -1;
}

// Bytes in front of the frames that a chapter (CHAP) or a table of contents
// (CTOC) embeds; -1 when the body is cut short.
qint64 embeddedFramesStart(const QString &id, const QByteArray &body)
{
    qint64 pos = body.indexOf('\0');
    if (pos < 0)
        return -1;
    ++pos;
    if (id == QLatin1String("CHAP"))
        pos += 16; // start and end time, start and end offset
    else if (pos + 2 <= body.size()) {
        const int entries = uint8_t(body[pos + 1]);
        pos += 2;
        for (int i = 0; i < entries && pos >= 0; ++i) {
            const qint64 end = body.indexOf('\0', pos);
            pos = end < 0 ? -1 : end + 1;
        }
    } else {
        pos = -1;
    }
    return pos <= body.size() ? pos : -1;
}

std::optional<QByteArray> convertedBody(const QString &id, const QByteArray &body, uint8_t fromVersion,
                                        bool toV24, int depth);

// The frames a chapter or table of contents embeds, in the other version.
std::optional<QByteArray> convertedEmbeddedFrames(const QByteArray &frames, uint8_t fromVersion, bool toV24,
                                                  int depth)
{
    if (depth >= kMaxNesting)
        return std::nullopt;
    QByteArray out;
    qint64 pos = 0;
    while (frames.size() - pos >= 10 && frames[pos] != '\0') {
        TID32FrameHeader header;
        header.ReadFromBuffer(frames, pos, fromVersion == 4);
        if (!header.IdIsWellFormed() || !header.SizeLegal || header.Size > frames.size() - pos)
            return std::nullopt;
        QByteArray body = frames.mid(pos, header.Size);
        pos += header.Size;
        if (!TakeStorageFlagsOff(body, header.FormatFlags, fromVersion, false))
            return std::nullopt;
        const std::optional<QByteArray> converted =
            convertedBody(header.FrameID, body, fromVersion, toV24, depth + 1);
        if (!converted || (toV24 && converted->size() > kMaxSyncSafe))
            return std::nullopt;
        TID32FrameHeader plain(header.FrameID);
        plain.Size = converted->size();
        plain.WriteTo(out, toV24);
        out += *converted;
    }
    // Padding behind the frames stays.
    return out + frames.mid(pos);
}

std::optional<QByteArray> convertedBody(const QString &id, const QByteArray &body, uint8_t fromVersion,
                                        bool toV24, int depth)
{
    if (id == QLatin1String("CHAP") || id == QLatin1String("CTOC")) {
        const qint64 start = embeddedFramesStart(id, body);
        if (start < 0)
            return std::nullopt;
        const std::optional<QByteArray> frames =
            convertedEmbeddedFrames(body.mid(start), fromVersion, toV24, depth);
        if (!frames)
            return std::nullopt;
        return body.left(start) + *frames;
    }
    if (toV24)
        return body; // 2.4 knows every encoding of 2.3
    bool firstOnly = false;
    const qint64 from = textStart(id, body, &firstOnly);
    return from < 0 ? body : reencodedFor23(body, from, firstOnly);
}

} // namespace

bool TID32RawFrame::CanWriteAs(bool writeV24) const
{
    if (SourceVersion == (writeV24 ? 4 : 3))
        return true;
    return FormatFlags == 0 && convertedBody(FrameID, Body, SourceVersion, writeV24, 0).has_value();
}

bool TID32RawFrame::WriteToStream(QByteArray &out, bool writeV24) const
{
    const bool sameVersion = SourceVersion == (writeV24 ? 4 : 3);
    std::optional<QByteArray> body;
    if (sameVersion)
        body = Body;
    else if (FormatFlags == 0)
        body = convertedBody(FrameID, Body, SourceVersion, writeV24, 0);
    if (!body)
        return false;
    // The status flags mean other things in the other version.
    TID32FrameHeader header(FrameID);
    header.Size = body->size();
    header.StatusFlags = sameVersion ? StatusFlags : 0;
    header.FormatFlags = FormatFlags;
    header.WriteTo(out, writeV24);
    out += *body;
    return true;
}
