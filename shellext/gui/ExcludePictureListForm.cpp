/*
 * Lets the user edit the expressions that keep pictures out. All editing happens on the rows of
 * the list widget: the constructor fills them from the data module, and the handlers then add,
 * change or remove rows without touching the database. Only OKClicked writes, handing over the
 * whole list at once, so Cancel leaves the stored list as it was. The edit field always works on
 * the current row, and updateControls has to run after a change that may move or remove that row.
 */
#include "ExcludePictureListForm.h"

#include "ZvShellExtDataModuleUnit.h"
#include "ZvShellExtTexts.h"

#include "foundation/core/MessageService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

TExcludePictureListForm::TExcludePictureListForm(TZvShellExtDataModule &data, QWidget *owner)
    : QDialog(owner), m_data(data)
{
    setObjectName(QStringLiteral("ExcludePictureListForm"));
    setWindowTitle(QStringLiteral("Exclude Picture List"));
    resize(380, 340);
    auto *grid = new QGridLayout(this);
    auto *note = new QLabel(
        QStringLiteral("Any picture filenames containing one of the expressions below will not be added."),
        this);
    note->setWordWrap(true);
    grid->addWidget(note, 0, 0, 1, 2);
    ExpressionList = new QListWidget(this);
    ExpressionList->setObjectName(QStringLiteral("ExpressionList"));
    grid->addWidget(ExpressionList, 1, 0, 3, 1);
    AddButton = new QPushButton(QStringLiteral("Add"), this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    RemoveButton = new QPushButton(QStringLiteral("Remove"), this);
    RemoveButton->setObjectName(QStringLiteral("RemoveButton"));
    grid->addWidget(AddButton, 1, 1);
    grid->addWidget(RemoveButton, 2, 1);
    auto *label = new QLabel(QStringLiteral("&Expression:"), this);
    ExpressionEdit = new QLineEdit(this);
    ExpressionEdit->setObjectName(QStringLiteral("ExpressionEdit"));
    label->setBuddy(ExpressionEdit);
    grid->addWidget(label, 4, 0, 1, 2);
    grid->addWidget(ExpressionEdit, 5, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 6, 0, 1, 2);

    QStringList expressions;
    // A list that cannot be read is reported here, so the exception does not leave the constructor
    // and the dialog still opens.
    try {
        m_data.LoadExcludeList(expressions);
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
    }
    ExpressionList->addItems(expressions);

    connect(ExpressionList, &QListWidget::itemClicked, this, &TExcludePictureListForm::ListClicked);
    // textEdited reports only what the user types, not setText or clear. With textChanged, the
    // clear in RemoveClicked would blank the row that becomes current after the removed one.
    connect(ExpressionEdit, &QLineEdit::textEdited, this, &TExcludePictureListForm::ExpressionEdited);
    connect(AddButton, &QPushButton::clicked, this, &TExcludePictureListForm::AddClicked);
    connect(RemoveButton, &QPushButton::clicked, this, &TExcludePictureListForm::RemoveClicked);
    connect(OKButton, &QPushButton::clicked, this, &TExcludePictureListForm::OKClicked);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // No click has arrived yet, so the first state of the edit field and the Remove button is set
    // here.
    updateControls();
}

void TExcludePictureListForm::updateControls()
{
    const bool selected = ExpressionList->currentItem() != nullptr;
    ExpressionEdit->setEnabled(selected);
    RemoveButton->setEnabled(selected);
}

void TExcludePictureListForm::ListClicked()
{
    if (QListWidgetItem *item = ExpressionList->currentItem())
        ExpressionEdit->setText(item->text());
    updateControls();
}

void TExcludePictureListForm::ExpressionEdited(const QString &text)
{
    if (QListWidgetItem *item = ExpressionList->currentItem())
        item->setText(text);
}

void TExcludePictureListForm::AddClicked()
{
    QString caption;
    QString prompt;
    ShellMiscString(47, caption);
    ShellMiscString(48, prompt);
    QInputDialog input(this);
    input.setObjectName(QStringLiteral("InputQuery"));
    input.setWindowTitle(caption);
    input.setLabelText(prompt);
    // Cancel and an empty entry both leave the list alone. A text that is already listed is
    // accepted as a second row.
    if (input.exec() != QDialog::Accepted || input.textValue().isEmpty())
        return;
    ExpressionList->addItem(input.textValue());
}

void TExcludePictureListForm::RemoveClicked()
{
    // takeItem hands the row over to the caller, so it has to be deleted here. Without a current
    // row the index is -1, takeItem returns null and the delete does nothing.
    delete ExpressionList->takeItem(ExpressionList->currentRow());
    ExpressionEdit->clear();
    updateControls();
}

void TExcludePictureListForm::OKClicked()
{
    // Typing can leave a row empty, and such rows are dropped here: rows "a", "" and "b" are saved
    // as "a" and "b". An empty expression would be found in every file name.
    QStringList expressions;
    for (int i = 0; i < ExpressionList->count(); ++i)
        if (!ExpressionList->item(i)->text().isEmpty())
            expressions << ExpressionList->item(i)->text();
    try {
        m_data.SaveExcludeList(expressions);
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
        // The dialog stays open after a failed save, so the user's edits are kept for another try.
        return;
    }
    accept();
}
