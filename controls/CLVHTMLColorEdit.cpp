/*
 * Edits a colour as hex digits and converts between that text, QColor and an integer with red in
 * the lowest byte. User input passes through THexDigitRule, whose Edited signal calls
 * UpdateAttached to show the colour on a panel or button. In the other direction, a colour picked
 * on a button arrives through ColorChosen and Chosen, becomes digits and is written back to the
 * button. That circle ends there, because setting a button's colour emits no ColorChosen.
 */
#include "CLVHTMLColorEdit.h"

#include "CLVEditCommon.h"

#include "foundation/core/TranslationEngine.h"

#include <QColorDialog>

#include <algorithm>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace {

const QString Black = QStringLiteral("000000");

// A character that is no hex digit counts as 0, so any text yields a colour.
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

// The digits are edited in place: what the user removes becomes "0", what he
// enters overwrites the digits from there on, hex digits only, upper-cased,
// never past the sixth. Text without a single hex digit changes nothing, not
// even the selection it was to replace. An empty edit starts again from black.
class THexDigitRule : public TCLVInputRule {
public:
    using TCLVInputRule::TCLVInputRule;

protected:
    bool Apply(const QString &before, const Change &change, QString &text, int &caret) const override
    {
        // A plain removal has nothing inserted and goes on; only an insertion without a hex digit
        // is refused.
        if (!change.inserted.isEmpty() && std::none_of(change.inserted.begin(), change.inserted.end(), IsHexChar))
            return false;
        text = before.isEmpty() ? Black : before;
        // Digits are overwritten, never appended, so a text shorter than six keeps its length.
        const int end = int(qMin<qsizetype>(text.size(), TCLVHTMLColorEditBase::DigitCount));
        // Zeroing comes before writing. With "AB" selected in "12AB34", typing "f" gives "120034",
        // then "12F034" with the caret at 3.
        for (int i = change.start; i < change.start + change.removed.size() && i < text.size(); ++i)
            text[i] = QLatin1Char('0');
        caret = change.start;
        for (const QChar c : change.inserted) {
            // Other characters are skipped without moving the caret: "#a-b" pasted at the start of
            // "000000" gives "AB0000".
            if (IsHexChar(c) && caret < end)
                text[caret++] = c.toUpper();
        }
        return true;
    }
};

} // namespace

TCLVHTMLColorEditBase::TCLVHTMLColorEditBase(QWidget *parent) : QLineEdit(parent)
{
    // The six digits are kept by the rule; QLineEdit's own limit would refuse
    // a paste into a full edit before the rule could place it.
    auto *rule = new THexDigitRule(this);
    // The lambda calls the virtual method only when the signal comes, so it reaches the derived
    // class. A direct call in this constructor would meet a pure virtual method.
    connect(rule, &TCLVInputRule::Edited, this, [this] { UpdateAttached(); });
    setText(Black);
    // Has to follow setText, which clears the modified flag.
    setModified(true);
}

void TCLVHTMLColorEditBase::SetHTMLColor(const QString &value)
{
    // The digits are neither checked nor padded and keep their case: "#ff8000" becomes "ff8000",
    // and "#12" stays "12".
    QString digits = value;
    digits.remove(QLatin1Char('#'));
    setText(digits.left(DigitCount));
    UpdateAttached();
}

int TCLVHTMLColorEditBase::HexPairToByte(const QString &pair)
{
    // A missing character counts as "0" on the right, so "F" gives 240, not 15.
    const QChar first = pair.size() > 0 ? pair.at(0) : QChar('0');
    const QChar second = pair.size() > 1 ? pair.at(1) : QChar('0');
    return HexDigit(first) * 16 + HexDigit(second);
}

int TCLVHTMLColorEditBase::RGBColor() const
{
    // Padding goes on the left and longer text is cut to six, so "FF" reads as "0000FF", pure
    // blue. "FF8000" gives 255 + 128 * 256 + 0 = 33023.
    const QString digits = text().rightJustified(DigitCount, QLatin1Char('0'), true);
    const int r = HexPairToByte(digits.mid(0, 2));
    const int g = HexPairToByte(digits.mid(2, 2));
    const int b = HexPairToByte(digits.mid(4, 2));
    return r + g * 256 + b * 65536;
}

QColor TCLVHTMLColorEditBase::ColorOfRGB(int value)
{
    // The reverse of RGBColor: 33023 gives red 255, green 128, blue 0. Bits above the lowest 24
    // are ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QColor TCLVHTMLColorEditBase::Color() const
{
    return ColorOfRGB(RGBColor());
}

QString TCLVHTMLColorEditBase::ColorToHTMLColor(const QColor &colour)
{
    // Brings colours given in another model, such as HSV, to RGB; alpha is dropped. The fill to
    // two places turns 5 into "05" and so keeps each channel at its position.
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

TCLVHTMLColorEdit::TCLVHTMLColorEdit(QWidget *parent) : TCLVHTMLColorEditBase(parent)
{
    // Flat and borderless.
    setFrame(false);
}

void TCLVHTMLColorEdit::UpdateAttached()
{
    // Null when no panel was set or the panel has been destroyed, since the QPointer clears
    // itself.
    if (!m_panel)
        return;
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, Color());
    m_panel->setPalette(palette);
    // Without this a child widget may leave its background unpainted, and the new Window colour
    // would not show.
    m_panel->setAutoFillBackground(true);
}

// ---- TColorPickerButton ----

TColorPickerButton::TColorPickerButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("ColorButton"));
    // Inside an edit the button would otherwise inherit the text cursor, and without NoFocus a
    // click would take the focus from the digits.
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, &TColorPickerButton::Pick);
}

void TColorPickerButton::SetSelectionColor(const QColor &colour)
{
    m_colour = colour;
    update();
}

void TColorPickerButton::Pick()
{
    QColorDialog dialog(m_colour, window());
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(TTranslationEngine::Create()->GetText(QStringLiteral("Edit Controls"), 1));
    // The dialog lives on the stack, so the pointer is valid only while exec runs and is cleared
    // before either way out.
    m_dialog = &dialog;
    const bool chosen = dialog.exec() == QDialog::Accepted;
    m_dialog = nullptr;
    if (!chosen)
        return;
    SetSelectionColor(dialog.selectedColor());
    emit ColorChosen(m_colour);
}

void TColorPickerButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QRect face = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
    // For a 20 by 20 face the inset is 4. The extra 1 at the right and bottom makes up for
    // drawRect, whose outline reaches one pixel beyond the rectangle's size, so 4 pixels stay free
    // on every side.
    const int inset = qMax(3, qMin(face.width(), face.height()) / 5);
    const QRect swatch = face.adjusted(inset, inset, -inset - 1, -inset - 1);
    QPainter painter(this);
    painter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : palette().color(QPalette::Mid));
    painter.setBrush(isEnabled() ? m_colour : palette().color(QPalette::Button));
    painter.drawRect(swatch);
}

// ---- TCLVHTMLColorEditEx ----

TCLVHTMLColorEditEx::TCLVHTMLColorEditEx(QWidget *parent) : TCLVHTMLColorEditBase(parent)
{
    m_swatch = new TColorPickerButton(this);
    connect(m_swatch, &TColorPickerButton::ColorChosen, this, &TCLVHTMLColorEditEx::Chosen);
    m_button = m_swatch;
    PlaceSwatch();
    // The base constructor set the black digits before a button was attached, so the swatch gets
    // its colour here.
    UpdateAttached();
}

void TCLVHTMLColorEditEx::SetColorButton(QObject *button)
{
    // The own swatch stays connected for good and is left out of both steps; connecting it again
    // would run Chosen twice for one pick. Passing the same outside button again drops its
    // connection and makes it anew.
    if (auto *old = qobject_cast<TColorPickerButton *>(m_button.data()); old && old != m_swatch)
        disconnect(old, &TColorPickerButton::ColorChosen, this, &TCLVHTMLColorEditEx::Chosen);
    m_button = button;
    if (auto *picker = qobject_cast<TColorPickerButton *>(button); picker && picker != m_swatch)
        connect(picker, &TColorPickerButton::ColorChosen, this, &TCLVHTMLColorEditEx::Chosen);
    m_swatch->setVisible(button == m_swatch);
    PlaceSwatch();
}

void TCLVHTMLColorEditEx::UpdateAttached()
{
    if (m_button)
        m_button->setProperty("SelectionColor", Color());
}

void TCLVHTMLColorEditEx::Chosen(const QColor &colour)
{
    // Goes through SetHTMLColor and not SetRGBColor, because only the former updates the attached
    // button.
    SetHTMLColor(ColorToHTMLColor(colour));
}

void TCLVHTMLColorEditEx::resizeEvent(QResizeEvent *event)
{
    TCLVHTMLColorEditBase::resizeEvent(event);
    PlaceSwatch();
}

// A square at the right end inside the frame; the digits stop short of it.
void TCLVHTMLColorEditEx::PlaceSwatch()
{
    // The second test keeps the room reserved for an attached swatch that is not on show yet.
    if (m_swatch->isHidden() && m_button != m_swatch) {
        setTextMargins(0, 0, 0, 0);
        return;
    }
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    // With a height of 24 and a frame of 2, the square is 20 wide and starts 22 from the right
    // edge.
    const int side = qMax(8, height() - 2 * frame);
    m_swatch->setGeometry(width() - frame - side, frame, side, side);
    setTextMargins(0, 0, side, 0);
}
