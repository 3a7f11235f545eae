/*
 * Fills list rows from a tag reader, and builds the child rows for the subtracks of a mix. A file
 * row is filled first; a subtrack row then takes the audio facts and album from it and its other
 * texts from the subtrack. Some steps read members set earlier in the same row, such as the audio
 * type, length and names, so their order matters. Nothing is kept between calls.
 */
#include "MP3ListRow.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/SubtrackManager.h"

#include <limits>

namespace {

constexpr quint8 kLastReleaseType = 7;

// A getter that also tells whether its value came from the ID3v1 tag. The reader
// leaves the flag alone for formats without one, so it starts false each time.
template <typename T, typename Getter>
T fromEither(const TMP3Object &reader, Getter getter, TListItemData &row, TFromID3v1 field)
{
    // The flag is stored for both outcomes, so a reused row does not keep a true left by its
    // previous file.
    bool fromID3v1 = false;
    T value = (reader.*getter)(fromID3v1);
    row.setFromID3v1(field, fromID3v1);
    return value;
}

QString orElse(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

} // namespace

qint32 ListAudioType(quint8 fileTypeCode)
{
    // Any other type code counts as MPEG, which also makes a failed load mark the row as broken in
    // ReadMP3ObjectIntoRow.
    switch (fileTypeCode) {
    case MP3ObjectConst::kTypeMusepack:
        return ZvAudioType::Musepack;
    case MP3ObjectConst::kTypeOggVorbis:
        return ZvAudioType::OggVorbis;
    case MP3ObjectConst::kTypeWMA:
        return ZvAudioType::WMA;
    default:
        return ZvAudioType::MPEG;
    }
}

quint8 ListReleaseType(quint8 stored)
{
    // Values 0 to 7 pass unchanged; 8 and above become 0, the value for no release type.
    return stored > kLastReleaseType ? 0 : stored;
}

void ReadMP3ObjectIntoRow(const TMP3Object &reader, bool loaded, const QString &fullName, qint32 id,
                          const QString &fileDateText, TListItemData &row)
{
    // For "/music/a.mp3" the slash is at 6, giving "a.mp3" and "/music/" with its separator.
    // Without a slash the index is -1, so the whole text is the name and the folder is empty.
    const qsizetype slash = fullName.lastIndexOf(QLatin1Char('/'));
    row.FileTimestamp = reader.FileAge;
    row.Id = id;
    row.FileDateText = fileDateText;
    row.FileExists = true;
    row.FileName = fullName.mid(slash + 1);
    row.Path = fullName.left(slash + 1);

    // Must be set before TagBroken, which reads it: a failed load alone marks only MPEG rows,
    // while the two reader texts mark a row of any type.
    row.AudioType = ListAudioType(reader.FileTypeCode);
    row.MixMaster = 0;

    row.TaggingTime = reader.GetID32TaggingTime();
    row.EncodingTime = reader.GetID32EncodingTime();
    row.Quality = quint8(reader.GetSongsDBPreference());

    row.ChannelMode = reader.GetChannelMode();
    row.Encoder = reader.GetEncoderText();
    row.FormatText = reader.GetFormatText();
    // The list holds 32 bits: a longer length is kept at its largest, never wrapped round.
    row.LengthSeconds = qint32(qMin<qint64>(reader.GetDurationSeconds(), std::numeric_limits<qint32>::max()));
    // Formatted from the limited value, so text and number agree.
    row.LengthText = FormatDuration(row.LengthSeconds, false);
    row.FileSize = reader.GetFileSize();
    row.IsVBR = reader.IsVBR() ? 1 : 0;
    row.Bitrate = reader.GetBitRate();
    row.Frequency = qint32(reader.GetSampleRate());

    // A damaged audio header, or no audio the program reads, shows as a tag that failed to load.
    row.TagBroken = (row.AudioType == ZvAudioType::MPEG && !loaded) || !reader.StreamDamage.isEmpty() ||
                    !reader.NotReadableAudio.isEmpty();
    row.TagKind = reader.GetTagKind();
    row.IsSubtrack = false;

    row.BandOrchestra = reader.GetBand();
    row.Conductor = reader.GetID32Conductor();

    row.Artist = fromEither<QString>(reader, &TMP3Object::GetArtistEx, row, TFromID3v1::Artist);
    row.Album = fromEither<QString>(reader, &TMP3Object::GetAlbumEx, row, TFromID3v1::Album);
    row.Title = fromEither<QString>(reader, &TMP3Object::GetTitleEx, row, TFromID3v1::Title);
    row.Comment = fromEither<QString>(reader, &TMP3Object::GetCommentEx, row, TFromID3v1::Comment);
    row.Genre = fromEither<QString>(reader, &TMP3Object::GetGenreEx, row, TFromID3v1::Genre);
    row.RecordingYear = fromEither<int>(reader, &TMP3Object::GetYearEx, row, TFromID3v1::Year);
    row.ReleaseYear = reader.GetID32ReleaseYear();
    row.TrackNumber = reader.GetTrackNumber();
    row.TrackTotal = reader.GetTrackTotal();
    // Called for its flag alone; the returned text is dropped because the track is shown from
    // TrackNumber and TrackTotal.
    fromEither<QString>(reader, &TMP3Object::GetTrackTextEx, row, TFromID3v1::Track);

    row.Subtitle = reader.GetSubtitle();
    row.Remix = reader.GetRemix();
    row.BPM = reader.GetBPM();
    row.CD = reader.GetCDText();
    row.Tempo = reader.GetTempo();
    row.Mood = reader.GetMood();
    row.Preference = reader.GetPreference();
    row.Situation = reader.GetSituation();
    row.FeaturedArtist = reader.GetFeaturedArtist();
    row.Composer = reader.GetID32Composer();
    row.Copyright = reader.GetID32Copyright();
    row.EncodedBy = reader.GetID32EncodedBy();
    row.Media = reader.GetID32MediaName();
    row.OriginalYear = reader.GetID32OriginalReleaseYear();
    row.Produced = reader.GetID32Produced();
    row.Publisher = reader.GetPublisher();
    row.SoftwareSettings = reader.GetID32EncoderSettings();
    row.Lyricist = reader.GetID32Lyricist();
    row.AlbumSubtitle = reader.GetAlbumSubtitle();
    row.Language = reader.GetID32Language();
    row.OriginalArtist = reader.GetID32OriginalArtist();
    row.OriginalTitle = reader.GetID32OriginalAlbum();
    row.OriginalLyricist = reader.GetID32OriginalLyricist();

    // The fallbacks need Album, Artist and Title filled above; moved earlier, they would copy what
    // the row held before.
    row.AlbumSortOrder = orElse(reader.GetID32AlbumSortOrder(), row.Album);
    row.ArtistSortOrder = orElse(reader.GetID32ArtistSortOrder(), row.Artist);
    row.TitleSortOrder = orElse(reader.GetID32TitleSortOrder(), row.Title);

    row.EncodingDate = reader.GetID32EncodingTime();
    row.FileOwner = reader.GetID32FileOwner();
    row.OriginalFileName = reader.GetID32OriginalFileName();
    row.Studio = reader.GetLocation();

    row.PictureCount = reader.GetPictureCount();
    row.Rating = quint8(reader.GetRating());
    row.ReleaseType = ListReleaseType(reader.GetReleaseType());
    row.HasAlbumId = reader.HasAlbumID();
    row.PartOfSeries = reader.GetPartOfSeries();
}

TListItemData MakeSubtrackRow(const TListItemData &fileRow, const TSubtrack &subtrack)
{
    // Starts from an empty record, so what is not set below keeps its default: Id and TagKind stay
    // 0, and without Path and FileName, FullName() is empty.
    TListItemData row;
    row.FileTimestamp = fileRow.FileTimestamp;
    row.FileDateText = fileRow.FileDateText;
    row.TagBroken = false;
    row.Album = fileRow.Album;
    row.FileExists = true;
    row.AudioType = fileRow.AudioType;
    row.ChannelMode = fileRow.ChannelMode;
    row.Encoder = fileRow.Encoder;
    row.FormatText = fileRow.FormatText;
    // This is the size of the whole file, not the subtrack's share, so adding up a file row and
    // its subtracks counts the same bytes repeatedly.
    row.FileSize = fileRow.FileSize;
    row.IsVBR = fileRow.IsVBR;
    row.Bitrate = fileRow.Bitrate;
    row.Frequency = fileRow.Frequency;
    // IsMixRow() needs both this 1 and IsSubtrack; setting one alone would not mark the row as
    // part of a mix.
    row.MixMaster = 1;
    row.IsSubtrack = true;

    row.Artist = subtrack.Artist;
    row.FeaturedArtist = subtrack.FeaturedArtist;
    row.Remix = subtrack.Remix;
    row.Title = subtrack.Title;
    row.Subtitle = subtrack.Subtitle;
    // Both numbers are padded to two digits: disc 1 of 2 becomes "01/02", and zeros give "00/00"
    // instead of an empty text.
    row.CD = QStringLiteral("%1/%2")
                 .arg(subtrack.CurrentCD, 2, 10, QLatin1Char('0'))
                 .arg(subtrack.TotalCD, 2, 10, QLatin1Char('0'));
    // The mix tag stores -1 for a subtrack without release year.
    row.ReleaseYear = qMax(0, subtrack.ReleaseYear);
    row.BPM = subtrack.BPM;
    row.Genre = subtrack.Genre;
    row.Mood = subtrack.Mood;
    row.Preference = subtrack.Preference;
    row.Situation = subtrack.Situation;
    row.Tempo = subtrack.Tempo;
    row.Lyricist = subtrack.Lyricist;
    row.Composer = subtrack.Composer;
    row.Studio = subtrack.Studio;
    row.BandOrchestra = subtrack.Band;
    row.Conductor = subtrack.Conductor;
    // The length is the subtrack's own, unlike the size and bitrate, which come from the file row.
    row.LengthSeconds = subtrack.SongLength;
    row.LengthText = FormatDuration(subtrack.SongLength, false);
    row.Rating = subtrack.Rating;
    return row;
}
