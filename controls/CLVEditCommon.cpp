/*
 * Implements the colours, glyphs, key handling, input filtering and pixel layout that the field
 * controls share. A user's change reaches the input rule through the line edit's validator, is
 * reduced to one replacement, filtered, cut to the limit and then accepted or refused. The panel
 * records each anchored part's distance to its right edge and replays it on every resize, so code
 * that moves or resizes such a part has to refresh that distance. Lock toggles by mouse, Alt+L or
 * code all run through the check box's toggled signal.
 */
#include "CLVEditCommon.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QResizeEvent>
#include <QSignalBlocker>

#include <algorithm>

QColor ClvLockedColor()
{
    return QApplication::palette().color(QPalette::ToolTipBase);
}

QColor ClvModifiedColor()
{
    return QColor(0xEF, 0xFF, 0xEF);
}

QColor ClvOffColor()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor ClvWindowColor()
{
    return QApplication::palette().color(QPalette::Base);
}

QColor ClvStateColor(bool off, bool locked, bool modified)
{
    if (off)
        return ClvOffColor();
    if (locked)
        return ClvLockedColor();
    return modified ? ClvModifiedColor() : ClvWindowColor();
}

void ClvPaintEditor(QWidget *editor, const QColor &colour)
{
    if (!editor)
        return;
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, colour);
    // A drop-down list combo draws its face with the button colour.
    if (qobject_cast<QComboBox *>(editor) && !static_cast<QComboBox *>(editor)->isEditable())
        palette.setColor(QPalette::Button, colour);
    editor->setPalette(palette);
}

QColor ClvEditorColor(const QWidget *editor)
{
    return editor ? editor->palette().color(QPalette::Base) : QColor();
}

QStringList ClvComboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

void ClvFitCaption(QWidget *part, int minWidth)
{
    part->resize(qMax(minWidth, part->sizeHint().width()), part->height());
}

QColor ClvCheckColor(const QWidget *box)
{
    return box->palette().color(QPalette::WindowText);
}

void ClvSetCheckColor(QWidget *box, const QColor &colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, colour);
    box->setPalette(palette);
}

// Cuts the strip into equal images: 84 pixels with count 4 gives 21 each, so the fourth starts at
// 63. The count is held to 1..4, which also rules out a division by zero; a null strip gives an
// empty icon.
QIcon ClvGlyphIcon(const QPixmap &strip, int count)
{
    QIcon icon;
    if (strip.isNull())
        return icon;
    count = qBound(1, count, 4);
    const int w = strip.width() / count;
    auto image = [&](int index) { return strip.copy(index * w, 0, w, strip.height()); };
    icon.addPixmap(image(0), QIcon::Normal, QIcon::Off);
    if (count >= 2) {
        // The disabled image serves both the released and the down state, so a disabled toggle
        // looks the same either way.
        icon.addPixmap(image(1), QIcon::Disabled, QIcon::Off);
        icon.addPixmap(image(1), QIcon::Disabled, QIcon::On);
    }
    if (count >= 3)
        icon.addPixmap(image(2), QIcon::Active, QIcon::Off);
    if (count >= 4) {
        icon.addPixmap(image(3), QIcon::Normal, QIcon::On);
        icon.addPixmap(image(3), QIcon::Active, QIcon::On);
    }
    return icon;
}

QPixmap ClvSaveFieldGlyph()
{
    return QPixmap(QStringLiteral(":/glyphs/savefield.png"));
}

QPixmap ClvEditButtonGlyph()
{
    return QPixmap(QStringLiteral(":/glyphs/editbutton.png"));
}

// The filter is a child of the editor and is destroyed with it, so callers need not keep the
// pointer.
TCLVLockKeyFilter::TCLVLockKeyFilter(QWidget *editor, std::function<void()> toggle)
    : QObject(editor), m_toggle(std::move(toggle))
{
    editor->installEventFilter(this);
}

bool TCLVLockKeyFilter::IsLockKey(const QKeyEvent *event)
{
    // The keypad flag is ignored, but a further modifier such as Ctrl or Shift makes it a
    // different key.
    return event->key() == Qt::Key_L && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

bool TCLVLockKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Qt asks with ShortcutOverride first and, once that is accepted, sends the key as an ordinary
    // KeyPress. The toggle therefore waits for the KeyPress; running it here as well would switch
    // the lock twice.
    if (event->type() == QEvent::ShortcutOverride) {
        // Claiming the key here keeps a mnemonic such as "&Lyrics" from taking it.
        if (IsLockKey(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        if (IsLockKey(static_cast<QKeyEvent *>(event))) {
            if (m_toggle)
                m_toggle();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Matches the tail first, then the head. Changing "abc" to "aXc" with the caret at 2 leaves a tail
// of one ("c") and a head of one ("a"), so the change is "b" replaced by "X" at 1.
TCLVInputRule::Change TCLVInputRule::Diff(const QString &before, const QString &after, int caretAfter)
{
    caretAfter = qBound(0, caretAfter, int(after.size()));
    // The unchanged tail ends no earlier than the caret, the unchanged head
    // before the tail: so a typed "6" in front of "6487DC" is an insertion at
    // 0, where the caret says it was, not at 1.
    int tail = 0;
    const int tailMax = int(qMin(before.size(), after.size() - caretAfter));
    while (tail < tailMax && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    int head = 0;
    // The head may use just what the tail left over; otherwise repeated characters could be
    // counted in both and the removed length would turn negative.
    const int headMax = int(qMin(before.size(), after.size()) - tail);
    while (head < headMax && before.at(head) == after.at(head))
        ++head;
    Change change;
    change.start = head;
    change.removed = before.mid(head, before.size() - head - tail);
    change.inserted = after.mid(head, after.size() - head - tail);
    return change;
}

TCLVInputRule::TCLVInputRule(QLineEdit *edit) : QValidator(edit), m_edit(edit), m_before(edit->text())
{
    connect(edit, &QLineEdit::textChanged, this, [this] {
        // The flag is cleared before Edited is raised, so a handler that sets the text itself does
        // not raise the signal again.
        if (m_userChange) {
            m_userChange = false;
            // Placing the kept text resets the edit's flag; it was the user's change all the same.
            m_edit->setModified(true);
            emit Edited();
        }
    });
    edit->setValidator(this);
}

// An edit without a rule gets one here, and it takes the place of any other validator the edit
// had.
TCLVInputRule *TCLVInputRule::Of(QLineEdit *edit)
{
    auto *rule = qobject_cast<TCLVInputRule *>(const_cast<QValidator *>(edit->validator()));
    return rule ? rule : new TCLVInputRule(edit);
}

int TCLVInputRule::LimitOf(const QLineEdit *edit)
{
    const auto *rule = edit ? qobject_cast<const TCLVInputRule *>(edit->validator()) : nullptr;
    return rule ? rule->Limit() : 0;
}

QValidator::State TCLVInputRule::validate(QString &input, int &pos) const
{
    // Every change of the text passes here, also one made with the edit's
    // signals blocked, so this is where the text before a change is known.
    // setText clears the edit's modified flag before its text is checked; every
    // change by the user sets it.
    if (!m_edit->isModified() || !m_edit->inputMask().isEmpty() || input == m_before) {
        m_before = input;
        return Acceptable;
    }
    QString text;
    int caret = 0;
    // Invalid makes the line edit restore its previous text. That also covers a change that
    // filters down to nothing new, such as "x1" pasted over a selected "1" in a field that takes
    // digits.
    if (!Apply(m_before, Diff(m_before, input, pos), text, caret) || text == m_before)
        return Invalid;
    m_userChange = true;
    if (text != input) {
        // Qt puts the kept text in as if the program set it; that pass records it.
        input = text;
        pos = caret;
    } else {
        m_before = input;
    }
    return Acceptable;
}

QString TCLVInputRule::Accepted(const QString &inserted) const
{
    if (!m_accepts)
        return inserted;
    QString kept;
    for (const QChar c : inserted)
        if (m_accepts(c))
            kept += c;
    return kept;
}

// With limit 5, pasting "XYZ" at 2 into "abcd" leaves room for one character, so the result is
// "abXcd" with the caret at 3. Where the program set a text longer than the limit, the room is 0:
// insertions are refused, while deletions still pass because they insert nothing.
bool TCLVInputRule::Apply(const QString &before, const Change &change, QString &text, int &caret) const
{
    QString inserted = Accepted(change.inserted);
    if (m_limit > 0) {
        const qsizetype kept = before.size() - change.removed.size();
        inserted.truncate(qMax<qsizetype>(0, m_limit - kept));
    }
    // A paste or drop of nothing usable changes nothing, not even the selection it would replace.
    if (!change.inserted.isEmpty() && inserted.isEmpty())
        return false;
    text = before.left(change.start) + inserted + before.mid(change.start + change.removed.size());
    caret = change.start + int(inserted.size());
    return true;
}

TCLVSaveFieldButton::TCLVSaveFieldButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
    ApplyGlyph();
}

// The image count set from outside applies to a given glyph alone; the built-in strip brings its
// own. Both setters rebuild the icon, so they can be called in either order.
void TCLVSaveFieldButton::ApplyGlyph()
{
    setIcon(m_glyph.isNull() ? ClvGlyphIcon(ClvSaveFieldGlyph(), ClvSaveFieldGlyphCount)
                             : ClvGlyphIcon(m_glyph, m_numIcons));
}

void TCLVSaveFieldButton::SetPushButton(bool value)
{
    const QSignalBlocker blocker(this);
    // The button is released while it is still checkable, because setChecked has no effect
    // afterwards. Blocked signals keep this from looking like a click.
    if (!value)
        setChecked(false);
    setCheckable(value);
}

void TCLVSaveFieldButton::SetDown(bool value)
{
    const QSignalBlocker blocker(this);
    if (isCheckable())
        setChecked(value);
}

void TCLVSaveFieldButton::SetGlyph(const QPixmap &glyph)
{
    m_glyph = glyph;
    ApplyGlyph();
}

void TCLVSaveFieldButton::SetNumIcons(int value)
{
    m_numIcons = qBound(1, value, 4);
    ApplyGlyph();
}

TCLVPanel::TCLVPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The class library's panel starts at this size; the parts are placed in it.
    resize(185, 41);
}

// A repeated call updates the existing entry, so a part has one anchor at most. Nothing moves
// until the next resize.
void TCLVPanel::AnchorRight(QWidget *part, bool stretch)
{
    const int gap = width() - (part->x() + part->width());
    for (Anchor &a : m_anchors) {
        if (a.part == part) {
            a.stretch = stretch;
            a.gap = gap;
            return;
        }
    }
    m_anchors.push_back({part, stretch, gap});
}

void TCLVPanel::UpdateAnchor(QWidget *part)
{
    for (Anchor &a : m_anchors)
        if (a.part == part)
            a.gap = width() - (part->x() + part->width());
}

bool TCLVPanel::event(QEvent *event)
{
    // A part whose caption changed asks its parent for a new layout.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange)
        FitCaptions();
    return QFrame::event(event);
}

void TCLVPanel::FitCaptions()
{
    // The present width is passed as the minimum, so a box can grow here but does not shrink when
    // its caption gets shorter.
    for (const auto &[box, editor] : m_lockBoxes)
        ApplyCheckWidth(box, editor, box->width());
}

void TCLVPanel::FitLockBox(QCheckBox *box, QWidget *editor)
{
    m_lockBoxes.emplace_back(box, editor);
}

void TCLVPanel::ApplyCheckCaption(QCheckBox *box, const QString &caption, QWidget *editor)
{
    if (m_autoSize)
        box->resize(fontMetrics().horizontalAdvance(caption) + 19, box->height());
    // The caption must be set before the width rule runs, since that rule measures the box's own
    // text.
    box->setText(caption);
    ApplyCheckWidth(box, editor, box->width());
}

// Take an editor at 50..130 and a box that becomes 60 wide: the editor's new left is 79.
// Stretched, it shrinks to 79..130; with a fixed width it moves to 79..159, and a button at 130
// moves to 159. A box no wider than 50 leaves everything in place.
void TCLVPanel::ApplyCheckWidth(QCheckBox *box, QWidget *editor, int width)
{
    if (!box->text().isEmpty())
        width = qMax(width, box->sizeHint().width());
    box->resize(width, box->height());
    if (!editor || width <= editor->x())
        return;
    const int oldLeft = editor->x();
    const int left = width + 19;
    if (IsStretched(editor)) {
        // Stretched between the box and the right edge: it keeps its right edge.
        const int right = editor->x() + editor->width();
        editor->setGeometry(left, editor->y(), qMax(0, right - left), editor->height());
        UpdateAnchor(editor);
        return;
    }
    // A fixed-width editor moves, and the parts after it (its buttons) with it.
    for (QWidget *part : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // The editor itself sits at oldLeft, so this test moves it together with the parts to its
        // right. Their anchors are refreshed, or the next resize would pull them back.
        if (part != box && part->x() >= oldLeft) {
            part->move(part->x() + left - oldLeft, part->y());
            UpdateAnchor(part);
        }
    }
}

bool TCLVPanel::IsStretched(const QWidget *part) const
{
    return std::any_of(m_anchors.begin(), m_anchors.end(),
                       [part](const Anchor &a) { return a.part == part && a.stretch; });
}

QCheckBox *TCLVPanel::CreateLockBox()
{
    auto *box = new QCheckBox(this);
    box->setGeometry(0, 0, 18, 21);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

TCLVSaveFieldButton *TCLVPanel::CreateSaveFieldButton()
{
    auto *button = new TCLVSaveFieldButton(this);
    button->setObjectName(QStringLiteral("SaveFieldButton"));
    button->setGeometry(130, 0, 21, 21);
    return button;
}

void TCLVPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // An editor at 50..130 in a panel 185 wide has a gap of 55. At 300 wide its right edge belongs
    // at 245: stretched it becomes 195 wide, otherwise it moves to 165. The width stops at 0 in a
    // panel too narrow for it.
    for (const Anchor &a : m_anchors) {
        const int right = width() - a.gap;
        if (a.stretch)
            a.part->resize(qMax(0, right - a.part->x()), a.part->height());
        else
            a.part->move(right - a.part->width(), a.part->y());
    }
}

// The locked colour is read from the application palette once, here. The toggled signal is
// connected to a pure virtual method, so the box must not be toggled before the derived object is
// built.
TCLVLineField::TCLVLineField(QWidget *parent) : TCLVPanel(parent), m_lockedColor(ClvLockedColor())
{
    resize(width(), 21);
    m_lockBox = CreateLockBox();
    m_lockBox->setObjectName(QStringLiteral("LockCheckBox"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Editor"));
    m_edit->setGeometry(50, 0, 80, 21);
    // Giving the panel the focus puts it in the line edit.
    setFocusProxy(m_edit);
    FitLockBox(m_lockBox, m_edit);

    connect(m_lockBox, &QCheckBox::toggled, this, &TCLVLineField::LockCheckBoxClick);
    new TCLVLockKeyFilter(m_edit, [this] { SetLocked(!Locked()); });
}

void TCLVLineField::SetEditWidth(int value)
{
    m_edit->resize(value, m_edit->height());
    // Without this the next resize would go by the old right edge and undo the new width.
    UpdateAnchor(m_edit);
}

int TCLVLineField::MaxLength() const
{
    return TCLVInputRule::LimitOf(m_edit);
}

void TCLVLineField::SetMaxLength(int value)
{
    TCLVInputRule::Of(m_edit)->SetLimit(value);
}

bool TCLVLineField::Locked() const
{
    return m_lockBox->isChecked();
}

// Setting the state the box already has emits no toggled signal, so no click handling runs.
void TCLVLineField::SetLocked(bool value)
{
    m_lockBox->setChecked(value); // the box's toggle runs the click handling
}

void TCLVLineField::SetLockedColor(const QColor &colour)
{
    m_lockedColor = colour;
    if (!m_edit->isEnabled())
        ClvPaintEditor(m_edit, m_lockedColor);
}

int TCLVLineField::ChkWidth() const
{
    return m_lockBox->width();
}

QString TCLVLineField::ChkCaption() const
{
    return m_lockBox->text();
}

// Switching off leaves the check mark alone, so switching on again brings back the locked or
// unlocked look the field had.
void TCLVLineField::EnableEditor(bool on)
{
    if (on) {
        m_lockBox->setEnabled(true);
        if (m_lockBox->isChecked()) {
            m_edit->setEnabled(false);
            ClvPaintEditor(m_edit, m_lockedColor);
        } else {
            m_edit->setEnabled(true);
            ClvPaintEditor(m_edit, ClvWindowColor());
        }
    } else {
        m_lockBox->setEnabled(false);
        m_edit->setEnabled(false);
        ClvPaintEditor(m_edit, ClvOffColor());
    }
}

void TCLVLineField::SetTextSilently(const QString &text)
{
    // Blocking the edit's signals does not bypass its validator, so the input rule still records
    // this text as the one before the next user change.
    const QSignalBlocker blocker(m_edit);
    m_edit->setText(text);
}

// The button pointer is null until the derived field creates it, so the button's accessors may be
// used from then on.
void TCLVButtonLineField::SetButtonLeft(int value)
{
    m_button->move(value, m_button->y());
    UpdateAnchor(m_button);
}

void TCLVButtonLineField::SetButtonWidth(int value)
{
    m_button->resize(value, m_button->height());
    UpdateAnchor(m_button);
}

void TCLVButtonLineField::SetSaveField(bool value)
{
    // SetDown raises no signal and is ignored by a plain button, so the click handling is called
    // directly. It runs even when the value stays the same.
    m_button->SetDown(value);
    SaveFieldButtonClick();
}

void TCLVButtonLineField::SetEditLeft(int value)
{
    m_edit->move(value, m_edit->y());
    UpdateAnchor(m_edit);
}
