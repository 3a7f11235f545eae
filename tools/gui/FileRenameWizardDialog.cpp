/*
 * Takes a caller's files through four pages, from choosing or building a name template to a
 * preview and the rename itself. The work hangs on page changes: ShowCurrentPage prepares a page
 * as it appears, and preparePreview turns the structure page's levels into a template and hands it
 * to the preview. m_templateFile carries the chosen template between the pages, and m_shownIndex
 * remembers which page was left. Stored choices are read in the constructor and at the first
 * showing of the template page, and are written back in the destructor.
 */
#include "FileRenameWizardDialog.h"

#include "FileRenameWizardCustomFolderFrame.h"
#include "WizardSelectTemplatePage.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/AbstractWizardWelcomePage.h"
#include "foundation/gui/FormTranslation.h"
#include "mainwindow/gui/IMainForm.h"
#include "platform/KeyStore.h"

#include <QCheckBox>
#include <QPushButton>

#include <typeinfo>

namespace {

QString frwText(const char *category, int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QLatin1String(category), id, QLatin1String(english));
}

// The stored choices; a settings failure is shown and the defaults are used.
template <typename Read> auto readSetting(Read read, decltype(read(std::declval<TRegZelvar &>())) fallback)
{
    // The settings object is built inside the try block, so an exception from its constructor is
    // caught as well as one from the read. Each call makes its own object, so one failing value
    // falls back without touching the others.
    try {
        TRegZelvar settings;
        return read(settings);
    } catch (const ERegistryException &e) {
        MessageService::ShowError(e.message());
        return fallback;
    }
}

} // namespace

TFileRenameWizardDialog::TFileRenameWizardDialog(QWidget *owner) : TAbstractWizardDialog(owner)
{
    setObjectName(QStringLiteral("FileRenameWizardDialog"));
    setWindowTitle(QStringLiteral("File Rename Wizard"));
    m_welcome = new TAbstractWizardWelcomePageFrame(this, TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Rename"),
                                                    QStringLiteral("/HTT/FRWSTART"));
    m_templatePage = new TWizardSelectTemplatePage(this, 1);
    m_structure = new TFileRenameWizardCustomFolderFrame(this);
    m_preview = new TFilerenameWizardPreviewFrame(this);

    m_preview->MoveToVolumeCheckBox->setChecked(
        readSetting([](TRegZelvar &s) { return s.GetRenameMoveToVolume(); }, false));
    const int volume = readSetting([](TRegZelvar &s) { return int(s.GetRenameLastVolume()); }, -1);
    IMainForm *main = MainFormInterface();
    // Without a main form the volume choice is disabled too, and the stored volume is then not
    // applied.
    if (main && main->GetViewKind() == 2)
        m_preview->SelectVolume(volume);
    else
        m_preview->DisableMoveToVolume();
    m_structure->ResetTree();

    // The order of these calls has to match the Page enum: welcome 0, template 1, structure 2,
    // preview 3. ShowCurrentPage switches on those numbers, and the structure page names 1 and 3
    // as its neighbours.
    AddPage(m_welcome);
    AddPage(m_templatePage, frwText("RTW Strings", 1, "Select a template"),
            frwText("RTW Strings", 2, "Create a new template, or choose a stored one to modify or to use as it is."));
    AddPage(m_structure, frwText("FRW Dialog Strings", 1, "Name structure"),
            frwText("FRW Dialog Strings", 2, "Build the folder levels and the file name from the fields of the tags."));
    AddPage(m_preview, frwText("FRW Dialog Strings", 3, "Preview"),
            frwText("FRW Dialog Strings", 4,
                    "Check the new names; edit a name or leave a file as it is, then press Finish."));
    m_templatePage->SetMode(quint8(readSetting([](TRegZelvar &s) { return int(s.GetRenameLastMode()); }, 0)));

    OnAfterNext = [this](TAbstractWizardDialog *) {
        const QString selected = m_templatePage->GetSelectedTemplateFile();
        // An empty selection keeps the earlier name, so the destructor still stores the last
        // template when this run picks none.
        if (!selected.isEmpty())
            m_templateFile = selected;
    };
}

TFileRenameWizardDialog::~TFileRenameWizardDialog()
{
    // The controls are read here while the pages still exist, so this has to stay ahead of
    // ClearPages. A setter that throws skips the ones after it.
    try {
        TRegZelvar settings;
        settings.SetRenameMoveToVolume(m_preview->MoveToVolumeCheckBox->isChecked());
        settings.SetRenameLastVolume(m_preview->Volume());
        settings.SetRenameLastMode(m_templatePage->GetMode());
        settings.SetRenameLastTemplate(m_templateFile);
    } catch (const ERegistryException &e) {
        MessageService::ShowError(e.message());
    }
    // The pages go before the base forgets them; the welcome page writes its box last.
    ClearPages();
}

bool TFileRenameWizardDialog::AddFile(const QString &fileName, qint32 id)
{
    m_files.AddFile(fileName, id);
    return true;
}

bool TFileRenameWizardDialog::MovedFiles() const
{
    return m_preview->MoveFiles();
}

quint8 TFileRenameWizardDialog::GetMode() const
{
    return m_templatePage->GetMode();
}

void TFileRenameWizardDialog::StartWizard()
{
    TAbstractWizardDialog::StartWizard();
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    NextButton->setDefault(true);
    NextButton->setFocus();
    if (m_welcome->HideStartDialogCheckBox->isChecked())
        NextPage();
}

void TFileRenameWizardDialog::ShowCurrentPage()
{
    // Taken before m_shownIndex is overwritten: this is the page just left, or -1 at the first
    // showing.
    const int previous = m_shownIndex;
    TAbstractWizardDialog::ShowCurrentPage();
    m_shownIndex = GetPageIndex();
    switch (GetPageIndex()) {
    case TemplatePage:
        // Only the first showing restores the stored template; on later visits the choice made in
        // this run stands.
        if (!m_templatePageShown) {
            m_templatePageShown = true;
            m_templateFile = readSetting([](TRegZelvar &s) { return s.GetRenameLastTemplate(); }, QString());
            m_templatePage->SelectTemplateFile(m_templateFile);
            m_templatePage->ValidateStep();
        }
        break;
    case StructurePage:
        // The tree is rebuilt only when coming forward from the template page. Stepping back from
        // the preview gives previous 3, so the levels the user has edited are kept.
        if (previous == TemplatePage) {
            m_structure->ResetTree();
            if (GetMode() == TWizardSelectTemplatePage::EditMode) {
                try {
                    m_structure->LoadTemplateIntoTree(m_templateFile);
                } catch (const EFRWTemplateError &e) {
                    MessageService::ShowError(e.message());
                }
            }
        }
        SetNextEnabled(m_structure->CanEnableNext());
        break;
    case PreviewPage:
        preparePreview();
        SetNextEnabled(m_preview->CanEnableNext());
        break;
    default:
        break;
    }
}

void TFileRenameWizardDialog::preparePreview()
{
    if (GetMode() == TWizardSelectTemplatePage::UseMode) {
        try {
            m_structure->LoadTemplateIntoTree(m_templateFile);
        } catch (const EFRWTemplateError &e) {
            MessageService::ShowError(e.message());
        }
    }
    // BuildTemplate has to run first, because GetTemplate only returns a copy of the template held
    // by the structure page.
    m_structure->BuildTemplate();
    const TFRW_Template t = m_structure->GetTemplate();
    m_preview->SetInPlace(!m_structure->StartsWithFolder());
    m_preview->BuildPreview(t, t.ExcludeEmpty, t.PadNumbers, t.RemoveIllegal, t.MoveFiles);
}

void TFileRenameWizardDialog::FinishWizard()
{
    try {
        m_preview->RunRename();
    } catch (const std::exception &e) {
        // Both texts go into one arg call, so a %2 inside the exception's message is not taken for
        // a placeholder. The type name comes from the thrown object, not from std::exception.
        MessageService::ShowError(
            QStringLiteral("There was some errors when performing the rename operation. E:%1 %2")
                .arg(QString::fromUtf8(e.what()), QString::fromLatin1(typeid(e).name())));
    }
    // Reached after a failure as well, so the wizard closes as finished either way.
    SetFinishing(true);
    accept();
}
