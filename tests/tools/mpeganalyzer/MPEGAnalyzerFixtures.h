#pragma once

// MPEG files of each analyzer quality, built frame by frame.

#include "tests/tools/MPEGStreamBuilder.h"

namespace mpeganalyzerfixture {

using namespace MPEGStreamBuilder;

// Frames cycling through six bit rates: a VBR stream without a VBR header.
inline QByteArray vbrWithoutHeader(int count = 240)
{
    static const int rates[] = {1, 3, 5, 9, 11, 14};
    QByteArray out;
    Header h;
    for (int i = 0; i < count; ++i) {
        h.BitRateIndex = rates[i % 6];
        out += Frame(h);
    }
    return out;
}

// Constant bit rate with n separate corrupt runs: n sync errors.
inline QByteArray withSyncErrors(int n)
{
    QByteArray out = Frames(Header(), 50);
    for (int i = 0; i < n; ++i)
        out += QByteArray(50, 0x33) + Frames(Header(), 50);
    return out;
}

inline QByteArray withLeadingBytes()
{
    return ID3v2Tag(256) + QByteArray(10, 0x42) + Frames(Header(), 100);
}

} // namespace mpeganalyzerfixture
