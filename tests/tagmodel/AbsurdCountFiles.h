#pragma once

// Files of each format whose header counts more than their bytes can hold, or gives a rate
// the format does not name, built byte by byte; and sound files of the same make beside
// them. Shared by the readers', the list's and the add's tests.

#include "platform/asf/AsfTestFiles.h"
#include "support/TestEnv.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"
#include "tagmodel/oggwma/OggTestFiles.h"
#include "tagmodel/streams/MpegFixtures.h"
#include "tagmodel/streams/MusepackFixtures.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

namespace absurdfiles {

// Five seconds of Ogg Vorbis in pages of one second, the last page's granule position
// then set (and its checksum stamped again, as a program that damaged it would).
inline QByteArray vorbisWithLastGranule(quint64 granule, quint32 rate = 44100)
{
    oggtest::FileSpec spec;
    spec.rate = rate;
    spec.audioPages = 5;
    spec.samplesPerPage = rate;
    QByteArray file = oggtest::buildFile(spec);
    const QList<oggtest::Page> pages = oggtest::walkPages(file);
    const qint64 last = pages.last().offset;
    qToLittleEndian<quint64>(granule, file.data() + last + 6);
    oggtest::restampPage(file, last);
    return file;
}

// A WMA file of size bytes whose header gives the play time (in 100 ns).
inline QByteArray wmaWithPlayTime(quint64 playTime, qint64 size = 20000)
{
    using namespace asftest;
    return file(header({fileProperties(quint64(size), playTime, 128000), streamProperties(2, 44100, 16000)}),
                size);
}

// About 57 KB of MPEG-1 Layer III at 128 kbit/s whose first frame carries a Xing header.
inline QByteArray mpegWithXing(quint32 frames, quint32 bytes, int frameCount = 137)
{
    using namespace mpegfixture;
    return xingFrame(0x0F, frames, bytes, 50, "LAME3.92") +
           mpegfixture::frames(header(kMpeg1L3NoCrc, k128k441, 0x00), kFrame128, frameCount);
}

// The same with a VBRI header, as another encoder writes it.
inline QByteArray mpegWithVBRI(quint32 frames, quint32 bytes)
{
    using namespace mpegfixture;
    QByteArray first = header(kMpeg1L3NoCrc, k128k441, 0x00) + QByteArray(kFrame128 - 4, '\0');
    first.replace(36, 4, "VBRI");
    first[36 + 9] = char(75);
    putBigEndian32(first, 36 + 10, bytes);
    putBigEndian32(first, 36 + 14, frames);
    return first + mpegfixture::frames(header(kMpeg1L3NoCrc, k128k441, 0x00), kFrame128, 137);
}

// A Musepack stream of version 7 counting frames, size bytes in all.
inline QByteArray musepackSV7(quint32 frames, qsizetype size = 20000)
{
    QByteArray file(size, char(0x5A));
    file.replace(0, 28, QByteArray(28, '\0'));
    file.replace(0, 4, QByteArray("MP+\x07", 4));
    qToLittleEndian<quint32>(frames, file.data() + 4);
    file[10] = char(0xA0);
    return file;
}

struct TCase {
    QString Name;
    QByteArray Bytes;
    // What the readers say is wrong, from its start; empty for a sound file.
    QString Damage;
    // The sample rate the header tells truly.
    quint32 Frequency;
};

// Every file names its format by its extension.
inline QList<TCase> damaged()
{
    using mpcfixture::sv8Stream;
    QList<TCase> cases = {
        {QStringLiteral("vorbis granule 2^50.ogg"), vorbisWithLastGranule(quint64(1) << 50),
         QStringLiteral("the last page of its Ogg Vorbis stream counts 1125899906842624 samples, more than "
                        "its "),
         44100},
        {QStringLiteral("vorbis granule 2^62.ogg"), vorbisWithLastGranule(quint64(1) << 62),
         QStringLiteral("the last page of its Ogg Vorbis stream counts 4611686018427387904 samples"), 44100},
        {QStringLiteral("vorbis 1 Hz granule 2^63-1.ogg"), vorbisWithLastGranule(0x7FFFFFFFFFFFFFFFull, 1),
         QStringLiteral("the last page of its Ogg Vorbis stream counts 9223372036854775807 samples"), 1},
        {QStringLiteral("wma play time 2^63.wma"), wmaWithPlayTime(quint64(1) << 63),
         QStringLiteral("its ASF header gives 922337203682 seconds of audio, more than its 20000 bytes can "
                        "hold"),
         44100},
        {QStringLiteral("xing 0x7FFFFFFF frames.mp3"), mpegWithXing(0x7FFFFFFF, 57000),
         QStringLiteral("its Xing header counts 2147483647 frames, more than its "), 44100},
        {QStringLiteral("vbri 0x7FFFFFFF frames.mp3"), mpegWithVBRI(0x7FFFFFFF, 57000),
         QStringLiteral("its VBRI header counts 2147483647 frames, more than its "), 44100},
        {QStringLiteral("xing 2^32-1 bytes.mp3"), mpegWithXing(100, 0xFFFFFFFF),
         QStringLiteral("its Xing header counts 4294967295 bytes of audio, more than the file's "), 44100},
        {QStringLiteral("sv7 2^32-1 frames.mpc"), musepackSV7(0xFFFFFFFF),
         QStringLiteral("its Musepack stream header counts 4294967295 frames, more than its 20000 bytes can "
                        "hold"),
         44100},
        {QStringLiteral("sv8 more silence than samples.mpc"), sv8Stream({44100, 88200, 0, 2, true}, 3000),
         QStringLiteral("its Musepack stream header counts 88200 samples of beginning silence, more than its "
                        "44100 samples"),
         44100},
    };
    for (int index = 4; index <= 7; ++index)
        cases.append(
            {QStringLiteral("sv8 reserved rate %1.mpc").arg(index),
             sv8Stream({44100, 0, index, 2, true}, 3000),
             QStringLiteral("its Musepack stream header gives a sample rate index the format reserves "
                            "(%1)")
                 .arg(index),
             0});
    return cases;
}

// Files of the same makes whose headers are sound: none of them is named as damaged.
inline QList<TCase> sound()
{
    const auto data = [](const char *name) { return zvtest::readAll(zvtest::dataPath(QLatin1String(name))); };
    return {
        {QStringLiteral("lame vbr.mp3"), data("mpegchecker/lame-vbr-6s.mp3"), QString(), 8000},
        {QStringLiteral("xing 10000 frames.mp3"), mpegWithXing(10000, 4100000, 9832), QString(), 44100},
        {QStringLiteral("vorbis 5 s.ogg"), vorbisWithLastGranule(5 * 44100), QString(), 44100},
        {QStringLiteral("wma 9.5 s.wma"), wmaWithPlayTime(125000000, 800000), QString(), 44100},
        {QStringLiteral("sv7 10000 frames.mpc"), musepackSV7(10000, 5000000), QString(), 44100},
        {QStringLiteral("sv8 mono 32k.mpc"), data("musepack/sv8-mono-32k.mpc"), QString(), 32000},
        {QStringLiteral("sv8 48k ape.mpc"), data("musepack/sv8-48k-ape.mpc"), QString(), 48000},
    };
}

} // namespace absurdfiles
