#pragma once

#include "foundation/gui/ToolBaseFormUnit.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Proxy-Server Configuration": the CDDB look-ups' proxy. The box enables the
// four fields; OK stores them (the password in the secret store only) with
// "Use Proxy".
class TCDDBProxyToolBaseForm : public TToolBaseForm {
    Q_OBJECT
public:
    explicit TCDDBProxyToolBaseForm(QWidget *owner = nullptr);

    // Stores the values; false (with the reason shown) when the store refused them.
    bool StoreValues();

    QCheckBox *UseProxyCheckBox = nullptr;
    QLabel *AddressLabel = nullptr;
    QLineEdit *AddressEdit = nullptr;
    QLabel *PortLabel = nullptr;
    QSpinBox *PortSpinEdit = nullptr;
    QLabel *UserLabel = nullptr;
    QLineEdit *UserEdit = nullptr;
    QLabel *PasswordLabel = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void accept() override;

private:
    void loadValues();
    void UseProxyCheckBoxClick();
};
