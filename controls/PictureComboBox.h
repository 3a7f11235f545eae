#pragma once

#include <QColor>
#include <QComboBox>
#include <QPointer>

#include "ImageList.h"

class QPainter;

// A drop-down list whose items are "caption|image index" and are drawn as the
// picture followed by the caption.
class TPictureComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TPictureComboBox(QWidget *parent = nullptr);

    TImageList *ImageList() const { return m_imageList; }
    // Null is ignored; a picture taller than the font makes the items that tall.
    void SetImageList(TImageList *list);
    bool Shadow() const { return m_shadow; }
    void SetShadow(bool value);
    QColor ShadowColour() const { return m_shadowColour; }
    void SetShadowColour(const QColor &colour);
    QColor BackgroundColour() const { return m_backgroundColour; }
    void SetBackgroundColour(const QColor &colour);
    int ItemHeight() const { return m_itemHeight; }

    // The text before the first "|", or the whole item without one.
    QString ItemCaption(int index) const;
    // The number after the first "|"; 0 without one or when it is no number.
    int ItemImageIndex(int index) const;

    // Draws item `index` into `rect` as both the list and the closed box show it.
    void DrawItem(QPainter &painter, const QRect &rect, int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<TImageList> m_imageList;
    bool m_shadow = false;
    QColor m_shadowColour;
    QColor m_backgroundColour;
    int m_itemHeight;
};
