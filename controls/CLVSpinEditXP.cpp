/*
 * Builds an integer spin editor from a line edit that filters its input and a pair of arrow
 * buttons that repeat while held. A press travels from TTimerSpeedButton to TSpinButton, which
 * turns it into an up or down signal, and on to TCLVSpinEditXP, which steps the number. The
 * changed text then updates the mark and emits OnChange. The Up and Down keys in the text step it
 * inside the line edit. Typed numbers may be out of range until the focus leaves.
 */
#include "CLVSpinEditXP.h"

#include "CLVEditCommon.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <limits>

// ---- TTimerSpeedButton ----

TTimerSpeedButton::TTimerSpeedButton(QWidget *parent) : QToolButton(parent)
{
    // The arrows never take the focus themselves; ArrowPressed decides where it goes.
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
}

void TTimerSpeedButton::mousePressEvent(QMouseEvent *event)
{
    // The base class runs first because it sets the down state that TimerExpired tests.
    QToolButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // Sent before Click, so TSpinButton has moved the focus before the first step is taken.
    emit MousePressed();
    if (m_allowTimer) {
        if (!m_repeatTimer) {
            m_repeatTimer = new QTimer(this);
            connect(m_repeatTimer, &QTimer::timeout, this, &TTimerSpeedButton::TimerExpired);
        }
        // Set again on each press, because TimerExpired leaves the timer at RepeatPause.
        m_repeatTimer->setInterval(InitRepeatPause);
        m_repeatTimer->start();
    }
    emit Click();
}

void TTimerSpeedButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The step was taken on press; the base class must not add a second one.
    const QSignalBlocker blocker(this);
    QToolButton::mouseReleaseEvent(event);
    if (m_repeatTimer)
        m_repeatTimer->stop();
}

void TTimerSpeedButton::TimerExpired()
{
    if (!m_repeatTimer)
        return;
    m_repeatTimer->setInterval(RepeatPause);
    // Dragging the pointer off the arrow clears the down state. The timer runs on without
    // stepping, and stepping resumes when the pointer returns.
    if (isDown()) {
        try {
            emit Click();
        } catch (...) {
            // Without the stop, the timer would fire again and repeat the failing step.
            m_repeatTimer->stop();
            throw;
        }
    }
}

// ---- TSpinButton ----

TSpinButton::TSpinButton(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    m_up = new TTimerSpeedButton(this);
    m_up->setObjectName(QStringLiteral("UpButton"));
    m_up->setArrowType(Qt::UpArrow);
    m_down = new TTimerSpeedButton(this);
    m_down->setObjectName(QStringLiteral("DownButton"));
    m_down->setArrowType(Qt::DownArrow);
    // The arrow that the space bar triggers; the up arrow until another one is used.
    m_focused = m_up;
    for (TTimerSpeedButton *b : {m_up, m_down}) {
        connect(b, &TTimerSpeedButton::Click, this, [this, b] { ArrowClick(b); });
        connect(b, &TTimerSpeedButton::MousePressed, this, [this, b] { ArrowPressed(b); });
    }
    resize(20, 21);
    // A hidden widget gets its resize event only before it is shown, so the arrows are placed by
    // hand here.
    PlaceArrows();
}

void TSpinButton::ApplyGlyph(TTimerSpeedButton *button, const QPixmap &glyph, int count, Qt::ArrowType arrow)
{
    if (glyph.isNull()) {
        button->setIcon(QIcon());
        button->setArrowType(arrow);
    } else {
        // A QToolButton with an arrow type draws the arrow instead of its icon, so the type must
        // go before a glyph can appear.
        button->setArrowType(Qt::NoArrow);
        button->setIcon(ClvGlyphIcon(glyph, count));
    }
}

void TSpinButton::SetUpGlyph(const QPixmap &glyph)
{
    m_upGlyph = glyph;
    ApplyGlyph(m_up, m_upGlyph, m_upNumGlyphs, Qt::UpArrow);
}

void TSpinButton::SetDownGlyph(const QPixmap &glyph)
{
    m_downGlyph = glyph;
    ApplyGlyph(m_down, m_downGlyph, m_downNumGlyphs, Qt::DownArrow);
}

void TSpinButton::SetUpNumGlyphs(int value)
{
    // The stored glyph is applied again with the new count, so glyph and count can be set in
    // either order.
    m_upNumGlyphs = value;
    ApplyGlyph(m_up, m_upGlyph, m_upNumGlyphs, Qt::UpArrow);
}

void TSpinButton::SetDownNumGlyphs(int value)
{
    m_downNumGlyphs = value;
    ApplyGlyph(m_down, m_downGlyph, m_downNumGlyphs, Qt::DownArrow);
}

void TSpinButton::SetControlEnabled(bool value)
{
    m_up->setEnabled(value);
    m_down->setEnabled(value);
}

void TSpinButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceArrows();
}

void TSpinButton::PlaceArrows()
{
    // Both arrows are 11 pixels high and the lower one starts at 10, so they share one row and
    // cover 21 in all. The height of the widget is not used.
    const int w = qMax(15, width());
    m_up->setGeometry(0, 0, w, 11);
    m_down->setGeometry(0, 10, w, 11);
}

void TSpinButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        ArrowClick(m_focused);
        return;
    case Qt::Key_Up:
        SetFocusBtn(m_up);
        ArrowClick(m_up);
        return;
    case Qt::Key_Down:
        SetFocusBtn(m_down);
        ArrowClick(m_down);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TSpinButton::ArrowClick(TTimerSpeedButton *button)
{
    if (button == m_up)
        emit OnUpClick();
    else
        emit OnDownClick();
}

void TSpinButton::ArrowPressed(TTimerSpeedButton *button)
{
    SetFocusBtn(button);
    // The linked editor gets the focus if it can take it; otherwise this widget does, so that its
    // own arrow keys and space bar work.
    if (m_focusControl && m_focusControl->focusPolicy() != Qt::NoFocus && m_focusControl->isEnabled() &&
        m_focusControl->isVisible()) {
        if (!m_focusControl->hasFocus())
            m_focusControl->setFocus(Qt::MouseFocusReason);
    } else if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
}

void TSpinButton::SetFocusBtn(TTimerSpeedButton *button)
{
    m_focused = button;
}

// ---- TCLVSpinEditEditControl ----

namespace {

int ClampToInt(qint64 value)
{
    // Saturates instead of wrapping: 2147483648 becomes 2147483647.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

TCLVSpinEditEditControl::TCLVSpinEditEditControl(QWidget *parent) : QLineEdit(parent)
{
    setText(QStringLiteral("0"));
    // Pasted and dropped text passes the same character rule as typing.
    TCLVInputRule::Of(this)->SetAccepts([this](QChar c) { return c.unicode() >= 32 && IsValidChar(c); });
}

int TCLVSpinEditEditControl::TypingLimit() const
{
    return TCLVInputRule::LimitOf(this);
}

void TCLVSpinEditEditControl::SetTypingLimit(int value)
{
    TCLVInputRule::Of(this)->SetLimit(value);
}

int TCLVSpinEditEditControl::Value() const
{
    const QString digits = text().trimmed();
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (ok)
        return ClampToInt(value);
    // Digits that do not even fit 64 bits still count as a number and give the end of the integer
    // range on their side. Anything else, such as an empty text or "1.5", gives the minimum.
    static const QRegularExpression longNumber(QStringLiteral("^[-+]?[0-9]+$"));
    if (longNumber.match(digits).hasMatch())
        return digits.startsWith(QLatin1Char('-')) ? std::numeric_limits<int>::min()
                                                   : std::numeric_limits<int>::max();
    return m_minValue;
}

int TCLVSpinEditEditControl::CheckValue(qint64 value) const
{
    // Equal limits mean no limits. With 0 and 9999, 12000 becomes 9999 and -5 becomes 0.
    if (m_maxValue != m_minValue) {
        if (value < m_minValue)
            return m_minValue;
        if (value > m_maxValue)
            return m_maxValue;
    }
    return ClampToInt(value);
}

void TCLVSpinEditEditControl::SetValue(qint64 value)
{
    setText(QString::number(CheckValue(value)));
}

// The steps are counted wide: at the ends of the integer range a step stops
// there instead of wrapping round.
void TCLVSpinEditEditControl::UpClick()
{
    if (isReadOnly())
        QApplication::beep();
    else
        SetValue(qint64(Value()) + m_increment);
}

void TCLVSpinEditEditControl::DownClick()
{
    if (isReadOnly())
        QApplication::beep();
    else
        SetValue(qint64(Value()) - m_increment);
}

bool TCLVSpinEditEditControl::IsValidChar(QChar c) const
{
    const bool control = c.unicode() < 32 || c.unicode() == 127;
    // With the editor off, printable characters are refused, and backspace too, so neither typing
    // nor pasting can alter the text.
    if (!m_editorEnabled)
        return control && c != QChar(8);
    if (control)
        return c != QChar('\r');
    // The decimal point is accepted as a character, although Value does not read a text containing
    // one as a number.
    return (c >= QChar('0') && c <= QChar('9')) || QString(c) == locale().decimalPoint();
}

void TCLVSpinEditEditControl::keyPressEvent(QKeyEvent *event)
{
    // With Alt or Ctrl held the key is not a step and goes on to the tests below.
    if (event->key() == Qt::Key_Up && !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        UpClick();
        return;
    }
    if (event->key() == Qt::Key_Down && !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        DownClick();
        return;
    }
    // Tested before the character rule, since these shortcuts change the text without typing a
    // character. A refused one is swallowed here.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        if (CanPasteOrCut())
            QLineEdit::keyPressEvent(event);
        return;
    }
    // Enter goes on to the dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Must come before the character check, which refuses a carriage return and would beep.
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    // A shortcut can carry a text of its own, so a key with Ctrl, Alt or Meta is not taken for
    // typing.
    const bool typed =
        !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed && !IsValidChar(text.at(0))) {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TCLVSpinEditEditControl::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_autoSelect)
        selectAll();
}

void TCLVSpinEditEditControl::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Rewrites the text only when the number is out of range: with 0 to 9999, "12000" becomes
    // "9999" while "007" stays as typed. An empty text counts as the minimum and so stays empty.
    if (CheckValue(Value()) != Value())
        SetValue(Value());
}

void TCLVSpinEditEditControl::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // The standard menu bypasses keyPressEvent, so the same paste and cut condition is applied to
    // its entries, found by object name.
    if (!CanPasteOrCut()) {
        for (QAction *action : menu->actions()) {
            const QString name = action->objectName();
            if (name == QLatin1String("edit-paste") || name == QLatin1String("edit-cut"))
                action->setEnabled(false);
        }
    }
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---- TCLVSpinEditXP ----

TCLVSpinEditXP::TCLVSpinEditXP(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    m_edit = new TCLVSpinEditEditControl(this);
    m_edit->setObjectName(QStringLiteral("EditControl"));
    m_edit->setGeometry(0, 0, 30, 21);
    m_button = new TSpinButton(this);
    m_button->setObjectName(QStringLiteral("SpinButton"));
    m_button->setGeometry(30, 0, 21, 22);
    m_button->SetFocusControl(m_edit);
    // Focus given to the whole control lands in the text.
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, &TCLVSpinEditXP::TextChanged);
    connect(m_button, &TSpinButton::OnUpClick, this, &TCLVSpinEditXP::UpClick);
    connect(m_button, &TSpinButton::OnDownClick, this, &TCLVSpinEditXP::DownClick);
    resize(80, 21);
    PlaceParts();
    // The start text is the first reference, so an untouched control counts as unchanged.
    m_loadedText = m_edit->text();
}

void TCLVSpinEditXP::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceParts();
}

// Arrows at the right edge, the text part in the rest.
void TCLVSpinEditXP::PlaceParts()
{
    // At a width of 80 with arrows 21 wide, the text gets 0 to 58 and the arrows start at 59. The
    // qMax below keeps the text's width from going negative in a very narrow control.
    const int buttonWidth = qMax(15, m_button->width());
    m_button->setGeometry(width() - buttonWidth, 0, buttonWidth, m_button->height());
    m_edit->setGeometry(0, 0, qMax(0, width() - buttonWidth), height());
}

void TCLVSpinEditXP::LoadValue(int value)
{
    SetValue(value);
    // SetValue may already have run TextChanged against the old reference, so the reference and
    // the mark are reset after it.
    m_loadedText = m_edit->text();
    m_state = false;
}

void TCLVSpinEditXP::SetValueNotify(int value)
{
    // The text is remembered so that OnChange is raised either by the change itself or by the
    // direct call below, not by both.
    const QString before = m_edit->text();
    SetValue(value);
    // An unchanged text raises no change of its own.
    if (m_edit->text() == before)
        TextChanged();
}

int TCLVSpinEditXP::MaxLength() const
{
    return m_edit->TypingLimit();
}

void TCLVSpinEditXP::SetMaxLength(int value)
{
    m_edit->SetTypingLimit(value);
}

void TCLVSpinEditXP::SetControlEnabled(bool value)
{
    m_edit->setEnabled(value);
    m_edit->SetEditorEnabled(value);
    m_button->SetControlEnabled(value);
}

QColor TCLVSpinEditXP::SpinColor() const
{
    return ClvEditorColor(m_edit);
}

void TCLVSpinEditXP::SetSpinColor(const QColor &colour)
{
    ClvPaintEditor(m_edit, colour);
}

void TCLVSpinEditXP::SetControlColor(const QColor &colour)
{
    m_controlColor = colour;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    setAutoFillBackground(true);
}

void TCLVSpinEditXP::UpClick()
{
    if (m_edit->isReadOnly()) {
        QApplication::beep();
        return;
    }
    // Counted in 64 bits, so a step from the largest integer does not overflow before it is
    // limited.
    qint64 value = qint64(Value()) + Increment();
    // A maximum of 0 counts as none in this step. With 9999, a step up from 9999 gives 10000 and
    // is cut back to 9999.
    if (MaxValue() != 0 && value > MaxValue())
        value = MaxValue();
    SetValue(value);
}

void TCLVSpinEditXP::DownClick()
{
    if (m_edit->isReadOnly()) {
        QApplication::beep();
        return;
    }
    qint64 value = qint64(Value()) - Increment();
    // Unlike the maximum, a minimum of 0 does apply: a step down from 0 gives -1 and returns to 0.
    if (value < MinValue())
        value = MinValue();
    SetValue(value);
}

void TCLVSpinEditXP::TextChanged()
{
    // Compares texts, so "05" against a loaded "5" is a change here. The mark is set before
    // OnChange, so receivers see the new state.
    m_state = m_edit->text() != m_loadedText;
    emit OnChange();
}
