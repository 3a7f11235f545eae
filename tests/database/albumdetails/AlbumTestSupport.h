/*
 * Album tests get their data from rows inserted here and check the results by reading the same
 * tables back. A test first creates an album, then passes the returned id to the file helpers,
 * which link their rows through PictureID. Album rows start uncounted, so a test that needs totals
 * has to call UpdateAlbumTotals on the library's module after adding the files. Outgoing effects
 * are kept in memory: tag writes in the writer's call list, and broadcasts in a listener that is
 * registered for as long as it lives.
 */
#pragma once

// A library with albums and file rows written straight in (the files need not
// exist: the pass works on rows, and the tags go to a recording writer), a tag
// writer that records its calls and a listener that counts broadcasts.

#include "database/addfiles/AddFilesSupport.h"
#include "database/core/AlbumDetailUpdateDataModule.h"
#include "database/core/ITagUpdateManager.h"

#include "foundation/core/EventManagerUnit.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace albumtest {

// The recorder fills this with brace lists in member order, so a member added or moved here
// changes what those lists assign.
struct WriterCall {
    QStringList files;
    QVariant value;
    QString extraText;
    int kind = -1;
    bool refreshRows = false;
};

// Records its calls; the files listed in failing are not written.
class RecordingWriter : public ITagUpdateManager {
public:
    // Passes the call on with a list of failures that is thrown away, so both ways of writing are
    // recorded alike and one call leaves exactly one record.
    bool UpdateFiles(const QStringList &files, const QVariant &value, const QString &extraText, int kind,
                     bool refreshRows) override
    {
        QStringList notWritten;
        return UpdateFilesListingFailures(files, value, extraText, kind, refreshRows, notWritten);
    }
    bool UpdateFilesListingFailures(const QStringList &files, const QVariant &value, const QString &extraText,
                                    int kind, bool refreshRows, QStringList &notWritten) override
    {
        // The record holds a sorted copy, so tests can compare file lists without depending on the
        // order in which rows were read. notWritten keeps the caller's order.
        QStringList sorted = files;
        sorted.sort();
        calls.append({sorted, value, extraText, kind, refreshRows});
        // The caller may reuse its list, and old entries would make this call look failed.
        notWritten.clear();
        for (const QString &file : files)
            if (failing.contains(file))
                notWritten << file;
        // One failing file is enough for false. With three files and one of them in failing, the
        // record still names all three and notWritten holds just the one.
        return notWritten.isEmpty();
    }
    // Full file names, compared exactly with the names passed in. A test fills this before running
    // the code that writes.
    QStringList failing;
    // This ignores failing and always succeeds. The files are recorded in the order given, with a
    // null value and refreshRows set to true.
    bool ClearField(const QStringList &files, int kind) override
    {
        calls.append({files, QVariant(), QString(), kind, true});
        return true;
    }
    QList<WriterCall> calls;
};

// Registered by the constructor and removed by name in the destructor. The name is the same for
// every instance, so keep only one alive at a time.
class EventCounter : public IEventListener {
public:
    EventCounter() { EventManager().AddListener(this); }
    ~EventCounter() override { EventManager().RemoveListener(GetListenerName()); }
    QString GetListenerName() const override { return QStringLiteral("albumtest counter"); }
    void HandleEvent(quint8 event, QObject *sender) override
    {
        events << event;
        senders << sender;
    }
    int count(quint8 event) const { return int(events.count(event)); }
    // Grows in step with senders: the same index in both lists belongs to one broadcast. The
    // senders are plain pointers that may outlive their objects, so compare them but do not follow
    // them.
    QList<quint8> events;
    QList<QObject *> senders;
};

class AlbumLibrary : public addfiles::Library {
public:
    // An album row; NumFiles -1 as rows are before they are counted.
    int album(const QString &name, const QString &artist = QString(),
              const QByteArray &picture = QByteArray())
    {
        const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        // A null artist is stored as an empty text, and an empty picture as NULL. Tests for an
        // album without a cover rely on the NULL.
        EXPECT_TRUE(
            db().Exec(QStringLiteral("INSERT INTO tblPictures (id_guid, Album, artist, Picture, NumFiles, "
                                     "TotalLength, TotalSize) VALUES (?, ?, ?, ?, -1, 0, 0)"),
                      {guid, name, artist.isNull() ? QStringLiteral("") : artist,
                       picture.isEmpty() ? QVariant() : QVariant(picture)}));
        // The new row is found as the one with the highest id, which holds as long as ids rise and
        // nothing else inserts an album in between.
        return scalar(QStringLiteral("SELECT max(Pic_ID) FROM tblPictures")).toInt();
    }

    // A file row of the album carrying albumText; returns its full name.
    QString file(int pictureId, const QString &albumText, const QString &artist = QStringLiteral("A"),
                 const QString &track = QString(), int seconds = 60,
                 const QString &title = QStringLiteral("T"))
    {
        // The number is raised first and padded to four digits, giving f0001.mp3, f0002.mp3 and so
        // on. It runs across all albums, because every file is placed in the same folder.
        const QString name = QStringLiteral("f%1.mp3").arg(++m_files, 4, 10, QLatin1Char('0'));
        const QString folder = home.file(QStringLiteral("music"));
        // A null album text or track is stored as an empty text. Every row has the same file size,
        // so size totals depend only on the number of files.
        EXPECT_TRUE(
            db().Exec(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, album, artist, "
                                     "title, track, songlength, filesize, PictureID) "
                                     "VALUES (1, ?, ?, ?, ?, ?, ?, ?, 1048576, ?)"),
                      {folder, name, albumText.isNull() ? QStringLiteral("") : albumText, artist, title,
                       track.isNull() ? QStringLiteral("") : track, seconds, pictureId}));
        return folder + QLatin1Char('/') + name;
    }

    // Each file gets the defaults of file(): artist "A", no track and 60 seconds. Three files
    // therefore add up to 180 seconds, and a count of 0 returns an empty list.
    QStringList files(int pictureId, const QString &albumText, int count)
    {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << file(pictureId, albumText);
        return out;
    }

    QString albumName(int pictureId)
    {
        return scalar(QStringLiteral("SELECT Album FROM tblPictures WHERE Pic_ID = ?"), {pictureId})
            .toString();
    }
    QString albumGuid(int pictureId)
    {
        return scalar(QStringLiteral("SELECT id_guid FROM tblPictures WHERE Pic_ID = ?"), {pictureId})
            .toString();
    }
    // The album of a file's row.
    int albumOf(const QString &fileName)
    {
        QString folder;
        QString name;
        // Undoes the joining with a slash in file(), so the name returned there can be passed here
        // unchanged.
        TManagementDataModule::SplitFileName(fileName, folder, name);
        return scalar(QStringLiteral("SELECT PictureID FROM tblDetail WHERE path = ? AND filename = ?"),
                      {folder, name})
            .toInt();
    }
    // Counts album rows whether or not they have files, so it also shows albums that a merge has
    // left empty.
    int albumsNamed(const QString &name)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM tblPictures WHERE Album = ?"), {name}).toInt();
    }
    // The query sets no order, so use this only for a name that a single album carries.
    int idOfAlbum(const QString &name)
    {
        return scalar(QStringLiteral("SELECT Pic_ID FROM tblPictures WHERE Album = ?"), {name}).toInt();
    }

private:
    int m_files = 0;
};

} // namespace albumtest
