#pragma once

// Fixed English texts shared by several windows and tools. "\r" is kept where the
// texts break lines, as the message boxes that show them expect.
namespace SharedMessages {

inline constexpr const char *Scanning = "Scanning...";
inline constexpr const char *Updating = "Updating...";
inline constexpr const char *Caching = "Caching...";
inline constexpr const char *ReadingDatabase = "Reading Database...";
inline constexpr const char *RatingFiles = "Rating files...";
inline constexpr const char *DeletingTags = "Deleting tags...";
inline constexpr const char *UpdatingDatabase = "Updating Database...";
inline constexpr const char *Reindexing = "Reindexing...";

inline constexpr const char *UnableToRenameSelected = "Unable to rename the selected file";
// %s: the file being played.
inline constexpr const char *FileIsPlaying =
    "The following file is currently beeing played:\r\r    %s\r\rIf Zelvar 2 should be able to rename the "
    "file "
    "properly\rit must be stopped from beeing played.\r\rPress Retry if you would like to stop the file\rand "
    "continue with the rename operation.\rPress cancel to skip renaming this file.";
inline constexpr const char *OnlyWMAFiles =
    "The selection contains only WMA files.\r\rZelvar can read and index the "
    "information \rfrom WMA files, but cannot add/modify their\rtags.";
inline constexpr const char *CDDBFieldList =
    "Track,CD,Album,Album Sort Order,Album Subtitle,Artist,Artist Sort Order,Feat. Artist,Title,Title Sort "
    "Order,Subtitle,Remix,Rel. "
    "Year,Genre,Tempo,Mood,Preference,Situation,Language,Comment,Copyright,Publisher,"
    "Produced Note,Composer,Lyrics,BPM";
// %s: old name, %s: new name.
inline constexpr const char *UnableToRenameFile = "Unable to rename file\r\r%s\r\rto\r\r%s";
inline constexpr const char *LibraryExists = "Library already exists.";
inline constexpr const char *ApplyChanges = "Apply changes to the modified files/items?";
// %s: what could not be connected.
inline constexpr const char *DatabaseConnectFailed =
    "FATAL ERROR: Could not connect to the Database.\rMessage: %s.\r\rZelvar will now close down. If you "
    "have some "
    "application open\rthat accesses Zelvar database, close it down and try to start Zelvar again.";

} // namespace SharedMessages
