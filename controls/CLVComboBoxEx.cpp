/*
 * Keeps an editable combo box that knows whether its text differs from the loaded one. Loading and
 * setting text both go through SetTextSilently; only SetTextNotify then runs the change handling.
 * Loss of focus is watched on the combo and on its line edit, and leaving both ends in ComboExit.
 */
#include "CLVComboBoxEx.h"

#include "CLVEditCommon.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>

TCLVComboBoxEx::TCLVComboBoxEx(QWidget *parent) : QComboBox(parent), m_disabledColor(ClvOffColor())
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::currentTextChanged, this, [this] { ComboChange(); });
    lineEdit()->installEventFilter(this);
}

// The disabled colour is applied only here, so a new one shows at the next call with false.
void TCLVComboBoxEx::SetcEnabled(bool value)
{
    m_cEnabled = value;
    setEnabled(value);
    ClvPaintEditor(this, value ? ClvWindowColor() : m_disabledColor);
}

void TCLVComboBoxEx::SetTextSilently(const QString &text)
{
    const QSignalBlocker blocker(this);
    const QSignalBlocker lineBlocker(lineEdit());
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Must come before setEditText: index -1, for a text not in the list, empties the field.
    setCurrentIndex(index);
    setEditText(text);
}

void TCLVComboBoxEx::LoadText(const QString &text)
{
    SetTextSilently(text);
    m_loadedText = text;
    m_state = false;
}

// ComboChange is called directly, so OnComboChange is emitted even when the text stays the same.
void TCLVComboBoxEx::SetTextNotify(const QString &text)
{
    SetTextSilently(text);
    ComboChange();
}

void TCLVComboBoxEx::ComboChange()
{
    m_state = currentText() != m_loadedText;
    emit OnComboChange();
}

// Leaving the field also runs the change handling, so OnComboChange follows OnComboExit even if
// nothing was typed.
void TCLVComboBoxEx::ComboExit()
{
    emit OnComboExit();
    ComboChange();
}

bool TCLVComboBoxEx::LeavesCombo(QFocusEvent *event) const
{
    // Moving into the combo's own list is not leaving it.
    return event->reason() != Qt::PopupFocusReason && !hasFocus() && !lineEdit()->hasFocus();
}

bool TCLVComboBoxEx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::FocusOut &&
        LeavesCombo(static_cast<QFocusEvent *>(event)))
        ComboExit();
    return QComboBox::eventFilter(watched, event);
}

void TCLVComboBoxEx::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    if (LeavesCombo(event))
        ComboExit();
}
