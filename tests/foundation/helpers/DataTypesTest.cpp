/*
 * Checks small data holders, the payload objects that events carry, some fixed text tables and two
 * text formatters. The list tests fill a holder, look entries up by album, GUID or position, and
 * expect EListError for a position past the end. The event test sends three payloads through a
 * TAbstractEventManager to one listener, which tells them apart by their QObject class. The size
 * test changes the process-wide default QLocale and sets it back to C at its end.
 */
#include "QtPrinters.h"

#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/EventManagerUnit.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(DataTypesTest, AddTempListFindsAlbumsWhateverTheirCaseAndGuidsExactly)
{
    TAddTempList list;
    list.Add("Blue Train", "{AAAA-1}");
    list.Add("Kind of Blue", "{bbbb-2}");
    list.Add("kind OF blue", "{CCCC-3}"); // no duplicate check; the first one wins lookups
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.ContainsAlbum("BLUE TRAIN"));
    EXPECT_TRUE(list.ContainsAlbum(QString::fromUtf8("blue train")));
    // Only whole titles match: "Blue" begins the first title but is not found.
    EXPECT_FALSE(list.ContainsAlbum("Blue"));
    EXPECT_EQ(list.GetGuidByAlbum("KIND OF BLUE"), "{bbbb-2}");
    EXPECT_EQ(list.GetGuidByAlbum("Giant Steps"), "");

    list.SetArtistByGuid("{BBBB-2}", "Miles Davis"); // other case: no entry
    EXPECT_EQ(list.Items(1).Artist, "");
    list.SetArtistByGuid("{bbbb-2}", "Miles Davis");
    EXPECT_EQ(list.Items(1).Artist, "Miles Davis");

    // False can mean two things: the entry has no picture file yet, as here, or the GUID is not in
    // the list, as with "{none}" below.
    EXPECT_FALSE(list.HasPictureFile("{AAAA-1}"));
    list.SetPictureFileByGuid("{AAAA-1}", "/tmp/cover.jpg");
    EXPECT_TRUE(list.HasPictureFile("{AAAA-1}"));
    EXPECT_FALSE(list.HasPictureFile("{none}"));
    EXPECT_EQ(list.Items(0).PictureFile, "/tmp/cover.jpg");

    EXPECT_THROW(list.Items(3), EListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(DataTypesTest, AlbumNamesCompareByUnicodeUpperCase)
{
    TAddTempList list;
    // The ö lies outside ASCII, so a comparison that folds only A to Z would miss this match.
    list.Add(QString::fromUtf8("Motörhead Live"), "{G}");
    EXPECT_TRUE(list.ContainsAlbum(QString::fromUtf8("MOTÖRHEAD LIVE")));
}

TEST(DataTypesTest, BatchListsKeepEntriesInOrderAndCopyByValue)
{
    TAddTempList2 created;
    created.Add("{A}", 7);
    created.Add("{B}", -1);
    ASSERT_EQ(created.Count(), 2);
    EXPECT_EQ(created.Items(1).Guid, "{B}");
    EXPECT_EQ(created.Items(1).PictureId, -1);
    EXPECT_THROW(created.Items(2), EListError);

    TOldNewIDList ids;
    ids.Add(-1, 10, "{A}");
    ids.Add(4, 11, "{B}");
    // The copy is taken before ids is cleared; its two entries surviving shows that it shares no
    // later change with its source.
    TOldNewIDList copy = ids;
    ids.Clear();
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(0).OldId, -1);
    EXPECT_EQ(copy.Items(1).NewId, 11);
    EXPECT_EQ(copy.Items(1).Guid, "{B}");
    EXPECT_EQ(ids.Count(), 0);
    EXPECT_THROW(ids.Items(0), EListError);
}

TEST(DataTypesTest, EventPayloadsTravelThroughTheEventManager)
{
    struct Catcher : IEventListener {
        QString GetListenerName() const override { return "catcher"; }
        void HandleEvent(quint8 event, QObject *sender) override
        {
            // qobject_cast gives null for a sender of another class, so the expected three lines
            // also show that no payload passes for a second type.
            if (auto *v = qobject_cast<TNewVolumeItem *>(sender))
                seen << QStringLiteral("%1 volume %2 %3 %4 %5")
                            .arg(event)
                            .arg(v->Name)
                            .arg(v->VolumeId)
                            .arg(v->IconIndex)
                            .arg(v->LibraryId);
            if (auto *l = qobject_cast<TNewLibraryItem *>(sender))
                seen << QStringLiteral("%1 library %2<-%3 %4")
                            .arg(event)
                            .arg(l->Name, l->OldName)
                            .arg(l->LibraryId);
            if (auto *c = qobject_cast<TCustomViewItem *>(sender))
                seen << QStringLiteral("%1 view %2 %3").arg(event).arg(c->Kind).arg(c->Query);
        }
        QStringList seen;
    } catcher;
    TAbstractEventManager manager;
    manager.AddListener(&catcher);
    TNewVolumeItem volume("CD 1", "", 12, 1, 3);
    TNewLibraryItem library("Jazz", "Old Jazz", 3);
    TCustomViewItem view;
    view.Kind = 14;
    view.Query = "SELECT 1";
    manager.Broadcast(ZvEvent::VolumeAdded, &volume);
    manager.Broadcast(ZvEvent::LibraryRenamed, &library);
    manager.Broadcast(ZvEvent::BrowseNodeFocused, &view);
    // No event loop runs between the broadcasts and this check, so HandleEvent has to be called
    // from within Broadcast, in the order of sending.
    EXPECT_EQ(catcher.seen,
              QStringList({"9 volume CD 1 12 1 3", "8 library Jazz<-Old Jazz 3", "15 view 14 SELECT 1"}));
}

TEST(DataTypesTest, TextTables)
{
    EXPECT_STREQ(RatingTexts[0], "");
    EXPECT_STREQ(RatingTexts[4], "Very Good");
    EXPECT_STREQ(RatingTexts[5], "Awesome");
    EXPECT_STREQ(BitrateModeTexts[0], "CBR");
    EXPECT_STREQ(BitrateModeTexts[1], "VBR");
    EXPECT_STREQ(CLASS_OrsenPlayer3, "{CC232593-1723-4C0A-AD96-2CC3B60C1B7A}");
}

TEST(DataTypesTest, FormatBytesAsMbTakesTheValueAsUnsigned64)
{
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(FormatBytesAsMb(1572864), "1.50 Mb");
    EXPECT_EQ(FormatBytesAsMb(0), "0.00 Mb");
    EXPECT_EQ(FormatBytesAsMb(0x80000000u), "2048.00 Mb"); // top bit set: above 2 GB, not negative
    // One byte short of 4 GB: 4294967295 / 1048576 is just under 4096 and rounds up to it at two
    // decimals.
    EXPECT_EQ(FormatBytesAsMb(0xFFFFFFFFu), "4096.00 Mb");
    EXPECT_EQ(FormatBytesAsMb(3ull << 30), "3072.00 Mb"); // beyond 32 bits
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatBytesAsMb(1572864), "1,50 Mb");
    EXPECT_EQ(FormatBytesAsMb(0xFFFFFFFFu), "4096,00 Mb"); // no thousands separator
    QLocale::setDefault(QLocale::c());
}

TEST(DataTypesTest, EncodeXMLTextEscapesEachCharacterOnce)
{
    struct Case {
        const char *in;
        const char *out;
    };
    // Unlike EscapeXML, this function also turns a space into &#32;. The second row holds text
    // that is already escaped: its & is escaped again, giving &amp;amp;.
    const Case cases[] = {
        {"a<b & c's", "a&lt;b&#32;&amp;&#32;c&apos;s"},
        {"&amp;", "&amp;amp;"},
        {"\"x\"@y>", "&quot;x&quot;&#64;y&gt;"},
        {"", ""},
        {"plain", "plain"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncodeXMLText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
