#pragma once

// One object per audio file: locates and reads its ID3v2, ID3v1 and Lyrics3
// tags and its stream properties, exposes every tag field, and writes the file
// back. Callers create one per file and operation, load, read or change, write
// and free it.

#include "AbstractAudioType.h"
#include "ID31Object.h"
#include "ID32Object.h"
#include "LANObject.h"
#include "Lyrics3Object.h"
#include "MP3ObjectConstUnit.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFile;
class QIODevice;

// Plain ID3v2 text frames with getter, setter and clear operation.
#define ZV_ID32_TEXT_ROLES(X)                                                                                    \
    X(Artist, "TPE1") X(FeaturedArtist, "TFEA") X(Band, "TPE2") X(Conductor, "TPE3")                             \
    X(ArtistSortOrder, "TSOP") X(Title, "TIT2") X(Subtitle, "TIT3") X(Lyricist, "TEXT") X(Composer, "TCOM")      \
    X(TitleSortOrder, "TSOT") X(Copyright, "TCOP") X(Publisher, "TPUB") X(OriginalAlbum, "TOAL")                 \
    X(OriginalArtist, "TOPE") X(OriginalLyricist, "TOLY") X(Album, "TALB") X(AlbumSortOrder, "TSOA")             \
    X(SetSubtitle, "TSST") X(Language, "TLAN") X(Produced, "TPRO") X(Remix, "TPE4") X(Location, "TSTU")          \
    X(MusicianCredits, "TMCL") X(InvolvedPeople, "TIPL") X(EncodedBy, "TENC") X(FileOwner, "TOWN")               \
    X(OriginalFileName, "TOFN") X(EncoderSettings, "TSSE")
// ID3v2 link frames with getter, setter and clear operation.
#define ZV_ID32_URL_ROLES(X)                                                                                     \
    X(ArtistURL, "WOAR") X(PublisherURL, "WPUB") X(AudioFileURL, "WOAF") X(RadioStationURL, "WORS")              \
    X(CommercialURL, "WCOM")
// Frames that only have a clear operation.
#define ZV_ID32_CLEAR_ONLY_ROLES(X)                                                                              \
    X(ContentGroup, "TIT1") X(RadioStationName, "TRSN") X(RadioStationOwner, "TRSO") X(AudioSourceURL, "WOAS")  \
    X(PaymentURL, "WPAY") X(CopyrightURL, "WCOP") X(CDIdentifier, "MCDI") X(InitialKey, "TKEY")                  \
    X(Genre, "TCON") X(BPM, "TBPM") X(Track, "TRCK") X(PartOfSet, "TPOS") X(Year, "TDRC")                        \
    X(ReleaseYear, "TDRL") X(OriginalReleaseYear, "TDOR") X(EncodingTime, "TDEN")

// Result codes of CheckFreeDiskSpace.
enum : int { kFreeSpaceOk = 0, kFreeSpaceCancel = 1, kFreeSpaceRetry = 2, kFreeSpaceAbort = 4 };

// "A" archive, "H" hidden, "R" read-only, "S" system; here only a leading dot
// (hidden) and a missing owner write bit (read-only) exist.
QString GetFileAttributeLetters(const QString &fileName);
// -1 when the file cannot be opened.
qint64 GetFileSizeByName(const QString &fileName);
// 0 when the file's own file system has more than required bytes free
// (callers include their margin); otherwise asks Cancel/Abort/Retry and
// answers 1, 4 or 2.
int CheckFreeDiskSpace(const QString &fileName, qint64 required);
// Tests stand in for the file system's free bytes (null restores the real query).
void SetFreeDiskSpaceProbeForTests(std::function<qint64(const QString &)> probe);
// Packed date (high 16 bits) and time (low 16 bits), local time.
qint32 PackedFileDateTime(const QDateTime &time);
// The local date and time of a packed date and time (even seconds); false, and
// both invalid, when it holds no date or time, as 0 and -1 do.
bool UnpackFileDateTime(qint32 packed, QDate &date, QTime &time);
QDateTime UnpackFileDateTime(qint32 packed);

// "0000", "0", "1", "-1" give an empty text.
QString NormalizeYearText(const QString &text);
// "0/0", "/0", "00/0", "0", "00", "00/00", "-1", "0-1" give an empty text.
QString NormalizeTrackText(const QString &text);
// 5 → "05", 0 → "00", -1 → "0-1".
QString TwoDigitNumber(int n);
int SongsDBPreferenceFromText(const QString &text);
QString SongsDBPreferenceText(int n);
// The MIME type a picture's first bytes announce (JPEG, PNG, GIF, BMP); empty
// when none of them.
QString PictureMIMEFromSignature(const QByteArray &bytes);

// The arguments of the ID3v2 commits by name: the audio file, the side file,
// the padding of a rewrite, the side file's tag size and the file's (-1 none).
struct TID32CommitArgs {
    QString FileName;
    QString SideFileName;
    int PadSize = 2048;
    qint64 NewSize = 0;
    qint64 OldSize = -1;
};

class TMP3Object {
public:
    explicit TMP3Object(bool ignoredFlag = false, bool showErrors = false, bool overrideReadOnly = false);
    ~TMP3Object();
    TMP3Object(const TMP3Object &) = delete;
    TMP3Object &operator=(const TMP3Object &) = delete;

    // ---- fields
    QString FileName;
    std::unique_ptr<TAbstractAudioType> AudioType;
    quint8 FileTypeCode = MP3ObjectConst::kTypeMPEG;
    quint8 TagPresence = 0;
    std::unique_ptr<TLANObject> Languages;
    std::unique_ptr<TID32Object> ID32;
    std::unique_ptr<TID31Object> ID31;
    std::unique_ptr<TLyrics3Object> Lyrics3;
    QString Attributes;
    qint32 FileAge = 0;
    bool OverrideReadOnly = false;
    qint64 AudioSize = 0;
    qint64 AudioStart = 0;
    qint64 DataEnd = 0;
    qint64 Lyrics3SideFileSize = 0;
    bool WriteV24 = false;
    bool ShowErrors = false;
    // The audio data for SaveFile. After LoadFile it stands for the byte range
    // [AudioBufferStart, AudioBufferStart + AudioBufferSize) of AudioBufferSource,
    // streamed from there when the file is written, so memory stays constant;
    // AllocAudioBuffer gives an in-memory block instead.
    QByteArray AudioBuffer;
    QString AudioBufferSource;
    qint64 AudioBufferStart = 0;
    qint64 AudioBufferSize = -1;
    bool HasAudioBuffer = false;
    // The file size remembered by GetID32TagSizeOfFile.
    qint64 MeasuredFileSize = 0;
    // The last answer of a free-space box during a write: kFreeSpaceCancel or
    // kFreeSpaceAbort when the user stopped it there.
    int FreeSpaceAnswer = kFreeSpaceOk;
    // With DeferDataSync, a commit that overwrites bytes in place leaves the data
    // sync to its caller and sets DataSyncPending (a caller that writes several
    // pieces into one file syncs it once). Rewrites and growing writes are
    // always synced.
    bool DeferDataSync = false;
    bool DataSyncPending = false;
    // Why the last load or write failed (also shown where the design shows it).
    QString LastError;
    // After a load that read the stream properties: what is wrong with the header of the
    // file's audio ("its Musepack stream header counts ..."), whose getters then give what the
    // header tells truly; empty when nothing is known to be wrong.
    QString StreamDamage;
    // After such a load: why the file is no audio file this program reads ("it holds FLAC
    // audio"), the reader of its kind having found no stream in it; empty when it is one (or
    // holds nothing but tags).
    QString NotReadableAudio;

    // ---- construction and ownership
    void ResetTags();
    void CopyID31To(TMP3Object &other) const;

    // ---- type and presence
    void DetectFileType(const QString &fileName);
    bool HasID32Tag() const;
    bool HasID31Tag() const;
    bool HasLyrics3Tag() const;
    bool HasTagErrors() const;
    void ShowTagErrors() const;
    quint8 GetTagKind() const;
    quint8 GetTagPresence() const;

    // ---- loaders; false when the file cannot be opened (LastError says why)
    bool LoadTags(const QString &fileName, bool readID31, bool parseID32, bool readLyrics3, bool readStreamInfo);
    // Also false when readStreamInfo and the stream reader returned -1.
    bool LoadTagsChecked(const QString &fileName, bool readID31, bool parseID32, bool readLyrics3,
                         bool readStreamInfo);
    bool LoadAudioInfo(const QString &fileName);
    // The tags as a change to be written back starts from them: LoadTags with
    // the ID3v2 tag, and for an Ogg file its Vorbis comments taken into the
    // ID3v2 frames (ConvertVorbisToID32), which the Ogg commit requires.
    bool LoadTagsToWrite(const QString &fileName, bool readID31, bool readLyrics3);
    bool LoadFile(const QString &fileName);
    bool RewriteKeepingTags(const QString &fileName, bool keepID31, bool keepID32, bool keepLyrics3);

    // ---- whole-file writers
    bool SaveFile(const QString &fileName, bool writeID31, bool writeID32, bool writeLyrics3);
    void ClearVorbisComments(const QString &fileName, const QString &extra);
    bool AllocAudioBuffer(qint64 size);
    void FreeAudioBuffer();

    // ---- tag side files
    bool SaveID32ToFile(const QString &sideFileName);
    bool SaveID31ToFile(const QString &sideFileName);
    bool SaveLyrics3ToFile(const QString &sideFileName);
    // Total ID3v2 size of the file (-1 without a tag); remembers the file's size.
    qint64 GetID32TagSizeOfFile(const QString &fileName);
    qint64 GetMeasuredFileSize() const { return MeasuredFileSize; }
    // Commit of an ID3v2 side file whose tag (newSize bytes) is smaller than
    // the file's (oldSize): in place within padSize, else a rewrite with
    // exactly padSize bytes of padding.
    // Failures (the in-place path included) are shown and answer false.
    bool CommitID32File(const QString &fileName, const QString &sideFileName, int padSize, qint64 newSize,
                        qint64 oldSize);
    bool CommitID32File(const TID32CommitArgs &args);
    bool CommitID32FileSameSize(const QString &fileName, const QString &sideFileName, qint64 size);
    // A larger tag, or a file without one (oldSize -1): rewritten with padSize padding.
    bool CommitID32FileGrow(const QString &fileName, const QString &sideFileName, int padSize, qint64 newSize,
                            qint64 oldSize);
    bool CommitID32FileGrow(const TID32CommitArgs &args);
    // An empty side file: the tag was emptied, so the file loses its ID3v2 tag
    // (oldSize bytes at its start) through a verified rewrite.
    bool CommitID32Removal(const QString &fileName, qint64 oldSize);
    // Over the file's ID3v1 block, or appended when it has none.
    bool CommitID31File(const QString &fileName, const QString &sideFileName);
    // Audio, the side file's Lyrics3 tag, then the file's ID3v1 block.
    bool CommitLyrics3File(const QString &fileName, const QString &sideFileName);
    // Index of the "#Zelvar2 Rating" user text, -1 when none.
    int IndexOfRating() const;
    // Sets the Ogg file's Vorbis comments from the fields of an ID3v2 side file
    // and rewrites its comment packet; oggSideFileName is passed on unused.
    // False (nothing changed) on failure, shown and in LastError.
    bool CommitID32FileToOgg(const QString &fileName, const QString &sideFileName, const QString &oggSideFileName);
    bool WriteVorbisFromID32(const QString &fileName, const QString &sideFileName, const QString &oggSideFileName)
    {
        return CommitID32FileToOgg(fileName, sideFileName, oggSideFileName);
    }

    // ---- stream properties
    qint64 GetFileSize() const;
    bool IsVBR() const;
    QString GetBitRateModeText() const;
    quint16 GetBitRate() const;
    QString GetBitRateText() const;
    quint32 GetSampleRate() const;
    QString GetSampleRateText() const;
    qint64 GetDurationSeconds() const;
    QString GetDurationMinutesText() const;
    QString GetDurationSecondsPartText() const;
    QString GetDurationText() const;
    // MPEG codes for every format: 0 stereo, 1 joint stereo, 2 dual, 3 mono, 4 unknown.
    quint8 GetChannelMode() const;
    QString GetEncoderText() const;
    QString GetFormatText() const;

    // ---- ID3v2 frames by role
#define ZV_DECL_TEXT_ROLE(Role, Id)                                                                              \
    QString GetID32##Role() const;                                                                               \
    void SetID32##Role(const QString &text);                                                                     \
    void ClearID32##Role();
    ZV_ID32_TEXT_ROLES(ZV_DECL_TEXT_ROLE)
    ZV_ID32_URL_ROLES(ZV_DECL_TEXT_ROLE)
#undef ZV_DECL_TEXT_ROLE
#define ZV_DECL_CLEAR_ROLE(Role, Id) void ClearID32##Role();
    ZV_ID32_CLEAR_ONLY_ROLES(ZV_DECL_CLEAR_ROLE)
#undef ZV_DECL_CLEAR_ROLE
    QString GetID32InitialKey() const;
    bool HasID32Artist() const;
    bool HasID32Title() const;
    bool HasID32Album() const;
    bool HasID32Mood() const;
    bool HasID32Genre() const;
    bool HasID32Track() const;
    bool HasID32Year() const;
    // Also deletes the "MusicMatch_Mood" comment.
    void ClearID32Mood();
    QString GetID32Mood() const;
    void SetID32Mood(const QString &text);

    static void SetTextFrameValue(TTextFrame *frame, const QString &text);
    static void SetURLFrameValue(TWebFrame *frame, const QString &text);

    QString GetID32Genre() const;
    void SetID32Genre(const QString &text);
    QString GetID32BPM() const;
    void SetID32BPM(const QString &text);

    int GetID32TrackNumber() const;
    int GetID32TrackTotal() const;
    int GetID32CDNumber() const;
    int GetID32CDTotal() const;
    void SetID32TrackText(const QString &text);
    void SetID32CDText(const QString &text);
    void SetID32TrackNumber(int n);
    void SetID32TrackTotal(int n);
    void SetID32CDNumber(int n);
    void SetID32CDTotal(int n);

    QString GetID32YearText() const;
    int GetID32Year() const;
    // 0 removes the frame.
    void SetID32Year(int year);
    void SetID32Year(int year, bool present);
    void SetID32RecordingDate(int month, int day, bool hasDate);
    int GetID32ReleaseYear() const;
    void SetID32ReleaseYear(int year);
    void SetID32ReleaseYear(int year, bool present);
    void SetID32ReleaseDate(int month, int day, bool hasDate);
    QString GetID32OriginalReleaseYearText() const;
    int GetID32OriginalReleaseYear() const;
    void SetID32OriginalReleaseYear(int year, bool present);
    void SetID32OriginalReleaseDate(int month, int day, bool hasDate);
    QString GetID32EncodingTime() const;
    void SetID32EncodingTime(bool present, const QDateTime &dateTime);
    QString GetID32TaggingTime() const;
    void SetTaggingTimeNow();
    QString GetID32MediaName() const;
    int GetID32MediaIndex() const;
    void SetID32MediaType(const QString &longName);

    // ---- ID3v2 frame lists
    int GetUserTextCount() const;
    int IndexOfUserText(const QString &description) const;
    void ClearUserTextFrames();
    void AddUserText(const QString &description, const QString &value);
    void SetUserText(const QString &description, const QString &value);
    void SetUserTextFrameCount(int n);
    void AddEmptyUserText();
    void SetUserTextAt(int index, const QString &description, const QString &value);

    int GetLyricsCount() const;
    QString GetLyricsText(int index) const;
    void ClearLyricsFrames();
    void SetLyricsFrameCount(int n);
    void SetLyricsAt(int index, const QString &language, const QString &description, const QString &lyrics);

    int GetPictureCount() const;
    bool HasPictures() const;
    QString GetPictureDescription(int index) const;
    QString GetPictureTypeName(int index) const;
    QString GetPictureFileExt(int index) const;
    int FindFrontCover() const;
    int FindPictureByType(int pictureType) const;
    void ClearPictures();
    void ClearPictures2();
    void SetPictureCount(int n);
    int AddPicture();
    bool SetPictureFromFile(int index, const QString &description, int pictureType, const QString &extension,
                            const QString &fileName);
    bool SetFrontCoverFromFile(const QString &fileName, const QString &description);
    bool SavePictureToStream(QIODevice *stream, int index) const;
    // Writes the picture into the folder of path under a GUID name of our own;
    // the full name, or an empty text after a failure. extra has no effect.
    QString ExtractPictureToFolder(const QString &path, const QString &extra, int index) const;
    QString ExtractPictureToFolder2(const QString &path, const QString &extra, int index) const;
    bool HasDamagedPicture() const;

    int GetCommentCount() const;
    QString GetCommentDescription(int index) const;
    QString GetCommentText(int index) const;
    void ClearComments(bool all);
    void SetCommentCount(int n);
    void AddComment(const QString &language, const QString &description, const QString &text);
    void SetComment(const QString &language, const QString &description, const QString &text);
    void SetCommentAt(int index, const QString &language, const QString &description, const QString &text);
    // What an editor's comment field writes: the text of the ordinary comment
    // (the first without description, the one GetComment shows) changes,
    // keeping its language; a comment (language "XXX", no description) is
    // added only when the tag has none, and an empty text removes just that
    // frame. Every described comment stays as it is.
    void ReplaceOrdinaryComment(const QString &text);

    void ClearPrivateFrames();
    void SetPrivateFrameCount(int n);
    void SetPrivateFrameAt(int index, const QString &owner, const QString &data);
    void ClearUserURLFrames();

    // ---- ID3v1
    QString GetID31Title() const;
    QString GetID31Artist() const;
    QString GetID31Album() const;
    QString GetID31Comment() const;
    QString GetID31YearText() const;
    int GetID31Year() const;
    QString GetID31TrackText() const;
    int GetID31TrackNumber() const;
    QString GetID31GenreName() const;
    void SetID31Title(const QString &text);
    void SetID31Artist(const QString &text);
    void SetID31Album(const QString &text);
    void SetID31Comment(const QString &text);
    void SetID31Year(int year);
    void SetID31Track(int number, bool hasTrack);
    void SetID31GenreIndex(int index);
    void SetID31GenreName(const QString &name);
    // Every ID3v1 field from the ID3v2 tag: title, artist, album, the ordinary
    // comment, year, track and genre (a name of the genre table, else none).
    void FillID31FromID32();

    // ---- Lyrics3
    QString GetLyrics3Artist() const;
    QString GetLyrics3Album() const;
    QString GetLyrics3Title() const;
    QString GetLyrics3Author() const;
    QString GetLyrics3Info() const;
    QString GetLyrics3Lyrics() const;
    int GetLyrics3ImageCount() const;
    QString GetLyrics3ImageFile(int index) const;
    QString GetLyrics3ImageDescription(int index) const;
    QString GetLyrics3ImageTimeStamp(int index) const;
    void SetLyrics3Artist(const QString &text);
    void SetLyrics3Album(const QString &text);
    void SetLyrics3Title(const QString &text);
    void SetLyrics3Author(const QString &text);
    void ClearLyrics3Lyrics();
    void AddLyrics3LyricsLine(const QString &line);
    void ClearLyrics3Info();
    void SetLyrics3Info(const QStringList &lines);
    void ClearLyrics3Images();
    void AddLyrics3Image(const QString &entry);

    // ---- fields by role, whatever the file type
    QString GetArtist() const;
    QString GetTitle() const;
    QString GetAlbum() const;
    QString GetYearText() const;
    int GetYear() const;
    QString GetTrackText() const;
    int GetTrackNumber() const;
    int GetTrackTotal() const;
    QString GetCDText() const;
    int GetCDNumber() const;
    int GetCDTotal() const;
    QString GetRemix() const;
    QString GetPublisher() const;
    QString GetLocation() const;
    QString GetCopyright() const;
    QString GetSubtitle() const;
    QString GetAlbumSubtitle() const;
    QString GetBand() const;
    QString GetFeaturedArtist() const;
    QString GetBPM() const;
    QString GetMood() const;
    QString GetPreference() const;
    int GetRating() const;
    QString GetSituation() const;
    QString GetTempo() const;
    quint8 GetReleaseType() const;
    QString GetPartOfSeries() const;
    int GetReleaseYear() const;
    QString GetGenre() const;
    QString GetComment() const;

    QString GetArtistEx(bool &fromID31) const;
    QString GetTitleEx(bool &fromID31) const;
    QString GetAlbumEx(bool &fromID31) const;
    int GetYearEx(bool &fromID31) const;
    QString GetTrackTextEx(bool &fromID31) const;
    QString GetGenreEx(bool &fromID31) const;
    QString GetCommentEx(bool &fromID31) const;

    // ---- own frames and compatibility comments
    int GetID32Rating() const;
    quint8 GetID32ReleaseType() const;
    QString GetID32PartOfSeries() const;
    QString GetAlbumID() const;
    QString GetMixTag() const;
    QString GetMixTagText() const { return GetMixTag(); }
    void SetRating(int n);
    void SetReleaseType(quint8 n);
    void SetPartOfSeries(const QString &text);
    void SetAlbumID(const QString &text);
    bool HasAlbumID() const;
    bool HasMixTag() const;
    void DeleteReleaseType();
    void DeleteAlbumID();
    void DeleteMixTag();
    QString GetMusicMatchTempo() const;
    QString GetMusicMatchMood() const;
    QString GetMusicMatchSituation() const;
    QString GetMusicMatchPreference() const;
    QString GetMusicMatchBio() const;
    bool HasMusicMatchMood() const;
    bool HasMusicMatchPreference() const;
    void DeleteMusicMatchTempo();
    void DeleteMusicMatchMood();
    void DeleteMusicMatchSituation();
    void DeleteMusicMatchPreference();
    void DeleteMusicMatchBio();
    int GetSongsDBPreference() const;
    void SetSongsDBPreference(int n);

    // ---- Vorbis comments (Ogg files; kept until the file is rewritten)
    void SetVorbisAlbum(const QString &v);
    void SetVorbisArtist(const QString &v);
    void SetVorbisComment(const QString &v);
    void SetVorbisCopyright(const QString &v);
    void SetVorbisGenre(const QString &v);
    void SetVorbisOrganization(const QString &v);
    void SetVorbisDate(const QString &v);
    void SetVorbisVersion(const QString &v);
    void SetVorbisLocation(const QString &v);
    void SetVorbisTitle(const QString &v);
    void SetVorbisTrackNumber(const QString &v);
    void SetVorbisSubtitle(const QString &v);
    void SetVorbisAlbumSubtitle(const QString &v);
    void SetVorbisBand(const QString &v);
    void SetVorbisFeaturedArtist(const QString &v);
    void SetVorbisBPM(const QString &v);
    void SetVorbisCD(const QString &v);
    void SetVorbisMood(const QString &v);
    void SetVorbisPreference(const QString &v);
    void SetVorbisRating(const QString &v);
    void SetVorbisSituation(const QString &v);
    void SetVorbisTempo(const QString &v);
    void SetVorbisReleaseType(const QString &v);
    void SetVorbisReleaseYear(const QString &v);
    int GetVorbisTrackNumber() const;
    int GetVorbisTrackTotal() const;

    // ---- by name
    // Any other name leaves result unchanged.
    void GetFieldByName(const QString &name, QString &result) const;
    void SetFieldByName(const QString &name, const QString &value);

    // ---- conversions
    void ConvertVorbisToID32();
    void PrepareForID32v3();

private:
    enum class LoadKind { Tags, TagsChecked, AudioInfo, Full, Rewrite };
    struct LoadFlags {
        bool readID31 = false;
        bool parseID32 = false;
        bool readLyrics3 = false;
        bool readStreamInfo = false;
    };
    bool load(const QString &fileName, LoadKind kind, LoadFlags flags, qint64 *streamResult);
    void captureAudioRange(const QString &fileName);
    // Where the audio of AudioBufferSource lies now, when the file changed since
    // it was read (another commit moved it); false when it no longer has the
    // length that was read.
    bool relocateAudio(QString *why);
    bool *deferredSync() { return DeferDataSync ? &DataSyncPending : nullptr; }

    // What the audio's source file was when it was read: a change of any of
    // these means its audio may have moved.
    struct TSourceIdentity {
        quint64 Device = 0;
        quint64 Inode = 0;
        qint64 Size = -1;
        qint64 ModifiedNs = 0;
        static TSourceIdentity Of(const QString &fileName);
        bool operator==(const TSourceIdentity &) const = default;
    };
    TSourceIdentity m_audioSource;
    void readTagLight(QFile &file, const QString &fileName);
    bool rewriteWithTag(const QString &fileName, const QString &sideFileName, int padSize, qint64 newSize,
                        qint64 oldSize);
    void replaceAudioType();
    bool writeWhole(const QString &fileName, bool withID31, bool withID32, bool withLyrics3,
                    const char *errorPrefix);

    TTextFrame *textFrame(const char *id) const;
    TWebFrame *webFrame(const char *id) const;
    QString vorbis(const char *name) const;
    void setVorbis(const char *name, const QString &value);
    bool isOgg() const { return FileTypeCode == MP3ObjectConst::kTypeOggVorbis; }
    bool isWMA() const { return FileTypeCode == MP3ObjectConst::kTypeWMA; }
    // The roles read ID3v2 frames when the file has a tag or a setter has put
    // frames in since; an object loads another file only after ResetTags, so
    // no frames of an earlier file are left to be taken for the new one's.
    bool id32InUse() const;
    QString userText(const char *description) const;
    TCOMMFrame *musicMatchComment(const char *description) const;
    void deleteMusicMatchComment(const char *description);
    QString ordinaryCommentText() const;
};
