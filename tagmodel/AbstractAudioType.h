#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <stdexcept>

class QIODevice;

// Raised when the device itself fails to read; short or malformed data never raises.
class EAudioStreamError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Up to count bytes from pos; fewer (or none) at or past the end. Throws
// EAudioStreamError when the device reports a read error.
QByteArray ReadAudioStreamAt(QIODevice *stream, qint64 pos, qint64 count);

// Size of the APE tag (its header included when it has one) whose footer ends at
// end, 0 when the 32 bytes before end are no APE footer or the tag would reach in
// front of floor. Throws EAudioStreamError as ReadAudioStreamAt does.
qint64 APETagSizeBefore(QIODevice *stream, qint64 floor, qint64 end);

// The channel-mode text of a member whose mode is the channel count:
// "Mono", "Stereo", otherwise "Unknown".
QString ChannelCountText(quint8 channels);

// Base of the stream-property readers (MPEG audio, Musepack, Ogg Vorbis, WMA).
// The audio-file object picks one member by the file's extension, calls
// ReadFromStream once and then asks the getters.
class TAbstractAudioType
{
public:
    TAbstractAudioType() = default;
    virtual ~TAbstractAudioType() = default;

    TAbstractAudioType(const TAbstractAudioType &) = delete;
    TAbstractAudioType &operator=(const TAbstractAudioType &) = delete;

    virtual bool IsVBR() const = 0;
    virtual QString GetEncoder() const = 0;
    virtual QString GetFormatText() const = 0;
    // kbit/s
    virtual quint16 GetBitRate() const = 0;
    // Hz; 32 bits so rates above 65,535 (96 kHz) are not cut.
    virtual quint32 GetSampleRate() const = 0;
    virtual QString GetChannelModeText() const = 0;
    // The member's own channel-mode code.
    virtual quint8 GetChannelMode() const = 0;
    // Seconds.
    virtual double GetDuration() const = 0;
    // File position of the first audio frame; -1 or 0 where a member does not know it.
    virtual qint64 GetFirstFramePosition() const = 0;
    virtual qint64 GetFileSize() const = 0;

    // Reads the stream properties; the audio starts at id3v2Size. Returns -1
    // when no stream was found (each member says when); callers test only for -1.
    // Read errors of the device itself may surface as exceptions.
    virtual qint64 ReadFromStream(QIODevice *stream, qint64 id3v2Size, bool hasID31,
                                  const QString &fileName) = 0;

    // Copies the read state of a source of the same member type; a source of
    // another type leaves this object unchanged.
    virtual void Assign(const TAbstractAudioType &source) = 0;

    // What ReadFromStream found wrong with the stream's header, in words for a message ("its
    // Musepack stream header counts 9223372036854775807 samples, more than its 3747 bytes can
    // hold"): the getters then give only what the header tells truly and the file itself
    // (its size). Empty when nothing is known to be wrong.
    QString Damage;
    // ReadFromStream found no stream of the member's kind at all.
    bool NoStream = false;

protected:
    // What every member's Assign copies of the base.
    void AssignFindings(const TAbstractAudioType &source)
    {
        Damage = source.Damage;
        NoStream = source.NoStream;
    }
    void ClearFindings()
    {
        Damage.clear();
        NoStream = false;
    }
};
