#pragma once

#include "CLVEditCommon.h"

#include <QLineEdit>

class QCheckBox;

// A day and month shown in the locale's order (day first or month first),
// with lock box, edit button and save-field toggle. It is switched on and off
// by the year field it belongs to.
class TCLVSpeedButtonMonthEdit : public TCLVPanel {
    Q_OBJECT
public:
    explicit TCLVSpeedButtonMonthEdit(QWidget *parent = nullptr);

    bool cEnabled() const { return m_cEnabled; }
    void SetcEnabled(bool value);
    QPixmap EditButtonGlyph() const { return m_editButtonGlyph; }
    void SetEditButtonGlyph(const QPixmap &glyph);
    int ButtonLeft() const { return m_button->x(); }
    // The edit button goes 21 pixels left of the save-field button.
    void SetButtonLeft(int value);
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
    int EditWidth() const { return m_edit->width(); }
    void SetEditWidth(int value) { m_edit->resize(value, m_edit->height()); }
    int EditLeft() const { return m_edit->x(); }
    void SetEditLeft(int value) { m_edit->move(value, m_edit->y()); }
    int MaxLength() const;
    void SetMaxLength(int value);
    int Month() const { return m_month; }
    void SetMonth(int value);
    int Day() const { return m_day; }
    void SetDay(int value);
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

    // "D" and "M" in the order of the locale's short date format.
    QString DateOrder() const { return m_dateOrder; }
    QString DisplayText() const { return m_edit->text(); }

    QLineEdit *Editor() const { return m_edit; }
    QCheckBox *LockBox() const { return m_lockBox; }
    QToolButton *EditButton() const { return m_editButton; }
    TCLVSaveFieldButton *SaveFieldButton() const { return m_button; }

signals:
    void OnCheckBoxClick();
    void OnButtonClick();
    void OnEditButtonClick();

protected:
    virtual void EditButtonClick();
    virtual void SaveFieldButtonClick();
    virtual void LockCheckBoxClick();

    void ShowDate();

    QString m_dateOrder;
    bool m_state = false;
    int m_loadedMonth = 0;
    int m_loadedDay = 0;
    bool m_cEnabled = false;
    bool m_loadedSaveField = false;
    int m_month = 0;
    int m_day = 0;
    QColor m_lockedColor;
    QLineEdit *m_edit;
    QCheckBox *m_lockBox;
    QToolButton *m_editButton;
    TCLVSaveFieldButton *m_button;
    QPixmap m_editButtonGlyph;
};
