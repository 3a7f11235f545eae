#pragma once

#include "ListErrors.h"

#include <QList>
#include <QString>

// The files a command hands to a tool or wizard. Each entry carries a GUID of its
// own that names the file's tag side files in CacheFolder.
struct TFileListItemEx {
    QString OldFileName; // before the tool renamed it; empty until then
    QString FileName;    // folder and name
    QString CacheGuid;   // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case
    qint32 Id = 0;       // the caller's library database id
    bool Processed = false;
    bool Existed = false; // whether the file existed when it was added
};

class TToolFileList {
public:
    // Folder of the side files, with its trailing separator; nothing is added
    // between it and the side-file name.
    QString CacheFolder;

    // Ignored when the name is already listed (the first id wins).
    void AddFile(const QString &fileName, qint32 id);
    // Exact, case-sensitive.
    bool Contains(const QString &fileName) const;
    // The first entry renamed from that name, or -1.
    int IndexOfOldName(const QString &name) const;
    int Count() const { return int(m_items.size()); }

    // Every index is checked: outside 0..Count-1 raises the list index error.
    QString GetFileName(int index) const;
    QString GetOldFileName(int index) const;
    QString GetCacheGuid(int index) const;
    // The folder part of the name, up to and including its last "/".
    QString GetFilePath(int index) const;
    qint32 GetId(int index) const;
    QString GetIdText(int index) const;
    bool GetExisted(int index) const;
    bool GetProcessed(int index) const;
    void SetProcessed(int index, bool value);
    void SetRenamed(int index, const QString &oldName, const QString &newName);

    QString GetID32CacheName(int index) const;
    QString GetID31CacheName(int index) const;
    QString GetL3CacheName(int index) const;
    QString GetOggCacheName(int index) const;

    const TFileListItemEx &Item(int index) const;

private:
    TFileListItemEx &item(int index);
    QString sideFile(int index, const char *extension) const;
    QList<TFileListItemEx> m_items;
};
