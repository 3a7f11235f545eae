#pragma once

// The ID3v2 tag of one audio file: reads a 2.3 or 2.4 tag from the start of a
// stream, keeps every catalogued frame as an object of the frame family (and
// every other frame raw), collects error texts instead of raising, and writes
// the tag back as 2.3 or 2.4 without padding.

#include "ID32FrameHeader.h"
#include "ID32Frames.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

template <class T>
using TID32FrameList = std::vector<std::unique_ptr<T>>;

// "EXCELLENT" 5, "VERY GOOD" 4, "GOOD" 3, "FAIR" and "POOR" 2, "BAD TASTE" 1,
// anything else 0; letter case does not matter.
uint8_t MusicMatchPreferenceToRating(const QString &text);

class TID32Object {
public:
    // Single-instance ids (TORY included) and ids kept in an undefined list.
    static constexpr int SingleSlots = 66;
    static constexpr int UndefinedLists = 13;

    TID32Object();
    ~TID32Object();
    TID32Object(const TID32Object &) = delete;
    TID32Object &operator=(const TID32Object &) = delete;

    bool SyncSafeFrameSizes = true;
    qint64 FileSize = 0;
    QString FileName;
    // The 85 catalogued ids.
    static const QStringList &FrameIDs();
    uint8_t Version = 0;
    uint8_t Revision = 0;
    bool HasTag = false;
    QByteArray TagData;
    qint64 Position = 0;
    QStringList ErrorTexts;
    qint64 TagSize = -1;
    int PictureCount = 0;
    TID32Header Header;
    TID32ExtendedHeader ExtendedHeader;

    // Multi-instance frames, in file order.
    TID32FrameList<TAPICFrame> Pictures;
    TID32FrameList<TCOMMFrame> Comments;
    TID32FrameList<TPRIVFrame> PrivateFrames;
    TID32FrameList<TPOPMFrame> POPMFrames;
    TID32FrameList<TTXXXWXXXFrame> UserTexts; // TXXX
    TID32FrameList<TTXXXWXXXFrame> UserURLs;  // WXXX
    TID32FrameList<TUSLTFrame> Lyrics;
    // AENC ASPI COMR ENCR EQU2 GEOB GRID LINK SEEK SIGN SYLT UFID USER.
    TID32FrameList<TUndefinedFrame> &UndefinedList(const QString &id);
    // Frames not decoded (unknown ids; compressed, encrypted or grouped frames),
    // written back in either version where they can be (TID32RawFrame).
    std::vector<TID32RawFrame> RawFrames;
    uint8_t RawFramesVersion = 0;
    // Further frames of a single-instance id, in file order: the first is the
    // one shown and edited; these go back behind it while it keeps the value
    // it was read with, and are dropped with an edit of that field.
    struct TRepeatedFrame {
        int Slot = -1;
        std::unique_ptr<TID32BaseFrame> Frame;
    };
    std::vector<TRepeatedFrame> RepeatedFrames;
    // The frames were made from an Ogg file's Vorbis comments as read (the
    // editors' form of such a file). Kept in a side file as a private frame of
    // owner VorbisMarkerOwner, which no frame list shows; the Ogg commit takes
    // only a tag that carries it, so a tag that never saw the comments cannot
    // empty them.
    bool FromVorbisComments = false;
    static constexpr const char *VorbisMarkerOwner = "Zelvar2 Vorbis comments";

    // The single-instance frame of an id (TORY included, exact letter case);
    // null for other ids. Made when first asked for.
    TID32BaseFrame *SingleFrame(QStringView id) const;
    TID32BaseFrame *SingleFrame(const char *id) const;
    template <class T, class Id>
    T *Frame(const Id &id) const { return dynamic_cast<T *>(SingleFrame(id)); }
    TTextFrame *TextFrame(QStringView id) const { return Frame<TTextFrame>(id); }
    TTextFrame *TextFrame(const char *id) const { return Frame<TTextFrame>(id); }
    TTextBPMFrame *TBPM() const { return Frame<TTextBPMFrame>("TBPM"); }
    TTextGenreFrame *TCON() const { return Frame<TTextGenreFrame>("TCON"); }
    TTextTrackFrame *TRCK() const { return Frame<TTextTrackFrame>("TRCK"); }
    TTextTrackFrame *TPOS() const { return Frame<TTextTrackFrame>("TPOS"); }
    TTextMediaFrame *TMED() const { return Frame<TTextMediaFrame>("TMED"); }
    TDateFrameExt *TDRC() const { return Frame<TDateFrameExt>("TDRC"); }
    TDateFrameExt *TDOR() const { return Frame<TDateFrameExt>("TDOR"); }
    TDateFrameExt *TDRL() const { return Frame<TDateFrameExt>("TDRL"); }
    TDateFrame *TDEN() const { return Frame<TDateFrame>("TDEN"); }
    TDateFrame *TDTG() const { return Frame<TDateFrame>("TDTG"); }
    TMCDIFrame *MCDI() const { return Frame<TMCDIFrame>("MCDI"); }
    TPCNTFrame *PCNT() const { return Frame<TPCNTFrame>("PCNT"); }
    TWebFrame *WebFrame(QStringView id) const { return Frame<TWebFrame>(id); }
    TWebFrame *WebFrame(const char *id) const { return Frame<TWebFrame>(id); }
    TUndefinedFrame *UndefinedFrame(QStringView id) const { return Frame<TUndefinedFrame>(id); }

    // Locating a tag; the stream's position is the caller's business.
    bool HasID3Header(QIODevice *stream);
    void ReadHeaderOnly(QIODevice *stream);
    qint64 GetTagSize() const;
    qint64 ReadTagSizeOfFile(const QString &fileName);

    // Full read of the tag at the start of the stream; always 0, problems land in
    // ErrorTexts.
    int ReadFromStream(QIODevice *stream, const QString &fileName);
    // Decodes only the fields lists show; pictures are counted, not read.
    int ReadFromStreamLight(QIODevice *stream, const QString &fileName);
    // The version a write of that version gives: the one asked for, unless a
    // frame that cannot change version (compressed, encrypted or grouped) holds
    // the tag at its own. True for 2.4.
    bool VersionWritten(bool writeV24) const;
    // Writes the tag at the stream's position; nothing when no frame is present.
    // False after a failure, which is also shown.
    bool WriteToStream(QIODevice *stream, bool writeV24, const QString &fileName);
    // The tag's bytes as WriteToStream would write them, at VersionWritten.
    QByteArray ToBytes(bool writeV24);
    void Clear();

    bool IsKnownFrameID(const QString &id) const;
    TTXXXWXXXFrame *FindUserText(const QString &description) const;
    int IndexOfUserText(const QString &description) const;
    void DeleteUserText(const QString &description);
    TCOMMFrame *FindCommentByDescription(const QString &description) const;
    int IndexOfComment(const QString &description) const;
    // The comment shown as the file's comment: the first without description
    // (TCOMMFrame::IsOrdinary), wherever the described ones stand.
    TCOMMFrame *OrdinaryComment() const;
    void DeleteCommentByDescriptionAndLanguage(const QString &description, const QString &language);
    bool HasDamagedPicture() const;
    // Whether any frame is present or listed: what a write would have to go on.
    bool HoldsFrames() const;

    void ClearAENC() { UndefinedList(QStringLiteral("AENC")).clear(); }
    void ClearASPI() { UndefinedList(QStringLiteral("ASPI")).clear(); }
    void ClearPictures() { Pictures.clear(); }
    void ClearComments() { Comments.clear(); }
    void ClearCOMR() { UndefinedList(QStringLiteral("COMR")).clear(); }
    void ClearENCR() { UndefinedList(QStringLiteral("ENCR")).clear(); }
    void ClearEQU2() { UndefinedList(QStringLiteral("EQU2")).clear(); }
    void ClearGEOB() { UndefinedList(QStringLiteral("GEOB")).clear(); }
    void ClearGRID() { UndefinedList(QStringLiteral("GRID")).clear(); }
    void ClearLINK() { UndefinedList(QStringLiteral("LINK")).clear(); }
    void ClearPOPM() { POPMFrames.clear(); }
    void ClearPrivateFrames() { PrivateFrames.clear(); }
    void ClearSEEK() { UndefinedList(QStringLiteral("SEEK")).clear(); }
    void ClearSIGN() { UndefinedList(QStringLiteral("SIGN")).clear(); }
    void ClearSYLT() { UndefinedList(QStringLiteral("SYLT")).clear(); }
    void ClearUserTexts() { UserTexts.clear(); }
    void ClearUFID() { UndefinedList(QStringLiteral("UFID")).clear(); }
    void ClearUSER() { UndefinedList(QStringLiteral("USER")).clear(); }
    void ClearLyrics() { Lyrics.clear(); }
    void ClearUserURLs() { UserURLs.clear(); }

    // Steps of the operations above, public for the safe writer and tests.
    void DetectFrameSizeMode();
    // True when the frames, read with that size form, follow each other to the
    // padding or the end of the tag.
    bool FramesWalkCleanly(bool syncSafe) const;
    static QByteArray RemoveUnsynchronisation(const QByteArray &data);
    // The frames of a 2.2 tag as the 2.3 frames they stand for; a frame without
    // a 2.3 counterpart is dropped, and the journal names it.
    static QByteArray Convert22FramesTo23(const QByteArray &data, const QString &fileName);
    void DeriveRatingFrame();
    // A 2.3 recording time is spread over TYER, TDAT (DDMM) and TIME (HHMM):
    // after a 2.3 read the day and time join the year in TDRC.
    void MergeDateAndTime();
    qint64 CalculateTagSize(bool writeV24);

    // The error text of a reader code ("ILLEGAL_SIZE", "UNKNOWN_VERSION",
    // "TAG_BUFFER") with the file name.
    static QString ErrorTextForCode(const QString &code, const QString &fileName);

private:
    int read(QIODevice *stream, const QString &fileName, bool light);
    void parseFrames(const QString &fileName, bool light);
    // Keeps a frame that is not decoded, its storage flags taken off where they can be.
    void keepRawFrame(const TID32FrameHeader &header, QByteArray body, bool tagUnsynchronised);
    // Decodes one frame (catalogue row) whose body lies within its header's data.
    void readFrame(const TID32FrameHeader &header, qint64 bodyPos, int row, bool light);
    TID32BaseFrame *singleAt(int row) const;
    // The frames as written, behind headerRoom zero bytes.
    QByteArray renderFrames(bool writeV24, qint64 headerRoom = 0);
    // The day and time of TDRC as the 2.3 frames TDAT and TIME.
    void putDateAndTime23(QByteArray &out) const;
    // Takes the body of every frame that has repeats as read, in both versions.
    void keepReadBodiesOfRepeated();
    // Whether the frame of that slot still renders as it was read.
    bool renderedAsRead(int slot, const TID32BaseFrame &frame, bool writeV24) const;

    // The frame layout being parsed: 3 or 4 (a 2.2 tag is parsed as 2.3).
    uint8_t m_frameVersion = 0;
    mutable std::array<std::unique_ptr<TID32BaseFrame>, SingleSlots> m_singles;
    std::array<TID32FrameList<TUndefinedFrame>, UndefinedLists> m_undefinedLists;
    TID32FrameList<TUndefinedFrame> m_unknownList;
    QString m_firstDecodeError;
    struct TReadBodies {
        int Slot = -1;
        QByteArray V23;
        QByteArray V24;
    };
    std::vector<TReadBodies> m_readBodies;
    std::unique_ptr<TPRIVFrame> m_vorbisMarker;
};
