#pragma once

#include "database/core/SqlCondition.h"

#include <QString>

// Conditions of the database view's own statements on the standard record query
// (DBEStatements::StandardRecords). Every value is bound.
namespace DBEViewQueries {

enum class TBrowseField { Album, Artist, Genre };

// The files whose album (artist, genre) is the text, compared exactly. An empty
// text also finds a NULL, which rows written by other programs may hold.
TSqlCondition Browse(TBrowseField field, const QString &text);

// The files of an album (its picture row).
TSqlCondition AlbumFiles(qint32 pictureId);

} // namespace DBEViewQueries
