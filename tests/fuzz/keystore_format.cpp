// Hive files are shared between programs and edited by hand: any text must either
// parse or be refused with a line number, and what parses must write back to text
// that parses to the same tree.
#include "platform/KeyStoreFormat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    KeyStoreFormat::ParseError error;
    auto tree = KeyStoreFormat::parse(bytes, &error);
    if (!tree) {
        if (error.line < 1)
            std::abort();
        return 0;
    }
    const QByteArray once = KeyStoreFormat::serialize(*tree, QString());
    auto again = KeyStoreFormat::parse(once, &error);
    if (!again || KeyStoreFormat::serialize(*again, QString()) != once)
        std::abort();
    return 0;
}
