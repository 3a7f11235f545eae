/*
 * Builds the library that the album view tests run on. A fixture sets up the database, a fake
 * codec and the view module, and its helpers insert album and file rows with plain SQL, past the
 * module under test. The tests then call the module and compare its list, the stored rows, the
 * codec's calls and the ids collected in changed. Rows added later show up in the album list after
 * LoadAlbums has run again.
 */
#pragma once

// Albums and file rows written straight into a fresh library, and a picture codec
// that hands out a small JPEG without reading the file.

#include "database/addfiles/AddFilesSupport.h"
#include "database/core/AlbumViewDataModule.h"
#include "database/core/PictureCodec.h"

#include "platform/JpegCodec.h"

#include <vector>

namespace albumview {

// A JPEG of one colour (0xRRGGBB).
inline QByteArray solidJpeg(int width, int height, quint32 rgb)
{
    // The top byte is set to make each pixel opaque. A row takes width * 4 bytes, with no padding.
    const std::vector<quint32> pixels(size_t(width) * size_t(height), 0xFF000000u | rgb);
    return JpegCodec::Encode(pixels.data(), width, height, qsizetype(width) * 4, 90);
}

class FakeCodec : public IPictureCodec {
public:
    QByteArray MakeThumbnail(const QString &fileName, int size, int quality) override
    {
        // Logged before the check for ".bad", so a call that throws is recorded too.
        Calls << QStringLiteral("%1 %2 %3").arg(fileName).arg(size).arg(quality);
        if (fileName.endsWith(QLatin1String(".bad")))
            throw EPictureError(QStringLiteral("not a picture"));
        return Thumbnail;
    }
    QStringList Calls;
    QByteArray Thumbnail = solidJpeg(64, 64, 0x2040C0);
};

// A file row: File("a.mp3").Rating(4).Cd("1") and so on.
struct File {
    // The setters return the object itself, so a chain works on one temporary, which lives until
    // the enclosing call such as file() has finished.
    explicit File(const QString &name_) : name(name_) {}
    File &Path(const QString &v)
    {
        path = v;
        return *this;
    }
    File &Rating(int v)
    {
        rating = v;
        return *this;
    }
    File &ReleaseType(int v)
    {
        releaseType = v;
        return *this;
    }
    File &Cd(const QString &v)
    {
        cd = v;
        return *this;
    }
    File &Volume(int v)
    {
        volume = v;
        return *this;
    }

    QString name;
    QString path = QStringLiteral("/m");
    int rating = 0;
    int releaseType = 0;
    QString cd = QStringLiteral(""); // stored as '', as the library does
    int volume = 1;
};

// A library with the album view's module over the codec.
template <typename Codec> struct FixtureWith : addfiles::Library {
    FixtureWith()
    {
        TAlbumViewHost host;
        host.Base = dbtest::recordingHost(rec);
        // Reads quality at the time of the call, so a test may change it after construction. Both
        // lambdas hold this, so a fixture must stay where it was built.
        host.ThumbnailQuality = [this] { return quality; };
        view = std::make_unique<TAlbumViewDataModule>(db(), codec, host);
        view->OnAlbumPictureChanged = [this](int id) { changed << id; };
    }

    int album(const QString &name, const QString &artist = QStringLiteral("Artist"), const QString &guid = {})
    {
        const QString id = guid.isEmpty() ? TManagementDataModule::NewGuid() : guid;
        // The totals are fixed and do not follow the file rows added later, which lets a test tell
        // stored totals from counted ones. Picture is left unset.
        db().Exec(QStringLiteral("INSERT INTO tblPictures (Album, artist, id_guid, NumFiles, TotalSize, "
                                 "TotalLength, OriginalLocation) VALUES (?, ?, ?, 2, 7, 300, '')"),
                  {name, artist, id});
        // The highest id is the new row's, as long as ids grow and nothing else inserts in
        // between.
        return scalar(QStringLiteral("SELECT max(Pic_ID) FROM tblPictures")).toInt();
    }
    QByteArray picture(int pictureId)
    {
        return scalar(QStringLiteral("SELECT Picture FROM tblPictures WHERE Pic_ID = ?"), {pictureId})
            .toByteArray();
    }
    qint64 file(int pictureId, const File &f)
    {
        db().Exec(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, rating, releasetype, cd, "
                                 "PictureID) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {f.volume, f.path, f.name, f.rating, f.releaseType, f.cd, pictureId});
        return scalar(QStringLiteral("SELECT max(id) FROM tblDetail")).toLongLong();
    }
    // The pointer belongs to the view's list, so look it up again after each LoadAlbums. An album
    // that was filtered out gives nullptr.
    const TDBAlbumItem *loaded(int pictureId) const
    {
        for (const auto &item : view->Albums())
            if (item->PictureId == pictureId)
                return item.get();
        return nullptr;
    }

    Codec codec;
    int quality = 40;
    QList<int> changed;
    // Declared last and so destroyed first, while the codec, quality and changed are still there.
    std::unique_ptr<TAlbumViewDataModule> view;
};

using Fixture = FixtureWith<FakeCodec>;

} // namespace albumview
