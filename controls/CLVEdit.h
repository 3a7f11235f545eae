#pragma once

#include "CLVEditCommon.h"

// Text field with lock box. It never shows the modified colour: only the lock
// box and cEnabled paint it.
class TCLVEdit : public TCLVLineField {
    Q_OBJECT
public:
    explicit TCLVEdit(QWidget *parent = nullptr);

    bool cEnabled() const { return isEnabled(); }
    void SetcEnabled(bool value);
    QString EditText() const { return m_edit->text(); }
    void SetEditText(const QString &text);

    void LoadText(const QString &value);

signals:
    void OnEditExit();
    void OnEditChange();

protected:
    void LockCheckBoxClick() override;
    virtual void EditChange();
    virtual void EditExit();

    bool eventFilter(QObject *watched, QEvent *event) override;

    QString m_loadedText;
};
