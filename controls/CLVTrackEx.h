#pragma once

#include "CLVEditCommon.h"

class QLabel;
class TCLVSpinEditXP;

// A number pair of the quick tag editor ("&Track: " n "of: " m): remembers
// the pair it was loaded with and reports whether the shown pair differs.
class TCLVTrackEx : public TCLVPanel {
    Q_OBJECT
public:
    explicit TCLVTrackEx(QWidget *parent = nullptr);

    QColor DisabledColor() const { return m_disabledColor; }
    void SetDisabledColor(const QColor &colour) { m_disabledColor = colour; }
    bool cEnabled() const { return m_cEnabled; }
    void SetcEnabled(bool value);
    int Edit1Left() const { return m_edit1Left; }
    void SetEdit1Left(int value);
    int Edit2Left() const { return m_edit2Left; }
    void SetEdit2Left(int value);
    int Edit1Width() const { return m_edit1Width; }
    void SetEdit1Width(int value);
    int Edit2Width() const { return m_edit2Width; }
    void SetEdit2Width(int value);
    bool State() const { return m_state; }
    void SetState(bool value) { m_state = value; }
    int Current() const;
    int Total() const;
    QString Caption1() const { return m_caption1; }
    void SetCaption1(const QString &value);
    QString Caption2() const { return m_caption2; }
    void SetCaption2(const QString &value);

    void LoadCurrent(int value);
    // 0 shows an empty total.
    void LoadTotal(int value);
    void SetCurrentNotify(int value);
    void SetTotalNotify(int value);

    TCLVSpinEditXP *CurrentSpin() const { return m_currentSpin; }
    TCLVSpinEditXP *TotalSpin() const { return m_totalSpin; }
    QLabel *Label1() const { return m_label1; }
    QLabel *Label2() const { return m_label2; }

protected:
    virtual void CurrentChange();
    virtual void TotalChange();
    // The labels take their captions' widths; a spin or label after a caption
    // that needs more room than designed moves right.
    void FitCaptions() override;

private:
    void SetTotalValue(int value);

    QColor m_disabledColor;
    int m_loadedCurrent = 0;
    int m_loadedTotal = 0;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    TCLVSpinEditXP *m_currentSpin = nullptr;
    TCLVSpinEditXP *m_totalSpin = nullptr;
    int m_edit1Left = 64;
    int m_edit2Left = 192;
    int m_edit1Width = 65;
    int m_edit2Width = 65;
    bool m_state = false;
    QString m_caption1;
    QString m_caption2;
    bool m_cEnabled = true;
};
