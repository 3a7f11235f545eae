/*
 * Makes lightened and grey variants of the glyphs in an image list. Each glyph is painted over a
 * solid background, the bottom-left pixel picks the colour that turns transparent, and the
 * remaining pixels are recoloured and made opaque. The variants differ only in background and
 * colour conversion.
 */
#include "ImageListHandlerUnit.h"

#include "controls/ImageList.h"
#include "foundation/gui/GuiHelpers.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <functional>

namespace {

void addConvertedGlyph(const TImageList &source, TImageList &target, int index, const QColor &background,
                       const std::function<QColor(const QColor &)> &convert)
{
    QImage work(source.Width(), source.Height(), QImage::Format_RGB32);
    work.fill(background);
    {
        QPainter painter(&work);
        source.Draw(painter, 0, 0, index);
    }
    QImage result(work.size(), QImage::Format_ARGB32);
    // A source without a width or height still adds one (null) image, so each call makes exactly
    // one Add.
    if (work.isNull()) {
        target.Add(result);
        return;
    }
    // The mask drops the alpha byte, so 0xFF800000 compares as 0x800000. Pixels of this colour
    // become transparent wherever they lie, not just around the glyph.
    const QRgb key = work.pixel(0, work.height() - 1) & 0xFFFFFFu;
    // Runs of one colour are converted once.
    QRgb lastColour = 0;
    QRgb lastConverted = 0;
    // Needed because black is 0, the same as the initial lastColour; without the flag, leading
    // black pixels would be written as transparent 0.
    bool haveLast = false;
    for (int y = 0; y < work.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(work.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < work.width(); ++x) {
            const QRgb colour = in[x] & 0xFFFFFFu;
            if (colour == key) {
                out[x] = 0;
                continue;
            }
            if (!haveLast || colour != lastColour) {
                lastColour = colour;
                lastConverted = convert(QColor::fromRgb(colour)).rgb() | 0xFF000000u;
                haveLast = true;
            }
            out[x] = lastConverted;
        }
    }
    target.Add(result);
}

} // namespace

void AddLightenedGlyph(const TImageList &source, TImageList &target, int index)
{
    const QColor buttonFace = QGuiApplication::palette().color(QPalette::Button);
    addConvertedGlyph(source, target, index, buttonFace,
                      [](const QColor &colour) { return LightenColorNearest(colour, 30); });
}

void AddGreyGlyph(const TImageList &source, TImageList &target, int index)
{
    addConvertedGlyph(source, target, index, QColor(128, 0, 0),
                      [](const QColor &colour) { return GreyOfColor(colour, 30); });
}

void BuildGlyphLists(const TImageList &source, TImageList &lightened, TImageList &grey)
{
    // Both lists receive their variants in source order, one per index.
    for (int i = 0; i < source.Count(); ++i) {
        AddLightenedGlyph(source, lightened, i);
        AddGreyGlyph(source, grey, i);
    }
}
