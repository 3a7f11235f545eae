#pragma once

#include "ImageList.h"

#include <QByteArray>

class QIODevice;

// The album view's thumbnails: every cover shrunk into its cell with a 6-pixel
// margin, and the empty-CD picture for albums without one.
class TCLVCustomImageList : public TImageList {
    Q_OBJECT
public:
    // Image 0 is the empty-CD thumbnail.
    static TCLVCustomImageList *CreateSize(int width, int height, QObject *parent = nullptr);
    explicit TCLVCustomImageList(int width, int height, QObject *parent = nullptr);

    // Adds the thumbnail of a JPEG picture; a picture that cannot be decoded adds
    // nothing. Returns the count afterwards.
    int AddJPEG(QIODevice &stream);
    int AddJPEG(const QByteArray &bytes);
    void AddEmptyCD();

    // While set, the list announces no changes (a batch of thumbnails).
    bool Updating() const { return m_updating; }
    void SetUpdating(bool updating);

    // The 64 x 64 empty-CD picture, transparent outside the disc.
    static QImage EmptyCDPicture();
    // JpegCodec::DecodeScaled as an image: the picture at a reduced scale no smaller
    // than the size asked for where the decoder allows; null when the data is not a
    // whole JPEG picture.
    static QImage DecodeJPEGScaled(const QByteArray &bytes, const QSize &atLeast);
    // JpegCodec::DecodeSize: empty when even the smallest scale would be too large
    // to hold (a hostile header).
    static QSize DecodeSize(const QSize &picture, const QSize &atLeast);

protected:
    void Change() override;

private:
    bool m_updating = false;
};
