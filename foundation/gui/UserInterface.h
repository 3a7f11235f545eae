#pragma once

#include <QFont>

#include <memory>

class QWidget;

// The shared fonts of the dialogs and wizards. Every Create hands out the one
// instance; it goes away with its last holder.
class TUserInterface {
public:
    static std::shared_ptr<TUserInterface> Create();

    // The first installed of Trebuchet MS 16, Arial Narrow 18, Tahoma 16 and
    // Verdana 16 points; Arial 18 otherwise.
    QFont HeaderFont() const { return m_header; }
    // Verdana 9 points, bold; shown in white.
    QFont WhiteBoldFont() const { return m_whiteBold; }
    // The desktop's font for message texts.
    QFont MessageFont() const { return m_message; }

    // Every label inside the form or frame gets the font its "Tag" property asks
    // for: 1 header, 2 white bold (white text), 3 message, 4 message in bold.
    // Other labels and other widgets are left alone.
    void ApplyFonts(QWidget *formOrFrame) const;

    TUserInterface(const TUserInterface &) = delete;
    TUserInterface &operator=(const TUserInterface &) = delete;

private:
    TUserInterface();
    QFont m_header;
    QFont m_whiteBold;
    QFont m_message;
};
