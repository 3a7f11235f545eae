#pragma once

#include "AbstractAudioType.h"
#include "OggVorbisPages.h"
#include "VorbisComments.h"

#include <QList>
#include <QString>

class QIODevice;

// What one read of an Ogg Vorbis file found; the rewrite works from it too.
struct TOggVorbisFileInfo {
    bool Valid = false; // an Ogg page whose first packet is a Vorbis identification header
    qint64 FileSize = 0;
    qint64 ID3v2Size = 0; // bytes before the first page
    TOggPageHeader FirstPage;
    QByteArray Identification;
    quint8 Channels = 0;
    quint32 SampleRate = 0;
    qint32 NominalBitRate = 0; // bit/s as stored, <= 0 when not given
    bool HasComments = false;  // a comment header was found and parsed
    TVorbisCommentPacket Comment;
    qint64 Samples = 0; // granule position of the last page, 0 when not found
    // The links chained behind the first one, each with its own rate and the granule
    // position of its last page.
    struct TLink {
        quint32 SampleRate = 0;
        qint64 Samples = 0;
    };
    QList<TLink> LaterLinks;
    // Granule position of the first audio page behind the headers, and where that page
    // ends; -1 when not known.
    qint64 FirstAudioGranule = -1;
    qint64 FirstAudioPageEnd = -1;

    // Layout of the header pages, for the rewrite. The Vorbis stream is the first of
    // the streams beginning the file whose first packet is a Vorbis identification
    // header; pages of other streams may stand in front of it and among its headers.
    quint32 Serial = 0;
    qint64 SecondPagePos = -1; // where the pages after the identification page start
    quint32 SecondPageSequence = 0;
    bool SecondPageContinues = false; // flagged as continuing a packet of the first page
    bool IdentAloneOnFirstPage = false;
    bool HeadersComplete = false; // comment and setup packets were assembled
    QByteArray SetupPacket;
    bool SetupEndsPage = false; // nothing else shares the setup packet's last page
    qint64 HeaderEnd = -1;   // file position behind the setup packet's last page
    int HeaderPageCount = 0; // pages of the Vorbis stream from SecondPagePos up to HeaderEnd
    quint8 LastHeaderPageFlags = 0;
    // Every page from SecondPagePos up to HeaderEnd, the Vorbis stream's and the others'.
    struct THeaderPage {
        qint64 Position = 0;
        qint64 Size = 0;
        bool Vorbis = false;
    };
    QList<THeaderPage> HeaderRegion;
    int StreamCount = 0;     // streams begun up to HeaderEnd
    int SkeletonVersion = 0; // major version of a Skeleton stream among them, 0 without one
};

// Size of a leading ID3v2 tag (0 when there is none or it claims more than the file).
qint64 GetID32SizeForOgg(QIODevice *stream);

// Reads the file information; false (and Valid false) when the stream does not
// hold an Ogg Vorbis stream. Throws EAudioStreamError on a device read error.
bool ReadOggFileInfo(QIODevice *stream, TOggVorbisFileInfo &info);

class TOggVorbisAudioTypeEx : public TAbstractAudioType {
public:
    // The last page is looked for from the end backwards, a block at a time,
    // over at most the limit.
    static constexpr qint64 GranuleScanBlock = 128 * 1024;
    static constexpr qint64 GranuleScanLimit = 4 * 1024 * 1024;
    // No audio is made at a higher rate (768 kHz is the most any sound card takes).
    static constexpr quint32 kMaxSampleRate = 768000;

    TOggVorbisAudioTypeEx() = default;

    bool IsVBR() const override { return true; }
    QString GetEncoder() const override { return Vendor; }
    QString GetFormatText() const override;
    quint16 GetBitRate() const override { return BitRateNominal; }
    quint32 GetSampleRate() const override { return SampleRate; }
    QString GetChannelModeText() const override;
    quint8 GetChannelMode() const override { return ChannelMode; }
    double GetDuration() const override { return Duration; }
    qint64 GetFirstFramePosition() const override { return -1; }
    qint64 GetFileSize() const override { return FileSize; }
    // Reads the stream when it is open for reading, else the file by name. Always -1.
    qint64 ReadFromStream(QIODevice *stream, qint64 id3v2Size, bool hasID31,
                          const QString &fileName) override;
    void Assign(const TAbstractAudioType &source) override;

    void AddComment(const QString &name, const QString &value);
    // Empties every listed value and rewrites the file; extra is not used.
    bool ClearAllCommentsInFile(const QString &fileName, const QString &extra, QString *errorText = nullptr);

    QList<TTagItem> Comments;
    bool HasID31 = false;
    qint64 ID3v2SizeGiven = 0;
    QString FileName;
    qint64 FileSize = 0;
    quint8 ChannelMode = 0;
    quint32 SampleRate = 0; // Hz
    quint16 BitRateNominal = 0;
    qint64 Samples = 0;
    qint64 ID3v2Size = 0;
    // Seconds of the links chained behind the first; in Duration too.
    double LaterLinksSeconds = 0;
    double Duration = 0;
    QString Vendor;
    qint32 TrackNumber = 0;
    // The total of TRACKNUMBER ("3/12"), else of TRACKTOTAL (or TOTALTRACKS),
    // where other writers keep it.
    qint32 TrackTotal = 0;
    // The total a TRACKTOTAL or TOTALTRACKS comment gives; 0 without one.
    qint32 SeparateTrackTotal = 0;
    // The last read found and parsed the comment header: Comments are the file's.
    bool CommentsRead = false;

private:
    void Reset();
    void TakeFileInfo(const TOggVorbisFileInfo &info);
    void TakeLength(const TOggVorbisFileInfo &info);
};

QString GetVorbisComment(const TOggVorbisAudioTypeEx &object, const QString &name);
// Sets the value of a listed name; a name not in the list is ignored.
void SetVorbisComment(TOggVorbisAudioTypeEx &object, const QString &name, const QString &value);
bool HasAnyVorbisComment(const TOggVorbisAudioTypeEx &object);

// Rewrites the file's comment packet from the listed values: a listed name takes
// its new value in place (or is removed when empty), every other comment is kept
// as it was. The header pages are laid out anew and the following pages renumbered
// as needed; the result replaces the file only when complete. extra is not used.
// On failure the file is untouched and errorText says why.
bool WriteVorbisCommentsToFile(const TOggVorbisAudioTypeEx &object, const QString &fileName,
                               const QString &extra = QString(), QString *errorText = nullptr);
