/*
 * Paints the command icons with QPainter, so no picture files are loaded. DrawActionGlyph prepares
 * a transparent square image and a scaled painter, and drawGlyph then picks the shapes by
 * enumerator. AddActionGlyphs repeats this for the values below Count, in their numeric order. A
 * new glyph therefore needs an enumerator before Count and a case in the switch; without the case
 * its image stays empty.
 */
#include "ActionImages.h"

#include "controls/ImageList.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace {

// The glyphs share these colours, and some take lighter shades of them, so changing one value
// recolours several pictures.
const QColor kInk(40, 52, 74);
const QColor kBlue(58, 110, 190);
const QColor kGreen(60, 150, 70);
const QColor kRed(200, 50, 45);
const QColor kYellow(236, 190, 50);
const QColor kPaper(250, 250, 246);

// Every shape is laid out on a 16 x 16 grid and scaled to the picture's size.
void drawGlyph(QPainter &p, TActionGlyph glyph)
{
    // The pen width is in grid units and grows with the picture: 1.0 is one pixel at size 16 and
    // two at size 32.
    QPen ink(kInk, 1.0);
    ink.setJoinStyle(Qt::RoundJoin);
    ink.setCapStyle(Qt::RoundCap);
    p.setPen(ink);
    switch (glyph) {
    // Nothing is drawn, so the image stays fully transparent but still takes its place in an image
    // list.
    case TActionGlyph::Blank:
    case TActionGlyph::Count:
        return;
    case TActionGlyph::Wand:
        // The stick needs a thicker pen; the normal one is put back before the star, or its
        // outline would be twice as wide.
        p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 13), QPointF(10, 6));
        p.setPen(ink);
        p.setBrush(kYellow);
        p.drawPolygon(
            QPolygonF({{12, 1}, {13, 3.5}, {15.5, 4}, {13, 5}, {12, 7.5}, {11, 5}, {8.5, 4}, {11, 3.5}}));
        return;
    case TActionGlyph::Database:
        p.setBrush(kBlue.lighter(140));
        p.drawRect(QRectF(3, 3.5, 10, 9));
        p.setBrush(kBlue.lighter(170));
        p.drawEllipse(QRectF(3, 1.5, 10, 4));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 180 degrees and running 180 more draws the lower half of the ellipse, the
        // front edge of a disk.
        p.drawArc(QRectF(3, 5.5, 10, 4), 180 * 16, 180 * 16);
        p.drawArc(QRectF(3, 10.5, 10, 4), 180 * 16, 180 * 16);
        return;
    case TActionGlyph::Document:
        p.setBrush(kPaper);
        p.drawPolygon(QPolygonF({{3, 1.5}, {10, 1.5}, {13, 4.5}, {13, 14.5}, {3, 14.5}}));
        for (double y : {6.0, 8.5, 11.0})
            p.drawLine(QPointF(5, y), QPointF(11, y));
        return;
    case TActionGlyph::Columns:
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        // The outline is one unit wide around 1.5, covering 1 to 2, so a fill starting at 2 leaves
        // it whole. The column lines come afterwards and cross the header band.
        p.fillRect(QRectF(2, 3, 12, 2.5), kBlue.lighter(150));
        p.drawLine(QPointF(6, 2.5), QPointF(6, 13.5));
        p.drawLine(QPointF(10, 2.5), QPointF(10, 13.5));
        return;
    case TActionGlyph::Folder:
        p.setBrush(kYellow);
        p.drawPolygon(QPolygonF({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}}));
        return;
    case TActionGlyph::Disc:
        p.setBrush(QColor(200, 205, 215));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(kPaper);
        p.drawEllipse(QRectF(6, 6, 4, 4));
        return;
    case TActionGlyph::Tag:
        p.setBrush(kYellow.lighter(120));
        p.drawPolygon(QPolygonF({{1.5, 7.5}, {6, 2.5}, {14.5, 2.5}, {14.5, 12.5}, {6, 12.5}}));
        p.drawEllipse(QRectF(4.5, 6.5, 2, 2));
        return;
    case TActionGlyph::Playlist:
        for (double y : {3.0, 6.0, 9.0})
            p.drawLine(QPointF(1.5, y), QPointF(8.5, y));
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(8, 10.5, 3.5, 3));
        p.drawLine(QPointF(11.5, 12), QPointF(11.5, 3));
        p.drawLine(QPointF(11.5, 3), QPointF(14.5, 4.5));
        return;
    case TActionGlyph::Cross:
        p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        return;
    case TActionGlyph::Copy:
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 1.5, 8, 10));
        p.drawRect(QRectF(6.5, 4.5, 8, 10));
        return;
    case TActionGlyph::Arrow:
        p.setBrush(kGreen);
        p.drawPolygon(
            QPolygonF({{1.5, 6}, {8.5, 6}, {8.5, 2.5}, {14.5, 8}, {8.5, 13.5}, {8.5, 10}, {1.5, 10}}));
        return;
    case TActionGlyph::Gear: {
        // Eight circles sit 45 degrees apart around the body. simplified() joins them into one
        // outline; without it the overlaps would show inner lines and holes, as a path is filled
        // by the odd-even rule. The teeth reach 5.5 + 1.6 = 7.1 from the centre, so they stay
        // inside the grid.
        QPainterPath teeth;
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            const QPointF c(8 + 5.5 * std::cos(a), 8 + 5.5 * std::sin(a));
            teeth.addEllipse(c, 1.6, 1.6);
        }
        teeth.addEllipse(QPointF(8, 8), 5, 5);
        p.setBrush(QColor(150, 155, 165));
        p.drawPath(teeth.simplified());
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(8, 8), 2, 2);
        return;
    }
    case TActionGlyph::Info:
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        // A point drawn with a round pen two units wide becomes the dot of the letter.
        p.setPen(QPen(kPaper, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawPoint(QPointF(8, 4.8));
        p.drawLine(QPointF(8, 7.5), QPointF(8, 11.5));
        return;
    case TActionGlyph::Up:
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF({{8, 1.5}, {14, 8}, {10, 8}, {10, 14.5}, {6, 14.5}, {6, 8}, {2, 8}}));
        return;
    case TActionGlyph::Down:
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF({{8, 14.5}, {14, 8}, {10, 8}, {10, 1.5}, {6, 1.5}, {6, 8}, {2, 8}}));
        return;
    case TActionGlyph::Picture:
        p.setBrush(QColor(170, 205, 240));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF({{2, 13}, {6.5, 7}, {9.5, 10.5}, {11.5, 8.5}, {14, 13}}));
        p.setBrush(kYellow);
        p.drawEllipse(QRectF(10, 4, 2.5, 2.5));
        return;
    case TActionGlyph::Bars:
        p.setBrush(kBlue);
        p.drawRect(QRectF(2, 8, 3, 6.5));
        p.setBrush(kGreen);
        p.drawRect(QRectF(6.5, 4, 3, 10.5));
        p.setBrush(kRed);
        p.drawRect(QRectF(11, 1.5, 3, 13));
        return;
    case TActionGlyph::Check:
        p.setPen(QPen(kGreen, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}));
        return;
    case TActionGlyph::Save:
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.drawRect(QRectF(3.5, 9, 9, 5.5));
        return;
    case TActionGlyph::Play:
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF({{4, 2}, {13.5, 8}, {4, 14}}));
        return;
    case TActionGlyph::Star: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Even steps lie on the outer radius and odd ones on the inner, 36 degrees apart. The
            // start at -90 degrees points up because y grows downwards: step 0 is (8, 8.4 - 6.8) =
            // (8, 1.6).
            const double r = i % 2 ? 2.8 : 6.8;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(8 + r * std::cos(a), 8.4 + r * std::sin(a));
        }
        p.setBrush(kYellow);
        p.drawPolygon(star);
        return;
    }
    }
}

} // namespace

QImage DrawActionGlyph(TActionGlyph glyph, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // For size 24 the factor is 1.5, which puts grid point (8, 8) at pixel (12, 12).
    painter.scale(size / 16.0, size / 16.0);
    drawGlyph(painter, glyph);
    return image;
}

void AddActionGlyphs(TImageList &list)
{
    // The height is not asked for: pictures are square, by the list's width. Index and glyph agree
    // only if the list was empty before.
    for (int i = 0; i < int(TActionGlyph::Count); ++i)
        list.Add(DrawActionGlyph(TActionGlyph(i), list.Width()));
}
