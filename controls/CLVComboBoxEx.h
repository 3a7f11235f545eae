#pragma once

#include <QColor>
#include <QComboBox>

// A text field of the quick tag editor: remembers the text it was loaded with
// and reports whether the shown text differs.
class TCLVComboBoxEx : public QComboBox {
    Q_OBJECT
public:
    explicit TCLVComboBoxEx(QWidget *parent = nullptr);

    QColor DisabledColor() const { return m_disabledColor; }
    void SetDisabledColor(const QColor &colour) { m_disabledColor = colour; }
    bool State() const { return m_state; }
    bool GetState() const { return m_state; }
    void SetState(bool value) { m_state = value; }
    bool cEnabled() const { return m_cEnabled; }
    void SetcEnabled(bool value);

    void LoadText(const QString &text);
    // Sets the text and runs the change handling as for an edit by the user.
    void SetTextNotify(const QString &text);

signals:
    void OnComboExit();
    void OnComboChange();

protected:
    virtual void ComboExit();
    virtual void ComboChange();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void SetTextSilently(const QString &text);
    bool LeavesCombo(QFocusEvent *event) const;

    QString m_loadedText;
    bool m_state = false;
    bool m_cEnabled = true;
    QColor m_disabledColor;
};
