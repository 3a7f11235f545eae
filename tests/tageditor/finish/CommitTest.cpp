// The tag editor's Finish on its own: processed files get their side files, rows
// follow the file or the side file, and what could not be written is named.
#include "tageditor/core/TagEditorCommit.h"

#include "tageditor/TagEditorTestFiles.h"

#include "database/addfiles/AddFilesSupport.h"
#include "database/albumdetails/AlbumTestSupport.h"
#include "foundation/core/ToolFileList.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Runs the committer on real files and a real library database. A test stores an MP3 with its row,
// lists it, and lets edit() write a side file and mark the entry processed; Commit then carries
// side files into the audio files and refreshes the rows. The index in the file list ties together
// a file, its row id and its side files. Afterwards the tests compare file bytes, row titles, the
// count of written files and the list of unwritten ones with their reasons.
class CommitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder must exist and be set before edit() saves a side file, whose name the file
        // list supplies.
        QDir().mkpath(lib.home.file(QStringLiteral("cache")));
        files.CacheFolder = lib.home.file(QStringLiteral("cache")) + QLatin1Char('/');
        TAlbumDetailServices services;
        // Errors reported through this host are collected in lib.rec, where a test can check that
        // there were none.
        services.Host = dbtest::recordingHost(lib.rec);
        services.TagWriter = &writer;
        albums = std::make_unique<TAlbumDetailUpdateDataModule>(lib.db(), *lib.module, services);
        committer.Management = lib.module.get();
        committer.AlbumDetails = albums.get();
    }

    // An MP3 file in the library.
    QString store(const QString &name, const QByteArray &title)
    {
        const QString path = lib.write(name, {"Artist", title, "Album", "1999", "1/9"});
        EXPECT_TRUE(lib.module->AddFiles(1, {path}, false, false));
        return path;
    }
    // Listed with its row; its index.
    int list(const QString &path)
    {
        // The row id is looked up at this moment, so the file must have been added to the library
        // first. The new entry is the last one: the first file listed gets index 0, the second
        // index 1.
        files.AddFile(path, rowOf(path));
        return files.Count() - 1;
    }
    int addStored(const QString &name, const QByteArray &title) { return list(store(name, title)); }
    int rowOf(const QString &path)
    {
        // The lookup uses the bare file name without its folder, so each name may occur only once
        // in a test's library.
        return lib
            .scalar(QStringLiteral("SELECT id FROM tblDetail WHERE filename = ?"),
                    {QFileInfo(path).fileName()})
            .toInt();
    }
    QString rowTitle(int index)
    {
        return lib.scalar(QStringLiteral("SELECT title FROM tblDetail WHERE id = ?"), {files.GetId(index)})
            .toString();
    }
    // The edit page's side file: the file's tag with a new title; processed.
    void edit(int index, const QString &title)
    {
        TMP3Object tag;
        // A missing file or a WMA file gives no tag to start from; its side file then holds
        // nothing but the new title.
        if (QFileInfo::exists(files.GetFileName(index)) &&
            !files.GetFileName(index).endsWith(QLatin1String(".wma")))
            tag.LoadTags(files.GetFileName(index), false, true, false, true);
        tag.SetID32Title(title);
        // If saving fails, the assertion leaves only this helper: the entry is not marked
        // processed and the calling test runs on.
        ASSERT_TRUE(tag.SaveID32ToFile(files.GetID32CacheName(index)));
        files.SetProcessed(index, true);
    }
    static QString fileTitle(const QString &path) { return tagedittest::fileTitle(path); }
    void makeReadOnly(const QString &path) { ASSERT_TRUE(protection.Protect(path)); }
    QStringList unwrittenNames() const
    {
        QStringList names;
        for (const TTagEditorUnwrittenFile &file : committer.Unwritten())
            names << QFileInfo(file.FileName).fileName();
        return names;
    }

    // The order of these members matters, as they are destroyed from the bottom up. The committer,
    // which is handed pointers to the library module and to albums, goes before both, and albums
    // goes before the writer and the library it was built on.
    addfiles::Library lib;
    albumtest::RecordingWriter writer;
    std::unique_ptr<TAlbumDetailUpdateDataModule> albums;
    TToolFileList files;
    TTagEditorCommitter committer;
    tagedittest::TWriteProtection protection;
};

TEST_F(CommitTest, OnlyProcessedFilesAreWrittenAndTheirRowsReadAgain)
{
    const int first = addStored(QStringLiteral("one.mp3"), "One");
    const int second = addStored(QStringLiteral("two.mp3"), "Two");
    // The second file is listed but never edited. Its bytes are kept to show that being in the
    // list is not enough to be written.
    const QByteArray secondBytes = zvtest::readAll(files.GetFileName(second));
    edit(first, QStringLiteral("Changed"));

    committer.Commit(files, false);

    EXPECT_EQ(fileTitle(files.GetFileName(first)), QStringLiteral("Changed"));
    EXPECT_EQ(rowTitle(first), QStringLiteral("Changed"));
    EXPECT_EQ(zvtest::readAll(files.GetFileName(second)), secondBytes);
    EXPECT_EQ(rowTitle(second), QStringLiteral("Two"));
    EXPECT_EQ(committer.WrittenCount(), 1);
    EXPECT_TRUE(committer.Unwritten().isEmpty());
    EXPECT_TRUE(committer.UnwrittenReport().isEmpty());
    // A successful commit uses up the side file.
    EXPECT_FALSE(QFileInfo::exists(files.GetID32CacheName(first)));
    EXPECT_TRUE(lib.rec.Errors.isEmpty()) << lib.rec.Errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CommitTest, AReadOnlyFileIsNamedKeepsItsBytesAndItsRowTakesTheEdit)
{
    const int index = addStored(QStringLiteral("locked.mp3"), "Old");
    edit(index, QStringLiteral("New"));
    // Neither the ID3v1 block nor a Lyrics3 block waiting behind tags that cannot
    // go in may go in.
    TMP3Object id31;
    id31.LoadTags(files.GetFileName(index), true, false, false, false);
    id31.SetID31Title(QStringLiteral("New"));
    ASSERT_TRUE(id31.SaveID31ToFile(files.GetID31CacheName(index)));
    TMP3Object lyrics;
    lyrics.LoadTags(files.GetFileName(index), false, true, true, false);
    lyrics.SetLyrics3Title(QStringLiteral("New"));
    ASSERT_TRUE(lyrics.SaveLyrics3ToFile(files.GetL3CacheName(index)));
    // Locked only now, with three side files waiting for it. The bytes taken next are the state
    // that the commit must leave alone.
    makeReadOnly(files.GetFileName(index));
    const QByteArray before = zvtest::readAll(files.GetFileName(index));

    committer.Commit(files, false);

    EXPECT_EQ(zvtest::readAll(files.GetFileName(index)), before);
    // An assertion rather than an expectation, because first() below needs a list that is not
    // empty.
    ASSERT_EQ(unwrittenNames(), QStringList{QStringLiteral("locked.mp3")});
    EXPECT_FALSE(committer.Unwritten().first().Reason.isEmpty());
    // The row takes the title of the side file although the file still says "Old". A file in use
    // is treated differently: there the row keeps the title of the file.
    EXPECT_EQ(rowTitle(index), QStringLiteral("New"));
    const QString report = committer.UnwrittenReport();
    EXPECT_TRUE(report.startsWith(QStringLiteral("These files were not written:"))) << report.toStdString();
    // Three side files were waiting, yet the path appears only once in the report.
    EXPECT_EQ(report.count(files.GetFileName(index)), 1) << report.toStdString();
    // Not written, and nothing of the edit left for later.
    for (const QString &side : {files.GetID32CacheName(index), files.GetID31CacheName(index), files.GetL3CacheName(index)})
        EXPECT_FALSE(QFileInfo::exists(side)) << qPrintable(side);
}

TEST_F(CommitTest, OggFailuresAreNamedWithTheirReasonAndTheRowIsReadFromTheFile)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Ogg"};
    const QString ogg = lib.home.file(QStringLiteral("music/song.ogg"));
    ASSERT_TRUE(zvtest::writeAll(ogg, oggtest::buildFile(spec)));
    // Neither Ogg file was added to the library, so -1 stands in place of a row id.
    files.AddFile(ogg, -1);
    edit(0, QStringLiteral("Edited"));
    const QString thrown = lib.home.file(QStringLiteral("music/thrown.ogg"));
    ASSERT_TRUE(zvtest::writeAll(thrown, oggtest::buildFile(spec)));
    files.AddFile(thrown, -1);
    edit(1, QStringLiteral("Edited"));

    QStringList asked;
    // Replaces the writing of Ogg files and fails in two ways: song.ogg returns false with a
    // reason, thrown.ogg throws. The list of names shows that the second file is still tried after
    // the first has failed.
    committer.CommitOgg = [&asked](const QString &file, const QString &, const QString &,
                                   QString &reason) -> bool {
        asked << QFileInfo(file).fileName();
        if (file.endsWith(QLatin1String("thrown.ogg")))
            throw std::runtime_error("the comment packet would not fit");
        reason = QStringLiteral("Injected failure");
        return false;
    };
    committer.Commit(files, false);

    EXPECT_EQ(asked, (QStringList{QStringLiteral("song.ogg"), QStringLiteral("thrown.ogg")}));
    ASSERT_EQ(committer.Unwritten().size(), 2);
    EXPECT_EQ(committer.Unwritten().at(0).Reason, QStringLiteral("Injected failure"));
    // The text of the exception becomes the reason, and the exception does not escape from Commit.
    EXPECT_EQ(committer.Unwritten().at(1).Reason, QStringLiteral("the comment packet would not fit"));
    EXPECT_EQ(committer.WrittenCount(), 0);
}

// The tag model's refusals name their file themselves: the report names each file once,
// with what stopped it.
TEST_F(CommitTest, RefusedFilesAreNamedOnceWithWhatStoppedThem)
{
    const QString flac = lib.home.file(QStringLiteral("music/flac.mp3"));
    // FLAC data under an .mp3 name, so the content and not the extension must decide. The explicit
    // length 8 keeps the zero bytes, at which a plain C string would end.
    const QByteArray flacBytes = QByteArray("fLaC\0\0\0\x22", 8) + QByteArray(600, '\x11');
    ASSERT_TRUE(zvtest::writeAll(flac, flacBytes));
    files.AddFile(flac, -1);
    edit(0, QStringLiteral("Edited"));
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Ogg"};
    QByteArray oggBytes = oggtest::buildFile(spec);
    // The XOR flips a single bit and leaves the size as it was.
    oggBytes[oggBytes.size() - 1] = char(oggBytes.back() ^ 0x40); // its last page's checksum fails
    const QString ogg = lib.home.file(QStringLiteral("music/damaged.ogg"));
    ASSERT_TRUE(zvtest::writeAll(ogg, oggBytes));
    files.AddFile(ogg, -1);
    edit(1, QStringLiteral("Edited"));

    // CommitOgg is not set here, so the damaged file meets the committer's own Ogg handling.
    committer.Commit(files, false);

    EXPECT_EQ(zvtest::readAll(flac), flacBytes);
    EXPECT_EQ(zvtest::readAll(ogg), oggBytes);
    ASSERT_EQ(unwrittenNames(), (QStringList{QStringLiteral("flac.mp3"), QStringLiteral("damaged.ogg")}));
    const QString report = committer.UnwrittenReport();
    EXPECT_EQ(report.count(flac), 1) << report.toStdString();
    EXPECT_EQ(report.count(ogg), 1) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("it holds FLAC audio"))) << report.toStdString();
}

TEST_F(CommitTest, WMAEntriesMissingFilesAndDatabaseModeOnlyRefreshRows)
{
    const int stored = addStored(QStringLiteral("stored.mp3"), "Stored");
    // Listed while missing: its volume is offline.
    const QString goneFile = store(QStringLiteral("gone.mp3"), "Gone");
    // The order gives an entry with a row but no file: added to the library while it exists,
    // removed, and listed only then, so that the list records it as missing.
    ASSERT_TRUE(QFile::remove(goneFile));
    const int gone = list(goneFile);
    ASSERT_FALSE(files.GetExisted(gone));
    const QString wma = lib.home.file(QStringLiteral("music/song.wma"));
    ASSERT_TRUE(zvtest::writeAll(wma, QByteArray(512, 'w')));
    files.AddFile(wma, -1);
    const int wmaIndex = files.Count() - 1;

    const QByteArray storedBytes = zvtest::readAll(files.GetFileName(stored));
    const QByteArray wmaBytes = zvtest::readAll(wma);
    edit(gone, QStringLiteral("Gone edited"));
    edit(wmaIndex, QStringLiteral("WMA edited"));
    // Neither entry counts as unwritten. The missing file is not created again, though its row
    // takes the edit, and the WMA file keeps its bytes.
    committer.Commit(files, false);
    EXPECT_EQ(zvtest::readAll(wma), wmaBytes);
    EXPECT_FALSE(QFileInfo::exists(goneFile));
    EXPECT_EQ(rowTitle(gone), QStringLiteral("Gone edited"));
    EXPECT_TRUE(committer.Unwritten().isEmpty());

    edit(stored, QStringLiteral("Only the row"));
    // With true, the commit works in database mode: the file is present and could be written, but
    // only its row changes and the written count is 0.
    committer.Commit(files, true);
    EXPECT_EQ(zvtest::readAll(files.GetFileName(stored)), storedBytes);
    EXPECT_EQ(rowTitle(stored), QStringLiteral("Only the row"));
    EXPECT_EQ(committer.WrittenCount(), 0);
}

TEST_F(CommitTest, AFileThatStaysInUseIsNamedAndItsRowReadFromTheUnchangedFile)
{
    const int index = addStored(QStringLiteral("busy.mp3"), "Busy");
    edit(index, QStringLiteral("Never"));
    // Cancel in the wait leaves the Lyrics3 block out as well.
    TMP3Object lyrics;
    lyrics.LoadTags(files.GetFileName(index), false, true, true, false);
    lyrics.SetLyrics3Title(QStringLiteral("Never"));
    ASSERT_TRUE(lyrics.SaveLyrics3ToFile(files.GetL3CacheName(index)));
    const QByteArray before = zvtest::readAll(files.GetFileName(index));
    // The headless prompts answer Cancel to "Retry or Cancel".
    committer.PrepareCacheHandler = [](TCacheHandler &handler) {
        // A probe that returns false makes the file look in use at every try, and the empty pause
        // keeps the retries from waiting. The hook must be in place before Commit.
        handler.FileOpenProbe = [](const QString &) { return false; };
        handler.RetryPause = [] {};
    };
    committer.Commit(files, false);
    EXPECT_EQ(zvtest::readAll(files.GetFileName(index)), before);
    // The side file says "Never", but the row still shows the title in the file, so library and
    // file agree after a cancel.
    EXPECT_EQ(rowTitle(index), QStringLiteral("Busy"));
    ASSERT_EQ(unwrittenNames(), QStringList{QStringLiteral("busy.mp3")});
    EXPECT_EQ(committer.Unwritten().first().Reason, QStringLiteral("The file was in use."));
}

} // namespace
