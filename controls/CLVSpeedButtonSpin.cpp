/*
 * Joins a spin editor, a lock box and a save-field button into one numeric field and derives its
 * changed mark and colour from them. LoadValue stores the reference value and save flag;
 * SpinChange and SaveFieldButtonClick compare the present state with these and finish in
 * UpdateStateColor. The toggle also switches an optional month field along with the field's own
 * parts.
 */
#include "CLVSpeedButtonSpin.h"

#include "CLVSpeedButtonMonthEdit.h"
#include "CLVSpinEditXP.h"

#include <QCheckBox>

TCLVSpeedButtonSpin::TCLVSpeedButtonSpin(QWidget *parent) : TCLVPanel(parent), m_lockedColor(ClvLockedColor())
{
    resize(width(), 22);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ClvOffColor());
    setPalette(palette);
    setAutoFillBackground(true);

    m_spin = new TCLVSpinEditXP(this);
    m_spin->setObjectName(QStringLiteral("Spin"));
    m_spin->setGeometry(50, 0, 80, 22);
    m_spin->SetMinValue(0);
    m_spin->SetMaxValue(9999);
    m_spin->SetValue(0);
    m_spin->SetMaxLength(4);
    m_spin->SetControlEnabled(false);
    m_lockBox = CreateLockBox();
    m_lockBox->setObjectName(QStringLiteral("LockCheckBox"));
    m_lockBox->setEnabled(false);
    m_button = CreateSaveFieldButton();
    setFocusProxy(m_spin);
    FitLockBox(m_lockBox, m_spin);

    // Connected after the limits and the start value are set, so the set-up does not reach
    // SpinChange.
    connect(m_spin, &TCLVSpinEditXP::OnChange, this, &TCLVSpeedButtonSpin::SpinChange);
    connect(m_lockBox, &QCheckBox::toggled, this, &TCLVSpeedButtonSpin::LockCheckBoxClick);
    connect(m_button, &QToolButton::clicked, this, &TCLVSpeedButtonSpin::SaveFieldButtonClick);
    // Flipping the lock through SetLocked keeps the box and m_locked in agreement.
    new TCLVLockKeyFilter(m_spin->EditControl(), [this] { SetLocked(!m_locked); });
    UpdateStateColor();
}

TCLVSpeedButtonSpin::~TCLVSpeedButtonSpin()
{
    // Only drops the reference; the month field itself is left alone.
    m_monthField = nullptr;
}

void TCLVSpeedButtonSpin::SetControlColor(const QColor &colour)
{
    m_spin->SetControlColor(colour);
}

bool TCLVSpeedButtonSpin::ShowCheckBox() const
{
    return !m_lockBox->isHidden();
}

void TCLVSpeedButtonSpin::SetShowCheckBox(bool value)
{
    m_lockBox->setVisible(value);
}

void TCLVSpeedButtonSpin::SetcEnabled(bool value)
{
    m_cEnabled = value;
    if (value) {
        m_button->setEnabled(true);
        // With the control enabled, the toggle still decides: up leaves the lock box and the
        // number off, while the button itself stays usable so the user can press it.
        if (m_button->Down()) {
            m_lockBox->setEnabled(true);
            m_spin->SetControlEnabled(!m_lockBox->isChecked());
        } else {
            m_lockBox->setEnabled(false);
            m_spin->SetControlEnabled(false);
        }
    } else {
        m_spin->SetControlEnabled(false);
        m_lockBox->setEnabled(false);
        m_button->setEnabled(false);
    }
    UpdateStateColor();
}

int TCLVSpeedButtonSpin::SpinWidth() const
{
    return m_spin->width();
}

void TCLVSpeedButtonSpin::SetSpinWidth(int value)
{
    m_spin->resize(value, m_spin->height());
}

int TCLVSpeedButtonSpin::SpinLeft() const
{
    return m_spin->x();
}

void TCLVSpeedButtonSpin::SetSpinLeft(int value)
{
    m_spin->move(value, m_spin->y());
}

int TCLVSpeedButtonSpin::Value() const
{
    return m_spin->Value();
}

void TCLVSpeedButtonSpin::SetValue(int value)
{
    // The notifying setter runs SpinChange even for an equal number, so the mark is worked out
    // afresh.
    m_spin->SetValueNotify(value);
}

int TCLVSpeedButtonSpin::MinValue() const
{
    return m_spin->MinValue();
}

void TCLVSpeedButtonSpin::SetMinValue(int value)
{
    m_spin->SetMinValue(qMax(0, value));
}

int TCLVSpeedButtonSpin::MaxValue() const
{
    return m_spin->MaxValue();
}

void TCLVSpeedButtonSpin::SetMaxValue(int value)
{
    m_spin->SetMaxValue(value);
}

int TCLVSpeedButtonSpin::MaxLength() const
{
    return m_spin->MaxLength();
}

void TCLVSpeedButtonSpin::SetMaxLength(int value)
{
    m_spin->SetMaxLength(value);
}

void TCLVSpeedButtonSpin::SetLocked(bool value)
{
    m_locked = value;
    // The box emits toggled only when its state really changes. LockCheckBoxClick then repaints
    // and emits OnCheckBoxClick; setting the same value again does neither.
    m_lockBox->setChecked(value);
}

void TCLVSpeedButtonSpin::SetLockedColor(const QColor &colour)
{
    m_lockedColor = colour;
    UpdateStateColor();
}

QString TCLVSpeedButtonSpin::CheckCaption() const
{
    return m_lockBox->text();
}

int TCLVSpeedButtonSpin::CheckWidth() const
{
    return m_lockBox->width();
}

void TCLVSpeedButtonSpin::SetCheckCaption(const QString &caption)
{
    ApplyCheckCaption(m_lockBox, caption, m_spin);
}

void TCLVSpeedButtonSpin::SetCheckWidth(int value)
{
    ApplyCheckWidth(m_lockBox, m_spin, value);
}

void TCLVSpeedButtonSpin::SetSaveField(bool value)
{
    m_button->SetDown(value);
    // Takes the same path as a user's click, so the lock box, the number and the month field
    // follow the toggle.
    SaveFieldButtonClick();
}

void TCLVSpeedButtonSpin::LoadText(const QString &text, bool saveFlag)
{
    bool ok = false;
    // The conversion also fails for an empty or overflowing text, which then loads as 0, as "12a"
    // does; " 1998 " is trimmed and gives 1998.
    const int value = text.trimmed().toInt(&ok);
    LoadValue(ok ? value : 0, saveFlag);
}

void TCLVSpeedButtonSpin::LoadValue(int value, bool saveFlag)
{
    if (m_lockBox->isChecked()) {
        // The number and the flag are refused, and the field counts as changed because it may
        // differ from what was offered.
        m_state = true;
    } else {
        m_spin->SetValueNotify(value);
        // Read back because the editor may have brought the number into its limits; the reference
        // must be what it really holds.
        m_loadedValue = m_spin->Value();
        m_loadedSaveField = saveFlag;
        m_button->SetDown(saveFlag);
        SetSaveField(saveFlag);
        SaveFieldButtonClick();
        // Cleared last, since SetValueNotify has run SpinChange against the old reference and may
        // have set the mark.
        m_state = false;
    }
    UpdateStateColor();
}

bool TCLVSpeedButtonSpin::IsEmpty() const
{
    // Asks the text, because an empty editor still yields a number.
    return m_spin->SpinEditText().isEmpty();
}

void TCLVSpeedButtonSpin::UpdateStateColor()
{
    m_spin->SetSpinColor(ClvStateColor(!m_spin->ControlEnabled(), m_locked, m_state));
}

void TCLVSpeedButtonSpin::SaveFieldButtonClick()
{
    if (m_button->PushButton()) {
        const bool down = m_button->Down();
        m_lockBox->setEnabled(down);
        m_spin->SetControlEnabled(down);
        // The pointer is null when no month field was set or when it has been destroyed.
        if (m_monthField)
            m_monthField->SetcEnabled(down);
        // After loading 1998 with the flag on, switching the toggle off marks a change; switching
        // it on again clears the mark if the number is still 1998.
        if (down != m_loadedSaveField)
            m_state = true;
        else
            m_state = m_spin->Value() != m_loadedValue;
    } else {
        emit OnButtonClick();
    }
    UpdateStateColor();
}

void TCLVSpeedButtonSpin::LockCheckBoxClick()
{
    // User clicks and SetLocked both arrive here, so m_locked follows the box either way.
    m_locked = m_lockBox->isChecked();
    UpdateStateColor();
    emit OnCheckBoxClick();
}

void TCLVSpeedButtonSpin::SpinChange()
{
    // Compares numbers, not texts, so retyping 98 as "098" is no change.
    m_state = m_spin->Value() != m_loadedValue;
    UpdateStateColor();
}

TCLVSpeedButtonMonthEdit *TCLVSpeedButtonSpin::MonthField() const
{
    return m_monthField;
}

void TCLVSpeedButtonSpin::SetMonthField(TCLVSpeedButtonMonthEdit *field)
{
    m_monthField = field;
}
