#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// The Lyrics3 v2.00 tag: text fields between the audio data and the ID3v1
// block, closed by a six-digit size and "LYRICS200".
class TLyrics3Object
{
public:
    static constexpr int TrailerSize = 15;     // six size digits and "LYRICS200"
    static constexpr int MaxBodySize = 99999;  // five length digits
    static constexpr int MaxSizeField = 999999;

    TLyrics3Object() = default;

    // id31Size is 128 when the file ends with an ID3v1 block, else 0. The tag
    // must start at or after audioStart (behind any ID3v2 tag) with "LYRICSBEGIN";
    // anything else counts as no tag. Sets Present and TagSize.
    bool FindTag(QIODevice *stream, int id31Size, qint64 audioStart = 0);
    // Reads TagSize bytes at the stream's position (the tag's first byte) and
    // decodes them. False when not even "LYRICSBEGIN" could be read.
    bool ReadFromStream(QIODevice *stream);
    // Decodes a whole tag held in memory (TagSize becomes its length).
    void Decode(const QByteArray &tag);

    // Writes the tag at the stream's position; an object whose fields are all
    // empty writes nothing. False, with nothing written and LastError set, when
    // a text has no 8-bit form or a body or the tag outgrows its digit fields.
    bool WriteToStream(QIODevice *stream);
    // The bytes WriteToStream writes; *ok false in the failure cases above.
    QByteArray ToBytes(bool *ok = nullptr);

    static QString PadNumber(qint64 number, int width);

    // The last field id read was one of the eight known ids.
    bool FieldOK = false;
    QByteArray LyricsBytes;
    QByteArray InfoBytes;
    QByteArray ImageBytes;
    bool Present = false;
    // The size field + 15: the whole tag including the size and end mark.
    qint64 TagSize = 0;
    bool HasLyrics = false;
    bool HasTimeStamps = false;
    QString Author;
    QString ExtAlbum;
    QString ExtArtist;
    QString ExtTitle;
    // After a read: one entry per image line. For a write, callers put one
    // whole line file||description||timestamp per image into ImageDescriptions.
    QStringList ImageDescriptions;
    QStringList ImageTimeStamps;
    QStringList ImageFiles;
    // The image lines exactly as read; written back while ImageDescriptions
    // still holds what the read put there. File names are never opened here.
    QStringList ImageLines;
    QStringList InfoLines;
    QStringList LyricsLines;
    QString LastError;

private:
    bool ReadFieldID(QString &id);
    bool ReadFieldSize(qint64 &size);
    bool ReadFieldBytes(qint64 count, QByteArray &bytes, qint64 limit = -1);
    void DecodeData(const QByteArray &tag);
    void DecodeFields();

    QByteArray Data;
    qint64 Position = 0;
    QString DecodeError;
    // ImageDescriptions as the last read left them.
    QStringList ReadDescriptions;
};
