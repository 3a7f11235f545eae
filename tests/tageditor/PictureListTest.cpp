// The edit page's pictures on their own: one entry per APIC frame, slots that
// follow removals, and the write back that returns untouched frames as read.
#include "tageditor/core/TagEditorPictureList.h"

#include "tagmodel/ID32Frames.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace mp3fixture;

namespace {

// Gives 4 + 64 = 68 bytes, the first four as a JPEG file starts. Two seeds give pictures of equal
// length that differ only in the filling, so a mix-up shows in the bytes and not in the size.
QByteArray picture(char seed)
{
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(64, seed);
}

// Each test starts from a freshly written ID3v2.3 file with two pictures of type 0 and one of type
// 3, loaded into tag and mirrored entry by entry in list. Changing tag afterwards does not rebuild
// list, which one test relies on.
class PictureListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = home.file(QStringLiteral("a.mp3"));
        ASSERT_TRUE(zvtest::writeAll(path, id3v23(apicFrame23("image/jpeg", 0, "One", picture('1')) +
                                                  apicFrame23("image/jpeg", 0, "Two", picture('2')) +
                                                  apicFrame23("image/jpeg", 3, "Cover", picture('3'))) +
                                               mpegFrames(4)));
        ASSERT_TRUE(tag.LoadTags(path, false, true, false, false));
        // Entry i comes from frame i. Entries 0 and 1 take the slots of the same number; entry 2
        // is in the list but shown in no slot.
        for (int i = 0; i < tag.GetPictureCount(); ++i)
            list.Add(TTagEditorPictureList::FromFrame(tag, i, QString()), i < 2 ? i : TTagEditorPictureList::NoSlot);
    }
    // Reads the frames of the tag, not the entries of the list, so it shows what a write back
    // really left there.
    QStringList descriptions() const
    {
        QStringList out;
        for (const auto &frame : tag.ID32->Pictures)
            out << frame->Description;
        return out;
    }
    QStringList typeNames() const { return TAPICFrame::PictureTypeNames(); }

    zvtest::ScopedHome home;
    ScriptedUi ui;
    // Keeps the address of ui, which is therefore declared above: members go in reverse order, so
    // ui outlives the services.
    TagModelServices::ScopedServices services{nullptr, &ui};
    TMP3Object tag;
    TTagEditorPictureList list;
};

TEST_F(PictureListTest, PicturesOfOneTypeAreEntriesOfTheirOwn)
{
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(0).TypeName, list.At(1).TypeName);
    EXPECT_EQ(list.At(1).Description, QStringLiteral("Two"));
    EXPECT_EQ(list.FirstOfType(list.At(2).TypeName), 2);
    EXPECT_EQ(list.SlotOf(1), 1);
    EXPECT_EQ(list.SlotOf(2), TTagEditorPictureList::NoSlot);
}

TEST_F(PictureListTest, RemovingAnEntryEmptiesItsSlotAndMovesTheOthersUp)
{
    // All three slots are now filled. Once entry 0 is gone, the old entries 1 and 2 become 0 and 1
    // but stay in slots 1 and 2, while slot 0 reads -1.
    list.Bind(2, 2);
    list.Remove(0);
    EXPECT_EQ(list.InSlot(0), -1);
    EXPECT_EQ(list.InSlot(1), 0);
    EXPECT_EQ(list.InSlot(2), 1);
    EXPECT_EQ(list.At(0).Description, QStringLiteral("Two"));
}

TEST_F(PictureListTest, UntouchedFramesGoBackAsTheyWereReadAndADescriptionChangesAlone)
{
    // The address is kept to compare identity after the write: an equal copy of the frame would
    // not pass.
    const TAPICFrame *second = tag.ID32->Pictures[1].get();
    // The descriptions come as one text per entry, in entry order; here only the second differs
    // from what was read.
    ASSERT_TRUE(list.WriteTo(tag, {"One", "Renamed", "Cover"}, typeNames()));
    ASSERT_EQ(tag.ID32->Pictures.size(), 3u);
    // The very frame that was read, so nothing of it is lost or re-encoded.
    EXPECT_EQ(tag.ID32->Pictures[1].get(), second);
    EXPECT_EQ(descriptions(), (QStringList{"One", "Renamed", "Cover"}));
    EXPECT_EQ(tag.ID32->Pictures[1]->Picture, picture('2'));
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(PictureListTest, AReplacedOrCarriedPictureIsEmbeddedFromItsFile)
{
    const QString file = home.file(QStringLiteral("new.jpg"));
    ASSERT_TRUE(zvtest::writeAll(file, picture('9')));
    list.At(0).FileName = file;
    list.At(0).Format = QStringLiteral("jpg");
    // With this set, the bytes come from FileName even though the entry still has a frame it was
    // read from.
    list.At(0).Replaced = true;
    TAttachedPicture carried = list.At(2);
    // The copy keeps the type of the cover, 3, but -1 cuts its tie to a frame of this tag, so the
    // write has to take the bytes from the file.
    carried.SourceIndex = -1;
    carried.FileName = file;
    list.Add(carried);
    ASSERT_TRUE(list.WriteTo(tag, {"One", "Two", "Cover", "Carried"}, typeNames()));
    ASSERT_EQ(tag.ID32->Pictures.size(), 4u);
    EXPECT_EQ(tag.ID32->Pictures[0]->Picture, picture('9'));
    EXPECT_EQ(tag.ID32->Pictures[0]->Description, QStringLiteral("One"));
    EXPECT_EQ(tag.ID32->Pictures[3]->Picture, picture('9'));
    EXPECT_EQ(tag.ID32->Pictures[3]->PictureType, 3);
    EXPECT_EQ(tag.ID32->Pictures[3]->Description, QStringLiteral("Carried"));
}

TEST_F(PictureListTest, AFrameThatNoLongerMatchesIsNotTakenForTheOneRead)
{
    // The tag read again holds another picture where the entry's frame was.
    tag.ID32->Pictures[1]->Picture = picture('x');
    const QString file = home.file(QStringLiteral("two.jpg"));
    ASSERT_TRUE(zvtest::writeAll(file, picture('2')));
    // Entry 1 is not marked as replaced. The file serves as the fallback, and the seed '2' in the
    // result, not 'x', shows that it was used.
    list.At(1).FileName = file;
    list.At(1).Format = QStringLiteral("jpg");
    ASSERT_TRUE(list.WriteTo(tag, {"One", "Two", "Cover"}, typeNames()));
    EXPECT_EQ(tag.ID32->Pictures[1]->Picture, picture('2'));
}

TEST_F(PictureListTest, APictureFileThatCannotBeReadIsLeftOutAndSaid)
{
    TAttachedPicture missing;
    missing.TypeName = list.At(0).TypeName;
    missing.FileName = home.file(QStringLiteral("gone.jpg"));
    missing.Format = QStringLiteral("jpg");
    list.Add(missing);
    // The fourth text belongs to the missing entry. The failure is reported once and by the return
    // value, yet the other three pictures are still written.
    EXPECT_FALSE(list.WriteTo(tag, {"One", "Two", "Cover", ""}, typeNames()));
    EXPECT_EQ(tag.ID32->Pictures.size(), 3u);
    EXPECT_EQ(ui.errors.size(), 1);
}

} // namespace
