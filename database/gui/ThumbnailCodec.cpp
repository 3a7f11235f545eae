/*
 * Turns a picture file into a square JPEG thumbnail: LoadPicture decodes it, FitPicture centres it
 * on white, and MakeThumbnail encodes the square. Failures leave as EPictureError, so a returned
 * thumbnail is never empty.
 */
#include "ThumbnailCodec.h"

#include "controls/CLVCustomImageList.h"
#include "foundation/gui/GuiHelpers.h"
#include "platform/JpegCodec.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

QImage TThumbnailCodec::LoadPicture(const QString &fileName, int atLeast)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EPictureError(QStringLiteral("Could not open \"%1\": %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    file.close();

    QImage picture;
    // An empty size means the bytes are not taken for a JPEG, and picture stays null for the
    // general reader below.
    if (!JpegCodec::PictureSize(bytes).isEmpty())
        picture = TCLVCustomImageList::DecodeJPEGScaled(bytes, QSize(atLeast, atLeast));
    if (picture.isNull()) {
        // Other formats, and JPEG files the fast decoder refuses (cut-off ones).
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        picture = reader.read();
        if (picture.isNull())
            throw EPictureError(QStringLiteral("\"%1\" is not a picture that can be read: %2")
                                    .arg(fileName, reader.errorString()));
    }
    return picture;
}

// Integer halves place the picture: 100 x 50 in size 100 starts at (0, 25), and a width of 75
// leaves 12 white columns on the left and 13 on the right.
QImage TThumbnailCodec::FitPicture(const QImage &picture, int size)
{
    const QImage fitted = ResizePicture(picture, true, size, size, false, QColor(Qt::white));
    QImage square(size, size, QImage::Format_RGB32);
    square.fill(Qt::white);
    QPainter painter(&square);
    painter.drawImage((size - fitted.width()) / 2, (size - fitted.height()) / 2, fitted);
    painter.end();
    return square;
}

QByteArray TThumbnailCodec::MakeThumbnail(const QString &fileName, int size, int quality)
{
    // Checked before the file is opened, since no square can be built from such a size.
    if (size <= 0)
        throw EPictureError(QStringLiteral("No thumbnail of size %1 can be made.").arg(size));
    const QImage square = FitPicture(LoadPicture(fileName, size), size);
    // Format_RGB32 stores 32 bits per pixel, which is what allows this cast; FitPicture must keep
    // that format.
    const QByteArray jpeg =
        JpegCodec::Encode(reinterpret_cast<const quint32 *>(square.constBits()), square.width(),
                          square.height(), square.bytesPerLine(), quality);
    if (jpeg.isEmpty())
        throw EPictureError(QStringLiteral("The thumbnail of \"%1\" could not be written.").arg(fileName));
    return jpeg;
}
