/*
 * Path text goes in and path text comes out: trailing slashes are added or stripped first, and the
 * containment test and the folder replacement are built on those two steps. Both compare whole
 * components because a folder gets its slash before it serves as a prefix. The search for an
 * existing folder also asks the file system, and the relative form asks the mount table.
 */
#include "PathHelpers.h"

#include "platform/MountTable.h"

#include <QFileInfo>
#include <QStringList>

namespace PathHelpers {

QString WithTrailingSlash(const QString &folder, TEmptyFolder empty)
{
    if (folder.isEmpty() && empty == TEmptyFolder::Root)
        return QStringLiteral("/");
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString WithoutTrailingSlash(const QString &folder)
{
    QString result = folder;
    // Stopping at one character keeps the root: "///" ends as "/", never as "".
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

bool IsSameOrBelow(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString own = WithoutTrailingSlash(path);
    const QString base = WithoutTrailingSlash(folder);
    // The added slash makes "/m/ab" fail against "/m/a/". A base of "/" gains no second slash, so
    // absolute paths lie below it.
    return own == base || own.startsWith(WithTrailingSlash(base));
}

QString NearestExistingFolder(const QString &path)
{
    QString folder = WithoutTrailingSlash(path);
    // A relative path ends at the latest at ".", which QFileInfo gives as the parent of a bare
    // name.
    while (!folder.isEmpty() && folder != QLatin1String("/") && !QFileInfo(folder).isDir())
        folder = QFileInfo(folder).path();
    return folder;
}

QString Rebase(const QString &path, const QString &from, const QString &to)
{
    if (to.isEmpty() || !IsSameOrBelow(path, from))
        return path;
    const QString own = WithoutTrailingSlash(path);
    const QString base = WithoutTrailingSlash(from);
    const QString rest = own.mid(base.size()); // "" or "/…" ("…" when base is "/")
    const QString target = WithoutTrailingSlash(to);
    if (rest.isEmpty())
        return target;
    // With base "/", rest has lost its leading slash: "/a/b" moved from "/" to "/m" leaves "a/b",
    // and the slash must come back to give "/m/a/b".
    if (base == QLatin1String("/"))
        return WithTrailingSlash(target) + rest;
    // rest begins with "/" here, so a root target adds nothing; "/" + "/x" would give "//x".
    return target == QLatin1String("/") ? rest : target + rest;
}

QString RelativeOnSameMount(const QString &path, const QString &folder)
{
    if (!path.startsWith(QLatin1Char('/')) || !folder.startsWith(QLatin1Char('/')))
        return path;
    const QList<TMountEntry> table = MountTable::Current();
    if (MountTable::MountOf(table, path).MountPoint != MountTable::MountOf(table, folder).MountPoint)
        return path;
    const QStringList target = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList base = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype common = 0;
    // The file's own name is never a common folder.
    while (common < base.size() && common + 1 < target.size() && base.at(common) == target.at(common))
        ++common;
    // One "../" for each folder of base that is not shared: "/m/pl" and "/m/a/b.mp3" share "m", so
    // "pl" costs one step up and "a/b.mp3" follows.
    QString result;
    for (qsizetype i = common; i < base.size(); ++i)
        result += QLatin1String("../");
    return result + target.mid(common).join(QLatin1Char('/'));
}

} // namespace PathHelpers
