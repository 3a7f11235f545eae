/*
 * Computes new bare file names from one rule and renames a list of files by it. Run splits each
 * path, lets Apply build the new name and leaves the disk work to FileOps::Rename. One failure
 * does not stop the others. Apply does not check its result, so an unusable name shows up as a
 * failed rename.
 */
#include "FilenameChangeRule.h"

#include "foundation/core/FileOps.h"

#include <QFileInfo>

// Change needs a new text here, although Apply would also take an empty one and delete the
// matches.
bool TFilenameChangeRule::IsComplete() const
{
    switch (Operation) {
    case TOperation::Delete:
        return Count > 0;
    case TOperation::Change:
        return !OriginalText.isEmpty() && !NewText.isEmpty();
    case TOperation::Add:
        return !AddText.isEmpty();
    }
    return false;
}

QString TFilenameChangeRule::Apply(const QString &bareName) const
{
    switch (Operation) {
    case TOperation::Delete:
        if (Count <= 0)
            return bareName;
        // With Count 3, "track.mp3" becomes "ck.mp3" from the start and "track." from the end. A
        // Count beyond the length gives an empty name.
        return FromStart ? bareName.mid(Count) : bareName.left(qMax<qsizetype>(0, bareName.size() - Count));
    case TOperation::Change: {
        if (OriginalText.isEmpty())
            return bareName;
        QString name = bareName;
        return name.replace(OriginalText, NewText, Qt::CaseInsensitive);
    }
    case TOperation::Add:
        return AddBefore ? AddText + bareName : bareName + AddText;
    }
    return bareName;
}

namespace FilenameChanger {

TFilenameChangeResults
Run(const QStringList &files, const TFilenameChangeRule &rule,
    const std::function<void(const QString &, const QString &, const QString &)> &failed)
{
    TFilenameChangeResults results;
    // The library's rows follow the whole run in one pass.
    const FileOps::TChangeBatch batch;
    for (const QString &file : files) {
        const QFileInfo info(file);
        const QString folder = info.path() + QLatin1Char('/');
        const QString oldName = info.fileName();
        const QString newName = rule.Apply(oldName);
        // A bare name only: "/" or an empty name fails, an existing target is never replaced.
        const FileOps::TItemResult result = FileOps::Rename(file, newName);
        if (result.Succeeded()) {
            results.NewNames << newName;
            results.OldNames << oldName;
            results.Folders << folder;
            continue;
        }
        // Empty entries keep the three lists aligned with files by index.
        results.NewNames << QString();
        results.OldNames << QString();
        results.Folders << QString();
        if (failed)
            failed(file, folder + newName, result.Error);
    }
    return results;
}

} // namespace FilenameChanger
