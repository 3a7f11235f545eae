#pragma once

// The skinned controls of the player's main window. Each draws slots of the window's
// image list (the skin's bitmaps, key colour already transparent), so a new skin
// shows as soon as the list is refilled and the controls repainted.

#include <QImage>
#include <QList>
#include <QWidget>

using TOrsenImageList = QList<QImage>;

// A picture of one slot, drawn at its own size with an opacity.
class TOrsenDIBImage : public QWidget {
    Q_OBJECT
public:
    explicit TOrsenDIBImage(const TOrsenImageList *images, int slot, QWidget *parent = nullptr);
    int Slot() const { return m_slot; }
    void SetSlot(int slot);
    // 0-255.
    void SetOpacity(int opacity);
    int Opacity() const { return m_opacity; }

signals:
    void clicked();
    void entered();
    void left();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    const TOrsenImageList *m_images;
    int m_slot;
    int m_opacity = 255;
};

// A button of up to four slots: normal, mouse over, pressed, and switched on (the
// "down" state of a toggle). A slot of -1 falls back to the normal picture.
class TOrsenDIBButton : public QWidget {
    Q_OBJECT
public:
    TOrsenDIBButton(const TOrsenImageList *images, int normal, int over, int pushed = -1, int down = -1,
                    QWidget *parent = nullptr);
    void SetSlots(int normal, int over, int pushed = -1, int down = -1);
    bool Down() const { return m_down; }
    // Changes the look only; clicked is not emitted.
    void SetDown(bool down);
    // The slot the button shows now.
    int ShownSlot() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const TOrsenImageList *m_images;
    int m_normal, m_over, m_pushed, m_down_slot;
    bool m_down = false;
    bool m_hover = false;
    bool m_pressed = false;
};

// A bar with its played or filled part overlaid and a pointer. A horizontal bar
// runs from its left edge, a vertical one from its top. The position slider reports
// a change only when the user lets go of the pointer or clicks the bar; the volume
// slider on every change of its position, a programmatic one included.
class TOrsenDIBSlider : public QWidget {
    Q_OBJECT
public:
    enum TChangeMode { ChangeOnRelease, ChangeAlways };

    TOrsenDIBSlider(const TOrsenImageList *images, int barSlot, int overlaySlot, int pointerSlot,
                    TChangeMode mode, QWidget *parent = nullptr);

    int Minimum() const { return m_min; }
    int Maximum() const { return m_max; }
    int Position() const { return m_position; }
    void SetMaximum(int maximum);
    void SetMinimum(int minimum);
    // Clamped to the range.
    void SetPosition(int position);
    int LargeChange() const { return m_largeChange; }
    void SetLargeChange(int change) { m_largeChange = change; }
    Qt::Orientation Orientation() const { return m_orientation; }
    void SetOrientation(Qt::Orientation orientation);
    void SetOverlayOpacity(int opacity);
    void SetPointerOpacities(int low, int high);
    int OverlayOpacity() const { return m_overlayOpacity; }
    int PointerOpacityLow() const { return m_pointerLow; }
    int PointerOpacityHigh() const { return m_pointerHigh; }
    // True while the user holds the pointer.
    bool IsHeld() const { return m_held; }
    // The pointer's centre along the bar, in pixels from its start.
    int PointerOffset() const;

signals:
    // See the class comment.
    void changed();
    // The position moved while the pointer is held, or the pointer was let go.
    void hintChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int length() const;
    int pointerLength() const;
    int positionAt(const QPoint &point) const;
    void setPositionFromUser(int position);

    const TOrsenImageList *m_images;
    int m_barSlot, m_overlaySlot, m_pointerSlot;
    TChangeMode m_mode;
    Qt::Orientation m_orientation = Qt::Horizontal;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_largeChange = 1;
    int m_overlayOpacity = 64;
    int m_pointerLow = 192;
    int m_pointerHigh = 255;
    bool m_held = false;
    bool m_hover = false;
    int m_grabOffset = 0;
};

// The container of every skinned control: the skin's main picture (slot 0).
class TOrsenDIBImageContainer : public QWidget {
    Q_OBJECT
public:
    explicit TOrsenDIBImageContainer(const TOrsenImageList *images, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TOrsenImageList *m_images;
};
