/*
 * Runs a combo box beside a lock check box and tracks whether the shown text differs from the text
 * last loaded. Loading sets the text with signals blocked and makes it the new reference; a locked
 * field keeps its text instead and is marked as changed. Edits by the user arrive through
 * currentTextChanged in ComboChange, which compares, signals and recolours. An event filter on the
 * combo and its line edit notices when focus leaves the field and catches the lock key. The line
 * edit exists only in the editable style, so its settings are applied again whenever that style
 * returns.
 */
#include "CLVCombo.h"

#include <QCheckBox>
#include <QCompleter>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The order of a case-insensitive compare, equal texts in their given order. The
// folded keys are made once, so lists of thousands of remembered values sort fast.
void sortWithoutCase(QStringList &list)
{
    // Each key carries its original position. For "b", "A", "a" the keys are (b,0), (a,1), (a,2),
    // which gives "A", "a", "b".
    std::vector<std::pair<QString, qsizetype>> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        keys.emplace_back(list[i].toCaseFolded(), i);
    // std::sort does not keep equal elements in order, so the position decides between equal keys.
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        const int c = QString::compare(a.first, b.first, Qt::CaseSensitive);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    QStringList sorted;
    sorted.reserve(list.size());
    for (const auto &key : keys)
        sorted.append(list[key.second]);
    list = std::move(sorted);
}

} // namespace

TCLVCombo::TCLVCombo(QWidget *parent) : TCLVPanel(parent), m_lockedColor(ClvLockedColor())
{
    resize(width(), 21);
    m_lockBox = CreateLockBox();
    m_lockBox->setObjectName(QStringLiteral("LockCheckBox"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo"));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setGeometry(50, 0, 80, 21);
    AnchorRight(m_combo, true);
    setFocusProxy(m_combo);
    FitLockBox(m_lockBox, m_combo);
    // Must follow setEditable(true), which creates the line edit.
    HookLineEdit();

    connect(m_combo, &QComboBox::currentTextChanged, this, [this] { ComboChange(); });
    // toggled also fires when SetLocked changes the box, so locking from code recolours the field
    // and signals just as a click does.
    connect(m_lockBox, &QCheckBox::toggled, this, &TCLVCombo::LockCheckBoxClick);
    m_combo->installEventFilter(this);
    new TCLVLockKeyFilter(m_combo, [this] { SetLocked(!Locked()); });
}

// Completion mode, event filter and length limit belong to the line edit, not to the combo. Qt
// deletes that line edit when the combo stops being editable, so SetStyle calls this again for the
// new one.
void TCLVCombo::HookLineEdit()
{
    if (QLineEdit *line = m_combo->lineEdit()) {
        // Auto-complete inside the field, as the user types.
        if (m_combo->completer())
            m_combo->completer()->setCompletionMode(QCompleter::InlineCompletion);
        line->installEventFilter(this);
        TCLVInputRule::Of(line)->SetLimit(m_maxLength);
    }
}

bool TCLVCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && (watched == m_combo || watched == m_combo->lineEdit()) &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        // Focus moving into the combo's own popup is not leaving the field.
        if (!m_combo->hasFocus() && !(m_combo->lineEdit() && m_combo->lineEdit()->hasFocus()))
            ComboExit();
    } else if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        // The line edit inside an editable combo gets keys first.
        if (watched == m_combo->lineEdit() && TCLVLockKeyFilter::IsLockKey(static_cast<QKeyEvent *>(event))) {
            // One key press can arrive twice, first as ShortcutOverride and then as KeyPress.
            // Accepting the first keeps a shortcut from taking the key; toggling only on the
            // second keeps the lock from switching twice.
            if (event->type() == QEvent::KeyPress)
                SetLocked(!Locked());
            event->accept();
            return true;
        }
    }
    return TCLVPanel::eventFilter(watched, event);
}

void TCLVCombo::SetControlColor(const QColor &colour)
{
    ClvPaintEditor(m_combo, colour);
}

void TCLVCombo::SetcEnabled(bool value)
{
    m_cEnabled = value;
    m_lockBox->setEnabled(value);
    m_combo->setEnabled(value);
}

void TCLVCombo::SetEditWidth(int value)
{
    m_combo->resize(value, m_combo->height());
    UpdateAnchor(m_combo);
}

// Neither ComboChange nor OnComboChange runs from here; callers set the state themselves. In the
// list style a text that is not among the items, compared with case, selects index -1.
void TCLVCombo::SetComboTextSilently(const QString &text)
{
    const QSignalBlocker blocker(m_combo);
    if (m_combo->isEditable()) {
        const QSignalBlocker lineBlocker(m_combo->lineEdit());
        m_combo->setEditText(text);
    } else {
        m_combo->setCurrentIndex(m_combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    }
}

// The text is set silently and ComboChange is then called directly, so the change handling runs
// once even when the text was already shown.
void TCLVCombo::SetEditText(const QString &text)
{
    SetComboTextSilently(text);
    // ComboChange is virtual and an override need not compare the texts, so the state is settled
    // before the call.
    m_state = m_combo->currentText() != m_loadedText;
    ComboChange();
    UpdateStateColor();
}

// Selects without signalling and leaves the changed state and the loaded text alone; LoadItemIndex
// updates those after calling this.
void TCLVCombo::SetItemIndex(int index)
{
    const QSignalBlocker blocker(m_combo);
    m_combo->setCurrentIndex(index);
}

TComboStyle TCLVCombo::Style() const
{
    return m_combo->isEditable() ? TComboStyle::csDropDown : TComboStyle::csDropDownList;
}

void TCLVCombo::SetStyle(TComboStyle style)
{
    // Taken before the switch, because the typed text goes away with the line edit. It is put back
    // only in the editable style; in the list style the selected item decides what is shown.
    const QString text = m_combo->currentText();
    const QSignalBlocker blocker(m_combo);
    m_combo->setEditable(style == TComboStyle::csDropDown);
    if (m_combo->isEditable()) {
        HookLineEdit();
        m_combo->setEditText(text);
    }
    UpdateStateColor();
}

// Switching sorting on refills the list in sorted order; switching it off leaves the present
// order.
void TCLVCombo::SetSorted(bool value)
{
    m_sorted = value;
    if (value)
        SetItems(Items());
}

// The value is stored as well as applied, so that it reaches a line edit created later by
// SetStyle.
void TCLVCombo::SetMaxLength(int value)
{
    m_maxLength = value;
    if (QLineEdit *line = m_combo->lineEdit())
        TCLVInputRule::Of(line)->SetLimit(value);
}

QStringList TCLVCombo::Items() const
{
    return ClvComboItems(m_combo);
}

void TCLVCombo::SetItems(const QStringList &items)
{
    QStringList list = items;
    if (m_sorted)
        sortWithoutCase(list);
    // clear() would empty the field too, so the text is saved first.
    const QString text = m_combo->currentText();
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    m_combo->addItems(list);
    if (m_combo->isEditable()) {
        const QSignalBlocker lineBlocker(m_combo->lineEdit());
        // Filling an empty combo makes Qt select the first item. Undoing that keeps the user's
        // text from being replaced by an item.
        m_combo->setCurrentIndex(-1);
        m_combo->setEditText(text);
    }
}

bool TCLVCombo::Locked() const
{
    return m_lockBox->isChecked();
}

// Works through the check box, so a real change runs LockCheckBoxClick, while setting the present
// value does nothing.
void TCLVCombo::SetLocked(bool value)
{
    m_lockBox->setChecked(value);
}

void TCLVCombo::SetLockedColor(const QColor &colour)
{
    m_lockedColor = colour;
    UpdateStateColor();
}

QString TCLVCombo::CheckCaption() const
{
    return m_lockBox->text();
}

int TCLVCombo::CheckWidth() const
{
    return m_lockBox->width();
}

// Overrides the result of the comparison only until the next ComboChange, which works it out
// again.
void TCLVCombo::SetState(bool value)
{
    m_state = value;
    UpdateStateColor();
}

void TCLVCombo::LoadItemIndex(int index)
{
    if (Locked()) {
        // The text kept by the lock is not what was to be loaded, so the field counts as changed.
        // m_loadedText keeps its earlier value.
        m_state = true;
    } else {
        SetItemIndex(index);
        m_loadedText = m_combo->currentText();
        m_state = false;
    }
    UpdateStateColor();
}

void TCLVCombo::LoadText(const QString &value, bool clearLoaded)
{
    if (Locked()) {
        m_state = true;
    } else {
        SetComboTextSilently(value);
        // After LoadText("Rock", true) the state is false but the reference is empty: editing to
        // "Rocks" counts as a change, while clearing the field does not.
        m_loadedText = clearLoaded ? QString() : value;
        m_state = false;
    }
    UpdateStateColor();
}

// isEnabledTo(this) looks at the combo's own enabled flag, so disabling the whole panel does not
// select the disabled colour.
void TCLVCombo::UpdateStateColor()
{
    // The lock shows even on a disabled combo.
    ClvPaintEditor(m_combo, ClvStateColor(!Locked() && !m_combo->isEnabledTo(this), Locked(), m_state));
}

void TCLVCombo::LockCheckBoxClick()
{
    UpdateStateColor();
    emit OnCheckBoxClick();
}

void TCLVCombo::ComboExit()
{
    emit OnComboExit();
}

// The state is updated before the signal so that handlers read the new value. The colour comes
// last so that it also shows a state or lock that a handler has changed.
void TCLVCombo::ComboChange()
{
    m_state = m_combo->currentText() != m_loadedText;
    emit OnComboChange();
    UpdateStateColor();
}
