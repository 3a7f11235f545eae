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

QIcon ClvGlyphIcon(const QPixmap &strip, int count)
{
    QIcon icon;
    if (strip.isNull())
        return icon;
    count = qBound(1, count, 4);
    const int w = strip.width() / count;
    auto image = [&](int index) { return strip.copy(index * w, 0, w, strip.height()); };
    icon.addPixmap(image(0), QIcon::Normal, QIcon::Off);
    if (count >= 2)
        icon.addPixmap(image(1), QIcon::Disabled, QIcon::Off);
    if (count >= 3)
        icon.addPixmap(image(2), QIcon::Active, QIcon::Off);
    if (count >= 4)
        icon.addPixmap(image(3), QIcon::Normal, QIcon::On);
    return icon;
}

TCLVLockKeyFilter::TCLVLockKeyFilter(QWidget *editor, std::function<void()> toggle)
    : QObject(editor), m_toggle(std::move(toggle))
{
    editor->installEventFilter(this);
}

bool TCLVLockKeyFilter::IsLockKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_L && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

bool TCLVLockKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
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

TCLVTypingLimit::TCLVTypingLimit(QLineEdit *edit) : QObject(edit), m_edit(edit)
{
    edit->installEventFilter(this);
}

int TCLVTypingLimit::LimitOf(const QLineEdit *edit)
{
    const auto *filter =
        edit ? edit->findChild<TCLVTypingLimit *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return filter ? filter->Limit() : 0;
}

void TCLVTypingLimit::SetLimitOf(QLineEdit *edit, int value)
{
    if (!edit)
        return;
    auto *filter = edit->findChild<TCLVTypingLimit *>(QString(), Qt::FindDirectChildrenOnly);
    if (!filter)
        filter = new TCLVTypingLimit(edit);
    filter->SetLimit(value);
}

bool TCLVTypingLimit::eventFilter(QObject *watched, QEvent *event)
{
    if (m_limit > 0 && watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int kept = m_edit->text().size() - m_edit->selectedText().size();
        if (key->matches(QKeySequence::Paste)) {
            const QString pasted = QGuiApplication::clipboard()->text();
            if (kept + pasted.size() > m_limit) {
                m_edit->insert(pasted.left(qMax(0, m_limit - kept)));
                return true;
            }
        } else if (!key->text().isEmpty() && key->text().at(0).unicode() >= 32 &&
                   !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
                   kept + key->text().size() > m_limit) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

TCLVSaveFieldButton::TCLVSaveFieldButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TCLVSaveFieldButton::SetPushButton(bool value)
{
    const QSignalBlocker blocker(this);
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
    setIcon(ClvGlyphIcon(m_glyph, m_numIcons));
}

void TCLVSaveFieldButton::SetNumIcons(int value)
{
    m_numIcons = qBound(1, value, 4);
    setIcon(ClvGlyphIcon(m_glyph, m_numIcons));
}

TCLVPanel::TCLVPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The class library's panel starts at this size; the parts are placed in it.
    resize(185, 41);
}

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

void TCLVPanel::ApplyCheckCaption(QCheckBox *box, const QString &caption)
{
    if (m_autoSize)
        box->resize(fontMetrics().horizontalAdvance(caption) + 19, box->height());
    box->setText(caption);
}

void TCLVPanel::ApplyCheckWidth(QCheckBox *box, QWidget *editor, int width)
{
    box->resize(width, box->height());
    if (editor && width > editor->x()) {
        editor->move(width + 19, editor->y());
        UpdateAnchor(editor);
    }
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
    for (const Anchor &a : m_anchors) {
        const int right = width() - a.gap;
        if (a.stretch)
            a.part->resize(qMax(0, right - a.part->x()), a.part->height());
        else
            a.part->move(right - a.part->width(), a.part->y());
    }
}

TCLVLineField::TCLVLineField(QWidget *parent) : TCLVPanel(parent), m_lockedColor(ClvLockedColor())
{
    resize(width(), 21);
    m_lockBox = CreateLockBox();
    m_lockBox->setObjectName(QStringLiteral("LockCheckBox"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Editor"));
    m_edit->setGeometry(50, 0, 80, 21);
    setFocusProxy(m_edit);

    connect(m_lockBox, &QCheckBox::toggled, this, &TCLVLineField::LockCheckBoxClick);
    new TCLVLockKeyFilter(m_edit, [this] { SetLocked(!Locked()); });
}

void TCLVLineField::SetEditWidth(int value)
{
    m_edit->resize(value, m_edit->height());
    UpdateAnchor(m_edit);
}

int TCLVLineField::MaxLength() const
{
    return TCLVTypingLimit::LimitOf(m_edit);
}

void TCLVLineField::SetMaxLength(int value)
{
    TCLVTypingLimit::SetLimitOf(m_edit, value);
}

bool TCLVLineField::Locked() const
{
    return m_lockBox->isChecked();
}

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
    const QSignalBlocker blocker(m_edit);
    m_edit->setText(text);
}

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
    m_button->SetDown(value);
    SaveFieldButtonClick();
}

void TCLVButtonLineField::SetEditLeft(int value)
{
    m_edit->move(value, m_edit->y());
    UpdateAnchor(m_edit);
}
