#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QFontMetrics;
class QImageReader;
class QIcon;

// The shared helpers that need the GUI library: colours, pictures, fonts, icons
// and the desktop's opener.

// Each channel multiplied by the factor and rounded, kept within 0..255.
QColor ShadeColor(const QColor &colour, double factor);

// Each channel c moved towards white by (255 - c) * percent / 100, rounded;
// percent above 100 counts as 100, below 0 as 0.
QColor LightenColor(const QColor &colour, int percent);

// As LightenColor; every colour is its own nearest on a true-colour surface.
QColor LightenColorNearest(const QColor &colour, int percent);

// red - amount, green - amount + 2, blue - amount, each kept within 0..255 (the
// green channel's + 2 is the look the buttons and the player were drawn with).
QColor DarkenColor(const QColor &colour, int amount);

// All channels set to min(240, min(amount, 100) + (red + green + blue) / 3).
QColor GreyOfColor(const QColor &colour, int amount);

// Scales a picture into a box of maxWidth x maxHeight keeping its shape. A
// picture that fits is copied. With pad, the result fills the box with fill
// colour around the centred picture; without, it is just the scaled picture.
// Smooth (bilinear) scaling in both modes; useGdi picks 24-bit output.
QImage ResizePicture(const QImage &source, bool pad, int maxHeight, int maxWidth, bool useGdi,
                     const QColor &fill = QColor(Qt::white));

// Pictures from outside (tags, playlists, picture files) decode only up to this many
// pixels: a header may claim 65,535 x 65,535 and make the decoder ask for gigabytes.
constexpr qint64 kMaxDecodedPicturePixels = 16LL * 1000 * 1000;
// Reads the reader's picture for showing in a box of that side: null when it cannot be
// read or claims more than kMaxDecodedPicturePixels; a JPEG larger than twice the box
// decodes at a reduced scale straight away.
QImage ReadBoundedPicture(QImageReader &reader, int boxSide);

// Opens the file with the desktop's program for it; false when that fails.
bool ShellOpenFile(const QString &file);
// Replaces what ShellOpenFile does with a non-empty file (tests record the files
// instead of starting programs); an empty opener restores the desktop's.
void SetShellFileOpener(std::function<bool(const QString &file)> opener);
// Starts the program file with the arguments (never through a shell); without
// arguments, opens the file or address with the desktop's program for it.
bool ShellOpen(const QString &file, const QStringList &arguments = QStringList());

// EllipsizeWideText (CLVHelpersUnit.h) measured in the font.
QString EllipsizeWideText(const QFontMetrics &metrics, const QString &text, int maximum,
                          int ellipsisWidth = 0);

// Whether widgets are drawn by a desktop style (a widget application runs).
bool ThemesActive();
// Background of the side panels: the style's window colour when themes are
// active, else the colour of text fields.
QColor GetExplorerBarColor();

// Appends the file's icon, or an empty icon when it has none, so that positions
// in the list stay aligned with the files.
void AddFileIconToImageList(const QString &file, QList<QIcon> &images);
