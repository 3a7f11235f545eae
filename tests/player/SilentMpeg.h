#pragma once

// Silent MPEG audio of any length, a few bytes a frame: long files for the player's tests at once.

#include <QByteArray>

namespace silentmpeg {

inline QByteArray frames(int count, const char header[4], int size)
{
    QByteArray frame(size, '\0');
    for (int i = 0; i < 4; ++i)
        frame[i] = header[i];
    QByteArray out;
    out.reserve(count * size);
    for (int f = 0; f < count; ++f)
        out += frame;
    return out;
}

// MPEG-1 layer III, 128 kbit/s at 44.1 kHz: 417 bytes a frame without padding; all-zero side
// information decodes as silence.
inline QByteArray mpeg1Frames(int count)
{
    const char header[4] = {char(0xFF), char(0xFB), char(0x90), char(0x00)};
    return frames(count, header, 417);
}

// MPEG-2, 8 kbit/s, 16 kHz, mono: 36 bytes and 36 ms a frame.
inline QByteArray mpeg2Seconds(int seconds)
{
    const char header[4] = {char(0xFF), char(0xF3), char(0x18), char(0xC0)};
    return frames(seconds * 1000 / 36, header, 36);
}

} // namespace silentmpeg
