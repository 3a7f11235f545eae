/*
 * Checks an MPEG audio stream frame by frame and reports the findings as XML, which can then be
 * turned into an HTML page. Analyze first narrows the file to the audio range between its tags,
 * then lets m_info find the first frame, and SyncScan walks on from there. The scan leaves its
 * frame counts and bit-rate sums in members that the header block, the distribution and the
 * frame-count check read, so these must run after it. The Write methods append to m_xml in
 * document order, and Score collects points along the way until the quality text is chosen from
 * it.
 */
#include "MPEGChecker.h"

#include "foundation/core/HelperRoutines.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/XmlDocument.h"
#include "tagmodel/AbstractAudioType.h"
#include "tagmodel/ID31Object.h"
#include "tagmodel/ID32Object.h"
#include "tagmodel/Lyrics3Object.h"
#include "tagmodel/RegularFile.h"

#include "platform/CheckedSaveFile.h"
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr qint64 kScanBufferSize = 1 << 20;

// Minutes are not carried into hours: 3725 seconds gives "62:05".
QString minutesSeconds(qint64 seconds)
{
    return QString::asprintf("%.2d:%.2d", int(seconds / 60), int(seconds % 60));
}

// Rounds halves to the even neighbour, as the reader's bit rate does.
qint64 roundEven(double value)
{
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return qint64(std::nearbyint(value));
}

// The file name as the content of a quoted literal that the page's play link
// hands to its host: anything but plain letters, digits and a few safe marks as
// \uNNNN, so quotes, backslashes, brackets, percent signs and any script stay text.
QString callLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                           || u == ' ' || u == '.' || u == '/' || u == '_' || u == '-' || u == ',';
        if (plain)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    }
    return out;
}

// The analysis in ISO-8859-1 as its declaration says, line by line: its line
// ends stay raw (the prolog takes no references).
QByteArray latin1Lines(const QString &analysisXML)
{
    QByteArray out;
    out.reserve(analysisXML.size());
    const QStringList lines = analysisXML.split(QLatin1String("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += "\r\n";
        AppendLatin1Xml(out, lines.at(i));
    }
    return out;
}

// Reads the file through one large buffer; bytes past the end read as zero.
class TScanReader
{
public:
    explicit TScanReader(QIODevice *stream) : m_stream(stream), m_size(stream->size()) {}

    // The four bytes at pos, false when fewer than four are left.
    bool Read4(qint64 pos, quint8 *out)
    {
        // In a file of 1000 bytes, a read at 998 gets two real bytes and two zeros. SyncScan
        // ignores the false result and relies on those zeros: its sync test needs a non-zero third
        // byte.
        if (pos < 0 || pos + 4 > m_size) {
            std::fill(out, out + 4, 0);
            for (qint64 i = 0; i < 4; ++i)
                if (pos + i >= 0 && pos + i < m_size)
                    out[i] = At(pos + i);
            return false;
        }
        // A window must lie wholly inside the buffer. One that crosses its end, or starts before
        // it after a step back, refills the buffer from pos, so the four bytes can be copied in
        // one go.
        if (pos < m_start || pos + 4 > m_start + m_buffer.size())
            Fill(pos);
        const auto *b = reinterpret_cast<const quint8 *>(m_buffer.constData()) + (pos - m_start);
        std::copy(b, b + 4, out);
        return true;
    }

private:
    quint8 At(qint64 pos)
    {
        if (pos < m_start || pos >= m_start + m_buffer.size())
            Fill(pos);
        return quint8(m_buffer.at(pos - m_start));
    }

    void Fill(qint64 pos)
    {
        m_start = pos;
        m_buffer = ReadAudioStreamAt(m_stream, pos, kScanBufferSize);
        // Throwing here ends the scan; an empty buffer could not be indexed by the readers above.
        if (m_buffer.isEmpty())
            throw EAudioStreamError("the audio data could not be read");
    }

    QIODevice *m_stream;
    qint64 m_size;
    qint64 m_start = 0;
    QByteArray m_buffer;
};

} // namespace

TMPEGCheckerObject::TMPEGCheckerObject(TextSource texts) : m_texts(std::move(texts)) {}

QString TMPEGCheckerObject::Text(const char *category, int number) const
{
    const QString name = QLatin1String(category);
    if (m_texts)
        return m_texts(name, number);
    return TTranslationEngine::Create()->GetText(name, number);
}

// The steps depend on each other: the tags set the audio range, the range tells m_info where to
// search, and the scan starts at the frame found there. Without a bit-rate item, quality is left
// untouched and neither the overview, distribution nor summary is written.
void TMPEGCheckerObject::Analyze(const QString &fileName, TBitrateItem *bitrateItem, bool damagedPicture,
                                 QString &quality)
{
    // Results of an earlier run are cleared, so one object can analyse several files in turn.
    Score = 0;
    ErrorCount = 0;
    SyncCount = 0;
    CalculatedBitrate = 0;
    TagsPresent = 0;
    Riff = LeadingBytes = BadVBR = BadVBRHeader = NoAudio = false;
    LeadingByteCount = 0;
    LastFrame = 0;
    ReportMode = bitrateItem != nullptr;
    m_damagedPicture = damagedPicture;
    m_xml = QStringList{QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
                        QStringLiteral("<Analysis>")};

    QFile file;
    if (!RegularFile::Open(file, fileName, QIODevice::ReadOnly))
        throw EAudioStreamError(QStringLiteral("%1: %2").arg(fileName, file.errorString()).toStdString());
    FileSize = file.size();
    AudioStart = 0;
    AudioEnd = FileSize;

    TID32Object id3v2;
    qint64 id3v2Total = 0;
    qint64 id3v2SizeField = 0;
    if (file.seek(0) && id3v2.HasID3Header(&file)) {
        id3v2.ReadHeaderOnly(&file);
        if (id3v2.Header.TagSize >= 0) {
            id3v2Total = id3v2.GetTagSize();
            id3v2SizeField = id3v2.Header.TagSize;
            // A header may claim more than the file holds: the audio starts at its end at most.
            AudioStart = std::min(id3v2Total, FileSize);
            TagsPresent |= 2;
        }
    }
    const bool hasID31 = TID31Object::HasTag(&file);
    if (hasID31) {
        AudioEnd -= TID31Object::BlockSize;
        TagsPresent |= 1;
    }
    TLyrics3Object lyrics3;
    qint64 lyrics3Size = 0;
    // A Lyrics3 block sits directly before the ID3v1 tag, so the search is told how many bytes at
    // the end belong to that tag.
    if (lyrics3.FindTag(&file, hasID31 ? TID31Object::BlockSize : 0, AudioStart)) {
        lyrics3Size = lyrics3.TagSize;
        AudioEnd -= lyrics3Size;
        TagsPresent |= 4;
    }

    // Tags may overlap in a broken file. With 200 bytes, an ID3v2 header claiming 500 and an ID3v1
    // tag, AudioStart is 200 and AudioEnd would be 72; raising it to 200 keeps AudioSize at 0
    // instead of negative.
    AudioEnd = std::max(AudioEnd, AudioStart);
    AudioSize = AudioEnd - AudioStart;
    FirstFrame = m_info.ReadFromStream(&file, AudioStart, hasID31);
    // Without a single frame there is no audio to rate: no scan, no leading bytes.
    NoAudio = !m_info.IsFound();
    VersionName = m_info.IsFound() ? m_info.GetVersionName() : QString();
    // Gives SyncScan a length to fall back on should it meet a header it cannot size before any
    // other.
    m_lastFrameLength = m_info.GetFrameSize();

    // A gap of exactly 72 bytes that begins with a RIFF/WAVE header is accepted as a wrapper:
    // moving AudioStart past it makes it equal FirstFrame, so the test for leading bytes below
    // does not fire.
    if (FirstFrame - AudioStart == 72) {
        const QByteArray riff = ReadAudioStreamAt(&file, AudioStart, 16);
        if (riff.size() == 16 && riff.startsWith("RIFF") && riff.mid(8, 4) == "WAVE" && riff.mid(12, 3) == "fmt") {
            AudioStart += 72;
            Riff = true;
        }
    }

    if (m_info.IsVBR()) {
        // Compares the length implied by size and bit rate with the one m_info reports, allowing
        // 20 seconds either way. 4,800,000 bytes at 160 kbit/s last 240 seconds; a reported
        // duration of 215 is flagged, one of 225 is not. The fallback of 80 avoids a division by
        // zero.
        const qint64 audioBytes = FileSize - id3v2Total - (hasID31 ? 128 : 0) - lyrics3Size;
        const int bitRate = m_info.GetBitRate() > 0 ? m_info.GetBitRate() : 80;
        const double estimate = double(audioBytes) * 8 / bitRate / 1000;
        const double duration = m_info.GetDuration();
        BadVBRHeader = estimate < duration - 20 || estimate > duration + 20;
    }

    if (ReportMode) {
        WriteOverview(fileName, id3v2SizeField, lyrics3Size);
        WriteMPEGOverview();
        if (!NoAudio && FirstFrame != AudioStart) {
            LeadingBytes = true;
            LeadingByteCount = FirstFrame - AudioStart;
            // Larger gaps are still reported through LeadingBytes and LeadingByteCount, but add no
            // points.
            if (LeadingByteCount < 16384)
                Score += 100;
        }
    }

    SyncScan(&file);
    // Has to follow the scan, which sets SyncCount and the LastFrame that IsComplete needs.
    WriteHeaderBlock();
    if (headerFramesDisagree())
        BadVBRHeader = true;

    if (ReportMode) {
        WriteDistribution(bitrateItem);
        // WriteDistribution has just set BadVBR and filled the item. Two bit rates are enough for
        // the flag, but points need at least five.
        if (BadVBR && bitrateItem->Items.size() > 4)
            Score += 100;
        if (damagedPicture)
            Score += 100;
        if (BadVBRHeader)
            Score += 100;
        // A sync error adds 1 point and the other findings 100 each, so any scored finding besides
        // sync errors goes straight to text 7. Three sync errors alone give text 6, eight give
        // text 7. NoAudio comes first, because a file without frames could otherwise score 0 and
        // get text 4.
        const int number = NoAudio ? 8 : Score == 0 ? 4 : Score == 1 ? 5 : Score <= 7 ? 6 : 7;
        quality = Text("MPEGAnalyzerToolBaseForm", number);
        WriteSummary(damagedPicture);
    }
}

void TMPEGCheckerObject::WriteOverview(const QString &fileName, qint64 id3v2SizeField, qint64 lyrics3Size)
{
    const QFileInfo info(fileName);
    // Both values go into a single arg call, so a "%1" inside a file name is not mistaken for a
    // placeholder.
    auto value = [](const char *name, const QString &text) {
        return QStringLiteral("  <%1 value=\"%2\"/>").arg(QLatin1String(name), text);
    };
    // An absent tag is written with size 0, whatever size the caller passes.
    auto tag = [](const char *name, bool present, qint64 size) {
        return QStringLiteral("  <%1 value=\"%2\" size=\"%3\"/>")
            .arg(QLatin1String(name))
            .arg(present ? 1 : 0)
            .arg(present ? size : 0);
    };
    // The full name is escaped twice, for two readers: callLiteral for the quoted literal in the
    // page's link, then EscapeXML for the attribute that carries it. The ID3v2 size is the
    // header's own size field, not the total used to find AudioStart.
    m_xml << QStringLiteral("<Overview>") << value("Path", EscapeXML(info.absolutePath(), false))
          << value("Filename", EscapeXML(info.fileName(), false))
          << value("FullFilename", EscapeXML(callLiteral(info.absoluteFilePath()), false))
          << value("Filesize", QString::number(FileSize)) << tag("ID3v1", TagsPresent & 1, 128)
          << tag("ID3v2", TagsPresent & 2, id3v2SizeField) << tag("L3v2", TagsPresent & 4, lyrics3Size)
          << QStringLiteral("</Overview>");
}

void TMPEGCheckerObject::WriteMPEGOverview()
{
    auto value = [](const char *name, const QString &text) {
        return QStringLiteral("  <%1 value=\"%2\"/>").arg(QLatin1String(name), text);
    };
    // The language texts are numbered from 1, the emphasis IDs from 0.
    const int emphasis = m_info.GetEmphasisID();
    m_xml << QStringLiteral("<MPEGOverview>") << value("Start", QString::number(AudioStart))
          << value("End", QString::number(AudioEnd)) << value("Size", QString::number(AudioSize))
          << value("Length", minutesSeconds(roundEven(m_info.GetDuration())))
          << value("Bitrate", QString::number(m_info.GetBitRate()))
          << value("VBR", m_info.IsVBR() ? QStringLiteral("1") : QStringLiteral("0"))
          << value("Encoder", EscapeXML(m_info.GetEncoder(), false))
          << value("Channels", EscapeXML(m_info.GetChannelModeName(), false))
          << value("Emphasis", EscapeXML(Text("Emphasis", emphasis + 1), false))
          << value("TotalFrames", QString::number(m_info.GetFrameCount()))
          << value("Version", EscapeXML(m_info.GetVersionName(), false))
          << value("Layer", EscapeXML(m_info.GetLayerName(), false)) << QStringLiteral("</MPEGOverview>");
}

// Walks the audio range with a four-byte window that is either in step, jumping from frame to
// frame, or in error, moving one byte at a time until a header fits again. A whole damaged stretch
// therefore counts as one sync error.
void TMPEGCheckerObject::SyncScan(QIODevice *stream)
{
    m_xml << QStringLiteral("<MPEGSyncErrors>");
    // One slot per kbit/s from 0 to 448, the highest rate in the MPEG tables; a higher value grows
    // the list below.
    m_rateCounts = QList<qint64>(449, 0);
    m_frames = 0;
    m_kbpsSum = 0;
    ErrorCount = 0;
    const qint64 roundedDuration = roundEven(m_info.GetDuration());
    TScanReader reader(stream);
    int lastBitRate = 0; // bit/s
    int lastLength = m_lastFrameLength;
    bool inError = false;
    qint64 pos = FirstFrame;
    qint64 step = 0;
    quint8 b[4];
    if (NoAudio)
        pos = AudioEnd;
    // Every frame up to the audio end; a frame advances by its whole length and a
    // failed window by at least one byte, so the scan always ends.
    while (pos < AudioEnd) {
        reader.Read4(pos, b);
        // Needs the eleven sync bits, a version other than the reserved 1 and a non-zero third
        // byte; a run of FF bytes is refused by the last test. FF FB 90 00 passes: version ID 3,
        // layer ID 1, bit rate ID 9, sample rate ID 0, no padding, which is a 128 kbit/s frame of
        // 417 bytes.
        const bool sync = b[0] == 0xFF && b[1] >= 0xE0 && ((b[1] >> 3) & 3) != 1 && b[2] != 0
                          && !(b[1] == 0xFF && b[2] == 0xFF);
        int length = 0;
        if (sync) {
            TMPEGFrame frame;
            frame.VersionID = (b[1] >> 3) & 3;
            frame.LayerID = (b[1] >> 1) & 3;
            frame.BitRateID = b[2] >> 4;
            frame.SampleRateID = (b[2] >> 2) & 3;
            frame.PaddingBit = (b[2] >> 1) & 1;
            length = TMPEGAudioType::FrameLengthOf(frame);
            // Headers the tables cannot size (reserved or free-format values) take
            // the last frame's length and bit rate.
            if (length > 4 && frame.BitRateID != 15 && frame.SampleRateID != 3) {
                lastLength = length;
                lastBitRate = TMPEGAudioType::BitRateOf(frame.VersionID, frame.LayerID, frame.BitRateID) * 1000;
            }
            length = lastLength;
        }
        // A frame must be longer than its four-byte header; anything shorter is handled as a
        // failed window.
        if (sync && length > 4) {
            // Runs before pos moves on, so the visitor gets the offset of the frame's header.
            if (FrameVisitor)
                FrameVisitor(pos);
            LastFrame = pos;
            m_lastFrameLength = length;
            pos += length;
            const int kbps = lastBitRate / 1000;
            if (kbps >= m_rateCounts.size())
                m_rateCounts.resize(kbps + 1, 0);
            ++m_rateCounts[kbps];
            ++m_frames;
            m_kbpsSum += kbps;
            inError = false;
        } else if (inError) {
            // Still inside a damaged stretch that has already been counted and reported.
            pos += 1;
        } else {
            // Where a frame was expected, tag text or a run of spaces ends the scan without an
            // error. This is tested only when the scan was in step, not while it searches through
            // a damaged stretch.
            if (memcmp(b, "TAG", 3) == 0 || memcmp(b, "    ", 4) == 0)
                break;
            ++ErrorCount;
            // The reported position is the last byte of the failed window.
            const qint64 at = pos + 3;
            qint64 seconds = 0;
            QString time = minutesSeconds(0);
            if (m_frames > 0) {
                // Estimates the playing time from the mean bit rate of the frames so far. At
                // position 480000 with a mean of 128 kbit/s that is 30 seconds, so Time is "00:30"
                // and TimeInSeconds 28, two seconds earlier but never below 0. The stream's
                // rounded duration caps both, and before the first frame both stay at zero.
                const qint64 mean = roundEven(double(m_kbpsSum) / m_frames);
                double t = mean > 0 ? double(at) * 8 / mean / 1000 : 0;
                t = std::min(t, double(roundedDuration));
                const qint64 minutes = qint64(t / 60);
                time = QString::asprintf("%.2d:%.2d", int(minutes), int(t - 60 * minutes));
                seconds = std::min(qint64(t), roundedDuration);
                seconds = seconds > 2 ? seconds - 2 : 0;
            }
            // The word grades this error by its running number: the first is low, the second to
            // seventh medium, later ones high. These limits match the score limits for the quality
            // text in Analyze.
            const char *word = ErrorCount == 1 ? "low" : ErrorCount <= 7 ? "medium" : "high";
            m_xml << QStringLiteral("  <MPEGSyncError score=\"%1\">").arg(QLatin1String(word))
                  << QStringLiteral("    <Position>%1</Position>").arg(at)
                  << QStringLiteral("    <SyncNo>%1</SyncNo>").arg(step)
                  << QStringLiteral("    <Time>%1</Time>").arg(time)
                  << QStringLiteral("    <TimeInSeconds>%1</TimeInSeconds>").arg(seconds)
                  << QStringLiteral("  </MPEGSyncError>");
            Score += 1;
            // Resynchronise from two bytes before the failed window, byte by byte.
            pos = std::max<qint64>(pos - 2, 0);
            // A window that failed at 5000 is searched again from 4998. Since a frame is longer
            // than four bytes, stepping back two cannot reach the last frame's header, so no frame
            // is found twice.
            inError = true;
        }
        // Counts windows, not frames: bytes skipped in a damaged stretch count too, so SyncCount
        // can be far above m_frames.
        ++step;
    }
    m_xml << QStringLiteral("</MPEGSyncErrors>");
    SyncCount = step;
}

// BadLeadingData stays 0 outside report mode, because LeadingBytes is set only there.
void TMPEGCheckerObject::WriteHeaderBlock()
{
    m_xml << QStringLiteral("<MPEGHeader>") << QStringLiteral("  <FirstSync value=\"%1\"/>").arg(FirstFrame)
          << QStringLiteral("  <NumberOfSyncs value=\"%1\"/>").arg(SyncCount)
          << QStringLiteral("  <CompleteFile value=\"%1\"/>").arg(IsComplete() ? 1 : 0)
          << QStringLiteral("  <BadLeadingData value=\"%1\"/>").arg(LeadingBytes ? LeadingByteCount : 0)
          << QStringLiteral("</MPEGHeader>");
}

void TMPEGCheckerObject::WriteDistribution(TBitrateItem *bitrateItem)
{
    QList<TNumberItem> items;
    for (qsizetype kbps = 0; kbps < m_rateCounts.size(); ++kbps)
        if (m_rateCounts.at(kbps) > 0)
            items.append(TNumberItem{int(kbps), int(m_rateCounts.at(kbps))});
    // The mean is taken over frames, each weighing the same.
    CalculatedBitrate = m_frames > 0 ? int(roundEven(double(m_kbpsSum) / m_frames)) : 0;

    // Items come out ordered by bit rate; the largest share decides on a missing
    // VBR header.
    int top = 0;
    for (const TNumberItem &item : items)
        top = std::max(top, item.Count);
    // Of 1000 frames, 800 at 128 and 200 at 160 kbit/s give a share of 80, which marks a stream
    // without a VBR header as BadVBR; with 900 at one rate it is not marked. Without frames the
    // list is empty, so the flag stays false and the percentage below is never divided by zero.
    const double share = m_frames > 0 ? double(top) / m_frames * 100 : 0;
    BadVBR = items.size() >= 2 && share <= 85 && !m_info.IsVBR();

    bitrateItem->Items = items;
    m_xml << QStringLiteral("<BitrateDistribution CalculatedBitrate=\"%1\">").arg(CalculatedBitrate)
          << QStringLiteral("  <Items>");
    for (const TNumberItem &item : items) {
        m_xml << QStringLiteral("    <Item>") << QStringLiteral("      <Bitrate value=\"%1\"/>").arg(item.Number)
              << QStringLiteral("      <Count value=\"%1\"/>").arg(item.Count)
              << QStringLiteral("      <Percent value=\"%1\"/>")
                     .arg(QString::asprintf("%.2f", double(item.Count) / m_frames * 100))
              << QStringLiteral("    </Item>");
    }
    m_xml << QStringLiteral("  </Items>") << QStringLiteral("</BitrateDistribution>");
}

// Must come last, since WriteDistribution and the frame-count check still change the flags it
// writes.
void TMPEGCheckerObject::WriteSummary(bool damagedPicture)
{
    m_xml << QStringLiteral("<Summary>") << QStringLiteral("  <MPEGErrors value=\"%1\"/>").arg(ErrorCount)
          << QStringLiteral("  <BadVBR value=\"%1\"/>").arg(BadVBR ? 1 : 0)
          << QStringLiteral("  <BadVBRHeader value=\"%1\"/>").arg(BadVBRHeader ? 1 : 0)
          << QStringLiteral("  <LeadingBytes value=\"%1\"/>").arg(LeadingBytes ? LeadingByteCount : 0)
          << QStringLiteral("  <BadAPIC value=\"%1\"/>").arg(damagedPicture ? 1 : 0)
          << QStringLiteral("  <NoAudio value=\"%1\"/>").arg(NoAudio ? 1 : 0) << QStringLiteral("</Summary>");
}

bool TMPEGCheckerObject::headerFramesDisagree() const
{
    const TMPEGVBRData &header = m_info.VBR();
    // With a single scanned frame there is nothing left to compare once the header's own frame is
    // taken off.
    if (NoAudio || !header.Found || header.Frames <= 0 || m_frames <= 1)
        return false;
    // The header counts the audio frames after its own: a length taken from a wrong
    // count and a bit rate taken from the same header agree with each other, so only
    // the frames themselves can tell. A frame or two of slack for encoders that count
    // their header frame, or a stray sync in trailing bytes.
    const qint64 audioFrames = m_frames - 1;
    const qint64 difference = std::abs(qint64(header.Frames) - audioFrames);
    // The difference must exceed both two frames and half a percent. For 10000 audio frames, a
    // header count of 9940 disagrees (60 * 200 = 12000), while 9960 passes (40 * 200 = 8000).
    // Below 600 audio frames a difference of three is already enough.
    return difference > 2 && difference * 200 > audioFrames;
}

QString TMPEGCheckerObject::GetAnalysisXML() const
{
    // The closing tag is added to the returned text and not to m_xml, so repeated calls give the
    // same result.
    return m_xml.join(QLatin1String("\r\n")) + QLatin1String("</Analysis>");
}

bool TMPEGCheckerObject::IsComplete() const
{
    // True when the last frame ends exactly at the audio end: a frame at 9583 with 417 bytes
    // completes an AudioEnd of 10000. A truncated last frame reaches past it, and trailing bytes
    // leave a gap.
    return LastFrame + m_lastFrameLength == AudioEnd;
}

bool TMPEGCheckerObject::IsMPEG1() const
{
    // VersionName is empty when no frame was found, so such a file gives false.
    return VersionName == QLatin1String("MPEG 1");
}

QByteArray TMPEGReportProducer::TransformReport(const QString &analysisXML, const QString &styleName)
{
    try {
        // Checked before the name becomes part of the resource path, so just these two sheets can
        // be asked for.
        if (styleName != QLatin1String("mpega") && styleName != QLatin1String("mpegager"))
            return {};
        Xml::Error error;
        const Xml::Document analysis = Xml::Document::fromBytes(latin1Lines(analysisXML), &error);
        if (analysis.isNull() || error.isSet())
            return {};
        QFile sheetFile(QStringLiteral(":/reports/%1.xsl").arg(styleName));
        if (!sheetFile.open(QIODevice::ReadOnly))
            return {};
        const Xml::Document sheet = Xml::Document::fromBytes(sheetFile.readAll(), &error);
        if (sheet.isNull() || error.isSet())
            return {};
        const QByteArray page = analysis.transformToBytes(sheet, &error);
        if (error.isSet())
            return {};
        return page;
    } catch (...) {
        // Exceptions end as an empty page, the one failure sign ProduceReport tests for.
        return {};
    }
}

QString TMPEGReportProducer::ProduceReport(const QString &analysisXML, const QString &outputFile,
                                           const QString &styleName)
{
    try {
        const QByteArray page = TransformReport(analysisXML, styleName);
        if (page.isEmpty())
            return QString();
        // Written line by line with CR LF, as the report files always were.
        QByteArray text = page;
        // Line ends are first reduced to LF, or existing CR LF pairs would become CR CR LF. One
        // final line end is dropped and added again, so "a", LF, "b" ends in a single CR LF
        // whether or not the page closed with one.
        text.replace("\r\n", "\n");
        if (text.endsWith('\n'))
            text.chop(1);
        text.replace("\n", "\r\n");
        text.append("\r\n");
        CheckedSaveFile out(outputFile);
        // A short write returns before commit is reached.
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
            return QString();
        return outputFile;
    } catch (...) {
        return QString();
    }
}
