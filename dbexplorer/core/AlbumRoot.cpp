/*
 * Finds the folder that a set of absolute file names share, and counts how many of those files
 * also exist below another root.
 */
#include "AlbumRoot.h"

#include "foundation/core/PathHelpers.h"

#include <QFileInfo>

namespace AlbumRoot {

QString CommonFolder(const QStringList &files)
{
    QStringList common;
    bool first = true;
    for (const QString &file : files) {
        if (!file.startsWith(QLatin1Char('/')))
            return QString();
        // path() drops the file name, so a single file /m/A/x.mp3 gives /m/A.
        QStringList parts = QFileInfo(file).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (first) {
            common = parts;
            first = false;
            continue;
        }
        qsizetype same = 0;
        while (same < common.size() && same < parts.size() && common.at(same) == parts.at(same))
            ++same;
        // Whole components are compared, so /m/Rock/x and /m/Rocky/y share only /m.
        common.resize(same);
    }
    if (first)
        return QString();
    // Files with no component in common give "/".
    return QLatin1Char('/') + common.join(QLatin1Char('/'));
}

TPresence CountPresentUnder(const QStringList &files, const QString &oldRoot, const QString &newRoot)
{
    TPresence presence;
    for (const QString &file : files) {
        if (!PathHelpers::IsSameOrBelow(file, oldRoot))
            continue;
        ++presence.Total;
        if (QFileInfo(PathHelpers::Rebase(file, oldRoot, newRoot)).isFile())
            ++presence.Present;
    }
    return presence;
}

} // namespace AlbumRoot
