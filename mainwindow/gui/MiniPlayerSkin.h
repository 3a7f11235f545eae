#pragma once

#include <QList>
#include <QPixmap>
#include <QSlider>
#include <QToolButton>

// The pictures of the in-place player, as a main view keeps them: an image list
// for the position bar and an animation list for the buttons, where animation n
// is a button's normal picture and n + 1 its hot one.
class TMiniPlayerSkin {
public:
    // Places in the image list.
    enum : int { SliderMain = 0, SliderPointer = 2, SliderFirstEnd = 13, SliderSecondEnd = 14 };
    // Normal animations of the buttons.
    enum : int {
        ExpandButton = 0,
        CollapseButton = 2,
        PreviousButton = 4,
        PlayButton = 6,
        PauseButton = 8,
        StopButton = 10,
        NextButton = 12,
        VolumeButton = 14,
        PlayerButton = 16,
        AnimationCount = 18
    };

    // A null picture for a place that holds none.
    QPixmap Image(int index) const { return Images.value(index); }
    QPixmap Animation(int index) const { return Animations.value(index); }

    QList<QPixmap> Images;
    QList<QPixmap> Animations;

    // The program's own skin, drawn here.
    static TMiniPlayerSkin Default();
};

// A button drawn with a skin's animation: the normal picture, the next one while
// the mouse is over it or presses it. Without a skin it is a plain tool button.
class TSkinButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSkinButton(QWidget *parent = nullptr);

    // Null clears the binding.
    void SetAnimation(const TMiniPlayerSkin *skin, int normalIndex);
    int AnimationIndex() const { return m_index; }
    // The animation drawn now: normal, or normal + 1 when hot.
    int ShownAnimation() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    const TMiniPlayerSkin *m_skin = nullptr;
    int m_index = -1;
    bool m_hot = false;
};

// A horizontal position bar drawn from a skin's image list: the two ends, the
// track between them and the pointer where the style puts the handle.
class TSkinSlider : public QSlider {
    Q_OBJECT
public:
    explicit TSkinSlider(QWidget *parent = nullptr);

    void SetSkin(const TMiniPlayerSkin *skin);
    const TMiniPlayerSkin *Skin() const { return m_skin; }
    // The pointer's left edge within the bar.
    int PointerPosition() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect HandleRect() const;

    const TMiniPlayerSkin *m_skin = nullptr;
};
