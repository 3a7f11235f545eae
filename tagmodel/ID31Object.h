#pragma once

#include <QString>

class QIODevice;

// The ID3v1 tag: the fixed 128-byte block at the very end of a file, read in
// its 1.0 and 1.1 layouts and always written as 1.1.
class TID31Object
{
public:
    static constexpr int BlockSize = 128;
    static constexpr quint8 NoTrack = 255;
    static constexpr quint8 NoGenre = 255;

    TID31Object() = default;

    // Moves to 128 bytes before the end and tests for "TAG"; the stream is left behind it.
    static bool HasTag(QIODevice *stream);
    // Reads the block at the stream's position. False (and nothing loaded)
    // when 128 bytes cannot be read or they do not start with "TAG".
    bool ReadFromStream(QIODevice *stream);
    // Writes the block at the stream's position; false when the device refuses.
    bool WriteToStream(QIODevice *stream);
    // The block as WriteToStream writes it (the year normalised first).
    QByteArray ToBytes();
    // Decodes a block held in memory; false when it is not a 128-byte "TAG" block.
    bool FromBytes(const QByteArray &block);

    void Clear();
    void TrimFields();
    // Whether any field holds something a block would carry: a text, a year, a
    // track or a genre.
    bool HoldsValue() const;
    void CopyTo(TID31Object &other) const;

    bool Loaded = false;
    QString Title;
    QString Artist;
    QString Comment;
    QString Album;
    QString Year;
    quint8 Track = 0;
    QString TrackText;
    // A block made for a file that had none names no genre (0 would be "Blues").
    quint8 Genre = NoGenre;
    QString GenreName;
};

// The text up to its first zero character.
QString CutAtZero(const QString &text);
