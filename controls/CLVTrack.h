/*
 * Declares a panel that holds two number spins, a lock box for each and one save toggle shared by
 * both. The glyph, button position and save flag are not stored in the panel: their accessors go
 * straight through m_button, so that button must exist before any of them is called. Three loaded
 * values are kept beside m_state, and the protected virtual handlers let a derived class replace
 * the reaction to clicks and edits.
 */
#pragma once

#include "CLVEditCommon.h"

class QCheckBox;
class TCLVSpinEditXP;

// A pair of current number and total (track or disc) with one lock box per
// number and one save-field toggle for both.
class TCLVTrack : public TCLVPanel {
    Q_OBJECT
public:
    explicit TCLVTrack(QWidget *parent = nullptr);

    // Paints both spins directly.
    void SetControlColor(const QColor &colour);
    bool cEnabled() const { return m_cEnabled; }
    void SetcEnabled(bool value);
    int Spin1Left() const;
    void SetSpin1Left(int value);
    int Spin1Width() const;
    void SetSpin1Width(int value);
    int CurrentTrack() const;
    void SetCurrentTrack(int value);
    int Spin2Left() const;
    void SetSpin2Left(int value);
    int Spin2Width() const;
    void SetSpin2Width(int value);
    int TotalTrack() const;
    void SetTotalTrack(int value);
    QColor LockedColor() const { return m_lockedColor; }
    void SetLockedColor(const QColor &colour);
    bool Locked1() const;
    void SetLocked1(bool value);
    int Check1Left() const;
    void SetCheck1Left(int value);
    QString Check1Text() const;
    void SetCheck1Text(const QString &text);
    int Check1Width() const;
    void SetCheck1Width(int value);
    bool Locked2() const;
    void SetLocked2(bool value);
    int Check2Left() const;
    void SetCheck2Left(int value);
    QString Check2Text() const;
    void SetCheck2Text(const QString &text);
    int Check2Width() const;
    void SetCheck2Width(int value);
    QColor CheckColor() const;
    void SetCheckColor(const QColor &colour);
    int NumGlyphs() const { return m_button->NumIcons(); }
    void SetNumGlyphs(int value) { m_button->SetNumIcons(value); }
    QPixmap Picture() const { return m_button->Glyph(); }
    void SetPicture(const QPixmap &glyph) { m_button->SetGlyph(glyph); }
    int ButtonLeft() const { return m_button->x(); }
    // Moves the button sideways only; its current y is read back and kept.
    void SetButtonLeft(int value) { m_button->move(value, m_button->y()); }
    // The button's down state is itself the save flag, so there is no second copy here to keep in
    // step.
    bool SaveField() const { return m_button->Down(); }
    void SetSaveField(bool value);
    bool State() const { return m_state; }

    void LoadCurrent(int value);
    // 0 shows an empty total.
    void LoadTotal(int value);
    // Unlocks and empties the total; the empty total then counts as a change.
    void ClearTotal();
    void SetStateColor(bool value);
    void SetCurrentColor(const QColor &colour);
    void SetTotalColor(const QColor &colour);
    void UpdateStateColor();

    // These hand out the live child widgets, so a change made through the pointers bypasses the
    // setters of this class.
    TCLVSpinEditXP *CurrentSpin() const { return m_currentSpin; }
    TCLVSpinEditXP *TotalSpin() const { return m_totalSpin; }
    QCheckBox *LockBox1() const { return m_lockBox1; }
    QCheckBox *LockBox2() const { return m_lockBox2; }
    TCLVSaveFieldButton *SaveFieldButton() const { return m_button; }

signals:
    void SpinOnChange();

protected:
    virtual void Lock1CheckBoxClick();
    virtual void Lock2CheckBoxClick();
    virtual void SaveFieldButtonClick();
    virtual void CurrentChange();
    virtual void TotalChange();

    // Starts false, whereas the field of the same name in TCLVTrackEx starts true.
    bool m_cEnabled = false;
    bool m_loadedSaveField = false;
    int m_loadedCurrent = 0;
    int m_loadedTotal = 0;
    QColor m_lockedColor;
    // The five child pointers have no initialisers, so the constructor must set them before
    // anything reads them.
    QCheckBox *m_lockBox1;
    QCheckBox *m_lockBox2;
    TCLVSpinEditXP *m_currentSpin;
    TCLVSpinEditXP *m_totalSpin;
    TCLVSaveFieldButton *m_button;
    bool m_state = false;
};
