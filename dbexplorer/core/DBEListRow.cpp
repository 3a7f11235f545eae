/*
 * Copies the current record of a list statement into a TListItemData, with Record turning a
 * column's enumeration name into its position. readCommon fills the fields that files and
 * subtracks share. ReadRecord adds the file's own, while the two subtrack readers go through
 * readSubtrackColumns and then take the file's data from the parent row or from the search's extra
 * columns. The query must already stand on a record, since nothing here steps it.
 */
#include "DBEListRow.h"

#include "DBEStatements.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "mainwindow/core/ListColumns.h"
#include "mainwindow/core/MP3ListRow.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

// Reads one statement's record by its column enumeration.
template <typename Column> class Record {
public:
    explicit Record(const QSqlQuery &query) : m_query(query) {}
    QVariant value(Column c) const { return m_query.value(int(c)); }
    // NULL gives "".
    QString text(Column c) const { return value(c).toString(); }
    // NULL or no number gives 0.
    qint32 number(Column c) const { return value(c).toInt(); }

private:
    // Held by reference, so the query must outlive the Record; values are those of the row it
    // stands on at the time of the call.
    const QSqlQuery &m_query;
};

// The columns of a file that its subtracks have too, in either statement.
template <typename C> void readCommon(const Record<C> &r, TListItemData &row)
{
    row.Artist = r.text(C::Artist);
    row.Title = r.text(C::Title);
    row.Remix = r.text(C::Remix);
    row.FeaturedArtist = r.text(C::FeaturedArtist);
    row.Subtitle = r.text(C::Subtitle);
    row.CD = r.text(C::Cd);
    row.ReleaseYear = r.number(C::RelYear);
    row.BPM = r.text(C::Bpm);
    row.LengthSeconds = r.number(C::SongLength);
    // Formed from LengthSeconds, which therefore has to be set first.
    row.LengthText = FormatDuration(row.LengthSeconds, false);
    row.Genre = r.text(C::Genre);
    row.Mood = r.text(C::Mood);
    row.Preference = r.text(C::Preference);
    row.Situation = r.text(C::Situation);
    row.Tempo = r.text(C::Tempo);
    row.Lyricist = r.text(C::Lyricist);
    row.Composer = r.text(C::Composer);
    row.BandOrchestra = r.text(C::BandOrch);
    row.Conductor = r.text(C::Conductor);
    ParseTrackText(r.text(C::Track), row.TrackNumber, row.TrackTotal);
    row.Rating = quint8(r.number(C::Rating));
}

QString fullName(const QString &path, const QString &fileName)
{
    // "/music" and "a.mp3" give "/music/a.mp3"; a root such as "C:/" already ends in the slash and
    // gets no second one.
    return path.endsWith(QLatin1Char('/')) ? path + fileName : path + QLatin1Char('/') + fileName;
}

qint32 partNumber(QStringView text)
{
    bool ok = false;
    // The whole part must be a number: " 12 " gives 12, but "12a" and an empty part give 0.
    const qint32 n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

void ParseTrackText(const QString &text, qint32 &number, qint32 &total)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        number = partNumber(text);
        total = 0;
        return;
    }
    // In "3/12" the slash is at 1, so left(1) is "3" and mid(2) is "12". Only the first slash
    // splits: "3/12/4" leaves "12/4" as the total, which is no number and gives 0.
    number = partNumber(QStringView(text).left(slash));
    total = partNumber(QStringView(text).mid(slash + 1));
}

bool RecordFileExists(int itemType, const QString &path, const QString &fileName)
{
    switch (itemType) {
    case 0:
    case 3:
    case 5:
    case 6:
    case 7:
        // The path is tested first because fullName would turn an empty one into "/name", a file
        // in the root folder.
        return !path.isEmpty() && QFileInfo::exists(fullName(path, fileName));
    default:
        return true;
    }
}

TDBERowReader::TDBERowReader(const QString &dateMask) : m_dateMask(dateMask) {}

void TDBERowReader::ReadRecord(const QSqlQuery &query, TListItemData &row) const
{
    using C = TRecordColumn;
    const Record<C> r(query);
    readCommon(r, row);
    row.Library = r.text(C::Collection);
    row.Volume = r.text(C::Alias);
    row.Path = r.text(C::Path);
    row.FileName = r.text(C::FileName);
    row.Album = r.text(C::Album);
    row.RecordingYear = r.number(C::RecYear);
    row.FileSize = r.value(C::FileSize).toLongLong();
    row.TagKind = quint8(r.number(C::Tags));
    row.IsVBR = quint8(r.number(C::VbrCbr));
    row.Bitrate = r.number(C::Bitrate);
    row.Frequency = r.number(C::Frequency);
    row.ArtistSortOrder = r.text(C::ArtistSortOrder);
    row.TitleSortOrder = r.text(C::TitleSortOrder);
    row.AlbumSortOrder = r.text(C::AlbumSortOrder);
    row.ItemType = quint8(r.number(C::ItemType));
    row.Comment = r.text(C::Comment);
    row.Copyright = r.text(C::Copyright);
    row.EncodedBy = r.text(C::EncodedBy);
    // The column holds a media code; the row shows the name that m_media gives for it.
    row.Media = m_media.GetNameOfCode(r.text(C::Media));
    row.Produced = r.text(C::Produced);
    row.Publisher = r.text(C::Publisher);
    row.SoftwareSettings = r.text(C::SoftwareSettings);
    row.AlbumSubtitle = r.text(C::SetSubtitle);
    row.Language = r.text(C::Lang);
    row.OriginalArtist = r.text(C::OrgArtist);
    row.OriginalTitle = r.text(C::OrgTitle);
    row.OriginalLyricist = r.text(C::OrgLyricist);
    row.OriginalYear = r.number(C::OrgYear);
    row.PictureCount = r.number(C::Pics);
    row.Id = r.number(C::Id);
    row.FileTimestamp = r.number(C::FileTimestamp);
    // Needs FileTimestamp from the line before; the mask only shapes the text, the number stays
    // for comparisons such as the one in FollowFileRating.
    row.FileDateText = FormatFileStamp(row.FileTimestamp, m_dateMask, QString());
    row.AliasId = r.number(C::AliasId);
    row.MixMaster = r.number(C::MixMaster);
    row.ReleaseType = ListReleaseType(quint8(r.number(C::ReleaseType)));
    row.Quality = quint8(r.number(C::Quality));
    row.PartOfSeries = r.text(C::PartOfSeries);
    row.IsSubtrack = false;
    // Must stay behind the item type, path and file name, which it reads back from the row. For
    // file types this asks the disk once per record read.
    row.FileExists = RecordFileExists(row.ItemType, row.Path, row.FileName);
}

void TDBERowReader::readSubtrackColumns(const QSqlQuery &query, TListItemData &row) const
{
    using C = TSubtrackColumn;
    const Record<C> r(query);
    readCommon(r, row);
    // This is a tblMix key, not a tblDetail.id. Code that writes to tblDetail by Id has to look at
    // IsSubtrack first.
    row.Id = r.number(C::MixId);
    // The subtrack statements have no sort order columns, so the plain artist and title stand in.
    row.ArtistSortOrder = row.Artist;
    row.TitleSortOrder = row.Title;
    row.MixMaster = 1;
    row.IsSubtrack = true;
}

TListItemData TDBERowReader::ReadSubtrack(const QSqlQuery &query, const TListItemData &parent) const
{
    TListItemData row;
    readSubtrackColumns(query, row);
    // Taken from the parent, which spares a disk access for each subtrack. The statement for one
    // file's subtracks ends at Rating, so the fields below cannot come from the record.
    row.FileExists = parent.FileExists;
    row.AliasId = parent.AliasId;
    row.Album = parent.Album;
    row.ItemType = parent.ItemType;
    row.Volume = parent.Volume;
    row.Library = parent.Library;
    row.Studio = parent.Studio;
    row.Frequency = parent.Frequency;
    row.Encoder = parent.Encoder;
    row.EncodedBy = parent.EncodedBy;
    return row;
}

TListItemData TDBERowReader::ReadSubtrackResult(const QSqlQuery &query) const
{
    using C = TSubtrackColumn;
    TListItemData row;
    readSubtrackColumns(query, row);
    const Record<C> r(query);
    // Columns from Library on exist only in the SubtrackSearch statement; a SubtrackRows record
    // must go to ReadSubtrack instead.
    row.Library = r.text(C::Library);
    row.Volume = r.text(C::Volume);
    row.Path = r.text(C::Path);
    row.FileName = r.text(C::FileName);
    // The search has no item type column, so the disk is asked directly and not through
    // RecordFileExists.
    row.FileExists = QFileInfo::exists(fullName(row.Path, row.FileName));
    return row;
}
