#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

// Tells what happens to the files of one folder, through the kernel's inotify
// notices, on the thread that made it (the event loop must run). A file counts as
// created when it was written and closed or moved in, as deleted when it was
// removed or moved out, and as renamed when it was moved from one name of the
// folder to another. Names are full paths with "/". A folder made, removed or
// moved in or out of it is told as a change of its subfolders.
//
// A move out of the folder is only known to be one when no move in with the same
// cookie follows; it is held for MovePairingWindow milliseconds and then reported
// as a deletion.
class TFolderChangeWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int MovePairingWindow = 25;

    explicit TFolderChangeWatcher(QObject *parent = nullptr);
    ~TFolderChangeWatcher() override;

    // Watches that folder from now on (the previous one no longer); an empty text
    // or a folder that cannot be watched watches nothing. False in the latter case.
    bool SetFolder(const QString &folder);
    // The folder watched, without a trailing "/" (but for "/"); empty for none.
    QString Folder() const { return m_folder; }
    bool IsWatching() const { return m_watch >= 0; }

signals:
    void FileCreated(const QString &path);
    void FileDeleted(const QString &path);
    void FileRenamed(const QString &oldPath, const QString &newPath);
    // A folder of the watched one came or went.
    void SubfoldersChanged(const QString &folder);
    // The folder itself was deleted or moved away; nothing is watched any more.
    void FolderRemoved(const QString &folder);

private:
    void readNotices();
    void flushUnpairedMoves();
    void stopWatching();
    QString pathOf(const QString &name) const;

    int m_fd = -1;
    int m_watch = -1;
    QString m_folder;
    QSocketNotifier *m_notifier = nullptr;
    // Names moved out, by cookie, waiting for their move in.
    QHash<quint32, QString> m_movedFrom;
    QTimer m_pairingTimer;
};
