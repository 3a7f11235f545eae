/*
 * Paints the album list cell by cell and draws the small row icons in code instead of loading
 * image files. paint() fetches the album pointer from the model, fills the background, and then
 * either draws the cover or writes the text lines and icons at the positions worked out by
 * TAlbumRowLayout. Covers come from the shared TAlbumThumbnails, which reads them on demand, so
 * painting can run a database query. Icons are drawn once per number and then served from a cache.
 */
#include "AlbumRowDelegate.h"

#include "dbexplorer/core/AlbumList.h"

#include "AlbumListModel.h"

#include "controls/CLVCustomImageList.h"
#include "database/core/AlbumViewDataModule.h"
#include "dbexplorer/core/AlbumRowLayout.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "platform/LoggerUnit.h"

#include <QAbstractItemView>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kIconSize = 16;

// Ten points at steps of 36 degrees, alternating between the outer and the inner radius and
// starting at the top. A box 14 wide gives radii of 7 and 3.15.
QPainterPath starPath(const QRectF &box)
{
    QPainterPath path;
    const QPointF centre = box.center();
    const double outer = box.width() / 2.0;
    const double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 == 0 ? outer : inner;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

QImage drawIcon(int icon)
{
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel of margin keeps the outline inside the image.
    const QRectF box(1, 1, kIconSize - 2, kIconSize - 2);
    switch (icon) {
    case TAlbumRowLayout::StarIcon:
        p.setPen(QColor(170, 120, 0));
        p.setBrush(QColor(255, 200, 40));
        p.drawPath(starPath(box));
        break;
    case TAlbumRowLayout::HalfStarIcon: {
        const QPainterPath star = starPath(box);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 230, 230));
        p.drawPath(star);
        // Only the left 8 pixels of the grey star are painted over in yellow. Clipping ends before
        // the outline, which has to go round the whole star.
        p.setClipRect(QRectF(0, 0, kIconSize / 2.0, kIconSize));
        p.setBrush(QColor(255, 200, 40));
        p.drawPath(star);
        p.setClipping(false);
        p.setPen(QColor(170, 120, 0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(star);
        break;
    }
    case TAlbumRowLayout::CdIcon:
        p.setPen(QColor(110, 116, 126));
        p.setBrush(QColor(214, 218, 226));
        p.drawEllipse(box);
        p.setBrush(Qt::white);
        p.drawEllipse(box.center(), 2.5, 2.5);
        break;
    default: {
        // A release type: a small badge with the type's initial.
        static const QHash<int, QString> letters = {{15, QStringLiteral("E")}, {16, QStringLiteral("A")},
                                                    {17, QStringLiteral("C")}, {18, QStringLiteral("B")},
                                                    {19, QStringLiteral("S")}, {25, QStringLiteral("T")},
                                                    {28, QStringLiteral("L")}};
        p.setPen(QColor(80, 90, 130));
        p.setBrush(QColor(200, 210, 240));
        p.drawRoundedRect(box, 3, 3);
        QFont font = p.font();
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        // A number that is not in the table gives an empty badge.
        p.drawText(box, Qt::AlignCenter, letters.value(icon));
        break;
    }
    }
    return image;
}

} // namespace

// Keeps a reference to the thumbnails, so they must outlive the delegate.
TAlbumRowDelegate::TAlbumRowDelegate(TAlbumThumbnails &thumbnails, QObject *parent)
    : QStyledItemDelegate(parent), m_thumbnails(thumbnails)
{
}

QImage TAlbumRowDelegate::IconImage(int icon)
{
    // One cache for all delegates, without a lock, so calls belong on one thread. QImage shares
    // its data, so returning one copies no pixels.
    static QHash<int, QImage> cache;
    auto found = cache.constFind(icon);
    if (found == cache.constEnd())
        found = cache.insert(icon, drawIcon(icon));
    return *found;
}

QSize TAlbumRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return QSize(index.column() == 0 ? TAlbumRowLayout::CoverWidth : 200, TAlbumRowLayout::RowHeight);
}

void TAlbumRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const auto *album =
        reinterpret_cast<const TDBAlbumItem *>(index.data(TAlbumListModel::AlbumRole).value<quintptr>());
    if (!album)
        return;
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = option.state & QStyle::State_HasFocus;
    // Row 0 is shaded and row 1 plain; a selection overrides both.
    QColor background = index.row() % 2 == 1 ? option.palette.color(QPalette::Base) : ShadedColour;
    if (selected)
        background = option.palette.color(QPalette::Highlight);
    // The view goes on using this painter for other cells, so pen and font must be put back on
    // each way out, the cover's early return included.
    painter->save();
    painter->fillRect(option.rect, background);

    if (index.column() == 0) {
        // 0 means that no picture row could be read: only the background shows, and the next
        // painting tries again. Index 1 draws image 0, the empty CD.
        const int thumbnail = m_thumbnails.Load(album->PictureId);
        if (thumbnail > 0)
            m_thumbnails.Images().Draw(*painter, option.rect.left(), option.rect.top(), thumbnail - 1);
        painter->restore();
        return;
    }

    painter->setPen(option.palette.color(focused || selected ? QPalette::HighlightedText : QPalette::Text));
    QFont font(QStringLiteral("Tahoma"));
    // Set in pixels, because the row height is fixed in pixels too.
    font.setPixelSize(11);
    const QRect info = option.rect.adjusted(2, 2, -2, -2);
    const TAlbumRowLayout layout = TAlbumRowLayout::Of(*album, info);
    // Takes the top of a line, while drawText wants the baseline, hence the added ascent. The
    // metrics come from the painter's current font, so setFont must come first. Text is cut with
    // an ellipsis at the right edge, and a start beyond that edge gives width 0 instead of a
    // negative one.
    const auto line = [&](const QPoint &at, const QString &text) {
        const QFontMetrics metrics(painter->font());
        const int width = info.right() - at.x();
        painter->drawText(QPoint(at.x(), at.y() + metrics.ascent()),
                          metrics.elidedText(text, Qt::ElideRight, std::max(width, 0)));
    };
    QFont bold = font;
    bold.setBold(true);
    painter->setFont(bold);
    line(layout.FirstLine, ArtistMode ? album->Artist : album->Album);
    painter->setFont(font);
    line(layout.SecondLine, ArtistMode ? album->Album : album->Artist);
    // Only exactly 1 takes the singular; 0 gives "0 files" with the default format.
    line(layout.FilesLine,
         FormatLogText(album->NumFiles == 1 ? OneFileFormat : FilesFormat, {album->NumFiles}));
    line(layout.SizeLine, FormatLogText(SizeFormat, {AlbumList::SizeText(*album)}));
    line(layout.LengthLine, FormatLogText(LengthFormat, {AlbumList::LengthText(*album)}));
    for (const TAlbumRowLayout::TPlacedIcon &icon : layout.Icons)
        painter->drawImage(icon.At, IconImage(icon.Icon));
    painter->restore();
}
