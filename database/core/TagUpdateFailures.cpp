/*
 * Narrows a batch's file list to the existing files left unwritten, each once and in the given
 * order.
 */
#include "TagUpdateFailures.h"

#include "ITagUpdateManager.h"

#include <QFileInfo>
#include <QSet>

ITagUpdateFailures::~ITagUpdateFailures() = default;

QStringList TagFilesNotWritten(ITagUpdateManager &writer, const QStringList &files)
{
    // The cast is null for a writer without this interface; told then stays empty, which below
    // counts every existing file as unwritten.
    const auto *failures = dynamic_cast<const ITagUpdateFailures *>(&writer);
    QSet<QString> told;
    if (failures)
        for (const QString &file : failures->FilesNotWritten())
            told.insert(file);
    QStringList notWritten;
    QSet<QString> seen;
    for (const QString &file : files) {
        if (seen.contains(file) || !QFileInfo(file).isFile())
            continue;
        seen.insert(file);
        if (told.isEmpty() || told.contains(file))
            notWritten << file;
    }
    return notWritten;
}
