#include "GuiHelpers.h"

#include "foundation/core/CLVHelpersUnit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <cmath>

QColor LightenColor(const QColor &colour, int percent)
{
    percent = std::clamp(percent, 0, 100);
    auto lighten = [percent](int c) { return c + int(std::lround((255 - c) * percent / 100.0)); };
    return QColor(lighten(colour.red()), lighten(colour.green()), lighten(colour.blue()));
}

QColor DarkenColor(const QColor &colour, int amount)
{
    return QColor(qBound(0, colour.red() - amount, 255), qBound(0, colour.green() - amount + 2, 255),
                  qBound(0, colour.blue() - amount, 255));
}

QColor GreyOfColor(const QColor &colour, int amount)
{
    const int grey =
        std::min(240, std::min(amount, 100) + (colour.red() + colour.green() + colour.blue()) / 3);
    const int level = std::max(grey, 0);
    return QColor(level, level, level);
}

namespace {

std::function<bool(const QString &)> &shellFileOpener()
{
    static std::function<bool(const QString &)> opener;
    return opener;
}

} // namespace

void SetShellFileOpener(std::function<bool(const QString &file)> opener)
{
    shellFileOpener() = std::move(opener);
}

bool ShellOpenFile(const QString &file)
{
    if (file.isEmpty())
        return false;
    if (shellFileOpener())
        return shellFileOpener()(file);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}

bool ShellOpen(const QString &file, const QStringList &arguments)
{
    if (file.isEmpty())
        return false;
    if (arguments.isEmpty()) {
        const QUrl url = QUrl::fromUserInput(file, QString(), QUrl::AssumeLocalFile);
        return url.isValid() && QDesktopServices::openUrl(url);
    }
    return QProcess::startDetached(file, arguments);
}

QString EllipsizeWideText(const QFontMetrics &metrics, const QString &text, int maximum, int ellipsisWidth)
{
    return EllipsizeWideText([&metrics](const QString &s) { return metrics.horizontalAdvance(s); }, text,
                             maximum, ellipsisWidth);
}

QColor LightenColorNearest(const QColor &colour, int percent)
{
    return LightenColor(colour, percent);
}

bool ThemesActive()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

QColor GetExplorerBarColor()
{
    if (ThemesActive())
        return QApplication::palette().color(QPalette::Window);
    return QColor(Qt::white);
}

void AddFileIconToImageList(const QString &file, QList<QIcon> &images)
{
    QIcon icon;
    if (ThemesActive() && QFileInfo::exists(file))
        icon = QFileIconProvider().icon(QFileInfo(file));
    images.append(icon);
}

QColor ShadeColor(const QColor &colour, double factor)
{
    auto shade = [factor](int channel) { return std::clamp(int(std::lround(channel * factor)), 0, 255); };
    return QColor(shade(colour.red()), shade(colour.green()), shade(colour.blue()));
}

QImage ResizePicture(const QImage &source, bool pad, int maxHeight, int maxWidth, bool useGdi,
                     const QColor &fill)
{
    if (source.isNull() || maxHeight <= 0 || maxWidth <= 0)
        return QImage();
    if (maxWidth >= source.width() && maxHeight >= source.height())
        return source.copy();
    int w, h;
    if (source.width() > source.height()) {
        w = maxWidth;
        h = int(std::lround(double(maxHeight) * source.height() / source.width()));
    } else {
        h = maxHeight;
        w = int(std::lround(double(maxWidth) * source.width() / source.height()));
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    const QImage::Format format = useGdi ? QImage::Format_RGB888 : QImage::Format_ARGB32;
    const QImage scaled =
        source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(format);
    if (!pad)
        return scaled;
    QImage boxed(maxWidth, maxHeight, format);
    boxed.fill(fill);
    QPainter painter(&boxed);
    painter.drawImage((maxWidth - w) / 2, (maxHeight - h) / 2, scaled);
    painter.end();
    return boxed;
}

QImage ReadBoundedPicture(QImageReader &reader, int boxSide)
{
    const QSize full = reader.size();
    if (!full.isValid() || qint64(full.width()) * full.height() > kMaxDecodedPicturePixels)
        return QImage();
    const int box = 2 * boxSide;
    if (reader.format() == "jpeg" && (full.width() > box || full.height() > box))
        reader.setScaledSize(full.scaled(box, box, Qt::KeepAspectRatio));
    return reader.read();
}
