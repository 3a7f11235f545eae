// Loading generated MP3 and Ogg copies into the edit page and storing them into
// their side files: what is written, what is kept, and how one edit reaches the
// following files.
#include "EditPageTestSupport.h"

#include "controls/CLVCombo.h"
#include "controls/CLVEdit.h"
#include "controls/CLVGenre.h"
#include "controls/CLVMemo.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "controls/CLVSpeedButtonMonthEdit.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "controls/CLVSpinEditXP.h"
#include "controls/CLVTrack.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLocale>

using namespace edittest;
using namespace mp3fixture;

namespace {

// Makes a small one-coloured PNG. Pictures of different colours differ in their bytes, so a test
// can tell by the data alone which picture ended up where.
QByteArray pngBytes(QRgb colour)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Copies the description and text of each comment in tag order, so two tags can be compared with
// one check. The language is left out and a difference in it goes unnoticed.
QList<QPair<QString, QString>> comments(const TMP3Object &tag)
{
    QList<QPair<QString, QString>> list;
    for (const auto &c : tag.ID32->Comments)
        list.append({c->Description, c->Text});
    return list;
}

// The field's controls can be used (a switched-off field greys all of them).
bool fieldEnabled(const TAbstractContainer &container)
{
    // The kinds differ in which inner control shows the state, so one is asked for each; a kind
    // not named here must have a Control, since the default branch follows that pointer without a
    // check.
    switch (container.Kind) {
    case TAbstractContainer::KindCombo:
        return static_cast<const TComboBoxContainer &>(container).Combo()->Combo()->isEnabled();
    case TAbstractContainer::KindYear:
        return static_cast<const TSpinContainer &>(container).Spin()->SaveFieldButton()->isEnabled();
    case TAbstractContainer::KindMask:
    case TAbstractContainer::KindBPM:
        return static_cast<const TMaskEditContainer &>(container).MaskEdit()->isEnabled();
    case TAbstractContainer::KindNumberPair:
        return static_cast<const TTrackContainer &>(container).Track()->SaveFieldButton()->isEnabled();
    case TAbstractContainer::KindPictures:
        return static_cast<const TPictureContainer &>(container).KeepBoxes[0]->isEnabled();
    case TAbstractContainer::KindMemo:
        return static_cast<const TMemoContainer &>(container).Memo()->Memo()->isEnabled();
    default:
        return container.Control->isEnabled();
    }
}

// Tag-model settings that write ID3v2.4, which keeps the parts of a date.
class Version24 {
public:
    // The tag model gets a pointer to the member, so the settings apply exactly as long as this
    // object lives. It has to be created before the first load and outlive the last store of a
    // test.
    Version24()
    {
        m_settings.compatible = false;
        TagModelServices::setSettings(&m_settings);
    }
    // Taking the pointer back even when a test stops early keeps the settings from reaching the
    // next test and from dangling.
    ~Version24() { TagModelServices::setSettings(nullptr); }

private:
    DefaultSettings m_settings;
};

} // namespace

// The ID3v2 tag lacks title and album, so the page fills them from ID3v1. Showing them does not
// count as an edit, yet storing must write them into the ID3v2 side file.
TEST_F(EditPageTest, AValueShownFromID3v1ReachesTheID3v2Tag)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TPE1", "Artist") + textFrame23("TCON", "Rock")),
                                         id3v1("V1 Title", "Other")));
    buildDefaultPage();
    clearAndLoad(0);
    EXPECT_EQ(field<TComboBoxContainer>(QStringLiteral("TITL")).Text(), QStringLiteral("V1 Title"));
    EXPECT_FALSE(m_page->IsAnyFieldModified());
    store(0);
    const auto side = sideTag(0);
    EXPECT_EQ(side->GetID32Title(), QStringLiteral("V1 Title"));
    EXPECT_EQ(side->GetID32Album(), QStringLiteral("Album"));
    // The ID3v2 artist was shown, so the ID3v1 one stays out.
    EXPECT_EQ(side->GetID32Artist(), QStringLiteral("Artist"));
    EXPECT_EQ(m_owner->Files.GetProcessed(0), true);
}

// A locked field keeps its content when the next file is loaded, and that content is then stored
// into the next file in place of its own value.
TEST_F(EditPageTest, ALockedFieldReachesTheFollowingFiles)
{
    addFile(QStringLiteral("1.mp3"),
            mp3(id3v23(textFrame23("TPE1", "First Artist") + textFrame23("TIT2", "One"))));
    addFile(QStringLiteral("2.mp3"), mp3(id3v23(textFrame23("TPE1", "Second") + textFrame23("TIT2", "Two"))));
    buildDefaultPage();
    clearAndLoad(0);
    // The lock is set only after the first file is loaded, so "First Artist" is what it holds. The
    // title stays unlocked and shows that other fields still follow their file.
    field<TComboBoxContainer>(QStringLiteral("TART")).Combo()->SetLocked(true);
    store(0);
    clearAndLoad(1);
    EXPECT_EQ(field<TComboBoxContainer>(QStringLiteral("TART")).Text(), QStringLiteral("First Artist"));
    EXPECT_EQ(field<TComboBoxContainer>(QStringLiteral("TITL")).Text(), QStringLiteral("Two"));
    store(1);
    const auto side = sideTag(1);
    EXPECT_EQ(side->GetID32Artist(), QStringLiteral("First Artist"));
    EXPECT_EQ(side->GetID32Title(), QStringLiteral("Two"));
}

// Only the first file's own number counts. The files hold 5, 9 and 2, but the page shows 5, 6 and
// 7, because each load after the first goes on from the number shown before.
TEST_F(EditPageTest, AutoTrackNumberingCountsOnAndBackFromTheLastNumberShown)
{
    for (const char *number : {"5", "9", "2"})
        addFile(QStringLiteral("%1.mp3").arg(number),
                mp3(id3v23(textFrame23("TRCK", QByteArray(number) + "/12"))));
    buildDefaultPage();
    TLoadOptions options;
    options.AutoTrackNumbering = true;
    TCLVTrack *track = field<TTrackContainer>(QStringLiteral("TRCK")).Track();
    for (int i = 0; i < 3; ++i) {
        clearAndLoad(i, options);
        EXPECT_EQ(track->CurrentTrack(), 5 + i);
        store(i);
    }
    EXPECT_EQ(sideTag(2)->GetID32TrackNumber(), 7);
    // The last number shown was 7, so a step back gives 6, regardless of the 9 in the file and of
    // its earlier turn.
    options.Direction = -1;
    clearAndLoad(1, options);
    EXPECT_EQ(track->CurrentTrack(), 6);
    // The save box must be ticked for an assigned number, or it would be displayed and then not
    // stored.
    EXPECT_TRUE(track->SaveField());
}

// The year field shows the year alone, but the stored date may hold more. An untouched field must
// leave 1999-05-06 whole, a typed 2001 replaces the entire date, as the old month and day would
// not belong to it, and an emptied field takes the year out.
TEST_F(EditPageTest, AWrittenYearDropsMonthAndDayAndAClearedOneWritesNoYear)
{
    // TDRC, which holds year, month and day in one text, belongs to ID3v2.4, so these settings
    // must be in force for all the loads and stores below.
    const Version24 v24;
    const struct {
        const char *name;
        const char *typed; // null: untouched
        bool hasYear;
        const char *year;
        int precision; // what the stored text holds: 1 the year alone, 3 with month and day
    } cases[] = {
        {"untouched", nullptr, true, "1999", 3},
        {"changed", "2001", true, "2001", 1},
        {"cleared", "", false, "", 0},
    };
    for (const auto &c : cases)
        addFile(QStringLiteral("%1.mp3").arg(QLatin1String(c.name)),
                mp3(id3v24({{"TDRC", "1999-05-06"}, {"TIT2", c.name}})));
    buildDefaultPage();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        clearAndLoad(i);
        auto &year = field<TSpinContainer>(QStringLiteral("TRECY"));
        EXPECT_EQ(year.Spin()->Value(), 1999);
        // A null pointer leaves the control alone, while an empty text is typed like any other;
        // that is what separates "untouched" from "cleared".
        if (cases[i].typed)
            year.Spin()->Spin()->SetSpinEditText(QLatin1String(cases[i].typed));
        store(i);
        const auto side = sideTag(i);
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(side->HasID32Year(), cases[i].hasYear);
        // With no year in the tag there may be no frame to look into, so year and precision are
        // compared only where one is expected.
        if (cases[i].hasYear) {
            EXPECT_EQ(side->ID32->TDRC()->Year, QLatin1String(cases[i].year));
            EXPECT_EQ(side->ID32->TDRC()->Precision, cases[i].precision);
        }
    }
}

// Both fields are emptied in the same way, but only the composer's frame goes. An empty file owner
// counts as nothing to write unless the field is locked, which makes the emptiness deliberate.
TEST_F(EditPageTest, ClearingComposerRemovesItsFrameAndFileOwnerOnlyWhenLocked)
{
    addFile(QStringLiteral("a.mp3"),
            mp3(id3v23(textFrame23("TCOM", "Bach") + textFrame23("TOWN", "Me") + textFrame23("TIT2", "T"))));
    buildDefaultPage();
    clearAndLoad(0);
    field<TComboBoxContainer>(QStringLiteral("TCOM")).Combo()->SetEditText(QString());
    field<TComboBoxContainer>(QStringLiteral("TOWN")).Combo()->SetEditText(QString());
    store(0);
    auto side = sideTag(0);
    EXPECT_EQ(side->GetID32Composer(), QString());
    EXPECT_EQ(side->GetID32FileOwner(), QStringLiteral("Me"));

    // The second round starts from a fresh load, which brings "Me" back into the field, so the
    // lock is the one thing that differs from the first round.
    clearAndLoad(0);
    auto &owner = field<TComboBoxContainer>(QStringLiteral("TOWN"));
    EXPECT_EQ(owner.Text(), QStringLiteral("Me"));
    owner.Combo()->SetEditText(QString());
    owner.Combo()->SetLocked(true);
    store(0);
    side = sideTag(0);
    EXPECT_EQ(side->GetID32FileOwner(), QString());
    EXPECT_EQ(side->GetID32Title(), QStringLiteral("T"));
}

// The genre does not depend on the modified state, which is false for all three files. The second
// file has its genre only in ID3v1, as number 17, and it must arrive in ID3v2 as "Rock"; the third
// has none and must not be given one.
TEST_F(EditPageTest, TheGenreFrameIsWrittenOnEverySave)
{
    // Untouched genres are written too: one shown from ID3v1 reaches the ID3v2 tag.
    addFile(QStringLiteral("rock.mp3"), mp3(id3v23(textFrame23("TCON", "Jazz"))));
    addFile(QStringLiteral("v1.mp3"), mp3(id3v23(textFrame23("TIT2", "T")), id3v1("T", "A", 1, 17)));
    addFile(QStringLiteral("none.mp3"), mp3(id3v23(textFrame23("TIT2", "No genre"))));
    buildDefaultPage();
    for (int i = 0; i < 3; ++i) {
        clearAndLoad(i);
        EXPECT_FALSE(m_page->IsAnyFieldModified());
        store(i);
    }
    EXPECT_EQ(sideTag(0)->GetID32Genre(), QStringLiteral("Jazz"));
    EXPECT_EQ(sideTag(1)->GetID32Genre(), QStringLiteral("Rock"));
    EXPECT_EQ(sideTag(2)->GetID32Genre(), QString());
}

// The memo shows only the first of several lyrics frames. Writing it back untouched would lose
// "Zwei", so both frames stay unless new text was typed, and that text then takes the place of
// both. Emptying the memo does not delete lyrics.
TEST_F(EditPageTest, OnlyAFilledEditedLyricsMemoReplacesTheLyricsFrames)
{
    const struct {
        const char *name;
        const char *typed; // null: untouched
        QStringList lyrics;
    } cases[] = {
        {"untouched", nullptr, {QStringLiteral("One"), QStringLiteral("Zwei")}},
        {"emptied", "", {QStringLiteral("One"), QStringLiteral("Zwei")}},
        {"filled", "New words", {QStringLiteral("New words")}},
    };
    for (const auto &c : cases)
        addFile(QStringLiteral("%1.mp3").arg(QLatin1String(c.name)),
                mp3(id3v23(lyrics23("eng", "One") + lyrics23("deu", "Zwei"))));
    buildDefaultPage();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        clearAndLoad(i);
        auto &memo = field<TMemoContainer>(QStringLiteral("TLYRI"));
        EXPECT_EQ(memo.Text(), QStringLiteral("One"));
        if (cases[i].typed)
            memo.Memo()->SetEditText(QLatin1String(cases[i].typed));
        store(i);
        const auto side = sideTag(i);
        QStringList lyrics;
        // All the frames are collected, not just the first, so a leftover "Zwei" beside the new
        // words would fail the comparison.
        for (int k = 0; k < side->GetLyricsCount(); ++k)
            lyrics << side->GetLyricsText(k);
        EXPECT_EQ(lyrics, cases[i].lyrics) << cases[i].name;
    }
}

// The frame for the tagging time, TDTG, came with ID3v2.4. Saving it is switched on in both
// rounds, so strict ID3v2.3 alone decides whether a time is written.
TEST_F(EditPageTest, TrueID3v23WritesNoTaggingTime)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "T"))));
    buildDefaultPage();
    for (const bool trueV23 : {false, true}) {
        settings().SetTrueID3v23(trueV23);
        settings().SetSaveTDTG(true);
        // The side file of the round before is removed, since it already holds a tagging time that
        // could otherwise be mistaken for one written now.
        QFile::remove(m_owner->Files.GetID32CacheName(0));
        clearAndLoad(0);
        store(0);
        EXPECT_EQ(sideTag(0)->GetID32TaggingTime().isEmpty(), trueV23) << trueV23;
    }
}

// Plain comment, tempo, quality and the iTunes value all live in frames of the same kind, told
// apart by their descriptions. Storing may replace only those whose field is on the page and must
// carry the others over, whichever of them was edited.
TEST_F(EditPageTest, OnlyTheCommentKindsOnThePageAreRebuilt)
{
    const QByteArray frames =
        comment23("eng", "", "Plain") + comment23("XXX", "Zazov-OD_Preference", "Good copy") +
        comment23("eng", "MusicMatch_Tempo", "Fast") + comment23("eng", "iTunNORM", "0001");
    addFile(QStringLiteral("untouched.mp3"), mp3(id3v23(frames)));
    addFile(QStringLiteral("edited.mp3"), mp3(id3v23(frames)));
    addFile(QStringLiteral("notempo.mp3"), mp3(id3v23(frames)));
    buildDefaultPage();
    // The rest of the test relies on this: without the quality field on the page, nothing but
    // careful storing keeps the preference comment.
    ASSERT_EQ(m_page->FindContainer(QStringLiteral("TQUAL")), nullptr);

    clearAndLoad(0);
    EXPECT_EQ(field<TComboBoxContainer>(QStringLiteral("TCOMM")).Text(), QStringLiteral("Plain"));
    store(0);
    // The unedited side file is compared with a fresh read of the audio file, in order and
    // content. The lambda's object lives until the end of the whole statement, and comments()
    // copies the texts out of it.
    EXPECT_EQ(comments(*sideTag(0)), comments(*[&] {
                  auto original = std::make_unique<TMP3Object>();
                  original->LoadTags(m_owner->Files.GetFileName(0), false, true, false, false);
                  return original;
              }()));
    // The text "Good copy" is read back as number 3, so this value proves that the quality comment
    // survived.
    EXPECT_EQ(sideTag(0)->GetSongsDBPreference(), 3);

    clearAndLoad(1);
    field<TComboBoxContainer>(QStringLiteral("TCOMM")).Combo()->SetEditText(QStringLiteral("Edited"));
    field<TComboBoxContainer>(QStringLiteral("TEMP")).Combo()->SetEditText(QStringLiteral("Slow"));
    store(1);
    const auto edited = sideTag(1);
    EXPECT_EQ(edited->GetComment(), QStringLiteral("Edited"));
    EXPECT_EQ(edited->GetMusicMatchTempo(), QStringLiteral("Slow"));
    EXPECT_EQ(edited->GetSongsDBPreference(), 3);
    const auto editedComments = comments(*edited);
    // Four comments went in and four must come out: two replaced in their kind, two carried over.
    // A fifth would mean that an old text was left beside its new one.
    EXPECT_EQ(editedComments.size(), 4);
    EXPECT_FALSE(editedComments.contains({QString(), QStringLiteral("Plain")}));
    EXPECT_TRUE(editedComments.contains({QStringLiteral("iTunNORM"), QStringLiteral("0001")}));

    // The same edit on a page without the tempo field: the tempo now belongs to the comments the
    // page does not know, so "Fast" must stay although the plain comment is rewritten.
    TDTETemplateContent withoutTempo = loadTemplate(defaultTemplate());
    withoutTempo.ActiveFields.removeIf(
        [](const TAdjustFieldData &f) { return f.Code == QLatin1String("TEMP"); });
    buildPage(withoutTempo);
    clearAndLoad(2);
    field<TComboBoxContainer>(QStringLiteral("TCOMM")).Combo()->SetEditText(QStringLiteral("Edited"));
    store(2);
    EXPECT_EQ(sideTag(2)->GetMusicMatchTempo(), QStringLiteral("Fast"));
    EXPECT_EQ(sideTag(2)->GetSongsDBPreference(), 3);
}

// Biography and ordinary comment share one frame type, so rewriting the one must not drop the
// other.
TEST_F(EditPageTest, ACommentNotShownSurvivesAnEditedBiography)
{
    // The biography comes first; the comment field still shows the ordinary comment.
    addFile(QStringLiteral("a.mp3"),
            mp3(id3v23(comment23("eng", "MusicMatch_Bio", "Old bio") + comment23("eng", "", "Plain"))));
    buildDefaultPage();
    clearAndLoad(0);
    EXPECT_EQ(field<TComboBoxContainer>(QStringLiteral("TCOMM")).Text(), QStringLiteral("Plain"));
    field<TMemoContainer>(QStringLiteral("TBIO")).Memo()->SetEditText(QStringLiteral("New bio"));
    store(0);
    const auto side = sideTag(0);
    EXPECT_EQ(side->GetMusicMatchBio(), QStringLiteral("New bio"));
    EXPECT_TRUE(comments(*side).contains({QString(), QStringLiteral("Plain")}));
    // Exactly two comments also rules out that the old biography is still there next to the new
    // one.
    EXPECT_EQ(comments(*side).size(), 2);
}

// Loading an Ogg file switches off the fields outside the list below, and loading an MP3
// afterwards must switch all of them on again, on the same page.
TEST_F(EditPageTest, AnOggFileLeavesExactlyItsTwentyFourFieldsEditable)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Ogg Title", "TRACKNUMBER=3", "ZV_MOOD=Calm"};
    addFile(QStringLiteral("song.ogg"), oggtest::buildFile(spec));
    addFile(QStringLiteral("song.mp3"), mp3(id3v23(textFrame23("TIT2", "Mp3 Title"))));
    auto &page = buildPage(allFieldsTemplate());

    // The list must match the page's own choice in both directions: a field missing here but
    // enabled fails just as one listed here but greyed.
    const QStringList oggCodes = {"TITL",  "TREM", "TALB", "TRCK", "TART",  "TPUB",  "TCOMM", "TGEN",
                                  "TRECY", "TSTU", "TCOP", "TSUB", "TBAND", "TALBS", "TFEA",  "TBPM",
                                  "TCD",   "TMOO", "TRAT", "TEMP", "TPREF", "TSIT",  "TRTY",  "TRELY"};
    // Genre, file data, links and people lists are never switched off.
    const QList<int> untouched = {TAbstractContainer::KindGenre, TAbstractContainer::KindFileData,
                                  TAbstractContainer::KindURL, TAbstractContainer::KindPeopleList};
    clearAndLoad(0);
    EXPECT_TRUE(page.OggRestricted());
    EXPECT_EQ(field<TComboBoxContainer>(QStringLiteral("TITL")).Text(), QStringLiteral("Ogg Title"));
    EXPECT_EQ(field<TComboBoxContainer>(QStringLiteral("TMOO")).Text(), QStringLiteral("Calm"));
    for (const auto &container : page.Containers()) {
        // Kinds that are never switched off are expected to be enabled even if their code is not
        // in the Ogg list.
        const bool expected = oggCodes.contains(container->Code) || untouched.contains(container->Kind);
        EXPECT_EQ(fieldEnabled(*container), expected) << container->Code.toStdString();
    }
    clearAndLoad(1);
    EXPECT_FALSE(page.OggRestricted());
    for (const auto &container : page.Containers())
        EXPECT_TRUE(fieldEnabled(*container)) << container->Code.toStdString();
}

// Both files carry a different title in ID3v1 ("Old 1") and in ID3v2 ("Long 1"). Normally the
// ID3v1 side file keeps its own title; in all mode it takes the one shown on the page. The ID3v2
// side file must hold the file's own values either way, so nothing of file 1 may slip into file 2.
TEST_F(EditPageTest, AllModeGivesTheID3v1SideFileEveryFieldAndTheID3v2OneEachFilesOwn)
{
    for (const bool allMode : {false, true}) {
        // An empty list makes the indexes 0 and 1 mean this round's files. The mode is part of the
        // names as well ("0-1.mp3", "1-1.mp3"), so the rounds do not share files.
        m_owner->Files = TToolFileList();
        for (const char *n : {"1", "2"})
            addFile(QStringLiteral("%1-%2.mp3").arg(allMode).arg(QLatin1String(n)),
                    mp3(id3v23(textFrame23("TIT2", QByteArray("Long ") + n) +
                               textFrame23("TALB", QByteArray("A") + n)),
                        id3v1(QByteArray("Old ") + n, "Artist")));
        buildDefaultPage();
        // The mode is set on the newly built page before the first load, so it applies to both
        // files.
        if (allMode)
            m_page->SetAllMode();
        for (int i = 0; i < 2; ++i) {
            clearAndLoad(i);
            store(i);
        }
        for (int i = 0; i < 2; ++i) {
            const QString n = QString::number(i + 1);
            SCOPED_TRACE(allMode);
            EXPECT_EQ(sideID31(i)->GetID31Title(),
                      (allMode ? QStringLiteral("Long ") : QStringLiteral("Old ")) + n);
            EXPECT_EQ(sideTag(i)->GetID32Album(), QStringLiteral("A") + n);
            EXPECT_EQ(sideTag(i)->GetID32Title(), QStringLiteral("Long ") + n);
        }
    }
}

// The option puts the present file name in place of the stored "old.wav". It has to count as a
// modification, unlike a value that merely comes from the file.
TEST_F(EditPageTest, TheOriginalFileNameIsAssignedAsAChange)
{
    addFile(QStringLiteral("Take Five.mp3"), mp3(id3v23(textFrame23("TOFN", "old.wav"))));
    buildDefaultPage();
    TLoadOptions options;
    options.AutoOriginalFileName = true;
    clearAndLoad(0, options);
    EXPECT_TRUE(field<TComboBoxContainer>(QStringLiteral("TOFN")).IsModified());
    store(0);
    EXPECT_EQ(sideTag(0)->GetID32OriginalFileName(), QStringLiteral("Take Five.mp3"));
}

TEST_F(EditPageTest, TheBPMFieldWritesItsDigitsOrRemovesTheFrame)
{
    const QString sep = QLocale().decimalPoint();
    addFile(QStringLiteral("switched-off.mp3"), mp3(id3v23(textFrame23("TBPM", "12000"))));
    addFile(QStringLiteral("typed.mp3"), mp3(id3v23(textFrame23("TBPM", "12000"))));
    buildDefaultPage();
    clearAndLoad(0);
    // The pointer stays good for both files because loading refills the controls of the page and
    // does not build new ones.
    TCLVSpeedButtonMaskEdit *bpm = field<TBPMContainerEx>(QStringLiteral("TBPM")).MaskEdit();
    EXPECT_EQ(bpm->EditFullText(), QStringLiteral("120") + sep + QStringLiteral("00"));
    EXPECT_TRUE(bpm->SaveField());
    bpm->SetSaveField(false);
    store(0);
    EXPECT_FALSE(sideTag(0)->ID32->TBPM()->Present);

    clearAndLoad(1);
    // The box was unticked for the first file and is not ticked by hand here; were it still off,
    // the frame would be removed and the last check would fail.
    bpm->Editor()->setText(QStringLiteral("128") + sep + QStringLiteral("50"));
    store(1);
    EXPECT_EQ(sideTag(1)->GetBPM(), QStringLiteral("12850"));
}

// The page has one slot for a picture type, but a tag may hold several of a type. Pictures without
// a slot must survive a store, and so must the exact bytes of the others.
TEST_F(EditPageTest, PicturesStayAsTheyAreUntilTheUserChangesThem)
{
    const QByteArray red = pngBytes(qRgb(255, 0, 0));
    const QByteArray green = pngBytes(qRgb(0, 255, 0));
    const QByteArray blue = pngBytes(qRgb(0, 0, 255));
    // Type 0 stands for "other" and type 3 for the front cover in ID3v2, so the first two pictures
    // compete for the same slot.
    const QByteArray pictures = apicFrame23("image/png", 0, "First other", red) +
                                apicFrame23("image/png", 0, "Second other", green) +
                                apicFrame23("image/png", 3, "Cover", blue);
    addFile(QStringLiteral("untouched.mp3"), mp3(id3v23(pictures)));
    addFile(QStringLiteral("described.mp3"), mp3(id3v23(pictures)));
    buildDefaultPage();

    clearAndLoad(0);
    auto &pictureSlots = field<TPictureContainer>(QStringLiteral("TPIC"));
    EXPECT_FALSE(pictureSlots.Images[2]->pixmap().isNull());
    // Of the two "other" pictures the slot shows the second. With the cover that makes two
    // attached pictures, although the tag holds three.
    EXPECT_EQ(pictureSlots.DescriptionEdits[2]->EditText(), QStringLiteral("Second other"));
    EXPECT_EQ(m_page->AttachedPictures().size(), 2u);
    store(0);
    auto side = sideTag(0);
    // The first picture was not shown anywhere, yet all three must come back in their old order
    // and with unchanged data.
    ASSERT_EQ(side->ID32->Pictures.size(), 3u);
    EXPECT_EQ(side->ID32->Pictures[0]->Picture, red);
    EXPECT_EQ(side->ID32->Pictures[1]->Picture, green);
    EXPECT_EQ(side->ID32->Pictures[2]->Picture, blue);

    clearAndLoad(1);
    // All three slots show "Other" by default; the back slot's description is written.
    pictureSlots.DescriptionEdits[1]->SetEditText(QStringLiteral("Renamed"));
    EXPECT_TRUE(pictureSlots.IsModified());
    store(1);
    side = sideTag(1);
    QStringList descriptions;
    for (const auto &picture : side->ID32->Pictures)
        descriptions << picture->Description;
    // Editing one slot writes its description and must leave the cover, which was not edited, in
    // the tag. Descriptions are searched by content because their order is not part of the rule.
    EXPECT_TRUE(descriptions.contains(QStringLiteral("Renamed")));
    EXPECT_TRUE(descriptions.contains(QStringLiteral("Cover")));
}

// Guards against silent loss: a tag with nearly every field filled is loaded and stored without an
// edit, and what the side file reads back must equal the audio file. A new field should get a
// frame here, since two empty values would also compare as equal.
TEST_F(EditPageTest, StoringAnUntouchedFileKeepsEveryFieldOfTheTag)
{
    const QByteArray frames =
        textFrame23("TPE1", "Artist") + textFrame23("TFEA", "Guest") + textFrame23("TIT2", "Title") +
        textFrame23("TIT3", "Sub") + textFrame23("TALB", "Album") + textFrame23("TSST", "Disc sub") +
        textFrame23("TPE4", "Remix") + textFrame23("TCON", "Rock") + textFrame23("TRCK", "5/12") +
        textFrame23("TPOS", "1/2") + txxxFrame23("#Zelvar2 Rating", "3") + textFrame23("TYER", "1999") +
        txxxFrame23("#Zelvar2 ReleaseType", "2") + textFrame23("TSOA", "Album, The") +
        textFrame23("TSOP", "Artist, The") + textFrame23("TPE2", "Band") + comment23("eng", "", "A comment") +
        comment23("eng", "MusicMatch_Bio", "Born") + textFrame23("TBPM", "12050") +
        textFrame23("TCOM", "Bach") + textFrame23("TPE3", "Karajan") + textFrame23("TCOP", "(c) Me") +
        textFrame23("TENC", "Encoder") + textFrame23("TOWN", "Owner") + textFrame23("TEXT", "Poet") +
        lyrics23("eng", "La la") + comment23("eng", "MusicMatch_Mood", "Happy") +
        textFrame23("TOFN", "orig.wav") + comment23("eng", "MusicMatch_Preference", "Excellent") +
        textFrame23("TPUB", "Label") + comment23("eng", "MusicMatch_Situation", "Party") +
        textFrame23("TSSE", "LAME") + comment23("eng", "MusicMatch_Tempo", "Fast") +
        textFrame23("TSOT", "Title, The") + textFrame23("TOPE", "Old Artist") +
        textFrame23("TOAL", "Old Album") + frame23("WOAR", "http://a.test") +
        frame23("WPUB", "http://p.test") + textFrame23("TOLY", "Old Poet") + textFrame23("TLAN", "eng") +
        comment23("XXX", "Zazov-OD_Preference", "Good copy") +
        txxxFrame23("#Zelvar2 PartOfSeries", "Series") +
        apicFrame23("image/png", 3, "Cover", pngBytes(qRgb(1, 2, 3)));
    const QString path = addFile(QStringLiteral("full.mp3"), mp3(id3v23(frames, 512)));
    buildPage(allFieldsTemplate());
    clearAndLoad(0);
    EXPECT_FALSE(m_page->IsAnyFieldModified());
    store(0);

    // The audio file is read on its own with the same model, so values are compared as the model
    // gives them and not by how their frames are spelled.
    TMP3Object original;
    ASSERT_TRUE(original.LoadTags(path, false, true, false, false));
    const auto side = sideTag(0);
    for (const TTagEditorFieldRule &rule : TagEditorFieldRules::All()) {
        // A rule may have a text getter, a number getter, both or neither. Unset ones are skipped,
        // and what the rules may not reach, such as comments, lyrics and pictures, is compared
        // separately below.
        if (rule.Get) {
            EXPECT_EQ((side.get()->*rule.Get)(), (original.*rule.Get)()) << rule.Code;
        }
        if (rule.GetNumber) {
            EXPECT_EQ(rule.GetNumber(*side), rule.GetNumber(original)) << rule.Code;
        }
    }
    EXPECT_EQ(comments(*side), comments(original));
    EXPECT_EQ(side->GetLyricsText(0), QStringLiteral("La la"));
    // Numbers are given out with two digits, so "5/12" in the frame reads as "05/12" and "1/2" as
    // "01/02".
    EXPECT_EQ(side->GetTrackText(), QStringLiteral("05/12"));
    EXPECT_EQ(side->GetCDText(), QStringLiteral("01/02"));
    ASSERT_EQ(side->ID32->Pictures.size(), 1u);
    EXPECT_EQ(side->ID32->Pictures[0]->Picture, original.ID32->Pictures[0]->Picture);
}

// Sort orders are filled in twice, by different rules. Loading fills only the empty ones, so
// "Stored" is still shown for the artist; storing overwrites each one that is not locked, so the
// artist's ends as "Artist" and only the locked "Mine" stays.
TEST_F(EditPageTest, SortOrdersAndTrackTotalsAreAssignedAutomatically)
{
    addFile(QStringLiteral("1.mp3"), mp3(id3v23(textFrame23("TALB", "Album") + textFrame23("TPE1", "Artist") +
                                                textFrame23("TSOP", "Stored") + textFrame23("TIT2", "Title") +
                                                textFrame23("TRCK", "4"))));
    // The second file is never loaded here. It shares the album "Album" with the first, which
    // brings the track total to 2 although the first file's track frame holds no total.
    addFile(QStringLiteral("2.mp3"), mp3(id3v23(textFrame23("TALB", "Album"))));
    buildDefaultPage();
    TLoadOptions options;
    options.AutoSortOrder = true;
    options.AutoTotalTracks = true;
    clearAndLoad(0, options);
    QString text;
    // The same variable takes each answer in turn. The expected texts differ from one call to the
    // next, so a call that left it unchanged would be noticed.
    m_page->GetFieldText(QStringLiteral("TASO"), text);
    EXPECT_EQ(text, QStringLiteral("Album"));
    m_page->GetFieldText(QStringLiteral("TARSO"), text);
    EXPECT_EQ(text, QStringLiteral("Stored"));
    EXPECT_EQ(field<TTrackContainer>(QStringLiteral("TRCK")).GetTotal(), 2);
    m_page->GetFieldText(QStringLiteral("TTSO"), text);
    EXPECT_EQ(text, QStringLiteral("Title"));
    field<TComboBoxContainer>(QStringLiteral("TTSO")).Combo()->SetEditText(QStringLiteral("Mine"));
    field<TComboBoxContainer>(QStringLiteral("TTSO")).Combo()->SetLocked(true);
    // A field is not editable if it is locked, and neither is one without a container on the page,
    // such as TENCD; asking for it is allowed and answers false.
    EXPECT_FALSE(m_page->IsFieldEditable(QStringLiteral("TTSO")));
    EXPECT_TRUE(m_page->IsFieldEditable(QStringLiteral("TITL")));
    EXPECT_FALSE(m_page->IsFieldEditable(QStringLiteral("TENCD")));
    // Storing copies album, artist and title into the unlocked sort orders.
    store(0);
    const auto side = sideTag(0);
    EXPECT_EQ(side->GetID32AlbumSortOrder(), QStringLiteral("Album"));
    EXPECT_EQ(side->GetID32ArtistSortOrder(), QStringLiteral("Artist"));
    EXPECT_EQ(side->GetID32TitleSortOrder(), QStringLiteral("Mine"));
    EXPECT_EQ(side->GetID32TrackNumber(), 4);
    EXPECT_EQ(side->GetID32TrackTotal(), 2);
    // The total can also be set from outside after a store, and it replaces the 2 that was
    // assigned at load.
    m_page->SetTrackTotals(9);
    EXPECT_EQ(field<TTrackContainer>(QStringLiteral("TRCK")).GetTotal(), 9);
}
