/*
 * Builds the image list by adding pictures strictly in the order of the ListImage places, with a
 * transparent picture standing in for any that fails to load.
 */
#include "ListImages.h"

#include "controls/ImageList.h"

#include "platform/AppFolders.h"

#include <QImage>

TImageList *CreateListImages(QObject *parent)
{
    auto *images = new TImageList(16, 16, parent);
    QImage blank(16, 16, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    const QString folder = AppFolders::resourcesFolder() + QStringLiteral("/pictures/list/");
    auto picture = [&](const QString &name) {
        const QImage image(folder + name);
        return image.isNull() ? blank : image;
    };
    // Six blanks take places 0 to 5, so the filled star lands on 6. Changing the order of the
    // calls below would shift every later place away from its ListImage constant.
    for (int i = 0; i < ListImage::FilledStar; ++i)
        images->Add(blank);
    images->Add(picture(QStringLiteral("star-filled.png")));
    images->Add(picture(QStringLiteral("star-empty.png")));
    images->Add(picture(QStringLiteral("pictures.png")));
    for (int type = 1; type <= 7; ++type)
        images->Add(picture(QStringLiteral("releasetype-%1.png").arg(type)));
    return images;
}
