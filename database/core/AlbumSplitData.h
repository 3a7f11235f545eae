#pragma once

// The lists behind the album handler: how the files of one album divide by their
// album texts (the divide list, with the existing albums they may join), and the
// album texts the album may be renamed to. Widget-free, so the pass without a
// user and the dialogs fill the same lists.

#include "AlbumHandling.h"

#include "foundation/core/IntegerList.h"

#include <QList>
#include <QString>
#include <QStringList>

class TManagementDataModule;
class TSqlConnection;

struct TAlbumSplitRow {
    QString Album;
    int Action = TSplitStorageItem::NewAlbum;
    int Destination = -1; // candidate index
};

// The divide list of one album. Throws EDatabaseError when a statement fails.
class TAlbumSplitData {
public:
    void Load(TSqlConnection &db, TManagementDataModule &management, int pictureId);

    int PictureId = -1;
    QString AlbumName; // the album row's name
    // One entry per album that already carries one of the files' album texts.
    TIntegerList CandidateIds;
    QStringList CandidateNames;
    QStringList CandidateTexts; // "album - artist (n tracks)"
    QList<TAlbumSplitRow> Rows;
    // The files without album text are kept out of the list shown.
    bool HasHeldBack = false;
    TAlbumSplitRow HeldBack;

    // The candidate texts, one per line.
    QString CandidateTextList() const { return CandidateTexts.join(QLatin1Char('\n')); }
    // -1 for -1 or an index without candidate.
    int CandidateId(int index) const;
    // The rows (and the held-back row after them) as the pass carries them out.
    void AppendSplitItems(const QList<TAlbumSplitRow> &rows, TSplitStorageList &list) const;
};

// One album text of the album's files, for renaming the whole album to it.
struct TAlbumJoinRow {
    QString Album;
    QString Artist; // the album's artist
    qint32 PictureId = -1;
};

// The album texts of the album's files. Throws EDatabaseError when a statement fails.
QList<TAlbumJoinRow> LoadAlbumJoinRows(TSqlConnection &db, TManagementDataModule &management, int pictureId);
