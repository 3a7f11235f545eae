// The player's tag write-back: the mix tag into the playing file through a side
// file, read back with TagLib; the writer's results when nothing could be written.

#include "TrackControlFixtures.h"

#include "player/core/CacheHandlerEx.h"

#include "tageditor/TagLibView.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using TagModelServices::TPromptResult;
using trackcontrol::TrackControlTest;

namespace {

// The view's key for a user text frame: the frame's name, a colon, then the frame's description.
const QString kMixKey = QStringLiteral("TXXX:#Zelvar2 MixTag");

// It holds no mix tag, so the first write has to add a frame next to the title, the artist and the
// rating, which must survive it.
QByteArray originalTag()
{
    using namespace mp3fixture;
    return id3v23(textFrame23("TIT2", "Song") + textFrame23("TPE1", "Artist") +
                      txxxFrame23("#Zelvar2 Rating", "3"),
                  512);
}

// Stands in for the user: it keeps the texts shown and answers every question with the preset
// answer, so no dialog holds up a test.
struct RecordingUi : TagModelServices::IUserInterface {
    QStringList infos;
    QStringList errors;
    int questions = 0;
    // Cancel unless a test says otherwise, so a writer that asks about a busy file is not told to
    // keep trying.
    TPromptResult answer = TPromptResult::Cancel;
    void showError(const QString &text) override { errors << text; }
    void showInformation(const QString &text) override { infos << text; }
    TPromptResult askRetryCancel(const QString &) override
    {
        // Both kinds of question share this counter, so a test that expects 0 rules out either
        // kind.
        ++questions;
        return answer;
    }
    TPromptResult askCancelAbortRetry(const QString &) override
    {
        ++questions;
        return answer;
    }
    void beginBusy() override {}
    void endBusy() override {}
};

// Lists the ID3 side files left in the writer's folder. Ogg side files have another ending and
// need a check of their own.
QStringList sideFiles()
{
    return QDir(TagSideFileFolder())
        .entryList({QStringLiteral("*.ID32"), QStringLiteral("*.ID31")}, QDir::Files);
}

// The inode tells a file written in place from a new one put under the same name; 0 stands for a
// failed stat.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class TagWriteBackTest : public TrackControlTest {
protected:
    void TearDown() override
    {
        // Tests register a RecordingUi that lives on their own stack. It is gone by now, so the
        // pointer has to be cleared before the base class takes the module down; this also covers
        // a test that an ASSERT ended early.
        TagModelServices::setUserInterface(nullptr);
        TrackControlTest::TearDown();
    }
    // Plays a tagged ten second file as the only entry of a playlist and moves to the given
    // percentage of it. Positions are counted in bytes of the file, so 40 percent of 160,000 bytes
    // is position 64,000.
    QString playAt(const QString &name, qint64 percent)
    {
        const QString file = mp3(name, 10.0, originalTag());
        m_module->SetActive(playlist(QStringLiteral("A"), {file}));
        m_module->Play(file, 10);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(waitPlaying());
        m_module->Seek(QFileInfo(file).size() * percent / 100);
        return file;
    }
};

TEST_F(TagWriteBackTest, TheMixTagGoesIntoThePlayingFileWhichPlaysOnFromWhereItWas)
{
    enum State { Playing, Paused, Stopped };
    // Each state gets a new module and a file of its own, so nothing stored for one state can help
    // the next.
    for (State state : {Playing, Paused, Stopped}) {
        SCOPED_TRACE(int(state));
        start();
        const QString file = playAt(QStringLiteral("mix%1.mp3").arg(int(state)), 40);
        if (state == Paused)
            m_module->PauseResume();
        if (state == Stopped)
            m_module->Stop();
        // Taken after the pause or stop and just before the write, as the reference for the frames
        // and the audio.
        const taglibview::TMpegView before = taglibview::readMpeg(file);
        const QString xml =
            QStringLiteral("<Tracks><Track><Title>One</Title><Rating>4</Rating></Track></Tracks>");

        ASSERT_EQ(m_module->WriteMixTag(xml), kCommitDone) << m_world.AllTexts().toStdString();
        // Where it plays on, read before the checks below let it move further.
        m_module->Player()->UpdatePosition();
        const qint64 resumedAt = m_module->StreamPosition();

        const taglibview::TMpegView after = taglibview::readMpeg(file);
        EXPECT_EQ(after.Text(kMixKey), xml);
        // The mix tag must be the one frame that differs; the title, the artist and the rating
        // have to come out as they were.
        EXPECT_EQ(taglibview::changedFrames(before, after, true), QStringList{kMixKey});
        // The larger tag may move the audio within the file, but its content must stay the same.
        EXPECT_EQ(after.AudioDigest, before.AudioDigest);
        EXPECT_EQ(m_module->MixText(), xml);
        EXPECT_TRUE(sideFiles().isEmpty()) << sideFiles().join(',').toStdString();

        // This holds for all three states: a paused or stopped file is playing too once the write
        // is done.
        EXPECT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPlaying);
        // The file lasts about 10,000 ms, so this is its bytes per millisecond. With 160,000 bytes
        // that is 16, and the allowance of 100 ms below comes to 1,600 bytes.
        const double unitsPerMs = double(QFileInfo(file).size()) / 10000.0;
        if (state != Stopped) {
            // The seek went to 40 percent, so a stored position above 30 percent shows that the
            // place was kept and not reset by the write.
            EXPECT_GT(m_module->StoredPosition(), QFileInfo(file).size() * 3 / 10);
            // It plays on from there (not from the start); how far it got since depends on
            // how busy the machine is, so only the lower side is tight.
            EXPECT_GE(double(resumedAt), double(m_module->StoredPosition()) - 100 * unitsPerMs);
            EXPECT_LT(resumedAt, QFileInfo(file).size());
        } else {
            // A stopped file has no position but the last tick's: here its start.
            EXPECT_LT(resumedAt, QFileInfo(file).size() * 2 / 10);
        }
        EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
    }
}

TEST_F(TagWriteBackTest, AReadOnlyFileIsWrittenAndStaysReadOnly)
{
    start();
    const QString file = playAt(QStringLiteral("readonly.mp3"), 20);
    const QFileDevice::Permissions readOnly =
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Done only after the play has begun, so the write is the first step to meet the missing write
    // permission.
    ASSERT_TRUE(QFile::setPermissions(file, readOnly));

    ASSERT_EQ(m_module->WriteMixTag(QStringLiteral("<Tracks/>")), kCommitDone)
        << m_world.AllTexts().toStdString();
    EXPECT_EQ(taglibview::readMpeg(file).Text(kMixKey), QStringLiteral("<Tracks/>"));
    // The write succeeded although the owner had no write permission, so the permission must be
    // taken away again afterwards.
    EXPECT_EQ(QFile::permissions(file) & QFileDevice::WriteOwner, 0);
}

TEST_F(TagWriteBackTest, ATagOfTheSameSizeIsWrittenInPlace)
{
    start();
    const QString file = playAt(QStringLiteral("inplace.mp3"), 20);
    const QByteArray audio = taglibview::readMpeg(file).AudioDigest;
    // The first write adds the frame and may change the file's size, so size and inode are noted
    // only after it.
    ASSERT_EQ(m_module->WriteMixTag(QStringLiteral("<Tracks>aaaa</Tracks>")), kCommitDone);
    const qint64 size = QFileInfo(file).size();
    const ino_t inode = inodeOf(file);

    // The new text is as long as the old one, so the tag keeps its size and the audio need not
    // move.
    ASSERT_EQ(m_module->WriteMixTag(QStringLiteral("<Tracks>bbbb</Tracks>")), kCommitDone);
    EXPECT_EQ(QFileInfo(file).size(), size);
    // A new file renamed over the old one would have another inode; the same number means that the
    // existing file was written to.
    EXPECT_EQ(inodeOf(file), inode);
    const taglibview::TMpegView after = taglibview::readMpeg(file);
    EXPECT_EQ(after.Text(kMixKey), QStringLiteral("<Tracks>bbbb</Tracks>"));
    EXPECT_EQ(after.AudioDigest, audio);
}

TEST_F(TagWriteBackTest, ANotWrittenMixTagLeavesTheModulesTextAsItWas)
{
    start();
    const QString file = playAt(QStringLiteral("vanishing.mp3"), 20);
    // The name goes while the player is on the file, so the write finds nothing at the path.
    ASSERT_TRUE(QFile::remove(file));
    const QString before = m_module->MixText();

    // Which failure is reported is left open; what counts is that the result is not success and
    // that the module keeps its former text.
    EXPECT_NE(m_module->WriteMixTag(QStringLiteral("<Tracks/>")), kCommitDone);
    EXPECT_EQ(m_module->MixText(), before);
    // A failed write must not leave a new file that holds a tag and no audio.
    EXPECT_FALSE(QFileInfo::exists(file));
    // The user has to be told, be it as an error or as an information.
    EXPECT_GE(m_world.Count(TMessageKind::Error) + m_world.Count(TMessageKind::Information), 1);
    EXPECT_TRUE(sideFiles().isEmpty());
}

TEST_F(TagWriteBackTest, OnlyMPEGFilesTakeTheMixTag)
{
    start();
    const QString wav = m_world.File(QStringLiteral("clip.wav"));
    // A WAV file plays like the others, so the refusal below comes from the kind of file and not
    // from a failed play.
    ASSERT_TRUE(
        mvtest::writeBytes(wav.toStdString(), mvtest::wavBytes(mvtest::clickTrack(120.0, 3.0, 44100, 2))));
    const QByteArray bytes = zvtest::readAll(wav);
    m_module->SetActive(playlist(QStringLiteral("A"), {wav}));
    m_module->Play(wav, 3);
    ASSERT_TRUE(waitPlaying());

    // The refusal leaves the bytes alone, gives exactly one information and does not interrupt the
    // playing.
    EXPECT_EQ(m_module->WriteMixTag(QStringLiteral("<Tracks/>")), kCommitFailed);
    EXPECT_EQ(zvtest::readAll(wav), bytes);
    EXPECT_EQ(m_world.Count(TMessageKind::Information), 1) << m_world.AllTexts().toStdString();
    EXPECT_TRUE(m_module->IsPlaying());
}

TEST_F(TagWriteBackTest, AMissingAudioFileLosesItsSideFilesAndSaysNotWritten)
{
    start();
    RecordingUi ui;
    TagModelServices::setUserInterface(&ui);
    const QString file = mp3(QStringLiteral("gone.mp3"), 1.0, originalTag());
    TMP3Object reader;
    ASSERT_TRUE(reader.LoadTags(file, true, true, false, false));
    reader.SetRating(5);
    // The name is made by the writer's own function, so the file lies where sideFiles() looks for
    // leftovers.
    const QString side = NewTagSideFileName(QStringLiteral("ID32"));
    ASSERT_TRUE(reader.SaveID32ToFile(side));
    // The side file is complete before the audio file goes, so only the last step, applying it,
    // can fail.
    ASSERT_TRUE(QFile::remove(file));

    TCacheHandlerEx writer;
    EXPECT_EQ(writer.ApplyTagFiles(file, side, QString()), kCommitFailed);
    // The side file is used up even when it could not be applied.
    EXPECT_FALSE(QFileInfo::exists(side));
    EXPECT_EQ(ui.infos.size(), 1);
    // A missing file is not a busy one: trying again would not help, so the user gets an
    // information and no question.
    EXPECT_EQ(ui.questions, 0);

    // The longer way, where the writer makes the side file itself from the loaded tag. It must
    // also fail without a question, give its reason in LastError and leave no side file behind.
    EXPECT_EQ(writer.WriteTagViaSideFile(reader, file), kCommitFailed);
    EXPECT_FALSE(writer.LastError.isEmpty());
    EXPECT_EQ(ui.questions, 0);
    EXPECT_TRUE(sideFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(TagWriteBackTest, CancelWhileTheFileIsInUseLeavesItUnchanged)
{
    start();
    RecordingUi ui;
    TagModelServices::setUserInterface(&ui);
    const QString file = mp3(QStringLiteral("busy.mp3"), 1.0, originalTag());
    const QByteArray bytes = zvtest::readAll(file);
    TMP3Object reader;
    ASSERT_TRUE(reader.LoadTags(file, true, true, false, false));
    reader.SetRating(1);

    TCacheHandlerEx writer;
    // The probe answers whether the file can be opened; false makes it look in use for as long as
    // this probe is set.
    writer.FileOpenProbe = [](const QString &) { return false; };
    // Cancel gives a result of its own, skipped and not failed, after a single question.
    EXPECT_EQ(writer.WriteTagViaSideFile(reader, file), kCommitSkipped);
    EXPECT_EQ(ui.questions, 1);
    EXPECT_EQ(zvtest::readAll(file), bytes);
    EXPECT_TRUE(sideFiles().isEmpty());

    // Retry until the file is free: then it is written.
    int probes = 0;
    int pauses = 0;
    ui.answer = TPromptResult::Retry;
    // The first two probes say busy and the third says free. Each busy answer leads to Retry and
    // one pause, so two pauses come before the write.
    writer.FileOpenProbe = [&](const QString &) { return ++probes > 2; };
    // Counts the pauses in place of waiting, so the retries cost no time.
    writer.RetryPause = [&] { ++pauses; };
    EXPECT_EQ(writer.WriteTagViaSideFile(reader, file), kCommitDone);
    EXPECT_EQ(pauses, 2);
    // The rating set before the cancelled attempt is still in the reader, so the retry writes 1
    // over the 3 the file began with.
    EXPECT_EQ(taglibview::readMpeg(file).Text(QStringLiteral("TXXX:#Zelvar2 Rating")), QStringLiteral("1"));
    EXPECT_TRUE(sideFiles().isEmpty());
}

TEST_F(TagWriteBackTest, ThePlayerWritesID3v24WithItsOwnPaddingAndTempFolder)
{
    start();
    // Read after start(), so these are the values in force while the player's module exists.
    EXPECT_TRUE(TagModelServices::writeID3v24());
    EXPECT_TRUE(TagModelServices::overrideReadonly());
    EXPECT_EQ(TagModelServices::padSize(), 2048);
    // One folder name comes without a closing slash and the other with it, hence the slash added
    // here.
    EXPECT_EQ(TagSideFileFolder() + QLatin1Char('/'), OrsenFolders::GetOrsenTempFolder());
    TCacheHandlerEx writer;
    // A new writer has the same padding and read-only rule without being told, and it deletes its
    // side files.
    EXPECT_EQ(writer.PadSize, 2048);
    EXPECT_TRUE(writer.OverrideReadOnly);
    EXPECT_TRUE(writer.DeleteSideFiles);
}

// The player's rating goes through the file-manager extension's writer: MPEG files get the first
// "#Zelvar2 Rating" user text (a new one when there is none), Ogg files the comment ZV_RATING; a
// WMA file, or a file of a kind that keeps no rating, is refused untouched with the reason, also
// when its name says otherwise (the tag writer tells it by its bytes). No side file stays behind.
TEST_F(TagWriteBackTest, TheRatingIsWrittenAsTheExtensionWritesItAndRefusedWhereNoKindKeepsOne)
{
    using namespace mp3fixture;
    start();
    // Without a rating of its own, this file needs a new frame added.
    const QString plain = mp3(QStringLiteral("rate-plain.mp3"), 1.0, id3v23(textFrame23("TIT2", "Plain"), 64));
    // Two ratings with the same description show which of them the writer changes.
    const QString twice = mp3(QStringLiteral("rate-twice.mp3"), 1.0,
                              id3v23(txxxFrame23("#Zelvar2 Rating", "1") + txxxFrame23("#Zelvar2 Rating", "2"), 64));
    const QString ogg = m_world.File(QStringLiteral("rate-tune.ogg"));
    // The encoder returns its error as text, so an empty string means success.
    ASSERT_EQ(mvtest::encodeFile(mvtest::clickTrack(120.0, 1.0), ogg.toStdString(), "libvorbis"), std::string());
    const QString wma = m_world.File(QStringLiteral("rate-tune.wma"));
    ASSERT_EQ(mvtest::encodeFile(mvtest::clickTrack(120.0, 1.0), wma.toStdString(), "wmav2", 64000),
              std::string());
    // WMA bytes under an MP3 name: the ending would let the file pass, so only a look at its
    // content can refuse it.
    const QString wmaNamedMp3 = m_world.WriteFile(QStringLiteral("rate-wma.mp3"), zvtest::readAll(wma));
    const QString wav = m_world.File(QStringLiteral("rate-clip.wav"));
    ASSERT_TRUE(mvtest::writeBytes(wav.toStdString(), mvtest::wavBytes(mvtest::clickTrack(120.0, 1.0))));

    TCacheHandlerEx writer;
    TMP3Object reader;
    EXPECT_TRUE(writer.WriteRating(reader, plain, 4)) << writer.LastError.toStdString();
    EXPECT_EQ(taglibview::readMpeg(plain).Text(QStringLiteral("TXXX:#Zelvar2 Rating")), QStringLiteral("4"));
    EXPECT_EQ(taglibview::readMpeg(plain).Text(QStringLiteral("TIT2")), QStringLiteral("Plain"));
    // A rating of 0 is stored as the text 0; it does not remove the frame.
    EXPECT_TRUE(writer.WriteRating(reader, twice, 0)) << writer.LastError.toStdString();
    TMP3Object check;
    ASSERT_TRUE(check.LoadTags(twice, false, true, false, false));
    // Loaded as a tag object because the frames are needed in their order: the first takes the new
    // value, the second keeps its 2, and none is added.
    ASSERT_EQ(check.ID32->UserTexts.size(), 2u);
    EXPECT_EQ(check.ID32->UserTexts[0]->Value, QStringLiteral("0"));
    EXPECT_EQ(check.ID32->UserTexts[1]->Value, QStringLiteral("2"));
    const taglibview::TOggView oggBefore = taglibview::readOgg(ogg);
    EXPECT_TRUE(writer.WriteRating(reader, ogg, 5)) << writer.LastError.toStdString();
    // The old comments with one key set, so a comment lost or altered on the way fails the
    // comparison too.
    QMap<QString, QStringList> expected = oggBefore.Comments;
    expected.insert(QStringLiteral("ZV_RATING"), {QStringLiteral("5")});
    EXPECT_EQ(taglibview::readOgg(ogg).Comments, expected);
    EXPECT_EQ(taglibview::readOgg(ogg).AudioPages, oggBefore.AudioPages);

    struct Refused {
        QString file;
        QString says;
    };
    // The first two are refused for their kind in general words; the third message names the path
    // and says what the file really holds.
    const Refused refused[] = {
        {wma, QStringLiteral("A WMA file keeps no rating in its tags.")},
        {wav, QStringLiteral("A file of this kind keeps no rating in its tags.")},
        {wmaNamedMp3, wmaNamedMp3 + QStringLiteral(" holds WMA audio, which takes no ID3 tags; the file was not changed.")},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.file.toStdString());
        const QByteArray before = zvtest::readAll(r.file);
        EXPECT_FALSE(writer.WriteRating(reader, r.file, 3));
        // One writer serves all three, so each refusal has to replace the reason left by the one
        // before.
        EXPECT_EQ(writer.LastError, r.says);
        EXPECT_EQ(zvtest::readAll(r.file), before);
    }
    EXPECT_TRUE(sideFiles().isEmpty());
    // sideFiles() lists only the ID3 endings, so the Ogg side file is looked for separately.
    EXPECT_TRUE(QDir(TagSideFileFolder()).entryList({QStringLiteral("*.OGG")}, QDir::Files).isEmpty());
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}
