#pragma once

// What the tag tools need of the program around them: the shared progress
// window, the library's batch lists, record refreshes and album details, the
// player and the event loop. The tools live below the windows, so the program
// fills this in once (InstallTagTools); until then every member does nothing,
// which is what the tools' own tests and benchmarks run with.

#include "database/core/JobProgress.h"

#include <QString>
#include <QStringList>

#include <functional>

struct TTagToolsHost {
    // The shared progress window; null for none.
    std::function<IJobProgress *()> Progress;
    // Resets the library's batch lists (albums touched, picture ids).
    std::function<void()> ClearTempLists;
    // Reads one file's tags into its library record again; a record that could not be
    // written is the program's to say (once per command) and to bring up to date later.
    std::function<void(const QString &fileName)> RefreshFileRecord;
    // Recomputes the album rows of those files; a pass that another program's write kept
    // out is the program's to say (once per command) and to make again later.
    std::function<void(const QStringList &files)> UpdateAlbumDetails;
    // The file the connected player is on; empty without a player.
    std::function<QString()> PlayerFileName;
    // Pauses the player when it plays; the resume undoes only that pause.
    std::function<void()> PausePlayerIfPlaying;
    std::function<void()> ResumePausedPlayer;
    // Lets the window repaint and take input between two files.
    std::function<void()> ProcessEvents;

    IJobProgress &progress() const;
    void clearTempLists() const;
    void refreshFileRecord(const QString &fileName) const;
    void updateAlbumDetails(const QStringList &files) const;
    QString playerFileName() const;
    void pausePlayerIfPlaying() const;
    void resumePausedPlayer() const;
    void processEvents() const;
};

// The program's one host; tests fill it and put a fresh one back afterwards.
TTagToolsHost &TagToolsHost();

// Pauses the player around a write into the file it plays, for the life of the
// object; does nothing for any other file.
class TPlayerPauseScope {
public:
    explicit TPlayerPauseScope(const QString &fileName);
    ~TPlayerPauseScope();
    TPlayerPauseScope(const TPlayerPauseScope &) = delete;
    TPlayerPauseScope &operator=(const TPlayerPauseScope &) = delete;

private:
    bool m_paused = false;
};
