#pragma once

#include "CLVGenre.h"

class QLabel;

// The genre field of the quick tag editor: the parts of TCLVGenre in its own
// places, without the lock key. Locking disables the editors instead of
// recolouring them, a switch of choice keeps no earlier selection, and the
// lock box can give way to a plain label.
class TCLVGenreEx : public TCLVGenre {
    Q_OBJECT
public:
    explicit TCLVGenreEx(QWidget *parent = nullptr);

    QColor DisabledColor() const { return m_disabledColor; }
    void SetDisabledColor(const QColor &colour) { m_disabledColor = colour; }
    // Sizes the combos to the panel's right edge as well.
    void SetSubControlsLeft(int value) override;
    bool CheckBoxVisible() const { return m_checkBoxVisible; }
    void SetCheckBoxVisible(bool value);

    void LoadGenre(const QString &text) override;
    void SetGenreText(const QString &text) override;
    void SetcEnabled(bool value) override;
    // The colours follow the choice and the lock, not the state.
    void UpdateStateColor() override {}
    void SetCustomItems(const QStringList &items) { SetComboItems(items); }

    QLabel *NameLabel() const { return m_nameLabel; }

protected:
    // Lock box, name label and radios from their captions; the sub-controls
    // start right of the caption at the left when it needs more room than
    // SubControlsLeft leaves.
    void FitCaptions() override;
    void CustomRadioClick() override;
    void StandardRadioClick() override;
    void LockBoxClick() override;

private:
    int EffectiveSubControlsLeft() const;
    // Radios and combos at the sub-controls' left; the combos end at the
    // panel's right edge, or keep where they end.
    void PlaceSubControls(bool keepRightEdges);
    void SetStandardPart(bool enabled, QColor colour);
    void SetCustomPart(bool enabled, QColor colour);

    bool m_checkBoxVisible = true;
    QLabel *m_nameLabel;
    QColor m_disabledColor;
};
