#pragma once

#include "CLVEditCommon.h"

#include <QSize>
#include <QStringList>

#include <array>

class QCheckBox;
class QComboBox;
class QRadioButton;

// The built-in refinement of standard genres: a category name maps to an id
// (1..18, 0 for none) and every id has a list of sub-genres that starts with
// an empty entry. List 0 holds only the empty entry.
using TGenreSubLists = std::array<QStringList, 19>;
const TGenreSubLists &GenreSubGenreLists();
// Exact, case-sensitive; 0 when the text names no category of the table.
int GenreCategoryId(const QString &category);
// The text before the first ", " and the text after it; false without one.
bool SplitGenreText(const QString &text, QString &category, QString &subGenre);
// Sorted as the combos show their items.
void SortGenreItems(QStringList &items);

// The parts of a genre field that offers a standard genre or a custom text:
// the two choices (standard checked) and the category, sub-genre and custom
// combos, all at `left`, the combos `width` wide. The category combo holds the
// sorted names and an empty entry, nothing is selected and the custom combo
// starts off.
struct TGenreChoiceParts {
    QRadioButton *standardRadio;
    QRadioButton *customRadio;
    QComboBox *categoryCombo;
    QComboBox *subGenreCombo;
    QComboBox *customCombo;
};
TGenreChoiceParts MakeGenreChoiceParts(QWidget *parent, int left, int width);
// The designed width of the radio buttons; a longer caption widens them.
constexpr int GenreRadioWidth = 113;
void FitGenreRadios(QWidget *parent);
// Exact, case-sensitive; -1 when the combo has no such item.
int FindGenreItem(const QComboBox *combo, const QString &text);
// Without the combo's signals.
void SelectGenreItem(QComboBox *combo, int index);
// The edit text without the combo's signals, no item selected.
void SetGenreComboText(QComboBox *combo, const QString &text);
// The items sorted, the edit text kept; without the combo's signals.
void SetGenreComboItems(QComboBox *combo, const QStringList &items);
// Without signals: the sorted sub-genres of the category combo's text, the
// first (empty) one selected, or for a text outside the table one empty
// entry, none selected.
void FillSubGenreCombo(const QComboBox *categoryCombo, QComboBox *subGenreCombo);
// Leaving the combo, not moving into its own list.
bool IsGenreComboExit(QComboBox *combo, QObject *watched, QEvent *event);

// What the dynamic tag editor sees of its genre field, whichever of the two
// forms it created.
class TAbstractCLVGenre : public TCLVPanel {
    Q_OBJECT
public:
    explicit TAbstractCLVGenre(QWidget *parent = nullptr);

    bool State() const { return m_state; }
    void SetState(bool value) { m_state = value; }
    bool Locked() const { return GetLocked(); }
    bool cEnabled() const { return GetcEnabled(); }
    QStringList ComboItems() const { return GetComboItems(); }

    virtual QStringList GetComboItems() const = 0;
    virtual void SetComboItems(const QStringList &items) = 0;
    virtual QString GetGenreText() const = 0;
    virtual void SetGenreText(const QString &text) = 0;
    virtual bool GetLocked() const = 0;
    virtual void SetLocked(bool value) = 0;
    virtual bool GetcEnabled() const = 0;
    virtual void SetcEnabled(bool value) = 0;
    virtual void UpdateStateColor() = 0;
    virtual void LoadGenre(const QString &text) = 0;
    virtual void ApplySubControlsWidth(int width) = 0;

    void ClearCaption() { SetPanelCaption(QString()); }
    // The captions of the two choices; nothing for a form without them.
    void SetRadioCaptions(const QString &standard, const QString &custom);

signals:
    void OnEditExit();

protected:
    // The two radio buttons, where the form has them, and the lock box.
    void FitCaptions() override;

    bool m_cEnabled = true;
    QString m_loadedText;
    bool m_state = false;
    bool m_loadedIsCustom = false;
    int m_loadedCategory = 0;
    int m_loadedSubGenre = 0;
    QString m_loadedCustomText;
};

// Standard genre as category plus optional sub-genre, or a custom text.
class TCLVGenre : public TAbstractCLVGenre {
    Q_OBJECT
public:
    explicit TCLVGenre(QWidget *parent = nullptr);

    QStringList GetComboItems() const override;
    void SetComboItems(const QStringList &items) override;
    QString GetGenreText() const override;
    void SetGenreText(const QString &text) override;
    bool GetLocked() const override;
    void SetLocked(bool value) override;
    bool GetcEnabled() const override { return m_cEnabled; }
    void SetcEnabled(bool value) override;
    void UpdateStateColor() override;
    void LoadGenre(const QString &text) override;
    void ApplySubControlsWidth(int width) override;

    int SubControlsLeft() const { return m_subControlsLeft; }
    virtual void SetSubControlsLeft(int value);
    int SubControlsWidth() const { return m_subControlsWidth; }
    void SetSubControlsWidth(int value);
    QColor CheckColor() const;
    void SetCheckColor(const QColor &colour);
    QString Category() const;
    void UpdateCustomEnabled();

    QComboBox *CategoryCombo() const { return m_categoryCombo; }
    QComboBox *SubGenreCombo() const { return m_subGenreCombo; }
    QComboBox *CustomCombo() const { return m_customCombo; }
    QRadioButton *StandardRadio() const { return m_standardRadio; }
    QRadioButton *CustomRadio() const { return m_customRadio; }
    QCheckBox *LockBox() const { return m_lockBox; }

protected:
    // Where a form of the control puts its parts, and whether Alt+L in its
    // combos toggles the lock.
    struct TPartsPlace {
        QSize Size;
        int SubControlsLeft;
        int SubControlsWidth;
        int LockBoxWidth;
        bool LockKey;
    };
    TCLVGenre(QWidget *parent, const TPartsPlace &place);

    virtual void EditExit();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // What the user's switches of choice and lock do to the parts.
    virtual void CustomRadioClick();
    virtual void StandardRadioClick();
    virtual void LockBoxClick();

    void FillSubGenres();
    void SelectCategory(int index);
    void SelectSubGenre(int index);
    void SetCustomText(const QString &text);
    void ChooseCustom(const QString &text);

    QComboBox *m_categoryCombo;
    QComboBox *m_subGenreCombo;
    QComboBox *m_customCombo;
    QRadioButton *m_standardRadio;
    QRadioButton *m_customRadio;
    QCheckBox *m_lockBox;
    int m_subControlsLeft;

private:
    void CategoryChange();
    void SubGenreChange();
    void CustomChange();
    void ChooseStandard();
    void PaintCombos(bool standardPart, const QColor &colour);

    int m_rememberedCategory = -1;
    int m_rememberedSubGenre = -1;
    QString m_rememberedCustomText;
    int m_subControlsWidth;
    // Set while a load or a set chooses the genre itself: the radio handling
    // then must not put an older selection back over it.
    bool m_choosing = false;
};

// The one-combo form of the genre field.
class TCLVSimpleGenre : public TAbstractCLVGenre {
    Q_OBJECT
public:
    explicit TCLVSimpleGenre(QWidget *parent = nullptr);

    QStringList GetComboItems() const override;
    void SetComboItems(const QStringList &items) override;
    QString GetGenreText() const override;
    void SetGenreText(const QString &text) override;
    bool GetLocked() const override;
    void SetLocked(bool value) override;
    bool GetcEnabled() const override { return m_cEnabled; }
    void SetcEnabled(bool value) override;
    void UpdateStateColor() override;
    void LoadGenre(const QString &text) override;
    void ApplySubControlsWidth(int width) override;

    QComboBox *Combo() const { return m_combo; }
    QCheckBox *LockBox() const { return m_lockBox; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ComboChange();
    void ShowText(const QString &text);

    QComboBox *m_combo;
    QCheckBox *m_lockBox;
};
