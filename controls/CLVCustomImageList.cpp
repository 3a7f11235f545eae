/*
 * Builds thumbnail cells of one fixed size and adds them to the image list. A JPEG is decoded at a
 * reduced scale, drawn into a white cell and added; a drawn disc stands in where there is no
 * cover. Both paths end in Add, and change announcements are held back while a batch is marked as
 * updating.
 */
#include "CLVCustomImageList.h"

#include "platform/JpegCodec.h"

#include <QIODevice>
#include <QPainter>

#include <memory>

namespace {

// Left free on each side: a cell 100 pixels wide leaves 88 for the picture.
constexpr int kThumbnailMargin = 6;
// The 64-pixel disc picture is drawn unscaled, so this offset centres it in a cell of 70 pixels.
constexpr int kEmptyCDOffset = 3;

// A new QImage holds undefined pixels, so the fill is needed before anything is drawn on it.
QImage BlankCell(int width, int height)
{
    QImage cell(width, height, QImage::Format_ARGB32);
    cell.fill(Qt::white);
    return cell;
}

} // namespace

// Adding the disc before anything else gives it index 0; the constructor alone leaves the list
// empty.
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

// Ending a batch announces one change, even if nothing was added. The flag is cleared first
// because Change() stays silent while it is set.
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
    // Clear mode erases whatever the brush colour, which makes the centre hole transparent again.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QRectF(28, 28, 8, 8));
    return picture;
}

void TCLVCustomImageList::AddEmptyCD()
{
    QImage cell = BlankCell(Width(), Height());
    QPainter p(&cell);
    p.drawImage(kEmptyCDOffset, kEmptyCDOffset, EmptyCDPicture());
    // The painter has to let go of the cell before the image is handed on.
    p.end();
    Add(cell);
}

QSize TCLVCustomImageList::DecodeSize(const QSize &picture, const QSize &atLeast)
{
    return JpegCodec::DecodeSize(picture, atLeast);
}

QImage TCLVCustomImageList::DecodeJPEGScaled(const QByteArray &bytes, const QSize &atLeast)
{
    // The unique_ptr frees the buffer on the early return; after release() the image's cleanup
    // function does so, once the last QImage sharing the data is gone.
    auto pixels = std::make_unique<JpegCodec::TPixels>(JpegCodec::DecodeScaled(bytes, atLeast));
    if (pixels->IsNull())
        return QImage();
    // The image keeps the decoded buffer instead of copying it.
    JpegCodec::TPixels *owned = pixels.release();
    return QImage(
        reinterpret_cast<const uchar *>(owned->Data.data()), owned->Width, owned->Height,
        owned->BytesPerLine(), QImage::Format_RGB32,
        [](void *p) { delete static_cast<JpegCodec::TPixels *>(p); }, owned);
}

int TCLVCustomImageList::AddJPEG(const QByteArray &bytes)
{
    // The picture is stretched to exactly this size, without regard to its proportions. Cells of
    // 12 pixels or less in either direction have no room, and the count is returned unchanged.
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
