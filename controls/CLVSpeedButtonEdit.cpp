#include "CLVSpeedButtonEdit.h"

#include <QCheckBox>
#include <QSignalBlocker>

TCLVSpeedButtonEdit::TCLVSpeedButtonEdit(QWidget *parent) : TCLVPanel(parent), m_lockedColor(ClvLockedColor())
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
    AnchorRight(m_edit, true);
    AnchorRight(m_button, false);
    setFocusProxy(m_edit);

    connect(m_edit, &QLineEdit::textChanged, this, &TCLVSpeedButtonEdit::EditChange);
    connect(m_lockBox, &QCheckBox::toggled, this, &TCLVSpeedButtonEdit::LockCheckBoxClick);
    connect(m_button, &QToolButton::clicked, this, &TCLVSpeedButtonEdit::SaveFieldButtonClick);
    new TCLVLockKeyFilter(m_edit, [this] { SetLocked(!Locked()); });
}

void TCLVSpeedButtonEdit::SetcEnabled(bool value)
{
    setEnabled(value);
    if (value) {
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

void TCLVSpeedButtonEdit::SetButtonLeft(int value)
{
    m_button->move(value, m_button->y());
    UpdateAnchor(m_button);
}

void TCLVSpeedButtonEdit::SetButtonWidth(int value)
{
    m_button->resize(value, m_button->height());
    UpdateAnchor(m_button);
}

void TCLVSpeedButtonEdit::SetSaveField(bool value)
{
    m_button->SetDown(value);
    SaveFieldButtonClick();
}

void TCLVSpeedButtonEdit::SetEditText(const QString &text)
{
    {
        const QSignalBlocker blocker(m_edit);
        m_edit->setText(text);
    }
    EditChange();
}

void TCLVSpeedButtonEdit::SetEditWidth(int value)
{
    m_edit->resize(value, m_edit->height());
    UpdateAnchor(m_edit);
}

void TCLVSpeedButtonEdit::SetEditLeft(int value)
{
    m_edit->move(value, m_edit->y());
    UpdateAnchor(m_edit);
}

int TCLVSpeedButtonEdit::MaxLength() const
{
    return TCLVTypingLimit::LimitOf(m_edit);
}

void TCLVSpeedButtonEdit::SetMaxLength(int value)
{
    TCLVTypingLimit::SetLimitOf(m_edit, value);
}

bool TCLVSpeedButtonEdit::Locked() const
{
    return m_lockBox->isChecked();
}

void TCLVSpeedButtonEdit::SetLocked(bool value)
{
    m_lockBox->setChecked(value); // the box's toggle runs the click handling
}

void TCLVSpeedButtonEdit::SetLockedColor(const QColor &colour)
{
    m_lockedColor = colour;
    if (!m_edit->isEnabled())
        ClvPaintEditor(m_edit, m_lockedColor);
}

int TCLVSpeedButtonEdit::ChkWidth() const
{
    return m_lockBox->width();
}

QString TCLVSpeedButtonEdit::ChkCaption() const
{
    return m_lockBox->text();
}

void TCLVSpeedButtonEdit::LoadText(const QString &value)
{
    if (!Locked()) {
        SetEditText(value);
        m_loadedText = value;
        m_state = false;
    }
    UpdateStateColor();
}

void TCLVSpeedButtonEdit::UpdateStateColor()
{
    if (m_edit->isReadOnly())
        ClvPaintEditor(m_edit, ClvOffColor());
    else if (m_button->PushButton() && !m_button->Down())
        ClvPaintEditor(m_edit, ClvOffColor());
    else if (Locked())
        ClvPaintEditor(m_edit, ClvLockedColor());
    else if (m_state)
        ClvPaintEditor(m_edit, ClvModifiedColor());
    else
        ClvPaintEditor(m_edit, ClvWindowColor());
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
