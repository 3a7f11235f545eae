#pragma once

// Builds ID3v2 tags as bytes for the tests.

#include <QBuffer>
#include <QByteArray>
#include <QList>

#include <utility>

namespace tagbytes {

inline QByteArray syncSafe(quint32 v)
{
    QByteArray out;
    out.append(char((v >> 21) & 0x7F)).append(char((v >> 14) & 0x7F)).append(char((v >> 7) & 0x7F)).append(char(v & 0x7F));
    return out;
}

inline QByteArray bigEndian(quint32 v)
{
    QByteArray out;
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    return out;
}

// One frame: id, size (sync-safe or big-endian), two flag bytes, body.
inline QByteArray frame(const char *id, const QByteArray &body, bool syncSafeSize, char status = 0, char format = 0)
{
    QByteArray out(id, 4);
    out += syncSafeSize ? syncSafe(quint32(body.size())) : bigEndian(quint32(body.size()));
    out.append(status).append(format);
    return out + body;
}

inline QByteArray frame3(const char *id, const QByteArray &body) { return frame(id, body, false); }
inline QByteArray frame4(const char *id, const QByteArray &body) { return frame(id, body, true); }

// Header with the size of frames + padding.
inline QByteArray tag(int version, const QByteArray &frames, int padding = 0, char flags = 0)
{
    QByteArray out("ID3");
    out.append(char(version)).append('\0').append(flags);
    out += syncSafe(quint32(frames.size() + padding));
    out += frames;
    out += QByteArray(padding, '\0');
    return out;
}

// Encoding byte 0 and Latin-1 text.
inline QByteArray latin1Text(const char *text)
{
    return QByteArray(1, '\0') + QByteArray(text);
}

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The frames of a written tag (header sizes big-endian for 2.3, sync-safe for
// 2.4), id and body, in order.
inline QList<std::pair<QByteArray, QByteArray>> framesOf(const QByteArray &tagBytes)
{
    const bool v24 = tagBytes.size() > 3 && tagBytes[3] == 4;
    QList<std::pair<QByteArray, QByteArray>> frames;
    qsizetype pos = 10;
    while (pos + 10 <= tagBytes.size() && tagBytes[pos] != '\0') {
        const auto *b = reinterpret_cast<const uchar *>(tagBytes.constData() + pos + 4);
        const quint32 size = v24 ? (quint32(b[0]) << 21 | quint32(b[1]) << 14 | quint32(b[2]) << 7 | b[3])
                                 : (quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3]);
        frames.append({tagBytes.mid(pos, 4), tagBytes.mid(pos + 10, size)});
        pos += 10 + size;
    }
    return frames;
}

// Every body of frame id, in order.
inline QList<QByteArray> frameBodies(const QByteArray &tagBytes, const char *id)
{
    QList<QByteArray> bodies;
    for (const auto &[frameId, body] : framesOf(tagBytes))
        if (frameId == id)
            bodies << body;
    return bodies;
}

// The body of the first frame `id`; empty when absent.
inline QByteArray findFrameBody(const QByteArray &tagBytes, const char *id, int *count = nullptr)
{
    const QList<QByteArray> bodies = frameBodies(tagBytes, id);
    if (count)
        *count = int(bodies.size());
    return bodies.value(0);
}

// Frame ids of a written tag, in order.
inline QList<QByteArray> frameIds(const QByteArray &tagBytes)
{
    QList<QByteArray> ids;
    for (const auto &frame : framesOf(tagBytes))
        ids << frame.first;
    return ids;
}

// Reads a tag held in memory into an ID3v2 tag object, fully or lightly.
template <class Tag>
void readTag(Tag &tag, const QByteArray &bytes, const QString &fileName, bool light = false)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    if (light)
        tag.ReadFromStreamLight(&buffer, fileName);
    else
        tag.ReadFromStream(&buffer, fileName);
}

} // namespace tagbytes
