#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// One TRACK of a cue sheet that has its start (INDEX 01).
struct TCueTrack {
    qint32 StartSeconds = 0;
    QString Performer;
    QString Title;
};

// The subtrack wizard's reading of cue sheets. Each TRACK's own PERFORMER, TITLE
// and INDEX 01 lines belong to it; the lines before the first TRACK describe the
// album and are passed over, and a track without a start (no INDEX 01) gives no
// subtrack.
namespace CueSheetImport {

// The sheet's text: UTF-8 when the bytes are valid UTF-8 (a byte order mark is
// dropped), else Windows-1252.
QString DecodeText(const QByteArray &bytes);
// "mm:ss:ff" in seconds, minutes of any number of digits; frames are dropped. A
// part that is not a number counts 0. False for a time no subtrack can start at:
// a negative part, seconds above 59, or more seconds than a subtrack can hold.
bool TimeSeconds(const QString &time, qint32 &seconds);
// The tracks of the sheet; a start that is out of range refuses the whole sheet,
// with the reason in error.
QList<TCueTrack> Parse(const QString &text, QString *error = nullptr);
// False with the reason when the file cannot be read or holds a time out of range.
bool ReadFile(const QString &fileName, QList<TCueTrack> &tracks, QString &error);
// The length of each track: up to the next track's start, the last one up to the
// end of the recording (durationSeconds); never below 0.
QList<qint32> SongLengths(const QList<TCueTrack> &tracks, qint64 durationSeconds);

} // namespace CueSheetImport
