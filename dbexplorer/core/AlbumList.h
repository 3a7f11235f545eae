#pragma once

#include "database/core/AlbumViewDataModule.h"
#include "database/core/SqlCondition.h"

#include <memory>
#include <vector>

class TSqlConnection;

// An album of the album view with the figures of its files: the exact bytes and
// seconds, where the library's album row keeps whole megabytes.
class TAlbumViewItem : public TDBAlbumItem {
public:
    qint64 Bytes = -1;
    qint64 Seconds = -1;
};

// The album view's list: one pass over the files grouped by album, every album
// that has a file meeting the condition (on tblDetail, tblAliases,
// tblCollections, tblPictures) with the summaries of all its files.
namespace AlbumList {

using TItems = std::vector<std::unique_ptr<TAlbumViewItem>>;

// In album order; throws EDatabaseError when the statement fails.
TItems Load(TSqlConnection &db, const TSqlCondition &condition = {});

// The album's size and length for the user: exact from its files when the item
// has them, else the whole figures the library keeps ("2 MB", "62 min"), never
// with decimals the figures do not have.
QString SizeText(const TDBAlbumItem &album);
QString LengthText(const TDBAlbumItem &album);

} // namespace AlbumList
