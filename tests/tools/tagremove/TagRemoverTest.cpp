// The removal over generated files, read back with TagLib and by bytes: whole
// kinds go and what is kept stays byte for byte, single fields go and every other
// frame keeps its value, the audio never moves; Ogg comments; files of other
// types; the player paused around its file; failures named at the end.
#include "TagRemoveTestSupport.h"

#include "tools/TagToolsTestSupport.h"

#include "tools/core/TagRemover.h"

#include "foundation/core/TagSideFileCommit.h"

namespace {

using namespace mp3fixture;
using namespace tagremovetest;

// A file with every MPEG tag kind; another program's Lyrics3 tag, in a form the
// tag model would not write.
struct TRemoveParts {
    // The parts are kept apart so that a test can join the ones that should survive and compare
    // the whole file with the result.
    QByteArray ID32 = id3v23(textFrame23("TIT2", "Title") + textFrame23("TPE1", "Artist") +
                                 commFrame23("", "Plain comment") +
                                 apicFrame23("image/jpeg", 3, "Front", QByteArray(600, 'p')),
                             256);
    QByteArray Audio = mpegFrames(40);
    QByteArray Lyrics3 = lyrics3("Some lyrics");
    QByteArray ID31 = id3v1("Title", "Artist");
    // Lyrics3 sits between the audio and the ID3v1 block, which has to be the last 128 bytes of
    // the file.
    QByteArray whole() const { return ID32 + Audio + Lyrics3 + ID31; }
};

// Runs the remover on files in the fixture's folder, with each template written to disk first,
// because Run takes a template path and not an object. Messages, progress and the player callbacks
// are observed through the fixture and the host.
class TagRemoverTest : public tagtools::Fixture {
protected:
    // The counter gives each call its own file, t1.xml, then t2.xml, so a loop over cases never
    // reads an earlier template.
    QString templateFile(const TTemplateSpec &spec)
    {
        const QString path = home.file(QStringLiteral("t%1.xml").arg(++m_templates));
        EXPECT_TRUE(zvtest::writeAll(path, templateBytes(spec)));
        return path;
    }
    // Returns the files that failed, so an empty list means success. Each call uses a new
    // TTagRemover; a test that needs to set one up calls Run itself.
    QStringList run(const QStringList &files, const TTemplateSpec &spec)
    {
        return TTagRemover().Run(files, templateFile(spec));
    }
    int m_templates = 0;
};

TEST_F(TagRemoverTest, RemoveAllLeavesExactlyTheAudio)
{
    const TRemoveParts p;
    const QString path = write(QStringLiteral("song.mp3"), p.whole());
    TTemplateSpec all;
    // "alltags" is enough alone: no kind is listed and all four list switches are still 0.
    all.AllTags = 1;
    EXPECT_TRUE(run({path}, all).isEmpty());
    // Exact equality shows both that the tags are gone and that no padding or empty tag was left
    // in their place.
    EXPECT_EQ(bytes(path), p.Audio);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(leftoverSideFiles().isEmpty());
}

TEST_F(TagRemoverTest, WholeKindsGoAndTheOthersStayByteForByte)
{
    const TRemoveParts p;
    // Ticking OGG does nothing to an MPEG file. Kind names match exactly, so "id32" is as unknown
    // as "APE" and removes nothing.
    const struct {
        const char *name;
        QList<QPair<QString, int>> kinds;
        QByteArray expected;
    } cases[] = {
        {"ID3v2", {{"ID32", 1}}, p.Audio + p.Lyrics3 + p.ID31},
        {"ID3v1", {{"ID31", 1}, {"ID32", 0}}, p.ID32 + p.Audio + p.Lyrics3},
        {"Lyrics3", {{"L32", 1}, {"OGG", 1}}, p.ID32 + p.Audio + p.ID31},
        {"none ticked", {{"ID31", 0}, {"ID32", 0}, {"L32", 0}}, p.whole()},
        {"unknown names", {{"APE", 1}, {"id32", 1}}, p.whole()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("song.mp3"), p.whole());
        TTemplateSpec spec;
        spec.Kinds = c.kinds;
        // With every list set to remove its whole kind, the tick on the kind is the one thing that
        // decides. The "none ticked" case would lose its tags if the switch were obeyed without
        // it.
        for (TFieldList &list : spec.Lists)
            list.Switch = 1;
        EXPECT_TRUE(run({path}, spec).isEmpty());
        EXPECT_EQ(bytes(path), c.expected);
    }
}

TEST_F(TagRemoverTest, TheID3v1GenreCodeSetsGenre255AndNothingElse)
{
    const TRemoveParts p;
    const QString path = write(QStringLiteral("song.mp3"), p.whole());
    EXPECT_TRUE(run({path}, onlyCodes("ID31", 0, {QStringLiteral("TGEN_1")})).isEmpty());
    QByteArray expected = p.whole();
    // The genre is the last byte of the ID3v1 block and so of the file; 255 is the usual value for
    // no genre. The block stays, so the file keeps its length.
    expected[expected.size() - 1] = char(255);
    EXPECT_EQ(bytes(path), expected);
    EXPECT_TRUE(leftoverSideFiles().isEmpty());
}

TEST_F(TagRemoverTest, TheCommentCodeKeepsTheCompatibilityCommentsAndEveryOtherFrame)
{
    const QString path = write(QStringLiteral("song.mp3"), editfixtures::richMp3());
    const QByteArray id31 = bytes(path).right(128);
    const taglibview::TMpegView before = taglibview::readMpeg(path);
    // Makes sure there is a plain comment to remove; otherwise the comparison below would say
    // nothing about the removal.
    ASSERT_TRUE(before.Has(QStringLiteral("COMM:")));
    EXPECT_TRUE(run({path}, onlyCodes("ID32", 1, {QStringLiteral("TCOM_2")})).isEmpty());
    const taglibview::TMpegView after = taglibview::readMpeg(path);
    // The part after "COMM:" is the comment's description. The code stands for the comment with an
    // empty one, so the described comments checked next must stay.
    EXPECT_EQ(taglibview::changedFrames(before, after, true), QStringList{"COMM:"});
    EXPECT_TRUE(after.Has(QStringLiteral("COMM:MusicMatch_Bio")));
    EXPECT_TRUE(after.Has(QStringLiteral("COMM:Zazov-OD_Preference")));
    EXPECT_EQ(after.AudioDigest, before.AudioDigest);
    EXPECT_EQ(bytes(path).right(128), id31);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(TagRemoverTest, ID3v2CodesRemoveTheirFrames)
{
    // "gone" is the full list of frames that may change. One code can reach several: TMOOD_2 takes
    // a described comment and the TMOO frame, and UDTI_2 takes two TXXX frames.
    const struct {
        const char *code;
        QStringList gone;
    } cases[] = {
        {"TPIC_2", {"APIC"}},
        {"TMOOD_2", {"COMM:MusicMatch_Mood", "TMOO"}},
        {"UDTI_2", {"TXXX:#Zelvar2 Rating", "TXXX:MyKey"}},
        {"BIO_2", {"COMM:MusicMatch_Bio"}},
        // Stored in files, but they name nothing to remove.
        {"TCOMMD_2", {}},
        {"UD_2", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const QString path = write(QStringLiteral("song.mp3"), editfixtures::richMp3());
        const QByteArray original = bytes(path);
        const taglibview::TMpegView before = taglibview::readMpeg(path);
        EXPECT_TRUE(run({path}, onlyCodes("ID32", 1, {QLatin1String(c.code)})).isEmpty());
        const taglibview::TMpegView after = taglibview::readMpeg(path);
        // Equality works both ways: each listed frame changed and no other did. The loop below
        // then tells a removed frame from one whose value was merely altered.
        EXPECT_EQ(taglibview::changedFrames(before, after, true), c.gone);
        for (const QString &key : c.gone)
            EXPECT_FALSE(after.Has(key)) << key.toStdString();
        EXPECT_EQ(after.AudioDigest, before.AudioDigest);
        // Frames that read the same are not enough here: the file must be identical to the byte,
        // so a rewrite that changed its layout would show.
        if (c.gone.isEmpty())
            EXPECT_EQ(bytes(path), original) << "nothing to remove: nothing written";
    }
}

TEST_F(TagRemoverTest, AnUntickedKindAndAKindMissingFromTheTemplateKeepEveryByte)
{
    const TRemoveParts p;
    const QString path = write(QStringLiteral("song.mp3"), p.whole());
    TTemplateSpec spec = onlyCodes("ID32", 1, {QStringLiteral("TCOM_2")});
    spec.Kinds.append({QStringLiteral("ID31"), 0}); // "L32" is not in the file at all
    // These switches would remove the whole ID3v1 and Lyrics3 tags if they counted without a
    // ticked kind. ID31 is listed with 0 and L32 is not listed, and both must come out the same.
    spec.Lists[0].Switch = 1;
    spec.Lists[2].Switch = 1;
    EXPECT_TRUE(run({path}, spec).isEmpty());
    const QByteArray written = bytes(path);
    // Checks the end of the file only, because losing a frame changes the ID3v2 tag in front and
    // possibly its size.
    EXPECT_TRUE(written.endsWith(p.Audio + p.Lyrics3 + p.ID31));
    const taglibview::TMpegView after = taglibview::readMpeg(path);
    EXPECT_FALSE(after.Has(QStringLiteral("COMM:")));
    EXPECT_EQ(after.Text(QStringLiteral("TIT2")), QStringLiteral("Title"));
    EXPECT_TRUE(after.Has(QStringLiteral("APIC")));
}

TEST_F(TagRemoverTest, OtherFileTypesAreCountedAndLeftAlone)
{
    const QString wma = write(QStringLiteral("a.wma"), editfixtures::wmaFile());
    const QString mpc = write(QStringLiteral("b.mpc"), QByteArray("MP+\x07") + QByteArray(400, 'm'));
    // The upper-case extension must still be taken as MPEG.
    const QString mp3 = write(QStringLiteral("c.MP3"), TRemoveParts().whole());
    const QByteArray wmaBytes = bytes(wma);
    const QByteArray mpcBytes = bytes(mpc);
    TTemplateSpec all;
    all.AllTags = 1;
    // A type the remover does not handle is not a failure, so neither of the first two files is
    // returned.
    EXPECT_TRUE(run({wma, mpc, mp3}, all).isEmpty());
    EXPECT_EQ(bytes(wma), wmaBytes);
    EXPECT_EQ(bytes(mpc), mpcBytes);
    EXPECT_EQ(bytes(mp3), TRemoveParts().Audio);
    // The batch opens its progress once, with a total of 3 that includes the two files left alone,
    // and names each file in the order given.
    EXPECT_EQ(progress.Kinds, QList<int>{3});
    EXPECT_EQ(progress.Total, 3);
    EXPECT_EQ(progress.Texts, (QStringList{wma, mpc, mp3}));
    EXPECT_EQ(progress.Closes, 1);
    EXPECT_EQ(ui.Busy, 1);
}

TEST_F(TagRemoverTest, ThePlayerIsPausedAroundItsFileOnly)
{
    const TRemoveParts p;
    const QString playing = write(QStringLiteral("playing.mp3"), p.whole());
    const QString other = write(QStringLiteral("other.mp3"), p.whole());
    QStringList calls;
    TTagToolsHost &host = TagToolsHost();
    host.PlayerFileName = [&playing] { return playing; };
    // The callbacks read the file at the moment they are called, so the recorded words show where
    // in the work the call came and not merely that it happened.
    host.PausePlayerIfPlaying = [&] {
        calls << (bytes(playing) == p.whole() ? "pause before" : "pause after");
    };
    host.ResumePausedPlayer = [&] {
        // "resume after" needs the stripped bytes to be in place already; resuming earlier would
        // let the player open a file that is about to change.
        calls << (bytes(playing) == p.Audio ? "resume after" : "resume before");
    };
    TTemplateSpec all;
    all.AllTags = 1;
    EXPECT_TRUE(run({other, playing}, all).isEmpty());
    // Exactly one pair, though other.mp3 is processed first: a pause for that file would add
    // entries to the list.
    EXPECT_EQ(calls, (QStringList{"pause before", "resume after"}));
}

TEST_F(TagRemoverTest, AnUnreadableTemplateStopsBeforeAnyFileChanges)
{
    const QString path = write(QStringLiteral("song.mp3"), TRemoveParts().whole());
    const QString broken = home.file(QStringLiteral("broken.xml"));
    // The root element is never closed, so the XML is not well formed.
    ASSERT_TRUE(zvtest::writeAll(broken, "<template id=\"#Zelvar2_removetags_template\"><tagfields/>"));
    // A bad template leaves Run as an exception, unlike a bad audio file, which goes into the
    // returned list.
    EXPECT_THROW(TTagRemover().Run({path}, broken), ERTWTemplateError);
    EXPECT_EQ(bytes(path), TRemoveParts().whole());
    // No progress was opened, so the template is read before the batch begins.
    EXPECT_TRUE(progress.Kinds.isEmpty());
}

TEST_F(TagRemoverTest, AFailedMpegFileIsNamedAndTheBatchGoesOn)
{
    // A folder whose name ends in .mp3 passes as MPEG by its extension but cannot be opened as a
    // file.
    const QString folder = home.file(QStringLiteral("music/folder.mp3"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString empty = write(QStringLiteral("empty.mp3"), QByteArray());
    const QString open = write(QStringLiteral("open.mp3"), TRemoveParts().whole());
    TTemplateSpec all;
    all.AllTags = 1;
    // The failed files come back in input order, and open.mp3 after them is still processed.
    EXPECT_EQ(run({folder, empty, open}, all), (QStringList{folder, empty}));
    EXPECT_EQ(bytes(open), TRemoveParts().Audio);
    EXPECT_TRUE(bytes(empty).isEmpty());
    ASSERT_FALSE(messages.isEmpty());
    // Looks at the last message, since the closing one names the failures; how many came before it
    // is left open.
    EXPECT_TRUE(messages.last().contains(folder)) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(empty));
    EXPECT_FALSE(messages.last().contains(open));
}

// ---- Ogg

QByteArray oggWith(const QList<QByteArray> &entries)
{
    // Sets just the comments, each as NAME=value; the rest of the file comes from the defaults of
    // FileSpec.
    oggtest::FileSpec ogg;
    ogg.entries = entries;
    return oggtest::buildFile(ogg);
}

TEST_F(TagRemoverTest, OggRemoveAllEmptiesTheKnownCommentsAndKeepsTheOthers)
{
    const QString path = write(QStringLiteral("song.ogg"), editfixtures::oggFile());
    const taglibview::TOggView before = taglibview::readOgg(path);
    TTemplateSpec all;
    all.AllTags = 1;
    EXPECT_TRUE(run({path}, all).isEmpty());
    const taglibview::TOggView after = taglibview::readOgg(path);
    // A comment may be kept with an empty value or dropped altogether. value() gives an empty list
    // for a missing name, so both join to an empty string and pass.
    for (const char *known : {"TITLE", "ARTIST", "ALBUM"})
        EXPECT_TRUE(after.Comments.value(QLatin1String(known)).join(QString()).isEmpty()) << known;
    // The removal covers the comments the tag model knows; one outside that set keeps its value
    // even under "alltags".
    EXPECT_EQ(after.Comments.value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")), QStringList{"-6.20 dB"});
    EXPECT_EQ(after.AudioPages, before.AudioPages);
    EXPECT_TRUE(leftoverSideFiles().isEmpty());
}

TEST_F(TagRemoverTest, OggTrackCodeEmptiesTheTrackAlone)
{
    const QString path = write(QStringLiteral("song.ogg"),
                               oggWith({"TITLE=Song", "TRACKNUMBER=5", "ARTIST=Singer", "MOOD=x"}));
    const taglibview::TOggView before = taglibview::readOgg(path);
    // The kind name and the number 3 must agree: the name ticks the kind, the number picks the
    // list that receives the code.
    EXPECT_TRUE(run({path}, onlyCodes("OGG", 3, {QStringLiteral("TRCK_O")})).isEmpty());
    const taglibview::TOggView after = taglibview::readOgg(path);
    // The tag model writes a track it holds none of as "00": no track.
    EXPECT_EQ(NormalizeTrackText(after.Comments.value(QStringLiteral("TRACKNUMBER")).join(QString())),
              QString());
    EXPECT_EQ(after.Comments.value(QStringLiteral("TITLE")), QStringList{"Song"});
    EXPECT_EQ(after.Comments.value(QStringLiteral("ARTIST")), QStringList{"Singer"});
    EXPECT_EQ(after.AudioPages, before.AudioPages);
    EXPECT_TRUE(leftoverSideFiles().isEmpty());
}

TEST_F(TagRemoverTest, AnOggCommitThatFailsIsNamedInOneClosingMessage)
{
    const QString bad = write(QStringLiteral("bad.ogg"), oggWith({"TITLE=Song"}));
    const QString good = write(QStringLiteral("good.ogg"), oggWith({"TITLE=Song"}));
    const QByteArray badBytes = bytes(bad);
    TTagRemover remover;
    // Replaces the commit step to make one file fail on purpose; the other goes through the real
    // commit, so it is truly changed on disk.
    remover.OggCommit = [&bad](TMP3Object &tag, const QString &fileName) -> bool {
        // Run has to catch this for the single file. If it escaped, good.ogg would never be
        // reached and no list would come back.
        if (fileName == bad)
            throw std::runtime_error("disk gone");
        return CommitTagSideFiles(tag, fileName, false).Ok();
    };
    const QString file = home.file(QStringLiteral("t.xml"));
    ASSERT_TRUE(zvtest::writeAll(file, templateBytes(onlyCodes("OGG", 3, {QStringLiteral("TITL_O")}))));
    // Calls Run on this remover, because the run() helper would create a new one without the
    // replaced commit.
    EXPECT_EQ(remover.Run({bad, good}, file), QStringList{bad});
    EXPECT_EQ(bytes(bad), badBytes);
    EXPECT_TRUE(taglibview::readOgg(good).Comments.value(QStringLiteral("TITLE")).join(QString()).isEmpty());
    // One message for the batch, not one per failure as it happens; the assertion also guards the
    // index below.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(bad));
    EXPECT_FALSE(messages[0].contains(good));
}

} // namespace
