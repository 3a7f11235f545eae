#pragma once

#include "controls/CLVEditCommon.h"

#include <QApplication>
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

// Pins the default locale for the life of the object.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale &locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace zvtest
