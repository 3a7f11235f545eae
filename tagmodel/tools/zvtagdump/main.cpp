// zvtagdump FILE...: one JSON object per file and line with the stream
// properties, the fields by role and the ID3v2 frame ids in file order. A test
// aid; its output is kept stable because tests compare it.

#include "tagmodel/MP3Object.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace {

QString jsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// The frame ids of the tag at the start of the file, in the order they are stored.
QStringList frameIdsInOrder(const QString &fileName, const TID32Object &tag)
{
    QStringList ids;
    if (!tag.HasTag || !tag.Header.IsSupportedVersion() || tag.Header.TagSize <= 0)
        return ids;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(10))
        return ids;
    QByteArray data = file.read(tag.Header.TagSize);
    const int version = tag.Header.Version;
    if (version == 3 && tag.Header.Unsynchronisation)
        data = TID32Object::RemoveUnsynchronisation(data);
    qint64 pos = 0;
    auto be32 = [&](qint64 at) {
        return (quint32(quint8(data[at])) << 24) | (quint32(quint8(data[at + 1])) << 16)
               | (quint32(quint8(data[at + 2])) << 8) | quint32(quint8(data[at + 3]));
    };
    auto syncSafe = [&](qint64 at) {
        return (quint32(quint8(data[at]) & 0x7F) << 21) | (quint32(quint8(data[at + 1]) & 0x7F) << 14)
               | (quint32(quint8(data[at + 2]) & 0x7F) << 7) | quint32(quint8(data[at + 3]) & 0x7F);
    };
    if (tag.Header.ExtendedHeader && data.size() >= 4)
        pos = version == 3 ? 4 + qint64(be32(0)) : qint64(syncSafe(0));
    const bool syncSafeSizes = version == 4 && tag.SyncSafeFrameSizes;
    while (pos + 10 <= data.size()) {
        const QByteArray id = data.mid(pos, 4);
        bool valid = true;
        for (const char c : id)
            valid = valid && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        if (!valid)
            break;
        const qint64 size = syncSafeSizes ? syncSafe(pos + 4) : be32(pos + 4);
        if (size < 0 || pos + 10 + size > data.size())
            break;
        ids << QString::fromLatin1(id);
        pos += 10 + size;
    }
    return ids;
}

int channelCount(const TMP3Object &object)
{
    if (!object.AudioType)
        return 0;
    switch (object.FileTypeCode) {
    case MP3ObjectConst::kTypeOggVorbis:
    case MP3ObjectConst::kTypeWMA:
        return object.AudioType->GetChannelMode();
    default: {
        const quint8 mode = object.GetChannelMode();
        if (mode == MP3ObjectConst::kChannelMono)
            return 1;
        return mode == MP3ObjectConst::kChannelUnknown ? 0 : 2;
    }
    }
}

QString dumpFile(const QString &path, bool *ok)
{
    TMP3Object object;
    if (!object.LoadTags(path, true, true, true, true)) {
        *ok = false;
        return QStringLiteral("{\"path\":%1,\"error\":%2}").arg(jsonString(path), jsonString(object.LastError));
    }
    const double duration = object.AudioType ? object.AudioType->GetDuration() : 0.0;
    const qint64 durationMs = std::isfinite(duration) && duration > 0 ? qint64(std::llround(duration * 1000.0)) : 0;
    QStringList frames;
    for (const QString &id : frameIdsInOrder(path, *object.ID32))
        frames << jsonString(id);

    QStringList fields;
    fields << QStringLiteral("\"path\":%1").arg(jsonString(path))
           << QStringLiteral("\"type\":%1").arg(object.FileTypeCode)
           << QStringLiteral("\"duration_ms\":%1").arg(durationMs)
           << QStringLiteral("\"bitrate\":%1").arg(object.GetBitRate())
           << QStringLiteral("\"samplerate\":%1").arg(object.GetSampleRate())
           << QStringLiteral("\"channels\":%1").arg(channelCount(object))
           << QStringLiteral("\"channel_mode\":%1").arg(object.GetChannelMode())
           << QStringLiteral("\"title\":%1").arg(jsonString(object.GetTitle()))
           << QStringLiteral("\"artist\":%1").arg(jsonString(object.GetArtist()))
           << QStringLiteral("\"album\":%1").arg(jsonString(object.GetAlbum()))
           << QStringLiteral("\"year\":%1").arg(jsonString(object.GetYearText()))
           << QStringLiteral("\"track\":%1").arg(jsonString(object.GetTrackText()))
           << QStringLiteral("\"genre\":%1").arg(jsonString(object.GetGenre()))
           << QStringLiteral("\"comment\":%1").arg(jsonString(object.GetComment()))
           << QStringLiteral("\"rating\":%1").arg(object.GetRating())
           << QStringLiteral("\"id3v2_frames\":[%1]").arg(frames.join(QLatin1Char(',')));
    return QLatin1Char('{') + fields.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: zvtagdump FILE...\n");
        return 2;
    }
    bool ok = true;
    for (const QString &path : files) {
        const QByteArray line = dumpFile(path, &ok).toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
    }
    return ok ? 0 : 1;
}
