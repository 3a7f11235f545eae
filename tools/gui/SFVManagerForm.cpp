/*
 * Shows a list of files and checks them against a chosen SFV list, giving each row a status text
 * and a picture. File names, statuses and tree rows are parallel lists joined by row number, so
 * they have to grow together and keep the same order. AddFile appends to all three, CheckSFV
 * replaces statuses, and showRow brings a row's display in line with its status. The check button
 * follows the path in the edit and is tested again right before a check.
 */
#include "SFVManagerForm.h"

#include "controls/ImageList.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

TSFVManagerForm::TSFVManagerForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("SFVManagerForm"));
    setWindowTitle(QStringLiteral("SFV Checker"));
    ATTitlePanel->SetTitle(QStringLiteral("SFV Checker"));
    ATTitlePanel->SetCaption(QStringLiteral("Use this tool to verify that releases are complete"));
    resize(620, 440);

    // Places 0 and 1 stay empty, as in the lists' shared picture order.
    Images = new TImageList(16, 16, this);
    const auto icon = [this](QStyle::StandardPixmap which) {
        return style()->standardIcon(which).pixmap(16, 16).toImage();
    };
    QImage empty(16, 16, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    Images->Add(empty);
    Images->Add(empty);
    // The order of the Add calls fixes the picture numbers: after the two empty places these
    // become 2, 3 and 4, the values of ImageNotChecked, ImageOk and ImageBad.
    Images->Add(icon(QStyle::SP_MessageBoxQuestion));
    Images->Add(icon(QStyle::SP_DialogApplyButton));
    Images->Add(icon(QStyle::SP_MessageBoxCritical));

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(12, 8, 12, 4);
    SFVFileLabel = new QLabel(QStringLiteral("SFV File:"), ClientArea);
    SFVFileLabel->setObjectName(QStringLiteral("SFVFileLabel"));
    SFVFileEdit = new QLineEdit(ClientArea);
    SFVFileEdit->setObjectName(QStringLiteral("SFVFileEdit"));
    SFVFileLabel->setBuddy(SFVFileEdit);
    BrowseButton = new QPushButton(QStringLiteral("Browse..."), ClientArea);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    FileList = new QTreeWidget(ClientArea);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setRootIsDecorated(false);
    FileList->setColumnCount(2);
    FileList->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Status")});
    // Left on, this would stretch the status column over the spare width instead of letting it fit
    // its contents.
    FileList->header()->setStretchLastSection(false);
    FileList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FileList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    grid->addWidget(SFVFileLabel, 0, 0);
    grid->addWidget(SFVFileEdit, 0, 1);
    grid->addWidget(BrowseButton, 0, 2);
    grid->addWidget(FileList, 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Keeps these buttons from becoming the dialog's default when they get the focus, which
        // would take the Enter key from OK.
        b->setAutoDefault(false);
        return b;
    };
    CheckSFVButton = button("CheckSFVButton", QStringLiteral("Check SFV"));
    // Creating lists and the checker's settings are not offered.
    CreateSFVButton = button("CreateSFVButton", QStringLiteral("Create SFV"));
    CreateSFVButton->setEnabled(false);
    SettingsButton = button("SettingsButton", QStringLiteral("Settings..."));
    SettingsButton->setEnabled(false);
    OKButton = button("OKButton", QStringLiteral("OK"));
    OKButton->setDefault(true);
    ButtonLayout->insertWidget(0, CheckSFVButton);
    ButtonLayout->insertWidget(1, CreateSFVButton);
    ButtonLayout->insertWidget(2, SettingsButton);
    ButtonLayout->addWidget(OKButton);

    // Browse goes through this function object, so the file dialog can be replaced. An empty
    // result means that nothing was chosen.
    ChooseSFVFile = [this](const QString &folder) {
        QFileDialog dialog(this, QStringLiteral("Select SFV File"), folder,
                           QStringLiteral("SFV Files (*.sfv)"));
        dialog.setObjectName(QStringLiteral("OpenDialog"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("sfv"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };
    connect(BrowseButton, &QPushButton::clicked, this, &TSFVManagerForm::Browse);
    connect(CheckSFVButton, &QPushButton::clicked, this, &TSFVManagerForm::CheckSFV);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(SFVFileEdit, &QLineEdit::textChanged, this, &TSFVManagerForm::UpdateCheckButton);
    // The edit is still empty and has sent no signal, so the button's first state is set by hand.
    UpdateCheckButton();
}

// Takes any name, duplicates included, and gives each call its own row.
bool TSFVManagerForm::AddFile(const QString &fileName, qint32)
{
    m_files << fileName;
    m_statuses << TSFVChecker::NotChecked;
    // The constructor appends the item to the tree, which owns it; showRow fills in the status
    // column.
    auto *item = new QTreeWidgetItem(FileList, {fileName, QString()});
    Q_UNUSED(item);
    showRow(int(m_files.size()) - 1);
    return true;
}

int TSFVManagerForm::Execute()
{
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    // Rows added before this point have their status texts looked up once more before the dialog
    // appears.
    for (int row = 0; row < m_files.size(); ++row)
        showRow(row);
    return exec();
}

// A file that is not listed shares the question picture with an unchecked one, so only the text
// tells them apart. A missing file looks like one with a bad checksum.
int TSFVManagerForm::ImageOf(TSFVChecker::TStatus status)
{
    switch (status) {
    case TSFVChecker::Ok:
        return ImageOk;
    case TSFVChecker::BadChecksum:
    case TSFVChecker::Missing:
        return ImageBad;
    case TSFVChecker::NotChecked:
    case TSFVChecker::NotListed:
        break;
    }
    return ImageNotChecked;
}

void TSFVManagerForm::showRow(int row)
{
    // Row numbers index the tree directly, which holds only while the tree is not sorted. A number
    // out of range gives null and is ignored.
    QTreeWidgetItem *item = FileList->topLevelItem(row);
    if (!item)
        return;
    auto engine = TTranslationEngine::Create();
    QString text;
    switch (m_statuses.value(row)) {
    case TSFVChecker::NotChecked:
        text = engine->GetTextDef(QStringLiteral("SFVStrings"), 2, QStringLiteral("not checked"));
        break;
    case TSFVChecker::Ok:
        text = engine->GetTextDef(QStringLiteral("SFVStrings"), 3, QStringLiteral("OK"));
        break;
    case TSFVChecker::BadChecksum:
        text = engine->GetTextDef(QStringLiteral("SFVStrings"), 4, QStringLiteral("bad checksum"));
        break;
    case TSFVChecker::NotListed:
        text = engine->GetTextDef(QStringLiteral("SFVStrings"), 5, QStringLiteral("not listed"));
        break;
    case TSFVChecker::Missing:
        text = engine->GetTextDef(QStringLiteral("SFVStrings"), 6, QStringLiteral("missing"));
        break;
    }
    const int image = ImageOf(m_statuses.value(row));
    item->setText(1, text);
    item->setData(0, ImageIndexRole, image);
    item->setIcon(0, QIcon(QPixmap::fromImage(Images->Image(image))));
}

// Starts in the folder of the first listed file. After Cancel the edit keeps its text.
void TSFVManagerForm::Browse()
{
    const QString folder = m_files.isEmpty() ? QString() : QFileInfo(m_files.first()).absolutePath();
    const QString file = ChooseSFVFile(folder);
    if (!file.isEmpty())
        SFVFileEdit->setText(file);
    // Choosing the path already in the edit emits no textChanged, so the file is looked up again
    // here in case it has appeared or vanished since.
    UpdateCheckButton();
}

void TSFVManagerForm::UpdateCheckButton()
{
    const QString file = SFVFileEdit->text();
    // A folder or a path that does not exist leaves the button disabled.
    CheckSFVButton->setEnabled(!file.isEmpty() && QFileInfo(file).isFile());
}

void TSFVManagerForm::CheckSFV()
{
    // The list file may have gone since the last edit of its path, so the state is refreshed
    // before it is relied on.
    UpdateCheckButton();
    if (!CheckSFVButton->isEnabled())
        return;
    QList<TSFVChecker::TStatus> statuses;
    QString error;
    // After a failure, only results other than NotChecked are taken over. If a run over three
    // files stops with Ok, Missing, NotChecked, rows 0 and 1 change while row 2 keeps the status
    // of an earlier check. A completed run replaces the status of each row it returned.
    const bool done = TSFVChecker::CheckFiles(SFVFileEdit->text(), m_files, statuses, error);
    // Rows checked before a failure keep their new status.
    for (int row = 0; row < m_files.size() && row < statuses.size(); ++row)
        if (statuses.at(row) != TSFVChecker::NotChecked || done)
            m_statuses[row] = statuses.at(row);
    for (int row = 0; row < m_files.size(); ++row)
        showRow(row);
    FileList->viewport()->update();
    // The error comes last, when the rows already show what was found.
    if (!done)
        MessageService::ShowError(error);
}
