#pragma once

// What a skin file holds, widget-free: the value notations of its index, the
// properties read from it, the runtime values the main window keeps, and the
// region file built from the window's mask.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <stdexcept>

// A skin that cannot be read or applied; the message names what failed.
class ESkinError : public std::runtime_error {
public:
    explicit ESkinError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// A colour value as the skins store it: red in the low byte, then green, then blue.
using TSkinColor = quint32;

constexpr int kSkinImageCount = 56;
constexpr int kSkinFontCount = 7;
constexpr int kSkinControlCount = 31;
constexpr int kSkinRatingCount = 5;
constexpr TSkinColor kSkinMaskKeyColor = 0xFF00FF; // magenta, whatever the skin's own key colour

// The image bitmaps in slot order, the font names and the control names by number.
const QStringList &SkinBitmapNames();
const QStringList &SkinFontNames();
const QStringList &SkinControlNames();

int HexByte(const QString &pair);
TSkinColor ColorFromHex(const QString &text);
QPoint PointFromText(const QString &text);
// "yes" exactly, case included.
bool SkinYes(const QString &text);

struct TRatingOpacity {
    quint8 OffOpacity = 79;
    quint8 OnOpacity = 255;
    quint8 HoverOpacity = 160;
    bool Lit = false;
};
void ParseRatingOpacity(const QString &text, TRatingOpacity &opacity);

struct TOrsenControl {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Width = 0;
    qint32 Height = 0;
    bool Visible = false;
};

struct TOrsenFont {
    QString Face;
    int Size = 0;
    TSkinColor Color = 0;
    bool Bold = false;
    bool Italic = false;
};

struct TOrsenSkinProperties {
    QString Name;
    QString Author;
    TSkinColor TransparentColor = 0;
    int Width = 0;
    int Height = 0;
    std::array<TOrsenFont, kSkinFontCount> Fonts;
    std::array<TOrsenControl, kSkinControlCount> Controls;

    QString OpacityVolbar;
    QString OpacityPosbar;
    QString VolPtrOpacityLow;
    QString VolPtrOpacityHigh;
    QString PosPtrOpacityLow;
    QString PosPtrOpacityHigh;
    QString PlayingTimeAlignment;
    QString PosOrientation;
    QString VolOrientation;
    QString InvertVolumeBar;
    std::array<QString, kSkinRatingCount> RatingNsp;
    QString HideHints;
    QString MinimalTimeMode;
    QString MainImageOffset;
    // "rating0-opacity" to "rating4-opacity".
    std::array<QString, kSkinRatingCount> RatingOpacityTexts;

    // Stores an option by its name; false for a name the skins do not know.
    bool SetOption(const QString &name, const QString &content);
};

// The skin values the main window keeps while it runs.
struct TOrsenRuntimeSkin {
    bool MinimalTimeMode = false;
    bool HideHints = false;
    std::array<TRatingOpacity, kSkinRatingCount> RatingOpacities;
    std::array<QPoint, kSkinRatingCount> RatingPositions;
    std::array<QPoint, kSkinRatingCount> RatingAltPositions;

    bool InvertVolumeBar() const { return m_invertVolumeBar; }
    void SetInvertVolumeBar(bool value) { m_invertVolumeBar = value; }

private:
    bool m_invertVolumeBar = false;
};

void FillRuntimeSkin(const TOrsenSkinProperties &properties, TOrsenRuntimeSkin &runtimeSkin);

// One entry of a skin list.
struct TOrsenSkin {
    QString Comment;
    QString Url;
    QString Author;
    QString Name;
    QString FileName;
    QString PreviewFile;
};

// Reads an "index.xml" into properties (fonts, controls, options in document order,
// the later of two equal names winning). Throws ESkinError when the file does not
// parse, its root is not "skin", or an integer attribute is missing or not a number.
void ReadSkinProperties(const QString &indexFile, TOrsenSkinProperties &properties);

// The window region as rectangles, y-x banded as a window system keeps it: each
// row's runs of pixels that are not the key colour, with a run of rows of equal
// runs joined into one band.
class TSkinRegionBuilder {
public:
    // row holds width pixels as 0xAARRGGBB; only the colour bits are compared.
    void AddRow(const quint32 *row, int width, int y, quint32 keyRgb);
    const QList<QRect> &Rects() const { return m_rects; }

private:
    QList<QRect> m_rects;
    QList<QPair<int, int>> m_lastRuns;
    int m_lastY = -2;
};

// The region file: the 4-byte length N, then the RGNDATA block (32-byte header:
// size 32, type 1, count, rectangle bytes, bounds; then left, top, right, bottom
// per rectangle, right and bottom exclusive).
QByteArray EncodeRegionFile(const QList<QRect> &rects);
// The rectangles of a region file. Throws ESkinError when a size
// or count exceeds the bytes present or the rectangles are not a banded region.
// N = 0 gives no rectangles.
QList<QRect> DecodeRegionFile(const QByteArray &bytes);
