/*
 * Runs the CD-writing wizard by passing rows from page to page. The rows ticked on the compilation
 * page go to the move page or straight to the write page, and moved paths flow back so that Back
 * shows where the files are now. ShowCurrentPage does this hand-over and decides by the page shown
 * before, kept in m_shownIndex. A caller that already knows the mode calls SetWorkMode before
 * adding paths, since setting a mode empties the list.
 */
#include "CDWriteWizardDialog.h"

#include "CDWriteWizardPages.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"

#include <QCheckBox>
#include <QPushButton>

#include <stdexcept>

TCDWriteWizardWelcomeFrame::TCDWriteWizardWelcomeFrame(QWidget *owner)
    : TAbstractWizardWelcomePageFrame(owner, TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\CDBurner"),
                                      QStringLiteral("/HTT/CDBSTART"))
{
    setObjectName(QStringLiteral("CDWriteWizardWelcomeFrame"));
}

TCDWriteWizardDialog::TCDWriteWizardDialog(QWidget *owner) : TAbstractWizardDialog(owner)
{
    setObjectName(QStringLiteral("CDWriteWizardDialog"));
    setWindowTitle(QStringLiteral("CD-Write Wizard"));
    m_welcome = new TCDWriteWizardWelcomeFrame(this);
    m_options = new TCDWriteWizardOptionsFrame(this);
    m_work = new TCDWriteWizardWorkFrame(this);
    m_move = new TCDWriteWizardMoveFrame(this);
    m_burn = new TCDWriteWizardBurnFrame(this);
    // The order of these calls gives the pages their indexes, which must match the Page enum.
    AddPage(m_welcome);
    AddPage(m_options, CDWriteTexts::Text(5), CDWriteTexts::Text(6));
    AddPage(m_work, CDWriteTexts::Text(7), CDWriteTexts::Text(8));
    AddPage(m_move, CDWriteTexts::Text(9), CDWriteTexts::Text(10));
    AddPage(m_burn, CDWriteTexts::Text(11), CDWriteTexts::Text(12));
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
}

TCDWriteWizardDialog::~TCDWriteWizardDialog()
{
    // The pages go before the base forgets them; the welcome page writes its box last.
    ClearPages();
}

void TCDWriteWizardDialog::SetWorkMode(int mode)
{
    m_welcome->SetNextPageIndex(WorkPage);
    m_work->SetMode(mode, false);
}

void TCDWriteWizardDialog::AddSourcePath(const QString &fileName)
{
    try {
        m_work->AddFileRow(fileName);
    } catch (const std::runtime_error &e) {
        MessageService::ShowError(QString::fromStdString(e.what()));
    }
}

bool TCDWriteWizardDialog::AddSubFolders(const QString &folder)
{
    const int added = m_work->AddSubFolderRows(folder);
    GotoPage(WorkPage);
    return added > 0;
}

bool TCDWriteWizardDialog::AddAudioFilesOfFolder(const QString &folder)
{
    QString failure;
    const int added = m_work->AddAudioFileRows(folder, failure);
    if (!failure.isEmpty())
        MessageService::ShowError(failure);
    GotoPage(WorkPage);
    return added > 0;
}

void TCDWriteWizardDialog::StartWizard()
{
    TAbstractWizardDialog::StartWizard();
    NextButton->setDefault(true);
    NextButton->setFocus();
    // A ticked box skips to the page Next would open, so a mode set by the caller still bypasses
    // the options.
    if (GetPageIndex() == WelcomePage && m_welcome->HideStartDialogCheckBox->isChecked())
        GotoPage(m_welcome->GetNextPageIndex());
}

void TCDWriteWizardDialog::ShowCurrentPage()
{
    const int previous = m_shownIndex;
    const int index = GetPageIndex();
    // The pages are filled before they are shown, so Next sees their state.
    switch (index) {
    case WorkPage:
        // Coming from the options starts a new list; coming back from a later page keeps the rows
        // and their ticks.
        if (previous == OptionsPage)
            m_work->SetMode(m_options->Mode(), m_options->MoveFirst());
        break;
    case MovePage:
        // Also refilled on the way back from the write page, then with the renamed paths.
        if (previous != MovePage) {
            m_move->SetMode(m_work->Mode());
            for (const TCompilationRow &row : m_work->CheckedRows())
                m_move->AddRow(row.Path, row.Size);
        }
        break;
    case BurnPage:
        // The move runs here, before the rows are copied; a row that failed to move keeps its old
        // path and is still listed.
        if (previous == MovePage) {
            for (const auto &moved : m_move->MoveItems())
                m_work->RenameRow(moved.first, moved.second);
            m_burn->Prepare(m_work->Mode(), true);
            for (const TCompilationRow &row : m_move->Rows())
                m_burn->AddRow(row.Path, row.Size);
        } else if (previous == WorkPage) {
            m_burn->Prepare(m_work->Mode(), false);
            for (const TCompilationRow &row : m_work->CheckedRows())
                m_burn->AddRow(row.Path, row.Size);
        }
        break;
    default:
        break;
    }
    TAbstractWizardDialog::ShowCurrentPage();
    m_shownIndex = index;
}

void TCDWriteWizardDialog::FinishWizard()
{
    // Finish leaves the index at the finish mark; the write page stays the page shown.
    SetPageIndex(BurnPage);
    // A refused question or failed write leaves the wizard open to try again.
    if (m_burn->WriteDisc()) {
        SetFinishing(true);
        accept();
    }
}
