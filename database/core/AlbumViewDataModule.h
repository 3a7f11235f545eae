#pragma once

#include "DatabaseError.h"
#include "DatabaseHost.h"
#include "SqlCondition.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class IPictureCodec;
class QSqlQuery;
class TSqlConnection;

// One album of the album view, with its summary; also what the album-focused
// event carries.
class TDBAlbumItem : public QObject {
    Q_OBJECT
public:
    qint32 PictureId = -1;
    QString Album; // "[Untitled Album]" for an album without name
    QString Artist;
    qint32 NumFiles = 0;
    qint32 TotalSize = 0;   // in MB
    qint32 TotalLength = 0; // in seconds
    QString OriginalLocation;
    // The mean of the files' ratings other than 0: whole stars, and a half star
    // when the fraction is 0.5 or more.
    quint8 Rating = 0;
    bool HalfStar = false;
    // The release type when all files that have one agree, else 0.
    quint8 ReleaseType = 0;
    // Distinct "cd" texts of the files.
    qint32 CDCount = 0;
};

// An album that has no picture yet.
struct TAlbumWithoutPicture {
    QString Artist;
    QString Album;
    QString Guid;
    qint32 PictureId = -1;
};

struct TAlbumViewHost {
    // The information box, the hour-glass.
    TDatabaseHost Base = TDatabaseHost::Default();
    // "DBE\Thumbnail Quality", read at every store; 40 when unset.
    std::function<int()> ThumbnailQuality;

    TAlbumViewHost &Complete();
};

// The albums of the album view and their pictures: the album list with per-album
// summaries, the 64 x 64 JPEG thumbnail of an album (tblPictures.Picture, with the
// source file in OriginalLocation), export, removal, deleting and renaming albums
// and moving an album's files to another root folder.
//
// Every value is bound; conditions arrive as TSqlCondition. Operations throw
// EDatabaseError when a statement fails.
class TAlbumViewDataModule {
public:
    static const QString AlbumNotFoundText; // "Could not locate album in the database"
    static constexpr int ThumbnailSize = 64;

    TAlbumViewDataModule(TSqlConnection &connection, IPictureCodec &codec, TAlbumViewHost host = {});
    ~TAlbumViewDataModule();
    TAlbumViewDataModule(const TAlbumViewDataModule &) = delete;
    TAlbumViewDataModule &operator=(const TAlbumViewDataModule &) = delete;

    // Fills the album list, in album order, with the albums that have a file
    // meeting the condition (on tblDetail, tblAliases, tblCollections, tblPictures).
    // The condition is kept for GetAlbumsWithoutPicture.
    void LoadAlbums(const TSqlCondition &condition = {});
    const std::vector<std::unique_ptr<TDBAlbumItem>> &Albums() const { return m_albums; }
    const TSqlCondition &LastCondition() const { return m_lastCondition; }

    // Stores the thumbnail of the picture file as the album's picture. False, after
    // the information box AlbumNotFoundText, when there is no such album; throws
    // EPictureError when the file is no picture. Nothing changes on either path.
    bool SetAlbumPictureById(const QString &fileName, int pictureId);
    bool SetAlbumPictureByGuid(const QString &fileName, const QString &guid);
    // The two halves of SetAlbumPictureByGuid, for stores of many pictures whose
    // thumbnails are made on worker threads: MakeThumbnail is safe on any thread
    // (the codec keeps no state), with the quality read once on the GUI thread.
    int ThumbnailQuality() const { return m_host.ThumbnailQuality(); }
    QByteArray MakeThumbnail(const QString &fileName, int quality) const;
    bool SetAlbumThumbnailByGuid(const QString &fileName, const QByteArray &thumbnail, const QString &guid);
    // Writes the album's picture to folder/<id>.jpg and returns that name; "" when
    // the album has no picture or the file could not be written (then no file is left).
    QString ExportAlbumPicture(int pictureId, const QString &folder);
    void RemoveAlbumPicture(int pictureId);
    // The album leaves the library with its files' rows.
    void DeleteAlbum(int pictureId);
    // The name in the library only; the files' tags stay.
    void RenameAlbum(int pictureId, const QString &album);
    // Every file of the album whose folder is oldRoot or lies below it moves to the
    // same place below newRoot (a disc mounted elsewhere). Returns the rows changed.
    int ChangeAlbumRoot(int pictureId, const QString &oldRoot, const QString &newRoot);
    // The albums without picture; with the last condition of LoadAlbums, only those
    // that have a file meeting it.
    void GetAlbumsWithoutPicture(QList<TAlbumWithoutPicture> &list);
    // Full names of the album's files.
    void GetAlbumFiles(QStringList &list, int pictureId);

    // After a picture was stored or removed by id: the album view shows it anew.
    std::function<void(int pictureId)> OnAlbumPictureChanged;

private:
    QSqlQuery run(const QString &sql, const QVariantList &values = {});
    // Stores the thumbnail into the album row the statement's last value finds.
    bool storePicture(const QString &fileName, const QString &findAlbum, const QVariant &key);
    bool storeThumbnail(const QString &fileName, const QByteArray &thumbnail, const QString &findAlbum,
                        const QVariant &key);
    void pictureChanged(int pictureId);

    TSqlConnection &m_db;
    IPictureCodec &m_codec;
    TAlbumViewHost m_host;
    TSqlCondition m_lastCondition;
    std::vector<std::unique_ptr<TDBAlbumItem>> m_albums;
};
