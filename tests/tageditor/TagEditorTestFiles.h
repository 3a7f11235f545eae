#pragma once

// Small file helpers of the tag editor's tests.

#include "tagmodel/MP3Object.h"

#include <QFile>
#include <QStringList>

namespace tagedittest {

// The ID3v2 title of a file or side file.
inline QString fileTitle(const QString &path)
{
    TMP3Object tag;
    tag.LoadTags(path, false, true, false, false);
    return tag.GetID32Title();
}

// Files made write-protected (0444) for a test, writable again when it ends.
class TWriteProtection {
public:
    ~TWriteProtection()
    {
        for (const QString &file : m_files)
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    bool Protect(const QString &path)
    {
        m_files << path;
        return QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }

private:
    QStringList m_files;
};

} // namespace tagedittest
