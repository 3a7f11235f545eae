/*
 * Builds a modal question with two radio buttons and hands the answer back through static calls,
 * so a caller need not handle the dialog itself. The Ask functions first compose their question
 * from translated strings, then pass it to ask, which creates the form on the stack, puts the
 * question into the label and runs it. The constructor translates the form's fixed texts; the
 * question is set after that, so it replaces whatever the label held.
 */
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

namespace {

// The question of "Misc Strings" many for count items; for one item that of one, when the
// language file has it.
QString countQuestion(int many, int one, const char *english, int count)
{
    const auto engine = TTranslationEngine::Create();
    // The text for many is fetched first because it is also the fallback for one: with count 1 and
    // no singular entry, the user reads the plural wording with 1 filled in.
    const QString text =
        engine->GetTextDef(QStringLiteral("Misc Strings"), many, QString::fromLatin1(english));
    return FormatLogText(count == 1 ? engine->GetTextDef(QStringLiteral("Misc Strings"), one, text) : text,
                         {count});
}

} // namespace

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
    // Deleting from the computer takes a deliberate second choice; accepting the dialog untouched
    // yields databaseOnly true.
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

    // Comes after all widgets are built, since it works on the finished form.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
}

// The form lives only for this call, so the radio button has to be read here, before it is
// destroyed.
int TRemoveItemsForm::ask(const QString &question, bool &databaseOnly)
{
    TRemoveItemsForm form(QApplication::activeWindow());
    form.QueryLabel->setText(question);
    const int result = form.exec();
    if (result == QDialog::Accepted)
        databaseOnly = form.DBOnlyRadioButton->isChecked();
    return result;
}

// Three items use string 67; a single item uses string 106, or 67 when 106 is not there.
int TRemoveItemsForm::AskForItems(int count, bool &databaseOnly)
{
    return ask(countQuestion(67, 106, "Remove the %d selected items?", count), databaseOnly);
}

int TRemoveItemsForm::AskForAlbum(int pictureId, bool &databaseOnly)
{
    // Without the data module the name stays empty and the question is still asked.
    QString album;
    if (TManagementDataModule *management = DatabaseGuiContext().Management)
        management->GetAlbumName(pictureId, album);
    const QString text = TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), 74,
                                                                  QStringLiteral("Remove the album \"%s\"?"));
    return ask(FormatLogText(text, {album}), databaseOnly);
}

// Same scheme as AskForItems, with string 78 for many and 107 for one.
int TRemoveItemsForm::AskForPath(int count, bool &databaseOnly)
{
    return ask(countQuestion(78, 107, "Remove the %d items of the selected folder?", count), databaseOnly);
}
