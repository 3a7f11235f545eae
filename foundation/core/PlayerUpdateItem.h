#pragma once

#include <QObject>
#include <QString>

// Payload of the player's status and position events. The player link keeps one
// and hands it with every broadcast; listeners only read it.
class TPlayerUpdateItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString PlayerMode;     // "Playing: ", "Stopped: ", "Paused: " or "Waiting: "
    QString ActivePlaylist; // the player's active playlist, empty when none
    QString PlayingFile;    // full path
    QString ElapsedTime;
    QString RemainingTime;
    QString TotalTime;
    qint32 Position = 0; // milliseconds
    qint32 Length = 0;   // milliseconds
    QString Artist;
    QString Title;
};
