// Fields by role whatever the file type: WMA attributes, Vorbis comments, or
// ID3v2 falling back to ID3v1; the system's own frames and the compatibility
// comments; access by field name and the conversions between the tag kinds.

#include "MP3Object.h"

#include "GenreObject.h"
#include "OggVorbisAudioTypeEx.h"
#include "TagText.h"
#include "WMAAudioType.h"

using namespace MP3ObjectConst;

namespace {

// Takes text built from two TwoDigitNumber parts, so 0 and 0 arrive as "00/00" and become empty. A
// number without a total, such as "01/00", is kept as it is.
QString emptyWhenNoSet(const QString &text)
{
    return text == QLatin1String("0/0") || text == QLatin1String("00/00") ? QString() : text;
}

} // namespace

// ---------------------------------------------------------------- free functions

QString NormalizeYearText(const QString &text)
{
    // Only these exact texts count as no year. Nothing is trimmed or parsed, so "0001" or " 0"
    // would pass through unchanged.
    if (text == QLatin1String("0000") || text == QLatin1String("0") || text == QLatin1String("1")
        || text == QLatin1String("-1"))
        return QString();
    return text;
}

QString NormalizeTrackText(const QString &text)
{
    // Whole texts are compared, so "00/12" is kept: it still carries a total. "0-1" is what
    // TwoDigitNumber makes of -1, which is why it stands among the texts for no track.
    static const QStringList none = {QStringLiteral("0/0"), QStringLiteral("/0"),    QStringLiteral("00/0"),
                                     QStringLiteral("0"),   QStringLiteral("00"),    QStringLiteral("00/00"),
                                     QStringLiteral("-1"),  QStringLiteral("0-1")};
    return none.contains(text) ? QString() : text;
}

QString TwoDigitNumber(int n)
{
    // Negative numbers get the zero as well: 7 gives "07", 12 gives "12" and -1 gives "0-1".
    // NormalizeTrackText counts on that last form.
    return n <= 9 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

int SongsDBPreferenceFromText(const QString &text)
{
    static const QStringList words = {QStringLiteral("Poor copy"), QStringLiteral("Fair copy"),
                                      QStringLiteral("Good copy"), QStringLiteral("Very good copy"),
                                      QStringLiteral("Excellent copy")};
    // indexOf gives -1 for a text that is not in the list, so an unknown text becomes 0 and "Good
    // copy" becomes 3. The list must keep the order of the one in SongsDBPreferenceText, or a
    // stored preference would read back as another.
    return int(words.indexOf(text)) + 1;
}

QString SongsDBPreferenceText(int n)
{
    static const QStringList words = {QStringLiteral("Poor copy"), QStringLiteral("Fair copy"),
                                      QStringLiteral("Good copy"), QStringLiteral("Very good copy"),
                                      QStringLiteral("Excellent copy")};
    // The range test guards the list access; 0, the value for no preference, gives an empty text.
    return n >= 1 && n <= 5 ? words.at(n - 1) : QString();
}

// ---------------------------------------------------------------- helpers

QString TMP3Object::vorbis(const char *name) const
{
    // Empty both when the audio object is not an Ogg one (or there is none) and when the lookup
    // finds no text, so callers can't tell these cases apart.
    const auto *ogg = dynamic_cast<const TOggVorbisAudioTypeEx *>(AudioType.get());
    return ogg ? GetVorbisComment(*ogg, QString::fromLatin1(name)) : QString();
}

void TMP3Object::setVorbis(const char *name, const QString &value)
{
    // The leading :: is needed: the setter macro further down also makes a member named
    // SetVorbisComment, with one parameter, and inside the class that name hides the free
    // function. On an object that is not Ogg the value is dropped silently.
    if (auto *ogg = dynamic_cast<TOggVorbisAudioTypeEx *>(AudioType.get()))
        ::SetVorbisComment(*ogg, QString::fromLatin1(name), value);
}

static const TWMAAudioType *wmaOf(const std::unique_ptr<TAbstractAudioType> &type)
{
    // Null for another audio type and for an empty pointer. The getters test isWMA() as well as
    // this pointer before they read from it.
    return dynamic_cast<const TWMAAudioType *>(type.get());
}

QString TMP3Object::userText(const char *description) const
{
    // A missing frame and a frame with an empty value both read as empty; where the difference
    // matters, HasAlbumID and HasMixTag ask for the frame itself.
    const TTXXXWXXXFrame *f = ID32->FindUserText(QString::fromLatin1(description));
    return f ? f->Value : QString();
}

TCOMMFrame *TMP3Object::musicMatchComment(const char *description) const
{
    const QString d = QString::fromLatin1(description);
    // The flag and the description must both match, so an ordinary comment that happens to carry
    // the same description is passed over. The first match wins, and the returned frame still
    // belongs to the list: deleting the comment ends the pointer's life.
    for (const auto &c : ID32->Comments) {
        if (c->IsMusicMatch && c->Description == d)
            return c.get();
    }
    return nullptr;
}

void TMP3Object::deleteMusicMatchComment(const char *description)
{
    const QString d = QString::fromLatin1(description);
    auto &list = ID32->Comments;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->IsMusicMatch && (*it)->Description == d) {
            // Erasing makes the iterator invalid, so the loop has to end here. One call therefore
            // removes one comment, the same one that musicMatchComment would have found.
            list.erase(it);
            return;
        }
    }
}

QString TMP3Object::ordinaryCommentText() const
{
    const TCOMMFrame *c = ID32->OrdinaryComment();
    return c ? c->Text : QString();
}

// ---------------------------------------------------------------- getters by role

bool TMP3Object::id32InUse() const
{
    // Frames held in the object count even when HasID32Tag says no, so values set there are shown
    // by the getters that ask this first.
    return HasID32Tag() || ID32->HoldsFrames();
}

QString TMP3Object::GetArtist() const
{
    // The pattern of the role getters starts here: WMA attribute, then Vorbis comment, then ID3v2
    // with ID3v1 behind it. An Ogg or WMA answer is final, even when empty; only the last step
    // falls back.
    if (const TWMAAudioType *w = wmaOf(AudioType); isWMA() && w)
        return w->Artist;
    if (isOgg())
        return vorbis("ARTIST");
    const QString v = GetID32Artist();
    // ID3v1 fields have a fixed width and may be padded with blanks, hence the trimming on this
    // side alone. An ID3v2 text made only of blanks is not empty and so hides the ID3v1 value.
    return v.isEmpty() ? GetID31Artist().trimmed() : v;
}

QString TMP3Object::GetTitle() const
{
    if (const TWMAAudioType *w = wmaOf(AudioType); isWMA() && w)
        return w->Title;
    if (isOgg())
        return vorbis("TITLE");
    const QString v = GetID32Title();
    return v.isEmpty() ? GetID31Title().trimmed() : v;
}

QString TMP3Object::GetAlbum() const
{
    if (const TWMAAudioType *w = wmaOf(AudioType); isWMA() && w)
        return w->Album;
    if (isOgg())
        return vorbis("ALBUM");
    const QString v = GetID32Album();
    return v.isEmpty() ? GetID31Album().trimmed() : v;
}

QString TMP3Object::GetYearText() const
{
    QString v;
    if (const TWMAAudioType *w = wmaOf(AudioType); isWMA() && w) {
        v = w->Year;
    } else if (isOgg()) {
        v = vorbis("DATE");
    } else {
        v = GetID32YearText();
        if (v.isEmpty())
            v = GetID31YearText();
    }
    // Placeholders are removed after the source has been chosen: an ID3v2 text of "0000" is not
    // empty, so it ends the search and the result is empty. GetYearEx works in the other order.
    return NormalizeYearText(v);
}

int TMP3Object::GetYear() const
{
    int year = 0;
    if (const TWMAAudioType *w = wmaOf(AudioType); isWMA() && w) {
        year = TagNumber(w->Year);
    } else if (isOgg()) {
        year = TagNumber(vorbis("DATE"));
    } else {
        year = GetID32Year();
        if (year == 0)
            year = GetID31Year();
    }
    // 1 and -1 stand for no year, as in NormalizeYearText. The fallback above tests for 0 only, so
    // an ID3v2 year of 1 gives 0 without ID3v1 being asked.
    return year == 1 || year == -1 ? 0 : year;
}

QString TMP3Object::GetTrackText() const
{
    QString v;
    if (const TWMAAudioType *w = wmaOf(AudioType); isWMA() && w) {
        // A track of 0 becomes "0", which the normalizing at the end turns into an empty text. WMA
        // tracks get no leading zero and no total here: track 3 shows as "3", where ID3v2 would
        // show "03".
        v = QString::number(w->Track);
    } else if (isOgg()) {
        v = vorbis("TRACKNUMBER");
    } else if (id32InUse() || ID31->Loaded) {
        // As for the other roles, an ID3v2 tag without a track leaves the
        // ID3v1 track showing (a file that had only ID3v1 gets an ID3v2 tag
        // with the first edit).
        bool fromID31 = false;
        v = GetTrackTextEx(fromID31);
    }
    return NormalizeTrackText(v);
}

int TMP3Object::GetTrackNumber() const
{
    if (const TWMAAudioType *w = wmaOf(AudioType); isWMA() && w)
        return w->Track;
    if (isOgg())
        return TagNumberPair(vorbis("TRACKNUMBER")).Number;
    // 0 means no track in ID3v2 and lets the ID3v1 number through.
    const int n = GetID32TrackNumber();
    return n != 0 ? n : GetID31TrackNumber();
}

int TMP3Object::GetTrackTotal() const
{
    if (const TWMAAudioType *w = wmaOf(AudioType); isWMA() && w)
        return w->TrackTotal;
    if (isOgg()) {
        const int total = TagNumberPair(vorbis("TRACKNUMBER")).Total;
        const auto *ogg = dynamic_cast<const TOggVorbisAudioTypeEx *>(AudioType.get());
        // A total written inside TRACKNUMBER, as in "3/12", comes first; SeparateTrackTotal serves
        // only when that gives 0. The test for a null ogg has to stand before the member access.
        return total != 0 || !ogg ? total : ogg->SeparateTrackTotal;
    }
    // No fallback to ID3v1 here, since an ID3v1 block has no place for a total.
    return id32InUse() ? GetID32TrackTotal() : 0;
}

QString TMP3Object::GetCDText() const
{
    // Both halves are padded, so a ZV_CD of "1/2" shows as "01/02". When neither number is set,
    // the "00/00" that comes out is turned into an empty text.
    if (isOgg())
        return emptyWhenNoSet(TwoDigitNumber(GetCDNumber()) + QLatin1Char('/') + TwoDigitNumber(GetCDTotal()));
    if (!id32InUse() || isWMA())
        return QString();
    return emptyWhenNoSet(TwoDigitNumber(GetID32CDNumber()) + QLatin1Char('/') + TwoDigitNumber(GetID32CDTotal()));
}

int TMP3Object::GetCDNumber() const
{
    if (isOgg())
        return TagNumberPair(vorbis("ZV_CD")).Number;
    return id32InUse() && !isWMA() ? GetID32CDNumber() : 0;
}

int TMP3Object::GetCDTotal() const
{
    if (isOgg())
        return TagNumberPair(vorbis("ZV_CD")).Total;
    return id32InUse() && !isWMA() ? GetID32CDTotal() : 0;
}

// The roles that an Ogg file keeps in one comment and MPEG audio in one frame,
// read only while the ID3v2 tag is in use.
#define ZV_DEFINE_SIMPLE_ROLE(Getter, VorbisName, ID32Getter)                                                    \
    QString TMP3Object::Getter() const                                                                           \
    {                                                                                                            \
        if (isOgg())                                                                                             \
            return vorbis(VorbisName);                                                                           \
        return id32InUse() && !isWMA() ? ID32Getter() : QString();                                              \
    }
// Each line makes one getter: the quoted name is read for Ogg, the last argument is the method
// called for MPEG audio, and WMA gives an empty text. Preference, situation and tempo have no
// ID3v2 frame here and are read from the compatibility comments made by ZV_DEFINE_MM below.
ZV_DEFINE_SIMPLE_ROLE(GetRemix, "VERSION", GetID32Remix)
ZV_DEFINE_SIMPLE_ROLE(GetPublisher, "ORGANIZATION", GetID32Publisher)
ZV_DEFINE_SIMPLE_ROLE(GetLocation, "LOCATION", GetID32Location)
ZV_DEFINE_SIMPLE_ROLE(GetCopyright, "COPYRIGHT", GetID32Copyright)
ZV_DEFINE_SIMPLE_ROLE(GetSubtitle, "ZV_SUBTITLE", GetID32Subtitle)
ZV_DEFINE_SIMPLE_ROLE(GetAlbumSubtitle, "ZV_ALBUM_SUBTITLE", GetID32SetSubtitle)
ZV_DEFINE_SIMPLE_ROLE(GetBand, "ZV_BAND_ORCH", GetID32Band)
ZV_DEFINE_SIMPLE_ROLE(GetFeaturedArtist, "ZV_FEAT_ARTIST", GetID32FeaturedArtist)
ZV_DEFINE_SIMPLE_ROLE(GetPreference, "ZV_PREFERENCE", GetMusicMatchPreference)
ZV_DEFINE_SIMPLE_ROLE(GetSituation, "ZV_SITUATION", GetMusicMatchSituation)
ZV_DEFINE_SIMPLE_ROLE(GetTempo, "ZV_TEMPO", GetMusicMatchTempo)
#undef ZV_DEFINE_SIMPLE_ROLE

QString TMP3Object::GetBPM() const
{
    if (isOgg())
        return vorbis("ZV_BPM");
    if (!id32InUse() || isWMA())
        return QString();
    QString stored = GetID32BPM();
    stored.remove(QLocale().decimalPoint());
    stored.remove(QLatin1Char('.'));
    stored.remove(QLatin1Char(','));
    return stored;
}

QString TMP3Object::GetMood() const
{
    if (isOgg())
        return vorbis("ZV_MOOD");
    if (!id32InUse() || isWMA())
        return QString();
    // The compatibility comment goes before the mood frame. The test is whether the comment
    // exists, so one with an empty text still hides the frame.
    if (const TCOMMFrame *c = musicMatchComment(kMMMood))
        return c->Text;
    return GetID32Mood();
}

int TMP3Object::GetRating() const
{
    int rating = 0;
    if (isOgg())
        rating = TagNumber(vorbis("ZV_RATING"));
    else if (id32InUse() && !isWMA())
        rating = GetID32Rating();
    // Whatever was stored, callers get 0 to 5: a stored 9 reads as 5 and -1 as 0. GetID32Rating
    // gives the number without these limits.
    return qBound(0, rating, 5);
}

quint8 TMP3Object::GetReleaseType() const
{
    if (isOgg())
        return quint8(TagNumber(vorbis("ZV_RELEASE_TYPE")));
    return id32InUse() && !isWMA() ? GetID32ReleaseType() : 0;
}

QString TMP3Object::GetPartOfSeries() const
{
    // There is no Vorbis comment for this role, so an Ogg file is answered from the ID3v2 object
    // too.
    return id32InUse() && !isWMA() ? GetID32PartOfSeries() : QString();
}

int TMP3Object::GetReleaseYear() const
{
    // WMA answers -1, while a missing year elsewhere is treated as 0; callers have to handle both.
    if (isWMA())
        return -1;
    if (isOgg())
        return TagNumber(vorbis("ZV_RELEASE_YEAR"));
    return GetID32ReleaseYear();
}

QString TMP3Object::GetGenre() const
{
    if (const TWMAAudioType *w = wmaOf(AudioType); isWMA() && w)
        return w->Genre;
    if (isOgg())
        return vorbis("GENRE");
    QString v = id32InUse() ? GetID32Genre() : QString();
    if (v.isEmpty() && ID31->Loaded)
        v = GetID31GenreName();
    return v;
}

QString TMP3Object::GetComment() const
{
    if (const TWMAAudioType *w = wmaOf(AudioType); isWMA() && w)
        return w->Comment.trimmed();
    if (isOgg())
        return vorbis("COMMENT").trimmed();
    // Trimming comes before the test for empty, so an ID3v2 comment made only of blanks lets the
    // ID3v1 comment show.
    QString v = id32InUse() ? ordinaryCommentText().trimmed() : QString();
    if (v.isEmpty() && ID31->Loaded)
        v = GetID31Comment().trimmed();
    return v;
}

// ---------------------------------------------------------------- variants with a source flag

QString TMP3Object::GetArtistEx(bool &fromID31) const
{
    // For WMA and Ogg the flag is not written at all, so a caller must give it a value before the
    // call. The same holds for the other getters of this group.
    if (isWMA() || isOgg())
        return GetArtist();
    fromID31 = false;
    QString v = GetID32Artist();
    if (v.isEmpty()) {
        v = GetID31Artist().trimmed();
        // The flag tells that ID3v2 had nothing, not that ID3v1 had something: with both empty the
        // result is empty and the flag is still true.
        fromID31 = true;
    }
    return v;
}

QString TMP3Object::GetTitleEx(bool &fromID31) const
{
    if (isWMA() || isOgg())
        return GetTitle();
    fromID31 = false;
    QString v = GetID32Title();
    if (v.isEmpty()) {
        v = GetID31Title().trimmed();
        fromID31 = true;
    }
    return v;
}

QString TMP3Object::GetAlbumEx(bool &fromID31) const
{
    if (isWMA() || isOgg())
        return GetAlbum();
    fromID31 = false;
    QString v = GetID32Album();
    if (v.isEmpty()) {
        v = GetID31Album().trimmed();
        fromID31 = true;
    }
    return v;
}

int TMP3Object::GetYearEx(bool &fromID31) const
{
    // The conditional checks the pointer before reading Year, so a file without a WMA object
    // yields an empty text instead of a null access.
    if (isWMA() || isOgg())
        return TagNumber(NormalizeYearText(isOgg() ? vorbis("DATE") : wmaOf(AudioType) ? wmaOf(AudioType)->Year : QString()));
    fromID31 = false;
    // Normalizing before the test lets a placeholder such as "0000" in ID3v2 give way to the ID3v1
    // year.
    QString v = NormalizeYearText(GetID32YearText());
    if (v.isEmpty()) {
        v = NormalizeYearText(GetID31YearText());
        fromID31 = true;
    }
    return TagNumber(v);
}

QString TMP3Object::GetTrackTextEx(bool &fromID31) const
{
    if (isWMA() || isOgg())
        return GetTrackText();
    fromID31 = false;
    QString v;
    if (id32InUse()) {
        // Track 3 of 12 gives "03/12" and track 3 without a total gives "03". Track 0 without a
        // total gives "00", which is normalized to empty and so opens the way to ID3v1. With track
        // 0 and a total of 12, "00/12" stays and ID3v1 is not asked.
        v = TwoDigitNumber(GetID32TrackNumber());
        if (GetID32TrackTotal() != 0)
            v += QLatin1Char('/') + TwoDigitNumber(GetID32TrackTotal());
        v = NormalizeTrackText(v);
    }
    if (v.isEmpty()) {
        fromID31 = true;
        v = GetID31TrackText();
        // One digit is padded to match the ID3v2 form: "7" becomes "07". A "0" becomes "00" and is
        // removed by the last normalizing.
        if (v.size() == 1)
            v.prepend(QLatin1Char('0'));
    }
    return NormalizeTrackText(v);
}

QString TMP3Object::GetGenreEx(bool &fromID31) const
{
    if (isWMA() || isOgg())
        return GetGenre();
    fromID31 = false;
    QString v = GetID32Genre();
    if (v.isEmpty()) {
        v = GetID31GenreName();
        fromID31 = true;
    }
    return v;
}

QString TMP3Object::GetCommentEx(bool &fromID31) const
{
    if (isWMA() || isOgg())
        return GetComment();
    fromID31 = false;
    QString v = id32InUse() ? ordinaryCommentText() : QString();
    // Unlike the artist, title and album variants, the flag turns true only when an ID3v1 block is
    // loaded. The text is not trimmed here, whereas GetComment trims it.
    if (v.isEmpty() && ID31->Loaded) {
        v = GetID31Comment();
        fromID31 = true;
    }
    return v;
}

// ---------------------------------------------------------------- own frames

int TMP3Object::GetID32Rating() const { return TagNumber(userText(kUserTextRating)); }
// The cast keeps the low eight bits only, so a stored 257 would read as 1.
quint8 TMP3Object::GetID32ReleaseType() const { return quint8(TagNumber(userText(kUserTextReleaseType))); }
QString TMP3Object::GetID32PartOfSeries() const { return userText(kUserTextPartOfSeries); }
QString TMP3Object::GetAlbumID() const { return userText(kUserTextAlbumID); }
QString TMP3Object::GetMixTag() const { return userText(kUserTextMixTag); }

void TMP3Object::SetRating(int n)
{
    // The number is stored without a range check; GetRating applies the limits when reading. A
    // rating of 0 removes the frame and the compatibility preference with it, so code that sets
    // both must set the preference afterwards.
    if (n != 0) {
        SetUserText(QString::fromLatin1(kUserTextRating), QString::number(n));
        return;
    }
    ID32->DeleteUserText(QString::fromLatin1(kUserTextRating));
    DeleteMusicMatchPreference();
}

void TMP3Object::SetReleaseType(quint8 n)
{
    if (n != 0)
        SetUserText(QString::fromLatin1(kUserTextReleaseType), QString::number(n));
    else
        DeleteReleaseType();
}

void TMP3Object::SetPartOfSeries(const QString &text)
{
    // An empty text removes the frame instead of storing an empty one.
    if (!text.isEmpty())
        SetUserText(QString::fromLatin1(kUserTextPartOfSeries), text);
    else
        ID32->DeleteUserText(QString::fromLatin1(kUserTextPartOfSeries));
}

void TMP3Object::SetAlbumID(const QString &text)
{
    const QString d = QString::fromLatin1(kUserTextAlbumID);
    bool found = false;
    // The loop runs to the end on purpose: if a tag holds several frames with this description,
    // they all get the new value and can't disagree. An empty text is stored as well, not removed;
    // DeleteAlbumID does the removing.
    for (const auto &f : ID32->UserTexts) {
        if (f->Description == d) {
            f->Value = text;
            f->Present = true;
            found = true;
        }
    }
    if (!found)
        AddUserText(d, text);
}

bool TMP3Object::HasAlbumID() const { return ID32->FindUserText(QString::fromLatin1(kUserTextAlbumID)) != nullptr; }
bool TMP3Object::HasMixTag() const { return ID32->FindUserText(QString::fromLatin1(kUserTextMixTag)) != nullptr; }
void TMP3Object::DeleteReleaseType() { ID32->DeleteUserText(QString::fromLatin1(kUserTextReleaseType)); }
void TMP3Object::DeleteAlbumID() { ID32->DeleteUserText(QString::fromLatin1(kUserTextAlbumID)); }
void TMP3Object::DeleteMixTag() { ID32->DeleteUserText(QString::fromLatin1(kUserTextMixTag)); }

// Makes a getter and a delete method from one name, so both look for the same description. The
// getter does not ask id32InUse; the role getters do that before they call it.
#define ZV_DEFINE_MM(Name, Const)                                                                                \
    QString TMP3Object::GetMusicMatch##Name() const                                                              \
    {                                                                                                            \
        const TCOMMFrame *c = musicMatchComment(Const);                                                          \
        return c ? c->Text : QString();                                                                          \
    }                                                                                                            \
    void TMP3Object::DeleteMusicMatch##Name() { deleteMusicMatchComment(Const); }
ZV_DEFINE_MM(Tempo, kMMTempo)
ZV_DEFINE_MM(Mood, kMMMood)
ZV_DEFINE_MM(Situation, kMMSituation)
ZV_DEFINE_MM(Preference, kMMPreference)
ZV_DEFINE_MM(Bio, kMMBio)
#undef ZV_DEFINE_MM

bool TMP3Object::HasMusicMatchMood() const
{
    // Goes through the tag's lookup by description instead of musicMatchComment, so the
    // IsMusicMatch flag is not tested at this place.
    return ID32->FindCommentByDescription(QString::fromLatin1(kMMMood)) != nullptr;
}

bool TMP3Object::HasMusicMatchPreference() const
{
    return ID32->FindCommentByDescription(QString::fromLatin1(kMMPreference)) != nullptr;
}

int TMP3Object::GetSongsDBPreference() const
{
    const TCOMMFrame *c = ID32->FindCommentByDescription(QString::fromLatin1(kSongsDBPreference));
    // Gives 0 both without the comment and with a text outside the five known ones.
    return c ? SongsDBPreferenceFromText(c->Text) : 0;
}

void TMP3Object::SetSongsDBPreference(int n)
{
    const QString d = QString::fromLatin1(kSongsDBPreference);
    if (n >= 1 && n <= 5) {
        // An existing comment is changed in place, so repeated calls add no duplicates. Present is
        // set again because a frame can be held in the object while marked as absent.
        if (TCOMMFrame *c = ID32->FindCommentByDescription(d)) {
            c->Text = SongsDBPreferenceText(n);
            c->Present = true;
        } else {
            AddComment(QStringLiteral("XXX"), d, SongsDBPreferenceText(n));
        }
        return;
    }
    // Reached for each number outside 1 to 5. The language has to be the "XXX" that AddComment was
    // given above, or the comment added there would not be found.
    ID32->DeleteCommentByDescriptionAndLanguage(d, QStringLiteral("XXX"));
}

// ---------------------------------------------------------------- Vorbis setters

#define ZV_DEFINE_VORBIS_SETTER(Name, Comment)                                                                   \
    void TMP3Object::SetVorbis##Name(const QString &v) { setVorbis(Comment, v); }
// Each line makes one SetVorbis method that hands its text to setVorbis. The quoted names must
// stay the same as those in the getters above, or a value would be written under one name and
// looked for under another. ZV_CD takes number and total in one text, such as "1/2".
ZV_DEFINE_VORBIS_SETTER(Album, "ALBUM")
ZV_DEFINE_VORBIS_SETTER(Artist, "ARTIST")
ZV_DEFINE_VORBIS_SETTER(Comment, "COMMENT")
ZV_DEFINE_VORBIS_SETTER(Copyright, "COPYRIGHT")
ZV_DEFINE_VORBIS_SETTER(Genre, "GENRE")
ZV_DEFINE_VORBIS_SETTER(Organization, "ORGANIZATION")
ZV_DEFINE_VORBIS_SETTER(Date, "DATE")
ZV_DEFINE_VORBIS_SETTER(Version, "VERSION")
ZV_DEFINE_VORBIS_SETTER(Location, "LOCATION")
ZV_DEFINE_VORBIS_SETTER(Title, "TITLE")
ZV_DEFINE_VORBIS_SETTER(TrackNumber, "TRACKNUMBER")
ZV_DEFINE_VORBIS_SETTER(Subtitle, "ZV_SUBTITLE")
ZV_DEFINE_VORBIS_SETTER(AlbumSubtitle, "ZV_ALBUM_SUBTITLE")
ZV_DEFINE_VORBIS_SETTER(Band, "ZV_BAND_ORCH")
ZV_DEFINE_VORBIS_SETTER(FeaturedArtist, "ZV_FEAT_ARTIST")
ZV_DEFINE_VORBIS_SETTER(BPM, "ZV_BPM")
ZV_DEFINE_VORBIS_SETTER(CD, "ZV_CD")
ZV_DEFINE_VORBIS_SETTER(Mood, "ZV_MOOD")
ZV_DEFINE_VORBIS_SETTER(Preference, "ZV_PREFERENCE")
ZV_DEFINE_VORBIS_SETTER(Rating, "ZV_RATING")
ZV_DEFINE_VORBIS_SETTER(Situation, "ZV_SITUATION")
ZV_DEFINE_VORBIS_SETTER(Tempo, "ZV_TEMPO")
ZV_DEFINE_VORBIS_SETTER(ReleaseType, "ZV_RELEASE_TYPE")
ZV_DEFINE_VORBIS_SETTER(ReleaseYear, "ZV_RELEASE_YEAR")
#undef ZV_DEFINE_VORBIS_SETTER

int TMP3Object::GetVorbisTrackNumber() const
{
    const auto *ogg = dynamic_cast<const TOggVorbisAudioTypeEx *>(AudioType.get());
    // Reads the number kept in the Ogg object, while GetTrackNumber parses the TRACKNUMBER comment
    // on each call.
    return ogg ? ogg->TrackNumber : 0;
}

int TMP3Object::GetVorbisTrackTotal() const
{
    const auto *ogg = dynamic_cast<const TOggVorbisAudioTypeEx *>(AudioType.get());
    return ogg ? ogg->TrackTotal : 0;
}

// ---------------------------------------------------------------- by name

void TMP3Object::GetFieldByName(const QString &name, QString &result) const
{
    // Names are matched exactly, with case and with the space in "Album Subtitle". An unknown name
    // leaves result as the caller passed it, so it should be given a value beforehand.
    if (name == QLatin1String("Artist"))
        result = GetArtist();
    else if (name == QLatin1String("Album"))
        result = GetAlbum();
    else if (name == QLatin1String("Title"))
        result = GetTitle();
    else if (name == QLatin1String("Comment"))
        result = GetComment();
    else if (name == QLatin1String("Subtitle"))
        result = GetSubtitle();
    else if (name == QLatin1String("Remix"))
        result = GetRemix();
    else if (name == QLatin1String("Genre"))
        result = GetGenre();
    else if (name == QLatin1String("Album Subtitle"))
        result = GetAlbumSubtitle();
}

void TMP3Object::SetFieldByName(const QString &name, const QString &value)
{
    // Writes to the ID3 objects whatever the audio type is: to both tags where ID3v1 has such a
    // field, else to ID3v2 alone. An unknown name changes no field but still marks the ID3v2 tag
    // as there.
    if (name == QLatin1String("Artist")) {
        SetID32Artist(value);
        SetID31Artist(value);
    } else if (name == QLatin1String("Album")) {
        SetID32Album(value);
        SetID31Album(value);
    } else if (name == QLatin1String("Title")) {
        SetID32Title(value);
        SetID31Title(value);
    } else if (name == QLatin1String("Comment")) {
        ReplaceOrdinaryComment(value);
        SetID31Comment(value);
    } else if (name == QLatin1String("Subtitle")) {
        SetID32Subtitle(value);
    } else if (name == QLatin1String("Remix")) {
        SetID32Remix(value);
    } else if (name == QLatin1String("Genre")) {
        SetID32Genre(value);
        const int index = TGenreObject().IndexOfGenre(value);
        // ID3v1 stores a genre as a number from a fixed list. A name that is not in it gets 255,
        // while the ID3v2 frame set above keeps the full text.
        SetID31GenreIndex(index < 0 ? 255 : index);
    } else if (name == QLatin1String("Album Subtitle")) {
        SetID32SetSubtitle(value);
    }
    // The ID3v1 block keeps telling whether the file has one: the caller
    // decides whether the fields set here go into the file.
    ID32->HasTag = true;
}

// ---------------------------------------------------------------- conversions

void TMP3Object::ConvertVorbisToID32()
{
    const auto *ogg = dynamic_cast<const TOggVorbisAudioTypeEx *>(AudioType.get());
    // Stays false when there is no Ogg object or its comments have not been read; the null test
    // has to come first.
    ID32->FromVorbisComments = ogg && ogg->CommentsRead;
    SetID32Title(GetTitle());
    SetID32Remix(GetRemix());
    SetID32Album(GetAlbum());
    // With TRACKNUMBER "3" and a SeparateTrackTotal of 12 the text brings only the number 3, and
    // the step below adds the 12. With "3/12" the total is already there and that step does
    // nothing.
    SetID32TrackText(GetTrackText());
    // A total kept in a comment of its own goes along, so that an unchanged
    // track writes nothing back.
    if (GetID32TrackNumber() != 0 && GetID32TrackTotal() == 0 && GetTrackTotal() != 0)
        SetID32TrackTotal(GetTrackTotal());
    SetID32Artist(GetArtist());
    SetID32Publisher(GetPublisher());
    // The comment without description, as editors show and change it.
    ReplaceOrdinaryComment(GetComment());
    SetID32Genre(GetGenre());
    SetID32Location(GetLocation());
    SetID32Copyright(GetCopyright());
    SetID32Subtitle(GetSubtitle());
    SetID32SetSubtitle(GetAlbumSubtitle());
    SetID32Band(GetBand());
    SetID32FeaturedArtist(GetFeaturedArtist());
    {
        TTextBPMFrame *bpm = ID32->TBPM();
        const QString text = GetBPM();
        // The text is assigned even when empty, so a tempo left from an earlier conversion does
        // not stay in the frame.
        bpm->Text = text;
        bpm->Present = !text.isEmpty();
    }
    SetID32CDNumber(GetCDNumber());
    SetID32CDTotal(GetCDTotal());
    // Comes after both setters so that it has the last word: 0 and 0 leave the frame marked as
    // absent, while a disc number or a total alone is enough to keep it.
    ID32->TPOS()->Present = GetCDNumber() != 0 || GetCDTotal() != 0;
    SetID32Mood(GetMood());
    SetComment(QStringLiteral("XXX"), QString::fromLatin1(kMMSituation), GetSituation());
    SetComment(QStringLiteral("XXX"), QString::fromLatin1(kMMTempo), GetTempo());
    SetRating(GetRating());
    // After the rating: a rating of 0 deletes the preference comment.
    if (const QString preference = GetPreference(); !preference.isEmpty())
        SetComment(QStringLiteral("XXX"), QString::fromLatin1(kMMPreference), preference);
    SetReleaseType(GetReleaseType());
    // The year goes along, or the way back to the Ogg file would empty DATE;
    // a full date ("2001-05-03") gives its year.
    const QString date = GetYearText().trimmed();
    // Counts the leading digits only. A date that starts with something else, such as "May 2001",
    // gives none, and toInt of the empty text then yields year 0.
    qsizetype digits = 0;
    while (digits < date.size() && date.at(digits).isDigit())
        ++digits;
    SetID32Year(date.left(digits).toInt());
    const int releaseYear = GetReleaseYear();
    SetID32ReleaseYear(releaseYear, releaseYear != 0);
}

void TMP3Object::PrepareForID32v3()
{
    // 2.3 has no featured-artist frame; it may take the band's place, but never
    // over a band that is there.
    TTextFrame *feat = textFrame("TFEA");
    // This has to run before the loop below, which marks TFEA as absent and would make the test
    // fail. A TPE2 holding only blanks counts as no band and is replaced.
    TTextFrame *band = textFrame("TPE2");
    if (feat->Present && (!band->Present || band->Text.trimmed().isEmpty())) {
        band->Text = feat->Text;
        band->Present = !feat->Text.isEmpty();
    }
    // TDRC is written under "TYER" by every ID3v2.3 write.
    for (const char *id : {"TDEN", "TDOR", "TDRL", "TDTG", "TIPL", "TMCL", "TMOO", "TPRO", "TSOA", "TSOP", "TSOT",
                           "TSST", "TFEA", "TSTU"}) {
        // A frame the tag does not hold comes back null and is skipped. Only the mark is cleared:
        // the content stays in the object, but the frame no longer counts as present, so call this
        // just for a 2.3 write.
        if (TID32BaseFrame *f = ID32->SingleFrame(id))
            f->Present = false;
    }
}
