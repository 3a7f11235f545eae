/*
 * Combines two number fields, each with a lock box, and one button that switches them on and off.
 * Loading records the values to compare with, and edits or button clicks are checked against them
 * to decide m_state. The button, the locks and m_state together select the field colours, which
 * UpdateStateColor sets again after each such event. Locks stop the load methods, but not values
 * set directly.
 */
#include "CLVTrack.h"

#include "CLVSpinEditXP.h"

#include <QCheckBox>

TCLVTrack::TCLVTrack(QWidget *parent) : TCLVPanel(parent), m_lockedColor(ClvLockedColor())
{
    resize(width(), 21);
    SetTabIndex(0);
    // The spin edits start hidden and disabled; they open once the button is down, through
    // SaveFieldButtonClick or SetcEnabled. Four characters match the upper limit of 9999.
    auto makeSpin = [this](const char *name) {
        auto *spin = new TCLVSpinEditXP(this);
        spin->setObjectName(QLatin1String(name));
        spin->hide();
        spin->setGeometry(0, 0, 18, 21);
        spin->SetMinValue(0);
        spin->SetMaxValue(9999);
        spin->SetMaxLength(4);
        spin->SetControlEnabled(false);
        return spin;
    };
    auto makeBox = [this](const char *name) {
        QCheckBox *box = CreateLockBox();
        box->setObjectName(QLatin1String(name));
        box->hide();
        box->setEnabled(false);
        return box;
    };
    // By default Qt moves the focus in order of creation, so each lock box comes before its
    // number.
    m_lockBox1 = makeBox("LockCheckBox1");
    m_currentSpin = makeSpin("CurrentSpin");
    m_lockBox2 = makeBox("LockCheckBox2");
    m_totalSpin = makeSpin("TotalSpin");
    FitLockBox(m_lockBox1, nullptr);
    FitLockBox(m_lockBox2, nullptr);
    m_button = new TCLVSaveFieldButton(this);
    m_button->setObjectName(QStringLiteral("SaveFieldButton"));
    m_button->hide();
    m_button->SetPushButton(true);
    m_button->SetNumIcons(4);
    m_button->setGeometry(width() - 18, 0, 20, 20);

    // Connected only after all parts exist, because the handlers read both fields, both boxes and
    // the button.
    connect(m_currentSpin, &TCLVSpinEditXP::OnChange, this, &TCLVTrack::CurrentChange);
    connect(m_totalSpin, &TCLVSpinEditXP::OnChange, this, &TCLVTrack::TotalChange);
    connect(m_lockBox1, &QCheckBox::toggled, this, &TCLVTrack::Lock1CheckBoxClick);
    connect(m_lockBox2, &QCheckBox::toggled, this, &TCLVTrack::Lock2CheckBoxClick);
    connect(m_button, &QToolButton::clicked, this, &TCLVTrack::SaveFieldButtonClick);
    // The key goes through the check box, so its toggled signal updates the colours just as a
    // mouse click does.
    new TCLVLockKeyFilter(m_currentSpin->EditControl(), [this] { SetLocked1(!Locked1()); });
    new TCLVLockKeyFilter(m_totalSpin->EditControl(), [this] { SetLocked2(!Locked2()); });

    UpdateStateColor();
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QWidget *part : {static_cast<QWidget *>(m_lockBox1), static_cast<QWidget *>(m_currentSpin),
                          static_cast<QWidget *>(m_lockBox2), static_cast<QWidget *>(m_totalSpin),
                          static_cast<QWidget *>(m_button)})
        part->show();
}

// These colours last only until the next UpdateStateColor, which any edit, lock change or button
// click brings about.
void TCLVTrack::SetControlColor(const QColor &colour)
{
    m_currentSpin->SetSpinColor(colour);
    m_totalSpin->SetSpinColor(colour);
}

// Disabling leaves the button's down state alone, so enabling again restores the fields from it.
// With the button down and only the first box checked, the current number stays disabled and the
// total opens, while both boxes can be used.
void TCLVTrack::SetcEnabled(bool value)
{
    m_cEnabled = value;
    m_button->setEnabled(value);
    if (!value) {
        m_currentSpin->SetControlEnabled(false);
        m_totalSpin->SetControlEnabled(false);
        m_lockBox1->setEnabled(false);
        m_lockBox2->setEnabled(false);
    } else if (m_button->Down()) {
        m_currentSpin->SetControlEnabled(!m_lockBox1->isChecked());
        m_totalSpin->SetControlEnabled(!m_lockBox2->isChecked());
        m_lockBox1->setEnabled(true);
        m_lockBox2->setEnabled(true);
    } else {
        // Same as the disabled case, except that the button itself stays usable and can open the
        // fields.
        m_currentSpin->SetControlEnabled(false);
        m_totalSpin->SetControlEnabled(false);
        m_lockBox1->setEnabled(false);
        m_lockBox2->setEnabled(false);
    }
    UpdateStateColor();
}

int TCLVTrack::Spin1Left() const
{
    return m_currentSpin->x();
}
void TCLVTrack::SetSpin1Left(int value)
{
    m_currentSpin->move(value, m_currentSpin->y());
}
int TCLVTrack::Spin1Width() const
{
    return m_currentSpin->width();
}
void TCLVTrack::SetSpin1Width(int value)
{
    m_currentSpin->resize(value, m_currentSpin->height());
}
int TCLVTrack::CurrentTrack() const
{
    return m_currentSpin->Value();
}
// Counts as an edit: the value is compared with the loaded one, which stays as it was. Unlike
// LoadCurrent, it ignores the lock.
void TCLVTrack::SetCurrentTrack(int value)
{
    m_currentSpin->SetValueNotify(value);
}
int TCLVTrack::Spin2Left() const
{
    return m_totalSpin->x();
}
void TCLVTrack::SetSpin2Left(int value)
{
    m_totalSpin->move(value, m_totalSpin->y());
}
int TCLVTrack::Spin2Width() const
{
    return m_totalSpin->width();
}
void TCLVTrack::SetSpin2Width(int value)
{
    m_totalSpin->resize(value, m_totalSpin->height());
}
int TCLVTrack::TotalTrack() const
{
    return m_totalSpin->Value();
}
void TCLVTrack::SetTotalTrack(int value)
{
    m_totalSpin->SetValueNotify(value);
}

void TCLVTrack::SetLockedColor(const QColor &colour)
{
    m_lockedColor = colour;
    UpdateStateColor();
}

bool TCLVTrack::Locked1() const
{
    return m_lockBox1->isChecked();
}
// Qt emits toggled only when the check really changes, so setting the same value again doesn't
// recolour anything.
void TCLVTrack::SetLocked1(bool value)
{
    m_lockBox1->setChecked(value);
}
int TCLVTrack::Check1Left() const
{
    return m_lockBox1->x();
}
void TCLVTrack::SetCheck1Left(int value)
{
    m_lockBox1->move(value, m_lockBox1->y());
}
QString TCLVTrack::Check1Text() const
{
    return m_lockBox1->text();
}
void TCLVTrack::SetCheck1Text(const QString &text)
{
    ApplyCheckCaption(m_lockBox1, text);
}
int TCLVTrack::Check1Width() const
{
    return m_lockBox1->width();
}
void TCLVTrack::SetCheck1Width(int value)
{
    ApplyCheckWidth(m_lockBox1, nullptr, value);
}
bool TCLVTrack::Locked2() const
{
    return m_lockBox2->isChecked();
}
void TCLVTrack::SetLocked2(bool value)
{
    m_lockBox2->setChecked(value);
}
int TCLVTrack::Check2Left() const
{
    return m_lockBox2->x();
}
void TCLVTrack::SetCheck2Left(int value)
{
    m_lockBox2->move(value, m_lockBox2->y());
}
QString TCLVTrack::Check2Text() const
{
    return m_lockBox2->text();
}
void TCLVTrack::SetCheck2Text(const QString &text)
{
    ApplyCheckCaption(m_lockBox2, text);
}
int TCLVTrack::Check2Width() const
{
    return m_lockBox2->width();
}
void TCLVTrack::SetCheck2Width(int value)
{
    ApplyCheckWidth(m_lockBox2, nullptr, value);
}

QColor TCLVTrack::CheckColor() const
{
    // One box is enough to ask, since SetCheckColor gives both the same colour.
    return ClvCheckColor(m_lockBox1);
}

void TCLVTrack::SetCheckColor(const QColor &colour)
{
    for (QCheckBox *box : {m_lockBox1, m_lockBox2})
        ClvSetCheckColor(box, colour);
}

void TCLVTrack::SetSaveField(bool value)
{
    m_button->SetDown(value);
    // Called directly because Qt's clicked signal does not follow a state set from code.
    SaveFieldButtonClick();
}

// A locked field keeps both its number and the loaded value it is compared with.
void TCLVTrack::LoadCurrent(int value)
{
    if (Locked1())
        return;
    m_currentSpin->SetValue(value); // runs CurrentChange when the text changes
    m_loadedCurrent = value;
    // From here on a raised button counts as a change when SaveFieldButtonClick compares the two.
    m_loadedSaveField = true;
}

// A total of 0 is shown as an empty field. Empty text reads back as the minimum, 0, so it still
// equals the loaded 0 and doesn't count as changed.
void TCLVTrack::LoadTotal(int value)
{
    if (Locked2())
        return;
    if (value == 0)
        m_totalSpin->SetSpinEditText(QString());
    else
        m_totalSpin->SetValue(value);
    m_loadedTotal = value;
    m_loadedSaveField = true;
}

void TCLVTrack::ClearTotal()
{
    SetLocked2(false);
    m_totalSpin->SetSpinEditText(QString());
    // An empty field reads as 0, which differs from -1, so neither change handler can clear
    // m_state while the total stays empty.
    m_loadedTotal = -1;
}

// Overrides the result of the comparisons until a later edit or button click decides it anew.
void TCLVTrack::SetStateColor(bool value)
{
    m_state = value;
    UpdateStateColor();
}

void TCLVTrack::SetCurrentColor(const QColor &colour)
{
    m_currentSpin->SetSpinColor(colour);
}

void TCLVTrack::SetTotalColor(const QColor &colour)
{
    m_totalSpin->SetSpinColor(colour);
}

// Both fields get the same m_state, so a change to one number also enters the colour choice for
// the other.
void TCLVTrack::UpdateStateColor()
{
    const bool off = !m_button->Down();
    m_currentSpin->SetSpinColor(ClvStateColor(off, Locked1(), m_state));
    m_totalSpin->SetSpinColor(ClvStateColor(off, Locked2(), m_state));
}

void TCLVTrack::Lock1CheckBoxClick()
{
    UpdateStateColor();
}

void TCLVTrack::Lock2CheckBoxClick()
{
    UpdateStateColor();
}

void TCLVTrack::SaveFieldButtonClick()
{
    const bool down = m_button->Down();
    m_lockBox1->setEnabled(down);
    m_lockBox2->setEnabled(down);
    m_currentSpin->SetControlEnabled(down);
    m_totalSpin->SetControlEnabled(down);
    // A click can only set the state, never clear it: after a load, raising the button gives false
    // against true and sets m_state, and pressing it again leaves it set.
    if (!m_state)
        m_state = down != m_loadedSaveField;
    UpdateStateColor();
}

// The state clears only when both numbers match. With 3 of 12 loaded, typing 4 sets it and going
// back to 3 clears it; had the total become 11 meanwhile, it would stay set.
void TCLVTrack::CurrentChange()
{
    if (m_currentSpin->Value() == m_loadedCurrent) {
        if (m_totalSpin->Value() == m_loadedTotal)
            m_state = false;
    } else {
        m_state = true;
    }
    UpdateStateColor();
    // Sent last, so a receiver finds the state and colours already up to date.
    emit SpinOnChange();
}

// Mirrors CurrentChange: a matching total clears the state only if the current number matches too.
void TCLVTrack::TotalChange()
{
    if (m_totalSpin->Value() == m_loadedTotal) {
        if (m_currentSpin->Value() == m_loadedCurrent)
            m_state = false;
    } else {
        m_state = true;
    }
    UpdateStateColor();
}
