/*
 * Shows a day and a month as two-digit numbers in a read-only editor, in the order of the locale's
 * short date format. The constructor works out that order once and starts at day 1, month 1,
 * switched off. The setters store a number and rebuild the text through ShowDate. The editor and
 * its edit button work only while both SetcEnabled and the save-field toggle allow it.
 */
#include "CLVSpeedButtonMonthEdit.h"

#include "EditMaskConverter.h"

#include <QCheckBox>
#include <QLocale>

TCLVSpeedButtonMonthEdit::TCLVSpeedButtonMonthEdit(QWidget *parent) : TCLVButtonLineField(parent)
{
    m_lockBox->setEnabled(false);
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
    SetEditButtonGlyph(QPixmap());
    m_button = CreateSaveFieldButton();

    connect(m_button, &QToolButton::clicked, this, &TCLVSpeedButtonMonthEdit::SaveFieldButtonClick);
    connect(m_editButton, &QToolButton::clicked, this, &TCLVSpeedButtonMonthEdit::EditButtonClick);

    // Upper case makes the day and month letters comparable, and only the first of each is kept:
    // "dd.MM.yyyy" gives "DM", "M/d/yy" gives "MD".
    const QString format = QLocale().dateFormat(QLocale::ShortFormat).toUpper();
    for (const QChar c : format) {
        if ((c == QLatin1Char('D') || c == QLatin1Char('M')) && !m_dateOrder.contains(c))
            m_dateOrder += c;
    }
    // Assigned directly, because the setters would compare 1 with the loaded 0 and mark the field
    // as changed.
    m_month = 1;
    m_day = 1;
    ShowDate();
}

void TCLVSpeedButtonMonthEdit::ShowDate()
{
    // Reading the first letter below needs a non-empty order, so a format without day and month
    // shows nothing.
    if (m_dateOrder.isEmpty()) {
        m_edit->clear();
        return;
    }
    // Padded to two digits, so day 5 shows as "05".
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
    m_button->setEnabled(value);
    const bool on = value && m_button->Down();
    EnableEditor(on);
    m_editButton->setEnabled(on);
}

void TCLVSpeedButtonMonthEdit::SetEditButtonGlyph(const QPixmap &glyph)
{
    m_editButtonGlyph = glyph;
    // A null glyph selects the default strip with its own image count; a custom one is taken as a
    // single image.
    m_editButton->setIcon(glyph.isNull() ? ClvGlyphIcon(ClvEditButtonGlyph(), ClvEditButtonGlyphCount)
                                         : ClvGlyphIcon(glyph, 1));
}

void TCLVSpeedButtonMonthEdit::SetButtonLeft(int value)
{
    TCLVButtonLineField::SetButtonLeft(value);
    // 21 is the edit button's width, so its right edge touches the save-field button.
    m_editButton->move(value - 21, m_editButton->y());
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

void TCLVSpeedButtonMonthEdit::SetLockedColor(const QColor &colour)
{
    m_lockedColor = colour;
    if (m_lockBox->isChecked())
        ClvPaintEditor(m_edit, m_lockedColor);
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
    m_editButton->setEnabled(m_button->Down());
    EnableEditor(m_button->Down());
    // The field is unchanged only if the toggle, the month and the day all match their loaded
    // values.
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
