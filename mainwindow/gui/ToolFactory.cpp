/*
 * Fills the factory with its default creators and handles the case where a tool has none. A
 * creator without a function looks up its translated caption, shows the not-available message and
 * returns null. The helpers at the end build on this: they create a dialog, run it, destroy it on
 * return and treat a null one like Cancel. The batch tag update is reached through a function
 * returning a reference instead, so it has its own availability check.
 */
#include "ToolFactory.h"

#include "AboutForm.h"
#include "DatabaseToolAdapters.h"

#include "mainwindow/core/MenuCaptions.h"

#include "database/core/ITagUpdateManager.h"
#include "database/gui/AddDBPicturesDialogForm.h"
#include "database/gui/AddToDBWizardDialog.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"

#include <QDialog>

namespace ToolFactoryDetail {

// Searches on every call, so a caption follows the translation in force at that moment. The
// fallback is returned unaltered, dots included: "Backup..." with the default text shows
// "Backup...: not available yet."
QString Caption(const char *actionName, const char *fallback)
{
    const auto engine = TTranslationEngine::Create();
    if (const TFormItem *form = engine->Manager().FindForm(QStringLiteral("ActionDataModule"))) {
        const QString name = QString::fromLatin1(actionName);
        for (const TControlItem &control : form->ControlsCollection) {
            // An empty caption counts as untranslated, and the search goes on.
            if (control.ControlName != name || control.Caption.isEmpty())
                continue;
            return StripMenuAccelerators(control.Caption);
        }
    }
    return QString::fromUtf8(fallback);
}

void ShowNotAvailable(const QString &caption)
{
    const QString format = TTranslationEngine::Create()->GetTextDef(QStringLiteral("Command List"), 1,
                                                                    QStringLiteral("%s: not available yet."));
    QString text = format;
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    // Only the first placeholder is replaced; a translation lacking it is shown as it stands.
    if (at >= 0)
        text.replace(at, 2, caption);
    MessageService::ShowInformation(text);
}

} // namespace ToolFactoryDetail

// Entries with a third argument work from the start; the others need Set first. The creators keep
// only the pointers to these names, so they must be string literals or live as long. TagUpdate
// asks for the manager at each call and therefore finds one installed later.
TToolFactory::TToolFactory()
    : AddToDatabase("actAddToDBAssist", "Add To Database...",
                    DatabaseTools::AddToDatabaseCreator<TAddToDBWizardDialog>()),
      AddPictures("actNewDBPic", "Add Pictures Wizard...",
                  DatabaseTools::DialogCreator<TAddDBPicturesDialogForm>()),
      SelectVolume("", "Select Volume", DatabaseTools::SelectVolumeCreator()),
      SynchronizeVolume("actSyncVolume", "Synchronize Volume...", DatabaseTools::SynchronizeVolumeCreator()),
      RemapPath("actRemapPath", "Remap Paths...", DatabaseTools::RemapPathCreator()),
      DatabaseManagement("actDBManagement", "Database Management...",
                         DatabaseTools::DatabaseManagementCreator()),
      TagUpdate([]() -> ITagUpdateManager & { return TagUpdateManager(); }),
      TagEditor("actDTEWizard", "Tag Editor..."), SubtrackWizard("actNewSTE", "Subtrack Editor..."),
      FileRenameWizard("actFRWizard", "File Rename Wizard..."), TagRemoveWizard("", "Remove Tags Wizard"),
      FilenameChanger("actFilenameChanger", "Filename Changer..."),
      MPEGAnalyzer("actMPEGAnalyzer", "MPEG Analyzer..."), SFVChecker("SFVManagerAction", "SFV Checker..."),
      TemplateDialog("", "Templates"), TagDelete("", "Delete Tags"), TagSwitch("", "Switch Tags"),
      SwitchTagsDialog("", "Switch Tags"), MergeTags("actSynchronizeTags", "Merge ID3 Tags..."),
      ExportTags("actExportTags", "Export Tags..."), ImportTags("actImportTags", "Import Tags..."),
      Report("actBasicReport", "Report Wizard..."), CDDBWizard("actCDDBWizard", "CDDB Wizard..."),
      Lyrics3Editor("actLyrics3TagEditor", "Lyrics3 v2.0 Tag Editor..."),
      CDWriteWizard("actCDBWizard", "CD-Write Wizard..."), Statistics("actDBStatistics", "Statistics..."),
      Backup("actBackup", "Backup..."), AudioCDWizard("actAddAudioCD", "Add Audio CD..."),
      CDDBHandler("", "CDDB look-up"), Settings("actSettings", "Settings..."),
      PlaylistExport("actExportPlaylist", "Export Playlist"), PictureFormats("", "Picture Formats"),
      AboutBox("actAbout", "About...", CreateAboutBox)
{
}

ITagUpdateManager *TToolFactory::TagWriter(const QString &caption) const
{
    ITagUpdateManager &writer = TagUpdate ? TagUpdate() : TagUpdateManager();
    if (&writer == &TagUpdateManager() && !IsTagUpdateManagerInstalled()) {
        ToolFactoryDetail::ShowNotAvailable(caption);
        return nullptr;
    }
    return &writer;
}

// Replaces TagUpdate too, and drops every function handed in with Set. References to the factory
// stay valid because it is assigned in place.
void TToolFactory::Reset()
{
    *this = TToolFactory();
}

int TToolFactory::ExecuteSettingsAtPage(QWidget *owner, int page)
{
    const std::unique_ptr<ISettingsDialog> dialog = Settings.Create(owner);
    return dialog ? dialog->ExecuteAtPage(page) : QDialog::Rejected;
}

bool TToolFactory::ChooseTemplate(QWidget *owner, int kind, bool save, QString &path, QString &description)
{
    // A missing dialog leaves path and description untouched.
    const std::unique_ptr<ITemplateDialog> dialog = TemplateDialog.Create(owner);
    if (!dialog)
        return false;
    const int result =
        save ? dialog->ExecuteSave(kind, path, description) : dialog->ExecuteOpen(kind, path, description);
    // OK with an empty path counts as Cancel, so true guarantees a path.
    return result == QDialog::Accepted && !path.isEmpty();
}

TToolFactory &ToolFactory()
{
    // Built on the first call, so it is ready whichever code asks first.
    static TToolFactory factory;
    return factory;
}
