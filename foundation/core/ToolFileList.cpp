/*
 * Keeps an ordered list of files for a tool and derives the names of each file's side files from a
 * GUID given on adding. SetRenamed swaps the file names but leaves the GUID, so side files written
 * before a rename are still found after it. CacheFolder has to be set before those names are asked
 * for. Access by index goes through Item or item, whose check stops a bad index before the list is
 * read.
 */
#include "ToolFileList.h"

#include <QFileInfo>
#include <QUuid>

void TToolFileList::AddFile(const QString &fileName, qint32 id)
{
    if (Contains(fileName))
        return;
    TFileListItemEx entry;
    entry.FileName = fileName;
    entry.Id = id;
    entry.Existed = QFileInfo::exists(fileName);
    entry.CacheGuid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    m_items.append(entry);
}

bool TToolFileList::Contains(const QString &fileName) const
{
    for (const TFileListItemEx &entry : m_items) {
        if (entry.FileName == fileName)
            return true;
    }
    return false;
}

int TToolFileList::IndexOfOldName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        // Entries not renamed yet have an empty old name; the first test keeps an empty search
        // name from matching them.
        if (!m_items[i].OldFileName.isEmpty() && m_items[i].OldFileName == name)
            return i;
    }
    return -1;
}

const TFileListItemEx &TToolFileList::Item(int index) const
{
    CheckListIndex(index, Count());
    return m_items[index];
}

TFileListItemEx &TToolFileList::item(int index)
{
    CheckListIndex(index, Count());
    return m_items[index];
}

QString TToolFileList::GetFileName(int index) const
{
    return Item(index).FileName;
}

QString TToolFileList::GetOldFileName(int index) const
{
    return Item(index).OldFileName;
}

QString TToolFileList::GetCacheGuid(int index) const
{
    return Item(index).CacheGuid;
}

QString TToolFileList::GetFilePath(int index) const
{
    const QString &name = Item(index).FileName;
    // Only "/" separates: a colon or backslash is an ordinary character of a name here.
    const qsizetype cut = name.lastIndexOf(QLatin1Char('/'));
    // Without a "/" cut is -1 and the result is empty; for "/music/a.mp3" cut is 6 and the first 7
    // characters, "/music/", are returned.
    return name.left(cut + 1);
}

qint32 TToolFileList::GetId(int index) const
{
    return Item(index).Id;
}

QString TToolFileList::GetIdText(int index) const
{
    return QString::number(Item(index).Id);
}

bool TToolFileList::GetExisted(int index) const
{
    return Item(index).Existed;
}

bool TToolFileList::GetProcessed(int index) const
{
    return Item(index).Processed;
}

void TToolFileList::SetProcessed(int index, bool value)
{
    item(index).Processed = value;
}

void TToolFileList::SetRenamed(int index, const QString &oldName, const QString &newName)
{
    // Only the latest rename is remembered: after a to b and b to c, the old name is b, and
    // Contains finds the entry as c.
    TFileListItemEx &entry = item(index);
    entry.OldFileName = oldName;
    entry.FileName = newName;
}

QString TToolFileList::sideFile(int index, const char *extension) const
{
    return CacheFolder + Item(index).CacheGuid + QLatin1String(extension);
}

QString TToolFileList::GetID32CacheName(int index) const
{
    return sideFile(index, ".ID32");
}

QString TToolFileList::GetID31CacheName(int index) const
{
    return sideFile(index, ".ID31");
}

QString TToolFileList::GetL3CacheName(int index) const
{
    return sideFile(index, ".L3");
}

QString TToolFileList::GetOggCacheName(int index) const
{
    return sideFile(index, ".OGG");
}
