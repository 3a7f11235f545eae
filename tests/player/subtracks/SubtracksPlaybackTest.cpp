// The stars of the player window on the real engine playing MP3 files into the null
// output: a subtrack's rating goes into the mix tag, a file's through the playlist
// manager's entry list; TagLib reads both back.

#include "SubtracksSupport.h"

#include "player/core/FMODClass.h"
#include "player/core/PlaylistHandler.h"

#include "controls/EllipsLabel.h"
#include "foundation/core/TranslationEngine.h"

#include "player/desktop/DesktopTestSupport.h"
#include "player/trackcontrol/TrackControlFixtures.h"
#include "tageditor/TagLibView.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// TagLib view keys: the TXXX prefix plus the description that writeMp3 passes to txxxFrame23. The
// descriptions are spelled out again there, so a change to one needs the same change to the other.
const QString kMixFrame = QStringLiteral("TXXX:#Zelvar2 MixTag");
const QString kRatingFrame = QStringLiteral("TXXX:#Zelvar2 Rating");

// 3 + 3 seconds of a 12-second file: the last six belong to no subtrack.
QString twoSubtracksOfTwelve()
{
    // The first subtrack is rated 1 while writeMp3 rates the file 2, so the stars show which of
    // the two ratings the window is using.
    return subtrackstest::mixXml({{"First DJ", "Opening", "", 3, 1}, {"Second DJ", "Closing", "Dub", 3, 2}});
}

// Gives back whether the condition came true in time, so a caller has to assert on the result; a
// timeout fails nothing by itself.
bool waitUntil(const std::function<bool()> &condition, int ms = 20000)
{
    return trackcontrol::processUntil(condition, ms);
}

// Each test writes its own MP3 with writeMp3 and then calls playInWindow, which makes the window.
// Until that call m_form is null, so neither it nor module() may be used.
class SubtracksPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creators() is shared state and playInWindow replaces its PlaylistManager entry, so the
        // old set is kept here for TearDown to put back.
        m_saved = TOrsenMainForm::Creators();
        m_language = TTranslationEngine::Create();
        // The failed-write test looks for English words in the message texts.
        m_language->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
        m_world.SetStorePath(QStringLiteral("data/store.ops"));
    }
    void TearDown() override
    {
        // The window goes first, while the creators and the language it was built with are still
        // in place.
        m_form.reset();
        TOrsenMainForm::Creators() = m_saved;
        m_language->LoadLanguageFile(QString());
    }

    // An MP3 of twelve seconds with a title, a rating of 2 and, when given, a mix tag.
    QString writeMp3(const QString &name, const QString &mix)
    {
        using namespace mp3fixture;
        // The rating frame holds the number as text, which is why the tests compare it with
        // strings such as "3".
        QByteArray frames = textFrame23("TIT2", "Whole") + textFrame23("TPE1", "The DJ") +
                            txxxFrame23("#Zelvar2 Rating", "2");
        // Latin-1 matches the ISO-8859-1 that mixXml declares in the XML header. Without a mix
        // text the frame is left out altogether, not written empty.
        if (!mix.isEmpty())
            frames += txxxFrame23("#Zelvar2 MixTag", mix.toLatin1());
        // The name may hold a folder, as "gone/mix.mp3" does, so the folder is made before the
        // file is written.
        const QString path = m_world.File(name);
        QDir().mkpath(QFileInfo(path).path());
        // EXPECT rather than ASSERT, because a gtest ASSERT can only stand in a function that
        // returns void.
        EXPECT_TRUE(zvtest::writeAll(path, id3v23(frames, 256) + trackcontrol::encodedAudio(12.0)));
        return path;
    }

    // The window with a playlist manager holding the entry list, the file the current
    // entry of the active playlist, playing.
    void playInWindow(const QString &file)
    {
        TOrsenMainForm::Creators().PlaylistManager = [](TOrsenMainForm &owner) -> QWidget * {
            return new desktoptest::StandInManager(*owner.DataModule(), &owner);
        };
        m_form = std::make_unique<TOrsenMainForm>();
        m_form->show();
        TOrsenDataModule *module = m_form->DataModule();
        TPlaylistItem *playlist = module->AddPlaylist(QStringLiteral("Mixes"), QString(), QString());
        TOrsenEntryValues values;
        values.FileName = file;
        values.Length = 12;
        module->AddEntryValues(playlist, values, false);
        module->SetActive(playlist);
        module->PlayEntryAt(0);
        // PlayEntryAt may return before sound runs, so the state is waited for. A failed ASSERT
        // leaves only this helper, not the test that called it.
        ASSERT_TRUE(waitUntil([module] { return module->IsPlaying(); }));
        ASSERT_EQ(module->PlayingFile(), file);
    }

    TOrsenDataModule *module() const { return m_form->DataModule(); }

    mainformtest::SkinnedWorld m_world;
    std::shared_ptr<TTranslationEngine> m_language;
    TOrsenWindowCreators m_saved;
    std::unique_ptr<TOrsenMainForm> m_form;
};

TEST_F(SubtracksPlaybackTest, AStarRatesThePlayingSubtrackInTheMixTagAlone)
{
    const QString file = writeMp3(QStringLiteral("mix.mp3"), twoSubtracksOfTwelve());
    playInWindow(file);
    // The window must have caught up with the first subtrack before the click, since the star is
    // meant to rate that one.
    ASSERT_TRUE(waitUntil([this] { return m_form->LastSubtrackShown() == 0; }));
    EXPECT_TRUE(m_form->SubtracksIconDIBImage->isVisible());
    EXPECT_EQ(m_form->ArtistLabel->text(), QStringLiteral("First DJ"));
    EXPECT_EQ(m_form->RatingShown(), 1);
    const taglibview::TMpegView before = taglibview::readMpeg(file);

    // The star array counts from 0, so index 3 is the fourth star and gives a rating of 4.
    QTest::mouseClick(m_form->RatingDIBImages[3], Qt::LeftButton);

    const taglibview::TMpegView after = taglibview::readMpeg(file);
    EXPECT_EQ(taglibview::changedFrames(before, after, true), QStringList{kMixFrame});
    EXPECT_EQ(after.AudioDigest, before.AudioDigest);
    // The text is parsed again from the file into a fresh handler, so these checks do not lean on
    // the window's own list.
    TCUEPointsHandler written;
    ASSERT_TRUE(written.SetXML(after.Text(kMixFrame))) << after.Text(kMixFrame).toStdString();
    ASSERT_EQ(written.Count(), 2);
    EXPECT_EQ(written.Rating(0), 4);
    EXPECT_EQ(written.Rating(1), 2);
    EXPECT_EQ(written.Title(1), QStringLiteral("Closing"));
    // Each Track carries a Comment element that the rating has nothing to do with; both must
    // survive the rewriting of the XML.
    EXPECT_EQ(after.Text(kMixFrame).count(QStringLiteral("<Comment>kept</Comment>")), 2);
    // The file's own rating is the subtrack's business no more than before.
    EXPECT_EQ(after.Text(kRatingFrame), QStringLiteral("2"));
    EXPECT_EQ(m_form->RatingShown(), 4);
    // The window's list, the module's mix text and the frame in the file have to agree after a
    // write.
    EXPECT_EQ(m_form->CUEPoints().Rating(0), 4);
    EXPECT_EQ(module()->MixText(), after.Text(kMixFrame));
    EXPECT_EQ(module()->GetPlayerState(), TPlayerBaseClass::psPlaying);
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}

TEST_F(SubtracksPlaybackTest, WithoutAMixTagAStarRatesTheFileThroughTheManager)
{
    const QString file = writeMp3(QStringLiteral("plain.mp3"), QString());
    playInWindow(file);
    EXPECT_FALSE(m_form->SubtracksIconDIBImage->isVisible());
    EXPECT_EQ(m_form->RatingShown(), 2);
    const taglibview::TMpegView before = taglibview::readMpeg(file);

    // Index 2 is the third star: the file goes from 2 to 3.
    QTest::mouseClick(m_form->RatingDIBImages[2], Qt::LeftButton);

    const taglibview::TMpegView after = taglibview::readMpeg(file);
    EXPECT_EQ(after.Text(kRatingFrame), QStringLiteral("3"));
    EXPECT_EQ(taglibview::changedFrames(before, after, true), QStringList{kRatingFrame});
    EXPECT_EQ(after.AudioDigest, before.AudioDigest);
    EXPECT_EQ(m_form->RatingShown(), 3);
    // The new rating must reach the playing track's record and the playlist entry as well as the
    // file.
    EXPECT_EQ(module()->NowPlaying().Rating, 3);
    ASSERT_NE(module()->ActivePlaylist()->CurrentEntry(), nullptr);
    EXPECT_EQ(module()->ActivePlaylist()->CurrentEntry()->Rating, 3);
    EXPECT_EQ(module()->GetPlayerState(), TPlayerBaseClass::psPlaying);
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}

TEST_F(SubtracksPlaybackTest, PastTheLastSubtrackAStarRatesTheFileAndLeavesTheMixTag)
{
    const QString file = writeMp3(QStringLiteral("short.mp3"), twoSubtracksOfTwelve());
    playInWindow(file);
    // Eight seconds in: past the six seconds the subtracks cover.
    module()->JumpToPosition(8000);
    // The jump need not have taken effect when the call returns, hence the wait. Second 8 leaves
    // about four seconds of the file for the rest of the test.
    ASSERT_TRUE(waitUntil([this] { return module()->ElapsedSeconds() >= 8; }))
        << module()->ElapsedSeconds() << " " << module()->TotalSeconds() << " " << module()->StreamLength()
        << " " << module()->StreamPosition();
    // Called by hand, so the check does not depend on when the next time update comes.
    m_form->FollowSubtrack();
    ASSERT_EQ(m_form->CurrentSubtrackIndex(), -1);
    EXPECT_EQ(m_form->RatingShown(), 2);
    const QString mixBefore = taglibview::readMpeg(file).Text(kMixFrame);

    // Takes the rating itself, counted from 1, unlike the zero-based star array.
    m_form->HandleRatingClick(5);

    const taglibview::TMpegView after = taglibview::readMpeg(file);
    EXPECT_EQ(after.Text(kRatingFrame), QStringLiteral("5"));
    EXPECT_EQ(after.Text(kMixFrame), mixBefore);
    EXPECT_EQ(m_form->RatingShown(), 5);
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}

TEST_F(SubtracksPlaybackTest, AMixTagThatCannotBeWrittenKeepsTheShownRating)
{
    const QString file = writeMp3(QStringLiteral("gone/mix.mp3"), twoSubtracksOfTwelve());
    playInWindow(file);
    ASSERT_TRUE(waitUntil([this] { return m_form->LastSubtrackShown() == 0; }));
    // The tag was read when play began, so the window still knows its subtracks, but the write
    // that follows has no file to go to.
    ASSERT_TRUE(QFile::remove(file));

    m_form->HandleRatingClick(5);

    EXPECT_GE(m_world.Count(TMessageKind::Error), 1);
    // Messages count subtracks from 1, so index 0 appears as "subtrack 1".
    EXPECT_TRUE(m_world.AllTexts().contains(QStringLiteral("subtrack 1")))
        << m_world.AllTexts().toStdString();
    // A failed write must leave the stars, the list and the module's text all at the old rating of
    // 1.
    EXPECT_EQ(m_form->RatingShown(), 1);
    EXPECT_EQ(m_form->CUEPoints().Rating(0), 1);
    EXPECT_EQ(module()->MixText(), twoSubtracksOfTwelve());
    // The attempt must not leave a new file behind under the old name.
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
