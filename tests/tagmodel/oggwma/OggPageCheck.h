#pragma once

// The suite's own page check (the one every Ogg rewrite makes first) over bytes in memory.

#include "tagmodel/OggVorbisPages.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

namespace oggtest {

// The check's fault from the first page on; empty when the pages are sound.
inline QString pageFault(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return FindOggPageFault(&buffer, bytes.indexOf("OggS"));
}

} // namespace oggtest
