/*
 * Combines a date picker with a lock box and a save-field button, and tracks whether the date or
 * the button differs from what was loaded. User input and loads both end in m_state, which
 * together with lock and button decides the editor's colour. LoadDate doesn't recolour, so
 * LoadSaveField belongs after it.
 */
#include "CLVSpeedButtonDateEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

TCLVSpeedButtonDateEdit::TCLVSpeedButtonDateEdit(QWidget *parent) : TCLVPanel(parent)
{
    resize(width(), 21);
    m_lockBox = CreateLockBox();
    m_lockBox->setObjectName(QStringLiteral("LockCheckBox"));
    m_picker = new QDateEdit(this);
    m_picker->setObjectName(QStringLiteral("DatePicker"));
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(FourDigitYearFormat(m_picker->locale().dateFormat(QLocale::ShortFormat)));
    // The whole date is shown: the picker is at least as wide as its format needs,
    // the button and the panel make room after it.
    m_picker->setGeometry(50, 0, qMax(80, m_picker->sizeHint().width()), 21);
    m_button = CreateSaveFieldButton();
    // QRect::right() is the last pixel inside, so + 1 is the first free one: a picker 80 wide at
    // 50 ends at 129 and the button starts at 130.
    m_button->move(m_picker->geometry().right() + 1, 0);
    resize(qMax(width(), m_button->geometry().right() + 1 + 34), height());
    AnchorRight(m_picker, true);
    AnchorRight(m_button, false);
    setFocusProxy(m_picker);
    {
        const QSignalBlocker blocker(m_picker);
        m_picker->setDate(QDate::currentDate());
    }

    connect(m_picker, &QDateEdit::dateChanged, this, &TCLVSpeedButtonDateEdit::DateChange);
    connect(m_lockBox, &QCheckBox::toggled, this, &TCLVSpeedButtonDateEdit::LockCheckBoxClick);
    connect(m_button, &QToolButton::clicked, this, &TCLVSpeedButtonDateEdit::SaveFieldButtonClick);
    new TCLVLockKeyFilter(m_picker, [this] { SetLocked(!GetLocked()); });
    UpdateStateColor();
}

// Each unquoted run of y becomes "yyyy": "d.M.yy" turns into "d.M.yyyy". Quoted text is copied as
// it stands, with its quotes.
QString TCLVSpeedButtonDateEdit::FourDigitYearFormat(const QString &format)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('y')) {
            while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('y'))
                ++i;
            result += QStringLiteral("yyyy");
            continue;
        }
        result += c;
    }
    return result;
}

void TCLVSpeedButtonDateEdit::LoadDate(const QDate &value)
{
    // A locked field keeps its date across loads and counts as changed.
    if (GetLocked()) {
        m_state = true;
        return;
    }
    {
        const QSignalBlocker blocker(m_picker);
        m_picker->setDate(value);
    }
    // Read back from the picker, which ignores an invalid date and goes on showing the old one.
    m_loadedDate = m_picker->date();
    m_state = false;
}

void TCLVSpeedButtonDateEdit::LoadSaveField(bool saveFlag)
{
    if (GetLocked()) {
        m_state = true;
        return;
    }
    m_loadedSaveField = saveFlag;
    SetSaveField(saveFlag);
    // Set after SetSaveField, whose handler works out m_state anew.
    m_state = false;
    UpdateStateColor();
}

bool TCLVSpeedButtonDateEdit::GetLocked() const
{
    return m_lockBox->isChecked();
}

void TCLVSpeedButtonDateEdit::SetSaveField(bool value)
{
    m_button->SetDown(value);
    // Run directly, so that a change made in code also enables or disables the editors;
    // OnButtonClick is therefore sent on loads too.
    SaveFieldButtonClick();
}

void TCLVSpeedButtonDateEdit::SetLocked(bool value)
{
    m_lockBox->setChecked(value);
}

void TCLVSpeedButtonDateEdit::UpdateStateColor()
{
    const QColor colour = ClvStateColor(!m_button->Down(), GetLocked(), m_state);
    ClvPaintEditor(m_picker, colour);
    if (QLineEdit *line = m_picker->findChild<QLineEdit *>())
        ClvPaintEditor(line, colour);
}

void TCLVSpeedButtonDateEdit::SaveFieldButtonClick()
{
    if (m_button->PushButton()) {
        const bool down = m_button->Down();
        m_lockBox->setEnabled(down);
        m_picker->setEnabled(down);
        // A changed button alone marks the field as changed; with the button as loaded, the date
        // decides.
        if (down != m_loadedSaveField)
            m_state = true;
        else
            m_state = m_picker->date() != m_loadedDate;
    }
    emit OnButtonClick();
    UpdateStateColor();
}

void TCLVSpeedButtonDateEdit::LockCheckBoxClick()
{
    UpdateStateColor();
    emit OnCheckBoxClick();
}

void TCLVSpeedButtonDateEdit::DateChange()
{
    m_state = m_picker->date() != m_loadedDate;
    UpdateStateColor();
}
