#pragma once

// Flat extraction of a skin archive. Members are written under their own file name
// (any folder part dropped) into one folder; a member whose name climbs out ("..")
// or is absolute, a link and a folder entry are left out (and journaled). A member
// larger than MaxMemberBytes, or more than MaxTotalBytes in all, ends the
// extraction with an error.

#include <QHash>
#include <QString>
#include <QStringList>

class TSkinArchive {
public:
    static constexpr qint64 MaxMemberBytes = 16ll * 1024 * 1024;
    static constexpr qint64 MaxTotalBytes = 64ll * 1024 * 1024;

    // Opens the archive and reads its directory; throws ESkinError when it is not
    // a readable zip archive.
    explicit TSkinArchive(const QString &zipName);
    ~TSkinArchive();
    TSkinArchive(const TSkinArchive &) = delete;
    TSkinArchive &operator=(const TSkinArchive &) = delete;

    QString ZipName() const { return m_zipName; }

    // Extracts into folder (which must exist), overwriting; with names, only the
    // members of those file names (compared without regard to case). Returns each
    // written file by its lower-case name; of two members of one name the later
    // wins. Throws ESkinError when a member cannot be read or written or a limit is
    // passed.
    QHash<QString, QString> Extract(const QString &folder, const QStringList &names = {});

    // The file name a member is written under, empty when it is left out.
    static QString FlatName(const QString &memberName);

private:
    QString m_zipName;
    struct zip *m_zip = nullptr;
};

// Removes folder with everything in it and creates it empty; false when either fails.
bool RecreateSkinFolder(const QString &folder);
