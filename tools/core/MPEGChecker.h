#pragma once

#include "MPEGInfoClass.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A bit rate (kbit/s) and how many frames have it.
struct TNumberItem {
    int Number = 0;
    int Count = 0;
};

// The bit-rate distribution of one analysed file, kept for its chart.
class TBitrateItem
{
public:
    QList<TNumberItem> Items;
};

// Analyses one MPEG audio file: where its tags lie, what its first frame says,
// whether every frame follows the one before (sync errors), how the frame bit rates
// are distributed and whether a VBR header is missing or wrong. The findings become
// an XML text (see GetAnalysisXML) and a quality text.
class TMPEGCheckerObject
{
public:
    // category, number → text of the language file.
    using TextSource = std::function<QString(const QString &, int)>;

    // Without a text source the active language file's texts are used.
    explicit TMPEGCheckerObject(TextSource texts = {});

    // With a bit-rate item the full report is written and the item gets the
    // distribution; without one only the sync errors and the header block. Throws
    // EAudioStreamError (or std::runtime_error) when the file cannot be read.
    void Analyze(const QString &fileName, TBitrateItem *bitrateItem, bool damagedPicture, QString &quality);

    // The XML lines joined with CR LF, followed by "</Analysis>".
    QString GetAnalysisXML() const;
    bool IsComplete() const;
    bool IsMPEG1() const;
    qint64 GetSyncCount() const { return SyncCount; }
    qint64 GetAudioSize() const { return AudioSize; }
    const TMPEGInfoClass &Info() const { return m_info; }
    // The frames the last scan found (error runs between them not counted).
    qint64 GetFrameCount() const { return m_frames; }

    // Rewrites the file without the bytes between its ID3v2 tag (or its start) and
    // its first frame; the original stays beside it as name + "~". Nothing changes
    // when name + "~" exists, the file holds no frame or any step fails: false with
    // errorText set. True without a change when there is nothing to remove.
    bool RemoveLeadingBytes(const QString &fileName, QString *errorText = nullptr);

    // Called with the file offset of every frame the scan finds, in order.
    std::function<void(qint64 position)> FrameVisitor;

    // Read directly by the VBR fix and the analyzer.
    qint64 FileSize = 0;
    qint64 AudioStart = 0;
    qint64 AudioEnd = 0;
    qint64 AudioSize = 0;
    qint64 FirstFrame = 0;
    qint64 LastFrame = 0;
    qint64 LeadingByteCount = 0;
    int ErrorCount = 0;
    qint64 SyncCount = 0;
    int Score = 0;
    int CalculatedBitrate = 0;
    int TagsPresent = 0; // bit 0 ID3v1, bit 1 ID3v2, bit 2 Lyrics3
    bool Riff = false;
    bool LeadingBytes = false;
    bool BadVBR = false;
    // A VBR header whose length (or frame count) disagrees with the stream.
    bool BadVBRHeader = false;
    // The file holds no MPEG audio frame: nothing was scanned or rated.
    bool NoAudio = false;
    bool ReportMode = false;
    QString VersionName;

private:
    struct TScan;
    void WriteOverview(const QString &fileName, qint64 id3v2SizeField, qint64 lyrics3Size);
    void WriteMPEGOverview();
    void SyncScan(class QIODevice *stream);
    void WriteHeaderBlock();
    void WriteDistribution(TBitrateItem *bitrateItem);
    void WriteSummary(bool damagedPicture);
    bool headerFramesDisagree() const;
    QString Text(const char *category, int number) const;

    TextSource m_texts;
    TMPEGInfoClass m_info;
    QStringList m_xml;
    // Frames per whole kbit/s found by the scan, and their sum.
    QList<qint64> m_rateCounts;
    qint64 m_frames = 0;
    qint64 m_kbpsSum = 0;
    int m_lastFrameLength = 0;
    bool m_damagedPicture = false;
};

// Turns an analysis into the HTML page of the style sheet built into the program.
class TMPEGReportProducer
{
public:
    // styleName: "mpega" or "mpegager". Writes the page to outputFile and returns
    // its name; empty text on any failure (nothing half-written stays behind).
    static QString ProduceReport(const QString &analysisXML, const QString &outputFile,
                                 const QString &styleName);
    // The page itself; empty on failure.
    static QByteArray TransformReport(const QString &analysisXML, const QString &styleName);
};
