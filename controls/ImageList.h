#pragma once

#include <QImage>
#include <QList>
#include <QObject>

class QPainter;

// A list of equally sized pictures addressed by index, the glyph source of the
// own buttons and the thumbnail store of the album view.
class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(int width = 16, int height = 16, QObject *parent = nullptr);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return int(m_images.size()); }

    // The picture is kept at the list's cell size (scaled when it differs).
    // Returns the new picture's index.
    int Add(const QImage &image);
    void Clear();
    // A null image for an index outside the list.
    QImage Image(int index) const;
    // Draws the picture with its top-left corner at (x, y); nothing for a bad index.
    void Draw(QPainter &painter, int x, int y, int index) const;

signals:
    void Changed();

protected:
    // Announces a change; lists that batch their changes hold it back.
    virtual void Change();

private:
    int m_width;
    int m_height;
    QList<QImage> m_images;
};
