// Arbitrary bytes as a WMA file through the attribute toolkit: read, and where a list comes
// back, one text changed and stored (in place or rewritten), then read again.
#include "muvolta/muvolta.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

const std::string &scratchFile()
{
    static const std::string path = [] {
        char name[] = "/tmp/fuzz_wma_attributesXXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        return std::string(name);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &path = scratchFile();
    FILE *out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    const bool written = std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    if (!written)
        return 0;
    for (uint8_t translate = 0; translate < 2; ++translate) {
        WmaTag *list = GetAllWmaTags(path.c_str(), translate);
        if (!list)
            continue;
        for (WmaTag *node = list; node; node = node->next) {
            if (node->type == 1 && node->valueSize >= 8) {
                std::memcpy(node->value, u"fz", 6);
                node->count = 3;
                break;
            }
        }
        InsertNewWmaAttribute(list, u"WM/Mood", 1, 0, 0);
        StoreAllWmaTags(list);
        FreeAllWmaTagStructs(list);
        FreeAllWmaTagStructs(GetAllWmaTags(path.c_str(), 0));
    }
    ClearError();
    return 0;
}
