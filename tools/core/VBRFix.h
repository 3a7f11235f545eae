#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

struct TMPEGFrame;

// Puts a Xing header frame in front of the audio of a variable-bit-rate MPEG file
// so that players compute its length and seek positions. The frame follows the
// file's own first frame (version, layer, sample rate, mode) and counts the frames
// of the whole stream; an information frame already there ("Xing", "Info" or
// "VBRI") is replaced whole. The file is replaced in one step or not at all.
class TVBRFix {
public:
    // With createBackup the original is first copied to "(backup)" + its name in
    // its folder, unless such a copy exists (it is kept). False with errorText set
    // when anything failed; the file is then unchanged.
    bool FixFile(const QString &fileName, bool createBackup, QString *errorText = nullptr);

    // What the last FixFile found and wrote.
    QString FileName;
    bool Backup = false;
    qint64 AudioStart = 0;      // where the new frame went
    qint64 OldHeaderLength = 0; // bytes of replaced information frames
    qint64 Frames = 0;          // audio frames counted
    QByteArray NewFrame;

    // The backup copy's name for a file.
    static QString BackupFileName(const QString &fileName);
    // Bytes from the frame header to a Xing or "Info" header in a Layer III frame
    // of that version and mode, without a CRC.
    static int SideInfoSize(int versionID, int modeID);
    // The new frame: first's version, layer, sample rate and mode, the lowest bit
    // rate whose frame holds the header, no CRC, no padding. frameOffsets are the
    // file offsets of the audio frames, which begin at dataStart and end at
    // dataEnd. Empty when no bit rate of that version holds the header.
    static QByteArray BuildFrame(const TMPEGFrame &first, const QList<qint64> &frameOffsets, qint64 dataStart,
                                 qint64 dataEnd, quint32 scale);
};
