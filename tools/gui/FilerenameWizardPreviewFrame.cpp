/*
 * Lists the proposed names, takes the user's corrections and carries out the run. BuildPreview
 * must come first: it makes m_proposals from the wizard's files and the template, and RunRename
 * works on that list with the wizard's files. Model only mirrors m_proposals, so name edits and
 * action changes are written to the proposals, which the run reads. Proposal i fills rows 2i and
 * 2i + 1, and kProposalRole leads from a row back to it. After the run, copies may be entered in
 * the library or moved files put on another volume.
 */
#include "FilerenameWizardPreviewFrame.h"

#include "tools/core/FRWTemplateHandling.h"

#include "controls/ErrorLogDialogForm.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/ManagementDataModule.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/ToolFileList.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/CLVContainer.h"
#include "mainwindow/gui/IMainForm.h"
#include "mainwindow/gui/ToolFactory.h"
#include "platform/KeyStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>

namespace {

// Row data of the list: the proposal's index; -1 on information rows.
constexpr int kProposalRole = Qt::UserRole + 1;

QString previewText(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("FRW Dialog Strings"), id, QLatin1String(english));
}

// Gives null without a main form, so callers test the result before use.
TZelvarDataModule *renameLibrary()
{
    IMainForm *main = MainFormInterface();
    return main ? main->GetMainDataModule() : nullptr;
}

// Restores the cursor on every path out of the run.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; a copied object
    // would restore twice.
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

} // namespace

TFilerenameWizardPreviewFrame::TFilerenameWizardPreviewFrame(QWidget *wizard) : TAbstractWizardPageFrame(wizard)
{
    setObjectName(QStringLiteral("FilerenameWizardPreviewFrame"));
    auto *layout = new QVBoxLayout(Content());
    PreviewList = new QTreeView(Content());
    PreviewList->setObjectName(QStringLiteral("PreviewList"));
    PreviewList->setRootIsDecorated(false);
    PreviewList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Names are edited by the edit key alone because a double click already switches the action.
    PreviewList->setEditTriggers(QAbstractItemView::EditKeyPressed);
    Model = new QStandardItemModel(0, 2, this);
    Model->setHorizontalHeaderLabels({previewText(12, "Name"), previewText(13, "Action")});
    PreviewList->setModel(Model);
    // The end of a long path is what tells two names apart.
    PreviewList->setTextElideMode(Qt::ElideMiddle);
    PreviewList->header()->setStretchLastSection(false);
    PreviewList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    PreviewList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(PreviewList, 1);

    auto *groups = new QHBoxLayout;
    ActionGroup = new QGroupBox(QStringLiteral(" Action "), Content());
    ActionGroup->setObjectName(QStringLiteral("ActionGroup"));
    auto *actionLayout = new QVBoxLayout(ActionGroup);
    actionLayout->addWidget(new QLabel(QStringLiteral("Select the appropiate action:"), ActionGroup));
    ActionComboBox = new QComboBox(ActionGroup);
    ActionComboBox->setObjectName(QStringLiteral("ActionComboBox"));
    // Index 0 stands for Rename and 1 for Leave, whatever the texts say; BuildPreview later
    // replaces both texts.
    ActionComboBox->addItems({QStringLiteral("Rename"), QStringLiteral("Leave")});
    actionLayout->addWidget(ActionComboBox);
    ApplyToAllButton = new QPushButton(QStringLiteral("Apply to all"), ActionGroup);
    ApplyToAllButton->setObjectName(QStringLiteral("ApplyToAllButton"));
    actionLayout->addWidget(ApplyToAllButton);
    groups->addWidget(ActionGroup);

    VolumeGroup = new QGroupBox(QStringLiteral(" Move To Volume "), Content());
    VolumeGroup->setObjectName(QStringLiteral("VolumeGroup"));
    auto *volumeLayout = new QVBoxLayout(VolumeGroup);
    MoveToVolumeCheckBox = new QCheckBox(QStringLiteral(" Move file to another Volume"), VolumeGroup);
    MoveToVolumeCheckBox->setObjectName(QStringLiteral("MoveToVolumeCheckBox"));
    volumeLayout->addWidget(MoveToVolumeCheckBox);
    auto *volumeRow = new QHBoxLayout;
    VolumeLabel = new QLabel(QStringLiteral("Volume:"), VolumeGroup);
    VolumeLabel->setObjectName(QStringLiteral("VolumeLabel"));
    VolumeNameLabel = new QLabel(QStringLiteral("<No Volume Selected>"), VolumeGroup);
    VolumeNameLabel->setObjectName(QStringLiteral("VolumeNameLabel"));
    // The placeholder holds < and >, and a volume name may too; they must show as typed, not be
    // read as markup.
    VolumeNameLabel->setTextFormat(Qt::PlainText);
    SelectVolumeButton = new QPushButton(QStringLiteral("Select"), VolumeGroup);
    SelectVolumeButton->setObjectName(QStringLiteral("SelectVolumeButton"));
    volumeRow->addWidget(VolumeLabel);
    volumeRow->addWidget(VolumeNameLabel, 1);
    volumeRow->addWidget(SelectVolumeButton);
    volumeLayout->addLayout(volumeRow);
    groups->addWidget(VolumeGroup);
    layout->addLayout(groups);

    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);

    // setModel gives the view a new selection model, so this has to follow it, and setting another
    // model would lose the connection.
    connect(PreviewList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFilerenameWizardPreviewFrame::selectionChanged);
    connect(PreviewList, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        // Reads the role from column 0, whichever cell was hit. The grey old-name rows carry -1
        // and do not react.
        const int proposal = Model->index(index.row(), 0).data(kProposalRole).toInt();
        if (proposal < 0)
            return;
        SetAction(proposal, m_proposals.at(proposal).Action == TRenameProposal::Rename ? TRenameProposal::Leave
                                                                                       : TRenameProposal::Rename);
        // Brings the action box into line when the switched row is the selected one.
        selectionChanged();
    });
    connect(Model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        const int proposal = item->data(kProposalRole).toInt();
        // SetAction's write to column 1 also arrives here, and its text, such as "Leave", must not
        // become the file's new name.
        if (m_filling || item->column() != 0 || proposal < 0)
            return;
        m_proposals[proposal].NewName = item->text();
    });
    // activated comes only from the user's choice, so setting the index in selectionChanged does
    // not write an action back.
    connect(ActionComboBox, &QComboBox::activated, this, [this](int index) {
        const int proposal = selectedProposal();
        if (proposal >= 0)
            SetAction(proposal, index == 0 ? TRenameProposal::Rename : TRenameProposal::Leave);
    });
    connect(ApplyToAllButton, &QPushButton::clicked, this, &TFilerenameWizardPreviewFrame::ApplyToAll);
    connect(MoveToVolumeCheckBox, &QCheckBox::toggled, this, &TFilerenameWizardPreviewFrame::moveToVolumeToggled);
    connect(SelectVolumeButton, &QPushButton::clicked, this, &TFilerenameWizardPreviewFrame::selectVolumeClicked);
    selectionChanged();
    moveToVolumeToggled();
}

// Null when the owner does not offer the interface; BuildPreview and RunRename turn that into
// EIntfCastError.
IFileRenameWizardForm *TFilerenameWizardPreviewFrame::form() const
{
    return dynamic_cast<IFileRenameWizardForm *>(Owner());
}

int TFilerenameWizardPreviewFrame::GetPreviousPageIndex()
{
    const IFileRenameWizardForm *wizard = form();
    // Mode 3 takes the chosen template as it stands, so going back skips page 2.
    return wizard && wizard->GetMode() == 3 ? 1 : 2;
}

bool TFilerenameWizardPreviewFrame::CanEnableNext()
{
    // Next is held back only when all three hold. A checked box in a disabled group does not
    // count, so a run without the library is not blocked.
    return !(VolumeGroup->isEnabled() && MoveToVolumeCheckBox->isChecked() && m_volume < 0);
}

QString TFilerenameWizardPreviewFrame::actionText(quint8 action) const
{
    // What happens on disk: a copy is made unless the files are moved.
    if (action != TRenameProposal::Rename)
        return previewText(15, "Leave");
    return m_moveFiles ? previewText(14, "Rename") : previewText(18, "Copy");
}

void TFilerenameWizardPreviewFrame::BuildPreview(const TFRW_Template &t, bool excludeEmpty, bool padNumbers,
                                                 bool deleteIllegalChars, bool moveFiles)
{
    // Must be set before actionText is called below, since it decides between "Rename" and "Copy".
    m_moveFiles = moveFiles;
    IFileRenameWizardForm *wizard = form();
    if (!wizard)
        throw EIntfCastError();
    TRenamePreviewOptions options;
    options.InPlace = m_inPlace;
    options.ExcludeEmpty = excludeEmpty;
    options.PadNumbers = padNumbers;
    options.DeleteIllegalChars = deleteIllegalChars;
    // Replaces the whole list, so names typed and actions chosen in an earlier preview are gone.
    // m_inPlace is read here, so SetInPlace has to come before.
    m_proposals = BuildRenameProposals(wizard->GetFiles(), t, options);
    ActionComboBox->setItemText(0, actionText(TRenameProposal::Rename));
    ActionComboBox->setItemText(1, actionText(TRenameProposal::Leave));
    fillRows();
}

void TFilerenameWizardPreviewFrame::fillRows()
{
    m_filling = true;
    Model->removeRows(0, Model->rowCount());
    const QBrush proposalBack = QApplication::palette().toolTipBase();
    const QBrush infoText(Qt::gray);
    // BuildPreview has already checked form() when it calls this; a new caller would have to do
    // the same.
    const TToolFileList &files = form()->GetFiles();
    for (int i = 0; i < m_proposals.size(); ++i) {
        const TRenameProposal &p = m_proposals.at(i);
        auto *name = new QStandardItem(p.NewName);
        name->setData(i, kProposalRole);
        name->setBackground(proposalBack);
        auto *action = new QStandardItem(actionText(p.Action));
        action->setData(i, kProposalRole);
        action->setEditable(false);
        action->setBackground(proposalBack);
        Model->appendRow({name, action});

        // FileIndex, not i, leads to the file. In place only the part after the folder shows: with
        // path "/m/" of 3 characters, "/m/a.mp3" becomes "a.mp3".
        const QString oldName = m_inPlace ? files.GetFileName(p.FileIndex).mid(files.GetFilePath(p.FileIndex).size())
                                          : files.GetFileName(p.FileIndex);
        auto *info = new QStandardItem(oldName);
        info->setData(-1, kProposalRole);
        info->setEditable(false);
        info->setForeground(infoText);
        info->setBackground(QBrush(Qt::white));
        auto *empty = new QStandardItem;
        // The empty cell needs the -1 as well; without it the role would read as 0, the first
        // proposal.
        empty->setData(-1, kProposalRole);
        empty->setEditable(false);
        empty->setBackground(QBrush(Qt::white));
        Model->appendRow({info, empty});
    }
    m_filling = false;
    // The old selection went with the old rows, so the action controls are disabled until a row is
    // chosen.
    selectionChanged();
}

void TFilerenameWizardPreviewFrame::SetAction(int proposal, quint8 action)
{
    if (proposal < 0 || proposal >= m_proposals.size())
        return;
    m_proposals[proposal].Action = action;
    // Each proposal is followed by its old-name row, so proposal 3 has its action in row 6. An
    // index outside the list has already been turned away.
    if (QStandardItem *item = Model->item(proposal * 2, 1))
        item->setText(actionText(action));
}

void TFilerenameWizardPreviewFrame::ApplyToAll()
{
    // Takes the action shown in the box, which follows the selected proposal, and gives it to the
    // whole list.
    const quint8 action = ActionComboBox->currentIndex() == 0 ? TRenameProposal::Rename : TRenameProposal::Leave;
    for (int i = 0; i < m_proposals.size(); ++i)
        SetAction(i, action);
}

// -1 means either no selection or a selected old-name row; callers treat both as no proposal.
int TFilerenameWizardPreviewFrame::selectedProposal() const
{
    const QModelIndexList rows = PreviewList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().data(kProposalRole).toInt();
}

void TFilerenameWizardPreviewFrame::selectionChanged()
{
    const int proposal = selectedProposal();
    ActionComboBox->setEnabled(proposal >= 0);
    ApplyToAllButton->setEnabled(proposal >= 0);
    if (proposal >= 0)
        ActionComboBox->setCurrentIndex(m_proposals.at(proposal).Action == TRenameProposal::Rename ? 0 : 1);
}

void TFilerenameWizardPreviewFrame::moveToVolumeToggled()
{
    // The box stays checked when DisableMoveToVolume greys it out, so its enabled state has to be
    // tested too.
    const bool on = MoveToVolumeCheckBox->isChecked() && MoveToVolumeCheckBox->isEnabled();
    VolumeLabel->setEnabled(on);
    VolumeNameLabel->setEnabled(on);
    SelectVolumeButton->setEnabled(on);
    // A hidden page leaves the wizard's Next button alone, which also covers the call from the
    // constructor. An EIntfCastError just leaves the button as it is.
    if (isVisible()) {
        try {
            GetWizard()->SetNextEnabled(CanEnableNext());
        } catch (const EIntfCastError &) {
        }
    }
}

// A negative id clears the choice. The volume is kept even when no library is there to name it,
// and the label is then blank.
void TFilerenameWizardPreviewFrame::SelectVolume(int id)
{
    m_volume = id;
    QString name;
    if (id >= 0) {
        if (TZelvarDataModule *library = renameLibrary())
            library->GetVolumeName(id, name);
    }
    VolumeNameLabel->setText(id < 0 ? QStringLiteral("<No Volume Selected>") : name);
    // With m_volume changed, CanEnableNext may answer differently, so Next is worked out again.
    moveToVolumeToggled();
}

// The disabled group is also the mark that the run has no library behind it: RunRename tests it
// before entering copies or changing volumes. isEnabled is false under a disabled parent too, so
// disabling the whole page before the run would skip that work.
void TFilerenameWizardPreviewFrame::DisableMoveToVolume()
{
    VolumeGroup->setEnabled(false);
    for (QWidget *control :
         std::initializer_list<QWidget *>{MoveToVolumeCheckBox, VolumeLabel, VolumeNameLabel, SelectVolumeButton})
        control->setEnabled(false);
}

void TFilerenameWizardPreviewFrame::selectVolumeClicked()
{
    const std::unique_ptr<ISelectVolumeDialog> dialog = ToolFactory().SelectVolume.Create(this, true);
    // Cancelling, or accepting without a volume, keeps the earlier choice.
    if (!dialog || dialog->Execute() != QDialog::Accepted || dialog->VolumeId() < 0)
        return;
    SelectVolume(dialog->VolumeId());
}

void TFilerenameWizardPreviewFrame::addCopiesToLibrary(const TToolFileList &files, int volume)
{
    IMainForm *main = MainFormInterface();
    TCLVContainer *list = main ? main->GetActiveContainer() : nullptr;
    TManagementDataModule *management = ZvGlobal() ? ZvGlobal()->GetManagementDataModule() : nullptr;
    if (!management)
        throw std::runtime_error("The library database is not open.");
    // Each copy goes on the chosen volume, else on its original's.
    QMap<int, QStringList> copies;
    for (int i = 0; i < files.Count(); ++i) {
        // Only files the run handled and that ended under another name are new copies; the rest
        // already have their row or were left alone.
        if (!files.GetProcessed(i) || files.GetFileName(i) == files.GetOldFileName(i))
            continue;
        int target = volume;
        if (target < 0 && list) {
            const TListItemData *row = list->ItemData(list->FindItemByFileName(files.GetOldFileName(i)));
            // An original that is not in the active list gives -1, and its copy then gets no
            // library row.
            target = row ? row->AliasId : -1;
        }
        if (target >= 0)
            copies[target] << files.GetFileName(i);
    }
    // One call per volume: originals on volumes 3 and 5, with none chosen, give two calls, each
    // with its own copies.
    for (auto it = copies.cbegin(); it != copies.cend(); ++it)
        management->AddFiles(it.key(), it.value(), true, false);
}

void TFilerenameWizardPreviewFrame::RunRename()
{
    IFileRenameWizardForm *wizard = form();
    if (!wizard)
        throw EIntfCastError();
    TRenameRun run(wizard->GetFiles(), m_proposals, m_inPlace, m_moveFiles);
    {
        // The block ends before the log is shown, so the wait cursor is gone by the time the
        // dialog opens.
        TWaitCursor wait;
        run.Run();
        const bool toVolume = VolumeGroup->isEnabled() && MoveToVolumeCheckBox->isChecked() && m_volume >= 0;
        // Copies need new library rows even without a chosen volume, when -1 sends each to its
        // original's. Moved files keep their rows, so without a chosen volume nothing is left to
        // do for them here.
        if (!m_moveFiles) {
            // Started from the library: the copies are files of their own there.
            if (VolumeGroup->isEnabled())
                addCopiesToLibrary(wizard->GetFiles(), toVolume ? m_volume : -1);
        } else if (toVolume) {
            TZelvarDataModule *library = renameLibrary();
            if (!library)
                throw std::runtime_error("The library database is not open.");
            const int volume = m_volume;
            run.MoveProcessedToVolume([library, volume](qint32 id) { library->SetFileVolume(id, volume); });
        }
    }
    if (run.Log().IsEmpty())
        return;
    QString folder;
    // The log is written to a file for the dialog to show, so without a temporary folder only the
    // error appears; the renames already made stand.
    try {
        folder = TRegZelvar().GetTemporaryPath();
    } catch (const ERegistryException &e) {
        MessageService::ShowError(e.message());
        return;
    }
    TErrorLogDialogForm dialog(this, run.Log().WriteTo(folder));
    dialog.exec();
}
