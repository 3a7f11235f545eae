/*
 * Builds small test audio files in memory and supplies scripted services for the code under test.
 * Helpers such as textFrame23 and commFrame23 put a frame body together and pass it to frame23,
 * which adds the header; id3v23 then wraps the joined frames in a tag. A test concatenates such a
 * tag, mpegFrames and an id3v1 block in file order. ScriptedUi and DefaultSettings implement the
 * TagModelServices interfaces, so prompts and settings reads get an answer without a window or
 * stored settings.
 */
#pragma once

#include "tagmodel/TagModelServices.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

// Small audio files built as bytes: MPEG frames, ID3v2.3 tags, a Lyrics3 v2
// tag and an ID3v1 block.
namespace mp3fixture {

inline void putBE32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24));
    out.append(char(v >> 16));
    out.append(char(v >> 8));
    out.append(char(v));
}

// Seven bits go into each byte and the top bit stays clear: 200 becomes 00 00 01 48 hex, since 1 *
// 128 + 72 = 200. Bits above the 28th are lost.
inline QByteArray syncSafe(quint32 v)
{
    QByteArray out;
    out.append(char((v >> 21) & 0x7F));
    out.append(char((v >> 14) & 0x7F));
    out.append(char((v >> 7) & 0x7F));
    out.append(char(v & 0x7F));
    return out;
}

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, stereo; payload bytes vary so a
// shifted copy would not compare equal.
inline QByteArray mpegFrames(int count, quint8 modeBits = 0x00)
{
    QByteArray out;
    for (int f = 0; f < count; ++f) {
        out.append(char(0xFF));
        out.append(char(0xFB));
        out.append(char(0x90));
        out.append(char(modeBits));
        // Four header bytes plus 413 make the 417 bytes of an unpadded frame (144 * 128000 /
        // 44100, rounded down). The mask keeps payload bytes below 0x80, so none can be taken for
        // the 0xFF of a frame sync.
        for (int i = 0; i < 413; ++i)
            out.append(char((i * 7 + f * 13 + 1) & 0x7F));
    }
    return out;
}

inline QByteArray frame23(const char *id, const QByteArray &body)
{
    QByteArray out(id, 4);
    // Version 2.3 stores a frame's size as a plain big-endian number that leaves out the ten
    // header bytes; syncSafe is for the tag header.
    putBE32(out, quint32(body.size()));
    out.append('\0');
    out.append('\0');
    return out + body;
}

inline QByteArray textFrame23(const char *id, const QByteArray &latin1)
{
    return frame23(id, QByteArray(1, '\0') + latin1);
}

inline QByteArray commFrame23(const QByteArray &description, const QByteArray &text)
{
    // The language has no terminator and must be three letters; the description ends at its zero
    // byte and the text runs to the end of the frame.
    return frame23("COMM", QByteArray(1, '\0') + "eng" + description + QByteArray(1, '\0') + text);
}

inline QByteArray txxxFrame23(const QByteArray &description, const QByteArray &value)
{
    return frame23("TXXX", QByteArray(1, '\0') + description + QByteArray(1, '\0') + value);
}

inline QByteArray apicFrame23(const QByteArray &mime, quint8 type, const QByteArray &description,
                              const QByteArray &picture)
{
    return frame23("APIC", QByteArray(1, '\0') + mime + QByteArray(1, '\0') + char(type) + description
                               + QByteArray(1, '\0') + picture);
}

inline QByteArray id3v23(const QByteArray &frames, int padding = 0)
{
    QByteArray out("ID3\x03\x00\x00", 6);
    // Padding counts towards the tag size, the ten header bytes do not.
    out += syncSafe(quint32(frames.size() + padding));
    return out + frames + QByteArray(padding, '\0');
}

inline QByteArray field(const QByteArray &text, int width)
{
    QByteArray f = text.left(width);
    return f + QByteArray(width - f.size(), '\0');
}

inline QByteArray id3v1(const QByteArray &title, const QByteArray &artist, quint8 track = 7, quint8 genre = 17,
                        const QByteArray &year = "1999")
{
    // The parts add up to the fixed 128 bytes: 3 + 30 + 30 + 30 + 4 + 28 + 1 + 1 + 1. The zero
    // before the track number marks ID3v1.1.
    return QByteArray("TAG") + field(title, 30) + field(artist, 30) + field("Album", 30) + field(year, 4)
           + field("Comment", 28) + QByteArray(1, '\0') + char(track) + char(genre);
}

inline QByteArray lyrics3(const QByteArray &lyrics)
{
    QByteArray body = "LYRICSBEGIN";
    body += "IND00003" + QByteArray("110");
    body += "LYR" + QByteArray::number(lyrics.size()).rightJustified(5, '0') + lyrics;
    // The six digits count from LYRICSBEGIN up to the digits themselves: five bytes of lyrics give
    // 11 + 11 + 8 + 5 = 35, written as 000035.
    return body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
}

inline QByteArray sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// Every file of the folder (hidden ones included), to spot left-over temporaries.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Records the boxes and answers the prompts from a script.
class ScriptedUi : public TagModelServices::IUserInterface {
public:
    QStringList errors;
    QStringList infos;
    QStringList prompts;
    QList<TagModelServices::TPromptResult> answers;
    void showError(const QString &text) override { errors << text; }
    void showInformation(const QString &text) override { infos << text; }
    TagModelServices::TPromptResult askRetryCancel(const QString &text) override { return next(text); }
    TagModelServices::TPromptResult askCancelAbortRetry(const QString &text) override { return next(text); }
    void beginBusy() override {}
    void endBusy() override {}

private:
    TagModelServices::TPromptResult next(const QString &text)
    {
        prompts << text;
        // Answers are used front to back. With none left the result is Cancel, so a prompt the
        // test did not plan for cannot feed an endless retry.
        return answers.isEmpty() ? TagModelServices::TPromptResult::Cancel : answers.takeFirst();
    }
};

// Settings with the defaults a fresh installation has.
class DefaultSettings : public TagModelServices::ISettings {
public:
    bool compatible = true;
    bool readBool(const QString &name, bool def) override
    {
        return name == QLatin1String(TagModelServices::kCompatibleMode) ? compatible : def;
    }
    int readInteger(const QString &, int def) override { return def; }
    QString readString(const QString &, const QString &def) override { return def; }
};

} // namespace mp3fixture
