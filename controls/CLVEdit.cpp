/*
 * Keeps a text field's modified state by comparing its text with the last loaded value, while the
 * lock box protects the text from later loads. User edits and program changes both end in
 * EditChange.
 */
#include "CLVEdit.h"

#include <QCheckBox>
#include <QEvent>

TCLVEdit::TCLVEdit(QWidget *parent) : TCLVLineField(parent)
{
    AnchorRight(m_edit, true);

    connect(m_edit, &QLineEdit::textChanged, this, &TCLVEdit::EditChange);
    m_edit->installEventFilter(this);
}

bool TCLVEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        EditExit();
    return TCLVLineField::eventFilter(watched, event);
}

void TCLVEdit::SetcEnabled(bool value)
{
    setEnabled(value);
    if (value) {
        m_lockBox->setEnabled(true);
        ClvPaintEditor(m_edit, m_lockBox->isChecked() ? m_lockedColor : ClvWindowColor());
    } else {
        ClvPaintEditor(m_edit, ClvOffColor());
    }
}

void TCLVEdit::SetEditText(const QString &text)
{
    // The edit's signals are blocked, so the state is brought up to date by hand.
    SetTextSilently(text);
    EditChange();
}

void TCLVEdit::LoadText(const QString &value)
{
    // A locked field keeps its text and counts as changed, whatever the incoming value.
    if (Locked()) {
        m_state = true;
        return;
    }
    SetEditText(value);
    m_loadedText = value;
    m_state = false;
}

void TCLVEdit::LockCheckBoxClick()
{
    ClvPaintEditor(m_edit, m_lockBox->isChecked() ? m_lockedColor : ClvWindowColor());
    emit OnCheckBoxClick();
}

void TCLVEdit::EditChange()
{
    m_state = m_edit->text() != m_loadedText;
}

void TCLVEdit::EditExit()
{
    emit OnEditExit();
}
