#pragma once

#include "CLVEditCommon.h"

#include <QLineEdit>

class QCheckBox;

// Text field with lock box and save-field button.
class TCLVSpeedButtonEdit : public TCLVPanel {
    Q_OBJECT
public:
    explicit TCLVSpeedButtonEdit(QWidget *parent = nullptr);

    bool cEnabled() const { return isEnabled(); }
    void SetcEnabled(bool value);
    int ButtonLeft() const { return m_button->x(); }
    void SetButtonLeft(int value);
    QPixmap ButtonGlyph() const { return m_button->Glyph(); }
    void SetButtonGlyph(const QPixmap &glyph) { m_button->SetGlyph(glyph); }
    int ButtonWidth() const { return m_button->width(); }
    void SetButtonWidth(int value);
    bool SaveField() const { return m_button->Down(); }
    void SetSaveField(bool value);
    bool PushButton() const { return m_button->PushButton(); }
    void SetPushButton(bool value) { m_button->SetPushButton(value); }
    int NumIcons() const { return m_button->NumIcons(); }
    void SetNumIcons(int value) { m_button->SetNumIcons(value); }
    QString EditText() const { return m_edit->text(); }
    void SetEditText(const QString &text);
    int EditWidth() const { return m_edit->width(); }
    void SetEditWidth(int value);
    int EditLeft() const { return m_edit->x(); }
    void SetEditLeft(int value);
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
    void UpdateStateColor();
    // For fields edited through a dialog behind the button.
    void SetReadOnlyLook();

    QLineEdit *Editor() const { return m_edit; }
    QCheckBox *LockBox() const { return m_lockBox; }
    TCLVSaveFieldButton *SaveFieldButton() const { return m_button; }

signals:
    void OnButtonClick();
    void OnEditChange();
    void OnCheckBoxClick();

protected:
    virtual void SaveFieldButtonClick();
    virtual void LockCheckBoxClick();
    virtual void EditChange();

    bool m_state = false;
    bool m_loadedSaveField = false;
    QString m_loadedText;
    QColor m_lockedColor;
    QLineEdit *m_edit;
    QCheckBox *m_lockBox;
    TCLVSaveFieldButton *m_button;
};
