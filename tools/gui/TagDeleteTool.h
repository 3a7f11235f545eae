#pragma once

#include "mainwindow/gui/ToolInterfaces.h"

// The tag deletion commands' tool: checks and collects the active list's
// selection, then deletes the flagged tag kinds of those files.
class TTagDeleteTool : public ITagDeleteManager {
public:
    // viewKind 1 explorer, 2 database view. In the database view missing files
    // are left out ("Misc Strings" 65 when some exist, 66 when none does).
    void DeleteTagsOfSelection(TCLVContainer &list, int viewKind, bool ogg, bool lyrics3, bool id3v1,
                               bool id3v2) override;
};
