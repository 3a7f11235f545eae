#pragma once

#include "FileOps.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// The payload of event FilesChangedByProgram: what the program did to files and
// folders, in the order it did it.
class TFileChangesEventObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QList<FileOps::TFileChange> Changes;
};

// Gathers the program's changes to files and folders and broadcasts them as one
// event FilesChangedByProgram once the program is back in its event loop and
// nothing holds it back. By then the command that made them has done its own
// bookkeeping (its list, the library rows), so every view reads what holds now,
// once per command instead of once per file.
class TFileChangeQueue : public QObject {
    Q_OBJECT
public:
    static constexpr int kHoldRetryMilliseconds = 50;

    explicit TFileChangeQueue(QObject *parent = nullptr);

    // From any thread; the broadcast runs on the queue's own.
    void Add(const FileOps::TFileChange &change);
    // While it answers true (a command is running, a modal window is open) the
    // broadcast waits.
    void SetHold(std::function<bool()> hold) { m_hold = std::move(hold); }
    // Broadcasts what was gathered, held or not; nothing when nothing was.
    void Flush();
    int Pending() const { return int(m_changes.size()); }

private:
    void due();

    QList<FileOps::TFileChange> m_changes;
    std::function<bool()> m_hold;
    QTimer m_timer;
};
