#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

// The player's splash window while it starts: a 400 x 250 picture with a status line
// ("Orsen" 1 at first, the play-order text while the start builds it). One at a time.
class TOrsenSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TOrsenSplashForm(QWidget *owner = nullptr);
    ~TOrsenSplashForm() override;

    static TOrsenSplashForm *Instance();
    // The picture, drawn here rather than shipped.
    static QImage SplashPicture();

    QLabel *Image1 = nullptr;
    QLabel *StatusLabel = nullptr;
};
