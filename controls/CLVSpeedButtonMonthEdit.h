#pragma once

#include "CLVEditCommon.h"

// A day and month shown in the locale's order (day first or month first),
// with lock box, edit button and save-field toggle. It is switched on and off
// by the year field it belongs to.
class TCLVSpeedButtonMonthEdit : public TCLVButtonLineField {
    Q_OBJECT
public:
    explicit TCLVSpeedButtonMonthEdit(QWidget *parent = nullptr);

    bool cEnabled() const { return m_cEnabled; }
    void SetcEnabled(bool value);
    QPixmap EditButtonGlyph() const { return m_editButtonGlyph; }
    void SetEditButtonGlyph(const QPixmap &glyph);
    // The edit button goes 21 pixels left of the save-field button.
    void SetButtonLeft(int value) override;
    int Month() const { return m_month; }
    void SetMonth(int value);
    int Day() const { return m_day; }
    void SetDay(int value);
    // Repaints the editor when it is locked.
    void SetLockedColor(const QColor &colour) override;
    QColor CheckColor() const { return ClvCheckColor(m_lockBox); }
    void SetCheckColor(const QColor &colour) { ClvSetCheckColor(m_lockBox, colour); }

    // "D" and "M" in the order of the locale's short date format.
    QString DateOrder() const { return m_dateOrder; }
    QString DisplayText() const { return m_edit->text(); }

    QToolButton *EditButton() const { return m_editButton; }

signals:
    void OnEditButtonClick();

protected:
    virtual void EditButtonClick();
    void SaveFieldButtonClick() override;
    void LockCheckBoxClick() override;

    void ShowDate();

    QString m_dateOrder;
    int m_loadedMonth = 0;
    int m_loadedDay = 0;
    bool m_cEnabled = false;
    int m_month = 0;
    int m_day = 0;
    QToolButton *m_editButton;
    QPixmap m_editButtonGlyph;
};
