#pragma once

// The ID3v2 frame family. A frame decodes its body from the tag buffer, holds its
// values in public fields that callers read and set, and renders its body for a
// write. Texts are read in all four ID3v2 encodings and written in ISO-8859-1
// when they fit, otherwise UTF-16 (2.3) or UTF-8 (2.4).

#include "ID32FrameHeader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TID32BaseFrame {
public:
    explicit TID32BaseFrame(const QString &id);
    virtual ~TID32BaseFrame() = default;
    TID32BaseFrame(const TID32BaseFrame &) = delete;
    TID32BaseFrame &operator=(const TID32BaseFrame &) = delete;

    QString FrameID;
    bool V24 = false;
    TID32FrameHeader Header;
    bool Present = false;
    const QByteArray *Data = nullptr;
    qint64 Position = 0;

    // Decodes the body [position, position + header.Size) of header.Data and
    // returns the position behind it. Throws EID32 when the body is not all there.
    qint64 ReadFromBuffer(const TID32FrameHeader &header, qint64 position, bool syncSafe);
    // Works out the body for a write in that version and sets Header.Size.
    virtual void UpdateHeader(bool writeV24);
    // Whether the tag writes this frame (after UpdateHeader).
    virtual bool IsWritable() const { return Present; }
    // Header and body as prepared by the last UpdateHeader.
    void WriteToStream(QByteArray &out, bool writeV24);
    // The body the last UpdateHeader prepared (without a block AppendBody adds).
    const QByteArray &PreparedBody() const { return m_body; }
    // Forgets what the last read found, before the frame is reused for another tag.
    virtual void ForgetRead() { Present = false; }

protected:
    virtual void ReadBody(const QByteArray &body) = 0;
    virtual QByteArray BuildBody(bool writeV24) = 0;
    // Id the frame is written under (TDRC becomes TYER in 2.3).
    virtual QString WriteID(bool) const { return FrameID; }
    // Appends the body UpdateHeader prepared; a class whose body ends in a
    // large block appends that block from where it lies.
    virtual void AppendBody(QByteArray &out) const { out.append(m_body); }

    QByteArray m_body;
};

qint64 GetFrameTotalSize(const TID32BaseFrame &frame);

// The last text of a comment, user text or lyrics body as the file held it.
// Many taggers end it with a terminator, which is no part of the value; the
// value goes back with it while nobody changes the value.
class TStoredBodyText {
public:
    // The value of the decoded text: without one trailing terminator.
    QString Read(const QString &decoded);
    // What to write for value: the stored text while value is the one read.
    QString ToWrite(const QString &value) const;

private:
    QString m_stored;
    QString m_value;
    bool m_read = false;
};

class TTextFrame : public TID32BaseFrame {
public:
    using TID32BaseFrame::TID32BaseFrame;
    uint8_t Encoding = 0;
    QString Text;
    // Read from a 2.4 tag, where zero characters part the values of a list.
    bool ListOfValues = false;

    void UpdateHeader(bool writeV24) override;
    void ForgetRead() override
    {
        TID32BaseFrame::ForgetRead();
        m_storedText.clear();
        ListOfValues = false;
    }

protected:
    void ReadBody(const QByteArray &body) override;
    QByteArray BuildBody(bool writeV24) override;
    // The text as it goes into the file.
    virtual QString StoredText(bool) const { return Text; }
    // The text as the file had it, for the classes that show it in a form of
    // their own and write it back unchanged while nobody edits it.
    QString m_storedText;
};

class TIPLTextFrame : public TTextFrame {
public:
    using TTextFrame::TTextFrame;
};

// Tempo as whole beats and a fraction of up to two digits, shown with the
// locale's decimal separator ("120.50").
class TTextBPMFrame : public TTextFrame {
public:
    using TTextFrame::TTextFrame;

protected:
    void ReadBody(const QByteArray &body) override;
    QString StoredText(bool) const override;

private:
    QString m_shownText; // Text as the read made it
};

class TTextTrackFrame : public TTextFrame {
public:
    using TTextFrame::TTextFrame;
    int Number = 0;
    int Total = 0;

    // Sets the text as it is to be written, and the numbers it holds; an empty
    // text only marks the frame absent.
    void SetText(const QString &text);
    void UpdateHeader(bool writeV24) override;

protected:
    void ReadBody(const QByteArray &body) override;

private:
    // Takes Text as the one to write while the numbers stay those it holds.
    void takeText();

    // The numbers of the text that stands (read or set): while they do,
    // "05/12" is written as "05/12".
    int m_readNumber = 0;
    int m_readTotal = 0;
    // Text as the frame last left it; a caller that changed it gave a new text.
    QString m_lastText;
};

class TTextMediaFrame : public TTextFrame {
public:
    using TTextFrame::TTextFrame;
    int MediaIndex = -1;
    QString Code;
    QString Name;

    void SetByName(const QString &name);
    void UpdateHeader(bool writeV24) override;

protected:
    void ReadBody(const QByteArray &body) override;
};

class TTextGenreFrame : public TTextFrame {
public:
    using TTextFrame::TTextFrame;
    // The genres as shown, joined by ", ".
    QString GenreText;

    // "(17)(20)" → "Rock, Alternative", "((Weird)" → "(Weird)", 2.4's
    // "Rock\0Pop" → "Rock, Pop"; free text stays as it is.
    static QString DecodeGenre(const QString &text);
    // The stored form of shown genres: 2.3 references to the genre table
    // followed by the other names as refinement ("(24)Film Score"), 2.4 values
    // separated by zero characters ("Soundtrack\0Film Score").
    static QString EncodeGenre(const QString &genreText, bool writeV24);
    // While GenreText is the one read, the frame is written back as it was
    // stored; otherwise in the form of the version written.
    void UpdateHeader(bool writeV24) override;
    void ForgetRead() override
    {
        TTextFrame::ForgetRead();
        m_readGenreText.clear();
    }

protected:
    void ReadBody(const QByteArray &body) override;

private:
    QString m_readGenreText;
};

class TDateFrame : public TTextFrame {
public:
    using TTextFrame::TTextFrame;
    QString Year, Month, Day, Hour, Minute, Second;
    QString DisplayMask;
    bool HasTime = false;
    bool IsFullDate = false;
    // How many parts the stored text holds: 1 year, 2 month, 3 day, 4 hour,
    // 5 minute, 6 second. A read keeps what it found so a 2.4 write loses nothing.
    int Precision = 1;

    QString GetDisplayText() const;
    QString GetDateText() const;
    void SetNow();
    // Parses an ID3v2 time stamp ("2003", "2003-05", "2003-05-01T12:30") into
    // the parts and its precision, and marks the frame present.
    void SetDateText(const QString &text);

protected:
    void ReadBody(const QByteArray &body) override;
    QString StoredText(bool writeV24) const override;
};

class TDateFrameExt : public TDateFrame {
public:
    using TDateFrame::TDateFrame;

protected:
    void ReadBody(const QByteArray &body) override;
    QString WriteID(bool writeV24) const override;
};

class TCOMMFrame : public TID32BaseFrame {
public:
    using TID32BaseFrame::TID32BaseFrame;
    uint8_t Encoding = 0;
    QString Language;
    QString Description;
    QString Text;
    bool IsMusicMatch = false;
    bool IsSongsDB = false;

    // Sets the two flags from the description and language.
    void UpdateKind();
    // A comment without description, in any language: the one the user reads as
    // the comment. Described ones belong to their writers (MusicMatch, iTunNORM,
    // a player's custom fields), whatever order they stand in.
    bool IsOrdinary() const { return Description.isEmpty(); }

protected:
    void ReadBody(const QByteArray &body) override;
    QByteArray BuildBody(bool writeV24) override;

private:
    TStoredBodyText m_storedText;
};

class TTXXXWXXXFrame : public TID32BaseFrame {
public:
    using TID32BaseFrame::TID32BaseFrame;
    uint8_t Encoding = 0;
    QString Description;
    QString Value;
    // Set when the reader made the frame up (the rating from a popularimeter):
    // it reaches the file only once its value is changed.
    bool Derived = false;
    QString DerivedValue;

    bool IsWritable() const override { return Present && !(Derived && Value == DerivedValue); }

protected:
    void ReadBody(const QByteArray &body) override;
    QByteArray BuildBody(bool writeV24) override;
    bool isUrl() const { return FrameID == QLatin1String("WXXX"); }

private:
    TStoredBodyText m_storedValue;
};

class TUSLTFrame : public TID32BaseFrame {
public:
    using TID32BaseFrame::TID32BaseFrame;
    uint8_t Encoding = 0;
    QString Language;
    QString Description;
    QString Lyrics;

    void UpdateHeader(bool writeV24) override;

protected:
    void ReadBody(const QByteArray &body) override;
    QByteArray BuildBody(bool writeV24) override;

private:
    // What the file held before the line ends were made CR LF; while the
    // lyrics and description stand, they are written back as they were.
    QString m_readLyrics;
    QString m_storedLyrics;
    QString m_readDescription;
    bool m_read = false;
};

class TPOPMFrame : public TID32BaseFrame {
public:
    using TID32BaseFrame::TID32BaseFrame;
    QString Email;
    uint8_t Rating = 0;
    quint64 Counter = 0;
    // Bytes the counter took in the file (0 to 8); a new frame writes four.
    int CounterSize = 4;

protected:
    void ReadBody(const QByteArray &body) override;
    QByteArray BuildBody(bool writeV24) override;
};

class TPCNTFrame : public TID32BaseFrame {
public:
    using TID32BaseFrame::TID32BaseFrame;
    quint64 Counter = 0;

protected:
    void ReadBody(const QByteArray &body) override;
    QByteArray BuildBody(bool writeV24) override;
};

class TWebFrame : public TID32BaseFrame {
public:
    using TID32BaseFrame::TID32BaseFrame;
    QString URL;

protected:
    void ReadBody(const QByteArray &body) override;
    QByteArray BuildBody(bool writeV24) override;
};

class TUndefinedFrame : public TID32BaseFrame {
public:
    using TID32BaseFrame::TID32BaseFrame;
    QByteArray RawData = QByteArray(1, '\0');

protected:
    void ReadBody(const QByteArray &body) override { RawData = QByteArray(body.constData(), body.size()); }
    QByteArray BuildBody(bool) override { return RawData; }
};

class TPRIVFrame : public TID32BaseFrame {
public:
    TPRIVFrame();
    explicit TPRIVFrame(const QString &) : TPRIVFrame() {}
    QString Owner;
    QByteArray PrivateData = QByteArray(1, '\0');

    void SetData(const QString &text) { PrivateData = text.toLatin1(); }
    // A frame made here needs two data bytes (its data starts as one zero
    // byte); a frame the file held goes back whatever its data.
    bool IsWritable() const override { return Present && (m_read || PrivateData.size() >= 2); }

protected:
    void ReadBody(const QByteArray &body) override;
    QByteArray BuildBody(bool writeV24) override;

private:
    bool m_read = false;
};

class TAPICFrame : public TID32BaseFrame {
public:
    TAPICFrame();
    explicit TAPICFrame(const QString &) : TAPICFrame() {}
    // A GUID in braces that names the picture when it is exported; made when
    // first asked for through GetExportName (reading a tag makes none).
    mutable QString ExportName;
    const QString &GetExportName() const;
    static const QStringList &PictureTypeNames();
    uint8_t Encoding = 0;
    QString MIMEType;
    uint8_t PictureType = 0;
    QString Description;
    qint64 PictureSize = 0;
    QByteArray Picture;
    bool Damaged = false;

    void AllocPicture(qint64 size);
    void FreePicture();
    QString GetPictureTypeName() const;
    QString GetFileExtForMIME() const;
    void SetMIMEForFileExt(const QString &ext);
    bool WritePictureToStream(QIODevice *stream) const;
    void LoadPictureFromStream(QIODevice *stream);
    QString GetExportFileName() const;
    bool IsWritable() const override { return Present && PictureSize > 0; }
    void UpdateHeader(bool writeV24) override;

protected:
    void ReadBody(const QByteArray &body) override;
    // Everything before the picture bytes, which AppendBody adds.
    QByteArray BuildBody(bool writeV24) override;
    void AppendBody(QByteArray &out) const override;

private:
    qint64 pictureBytes() const { return qBound<qint64>(0, PictureSize, Picture.size()); }
};

class TCDInfo {
public:
    struct MSF {
        int Minutes = 0;
        int Seconds = 0;
        int Frames = 0;
    };
    static MSF FramesToMSF(qint64 frames);
};

class TMCDIFrame : public TID32BaseFrame {
public:
    struct Entry {
        uint8_t TrackNumber = 0;
        uint32_t Address = 0;
        int Minutes = 0;
        int Seconds = 0;
        int Frames = 0;
        uint32_t Start = 0;
        bool operator==(const Entry &) const = default;
    };

    TMCDIFrame();
    explicit TMCDIFrame(const QString &) : TMCDIFrame() {}
    QByteArray TOC = QByteArray(1, '\0');
    uint8_t TrackCount = 1;
    // The tracks followed by the lead-out.
    std::vector<Entry> Tracks = std::vector<Entry>(1);

    bool IsWritable() const override { return Present && TOC.size() >= 2; }
    void UpdateHeader(bool writeV24) override;
    void ForgetRead() override
    {
        TID32BaseFrame::ForgetRead();
        m_hasReadToc = false;
    }

protected:
    void ReadBody(const QByteArray &body) override;
    QByteArray BuildBody(bool writeV24) override;

private:
    // The entries as decoded from TOC; while Tracks still equals them the
    // table of contents is written back unchanged.
    std::vector<Entry> m_readTracks;
    bool m_hasReadToc = false;
};

// A frame the tag does not decode (unknown id, or compressed, encrypted or
// grouped), kept with its body. A data length indicator and unsynchronisation
// are taken off when it is read, so a frame without other format flags is
// plain: it goes back unchanged into its own version and converted into the
// other (texts in an encoding 2.3 lacks as UTF-16, the frames a chapter or a
// table of contents embeds with that version's sizes). A compressed, encrypted
// or grouped one keeps its flags and only fits its own version.
class TID32RawFrame {
public:
    QString FrameID;
    uint8_t StatusFlags = 0;
    uint8_t FormatFlags = 0;
    QByteArray Body;
    uint8_t SourceVersion = 0;

    bool CanWriteAs(bool writeV24) const;
    // False when the frame cannot be written in that version (nothing written).
    bool WriteToStream(QByteArray &out, bool writeV24) const;
};

// The frame object of the class that the catalogue gives an id.
std::unique_ptr<TID32BaseFrame> CreateFrameForID(const QString &id);
