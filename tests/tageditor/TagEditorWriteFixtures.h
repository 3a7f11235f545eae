#pragma once

// Audio files as other programs leave them, for the editors' writes: an MP3 file
// whose ID3v2.3 tag carries frames of many kinds (comments of several owners,
// own user texts, a picture) and an ID3v1 block, an Ogg file with comments of
// its own, and a WMA file.

#include "platform/asf/AsfTestFiles.h"
#include "support/TestEnv.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include <QByteArray>

namespace editfixtures {

inline QByteArray richFrames()
{
    using namespace mp3fixture;
    QByteArray picture("\xFF\xD8\xFF\xE0", 4);
    for (int i = 0; i < 1500; ++i)
        picture.append(char(i * 13));
    return textFrame23("TIT2", "Old title") + textFrame23("TPE1", "Artist") + textFrame23("TALB", "Album") +
           textFrame23("TYER", "1999") + textFrame23("TRCK", "03/12") + textFrame23("TCON", "(17)Rock") +
           commFrame23("", "Old comment") + commFrame23("MusicMatch_Bio", "A long biography") +
           frame23("COMM", QByteArray(1, '\0') + "XXX" + "Zazov-OD_Preference" + QByteArray(1, '\0') + "4") +
           commFrame23("MusicMatch_Mood", "Calm") + textFrame23("TMOO", "Calm") +
           txxxFrame23("#Zelvar2 Rating", "2") + txxxFrame23("MyKey", "My value") +
           apicFrame23("image/jpeg", 3, "Front", picture);
}

// The tag has room to spare unless padding is 0.
inline QByteArray richMp3(bool withID31 = true, int padding = 1024)
{
    using namespace mp3fixture;
    return id3v23(richFrames(), padding) + mpegFrames(60) +
           (withID31 ? id3v1("Old title", "Artist") : QByteArray());
}

inline QByteArray oggFile()
{
    oggtest::FileSpec ogg;
    ogg.entries = {"TITLE=Old title", "ARTIST=Artist", "ALBUM=Album", "REPLAYGAIN_TRACK_GAIN=-6.20 dB",
                   "DESCRIPTION=Kept"};
    return oggtest::buildFile(ogg);
}

inline QByteArray wmaFile()
{
    using namespace asftest;
    const QByteArray hdr =
        header({fileProperties(40000, 1234567890ull, 128000), streamProperties(2, 44100, 16000),
                contentDescription(QStringLiteral("Song"), QStringLiteral("Singer"), QString(), QString(),
                                   QString())});
    return file(hdr, 40000);
}

// A WMA file whose attributes hold album, year, track, genre and a comment, as
// media players write them.
inline QByteArray wmaTaggedFile()
{
    using namespace asftest;
    const QByteArray hdr = header(
        {fileProperties(40000, 1234567890ull, 128000), streamProperties(2, 44100, 16000),
         contentDescription(QStringLiteral("Song"), QStringLiteral("Singer"), QString(),
                            QStringLiteral("Liner note"), QString()),
         extendedContent({text(QStringLiteral("WM/AlbumTitle"), QStringLiteral("Record")),
                          text(QStringLiteral("WM/Year"), QStringLiteral("2001")),
                          text(QStringLiteral("WM/Track"), QStringLiteral("4")),
                          text(QStringLiteral("WM/Genre"), QStringLiteral("Jazz"))})});
    return file(hdr, 40000);
}

} // namespace editfixtures
