/*
 * Pairs each listed file with an ID3 v1 and an ID3 v2 tag file and imports the pairs when the
 * dialog is accepted. SetFiles fills the tree and m_rows in the same order, so a tree index is
 * also an index into m_rows. The browse handlers store a chosen path in the selected row, and
 * UpdateSelection shows that row's paths again when the selection moves. Nothing is imported until
 * accept() hands m_rows to TagFileExchange, so Cancel drops the choices.
 */
#include "ImportTagsToolBaseForm.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

TImportTagsToolBaseForm::TImportTagsToolBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("ImportTagsToolBaseForm"));
    setWindowTitle(QStringLiteral("Import Tags"));
    ATTitlePanel->SetTitle(QStringLiteral("Import Tags"));
    ATTitlePanel->SetCaption(QStringLiteral("Select the tags that you would like to import on the files"));
    resize(560, 420);

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(12, 8, 12, 4);
    FileList = new QTreeWidget(ClientArea);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setRootIsDecorated(false);
    FileList->setColumnCount(1);
    FileList->header()->setStretchLastSection(true);
    // Builds one label, edit and button and hands them back through the reference parameters. They
    // are placed in the grid further down, after the list.
    const auto row = [this](const char *labelName, const QString &caption, const char *editName,
                            const char *buttonName, QLabel *&label, QLineEdit *&edit, QPushButton *&button) {
        label = new QLabel(caption, ClientArea);
        label->setObjectName(QLatin1String(labelName));
        edit = new QLineEdit(ClientArea);
        edit->setObjectName(QLatin1String(editName));
        // Typed text would not reach m_rows, which is what accept() imports, so the edit takes no
        // input.
        edit->setReadOnly(true);
        label->setBuddy(edit);
        button = new QPushButton(QStringLiteral("..."), ClientArea);
        button->setObjectName(QLatin1String(buttonName));
    };
    row("ID31Label", QStringLiteral("ID3 v&1 File:"), "ID31Edit", "ID31BrowseButton", ID31Label, ID31Edit,
        ID31BrowseButton);
    row("ID32Label", QStringLiteral("ID3 v&2 File:"), "ID32Edit", "ID32BrowseButton", ID32Label, ID32Edit,
        ID32BrowseButton);
    grid->addWidget(FileList, 0, 0, 1, 3);
    grid->addWidget(ID31Label, 1, 0);
    grid->addWidget(ID31Edit, 1, 1);
    grid->addWidget(ID31BrowseButton, 1, 2);
    grid->addWidget(ID32Label, 2, 0);
    grid->addWidget(ID32Edit, 2, 1);
    grid->addWidget(ID32BrowseButton, 2, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    AddOKCancelButtons(OKButton, CancelButton);

    ChooseFile = [this](const QString &caption, const QString &filter) {
        return QFileDialog::getOpenFileName(this, caption, QString(), filter);
    };
    connect(FileList, &QTreeWidget::itemSelectionChanged, this, &TImportTagsToolBaseForm::UpdateSelection);
    connect(ID31BrowseButton, &QPushButton::clicked, this, &TImportTagsToolBaseForm::BrowseID31);
    connect(ID32BrowseButton, &QPushButton::clicked, this, &TImportTagsToolBaseForm::BrowseID32);
    // No row is selected yet, so this call starts the six tag file controls disabled.
    UpdateSelection();
}

void TImportTagsToolBaseForm::SetFiles(const QStringList &files)
{
    FileList->clear();
    m_rows.clear();
    for (const QString &file : files) {
        // The row goes in before its tree item, so an item's index has its entry in m_rows. Both
        // tag paths start empty.
        m_rows << TTagImportRow{file, QString(), QString()};
        new QTreeWidgetItem(FileList, {file});
    }
    // Clearing the tree drops the selection, so the edits must be emptied and the controls
    // switched off here.
    UpdateSelection();
}

int TImportTagsToolBaseForm::Execute()
{
    auto engine = TTranslationEngine::Create();
    FormTranslation::TranslateForm(*engine, this);
    FileList->setHeaderLabels(
        {engine->GetTextDef(QStringLiteral("ImportTagsToolBaseForm"), 3, QStringLiteral("File Name"))});
    return exec();
}

int TImportTagsToolBaseForm::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = FileList->selectedItems();
    // The tree keeps its default single selection, so the first item is the one selected. With
    // none selected the result is -1, which callers must test before indexing m_rows.
    return selected.isEmpty() ? -1 : FileList->indexOfTopLevelItem(selected.first());
}

void TImportTagsToolBaseForm::UpdateSelection()
{
    const int row = selectedRow();
    // With three rows, 0 to 2 switch the controls on; -1 switches them off and keeps m_rows.at()
    // from being reached.
    const bool on = row >= 0 && row < m_rows.size();
    for (QWidget *control : {static_cast<QWidget *>(ID31Label), static_cast<QWidget *>(ID31Edit),
                             static_cast<QWidget *>(ID31BrowseButton), static_cast<QWidget *>(ID32Label),
                             static_cast<QWidget *>(ID32Edit), static_cast<QWidget *>(ID32BrowseButton)})
        control->setEnabled(on);
    ID31Edit->setText(on ? m_rows.at(row).ID31File : QString());
    ID32Edit->setText(on ? m_rows.at(row).ID32File : QString());
}

void TImportTagsToolBaseForm::BrowseID31()
{
    const int row = selectedRow();
    if (row < 0 || row >= m_rows.size())
        return;
    const QString file =
        ChooseFile(ID31Label->text(),
                   TTranslationEngine::Create()->GetTextDef(QStringLiteral("ImportTagsToolBaseForm"), 1,
                                                            QStringLiteral("ID3 v1 Tag Files (*.TG1)")));
    // An empty answer means Cancel, and the row keeps the path it had.
    if (file.isEmpty())
        return;
    // The row is what gets imported; the edit below merely shows it.
    m_rows[row].ID31File = file;
    ID31Edit->setText(file);
}

void TImportTagsToolBaseForm::BrowseID32()
{
    const int row = selectedRow();
    if (row < 0 || row >= m_rows.size())
        return;
    const QString file =
        ChooseFile(ID32Label->text(),
                   TTranslationEngine::Create()->GetTextDef(QStringLiteral("ImportTagsToolBaseForm"), 2,
                                                            QStringLiteral("ID3 v2 Tag Files (*.TG2)")));
    if (file.isEmpty())
        return;
    m_rows[row].ID32File = file;
    ID32Edit->setText(file);
}

void TImportTagsToolBaseForm::accept()
{
    TagFileExchange::ImportTags(m_rows);
    // Changed() reports this flag, which stays false when the dialog is cancelled.
    m_imported = true;
    TDialogBaseForm::accept();
}
