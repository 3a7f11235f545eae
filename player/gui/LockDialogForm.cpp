/*
 * Asks for one password in a modal dialog and hands it back only if it was accepted and holds
 * text. Execute builds the dialog on the stack, stores the caller's texts in it and blocks in
 * exec; the first showEvent translates the form and then lays those texts over it. A file-wide
 * pointer follows the dialog's lifetime so that other code can reach the open one.
 */
#include "LockDialogForm.h"

#include "player/core/PlaylistLock.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Not owned: the dialog constructed last, or null once that one is destroyed.
TLockDialogForm *g_openLockDialog = nullptr;

} // namespace

TLockDialogForm::TLockDialogForm(QWidget *owner) : TDialogBaseForm(owner)
{
    g_openLockDialog = this;
    setObjectName(QStringLiteral("LockDialogForm"));
    setWindowTitle(QStringLiteral("Password Lock Playlist"));
    setModal(true);
    ATTitlePanel->SetCaption(QStringLiteral("A password locked playlist cannot be deleted or changed"));
    ATTitlePanel->SetTitle(QStringLiteral("Enter the password for the playlist"));
    resize(488, 184);

    Label1 = new QLabel(QStringLiteral("&Password: (Cannot be blank, and max 20 characters)"), ClientArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    PasswordEdit = new QLineEdit(ClientArea);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setMaxLength(PlaylistLock::kMaxPasswordLength);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    Label1->setBuddy(PasswordEdit);
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->addWidget(Label1);
    layout->addWidget(PasswordEdit);
    layout->addStretch(1);

    AddOKCancelButtons(OKButton, CancelButton);
    // The edit starts empty and textChanged has not fired yet, so the button's first state is set
    // by hand.
    OKButton->setEnabled(false);
    connect(PasswordEdit, &QLineEdit::textChanged, this, &TLockDialogForm::PasswordEditChange);
    PasswordEdit->setFocus();
}

TLockDialogForm::~TLockDialogForm()
{
    // A newer dialog may have taken the pointer over; destroying an older one then leaves it
    // alone.
    if (g_openLockDialog == this)
        g_openLockDialog = nullptr;
}

TLockDialogForm *TLockDialogForm::Current()
{
    return g_openLockDialog;
}

bool TLockDialogForm::Execute(QWidget *owner, QString &password, const QString &caption, const QString &title,
                              const QString &text)
{
    TLockDialogForm dialog(owner);
    // Must be set before exec, because showEvent reads these texts only on the first show.
    dialog.m_callerCaption = caption;
    dialog.m_callerTitle = title;
    dialog.m_callerText = text;
    // On cancel the caller's password keeps its old value.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    password = dialog.Password();
    return !password.isEmpty();
}

QString TLockDialogForm::Password() const
{
    return PasswordEdit->text();
}

void TLockDialogForm::showEvent(QShowEvent *event)
{
    if (!m_translated) {
        m_translated = true;
        FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
        // The names shift here: the caller's caption becomes the window title, its title the
        // panel's title and its text the panel's caption.
        if (!m_callerCaption.isEmpty())
            setWindowTitle(m_callerCaption);
        if (!m_callerTitle.isEmpty())
            ATTitlePanel->SetTitle(m_callerTitle);
        if (!m_callerText.isEmpty())
            ATTitlePanel->SetCaption(m_callerText);
    }
    TDialogBaseForm::showEvent(event);
    PasswordEdit->setFocus();
}

void TLockDialogForm::PasswordEditChange(const QString &text)
{
    OKButton->setEnabled(!text.isEmpty());
}
