#pragma once

// The password dialog of the playlist locks: one hidden-echo edit of at most 20
// characters; OK only while it holds text.

#include "foundation/gui/DialogBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TLockDialogForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TLockDialogForm(QWidget *owner = nullptr);
    ~TLockDialogForm() override;

    // The dialog while one is open, else null.
    static TLockDialogForm *Current();

    // Shows the dialog modally; true with the entered text on OK. Empty caption,
    // title and text keep the dialog's own (translated) texts.
    static bool Execute(QWidget *owner, QString &password, const QString &caption = QString(),
                        const QString &title = QString(), const QString &text = QString());

    QString Password() const;

    QLabel *Label1 = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void PasswordEditChange(const QString &text);

    QString m_callerCaption;
    QString m_callerTitle;
    QString m_callerText;
    bool m_translated = false;
};
