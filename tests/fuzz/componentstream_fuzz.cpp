// Any bytes given to the reader end in a component or a ComponentStream::Error.
#include "platform/ComponentStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const ComponentStream::Component root = ComponentStream::readResource(bytes);
        // What was read must write again.
        (void)ComponentStream::writeResource(root);
    } catch (const ComponentStream::Error &) {
    }
    try {
        (void)ComponentStream::readStream(bytes);
    } catch (const ComponentStream::Error &) {
    }
    return 0;
}
