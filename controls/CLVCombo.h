/*
 * Declares a panel field made of a combo box and a lock check box, which remembers its loaded text
 * and reports whether it was changed. The Load methods set the reference text, while SetEditText
 * is treated like an edit and signals. Text, index, lock and width are read straight from the
 * child widgets, so they need no copies here. Derived classes hook in through the three protected
 * virtual methods.
 */
#pragma once

#include "CLVEditCommon.h"

#include <QComboBox>
#include <QStringList>

class QCheckBox;

// csDropDown lets the user type freely; csDropDownList allows only a choice from the items.
enum class TComboStyle { csDropDown, csDropDownList };

// Combo box field with lock box.
class TCLVCombo : public TCLVPanel {
    Q_OBJECT
public:
    explicit TCLVCombo(QWidget *parent = nullptr);

    // Paints the combo directly; the next recolouring replaces it.
    void SetControlColor(const QColor &colour);
    // The value last given to SetcEnabled; disabling the widget in another way does not show here.
    bool cEnabled() const { return m_cEnabled; }
    void SetcEnabled(bool value);
    int EditWidth() const { return m_combo->width(); }
    void SetEditWidth(int value);
    QString EditText() const { return m_combo->currentText(); }
    void SetEditText(const QString &text);
    int ItemIndex() const { return m_combo->currentIndex(); }
    // Emits nothing and does not touch State.
    void SetItemIndex(int index);
    TComboStyle Style() const;
    void SetStyle(TComboStyle style);
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool value);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int value);
    QStringList Items() const;
    void SetItems(const QStringList &items);
    bool Locked() const;
    void SetLocked(bool value);
    QColor LockedColor() const { return m_lockedColor; }
    void SetLockedColor(const QColor &colour);
    QColor CheckColor() const { return ClvCheckColor(m_lockBox); }
    void SetCheckColor(const QColor &colour) { ClvSetCheckColor(m_lockBox, colour); }
    QString CheckCaption() const;
    void SetCheckCaption(const QString &caption) { ApplyCheckCaption(m_lockBox, caption, m_combo); }
    int CheckWidth() const;
    void SetCheckWidth(int value) { ApplyCheckWidth(m_lockBox, m_combo, value); }
    bool State() const { return m_state; }
    void SetState(bool value);

    // While the field is locked, both Load methods leave the text alone and only set State to
    // true.
    void LoadItemIndex(int index);
    // With clearLoaded the shown text counts as not loaded: any later edit that
    // leaves a non-empty text is a change.
    void LoadText(const QString &value, bool clearLoaded = false);
    void SetDropDownListStyle() { SetStyle(TComboStyle::csDropDownList); }
    void UpdateStateColor();

    QComboBox *Combo() const { return m_combo; }
    QCheckBox *LockBox() const { return m_lockBox; }

signals:
    void OnComboExit();
    void OnComboChange();
    void OnCheckBoxClick();

protected:
    // These run for user actions as well as for changes made from code. The base versions emit the
    // matching signal, so an override that does not call them silences it.
    virtual void LockCheckBoxClick();
    virtual void ComboExit();
    virtual void ComboChange();

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The reference that ComboChange compares the shown text with, case included.
    QString m_loadedText;
    bool m_state = false;
    QColor m_lockedColor;
    QCheckBox *m_lockBox;
    QComboBox *m_combo;
    bool m_cEnabled = true;
    bool m_sorted = false;
    // Kept apart from the line edit, which does not exist in the list style.
    int m_maxLength = 0;

private:
    void SetComboTextSilently(const QString &text);
    void HookLineEdit();
};
