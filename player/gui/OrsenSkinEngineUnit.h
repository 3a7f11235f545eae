#pragma once

// Applies one skin file to the player's main window: extracts it, reads its index,
// loads its bitmaps with the key colour transparent and builds the window's region
// from its mask; then answers for fonts and controls by number. An engine serves
// one application of one skin.

#include "player/core/SkinFormat.h"

#include <QImage>
#include <QList>
#include <QRegion>
#include <QString>

class QWidget;

class TOrsenSkinEngine {
public:
    explicit TOrsenSkinEngine(const QString &skinFile);

    QString SkinFile() const { return m_skinFile; }
    const QStringList &BitmapNames() const { return SkinBitmapNames(); }
    const TOrsenSkinProperties &Properties() const { return m_properties; }

    // folder is the player's temporary folder (ending in '/'); the skin goes into a
    // fresh folder below it. imageList gets at least 56 slots; a slot whose bitmap
    // the skin lacks keeps its picture, drawn with the new key colour. shapedForm
    // (may be null) takes the mask's region. Throws ESkinError; the image list, the
    // window and the properties are then as they were.
    void LoadSkin(const QString &folder, QList<QImage> &imageList, QWidget *shapedForm);
    // The skin's "main_picture_NoPicture.bmp" of the last application under folder
    // into image; without one, image is left alone. Throws ESkinError when the file
    // is there but unreadable.
    void LoadNoPicture(const QString &folder, QImage &image) const;
    // Numbers 0-6: face, size, colour, bold and italic (other styles kept). Others: nothing.
    void ApplyFont(QWidget *text, int number) const;
    // Numbers 0-30: size, place and visibility. Others: nothing.
    void ApplyControl(QWidget *control, int number) const;
    void FillRuntimeSkin(TOrsenRuntimeSkin &runtimeSkin) const
    {
        ::FillRuntimeSkin(m_properties, runtimeSkin);
    }

    static void ListSkins(const QString &folder, QList<TOrsenSkin> &list);

    // The region of the pixels that are not keyColor, as a region file; a mask
    // without pixels writes nothing. Throws ESkinError when the file cannot be written.
    static void SaveBitmapRegion(const QImage &bitmap, TSkinColor keyColor, const QString &file);
    // The region a region file holds; throws ESkinError when it is unreadable or malformed.
    static QRegion ReadRegionFile(const QString &file);
    // The picture with its keyColor pixels transparent.
    static QImage KeyedImage(const QImage &picture, TSkinColor keyColor);

private:
    QString m_skinFile;
    TOrsenSkinProperties m_properties;
};
