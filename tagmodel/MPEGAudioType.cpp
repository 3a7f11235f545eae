/*
 * Finds the first MPEG audio frame of a stream and works out format, bit rate, duration and a
 * likely encoder from it. ReadFromStream drives the work: it skips leading zero bytes, lets
 * FindFrame fill Frame and VBR, looks for a vendor signature at the end of the audio if there is
 * no VBR header, and finally checks the header's counts. The getters read nothing from the stream;
 * they compute from those fields, so they mean something only after a read or an Assign. Damage,
 * set by the count check, makes them distrust the VBR counts. Positions inside Frame are relative
 * to FrameBufferStart, so the two must change together.
 */
#include "MPEGAudioType.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// kbit/s by [table][BitRateID]; tables: MPEG-1 layers I, II, III, then the
// lower-sampling-frequency tables of MPEG-2/2.5 for layer I and layers II/III.
constexpr int kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

// Indexed by the raw header bits, [VersionID][SampleRateID]. A zero marks a reserved value, and
// FrameLengthOf tests for it before dividing.
constexpr int kSampleRates[4][4] = {
    {11025, 12000, 8000, 0}, // MPEG 2.5
    {0, 0, 0, 0},            // reserved
    {22050, 24000, 16000, 0},// MPEG 2
    {44100, 48000, 32000, 0},// MPEG 1
};

// [VersionID][LayerID]
constexpr int kCoefficients[4][4] = {
    {0, 72, 72, 24},
    {0, 0, 0, 0},
    {0, 72, 144, 24},
    {0, 144, 144, 48},
};

// GetEncoder uses the Encoder... constants as indexes here, so the order must follow their values,
// and EncoderName's upper bound of 6 must follow the length.
const char *const kEncoderNames[] = {"Unknown", "Xing", "FhG", "LAME", "Blade", "GoGo", "Shine"};
const char *const kVersionNames[] = {"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
// The layer bits count backwards: 1 is Layer III and 3 is Layer I.
const char *const kLayerNames[] = {"Layer ?", "Layer III", "Layer II", "Layer I"};
// The two header bits give 0 to 3; the fifth name catches any larger ModeID.
const char *const kModeNames[] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown"};

// Does no bounds check: callers ask hasBytes for four bytes first.
quint32 bigEndian32(const QByteArray &buffer, qint64 at)
{
    // Read as unsigned, since a plain char of 0x80 or more may be negative and would spread its
    // sign over the higher bytes.
    const auto *b = reinterpret_cast<const quint8 *>(buffer.constData()) + at;
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

bool hasBytes(const QByteArray &buffer, qint64 at, qint64 count)
{
    return at >= 0 && count >= 0 && at + count <= buffer.size();
}

// Only 0 to 9 count; QChar::isDigit would also accept the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// Reads four bytes, which the caller must have. Besides the eleven sync bits it refuses reserved
// values of version, layer, sampling rate and emphasis, and the bit rate indexes 0 and 15, for
// which the tables give no rate and so no frame length. FF FB 90 64 passes: version 3, layer 1,
// bit rate index 9, sampling rate index 0.
bool IsMPEGFrameHeader(const quint8 *b)
{
    return b[0] == 0xFF && b[1] >= 0xE0 && ((b[1] >> 3) & 3) != 1 && ((b[1] >> 1) & 3) != 0
        && (b[2] >> 4) != 0 && (b[2] >> 4) != 15 && ((b[2] >> 2) & 3) != 3 && (b[3] & 3) != 2;
}

// Splits the fields without checking them, so IsMPEGFrameHeader comes first. Found, Position, Size
// and Xing are left for FindFrame to set.
TMPEGFrame DecodeMPEGFrameHeader(const quint8 *b)
{
    TMPEGFrame f;
    std::copy(b, b + 4, f.Data.begin());
    f.VersionID = (b[1] >> 3) & 3;
    f.LayerID = (b[1] >> 1) & 3;
    // Inverted on purpose: a cleared bit in the header means that a checksum follows, so
    // ProtectionBit is true when there is one.
    f.ProtectionBit = (b[1] & 1) == 0;
    f.BitRateID = b[2] >> 4;
    f.SampleRateID = (b[2] >> 2) & 3;
    f.PaddingBit = (b[2] >> 1) & 1;
    f.PrivateBit = b[2] & 1;
    f.ModeID = b[3] >> 6;
    f.ModeExtensionID = (b[3] >> 4) & 3;
    f.CopyrightBit = (b[3] >> 3) & 1;
    f.OriginalBit = (b[3] >> 2) & 1;
    f.EmphasisID = b[3] & 3;
    return f;
}

TMPEGAudioType::TMPEGAudioType()
{
    ResetData();
}

// Result in kbit/s, 0 for anything reserved or out of range. MPEG 1 Layer III (3, 1) uses table 2,
// where index 9 is 128; MPEG 2 Layer III (2, 1) uses table 4, where index 8 is 64.
int TMPEGAudioType::BitRateOf(int versionID, int layerID, int bitRateID)
{
    if (bitRateID < 0 || bitRateID > 15 || layerID < 1 || layerID > 3)
        return 0;
    int table;
    switch (versionID) {
    case 3: table = 3 - layerID; break;               // layer I → 0, II → 1, III → 2
    case 0:
    case 2: table = layerID == 3 ? 3 : 4; break;
    default: return 0;
    }
    return kBitRates[table][bitRateID];
}

int TMPEGAudioType::SampleRateOf(int versionID, int sampleRateID)
{
    if (versionID < 0 || versionID > 3 || sampleRateID < 0 || sampleRateID > 3)
        return 0;
    return kSampleRates[versionID][sampleRateID];
}

int TMPEGAudioType::CoefficientOf(int versionID, int layerID)
{
    if (versionID < 0 || versionID > 3 || layerID < 0 || layerID > 3)
        return 0;
    return kCoefficients[versionID][layerID];
}

// Length in bytes, header included, or 0 for a reserved sampling rate. MPEG 1 Layer III at 128
// kbit/s and 44100 Hz: 144 * 128 * 1000 / 44100 = 417.96, cut to 417, or 418 with padding.
int TMPEGAudioType::FrameLengthOf(const TMPEGFrame &frame)
{
    const int sampleRate = SampleRateOf(frame.VersionID, frame.SampleRateID);
    if (sampleRate == 0)
        return 0;
    const qint64 bits = qint64(CoefficientOf(frame.VersionID, frame.LayerID))
                        * BitRateOf(frame.VersionID, frame.LayerID, frame.BitRateID) * 1000;
    const int padding = frame.PaddingBit ? (frame.LayerID == 3 ? 4 : 1) : 0;
    return int(bits / sampleRate) + padding;
}

QString TMPEGAudioType::EncoderName(int index)
{
    if (index < 0 || index > 6)
        index = 0;
    return QString::fromLatin1(kEncoderNames[index]);
}

QString TMPEGAudioType::VersionName(int versionID)
{
    return QLatin1String(kVersionNames[versionID & 3]);
}

QString TMPEGAudioType::LayerName(int layerID)
{
    return QLatin1String(kLayerNames[layerID & 3]);
}

int TMPEGAudioType::FrameBitRate() const
{
    return BitRateOf(Frame.VersionID, Frame.LayerID, Frame.BitRateID);
}

int TMPEGAudioType::FrameCoefficient() const
{
    return CoefficientOf(Frame.VersionID, Frame.LayerID);
}

int TMPEGAudioType::FramePaddingSize() const
{
    if (!Frame.PaddingBit)
        return 0;
    return Frame.LayerID == 3 ? 4 : 1;
}

// Clears what a read fills in, but leaves NoStream and Damage alone. A new data field belongs both
// here and in Assign.
void TMPEGAudioType::ResetData()
{
    ID3v2Size = 0;
    Frame = TMPEGFrame();
    VBR = TMPEGVBRData();
    FileLength = 0;
    HasID31 = false;
    VendorID.clear();
    FrameBufferStart = 0;
}

// Takes the first header that has support from what follows it, because four matching bytes also
// turn up by chance in other data. Frame and VBR are replaced even if nothing is found. On success
// Position is relative to the buffer, not to the file.
void TMPEGAudioType::FindFrame(const QByteArray &buffer)
{
    Frame = TMPEGFrame();
    VBR = TMPEGVBRData();
    const auto *b = reinterpret_cast<const quint8 *>(buffer.constData());
    const qint64 n = buffer.size();
    // Start positions run from 0 to FrameBufferSize - 1729, which leaves room behind them for the
    // following header. ReadFromStream steps on by FrameBufferSize - 1728, exactly one past the
    // last start, so both numbers must change together.
    const qint64 last = FrameBufferSize - 1729;
    for (qint64 p = 0; p <= last && p + 4 <= n; ++p) {
        if (!IsMPEGFrameHeader(b + p))
            continue;
        TMPEGFrame candidate = DecodeMPEGFrameHeader(b + p);
        // Here Xing means only that six zero bytes follow the header, whether or not a VBR header
        // exists. Such a frame is accepted without a following header, and GuessEncoder uses the
        // flag later.
        candidate.Xing = hasBytes(buffer, p + 4, 6)
                         && std::all_of(b + p + 4, b + p + 10, [](quint8 c) { return c == 0; });
        const int length = FrameLengthOf(candidate);
        const bool nextIsHeader = length > 0 && hasBytes(buffer, p + length, 4)
                                  && IsMPEGFrameHeader(b + p + length);
        if (candidate.Xing || nextIsHeader) {
            candidate.Found = true;
            candidate.Position = p;
            // The cast loses nothing: the longest frame the tables allow is 1729 bytes (MPEG 1
            // Layer II, 384 kbit/s, 32000 Hz, padded).
            candidate.Size = quint16(length);
            Frame = candidate;
            const bool mono = Frame.ModeID == 3;
            // The VBR header lies behind the 4 header bytes and the Layer III side information: 4
            // + 32 for MPEG 1 stereo, 4 + 17 for MPEG 1 mono or lower-rate stereo, 4 + 9 for
            // lower-rate mono.
            const int offset = Frame.VersionID == 3 ? (mono ? 21 : 36) : (mono ? 13 : 21);
            FindVBR(buffer, p + offset);
            return;
        }
    }
}

// Here q is the buffer position where the identifier should stand. A header cut off by the end of
// the buffer still counts as found and keeps the fields read so far.
void TMPEGAudioType::FindVBR(const QByteArray &buffer, qint64 q)
{
    VBR = TMPEGVBRData();
    if (!hasBytes(buffer, q, 4))
        return;
    const QByteArray id = buffer.mid(q, 4);
    if (id == "Xing" || id == "Info") {
        VBR.Found = true;
        VBR.ID = QString::fromLatin1(id);
        // The flag word says which of frames, bytes, TOC and quality follow.
        if (!hasBytes(buffer, q + 4, 4))
            return;
        const quint32 flags = bigEndian32(buffer, q + 4);
        // Optional fields are packed without gaps, so the position moves only past those present.
        // With all four flags set, frames are at q + 8, bytes at q + 12, the TOC at q + 16,
        // quality at q + 116 and the vendor at q + 120.
        qint64 at = q + 8;
        if (flags & 1) {
            if (!hasBytes(buffer, at, 4))
                return;
            VBR.Frames = qint32(bigEndian32(buffer, at));
            at += 4;
        }
        if (flags & 2) {
            if (!hasBytes(buffer, at, 4))
                return;
            VBR.Bytes = qint32(bigEndian32(buffer, at));
            at += 4;
        }
        // The 100-byte TOC is skipped unchecked; the hasBytes tests after it catch a position
        // beyond the buffer.
        if (flags & 4)
            at += 100;
        if (flags & 8) {
            if (!hasBytes(buffer, at, 4))
                return;
            // The quality is a big-endian 32-bit number, and its last byte holds the low eight
            // bits.
            VBR.Scale = quint8(buffer.at(at + 3));
            at += 4;
        }
        if (hasBytes(buffer, at, 8))
            VBR.VendorID = QString::fromLatin1(buffer.constData() + at, 8);
    } else if (id == "VBRI") {
        // This header has a fixed layout without flags, so each field is checked on its own. It
        // gives no vendor text; GetEncoderFromTag goes by the identifier.
        VBR.Found = true;
        VBR.ID = QStringLiteral("VBRI");
        if (hasBytes(buffer, q + 9, 1))
            VBR.Scale = quint8(buffer.at(q + 9));
        if (hasBytes(buffer, q + 10, 4))
            VBR.Bytes = qint32(bigEndian32(buffer, q + 10));
        if (hasBytes(buffer, q + 14, 4))
            VBR.Frames = qint32(bigEndian32(buffer, q + 14));
    }
}

// Expects a buffer that ends where the audio ends, and steps backwards from its last eight bytes,
// so the signature nearest the end wins. The search covers two frame lengths (835 positions for a
// Size of 417), hence FindFrame must have set Frame.Size.
void TMPEGAudioType::FindVendorID(const QByteArray &buffer)
{
    const qint64 n = buffer.size();
    for (qint64 i = 0; i <= 2 * qint64(Frame.Size); ++i) {
        const qint64 s = n - 8 - i;
        if (s < 0)
            break;
        const char *at = buffer.constData() + s;
        if (memcmp(at, "LAME", 4) == 0) {
            VendorID = QString::fromLatin1(at, 8);
            return;
        }
        if (memcmp(at, "GOGO", 4) == 0) {
            VendorID = QStringLiteral("GOGO");
            return;
        }
    }
}

// Returns -1 without a stream or when only zero bytes were seen, otherwise 0, even if no frame was
// found; NoStream tells the caller that.
qint64 TMPEGAudioType::ReadFromStream(QIODevice *stream, qint64 id3v2Size, bool hasID31,
                                      const QString &fileName)
{
    Q_UNUSED(fileName);
    ResetData();
    ClearFindings();
    // Set before the first early return, so each failing exit leaves the object marked as having
    // no stream.
    NoStream = true;
    if (!stream)
        return -1;
    const qint64 start = qMax<qint64>(0, id3v2Size);

    // Skip zero bytes (padding, silence written as zeros) within the first ten
    // blocks. Most audio starts at once, so a frame buffer's worth is looked at
    // first and whole blocks only behind it.
    qint64 firstNonZero = -1;
    qint64 pos = start;
    // In a whole-file search only an empty read ends the loop below.
    const qint64 limit = SearchWholeFile ? std::numeric_limits<qint64>::max()
                                         : start + qint64(MaxZeroBlocks) * ZeroBlockSize;
    QByteArray data;
    qint64 dataPos = pos;
    for (qint64 want = FrameBufferSize; pos < limit; want = ZeroBlockSize) {
        data = ReadAudioStreamAt(stream, pos, qMin(want, limit - pos));
        dataPos = pos;
        const auto it = std::find_if(data.cbegin(), data.cend(), [](char c) { return c != 0; });
        if (it != data.cend()) {
            firstNonZero = pos + (it - data.cbegin());
            break;
        }
        if (data.isEmpty())
            break;
        // Advances by what was really read, as a read may give less than was asked for.
        pos += data.size();
    }
    if (firstNonZero < 0) {
        // No stream, but the file's size is known all the same.
        FileLength = stream->size();
        return -1;
    }

    ID3v2Size = id3v2Size;
    FileLength = stream->size();
    HasID31 = hasID31 && FileLength >= 128;

    // The block already read is reused only if the audio begins at its first byte and it is long
    // enough; otherwise the buffer is read again so that it starts at firstNonZero.
    QByteArray buffer = firstNonZero == dataPos && data.size() >= FrameBufferSize
                            ? data.left(FrameBufferSize)
                            : ReadAudioStreamAt(stream, firstNonZero, FrameBufferSize);
    FrameBufferStart = firstNonZero;
    FindFrame(buffer);

    if (SearchWholeFile) {
        // FindFrame takes frames starting in the first half of its buffer only, so
        // the next buffer begins where that half ended and no start is skipped.
        constexpr qint64 searched = FrameBufferSize - 1728;
        // A buffer shorter than requested is taken as the end of the file and stops the search.
        while (!Frame.Found && buffer.size() == FrameBufferSize) {
            FrameBufferStart += searched;
            buffer = ReadAudioStreamAt(stream, FrameBufferStart, FrameBufferSize);
            FindFrame(buffer);
        }
    } else if (!Frame.Found && buffer.size() == FrameBufferSize) {
        // One more try in the middle of the file, past a damaged beginning.
        const qint64 middle = firstNonZero + FrameBufferSize + (FileLength - start) / 2;
        buffer = ReadAudioStreamAt(stream, middle, FrameBufferSize);
        FrameBufferStart = middle;
        FindFrame(buffer);
    }

    if (Frame.Found && !VBR.Found) {
        // The final 128 bytes are an ID3v1 tag, not audio. Left in, they would use up part of the
        // short stretch FindVendorID searches.
        const qint64 end = FileLength - (hasID31 ? 128 : 0);
        const qint64 from = qMax<qint64>(0, end - FrameBufferSize);
        if (end > from)
            FindVendorID(ReadAudioStreamAt(stream, from, end - from));
    }

    if (!Frame.Found)
        ResetData();
    NoStream = !Frame.Found;
    // Must come last: it needs the final Frame, VBR, FrameBufferStart and FileLength.
    CheckVBRCounts();
    return 0;
}

// Every frame of a stream is at least as long as one at the lowest bit rate of its
// version and layer, so the bytes from the first frame on bound the frames a
// variable-rate header may count; and it can count no more bytes than the file has.
// The counts stay as the header holds them (the stream checker compares them with the
// frames it finds); the rate then comes from the first frame, and no length is known.
void TMPEGAudioType::CheckVBRCounts()
{
    // An Info header is not checked, since the rate and duration of such a file never use its
    // counts.
    if (!Frame.Found || !IsVBR())
        return;
    TMPEGFrame smallest = Frame;
    // Index 1 is the lowest rate in every table. For MPEG 1 Layer III at 44100 Hz it gives frames
    // of 104 bytes, so 1040000 bytes allow at most 10001 frames, the extra one covering a
    // remainder.
    smallest.BitRateID = 1;
    smallest.PaddingBit = false;
    const qint64 minLength = qMax(1, FrameLengthOf(smallest));
    const qint64 bytes = qMax<qint64>(0, FileLength - GetFirstFramePosition());
    // Read as the unsigned numbers the header holds.
    const quint32 frames = quint32(VBR.Frames);
    const quint32 counted = quint32(VBR.Bytes);
    if (frames > quint64(bytes / minLength + 1))
        Damage = QStringLiteral("its %1 header counts %2 frames, more than its %3 bytes of audio can hold")
                     .arg(VBR.ID)
                     .arg(frames)
                     .arg(bytes);
    else if (counted > quint64(FileLength))
        Damage = QStringLiteral("its %1 header counts %2 bytes of audio, more than the file's %3")
                     .arg(VBR.ID)
                     .arg(counted)
                     .arg(FileLength);
}

// Info has the same layout as Xing but marks a constant-rate file, so its counts are left aside
// and the frame's own bit rate is used.
bool TMPEGAudioType::IsVBR() const
{
    return VBR.Found && VBR.ID != QLatin1String("Info");
}

int TMPEGAudioType::GetEncoderIndex() const
{
    if (!Frame.Found)
        return EncoderUnknown;
    return VBR.Found ? GetEncoderFromTag() : GuessEncoder();
}

// Later tests override earlier ones: a LAME or GoGo vendor beats the Xing identifier, while VBRI
// means FhG whatever the vendor.
int TMPEGAudioType::GetEncoderFromTag() const
{
    int result = EncoderUnknown;
    const bool lame = VBR.VendorID.startsWith(QLatin1String("LAME"));
    const bool gogo = VBR.VendorID.startsWith(QLatin1String("GOGO"))
                      || VBR.VendorID.startsWith(QLatin1String("MPGE"));
    if (lame)
        result = EncoderLAME;
    else if (gogo)
        result = EncoderGoGo;
    if (VBR.ID == QLatin1String("Xing") && !lame && !gogo)
        result = EncoderXing;
    if (VBR.ID == QLatin1String("VBRI"))
        result = EncoderFhG;
    // A constant-rate file's header names no other encoder than its vendor.
    if (VBR.ID == QLatin1String("Info") && result == EncoderUnknown)
        result = GuessEncoder();
    return result;
}

int TMPEGAudioType::GuessEncoder() const
{
    int result = (Frame.OriginalBit && Frame.ProtectionBit) ? EncoderLAME : EncoderFhG;
    if (FrameBitRate() <= 160 && Frame.ModeID == 0)
        result = EncoderBlade;
    if (Frame.CopyrightBit && Frame.OriginalBit && !Frame.ProtectionBit)
        result = EncoderXing;
    if (Frame.Xing && Frame.OriginalBit)
        result = EncoderXing;
    if (Frame.ModeID == 2 && Frame.ProtectionBit)
        result = EncoderShine;
    if (VendorID.startsWith(QLatin1String("LAME")))
        result = EncoderLAME;
    if (VendorID.startsWith(QLatin1String("GOGO")))
        result = EncoderGoGo;
    return result;
}

QString TMPEGAudioType::GetEncoder() const
{
    const int index = GetEncoderIndex();
    QString result = EncoderName(index);
    const QString signature = VendorID.isEmpty() ? VBR.VendorID : VendorID;
    // Adds a version only if the text has the form digit, point, two digits: "LAME3.99" gives
    // "LAME 3.99", anything else plain "LAME".
    if (index == EncoderLAME && signature.size() > 7 && isAsciiDigit(signature.at(4))
        && signature.at(5) == QLatin1Char('.') && isAsciiDigit(signature.at(6))
        && isAsciiDigit(signature.at(7)))
        result += QLatin1Char(' ') + signature.mid(4, 4);
    return result;
}

QString TMPEGAudioType::GetFormatText() const
{
    return QStringLiteral("%1 (%2)")
        .arg(QLatin1String(kVersionNames[Frame.VersionID & 3]),
             QLatin1String(kLayerNames[Frame.LayerID & 3]));
}

// For a variable rate this turns FrameLengthOf around, using the average frame. 4170000 bytes in
// 10000 unpadded frames are 417 each, and 417 * 44100 / 144 / 1000 = 127.7, so 128. Without usable
// counts the first frame's rate stands in.
quint16 TMPEGAudioType::GetBitRate() const
{
    if (IsVBR() && VBR.Frames > 0 && Damage.isEmpty()) {
        const int coefficient = FrameCoefficient();
        if (coefficient == 0)
            return 0;
        const double perFrame = double(VBR.Bytes) / VBR.Frames - FramePaddingSize();
        // nearbyint rounds a half to the even neighbour.
        const double rate = std::nearbyint(perFrame * GetSampleRate() / coefficient / 1000.0);
        // Clamped first, because converting a double outside the range of quint16 is undefined.
        return quint16(std::clamp(rate, 0.0, 65535.0));
    }
    return quint16(FrameBitRate());
}

quint32 TMPEGAudioType::GetSampleRate() const
{
    return quint16(SampleRateOf(Frame.VersionID, Frame.SampleRateID));
}

QString TMPEGAudioType::GetChannelModeText() const
{
    return QLatin1String(kModeNames[Frame.ModeID <= 4 ? Frame.ModeID : 4]);
}

quint8 TMPEGAudioType::GetChannelMode() const
{
    return Frame.ModeID;
}

// In seconds; 0 if there is no frame or the counts are damaged. The coefficient times 8 is the
// number of samples per frame: 10000 MPEG 1 Layer III frames at 44100 Hz last 10000 * 1152 / 44100
// = 261.2 seconds.
double TMPEGAudioType::GetDuration() const
{
    if (!Frame.Found || !Damage.isEmpty())
        return 0;
    if (IsVBR() && VBR.Frames > 0) {
        const int sampleRate = GetSampleRate();
        return sampleRate == 0 ? 0.0 : double(FrameCoefficient()) * VBR.Frames * 8 / sampleRate;
    }
    const int bitRate = FrameBitRate();
    if (bitRate == 0)
        return 0;
    // Measured from the first frame to the end of the audio.
    const qint64 audioEnd = FileLength - (HasID31 ? 128 : 0);
    // The bit rate is in kbit/s, hence the 1000: 4180000 bytes at 128 kbit/s last 261.25 seconds.
    return double(qMax<qint64>(0, audioEnd - GetFirstFramePosition())) * 8 / bitRate / 1000;
}

// Position in the whole stream; meaningful only while Frame.Found is true.
qint64 TMPEGAudioType::GetFirstFramePosition() const
{
    return FrameBufferStart + Frame.Position;
}

qint64 TMPEGAudioType::GetFileSize() const
{
    return FileLength;
}

// A source of another type, or the object itself, leaves everything unchanged and reports nothing.
void TMPEGAudioType::Assign(const TAbstractAudioType &source)
{
    const auto *other = dynamic_cast<const TMPEGAudioType *>(&source);
    if (!other || other == this)
        return;
    ID3v2Size = other->ID3v2Size;
    Frame = other->Frame;
    VBR = other->VBR;
    FileLength = other->FileLength;
    HasID31 = other->HasID31;
    VendorID = other->VendorID;
    FrameBufferStart = other->FrameBufferStart;
    AssignFindings(*other);
}
