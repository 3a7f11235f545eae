#pragma once

// The player in a benchmark: its playlist store, settings and resources in a
// throw-away folder and the null sound output, so no measurement reads or changes
// the user's player.

#include "platform/KeyStore.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlaylistHandler.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace playerbench {

// HOME at the folder, the XDG folders at its config, data and cache.
inline void PointHomeAt(const QString &folder)
{
    const QDir dir(folder);
    for (const char *name : {"config", "data", "cache"})
        dir.mkpath(QLatin1String(name));
    qputenv("HOME", QFile::encodeName(folder));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
}

// The resources (skins, columns) at the folder's "resources", with an empty skins folder.
inline void UseResourcesIn(const QString &folder)
{
    const QDir dir(folder);
    dir.mkpath(QStringLiteral("resources/skins"));
    qputenv("ZV_RESOURCES_DIR", QFile::encodeName(dir.filePath(QStringLiteral("resources"))));
}

// The null sound output and the store at the folder's "playlists.ops", whose path it
// answers. After the XDG folders are set: the key store is read anew.
inline QString UseStoreIn(const QString &folder)
{
    qputenv("ZV_AUDIO_OUTPUT", "null");
    KeyStore::resetCache();
    const QString store = QDir(folder).filePath(QStringLiteral("playlists.ops"));
    RegistryKey reg;
    reg.openKey(QStringLiteral("\\Software\\Calverin Design\\Orsen"), true);
    reg.writeString(QStringLiteral("PlaylistPath"), store);
    return store;
}

// The settings a previous run left, without a sound device and without the closing fade.
inline TOrsenSettings QuietSettings()
{
    TOrsenSettings settings;
    settings.SetDefaults();
    settings.OutputType = FSOUND_OUTPUT_NOSOUND;
    settings.FadeWhenClosing = false;
    return settings;
}

// A long-used store: 100 playlists of 1,000 entries each.
inline void WriteLargeStore(const QString &store)
{
    TPlaylistHandler handler;
    for (int p = 0; p < 100; ++p) {
        TPlaylistItem *playlist = handler.PlaylistCollection.Add(QStringLiteral("Playlist %1").arg(p),
                                                                 QStringLiteral("Comment"), QString());
        for (int e = 0; e < 1000; ++e)
            playlist->AddEntry(QStringLiteral("/home/user/Music/Artist %1/Album %2/%3 - Title.mp3")
                                   .arg(e % 300)
                                   .arg(e % 40)
                                   .arg(e % 20 + 1),
                               QStringLiteral("Artist %1").arg(e % 300), QStringLiteral("Title %1").arg(e),
                               QStringLiteral("Album %1").arg(e % 40), QStringLiteral("Electronic"),
                               QString(), QString(), QString(), quint8(e % 6), 1990 + e % 30, 180 + e % 400,
                               192, QStringLiteral("05/12"), quint32(e % 7));
    }
    WriteStore(store, handler);
}

} // namespace playerbench
