/*
 * Runs a line edit under an input mask converted from the classic syntax and tracks whether its
 * content or save flag differs from what was loaded. Comparisons use the displayed text, while
 * EditMaskText gives the stored form. The save-field button gates the editor, and UpdateStateColor
 * shows the result.
 */
#include "CLVSpeedButtonMaskEdit.h"

#include <QCheckBox>
#include <QSignalBlocker>

TCLVSpeedButtonMaskEdit::TCLVSpeedButtonMaskEdit(QWidget *parent) : TCLVButtonLineField(parent)
{
    m_button = CreateSaveFieldButton();

    connect(m_edit, &QLineEdit::textChanged, this, &TCLVSpeedButtonMaskEdit::EditChange);
    connect(m_button, &QToolButton::clicked, this, &TCLVSpeedButtonMaskEdit::SaveFieldButtonClick);
    // Switched on, but the save-field button is up: the field starts off.
    SetcEnabled(true);
}

void TCLVSpeedButtonMaskEdit::SetcEnabled(bool value)
{
    setEnabled(value);
    // Both conditions are needed: with the button up the editor stays off in an enabled control.
    EnableEditor(value && m_button->Down());
}

QString TCLVSpeedButtonMaskEdit::EditMaskText() const
{
    return EditMaskStoredText(m_mask, m_edit->displayText());
}

void TCLVSpeedButtonMaskEdit::SetEditMaskText(const QString &text)
{
    m_edit->setText(text);
}

void TCLVSpeedButtonMaskEdit::SetEditMask(const QString &mask)
{
    m_editMask = mask;
    m_mask = ConvertEditMask(mask);
    // A new mask can reshape the text; without the blocker EditChange would take that for a user's
    // edit.
    const QSignalBlocker blocker(m_edit);
    m_edit->setInputMask(m_mask.inputMask);
}

void TCLVSpeedButtonMaskEdit::LoadText(const QString &text)
{
    if (Locked()) {
        m_state = true;
    } else {
        SetTextSilently(text);
        // Read back from the editor, not copied from the argument, because the mask may add
        // literals and blanks that later comparisons see.
        m_loadedText = m_edit->displayText();
        m_state = false;
    }
    UpdateStateColor();
}

void TCLVSpeedButtonMaskEdit::LoadSaveField(bool saveFlag)
{
    if (Locked()) {
        m_state = true;
    } else {
        m_state = false;
        m_loadedSaveField = saveFlag;
        SetSaveField(saveFlag);
    }
    UpdateStateColor();
}

void TCLVSpeedButtonMaskEdit::UpdateStateColor()
{
    ClvPaintEditor(m_edit, ClvStateColor(!m_button->Down(), Locked(), m_state));
}

void TCLVSpeedButtonMaskEdit::SaveFieldButtonClick()
{
    if (m_button->PushButton()) {
        const bool down = m_button->Down();
        m_lockBox->setEnabled(down);
        m_edit->setEnabled(down);
        if (down != m_loadedSaveField)
            m_state = true;
        else
            m_state = m_edit->displayText() != m_loadedText;
    }
    // Emitted for both kinds of button, after the mark is updated and before the repaint, so a
    // state changed by a directly connected receiver is still painted.
    emit OnButtonClick();
    UpdateStateColor();
}

void TCLVSpeedButtonMaskEdit::LockCheckBoxClick()
{
    UpdateStateColor();
    emit OnCheckBoxClick();
}

void TCLVSpeedButtonMaskEdit::EditChange()
{
    m_state = m_edit->displayText() != m_loadedText;
    UpdateStateColor();
}
