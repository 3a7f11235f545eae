/*
 * Presents a spin editor, a lock box and a save-field button as one control whose accessors mostly
 * forward to these parts. It keeps the loaded value and flag itself, as the reference for the
 * changed mark. Clicks and edits arrive in virtual handlers that a subclass can override.
 */
#pragma once

#include "CLVEditCommon.h"

#include <QPointer>

class QCheckBox;
class TCLVSpinEditXP;
class TCLVSpeedButtonMonthEdit;

// A number 0 to 9999 (a year) with lock box and save-field toggle; the toggle
// switches the whole field on and off.
class TCLVSpeedButtonSpin : public TCLVPanel {
    Q_OBJECT
public:
    explicit TCLVSpeedButtonSpin(QWidget *parent = nullptr);
    ~TCLVSpeedButtonSpin() override;

    void SetControlColor(const QColor &colour);
    bool ShowCheckBox() const;
    void SetShowCheckBox(bool value);
    // The value last given to SetcEnabled; the number can still be off because the toggle is up.
    bool cEnabled() const { return m_cEnabled; }
    void SetcEnabled(bool value);
    int SpinWidth() const;
    void SetSpinWidth(int value);
    int SpinLeft() const;
    void SetSpinLeft(int value);
    int Value() const;
    void SetValue(int value);
    int MinValue() const;
    // A negative minimum is stored as 0.
    void SetMinValue(int value);
    int MaxValue() const;
    void SetMaxValue(int value);
    int MaxLength() const;
    void SetMaxLength(int value);
    bool Locked() const { return m_locked; }
    void SetLocked(bool value);
    QColor LockedColor() const { return m_lockedColor; }
    void SetLockedColor(const QColor &colour);
    QColor CheckColor() const { return ClvCheckColor(m_lockBox); }
    void SetCheckColor(const QColor &colour) { ClvSetCheckColor(m_lockBox, colour); }
    QString CheckCaption() const;
    void SetCheckCaption(const QString &caption);
    int CheckWidth() const;
    void SetCheckWidth(int value);
    int ButtonLeft() const { return m_button->x(); }
    void SetButtonLeft(int value) { m_button->move(value, m_button->y()); }
    QPixmap ButtonGlyph() const { return m_button->Glyph(); }
    void SetButtonGlyph(const QPixmap &glyph) { m_button->SetGlyph(glyph); }
    int ButtonWidth() const { return m_button->width(); }
    void SetButtonWidth(int value) { m_button->resize(value, m_button->height()); }
    bool SaveField() const { return m_button->Down(); }
    // Also runs the click handler, so with a plain button it emits OnButtonClick.
    void SetSaveField(bool value);
    bool PushButton() const { return m_button->PushButton(); }
    void SetPushButton(bool value) { m_button->SetPushButton(value); }
    int NumIcons() const { return m_button->NumIcons(); }
    void SetNumIcons(int value) { m_button->SetNumIcons(value); }
    bool State() const { return m_state; }
    // Does not repaint; UpdateStateColor shows the new mark, and the next edit works it out again.
    void SetState(bool value) { m_state = value; }
    // Switched on and off together with this field; not owned.
    TCLVSpeedButtonMonthEdit *MonthField() const;
    void SetMonthField(TCLVSpeedButtonMonthEdit *field);

    // A text that is not an integer loads as 0.
    void LoadText(const QString &text, bool saveFlag);
    // Makes the value and flag the new reference, unless the field is locked.
    void LoadValue(int value, bool saveFlag);
    bool IsEmpty() const;
    void UpdateStateColor();

    TCLVSpinEditXP *Spin() const { return m_spin; }
    QCheckBox *LockBox() const { return m_lockBox; }
    TCLVSaveFieldButton *SaveFieldButton() const { return m_button; }

signals:
    // Emitted only for a plain button; a toggle handles the click itself.
    void OnButtonClick();
    // Also emitted when SetLocked changes the box.
    void OnCheckBoxClick();

protected:
    virtual void SaveFieldButtonClick();
    virtual void LockCheckBoxClick();
    virtual void SpinChange();

    bool m_loadedSaveField = false;
    int m_loadedValue = 0;
    bool m_state = false;
    // QPointer turns null when the month field is destroyed, so destruction order does not matter.
    QPointer<TCLVSpeedButtonMonthEdit> m_monthField;
    QColor m_lockedColor;
    TCLVSaveFieldButton *m_button;
    QCheckBox *m_lockBox;
    TCLVSpinEditXP *m_spin;
    // Copy of the lock box's state, written by SetLocked and LockCheckBoxClick.
    bool m_locked = false;
    bool m_cEnabled = false;
};
