#pragma once

#include "AbstractAudioType.h"

#include <QByteArray>
#include <QString>

#include <array>

// The first MPEG audio frame header found in a file.
struct TMPEGFrame
{
    bool Found = false;
    // Offset of the frame inside the buffer in which it was found.
    qint64 Position = 0;
    // Frame length in bytes.
    quint16 Size = 0;
    // The six bytes after the header are all zero (an information frame).
    bool Xing = false;
    std::array<quint8, 4> Data{};
    quint8 VersionID = 1;   // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    quint8 LayerID = 0;     // 0 reserved, 1 Layer III, 2 Layer II, 3 Layer I
    bool ProtectionBit = false; // a CRC follows the header
    quint16 BitRateID = 0;
    quint16 SampleRateID = 3;
    bool PaddingBit = false;
    bool PrivateBit = false;
    quint8 ModeID = 4;      // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono, 4 unknown
    quint8 ModeExtensionID = 4;
    bool CopyrightBit = false;
    bool OriginalBit = false;
    quint8 EmphasisID = 2;
};

// A Xing or VBRI header of a variable-bit-rate file, or the "Info" header
// (Xing's layout) of a constant-rate one, which counts its frames the same way.
struct TMPEGVBRData
{
    bool Found = false;
    QString ID; // "Xing", "Info" or "VBRI"
    qint32 Frames = 0;
    qint32 Bytes = 0;
    quint8 Scale = 0;
    QString VendorID;   // the eight characters behind a Xing header
};

// Four bytes: is this a plausible MPEG audio frame header?
bool IsMPEGFrameHeader(const quint8 *bytes);
// Splits a frame header into its fields; Found, Position, Size and Xing stay cleared.
TMPEGFrame DecodeMPEGFrameHeader(const quint8 *bytes);

class TMPEGAudioType : public TAbstractAudioType
{
public:
    enum { EncoderUnknown, EncoderXing, EncoderFhG, EncoderLAME, EncoderBlade, EncoderGoGo, EncoderShine };

    static constexpr int FrameBufferSize = 3458;
    static constexpr int ZeroBlockSize = 65536;
    static constexpr int MaxZeroBlocks = 10;

    TMPEGAudioType();

    bool IsVBR() const override;
    QString GetEncoder() const override;
    QString GetFormatText() const override;
    quint16 GetBitRate() const override;
    quint32 GetSampleRate() const override;
    QString GetChannelModeText() const override;
    quint8 GetChannelMode() const override;
    double GetDuration() const override;
    qint64 GetFirstFramePosition() const override;
    qint64 GetFileSize() const override;
    qint64 ReadFromStream(QIODevice *stream, qint64 id3v2Size, bool hasID31,
                          const QString &fileName) override;
    void Assign(const TAbstractAudioType &source) override;

    int GetEncoderIndex() const;
    int GetEncoderFromTag() const;
    int GuessEncoder() const;

    // Table look-ups for the first frame.
    int FrameBitRate() const;       // kbit/s, 0 for reserved values
    int FrameCoefficient() const;   // samples per frame / 8
    int FramePaddingSize() const;   // 0 when the padding bit is clear

    static int BitRateOf(int versionID, int layerID, int bitRateID);
    static int SampleRateOf(int versionID, int sampleRateID);
    static int CoefficientOf(int versionID, int layerID);
    static int FrameLengthOf(const TMPEGFrame &frame);
    static QString EncoderName(int index);
    // "MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1" by VersionID; "Layer ?", "Layer III",
    // "Layer II", "Layer I" by LayerID.
    static QString VersionName(int versionID);
    static QString LayerName(int layerID);

    // Look through the whole file: the zero run skipped however long it is, and the
    // first frame searched block after block to the end instead of at the start and
    // in the middle only (the stream checker wants the true first frame).
    bool SearchWholeFile = false;

    qint64 ID3v2Size = 0;
    TMPEGFrame Frame;
    TMPEGVBRData VBR;
    qint64 FileLength = 0;
    // The file ends with an ID3v1 block, which is no audio.
    bool HasID31 = false;
    QString VendorID;
    // File position of the buffer in which Frame was found.
    qint64 FrameBufferStart = 0;

private:
    void ResetData();
    void FindFrame(const QByteArray &buffer);
    void FindVBR(const QByteArray &buffer, qint64 q);
    void FindVendorID(const QByteArray &buffer);
    void CheckVBRCounts();
};
