#pragma once

#include <QString>

class TToolFileList;

// How the tag editor's pages reach the dialog that holds them: the pages cast
// their owner to it.
class ITagEditor {
public:
    virtual ~ITagEditor() = default;

    // The files of the dialog, with their cache GUIDs and processed marks.
    virtual TToolFileList *GetFileList() = 0;
    // The options of the dialog's toolbar.
    virtual bool GetUseCapitalizer() = 0;
    virtual bool GetSaveID31() = 0;
    virtual bool GetSaveLyrics3() = 0;
    // Full name of the file after the current one; for the last file the
    // "Tag Editor" text 1.
    virtual QString GetNextFileName() = 0;
    // One plus the index of the file whose step is being left.
    virtual int GetFilePosition() = 0;
    // Reloads the picture slot names from the settings.
    virtual void RefreshPictureNames() = 0;
};
