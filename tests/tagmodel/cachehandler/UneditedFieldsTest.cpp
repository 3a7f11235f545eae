// A field the user did not edit reads the same after a save.

#include "../mp3object/Mp3ObjectFixtures.h"
#include "../oggwma/OggTestFiles.h"
#include "CacheFakes.h"
#include "EditFlow.h"
#include "platform/asf/AsfTestFiles.h"
#include "support/TestEnv.h"

#include "tagmodel/MP3Object.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace mp3fixture;
using namespace cachefakes;

namespace {

// Member order matters: services is given pointers to the settings, ui, player and texts, so it is
// declared after them and destroyed before them.
class UneditedFieldTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    zvtest::ScopedHome home;
    ScriptedUi ui;
    CacheSettings settings;
    FakePlayer player;
    FakeTexts texts;
    TagModelServices::ScopedServices services{&settings, &ui, &player, &texts};

    // Tests that loop pass the same name again and so replace the file of the round before. A
    // failed write is only recorded, because ASSERT_TRUE cannot be used in a function that returns
    // a value.
    QString write(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }
    std::unique_ptr<TMP3Object> load(const QString &path)
    {
        auto object = std::make_unique<TMP3Object>();
        EXPECT_TRUE(object->LoadTags(path, true, true, true, true));
        return object;
    }
};

// Ten header bytes and the body: the id, the syncsafe body size, two zero flag bytes. The id needs
// at least four characters, as four bytes are copied without looking for the end of the string.
QByteArray uneditedFrame24(const char *id, const QByteArray &body)
{
    return QByteArray(id, 4) + syncSafe(quint32(body.size())) + QByteArray(2, '\0') + body;
}

// The length 6 is passed because the literal contains zero bytes and would otherwise end at the
// first one. The size covers the frames but not the tag header.
QByteArray id3v24(const QByteArray &frames)
{
    return QByteArray("ID3\x04\x00\x00", 6) + syncSafe(quint32(frames.size())) + frames;
}

} // namespace

TEST_F(UneditedFieldTest, ID3v2YearWinsOverID3v1Year)
{
    // The zero byte before each text selects the Latin-1 encoding. The two tags hold different
    // years, 1337 and 2004, so the checks can tell which tag a getter reads from.
    const QString path = write("year.mp3", id3v24(uneditedFrame24("TIT2", QByteArray(1, '\0') + "Old")
                                                  + uneditedFrame24("TDRC", QByteArray(1, '\0') + "1337"))
                                               + mpegFrames(20) + id3v1("Old", "A", 1, 17, "2004"));
    ASSERT_EQ(editflow::changeTitle(path, QStringLiteral("X")).Commit, kCommitDone);
    auto object = load(path);
    EXPECT_EQ(object->GetTitle(), QStringLiteral("X"));
    EXPECT_EQ(object->GetID32YearText(), QStringLiteral("1337"));
    EXPECT_EQ(object->GetYearText(), QStringLiteral("1337"));
    // Changing the title must not copy the ID3v2 year into the ID3v1 block.
    EXPECT_EQ(object->GetID31YearText(), QStringLiteral("2004"));
}

TEST_F(UneditedFieldTest, TheTrackOfAnID3v1OnlyFileStays)
{
    const QString path = write("v1.mp3", mpegFrames(20) + id3v1("Old", "A", 2));
    // The track is a plain number in ID3v1 and its text comes out padded, 2 as "02". An Ogg track
    // is stored as text and stays "7", as the next test expects.
    ASSERT_EQ(load(path)->GetTrackText(), QStringLiteral("02"));
    ASSERT_EQ(editflow::changeTitle(path, QStringLiteral("X")).Commit, kCommitDone);
    auto object = load(path);
    EXPECT_EQ(object->GetTitle(), QStringLiteral("X"));
    EXPECT_EQ(object->GetTrackText(), QStringLiteral("02"));
    EXPECT_EQ(object->GetTrackNumber(), 2);
    EXPECT_EQ(object->GetArtist(), QStringLiteral("A"));
}

TEST_F(UneditedFieldTest, OggCommentsKeepTheirTextWhenNotEdited)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Old", "TRACKNUMBER=7", "DATE=2004-05-01", "GENRE=(17)", "ZV_BPM=120", "CUSTOM=kept"};
    const QString path = write("song.ogg", oggtest::buildFile(spec));
    ASSERT_EQ(editflow::changeTitle(path, QStringLiteral("X")).Commit, 0);
    // The raw bytes are searched because a getter could hide a rewritten comment: a track saved
    // again from its number might become TRACKNUMBER=07, which does not contain TRACKNUMBER=7.
    const QByteArray bytes = zvtest::readAll(path);
    EXPECT_TRUE(bytes.contains("TITLE=X"));
    for (const char *kept : {"TRACKNUMBER=7", "DATE=2004-05-01", "GENRE=(17)", "ZV_BPM=120", "CUSTOM=kept"})
        EXPECT_TRUE(bytes.contains(kept)) << kept;
    // Nothing appears that the file did not have.
    for (const char *absent : {"TRACKNUMBER=07", "ZV_RATING", "ZV_CD", "ZV_RELEASE", "COMMENT"})
        EXPECT_FALSE(bytes.contains(absent)) << absent;
    auto object = load(path);
    EXPECT_EQ(object->GetTrackText(), QStringLiteral("7"));
    EXPECT_EQ(object->GetTrackTotal(), 0);
}

TEST_F(UneditedFieldTest, AnEmptiedOggTrackOrDiscRemovesItsComment)
{
    // Each row pairs the method that empties a field with the comment name that must then be
    // missing from the file.
    const struct {
        const char *name;
        void (TMP3Object::*clear)();
        const char *gone;
    } cases[] = {
        {"track", &TMP3Object::ClearID32Track, "TRACKNUMBER"},
        {"disc", &TMP3Object::ClearID32PartOfSet, "ZV_CD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        oggtest::FileSpec spec;
        spec.entries = {"TITLE=Old", "TRACKNUMBER=7", "ZV_CD=1/2", "CUSTOM=kept"};
        const QString path = write("emptied.ogg", oggtest::buildFile(spec));
        ASSERT_EQ(editflow::editAndCommit(path, [&](TMP3Object &o) { (o.*c.clear)(); }).Commit, 0);
        const QByteArray bytes = zvtest::readAll(path);
        EXPECT_FALSE(bytes.contains(c.gone)) << bytes.toStdString();
        // Lists all the comments of the file and skips the one just cleared: when ZV_CD is gone,
        // ZV_CD=1/2 is passed over and the other three must still be there.
        for (const char *kept : {"TITLE=Old", "TRACKNUMBER=7", "ZV_CD=1/2", "CUSTOM=kept"})
            if (!QByteArray(kept).startsWith(c.gone))
                EXPECT_TRUE(bytes.contains(kept)) << kept;
    }
}

TEST_F(UneditedFieldTest, TotalsOnlyWhenTheFileHasThem)
{
    // A value is split at the slash, so "7/12" gives number 7 and total 12. Without a slash the
    // total is 0, which stands for no total.
    const struct {
        const char *track;
        const char *cd;
        int number, total, cdNumber, cdTotal;
    } oggCases[] = {
        {"7", "2", 7, 0, 2, 0},
        {"7/12", "2/3", 7, 12, 2, 3},
    };
    for (const auto &c : oggCases) {
        oggtest::FileSpec spec;
        spec.entries = {QByteArray("TRACKNUMBER=") + c.track, QByteArray("ZV_CD=") + c.cd};
        auto object = load(write("totals.ogg", oggtest::buildFile(spec)));
        EXPECT_EQ(object->GetTrackNumber(), c.number) << c.track;
        EXPECT_EQ(object->GetTrackTotal(), c.total) << c.track;
        EXPECT_EQ(object->GetCDNumber(), c.cdNumber) << c.cd;
        EXPECT_EQ(object->GetCDTotal(), c.cdTotal) << c.cd;
    }

    using namespace asftest;
    // The same rule for WMA, where number and total share the one WM/Track attribute: "4/12" gives
    // 4 and 12, "4" gives 4 and 0.
    for (const auto &[track, number, total] : {std::tuple{"4/12", 4, 12}, std::tuple{"4", 4, 0}}) {
        const QByteArray hdr = asftest::header({fileProperties(400000, 0, 128000), streamProperties(2, 44100, 16000),
                                                extendedContent({text(QStringLiteral("WM/Track"), QString::fromLatin1(track))})});
        auto object = load(write("totals.wma", asftest::file(hdr, 400000)));
        EXPECT_EQ(object->GetTrackNumber(), number) << track;
        EXPECT_EQ(object->GetTrackTotal(), total) << track;
    }
}
