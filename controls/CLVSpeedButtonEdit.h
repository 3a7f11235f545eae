#pragma once

#include "CLVEditCommon.h"

// Text field with lock box and save-field button.
class TCLVSpeedButtonEdit : public TCLVButtonLineField {
    Q_OBJECT
public:
    explicit TCLVSpeedButtonEdit(QWidget *parent = nullptr);

    bool cEnabled() const { return isEnabled(); }
    void SetcEnabled(bool value);
    QString EditText() const { return m_edit->text(); }
    void SetEditText(const QString &text);

    void LoadText(const QString &value);
    void UpdateStateColor();
    // For fields edited through a dialog behind the button.
    void SetReadOnlyLook();

signals:
    void OnEditChange();

protected:
    void SaveFieldButtonClick() override;
    void LockCheckBoxClick() override;
    virtual void EditChange();

    QString m_loadedText;
};
