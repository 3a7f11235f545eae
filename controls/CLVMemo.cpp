/*
 * Joins a plain text editor and a lock box, and tracks whether the text differs from the one last
 * loaded. Typing reaches MemoChange through textChanged, while text set by code is put in with
 * signals blocked and the state is refreshed by the caller. The box and the lock key both end in
 * SetLocked, which keeps m_locked, the check mark and the colour in step.
 */
#include "CLVMemo.h"

#include <QCheckBox>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>

namespace {
// One line-break style for display and comparison.
QString NormalizeBreaks(QString text)
{
    // The pairs go first; otherwise "\r\n" would turn into two breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
} // namespace

TCLVMemo::TCLVMemo(QWidget *parent) : TCLVPanel(parent)
{
    m_lockBox = new QCheckBox(this);
    m_lockBox->setObjectName(QStringLiteral("LockCheckBox"));
    m_lockBox->setFocusPolicy(Qt::NoFocus);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setTabChangesFocus(true);
    setFocusProxy(m_memo);
    resize(125, 145);
    PlaceParts();

    connect(m_memo, &QPlainTextEdit::textChanged, this, &TCLVMemo::MemoChange);
    connect(m_lockBox, &QCheckBox::toggled, this, &TCLVMemo::LockBoxClick);
    new TCLVLockKeyFilter(m_memo, [this] { SetLocked(!m_locked); });
    UpdateStateColor();
}

void TCLVMemo::resizeEvent(QResizeEvent *event)
{
    TCLVPanel::resizeEvent(event);
    PlaceParts();
}

// The box on top, the memo filling the rest.
void TCLVMemo::PlaceParts()
{
    m_lockBox->setGeometry(0, 0, width(), 20);
    // At a height of 145 the memo gets 125; below 20 it gets 0.
    m_memo->setGeometry(0, 20, width(), qMax(0, height() - 20));
}

QStringList TCLVMemo::Lines() const
{
    const QString text = m_memo->toPlainText();
    // Splitting an empty text would give one empty line instead of none.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TCLVMemo::SetLines(const QStringList &lines)
{
    SetEditText(lines.join(QLatin1Char('\n')));
}

void TCLVMemo::SetMemoTextSilently(const QString &text)
{
    const QSignalBlocker blocker(m_memo);
    m_memo->setPlainText(NormalizeBreaks(text));
}

void TCLVMemo::SetEditText(const QString &text)
{
    SetMemoTextSilently(text);
    // Called by hand because the signal was blocked. The loaded text stays, so the new text can
    // count as a change.
    MemoChange();
}

void TCLVMemo::SetcEnabled(bool value)
{
    m_cEnabled = value;
    m_memo->setEnabled(value);
    m_lockBox->setEnabled(value);
    UpdateStateColor();
}

bool TCLVMemo::State() const
{
    // A load that met the lock keeps this true, even after unlocking, until a load finds the box
    // unchecked.
    return m_lockedLoad || NormalizeBreaks(m_loadedText) != m_memo->toPlainText();
}

void TCLVMemo::SetLocked(bool value)
{
    m_locked = value;
    {
        // Without the blocker, toggled would call SetLocked again through LockBoxClick.
        const QSignalBlocker blocker(m_lockBox);
        m_lockBox->setChecked(value);
    }
    UpdateStateColor();
}

void TCLVMemo::SetCheckBoxCaption(const QString &caption)
{
    m_checkBoxCaption = caption;
    m_lockBox->setText(caption);
}

QString TCLVMemo::Content() const
{
    QString text = m_memo->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void TCLVMemo::LoadText(const QString &value)
{
    // Under a lock the new value is dropped: both the shown text and m_loadedText stay.
    m_lockedLoad = m_lockBox->isChecked();
    if (m_lockedLoad) {
        m_stateFlag = true;
    } else {
        m_loadedText = value;
        SetMemoTextSilently(value);
        m_stateFlag = false;
    }
    UpdateStateColor();
}

QPoint TCLVMemo::GetCaretPos() const
{
    const QTextCursor cursor = m_memo->textCursor();
    // Counts by paragraph: a long line wrapped on screen is still one line, and the column runs on
    // through it.
    return QPoint(cursor.positionInBlock(), cursor.blockNumber());
}

void TCLVMemo::UpdateStateColor()
{
    // The lock shows even on a switched-off memo.
    ClvPaintEditor(m_memo, ClvStateColor(!m_locked && !m_cEnabled, m_locked, m_stateFlag));
}

void TCLVMemo::MemoChange()
{
    m_stateFlag = NormalizeBreaks(m_loadedText) != m_memo->toPlainText();
    UpdateStateColor();
}

void TCLVMemo::LockBoxClick()
{
    SetLocked(m_lockBox->isChecked());
}
