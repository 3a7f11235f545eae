#pragma once

#include "player/core/PlaylistHandler.h"

#include <QByteArray>

// Playlist stores built in memory, shared by the model's and the playlist object's tests.
namespace playlistfixture {

inline QByteArray shortString(const QByteArray &s)
{
    return QByteArray(1, char(s.size())) + s;
}

// The store with no playlists, as the player writes it on a first start.
inline QByteArray emptyStoreBytes()
{
    const QByteArray stream = "TPF0" + shortString("TPlaylistHandler") + shortString("") +
                              shortString("PlaylistCollection") + QByteArray("\x0E\x00\x00\x00", 4);
    QByteArray header("\xFF\x0A\x00", 3);
    header += "TPLAYLISTHANDLER";
    header += QByteArray("\x00\x30\x10", 3);
    const quint32 size = quint32(stream.size());
    for (int i = 0; i < 4; ++i)
        header += char((size >> (8 * i)) & 0xFF);
    return header + stream;
}

// Two playlists: "Evening" with a comment and one entry of two subtracks, and
// "Locked" (locked, no comment, no entries).
inline void fillTwoPlaylists(TPlaylistHandler &handler)
{
    TPlaylistItem *evening = handler.PlaylistCollection.Add(QStringLiteral("Evening"),
                                                            QStringLiteral("For the evening"), QString());
    evening->Timestamp = 36526.5; // 2000-01-01 12:00
    TPlaylistEntryItem *entry =
        evening->AddEntry(QStringLiteral("/music/Set.mp3"), QStringLiteral("DJ"), QStringLiteral("Live Set"),
                          QStringLiteral("Live"), QStringLiteral("House"), QString(), QString(), QString(), 4,
                          2004, 3600, 192, QStringLiteral("01/02"), 7);
    entry->MixEntryCollection.AddMixEntry(QStringLiteral("First"), QStringLiteral("Opening"), QString(),
                                          QString(), QString(), 3, 2001, 1800, 0);
    entry->MixEntryCollection.AddMixEntry(QStringLiteral("Second"), QStringLiteral("Closing"),
                                          QStringLiteral("Techno"), QStringLiteral("Dub"), QString(), 5, 2002,
                                          1800, 2);
    TPlaylistItem *locked = handler.PlaylistCollection.Add(QStringLiteral("Locked"), QString(), QString());
    locked->Timestamp = 40000.25;
    locked->LockedState = TLockedState::lsLocked;
}

// fillTwoPlaylists, then a password-locked playlist of entries with every unusual
// value a store holds (empty, 255 and 256 ASCII characters, 8-bit and wide texts,
// the integers at the edges of their kinds, one subtrack each) and an empty,
// never-stamped playlist; Version "1.2".
inline void fillUnusualStore(TPlaylistHandler &handler)
{
    fillTwoPlaylists(handler);
    handler.Version = QStringLiteral("1.2");
    TPlaylistItem *odd = handler.PlaylistCollection.Add(
        QString::fromUtf8("Björk – Ø"), QString(300, QLatin1Char('c')), QStringLiteral("/p/x.jpg"));
    odd->LockedState = TLockedState::lsPasswordLocked;
    odd->Password = QStringLiteral("verifier");
    handler.PlaylistCollection.Add(); // no timestamp, nothing set
    const QString texts[] = {QString(),
                             QStringLiteral("plain"),
                             QString(255, QLatin1Char('a')),
                             QString(256, QLatin1Char('b')),
                             QString::fromUtf8("Motörhead"),
                             QString::fromUtf8("日本語の題名"),
                             QString::fromUtf8("Ω") + QString(400, QLatin1Char('z'))};
    const qint64 numbers[] = {0, -1, 127, 128, -129, 32767, 32768, -40000, 0x7FFFFFFF, -0x7FFFFFFF - 1};
    int n = 0;
    for (const QString &text : texts) {
        for (qint64 number : numbers) {
            TPlaylistEntryItem *e = odd->EntryCollection.Add();
            e->Filename = QStringLiteral("/m/%1.mp3").arg(n++);
            e->Artist = text;
            e->Comment = text;
            e->Year = qint32(number);
            e->Bitrate = quint32(number);
            e->Length = quint32(-number);
            e->Track = text.left(5);
            e->Rating = quint8(number);
            TPlaylistEntryMixItem *m = e->MixEntryCollection.Add();
            m->Title = text;
            m->Year = qint32(number);
            m->PlayCounter = quint32(number);
        }
    }
}

} // namespace playlistfixture
