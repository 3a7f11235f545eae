/*
 * Exercises the getters and setters of TMP3Object for ID3v2, ID3v1, Lyrics3, pictures and stream
 * properties. Most tests build a tag from bytes, load it through the fixture's loaded(), change it
 * by setters, and then look either at the bytes from ToBytes() or at a second object made by
 * reread(). Checking the written form matters because a setter can look right in memory and still
 * store the wrong frame. Errors the model reports land in the fixture's scripted user interface,
 * where tests count them.
 */
#include "../id3v2/TagBytes.h"
#include "Mp3ObjectFixtures.h"
#include "support/TestEnv.h"

#include "tagmodel/MP3Object.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace mp3fixture;

namespace {

// A stream-property object with a chosen duration.
class FixedDuration : public TAbstractAudioType {
public:
    explicit FixedDuration(double seconds) : m_seconds(seconds) {}
    bool IsVBR() const override { return true; }
    QString GetEncoder() const override { return QStringLiteral("enc"); }
    QString GetFormatText() const override { return QStringLiteral("fmt"); }
    quint16 GetBitRate() const override { return 192; }
    // Above 65535 on purpose: cut to 16 bits it would read 30464, and the sample rate text would
    // show it.
    quint32 GetSampleRate() const override { return 96000; }
    QString GetChannelModeText() const override { return QString(); }
    quint8 GetChannelMode() const override { return 0; }
    double GetDuration() const override { return m_seconds; }
    qint64 GetFirstFramePosition() const override { return 0; }
    qint64 GetFileSize() const override { return 0; }
    qint64 ReadFromStream(QIODevice *, qint64, bool, const QString &) override { return 0; }
    void Assign(const TAbstractAudioType &) override {}

private:
    double m_seconds;
};

// The object's tag as a fresh read of its written bytes sees it.
std::unique_ptr<TMP3Object> reread(TMP3Object &object, const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("reread.mp3"));
    // The object's own WriteV24 picks the tag version, so a test chooses it before calling. The
    // two MPEG frames give the file audio behind the tag. The file name is fixed, so each call
    // overwrites the last result.
    EXPECT_TRUE(zvtest::writeAll(path, object.ID32->ToBytes(object.WriteV24) + mpegFrames(2)));
    auto again = std::make_unique<TMP3Object>();
    EXPECT_TRUE(again->LoadTags(path, true, true, true, false));
    return again;
}

class MP3ObjectAccessors : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedUi ui;
    DefaultSettings settings;
    // Declared after settings and ui because it holds their addresses: members are built in this
    // order and destroyed in reverse, so the scope ends while both still exist.
    TagModelServices::ScopedServices services{&settings, &ui};

    std::unique_ptr<TMP3Object> loaded(const QByteArray &bytes, bool light = false)
    {
        // Each call in a test writes the same path, so a second loaded() replaces the file the
        // first object was read from.
        const QString path = dir.filePath(QStringLiteral("in.mp3"));
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        auto object = std::make_unique<TMP3Object>();
        if (light)
            EXPECT_TRUE(object->LoadTagsChecked(path, true, true, true, true));
        else
            EXPECT_TRUE(object->LoadTags(path, true, true, true, true));
        return object;
    }
};

} // namespace

TEST_F(MP3ObjectAccessors, DurationTexts)
{
    const struct {
        double seconds;
        const char *text, *minutes, *secondsPart;
        qint64 whole;
    } cases[] = {{3725.9, "62:05", "62", "5", 3725}, {59.99, "00:59", "0", "59", 59},
                 {0.0, "00:00", "0", "0", 0},        {6000.0, "100:00", "100", "0", 6000}};
    // Fractions are dropped, not rounded: 3725.9 becomes 3725, which is 62 * 60 + 5, and 59.99
    // stays at 59. Minutes never roll over into hours, so 6000 seconds read "100:00". The separate
    // seconds part has no leading zero: "5" beside "62:05".
    for (const auto &c : cases) {
        TMP3Object object;
        object.AudioType = std::make_unique<FixedDuration>(c.seconds);
        EXPECT_EQ(object.GetDurationText(), QString::fromLatin1(c.text)) << c.seconds;
        EXPECT_EQ(object.GetDurationMinutesText(), QString::fromLatin1(c.minutes));
        EXPECT_EQ(object.GetDurationSecondsPartText(), QString::fromLatin1(c.secondsPart));
        EXPECT_EQ(object.GetDurationSeconds(), c.whole);
    }
    TMP3Object object;
    object.AudioType = std::make_unique<FixedDuration>(1.0);
    EXPECT_EQ(object.GetBitRateModeText(), QStringLiteral("VBR"));
    EXPECT_EQ(object.GetSampleRateText(), QStringLiteral("96000")); // not cut to 16 bits
    EXPECT_EQ(object.GetBitRateText(), QStringLiteral("192"));
    // Without an AudioType the getters must still answer, with a zero length and "CBR".
    TMP3Object empty;
    EXPECT_EQ(empty.GetDurationText(), QStringLiteral("00:00"));
    EXPECT_EQ(empty.GetBitRateModeText(), QStringLiteral("CBR"));
}

TEST_F(MP3ObjectAccessors, BpmIsWrittenWithoutSeparatorAndZeroRemovesIt)
{
    // The separator comes from the running locale, so the input has the form the setter expects on
    // a machine with a decimal comma as well as on one with a point.
    const QString sep = QLocale().decimalPoint();
    const struct {
        QString input;
        bool present;
        QByteArray stored;
    } cases[] = {{QStringLiteral("128") + sep + QStringLiteral("50"), true, "12850"},
                 {QStringLiteral("000") + sep + QStringLiteral("00"), false, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        TMP3Object object;
        // A second frame keeps the tag from being empty, so a missing TBPM is the result of the
        // setter and not of a tag with nothing in it.
        object.SetID32Title(QStringLiteral("x"));
        object.SetID32BPM(c.input);
        EXPECT_EQ(object.ID32->TBPM()->Present, c.present);
        const QByteArray bytes = object.ID32->ToBytes(false);
        const qsizetype at = bytes.indexOf("TBPM");
        EXPECT_EQ(at >= 0, c.present);
        if (at >= 0) {
            // The 2.3 layout is id at 0, big-endian size at 4, flags at 8, encoding byte at 10 and
            // text at 11. The size counts the encoding byte, hence size - 1: "12850" is stored
            // with size 6.
            const quint32 size = (quint32(quint8(bytes[at + 4])) << 24) | (quint32(quint8(bytes[at + 5])) << 16)
                                 | (quint32(quint8(bytes[at + 6])) << 8) | quint32(quint8(bytes[at + 7]));
            EXPECT_EQ(bytes.mid(at + 11, size - 1), c.stored);
        }
    }
}

TEST_F(MP3ObjectAccessors, EmptyBpmRemovesTheTempo)
{
    auto object = loaded(id3v23(textFrame23("TBPM", "120") + textFrame23("TIT2", "Song")) + mpegFrames(2));
    ASSERT_FALSE(object->GetID32BPM().isEmpty());
    object->SetID32BPM(QString());
    EXPECT_TRUE(object->GetID32BPM().isEmpty());
    EXPECT_TRUE(object->GetBPM().isEmpty());
    EXPECT_FALSE(object->ID32->TBPM()->Present);
    // Starts at -1 so that a 0 afterwards can come only from findFrameBody having counted.
    int count = -1;
    tagbytes::findFrameBody(object->ID32->ToBytes(false), "TBPM", &count);
    EXPECT_EQ(count, 0);
    // A separator with no digits around it is no tempo either.
    object->ID32->TBPM()->Text = QLocale().decimalPoint();
    // Text and Present are set on the frame itself, past SetID32BPM, so it is ToBytes that has to
    // leave the frame out.
    object->ID32->TBPM()->Present = true;
    tagbytes::findFrameBody(object->ID32->ToBytes(false), "TBPM", &count);
    EXPECT_EQ(count, 0);
}

TEST_F(MP3ObjectAccessors, PlainFramesSetClearAndTrim)
{
    auto object = loaded(id3v23(textFrame23("TPE1", "  Queen  ") + textFrame23("TIT2", "Song")) + mpegFrames(2));
    // The spaces around the stored name are trimmed by the getter.
    EXPECT_EQ(object->GetID32Artist(), QStringLiteral("Queen"));
    EXPECT_TRUE(object->HasID32Artist());
    // Setting an empty text works as a clear: the frame is gone from the object and from the
    // written tag, where indexOf gives -1.
    object->SetID32Artist(QString());
    EXPECT_TRUE(object->GetID32Artist().isEmpty());
    EXPECT_FALSE(object->HasID32Artist());
    EXPECT_LT(object->ID32->ToBytes(true).indexOf("TPE1"), 0);

    object->SetID32Composer(QStringLiteral("Someone"));
    object->SetID32ArtistURL(QStringLiteral("http://example.org/"));
    object->ClearID32Title();
    auto again = reread(*object, dir.path());
    EXPECT_EQ(again->GetID32Composer(), QStringLiteral("Someone"));
    EXPECT_EQ(again->GetID32ArtistURL(), QStringLiteral("http://example.org/"));
    // The title was present in the loaded file, so its absence after the second read shows that
    // the clear reached the bytes.
    EXPECT_FALSE(again->HasID32Title());
}

TEST_F(MP3ObjectAccessors, YearFramesByVersion)
{
    TMP3Object object;
    object.WriteV24 = false;
    object.SetID32Year(1999, true);
    // The year is held in the TDRC frame object whatever the version. Writing 2.3 has to turn it
    // into TYER and must not leave a TDRC beside it.
    QByteArray bytes = object.ID32->ToBytes(false);
    ASSERT_GE(bytes.indexOf("TYER"), 0);
    EXPECT_LT(bytes.indexOf("TDRC"), 0);
    EXPECT_GE(bytes.indexOf("1999"), 0);
    EXPECT_EQ(object.GetID32Year(), 1999);
    EXPECT_EQ(object.GetID32YearText(), QStringLiteral("1999"));

    object.SetID32Year(0); // the single-argument form: 0 removes the frame
    EXPECT_FALSE(object.HasID32Year());
    object.SetID32ReleaseYear(2001);
    EXPECT_EQ(object.GetID32ReleaseYear(), 2001);
    // A negative year reads back as 0 instead of -1.
    object.SetID32ReleaseYear(-1, true);
    EXPECT_EQ(object.GetID32ReleaseYear(), 0);
    object.SetID32ReleaseYear(0);
    EXPECT_FALSE(object.ID32->TDRL()->Present);

    const struct {
        const char *text;
        const char *yearText;
        int year;
    } texts[] = {{"0", "", 0}, {"0000", "", 0}, {"1", "", 0}, {"-1", "", 0}, {"2004", "2004", 2004}, {"abcd", "abcd", 0}};
    // Texts that amount to 0, 1 or less count as no year, in text and number alike. "abcd" is kept
    // as text, since it may mean something to the user, but its number is 0.
    for (const auto &t : texts) {
        // Filled directly, because the setter takes a number and could not store texts such as
        // "0000" or "abcd".
        object.ID32->TDRC()->Present = true;
        object.ID32->TDRC()->Year = QString::fromLatin1(t.text);
        EXPECT_EQ(object.GetID32YearText(), QString::fromLatin1(t.yearText)) << t.text;
        EXPECT_EQ(object.GetID32Year(), t.year) << t.text;
    }
}

TEST_F(MP3ObjectAccessors, TrackAndSetNumbers)
{
    auto object = loaded(id3v23(textFrame23("TRCK", "5/12") + textFrame23("TPOS", "1/2")) + mpegFrames(2));
    // One frame holds both values as "number/total", so "5/12" has to be split at the slash for
    // the two getters.
    EXPECT_EQ(object->GetID32TrackNumber(), 5);
    EXPECT_EQ(object->GetID32TrackTotal(), 12);
    EXPECT_EQ(object->GetID32CDNumber(), 1);
    EXPECT_EQ(object->GetID32CDTotal(), 2);
    EXPECT_TRUE(object->HasID32Track());
    object->ClearID32Track();
    EXPECT_EQ(object->GetID32TrackNumber(), 0);
    // Number and total are set by separate calls on the same cleared frame. The second call must
    // keep what the first one stored, which the reread confirms with 3 and 9.
    object->SetID32TrackNumber(3);
    object->SetID32TrackTotal(9);
    auto again = reread(*object, dir.path());
    EXPECT_EQ(again->GetID32TrackNumber(), 3);
    EXPECT_EQ(again->GetID32TrackTotal(), 9);
}

TEST_F(MP3ObjectAccessors, TrackAndSetTextsAreWrittenAsSet)
{
    using Setter = void (TMP3Object::*)(const QString &);
    // Member pointers let the same cases run over the track and the set frame, which share the
    // "number/total" form.
    const struct {
        const char *id;
        Setter setText;
        int (TMP3Object::*number)() const;
        int (TMP3Object::*total)() const;
    } frames[] = {{"TRCK", &TMP3Object::SetID32TrackText, &TMP3Object::GetID32TrackNumber,
                   &TMP3Object::GetID32TrackTotal},
                  {"TPOS", &TMP3Object::SetID32CDText, &TMP3Object::GetID32CDNumber, &TMP3Object::GetID32CDTotal}};
    const struct {
        const char *stored; // empty: a fresh object
        const char *text;
        // "05/12" is written with its zero though the number reads 5. "07" over a stored "5/12"
        // replaces the whole text, so the old total 12 goes and reads 0.
        int number, total;
    } cases[] = {{"", "05/12", 5, 12}, {"", "3", 3, 0}, {"5/12", "07", 7, 0}, {"1/2", "2/2", 2, 2}};
    for (const auto &f : frames) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << f.id << " " << c.stored << " -> " << c.text);
            // With a stored text the object comes from a file, so the setter has an existing frame
            // to overwrite; otherwise it has to create one.
            auto object = *c.stored ? loaded(id3v23(textFrame23(f.id, c.stored)) + mpegFrames(2))
                                    : std::make_unique<TMP3Object>();
            (object.get()->*f.setText)(QString::fromLatin1(c.text));
            EXPECT_EQ((object.get()->*f.number)(), c.number);
            EXPECT_EQ((object.get()->*f.total)(), c.total);
            // The body must be the encoding byte 0 followed by the text exactly as given, for 2.3
            // and 2.4 alike.
            for (bool v24 : {false, true})
                EXPECT_EQ(tagbytes::findFrameBody(object->ID32->ToBytes(v24), f.id), '\0' + QByteArray(c.text));
        }
    }
    // A number set after the text wins; an empty text removes the frame.
    TMP3Object object;
    object.SetID32TrackText(QStringLiteral("05/12"));
    object.SetID32TrackTotal(13);
    // Setting the total rebuilds the text from the numbers, so "05/12" becomes "5/13" and loses
    // its zero. The literal is split because "\05" would be read as one octal escape, and its
    // length is given because it begins with a zero byte.
    EXPECT_EQ(tagbytes::findFrameBody(object.ID32->ToBytes(false), "TRCK"), QByteArray("\0" "5/13", 5));
    object.SetID32TrackText(QString());
    EXPECT_FALSE(object.HasID32Track());
    int count = -1;
    tagbytes::findFrameBody(object.ID32->ToBytes(false), "TRCK", &count);
    EXPECT_EQ(count, 0);
}

TEST_F(MP3ObjectAccessors, ID31FieldsAreCutToTheirWidth)
{
    TMP3Object object;
    const QString forty = QStringLiteral("0123456789012345678901234567890123456789");
    object.SetID31Comment(forty);
    // The ID3v1 comment field is 30 bytes wide, but version 1.1 gives the last two to a zero byte
    // and the track number. That leaves 28 for the text.
    EXPECT_EQ(object.GetID31Comment(), forty.left(28));
    EXPECT_EQ(object.ID31->Comment.size(), 30);
    object.SetID31Title(forty);
    EXPECT_EQ(object.GetID31Title(), forty.left(30));
    // Five digits do not fit the four-character year field: the first four stay, so 19999 becomes
    // "1999".
    object.SetID31Year(19999);
    EXPECT_EQ(object.GetID31YearText(), QStringLiteral("1999"));
    // With false as the second argument the number is not stored and the track stays 0; with true
    // the 4 goes in.
    object.SetID31Track(4, false);
    EXPECT_EQ(object.GetID31TrackNumber(), 0);
    object.SetID31Track(4, true);
    EXPECT_EQ(object.GetID31TrackNumber(), 4);
    object.SetID31GenreName(QStringLiteral("Rock"));
    // 17 is Rock in the ID3v1 genre list. Unknown and empty names both give 255, which stands for
    // no genre, so a failed lookup cannot leave the previous 17 behind.
    EXPECT_EQ(object.ID31->Genre, 17);
    object.SetID31GenreName(QStringLiteral("No such genre"));
    EXPECT_EQ(object.ID31->Genre, 255);
    object.SetID31GenreName(QString());
    EXPECT_EQ(object.ID31->Genre, 255);

    // The block written and read back keeps what the setters left.
    object.SetID31Artist(QStringLiteral("Band"));
    TID31Object read;
    ASSERT_TRUE(read.FromBytes(object.ID31->ToBytes()));
    // Cut and trimmed before comparing, since a fixed-width field may carry filler after its text.
    EXPECT_EQ(CutAtZero(read.Comment).trimmed(), forty.left(28));
    EXPECT_EQ(read.Track, 4);
}

TEST_F(MP3ObjectAccessors, FrameListsByIndex)
{
    // A USLT body is the encoding byte, three language letters, a description ended by a zero
    // byte, and the words. The description here is empty, so the zero follows "eng" at once.
    auto object = loaded(id3v23(frame23("USLT", QByteArray(1, '\0') + "eng" + QByteArray(1, '\0') + "words")
                                + frame23("WXXX", QByteArray(1, '\0') + "site" + QByteArray(1, '\0') + "http://x/")
                                + commFrame23("MusicMatch_Mood", "Calm") + commFrame23("", "Plain"))
                         + mpegFrames(2));
    EXPECT_EQ(object->GetLyricsCount(), 1);
    EXPECT_EQ(object->GetLyricsText(0), QStringLiteral("words"));
    EXPECT_TRUE(object->GetLyricsText(5).isEmpty());
    // Setting the count starts the list over with blank frames: the old "words" are gone from
    // index 0. The user URLs are a separate list and must stay.
    object->SetLyricsFrameCount(2);
    EXPECT_EQ(object->GetLyricsCount(), 2);
    EXPECT_TRUE(object->GetLyricsText(0).isEmpty());
    EXPECT_EQ(object->ID32->UserURLs.size(), 1u);
    object->SetLyricsAt(1, QStringLiteral("german"), QStringLiteral("d"), QStringLiteral("Text"));
    // The frame has room for a three-letter language code, so "german" is cut to "ger".
    EXPECT_EQ(object->ID32->Lyrics[1]->Language, QStringLiteral("ger"));
    // Index 7 is past the two frames, so the call has to do nothing: it neither grows the list nor
    // fails.
    object->SetLyricsAt(7, QStringLiteral("eng"), QString(), QStringLiteral("ignored"));

    // The mood comment counts and shows its description, yet its text is withheld. A comment
    // without description gets the placeholder "No description".
    EXPECT_EQ(object->GetCommentCount(), 2);
    EXPECT_TRUE(object->GetCommentText(0).isEmpty()); // a MusicMatch comment
    EXPECT_EQ(object->GetCommentDescription(0), QStringLiteral("MusicMatch_Mood"));
    EXPECT_EQ(object->GetCommentDescription(1), QStringLiteral("No description"));
    EXPECT_EQ(object->GetCommentText(1), QStringLiteral("Plain"));
    object->AddComment(QStringLiteral("eng"), QStringLiteral("iTunNORM"), QStringLiteral(" 000002A4"));
    // Three comments stand here: mood, "Plain" and iTunNORM. Removing "Plain" moves iTunNORM from
    // index 2 to 1.
    object->ClearComments(false);
    // Only the comment without description goes.
    EXPECT_EQ(object->GetCommentCount(), 2);
    EXPECT_EQ(object->GetCommentDescription(1), QStringLiteral("iTunNORM"));
    object->ID32->DeleteCommentByDescriptionAndLanguage(QStringLiteral("iTunNORM"), QStringLiteral("eng"));
    // The mood is kept in the MusicMatch_Mood comment, so clearing it removes the last comment and
    // brings the count to 0.
    object->ClearID32Mood();
    EXPECT_EQ(object->GetCommentCount(), 0);

    object->SetUserText(QStringLiteral("A"), QStringLiteral("1"));
    // Setting the same description again replaces its value, so one entry remains. The match is
    // case-sensitive: "a" does not find "A".
    object->SetUserText(QStringLiteral("A"), QStringLiteral("2"));
    EXPECT_EQ(object->GetUserTextCount(), 1);
    EXPECT_EQ(object->IndexOfUserText(QStringLiteral("A")), 0);
    EXPECT_EQ(object->IndexOfUserText(QStringLiteral("a")), -1);
    object->SetUserTextAt(3, QStringLiteral("B"), QStringLiteral("x"));
    EXPECT_EQ(object->GetUserTextCount(), 1);
    // The count has to come first, because SetPrivateFrameAt fills a frame that already exists.
    object->SetPrivateFrameCount(1);
    object->SetPrivateFrameAt(0, QStringLiteral("owner"), QStringLiteral("data"));
    auto again = reread(*object, dir.path());
    EXPECT_EQ(again->ID32->FindUserText(QStringLiteral("A"))->Value, QStringLiteral("2"));
    ASSERT_EQ(again->ID32->PrivateFrames.size(), 1u);
    EXPECT_EQ(again->ID32->PrivateFrames[0]->Owner, QStringLiteral("owner"));
    // Two lyrics frames were in memory, but index 0 was left blank. Just the filled one comes back
    // from the written tag.
    EXPECT_EQ(again->GetLyricsCount(), 1);
}

TEST_F(MP3ObjectAccessors, LightReadCountsPicturesWithoutKeepingThem)
{
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(100, 'j');
    const QByteArray bytes = id3v23(apicFrame23("image/jpeg", 3, "Front", jpeg) + textFrame23("TIT2", "T")) + mpegFrames(2);
    auto light = loaded(bytes, true);
    // The light read counts the picture but does not keep its contents, so the description "Front"
    // is replaced by the placeholder.
    EXPECT_EQ(light->GetPictureCount(), 1);
    EXPECT_TRUE(light->HasPictures());
    EXPECT_EQ(light->GetPictureDescription(0), QStringLiteral("No description"));

    auto full = loaded(bytes);
    EXPECT_EQ(full->GetPictureDescription(0), QStringLiteral("Front"));
    // The extension follows from the MIME type in the frame, image/jpeg.
    EXPECT_EQ(full->GetPictureFileExt(0), QStringLiteral("jpg"));
    // The picture was stored with type 3, the front cover, and is found at index 0. A search for
    // type 4 finds nothing and answers -1.
    EXPECT_EQ(full->FindFrontCover(), 0);
    EXPECT_EQ(full->FindPictureByType(4), -1);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_TRUE(full->SavePictureToStream(&buffer, 0));
    EXPECT_EQ(buffer.data(), jpeg);
}

TEST_F(MP3ObjectAccessors, NewPicturesTakeTheirTypeFromTheirBytes)
{
    const struct {
        QByteArray bytes;
        const char *extension;
        const char *mime;
        const char *coverMime; // the front cover falls back to "bmp" as before
        const char *coverExt;
    } cases[] = {
        {QByteArray("\xFF\xD8\xFF\xDB", 4) + "jpegdata", "bmp", "image/jpeg", "image/jpeg", "jpg"},
        {QByteArray("\x89PNG\r\n\x1A\n", 8) + "pngdata", "bmp", "image/png", "image/png", "png"},
        {QByteArray("GIF89a") + "gifdata", "jpg", "image/gif", "image/gif", "gif"},
        {QByteArray("BM") + "bmpdata", "png", "image/bmp", "image/bmp", "bmp"},
        {QByteArray("unknown"), "png", "image/png", "image/bitmap", "bmp"},
    };
    // The given extensions contradict the bytes on purpose: JPEG data passed as "bmp" must still
    // become image/jpeg. The extension counts only for the last row, whose bytes match no known
    // format; the front cover call has no extension to go by and falls back to a bitmap.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mime);
        const QString file = dir.filePath(QStringLiteral("pic.dat"));
        ASSERT_TRUE(zvtest::writeAll(file, c.bytes));
        TMP3Object object;
        // AddPicture() - 1 is the index of the picture just added. It gets type 4, so the front
        // cover set next finds none to replace and is added as a second picture.
        ASSERT_TRUE(object.SetPictureFromFile(object.AddPicture() - 1, QStringLiteral("d"), 4,
                                              QString::fromLatin1(c.extension), file));
        EXPECT_EQ(object.ID32->Pictures[0]->MIMEType, QString::fromLatin1(c.mime));
        EXPECT_TRUE(object.SetFrontCoverFromFile(file, QStringLiteral("cover")));
        ASSERT_EQ(object.ID32->Pictures.size(), 2u);
        EXPECT_EQ(object.ID32->Pictures[1]->MIMEType, QString::fromLatin1(c.coverMime));
        EXPECT_EQ(object.ID32->Pictures[1]->GetFileExtForMIME(), QString::fromLatin1(c.coverExt));
        EXPECT_EQ(object.ID32->Pictures[1]->Picture, c.bytes);
        // A second front cover replaces the first one it added.
        EXPECT_TRUE(object.SetFrontCoverFromFile(file, QStringLiteral("again")));
        EXPECT_EQ(object.ID32->Pictures.size(), 2u);
    }
    TMP3Object object;
    EXPECT_FALSE(object.SetPictureFromFile(object.AddPicture() - 1, QString(), 3, QStringLiteral("jpg"),
                                           dir.filePath(QStringLiteral("missing.jpg"))));
    // The ui is shared by the whole test, so exactly one error also shows that the successful
    // calls in the loop reported none.
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors.first().startsWith(QStringLiteral("Error embedding attached picture.\r\rFile: ")));
}

TEST_F(MP3ObjectAccessors, ExtractedPicturesGetAGuidNameInTheFolder)
{
    const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + "data";
    // The description holds path parts on purpose: text from a tag must not steer where the file
    // is written.
    auto object = loaded(id3v23(apicFrame23("image/png", 3, "../../evil", png)) + mpegFrames(2));
    const QString out = QDir(dir.path()).filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(out));
    // Just the folder of the first argument is used, so "anything.mp3" need not exist. The file
    // name is a new GUID with the extension of the picture's MIME type.
    const QString name = object->ExtractPictureToFolder(out + QStringLiteral("/anything.mp3"), QStringLiteral("x"), 0);
    ASSERT_FALSE(name.isEmpty());
    const QFileInfo info(name);
    EXPECT_EQ(info.absolutePath(), QFileInfo(out).absoluteFilePath());
    EXPECT_EQ(info.suffix(), QStringLiteral("png"));
    EXPECT_FALSE(QUuid::fromString(info.completeBaseName()).isNull());
    EXPECT_EQ(zvtest::readAll(name), png);

    // Failures answer an empty name: a missing folder, an index without picture.
    EXPECT_TRUE(object->ExtractPictureToFolder2(dir.filePath(QStringLiteral("none/x.mp3")), QString(), 0).isEmpty());
    EXPECT_TRUE(object->ExtractPictureToFolder(out + QStringLiteral("/x.mp3"), QString(), 3).isEmpty());
    // One error for each of the two failed calls, and none from the extraction that worked.
    ASSERT_EQ(ui.errors.size(), 2);
    EXPECT_TRUE(ui.errors.first().startsWith(QStringLiteral("Error extracting attached picture.\r\nError: ")));
}

TEST_F(MP3ObjectAccessors, Lyrics3Fields)
{
    TMP3Object object;
    object.SetLyrics3Artist(QStringLiteral("Artist"));
    object.AddLyrics3LyricsLine(QStringLiteral("one"));
    object.AddLyrics3LyricsLine(QStringLiteral("two  "));
    object.SetLyrics3Info({QStringLiteral("info")});
    object.AddLyrics3Image(QStringLiteral("pic.jpg||A picture||[00:10]"));
    // Lines are joined by CR LF, and the spaces at the end of "two  " are gone.
    EXPECT_EQ(object.GetLyrics3Lyrics(), QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(object.GetLyrics3ImageCount(), 1);
    // An image entry is one text of file, description and time stamp, parted by "||". The getters
    // each take out one part, and an index past the last entry gives an empty text.
    EXPECT_EQ(object.GetLyrics3ImageFile(0), QStringLiteral("pic.jpg"));
    EXPECT_EQ(object.GetLyrics3ImageDescription(0), QStringLiteral("A picture"));
    EXPECT_EQ(object.GetLyrics3ImageTimeStamp(0), QStringLiteral("[00:10]"));
    EXPECT_TRUE(object.GetLyrics3ImageFile(1).isEmpty());

    TLyrics3Object read;
    read.Decode(object.Lyrics3->ToBytes());
    // The bytes are complete before Decode starts, so the object can be read back from its own
    // output. The getters below then show what survives writing and decoding.
    object.Lyrics3->Decode(object.Lyrics3->ToBytes());
    EXPECT_EQ(object.GetLyrics3Artist(), QStringLiteral("Artist"));
    EXPECT_EQ(object.GetLyrics3Info(), QStringLiteral("info"));
    EXPECT_EQ(object.GetLyrics3ImageFile(0), QStringLiteral("pic.jpg"));
    EXPECT_EQ(object.GetLyrics3ImageDescription(0), QStringLiteral("A picture"));
}

TEST_F(MP3ObjectAccessors, MediaTypeAndTaggingTime)
{
    TMP3Object object;
    object.SetID32MediaType(QStringLiteral(""));
    EXPECT_EQ(object.GetID32MediaIndex(), -1);
    object.SetTaggingTimeNow();
    // The time of the call differs with each run, so the test can ask only that it is there.
    EXPECT_FALSE(object.GetID32TaggingTime().isEmpty());
    object.SetID32EncodingTime(true, QDateTime(QDate(2003, 5, 1), QTime(0, 0)));
    // Compares the date alone, which leaves the form of the time part open.
    EXPECT_TRUE(object.GetID32EncodingTime().startsWith(QStringLiteral("2003-05-01")));
    // With false the stored time is removed, and the null date passed along does not matter.
    object.SetID32EncodingTime(false, QDateTime());
    EXPECT_TRUE(object.GetID32EncodingTime().isEmpty());
}
