#pragma once

// What an audio file holds, told by its bytes rather than its name. Every writer
// of ID3 tags (ID3v2, ID3v1, Lyrics3) asks before it touches a file: a FLAC file
// named .mp3 given an ID3v2 tag in front no longer starts as FLAC, and a tag
// written behind a header whose size field lies would cut into the audio.

#include <QString>
#include <QtGlobal>

enum class TAudioContentKind {
    NoAudio,   // nothing but tags, or zero bytes, where the audio would be
    MPEG,      // MPEG audio frames (also inside a RIFF wrapper)
    Musepack,
    OggVorbis,
    WMA,
    Other,     // a kind this program does not read (Name says which, when known)
};

struct TAudioContent {
    TAudioContentKind Kind = TAudioContentKind::Other;
    // The kind in words for a message: "MPEG audio", "FLAC audio", "Ogg Opus audio".
    QString Name;
    // Where the audio starts: behind the ID3v2 tags at the start of the file.
    qint64 AudioStart = 0;
    // What is wrong with the ID3v2 tag at the start, so that where the audio
    // starts is not known (empty when nothing is).
    QString TagDamage;
    // The file could not be read; nothing is said about it.
    bool Unreadable = false;
    // Where its audio should be the file holds zero bytes only (an unfilled download):
    // as far as the MPEG reader looks, which is then NoAudio too.
    bool ZeroFilled = false;
};

TAudioContent ProbeAudioContent(const QString &fileName);

// Why ID3 tags may not be written into the file: a kind that takes none (Ogg,
// WMA), a kind this program does not read, or a damaged ID3v2 tag header. Empty
// when they may, and when the file cannot be read (the write then says so).
QString WhyNoID3TagsMayBeWritten(const QString &fileName);

// Why Vorbis comments may not be written into the file: it holds no Ogg Vorbis
// stream but another kind (said in words). Empty for an Ogg Vorbis file, and when
// the file cannot be read.
QString WhyNoVorbisCommentsMayBeWritten(const QString &fileName);
