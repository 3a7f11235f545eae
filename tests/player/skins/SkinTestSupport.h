/*
 * Builds skin files for the tests in steps: a picture is painted, encoded as a bitmap, joined with
 * the index text in a list of members, and the list is written to disk as a zip archive. Until
 * that last step all is in memory, so a test can change or add members first.
 */
#pragma once

// Skin archives built in the tests: members from bytes, links, and bitmaps drawn
// from a few coloured rectangles.

#include "support/TestEnv.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace skintest {

// A name ending in '/' makes a directory entry and its bytes are not stored. For a link, the bytes
// are the path it points to.
struct Member {
    QString name;
    QByteArray bytes;
    bool link = false;
};

inline bool writeZip(const QString &path, const QList<Member> &members)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const Member &member : members) {
        // libzip reads the buffer only when the archive is closed, so it gets its own heap copy,
        // which the final argument 1 tells it to free. At least one byte is requested because
        // malloc(0) may return null.
        void *copy = std::malloc(size_t(std::max<qsizetype>(member.bytes.size(), 1)));
        std::memcpy(copy, member.bytes.constData(), size_t(member.bytes.size()));
        zip_source_t *source = zip_source_buffer(archive, copy, zip_uint64_t(member.bytes.size()), 1);
        const zip_int64_t index = member.name.endsWith(QLatin1Char('/'))
                                      ? zip_dir_add(archive, member.name.toUtf8().constData(), 0)
                                      : zip_file_add(archive, member.name.toUtf8().constData(), source, 0);
        // zip_dir_add takes no source, so the unused one is freed here; a source added as a file
        // belongs to the archive.
        if (member.name.endsWith(QLatin1Char('/')))
            zip_source_free(source);
        if (index < 0) {
            zip_discard(archive);
            return false;
        }
        // The upper 16 bits of the attributes hold the Unix mode, and S_IFLNK there marks the
        // entry as a symbolic link.
        if (member.link)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The archive is written out only now, so a disk error shows up here.
    return zip_close(archive) == 0;
}

inline QByteArray bmp(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP"));
    return bytes;
}

// A picture of one colour with rectangles of others.
inline QImage picture(QSize size, QColor fill, const QList<QPair<QRect, QColor>> &boxes = {})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    for (const auto &box : boxes) {
        // QRect's bottom() and right() are the last row and column inside it, hence <=. Later
        // boxes paint over earlier ones.
        for (int y = box.first.top(); y <= box.first.bottom(); ++y)
            for (int x = box.first.left(); x <= box.first.right(); ++x)
                image.setPixel(x, y, box.second.rgb());
    }
    return image;
}

const QColor kMagenta(255, 0, 255);

inline QByteArray indexXml(const QString &inner = QString(), const QString &skinAttributes = QString())
{
    // Both texts go in unescaped, so they must be valid XML, and an attribute already listed here
    // must not be given again.
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<skin name=\"Test\" author=\"Me\" url=\"u\" comment=\"c\" "
               "transparent-color=\"#00FF00\" width=\"40\" height=\"20\" %1>%2</skin>")
        .arg(skinAttributes, inner)
        .toUtf8();
}

// The smallest loadable skin: an index and a 40x20 mask with an opaque box.
inline QList<Member> minimalSkin(const QString &inner = QString())
{
    // The mask has the same size as the index states; its box covers columns 0 to 9.
    return {
        {QStringLiteral("index.xml"), indexXml(inner)},
        {QStringLiteral("main_mask.bmp"),
         bmp(picture(QSize(40, 20), kMagenta, {{QRect(0, 0, 10, 20), Qt::black}}))},
    };
}

} // namespace skintest
