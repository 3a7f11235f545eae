/*
 * Guides the user through choosing which tags, or which of their fields, to remove from a list of
 * files, and then removes them. The choices travel through a template file: LoadTemplate fills the
 * pages from it, SaveTemplate writes the pages to it, and the remover gets its path in
 * m_templateFile. The mode on the template page decides the route: a new or edited template is
 * loaded into the pages and saved before the removal, another one is used as stored. Files must be
 * added before the wizard finishes.
 */
#include "TagRemoveWizardDialog.h"

#include "SaveWizardTemplateDialogForm.h"
#include "WizardSelectTemplatePage.h"

#include "tools/core/RemoveTagsTemplate.h"
#include "tools/core/TagRemover.h"
#include "tools/core/TemplateFiles.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/AbstractWizardWelcomePage.h"
#include "foundation/gui/FormTranslation.h"
#include "platform/KeyStore.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>

namespace {

QString rtwText(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("RTW Strings"), id,
                                                    QLatin1String(english));
}

// The position is the kind number used throughout: for m_fieldPages, KindBox, KindTicked,
// GetFieldList and ID31Page + k. The names are stored in template files, so changing one would
// stop older templates from matching.
const char *const kRTWKindNames[4] = {"ID31", "ID32", "L32", "OGG"};

} // namespace

TTagRemoveWizardDialog::TTagRemoveWizardDialog(QWidget *owner) : TAbstractWizardDialog(owner)
{
    setObjectName(QStringLiteral("TagRemoveWizardDialog"));
    setWindowTitle(QStringLiteral("Remove Tags Wizard"));
    m_translator = std::make_unique<TRTWFieldNameTranslator>();
    m_welcome = new TAbstractWizardWelcomePageFrame(
        this, TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Tag Remove Wizard"),
        QStringLiteral("/HTT/RTWSTART"));
    m_templatePage = new TWizardSelectTemplatePage(this, TemplateFiles::RemoveTagsTemplates);
    m_kinds = new TTagRemoveSelectFrame(this);
    m_fieldPages[0] = new TTagRemoveID31WizardPageFrame(this);
    m_fieldPages[1] = new TTagRemoveID32WizardPageFrame(this);
    m_fieldPages[2] = new TTagRemoveL32WizardPageFrame(this);
    m_fieldPages[3] = new TTagRemoveOggWizardPageFrame(this);

    // The order of these calls must agree with the page constants, since navigation reaches the
    // field pages as ID31Page + kind.
    AddPage(m_welcome);
    AddPage(m_templatePage, rtwText(1, "Select a template"),
            rtwText(2, "Create a new template, or choose a stored one to modify or to use as it is."));
    AddPage(m_kinds, rtwText(3, "Tag kinds"),
            rtwText(4, "Remove every tag from the files, or choose the kinds of tag to remove."));
    AddPage(m_fieldPages[0], rtwText(5, "ID3 v1.x fields"),
            rtwText(6, "Remove the whole ID3 v1.x tag, or only the fields you tick."));
    AddPage(m_fieldPages[1], rtwText(7, "ID3 v2.x fields"),
            rtwText(8, "Remove the whole ID3 v2.x tag, or only the fields you tick."));
    AddPage(m_fieldPages[2], rtwText(9, "Lyrics 3 v2.0 fields"),
            rtwText(10, "Remove the whole Lyrics 3 v2.0 tag, or only the fields you tick."));
    AddPage(m_fieldPages[3], rtwText(11, "Ogg Vorbis fields"),
            rtwText(12, "Remove every Ogg Vorbis comment, or only the fields you tick."));

    // Stays in force if the registry cannot be read, so the wizard still opens after the error
    // message.
    quint8 mode = 0;
    try {
        mode = TRegZelvar().GetTagRemoveLastMode();
    } catch (const ERegistryException &e) {
        MessageService::ShowError(e.message());
    }
    m_templatePage->SetMode(mode);

    // The template page's choice (empty for none) follows every Next; a new
    // template's work file is set again when the tag-kind page is entered.
    OnAfterNext = [this](TAbstractWizardDialog *) {
        m_templateFile = m_templatePage->GetSelectedTemplateFile();
    };
}

TTagRemoveWizardDialog::~TTagRemoveWizardDialog()
{
    // An exception leaving a destructor would end the program, so a registry error is shown here
    // instead. The mode is read before ClearPages deletes the page that holds it.
    try {
        TRegZelvar().SetTagRemoveLastMode(m_templatePage->GetMode());
    } catch (const ERegistryException &e) {
        MessageService::ShowError(e.message());
    }
    // The pages go before the base forgets them; the welcome page writes its box last.
    ClearPages();
}

// A name already in the list is skipped along with its id; the result is true in both cases.
bool TTagRemoveWizardDialog::AddFile(const QString &fileName, qint32 id)
{
    if (!m_files.Contains(fileName))
        m_files.AddFile(fileName, id);
    return true;
}

QStringList TTagRemoveWizardDialog::GetFiles() const
{
    QStringList files;
    for (int i = 0; i < m_files.Count(); ++i)
        files << m_files.GetFileName(i);
    return files;
}

quint8 TTagRemoveWizardDialog::GetTemplateMode() const
{
    return m_templatePage->GetMode();
}

// Finds the next field page to visit, skipping kinds that are not ticked. With only kinds 0 and 3
// ticked, starting from 1 gives ID31Page + 3; with nothing left, the finish page.
int TTagRemoveWizardDialog::firstTickedFrom(int kind) const
{
    for (int k = kind; k < 4; ++k) {
        if (m_kinds->KindTicked(k))
            return ID31Page + k;
    }
    return TAbstractWizardPageFrame::FinishPage;
}

// The counterpart for going back. With only kind 0 ticked, the page before Ogg (kind 3) is
// ID31Page; with none ticked, it is the tag-kind page.
int TTagRemoveWizardDialog::lastTickedBefore(int kind) const
{
    for (int k = kind - 1; k >= 0; --k) {
        if (m_kinds->KindTicked(k))
            return ID31Page + k;
    }
    return KindPage;
}

int TTagRemoveWizardDialog::GetNextAfterID31() const
{
    return firstTickedFrom(1);
}

int TTagRemoveWizardDialog::GetPreviousBeforeID32() const
{
    return lastTickedBefore(1);
}

int TTagRemoveWizardDialog::GetNextAfterID32() const
{
    return firstTickedFrom(2);
}

int TTagRemoveWizardDialog::GetPreviousBeforeLyrics3() const
{
    return lastTickedBefore(2);
}

int TTagRemoveWizardDialog::GetNextAfterLyrics3() const
{
    return firstTickedFrom(3);
}

int TTagRemoveWizardDialog::GetPreviousBeforeOgg() const
{
    return lastTickedBefore(3);
}

void TTagRemoveWizardDialog::StartWizard()
{
    TAbstractWizardDialog::StartWizard();
    // Records the starting page, so that ShowCurrentPage can later tell which page the user came
    // from.
    m_shownIndex = GetPageIndex();
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    NextButton->setDefault(true);
    NextButton->setFocus();
    if (m_welcome->HideStartDialogCheckBox->isChecked())
        NextPage();
}

QString TTagRemoveWizardDialog::temporaryFile(const char *name)
{
    return TRegZelvar::AddTrailingBackslash(TRegZelvar().GetTemporaryPath()) + QLatin1String(name);
}

void TTagRemoveWizardDialog::ShowCurrentPage()
{
    // Taken first, because m_shownIndex is overwritten with the new page below.
    const int previous = m_shownIndex;
    TAbstractWizardDialog::ShowCurrentPage();
    m_shownIndex = GetPageIndex();
    switch (GetPageIndex()) {
    case TemplatePage:
        m_templatePage->ValidateStep();
        break;
    case KindPage:
        // The template is loaded only on arrival from the template page. Coming back from a field
        // page must not reload it, or the user's ticks would be lost.
        if (previous != TemplatePage)
            break;
        try {
            if (GetTemplateMode() == TWizardSelectTemplatePage::NewMode) {
                const QString file = temporaryFile("~newrtw.xml");
                WriteDefaultRemoveTagsTemplate(file);
                // Set only after the default template was written, so a failed write leaves the
                // earlier choice in place.
                m_templateFile = file;
                LoadTemplate(file);
            } else if (GetTemplateMode() == TWizardSelectTemplatePage::EditMode) {
                LoadTemplate(m_templateFile);
            }
        } catch (const ERTWTemplateError &e) {
            MessageService::ShowError(e.message());
        } catch (const ERegistryException &e) {
            MessageService::ShowError(e.message());
        }
        m_kinds->ApplyChoice();
        break;
    default:
        break;
    }
}

void TTagRemoveWizardDialog::LoadTemplate(const QString &fileName)
{
    // Read in full before any page is touched: if this throws, the pages keep what they showed.
    const TXMLTemplateType document = LoadRemoveTagsTemplate(fileName);
    m_templateDescription = document.GetName();
    const TXMLTagfieldsType tagfields = document.GetTagfields();
    m_kinds->SetRemoveAll(tagfields.GetAlltags() == 1);
    for (int i = 0; i < tagfields.Count(); ++i) {
        const TXMLTagfieldType item = tagfields.Item(i);
        const QString name = item.GetName();
        for (int kind = 0; kind < 4; ++kind) {
            // Only the value 1 counts as ticked, and a name that matches no kind is ignored.
            if (name == QLatin1String(kRTWKindNames[kind]))
                m_kinds->KindBox(kind)->setChecked(item.GetInclude() == 1);
        }
    }
    m_kinds->ApplyChoice();
    for (int kind = 0; kind < 4; ++kind) {
        TTagRemoveFieldsPageFrame *page = m_fieldPages[kind];
        const TXMLRTWFieldListType fields = document.GetFieldList(quint8(kind));
        // The same page can be loaded again after the user goes back and picks another template;
        // without clearing, the new lines would be added to the old ones.
        page->ClearLines();
        page->SetWhole(fields.GetSwitch() == 1);
        for (int i = 0; i < fields.Count(); ++i) {
            const TXMLRTWFieldType field = fields.Item(i);
            // The page shows display names, while the file holds codes. SaveTemplate turns the
            // text back with GetCode, which also needs the kind.
            page->AddLine(m_translator->GetDisplayName(field.GetName()), field.GetInclude() == 1);
        }
    }
}

bool TTagRemoveWizardDialog::SaveTemplate()
{
    // Passes the bare name to the dialog as its suggestion, "~newrtw" for a new template;
    // afterwards the variable holds the user's chosen path. If the dialog is cancelled or the path
    // is empty, no member changes.
    QString path = QFileInfo(m_templateFile).completeBaseName();
    QString description = m_templateDescription;
    if (TSaveWizardTemplateDialogForm::ExecuteSave(this, TemplateFiles::RemoveTagsTemplates, path,
                                                   description) != QDialog::Accepted ||
        path.isEmpty())
        return false;
    m_templateFile = path;
    m_templateDescription = description;

    // Starts from a fresh document, so nothing from the loaded file is carried over except what
    // the pages and the description hold.
    TXMLTemplateType document = NewRemoveTagsTemplate();
    document.SetId(QLatin1String(TXMLTemplateType::kTemplateId));
    document.SetVersion(QStringLiteral("1.1"));
    document.SetName(m_templateDescription);
    TXMLTagfieldsType tagfields = document.GetTagfields();
    for (int kind = 0; kind < 4; ++kind) {
        TXMLTagfieldType item = tagfields.Add();
        item.SetName(QLatin1String(kRTWKindNames[kind]));
        item.SetInclude(m_kinds->KindTicked(kind) ? 1 : 0);
    }
    tagfields.SetAlltags(m_kinds->RemoveAll() ? 1 : 0);
    for (int kind = 0; kind < 4; ++kind) {
        const TTagRemoveFieldsPageFrame *page = m_fieldPages[kind];
        TXMLRTWFieldListType fields = document.GetFieldList(quint8(kind));
        for (int i = 0; i < page->LineCount(); ++i) {
            TXMLRTWFieldType field = fields.Add();
            field.SetName(m_translator->GetCode(page->LineText(i), quint8(kind)));
            field.SetInclude(page->LineTicked(i) ? 1 : 0);
        }
        fields.SetSwitch(page->Whole() ? 1 : 0);
    }
    document.SaveToFile(m_templateFile);
    return true;
}

// Works from the stored template and not from the pages, so changes made in the wizard count only
// once SaveTemplate has written them.
void TTagRemoveWizardDialog::DoRemoveTags()
{
    TTagRemover remover;
    remover.OggCommit = OggCommit;
    remover.Run(GetFiles(), m_templateFile);
}

// Saves if the mode requires it, removes the tags, and closes the dialog only if both steps ended
// without an exception. SaveTemplate comes first because it also points m_templateFile at the file
// the removal will use.
void TTagRemoveWizardDialog::FinishWizard()
{
    try {
        const quint8 mode = GetTemplateMode();
        // Cancel in the save dialog goes back to the wizard: nothing is removed.
        if ((mode == TWizardSelectTemplatePage::NewMode || mode == TWizardSelectTemplatePage::EditMode) &&
            !SaveTemplate()) {
            SetPageIndex(m_shownIndex);
            return;
        }
        DoRemoveTags();
    } catch (const std::exception &e) {
        // The dialog stays open on the page it showed, not finished.
        SetPageIndex(m_shownIndex);
        // On a pointer, dynamic_cast gives null for another type, so these tests pick the message
        // source: the two known errors supply their own QString, and the rest are read from what()
        // as UTF-8.
        const auto *rtw = dynamic_cast<const ERTWTemplateError *>(&e);
        const auto *registry = dynamic_cast<const ERegistryException *>(&e);
        MessageService::ShowError(rtw        ? rtw->message()
                                  : registry ? registry->message()
                                             : QString::fromUtf8(e.what()));
        return;
    }
    SetFinishing(true);
    accept();
}
