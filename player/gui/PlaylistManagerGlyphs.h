#pragma once

// The playlist manager's glyphs: the tool bars' full-colour glyphs (the lightened and
// grey lists are made from them, ImageListHandlerUnit.h) and the cards' lock symbols.

class TImageList;

// Places of the tool bars' glyphs in the manager's image lists.
enum class TManagerGlyph : int {
    None = -1,
    AddFolders,
    AddFiles,
    NewPlaylist,
    Remove,
    Export,
    Import,
    QuickFilter,
    EditDetails,
    Play,
    ConfigureColumns,
    Rate,
    Refresh,
    Pictures,
    ShowPlayer = Pictures,
    Plugins,
    DBQuery,
    Settings,
    RepeatPlaylist,
    AddReplacePicture,
    RemovePicture,
    Lock,
    PasswordLock,
    Count
};

// Places of the lock symbols a card shows at its picture's corner.
enum class TManagerLockGlyph : int { Locked, PasswordLocked };

namespace ManagerGlyphs {

// Every tool-bar glyph into hot in TManagerGlyph order, its lightened copy into normal
// and its grey one into disabled; both lock symbols into locks.
void Build(TImageList &hot, TImageList &normal, TImageList &disabled, TImageList &locks);

} // namespace ManagerGlyphs
