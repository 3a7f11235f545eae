#pragma once

// Tagged MP3 files for the explorer benchmarks: ID3v2.3 with the common fields and
// a front cover, MPEG audio, ID3v1. The titles are spread over the count, so that a
// sort by title moves the rows.

#include "tests/tagmodel/mp3object/Mp3ObjectFixtures.h"

#include <QByteArray>

namespace benchlib {

// File i of count, with a cover of coverBytes and mpegFrameCount audio frames.
inline QByteArray taggedMp3(int i, int count, int coverBytes, int mpegFrameCount)
{
    using namespace mp3fixture;
    const QByteArray n = QByteArray::number(i);
    const QByteArray cover = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(coverBytes - 4, char(0x33));
    const QByteArray frames = textFrame23("TIT2", "Title " + QByteArray::number((i * 7919) % count)) +
                              textFrame23("TPE1", "Artist " + n) + textFrame23("TALB", "Album") +
                              textFrame23("TRCK", QByteArray::number(i % 12 + 1) + "/12") +
                              textFrame23("TYER", "2004") + textFrame23("TCON", "(17)") +
                              commFrame23("", "A comment") + apicFrame23("image/jpeg", 3, "Front", cover);
    return id3v23(frames, 1024) + mpegFrames(mpegFrameCount) + id3v1("Title " + n, "Artist " + n);
}

} // namespace benchlib
