#include "AbstractAudioType.h"

#include <QIODevice>

QByteArray ReadAudioStreamAt(QIODevice *stream, qint64 pos, qint64 count)
{
    if (!stream || pos < 0 || count <= 0)
        return {};
    const qint64 size = stream->size();
    if (pos >= size)
        return {};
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
