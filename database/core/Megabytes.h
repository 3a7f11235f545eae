#pragma once

#include <QtGlobal>

// Whole megabytes of a byte count, as every album total keeps them: bytes / 1048576
// rounded, an exact half to the even number.
inline qint64 WholeMegabytes(qint64 bytes)
{
    constexpr qint64 mb = 1048576;
    qint64 q = bytes / mb;
    const qint64 r = bytes % mb;
    if (2 * r > mb || (2 * r == mb && (q & 1)))
        ++q;
    return q;
}
