/*
 * Reads the stream properties and text attributes of a WMA file out of its ASF header.
 * ReadFromStream resets the object, has the header parsed, then walks its objects and gathers raw
 * values in locals and an Attributes record. The public fields are filled only after the stream
 * values pass a range check, so a refused file keeps the reset values. Assign copies a finished
 * result from another object of the same type.
 */
#include "WMAAudioType.h"

#include "RegularFile.h"
#include "TagText.h"

#include "platform/AsfHeader.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <QIODevice>

namespace {

// Counts UTF-16 units: when unit 250 is the first half of a pair, 249 are kept.
QString cutText(const QString &text)
{
    if (text.size() <= TWMAAudioType::MaxTextLength)
        return text;
    qsizetype n = TWMAAudioType::MaxTextLength;
    // Never keep half of a surrogate pair.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

struct Attributes {
    QString Title, Author, Album, Track, Year, Genre, Description;
    // "WM/TrackNumber", which most encoders write (often as a number), stands
    // in when the file has no "WM/Track".
    QString TrackNumber;
    // Set by presence, not content, so an empty "WM/Track" still takes precedence over
    // "WM/TrackNumber".
    bool HasTrack = false;
    bool HasTrackNumber = false;
};

bool isNumberType(quint16 type)
{
    return type == quint16(Asf::DataType::DWord) || type == quint16(Asf::DataType::QWord)
           || type == quint16(Asf::DataType::Word);
}

// Names match regardless of case and surrounding blanks. The track number is handled first because
// it alone may be stored as a number; the others must be strings.
void storeDescriptor(Attributes &a, const Asf::Descriptor &d)
{
    const QString name = TrimTagText(cutText(d.Name)).toUpper();
    if (name == QLatin1String("WM/TRACKNUMBER")) {
        if (d.Type == quint16(Asf::DataType::UnicodeString))
            a.TrackNumber = cutText(d.Text());
        else if (isNumberType(d.Type))
            a.TrackNumber = QString::number(d.Number());
        else
            return;
        a.HasTrackNumber = true;
        return;
    }
    if (d.Type != quint16(Asf::DataType::UnicodeString))
        return; // other types are skipped and set nothing
    const QString value = cutText(d.Text());
    if (name == QLatin1String("WM/TITLE"))
        a.Title = value;
    else if (name == QLatin1String("WM/AUTHOR"))
        a.Author = value;
    else if (name == QLatin1String("WM/ALBUMTITLE"))
        a.Album = value;
    else if (name == QLatin1String("WM/TRACK")) {
        a.Track = value;
        a.HasTrack = true;
    }
    else if (name == QLatin1String("WM/YEAR"))
        a.Year = value;
    else if (name == QLatin1String("WM/GENRE"))
        a.Genre = value;
    else if (name == QLatin1String("WM/DESCRIPTION"))
        a.Description = value;
}

// The header object is parsed in many small steps: it is read in one piece
// first (up to a bound; a larger one is parsed from the device itself).
bool readHeaderAtOnce(QIODevice *stream, Asf::Header &header)
{
    constexpr qint64 kMaxInMemory = 64 * 1024 * 1024;
    const qint64 fileSize = stream->size();
    const QByteArray start = ReadAudioStreamAt(stream, 0, Asf::HeaderObjectFixedSize);
    if (start.size() < Asf::HeaderObjectFixedSize)
        return Asf::ReadHeader(stream, header);
    // The object's own 64-bit size follows its 16-byte GUID.
    const quint64 stored = qFromLittleEndian<quint64>(start.constData() + 16);
    // The smaller value is taken while unsigned, because a damaged size with the top bit set would
    // turn negative in qint64.
    const qint64 length = qint64(qMin<quint64>(stored, quint64(fileSize)));
    if (length > kMaxInMemory || length < Asf::HeaderObjectFixedSize)
        return Asf::ReadHeader(stream, header);
    QByteArray bytes = ReadAudioStreamAt(stream, 0, length);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool ok = Asf::ReadHeader(&buffer, header);
    // The parser saw a buffer holding just the header, while the duration estimate needs the size
    // of the whole file.
    header.FileSize = fileSize;
    return ok;
}

} // namespace

QString TWMAAudioType::GetChannelModeText() const
{
    return ChannelCountText(ChannelMode);
}

void TWMAAudioType::Reset()
{
    Valid = false;
    FileSize = 0;
    ChannelMode = 0;
    SampleRate = 0;
    Duration = 0;
    BitRate = 0;
    Title.clear();
    Artist.clear();
    Album.clear();
    Track = 0;
    TrackTotal = 0;
    TrackAttribute = QStringLiteral("WM/Track");
    Year.clear();
    Genre.clear();
    Comment.clear();
}

qint64 TWMAAudioType::ReadFromStream(QIODevice *stream, qint64 id3v2Size, bool hasID31,
                                     const QString &fileName)
{
    Q_UNUSED(id3v2Size);
    Q_UNUSED(hasID31);
    Reset();
    ClearFindings();

    Asf::Header header;
    bool ok = false;
    if (stream && stream->isReadable()) {
        ok = readHeaderAtOnce(stream, header);
    } else {
        QFile file;
        if (RegularFile::Open(file, fileName, QIODevice::ReadOnly))
            ok = Asf::ReadHeader(&file, header);
    }
    // NoStream marks a header that could not be read; a header that parses but fails the range
    // check below returns without setting it here.
    if (!ok) {
        NoStream = true;
        return 0;
    }

    quint32 maxBitrate = 0;
    double playSeconds = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint32 averageBytes = 0;
    Attributes attrs;
    // Objects in file order: a later one overwrites what an earlier one stored.
    for (const Asf::HeaderObjectEntry &entry : header.Objects) {
        // A negative index has no parsed record to look up, and at() requires a valid one.
        if (entry.Index < 0)
            continue;
        if (entry.Id == Asf::FilePropertiesObject) {
            // PlayDuration counts units of 100 ns and Preroll milliseconds: 2000000000 and 3000
            // give 200 - 3 = 197 seconds.
            const Asf::FileProperties &fp = header.FileProps.at(entry.Index);
            maxBitrate = fp.MaxBitrate;
            // The play time includes the preroll; a broadcast (flag bit 0) has none.
            playSeconds = (fp.Flags & 1) ? 0.0 : double(fp.PlayDuration) / 1e7 - double(fp.Preroll) / 1000.0;
        } else if (entry.Id == Asf::StreamPropertiesObject) {
            const Asf::StreamProperties &sp = header.Streams.at(entry.Index);
            // Video and other streams must not replace the audio values; of several audio streams
            // the last one stays.
            if (!sp.IsAudio())
                continue;
            channels = sp.Channels;
            sampleRate = sp.SamplesPerSecond;
            averageBytes = sp.AverageBytesPerSecond;
        } else if (entry.Id == Asf::ContentDescriptionObject) {
            const Asf::ContentDescription &cd = header.Contents.at(entry.Index);
            // Unlike an empty descriptor, an empty field here leaves a value from an earlier
            // object in place.
            if (!cd.Title.isEmpty())
                attrs.Title = cutText(cd.Title);
            if (!cd.Author.isEmpty())
                attrs.Author = cutText(cd.Author);
            if (!cd.Description.isEmpty())
                attrs.Description = cutText(cd.Description);
        } else if (entry.Id == Asf::ExtendedContentDescriptionObject) {
            for (const Asf::Descriptor &d : header.ExtendedContents.at(entry.Index))
                storeDescriptor(attrs, d);
        }
    }

    // The bounds also protect the arithmetic below: maxBitrate is never zero as a divisor, and
    // 39999 bytes per second give 319 kbit/s, which fits the 16 bits of GetBitRate.
    const bool valid = maxBitrate >= 1 && maxBitrate <= 319999 && (channels == 1 || channels == 2) &&
                       sampleRate >= 8000 && sampleRate <= 96000 && averageBytes >= 1 &&
                       averageBytes <= 39999;
    if (!valid)
        return 0;

    Valid = true;
    FileSize = header.FileSize;
    ChannelMode = quint8(channels);
    SampleRate = qint32(sampleRate);
    // The size over the maximum rate is far off for short or variable-rate
    // files; it only stands in when the header gives no play time.
    Duration = playSeconds > 0 ? playSeconds : double(FileSize) * 8.0 / double(maxBitrate);
    // No codec ASF carries codes audio below 4 kbit/s: a play time the file's bytes
    // cannot hold at a quarter of that is damage, and no length is known.
    constexpr double kLeastBitsPerSecond = 1000;
    // A file of 1000000 bytes may claim at most 8000 seconds. The estimate from maxBitrate is held
    // to the same limit.
    if (Duration > double(FileSize) * 8.0 / kLeastBitsPerSecond) {
        // The cap at 9.0e18 keeps the conversion to qint64 in range.
        Damage = QStringLiteral("its ASF header gives %1 seconds of audio, more than its %2 bytes can hold")
                     .arg(qint64(qMin(Duration, 9.0e18)))
                     .arg(FileSize);
        Duration = 0;
    }
    BitRate = qint32(averageBytes * 8 / 1000);
    Title = TrimTagText(attrs.Title);
    Artist = TrimTagText(attrs.Author);
    Album = TrimTagText(attrs.Album);
    Year = TrimTagText(attrs.Year);
    Genre = TrimTagText(attrs.Genre);
    Comment = TrimTagText(attrs.Description);
    // Decided after the loop so that the order of the two attributes in the file does not matter.
    const bool byNumber = !attrs.HasTrack && attrs.HasTrackNumber;
    const TTagNumberPair track = TagNumberPair(byNumber ? attrs.TrackNumber : attrs.Track);
    Track = track.Number;
    TrackTotal = track.Total;
    if (byNumber)
        TrackAttribute = QStringLiteral("WM/TrackNumber");
    return 0;
}

void TWMAAudioType::Assign(const TAbstractAudioType &source)
{
    // A source of another type, or the object itself, leaves all fields as they are.
    const auto *other = dynamic_cast<const TWMAAudioType *>(&source);
    if (!other || other == this)
        return;
    AssignFindings(*other);
    Valid = other->Valid;
    FileSize = other->FileSize;
    ChannelMode = other->ChannelMode;
    SampleRate = other->SampleRate;
    Duration = other->Duration;
    BitRate = other->BitRate;
    Title = other->Title;
    Artist = other->Artist;
    Album = other->Album;
    Track = other->Track;
    TrackTotal = other->TrackTotal;
    TrackAttribute = other->TrackAttribute;
    Year = other->Year;
    Genre = other->Genre;
    Comment = other->Comment;
}
