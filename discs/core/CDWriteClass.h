#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What a disc compilation needs of the file system: folder sizes, size texts and
// the folder and audio-file searches of the CD-writing wizard.
class TCDWriteClass {
public:
    // The running sum of the last GetFolderSize.
    qint64 Total = 0;

    // All files in the folder and below, whatever their attributes. A symbolic link
    // counts as itself; a linked folder is not entered (no loops, no double counts).
    qint64 GetFolderSize(const QString &folder);

    // Up to 1024 MB in megabytes ("700,25 MB" with asFloat, the locale's separator;
    // else whole megabytes), above that in gigabytes.
    static QString FormatSize(bool asFloat, qint64 bytes);

    // The immediate sub-folders, each with a trailing "/", in the file system's order.
    static QStringList ListSubFolders(const QString &folder);

    // Every audio file in the folder and below, in the file system's order. Only
    // the lower-case extensions ".mp2", ".mp3", ".mpc", ".mp+" and ".ogg" count.
    static QStringList GetAudioFiles(const QString &folder);
    static bool IsAudioFileName(const QString &fileName);

    // "Fill CD/DVD": which rows (sizes in list order) to check so that as much as
    // possible fits below capacity. First the rows that still fit, in list order;
    // then each checked row gives way to the largest unchecked row that is bigger
    // and still fits in its place (the first of equals); a row given up stays out.
    static QList<bool> FillSelection(const QList<qint64> &sizes, qint64 capacity);

    // A smaller disc: checked rows are unchecked in list order while the selection
    // is above capacity (a selection exactly at capacity stays). Returns the new sum.
    static qint64 ShrinkSelection(const QList<qint64> &sizes, QList<bool> &checked, qint64 capacity);
};
