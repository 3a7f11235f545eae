#pragma once

// The audio of a file as the player's decoder gives it: interleaved 16-bit PCM at
// 44.1 kHz stereo, and the decoder's complaint when it gives none.

#include "platform/audio/AudioDecoder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace decodedaudio {

// FFmpeg's own messages off while it reads damaged files (it would comment on each).
class TQuietDecoderLog {
public:
    TQuietDecoderLog() : m_level(av_log_get_level()) { av_log_set_level(AV_LOG_QUIET); }
    ~TQuietDecoderLog() { av_log_set_level(m_level); }
    TQuietDecoderLog(const TQuietDecoderLog &) = delete;
    TQuietDecoderLog &operator=(const TQuietDecoderLog &) = delete;

private:
    int m_level;
};

struct TDecoded {
    std::string Error; // empty when the decoder opened the file
    QByteArray Pcm;
    bool operator==(const TDecoded &) const = default;
};

inline TDecoded decode(const QString &path)
{
    TDecoded out;
    TAudioDecoder decoder(44100, TAudioDecoder::TChannels::Stereo);
    out.Error = decoder.open(QFile::encodeName(path).toStdString());
    char buffer[16384];
    while (out.Error.empty() && !decoder.atEnd()) {
        const int got = decoder.read(buffer, int(sizeof buffer));
        if (got <= 0)
            break;
        out.Pcm.append(buffer, got);
    }
    return out;
}

} // namespace decodedaudio
