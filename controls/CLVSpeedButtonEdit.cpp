/*
 * Keeps a text field's changed mark and background colour in step with its text, lock box and
 * save-field button. A load stores the text as the reference, later edits are compared with it,
 * and these paths end in UpdateStateColor.
 */
#include "CLVSpeedButtonEdit.h"

#include <QCheckBox>

TCLVSpeedButtonEdit::TCLVSpeedButtonEdit(QWidget *parent) : TCLVButtonLineField(parent)
{
    m_button = CreateSaveFieldButton();
    AnchorRight(m_edit, true);
    AnchorRight(m_button, false);

    connect(m_edit, &QLineEdit::textChanged, this, &TCLVSpeedButtonEdit::EditChange);
    connect(m_button, &QToolButton::clicked, this, &TCLVSpeedButtonEdit::SaveFieldButtonClick);
}

void TCLVSpeedButtonEdit::SetcEnabled(bool value)
{
    setEnabled(value);
    EnableEditor(value);
}

void TCLVSpeedButtonEdit::SetEditText(const QString &text)
{
    SetTextSilently(text);
    EditChange();
}

void TCLVSpeedButtonEdit::LoadText(const QString &value)
{
    // A locked field keeps both its text and its reference, so a load only repaints it.
    if (!Locked()) {
        SetEditText(value);
        // SetEditText has already compared the new text with the old reference, so the reference
        // and the mark are put right after it.
        m_loadedText = value;
        m_state = false;
    }
    UpdateStateColor();
}

void TCLVSpeedButtonEdit::UpdateStateColor()
{
    // The up position means "off" only for a toggle; a plain button is normally up.
    const bool off = m_edit->isReadOnly() || (m_button->PushButton() && !m_button->Down());
    ClvPaintEditor(m_edit, ClvStateColor(off, Locked(), m_state));
}

void TCLVSpeedButtonEdit::SetReadOnlyLook()
{
    m_edit->setReadOnly(true);
    ClvPaintEditor(m_edit, ClvOffColor());
}

void TCLVSpeedButtonEdit::SaveFieldButtonClick()
{
    if (m_button->PushButton()) {
        const bool down = m_button->Down();
        m_lockBox->setEnabled(down);
        if (!down)
            ClvPaintEditor(m_edit, ClvOffColor());
        // A toggle moved from its loaded position is a change by itself; back there, the text
        // decides.
        if (down != m_loadedSaveField)
            m_state = true;
        else
            m_state = m_edit->text() != m_loadedText;
    } else {
        emit OnButtonClick();
    }
    UpdateStateColor();
}

void TCLVSpeedButtonEdit::LockCheckBoxClick()
{
    UpdateStateColor();
    emit OnCheckBoxClick();
}

void TCLVSpeedButtonEdit::EditChange()
{
    m_state = m_edit->text() != m_loadedText;
    UpdateStateColor();
}
