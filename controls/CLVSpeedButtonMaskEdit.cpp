#include "CLVSpeedButtonMaskEdit.h"

#include <QCheckBox>
#include <QSignalBlocker>

TCLVSpeedButtonMaskEdit::TCLVSpeedButtonMaskEdit(QWidget *parent)
    : TCLVPanel(parent), m_lockedColor(ClvLockedColor())
{
    resize(width(), 21);
    m_lockBox = CreateLockBox();
    m_lockBox->setObjectName(QStringLiteral("LockCheckBox"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Editor"));
    m_edit->setGeometry(50, 0, 80, 21);
    m_button = new TCLVSaveFieldButton(this);
    m_button->setObjectName(QStringLiteral("SaveFieldButton"));
    m_button->setGeometry(130, 0, 21, 21);
    setFocusProxy(m_edit);

    connect(m_edit, &QLineEdit::textChanged, this, &TCLVSpeedButtonMaskEdit::EditChange);
    connect(m_lockBox, &QCheckBox::toggled, this, &TCLVSpeedButtonMaskEdit::LockCheckBoxClick);
    connect(m_button, &QToolButton::clicked, this, &TCLVSpeedButtonMaskEdit::SaveFieldButtonClick);
    new TCLVLockKeyFilter(m_edit, [this] { SetLocked(!Locked()); });
    // Switched on, but the save-field button is up: the field starts off.
    SetcEnabled(true);
}

void TCLVSpeedButtonMaskEdit::SetcEnabled(bool value)
{
    setEnabled(value);
    if (value && m_button->Down()) {
        m_lockBox->setEnabled(true);
        if (m_lockBox->isChecked()) {
            m_edit->setEnabled(false);
            ClvPaintEditor(m_edit, m_lockedColor);
        } else {
            m_edit->setEnabled(true);
            ClvPaintEditor(m_edit, ClvWindowColor());
        }
    } else {
        m_lockBox->setEnabled(false);
        m_edit->setEnabled(false);
        ClvPaintEditor(m_edit, ClvOffColor());
    }
}

void TCLVSpeedButtonMaskEdit::SetSaveField(bool value)
{
    m_button->SetDown(value);
    SaveFieldButtonClick();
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
    const QSignalBlocker blocker(m_edit);
    m_edit->setInputMask(m_mask.inputMask);
}

int TCLVSpeedButtonMaskEdit::MaxLength() const
{
    return TCLVTypingLimit::LimitOf(m_edit);
}

void TCLVSpeedButtonMaskEdit::SetMaxLength(int value)
{
    TCLVTypingLimit::SetLimitOf(m_edit, value);
}

bool TCLVSpeedButtonMaskEdit::Locked() const
{
    return m_lockBox->isChecked();
}

void TCLVSpeedButtonMaskEdit::SetLocked(bool value)
{
    m_lockBox->setChecked(value);
}

void TCLVSpeedButtonMaskEdit::SetLockedColor(const QColor &colour)
{
    m_lockedColor = colour;
    if (!m_edit->isEnabled())
        ClvPaintEditor(m_edit, m_lockedColor);
}

int TCLVSpeedButtonMaskEdit::ChkWidth() const
{
    return m_lockBox->width();
}

QString TCLVSpeedButtonMaskEdit::ChkCaption() const
{
    return m_lockBox->text();
}

QColor TCLVSpeedButtonMaskEdit::CheckColor() const
{
    return m_lockBox->palette().color(QPalette::WindowText);
}

void TCLVSpeedButtonMaskEdit::SetCheckColor(const QColor &colour)
{
    QPalette palette = m_lockBox->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_lockBox->setPalette(palette);
}

void TCLVSpeedButtonMaskEdit::LoadText(const QString &text)
{
    if (Locked()) {
        m_state = true;
    } else {
        {
            const QSignalBlocker blocker(m_edit);
            m_edit->setText(text);
        }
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
    if (!m_button->Down())
        ClvPaintEditor(m_edit, ClvOffColor());
    else if (Locked())
        ClvPaintEditor(m_edit, ClvLockedColor());
    else if (m_state)
        ClvPaintEditor(m_edit, ClvModifiedColor());
    else
        ClvPaintEditor(m_edit, ClvWindowColor());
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
