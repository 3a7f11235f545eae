// One input through the Musepack reader as a version-8 stream: "MPCK" is put in
// front, so every input reaches the packet walk. A corpus to start from:
// tests/data/musepack/*.mpc with their first four bytes taken off.
#include "tagmodel/MusepackAudioType.h"

#include <QBuffer>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes("MPCK");
    bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TMPCAudioType mpc;
    mpc.ReadFromStream(&buffer, 0, size > 0 && data[0] & 1, QString());
    const double seconds = mpc.GetDuration();
    if (!std::isfinite(seconds) || seconds < 0)
        std::abort();
    if (mpc.StreamVersion == 8 && mpc.GetFileSize() != bytes.size())
        std::abort();
    mpc.GetBitRate();
    mpc.GetSampleRate();
    mpc.GetChannelModeText();
    return 0;
}
