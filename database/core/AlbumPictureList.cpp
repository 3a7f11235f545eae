/*
 * Gives album rows a picture file and writes the pictures to the library as thumbnails. Owners has
 * to be loaded before the proposing steps, which ask it what a row may have; unloaded, it lets
 * everything through. Those steps fill only rows whose picture is still empty, so an earlier
 * choice stands. The folder step compares paths; the matcher step compares names and sets the
 * verdicts that sorting uses. StorePictures takes its list of files once at the start, so the rows
 * must be final by then.
 */
#include "AlbumPictureList.h"

#include "AlbumMatcher.h"
#include "AlbumViewDataModule.h"
#include "DatabaseError.h"
#include "SqlConnection.h"
#include "ThumbnailBatch.h"

#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>

const QString TAlbumPictureList::CopyFailedText = QStringLiteral("Could not copy file");

namespace {

// The folder part of a path, up to and including its last separator.
QString folderPart(const QString &path)
{
    // A bare file name has no separator: -1 + 1 takes zero characters and gives an empty folder.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The folder of a file as the library stores it: no trailing separator.
QString storedFolderOf(const QString &file)
{
    // Load and MayGoTo both build their hash key here, and Load also hands it to the album
    // look-up, so the form has to suit all of them: /m/a/x.jpg gives /m/a.
    QString folder = folderPart(file);
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

QString UniqueCopyName(const QString &path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QString folder = folderPart(path);
    const QString name = path.mid(folder.size());
    // The dot is sought in the name alone, so one in a folder name does not count. If /c/front.jpg
    // is taken, the first try is /c/Copy (1) Of front.jpg.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    for (int n = 1;; ++n) {
        // The base goes in last, so a %1 within the file name is not taken for a marker.
        const QString candidate = folder + QStringLiteral("Copy (%1) Of %2").arg(n).arg(base) + extension;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

int FindPictureInFolder(const QStringList &candidates, const QString &folder)
{
    QString albumFolder = folder;
    while (albumFolder.endsWith(QLatin1Char('/')))
        albumFolder.chop(1);
    // The closing separator makes the prefix tests work on whole folder names: /m/a/ is no prefix
    // of /m/ab/, though /m/a would be.
    albumFolder += QLatin1Char('/');
    for (int i = 0; i < candidates.size(); ++i) {
        const QString candidateFolder = folderPart(candidates.at(i));
        // Every string starts with the empty one, so a candidate without a folder would otherwise
        // match any album.
        if (candidateFolder.isEmpty())
            continue;
        // For the album folder /m/a/ the first test accepts /m/a/scans/ and the second /m/. The
        // first hit in list order wins, not the nearest folder.
        if (candidateFolder.startsWith(albumFolder) || albumFolder.startsWith(candidateFolder))
            return i;
    }
    return -1;
}

QStringList AlbumsInFolder(TSqlConnection &db, const QString &folder)
{
    QSqlQuery query = db.NewQuery();
    if (!db.Run(query,
                QStringLiteral("SELECT DISTINCT tblPictures.id_guid FROM tblDetail INNER JOIN tblPictures "
                               "ON tblPictures.Pic_ID = tblDetail.PictureID WHERE tblDetail.path = ?"),
                {folder}))
        throw EDatabaseError(db.LastError());
    QStringList guids;
    while (query.next())
        guids << query.value(0).toString().toUpper();
    return guids;
}

void TPictureOwners::Load(const QStringList &candidates,
                          const std::function<QStringList(const QString &)> &albumsInFolder)
{
    m_albumsByFolder.clear();
    for (const QString &candidate : candidates) {
        const QString folder = storedFolderOf(candidate);
        // An empty answer is stored too, so a folder without albums is looked up once however many
        // candidates it holds.
        if (!m_albumsByFolder.contains(folder))
            m_albumsByFolder.insert(folder, albumsInFolder(folder));
    }
}

bool TPictureOwners::MayGoTo(const QString &candidate, const QString &albumGuid) const
{
    // value() gives an empty list for a folder that was not loaded, which then counts as having no
    // owner.
    const QStringList owners = m_albumsByFolder.value(storedFolderOf(candidate));
    return owners.isEmpty() || owners.contains(albumGuid, Qt::CaseInsensitive);
}

std::optional<QString> FirstAlbumFolder(TSqlConnection &db, const TAlbumPictureRow &row, TAlbumRowKey key)
{
    QSqlQuery query = db.NewQuery();
    // VolumeId is compared with PictureID under one key and with alias_id under the other, so the
    // key must fit the way the rows were filled.
    const bool ok =
        key == TAlbumRowKey::PictureId
            ? db.Run(query,
                     QStringLiteral("SELECT DISTINCT path FROM tblDetail WHERE PictureID = ? ORDER BY path"),
                     {row.VolumeId})
            : db.Run(
                  query,
                  QStringLiteral(
                      "SELECT DISTINCT path FROM tblDetail WHERE album = ? AND alias_id = ? ORDER BY path"),
                  {row.Album, row.VolumeId});
    if (!ok)
        throw EDatabaseError(db.LastError());
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

void TAlbumPictureList::AddAlbum(const TAddTempItem &entry, int volumeId)
{
    if (entry.AlbumName.isEmpty())
        return;
    TAlbumPictureRow row;
    row.Album = entry.AlbumName;
    row.AlbumGuid = entry.Guid;
    row.Artist = entry.Artist;
    row.PictureFile = entry.PictureFile;
    row.VolumeId = volumeId;
    Rows.append(row);
}

int TAlbumPictureList::CountWithoutPicture() const
{
    return int(std::count_if(Rows.cbegin(), Rows.cend(),
                             [](const TAlbumPictureRow &row) { return row.PictureFile.isEmpty(); }));
}

bool TAlbumPictureList::ProposeSinglePair(const QStringList &candidates)
{
    // The result is also false when Owners withholds the candidate. True means the pair is
    // settled, even if the row kept the picture it had.
    if (Rows.size() != 1 || candidates.size() != 1 ||
        !Owners.MayGoTo(candidates.first(), Rows.first().AlbumGuid))
        return false;
    if (Rows.first().PictureFile.isEmpty())
        Rows.first().PictureFile = candidates.first();
    return true;
}

void TAlbumPictureList::ProposeByFolder(
    const QStringList &candidates,
    const std::function<std::optional<QString>(const TAlbumPictureRow &)> &firstFolder)
{
    for (TAlbumPictureRow &row : Rows) {
        if (!row.PictureFile.isEmpty())
            continue;
        const std::optional<QString> folder = firstFolder(row);
        if (!folder)
            continue;
        QStringList offered;
        for (const QString &candidate : candidates)
            if (Owners.MayGoTo(candidate, row.AlbumGuid))
                offered << candidate;
        // The index found counts in offered, the filtered list, and not in candidates.
        const int found = FindPictureInFolder(offered, *folder);
        if (found >= 0)
            row.PictureFile = offered.at(found);
    }
}

void TAlbumPictureList::ProposeByMatcher(const QStringList &candidates, TAlbumMatcher &matcher,
                                         const std::function<void(int)> &progress)
{
    // Match shortens working and the matcher's own texts together, so both must start from the
    // same list. An exception from Prepare is not caught here and ends the whole step.
    QStringList working = candidates;
    matcher.Prepare(candidates);
    for (int counter = 0; counter < Rows.size(); ++counter) {
        if (progress)
            progress(counter + 1);
        TAlbumPictureRow &row = Rows[counter];
        if (!row.PictureFile.isEmpty())
            continue;
        try {
            const auto offered = [this, &row](const QString &candidate) {
                return Owners.MayGoTo(candidate, row.AlbumGuid);
            };
            if (matcher.Match(row.Album, working, offered) >= 0) {
                // Match has already taken the file out of working, so the name must come from
                // MatchFile and not from the returned index.
                row.PictureFile = matcher.MatchFile;
                row.CloseCall = matcher.CloseCall;
                row.NoMatch = false;
            } else {
                row.NoMatch = true;
            }
        } catch (const std::exception &) {
            // One album's failure leaves it without a picture; the others go on.
        }
    }
}

void TAlbumPictureList::SortByStatus()
{
    // Statuses 0, 2, 1, 2 become 2, 2, 1, 0. The comparison has to stay strict, since equal rows
    // must not count as ordered before each other.
    std::stable_sort(Rows.begin(), Rows.end(), [](const TAlbumPictureRow &a, const TAlbumPictureRow &b) {
        return a.Status() > b.Status();
    });
}

QString TAlbumPictureList::copyCover(const QString &picture, const QString &folder)
{
    // Without a covers folder the copy counts as failed: the message appears and the original path
    // is returned, so the picture can still be stored.
    if (!folder.isEmpty()) {
        QString target = QDir(folder).filePath(QFileInfo(picture).fileName());
        if (QFileInfo::exists(target))
            target = UniqueCopyName(target);
        // QFile::copy never writes over an existing file.
        if (QFile::copy(picture, target) || QFileInfo::exists(target))
            return target;
    }
    MessageService::ShowInformation(CopyFailedText);
    return picture;
}

void TAlbumPictureList::StorePictures(TAlbumViewDataModule &view, const TStoreOptions &options,
                                      const std::function<void(int)> &progress,
                                      const std::function<void()> &processEvents)
{
    // A row without a picture adds an empty entry, so index i means the same row in files, in Rows
    // and in Take. The list also keeps the original paths while the loop below puts the copies'
    // names into the rows.
    QStringList files;
    for (const TAlbumPictureRow &row : Rows)
        files << row.PictureFile;
    // A copy has the bytes of its original, so the thumbnails need not wait for the copies.
    const int quality = view.ThumbnailQuality();
    TThumbnailBatch thumbnails(
        files, [&view, quality](const QString &file) { return view.MakeThumbnail(file, quality); });

    for (int i = 0; i < Rows.size(); ++i) {
        TAlbumPictureRow &row = Rows[i];
        const QString &picture = files.at(i);
        if (!picture.isEmpty()) {
            try {
                if (options.CopyCovers)
                    row.PictureFile = copyCover(picture, options.CoversFolder);
                view.SetAlbumThumbnailByGuid(row.PictureFile, thumbnails.Take(i), row.AlbumGuid);
            } catch (const std::exception &) {
                // The album keeps its old picture; the next row goes on.
            }
        }
        if (progress)
            progress(i);
        // Runs after rows 0, 7, 15, 23 and so on. Both callbacks stand outside the try block, so
        // an exception from one of them ends the run instead of skipping a row.
        if ((i == 0 || i % 8 == 7) && processEvents)
            processEvents();
    }
}
