/*
 * Wraps the playlist format object that the tools pick for an extension in the data module's
 * reader interface, and hooks the factory into the host.
 */
#include "PlaylistFileReaders.h"

#include "tools/core/PlaylistIO.h"

namespace {

class TToolsPlaylistFileReader final : public IPlaylistFileReader {
public:
    explicit TToolsPlaylistFileReader(std::unique_ptr<IPlaylistWriter> format) : m_format(std::move(format))
    {
    }

    void LoadFromFile(const QString &fileName) override
    {
        // Empties the list first, so a reader used for a second file doesn't start from the first
        // one's entries.
        m_format->ClearEntries();
        m_format->LoadFromFile(fileName); // EPlaylistIOError names the file and the reason
    }
    QStringList GetFileNames() const override
    {
        QStringList names;
        m_format->GetFileNames(names);
        return names;
    }
    QString GetEntryTitle(int index) const override { return m_format->GetEntryTitle(index); }

private:
    std::unique_ptr<IPlaylistWriter> m_format;
};

} // namespace

std::unique_ptr<IPlaylistFileReader> MakePlaylistFileReader(const QString &extension)
{
    // CreateForFile takes a file name, so the extension gets a stem: ".pls" becomes
    // "playlist.pls". A null result goes on to the caller.
    std::unique_ptr<IPlaylistWriter> format =
        PlaylistIO::CreateForFile(QStringLiteral("playlist") + extension);
    if (!format)
        return nullptr;
    return std::make_unique<TToolsPlaylistFileReader>(std::move(format));
}

void InstallPlaylistFileReaders(TOrsenHost &host)
{
    host.MakePlaylistReader = MakePlaylistFileReader;
}
