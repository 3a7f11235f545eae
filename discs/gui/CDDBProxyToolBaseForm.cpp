/*
 * Lets the user view and change the proxy settings kept through TRegZelvar. The constructor builds
 * the fields, loads the stored values and then matches the fields' state to the check box. OK runs
 * accept, which closes the dialog only if StoreValues succeeds, while Cancel closes it without
 * storing.
 */
#include "CDDBProxyToolBaseForm.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>

#include <exception>

namespace {

// ESettingsConvertError supplies its own QString message; other exceptions give their what() text,
// read as UTF-8.
QString proxyErrorText(const std::exception &e)
{
    if (const auto *settings = dynamic_cast<const ESettingsConvertError *>(&e))
        return settings->message();
    return QString::fromUtf8(e.what());
}

} // namespace

TCDDBProxyToolBaseForm::TCDDBProxyToolBaseForm(QWidget *owner) : TToolBaseForm(owner)
{
    setObjectName(QStringLiteral("CDDBProxyToolBaseForm"));
    setWindowTitle(QStringLiteral("Proxy-Server Configuration"));
    SetToolName(QStringLiteral("Proxy-Server Configuration"));
    resize(360, 260);

    auto *layout = new QGridLayout(ClientArea);
    layout->setContentsMargins(12, 8, 12, 8);
    UseProxyCheckBox = new QCheckBox(QStringLiteral("Use Proxy-server"), ClientArea);
    UseProxyCheckBox->setObjectName(QStringLiteral("UseProxyCheckBox"));
    layout->addWidget(UseProxyCheckBox, 0, 0, 1, 2);
    // The label is passed as a reference to the pointer, so the lambda fills the class member
    // itself. The field has to exist before the call, because it becomes the label's buddy.
    const auto row = [&](int index, QLabel *&label, const char *labelName, const QString &caption,
                         QWidget *field) {
        label = new QLabel(caption, ClientArea);
        label->setObjectName(QLatin1String(labelName));
        label->setBuddy(field);
        layout->addWidget(label, index, 0);
        layout->addWidget(field, index, 1);
    };
    AddressEdit = new QLineEdit(ClientArea);
    AddressEdit->setObjectName(QStringLiteral("AddressEdit"));
    row(1, AddressLabel, "AddressLabel", QStringLiteral("&Address"), AddressEdit);
    PortSpinEdit = new QSpinBox(ClientArea);
    PortSpinEdit->setObjectName(QStringLiteral("PortSpinEdit"));
    // The whole range of a 16-bit port number. The 80 set next is what remains visible if
    // loadValues fails before it reaches the port.
    PortSpinEdit->setRange(0, 65535);
    PortSpinEdit->setValue(80);
    row(2, PortLabel, "PortLabel", QStringLiteral("&Port"), PortSpinEdit);
    UserEdit = new QLineEdit(ClientArea);
    UserEdit->setObjectName(QStringLiteral("UserEdit"));
    row(3, UserLabel, "UserLabel", QStringLiteral("&Username"), UserEdit);
    PasswordEdit = new QLineEdit(ClientArea);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    row(4, PasswordLabel, "PasswordLabel", QStringLiteral("Pa&ssword"), PasswordEdit);
    layout->setRowStretch(5, 1);

    AddBottomSpacer("ButtonSpacer");
    OKButton = new QPushButton(QStringLiteral("OK"), BottomToolBar);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), BottomToolBar);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    BottomToolBar->addWidget(OKButton);
    BottomToolBar->addWidget(CancelButton);
    // accept is virtual, so the click reaches this class's version, which stores the values first.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(UseProxyCheckBox, &QCheckBox::toggled, this, &TCDDBProxyToolBaseForm::UseProxyCheckBoxClick);

    loadValues();
    // Called directly because toggled is sent only on a change: if the stored setting is off, the
    // box was already unchecked, no signal came, and the fields would still be enabled.
    UseProxyCheckBoxClick();
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
}

// Stops at the first setting that cannot be read. Fields filled before it keep their stored
// values, the later ones their initial state, and the dialog still opens.
void TCDDBProxyToolBaseForm::loadValues()
{
    try {
        TRegZelvar settings;
        AddressEdit->setText(settings.GetProxyAddress());
        PortSpinEdit->setValue(settings.GetProxyPort());
        UserEdit->setText(settings.GetProxyUser());
        UseProxyCheckBox->setChecked(settings.GetUseProxy());
        PasswordEdit->setText(settings.GetProxyPassword());
    } catch (const std::exception &e) {
        MessageService::ShowError(proxyErrorText(e));
    }
}

void TCDDBProxyToolBaseForm::UseProxyCheckBoxClick()
{
    const bool on = UseProxyCheckBox->isChecked();
    for (QWidget *widget :
         std::initializer_list<QWidget *>{AddressLabel, AddressEdit, PortLabel, PortSpinEdit, UserLabel,
                                          UserEdit, PasswordLabel, PasswordEdit})
        widget->setEnabled(on);
    for (QWidget *field :
         std::initializer_list<QWidget *>{AddressEdit, PortSpinEdit, UserEdit, PasswordEdit}) {
        QPalette palette = field->palette();
        // Setting a colour without a group applies it to all groups, so the disabled fields show
        // it too: white when in use, the button colour when not.
        palette.setColor(QPalette::Base, on ? QColor(Qt::white) : palette.color(QPalette::Button));
        field->setPalette(palette);
    }
}

// Returns false after showing the error, which tells accept to keep the dialog open. Values
// written before the failing one stay stored.
bool TCDDBProxyToolBaseForm::StoreValues()
{
    try {
        TRegZelvar settings;
        // The address loses surrounding spaces; user name and password are stored exactly as
        // typed.
        settings.SetProxyAddress(AddressEdit->text().trimmed());
        settings.SetProxyPort(PortSpinEdit->value());
        settings.SetProxyUser(UserEdit->text());
        settings.SetProxyPassword(PasswordEdit->text());
        // Written last, so a failure in one of the values above leaves the stored switch
        // unchanged.
        settings.SetUseProxy(UseProxyCheckBox->isChecked());
        return true;
    } catch (const std::exception &e) {
        MessageService::ShowError(proxyErrorText(e));
        return false;
    }
}

void TCDDBProxyToolBaseForm::accept()
{
    // A refused value keeps the dialog open with what the user typed.
    if (StoreValues())
        TToolBaseForm::accept();
}
