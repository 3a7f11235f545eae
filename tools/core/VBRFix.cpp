/*
 * Rebuilds the Xing header of a Layer III stream. FixFile scans the file twice with
 * TMPEGCheckerObject: the first scan gives the audio limits, from which oldHeaderAt steps over
 * information frames already there, and the second collects the offset of each remaining frame.
 * BuildFrame turns those offsets into a new frame with counts and a seek table. Last, the file is
 * put together from the bytes before the audio, the new frame and the rest. The checks, the scans
 * and the backup come before the rewrite, so a failure in them leaves the file as it was.
 */
#include "VBRFix.h"

#include "MPEGChecker.h"

#include "foundation/core/FileOps.h"
#include "tagmodel/AbstractAudioType.h"
#include "tagmodel/MPEGAudioType.h"
#include "tagmodel/RegularFile.h"
#include "tagmodel/SafeFileRewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

// 4 + 4 + 4 + 4 + 100 + 4 bytes, in the order named.
constexpr int kXingDataSize = 120; // "Xing", flags, frames, bytes, table of contents, scale
constexpr quint32 kDefaultScale = 48;
// Information frames stacked by earlier fixes are all taken away, up to this many.
constexpr int kMaxOldHeaders = 16;

void putBigEndian(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

quint32 bigEndianAt(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

bool failFix(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
    return false;
}

// An information frame at pos: its length and, for a Xing or Info header that
// carries one, its scale.
struct TOldHeader {
    qint64 Length = 0;
    bool HasScale = false;
    quint32 Scale = 0;
};

TOldHeader oldHeaderAt(QIODevice *stream, qint64 pos)
{
    TOldHeader found;
    // Enough for the largest case: frame header, CRC, side information and a full Xing block, 162
    // bytes. Near the end of the file fewer may come back, so the sizes are checked below.
    const QByteArray bytes = ReadAudioStreamAt(stream, pos, 4 + 2 + 36 + kXingDataSize);
    if (bytes.size() < 4)
        return found;
    const auto *b = reinterpret_cast<const quint8 *>(bytes.constData());
    if (!IsMPEGFrameHeader(b))
        return found;
    const TMPEGFrame frame = DecodeMPEGFrameHeader(b);
    const int length = TMPEGAudioType::FrameLengthOf(frame);
    if (frame.LayerID != 1 || length <= 4)
        return found;
    const qsizetype q =
        4 + TVBRFix::SideInfoSize(frame.VersionID, frame.ModeID) + (frame.ProtectionBit ? 2 : 0);
    // mid gives an empty or short array past the end, which matches none of the ids, so a
    // truncated frame counts as no header.
    const QByteArray id = bytes.mid(q, 4);
    if (id == "Xing" || id == "Info") {
        found.Length = length;
        if (bytes.size() >= q + 8) {
            const quint32 flags = bigEndianAt(bytes, q + 4);
            // Each optional field takes space only when its flag is set, so the scale moves: with
            // flags 15 it lies at q + 8 + 4 + 4 + 100 = q + 116, with flags 8 directly at q + 8.
            const qsizetype at =
                q + 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0);
            if ((flags & 8) && bytes.size() >= at + 4) {
                found.HasScale = true;
                found.Scale = bigEndianAt(bytes, at);
            }
        }
    } else if (bytes.mid(4 + 32, 4) == "VBRI") {
        // "VBRI" stands at a fixed 32 bytes after the frame header, whatever the version and mode.
        // Its scale is not read, so FixFile keeps the one it has.
        found.Length = length;
    }
    return found;
}

} // namespace

QString TVBRFix::BackupFileName(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.dir().filePath(QStringLiteral("(backup)") + info.fileName());
}

int TVBRFix::SideInfoSize(int versionID, int modeID)
{
    const bool mono = modeID == 3;
    if (versionID == 3)
        return mono ? 17 : 32;
    return mono ? 9 : 17;
}

QByteArray TVBRFix::BuildFrame(const TMPEGFrame &first, const QList<qint64> &frameOffsets, qint64 dataStart,
                               qint64 dataEnd, quint32 scale)
{
    const int side = SideInfoSize(first.VersionID, first.ModeID);
    const int needed = 4 + side + kXingDataSize;
    TMPEGFrame frame = first;
    frame.PaddingBit = false;
    int length = 0;
    // Bit rate ids 0 and 15 are not usable rates, so the search runs from 1 to 14. For MPEG-1
    // stereo at 44100 Hz, 4 + 32 + 120 = 156 bytes are needed: 32 and 40 kbit/s give 104 and 130,
    // and 48 kbit/s gives exactly 156.
    for (frame.BitRateID = 1; frame.BitRateID < 15; ++frame.BitRateID) {
        length = TMPEGAudioType::FrameLengthOf(frame);
        if (length >= needed)
            break;
    }
    if (frame.BitRateID >= 15 || length < needed)
        return {};

    QByteArray out(length, '\0');
    out[0] = char(0xFF);
    // The last bit set means that no CRC follows, which is why the header can start right after
    // the side information. Version 3 with layer 1 gives 0xFB.
    out[1] = char(0xE0 | (first.VersionID << 3) | (first.LayerID << 1) | 1);
    out[2] = char((frame.BitRateID << 4) | (first.SampleRateID << 2));
    out[3] = char((first.ModeID << 6) | ((first.ModeExtensionID & 3) << 4) | (first.CopyrightBit ? 8 : 0) |
                  (first.OriginalBit ? 4 : 0) | (first.EmphasisID & 3));
    const qsizetype q = 4 + side;
    out.replace(q, 4, "Xing");
    // All four flags are set, so the fields below stand at their fixed places up to q + 116.
    putBigEndian(out, q + 4, 15);
    const qint64 frames = frameOffsets.size();
    // The byte count includes the new frame itself, while the frame count covers the audio frames
    // alone.
    const qint64 total = length + (dataEnd - dataStart);
    putBigEndian(out, q + 8, quint32(frames));
    putBigEndian(out, q + 12, quint32(qMin<qint64>(total, 0xFFFFFFFF)));
    // Entry i: where the frame at i % of the playing time begins, in 256ths of
    // the stream counted from this frame.
    for (int i = 0; i < 100; ++i) {
        int entry = 0;
        if (frames > 0 && total > 0) {
            // With 200 frames, entry 50 takes frame 100; if that begins 500000 bytes into a stream
            // of 1000000, the entry is 128. The limits keep the index inside the list and the
            // entry inside one byte.
            const qint64 index = qMin<qint64>(frames - 1, frames * i / 100);
            const qint64 at = length + (frameOffsets.at(index) - dataStart);
            entry = int(qMin<qint64>(255, at * 256 / total));
        }
        out[q + 16 + i] = char(entry);
    }
    putBigEndian(out, q + 116, scale);
    return out;
}

bool TVBRFix::FixFile(const QString &fileName, bool createBackup, QString *errorText)
{
    FileName = fileName;
    Backup = createBackup;
    // Cleared first, so that an early failure does not leave the results of a previous file
    // behind.
    AudioStart = OldHeaderLength = Frames = 0;
    NewFrame.clear();

    TMPEGCheckerObject checker;
    QList<qint64> offsets;
    qint64 dataStart = 0;
    QString quality;
    try {
        checker.Analyze(fileName, nullptr, false, quality);
        if (!checker.Info().IsFound())
            return failFix(errorText, QStringLiteral("%1: no MPEG audio frame was found.").arg(fileName));
        if (checker.Riff)
            return failFix(errorText,
                           QStringLiteral("%1: the MPEG audio lies inside a RIFF file and is left as it is.")
                               .arg(fileName));
        QFile file;
        QString openError;
        if (!RegularFile::Open(file, fileName, QIODevice::ReadOnly, &openError))
            return failFix(errorText, openError);
        AudioStart = checker.FirstFrame;
        dataStart = AudioStart;
        quint32 scale = kDefaultScale;
        for (int i = 0; i < kMaxOldHeaders && dataStart < checker.AudioEnd; ++i) {
            const TOldHeader old = oldHeaderAt(&file, dataStart);
            if (old.Length <= 0)
                break;
            // When several headers are stacked, the last one that carries a scale decides.
            if (old.HasScale)
                scale = old.Scale;
            dataStart += old.Length;
        }
        OldHeaderLength = dataStart - AudioStart;

        // The frames after the replaced headers, as the checker's scan walks them.
        checker.FrameVisitor = [&offsets, dataStart](qint64 position) {
            if (position >= dataStart)
                offsets.append(position);
        };
        // The second scan is needed because dataStart was not known during the first. The visitor
        // refers to the local offsets and is taken off again afterwards.
        checker.Analyze(fileName, nullptr, false, quality);
        checker.FrameVisitor = nullptr;
        if (offsets.isEmpty())
            return failFix(errorText, QStringLiteral("%1: no MPEG audio frame was found.").arg(fileName));
        Frames = offsets.size();

        // The model for the new frame is the first real audio frame, not a replaced header, whose
        // bit rate and mode may differ.
        const QByteArray head = ReadAudioStreamAt(&file, offsets.first(), 4);
        if (head.size() < 4)
            return failFix(errorText, QStringLiteral("%1: the MPEG data could not be read.").arg(fileName));
        const TMPEGFrame first = DecodeMPEGFrameHeader(reinterpret_cast<const quint8 *>(head.constData()));
        if (first.LayerID != 1)
            return failFix(
                errorText,
                QStringLiteral("%1: a VBR header can only be written into a Layer III file.").arg(fileName));
        NewFrame = BuildFrame(first, offsets, dataStart, checker.AudioEnd, scale);
        if (NewFrame.isEmpty())
            return failFix(errorText,
                           QStringLiteral("%1: no frame of this stream holds a VBR header.").arg(fileName));
    } catch (const std::exception &e) {
        return failFix(errorText, QString::fromUtf8(e.what()));
    }

    if (createBackup) {
        const QString backup = BackupFileName(fileName);
        // exists follows links and is false for a dangling one, so the link itself is tested too;
        // in both cases nothing is copied over the name.
        if (!QFileInfo::exists(backup) && !QFileInfo(backup).isSymLink()) {
            const FileOps::TItemResult copied =
                FileOps::CopyOrMoveTo(fileName, backup, false, FileOps::TCollision::Fail);
            if (!copied.Succeeded())
                return failFix(errorText, QStringLiteral("%1: %2").arg(backup, copied.Error));
        }
    }

    const qint64 fileSize = QFileInfo(fileName).size();
    std::vector<SafeFileRewrite::TPiece> pieces;
    if (AudioStart > 0)
        pieces.push_back(SafeFileRewrite::TPiece::range(fileName, 0, AudioStart));
    pieces.push_back(SafeFileRewrite::TPiece::literal(NewFrame));
    // With AudioStart 2048 and 417 bytes of old headers this piece starts at 2465. It runs to the
    // end of the file rather than of the audio, so that tags after the audio are kept.
    pieces.push_back(SafeFileRewrite::TPiece::range(fileName, dataStart, fileSize - dataStart));
    QString rewriteError;
    if (!SafeFileRewrite::RewriteFileVerified(fileName, pieces, &rewriteError))
        return failFix(errorText, QStringLiteral("%1: %2").arg(fileName, rewriteError));
    return true;
}
