#pragma once

// Checks files against an SFV list: one "name CRC" line per file, the CRC-32
// as eight hexadecimal digits, ";" lines being comments. The list is only read.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TSFVChecker {
public:
    // A row's status; the number is the status byte of the checker's list.
    enum TStatus : quint8 { NotChecked = 0, Ok = 1, BadChecksum = 2, NotListed = 3, Missing = 4 };

    struct TEntry {
        QString Name; // as listed, folder part included
        quint32 CRC = 0;
    };

    static constexpr qint64 BlockSize = 65536;
    static constexpr quint32 NoFileCRC = 0xFFFFFFFFu;

    // The standard CRC-32 (ISO-HDLC) of bytes.
    static quint32 CRC32(QByteArrayView bytes);
    // The CRC-32 of a file read in 64 KiB blocks, pump called between blocks.
    // NoFileCRC when the file does not exist; false in ok (and error set) when it
    // cannot be read.
    static quint32 ComputeCRC32(const QString &fileName, const std::function<void()> &pump = {},
                                bool *ok = nullptr, QString *error = nullptr);

    // The entries of an SFV list; lines end in LF, CR LF or CR. Comment lines,
    // and lines that are no name followed by an eight-digit CRC, are passed over.
    static QList<TEntry> ParseSFV(const QByteArray &bytes);
    static bool ReadSFV(const QString &sfvFileName, QList<TEntry> &entries, QString &error);
    // The entry of a bare file name: the whole name matched exactly, else
    // without regard to case; a folder part in the list is not compared. Null
    // when it is not listed.
    static const TEntry *FindEntry(const QList<TEntry> &entries, const QString &bareName);

    // Checks every file against the list in order (progress kind 20, one step per
    // file, the events pumped between blocks); statuses gets one status per file.
    // False, with error set, when the list or a file could not be read: the
    // files checked before keep their statuses, the rest stay unchecked.
    static bool CheckFiles(const QString &sfvFileName, const QStringList &files, QList<TStatus> &statuses,
                           QString &error);
};
