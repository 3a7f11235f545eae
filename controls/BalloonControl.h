#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// The settings of a balloon hint, kept for the form that carries it.
// For a form that shows balloon hints; none does, so none makes one.
class TBalloonControl : public QObject {
    Q_OBJECT
public:
    enum THorizontal { blnLeft, blnMiddle, blnRight };
    enum TVertical { blnTop, blnCenter, blnBottom };
    enum TPosition { blnArrowTopLeft, blnArrowTopRight, blnArrowBottomLeft, blnArrowBottomRight };
    enum TBalloonType { blnInfo, blnError, blnWarning };
    enum TAnimationType {
        baNone,
        baBlend,
        baCenter,
        baSlideLeftToRight,
        baSlideRightToLeft,
        baSlideTopToBottom,
        baSlideBottomToTop,
        baWipeLeftToRight,
        baWipeRightToLeft,
        baWipeTopToBottom,
        baWipeBottomToTop
    };

    explicit TBalloonControl(QObject *parent = nullptr) : QObject(parent)
    {
        setObjectName(QStringLiteral("BalloonControl"));
    }

    QStringList Text;
    QString Title;
    int Duration = 0;
    THorizontal Horizontal = blnLeft;
    TVertical Vertical = blnTop;
    TPosition Position = blnArrowTopLeft;
    QPointer<QWidget> Control;
    int PixelCoordinateX = 0;
    int PixelCoordinateY = 0;
    TBalloonType BalloonType = blnInfo;
    TAnimationType AnimationType = baBlend;
    quint32 AnimationSpeed = 300;
};
