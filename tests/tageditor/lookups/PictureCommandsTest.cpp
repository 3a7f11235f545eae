// The picture slots' commands on the edit page: adding within the size limit,
// keeping, removing, extracting, fetching through a plug-in, the commands'
// file kinds and the clean-up of the pictures the page extracted.
#include "LookupsTestSupport.h"

#include "tageditor/TagEditorWriteFixtures.h"

#include "controls/CLVEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

using namespace lookuptest;
using namespace mp3fixture;

namespace {

// The order is the contract: index 0 is the front slot, 1 the back and 2 the other one. The same
// numbers index Images, KeepBoxes and DescriptionEdits, so reordering the names breaks tests that
// mix names and numbers.
const std::array<QString, 3> kCoverSlots = {QStringLiteral("Cover (front)"), QStringLiteral("Cover (back)"),
                                            QStringLiteral("Other")};

// A test adds its files first, builds the page, loads a file by its index, acts on the slots,
// stores, and reads the result with sideTag. OpenFile, SaveFile, Answer and Connected are set
// before a command runs, because they take the place of what the user, the plug-in or the network
// would answer. Messages, SaveRequests and Queries collect what the page asked or said.
class PictureCommandsTest : public LookupsTest {
protected:
    // The slot names go in before BuildFields, and they give the three slots different picture
    // types. A page made by buildDefaultPage has three slots of type "Other" instead, which the
    // last test relies on.
    TTagEditorEditWizardPageFrame &buildCoverPage()
    {
        m_page = std::make_unique<TTagEditorEditWizardPageFrame>(m_owner.get());
        m_page->resize(656, 500);
        m_page->SetFieldWidth(638);
        m_page->SetPictureSlotNames(kCoverSlots, kCoverSlots);
        m_page->BuildFields(loadTemplate(defaultTemplate()));
        return *m_page;
    }
    TPictureContainer &pictureSlots() { return field<TPictureContainer>(QStringLiteral("TPIC")); }
    void trigger(const char *name) { m_page->Action(QLatin1String(name))->trigger(); }
    // Types are the ID3 picture numbers: 3 is the front cover, 0 is "Other". A tag without such a
    // picture gives an empty array, so a comparison with real bytes fails in the test instead of
    // indexing the list with a negative number.
    static QByteArray pictureOf(const TMP3Object &tag, int type)
    {
        const int index = tag.FindPictureByType(type);
        return index < 0 ? QByteArray() : tag.ID32->Pictures[size_t(index)]->Picture;
    }
};

TEST_F(PictureCommandsTest, APictureFileOverTheLimitIsRefused)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "Song"))));
    buildCoverPage();
    clearAndLoad(0);

    // A readable picture padded to exactly the limit is taken.
    QByteArray atLimit = pngBytes(qRgb(9, 9, 9));
    // The image's own size is subtracted, so a 100-byte PNG gets MaxPictureBytes - 100 zero bytes
    // and the file lands exactly on the limit. A PNG ends at its IEND chunk, so the zeros behind
    // it leave the image readable.
    atLimit.append(QByteArray(TTagEditorEditWizardPageFrame::MaxPictureBytes - atLimit.size(), '\0'));
    OpenFile = writeLoose(QStringLiteral("limit.png"), atLimit);
    trigger("actAddEditFront");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(m_page->FindAttachedPicture(kCoverSlots[0]), nullptr);
    EXPECT_EQ(m_page->FindAttachedPicture(kCoverSlots[0])->Format, QStringLiteral("png"));
    EXPECT_FALSE(pictureSlots().Images[0]->toolTip().isEmpty());

    QFile big(QDir(m_files->path()).filePath(QStringLiteral("big.png")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte more than the picture accepted above. The file only gets a length and holds no
    // image, so the text about 6000 kb shows that the size was the reason for the refusal, not the
    // content.
    ASSERT_TRUE(big.resize(TTagEditorEditWizardPageFrame::MaxPictureBytes + 1));
    big.close();
    OpenFile = big.fileName();
    trigger("actAddEditBack");
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("6000 kb"))) << Messages[0].toStdString();
    EXPECT_EQ(m_page->FindAttachedPicture(kCoverSlots[1]), nullptr);
}

TEST_F(PictureCommandsTest, AKeptFrontPictureGoesIntoTheNextFileWithThatFilesOwnOthers)
{
    // Four different colours, so the bytes alone tell which file and which slot a stored picture
    // came from.
    const QByteArray red = pngBytes(qRgb(255, 0, 0));
    const QByteArray green = pngBytes(qRgb(0, 255, 0));
    const QByteArray blue = pngBytes(qRgb(0, 0, 255));
    const QByteArray yellow = pngBytes(qRgb(255, 255, 0));
    addFile(QStringLiteral("1.mp3"),
            mp3(id3v23(apicFrame23("image/png", 3, "Front one", red) + apicFrame23("image/png", 0, "Other one", green))));
    addFile(QStringLiteral("2.mp3"), mp3(id3v23(apicFrame23("image/png", 3, "Front two", blue) +
                                                apicFrame23("image/png", 0, "Other two", yellow))));
    buildCoverPage();
    clearAndLoad(0);
    // Ticked before the first file is stored, so the front picture is already marked as kept when
    // the second file replaces the first on the page.
    pictureSlots().KeepBoxes[0]->click();
    store(0);
    clearAndLoad(1);
    // The kept slot shows no menu.
    EXPECT_EQ(pictureSlots().Images[0]->contextMenuPolicy(), Qt::NoContextMenu);
    store(1);
    const auto side = sideTag(1);
    EXPECT_EQ(pictureOf(*side, 3), red);
    EXPECT_EQ(pictureOf(*side, 0), yellow);
    // Two and not three: red takes the place of the second file's blue front cover and is not
    // added beside it.
    EXPECT_EQ(side->ID32->Pictures.size(), 2u);
}

TEST_F(PictureCommandsTest, APictureOfATypeNoSlotShowsIsWrittenBack)
{
    // Type 8 belongs to none of the three slots, so the user can neither see nor edit this
    // picture, and losing it on a store would go unnoticed.
    const QByteArray face = pngBytes(qRgb(1, 2, 3));
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(apicFrame23("image/png", 8, "Singer", face) +
                                                apicFrame23("image/png", 3, "Cover", pngBytes(qRgb(4, 5, 6))))));
    buildCoverPage();
    clearAndLoad(0);
    pictureSlots().DescriptionEdits[0]->SetEditText(QStringLiteral("New cover text"));
    store(0);
    const auto side = sideTag(0);
    EXPECT_EQ(pictureOf(*side, 8), face);
    // A negative index must stop the test here, because the next line uses it to fetch the
    // description.
    ASSERT_GE(side->FindPictureByType(3), 0);
    EXPECT_EQ(side->GetPictureDescription(side->FindPictureByType(3)), QStringLiteral("New cover text"));
}

TEST_F(PictureCommandsTest, RemovingTheFrontPictureMarksAChangeAndWritesTheTagWithoutIt)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(apicFrame23("image/png", 3, "Cover", pngBytes(qRgb(4, 5, 6))) +
                                                apicFrame23("image/png", 0, "Other", pngBytes(qRgb(7, 8, 9))))));
    buildCoverPage();
    clearAndLoad(0);
    // Loading alone must not count as a change, otherwise the check after the clear command would
    // prove nothing.
    EXPECT_FALSE(m_page->IsAnyFieldModified());
    trigger("actClearFront");
    EXPECT_TRUE(m_page->IsAnyFieldModified());
    EXPECT_EQ(pictureSlots().DescriptionEdits[0]->EditText(), QString());
    store(0);
    const auto side = sideTag(0);
    // FindPictureByType answers with an index, negative when there is none. Index 0 is therefore a
    // hit, which is why the next line accepts 0 and above.
    EXPECT_LT(side->FindPictureByType(3), 0);
    EXPECT_GE(side->FindPictureByType(0), 0);
}

TEST_F(PictureCommandsTest, TheCommandsAreForMpegFilesOnly)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "Song"))));
    addFile(QStringLiteral("b.ogg"), editfixtures::oggFile());
    addFile(QStringLiteral("c.MP2"), mp3(id3v23(textFrame23("TIT2", "Song"))));
    buildCoverPage();
    // A sample of the command kinds spread over the three slots, not the full set.
    const char *commands[] = {"actAddEditFront", "actExtractBack", "actClearOther", "actGetFront", "actEditBack"};
    const struct {
        int file;
        bool enabled;
    } cases[] = {{0, true}, {1, false}, {2, true}};
    for (const auto &c : cases) {
        clearAndLoad(c.file);
        for (const char *command : commands)
            EXPECT_EQ(m_page->Action(QLatin1String(command))->isEnabled(), c.enabled) << c.file << command;
        EXPECT_EQ(m_page->findChild<QToolButton *>(QStringLiteral("ctrl_picpluginsfront_zzTPIC"))->isEnabled(),
                  c.enabled);
    }
}

TEST_F(PictureCommandsTest, ExtractedPicturesAreRemovedWithThePageAndAddedOnesStay)
{
    addFile(QStringLiteral("1.mp3"), mp3(id3v23(apicFrame23("image/png", 3, "Cover", pngBytes(qRgb(4, 5, 6))))));
    addFile(QStringLiteral("2.mp3"), mp3(id3v23(apicFrame23("image/png", 0, "Other", pngBytes(qRgb(7, 8, 9))))));
    buildCoverPage();
    clearAndLoad(0);
    clearAndLoad(1);
    OpenFile = writeLoose(QStringLiteral("mine.png"), pngBytes(qRgb(1, 1, 1)));
    trigger("actAddEditBack");
    store(1);
    // Taken as a copy while the page lives, since the list is needed after the page is gone. It
    // holds one file for each of the two loaded pictures; mine.png, added by the user, must not be
    // among them.
    const QStringList extracted = m_page->ExtractedPictureFiles();
    ASSERT_EQ(extracted.size(), 2);
    for (const QString &file : extracted)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();

    // Destroying the page is what triggers the clean-up.
    m_page.reset();
    for (const QString &file : extracted)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(OpenFile));
    // What was stored keeps its pictures.
    EXPECT_EQ(sideTag(1)->ID32->Pictures.size(), 2u);
}

TEST_F(PictureCommandsTest, ExtractCopiesThePictureOverAnExistingFile)
{
    const QByteArray cover = pngBytes(qRgb(4, 5, 6));
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(apicFrame23("image/png", 3, "Cover", cover))));
    buildCoverPage();
    clearAndLoad(0);
    // The target exists with other content, so the command has to replace it. QFile::copy alone
    // refuses to overwrite an existing file.
    SaveFile = writeLoose(QStringLiteral("out.png"), "old bytes");
    trigger("actExtractFront");
    EXPECT_EQ(SaveRequests, QStringList{QStringLiteral("Untitled|png")});
    EXPECT_EQ(Filters.last(), QStringLiteral("png files (*.png)|*.png"));
    EXPECT_EQ(zvtest::readAll(SaveFile), cover);

    // A slot without a picture asks nothing.
    trigger("actExtractBack");
    EXPECT_EQ(SaveRequests.size(), 1);
}

TEST_F(PictureCommandsTest, APluginPictureIsAttachedAndNothingFoundIsSaid)
{
    Plugins = {{QStringLiteral("Covers"), false, true, false, false}};
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TPE1", "Abba") + textFrame23("TALB", "Arrival") +
                                                textFrame23("TIT2", "Money"))));
    buildCoverPage();
    clearAndLoad(0);
    // value(0) gives a null pointer for an empty menu, which the assertion below catches before
    // the item is triggered.
    QAction *item = m_page->Menu(QStringLiteral("FrontPicPluginsPopupMenu"))->actions().value(0);
    ASSERT_NE(item, nullptr);

    Answer = {1, writeLoose(QStringLiteral("fetched.png"), pngBytes(qRgb(3, 3, 3)))};
    item->trigger();
    ASSERT_EQ(Queries.size(), 1);
    // Exactly one bit may be set, so asking for anything besides the picture fails here.
    EXPECT_EQ(Queries[0].Mask, 1u << 8);
    EXPECT_EQ(Queries[0].Artist, QStringLiteral("Abba"));
    EXPECT_EQ(Queries[0].Album, QStringLiteral("Arrival"));
    EXPECT_EQ(Queries[0].Title, QStringLiteral("Money"));
    EXPECT_EQ(Queries[0].PluginIndex, 0);
    ASSERT_NE(m_page->FindAttachedPicture(kCoverSlots[0]), nullptr);
    EXPECT_EQ(m_page->FindAttachedPicture(kCoverSlots[0])->FileName, Answer.Text);

    Answer = {1, QString()};
    item->trigger();
    ASSERT_EQ(Messages.size(), 1);
    Answer = {2, QString()};
    item->trigger();
    // Of the four triggers only three reach the plug-in, as the count of queries shows: without a
    // connection nothing is asked. Only the answer of 1 with no text gives a message; the answer
    // of 2 and the missing connection stay silent.
    Connected = false;
    item->trigger();
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(Queries.size(), 3);
}

TEST_F(PictureCommandsTest, ReplacingOnePictureOfATypeKeepsTheOtherOfThatType)
{
    // With the default settings every slot is of type "Other".
    const QByteArray first = pngBytes(qRgb(10, 0, 0));
    const QByteArray second = pngBytes(qRgb(0, 10, 0));
    const QByteArray mine = pngBytes(qRgb(0, 0, 10));
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(apicFrame23("image/png", 0, "First", first) +
                                                apicFrame23("image/png", 0, "Second", second))));
    buildDefaultPage();
    clearAndLoad(0);
    // The first picture is in the other slot, the second in the front slot.
    OpenFile = writeLoose(QStringLiteral("mine.png"), mine);
    trigger("actAddEditOther");
    store(0);
    auto side = sideTag(0);
    ASSERT_EQ(side->ID32->Pictures.size(), 2u);
    // The new picture takes over the position and the description of the one it replaces, so the
    // order in the tag stays First, Second.
    EXPECT_EQ(side->ID32->Pictures[0]->Picture, mine);
    EXPECT_EQ(side->ID32->Pictures[0]->Description, QStringLiteral("First"));
    EXPECT_EQ(side->ID32->Pictures[1]->Picture, second);
    EXPECT_EQ(side->ID32->Pictures[1]->Description, QStringLiteral("Second"));

    // Removing the front slot's picture leaves the other one.
    clearAndLoad(0);
    trigger("actClearFront");
    store(0);
    side = sideTag(0);
    ASSERT_EQ(side->ID32->Pictures.size(), 1u);
    EXPECT_EQ(side->ID32->Pictures[0]->Picture, mine);

    // A picture added to an empty slot joins those of its type.
    clearAndLoad(0);
    OpenFile = writeLoose(QStringLiteral("back.png"), second);
    trigger("actAddEditBack");
    pictureSlots().DescriptionEdits[1]->SetEditText(QStringLiteral("Typed"));
    store(0);
    side = sideTag(0);
    ASSERT_EQ(side->ID32->Pictures.size(), 2u);
    // The back slot was empty, so its picture is appended at index 1 behind the remaining one,
    // although both have the same type.
    EXPECT_EQ(side->ID32->Pictures[1]->Picture, second);
    EXPECT_EQ(side->ID32->Pictures[1]->Description, QStringLiteral("Typed"));
}

} // namespace
