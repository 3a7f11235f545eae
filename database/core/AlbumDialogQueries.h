#pragma once

// What the album chooser, the album-name chooser and the album contents viewer
// read from the library. Each throws EDatabaseError when a statement fails.

#include <QByteArray>
#include <QList>
#include <QString>

class TSqlConnection;

// One album that has files, as the chooser lists it.
struct TAlbumChoice {
    qint32 PictureId = -1;
    QString Album;
    QString Artist;
    QString Guid; // id_guid
    qint32 NumFiles = 0;
    qint64 TotalLength = 0; // seconds
};

// The albums that have files, by album name. A non-empty filter keeps the albums
// whose name holds it, compared without regard to case; every character of the
// filter stands for itself.
QList<TAlbumChoice> LoadAlbumChoices(TSqlConnection &db, const QString &filter);

struct TAlbumCover {
    qint32 PictureId = -1;
    QByteArray Picture; // empty: no picture
    QString Album;
};

// The listed albums' pictures and names, by id; unknown ids give nothing.
QList<TAlbumCover> LoadAlbumCovers(TSqlConnection &db, const QList<qint32> &pictureIds);

struct TAlbumContentsFile {
    QString FileName; // full name
    QString Track;
    QString Artist;
    QString Title;
};

struct TAlbumContents {
    bool Found = false;
    QString Album;
    QString Artist;
    qint64 TotalLength = 0;
    qint64 NumFiles = 0;
    QByteArray Picture;              // empty: no picture
    QList<TAlbumContentsFile> Files; // by track
};

TAlbumContents LoadAlbumContents(TSqlConnection &db, int pictureId);
