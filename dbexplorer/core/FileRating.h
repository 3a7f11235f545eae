#pragma once

#include "mainwindow/core/ListItemData.h"

#include <optional>

class TSqlConnection;

// The player rates a file by writing its tag and tells the library nothing: the
// row of a file that changed since it was stored takes the rating of the file's
// tag when the row is looked at. Only the row's rating column is written (the
// stored file date stays, so the synchronisation still finds the file changed).
// Gives the new rating when the row was updated, nothing when it already held
// the file's rating, the file is unchanged or its tag cannot be read. Throws
// EDatabaseError when the row cannot be written.
std::optional<quint8> FollowFileRating(TSqlConnection &connection, const TListItemData &row);
