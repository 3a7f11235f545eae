#pragma once

#include "CLVEditCommon.h"

#include <QLineEdit>

class QCheckBox;

// Text field with lock box. It never shows the modified colour: only the lock
// box and cEnabled paint it.
class TCLVEdit : public TCLVPanel {
    Q_OBJECT
public:
    explicit TCLVEdit(QWidget *parent = nullptr);

    bool cEnabled() const { return isEnabled(); }
    void SetcEnabled(bool value);
    QString EditText() const { return m_edit->text(); }
    void SetEditText(const QString &text);
    int EditWidth() const { return m_edit->width(); }
    void SetEditWidth(int value);
    int MaxLength() const;
    void SetMaxLength(int value);
    bool Locked() const;
    void SetLocked(bool value);
    QColor LockedColor() const { return m_lockedColor; }
    void SetLockedColor(const QColor &colour);
    int ChkWidth() const;
    void SetChkWidth(int value) { ApplyCheckWidth(m_lockBox, m_edit, value); }
    QString ChkCaption() const;
    void SetChkCaption(const QString &caption) { ApplyCheckCaption(m_lockBox, caption); }
    bool State() const { return m_state; }

    void LoadText(const QString &value);

    QLineEdit *Editor() const { return m_edit; }
    QCheckBox *LockBox() const { return m_lockBox; }

signals:
    void OnEditExit();
    void OnEditChange();
    void OnCheckBoxClick();

protected:
    virtual void LockCheckBoxClick();
    virtual void EditChange();
    virtual void EditExit();

    bool eventFilter(QObject *watched, QEvent *event) override;

    bool m_state = false;
    QString m_loadedText;
    QColor m_lockedColor;
    QLineEdit *m_edit;
    QCheckBox *m_lockBox;
};
