/*
 * Builds a dialog of three radio groups and a tickable field list, and turns their state into the
 * options for merging ID3 v1.x and v2.x tags. UpdateState runs after each change of the field
 * scope or of a tick and enables the OK button only when there is something to merge. accept uses
 * that button's state as its gate, reads the controls through Options, merges the files handed in
 * earlier and then closes. The file list therefore has to be set before the user confirms.
 */
#include "MergeID3TagsForm.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QRadioButton *mergeRadio(QWidget *parent, QLayout *layout, const char *name, const QString &text)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1String(name));
    layout->addWidget(button);
    return button;
}

// Hands back a new button group through the reference. The constructor passes the same pointer
// three times; each earlier group lives on because its box owns it.
QGroupBox *mergeGroup(QWidget *parent, const char *name, QButtonGroup *&buttons)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(QLatin1String(name));
    // Constructing the layout on the box installs it there, which is what lets the constructor
    // fetch it with layout() for the radio buttons.
    new QVBoxLayout(box);
    buttons = new QButtonGroup(box);
    return box;
}

} // namespace

TMergeID3TagsForm::TMergeID3TagsForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("MergeID3TagsForm"));
    setWindowTitle(QStringLiteral("Merge ID3 Tags"));
    ATTitlePanel->SetTitle(QStringLiteral("Merge ID3 Tags"));
    ATTitlePanel->SetCaption(
        QStringLiteral("Copy fields between the ID3 v1.x and ID3 v2.x tags of the files"));
    resize(440, 470);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(12, 8, 12, 4);
    QButtonGroup *buttons = nullptr;
    QGroupBox *direction = mergeGroup(ClientArea, "DirectionGroupBox", buttons);
    V1IntoV2RadioButton = mergeRadio(direction, direction->layout(), "V1IntoV2RadioButton",
                                     QStringLiteral("Merge ID3 v1.x with ID3 v2.x"));
    V2IntoV1RadioButton = mergeRadio(direction, direction->layout(), "V2IntoV1RadioButton",
                                     QStringLiteral("Merge ID3 v2.x with ID3 v1.x"));
    // The radio buttons have to join their group before the next mergeGroup call points the
    // variable at another one.
    buttons->addButton(V1IntoV2RadioButton);
    buttons->addButton(V2IntoV1RadioButton);
    V1IntoV2RadioButton->setChecked(true);
    QGroupBox *content = mergeGroup(ClientArea, "ContentGroupBox", buttons);
    LeaveExistingRadioButton = mergeRadio(content, content->layout(), "LeaveExistingRadioButton",
                                          QStringLiteral("Leave existing fields unchanged"));
    OverwriteRadioButton = mergeRadio(content, content->layout(), "OverwriteRadioButton",
                                      QStringLiteral("Overwrite existing fields"));
    buttons->addButton(LeaveExistingRadioButton);
    buttons->addButton(OverwriteRadioButton);
    LeaveExistingRadioButton->setChecked(true);
    QGroupBox *scope = mergeGroup(ClientArea, "ScopeGroupBox", buttons);
    AllFieldsRadioButton =
        mergeRadio(scope, scope->layout(), "AllFieldsRadioButton", QStringLiteral("Merge all fields"));
    SpecifiedFieldsRadioButton = mergeRadio(scope, scope->layout(), "SpecifiedFieldsRadioButton",
                                            QStringLiteral("Merge the fields specified below"));
    buttons->addButton(AllFieldsRadioButton);
    buttons->addButton(SpecifiedFieldsRadioButton);
    AllFieldsRadioButton->setChecked(true);
    FieldsCheckListBox = new QListWidget(scope);
    FieldsCheckListBox->setObjectName(QStringLiteral("FieldsCheckListBox"));
    // The order matters: Options copies row i into Fields[i], so "Title" is field 0 and "Track" is
    // field 6. A name moved here has to move in TID3MergeOptions too.
    for (const char *field : {"Title", "Artist", "Album", "Year", "Genre", "Comment", "Track"}) {
        auto *item = new QListWidgetItem(QString::fromLatin1(field), FieldsCheckListBox);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    scope->layout()->addWidget(FieldsCheckListBox);
    layout->addWidget(direction);
    layout->addWidget(content);
    layout->addWidget(scope, 1);
    AddOKCancelButtons(OKButton, CancelButton);

    // Connected only now because ticking and adding items above would already emit these signals,
    // and UpdateState needs the OK button that AddOKCancelButtons has just supplied. Watching one
    // scope button is enough: the group is exclusive, so choosing the other one toggles this one
    // as well.
    connect(AllFieldsRadioButton, &QRadioButton::toggled, this, &TMergeID3TagsForm::UpdateState);
    connect(FieldsCheckListBox, &QListWidget::itemChanged, this, &TMergeID3TagsForm::UpdateState);
    UpdateState();
}

int TMergeID3TagsForm::Execute()
{
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    return exec();
}

TID3MergeOptions TMergeID3TagsForm::Options() const
{
    TID3MergeOptions options;
    options.Direction = V2IntoV1RadioButton->isChecked() ? TID3MergeOptions::TDirection::V2IntoV1
                                                         : TID3MergeOptions::TDirection::V1IntoV2;
    options.Overwrite = OverwriteRadioButton->isChecked();
    options.AllFields = AllFieldsRadioButton->isChecked();
    // Ticks are copied even while the list is disabled, so Fields can carry an earlier choice
    // although AllFields is true. The double bound keeps both the array and the list within range.
    for (int i = 0; i < TID3MergeOptions::FieldCount && i < FieldsCheckListBox->count(); ++i)
        options.Fields[i] = FieldsCheckListBox->item(i)->checkState() == Qt::Checked;
    return options;
}

// With "all fields" chosen the list is greyed but keeps its ticks. With "specified fields" and no
// tick OK is off; a single tick turns it on.
void TMergeID3TagsForm::UpdateState()
{
    const bool all = AllFieldsRadioButton->isChecked();
    FieldsCheckListBox->setEnabled(!all);
    bool ticked = false;
    for (int i = 0; i < FieldsCheckListBox->count(); ++i)
        ticked = ticked || FieldsCheckListBox->item(i)->checkState() == Qt::Checked;
    OKButton->setEnabled(all || ticked);
}

void TMergeID3TagsForm::accept()
{
    // A direct call can get here without a click on the button, so the rule that something must be
    // chosen is checked again.
    if (!OKButton->isEnabled())
        return;
    // The flag is set before the base class closes the dialog and emits its signals, so a handler
    // that asks Changed() already sees the merge.
    TID3Merge::MergeFiles(m_files, Options());
    m_merged = true;
    TDialogBaseForm::accept();
}
