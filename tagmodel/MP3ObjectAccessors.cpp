// The frame-level accessors of the audio-file object: ID3v2 frames by role,
// the ID3v2 frame lists, and the ID3v1 and Lyrics3 fields.

#include "EmbeddedPictures.h"
#include "MP3Object.h"
#include "RegularFile.h"

#include "GenreObject.h"
#include "TagText.h"
#include "TagModelServices.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

using namespace MP3ObjectConst;

namespace {

// A 2.4 list shows its values joined. An involved-people list keeps its
// entries apart by zero characters, which its editor reads; in 2.3 a zero
// character parts no values (readers take the text up to it).
QString shownText(const TTextFrame &frame)
{
    const bool list = frame.ListOfValues && !dynamic_cast<const TIPLTextFrame *>(&frame);
    return list ? ShownTagText(frame.Text) : TrimTagText(frame.Text);
}

// The sign is tested before the cast to size_t, so -1, the answer of a failed search such as
// FindPictureByType, is refused and is not compared as a huge unsigned number.
bool validIndex(int index, size_t count)
{
    return index >= 0 && size_t(index) < count;
}

// Pads to at least four digits and never cuts: 87 gives "0087" and 12345 stays "12345". The sign
// is put in front of the padded absolute value, so -5 gives "-0005"; padding a negative number
// with zeros directly could put zeros before the minus.
QString fourDigits(int n)
{
    return n < 0 ? QStringLiteral("-%1").arg(-n, 4, 10, QLatin1Char('0'))
                 : QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Same scheme with two digits: 7 gives "07", 12 stays "12". A negative number differs from
// TwoDigitNumber: -1 gives "-01" here and "0-1" there, so the two are not interchangeable.
QString accessorTwoDigits(int n)
{
    return n < 0 ? QStringLiteral("-%1").arg(-n, 2, 10, QLatin1Char('0'))
                 : QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The year texts that mean "no year".
QString cleanYearText(const QString &text)
{
    // The whole trimmed text is compared, so "1999" passes although it begins with "1". The padded
    // forms "0001" and "-0001" are not in the list and pass as years.
    const QString t = TrimTagText(text);
    if (t == QLatin1String("0") || t == QLatin1String("0000") || t == QLatin1String("1") || t == QLatin1String("-1"))
        return QString();
    return t;
}

// ID3v1 fields are fixed-width: cut, then fill with zero characters.
QString fixedField(const QString &text, int keep, int width)
{
    // The result is exactly width characters long as long as keep is not above width. "Hello" with
    // keep 30 and width 30 becomes five letters and 25 zero characters; a 40-letter text keeps its
    // first 30 letters.
    QString t = text.left(keep);
    while (t.size() < width)
        t.append(QChar(0));
    return t;
}

// Changes the month and day alone. Present and Year stay as they are, so the year has to be set
// separately with setYearFrame, and before this call, because setYearFrame empties month and day
// again.
void setDateParts(TDateFrame *frame, int month, int day, bool hasDate)
{
    if (hasDate) {
        frame->Month = accessorTwoDigits(month);
        frame->Day = accessorTwoDigits(day);
        // Precision 1 is what setYearFrame leaves for a bare year, 3 covers year, month and day.
        // The maximum raises 1 to 3 but leaves a higher value alone, so a frame that is already
        // more precise is not cut back.
        frame->Precision = qMax(frame->Precision, 3);
    } else {
        frame->Month.clear();
        frame->Day.clear();
    }
}

// With present false just the flag changes and the old digits stay in the frame, so a reader has
// to look at Present before it uses Year. With present true the frame is reduced to the bare year:
// month, day and time of an earlier value would otherwise be combined with the new year.
void setYearFrame(TDateFrame *frame, int year, bool present)
{
    frame->Present = present;
    if (present) {
        frame->Year = fourDigits(year);
        frame->Month.clear();
        frame->Day.clear();
        frame->Hour.clear();
        frame->Minute.clear();
        frame->Second.clear();
        frame->HasTime = false;
        frame->Precision = 1;
    }
}

} // namespace

// ---------------------------------------------------------------- helpers

TTextFrame *TMP3Object::textFrame(const char *id) const
{
    // The method is const, yet the frame can be changed through the result, because constness of
    // this object does not reach through the unique_ptr ID32. Getters and setters share this
    // look-up for that reason.
    return ID32->TextFrame(id);
}

TWebFrame *TMP3Object::webFrame(const char *id) const
{
    return ID32->WebFrame(id);
}

// An empty text marks the frame absent and leaves its old Text in place, which is why the
// comparison further down also asks for Present: setting the old text again must bring the frame
// back. The comparison uses the shown form. For a 2.4 list that is the joined text, so an editor
// that hands back what it was given does not replace the separate values by one joined value.
void TMP3Object::SetTextFrameValue(TTextFrame *frame, const QString &text)
{
    if (!frame)
        return;
    if (text.isEmpty()) {
        frame->Present = false;
        return;
    }
    // The text as shown keeps the frame as it was stored.
    if (frame->Present && shownText(*frame) == text)
        return;
    frame->Text = text;
    frame->Present = true;
}

// Works like SetTextFrameValue but without the comparison, since a link has no shown form that
// differs from a stored list. The address is stored as given; the getters trim it when they read.
void TMP3Object::SetURLFrameValue(TWebFrame *frame, const QString &text)
{
    if (!frame)
        return;
    if (text.isEmpty()) {
        frame->Present = false;
        return;
    }
    frame->URL = text;
    frame->Present = true;
}

// ---------------------------------------------------------------- plain frames

#define ZV_DEFINE_TEXT_ROLE(Role, Id)                                                                        \
    QString TMP3Object::GetID32##Role() const                                                                \
    {                                                                                                        \
        const TTextFrame *f = textFrame(Id);                                                                 \
        return f && f->Present ? shownText(*f) : QString();                                                  \
    }                                                                                                        \
    void TMP3Object::SetID32##Role(const QString &text)                                                      \
    {                                                                                                        \
        SetTextFrameValue(textFrame(Id), text);                                                              \
    }                                                                                                        \
    void TMP3Object::ClearID32##Role()                                                                       \
    {                                                                                                        \
        if (TID32BaseFrame *f = ID32->SingleFrame(Id))                                                       \
            f->Present = false;                                                                              \
    }
// Each entry of the list yields three methods: X(Title, "TIT2") gives GetID32Title, SetID32Title
// and ClearID32Title. The getter answers an empty text for an absent frame as well as for an empty
// one. Clearing just drops the Present flag, so the frame object stays and a later set reuses it.
ZV_ID32_TEXT_ROLES(ZV_DEFINE_TEXT_ROLE)
#undef ZV_DEFINE_TEXT_ROLE

#define ZV_DEFINE_URL_ROLE(Role, Id)                                                                             \
    QString TMP3Object::GetID32##Role() const                                                                    \
    {                                                                                                            \
        const TWebFrame *f = webFrame(Id);                                                                       \
        return f && f->Present ? TrimTagText(f->URL) : QString();                                                \
    }                                                                                                            \
    void TMP3Object::SetID32##Role(const QString &text) { SetURLFrameValue(webFrame(Id), text); }                \
    void TMP3Object::ClearID32##Role()                                                                           \
    {                                                                                                            \
        if (TID32BaseFrame *f = ID32->SingleFrame(Id))                                                           \
            f->Present = false;                                                                                  \
    }
ZV_ID32_URL_ROLES(ZV_DEFINE_URL_ROLE)
#undef ZV_DEFINE_URL_ROLE

#define ZV_DEFINE_CLEAR_ROLE(Role, Id)                                                                           \
    void TMP3Object::ClearID32##Role()                                                                           \
    {                                                                                                            \
        if (TID32BaseFrame *f = ID32->SingleFrame(Id))                                                           \
            f->Present = false;                                                                                  \
    }
ZV_ID32_CLEAR_ONLY_ROLES(ZV_DEFINE_CLEAR_ROLE)
#undef ZV_DEFINE_CLEAR_ROLE

QString TMP3Object::GetID32InitialKey() const
{
    // TKEY stands in the clear-only list, which generates no getter, so this one is written out.
    // It trims the text and does not join list values as the generated getters do.
    const TTextFrame *f = textFrame("TKEY");
    return f && f->Present ? TrimTagText(f->Text) : QString();
}

QString TMP3Object::GetID32Mood() const
{
    const TTextFrame *f = textFrame("TMOO");
    return f && f->Present ? TrimTagText(f->Text) : QString();
}

// An empty text marks TMOO absent but leaves the MusicMatch mood comment in the tag; ClearID32Mood
// removes both.
void TMP3Object::SetID32Mood(const QString &text) { SetTextFrameValue(textFrame("TMOO"), text); }

void TMP3Object::ClearID32Mood()
{
    if (TTextFrame *f = textFrame("TMOO"))
        f->Present = false;
    deleteMusicMatchComment(kMMMood);
}

// These tests rely on the tag holding a frame object for every id asked for, whether or not the
// file had that frame; Present tells the difference. They do not look at the content: HasID32Year
// is true for a frame with "0000", for which GetID32YearText gives an empty text.
bool TMP3Object::HasID32Artist() const { return textFrame("TPE1")->Present; }
bool TMP3Object::HasID32Title() const { return textFrame("TIT2")->Present; }
bool TMP3Object::HasID32Album() const { return textFrame("TALB")->Present; }
bool TMP3Object::HasID32Mood() const { return textFrame("TMOO")->Present; }
bool TMP3Object::HasID32Genre() const { return ID32->TCON()->Present; }
bool TMP3Object::HasID32Track() const { return ID32->TRCK()->Present; }
bool TMP3Object::HasID32Year() const { return ID32->TDRC()->Present; }

// ---------------------------------------------------------------- special frames

QString TMP3Object::GetID32Genre() const
{
    const TTextGenreFrame *f = ID32->TCON();
    return f->Present ? TrimTagText(f->GenreText) : QString();
}

// Unlike the plain text setters, this one sets Present for an empty text too. To drop the genre,
// call ClearID32Genre.
void TMP3Object::SetID32Genre(const QString &text)
{
    TTextGenreFrame *f = ID32->TCON();
    f->GenreText = text;
    f->Present = true;
    f->UpdateHeader(WriteV24);
}

QString TMP3Object::GetID32BPM() const
{
    const TTextBPMFrame *f = ID32->TBPM();
    return f->Present ? f->Text : QString();
}

// Expects three digits, one separator character and two digits. The character at position 3 is
// skipped and the locale's decimal point put in its place: with a point as the locale's sign,
// "128,50" is taken apart into "128" and "50" and stored as "128.50". A blank text or "000", the
// locale's sign and "00" mean no tempo and mark the frame absent.
void TMP3Object::SetID32BPM(const QString &text)
{
    TTextBPMFrame *f = ID32->TBPM();
    const QString sep = QLocale().decimalPoint();
    if (TrimTagText(text).isEmpty() || text == QStringLiteral("000") + sep + QStringLiteral("00")) {
        f->Present = false;
    } else {
        f->Text = text.mid(0, 3) + sep + text.mid(4, 2);
        f->Present = true;
    }
    f->UpdateHeader(WriteV24);
}

// 0 stands for an absent frame and also for a stored zero; HasID32Track tells the two apart for
// the track.
int TMP3Object::GetID32TrackNumber() const { return ID32->TRCK()->Present ? ID32->TRCK()->Number : 0; }
int TMP3Object::GetID32TrackTotal() const { return ID32->TRCK()->Present ? ID32->TRCK()->Total : 0; }
int TMP3Object::GetID32CDNumber() const { return ID32->TPOS()->Present ? ID32->TPOS()->Number : 0; }
int TMP3Object::GetID32CDTotal() const { return ID32->TPOS()->Present ? ID32->TPOS()->Total : 0; }

void TMP3Object::SetID32TrackText(const QString &text) { ID32->TRCK()->SetText(text); }

void TMP3Object::SetID32CDText(const QString &text) { ID32->TPOS()->SetText(text); }

// Sets one half of "number/total" and makes the whole frame present. The other half keeps what the
// frame object held, even if the frame was absent until now, so set both when a new value is to
// replace an old one completely. The three setters below work in the same way.
void TMP3Object::SetID32TrackNumber(int n)
{
    ID32->TRCK()->Number = n;
    ID32->TRCK()->Present = true;
}

void TMP3Object::SetID32TrackTotal(int n)
{
    ID32->TRCK()->Total = n;
    ID32->TRCK()->Present = true;
}

void TMP3Object::SetID32CDNumber(int n)
{
    ID32->TPOS()->Number = n;
    ID32->TPOS()->Present = true;
}

void TMP3Object::SetID32CDTotal(int n)
{
    ID32->TPOS()->Total = n;
    ID32->TPOS()->Present = true;
}

// An absent frame and a year text that means "no year" both come out empty, so callers need one
// test for the two cases.
QString TMP3Object::GetID32YearText() const
{
    const TDateFrameExt *f = ID32->TDRC();
    return f->Present ? cleanYearText(f->Year) : QString();
}

int TMP3Object::GetID32Year() const { return TagNumber(GetID32YearText()); }

void TMP3Object::SetID32Year(int year) { SetID32Year(year, year != 0); }

// Empties month, day and time as well, so SetID32RecordingDate has to follow this call; made
// before it, the date would be lost.
void TMP3Object::SetID32Year(int year, bool present)
{
    // Written as TYER by an ID3v2.3 write (the frame's own write id).
    setYearFrame(ID32->TDRC(), year, present);
}

// Adds to the year set by SetID32Year and does not make the frame present by itself. With hasDate
// false, month and day are emptied and their arguments ignored.
void TMP3Object::SetID32RecordingDate(int month, int day, bool hasDate)
{
    setDateParts(ID32->TDRC(), month, day, hasDate);
    ID32->TDRC()->UpdateHeader(WriteV24);
}

int TMP3Object::GetID32ReleaseYear() const
{
    const TDateFrameExt *f = ID32->TDRL();
    return f->Present ? TagNumber(cleanYearText(f->Year)) : 0;
}

void TMP3Object::SetID32ReleaseYear(int year) { SetID32ReleaseYear(year, year != 0); }

void TMP3Object::SetID32ReleaseYear(int year, bool present)
{
    // 1 and -1 count as "no year" but would be padded to "0001" and "-0001", which cleanYearText
    // does not recognise. As 0 the year becomes "0000", which it does.
    if (year == 1 || year == -1)
        year = 0;
    setYearFrame(ID32->TDRL(), year, present);
}

// Like the recording date: call it after SetID32ReleaseYear, which empties month and day.
void TMP3Object::SetID32ReleaseDate(int month, int day, bool hasDate)
{
    setDateParts(ID32->TDRL(), month, day, hasDate);
    ID32->TDRL()->UpdateHeader(WriteV24);
}

QString TMP3Object::GetID32OriginalReleaseYearText() const { return cleanYearText(ID32->TDOR()->Year); }
int TMP3Object::GetID32OriginalReleaseYear() const { return TagNumber(GetID32OriginalReleaseYearText()); }

void TMP3Object::SetID32OriginalReleaseYear(int year, bool present)
{
    // The same replacement as for the release year: "0000" is read back as no year, "0001" would
    // not be.
    if (year == 1 || year == -1)
        year = 0;
    setYearFrame(ID32->TDOR(), year, present);
}

void TMP3Object::SetID32OriginalReleaseDate(int month, int day, bool hasDate)
{
    setDateParts(ID32->TDOR(), month, day, hasDate);
    ID32->TDOR()->UpdateHeader(WriteV24);
}

// Reads the frame's Text and not its date parts, so whoever sets the parts has to build Text as
// well.
QString TMP3Object::GetID32EncodingTime() const
{
    const TDateFrame *f = ID32->TDEN();
    return f->Present ? f->Text : QString();
}

void TMP3Object::SetID32EncodingTime(bool present, const QDateTime &dateTime)
{
    TDateFrame *f = ID32->TDEN();
    f->Present = present;
    if (present) {
        const QDate d = dateTime.date();
        f->Year = fourDigits(d.year());
        f->Month = accessorTwoDigits(d.month());
        f->Day = accessorTwoDigits(d.day());
        f->Precision = qMax(f->Precision, 3);
        // GetID32EncodingTime answers from Text, so it is put together here from the padded parts:
        // year 2005, month 3 and day 7 give "2005-03-07".
        f->Text = f->Year + QLatin1Char('-') + f->Month + QLatin1Char('-') + f->Day;
    }
    f->UpdateHeader(WriteV24);
}

QString TMP3Object::GetID32TaggingTime() const
{
    const TDateFrame *f = ID32->TDTG();
    return f->Present ? f->Text : QString();
}

void TMP3Object::SetTaggingTimeNow()
{
    TDateFrame *f = ID32->TDTG();
    // SetNow has to come first: the text below is built from the date and time parts as they stand
    // after it.
    f->SetNow();
    // The text as the frame stores it, so the getter answers before a write.
    f->Text = QStringLiteral("%1-%2-%3T%4:%5:%6").arg(f->Year, f->Month, f->Day, f->Hour, f->Minute, f->Second);
    f->UpdateHeader(WriteV24);
}

QString TMP3Object::GetID32MediaName() const { return ID32->TMED()->Present ? ID32->TMED()->Name : QString(); }
// -1 marks an absent frame, so that index 0 keeps its own meaning.
int TMP3Object::GetID32MediaIndex() const { return ID32->TMED()->Present ? ID32->TMED()->MediaIndex : -1; }
void TMP3Object::SetID32MediaType(const QString &longName) { ID32->TMED()->SetByName(longName); }

// ---------------------------------------------------------------- user texts

int TMP3Object::GetUserTextCount() const { return int(ID32->UserTexts.size()); }
int TMP3Object::IndexOfUserText(const QString &description) const { return ID32->IndexOfUserText(description); }
void TMP3Object::ClearUserTextFrames() { ID32->ClearUserTexts(); }

// Appends without looking for the same description, so calling it twice leaves two frames. Use
// SetUserText where a description should occur once.
void TMP3Object::AddUserText(const QString &description, const QString &value)
{
    auto frame = std::make_unique<TTXXXWXXXFrame>(QStringLiteral("TXXX"));
    frame->Description = description;
    frame->Value = value;
    frame->Present = true;
    ID32->UserTexts.push_back(std::move(frame));
}

void TMP3Object::SetUserText(const QString &description, const QString &value)
{
    // Description is assigned again along with the value, so the frame ends up with the caller's
    // spelling whatever spelling the look-up accepted as a match.
    if (TTXXXWXXXFrame *frame = ID32->FindUserText(description)) {
        frame->Description = description;
        frame->Value = value;
        frame->Present = true;
        return;
    }
    AddUserText(description, value);
}

// Throws away the existing user texts and starts a list of n blank frames; it does not extend or
// shorten the old one. The caller then fills positions 0 to n - 1 with SetUserTextAt. With n zero
// or negative the loop does not run and the list stays empty.
void TMP3Object::SetUserTextFrameCount(int n)
{
    ID32->ClearUserTexts();
    for (int i = 0; i < n; ++i)
        AddEmptyUserText();
}

void TMP3Object::AddEmptyUserText()
{
    ID32->UserTexts.push_back(std::make_unique<TTXXXWXXXFrame>(QStringLiteral("TXXX")));
}

// An index outside the list is ignored without a message, so the list has to be given its size
// first with SetUserTextFrameCount or AddEmptyUserText.
void TMP3Object::SetUserTextAt(int index, const QString &description, const QString &value)
{
    if (!validIndex(index, ID32->UserTexts.size()))
        return;
    TTXXXWXXXFrame &frame = *ID32->UserTexts[size_t(index)];
    frame.Description = description;
    frame.Value = value;
    frame.Present = true;
}

// ---------------------------------------------------------------- lyrics

int TMP3Object::GetLyricsCount() const { return int(ID32->Lyrics.size()); }

// An index out of range and a frame without lyrics both give an empty text; GetLyricsCount gives
// the valid range.
QString TMP3Object::GetLyricsText(int index) const
{
    return validIndex(index, ID32->Lyrics.size()) ? ID32->Lyrics[size_t(index)]->Lyrics : QString();
}

void TMP3Object::ClearLyricsFrames() { ID32->ClearLyrics(); }

// Replaces the whole list by n blank frames, to be filled one by one with SetLyricsAt.
void TMP3Object::SetLyricsFrameCount(int n)
{
    ID32->ClearLyrics();
    for (int i = 0; i < n; ++i)
        ID32->Lyrics.push_back(std::make_unique<TUSLTFrame>(QStringLiteral("USLT")));
}

void TMP3Object::SetLyricsAt(int index, const QString &language, const QString &description, const QString &lyrics)
{
    if (!validIndex(index, ID32->Lyrics.size()))
        return;
    TUSLTFrame &frame = *ID32->Lyrics[size_t(index)];
    frame.Present = true;
    // An ID3v2 language code is three characters long, so a longer text is cut: "English" is
    // stored as "Eng".
    frame.Language = language.left(3);
    frame.Description = description;
    frame.Lyrics = lyrics;
}

// ---------------------------------------------------------------- pictures

int TMP3Object::GetPictureCount() const { return ID32->PictureCount; }
bool TMP3Object::HasPictures() const { return GetPictureCount() > 0; }

// A picture index must lie within both the count met by the read and the list.
static const TAPICFrame *pictureAt(const TID32Object &tag, int index)
{
    // The two limits can differ, since AddPicture lengthens the list without raising PictureCount.
    // With a count of 1 and two frames in the list, index 1 gives null.
    if (index < 0 || index >= tag.PictureCount || size_t(index) >= tag.Pictures.size())
        return nullptr;
    return tag.Pictures[size_t(index)].get();
}

QString TMP3Object::GetPictureDescription(int index) const
{
    const TAPICFrame *p = pictureAt(*ID32, index);
    // The placeholder stands for an empty description and also for an index without a picture, so
    // the answer does not tell whether the picture exists.
    return p && !p->Description.isEmpty() ? p->Description : QString::fromLatin1(kNoDescription);
}

QString TMP3Object::GetPictureTypeName(int index) const
{
    const TAPICFrame *p = pictureAt(*ID32, index);
    return p ? p->GetPictureTypeName() : QString();
}

QString TMP3Object::GetPictureFileExt(int index) const
{
    const TAPICFrame *p = pictureAt(*ID32, index);
    return p ? p->GetFileExtForMIME() : QString();
}

// 3 is the ID3v2 picture type of the front cover.
int TMP3Object::FindFrontCover() const { return FindPictureByType(3); }

int TMP3Object::FindPictureByType(int pictureType) const
{
    // A negative count is raised to 0 before the cast, where it would turn into a huge number; the
    // size of the list then limits the loop. Frames beyond PictureCount are not searched, which
    // SetFrontCoverFromFile makes up for with a loop of its own.
    const size_t n = qMin(size_t(qMax(0, ID32->PictureCount)), ID32->Pictures.size());
    for (size_t i = 0; i < n; ++i) {
        if (ID32->Pictures[i]->PictureType == pictureType)
            return int(i);
    }
    return -1;
}

void TMP3Object::ClearPictures() { ID32->ClearPictures(); }
void TMP3Object::ClearPictures2() { ID32->ClearPictures(); }

// Replaces the list by n blank frames for SetPictureFromFile to fill. The loop does not raise
// PictureCount, so the getters that go through pictureAt do not follow the new length;
// SetPictureFromFile, SavePictureToStream and ExtractPictureToFolder check against the list
// itself.
void TMP3Object::SetPictureCount(int n)
{
    ID32->ClearPictures();
    for (int i = 0; i < n; ++i)
        ID32->Pictures.push_back(std::make_unique<TAPICFrame>());
}

int TMP3Object::AddPicture()
{
    ID32->Pictures.push_back(std::make_unique<TAPICFrame>());
    // The answer is the new length of the list and not an index: the frame just added sits at the
    // result minus 1.
    return int(ID32->Pictures.size());
}

// The file is read completely before the frame is touched, so a failure to open or read it is
// shown and leaves the old picture as it was. The index is checked against the list and not
// against PictureCount, which lets it fill frames that were just added. A bad index answers false
// without a message.
bool TMP3Object::SetPictureFromFile(int index, const QString &description, int pictureType, const QString &extension,
                                    const QString &fileName)
{
    if (!validIndex(index, ID32->Pictures.size()))
        return false;
    TAPICFrame &frame = *ID32->Pictures[size_t(index)];
    QFile file;
    if (QString why; !RegularFile::Open(file, fileName, QIODevice::ReadOnly, &why)) {
        TagModelServices::userInterface().showError(QString::fromLatin1(kMsgEmbedPicture).arg(fileName, why));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no error result of its own and may return just part of the file, so the device
    // is asked. Without this test a cut-off picture would be stored as a good one.
    if (file.error() != QFileDevice::NoError) {
        TagModelServices::userInterface().showError(
            QString::fromLatin1(kMsgEmbedPicture).arg(fileName, file.errorString()));
        return false;
    }
    frame.Present = true;
    frame.Description = description;
    frame.PictureType = quint8(pictureType);
    // What the bytes say wins over the name the caller gives.
    const QString mime = PictureMIMEFromSignature(bytes);
    // The extension serves as a fallback for bytes whose signature is not known: PNG data passed
    // with "bmp" still gets the PNG type.
    if (!mime.isEmpty())
        frame.MIMEType = mime;
    else
        frame.SetMIMEForFileExt(extension.toLower());
    frame.Picture = bytes;
    frame.PictureSize = bytes.size();
    // The mark belonged to the bytes that have just been replaced.
    frame.Damaged = false;
    return true;
}

bool TMP3Object::SetFrontCoverFromFile(const QString &fileName, const QString &description)
{
    int index = FindFrontCover();
    if (index < 0) {
        // A picture beyond the read count is new; look there too before adding one.
        for (size_t i = 0; i < ID32->Pictures.size(); ++i) {
            // FindFrontCover has already searched the positions below PictureCount. With a count
            // of 2 and three frames it looked at 0 and 1, and this loop adds position 2. Without
            // it, setting the cover twice before the file is read again would add a second front
            // cover.
            if (ID32->Pictures[i]->PictureType == 3 && int(i) >= ID32->PictureCount) {
                index = int(i);
                break;
            }
        }
    }
    // AddPicture answers the new length, so 1 is taken off to get the position of the added frame.
    if (index < 0)
        index = AddPicture() - 1;
    // "bmp" counts only if the file's first bytes announce no known type; a JPEG or PNG cover
    // still gets its own MIME type.
    return SetPictureFromFile(index, description, 3, QStringLiteral("bmp"), fileName);
}

bool TMP3Object::SavePictureToStream(QIODevice *stream, int index) const
{
    if (!stream || !validIndex(index, ID32->Pictures.size()))
        return false;
    // Writing begins at the start of the stream, wherever its position was before.
    stream->seek(0);
    const QByteArray &bytes = ID32->Pictures[size_t(index)]->Picture;
    // A write that fails or stops short answers false. A picture without bytes counts as written,
    // as both sides are 0.
    return stream->write(bytes) == bytes.size();
}

QString TMP3Object::ExtractPictureToFolder(const QString &path, const QString &extra, int index) const
{
    Q_UNUSED(extra);
    // Shows the message and gives back the empty text that means failure, so each error exit is a
    // single return.
    auto failed = [](const QString &message) {
        TagModelServices::userInterface().showError(QString::fromLatin1(kMsgExtractPicture) + message);
        return QString();
    };
    if (!validIndex(index, ID32->Pictures.size()))
        return failed(QStringLiteral("No picture at index %1").arg(index));
    QString error;
    const QString target = ExportPictureFrame(*ID32->Pictures[size_t(index)], path, error);
    return target.isEmpty() ? failed(error) : target;
}

QString TMP3Object::ExtractPictureToFolder2(const QString &path, const QString &extra, int index) const
{
    return ExtractPictureToFolder(path, extra, index);
}

bool TMP3Object::HasDamagedPicture() const { return ID32->HasDamagedPicture(); }

// ---------------------------------------------------------------- comments

int TMP3Object::GetCommentCount() const { return int(ID32->Comments.size()); }

// An index out of range gives an empty text and a comment without description gives the
// placeholder, so here the two cases can be told apart, unlike in GetPictureDescription.
QString TMP3Object::GetCommentDescription(int index) const
{
    if (!validIndex(index, ID32->Comments.size()))
        return QString();
    const QString d = ID32->Comments[size_t(index)]->Description;
    return d.isEmpty() ? QString::fromLatin1(kNoDescription) : d;
}

QString TMP3Object::GetCommentText(int index) const
{
    if (!validIndex(index, ID32->Comments.size()))
        return QString();
    const TCOMMFrame &c = *ID32->Comments[size_t(index)];
    // Comments in which MusicMatch or SongsDB keep their values are shown as empty texts and not
    // skipped, so that an index means the same frame here, in GetCommentDescription and in
    // GetCommentCount.
    return c.IsMusicMatch || c.IsSongsDB ? QString() : c.Text;
}

void TMP3Object::ClearComments(bool all)
{
    if (all) {
        ID32->ClearComments();
        return;
    }
    // The ordinary comments only: the described ones belong to other programs.
    auto &list = ID32->Comments;
    // remove_if moves the comments to keep to the front in their old order, and erase then
    // destroys the rest. Indexes taken before this call no longer fit.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const std::unique_ptr<TCOMMFrame> &c) { return c->IsOrdinary(); }),
               list.end());
}

// Drops all comments, the described ones of other programs included, and leaves n blank frames for
// SetCommentAt.
void TMP3Object::SetCommentCount(int n)
{
    ID32->ClearComments();
    for (int i = 0; i < n; ++i)
        ID32->Comments.push_back(std::make_unique<TCOMMFrame>(QStringLiteral("COMM")));
}

// The one place where a comment's fields are set together. UpdateKind comes last so that it sees
// the new values; GetCommentText and ClearComments decide by the comment's kind and would
// otherwise act on the old one.
static void fillComment(TCOMMFrame &c, const QString &language, const QString &description, const QString &text)
{
    c.Language = language;
    c.Description = description;
    c.Text = text;
    c.Present = true;
    c.UpdateKind();
}

void TMP3Object::AddComment(const QString &language, const QString &description, const QString &text)
{
    auto frame = std::make_unique<TCOMMFrame>(QStringLiteral("COMM"));
    fillComment(*frame, language, description, text);
    ID32->Comments.push_back(std::move(frame));
}

// The description alone selects the frame. The language is overwritten and not compared, so a
// comment with the same description in another language is replaced and no second one is added.
void TMP3Object::SetComment(const QString &language, const QString &description, const QString &text)
{
    if (TCOMMFrame *c = ID32->FindCommentByDescription(description)) {
        fillComment(*c, language, description, text);
        return;
    }
    AddComment(language, description, text);
}

void TMP3Object::SetCommentAt(int index, const QString &language, const QString &description, const QString &text)
{
    if (validIndex(index, ID32->Comments.size()))
        fillComment(*ID32->Comments[size_t(index)], language, description, text);
}

void TMP3Object::ReplaceOrdinaryComment(const QString &text)
{
    auto &list = ID32->Comments;
    // The tag decides which comment is the ordinary one, and the search then finds its position by
    // comparing pointers, since erase needs an iterator. If there is none, the pointer is null and
    // matches no frame in the list, so the search ends at list.end().
    const auto it = std::find_if(list.begin(), list.end(), [shown = ID32->OrdinaryComment()](const auto &c) {
        return c.get() == shown;
    });
    if (it == list.end()) {
        if (!text.isEmpty())
            AddComment(QStringLiteral("XXX"), QString(), text);
        return;
    }
    if (text.isEmpty()) {
        // The frame is taken out of the list and not just marked absent, because GetCommentCount
        // counts every frame in it.
        list.erase(it);
        return;
    }
    (*it)->Text = text;
    (*it)->Present = true;
}

// ---------------------------------------------------------------- private frames, links

void TMP3Object::ClearPrivateFrames() { ID32->ClearPrivateFrames(); }

// Replaces the list by n blank frames; SetPrivateFrameAt fills them and ignores an index outside
// the list.
void TMP3Object::SetPrivateFrameCount(int n)
{
    ID32->ClearPrivateFrames();
    for (int i = 0; i < n; ++i)
        ID32->PrivateFrames.push_back(std::make_unique<TPRIVFrame>());
}

void TMP3Object::SetPrivateFrameAt(int index, const QString &owner, const QString &data)
{
    if (!validIndex(index, ID32->PrivateFrames.size()))
        return;
    TPRIVFrame &frame = *ID32->PrivateFrames[size_t(index)];
    frame.Present = true;
    frame.Owner = owner;
    frame.SetData(data);
}

void TMP3Object::ClearUserURLFrames() { ID32->ClearUserURLs(); }

// ---------------------------------------------------------------- ID3v1

QString TMP3Object::GetID31Title() const { return CutAtZero(ID31->Title); }
// The ID3v1 setters fill their fields with zero characters up to the fixed width. Cutting at the
// first zero undoes that: "Hello" followed by 25 zeros reads as "Hello".
QString TMP3Object::GetID31Artist() const { return CutAtZero(ID31->Artist); }
QString TMP3Object::GetID31Album() const { return CutAtZero(ID31->Album); }
QString TMP3Object::GetID31Comment() const { return CutAtZero(ID31->Comment); }

QString TMP3Object::GetID31YearText() const
{
    // The zero fill has to go before the text is compared. SetID31Year(0) stores "0" and three
    // zero characters; cut, that is "0", which is shown as no year.
    const QString t = TrimTagText(CutAtZero(ID31->Year));
    return t == QLatin1String("0000") || t == QLatin1String("0") ? QString() : t;
}

int TMP3Object::GetID31Year() const { return TagNumber(GetID31YearText()); }

QString TMP3Object::GetID31TrackText() const
{
    // SetID31Track writes a number into TrackText even when there is no track, so the two numbers
    // that mean "none" are turned into an empty text here.
    const QString t = TrimTagText(ID31->TrackText);
    return t == QLatin1String("255") || t == QLatin1String("0") ? QString() : t;
}

int TMP3Object::GetID31TrackNumber() const { return ID31->Track == TID31Object::NoTrack ? 0 : ID31->Track; }
QString TMP3Object::GetID31GenreName() const { return ID31->GenreName; }

void TMP3Object::SetID31Title(const QString &text) { ID31->Title = fixedField(text, 30, 30); }
void TMP3Object::SetID31Artist(const QString &text) { ID31->Artist = fixedField(text, 30, 30); }
void TMP3Object::SetID31Album(const QString &text) { ID31->Album = fixedField(text, 30, 30); }
// Keeps 28 of the 30 characters: ID3v1.1 uses the last two bytes of the comment field for a zero
// byte and the track number. The other text fields use all 30.
void TMP3Object::SetID31Comment(const QString &text) { ID31->Comment = fixedField(text, 28, 30); }
// 1999 fills the four characters exactly; 0 becomes "0" and three zero characters, which
// GetID31YearText reads as no year.
void TMP3Object::SetID31Year(int year) { ID31->Year = fixedField(QString::number(year), 4, 4); }

void TMP3Object::SetID31Track(int number, bool hasTrack)
{
    // Clamped before the cast, because a byte would wrap round: 300 becomes 255 and not 44, and -4
    // becomes 0. TrackText follows from the stored byte, so both fields agree.
    ID31->Track = hasTrack ? quint8(qBound(0, number, 255)) : TID31Object::NoTrack;
    ID31->TrackText = QString::number(ID31->Track);
}

void TMP3Object::SetID31GenreIndex(int index)
{
    const TGenreObject genres;
    // Numbers that do not fit into the tag's one genre byte count as no genre. The name is looked
    // up from the stored byte, so GetID31GenreName matches what will be written.
    ID31->Genre = index < 0 || index > 255 ? TID31Object::NoGenre : quint8(index);
    ID31->GenreName = genres.GetGenreName(ID31->Genre);
}

void TMP3Object::SetID31GenreName(const QString &name)
{
    // Exact match only: the table's look-up ignores case, so check its answer.
    const TGenreObject genres;
    int index = genres.IndexOfGenre(name);
    // For "rock" the look-up finds "Rock", the names differ and the index becomes -1, which is
    // stored as 255. An answer of 255 needs no comparison, since it ends as 255 either way.
    if (index >= 0 && index != 255 && genres.GetGenreName(quint8(index)) != name)
        index = -1;
    SetID31GenreIndex(index < 0 ? 255 : index);
}

// Every value goes through the ID3v1 setters and is cut and filled there. A field missing from the
// ID3v2 tag overwrites its ID3v1 counterpart with an empty or zero value; the old ID3v1 content
// does not survive as a fallback.
void TMP3Object::FillID31FromID32()
{
    SetID31Title(GetID32Title());
    SetID31Artist(GetID32Artist());
    SetID31Album(GetID32Album());
    const TCOMMFrame *comment = ID32->OrdinaryComment();
    SetID31Comment(comment ? comment->Text : QString());
    SetID31Year(GetID32Year());
    const int track = GetID32TrackNumber();
    // GetID32TrackNumber gives 0 for a missing frame, so anything not above 0 is stored as no
    // track.
    SetID31Track(track, track > 0);
    SetID31GenreName(GetID32Genre());
}

// ---------------------------------------------------------------- Lyrics3

static QString joinedRightTrimmed(const QStringList &lines)
{
    // White space is removed at the end alone, so indentation and blank lines further up stay. The
    // lines "a", "" and "" join to "a" with two line breaks and come out as "a"; the test for end
    // above 0 stops the loop on a text that is all blank.
    QString text = lines.join(QStringLiteral("\r\n"));
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

static QString imagePart(const QString &line, int part)
{
    // A part that is missing reads as an empty text: "cover.jpg||Front" has parts 0 and 1, and
    // part 2 is empty.
    return line.split(QStringLiteral("||")).value(part);
}

QString TMP3Object::GetLyrics3Artist() const { return Lyrics3->ExtArtist; }
QString TMP3Object::GetLyrics3Album() const { return Lyrics3->ExtAlbum; }
QString TMP3Object::GetLyrics3Title() const { return Lyrics3->ExtTitle; }
QString TMP3Object::GetLyrics3Author() const { return Lyrics3->Author; }
QString TMP3Object::GetLyrics3Info() const { return joinedRightTrimmed(Lyrics3->InfoLines); }
QString TMP3Object::GetLyrics3Lyrics() const { return joinedRightTrimmed(Lyrics3->LyricsLines); }
// The descriptions give the count because AddLyrics3Image appends to that list alone; the lists of
// files and time stamps can be shorter.
int TMP3Object::GetLyrics3ImageCount() const { return int(Lyrics3->ImageDescriptions.size()); }

// After a read the three parts sit in their own lists; an entry added since
// holds the whole line "file||description||timestamp".
static QString imageEntryPart(const TLyrics3Object &tag, int index, int part)
{
    if (index < 0 || index >= tag.ImageDescriptions.size())
        return QString();
    const QString &entry = tag.ImageDescriptions.at(index);
    // The separator tells the two forms apart. For "cover.jpg||Front||[00:10]" part 0 gives
    // "cover.jpg", part 1 "Front" and part 2 "[00:10]", all from the one entry.
    if (entry.contains(QStringLiteral("||")))
        return imagePart(entry, part);
    const QStringList &list = part == 0 ? tag.ImageFiles : part == 1 ? tag.ImageDescriptions : tag.ImageTimeStamps;
    // The index was checked against the descriptions, so value() is used here: it gives an empty
    // text where one of the other lists is shorter.
    return list.value(index);
}

QString TMP3Object::GetLyrics3ImageFile(int index) const { return imageEntryPart(*Lyrics3, index, 0); }
QString TMP3Object::GetLyrics3ImageDescription(int index) const { return imageEntryPart(*Lyrics3, index, 1); }
QString TMP3Object::GetLyrics3ImageTimeStamp(int index) const { return imageEntryPart(*Lyrics3, index, 2); }

void TMP3Object::SetLyrics3Artist(const QString &text) { Lyrics3->ExtArtist = text; }
void TMP3Object::SetLyrics3Album(const QString &text) { Lyrics3->ExtAlbum = text; }
void TMP3Object::SetLyrics3Title(const QString &text) { Lyrics3->ExtTitle = text; }
void TMP3Object::SetLyrics3Author(const QString &text) { Lyrics3->Author = text; }
void TMP3Object::ClearLyrics3Lyrics() { Lyrics3->LyricsLines.clear(); }
void TMP3Object::AddLyrics3LyricsLine(const QString &line) { Lyrics3->LyricsLines.append(line); }
void TMP3Object::ClearLyrics3Info() { Lyrics3->InfoLines.clear(); }
void TMP3Object::SetLyrics3Info(const QStringList &lines) { Lyrics3->InfoLines = lines; }

void TMP3Object::ClearLyrics3Images()
{
    // The three lists belong together by index and are emptied together. File names left behind
    // would be paired with later entries that contain no "||".
    Lyrics3->ImageDescriptions.clear();
    Lyrics3->ImageFiles.clear();
    Lyrics3->ImageTimeStamps.clear();
}

// Expects the whole line "file||description||timestamp". It goes into the descriptions unsplit,
// and the image getters take it apart on each call. An entry without "||" is read as a bare
// description.
void TMP3Object::AddLyrics3Image(const QString &entry) { Lyrics3->ImageDescriptions.append(entry); }
