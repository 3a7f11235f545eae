// The subtrack icon, menu and buttons and the rating stars of the player window,
// over a stand-in engine.

#include "SubtracksSupport.h"

#include "player/core/OrsenSettings.h"

#include "controls/EllipsLabel.h"
#include "foundation/core/TranslationEngine.h"

#include <QAction>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using subtrackstest::SubtrackForm;

namespace {

// 100, 200 and 300 seconds: they start at 0, 100 and 300.
QString threeSubtracks()
{
    // The empty artist and remix exercise the fallback texts, and the ampersand the menu's
    // escaping. No subtrack is rated 2, the file's rating in makeForm, so the stars tell whose
    // rating is shown.
    return subtrackstest::mixXml({{"", "Intro", "", 100, 1},
                                  {"DJ Two", "A & B", "Club Mix", 200, 4},
                                  {"DJ Three", "Outro", "", 300, 5}});
}

class SubtracksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = TTranslationEngine::Create();
        m_language->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
        // The star skin is registered before makeForm builds a window. Star places and opacities
        // in the tests come from this skin.
        OrsenRegistry::WriteOrsenSkinFile(
            subtrackstest::writeStarSkin(m_world.File(QStringLiteral("stars.osp"))));
    }
    void TearDown() override { m_language->LoadLanguageFile(QString()); }

    // A shown window playing a 600-second file of that mix text and stream length.
    std::unique_ptr<SubtrackForm> makeForm(const QString &mix, qint64 length = 1000001, qint64 total = 600)
    {
        auto form = std::make_unique<SubtrackForm>();
        form->Mix = mix;
        form->Total = total;
        // The default 1,000,001 units do not divide evenly by 600 seconds, so seeks show how they
        // are rounded. Tests that care about seconds more than rounding pass 600,000, which is
        // 1000 units a second.
        form->Length = length;
        form->State = TPlayerBaseClass::psPlaying;
        form->Track.FileName = m_world.File(QStringLiteral("mix.mp3"));
        form->Track.Artist = QStringLiteral("File Artist");
        form->Track.Title = QStringLiteral("File Title");
        form->Track.Album = QStringLiteral("File Album");
        form->Track.Rating = 2;
        // Shown before the checks, because Qt reports a child widget as not visible while its
        // window is hidden.
        form->show();
        // Reads the mix text, so Mix and the stream values have to be set by now. A test that
        // changes Mix later must call this again.
        form->SetupSubtracks();
        form->ShowTrackInfo();
        // The position tick's slider range.
        form->UpdatePositionSlider();
        return form;
    }

    // Item k belongs to subtrack k; after the subtracks come a separator and the two step actions.
    static QList<QAction *> items(const SubtrackForm &form) { return form.CUEPointsPopupMenu->actions(); }

    static QList<QPoint> starPlaces(const SubtrackForm &form)
    {
        QList<QPoint> places;
        for (TOrsenDIBImage *star : form.RatingDIBImages)
            places << star->pos();
        return places;
    }

    // The alternative places apply while the file has subtracks: star 0 stands at (60, 40) then,
    // and at (10, 14) otherwise.
    static QList<QPoint> expectedPlaces(bool alternative)
    {
        QList<QPoint> places;
        for (int k = 0; k < 5; ++k)
            places << (alternative ? subtrackstest::altStarPlace(k) : subtrackstest::starPlace(k));
        return places;
    }

    mainformtest::SkinnedWorld m_world;
    std::shared_ptr<TTranslationEngine> m_language;
};

TEST_F(SubtracksTest, TheMenuListsEachSubtrackAtItsStartSecondWithItsAmpersand)
{
    auto form = makeForm(threeSubtracks());
    const QList<QAction *> menu = items(*form);
    // Three subtracks, one separator and the actions for previous and next.
    ASSERT_EQ(menu.size(), 6);
    // An item's data is its start second, the sum of the lengths before it: 0, then 100, then 100
    // + 200 = 300.
    EXPECT_EQ(menu[0]->data().toLongLong(), 0);
    EXPECT_EQ(menu[1]->data().toLongLong(), 100);
    EXPECT_EQ(menu[2]->data().toLongLong(), 300);
    // The time in brackets is the subtrack's length, not its start: 100 seconds give 01:40. A
    // missing artist is replaced by a text, a missing remix drops its parentheses.
    EXPECT_EQ(menu[0]->text(), QStringLiteral("1. Unknown artist - Intro [01:40]"));
    // Doubled, so the menu shows one "&" and underlines nothing.
    EXPECT_EQ(menu[1]->text(), QStringLiteral("2. DJ Two - A && B (Club Mix) [03:20]"));
    // Qt derives the icon text from the text and takes out the mnemonic marks, so the doubled
    // ampersand comes back as one.
    EXPECT_EQ(menu[1]->iconText(), QStringLiteral("2. DJ Two - A & B (Club Mix) [03:20]"));
    EXPECT_EQ(menu[2]->text(), QStringLiteral("3. DJ Three - Outro [05:00]"));
    EXPECT_EQ(menu[1]->toolTip(), QStringLiteral("03:20"));
    EXPECT_TRUE(menu[3]->isSeparator());
    EXPECT_EQ(menu[4], form->actPrevSubTrack);
    EXPECT_EQ(menu[5], form->actNextSubTrack);
    // At position 0 the first subtrack is current, so there is none before it to step to.
    EXPECT_FALSE(form->actPrevSubTrack->isEnabled());
    EXPECT_TRUE(form->actNextSubTrack->isEnabled());

    EXPECT_EQ(form->SubtracksIconDIBImage->toolTip(), QStringLiteral("3 subtracks"));
    for (QWidget *w :
         {static_cast<QWidget *>(form->SubtracksIconDIBImage), static_cast<QWidget *>(form->PSTDIBButton),
          static_cast<QWidget *>(form->NSTDIBButton)}) {
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor) << w->objectName().toStdString();
    }
    EXPECT_EQ(starPlaces(*form), expectedPlaces(true));
    // The click must return with the menu still open. A menu run in its own blocking loop would
    // hold the test here.
    QTest::mouseClick(form->SubtracksIconDIBImage, Qt::LeftButton);
    EXPECT_TRUE(form->CUEPointsPopupMenu->isVisible());
    form->CUEPointsPopupMenu->close();
    // A new skin keeps the controls shown and the stars at their subtrack places.
    ASSERT_TRUE(form->ApplySkin(form->SkinFile()));
    EXPECT_TRUE(form->SubtracksIconDIBImage->isVisible());
    EXPECT_EQ(starPlaces(*form), expectedPlaces(true));
}

TEST_F(SubtracksTest, ThePositionOnABoundaryBelongsToTheEarlierSubtrack)
{
    // An exact stream (1000 units a second), and a mix 100 seconds short of the file.
    const struct {
        // A subtrack owns its last second but not its first, apart from second 0. So 100 still
        // gives index 0 and 101 gives index 1; 500 = 100 + 200 + 200 is the last second covered,
        // and 501 gives -1.
        qint64 second;
        int expected;
    } cases[] = {{0, 0}, {50, 0}, {100, 0}, {101, 1}, {300, 1}, {301, 2}, {500, 2}, {501, -1}, {600, -1}};
    auto form = makeForm(
        subtrackstest::mixXml({{"a", "1", "", 100, 0}, {"b", "2", "", 200, 0}, {"c", "3", "", 200, 0}}),
        600000);
    for (const auto &c : cases) {
        form->PlaceAtSecond(c.second);
        EXPECT_EQ(form->CurrentSubtrackIndex(), c.expected) << c.second;
    }
    // Clearing the text alone changes nothing in the list; SetupSubtracks has to read it again.
    form->Mix.clear();
    form->SetupSubtracks();
    form->PlaceAtSecond(50);
    EXPECT_EQ(form->CurrentSubtrackIndex(), -1);
}

TEST_F(SubtracksTest, TheThirdItemSeeksToTheMiddleAndTheLinesAndStarsFollow)
{
    auto form = makeForm(threeSubtracks());
    // Puts the subtrack's number, counted from 1, in front of the title.
    form->DataModule()->Settings().ShowTrackNumber = true;
    items(*form)[2]->trigger();
    ASSERT_FALSE(form->Seeks.empty());
    // 1,000,001 x 300 / 600 rounded up: the first unit of the subtrack's second.
    EXPECT_EQ(form->Seeks.back(), 500001);
    // 1,000,001 x 300 / 600 is 500,000.5. Rounded down, the position would read back as second
    // 299, one second before the subtrack starts.
    EXPECT_EQ(form->PositionDIBSlider->Position(), 500001);
    // Second 300 by itself would count to index 1 under the boundary rule, so a jump has to show
    // its target directly and not look it up from the position.
    EXPECT_EQ(form->LastSubtrackShown(), 2);
    EXPECT_EQ(form->ArtistLabel->text(), QStringLiteral("DJ Three"));
    EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("3 - Outro"));
    // A subtrack without a remix empties the line; the file's album does not fill in.
    EXPECT_EQ(form->RemixLabel->text(), QString());
    EXPECT_EQ(form->RatingShown(), 5);
    // The menu's default action marks the current subtrack.
    EXPECT_EQ(form->CUEPointsPopupMenu->defaultAction(), items(*form)[2]);

    // The first item goes to the very start.
    items(*form)[0]->trigger();
    EXPECT_EQ(form->Seeks.back(), 0);
    // The label stays empty for a missing artist, whereas the menu puts "Unknown artist" there.
    EXPECT_EQ(form->ArtistLabel->text(), QString());
    EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("1 - Intro"));
    EXPECT_EQ(form->RatingShown(), 1);
    EXPECT_EQ(form->CUEPointsPopupMenu->defaultAction(), items(*form)[0]);
}

TEST_F(SubtracksTest, NextAndPreviousStepThroughTheSubtracks)
{
    auto form = makeForm(threeSubtracks());
    // Brings the window to the first subtrack before stepping starts, so the first Next has a
    // known place to go from.
    form->FollowSubtrack();
    ASSERT_EQ(form->LastSubtrackShown(), 0);

    QTest::mouseClick(form->NSTDIBButton, Qt::LeftButton);
    EXPECT_EQ(form->Seeks.back(), 166667); // 1,000,001 x 100 / 600, rounded up
    EXPECT_EQ(form->LastSubtrackShown(), 1);
    EXPECT_EQ(form->ArtistLabel->text(), QStringLiteral("DJ Two"));
    EXPECT_EQ(form->RemixLabel->text(), QStringLiteral("Club Mix"));
    // Both ways are open only in the middle subtrack; at either end one action is disabled.
    EXPECT_TRUE(form->actPrevSubTrack->isEnabled());
    EXPECT_TRUE(form->actNextSubTrack->isEnabled());

    // Still on the start second, which the boundary rule counts to the first subtrack:
    // Next goes on to the third, not to the second again.
    QTest::mouseClick(form->NSTDIBButton, Qt::LeftButton);
    EXPECT_EQ(form->Seeks.back(), 500001);
    EXPECT_EQ(form->LastSubtrackShown(), 2);
    EXPECT_FALSE(form->actNextSubTrack->isEnabled());
    EXPECT_TRUE(form->actPrevSubTrack->isEnabled());

    // Next at the last does nothing.
    const size_t seeks = form->Seeks.size();
    // The handler is called directly, so its own check for the last subtrack is tested and not
    // just the disabled action.
    form->actNextSubTrackExecute();
    EXPECT_EQ(form->Seeks.size(), seeks);

    // Previous at the last goes to the one before it, then to the first.
    QTest::mouseClick(form->PSTDIBButton, Qt::LeftButton);
    EXPECT_EQ(form->Seeks.back(), 166667);
    EXPECT_EQ(form->LastSubtrackShown(), 1);
    QTest::mouseClick(form->PSTDIBButton, Qt::LeftButton);
    EXPECT_EQ(form->Seeks.back(), 0);
    EXPECT_EQ(form->LastSubtrackShown(), 0);
    EXPECT_FALSE(form->actPrevSubTrack->isEnabled());
    EXPECT_TRUE(form->actNextSubTrack->isEnabled());

    // Previous in the first subtrack seeks to the start of the file.
    form->PlaceAtSecond(40);
    form->actPrevSubTrackExecute();
    // Two clicks on Previous and this call make three seeks: even in the first subtrack the
    // handler seeks, back to 0.
    EXPECT_EQ(form->Seeks.size(), seeks + 3);
    EXPECT_EQ(form->Seeks.back(), 0);
    EXPECT_EQ(form->Position, 0);
}

TEST_F(SubtracksTest, PlayingOnIntoTheNextSubtrackFollowsAndFreesPrevious)
{
    auto form = makeForm(threeSubtracks(), 600000);
    // Moves the position without a seek, as playing on would. Second 150 lies between 100 and 300,
    // in the second subtrack.
    form->PlaceAtSecond(150);
    // The time display is what makes the window follow. The subtrack comes from the engine's
    // position; the three strings are only the times to show.
    form->UpdateTimeDisplay(QStringLiteral("00:02:30"), QStringLiteral("00:10:00"),
                            QStringLiteral("-00:07:30"));
    EXPECT_EQ(form->LastSubtrackShown(), 1);
    // A label needs no doubled ampersand, unlike the menu item for the same subtrack.
    EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("A & B"));
    EXPECT_EQ(form->RatingShown(), 4);
    EXPECT_EQ(form->CUEPointsPopupMenu->defaultAction(), items(*form)[1]);
    EXPECT_TRUE(form->actPrevSubTrack->isEnabled());
    // Previous at second 150 goes to the start of the first subtrack, not back to the start of the
    // second.
    form->actPrevSubTrack->trigger();
    EXPECT_EQ(form->Seeks.back(), 0);
}

TEST_F(SubtracksTest, GotoSubtrackJumpsToAnExistingSubtrackOnly)
{
    auto form = makeForm(threeSubtracks());
    // Subtracks count from 0 here, so 3 is one past the last and must be refused without a seek.
    form->GotoSubtrack(3);
    EXPECT_TRUE(form->Seeks.empty());
    form->GotoSubtrack(2);
    // Exactly one seek, so the refused call before it added none.
    ASSERT_EQ(form->Seeks.size(), 1u);
    EXPECT_EQ(form->Seeks.back(), 500001);
    EXPECT_EQ(form->LastSubtrackShown(), 2);
    form->GotoSubtrack(0);
    EXPECT_EQ(form->Seeks.back(), 0);
    EXPECT_EQ(form->LastSubtrackShown(), 0);
}

TEST_F(SubtracksTest, WithoutAMixTagTheControlsHideAndTheStarsStandAtTheirPlaces)
{
    // Starts with subtracks, so the test sees the controls go away and not merely that they never
    // came.
    auto form = makeForm(threeSubtracks());
    ASSERT_TRUE(form->SubtracksIconDIBImage->isVisible());
    form->Mix.clear();
    form->SetupSubtracks();
    for (QWidget *w :
         {static_cast<QWidget *>(form->SubtracksIconDIBImage), static_cast<QWidget *>(form->PSTDIBButton),
          static_cast<QWidget *>(form->NSTDIBButton)}) {
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor) << w->objectName().toStdString();
    }
    EXPECT_FALSE(form->actPrevSubTrack->isEnabled());
    EXPECT_FALSE(form->actNextSubTrack->isEnabled());
    // The separator and the two step actions leave the menu too, not only the subtrack items.
    EXPECT_TRUE(form->CUEPointsPopupMenu->actions().isEmpty());
    EXPECT_TRUE(form->SubtracksIconDIBImage->toolTip().isEmpty());
    EXPECT_EQ(starPlaces(*form), expectedPlaces(false));
    // Nothing to step through, and the time display leaves the file's lines alone.
    form->actNextSubTrackExecute();
    form->actPrevSubTrackExecute();
    form->GotoSubtrack(0);
    EXPECT_TRUE(form->Seeks.empty());
    form->PlaceAtSecond(150);
    form->UpdateTimeDisplay(QStringLiteral("00:02:30"), QStringLiteral("00:10:00"),
                            QStringLiteral("-00:07:30"));
    // Without subtracks the time display must not write over the lines that ShowTrackInfo set from
    // the file.
    EXPECT_EQ(form->ArtistLabel->text(), QStringLiteral("File Artist"));
    EXPECT_EQ(form->RatingShown(), 2);
    // The skin itself declares the subtrack controls visible, so loading it again must not bring
    // them back.
    ASSERT_TRUE(form->ApplySkin(form->SkinFile()));
    EXPECT_FALSE(form->SubtracksIconDIBImage->isVisible());
    EXPECT_EQ(starPlaces(*form), expectedPlaces(false));
}

TEST_F(SubtracksTest, HoveringTheThirdStarLightsThreeAtHoverOpacity)
{
    auto form = makeForm(QString());
    // One lit star before hovering, so the test can tell the hover opacity from the rated one on
    // star 0.
    form->ShowRating(1);
    TOrsenDIBImage **stars = form->RatingDIBImages;
    // The event is sent straight to the star, so the place of the real mouse pointer does not
    // matter.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(stars[2], &enter);
    for (int k = 0; k < 5; ++k) {
        // Hovering index 2 lights 0, 1 and 2 at 150 and leaves 3 and 4 at 40. The rated star 0
        // also changes to 150 and does not keep its 250.
        const int expected = k < 3 ? subtrackstest::kStarHover : subtrackstest::kStarOff;
        EXPECT_EQ(stars[k]->Opacity(), expected) << k;
        // Compares what is really painted; premultiplied drawing may round the alpha by one. The
        // default x of 6 lies in the opaque right half of the star.
        EXPECT_NEAR(subtrackstest::starAlpha(stars[k]), expected, 1) << k;
        // The skin's key colour stays see-through.
        EXPECT_EQ(subtrackstest::starAlpha(stars[k], 1), 0) << k;
    }
    // Hovering is only a preview and leaves the rating alone.
    EXPECT_EQ(form->RatingShown(), 1);

    // Leaving brings the rating of 1 back: star 0 at 250, the other four at 40.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(stars[2], &leave);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(subtrackstest::starAlpha(stars[k]),
                    k < 1 ? subtrackstest::kStarOn : subtrackstest::kStarOff, 1)
            << k;
}

TEST_F(SubtracksTest, PastTheLastSubtrackTheFilesOwnLinesAndRatingShow)
{
    // 100 + 200 + 200 seconds of a 600-second file.
    auto form =
        makeForm(subtrackstest::mixXml(
                     {{"a", "One", "", 100, 1}, {"b", "Two", "x", 200, 4}, {"c", "Three", "", 200, 5}}),
                 600000);
    // Visits a subtrack first, so that the file's lines below have to replace text that was really
    // there.
    form->PlaceAtSecond(150);
    form->FollowSubtrack();
    ASSERT_EQ(form->TitleLabel->text(), QStringLiteral("Two"));
    form->PlaceAtSecond(550);
    form->FollowSubtrack();
    // Second 550 is past the 500 seconds covered, so no subtrack is shown.
    EXPECT_EQ(form->LastSubtrackShown(), -1);
    EXPECT_EQ(form->ArtistLabel->text(), QStringLiteral("File Artist"));
    EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("File Title"));
    // For the file itself the third line holds the album, in the place a subtrack's remix takes.
    EXPECT_EQ(form->RemixLabel->text(), QStringLiteral("File Album"));
    EXPECT_EQ(form->RatingShown(), 2);
    // No item may stay marked as current once the subtracks are over.
    EXPECT_EQ(form->CUEPointsPopupMenu->defaultAction(), nullptr);

    // A star now rates the file, which needs the playlist manager; without one the
    // user is told and nothing changes.
    QTest::mouseClick(form->RatingDIBImages[4], Qt::LeftButton, Qt::NoModifier, QPoint(6, 4));
    // Exactly one message: the click is refused once, and nothing before it in the test may have
    // reported an error.
    ASSERT_EQ(m_world.Count(TMessageKind::Error), 1) << m_world.AllTexts().toStdString();
    EXPECT_TRUE(m_world.AllTexts().contains(QStringLiteral("playlist manager")));
    EXPECT_EQ(form->RatingShown(), 2);
    EXPECT_EQ(form->CUEPoints().Rating(2), 5);
}

TEST_F(SubtracksTest, AnUnreadableMixTextShowsNoSubtracksAndAStarRatesTheFile)
{
    // The XML breaks off inside an element, so it cannot be parsed. The window then behaves as it
    // does for a file without a mix tag.
    auto form = makeForm(QStringLiteral("<Tracks><Track><Title>cut"));
    EXPECT_FALSE(form->SubtracksIconDIBImage->isVisible());
    EXPECT_FALSE(form->actNextSubTrack->isEnabled());
    EXPECT_EQ(starPlaces(*form), expectedPlaces(false));
    EXPECT_EQ(form->CurrentSubtrackIndex(), -1);
    form->HandleRatingClick(3);
    // The file path, never a mix tag written from an empty list.
    EXPECT_TRUE(m_world.AllTexts().contains(QStringLiteral("playlist manager")))
        << m_world.AllTexts().toStdString();
    // The refused rating leaves the stars at the file's own 2.
    EXPECT_EQ(form->RatingShown(), 2);
}

} // namespace
