// Arbitrary bytes through the Ogg Vorbis and WMA stream readers, and through the
// page check every Ogg rewrite makes first (the bytes behind the last page included).
#include "tagmodel/OggVorbisAudioTypeEx.h"
#include "tagmodel/OggVorbisPages.h"
#include "tagmodel/WMAAudioType.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TOggVorbisAudioTypeEx ogg;
    ogg.ReadFromStream(&buffer, 0, false, QString());
    TWMAAudioType wma;
    wma.ReadFromStream(&buffer, 0, false, QString());
    TVorbisCommentPacket packet;
    TVorbisCommentPacket::Parse(bytes, packet);
    FindOggPageFault(&buffer, qMax<qsizetype>(0, bytes.indexOf("OggS")));
    return 0;
}
