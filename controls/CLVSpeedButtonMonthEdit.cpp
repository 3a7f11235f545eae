#include "CLVSpeedButtonMonthEdit.h"

#include "EditMaskConverter.h"

#include <QCheckBox>
#include <QLocale>

TCLVSpeedButtonMonthEdit::TCLVSpeedButtonMonthEdit(QWidget *parent)
    : TCLVPanel(parent), m_lockedColor(ClvLockedColor())
{
    resize(width(), 21);
    m_lockBox = CreateLockBox();
    m_lockBox->setObjectName(QStringLiteral("LockCheckBox"));
    m_lockBox->setEnabled(false);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Editor"));
    m_edit->setGeometry(50, 0, 80, 21);
    m_edit->setFrame(false);
    m_edit->setReadOnly(true);
    m_edit->setEnabled(false);
    ClvPaintEditor(m_edit, ClvOffColor());
    m_editButton = new QToolButton(this);
    m_editButton->setObjectName(QStringLiteral("EditButton"));
    m_editButton->setAutoRaise(true);
    m_editButton->setFocusPolicy(Qt::NoFocus);
    m_editButton->setGeometry(109, 0, 21, 21);
    m_editButton->setEnabled(false);
    m_button = new TCLVSaveFieldButton(this);
    m_button->setObjectName(QStringLiteral("SaveFieldButton"));
    m_button->setGeometry(130, 0, 21, 21);
    setFocusProxy(m_edit);

    connect(m_lockBox, &QCheckBox::toggled, this, &TCLVSpeedButtonMonthEdit::LockCheckBoxClick);
    connect(m_button, &QToolButton::clicked, this, &TCLVSpeedButtonMonthEdit::SaveFieldButtonClick);
    connect(m_editButton, &QToolButton::clicked, this, &TCLVSpeedButtonMonthEdit::EditButtonClick);
    new TCLVLockKeyFilter(m_edit, [this] { SetLocked(!Locked()); });

    const QString format = QLocale().dateFormat(QLocale::ShortFormat).toUpper();
    for (const QChar c : format) {
        if ((c == QLatin1Char('D') || c == QLatin1Char('M')) && !m_dateOrder.contains(c))
            m_dateOrder += c;
    }
    m_month = 1;
    m_day = 1;
    ShowDate();
}

void TCLVSpeedButtonMonthEdit::ShowDate()
{
    if (m_dateOrder.isEmpty()) {
        m_edit->clear();
        return;
    }
    const QString day = QStringLiteral("%1").arg(m_day, 2, 10, QLatin1Char('0'));
    const QString month = QStringLiteral("%1").arg(m_month, 2, 10, QLatin1Char('0'));
    const QChar separator = LocaleDateSeparator();
    if (m_dateOrder.at(0) == QLatin1Char('D'))
        m_edit->setText(day + separator + month);
    else
        m_edit->setText(month + separator + day);
}

void TCLVSpeedButtonMonthEdit::SetcEnabled(bool value)
{
    m_cEnabled = value;
    if (!value) {
        m_lockBox->setEnabled(false);
        m_edit->setEnabled(false);
        ClvPaintEditor(m_edit, ClvOffColor());
        m_editButton->setEnabled(false);
        m_button->setEnabled(false);
        return;
    }
    m_button->setEnabled(true);
    if (m_button->Down()) {
        m_lockBox->setEnabled(true);
        m_editButton->setEnabled(true);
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
        m_editButton->setEnabled(false);
    }
}

void TCLVSpeedButtonMonthEdit::SetEditButtonGlyph(const QPixmap &glyph)
{
    m_editButtonGlyph = glyph;
    m_editButton->setIcon(ClvGlyphIcon(glyph, 1));
}

void TCLVSpeedButtonMonthEdit::SetButtonLeft(int value)
{
    m_button->move(value, m_button->y());
    m_editButton->move(value - 21, m_editButton->y());
}

void TCLVSpeedButtonMonthEdit::SetSaveField(bool value)
{
    m_button->SetDown(value);
    SaveFieldButtonClick();
}

int TCLVSpeedButtonMonthEdit::MaxLength() const
{
    return TCLVTypingLimit::LimitOf(m_edit);
}

void TCLVSpeedButtonMonthEdit::SetMaxLength(int value)
{
    TCLVTypingLimit::SetLimitOf(m_edit, value);
}

void TCLVSpeedButtonMonthEdit::SetMonth(int value)
{
    m_month = value;
    ShowDate();
    m_state = m_month != m_loadedMonth;
}

void TCLVSpeedButtonMonthEdit::SetDay(int value)
{
    m_day = value;
    ShowDate();
    m_state = m_day != m_loadedDay;
}

bool TCLVSpeedButtonMonthEdit::Locked() const
{
    return m_lockBox->isChecked();
}

void TCLVSpeedButtonMonthEdit::SetLocked(bool value)
{
    m_lockBox->setChecked(value);
}

void TCLVSpeedButtonMonthEdit::SetLockedColor(const QColor &colour)
{
    m_lockedColor = colour;
    if (m_lockBox->isChecked())
        ClvPaintEditor(m_edit, m_lockedColor);
}

int TCLVSpeedButtonMonthEdit::ChkWidth() const
{
    return m_lockBox->width();
}

QString TCLVSpeedButtonMonthEdit::ChkCaption() const
{
    return m_lockBox->text();
}

QColor TCLVSpeedButtonMonthEdit::CheckColor() const
{
    return m_lockBox->palette().color(QPalette::WindowText);
}

void TCLVSpeedButtonMonthEdit::SetCheckColor(const QColor &colour)
{
    QPalette palette = m_lockBox->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_lockBox->setPalette(palette);
}

void TCLVSpeedButtonMonthEdit::EditButtonClick()
{
    emit OnEditButtonClick();
}

void TCLVSpeedButtonMonthEdit::SaveFieldButtonClick()
{
    if (!m_button->PushButton()) {
        emit OnButtonClick();
        return;
    }
    if (m_button->Down()) {
        m_editButton->setEnabled(true);
        m_lockBox->setEnabled(true);
        m_edit->setEnabled(true);
        if (m_lockBox->isChecked()) {
            ClvPaintEditor(m_edit, m_lockedColor);
            m_edit->setEnabled(false);
        } else {
            ClvPaintEditor(m_edit, ClvWindowColor());
        }
    } else {
        m_editButton->setEnabled(false);
        m_lockBox->setEnabled(false);
        m_edit->setEnabled(false);
        ClvPaintEditor(m_edit, ClvOffColor());
    }
    m_state = !(m_button->Down() == m_loadedSaveField && m_month == m_loadedMonth && m_day == m_loadedDay);
}

void TCLVSpeedButtonMonthEdit::LockCheckBoxClick()
{
    if (m_lockBox->isChecked()) {
        ClvPaintEditor(m_edit, m_lockedColor);
        m_edit->setEnabled(false);
    } else {
        ClvPaintEditor(m_edit, ClvOffColor());
        m_edit->setEnabled(true);
    }
    emit OnCheckBoxClick();
}
