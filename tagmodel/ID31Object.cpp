/*
 * Converts between the 128-byte ID3v1 block at the end of an audio file and separate text, track
 * and genre fields. ReadFromStream hands a block to FromBytes, and WriteToStream writes what
 * ToBytes builds. Both work at the stream's current position, so the caller has to seek first.
 * Texts pass through Windows-1252 in both directions.
 */
#include "ID31Object.h"

#include "GenreObject.h"
#include "TagText.h"
#include "platform/TextCodecs.h"

#include <QIODevice>

namespace {

// Four zero characters, not an empty string: isEmpty() is false for it until it has been trimmed.
const QString kEmptyYear(4, QChar(0));

QString trimField(const QString &text)
{
    return CutAtZero(TrimTagText(text));
}

// Text as 8-bit bytes, zero-padded or cut to width. ID3v1 has no other
// encoding, so characters outside Windows-1252 become '?'.
void putText(QByteArray &block, int offset, int width, const QString &text)
{
    // Just the text's own bytes are stored; the padding is the zeros the block was filled with
    // beforehand.
    const QByteArray bytes = TextCodecs::toWindows1252(text).left(width);
    for (int i = 0; i < bytes.size(); ++i)
        block[offset + i] = bytes.at(i);
}

} // namespace

QString CutAtZero(const QString &text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

bool TID31Object::HasTag(QIODevice *stream)
{
    if (!stream)
        return false;
    const qint64 size = stream->size();
    // The size test comes first so that the seek offset cannot be negative.
    if (size < BlockSize || !stream->seek(size - BlockSize))
        return false;
    char mark[3];
    // The stream is left three bytes into the block, so reading the whole block afterwards needs
    // another seek.
    return stream->read(mark, 3) == 3 && memcmp(mark, "TAG", 3) == 0;
}

void TID31Object::Clear()
{
    Loaded = false;
    Title.clear();
    Artist.clear();
    Comment.clear();
    Album.clear();
    Year = kEmptyYear;
    Track = NoTrack;
    TrackText.clear();
    Genre = NoGenre;
    GenreName.clear();
}

void TID31Object::TrimFields()
{
    Title = trimField(Title);
    Artist = trimField(Artist);
    Comment = trimField(Comment);
    Album = trimField(Album);
    Year = trimField(Year);
    // "0" stands for no year; HoldsValue and ToBytes treat it that way.
    if (Year.isEmpty())
        Year = QStringLiteral("0");
}

bool TID31Object::HoldsValue() const
{
    // Trimmed copies are compared, so the fields keep their contents. Genre 0 is a real genre and
    // counts as a value, while track 0 does not.
    const QString year = trimField(Year);
    const bool hasYear = !year.isEmpty() && year != QLatin1String("0") && year != QLatin1String("0000");
    return !trimField(Title).isEmpty() || !trimField(Artist).isEmpty() || !trimField(Album).isEmpty() ||
           !trimField(Comment).isEmpty() || hasYear || (Track != 0 && Track != NoTrack) || Genre != NoGenre;
}

bool TID31Object::ReadFromStream(QIODevice *stream)
{
    if (!stream)
        return false;
    const QByteArray block = stream->read(BlockSize);
    return FromBytes(block);
}

bool TID31Object::FromBytes(const QByteArray &block)
{
    // Clearing comes before the checks, so a short or foreign block leaves the object empty rather
    // than with its earlier values.
    Clear();
    if (block.size() != BlockSize || !block.startsWith("TAG"))
        return false;
    const auto text = [&block](int offset, int width) {
        return TextCodecs::fromWindows1252(QByteArrayView(block).sliced(offset, width));
    };
    Title = text(3, 30);
    Artist = text(33, 30);
    Album = text(63, 30);
    Year += text(93, 4);
    Comment = text(97, 28);

    // Byte 125 decides what byte 126 means. The bytes 0 and 5 give track 5; 255 means no track,
    // and TrackText stays empty.
    const quint8 marker = quint8(block.at(125));
    const quint8 next = quint8(block.at(126));
    if (marker == 0) {
        Track = next;
        TrackText = QString::number(next);
    } else if (marker == 255) {
        Track = NoTrack;
    } else {
        // Version 1.0: bytes 125 and 126 are the end of a 30-character comment.
        Comment += text(125, 2);
        Track = NoTrack;
    }

    static const TGenreObject genres;
    Genre = quint8(block.at(127));
    // Numbers above 147 have no name here and become NoGenre, so a later ToBytes does not write
    // the original number back.
    if (Genre > genres.GetMaxIndex())
        Genre = NoGenre;
    GenreName = Genre == NoGenre ? QString() : genres.GetGenreName(Genre);

    TrimFields();
    Loaded = true;
    return true;
}

QByteArray TID31Object::ToBytes()
{
    // A year without a value is reset in the object itself, not just in the block, which is why
    // this method is not const.
    const QString trimmedYear = trimField(Year);
    if (trimmedYear.isEmpty() || trimmedYear == QLatin1String("0")
        || trimmedYear == QLatin1String("0000"))
        Year = kEmptyYear;

    QByteArray block(BlockSize, '\0');
    block.replace(0, 3, "TAG");
    putText(block, 3, 30, Title);
    putText(block, 33, 30, Artist);
    putText(block, 63, 30, Album);
    putText(block, 93, 4, Year);
    putText(block, 97, 28, Comment);
    // The size is counted in encoded bytes. A 30-byte comment without a track fills bytes 97 to
    // 126, right up to the genre at 127; with track 5 it is cut to 28 bytes, followed by 0 and 5.
    if (Track == NoTrack && TextCodecs::toWindows1252(Comment).size() > 28) {
        // A version 1.0 comment of 29 or 30 characters, as read, keeps them all:
        // without a track, bytes 125 and 126 are free for it.
        putText(block, 97, 30, Comment);
    } else if (Track == NoTrack) {
        block[125] = char(255);
        block[126] = 0;
    } else {
        block[125] = 0;
        block[126] = char(Track);
    }
    block[127] = char(Genre);
    return block;
}

bool TID31Object::WriteToStream(QIODevice *stream)
{
    if (!stream)
        return false;
    const QByteArray block = ToBytes();
    // A short write counts as failure, though part of the block may already be in the stream.
    return stream->write(block) == block.size();
}

void TID31Object::CopyTo(TID31Object &other) const
{
    // Fields are copied one by one, so a field added to the class has to be added here as well.
    other.Title = Title;
    other.Artist = Artist;
    other.Comment = Comment;
    other.Album = Album;
    other.Year = Year;
    other.Track = Track;
    other.TrackText = TrackText;
    other.Genre = Genre;
    other.GenreName = GenreName;
    other.Loaded = Loaded;
}
