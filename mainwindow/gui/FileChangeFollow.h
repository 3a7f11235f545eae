#pragma once

#include "foundation/core/FileOps.h"

#include <QList>

class IQuickTagEditor;

// A quick tag editor holding a file the program moved takes its new name; one
// holding a file the program trashed lets it go.
void FollowQuickTagEditorFile(IQuickTagEditor &editor, const QList<FileOps::TFileChange> &changes);
