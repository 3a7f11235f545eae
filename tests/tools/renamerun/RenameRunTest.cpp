// The rename wizard's proposals and run over generated MP3s: where each file goes,
// what its list entry records, conflicts, the log and name lengths.
#include "tools/TagToolsTestSupport.h"

#include "tools/core/FRWTemplateHandling.h"
#include "tools/core/RenameRun.h"

#include "foundation/core/ToolFileList.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/AppFolders.h"

namespace {

using namespace mp3fixture;

// Builds small tagged MP3s, has BuildRenameProposals work out a target for each file in a list,
// and has TRenameRun carry the proposals out on disk. The fixture's list links the steps: files
// are added first, the proposals are built from it, and the run writes its results back into it,
// with proposal and row sharing an index. Between the two steps a test may change a proposal's
// name or action, as a user could. The checks then cover the disk, the list entries and the log.
TFRW_Field field(const char *name, const char *suffix = "")
{
    // The order is name, prefix, suffix, empty text and length limit. A limit of 0 does not
    // shorten the value, so a title of 300 letters reaches the cut per path component in full.
    return TFRW_Field{QString::fromUtf8(name), QString(), QString::fromUtf8(suffix), QString(), 0};
}

// Levels Artist and Album over the file name "Artist - Title".
TFRW_Template sortingTemplate(const QString &destination, bool folders)
{
    TFRW_Template t;
    // Folders stay switched on even when no levels are asked for, so callers passing false cover
    // the case of an empty level list.
    t.UseFolders = true;
    t.ExcludeEmpty = true;
    t.DestinationDir = destination;
    t.MoveFiles = true;
    // The separator is the suffix of Artist, not a part of its own: "Abba" plus " - " plus
    // "Waterloo" gives "Abba - Waterloo".
    t.FileNode.Fields = {field("Artist", " - "), field("Title")};
    if (folders)
        t.FolderNodes = {TFRW_NodeInfo{{field("Artist")}}, TFRW_NodeInfo{{field("Album")}}};
    return t;
}

// GoogleTest makes a new object of this class for each test, so each test body starts with its own
// empty list and engine.
class RenameRunTest : public tagtools::Fixture {
protected:
    RenameRunTest()
    {
        engine = TTranslationEngine::Create();
        // One test compares a log message word for word in English, so the English texts are
        // loaded before any test body runs.
        engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
    }

    // The name may hold subfolders, as in "in/01.mp3". The returned path is what the tests add to
    // the list and later compare with the recorded old name.
    QString mp3(const QString &name, const QByteArray &artist, const QByteArray &title, const QByteArray &album = {})
    {
        QByteArray frames = textFrame23("TPE1", artist) + textFrame23("TIT2", title);
        // Without an album the frame is left out altogether, which gives a folder level with no
        // value to show.
        if (!album.isEmpty())
            frames += textFrame23("TALB", album);
        return write(name, id3v23(frames, 64) + mpegFrames(8));
    }

    // The template's ExcludeEmpty has to be copied into the options by hand, as they are a
    // separate record. Call this after the files are added, since the proposals are made from the
    // list as it stands.
    QList<TRenameProposal> propose(const TFRW_Template &t, bool inPlace)
    {
        TRenamePreviewOptions options;
        options.InPlace = inPlace;
        options.ExcludeEmpty = t.ExcludeEmpty;
        return BuildRenameProposals(files, t, options);
    }

    // The run works on the fixture's own list, so a test reads processed flags and names from it
    // afterwards. The log is taken after Run, when its entries exist.
    TRenameLog run(const QList<TRenameProposal> &proposals, bool inPlace, bool move)
    {
        TRenameRun rename(files, proposals, inPlace, move);
        rename.Run();
        return rename.Log();
    }

    std::shared_ptr<TTranslationEngine> engine;
    TToolFileList files;
};

TEST_F(RenameRunTest, FolderLevelsBelowTheDestinationAreCreated)
{
    const QString source = mp3(QStringLiteral("in/01.mp3"), "Abba", "Waterloo", "Waterloo");
    // Read before the run, because the move takes the source away and nothing would be left to
    // compare with.
    const QByteArray before = bytes(source);
    files.AddFile(source, 7);
    const QString destination = home.file(QStringLiteral("D"));
    // Just the destination itself is made here. The levels Abba and Waterloo below it are left for
    // the run to create.
    ASSERT_TRUE(QDir().mkpath(destination));

    const QList<TRenameProposal> proposals = propose(sortingTemplate(destination, true), false);
    ASSERT_EQ(proposals.size(), 1);
    const QString target = destination + QStringLiteral("/Abba/Waterloo/Abba - Waterloo.mp3");
    EXPECT_EQ(proposals[0].NewName, target);
    EXPECT_EQ(proposals[0].OldName, source);
    EXPECT_EQ(proposals[0].Action, TRenameProposal::Rename);

    const TRenameLog log = run(proposals, false, true);
    EXPECT_TRUE(log.IsEmpty()) << log.Html().toStdString();
    EXPECT_EQ(bytes(target), before);
    EXPECT_FALSE(QFile::exists(source));
    // After a move the entry is marked processed, keeps the source as its old name and takes the
    // target as its file name.
    EXPECT_TRUE(files.GetProcessed(0));
    EXPECT_EQ(files.GetOldFileName(0), source);
    EXPECT_EQ(files.GetFileName(0), target);
    EXPECT_EQ(progress.Kinds, QList<int>{19});
    EXPECT_EQ(progress.Closes, 1);
}

TEST_F(RenameRunTest, InPlaceNamesStayInTheirFolderOrGoToTheDestination)
{
    const QString source = mp3(QStringLiteral("m/01.mp3"), "Abba", "Waterloo");
    files.AddFile(source, 1);
    const QString folder = QFileInfo(source).absolutePath() + QLatin1Char('/');

    QList<TRenameProposal> proposals = propose(sortingTemplate(QString(), false), true);
    // In place the old name is the bare file name, while a proposal that is not in place carries
    // the full path.
    EXPECT_EQ(proposals[0].OldName, QStringLiteral("01.mp3"));
    EXPECT_EQ(proposals[0].NewName, folder + QStringLiteral("Abba - Waterloo.mp3"));
    // No level had a value: the lone "/" of the folder path is no root.
    TFRW_Template emptyLevels = sortingTemplate(QString(), false);
    emptyLevels.FolderNodes = {TFRW_NodeInfo{{field("Album")}}};
    EXPECT_EQ(propose(emptyLevels, true)[0].NewName, folder + QStringLiteral("Abba - Waterloo.mp3"));
    // A destination wins over the file's own folder even in place, and with no levels the name
    // stands directly below it.
    const QString sorted = home.file(QStringLiteral("sorted"));
    EXPECT_EQ(propose(sortingTemplate(sorted, false), true)[0].NewName, sorted + QStringLiteral("/Abba - Waterloo.mp3"));

    // Copy mode keeps the source.
    const TRenameLog log = run(proposals, true, false);
    EXPECT_TRUE(log.IsEmpty());
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_EQ(bytes(folder + QStringLiteral("Abba - Waterloo.mp3")), bytes(source));
    // The entry records its old name and the processed flag for a copy just as for a move.
    EXPECT_EQ(files.GetOldFileName(0), source);
    EXPECT_TRUE(files.GetProcessed(0));
}

TEST_F(RenameRunTest, TheSecondFileOfOneNameStaysAndIsLogged)
{
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        // The fixture outlives one pass of the loop. Without a fresh list, rows 0 and 1 in the
        // second pass would still be the files of the first.
        files = TToolFileList();
        // Each pass has its own folder, so the target left by the moving pass cannot collide with
        // the one of the copying pass.
        const QString sub = move ? QStringLiteral("move/") : QStringLiteral("copy/");
        const QString first = mp3(sub + QStringLiteral("a.mp3"), "<i>", "&");
        const QString second = mp3(sub + QStringLiteral("b.mp3"), "<i>", "&");
        const QByteArray secondBytes = bytes(second);
        files.AddFile(first, 1);
        files.AddFile(second, 2);
        TFRW_Template t = sortingTemplate(QString(), false);
        t.FileNode.Fields = {field("Artist"), field("Title")};
        QList<TRenameProposal> proposals = propose(t, true);
        // Characters no file name holds are replaced when names are built; the
        // user may type any name.
        for (TRenameProposal &p : proposals)
            p.NewName = QFileInfo(first).absolutePath() + QStringLiteral("/<i>&.mp3");

        const TRenameLog log = run(proposals, true, move);
        EXPECT_TRUE(files.GetProcessed(0));
        EXPECT_FALSE(files.GetProcessed(1));
        EXPECT_EQ(bytes(second), secondBytes);
        // The first file takes the name: its source is gone after a move and still there after a
        // copy. The second keeps its bytes either way.
        EXPECT_EQ(QFile::exists(first), !move);
        ASSERT_EQ(log.Count(), 1);
        const QString html = log.Html();
        EXPECT_TRUE(html.contains(QStringLiteral("<b>The destination file already exists.</b><br>")));
        // The file name appears in the log with its angle brackets and ampersand written as
        // entities, so the HTML shows it as text instead of reading it as formatting.
        EXPECT_TRUE(html.contains(QStringLiteral("&lt;i&gt;&amp;.mp3"))) << html.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("<i>&")));
        EXPECT_TRUE(html.startsWith(QStringLiteral("<html><head>\r\n<style type=\"text/css\">")));
        EXPECT_TRUE(html.endsWith(QStringLiteral("</p>\r\n</body></html>")));
    }
}

// A new name typed without a folder (or relative to one) lands beside its file,
// whatever folder the program runs in.
TEST_F(RenameRunTest, ATypedRelativeNameLandsBesideItsFile)
{
    const QString first = mp3(QStringLiteral("music/a.mp3"), "Abba", "Waterloo");
    const QString second = mp3(QStringLiteral("music/b.mp3"), "Abba", "SOS");
    files.AddFile(first, 1);
    files.AddFile(second, 2);
    QList<TRenameProposal> proposals = propose(sortingTemplate(QString(), false), true);
    ASSERT_EQ(proposals.size(), 2);
    proposals[0].NewName = QStringLiteral("Typed.mp3");
    // The path is resolved without needing "sub" to exist: it reduces to "deeper/Typed.mp3", and
    // the run makes the folder "deeper".
    proposals[1].NewName = QStringLiteral("sub/../deeper/Typed.mp3");
    const QString elsewhere = home.file(QStringLiteral("cwd"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString before = QDir::currentPath();
    // The working folder is an empty one away from the music, so a name resolved against it would
    // leave a trace there.
    ASSERT_TRUE(QDir::setCurrent(elsewhere));
    const TRenameLog log = run(proposals, true, false);
    // The working folder belongs to the whole process, so it is put back before the checks and
    // later tests do not inherit it.
    QDir::setCurrent(before);

    const QString folder = QFileInfo(first).absolutePath() + QLatin1Char('/');
    EXPECT_TRUE(log.IsEmpty()) << log.Html().toStdString();
    EXPECT_EQ(bytes(folder + QStringLiteral("Typed.mp3")), bytes(first));
    EXPECT_EQ(bytes(folder + QStringLiteral("deeper/Typed.mp3")), bytes(second));
    EXPECT_EQ(files.GetFileName(0), folder + QStringLiteral("Typed.mp3"));
    EXPECT_EQ(files.GetFileName(1), folder + QStringLiteral("deeper/Typed.mp3"));
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(RenameRunTest, LeaveRowsAndEmptyNamesAreUntouched)
{
    const QString named = mp3(QStringLiteral("a.mp3"), "Abba", "Waterloo");
    const QString unnamed = mp3(QStringLiteral("b.mp3"), "", "");
    files.AddFile(named, 1);
    files.AddFile(unnamed, 2);
    QList<TRenameProposal> proposals = propose(sortingTemplate(QString(), false), true);
    ASSERT_EQ(proposals.size(), 2);
    EXPECT_EQ(proposals[0].Action, TRenameProposal::Rename);
    // All fields empty: the name would be the hidden ".mp3".
    EXPECT_EQ(proposals[1].Action, TRenameProposal::Leave);
    // The proposal keeps its usable name, which shows that the action alone holds the file back.
    proposals[0].Action = TRenameProposal::Leave;

    const TRenameLog log = run(proposals, true, true);
    EXPECT_TRUE(log.IsEmpty());
    EXPECT_TRUE(QFile::exists(named));
    EXPECT_TRUE(QFile::exists(unnamed));
    EXPECT_FALSE(files.GetProcessed(0));
    EXPECT_FALSE(files.GetProcessed(1));
    EXPECT_TRUE(files.GetOldFileName(0).isEmpty());
    EXPECT_TRUE(progress.Texts.isEmpty());
}

TEST_F(RenameRunTest, LongNamesAreCutPerComponentKeepingTheExtension)
{
    const QString source = mp3(QStringLiteral("long.mp3"), "Abba", QByteArray(300, 'w'));
    files.AddFile(source, 1);
    TFRW_Template t = sortingTemplate(QString(), false);
    t.FileNode.Fields = {field("Title")};
    const QList<TRenameProposal> proposals = propose(t, true);
    const QString name = QFileInfo(proposals[0].NewName).fileName();
    // The limit counts UTF-8 bytes of one path component: 300 letters and ".mp3" make 304 bytes,
    // so 251 letters stay in front of the four bytes of extension.
    EXPECT_EQ(name.toUtf8().size(), 255);
    EXPECT_TRUE(name.endsWith(QStringLiteral("w.mp3")));
    EXPECT_TRUE(run(proposals, true, true).IsEmpty());
    EXPECT_TRUE(QFile::exists(proposals[0].NewName));

    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {QStringLiteral("/a/short.mp3"), QStringLiteral("/a/short.mp3")},
        // A folder has no extension to keep.
        {QStringLiteral("/") + QString(300, QLatin1Char('f')) + QStringLiteral("/x.mp3"),
         QStringLiteral("/") + QString(255, QLatin1Char('f')) + QStringLiteral("/x.mp3")},
        // Two-byte characters are never split: 125 of them and ".mp3" make 254 bytes.
        {QStringLiteral("/a/") + QString(200, QChar(0xE9)) + QStringLiteral(".mp3"),
         QStringLiteral("/a/") + QString(125, QChar(0xE9)) + QStringLiteral(".mp3")},
    };
    // In the two-byte case 251 bytes are free before the extension. That is an odd number, so 125
    // characters fill 250 and one byte stays unused.
    for (const auto &c : cases)
        EXPECT_EQ(LimitPathComponents(c.path), c.expected) << c.path.size();
}

TEST_F(RenameRunTest, AFolderThatCannotBeMadeIsLoggedAndSkipped)
{
    const QString source = mp3(QStringLiteral("a.mp3"), "Abba", "Waterloo", "Waterloo");
    files.AddFile(source, 1);
    // A file where the artist's folder should be.
    const QString destination = home.file(QStringLiteral("D"));
    // With a plain file named Abba in the way, the folder Abba/Waterloo cannot be created below
    // the destination.
    write(QStringLiteral("../D/Abba"), "not a folder");
    const QList<TRenameProposal> proposals = propose(sortingTemplate(destination, true), false);
    const TRenameLog log = run(proposals, false, true);
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_FALSE(files.GetProcessed(0));
    ASSERT_EQ(log.Count(), 1);
    EXPECT_TRUE(log.Html().contains(QStringLiteral("Abba/Waterloo")));

    const QString written = log.WriteTo(home.file(QStringLiteral("tmp")));
    EXPECT_EQ(QFileInfo(written).fileName(), QStringLiteral("ffwlog.html"));
    // The written file holds the same HTML as the log in memory, encoded as UTF-8 with nothing
    // added.
    EXPECT_EQ(bytes(written), log.Html().toUtf8());
}

TEST_F(RenameRunTest, OnlyProcessedRowsMoveToTheVolume)
{
    const QString a = mp3(QStringLiteral("a.mp3"), "Abba", "Waterloo");
    const QString b = mp3(QStringLiteral("b.mp3"), "Abba", "SOS");
    files.AddFile(a, 11);
    files.AddFile(b, 12);
    QList<TRenameProposal> proposals = propose(sortingTemplate(QString(), false), true);
    proposals[1].Action = TRenameProposal::Leave;
    // The run object is kept here instead of using the helper, because the processed rows are
    // asked for after Run on the same object.
    TRenameRun rename(files, proposals, true, true);
    rename.Run();
    QList<qint32> moved;
    rename.MoveProcessedToVolume([&moved](qint32 id) { moved << id; });
    // The callback receives the id given to AddFile, so the renamed row reports 11 and the row
    // left alone, 12, is not passed on.
    EXPECT_EQ(moved, QList<qint32>{11});
}

} // namespace
