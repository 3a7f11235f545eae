/*
 * Reads byte ranges clamped to the stream's size and measures an APE tag backwards from its footer
 * with them. Short data gives a short or empty result, while device failures throw
 * EAudioStreamError.
 */
#include "AbstractAudioType.h"

#include <QIODevice>
#include <QtEndian>

QByteArray ReadAudioStreamAt(QIODevice *stream, qint64 pos, qint64 count)
{
    if (!stream || pos < 0 || count <= 0)
        return {};
    const qint64 size = stream->size();
    if (pos >= size)
        return {};
    // With size 100, pos 90 and count 32, only 10 bytes are requested, which also bounds the
    // buffer allocated below.
    count = qMin(count, size - pos);
    if (!stream->seek(pos))
        throw EAudioStreamError("cannot seek in the audio stream");
    QByteArray data(count, Qt::Uninitialized);
    const qint64 got = stream->read(data.data(), count);
    if (got < 0)
        throw EAudioStreamError(stream->errorString().toStdString());
    data.truncate(got);
    return data;
}

qint64 APETagSizeBefore(QIODevice *stream, qint64 floor, qint64 end)
{
    constexpr qint64 kFrame = 32; // header and footer alike
    if (end - floor < kFrame)
        return 0;
    const QByteArray footer = ReadAudioStreamAt(stream, end - kFrame, kFrame);
    if (footer.size() < kFrame || !footer.startsWith("APETAGEX"))
        return 0;
    // The size counts the items and the footer; a header is flagged in the top bit.
    const bool hasHeader = qFromLittleEndian<quint32>(footer.constData() + 20) & 0x80000000u;
    // Widening to 64 bits before adding the header keeps a huge stored size from wrapping past the
    // range check; a stored 200 with the header flag gives 232.
    const qint64 size =
        qint64(qFromLittleEndian<quint32>(footer.constData() + 12)) + (hasHeader ? kFrame : 0);
    if (size < kFrame || size > end - floor)
        return 0;
    // A flagged header must also be found at the computed start, or the size is rejected.
    if (hasHeader && !ReadAudioStreamAt(stream, end - size, 8).startsWith("APETAGEX"))
        return 0;
    return size;
}

QString ChannelCountText(quint8 channels)
{
    switch (channels) {
    case 1:
        return QStringLiteral("Mono");
    case 2:
        return QStringLiteral("Stereo");
    default:
        return QStringLiteral("Unknown");
    }
}
