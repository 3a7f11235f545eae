#pragma once

// The playlists that the playlist commands fill, for tests and benchmarks: a
// store of named playlists with their entries, and an in-process playlist object
// over it that notes its calls.

#include "mainwindow/core/PlaylistEntryValues.h"
#include "playlistobject/OrsenPlaylistObject.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <vector>

namespace playlistfake {

struct Playlist {
    QString Name;
    int LockState = 0;
    QString Comment;
    QString Picture;
    std::vector<TPlaylistEntryValues> Entries;
};

struct Store {
    std::vector<Playlist> Playlists;

    Playlist *Find(const QString &name)
    {
        for (Playlist &p : Playlists)
            if (p.Name == name)
                return &p;
        return nullptr;
    }
    // Adds as the targets do: an unknown name adds nothing; with the exist check
    // a file already listed is skipped. False when nothing was added.
    bool Add(const TPlaylistEntryValues &entry)
    {
        Playlist *p = Find(entry.PlaylistName);
        if (!p)
            return false;
        QSet<QString> &files = m_files[p->Name];
        if (entry.ExistCheck && files.contains(entry.FileName))
            return false;
        files.insert(entry.FileName);
        p->Entries.push_back(entry);
        return true;
    }
    void ClearEntries()
    {
        for (Playlist &p : Playlists)
            p.Entries.clear();
        m_files.clear();
    }

private:
    // The files of each playlist, so that a long playlist checks as fast as a short one.
    QHash<QString, QSet<QString>> m_files;
};

class FakePlaylistObject : public IOrsenPlaylistAutoObject {
public:
    explicit FakePlaylistObject(Store &store) : m_store(store) {}

    // Every call but the additions of entries ("AddItemToPlaylist" once per call).
    QStringList Calls;
    int AddItemCalls = 0;
    // The next call of that name fails.
    QString FailNext;

    TOrsenResult PlaylistCount(int &count) override
    {
        count = int(m_store.Playlists.size());
        return note(QStringLiteral("PlaylistCount"));
    }
    TOrsenResult PlaylistName(int index, QString &name) override
    {
        name = m_store.Playlists.at(std::size_t(index)).Name;
        return note(QStringLiteral("PlaylistName"));
    }
    TOrsenResult AddPlaylist(const QString &name, const QString &internalName, const QString &comment,
                             const QString &picture) override
    {
        m_store.Playlists.push_back({name, 0, comment, picture, {}});
        return note(QStringLiteral("AddPlaylist(%1|%2)").arg(name, internalName));
    }
    TOrsenResult AddItemToPlaylist(const QString &playlist, const QString &fileName, const QString &artist,
                                   const QString &title, const QString &album, const QString &genre,
                                   int length, int year, const QString &remix, const QString &subtitle,
                                   int bitrate, const QString &comment, const QString &track, int rating,
                                   bool existCheck, bool hasSubtracks) override
    {
        ++AddItemCalls;
        if (FailNext == QLatin1String("AddItemToPlaylist")) {
            FailNext.clear();
            return TOrsenResult::Failure(QStringLiteral("The store is full"));
        }
        m_store.Add({playlist, fileName, artist, title, album, genre, length, year, remix, subtitle, bitrate,
                     comment, track, rating, existCheck, hasSubtracks});
        return TOrsenResult::Success();
    }
    TOrsenResult RegisterClient(IOrsenPlaylistClient *, int &id) override
    {
        id = 0;
        return note(QStringLiteral("RegisterClient"));
    }
    TOrsenResult SavePlaylist() override { return note(QStringLiteral("SavePlaylist")); }
    TOrsenResult ClientName(int, QString &name) override
    {
        name.clear();
        return note(QStringLiteral("ClientName"));
    }
    TOrsenResult UnregisterClient(int) override { return note(QStringLiteral("UnregisterClient")); }
    TOrsenResult ReReadPlaylist() override { return note(QStringLiteral("ReReadPlaylist")); }
    TOrsenResult GetPlaylistLockState(const QString &name, int &state) override
    {
        const Playlist *p = m_store.Find(name);
        state = p ? p->LockState : 0;
        return note(QStringLiteral("GetPlaylistLockState"));
    }
    void Release() override {}

private:
    TOrsenResult note(const QString &call)
    {
        Calls << call;
        const QString member = call.section(QLatin1Char('('), 0, 0);
        if (!FailNext.isEmpty() && FailNext == member) {
            FailNext.clear();
            return TOrsenResult::Failure(QStringLiteral("%1 failed").arg(member));
        }
        return TOrsenResult::Success();
    }

    Store &m_store;
};

} // namespace playlistfake
