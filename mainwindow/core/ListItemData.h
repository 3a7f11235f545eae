#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The row record of every file list: one per audio file, with child rows for the
// subtracks of a mixed file. The explorer fills it from the file's tags, the
// database list from the library's rows; the list only shows and sorts it.

// Which of the shown fields came from the ID3v1 tag (index into FromID3v1).
enum class TFromID3v1 : int { Artist, Album, Title, Comment, Genre, Year, Track, Count };

// AudioType values.
namespace ZvAudioType {
enum : qint32 { MPEG = 0, Musepack = 5, OggVorbis = 6, WMA = 7 };
}

struct TListItemData {
    bool TagBroken = false; // the tag of an MPEG file could not be read, or the audio header is damaged
    QString PlaylistId;
    qint32 OrderId = 0;
    quint32 PlayCounter = 0;
    double LastPlayed = 0; // days since 1899-12-30, 0 = never
    QString PartOfSeries;
    quint8 Quality = 0; // 0..5
    QString TaggingTime;
    QString EncodingTime;
    quint8 ReleaseType = 0; // 0 none, 1..7
    bool HasAlbumId = false;
    qint32 AliasId = 0;
    qint32 AudioType = ZvAudioType::MPEG;
    QString FormatText;
    std::array<bool, int(TFromID3v1::Count)> FromID3v1{};
    QString EncodingDate;
    QString FileOwner;
    QString OriginalFileName;
    QString Studio;
    quint8 ChannelMode = 0;
    QString Encoder;
    QString Volume;
    QString Library;
    QString ArtistSortOrder;
    QString AlbumSortOrder;
    QString TitleSortOrder;
    QString Album;
    QString Artist;
    qint32 Bitrate = 0; // kbit/s
    QString BandOrchestra;
    QString BPM;
    QString CD;
    QString Comment;
    QString Composer;
    QString Conductor;
    QString Copyright;
    quint8 IsVBR = 0;
    QString EncodedBy;
    QString FeaturedArtist;
    QString FileName; // without folder
    qint32 Frequency = 0;
    QString Genre;
    qint32 Id = 0;       // database id; in the explorer the running number of the row
    quint8 ItemType = 0; // 0, 3, 5, 6, 7 files, 8 a stream address, 2 an entry without a file
    qint32 LengthSeconds = 0;
    QString Language;
    QString LengthText;
    QString Lyricist;
    QString Media;
    QString Mood;
    qint32 OriginalYear = 0;
    QString OriginalArtist;
    QString OriginalTitle;
    QString OriginalLyricist;
    QString Path; // folder of the file, with its trailing separator
    qint32 PictureCount = 0;
    QString Produced;
    QString Publisher;
    QString Preference;
    qint32 RecordingYear = 0;
    qint32 ReleaseYear = 0;
    QString Remix;
    qint64 FileSize = 0; // bytes; files beyond 4 GB exist
    QString Situation;
    QString AlbumSubtitle;
    QString SoftwareSettings;
    QString Subtitle;
    quint8 TagKind = 0; // 0..10, the codes of TagKindShortTexts
    QString Tempo;
    QString Title;
    qint32 TrackNumber = 0;
    qint32 TrackTotal = 0;
    quint8 Rating = 0; // 0..5
    QString FileDateText;
    qint32 FileTimestamp = 0; // DOS date and time, -1 when missing
    bool FileExists = false;
    bool IsSubtrack = false;
    qint32 MixMaster = 0; // 1 on rows that belong to a mix

    bool fromID3v1(TFromID3v1 field) const { return FromID3v1[std::size_t(field)]; }
    void setFromID3v1(TFromID3v1 field, bool value) { FromID3v1[std::size_t(field)] = value; }

    // A subtrack row of a mix, in any list.
    bool IsMixRow() const { return IsSubtrack && MixMaster == 1; }
    // The file is there, or the row stands for no file at all.
    bool IsPresent() const { return FileExists || ItemType == 2; }
    // Folder and name, with a separator between them when the folder lacks one.
    QString FullName() const
    {
        if (Path.isEmpty() || Path.endsWith(QLatin1Char('/')))
            return Path + FileName;
        return Path + QLatin1Char('/') + FileName;
    }
};

// One selected file: made by the list for the caller, which owns it.
struct TFileItem {
    QString FileName; // folder and name
    qint32 Id = 0;
    bool Exists = false;
};

// Totals of a selection or of a whole list.
struct TSelectionStruct {
    qint32 ItemCount = 0;
    qint64 TotalSize = 0;
    QString TotalLengthText;
    qint32 AverageBitrate = 0;
    qint64 AverageSize = 0;
    QString AverageLengthText;
    double AverageRating = 0;
};
