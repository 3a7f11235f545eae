#pragma once

#include "controls/CLVEditCommon.h"

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QLocale>
#include <QWidget>

#include <string>

namespace zvtest {

// Which of the four field colours a background is, so failures read as words.
inline std::string ColourName(const QColor &colour)
{
    if (colour == ClvLockedColor())
        return "locked";
    if (colour == ClvModifiedColor())
        return "modified";
    if (colour == ClvOffColor())
        return "off";
    if (colour == ClvWindowColor())
        return "window";
    return "other " + colour.name().toStdString();
}

inline std::string EditorColour(const QWidget *editor)
{
    return ColourName(ClvEditorColor(editor));
}

// How many pixels of the picture have exactly that colour.
inline int CountPixels(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

// Drops the data at the left end of the widget, as a drag from another
// program would (a drop goes to the widget that accepted the drag's entry).
inline void Drop(QWidget *target, const QMimeData *data, const QPoint &at = QPoint(0, 5))
{
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Pins the default locale for the life of the object.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale &locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace zvtest
