#include "CLVHTMLColorEdit.h"

#include <QKeyEvent>
#include <QPalette>

namespace {

const QString Black = QStringLiteral("000000");

int HexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return 0;
}

bool IsHexChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

} // namespace

TCLVHTMLColorEditBase::TCLVHTMLColorEditBase(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(6);
    setText(Black);
    setModified(true);
}

void TCLVHTMLColorEditBase::SetHTMLColor(const QString &value)
{
    QString digits = value;
    digits.remove(QLatin1Char('#'));
    setText(digits.left(6));
    UpdateAttached();
}

int TCLVHTMLColorEditBase::HexPairToByte(const QString &pair)
{
    const QChar first = pair.size() > 0 ? pair.at(0) : QChar('0');
    const QChar second = pair.size() > 1 ? pair.at(1) : QChar('0');
    return HexDigit(first) * 16 + HexDigit(second);
}

int TCLVHTMLColorEditBase::RGBColor() const
{
    const QString digits = text().rightJustified(6, QLatin1Char('0'), true);
    const int r = HexPairToByte(digits.mid(0, 2));
    const int g = HexPairToByte(digits.mid(2, 2));
    const int b = HexPairToByte(digits.mid(4, 2));
    return r + g * 256 + b * 65536;
}

QColor TCLVHTMLColorEditBase::ColorOfRGB(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QColor TCLVHTMLColorEditBase::Color() const
{
    return ColorOfRGB(RGBColor());
}

QString TCLVHTMLColorEditBase::ColorToHTMLColor(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return QStringLiteral("%1%2%3")
        .arg(rgb.red(), 2, 16, QLatin1Char('0'))
        .arg(rgb.green(), 2, 16, QLatin1Char('0'))
        .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

void TCLVHTMLColorEditBase::SetRGBColor(int value)
{
    SetRGBColor(ColorOfRGB(value));
}

void TCLVHTMLColorEditBase::SetRGBColor(const QColor &colour)
{
    setText(ColorToHTMLColor(colour));
}

void TCLVHTMLColorEditBase::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool backspace = event->key() == Qt::Key_Backspace && plain;
    const QString typed = event->text();
    const bool character =
        plain && typed.size() == 1 && typed.at(0).unicode() >= 32 && typed.at(0) != QChar(127);
    if (!backspace && !character) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (character && !IsHexChar(typed.at(0)))
        return;

    const int p = cursorPosition();
    QString buffer = text().isEmpty() ? Black : text();
    if (backspace) {
        if (p >= 1 && p <= 6 && p - 1 < buffer.size()) {
            buffer[p - 1] = QLatin1Char('0');
            setText(buffer);
            setCursorPosition(p - 1);
        }
    } else if (p >= 0 && p <= 5 && p < buffer.size()) {
        buffer[p] = typed.at(0).toUpper();
        setText(buffer);
        setCursorPosition(p + 1);
    }
    UpdateAttached();
}

TCLVHTMLColorEdit::TCLVHTMLColorEdit(QWidget *parent) : TCLVHTMLColorEditBase(parent)
{
    // Flat and borderless.
    setFrame(false);
}

void TCLVHTMLColorEdit::UpdateAttached()
{
    if (!m_panel)
        return;
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, Color());
    m_panel->setPalette(palette);
    m_panel->setAutoFillBackground(true);
}

TCLVHTMLColorEditEx::TCLVHTMLColorEditEx(QWidget *parent) : TCLVHTMLColorEditBase(parent) {}

void TCLVHTMLColorEditEx::UpdateAttached()
{
    if (m_button)
        m_button->setProperty("SelectionColor", Color());
}
