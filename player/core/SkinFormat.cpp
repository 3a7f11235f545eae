/*
 * Turns a skin's index into typed values, and a window's shape into a region file and back.
 * ReadSkinProperties files fonts and controls by the position of their name in the name lists, so
 * those lists and the array sizes in the header must stay in step. FillRuntimeSkin then converts
 * part of the stored option texts into points, flags and opacities. Separately, TSkinRegionBuilder
 * gathers pixel rows into rectangles, which EncodeRegionFile packs and DecodeRegionFile checks and
 * unpacks. Malformed numbers in option texts fall back to defaults, while a malformed region file
 * throws ESkinError.
 */
#include "SkinFormat.h"

#include "SkinMapperUnit.h"

#include <QRegularExpression>
#include <QtEndian>

// A name's position is its slot number, so reordering changes which slot a bitmap belongs to. The
// 56 entries match kSkinImageCount. The list is built on the first call and shared by reference
// afterwards.
const QStringList &SkinBitmapNames()
{
    static const QStringList names = {
        QStringLiteral("main_main.bmp"),
        QStringLiteral("main_positionbar.bmp"),
        QStringLiteral("main_positionbaroverlay.bmp"),
        QStringLiteral("main_btn_prev.bmp"),
        QStringLiteral("main_btn_prevover.bmp"),
        QStringLiteral("main_btn_play.bmp"),
        QStringLiteral("main_btn_playover.bmp"),
        QStringLiteral("main_btn_pause.bmp"),
        QStringLiteral("main_btn_pauseover.bmp"),
        QStringLiteral("main_btn_stop.bmp"),
        QStringLiteral("main_btn_stopover.bmp"),
        QStringLiteral("main_btn_next.bmp"),
        QStringLiteral("main_btn_nextover.bmp"),
        QStringLiteral("main_volumebar.bmp"),
        QStringLiteral("main_volumebaroverlay.bmp"),
        QStringLiteral("main_btn_minimize.bmp"),
        QStringLiteral("main_btn_minimizeover.bmp"),
        QStringLiteral("main_btn_close.bmp"),
        QStringLiteral("main_btn_closeover.bmp"),
        QStringLiteral("main_btn_random.bmp"),
        QStringLiteral("main_btn_randomover.bmp"),
        QStringLiteral("main_btn_continious.bmp"),
        QStringLiteral("main_btn_continiousover.bmp"),
        QStringLiteral("main_btn_preferences.bmp"),
        QStringLiteral("main_btn_preferencesover.bmp"),
        QStringLiteral("main_btn_plm.bmp"),
        QStringLiteral("main_btn_plmover.bmp"),
        QStringLiteral("main_btn_continiousdown.bmp"),
        QStringLiteral("main_btn_plmdown.bmp"),
        QStringLiteral("main_btn_randomdown.bmp"),
        QStringLiteral("main_PositionBarButton.bmp"),
        QStringLiteral("main_btn_SubtrackInfoIcon.bmp"),
        QStringLiteral("main_btn_StayOnTopOver.bmp"),
        QStringLiteral("main_btn_StayOnTop.bmp"),
        QStringLiteral("main_btn_NormalOver.bmp"),
        QStringLiteral("main_btn_Normal.bmp"),
        QStringLiteral("main_btn_SubtrackPrev.bmp"),
        QStringLiteral("main_btn_SubtrackPrevOver.bmp"),
        QStringLiteral("main_btn_SubtrackNext.bmp"),
        QStringLiteral("main_btn_SubtrackNextOver.bmp"),
        QStringLiteral("main_Rating1.bmp"),
        QStringLiteral("main_VolumeBarButton.bmp"),
        QStringLiteral("main_btn_PrevPushed.bmp"),
        QStringLiteral("main_btn_PlayPushed.bmp"),
        QStringLiteral("main_btn_PausePushed.bmp"),
        QStringLiteral("main_btn_StopPushed.bmp"),
        QStringLiteral("main_btn_NextPushed.bmp"),
        QStringLiteral("main_btn_SubtrackPrevPushed.bmp"),
        QStringLiteral("main_btn_SubtrackNextPushed.bmp"),
        QStringLiteral("main_btn_Mute.bmp"),
        QStringLiteral("main_btn_MuteOver.bmp"),
        QStringLiteral("main_btn_MutePushed.bmp"),
        QStringLiteral("main_Rating2.bmp"),
        QStringLiteral("main_Rating3.bmp"),
        QStringLiteral("main_Rating4.bmp"),
        QStringLiteral("main_Rating5.bmp"),
    };
    return names;
}

// A name's position is its index in TOrsenSkinProperties::Fonts: "title" is 1, so its font goes to
// Fonts[1]. A list longer than kSkinFontCount would make ReadSkinProperties write past the array,
// as it checks only for unknown names.
const QStringList &SkinFontNames()
{
    static const QStringList names = {
        QStringLiteral("artist"),      QStringLiteral("title"),        QStringLiteral("album"),
        QStringLiteral("bitrate"),     QStringLiteral("bitratelabel"), QStringLiteral("commandlabel"),
        QStringLiteral("playingtime"),
    };
    return names;
}

// A name's position is its index in TOrsenSkinProperties::Controls, with kSkinControlCount
// entries. The names "rating1" to "rating5" must stay adjacent and in order, because
// FillRuntimeSkin looks up only the first, at 20, and counts on from there.
const QStringList &SkinControlNames()
{
    static const QStringList names = {
        QStringLiteral("previous"),
        QStringLiteral("play"),
        QStringLiteral("pause"),
        QStringLiteral("stop"),
        QStringLiteral("next"),
        QStringLiteral("preferences"),
        QStringLiteral("continious"),
        QStringLiteral("shuffle"),
        QStringLiteral("playlistmanager"),
        QStringLiteral("positionbar"),
        QStringLiteral("volumebar"),
        QStringLiteral("alwaysontop"),
        QStringLiteral("minimize"),
        QStringLiteral("close"),
        QStringLiteral("artistlabel"),
        QStringLiteral("titlelabel"),
        QStringLiteral("remixlabel"),
        QStringLiteral("subtrackindex"),
        QStringLiteral("subtrackprevious"),
        QStringLiteral("subtracknext"),
        QStringLiteral("rating1"),
        QStringLiteral("rating2"),
        QStringLiteral("rating3"),
        QStringLiteral("rating4"),
        QStringLiteral("rating5"),
        QStringLiteral("apic"),
        QStringLiteral("commandlabel"),
        QStringLiteral("playingtime"),
        QStringLiteral("bitratelabel"),
        QStringLiteral("bitrateinfo"),
        QStringLiteral("mute"),
    };
    return names;
}

namespace {

// Any character outside 0-9 and A-F counts as 0, lower-case letters included, so callers get a
// value for every input and no error.
int skinHexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return 0;
}

// The skins' integers: a decimal that fits 32 bits, else the default.
int skinIntegerOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// A missing character is replaced by a null QChar, which counts as 0: "F" gives 16 * 15 + 0 = 240,
// and an empty text gives 0.
int HexByte(const QString &pair)
{
    const QChar first = pair.size() > 0 ? pair.at(0) : QChar();
    const QChar second = pair.size() > 1 ? pair.at(1) : QChar();
    return 16 * skinHexDigit(first) + skinHexDigit(second);
}

// Short texts are padded with zeros on the left, so "FF" becomes "0000FF", pure blue, and digits
// past the sixth are ignored. The result has its bytes in reverse order of the text: "#FF8000"
// gives red 255, green 128, blue 0, stored as 0x0080FF.
TSkinColor ColorFromHex(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char('#'));
    if (digits.size() < 6)
        digits = QString(6 - digits.size(), QLatin1Char('0')) + digits;
    const int red = HexByte(digits.mid(0, 2));
    const int green = HexByte(digits.mid(2, 2));
    const int blue = HexByte(digits.mid(4, 2));
    return TSkinColor(red) | (TSkinColor(green) << 8) | (TSkinColor(blue) << 16);
}

// Splits at the first comma only, and each half falls back to 0 on its own. "12, 34" gives (12,
// 34), but "12,34,56" gives (12, 0), because "34,56" is not an integer.
QPoint PointFromText(const QString &text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return QPoint(0, 0);
    return QPoint(skinIntegerOr(text.left(comma), 0), skinIntegerOr(text.mid(comma + 1), 0));
}

bool SkinYes(const QString &text)
{
    return text == QLatin1String("yes");
}

// The order in the text is off, on, hover. Lit is not touched, so it keeps its state when a skin
// is applied over another.
void ParseRatingOpacity(const QString &text, TRatingOpacity &opacity)
{
    // As a string list's text: commas become line breaks, and a break at the very
    // end starts no further line.
    QString lines = text;
    lines.replace(QLatin1Char(','), QLatin1Char('\n'));
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList parts = lines.split(breaks);
    // An empty text splits into one empty part; dropping it leaves no parts and so the defaults.
    // "1,2,3," likewise loses its empty fourth part and still counts as three values.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    int off = 79;
    int on = 255;
    int hover = 160;
    // With any other number of parts the whole text is ignored: "100,200" yields 79, 255 and 160.
    // Within three parts, a bad one falls back alone.
    if (parts.size() == 3) {
        off = skinIntegerOr(parts.at(0), off);
        on = skinIntegerOr(parts.at(1), on);
        hover = skinIntegerOr(parts.at(2), hover);
    }
    // Keeps the low eight bits instead of clamping, so 300 becomes 44 and -1 becomes 255.
    opacity.OffOpacity = quint8(off & 0xFF);
    opacity.OnOpacity = quint8(on & 0xFF);
    opacity.HoverOpacity = quint8(hover & 0xFF);
}

// Stores the raw text without checking it; conversion waits until the value is used. Names must
// match exactly, case included.
bool TOrsenSkinProperties::SetOption(const QString &name, const QString &content)
{
    struct Slot {
        const char *name;
        QString TOrsenSkinProperties::*text;
    };
    // Pairs each option name with a pointer to the member that receives it, so a further plain
    // text option needs one row here and a QString field.
    static const Slot optionSlots[] = {
        {"opacity-volbar", &TOrsenSkinProperties::OpacityVolbar},
        {"opacity-posbar", &TOrsenSkinProperties::OpacityPosbar},
        {"vol-ptr-opacity-low", &TOrsenSkinProperties::VolPtrOpacityLow},
        {"vol-ptr-opacity-high", &TOrsenSkinProperties::VolPtrOpacityHigh},
        {"pos-ptr-opacity-low", &TOrsenSkinProperties::PosPtrOpacityLow},
        {"pos-ptr-opacity-high", &TOrsenSkinProperties::PosPtrOpacityHigh},
        {"playing-time-alignment", &TOrsenSkinProperties::PlayingTimeAlignment},
        {"pos-orientation", &TOrsenSkinProperties::PosOrientation},
        {"vol-orientation", &TOrsenSkinProperties::VolOrientation},
        {"invert-volume-bar", &TOrsenSkinProperties::InvertVolumeBar},
        {"hide-hints", &TOrsenSkinProperties::HideHints},
        {"minimal-time-mode", &TOrsenSkinProperties::MinimalTimeMode},
        {"main-image-offset", &TOrsenSkinProperties::MainImageOffset},
    };
    for (const Slot &slot : optionSlots) {
        if (name == QLatin1String(slot.name)) {
            this->*slot.text = content;
            return true;
        }
    }
    // Option names count ratings from 0 while control names count from 1: "rating0-nsp" belongs
    // with the control "rating1".
    for (int i = 0; i < kSkinRatingCount; ++i) {
        if (name == QStringLiteral("rating%1-nsp").arg(i)) {
            RatingNsp[size_t(i)] = content;
            return true;
        }
        if (name == QStringLiteral("rating%1-opacity").arg(i)) {
            RatingOpacityTexts[size_t(i)] = content;
            return true;
        }
    }
    return false;
}

// Expects properties already filled by ReadSkinProperties. Each rating gets its normal position
// from its control and its alternative one from the option text; an empty text puts the latter at
// (0, 0).
void FillRuntimeSkin(const TOrsenSkinProperties &properties, TOrsenRuntimeSkin &runtimeSkin)
{
    const int firstRating = int(SkinControlNames().indexOf(QStringLiteral("rating1")));
    for (int i = 0; i < kSkinRatingCount; ++i) {
        const size_t slot = size_t(i);
        runtimeSkin.RatingAltPositions[slot] = PointFromText(properties.RatingNsp[slot]);
        const TOrsenControl &rating = properties.Controls[size_t(firstRating + i)];
        runtimeSkin.RatingPositions[slot] = QPoint(rating.Left, rating.Top);
        ParseRatingOpacity(properties.RatingOpacityTexts[slot], runtimeSkin.RatingOpacities[slot]);
    }
    runtimeSkin.SetInvertVolumeBar(SkinYes(properties.InvertVolumeBar));
    runtimeSkin.HideHints = SkinYes(properties.HideHints);
    runtimeSkin.MinimalTimeMode = SkinYes(properties.MinimalTimeMode);
}

// The index is loaded before anything is assigned, so an exception from LoadSkinIndex leaves
// properties as they were.
void ReadSkinProperties(const QString &indexFile, TOrsenSkinProperties &properties)
{
    const TXMLSkinType skin = LoadSkinIndex(indexFile);
    properties.TransparentColor = ColorFromHex(skin.TransparentColor());
    properties.Name = skin.Name();
    properties.Author = skin.Author();
    properties.Width = skin.Width();
    properties.Height = skin.Height();

    for (const TXMLFontType &entry : skin.Fonts()) {
        // Names are matched with case, and entries with unknown names are skipped without an
        // error.
        const qsizetype number = SkinFontNames().indexOf(entry.Name());
        if (number < 0)
            continue;
        TOrsenFont &font = properties.Fonts[size_t(number)];
        font.Face = entry.Face();
        font.Size = entry.Size();
        font.Bold = SkinYes(entry.Bold());
        font.Italic = SkinYes(entry.Italic());
        font.Color = ColorFromHex(entry.Color());
    }
    for (const TXMLControlType &entry : skin.Controls()) {
        const qsizetype number = SkinControlNames().indexOf(entry.Name());
        if (number < 0)
            continue;
        TOrsenControl &control = properties.Controls[size_t(number)];
        control.Left = entry.X();
        control.Top = entry.Y();
        control.Width = entry.W();
        control.Height = entry.H();
        control.Visible = SkinYes(entry.Visible());
    }
    // Clears what an earlier skin left, so a rating without an opacity option gets the defaults of
    // ParseRatingOpacity. Other option texts keep their previous value unless this index sets
    // them.
    properties.RatingOpacityTexts.fill(QString());
    for (const TXMLOptionType &entry : skin.Options())
        properties.SetOption(entry.Name(), entry.Content());
}

// Rows must be added from top to bottom, since only the latest band can grow. The key has red in
// its high byte like the pixels, which is the reverse of TSkinColor.
void TSkinRegionBuilder::AddRow(const quint32 *row, int width, int y, quint32 keyRgb)
{
    QList<QPair<int, int>> runs;
    const quint32 key = keyRgb & 0xFFFFFFu;
    int x = 0;
    while (x < width) {
        while (x < width && (row[x] & 0xFFFFFFu) == key)
            ++x;
        if (x >= width)
            break;
        const int start = x;
        while (x < width && (row[x] & 0xFFFFFFu) != key)
            ++x;
        // The end is exclusive: key pixels at 0 and 3 in a row of five give the runs {1, 3} and
        // {4, 5}.
        runs.append({start, x});
    }
    // A row of only key pixels leaves m_lastY alone. If rows 4 and 6 have equal runs and row 5 is
    // empty, 6 is not 4 + 1, so row 6 starts a new band.
    if (runs.isEmpty())
        return;
    // A row right under a band of the same runs makes that band one row taller.
    if (y == m_lastY + 1 && runs == m_lastRuns) {
        // The last runs.size() rectangles are exactly the latest band, as each band appends one
        // rectangle per run. QRect's bottom is inclusive, so setting it to y takes in this row.
        for (qsizetype i = m_rects.size() - runs.size(); i < m_rects.size(); ++i)
            m_rects[i].setBottom(y);
    } else {
        for (const auto &run : runs)
            m_rects.append(QRect(run.first, y, run.second - run.first, 1));
        m_lastRuns = std::move(runs);
    }
    m_lastY = y;
}

namespace {

constexpr quint32 kRegionHeaderSize = 32;
constexpr quint32 kRegionRectangles = 1;

// Writes the low 32 bits in little-endian order on any machine; negative coordinates come out in
// two's complement.
void appendLe32(QByteArray &bytes, qint64 value)
{
    char buffer[4];
    qToLittleEndian<quint32>(quint32(value), buffer);
    bytes.append(buffer, 4);
}

// Does no bounds check of its own: DecodeRegionFile must make sure that four bytes exist at the
// offset.
qint32 readLe32(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

} // namespace

// Rectangles are written in the order given, and DecodeRegionFile rejects a wrong order, so pass
// them as TSkinRegionBuilder delivers them.
QByteArray EncodeRegionFile(const QList<QRect> &rects)
{
    QRect bounds;
    for (const QRect &rect : rects)
        bounds = bounds.united(rect);
    QByteArray bytes;
    const qint64 rectBytes = qint64(rects.size()) * 16;
    // The length leaves out its own four bytes: one rectangle gives 32 + 16 = 48 in a file of 52
    // bytes.
    appendLe32(bytes, kRegionHeaderSize + rectBytes);
    appendLe32(bytes, kRegionHeaderSize);
    appendLe32(bytes, kRegionRectangles);
    appendLe32(bytes, rects.size());
    appendLe32(bytes, rectBytes);
    const auto appendEdges = [&bytes](const QRect &rect) {
        appendLe32(bytes, rect.left());
        appendLe32(bytes, rect.top());
        // QRect::right() is the last column inside, so the exclusive edge is computed from the
        // width: left 2 and width 3 give 5. The sum is made in 64 bits to avoid int overflow.
        appendLe32(bytes, qint64(rect.left()) + rect.width());
        appendLe32(bytes, qint64(rect.top()) + rect.height());
    };
    // Without rectangles the bounds are four zeros, which makes a file of 36 bytes that decodes to
    // an empty list.
    if (bounds.isEmpty()) {
        for (int i = 0; i < 4; ++i)
            appendLe32(bytes, 0);
    } else {
        appendEdges(bounds);
    }
    for (const QRect &rect : rects)
        appendEdges(rect);
    return bytes;
}

// The stored rectangle byte count and the bounds are not compared with the rectangles; the checks
// rest on length, header size, type and count.
QList<QRect> DecodeRegionFile(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        throw ESkinError(QStringLiteral("The region file is too short"));
    const quint32 length = quint32(readLe32(bytes, 0));
    if (length == 0)
        return {};
    // Bytes after the stated length are tolerated, but a length beyond the data is not. The
    // comparison is in 64 bits so that a huge length cannot turn negative.
    if (length < kRegionHeaderSize || qint64(length) > bytes.size() - 4)
        throw ESkinError(QStringLiteral("The region file's length does not match its data"));
    const qsizetype base = 4;
    const quint32 headerSize = quint32(readLe32(bytes, base));
    const quint32 type = quint32(readLe32(bytes, base + 4));
    const quint32 count = quint32(readLe32(bytes, base + 8));
    // Multiplying in 64 bits keeps a large count from wrapping round to a small product. Passing
    // this check also bounds the reserve below and keeps the reads in the loop inside the data.
    if (headerSize != kRegionHeaderSize || type != kRegionRectangles ||
        quint64(count) * 16 > quint64(length - kRegionHeaderSize))
        throw ESkinError(QStringLiteral("The region file's header is not valid"));
    QList<QRect> rects;
    rects.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype at = base + kRegionHeaderSize + qsizetype(i) * 16;
        const qint32 left = readLe32(bytes, at);
        const qint32 top = readLe32(bytes, at + 4);
        const qint32 right = readLe32(bytes, at + 8);
        const qint32 bottom = readLe32(bytes, at + 12);
        constexpr qint32 limit = 1 << 30;
        if (left < -limit || top < -limit || right > limit || bottom > limit)
            throw ESkinError(QStringLiteral("The region file holds a rectangle out of range"));
        if (left >= right || top >= bottom)
            throw ESkinError(QStringLiteral("The region file holds an empty rectangle"));
        // Bands run top to bottom; within one band, rectangles left to right.
        if (!rects.isEmpty()) {
            const QRect &last = rects.last();
            // Same band means equal top and bottom. After a rectangle spanning rows 0 to 5, one
            // spanning 0 to 3 is not in its band, and its top 0 lies above 5, so it is refused.
            // Rectangles that merely touch are accepted.
            const bool sameBand = top == last.top() && bottom == last.top() + last.height();
            if (sameBand ? left < last.left() + last.width() : top < last.top() + last.height())
                throw ESkinError(QStringLiteral("The region file's rectangles are out of order"));
        }
        // Turns the exclusive edges back into a width and height, undoing the sums made in
        // EncodeRegionFile.
        rects.append(QRect(left, top, int(qint64(right) - left), int(qint64(bottom) - top)));
    }
    return rects;
}
