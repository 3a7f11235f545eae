// The album view's order, playlist names, incremental search and row layout.
#include "dbexplorer/core/AlbumListOrder.h"
#include "database/core/AlbumViewDataModule.h"
#include "dbexplorer/core/AlbumRowLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The caller owns the item. The tests sort lists of raw pointers to such items, so the returned
// pointer has to be kept in a variable for as long as the list is used.
std::unique_ptr<TDBAlbumItem> album(const QString &title, const QString &artist, int id = 0)
{
    auto item = std::make_unique<TDBAlbumItem>();
    item->Album = title;
    item->Artist = artist;
    item->PictureId = id;
    return item;
}

QStringList titles(const std::vector<const TDBAlbumItem *> &list)
{
    QStringList out;
    for (const TDBAlbumItem *a : list)
        out << a->Album;
    return out;
}

// Compares by character code, which gives the same order under any locale and puts capitals before
// small letters. Expected orders below rely on that, for example "Liver" before "zoo".
int plainCompare(const QString &a, const QString &b)
{
    return QString::compare(a, b);
}

} // namespace

TEST(AlbumListOrder, TitleOrArtistFirstAndDescending)
{
    // Title order and artist order differ on purpose: by title Alpha, Beta, Gamma, but by artist
    // Adam, Yan, Zed, which is Gamma, Alpha, Beta. Mixing up the two modes therefore cannot pass.
    const auto a = album(QStringLiteral("Beta"), QStringLiteral("Zed"));
    const auto b = album(QStringLiteral("Alpha"), QStringLiteral("Yan"));
    const auto c = album(QStringLiteral("Gamma"), QStringLiteral("Adam"));
    struct Case {
        bool artistMode;
        bool descending;
        QStringList order;
    };
    const Case cases[] = {
        {false, false, {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}},
        {false, true, {QStringLiteral("Gamma"), QStringLiteral("Beta"), QStringLiteral("Alpha")}},
        {true, false, {QStringLiteral("Gamma"), QStringLiteral("Alpha"), QStringLiteral("Beta")}},
        {true, true, {QStringLiteral("Beta"), QStringLiteral("Alpha"), QStringLiteral("Gamma")}},
    };
    for (const Case &k : cases) {
        // Sort works in place, so each case starts from a fresh, unsorted list.
        std::vector<const TDBAlbumItem *> list{a.get(), b.get(), c.get()};
        AlbumListOrder::Sort(list, k.artistMode, k.descending, plainCompare);
        EXPECT_EQ(titles(list), k.order) << k.artistMode << k.descending;
    }
}

TEST(AlbumListOrder, ArtistModeSortsByArtistThenAlbum)
{
    // Two albums share an artist and are listed B before A. "Other" puts C first, then the title
    // decides between the equal artists.
    const auto a = album(QStringLiteral("B"), QStringLiteral("Same"));
    const auto b = album(QStringLiteral("A"), QStringLiteral("Same"));
    const auto c = album(QStringLiteral("C"), QStringLiteral("Other"));
    std::vector<const TDBAlbumItem *> list{a.get(), b.get(), c.get()};
    AlbumListOrder::Sort(list, true, false, plainCompare);
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
}

// The first key decides before the second is looked at, in both modes and
// directions: "Abba" comes before "Abbac" whatever their albums are.
TEST(AlbumListOrder, TheFirstKeyDecidesBeforeTheSecond)
{
    // These pairs catch a sort on artist and title glued together. "Abbazoo" would come after
    // "AbbacA", although Abba precedes Abbac; by title, "Livez" would come after "LiverA",
    // although Live precedes Liver.
    const auto abbaZoo = album(QStringLiteral("zoo"), QStringLiteral("Abba"));
    const auto abbacA = album(QStringLiteral("A"), QStringLiteral("Abbac"));
    const auto liveZ = album(QStringLiteral("Live"), QStringLiteral("z"));
    const auto liverA = album(QStringLiteral("Liver"), QStringLiteral("A"));
    struct Case {
        bool artistMode;
        bool descending;
        QStringList order;
    };
    const Case cases[] = {
        {true, false, {"Liver", "zoo", "A", "Live"}},
        {true, true, {"Live", "A", "zoo", "Liver"}},
        {false, false, {"A", "Live", "Liver", "zoo"}},
        {false, true, {"zoo", "Liver", "Live", "A"}},
    };
    for (const Case &k : cases) {
        std::vector<const TDBAlbumItem *> list{liverA.get(), liveZ.get(), abbacA.get(), abbaZoo.get()};
        AlbumListOrder::Sort(list, k.artistMode, k.descending, plainCompare);
        EXPECT_EQ(titles(list), k.order) << k.artistMode << k.descending;
    }
}

TEST(AlbumListOrder, PlaylistNames)
{
    // The flag decides which part leads and which goes into the parentheses. A slash becomes an
    // underscore in either place, as it would otherwise split a file name into folders.
    const auto live = album(QStringLiteral("Live"), QStringLiteral("AC/DC"));
    EXPECT_EQ(AlbumListOrder::PlaylistName(*live, false), QStringLiteral("Live (AC_DC)"));
    EXPECT_EQ(AlbumListOrder::PlaylistName(*live, true), QStringLiteral("AC_DC (Live)"));
    // Holds the other characters that Windows forbids in file names. Each is replaced by one
    // underscore, so the length stays the same.
    const auto odd = album(QStringLiteral("a\\b:c*d?e\"f<g>h|i"), QStringLiteral("x"));
    EXPECT_EQ(AlbumListOrder::PlaylistName(*odd, false), QStringLiteral("a_b_c_d_e_f_g_h_i (x)"));
}

TEST(AlbumListOrder, IncrementalSearch)
{
    const auto a = album(QStringLiteral("Abbey Road"), QStringLiteral("Beatles"));
    const auto empty = album(QString(), QString());
    // Zero means a match: the comparison ignores case and runs over the shorter of the two
    // lengths. A typed text longer than the title therefore still matches if it begins with it.
    EXPECT_EQ(AlbumListOrder::CompareTyped(*a, false, QStringLiteral("abb")), 0);
    EXPECT_EQ(AlbumListOrder::CompareTyped(*a, false, QStringLiteral("ABBEY ROAD AND MORE")), 0);
    EXPECT_EQ(AlbumListOrder::CompareTyped(*a, true, QStringLiteral("beat")), 0);
    // The sign tells on which side the album lies: negative when it sorts before the typed text,
    // positive when after. "Abbey Road" comes before "b" but after "aa", so a search can tell
    // which way to go.
    EXPECT_LT(AlbumListOrder::CompareTyped(*a, false, QStringLiteral("b")), 0);
    EXPECT_GT(AlbumListOrder::CompareTyped(*a, false, QStringLiteral("aa")), 0);
    // By the shorter length alone an empty title would match anything typed. It sorts before the
    // text instead.
    EXPECT_LT(AlbumListOrder::CompareTyped(*empty, false, QStringLiteral("a")), 0);
}

TEST(AlbumRowLayout, StarsHalfStarsAndIcons)
{
    const QRect info(100, 10, 300, 66); // right edge + 1 = 400
    struct Case {
        const char *name;
        quint8 rating;
        bool half;
        quint8 releaseType;
        int cds;
        QList<TAlbumRowLayout::TPlacedIcon> icons;
    };
    using L = TAlbumRowLayout;
    // The y of the lower line, counted from the top of the rectangle: 10 + 14 + 3 * 13 = 63. The
    // length text and the CD and release type icons share it.
    const int length = 10 + 14 + 13 + 13 + 13;
    // Stars are 16 apart and end at the right edge: three start at 400 - 3 * 16 = 352, five at
    // 320. On the lower line a release type icon stands at 400 - 20 = 380, and CD icons take 18
    // each, leftwards from the edge or from that icon: 382 and 364 for two CDs, 362 for one beside
    // a release type.
    const Case cases[] = {
        // An average of 2.5: two stars and a half, the half at the far right.
        {"2.5",
         2,
         true,
         0,
         0,
         {{L::StarIcon, {352, 10}}, {L::StarIcon, {368, 10}}, {L::HalfStarIcon, {384, 10}}}},
        // 0.7: no whole star, no rating at all.
        {"0.7", 0, true, 0, 0, {}},
        {"five",
         5,
         false,
         0,
         0,
         {{L::StarIcon, {320, 10}},
          {L::StarIcon, {336, 10}},
          {L::StarIcon, {352, 10}},
          {L::StarIcon, {368, 10}},
          {L::StarIcon, {384, 10}}}},
        {"two CDs", 0, false, 0, 2, {{L::CdIcon, {382, length}}, {L::CdIcon, {364, length}}}},
        {"live, one CD", 0, false, 7, 1, {{28, {380, length}}, {L::CdIcon, {362, length}}}},
        {"EP", 0, false, 1, 0, {{15, {380, length}}}},
        {"soundtrack", 0, false, 6, 0, {{25, {380, length}}}},
    };
    for (const Case &c : cases) {
        TDBAlbumItem item;
        item.Rating = c.rating;
        item.HalfStar = c.half;
        item.ReleaseType = c.releaseType;
        item.CDCount = c.cds;
        const TAlbumRowLayout layout = TAlbumRowLayout::Of(item, info);
        // Compares order as well as place: stars are listed from left to right, the lower line
        // from right to left.
        EXPECT_EQ(layout.Icons, c.icons) << c.name;
        // The text starts 4 to the right of the rectangle's left edge, at 104, whichever icons are
        // shown.
        EXPECT_EQ(layout.LengthLine, QPoint(104, length)) << c.name;
    }
}
