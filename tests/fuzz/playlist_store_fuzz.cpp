// Any bytes: the playlist store's direct reader and the component tree's reader
// refuse the same files and read the same playlists from the rest.
#include "player/core/PlaylistStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

template <typename Read> std::optional<QByteArray> readAndWrite(const QByteArray &bytes, Read &&read)
{
    try {
        TPlaylistHandler handler;
        read(bytes, handler);
        return PlaylistStore::WriteStoreBytes(handler);
    } catch (const ComponentStream::Error &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QByteArray> tree = readAndWrite(bytes, [](const QByteArray &b, TPlaylistHandler &h) {
        PlaylistStore::FromComponent(ComponentStream::readResource(b), h);
    });
    const std::optional<QByteArray> direct = readAndWrite(bytes, PlaylistStore::ReadStoreBytesDirect);
    if (tree != direct)
        std::abort();
    return 0;
}
