/*
 * Builds a row of two captioned number spins and tracks whether the shown pair differs from the
 * loaded one. Edits arrive through each spin's OnChange and end in CurrentChange or TotalChange,
 * which compare both numbers with the baselines set by LoadCurrent and LoadTotal. Positions are
 * worked out again in FitCaptions when a caption, a spin's left edge or the first spin's width
 * changes.
 */
#include "CLVTrackEx.h"

#include "CLVSpinEditXP.h"

#include <QLabel>

namespace {

// The leftmost position of the second label; FitCaptions may push it right but not further left.
constexpr int kLabel2Left = 139;

} // namespace

TCLVTrackEx::TCLVTrackEx(QWidget *parent)
    : TCLVPanel(parent), m_disabledColor(ClvOffColor()), m_caption1(QStringLiteral("&Track: ")),
      m_caption2(QStringLiteral("of: "))
{
    resize(width(), 21);
    m_currentSpin = new TCLVSpinEditXP(this);
    m_currentSpin->setObjectName(QStringLiteral("CurrentSpin"));
    m_currentSpin->setGeometry(m_edit1Left, 0, m_edit1Width, 21);
    m_totalSpin = new TCLVSpinEditXP(this);
    m_totalSpin->setObjectName(QStringLiteral("TotalSpin"));
    m_totalSpin->setGeometry(m_edit2Left, 0, m_edit2Width, 21);
    m_label1 = new QLabel(m_caption1, this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->move(0, 3);
    // The buddy makes the caption's "&" letter a shortcut that puts the focus into the spin's edit
    // field.
    m_label1->setBuddy(m_currentSpin->EditControl());
    m_label2 = new QLabel(m_caption2, this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->move(kLabel2Left, 3);
    m_label2->setBuddy(m_totalSpin->EditControl());
    FitCaptions();
    // The lambdas call virtual methods, so an override in a derived class receives the change too.
    connect(m_currentSpin, &TCLVSpinEditXP::OnChange, this, [this] { CurrentChange(); });
    connect(m_totalSpin, &TCLVSpinEditXP::OnChange, this, [this] { TotalChange(); });
    SetPanelCaption(QString());
}

void TCLVTrackEx::FitCaptions()
{
    // m_label2 is the last child the constructor creates, so while it is null the row is
    // incomplete and cannot be laid out.
    if (!m_label2)
        return;
    for (QLabel *label : {m_label1, m_label2})
        label->adjustSize();
    constexpr int gap = 2;
    // Works left to right, because each position depends on the one before. QRect::right() is the
    // last pixel inside, hence the + 1. With a first label 70 wide, the spin goes to max(64, 72) =
    // 72 and ends at pixel 136, so the second label goes to max(139, 147) = 147.
    m_currentSpin->move(qMax(m_edit1Left, m_label1->geometry().right() + 1 + gap), m_currentSpin->y());
    m_label2->move(qMax(kLabel2Left, m_currentSpin->geometry().right() + 1 + 5 * gap), m_label2->y());
    m_totalSpin->move(qMax(m_edit2Left, m_label2->geometry().right() + 1 + gap), m_totalSpin->y());
}

void TCLVTrackEx::SetcEnabled(bool value)
{
    m_cEnabled = value;
    // The disabled colour is read only here, so a new one set with SetDisabledColor shows after
    // the next SetcEnabled(false).
    const QColor colour = value ? ClvWindowColor() : m_disabledColor;
    for (TCLVSpinEditXP *spin : {m_currentSpin, m_totalSpin}) {
        spin->SetControlEnabled(value);
        spin->SetControlColor(colour);
        spin->SetSpinColor(colour);
    }
}

void TCLVTrackEx::SetEdit1Left(int value)
{
    m_edit1Left = value;
    m_currentSpin->move(value, m_currentSpin->y());
    // Starts again from the stored left edge, so a value that would overlap the caption is
    // remembered but the spin ends up further right.
    FitCaptions();
}

void TCLVTrackEx::SetEdit2Left(int value)
{
    m_edit2Left = value;
    m_totalSpin->move(value, m_totalSpin->y());
    FitCaptions();
}

void TCLVTrackEx::SetEdit1Width(int value)
{
    m_edit1Width = value;
    m_currentSpin->resize(value, m_currentSpin->height());
    FitCaptions();
}

void TCLVTrackEx::SetEdit2Width(int value)
{
    m_edit2Width = value;
    // Nothing stands to the right of this spin, so no refit is needed.
    m_totalSpin->resize(value, m_totalSpin->height());
}

int TCLVTrackEx::Current() const
{
    return m_currentSpin->Value();
}

int TCLVTrackEx::Total() const
{
    return m_totalSpin->Value();
}

void TCLVTrackEx::SetCaption1(const QString &value)
{
    m_caption1 = value;
    m_label1->setText(value);
    FitCaptions();
}

void TCLVTrackEx::SetCaption2(const QString &value)
{
    m_caption2 = value;
    m_label2->setText(value);
    FitCaptions();
}

void TCLVTrackEx::SetTotalValue(int value)
{
    // The value goes in first and the text is emptied afterwards, so that a zero total ends up
    // blank.
    m_totalSpin->SetValue(value);
    if (value == 0)
        m_totalSpin->SetSpinEditText(QString());
}

void TCLVTrackEx::LoadCurrent(int value)
{
    // The baseline is stored before the spin changes, so a change signalled by SetValue is
    // compared with the new number. Clearing m_state last discards any mark left on the way.
    m_loadedCurrent = value;
    m_currentSpin->SetValue(value);
    m_state = false;
}

void TCLVTrackEx::LoadTotal(int value)
{
    m_loadedTotal = value;
    SetTotalValue(value);
    m_state = false;
}

void TCLVTrackEx::SetCurrentNotify(int value)
{
    m_currentSpin->SetValue(value);
    // Called directly, so m_state is brought up to date whether or not SetValue signals a change.
    CurrentChange();
}

void TCLVTrackEx::SetTotalNotify(int value)
{
    SetTotalValue(value);
    TotalChange();
}

void TCLVTrackEx::CurrentChange()
{
    // A match here clears the state only if the total matches as well. Loaded with 3 of 12,
    // showing 4 of 12 sets it; going back to 3 clears it, but with a total of 10 it would stay
    // set.
    if (Current() == m_loadedCurrent) {
        if (Total() == m_loadedTotal)
            m_state = false;
    } else {
        m_state = true;
    }
}

void TCLVTrackEx::TotalChange()
{
    if (Total() == m_loadedTotal) {
        if (Current() == m_loadedCurrent)
            m_state = false;
    } else {
        m_state = true;
    }
}
