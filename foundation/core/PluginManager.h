#pragma once

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <vector>

// The artist-information and picture plug-ins. Each library is loaded for one
// question and freed again, never kept loaded. Libraries are only ever taken from
// the plug-in folder given, by full path, and only when neither the folder nor the
// file can be written by other users.

class TAbstractZvPlugin {
public:
    enum Capability { ArtistData = 0, ArtistPicture = 3, AlbumPicture = 4, Lyrics = 5 };

    // Loads the library to copy its name, description and capability flags.
    // Valid() tells whether that worked; Error() says why not.
    explicit TAbstractZvPlugin(const QString &path);

    bool Valid() const { return m_error.isEmpty(); }
    QString Error() const { return m_error; }
    QString Path() const { return m_path; }
    QString Name() const { return m_name; }
    QString Description() const { return m_description; }
    bool HasCapability(int index) const;

    // Each asks only when its capability is declared and the library exports the
    // function; otherwise the result is empty. The picture and lyrics queries
    // swallow a failure of the call (empty result); the artist-data query passes
    // it on.
    QString GetArtistData(const QString &artist) const;
    QString GetArtistPicture(const QString &folder, const QString &artist) const;
    QString GetAlbumPicture(const QString &folder, const QString &artist, const QString &album) const;
    QString GetLyrics(const QString &artist, const QString &title) const;

private:
    QString m_path;
    QString m_name;
    QString m_description;
    std::array<bool, 6> m_capabilities{};
    QString m_error;
};

struct TFailedPlugin {
    QString Path;
    QString Error;
};

class TPluginManager {
public:
    // Every "*.so" of the folder, in name order. A library that does not load or
    // lacks "GetPluginProperties" is logged and listed in Failed(), not in the
    // plug-ins. A missing, empty or unsafe folder gives no plug-ins.
    explicit TPluginManager(const QString &folder);

    int Count() const { return int(m_plugins.size()); }
    // Raises the list index error outside 0..Count-1.
    TAbstractZvPlugin *GetPlugin(int index) const;
    const QList<TFailedPlugin> &Failed() const { return m_failed; }
    QString Folder() const { return m_folder; }

    // The installed plug-in folder: "plugins" in the program's resources folder.
    static QString DefaultFolder();
    // False, with the reason, for a path that other users can write (or that is
    // not owned by this user or root).
    static bool IsSafeLocation(const QString &path, QString *reason = nullptr);

private:
    QString m_folder;
    std::vector<std::unique_ptr<TAbstractZvPlugin>> m_plugins;
    QList<TFailedPlugin> m_failed;
};
