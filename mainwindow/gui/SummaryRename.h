#pragma once

#include <QString>

class QWidget;

// The rename both main views offer in their summary panel: the typed bare name
// plus the file's own extension, refused when it would leave the folder, asked
// about when the player plays the file, never replacing another file.
struct TSummaryRename {
    enum TKind {
        Unchanged, // the typed name is the file's name
        Invalid,   // not a bare name; Error says why, nothing touched
        Declined,  // the player plays the file and the user kept it
        Failed,    // Error says why, nothing touched
        Renamed,   // Target is the new full name
    };
    TKind Kind = Unchanged;
    QString NewFileName; // the typed name with the extension
    QString Target;
    QString Error;
};

TSummaryRename RenameToTypedName(QWidget *parent, const QString &oldName, const QString &typed);
