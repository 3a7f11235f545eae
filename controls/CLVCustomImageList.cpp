#include "CLVCustomImageList.h"

#include <QIODevice>
#include <QPainter>

#include <turbojpeg.h>

#include <limits>
#include <memory>

namespace {

constexpr int kThumbnailMargin = 6;
constexpr int kEmptyCDOffset = 3;
// A scaled-down cover larger than this is not decoded (16 MB of pixels).
constexpr qint64 kMaxDecodedPixels = 2048 * 2048;

QImage BlankCell(int width, int height)
{
    QImage cell(width, height, QImage::Format_ARGB32);
    cell.fill(Qt::white);
    return cell;
}

} // namespace

TCLVCustomImageList *TCLVCustomImageList::CreateSize(int width, int height, QObject *parent)
{
    auto *list = new TCLVCustomImageList(width, height, parent);
    list->AddEmptyCD();
    return list;
}

TCLVCustomImageList::TCLVCustomImageList(int width, int height, QObject *parent)
    : TImageList(width, height, parent)
{
    setObjectName(QStringLiteral("CLVCustomImageList"));
}

void TCLVCustomImageList::SetUpdating(bool updating)
{
    const bool ended = m_updating && !updating;
    m_updating = updating;
    if (ended)
        Change();
}

void TCLVCustomImageList::Change()
{
    if (!m_updating)
        TImageList::Change();
}

QImage TCLVCustomImageList::EmptyCDPicture()
{
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient shine(QPointF(24, 22), 40);
    shine.setColorAt(0, QColor(250, 250, 252));
    shine.setColorAt(1, QColor(180, 186, 196));
    p.setPen(QColor(120, 126, 136));
    p.setBrush(shine);
    p.drawEllipse(QRectF(2, 2, 60, 60));
    p.setBrush(QColor(215, 219, 226));
    p.drawEllipse(QRectF(22, 22, 20, 20));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QRectF(28, 28, 8, 8));
    return picture;
}

void TCLVCustomImageList::AddEmptyCD()
{
    QImage cell = BlankCell(Width(), Height());
    QPainter p(&cell);
    p.drawImage(kEmptyCDOffset, kEmptyCDOffset, EmptyCDPicture());
    p.end();
    Add(cell);
}

QSize TCLVCustomImageList::DecodeSize(const QSize &picture, const QSize &atLeast)
{
    if (picture.isEmpty())
        return QSize();
    // The smallest DCT scale that still covers the cell, so big covers decode fast.
    int count = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&count);
    QSize out = picture;
    for (int i = 0; factors && i < count; ++i) {
        const QSize scaled(TJSCALED(picture.width(), factors[i]), TJSCALED(picture.height(), factors[i]));
        if (scaled.width() >= atLeast.width() && scaled.height() >= atLeast.height() &&
            qint64(scaled.width()) * scaled.height() < qint64(out.width()) * out.height())
            out = scaled;
    }
    // The header alone decides the buffer: a few bytes claiming 65535 x 65535
    // must not cost hundreds of megabytes before the body turns out broken.
    const qint64 cap = qMax(kMaxDecodedPixels, 4 * qint64(qMax(0, atLeast.width())) * qMax(0, atLeast.height()));
    if (qint64(out.width()) * out.height() > cap)
        return QSize();
    return out;
}

QImage TCLVCustomImageList::DecodeJPEGScaled(const QByteArray &bytes, const QSize &atLeast)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int>::max())
        return QImage();
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
    if (!handle)
        return QImage();
    auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0 ||
        width <= 0 || height <= 0)
        return QImage();

    const QSize out = DecodeSize(QSize(width, height), atLeast);
    if (out.isEmpty())
        return QImage();
    const int outWidth = out.width();
    const int outHeight = out.height();

    QImage image(outWidth, outHeight, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    // Print-ready covers are CMYK, which the decoder hands out only as CMYK.
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    // Any complaint, a warning about truncated data included, rejects the picture.
    if (tjDecompress2(handle.get(), data, size, image.bits(), outWidth, int(image.bytesPerLine()), outHeight,
                      cmyk ? TJPF_CMYK : TJPF_BGRX, TJFLAG_STOPONWARNING) != 0)
        return QImage();
    if (cmyk) {
        // Stored inverted, as the usual writers of CMYK JPEG files do.
        for (int y = 0; y < outHeight; ++y) {
            auto *line = reinterpret_cast<uchar *>(image.scanLine(y));
            for (int x = 0; x < outWidth; ++x) {
                uchar *px = line + 4 * x;
                const int c = px[0], m = px[1], yellow = px[2], k = px[3];
                reinterpret_cast<QRgb *>(line)[x] = qRgb(c * k / 255, m * k / 255, yellow * k / 255);
            }
        }
    }
    return image;
}

int TCLVCustomImageList::AddJPEG(const QByteArray &bytes)
{
    const QSize target(Width() - 2 * kThumbnailMargin, Height() - 2 * kThumbnailMargin);
    if (target.width() <= 0 || target.height() <= 0)
        return Count();
    const QImage picture = DecodeJPEGScaled(bytes, target);
    if (picture.isNull())
        return Count();
    QImage cell = BlankCell(Width(), Height());
    QPainter p(&cell);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(kThumbnailMargin, kThumbnailMargin), target), picture);
    p.end();
    Add(cell);
    return Count();
}

int TCLVCustomImageList::AddJPEG(QIODevice &stream)
{
    return AddJPEG(stream.readAll());
}
