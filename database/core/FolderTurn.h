#pragma once

#include <QString>

// An exclusive lock on a folder while it lives: programs that change the same files of a
// folder (the safety copy, a standard database made again) take turns. Without the lock
// (a folder that cannot be opened, a wait past a minute) the work goes on unguarded.
class TFolderTurn {
public:
    explicit TFolderTurn(const QString &folder);
    ~TFolderTurn();
    TFolderTurn(const TFolderTurn &) = delete;
    TFolderTurn &operator=(const TFolderTurn &) = delete;

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
