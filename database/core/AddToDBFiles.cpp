/*
 * Sorts folders and files for adding to the database by comparing paths and text, and reads a
 * volume's names from the library's tables. The functions share no state, so they can be called in
 * any order.
 */
#include "AddToDBFiles.h"

#include "DatabaseError.h"
#include "SqlConnection.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>

namespace AddToDBFiles {

const QString PictureMasks = QStringLiteral("*.jpg;*.jpe;*.jpeg;*.png;*.gif");

bool IsMountRoot(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // Both sides of the comparison below are cleaned: "/media/usb/" becomes "/media/usb" and so
    // matches the root path of its storage.
    const QString path = QDir::cleanPath(folder);
    if (path == QLatin1String("/"))
        return true;
    const QStorageInfo storage(path);
    return storage.isValid() && QDir::cleanPath(storage.rootPath()) == path;
}

QStringList WithoutExcluded(const QStringList &files, const QStringList &words, Qt::CaseSensitivity cs)
{
    QStringList kept;
    kept.reserve(files.size());
    for (const QString &file : files) {
        const bool excluded = std::any_of(words.cbegin(), words.cend(), [&file, cs](const QString &word) {
            return !word.isEmpty() && file.contains(word, cs);
        });
        if (!excluded)
            kept << file;
    }
    return kept;
}

void LibraryVolumeNames(TSqlConnection &db, int volumeId, QString &library, QString &volume)
{
    // Cleared before the query, so the caller's old text survives neither a missing row nor a
    // throw.
    library.clear();
    volume.clear();
    QSqlQuery query = db.NewQuery();
    if (!db.Run(
            query,
            QStringLiteral("SELECT tblCollections.DisplayName, tblAliases.DisplayName FROM tblCollections "
                           "INNER JOIN tblAliases ON tblCollections.collection_id = tblAliases.collection_id "
                           "WHERE tblAliases.alias_id = ?"),
            {volumeId}))
        throw EDatabaseError(db.LastError());
    if (query.next()) {
        library = query.value(0).toString();
        volume = query.value(1).toString();
    }
}

} // namespace AddToDBFiles
