#pragma once

#include "foundation/core/AttachedPicture.h"

#include <QPointer>
#include <QScrollArea>
#include <QString>

class QWidget;

// One tab of the tag editor's edit page: a scrolling frame named "EmbedFrameNN"
// in which the page's builders place controls from NextTop downwards.
class TTabParentControl {
public:
    TTabParentControl(QWidget *parentFrame, const QString &tabName, int index, int width);
    ~TTabParentControl(); // frees the frame
    TTabParentControl(const TTabParentControl &) = delete;
    TTabParentControl &operator=(const TTabParentControl &) = delete;

    QString TabName;
    qint32 NextTop = 8;
    QPointer<QScrollArea> Frame;
    // Where the builders put their controls (absolute positions).
    QWidget *Content() const;
};
