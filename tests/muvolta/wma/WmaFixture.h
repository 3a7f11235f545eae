#pragma once

// WMA files for the attribute toolkit: real audio encoded by FFmpeg, with an attribute header
// of our choosing built byte by byte around it.

#include "AudioFixtures.h"
#include "platform/asf/AsfTestFiles.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace wmatest {

using namespace asftest;

// The top-level objects of an ASF file's header, and everything after the header.
struct AsfParts {
    QList<QByteArray> objects;
    QByteArray rest;
};

inline bool splitAsf(const QByteArray &file, AsfParts &parts)
{
    if (file.size() < 30 || file.left(16) != headerGuid())
        return false;
    const qint64 headerSize = qint64(qFromLittleEndian<quint64>(file.constData() + 16));
    if (headerSize > file.size())
        return false;
    for (qint64 pos = 30; pos + 24 <= headerSize;) {
        const qint64 size = qint64(qFromLittleEndian<quint64>(file.constData() + pos + 16));
        if (size < 24 || pos + size > headerSize)
            return false;
        parts.objects.append(file.mid(pos, size));
        pos += size;
    }
    parts.rest = file.mid(headerSize);
    return true;
}

// The header of the given objects, then rest, with the file properties' size made right.
inline QByteArray assemble(const QList<QByteArray> &objects, const QByteArray &rest)
{
    QByteArray file = header(objects) + rest;
    const qint64 at = file.indexOf(filePropertiesGuid());
    if (at >= 0)
        qToLittleEndian<quint64>(quint64(file.size()), file.data() + at + 40);
    return file;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline const QByteArray &mediaClassGuidBytes()
{
    static const QByteArray g = hex("BC7D60D1236395469B7B1B9A2A8E9D90");
    return g;
}

// A picture attribute as players store it: type, size, MIME type, description, data.
inline QByteArray picture()
{
    return QByteArray(1, '\x03') + le<quint32>(4) + utf16(QStringLiteral("image/png")) + utf16(QString()) +
           "abcd";
}

// The attributes every test starts from, in header order.
inline QList<QByteArray> attributeObjects(int paddingBytes)
{
    QList<QByteArray> extension = {
        metadataObject({{0, 0, QStringLiteral("WM/Composer"), 0, utf16(QStringLiteral("Writer"))},
                        {0, 1, QStringLiteral("StreamOnly"), 0, utf16(QStringLiteral("hidden"))}},
                       false),
        metadataObject({{0, 0, QStringLiteral("WM/MediaClassPrimaryID"), 6, mediaClassGuidBytes()},
                        {1, 0, QStringLiteral("WM/Publisher"), 0, utf16(QStringLiteral("Label"))}},
                       true)};
    if (paddingBytes > 0)
        extension.append(padding(paddingBytes));
    QByteArray cd;
    {
        const QByteArray fields[5] = {utf16(QStringLiteral("Old Title")), utf16(QStringLiteral("Singer")),
                                      utf16(QString()), QByteArray(), QByteArray()};
        for (const QByteArray &f : fields)
            cd += le<quint16>(quint16(f.size()));
        for (const QByteArray &f : fields)
            cd += f;
    }
    return {object(contentDescriptionGuid(), cd),
            extendedContent({text(QStringLiteral("WM/AlbumTitle"), QStringLiteral("Album")),
                             text(QStringLiteral("WM/Genre"), QStringLiteral("Rock")),
                             qword(QStringLiteral("WM/EncodingTime"), (quint64(1) << 40) + 5),
                             dword(QStringLiteral("WM/TrackNumber"), 7), flag(QStringLiteral("IsVBR"), false),
                             text(QStringLiteral("WM/Lyrics"), QString()),
                             binary(QStringLiteral("WM/Picture"), picture())}),
            headerExtension(extension)};
}

// FFmpeg's own encoding of a short tone, its header's attribute objects replaced by ours.
// Empty text on success.
inline QString makeWma(const QString &path, int paddingBytes)
{
    const std::string encoded = (path + QStringLiteral(".ffmpeg.wma")).toStdString();
    const std::string failure = mvtest::encodeFile(mvtest::clickTrack(120.0, 2.0), encoded, "wmav2", 64000);
    if (!failure.empty())
        return QString::fromStdString(failure);
    AsfParts parts;
    if (!splitAsf(readAll(QString::fromStdString(encoded)), parts))
        return QStringLiteral("FFmpeg wrote no ASF header");
    QList<QByteArray> objects;
    for (const QByteArray &o : parts.objects) {
        const QByteArray id = o.left(16);
        if (id != contentDescriptionGuid() && id != extendedContentGuid() && id != headerExtensionGuid())
            objects.append(o);
    }
    objects += attributeObjects(paddingBytes);
    return writeAll(path, assemble(objects, parts.rest)) ? QString() : QStringLiteral("cannot write ") + path;
}

} // namespace wmatest
