#include "DialogBase.h"

#include "TitlePanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TDialogBaseForm::TDialogBaseForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("DialogBaseForm"));
    resize(448, 355);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ATTitlePanel = new TTitlePanel(this);
    ATTitlePanel->SetWrapsCaption(true);
    layout->addWidget(ATTitlePanel);

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(ClientArea, 1);

    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(8, 0, 7, 8);
    bottom->setSpacing(8);
    BottomBevel = new QFrame(this);
    BottomBevel->setObjectName(QStringLiteral("BottomBevel"));
    BottomBevel->setFrameShape(QFrame::HLine);
    BottomBevel->setFrameShadow(QFrame::Sunken);
    bottom->addWidget(BottomBevel);
    ButtonLayout = new QHBoxLayout;
    ButtonLayout->addStretch(1);
    bottom->addLayout(ButtonLayout);
    layout->addLayout(bottom);
}

void TDialogBaseForm::AddOKCancelButtons(QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setAutoDefault(false);
    ButtonLayout->addWidget(ok);
    ButtonLayout->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
