#include "RemoveItemsForm.h"

#include "DatabaseGuiContext.h"

#include "database/core/ManagementDataModule.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "platform/LoggerUnit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TRemoveItemsForm::TRemoveItemsForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RemoveItemsForm"));
    setWindowTitle(QStringLiteral("Remove Items"));

    auto *layout = new QVBoxLayout(this);
    QueryLabel = new QLabel(QStringLiteral("Remove the %d selected items?"), this);
    QueryLabel->setObjectName(QStringLiteral("QueryLabel"));
    QFont bold = QueryLabel->font();
    bold.setBold(true);
    QueryLabel->setFont(bold);
    QueryLabel->setWordWrap(true);
    DBOnlyRadioButton = new QRadioButton(QStringLiteral("Remove items from database only"), this);
    DBOnlyRadioButton->setObjectName(QStringLiteral("DBOnlyRadioButton"));
    DBOnlyRadioButton->setChecked(true);
    FileAndDBRadioButton =
        new QRadioButton(QStringLiteral("Remove items from the database and from the computer"), this);
    FileAndDBRadioButton->setObjectName(QStringLiteral("FileAndDBRadioButton"));
    layout->addWidget(QueryLabel);
    layout->addWidget(DBOnlyRadioButton);
    layout->addWidget(FileAndDBRadioButton);

    auto *buttons = new QDialogButtonBox(this);
    OKButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
}

int TRemoveItemsForm::ask(const QString &question, bool &databaseOnly)
{
    TRemoveItemsForm form(QApplication::activeWindow());
    form.QueryLabel->setText(question);
    const int result = form.exec();
    if (result == QDialog::Accepted)
        databaseOnly = form.DBOnlyRadioButton->isChecked();
    return result;
}

int TRemoveItemsForm::AskForItems(int count, bool &databaseOnly)
{
    const QString text = TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("Misc Strings"), 67, QStringLiteral("Remove the %d selected items?"));
    return ask(FormatLogText(text, {count}), databaseOnly);
}

int TRemoveItemsForm::AskForAlbum(int pictureId, bool &databaseOnly)
{
    QString album;
    if (TManagementDataModule *management = DatabaseGuiContext().Management)
        management->GetAlbumName(pictureId, album);
    const QString text = TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), 74,
                                                                  QStringLiteral("Remove the album \"%s\"?"));
    return ask(FormatLogText(text, {album}), databaseOnly);
}

int TRemoveItemsForm::AskForPath(int count, bool &databaseOnly)
{
    const QString text = TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("Misc Strings"), 78, QStringLiteral("Remove the %d items of the selected folder?"));
    return ask(FormatLogText(text, {count}), databaseOnly);
}
