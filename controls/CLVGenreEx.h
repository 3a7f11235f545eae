#pragma once

#include "CLVEditCommon.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

// The genre field of the quick tag editor: standard genre (category and
// sub-genre) or custom text. Locking disables the editors instead of
// recolouring them, and the lock box can give way to a plain label.
class TCLVGenreEx : public TCLVPanel {
    Q_OBJECT
public:
    explicit TCLVGenreEx(QWidget *parent = nullptr);

    QColor DisabledColor() const { return m_disabledColor; }
    void SetDisabledColor(const QColor &colour) { m_disabledColor = colour; }
    int SubControlsLeft() const { return m_subControlsLeft; }
    void SetSubControlsLeft(int value);
    QColor CheckColor() const;
    void SetCheckColor(const QColor &colour);
    bool State() const { return m_state; }
    void SetState(bool value) { m_state = value; }
    bool Locked() const;
    void SetLocked(bool value);
    bool cEnabled() const { return m_cEnabled; }
    void SetcEnabled(bool value);
    bool CheckBoxVisible() const { return m_checkBoxVisible; }
    void SetCheckBoxVisible(bool value);
    QString Category() const;

    void LoadGenre(const QString &text);
    QString GetGenreText() const;
    void SetGenreText(const QString &text);
    void SetCustomItems(const QStringList &items);
    void SetRadioCaptions(const QString &standard, const QString &custom);

    QComboBox *CategoryCombo() const { return m_categoryCombo; }
    QComboBox *SubGenreCombo() const { return m_subGenreCombo; }
    QComboBox *CustomCombo() const { return m_customCombo; }
    QRadioButton *StandardRadio() const { return m_standardRadio; }
    QRadioButton *CustomRadio() const { return m_customRadio; }
    QCheckBox *LockBox() const { return m_lockBox; }
    QLabel *NameLabel() const { return m_nameLabel; }

signals:
    void OnEditExit();

protected:
    virtual void EditExit();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Lock box, name label and radios from their captions; the sub-controls
    // start right of the caption at the left when it needs more room than
    // SubControlsLeft leaves.
    void FitCaptions() override;

private:
    int EffectiveSubControlsLeft() const;
    // Radios and combos at the sub-controls' left; the combos end at the
    // panel's right edge, or keep where they end.
    void PlaceSubControls(bool keepRightEdges);
    void CategoryChange();
    void FillSubGenres();
    void SubGenreChange();
    void CustomChange();
    void CustomRadioClick();
    void StandardRadioClick();
    void LockBoxClick();
    void SelectCategory(int index);
    void SelectSubGenre(int index);
    void SetCustomText(const QString &text);
    void ChooseCustom(const QString &text);
    void SetStandardPart(bool enabled, QColor colour);
    void SetCustomPart(bool enabled, QColor colour);

    bool m_checkBoxVisible = true;
    bool m_state = false;
    bool m_loadedIsCustom = false;
    int m_loadedCategory = -1;
    int m_loadedSubGenre = -1;
    QString m_loadedCustomText;
    QLabel *m_nameLabel;
    QComboBox *m_categoryCombo;
    QComboBox *m_subGenreCombo;
    QComboBox *m_customCombo;
    QRadioButton *m_standardRadio;
    QRadioButton *m_customRadio;
    QCheckBox *m_lockBox;
    int m_subControlsLeft = 64;
    bool m_cEnabled = true;
    QColor m_disabledColor;
};
