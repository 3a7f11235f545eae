/*
 * Tracks whether the shown text differs from the text last loaded, refreshing that flag on each
 * index change and on leaving the field.
 */
#include "CLVPictureComboBoxEx.h"

#include "CLVEditCommon.h"

#include <QFocusEvent>
#include <QSignalBlocker>

TCLVPictureComboBoxEx::TCLVPictureComboBoxEx(QWidget *parent)
    : TPictureComboBox(parent), m_disabledColor(ClvOffColor())
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] { ComboChange(); });
}

void TCLVPictureComboBoxEx::SetcEnabled(bool value)
{
    m_cEnabled = value;
    setEnabled(value);
    SetBackgroundColour(value ? ClvWindowColor() : m_disabledColor);
}

void TCLVPictureComboBoxEx::LoadItemIndex(int index)
{
    {
        // Blocked, or the index change would run ComboChange and announce the load as an edit.
        const QSignalBlocker blocker(this);
        setCurrentIndex(index);
    }
    m_loadedText = currentText();
    m_state = false;
}

void TCLVPictureComboBoxEx::ComboChange()
{
    m_state = currentText() != m_loadedText;
    emit OnComboChange();
}

void TCLVPictureComboBoxEx::ComboExit()
{
    emit OnComboExit();
    ComboChange();
}

void TCLVPictureComboBoxEx::focusOutEvent(QFocusEvent *event)
{
    TPictureComboBox::focusOutEvent(event);
    // Opening a popup takes the focus too; that isn't leaving the field.
    if (event->reason() != Qt::PopupFocusReason && !hasFocus())
        ComboExit();
}
