#pragma once

#include "mainwindow/core/AboutZoomBlur.h"

#include <QDialog>
#include <QImage>

#include <memory>

class IToolWindow;
class QFrame;
class QPushButton;
class QTimer;
class THtmlView;

// The about box: the program's version, the about page of the language's
// resource module, "System Info", and above them the splash strip ("spl.dat")
// under a wandering zoom blur that runs as long as the box is open. Screens of
// 8 bits per pixel or fewer get no animation.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // screenDepth: bits per pixel; 0 asks the screen. Throws std::runtime_error when
    // the animation's "spl.dat" cannot be read.
    explicit TAboutForm(QWidget *owner = nullptr, int screenDepth = 0);
    ~TAboutForm() override;

    bool Animate() const { return m_animation != nullptr; }
    int TickCount() const { return m_animation ? m_animation->TickCount() : 0; }
    AboutZoomBlur::TParams CurrentParams() const { return m_params; }
    // The strip as last drawn.
    const QImage &Surface() const { return m_surface; }

    // One step of the animation (the timer's tick).
    void Tick();

    // "Zelvar 2 version: major.minor.release.build" of the running program.
    static QString SystemInfoText();

    THtmlView *EmbeddedWB = nullptr;
    QFrame *Bevel1 = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *Button1 = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<AboutZoomBlur::TAnimation> m_animation;
    AboutZoomBlur::TParams m_params;
    QImage m_surface;
    bool m_translated = false;
};

// The command's about box, made with no owner; null after a message when it cannot
// be opened.
std::unique_ptr<IToolWindow> CreateAboutBox(QWidget *owner);
