#pragma once

#include "ImageList.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QAction;

// Colour rules shared by the own buttons.
QColor SpeedButtonLightenColor(const QColor &colour, int percent);
QColor SpeedButtonGreyOfColor(const QColor &colour, int amount);

// Glyph effects. Each lays the glyph on a background first and takes the pixel at
// its bottom-left corner as the transparent key; the result keeps every other
// pixel, changed as named, and is transparent at the key.
QImage DimmedGlyph(const QImage &glyph, const QColor &buttonColor, int dimLevel);
QImage GreyGlyph(const QImage &glyph, int dimLevel);
QImage ShadowGlyph(const QImage &glyph, const QColor &shadowColor);

// A light-weight push button of the program's own look with a glyph from an
// image list. Grouped buttons (GroupIndex other than 0) stay down: pressing one
// releases the others of the same parent and group.
class TCLVSpeedButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool down READ Down WRITE SetDown)
    // Lets the translation leave an action-bound caption to the action.
    Q_PROPERTY(QObject *action READ ActionObject)
public:
    enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

    explicit TCLVSpeedButton(QWidget *parent = nullptr);

    TImageList *HotImageList() const { return m_hotImages; }
    void SetHotImageList(TImageList *list) { m_hotImages = list; }
    TImageList *ImageList() const { return m_images; }
    void SetImageList(TImageList *list);
    TImageList *DisabledImageList() const { return m_disabledImages; }
    void SetDisabledImageList(TImageList *list) { m_disabledImages = list; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);

    int DimLevel() const { return m_dimLevel; }
    void SetDimLevel(int level);
    bool FlatLook() const { return m_flatLook; }
    void SetFlatLook(bool flat);
    QColor ButtonColor() const { return m_buttonColor; }
    void SetButtonColor(const QColor &colour);
    int BorderDark() const { return m_borderDark; }
    void SetBorderDark(int amount);
    // Kept for the forms that set it; the drawing always lightens the face by 24.
    int ButtonLight() const { return m_buttonLight; }
    void SetButtonLight(int amount) { m_buttonLight = amount; }

    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool allow);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);
    bool Down() const { return m_down; }
    void SetDown(bool down);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);

    // Caption, enabled state, down state (grouped buttons) and the "ImageIndex"
    // property follow the action; a click triggers it.
    QAction *Action() const { return m_action; }
    QObject *ActionObject() const;
    void SetAction(QAction *action);

    TButtonState State() const { return m_state; }
    bool Hot() const { return m_hot; }
    // Chosen once at creation from the desktop: the style's drawing or the flat look.
    bool UsesThemes() const { return m_themed; }
    void SetUsesThemes(bool themed);

    // Runs the click as a release inside the button would.
    void Click();

    QSize sizeHint() const override { return QSize(23, 22); }

signals:
    void clicked();
    void doubleClicked();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void UpdateExclusive();
    void ButtonPressed(TCLVSpeedButton *sender);
    void UpdateShortcut();
    void SyncFromAction();
    QImage Glyph() const;
    void PaintThemed(QPainter &painter);
    void PaintFlat(QPainter &painter);
    void DrawCaption(QPainter &painter, const QColor &colour, bool useStyle);

    QPointer<TImageList> m_hotImages;
    QPointer<TImageList> m_images;
    QPointer<TImageList> m_disabledImages;
    QPointer<QAction> m_action;
    int m_imageIndex = -1;
    int m_dimLevel = 30;
    bool m_flatLook = false;
    QColor m_buttonColor;
    int m_borderDark = 24;
    int m_buttonLight = 24;
    bool m_allowAllUp = false;
    int m_groupIndex = 0;
    bool m_down = false;
    QString m_caption;
    TButtonState m_state = bsUp;
    bool m_hot = false;
    bool m_dragging = false;
    bool m_themed = false;
    int m_shortcutId = 0;
};

// A push button with a glyph from an image list, drawn in the program's look: the
// glyph at the left, the caption after it. Layout, Margin, Spacing and Style are
// stored for the forms that set them; the glyph is always drawn at the left.
class TCLVBitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QObject *action READ ActionObject)
public:
    enum TTextAlignment { taLeft = 0, taCenter = 1 };
    enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

    explicit TCLVBitBtn(QWidget *parent = nullptr);

    TImageList *ImageList() const { return m_images; }
    void SetImageList(TImageList *list);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    TTextAlignment TextAlignment() const { return m_alignment; }
    void SetTextAlignment(TTextAlignment alignment);
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout);
    int Margin() const { return m_margin; }
    void SetMargin(int margin);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int spacing);
    int Style() const { return m_style; }
    void SetStyle(int style);

    // Caption, enabled state and the "ImageIndex" property follow the action;
    // a checked action gives the defaulted look. A click triggers it.
    QAction *Action() const { return m_action; }
    QObject *ActionObject() const;
    void SetAction(QAction *action);

    bool Hot() const { return m_hot; }
    bool UsesThemes() const { return m_themed; }
    void SetUsesThemes(bool themed);
    // Drawn as the default button: default, focused, or bound to a checked action.
    bool DefaultedLook() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void SyncFromAction();
    bool ActionChecked() const;
    QImage Glyph() const;

    QPointer<TImageList> m_images;
    QPointer<QAction> m_action;
    int m_imageIndex = -1;
    TTextAlignment m_alignment = taLeft;
    TButtonLayout m_layout = blGlyphLeft;
    int m_margin = -1;
    int m_spacing = 4;
    int m_style = 0;
    bool m_hot = false;
    bool m_themed = false;
};
