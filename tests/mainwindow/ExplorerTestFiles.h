#pragma once

// Audio files for the explorer list's tests, built as bytes: tagged MPEG files
// (ID3v2.3 in front, ID3v1 at the end), Ogg Vorbis files and mix tags.

#include "tagmodel/SubtrackManager.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include "support/TestEnv.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>

namespace explorertest {

struct Mp3Tags {
    QByteArray Title;
    QByteArray Artist;
    QByteArray Album = "Album";
    QByteArray ReleaseType; // "#Zelvar2 ReleaseType" when not empty
    QString MixTag;         // "#Zelvar2 MixTag" when not empty
    QByteArray ExtraFrames;
    int Frames = 6;
};

// ID3v2.3 with title, artist and album (and the own user texts asked for), MPEG
// audio of 128 kbit/s, then an ID3v1 block.
inline QByteArray mp3File(const Mp3Tags &tags)
{
    using namespace mp3fixture;
    QByteArray frames = textFrame23("TIT2", tags.Title) + textFrame23("TPE1", tags.Artist) +
                        textFrame23("TALB", tags.Album) + tags.ExtraFrames;
    if (!tags.ReleaseType.isEmpty())
        frames += txxxFrame23("#Zelvar2 ReleaseType", tags.ReleaseType);
    if (!tags.MixTag.isEmpty())
        frames += txxxFrame23("#Zelvar2 MixTag", tags.MixTag.toLatin1());
    return id3v23(frames, 64) + mpegFrames(tags.Frames) + id3v1(tags.Title, tags.Artist);
}

inline QByteArray mp3File(const QByteArray &title, const QByteArray &artist = "Artist")
{
    Mp3Tags tags;
    tags.Title = title;
    tags.Artist = artist;
    return mp3File(tags);
}

inline QByteArray oggFile(const QByteArray &title)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=" + title, "ARTIST=Ogg Artist"};
    return oggtest::buildFile(spec);
}

// Subtracks "Part 1" … "Part n" on CDs 1 to n of n.
inline QString mixTag(int count)
{
    QList<TSubtrack> subtracks;
    for (int i = 1; i <= count; ++i) {
        TSubtrack s;
        s.Title = QStringLiteral("Part %1").arg(i);
        s.Artist = QStringLiteral("Mixer");
        s.CurrentCD = i;
        s.TotalCD = count;
        s.SongLength = 60 * i;
        subtracks << s;
    }
    return BuildTracksXML(subtracks);
}

// Writes the bytes, making the folders on the way.
inline QString put(const QString &folder, const QString &relative, const QByteArray &bytes)
{
    const QString path = folder + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    if (!zvtest::writeAll(path, bytes))
        return QString();
    return path;
}

} // namespace explorertest
