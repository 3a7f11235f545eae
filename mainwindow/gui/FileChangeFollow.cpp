/*
 * Applies a list of file changes in order to the one file a quick tag editor holds.
 */
#include "FileChangeFollow.h"

#include "IQuickTagEditor.h"

#include "foundation/core/PathHelpers.h"

void FollowQuickTagEditorFile(IQuickTagEditor &editor, const QList<FileOps::TFileChange> &changes)
{
    for (const FileOps::TFileChange &change : changes) {
        // Asked again for each change: after A became B, a later change of B must match too.
        const QString file = editor.GetFileName();
        if (file.isEmpty() || !PathHelpers::IsSameOrBelow(file, change.Path))
            continue;
        if (change.Kind == FileOps::TFileChange::Moved)
            editor.SetFileName(PathHelpers::Rebase(file, change.Path, change.Target));
        else if (change.Kind == FileOps::TFileChange::Removed)
            editor.Reset();
    }
}
