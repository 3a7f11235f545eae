/*
 * Lets the user pick two different tag fields and passes such a pair to the engine that exchanges
 * their values in a file. Both boxes are filled from TTagSwitchManager::FieldNames, and FieldA and
 * FieldB index the same list, so a row means the same field in each place. The dialog changes no
 * file itself; TTagSwitchTool does that, one file per call.
 */
#include "SwitchTagsToolBaseForm.h"

#include "tools/core/TagSwitchManager.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TSwitchTagsToolBaseForm::TSwitchTagsToolBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("SwitchTagsToolBaseForm"));
    setWindowTitle(QStringLiteral("Switch Tags"));
    ATTitlePanel->SetTitle(QStringLiteral("Switch Tags"));
    ATTitlePanel->SetCaption(QStringLiteral("Select the two fields whose values are exchanged"));
    resize(380, 210);

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(12, 12, 12, 4);
    const auto combo = [this](const char *name) {
        auto *box = new QComboBox(ClientArea);
        box->setObjectName(QLatin1String(name));
        box->addItems(TTagSwitchManager::FieldNames());
        box->setCurrentIndex(0);
        // Connected after the box is filled, so the handler does not run while WithComboBox is
        // still null.
        connect(box, &QComboBox::currentIndexChanged, this, &TSwitchTagsToolBaseForm::UpdateOKButton);
        return box;
    };
    SwitchLabel = new QLabel(QStringLiteral("&Switch"), ClientArea);
    SwitchLabel->setObjectName(QStringLiteral("SwitchLabel"));
    SwitchComboBox = combo("SwitchComboBox");
    SwitchLabel->setBuddy(SwitchComboBox);
    WithLabel = new QLabel(QStringLiteral("&With"), ClientArea);
    WithLabel->setObjectName(QStringLiteral("WithLabel"));
    WithComboBox = combo("WithComboBox");
    WithLabel->setBuddy(WithComboBox);
    grid->addWidget(SwitchLabel, 0, 0);
    grid->addWidget(SwitchComboBox, 0, 1);
    grid->addWidget(WithLabel, 1, 0);
    grid->addWidget(WithComboBox, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    AddOKCancelButtons(OKButton, CancelButton);
    // Both boxes start at index 0, so this call disables OK until the user changes one.
    UpdateOKButton();
}

int TSwitchTagsToolBaseForm::Execute()
{
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    return exec();
}

QString TSwitchTagsToolBaseForm::FieldA() const
{
    // Looked up by index and not by the box's text, so a translated text cannot alter the name. An
    // index of -1 gives an empty string.
    return TTagSwitchManager::FieldNames().value(SwitchComboBox->currentIndex());
}

QString TSwitchTagsToolBaseForm::FieldB() const
{
    return TTagSwitchManager::FieldNames().value(WithComboBox->currentIndex());
}

void TSwitchTagsToolBaseForm::UpdateOKButton()
{
    if (OKButton)
        OKButton->setEnabled(SwitchComboBox->currentIndex() != WithComboBox->currentIndex());
}

void TTagSwitchTool::SwitchFields(const QString &fileName, const QString &fieldA, const QString &fieldB)
{
    // An unreadable file is passed over; a failed commit was shown by the writer.
    TTagSwitchManager::SwitchFields(fileName, fieldA, fieldB);
}
