/*
 * Paints the playlist manager's symbols in code and files them into image lists. Build walks one
 * table of colours and symbols, has a tile painted for each row and appended to the hot list, and
 * then lets BuildGlyphLists derive the normal and disabled lists. Callers find a glyph by its
 * enumeration value, so the order of the rows is the contract and the lists have to arrive empty.
 */
#include "PlaylistManagerGlyphs.h"

#include "ImageListHandlerUnit.h"

#include "controls/ImageList.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

// A 24 x 24 tool-bar glyph: a rounded tile of the colour with a white symbol on it, a
// character or a drawn shape.
QImage toolGlyph(const QColor &colour, const QString &symbol, const std::function<void(QPainter &)> &shape)
{
    QImage image(24, 24, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so what the tile leaves uncovered has to be cleared
    // first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    // The half-pixel offsets keep the one-pixel outline sharp: centred on 2.5, its left edge
    // covers column 2 exactly.
    painter.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 4, 4);
    // A given shape wins and the symbol is then ignored. The shape finds a white brush and no
    // outline already set.
    if (shape) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        shape(painter);
    } else {
        QFont font = painter.font();
        font.setPixelSize(13);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(2, 2, 20, 20), Qt::AlignCenter, symbol);
    }
    painter.end();
    return image;
}

// A funnel: what a filter looks like, where a question mark would read as help.
void funnel(QPainter &painter)
{
    QPainterPath path;
    path.moveTo(6, 6.5);
    path.lineTo(18, 6.5);
    path.lineTo(13.5, 12);
    path.lineTo(13.5, 18);
    path.lineTo(10.5, 16.5);
    path.lineTo(10.5, 12);
    path.closeSubpath();
    painter.drawPath(path);
}

// A 16 x 16 padlock; the password lock carries a red keyhole.
QImage lockGlyph(bool password)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1.6));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half turn: the shackle's
    // top, which ends at y 6 where the two legs begin.
    painter.drawArc(QRectF(4, 1.5, 8, 9), 0, 180 * 16);
    painter.drawLine(QPointF(4, 6), QPointF(4, 8));
    painter.drawLine(QPointF(12, 6), QPointF(12, 8));
    painter.setPen(QColor(120, 90, 0));
    painter.setBrush(QColor(230, 180, 40));
    // Painted after the shackle, so the body, which starts at y 7.5, covers the ends of the legs
    // at y 8.
    painter.drawRoundedRect(QRectF(2.5, 7.5, 11, 8), 1.5, 1.5);
    if (password) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 0, 0));
        painter.drawEllipse(QRectF(6.5, 9.5, 3, 3));
        painter.drawRect(QRectF(7.5, 11, 1, 3));
    }
    painter.end();
    return image;
}

struct GlyphSpec {
    TManagerGlyph glyph;
    QColor colour;
    const char *symbol;
    std::function<void(QPainter &)> shape;
};

} // namespace

void ManagerGlyphs::Build(TImageList &hot, TImageList &normal, TImageList &disabled, TImageList &locks)
{
    using G = TManagerGlyph;
    const GlyphSpec specs[] = {
        {G::AddFolders, QColor(60, 130, 60), "\u25A4", {}},
        {G::AddFiles, QColor(60, 130, 60), "+", {}},
        {G::NewPlaylist, QColor(40, 100, 180), "\u2605", {}},
        {G::Remove, QColor(190, 50, 40), "\u2212", {}},
        {G::Export, QColor(120, 80, 160), "\u21E7", {}},
        {G::Import, QColor(120, 80, 160), "\u21E9", {}},
        {G::QuickFilter, QColor(90, 90, 90), "", funnel},
        {G::EditDetails, QColor(40, 100, 180), "\u270E", {}},
        {G::Play, QColor(30, 140, 60), "\u25B6", {}},
        {G::ConfigureColumns, QColor(90, 90, 90), "\u2630", {}},
        {G::Rate, QColor(200, 140, 20), "\u2606", {}},
        {G::Refresh, QColor(40, 120, 140), "\u21BB", {}},
        {G::Pictures, QColor(40, 120, 140), "\u25A3", {}},
        {G::Plugins, QColor(90, 90, 90), "\u2699", {}},
        {G::DBQuery, QColor(90, 90, 90), "DB", {}},
        {G::Settings, QColor(90, 90, 90), "\u2692", {}},
        {G::RepeatPlaylist, QColor(40, 120, 140), "\u21BA", {}},
        {G::AddReplacePicture, QColor(40, 120, 140), "\u25A7", {}},
        {G::RemovePicture, QColor(190, 50, 40), "\u2715", {}},
        {G::Lock, QColor(200, 140, 20), "\u25A0", {}},
        {G::PasswordLock, QColor(190, 50, 40), "\u25A0", {}},
    };
    // This checks only the number of rows, 21; the loop checks their order, in debug builds. An
    // alias such as ShowPlayer needs no row.
    static_assert(std::size(specs) == size_t(G::Count), "one glyph for each place");
    for (const GlyphSpec &spec : specs) {
        // The list's places are the enumeration's.
        Q_ASSERT(hot.Count() == int(spec.glyph));
        hot.Add(toolGlyph(spec.colour, QString::fromUtf8(spec.symbol), spec.shape));
    }
    // Runs after the loop, because the two other lists are derived from the finished hot list.
    BuildGlyphLists(hot, normal, disabled);
    // The plain lock goes first: the places must match TManagerLockGlyph, Locked 0 and
    // PasswordLocked 1.
    locks.Add(lockGlyph(false));
    locks.Add(lockGlyph(true));
}
