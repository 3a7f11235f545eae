// Draws the player's default skin and writes it as a skin archive: the window's
// bitmaps, its mask, the no-picture and preview bitmaps and "index.xml".
// Usage: skingen OUTPUT.osp

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QSaveFile>
#include <QString>

#include <zip.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Marks the transparent pixels. indexXml() writes the same colour as "#FF00FF", so the two must
// change together, and no picture may use it for a pixel that should show.
const QColor kKey(255, 0, 255);
const QColor kFrame(34, 40, 52);
const QColor kPanel(18, 22, 30);
const QColor kButton(66, 76, 96);
const QColor kGlyph(214, 224, 236);
const QColor kAccent(96, 180, 240);

constexpr int kWidth = 300;
constexpr int kHeight = 120;

// The name is both the key for controlSize() and preview() and the control's name in index.xml, so
// it must be spelt the same in each place. The rectangle is in window pixels.
struct Control {
    const char *name;
    QRect rect;
    bool visible;
};

// The window's layout; the bitmaps are drawn to these sizes.
const QList<Control> &controls()
{
    // Each rectangle is x, y, width, height. The rating stars are 10 wide and stand 11 apart (180,
    // 191, 202 and so on), which leaves one pixel between them; the "-nsp" options in indexXml()
    // use the same step.
    static const QList<Control> list = {
        {"previous", {12, 88, 22, 18}, true},
        {"play", {36, 88, 22, 18}, true},
        {"pause", {60, 88, 22, 18}, true},
        {"stop", {84, 88, 22, 18}, true},
        {"next", {108, 88, 22, 18}, true},
        {"preferences", {276, 90, 16, 14}, true},
        {"continious", {222, 90, 16, 14}, true},
        {"shuffle", {240, 90, 16, 14}, true},
        {"playlistmanager", {258, 90, 16, 14}, true},
        {"positionbar", {12, 74, 276, 8}, true},
        {"volumebar", {158, 94, 58, 6}, true},
        {"alwaysontop", {244, 4, 14, 12}, true},
        {"minimize", {262, 4, 14, 12}, true},
        {"close", {280, 4, 14, 12}, true},
        {"artistlabel", {66, 20, 136, 14}, true},
        {"titlelabel", {66, 34, 136, 14}, true},
        {"remixlabel", {66, 48, 136, 12}, true},
        {"subtrackindex", {240, 60, 12, 10}, true},
        {"subtrackprevious", {256, 60, 14, 10}, true},
        {"subtracknext", {274, 60, 14, 10}, true},
        {"rating1", {180, 61, 10, 10}, true},
        {"rating2", {191, 61, 10, 10}, true},
        {"rating3", {202, 61, 10, 10}, true},
        {"rating4", {213, 61, 10, 10}, true},
        {"rating5", {224, 61, 10, 10}, true},
        {"apic", {12, 20, 48, 48}, true},
        {"commandlabel", {66, 60, 100, 12}, true},
        {"playingtime", {204, 20, 84, 14}, true},
        {"bitratelabel", {204, 34, 84, 12}, true},
        {"bitrateinfo", {204, 46, 84, 12}, true},
        {"mute", {140, 90, 14, 14}, true},
    };
    return list;
}

// Finds the size by a linear search through the layout. An unknown name can only be a slip in this
// program, so it ends the run with code 2 rather than drawing a bitmap of no size.
QSize controlSize(const char *name)
{
    for (const Control &control : controls()) {
        if (qstrcmp(control.name, name) == 0)
            return control.rect.size();
    }
    std::fprintf(stderr, "skingen: no control %s\n", name);
    std::exit(2);
}

// Over has a lighter face and a white glyph, Pushed a darker face with the glyph shifted by a
// pixel, and Down a face in the accent colour.
enum class Look { Normal, Over, Pushed, Down };

// The format has no alpha, so transparency is carried by colour alone: whatever the painter leaves
// uncovered keeps the key colour.
QImage keyedCanvas(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kKey);
    return image;
}

// The side opposite the tip spans the full height of the box, and the tip touches the other edge
// at mid-height.
QPolygonF triangle(QRectF box, bool pointsRight)
{
    if (pointsRight)
        return QPolygonF({box.topLeft(), QPointF(box.right(), box.center().y()), box.bottomLeft()});
    return QPolygonF({box.topRight(), QPointF(box.left(), box.center().y()), box.bottomRight()});
}

// Measures are fractions of the box, so one glyph fits a 22x18 button as well as a 14x10 one. The
// painter starts with a fill and no outline; the glyphs made of lines set their own pen. A name
// that matches no branch draws nothing, without an error.
void drawGlyph(QPainter &p, const QString &glyph, QRectF box, const QColor &ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const qreal w = box.width();
    const qreal h = box.height();
    if (glyph == QLatin1String("play")) {
        // In a 22x18 box the triangle runs from x 6.6 to 16.5 and from y 3.6 to 14.4, with its tip
        // at (16.5, 9).
        p.drawPolygon(triangle(box.adjusted(w * 0.3, h * 0.2, -w * 0.25, -h * 0.2), true));
    } else if (glyph == QLatin1String("pause")) {
        p.drawRect(QRectF(box.left() + w * 0.3, box.top() + h * 0.22, w * 0.14, h * 0.56));
        p.drawRect(QRectF(box.left() + w * 0.56, box.top() + h * 0.22, w * 0.14, h * 0.56));
    } else if (glyph == QLatin1String("stop")) {
        p.drawRect(box.adjusted(w * 0.3, h * 0.25, -w * 0.3, -h * 0.25));
    } else if (glyph == QLatin1String("prev") || glyph == QLatin1String("next")) {
        const bool next = glyph == QLatin1String("next");
        // Both directions share one frame, mirrored. In a 22 pixel wide box it spans x 5.5 to 16.5
        // and the bar takes 0.18 of that, 1.98. For "next" the triangle then ends at 14.52, just
        // where the bar begins.
        const QRectF inner = box.adjusted(w * 0.25, h * 0.22, -w * 0.25, -h * 0.22);
        const qreal bar = inner.width() * 0.18;
        p.drawRect(next ? QRectF(inner.right() - bar, inner.top(), bar, inner.height())
                        : QRectF(inner.left(), inner.top(), bar, inner.height()));
        p.drawPolygon(triangle(next ? inner.adjusted(0, 0, -bar, 0) : inner.adjusted(bar, 0, 0, 0), next));
    } else if (glyph == QLatin1String("subprev") || glyph == QLatin1String("subnext")) {
        // The end of the name gives the direction: "subnext" points right, "subprev" left.
        p.drawPolygon(triangle(box.adjusted(w * 0.3, h * 0.2, -w * 0.3, -h * 0.2),
                               glyph.endsWith(QLatin1String("next"))));
    } else if (glyph == QLatin1String("minimize")) {
        p.drawRect(QRectF(box.left() + w * 0.25, box.bottom() - h * 0.35, w * 0.5, h * 0.15));
    } else if (glyph == QLatin1String("close")) {
        p.setPen(QPen(ink, 1.6));
        p.drawLine(box.topLeft() + QPointF(w * 0.3, h * 0.25),
                   box.bottomRight() - QPointF(w * 0.3, h * 0.25));
        // The offsets mirror those of the first stroke, so the two cross in the middle of the box.
        p.drawLine(box.topRight() + QPointF(-w * 0.3, h * 0.25),
                   box.bottomLeft() + QPointF(w * 0.3, -h * 0.25));
    } else if (glyph == QLatin1String("random")) {
        p.setPen(QPen(ink, 1.4));
        p.drawLine(box.topLeft() + QPointF(w * 0.2, h * 0.3), box.bottomRight() - QPointF(w * 0.2, h * 0.3));
        p.drawLine(box.bottomLeft() + QPointF(w * 0.2, -h * 0.3),
                   box.topRight() + QPointF(-w * 0.2, h * 0.3));
    } else if (glyph == QLatin1String("continious")) {
        p.setPen(QPen(ink, 1.4));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // arc starts at 30 degrees and sweeps 300 to end at 330, which leaves a gap of 60 degrees
        // on the right.
        p.drawArc(box.adjusted(w * 0.25, h * 0.22, -w * 0.25, -h * 0.22), 30 * 16, 300 * 16);
    } else if (glyph == QLatin1String("preferences")) {
        p.drawEllipse(box.center(), w * 0.22, h * 0.22);
        // A smaller disc painted over the first turns it into a ring. In a 16x14 box the radii are
        // 3.52 by 3.08 outside and 1.28 by 1.12 inside.
        p.setBrush(kButton);
        p.drawEllipse(box.center(), w * 0.08, h * 0.08);
    } else if (glyph == QLatin1String("plm")) {
        // Three lines, starting at 25, 45 and 65 percent of the height, each 10 percent thick.
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(box.left() + w * 0.25, box.top() + h * (0.25 + 0.2 * i), w * 0.5, h * 0.1));
    } else if (glyph == QLatin1String("ontop")) {
        // An upward triangle. This glyph and the hollow square of "normal" below are both drawn
        // for the one control "alwaysontop".
        p.drawPolygon(QPolygonF({QPointF(box.center().x(), box.top() + h * 0.2),
                                 QPointF(box.right() - w * 0.25, box.bottom() - h * 0.3),
                                 QPointF(box.left() + w * 0.25, box.bottom() - h * 0.3)}));
    } else if (glyph == QLatin1String("normal")) {
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(w * 0.28, h * 0.28, -w * 0.28, -h * 0.28));
    } else if (glyph == QLatin1String("mute")) {
        // The outline goes along the top of the speaker's narrow back part, out to the wide front
        // edge at 62 percent of the width, and returns along the bottom as a mirror image. The
        // separate bar at 70 percent stands beside it.
        QPainterPath speaker;
        speaker.moveTo(box.left() + w * 0.2, box.top() + h * 0.38);
        speaker.lineTo(box.left() + w * 0.38, box.top() + h * 0.38);
        speaker.lineTo(box.left() + w * 0.62, box.top() + h * 0.18);
        speaker.lineTo(box.left() + w * 0.62, box.bottom() - h * 0.18);
        speaker.lineTo(box.left() + w * 0.38, box.bottom() - h * 0.38);
        speaker.lineTo(box.left() + w * 0.2, box.bottom() - h * 0.38);
        speaker.closeSubpath();
        p.drawPath(speaker);
        p.drawRect(QRectF(box.left() + w * 0.7, box.top() + h * 0.3, w * 0.1, h * 0.4));
    }
}

// Paints a rounded face and then the glyph on top of it. The corners outside the rounding are
// never painted, so they stay in the key colour and the background shows there.
QImage button(const char *control, const QString &glyph, Look look)
{
    const QSize size = controlSize(control);
    QImage image = keyedCanvas(size);
    QPainter p(&image);
    // No smoothing: edge pixels must be either the key colour or a real colour.
    p.setRenderHint(QPainter::Antialiasing, false);
    QColor face = kButton;
    // The factors are percentages of the colour's brightness: with kButton's strongest channel at
    // 96, lighter(135) gives about 129 and darker(140) about 68.
    if (look == Look::Over)
        face = kButton.lighter(135);
    else if (look == Look::Pushed)
        face = kButton.darker(140);
    else if (look == Look::Down)
        face = kAccent.darker(150);
    p.setPen(QPen(face.darker(160), 1));
    p.setBrush(face);
    // The one pixel outline runs along the rectangle itself, so it has to be a pixel smaller than
    // the bitmap. At a width of 22 the right edge falls on column 21, the last one; at full width
    // it would be cut off.
    p.drawRoundedRect(QRectF(0, 0, size.width() - 1, size.height() - 1), 3, 3);
    QRectF box(0, 0, size.width(), size.height());
    // Only the glyph moves, a pixel right and down; the face stays where it is, which makes the
    // button look pressed in.
    if (look == Look::Pushed)
        box.translate(1, 1);
    drawGlyph(p, glyph, box, look == Look::Over ? QColor(Qt::white) : kGlyph);
    return image;
}

// One drawing at the size of "rating1" serves for all five stars, so the five rating rectangles
// must keep the same size.
QImage star()
{
    const QSize size = controlSize("rating1");
    QImage image = keyedCanvas(size);
    QPainter p(&image);
    QPolygonF points;
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    // Ten corners, 36 degrees apart, take the outer and the inner radius in turn. At 10x10 these
    // are 4.5 and 2. The start at -90 degrees is the top, since y grows downwards: corner 0 is (5,
    // 0.5) and corner 5, an inner one, is (5, 7).
    for (int i = 0; i < 10; ++i) {
        const qreal radius = (i % 2 == 0) ? size.width() / 2.0 - 0.5 : size.width() / 5.0;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        points << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 200, 60));
    p.drawPolygon(points);
    return image;
}

// The plain bar and its overlay differ in colour alone, so the overlay lies exactly on the bar
// when both are put in the same place.
QImage bar(const char *control, bool overlay)
{
    const QSize size = controlSize(control);
    QImage image = keyedCanvas(size);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(overlay ? kAccent : kPanel.lighter(170));
    // A strip 4 pixels high, centred: rows 2 to 5 of the 8 pixel position bar, rows 1 to 4 of the
    // 6 pixel volume bar. The rows above and below keep the key colour.
    p.drawRect(QRect(QPoint(0, size.height() / 2 - 2), QSize(size.width(), 4)));
    return image;
}

// A disc that fills its square; the corners stay in the key colour. Smoothing is off by default in
// QPainter, so no edge pixel is a blend with the key.
QImage knob(int side)
{
    QImage image = keyedCanvas(QSize(side, side));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawEllipse(QRect(0, 0, side, side));
    return image;
}

QImage subtrackIcon()
{
    QImage image = keyedCanvas(controlSize("subtrackindex"));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // Rows start at y 1, 4 and 7 and are 2 high, with a pixel between them. The last ends on row 8
    // of the 10.
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRect(1, 1 + 3 * i, image.width() - 2, 2));
    return image;
}

// This picture has no transparent part, so it skips keyedCanvas(). A new QImage holds undefined
// pixels, so the gradient has to cover the whole area before anything else is drawn.
QImage background()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient frame(0, 0, 0, kHeight);
    frame.setColorAt(0, kFrame.lighter(130));
    frame.setColorAt(1, kFrame.darker(120));
    p.fillRect(image.rect(), frame);
    p.setPen(Qt::NoPen);
    p.setBrush(kPanel);
    // The panel spans x 8 to 292 and y 17 to 85. It lies behind the labels, the picture, the stars
    // and the position bar, and ends above the button row, which starts at y 88.
    p.drawRoundedRect(QRectF(8, 17, kWidth - 16, 68), 4, 4);
    // A faint stripe through the title strip, for grip.
    p.setBrush(kFrame.lighter(150));
    // Marks 2 pixels wide, 4 apart, the last at x 232. They end before the "alwaysontop" button at
    // x 244.
    for (int x = 12; x < 236; x += 4)
        p.drawRect(QRect(x, 8, 2, 4));
    return image;
}

// The window's outline: black inside the rounded rectangle, the key colour in the four corners
// beyond it. It must have the same size as the background, so both use kWidth and kHeight.
QImage mask()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(kKey);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(0, 0, kWidth, kHeight), 9, 9);
    return image;
}

// A musical note on an opaque ground, at the size of the "apic" control.
QImage noPicture()
{
    QImage image(controlSize("apic"), QImage::Format_RGB32);
    image.fill(kPanel.lighter(130));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(kButton.lighter(120));
    const qreal w = image.width();
    const qreal h = image.height();
    // At 48x48 the note's head is centred at (18.24, 33.6) and reaches right to x 24.48. The stem
    // covers x 22.08 to 24.96 and comes down to y 33.6, so head and stem overlap and read as one
    // shape.
    p.drawEllipse(QPointF(w * 0.38, h * 0.7), w * 0.13, h * 0.1);
    p.drawRect(QRectF(w * 0.46, h * 0.22, w * 0.06, h * 0.48));
    p.drawRect(QRectF(w * 0.46, h * 0.22, w * 0.24, h * 0.08));
    return image;
}

// Encodes in memory, since addMember() takes bytes. A failure ends the program with code 2 before
// zip_close(), the call that writes the target, so no half-made archive is left behind.
QByteArray bmpBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP")) {
        std::fprintf(stderr, "skingen: cannot encode a bitmap\n");
        std::exit(2);
    }
    return bytes;
}

// Builds the text by hand, without escaping, so a name or value added to these tables must not
// contain a quote, an ampersand or an angle bracket. The controls come from the same list that
// sizes the bitmaps, so the two cannot drift apart.
QString indexXml()
{
    QString xml =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<skin name=\"Base Skin\" author=\"Calverin Design\" url=\"\" comment=\"The player's own skin\" "
            "transparent-color=\"#FF00FF\" width=\"%1\" height=\"%2\">\n")
            .arg(kWidth)
            .arg(kHeight);
    xml += QStringLiteral("  <fonts>\n");
    struct Font {
        const char *name;
        int size;
        const char *color;
        bool bold;
    };
    const Font fonts[] = {
        {"artist", 9, "#D6E0EC", true},        {"title", 9, "#D6E0EC", false},
        {"album", 8, "#8FA0B4", false},        {"bitrate", 7, "#8FA0B4", false},
        {"bitratelabel", 7, "#8FA0B4", false}, {"commandlabel", 7, "#60B4F0", false},
        {"playingtime", 8, "#60B4F0", true},
    };
    // Each arg() call fills the lowest numbered marker still left, so the calls must stay in the
    // order of %1 to %4. The last one fills two markers at once.
    for (const Font &font : fonts)
        xml +=
            QStringLiteral("    <font name=\"%1\" face=\"Sans Serif\" size=\"%2\" color=\"%3\" bold=\"%4\" "
                           "italic=\"no\"/>\n")
                .arg(QLatin1String(font.name))
                .arg(font.size)
                .arg(QLatin1String(font.color), font.bold ? QStringLiteral("yes") : QStringLiteral("no"));
    xml += QStringLiteral("  </fonts>\n  <controls>\n");
    for (const Control &control : controls())
        xml +=
            QStringLiteral("    <control name=\"%1\" x=\"%2\" y=\"%3\" w=\"%4\" h=\"%5\" visible=\"%6\"/>\n")
                .arg(QLatin1String(control.name))
                .arg(control.rect.x())
                .arg(control.rect.y())
                .arg(control.rect.width())
                .arg(control.rect.height())
                .arg(control.visible ? QStringLiteral("yes") : QStringLiteral("no"));
    xml += QStringLiteral("  </controls>\n  <options>\n");
    QList<QPair<QString, QString>> options = {
        {"opacity-posbar", "64"},
        {"opacity-volbar", "64"},
        {"pos-ptr-opacity-low", "192"},
        {"pos-ptr-opacity-high", "255"},
        {"vol-ptr-opacity-low", "192"},
        {"vol-ptr-opacity-high", "255"},
        {"playing-time-alignment", "right"},
        {"pos-orientation", "horizontal"},
        {"vol-orientation", "horizontal"},
        {"invert-volume-bar", "no"},
        {"hide-hints", "no"},
        {"minimal-time-mode", "no"},
        {"main-image-offset", "0,0"},
    };
    // These names count from 0, while the controls and bitmap files count from 1. The positions
    // run from "130,61" for rating0 to "174,61" for rating4, 11 pixels apart.
    for (int i = 0; i < 5; ++i) {
        options.append({QStringLiteral("rating%1-nsp").arg(i), QStringLiteral("%1,61").arg(130 + 11 * i)});
        options.append({QStringLiteral("rating%1-opacity").arg(i), QStringLiteral("79,255,160")});
    }
    // Passing both strings in one call replaces the markers in a single pass, so a percent sign
    // with a digit inside a value would not be taken for a marker.
    for (const auto &option : options)
        xml += QStringLiteral("    <option name=\"%1\" content=\"%2\"/>\n").arg(option.first, option.second);
    xml += QStringLiteral("  </options>\n</skin>\n");
    return xml;
}

// Puts some of the finished bitmaps on a fresh background and halves the result to 150x60. The
// names must be keys of the map: at() throws for a missing one, and main() does not catch it.
QImage preview(const std::map<QString, QImage> &bitmaps)
{
    QImage whole = background();
    QPainter p(&whole);
    const std::pair<const char *, const char *> shown[] = {
        {"previous", "main_btn_prev.bmp"},   {"play", "main_btn_play.bmp"},
        {"pause", "main_btn_pause.bmp"},     {"stop", "main_btn_stop.bmp"},
        {"next", "main_btn_next.bmp"},       {"positionbar", "main_positionbar.bmp"},
        {"volumebar", "main_volumebar.bmp"}, {"close", "main_btn_close.bmp"},
    };
    for (const auto &[control, file] : shown) {
        // The bitmaps have no alpha, so a copy is converted to a format that has it and each key
        // coloured pixel is made fully transparent. The comparison drops the top byte, which holds
        // the alpha.
        QImage picture = bitmaps.at(QLatin1String(file)).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((picture.pixel(x, y) & 0xFFFFFF) == (kKey.rgb() & 0xFFFFFF))
                    picture.setPixel(x, y, 0);
        // The drawing goes where the layout has the control. A name that the layout lacks would be
        // passed over without a message.
        for (const Control &c : controls())
            if (qstrcmp(c.name, control) == 0)
                p.drawImage(c.rect.topLeft(), picture);
    }
    // Painting ends before the picture is read for scaling. The key colour is already gone by now,
    // so the smooth scaling cannot mix it into the edges.
    p.end();
    return whole.scaled(kWidth / 2, kHeight / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The keys are the file names inside the archive. The map keeps them sorted, so main() adds them
// in the same order on every run.
std::map<QString, QImage> bitmaps()
{
    std::map<QString, QImage> out;
    // One call fills the entries for a control's looks; a null last name means there is no pushed
    // bitmap. A file name used twice would replace the earlier picture, and the count in main()
    // would come out short.
    const auto buttons = [&out](const char *control, const QString &glyph, const char *normal,
                                const char *over, const char *pushed) {
        out[QLatin1String(normal)] = button(control, glyph, Look::Normal);
        out[QLatin1String(over)] = button(control, glyph, Look::Over);
        if (pushed)
            out[QLatin1String(pushed)] = button(control, glyph, Look::Pushed);
    };
    out[QStringLiteral("main_main.bmp")] = background();
    out[QStringLiteral("main_positionbar.bmp")] = bar("positionbar", false);
    out[QStringLiteral("main_positionbaroverlay.bmp")] = bar("positionbar", true);
    out[QStringLiteral("main_volumebar.bmp")] = bar("volumebar", false);
    out[QStringLiteral("main_volumebaroverlay.bmp")] = bar("volumebar", true);
    buttons("previous", "prev", "main_btn_prev.bmp", "main_btn_prevover.bmp", "main_btn_PrevPushed.bmp");
    buttons("play", "play", "main_btn_play.bmp", "main_btn_playover.bmp", "main_btn_PlayPushed.bmp");
    buttons("pause", "pause", "main_btn_pause.bmp", "main_btn_pauseover.bmp", "main_btn_PausePushed.bmp");
    buttons("stop", "stop", "main_btn_stop.bmp", "main_btn_stopover.bmp", "main_btn_StopPushed.bmp");
    buttons("next", "next", "main_btn_next.bmp", "main_btn_nextover.bmp", "main_btn_NextPushed.bmp");
    buttons("minimize", "minimize", "main_btn_minimize.bmp", "main_btn_minimizeover.bmp", nullptr);
    buttons("close", "close", "main_btn_close.bmp", "main_btn_closeover.bmp", nullptr);
    buttons("shuffle", "random", "main_btn_random.bmp", "main_btn_randomover.bmp", nullptr);
    buttons("continious", "continious", "main_btn_continious.bmp", "main_btn_continiousover.bmp", nullptr);
    buttons("preferences", "preferences", "main_btn_preferences.bmp", "main_btn_preferencesover.bmp",
            nullptr);
    buttons("playlistmanager", "plm", "main_btn_plm.bmp", "main_btn_plmover.bmp", nullptr);
    // The three Down bitmaps are made one by one, as the helper above has no place for that look.
    out[QStringLiteral("main_btn_continiousdown.bmp")] = button("continious", "continious", Look::Down);
    out[QStringLiteral("main_btn_plmdown.bmp")] = button("playlistmanager", "plm", Look::Down);
    out[QStringLiteral("main_btn_randomdown.bmp")] = button("shuffle", "random", Look::Down);
    // The position knob follows the height of its bar, 8 pixels. The volume knob is a fixed 8, so
    // it stands out over the 6 pixel volume bar.
    out[QStringLiteral("main_PositionBarButton.bmp")] = knob(controlSize("positionbar").height());
    out[QStringLiteral("main_VolumeBarButton.bmp")] = knob(8);
    out[QStringLiteral("main_btn_SubtrackInfoIcon.bmp")] = subtrackIcon();
    // One control, two sets of bitmaps: both take the size of "alwaysontop" and differ only in the
    // glyph.
    buttons("alwaysontop", "ontop", "main_btn_StayOnTop.bmp", "main_btn_StayOnTopOver.bmp", nullptr);
    buttons("alwaysontop", "normal", "main_btn_Normal.bmp", "main_btn_NormalOver.bmp", nullptr);
    buttons("subtrackprevious", "subprev", "main_btn_SubtrackPrev.bmp", "main_btn_SubtrackPrevOver.bmp",
            "main_btn_SubtrackPrevPushed.bmp");
    buttons("subtracknext", "subnext", "main_btn_SubtrackNext.bmp", "main_btn_SubtrackNextOver.bmp",
            "main_btn_SubtrackNextPushed.bmp");
    buttons("mute", "mute", "main_btn_Mute.bmp", "main_btn_MuteOver.bmp", "main_btn_MutePushed.bmp");
    // The window fades an unlit star itself (the rating opacities).
    for (int i = 1; i <= 5; ++i)
        out[QStringLiteral("main_Rating%1.bmp").arg(i)] = star();
    return out;
}

// Adds one file to the archive, or returns false. The bytes are copied to the heap because libzip
// reads them only in zip_close(), long after the caller's temporary is gone.
bool addMember(zip_t *archive, const QString &name, const QByteArray &bytes)
{
    // libzip frees the copy once the archive is written.
    void *copy = std::malloc(size_t(bytes.size()));
    if (!copy)
        return false;
    std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
    // The last argument hands the copy to the source, which releases it with free(); that is why
    // it comes from malloc() and not from new.
    zip_source_t *source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
    // Without a source nobody has taken the copy over, so it is still ours to free.
    if (!source) {
        std::free(copy);
        return false;
    }
    const zip_int64_t index =
        zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    // The archive owns the source only once the add succeeds. Until then it is freed here, and the
    // copy goes with it, so a separate free() would release it twice.
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    // A fixed time keeps the archive the same from build to build.
    return zip_file_set_mtime(archive, zip_uint64_t(index), 946684800, 0) == 0;
}

} // namespace

// Draws everything, then packs it. The exit code is 2 for a wrong call or a fault in the drawing,
// 1 when the archive cannot be made or written, and 0 when it is complete.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen OUTPUT.osp\n");
        return 2;
    }
    // The drawing comes before the archive is opened, so a wrong count stops the program with the
    // target untouched.
    const std::map<QString, QImage> images = bitmaps();
    // The number must change whenever bitmaps() gains or loses a file. It is 5 for the background
    // and bars, 15 for the transport buttons, 12 for the six with two looks, 3 Down, 2 knobs, 1
    // icon, 4 for staying on top, 6 for the subtracks, 3 for mute and 5 stars.
    if (images.size() != 56) {
        std::fprintf(stderr, "skingen: %zu bitmaps drawn, 56 expected\n", images.size());
        return 2;
    }
    int code = 0;
    const QByteArray target = QByteArray(argv[1]);
    // The flags create a missing file and ignore what an existing one holds, so no members of an
    // earlier run stay in it.
    zip_t *archive = zip_open(target.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        std::fprintf(stderr, "skingen: cannot create %s (libzip error %d)\n", argv[1], code);
        return 1;
    }
    // From here on each step runs only if those before it succeeded. After a failure nothing more
    // is encoded or added, and the archive keeps the error text of the libzip call that failed.
    bool ok = addMember(archive, QStringLiteral("index.xml"), indexXml().toUtf8());
    for (const auto &[name, image] : images)
        ok = ok && addMember(archive, name, bmpBytes(image));
    // These three and index.xml are not in the map, so the count of 56 leaves them out; the
    // finished archive has 60 members.
    ok = ok && addMember(archive, QStringLiteral("main_mask.bmp"), bmpBytes(mask()));
    ok = ok && addMember(archive, QStringLiteral("main_picture_NoPicture.bmp"), bmpBytes(noPicture()));
    ok = ok && addMember(archive, QStringLiteral("preview.bmp"), bmpBytes(preview(images)));
    // Discarding drops the archive without writing it. The message has to come first, because its
    // text belongs to the handle that zip_discard() frees.
    if (!ok) {
        std::fprintf(stderr, "skingen: %s\n", zip_strerror(archive));
        zip_discard(archive);
        return 1;
    }
    // The file is written here, so a full disk or a bad path may show up only now. A failed close
    // leaves the handle open, and it still has to be discarded.
    if (zip_close(archive) != 0) {
        std::fprintf(stderr, "skingen: cannot write %s: %s\n", argv[1], zip_strerror(archive));
        zip_discard(archive);
        return 1;
    }
    return 0;
}
