/*
 * Checks how a playlist turns its entries into a play order, a list of entry indexes, and how that
 * order behaves while it is walked, rebuilt and changed underneath. Whether an entry joins the
 * order depends on its file being on disk, so the fixture writes real files and some tests delete
 * them again midway. The usual path is to fill a playlist, build a sequential or shuffled order,
 * then step through it or choose an entry and compare indexes and positions. The seed source and
 * the show-order sink are static, shared by all playlists, and are therefore reset after each
 * fixture test. The last test needs no files: it covers totals, lookups and copies on made-up
 * paths.
 */
#include "player/core/PlaylistHandler.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A playlist over real files: entries whose name starts with "gone" have no file.
class PlayOrderTest : public ::testing::Test {
protected:
    // Both hooks outlive the playlist of a test, and some tests install lambdas that capture their
    // own locals by reference. Clearing them here keeps a later rebuild or ShowOrder from calling
    // into a stack frame that has ended.
    void TearDown() override
    {
        TPlaylistItem::SetShuffleSeedSource({});
        TPlaylistItem::SetShowOrderSink({});
    }

    QString file(const QString &name) const { return m_dir.filePath(name); }

    // An entry is added for each name, with or without a file, so an entry's index equals its
    // place in `names`. Play counters start at 0, which the play-count test relies on. A failed
    // write leaves this helper early but does not end the calling test, which then goes on with a
    // shorter playlist.
    void fill(TPlaylistItem &playlist, const QStringList &names)
    {
        for (const QString &name : names) {
            if (!name.startsWith(QLatin1String("gone"))) {
                ASSERT_TRUE(zvtest::writeAll(file(name), "audio"));
            }
            playlist.AddEntry(file(name), QString(), name, QString(), QString(), QString(), QString(),
                              QString(), 0, 0, 60, 128, QString(), 0);
        }
    }

    // The values are entry indexes listed by order position; the two differ as soon as an entry is
    // skipped or the order is shuffled.
    static QList<qint32> order(const TPlaylistItem &playlist) { return playlist.PlayOrder().values(); }

    // Each test gets its own fixture and so its own directory, removed with it; a file deleted or
    // written by one test cannot affect another.
    QTemporaryDir m_dir;
};

TEST_F(PlayOrderTest, TheSequentialOrderHoldsTheEntriesWhoseFilesExist)
{
    TPlaylistItem playlist;
    fill(playlist, {"a", "b", "gone1", "c"});
    EXPECT_EQ(playlist.CurrentOrderPosition(), -1);
    EXPECT_TRUE(playlist.HasExistingFile());
    EXPECT_EQ(playlist.FirstExistingEntryIndex(), 0);

    // "gone1" has index 2, so the order jumps from 1 to 3. Passing true also puts the position on
    // the first place, where it was -1 before any order was built.
    playlist.RebuildSequentialOrder(true);
    EXPECT_EQ(order(playlist), (QList<qint32>{0, 1, 3}));
    EXPECT_EQ(playlist.CurrentOrderPosition(), 0);

    TPlaylistItem none;
    fill(none, {"gone1", "gone2"});
    EXPECT_FALSE(none.HasExistingFile());
    EXPECT_EQ(none.FirstExistingEntryIndex(), -1);
    // With no file to play the order is empty, so even CurrentOrderEntry, which otherwise starts
    // an order that has no position, has nothing to answer.
    none.RebuildSequentialOrder(false);
    EXPECT_TRUE(order(none).isEmpty());
    EXPECT_EQ(none.CurrentOrderEntry(), -1);
    EXPECT_EQ(none.NextOrderEntry(), -1);
}

TEST_F(PlayOrderTest, NextAtTheEndAnswersNoneAndCurrentThenStartsAgain)
{
    TPlaylistItem playlist;
    fill(playlist, {"a", "b", "c"});
    playlist.RebuildSequentialOrder(false);
    EXPECT_EQ(playlist.CurrentOrderEntry(), 0);
    EXPECT_EQ(playlist.CurrentOrderPosition(), 0);
    EXPECT_EQ(playlist.NextOrderEntry(), 1);
    EXPECT_EQ(playlist.NextOrderEntry(), 2);
    // Stepping past the last entry gives up the position instead of staying on it.
    // CurrentOrderEntry is not a plain query: at -1 it moves to position 0, so the position has to
    // be read before it is called.
    EXPECT_EQ(playlist.NextOrderEntry(), -1);
    EXPECT_EQ(playlist.CurrentOrderPosition(), -1);
    EXPECT_EQ(playlist.CurrentOrderEntry(), 0);
    EXPECT_EQ(playlist.CurrentOrderPosition(), 0);
}

TEST_F(PlayOrderTest, NextSkipsFilesThatWentAwayAndPreviousDoesNotLook)
{
    TPlaylistItem playlist;
    fill(playlist, {"a", "b", "c", "d"});
    // The order is built while all four files exist and is not rebuilt after the removals, so it
    // still holds 0, 1, 2, 3. Next tests the files and goes from 0 straight to 3. Previous steps
    // one place back to 2 without testing, and CurrentOrderEntry then answers -1 there because it
    // does test.
    playlist.RebuildSequentialOrder(true);
    ASSERT_TRUE(QFile::remove(file("b")));
    ASSERT_TRUE(QFile::remove(file("c")));
    EXPECT_EQ(playlist.CurrentOrderEntry(), 0);
    EXPECT_EQ(playlist.NextOrderEntry(), 3);
    EXPECT_EQ(playlist.PreviousOrderEntry(), 2); // its file is gone, the index still answers
    EXPECT_EQ(playlist.CurrentOrderEntry(), -1);
    EXPECT_EQ(playlist.PreviousOrderEntry(), 1);
    EXPECT_EQ(playlist.PreviousOrderEntry(), 0);
    // At the first position nothing moves.
    EXPECT_EQ(playlist.PreviousOrderEntry(), -1);
    // Unlike Next at the end, Previous at the start keeps its position.
    EXPECT_EQ(playlist.CurrentOrderPosition(), 0);
}

TEST_F(PlayOrderTest, ARebuildWhoseCurrentFileIsGoneKeepsItCurrentOutsideTheOrder)
{
    TPlaylistItem playlist;
    fill(playlist, {"a", "b", "c"});
    playlist.RebuildSequentialOrder(true);
    TPlaylistEntryItem *b = playlist.EntryCollection.GetEntry(1);
    playlist.SetCurrentEntry(b);
    EXPECT_EQ(playlist.CurrentOrderPosition(), 1);

    ASSERT_TRUE(QFile::remove(file("b")));
    // Without a reset the rebuild looks for the current entry in the new order. Entry 1 is no
    // longer in it, so the position becomes -1 while the entry itself stays current.
    playlist.RebuildSequentialOrder(false);
    EXPECT_EQ(order(playlist), (QList<qint32>{0, 2}));
    EXPECT_EQ(playlist.CurrentEntry(), b);
    EXPECT_EQ(playlist.CurrentOrderPosition(), -1);

    // A rebuild that resets keeps the entry but starts the order over.
    playlist.SetCurrentEntry(playlist.EntryCollection.GetEntry(2));
    // No seed is fixed here, so entry 2 may land on either place. The check holds for both,
    // because a reset sets the position to 0 rather than looking the entry up.
    playlist.RebuildShuffledOrder(true);
    EXPECT_EQ(playlist.CurrentOrderPosition(), 0);
}

TEST_F(PlayOrderTest, ChoosingAnEntryCountsAPlayUnlessSuppressed)
{
    TPlaylistItem playlist;
    fill(playlist, {"a", "b"});
    playlist.RebuildSequentialOrder(true);
    TPlaylistEntryItem *a = playlist.EntryCollection.GetEntry(0);
    TPlaylistEntryItem *b = playlist.EntryCollection.GetEntry(1);

    // Choosing an entry does two things: it raises the play counter from 0 to 1 and moves the
    // order position to where that entry stands.
    playlist.SetCurrentEntry(b);
    EXPECT_EQ(b->PlayCounter, 1u);
    EXPECT_EQ(playlist.CurrentOrderPosition(), 1);
    playlist.SuppressPlayCount = true;
    playlist.SetCurrentEntry(a);
    EXPECT_EQ(a->PlayCounter, 0u);
    EXPECT_EQ(playlist.CurrentEntry(), a);
    playlist.SuppressPlayCount = false;
    playlist.SetCurrentEntry(nullptr);
    EXPECT_EQ(playlist.CurrentEntry(), nullptr);

    // By identity: no play counted; an unknown or empty identity clears.
    playlist.SetCurrentEntryByID(b->ID());
    EXPECT_EQ(playlist.CurrentEntry(), b);
    EXPECT_EQ(playlist.CurrentOrderPosition(), 1);
    EXPECT_EQ(b->PlayCounter, 1u);
    // A random identity matches no entry. The earlier choice is not kept: both the current entry
    // and the position are cleared.
    playlist.SetCurrentEntryByID(QUuid::createUuid());
    EXPECT_EQ(playlist.CurrentEntry(), nullptr);
    EXPECT_EQ(playlist.CurrentOrderPosition(), -1);
    playlist.SetCurrentEntryByID(b->ID());
    playlist.SetCurrentEntryByID(QUuid());
    EXPECT_EQ(playlist.CurrentEntry(), nullptr);
}

// Removed entries leave the order: the others keep their sequence under their new
// indexes, and a removed current entry leaves the position between its neighbours.
TEST_F(PlayOrderTest, RemovingEntriesKeepsTheOrderInStep)
{
    TPlaylistItem playlist;
    fill(playlist, {"a", "b", "c", "d", "e", "f"});
    // A fixed seed makes the shuffle repeat, so a failure can be reproduced.
    TPlaylistItem::SetShuffleSeedSource([] { return std::uint64_t(7); });
    playlist.RebuildShuffledOrder(true);
    // Compared by title because a removal renumbers the entries behind it: the indexes in the
    // order change even when the sequence does not.
    const auto sequence = [&playlist] {
        QStringList titles;
        for (qint32 index : playlist.PlayOrder().values())
            titles << playlist.EntryCollection.GetEntry(index)->Title;
        return titles;
    };
    // Turns the "none" answer of -1 into an empty string, so GetEntry is not asked for a negative
    // index.
    const auto titleOf = [&playlist](int index) {
        return index < 0 ? QString() : playlist.EntryCollection.GetEntry(index)->Title;
    };
    // Returns right after the deletion, since the indexes the loop counts on have shifted by then.
    const auto remove = [&playlist](const QString &title) {
        for (int i = 0; i < playlist.EntryCount(); ++i) {
            if (playlist.EntryCollection.GetEntry(i)->Title == title) {
                playlist.EntryCollection.Delete(i);
                return;
            }
        }
    };
    QStringList expected = sequence();
    // Position 3 leaves neighbours on both sides. Removing the one at position 1 pulls the current
    // entry down to 2; removing the one at position 5 lies behind it and leaves it at 2, which is
    // why both rounds expect the same number.
    playlist.SetCurrentEntry(playlist.EntryCollection.GetEntry(playlist.PlayOrder()[3]));
    const QString current = expected.at(3);

    // One before the current one in the order, and one after it.
    for (const QString &gone : {expected.at(1), expected.at(5)}) {
        remove(gone);
        expected.removeOne(gone);
        EXPECT_EQ(sequence(), expected);
        EXPECT_TRUE(playlist.OrderFollowsEntries());
        ASSERT_NE(playlist.CurrentEntry(), nullptr);
        EXPECT_EQ(playlist.CurrentEntry()->Title, current);
        EXPECT_EQ(playlist.CurrentOrderPosition(), 2);
    }
    // The current one: nothing is current; Previous plays the entry before it, Next the one after.
    remove(current);
    EXPECT_EQ(playlist.CurrentEntry(), nullptr);
    EXPECT_EQ(playlist.GetNextItems(), QString());
    // Three titles remain, and the gap lies between positions 1 and 2. Previous lands on 1, and
    // Next from there reaches 2, the entry that followed the removed one.
    expected.removeOne(current);
    EXPECT_EQ(sequence(), expected);
    EXPECT_EQ(titleOf(playlist.PreviousOrderEntry()), expected.at(1));
    EXPECT_EQ(titleOf(playlist.NextOrderEntry()), expected.at(2));
    remove(expected.at(2));
    EXPECT_EQ(titleOf(playlist.NextOrderEntry()), QString()) << "the last one went: the order ends";

    // Makes an entry current again, so that Clear has a current entry and a position to drop as
    // well as the entries.
    playlist.SetCurrentEntry(playlist.EntryCollection.GetEntry(0));
    playlist.Clear();
    EXPECT_EQ(playlist.CurrentEntry(), nullptr);
    EXPECT_EQ(playlist.EntryCount(), 0);
    EXPECT_TRUE(order(playlist).isEmpty());
    EXPECT_EQ(playlist.CurrentOrderEntry(), -1);
    EXPECT_EQ(playlist.NextOrderEntry(), -1);
}

// An entry inserted before others moves their indexes in the order; it joins the order
// only when the order is built again, which the changed entries call for.
TEST_F(PlayOrderTest, AnInsertedEntryShiftsTheOrderAndCallsForARebuild)
{
    TPlaylistItem playlist;
    fill(playlist, {"a", "b", "c"});
    playlist.RebuildSequentialOrder(true);
    playlist.SetCurrentEntry(playlist.EntryCollection.GetEntry(1));
    // The file is written first, so that its absence from the order comes from the order not
    // having been rebuilt and not from a missing file.
    ASSERT_TRUE(zvtest::writeAll(file(QStringLiteral("new")), "audio"));
    playlist.InsertEntry(0, file(QStringLiteral("new")), QString(), QStringLiteral("new"), QString(),
                         QString(), QString(), QString(), QString(), 0, 0, 60, 128, QString(), 0);
    // The old indexes 0, 1, 2 each move up by one, and the new index 0 is not listed. The position
    // stays 1, now holding index 2, so Next gives 3. A removal, by contrast, leaves
    // OrderFollowsEntries true.
    EXPECT_EQ(order(playlist), (QList<qint32>{1, 2, 3}));
    EXPECT_FALSE(playlist.OrderFollowsEntries());
    EXPECT_EQ(playlist.NextOrderEntry(), 3) << "the entry after b is still c";
}

TEST_F(PlayOrderTest, TheShuffledOrderIsAnEvenlyDrawnPermutationOfTheExistingEntries)
{
    TPlaylistItem playlist;
    fill(playlist, {"a", "gone", "b", "c"});
    std::uint64_t seed = 0;
    // Captured by reference, so assigning `seed` is enough to steer the next rebuild. Equal
    // results for 42 twice show that no random state carries over between rebuilds.
    TPlaylistItem::SetShuffleSeedSource([&] { return seed; });

    seed = 42;
    playlist.RebuildShuffledOrder(true);
    const QList<qint32> first = order(playlist);
    playlist.RebuildShuffledOrder(true);
    EXPECT_EQ(order(playlist), first); // the same seed, the same order

    std::map<QList<qint32>, int> seen;
    const int runs = 6000;
    // The seeds run from 1 to 6000 instead of being random, so the counts repeat from run to run.
    // Each order is expected 6000 / 6 = 1000 times, give or take 300.
    for (seed = 1; seed <= runs; ++seed) {
        playlist.RebuildShuffledOrder(true);
        const QList<qint32> o = order(playlist);
        EXPECT_EQ((std::set<qint32>(o.begin(), o.end())), (std::set<qint32>{0, 2, 3}));
        ++seen[o];
    }
    // All six orders of three entries, each near a sixth of the runs.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto &[o, count] : seen)
        EXPECT_NEAR(count, runs / 6, runs / 20);
}

TEST_F(PlayOrderTest, NeighboursAreTheTenEntriesEitherSideInEntryOrder)
{
    TPlaylistItem playlist;
    QStringList names;
    for (int i = 0; i < 25; ++i)
        names << QStringLiteral("t%1").arg(i);
    fill(playlist, names);
    EXPECT_EQ(playlist.GetNextItems(), QString());
    EXPECT_EQ(playlist.GetPreviousItems(), QString());

    auto idText = [&](int i) { return GuidText(playlist.EntryCollection.GetEntry(i)->ID()); };
    playlist.SuppressPlayCount = true;
    // No play order has been built in this test: the neighbours come from the entries themselves.
    // From index 12, next runs 13 to 22 and previous runs backwards from 11 to 2, nearest first.
    playlist.SetCurrentEntry(playlist.EntryCollection.GetEntry(12));
    const QStringList next = playlist.GetNextItems().split(QStringLiteral("\r\n"));
    ASSERT_EQ(next.size(), 10);
    EXPECT_EQ(next.first(), idText(13));
    EXPECT_EQ(next.last(), idText(22));
    const QStringList previous = playlist.GetPreviousItems().split(QStringLiteral("\r\n"));
    ASSERT_EQ(previous.size(), 10);
    EXPECT_EQ(previous.first(), idText(11));
    EXPECT_EQ(previous.last(), idText(2));

    // Index 23 of 25 has one follower, so the list is cut short, with no separator after its
    // single identity.
    playlist.SetCurrentEntry(playlist.EntryCollection.GetEntry(23));
    EXPECT_EQ(playlist.GetNextItems(), idText(24));
    EXPECT_TRUE(idText(24).startsWith(QLatin1Char('{')));
    EXPECT_EQ(idText(24), idText(24).toUpper());
}

TEST_F(PlayOrderTest, ShowOrderListsEveryPositionAndTheActiveOne)
{
    TPlaylistItem playlist;
    fill(playlist, {"a", "gone", "b"});
    playlist.RebuildSequentialOrder(true);
    playlist.NextOrderEntry();
    QString shown;
    TPlaylistItem::SetShowOrderSink([&](const QString &text) { shown = text; });
    playlist.ShowOrder();
    // Each line gives position, entry index and path. The entry without a file had index 1, so
    // position 1 holds index 2. "Active" names the position, which the one Next call moved from 0
    // to 1.
    EXPECT_EQ(shown, QStringLiteral("0. 0 %1\r1. 2 %2\rActive: 1").arg(file("a"), file("b")));
}

TEST(PlaylistModelTest, TotalsLookupsAndCopies)
{
    TPlaylistItem playlist;
    const quint32 lengths[] = {3600, 120, 5};
    for (quint32 length : lengths)
        playlist.AddEntry(QStringLiteral("/m/Song.mp3"), QString(), QString(), QString(), QString(),
                          QString(), QString(), QString(), 0, 0, length, 0, QString(), 0);
    // 3600 + 120 + 5 = 3725 seconds, that is 1 h 2 min 5 s. The sum follows a length changed
    // directly on the entry, and hours run past 99 without wrapping into days.
    EXPECT_EQ(playlist.TotalLengthText(), QStringLiteral("01:02:05"));
    playlist.EntryCollection.GetEntry(0)->Length = 100 * 3600;
    EXPECT_EQ(playlist.TotalLengthText(), QStringLiteral("100:02:05"));
    EXPECT_EQ(TPlaylistItem().TotalLengthText(), QStringLiteral("00:00:00"));

    // Paths compare exactly.
    EXPECT_EQ(playlist.EntryCollection.IndexOfFile(QStringLiteral("/m/Song.mp3")), 0);
    EXPECT_EQ(playlist.EntryCollection.IndexOfFile(QStringLiteral("/m/song.mp3")), -1);

    TPlaylistEntryItem *inserted = playlist.InsertEntry(
        1, QStringLiteral("/m/In.mp3"), QStringLiteral("Artist"), QStringLiteral("Title"),
        QStringLiteral("Album"), QStringLiteral("Genre"), QStringLiteral("Remix"), QStringLiteral("Subtitle"),
        QStringLiteral("Comment"), 4, 1999, 200, 320, QStringLiteral("03/12"), 9);
    EXPECT_EQ(playlist.EntryCollection.IndexOfID(inserted->ID()), 1);
    // Four entries exist by now, so index 9 lies past the end and is refused with an exception,
    // not moved to the end.
    EXPECT_THROW(playlist.InsertEntry(9, QString(), QString(), QString(), QString(), QString(), QString(),
                                      QString(), QString(), 0, 0, 0, 0, QString(), 0),
                 EListError);
    inserted->MixEntryCollection.AddMixEntry(QStringLiteral("A"), QStringLiteral("T"), QString(), QString(),
                                             QString(), 1, 2000, 10, 0);

    TPlaylistEntryItem copy;
    copy.MixEntryCollection.AddMixEntry(QStringLiteral("Own"), QString(), QString(), QString(), QString(), 0,
                                        0, 0, 0);
    // Assign copies the identity too, so the two objects share one ID. Plain fields are
    // overwritten, but subtracks are appended: "Own" stays at 0 and "A" follows at 1.
    copy.Assign(*inserted);
    EXPECT_EQ(copy.ID(), inserted->ID());
    EXPECT_EQ(copy.Comment, QStringLiteral("Comment"));
    EXPECT_EQ(copy.Track, QStringLiteral("03/12"));
    EXPECT_EQ(copy.PlayCounter, 9u);
    EXPECT_EQ(copy.Bitrate, 320u);
    ASSERT_EQ(copy.MixEntryCollection.Count(), 2); // its own subtrack stays
    EXPECT_EQ(copy.MixEntryCollection.GetItem(1)->Artist, QStringLiteral("A"));

    TPlaylistCollection playlists;
    playlists.Add(QStringLiteral("Same"), QStringLiteral("first"), QString());
    // Names need not be unique. A lookup by name finds the first of the two, so the identity is
    // what tells them apart.
    TPlaylistItem *second = playlists.Add(QStringLiteral("Same"), QStringLiteral("second"), QString());
    EXPECT_EQ(playlists.IndexOfName(QStringLiteral("Same")), 0);
    EXPECT_EQ(playlists.IndexOfName(QStringLiteral("same")), -1);
    EXPECT_EQ(playlists.IndexOfID(second->ID()), 1);
    EXPECT_THROW(playlists.GetItem(2), EListError);
}

} // namespace
