#pragma once

#include "CLVEditCommon.h"
#include "EditMaskConverter.h"

#include <QLineEdit>

class QCheckBox;

// Text under an edit mask (beats per minute) with lock box and save-field
// toggle; the toggle switches the whole field on and off.
class TCLVSpeedButtonMaskEdit : public TCLVPanel {
    Q_OBJECT
public:
    explicit TCLVSpeedButtonMaskEdit(QWidget *parent = nullptr);

    void SetControlColor(const QColor &colour) { ClvPaintEditor(m_edit, colour); }
    bool cEnabled() const { return isEnabled(); }
    void SetcEnabled(bool value);
    int ButtonLeft() const { return m_button->x(); }
    void SetButtonLeft(int value) { m_button->move(value, m_button->y()); }
    QPixmap ButtonGlyph() const { return m_button->Glyph(); }
    void SetButtonGlyph(const QPixmap &glyph) { m_button->SetGlyph(glyph); }
    int ButtonWidth() const { return m_button->width(); }
    void SetButtonWidth(int value) { m_button->resize(value, m_button->height()); }
    bool SaveField() const { return m_button->Down(); }
    void SetSaveField(bool value);
    bool PushButton() const { return m_button->PushButton(); }
    void SetPushButton(bool value) { m_button->SetPushButton(value); }
    int NumIcons() const { return m_button->NumIcons(); }
    void SetNumIcons(int value) { m_button->SetNumIcons(value); }
    // The text in its stored form (literals kept when the mask says so).
    QString EditMaskText() const;
    void SetEditMaskText(const QString &text);
    // The text as shown, literal characters and blanks included.
    QString EditFullText() const { return m_edit->displayText(); }
    int EditWidth() const { return m_edit->width(); }
    void SetEditWidth(int value) { m_edit->resize(value, m_edit->height()); }
    int EditLeft() const { return m_edit->x(); }
    void SetEditLeft(int value) { m_edit->move(value, m_edit->y()); }
    // Classic mask syntax, such as "999,99;1;0".
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString &mask);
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
    QColor CheckColor() const;
    void SetCheckColor(const QColor &colour);
    bool State() const { return m_state; }
    void SetState(bool value) { m_state = value; }

    void LoadText(const QString &text);
    void LoadSaveField(bool saveFlag);
    void UpdateStateColor();

    QLineEdit *Editor() const { return m_edit; }
    QCheckBox *LockBox() const { return m_lockBox; }
    TCLVSaveFieldButton *SaveFieldButton() const { return m_button; }

signals:
    void OnCheckBoxClick();
    void OnEditChange();
    void OnButtonClick();

protected:
    virtual void SaveFieldButtonClick();
    virtual void LockCheckBoxClick();
    virtual void EditChange();

    bool m_state = false;
    QString m_loadedText;
    bool m_loadedSaveField = false;
    QColor m_lockedColor;
    QLineEdit *m_edit;
    QCheckBox *m_lockBox;
    TCLVSaveFieldButton *m_button;
    QString m_editMask;
    TConvertedEditMask m_mask;
};
