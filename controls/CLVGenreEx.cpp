/*
 * Shows a genre either as category plus sub-genre or as one custom text, and keeps just the
 * editors of the chosen side usable. LoadGenre stores what it loaded in the m_loaded fields, and
 * SetGenreText and the radio handlers compare the combos with them to set m_state. The radio, lock
 * and enable handlers all pass through SetStandardPart and SetCustomPart, where m_cEnabled has the
 * last word. The layout starts from the requested left edge and moves right when the visible
 * caption needs the room.
 */
#include "CLVGenreEx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

TCLVGenreEx::TCLVGenreEx(QWidget *parent)
    : TCLVGenre(parent, {QSize(609, 120), 64, 526, 60, false}), m_disabledColor(ClvOffColor())
{
    // -1 is the index of a combo with nothing selected, so a field that was never loaded or
    // touched compares as unchanged. The inherited 0 would stand for the first item.
    m_loadedCategory = -1;
    m_loadedSubGenre = -1;

    m_nameLabel = new QLabel(QStringLiteral("&Genre"), this);
    m_nameLabel->setObjectName(QStringLiteral("NameLabel"));
    m_nameLabel->setGeometry(0, 0, 81, 21);
    m_nameLabel->hide();
    m_nameLabel->setBuddy(m_categoryCombo);

    // A virtual call made by the base constructor cannot reach this class's override, so the
    // fitting runs here, once the label it measures exists.
    FitCaptions();
    ClearCaption();
}

int TCLVGenreEx::EffectiveSubControlsLeft() const
{
    // Only the caption on show counts. With a wanted left of 64, a caption ending at 60 needs 62
    // and the parts stay at 64; one ending at 80 moves them to 82.
    const QWidget *caption = m_checkBoxVisible ? static_cast<const QWidget *>(m_lockBox) : m_nameLabel;
    return qMax(m_subControlsLeft, caption->x() + caption->width() + 2);
}

void TCLVGenreEx::FitCaptions()
{
    TCLVGenre::FitCaptions();
    ClvFitCaption(m_nameLabel, 0);
    // Runs after both captions have their new widths. The standard radio stands for all
    // sub-controls, since PlaceSubControls gives them one common left.
    if (m_standardRadio->x() != EffectiveSubControlsLeft())
        PlaceSubControls(true);
}

void TCLVGenreEx::PlaceSubControls(bool keepRightEdges)
{
    const int left = EffectiveSubControlsLeft();
    for (QWidget *part : {static_cast<QWidget *>(m_standardRadio), static_cast<QWidget *>(m_customRadio)})
        part->move(left, part->y());
    for (QComboBox *combo : {m_categoryCombo, m_subGenreCombo, m_customCombo}) {
        // Read before the combo moves. A combo from 64 to 590 that moves to 82 keeps its end and
        // becomes 508 wide; a left beyond the end gives width 0, not a negative one.
        const int right = keepRightEdges ? combo->x() + combo->width() : width();
        combo->setGeometry(left, combo->y(), qMax(0, right - left), combo->height());
        UpdateAnchor(combo);
    }
}

void TCLVGenreEx::SetCheckBoxVisible(bool value)
{
    // Must be set before FitCaptions, which uses it to decide whether the lock box or the label
    // limits the left edge.
    m_checkBoxVisible = value;
    m_lockBox->setVisible(value);
    m_nameLabel->setVisible(!value);
    FitCaptions();
}

void TCLVGenreEx::SetSubControlsLeft(int value)
{
    // Stores the wanted value, not the effective one, so the parts can move back when a long
    // caption gets shorter.
    m_subControlsLeft = value;
    PlaceSubControls(false);
    ClearCaption();
}

void TCLVGenreEx::SetStandardPart(bool enabled, QColor colour)
{
    // A switched-off field stays read-only whatever its choice or lock.
    if (!m_cEnabled) {
        enabled = false;
        colour = m_disabledColor;
    }
    m_categoryCombo->setEnabled(enabled);
    m_subGenreCombo->setEnabled(enabled);
    ClvPaintEditor(m_categoryCombo, colour);
    ClvPaintEditor(m_subGenreCombo, colour);
}

void TCLVGenreEx::SetCustomPart(bool enabled, QColor colour)
{
    // The same override as for the standard side, so the radio and lock handlers need not test
    // m_cEnabled themselves.
    if (!m_cEnabled) {
        enabled = false;
        colour = m_disabledColor;
    }
    m_customCombo->setEnabled(enabled);
    ClvPaintEditor(m_customCombo, colour);
}

void TCLVGenreEx::CustomRadioClick()
{
    // The side not chosen takes the disabled colour even under a lock; the locked colour marks the
    // chosen side alone.
    SetStandardPart(false, m_disabledColor);
    if (Locked())
        SetCustomPart(false, ClvLockedColor());
    else
        SetCustomPart(true, ClvWindowColor());
    m_state = m_loadedIsCustom ? false : m_customCombo->currentText() != m_loadedCustomText;
}

void TCLVGenreEx::StandardRadioClick()
{
    if (Locked())
        SetStandardPart(false, ClvLockedColor());
    else
        SetStandardPart(true, ClvWindowColor());
    SetCustomPart(false, m_disabledColor);
    // After a custom load, choosing the standard side is itself a change. Otherwise the indexes
    // decide: with 3 and 0 loaded, 3 and 0 gives false, 3 and 2 gives true.
    m_state = m_loadedIsCustom || m_categoryCombo->currentIndex() != m_loadedCategory ||
              m_subGenreCombo->currentIndex() != m_loadedSubGenre;
}

void TCLVGenreEx::LockBoxClick()
{
    const bool locked = Locked();
    const QColor colour = locked ? ClvLockedColor() : ClvWindowColor();
    // The other side is already disabled and stays so; m_state is left alone.
    if (m_standardRadio->isChecked())
        SetStandardPart(!locked, colour);
    else
        SetCustomPart(!locked, colour);
}

void TCLVGenreEx::LoadGenre(const QString &text)
{
    // A locked field keeps its content and its loaded values, but counts as changed.
    if (Locked()) {
        m_state = true;
        return;
    }
    QString category, sub;
    const bool split = SplitGenreText(text, category, sub);
    const int categoryIndex = FindGenreItem(m_categoryCombo, category);
    auto loadCustom = [&] {
        ChooseCustom(text);
        m_loadedIsCustom = true;
        m_loadedCustomText = text;
        m_loadedCategory = -1;
        m_loadedSubGenre = -1;
    };
    if (categoryIndex < 0) {
        loadCustom();
    } else {
        // The order matters: FillSubGenres reads the category combo's text, and the sub-genre can
        // be found only in the list filled for it.
        SelectCategory(categoryIndex);
        FillSubGenres();
        if (split) {
            const int subIndex = FindGenreItem(m_subGenreCombo, sub);
            if (subIndex < 0) {
                // A known category with an unknown sub-genre is kept whole as custom text, so
                // nothing of the loaded text is lost.
                loadCustom();
                m_state = false;
                return;
            }
            SelectSubGenre(subIndex);
        }
        m_standardRadio->setChecked(true);
        m_loadedIsCustom = false;
        m_loadedCustomText.clear();
        m_loadedCategory = categoryIndex;
        // What is shown: the empty first entry of a category from the table.
        m_loadedSubGenre = m_subGenreCombo->currentIndex();
    }
    // Set last, because the click handlers work out m_state from the m_loaded fields, which change
    // during the load.
    m_state = false;
}

// Unlike LoadGenre, this also works on a locked field and leaves the m_loaded fields as they are,
// so m_state tells whether the new text differs from the loaded one.
void TCLVGenreEx::SetGenreText(const QString &text)
{
    QString category, sub;
    const bool split = SplitGenreText(text, category, sub);
    const int categoryIndex = FindGenreItem(m_categoryCombo, category);
    if (categoryIndex < 0) {
        ChooseCustom(text);
    } else {
        SelectCategory(categoryIndex);
        FillSubGenres();
        m_standardRadio->setChecked(true);
        if (split) {
            const int subIndex = FindGenreItem(m_subGenreCombo, sub);
            if (subIndex >= 0)
                SelectSubGenre(subIndex);
            else
                ChooseCustom(text);
        }
    }
    // A changed sub-genre alone is a change too.
    if (m_customRadio->isChecked())
        m_state = m_customCombo->currentText() != m_loadedCustomText;
    else
        m_state = m_loadedIsCustom || m_categoryCombo->currentIndex() != m_loadedCategory ||
                  m_subGenreCombo->currentIndex() != m_loadedSubGenre;
}

void TCLVGenreEx::SetcEnabled(bool value)
{
    // Comes first because both part setters read it.
    m_cEnabled = value;
    if (!value) {
        SetStandardPart(false, m_disabledColor);
        SetCustomPart(false, m_disabledColor);
        m_standardRadio->setEnabled(false);
        m_customRadio->setEnabled(false);
        m_lockBox->setEnabled(false);
        return;
    }
    m_standardRadio->setEnabled(true);
    m_customRadio->setEnabled(true);
    m_lockBox->setEnabled(true);
    // Nothing was saved on switching off; the radios and the lock box still hold the choice and
    // the lock, and the editors are rebuilt from them.
    const bool locked = Locked();
    if (m_standardRadio->isChecked()) {
        SetStandardPart(!locked, locked ? ClvLockedColor() : ClvWindowColor());
        SetCustomPart(false, m_disabledColor);
    } else {
        SetStandardPart(false, m_disabledColor);
        SetCustomPart(!locked, locked ? ClvLockedColor() : ClvWindowColor());
    }
}
