/*
 * Unpacks a skin, turns its bitmaps into keyed pictures and its mask into a window region, and
 * applies its fonts and control places to widgets. LoadSkin collects everything in locals first
 * and only then writes the properties, the image list and the window mask, so a failure on the way
 * leaves them alone. ApplyFont and ApplyControl read the stored properties, so they give the
 * skin's values only after LoadSkin has succeeded. The mask travels through a region file, written
 * by SaveBitmapRegion and read back by ReadRegionFile.
 */
#include "OrsenSkinEngineUnit.h"

#include "player/core/SkinArchive.h"
#include "player/core/SkinList.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include <array>
#include <optional>

namespace {

// A skin colour has red in its lowest byte, the reverse of QRgb: 0x0000FF becomes 0xFFFF0000,
// opaque red.
QRgb skinRgb(TSkinColor color)
{
    return qRgb(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QImage readSkinBitmap(const QString &file)
{
    QImage picture(file);
    if (picture.isNull())
        throw ESkinError(QStringLiteral("Cannot read the bitmap ") + file);
    return picture;
}

} // namespace

TOrsenSkinEngine::TOrsenSkinEngine(const QString &skinFile) : m_skinFile(skinFile) {}

void TOrsenSkinEngine::LoadSkin(const QString &folder, QList<QImage> &imageList, QWidget *shapedForm)
{
    const QString target = SkinApplyFolder(folder);
    if (!RecreateSkinFolder(target))
        throw ESkinError(QStringLiteral("Cannot create the folder ") + target);
    TSkinArchive archive(m_skinFile);
    const QHash<QString, QString> members = archive.Extract(target);

    const QString index = members.value(QStringLiteral("index.xml"));
    if (index.isEmpty())
        throw ESkinError(QStringLiteral("The skin %1 has no \"index.xml\"").arg(m_skinFile));
    TOrsenSkinProperties properties;
    ReadSkinProperties(index, properties);

    // An empty entry records that the skin lacks this bitmap, which the last loop needs to know.
    std::array<std::optional<QImage>, kSkinImageCount> loaded;
    for (int i = 0; i < kSkinImageCount; ++i) {
        const QString file = members.value(SkinBitmapNames().at(i).toLower());
        if (!file.isEmpty())
            loaded[size_t(i)] = KeyedImage(readSkinBitmap(file), properties.TransparentColor);
    }

    const QString maskFile = members.value(QStringLiteral("main_mask.bmp"));
    if (maskFile.isEmpty())
        throw ESkinError(QStringLiteral("The skin %1 has no \"main_mask.bmp\"").arg(m_skinFile));
    const QString regionFile = target + QStringLiteral("mask.msk");
    SaveBitmapRegion(readSkinBitmap(maskFile), kSkinMaskKeyColor, regionFile);
    const QRegion region = ReadRegionFile(regionFile);

    // Only a whole skin reaches the window.
    m_properties = properties;
    while (imageList.size() < kSkinImageCount)
        imageList.append(QImage());
    for (int i = 0; i < kSkinImageCount; ++i) {
        QImage &slot = imageList[i];
        // A kept picture is keyed again with the new colour. Pixels already transparent stay so,
        // and an empty slot stays empty because KeyedImage returns a null picture unchanged.
        slot = loaded[size_t(i)] ? *loaded[size_t(i)] : KeyedImage(slot, properties.TransparentColor);
    }
    if (shapedForm)
        shapedForm->setMask(region);
}

void TOrsenSkinEngine::LoadNoPicture(const QString &folder, QImage &image) const
{
    const QDir dir(SkinApplyFolder(folder));
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : files) {
        // Compared without case, so the name is found on a case-sensitive file system too. The
        // picture is loaded as it is, without keying.
        if (name.compare(QLatin1String("main_picture_NoPicture.bmp"), Qt::CaseInsensitive) == 0) {
            image = readSkinBitmap(dir.filePath(name));
            return;
        }
    }
}

void TOrsenSkinEngine::ApplyFont(QWidget *text, int number) const
{
    if (!text || number < 0 || number >= kSkinFontCount)
        return;
    const TOrsenFont &slot = m_properties.Fonts[size_t(number)];
    // Starting from the widget's own font and palette keeps whatever the skin does not set.
    QFont font = text->font();
    font.setFamily(slot.Face);
    // A font cannot be sized 0 points; such a slot keeps the current size.
    if (slot.Size > 0)
        font.setPointSize(slot.Size);
    font.setBold(slot.Bold);
    font.setItalic(slot.Italic);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(skinRgb(slot.Color)));
    text->setPalette(palette);
}

void TOrsenSkinEngine::ApplyControl(QWidget *control, int number) const
{
    if (!control || number < 0 || number >= kSkinControlCount)
        return;
    const TOrsenControl &slot = m_properties.Controls[size_t(number)];
    control->resize(slot.Width, slot.Height);
    control->move(slot.Left, slot.Top);
    // Comes after size and place, so a control that appears now is at its new place from the
    // start.
    control->setVisible(slot.Visible);
}

// The leading :: reaches the free function; without it the call would be this method calling
// itself.
void TOrsenSkinEngine::ListSkins(const QString &folder, QList<TOrsenSkin> &list)
{
    ::ListSkins(folder, list);
}

void TOrsenSkinEngine::SaveBitmapRegion(const QImage &bitmap, TSkinColor keyColor, const QString &file)
{
    // Returns before the file is opened, so an existing file there stays as it was.
    if (bitmap.width() < 1 || bitmap.height() < 1)
        return;
    // In this format the top byte is 0xFF, as in the key from skinRgb, so pixels can be compared
    // as whole 32-bit values.
    const QImage pixels = bitmap.convertToFormat(QImage::Format_RGB32);
    const quint32 key = skinRgb(keyColor);
    TSkinRegionBuilder builder;
    for (int y = 0; y < pixels.height(); ++y)
        builder.AddRow(reinterpret_cast<const quint32 *>(pixels.constScanLine(y)), pixels.width(), y, key);
    QFile out(file);
    const QByteArray bytes = EncodeRegionFile(builder.Rects());
    // The write may only fill a buffer; flush brings out an error such as a full disk while it can
    // still be reported.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
        !out.flush())
        throw ESkinError(QStringLiteral("Cannot write the region file %1: %2").arg(file, out.errorString()));
}

QRegion TOrsenSkinEngine::ReadRegionFile(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw ESkinError(QStringLiteral("Cannot read the region file %1: %2").arg(file, in.errorString()));
    const QList<QRect> rects = DecodeRegionFile(in.readAll());
    QRegion region;
    // setRects expects rectangles sorted by y, then x, without overlaps, so their order in the
    // file matters.
    if (!rects.isEmpty())
        region.setRects(rects.constData(), int(rects.size()));
    return region;
}

QImage TOrsenSkinEngine::KeyedImage(const QImage &picture, TSkinColor keyColor)
{
    if (picture.isNull())
        return picture;
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    // Alpha is left out of the comparison, so a pixel of the key colour matches whatever its
    // alpha. Other pixels keep theirs.
    const QRgb key = skinRgb(keyColor) & 0xFFFFFFu;
    for (int y = 0; y < keyed.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if ((row[x] & 0xFFFFFFu) == key)
                row[x] = 0;
        }
    }
    return keyed;
}
