#pragma once

#include <QString>

// Where the entry list hands the files dropped on it from outside the program.
class IDropListener {
public:
    virtual ~IDropListener() = default;
    // The mouse is over that row while dragging.
    virtual void DragOverAt(int rowIndex) = 0;
    // A file, or a folder's audio files, appended to the selected playlist.
    virtual void DropFile(const QString &name) = 0;
    // The same, inserted at that entry index.
    virtual void DropFileAt(const QString &name, int index) = 0;
};
