#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// One Vorbis comment as the tag model keeps it.
struct TTagItem {
    QString Name; // upper case
    QString Value;
};

// The comment names the tag model manages, in the order in which they are kept.
const QStringList &VorbisKnownCommentNames();
// Index of an (upper-cased) name among the known names, -1 when unknown.
int VorbisKnownCommentIndex(const QString &name);

// UTF-8 of the file to text and back. Decoding stops at the first malformed
// sequence, keeping what came before.
QString UTF8ToWide(QByteArrayView text);
QByteArray WideToUTF8(const QString &text);

// The comment header packet of a Vorbis stream, entries kept byte for byte so that
// a rewrite can pass through what it does not change.
struct TVorbisCommentPacket {
    QByteArray Vendor;
    QList<QByteArray> Entries; // "NAME=value" as stored (or any bytes)
    QByteArray Tail;           // what followed the last entry: the framing byte
    bool Complete = false;     // every announced entry was inside the packet

    // Splits an entry at its first "=": upper-cased name and UTF-8 value. An entry
    // without "=" gives an empty name.
    static QString EntryName(QByteArrayView entry);
    static QByteArray EntryValue(QByteArrayView entry);
    static QByteArray MakeEntry(const QString &name, const QString &value);

    // Parses a packet that starts with 0x03 "vorbis". Counts and lengths are
    // bounded by the bytes the packet holds; parsing stops at the first that is not
    // (Complete stays false). False when the packet is not a comment header.
    static bool Parse(QByteArrayView packet, TVorbisCommentPacket &out);
    QByteArray Render() const;
};
