#pragma once

#include "CLVEditCommon.h"

#include <QDate>
#include <QDateEdit>

class QCheckBox;

// A date with lock box and save-field toggle, of the mask edit's shape with a
// date picker in place of the masked text. The picker follows the locale's
// short date format, with the year always in four digits.
// For the tag editor's encoding-date field, which has no control yet, so none makes one.
class TCLVSpeedButtonDateEdit : public TCLVPanel {
    Q_OBJECT
public:
    explicit TCLVSpeedButtonDateEdit(QWidget *parent = nullptr);

    // The date format with every year field widened to four digits.
    static QString FourDigitYearFormat(const QString &format);

    void LoadDate(const QDate &value);
    void LoadSaveField(bool saveFlag);
    bool GetLocked() const;
    QDate GetDate() const { return m_picker->date(); }
    bool GetSaveField() const { return m_button->Down(); }
    void SetSaveField(bool value);

    bool Locked() const { return GetLocked(); }
    void SetLocked(bool value);
    bool PushButton() const { return m_button->PushButton(); }
    void SetPushButton(bool value) { m_button->SetPushButton(value); }
    bool State() const { return m_state; }
    void SetState(bool value) { m_state = value; }
    void UpdateStateColor();

    QDateEdit *Picker() const { return m_picker; }
    QCheckBox *LockBox() const { return m_lockBox; }
    TCLVSaveFieldButton *SaveFieldButton() const { return m_button; }

signals:
    void OnCheckBoxClick();
    void OnButtonClick();

protected:
    virtual void SaveFieldButtonClick();
    virtual void LockCheckBoxClick();
    virtual void DateChange();

    bool m_state = false;
    bool m_loadedSaveField = false;
    QDate m_loadedDate;
    QDateEdit *m_picker;
    QCheckBox *m_lockBox;
    TCLVSaveFieldButton *m_button;
};
