#pragma once

#include "CLVEditCommon.h"
#include "EditMaskConverter.h"

// Text under an edit mask (beats per minute) with lock box and save-field
// toggle; the toggle switches the whole field on and off.
class TCLVSpeedButtonMaskEdit : public TCLVButtonLineField {
    Q_OBJECT
public:
    explicit TCLVSpeedButtonMaskEdit(QWidget *parent = nullptr);

    void SetControlColor(const QColor &colour) { ClvPaintEditor(m_edit, colour); }
    bool cEnabled() const { return isEnabled(); }
    void SetcEnabled(bool value);
    // The text in its stored form (literals kept when the mask says so).
    QString EditMaskText() const;
    void SetEditMaskText(const QString &text);
    // The text as shown, literal characters and blanks included.
    QString EditFullText() const { return m_edit->displayText(); }
    // Classic mask syntax, such as "999,99;1;0".
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString &mask);
    QColor CheckColor() const { return ClvCheckColor(m_lockBox); }
    void SetCheckColor(const QColor &colour) { ClvSetCheckColor(m_lockBox, colour); }
    void SetState(bool value) { m_state = value; }

    void LoadText(const QString &text);
    void LoadSaveField(bool saveFlag);
    void UpdateStateColor();

signals:
    void OnEditChange();

protected:
    void SaveFieldButtonClick() override;
    void LockCheckBoxClick() override;
    virtual void EditChange();

    QString m_loadedText;
    QString m_editMask;
    TConvertedEditMask m_mask;
};
