#pragma once

// The filename changer's one rule over bare names (extension included): delete
// characters at the start or end, replace a text (without regard to case), or
// add a text before or after. Renames stay in the file's folder and never
// replace another file.

#include <QString>
#include <QStringList>

#include <functional>

struct TFilenameChangeRule {
    enum class TOperation { Delete, Change, Add };

    TOperation Operation = TOperation::Delete;
    int Count = 0;          // Delete
    bool FromStart = false; // Delete: "First"; otherwise "Last"
    QString OriginalText;   // Change
    QString NewText;        // Change
    QString AddText;        // Add
    bool AddBefore = true;  // Add: "Before"; otherwise "After"

    // Whether the chosen operation has what it needs.
    bool IsComplete() const;
    QString Apply(const QString &bareName) const;
};

struct TFilenameChangeResults {
    // Index for index, one entry per file; a file not renamed has empty entries.
    QStringList NewNames;
    QStringList OldNames;
    QStringList Folders; // with a trailing "/"
};

namespace FilenameChanger {

// Renames each file by the rule, in order; failed(oldPath, newPath, why) is
// called for every file that could not be renamed, and the batch goes on.
TFilenameChangeResults
Run(const QStringList &files, const TFilenameChangeRule &rule,
    const std::function<void(const QString &, const QString &, const QString &)> &failed);

} // namespace FilenameChanger
