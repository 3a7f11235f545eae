#pragma once

#include "database/core/SqlStatement.h"

#include <QList>
#include <QString>

// The statements of the custom browse view on the library database, every value
// bound. List statements give the children of an expanded node; they take the
// filter frame's condition (empty: no filter) and then read the libraries,
// volumes and files joined, the condition ANDed into their WHERE. Node
// statements are the standard record query (DBEStatements::StandardRecords) with
// the node's condition; the database view ANDs the filter itself.
namespace CustomViewStatements {

// ---- list statements; column 0 is the caption unless stated
TSqlStatement Artists(const TSqlCondition &filter);
// Album name, picture id.
TSqlStatement Albums(const TSqlCondition &filter);
TSqlStatement AlbumsOfReleaseType(int releaseType, const TSqlCondition &filter);
// Picture id, album name.
TSqlStatement AlbumsOfArtist(const QString &artist, const TSqlCondition &filter);
TSqlStatement Genres(const TSqlCondition &filter);
TSqlStatement Moods(const TSqlCondition &filter);
TSqlStatement Situations(const TSqlCondition &filter);
TSqlStatement Series(const TSqlCondition &filter);
TSqlStatement AlbumsOfSeries(const QString &series, const TSqlCondition &filter);
// Only with a filter: the ratings (release types, qualities) of the filtered files.
TSqlStatement Ratings(const TSqlCondition &filter);
TSqlStatement ReleaseTypes(const TSqlCondition &filter);
TSqlStatement Qualities(const TSqlCondition &filter);
// Name, id; volumes also their icon index.
TSqlStatement Libraries(const TSqlCondition &filter);
TSqlStatement Volumes(int libraryId, const TSqlCondition &filter);
// DOS file dates.
TSqlStatement FileDates(const TSqlCondition &filter);
// The year divided by ten, from the recording and from the release years: one
// statement each, the caller merges them.
QList<TSqlStatement> Decades(const TSqlCondition &filter);
QList<TSqlStatement> YearsOfDecade(int firstYear, const TSqlCondition &filter);
// Stored folders in order.
TSqlStatement Folders(const TSqlCondition &filter);
// The stored folders in the folder and below it, the folder compared exactly.
TSqlStatement FoldersUnder(const QString &folder, const TSqlCondition &filter);
// The distinct values of a catalogue's column, in order; with the conditions of
// the levels above.
TSqlStatement HierarchyLevel(const QString &column, const TSqlCondition &levelsAbove);

// ---- node statements
TSqlStatement NodeFiles(const TSqlCondition &condition);
// Duplicate tests 0..4 (same folder and name; artist and title; artist, title
// and remix; artist, album and title; title and length); none for another test.
TSqlStatement DuplicateTest(int test);
// The files stored exactly in the folder.
TSqlStatement FolderFiles(const QString &folder);

// ---- statements of the commands
// Every file of the libraries; of one library.
TSqlStatement AllFiles();
TSqlStatement LibraryFiles(int libraryId);
// The files in the folder and below it (never those of a folder whose name only
// begins with the same letters).
TSqlStatement FilesUnder(const QString &folder);
// count(id) of the files stored exactly in the folder.
TSqlStatement FolderFileCount(const QString &folder);
// id, path, file name and picture id of the files stored exactly in the folder.
TSqlStatement FolderFileRows(const QString &folder);

} // namespace CustomViewStatements
