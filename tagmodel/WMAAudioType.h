#pragma once

#include "AbstractAudioType.h"

#include <QString>

class QIODevice;

// Stream properties and the text attributes of a WMA file, from its ASF header.
// WMA files are read only.
class TWMAAudioType : public TAbstractAudioType {
public:
    // Attribute texts keep at most this many characters.
    static constexpr int MaxTextLength = 250;

    TWMAAudioType() = default;

    bool IsVBR() const override { return false; }
    QString GetEncoder() const override { return QStringLiteral("N/A"); }
    QString GetFormatText() const override { return QStringLiteral("N/A"); }
    quint16 GetBitRate() const override { return quint16(BitRate); }
    quint32 GetSampleRate() const override { return quint32(SampleRate); }
    QString GetChannelModeText() const override;
    quint8 GetChannelMode() const override { return ChannelMode; }
    double GetDuration() const override { return Duration; }
    qint64 GetFirstFramePosition() const override { return 0; }
    qint64 GetFileSize() const override { return FileSize; }
    // Reads the stream when it is open for reading, else the file by name. Always 0.
    qint64 ReadFromStream(QIODevice *stream, qint64 id3v2Size, bool hasID31,
                          const QString &fileName) override;
    void Assign(const TAbstractAudioType &source) override;

    bool Valid = false;
    qint64 FileSize = 0;
    quint8 ChannelMode = 0;
    qint32 SampleRate = 0;
    double Duration = 0;
    qint32 BitRate = 0; // kbit/s
    QString Title;
    QString Artist;
    QString Album;
    qint32 Track = 0;
    // Only a track attribute of the form "n/m" carries a total.
    qint32 TrackTotal = 0;
    // The attribute the track came from, which a write of the track is to use:
    // "WM/Track", or "WM/TrackNumber" when the file had only that one.
    QString TrackAttribute = QStringLiteral("WM/Track");
    QString Year;
    QString Genre;
    QString Comment;

private:
    void Reset();
};
