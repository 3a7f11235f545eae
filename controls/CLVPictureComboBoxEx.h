#pragma once

#include "PictureComboBox.h"

// The rating picker of the quick tag editor: remembers the item it was loaded
// with and reports whether the shown item differs.
class TCLVPictureComboBoxEx : public TPictureComboBox {
    Q_OBJECT
public:
    explicit TCLVPictureComboBoxEx(QWidget *parent = nullptr);

    QColor DisabledColor() const { return m_disabledColor; }
    void SetDisabledColor(const QColor &colour) { m_disabledColor = colour; }
    bool State() const { return m_state; }
    bool GetState() const { return m_state; }
    void SetState(bool value) { m_state = value; }
    bool cEnabled() const { return m_cEnabled; }
    void SetcEnabled(bool value);

    void LoadItemIndex(int index);

signals:
    void OnComboExit();
    void OnComboChange();

protected:
    virtual void ComboExit();
    virtual void ComboChange();
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_loadedText;
    bool m_state = false;
    bool m_cEnabled = true;
    QColor m_disabledColor;
};
