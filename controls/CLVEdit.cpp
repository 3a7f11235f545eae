#include "CLVEdit.h"

#include <QCheckBox>
#include <QEvent>
#include <QSignalBlocker>

TCLVEdit::TCLVEdit(QWidget *parent) : TCLVPanel(parent), m_lockedColor(ClvLockedColor())
{
    resize(width(), 21);
    m_lockBox = CreateLockBox();
    m_lockBox->setObjectName(QStringLiteral("LockCheckBox"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Editor"));
    m_edit->setGeometry(50, 0, 80, 21);
    AnchorRight(m_edit, true);
    setFocusProxy(m_edit);

    connect(m_edit, &QLineEdit::textChanged, this, &TCLVEdit::EditChange);
    connect(m_lockBox, &QCheckBox::toggled, this, &TCLVEdit::LockCheckBoxClick);
    m_edit->installEventFilter(this);
    new TCLVLockKeyFilter(m_edit, [this] { SetLocked(!Locked()); });
}

bool TCLVEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        EditExit();
    return TCLVPanel::eventFilter(watched, event);
}

void TCLVEdit::SetcEnabled(bool value)
{
    setEnabled(value);
    if (value) {
        m_lockBox->setEnabled(true);
        ClvPaintEditor(m_edit, m_lockBox->isChecked() ? m_lockedColor : ClvWindowColor());
    } else {
        ClvPaintEditor(m_edit, ClvOffColor());
    }
}

void TCLVEdit::SetEditText(const QString &text)
{
    {
        const QSignalBlocker blocker(m_edit);
        m_edit->setText(text);
    }
    EditChange();
}

void TCLVEdit::SetEditWidth(int value)
{
    m_edit->resize(value, m_edit->height());
    UpdateAnchor(m_edit);
}

int TCLVEdit::MaxLength() const
{
    return TCLVTypingLimit::LimitOf(m_edit);
}

void TCLVEdit::SetMaxLength(int value)
{
    TCLVTypingLimit::SetLimitOf(m_edit, value);
}

bool TCLVEdit::Locked() const
{
    return m_lockBox->isChecked();
}

void TCLVEdit::SetLocked(bool value)
{
    m_lockBox->setChecked(value);
}

void TCLVEdit::SetLockedColor(const QColor &colour)
{
    m_lockedColor = colour;
    if (!m_edit->isEnabled())
        ClvPaintEditor(m_edit, m_lockedColor);
}

int TCLVEdit::ChkWidth() const
{
    return m_lockBox->width();
}

QString TCLVEdit::ChkCaption() const
{
    return m_lockBox->text();
}

void TCLVEdit::LoadText(const QString &value)
{
    if (Locked()) {
        m_state = true;
        return;
    }
    SetEditText(value);
    m_loadedText = value;
    m_state = false;
}

void TCLVEdit::LockCheckBoxClick()
{
    ClvPaintEditor(m_edit, m_lockBox->isChecked() ? m_lockedColor : ClvWindowColor());
    emit OnCheckBoxClick();
}

void TCLVEdit::EditChange()
{
    m_state = m_edit->text() != m_loadedText;
}

void TCLVEdit::EditExit()
{
    emit OnEditExit();
}
