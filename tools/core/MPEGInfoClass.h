#pragma once

#include "tagmodel/MPEGAudioType.h"

#include <QString>

class QIODevice;

// The first MPEG audio frame of a file with its VBR header and encoder guess, as
// the stream checker and the VBR fix read it: the tag model's frame reader told to
// look through the whole file, plus the read-outs those tools use.
class TMPEGInfoClass
{
public:
    TMPEGInfoClass();

    // Finds the first frame from startOffset (the ID3v2 tag's total size) on and
    // returns its file offset; startOffset when the file holds none, with every
    // read-out reset. Stream errors throw EAudioStreamError.
    qint64 ReadFromStream(QIODevice *stream, qint64 startOffset, bool hasID31);

    bool IsFound() const { return m_type.Frame.Found; }
    quint16 GetBitRate() const;      // kbit/s, from the VBR header when it counts frames
    double GetDuration() const;      // seconds
    qint64 GetFrameCount() const;
    int GetFrameSize() const;
    bool IsVBR() const;
    qint64 GetAudioStart() const;
    int GetEmphasisID() const;
    QString GetVersionName() const;
    QString GetLayerName() const;
    QString GetChannelModeName() const;
    int GetEncoderID() const;
    QString GetEncoder() const;

    const TMPEGFrame &Frame() const { return m_type.Frame; }
    const TMPEGVBRData &VBR() const { return m_type.VBR; }
    QString VendorID() const { return m_type.VendorID; }
    qint64 StartOffset() const { return m_startOffset; }
    qint64 FileLength() const { return m_type.FileLength; }

private:
    TMPEGAudioType m_type;
    qint64 m_startOffset = 0;
};
