#pragma once

#include "database/core/PictureCodec.h"

#include <QImage>

// The program's album thumbnails: JPEG covers decoded at the smallest DCT scale that
// still covers the thumbnail (a 3000 x 3000 cover costs an eighth of its pixels),
// every other format through Qt's image readers; fitted with ResizePicture, centred
// on white, encoded by libjpeg-turbo.
class TThumbnailCodec : public IPictureCodec {
public:
    QByteArray MakeThumbnail(const QString &fileName, int size, int quality) override;

    // The picture of the file, at least atLeast pixels wide and high where it is that
    // large. Throws EPictureError when the file cannot be read as a picture.
    static QImage LoadPicture(const QString &fileName, int atLeast);
    // The picture fitted into size x size keeping its shape (a smaller one as it
    // is), centred on a white square.
    static QImage FitPicture(const QImage &picture, int size);
};
