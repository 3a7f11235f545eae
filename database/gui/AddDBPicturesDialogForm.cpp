/*
 * Lists the library's albums that lack a picture and stores the pictures chosen for them. The
 * constructor removes orphan pictures, translates the form and fills the page;
 * ExecuteAddDBPicturesDialog runs the dialog and, after OK, has the same page store its rows under
 * a progress window. Database errors are shown as messages in both phases.
 */
#include "AddDBPicturesDialogForm.h"

#include "AddToDBPicturesWizardPageFrame.h"
#include "DatabaseGuiContext.h"
#include "GeneralDataModule.h"
#include "LibraryDialogs.h"
#include "ProgressFormEx.h"

#include "database/core/AlbumViewDataModule.h"
#include "database/core/ManagementDataModule.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kStoreProgressKind = 6;

} // namespace

TAddDBPicturesDialogForm::TAddDBPicturesDialogForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("AddDBPicturesDialogForm"));
    setWindowTitle(QStringLiteral("Add Album Pictures"));
    ATTitlePanel->SetTitle(QStringLiteral("Add pictures to the albums of the library"));
    ATTitlePanel->SetCaption(
        QStringLiteral("The albums without a picture are listed. Click Add... to search a "
                       "folder for their pictures."));
    resize(640, 480);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 0);
    Page = new TAddToDBPicturesWizardPageFrame(this);
    // AddAlbum below passes picture ids as the row's id, and this tells the page to look folders
    // up by them.
    Page->SetRowKey(TAlbumRowKey::PictureId);
    layout->addWidget(Page);
    LibraryDialogs::AddOKCancelButtons(this, OKButton, CancelButton);

    const TDatabaseGuiContext &context = DatabaseGuiContext();
    try {
        // Runs before the query below, so orphans are gone when the list is read. If it fails, the
        // list is still filled.
        if (context.Management)
            context.Management->DeleteOrphanPictures();
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
    }
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    // Set after the translation pass, which could otherwise have the last word on the captions.
    Page->SetColumnCaptions();
    if (context.AlbumView) {
        try {
            QList<TAlbumWithoutPicture> albums;
            context.AlbumView->GetAlbumsWithoutPicture(albums);
            for (const TAlbumWithoutPicture &album : std::as_const(albums))
                Page->AddAlbum(TAddTempItem{album.Artist, album.Album, QString(), album.Guid},
                               album.PictureId);
        } catch (const std::exception &e) {
            MessageService::ShowError(QString::fromUtf8(e.what()));
        }
    }
    Page->UpdateSummary();
}

int TAddDBPicturesDialogForm::GetAlbumCount() const
{
    return Page->RowCount();
}

void TAddDBPicturesDialogForm::ExecuteAddDBPicturesDialog()
{
    TAddDBPicturesDialogForm form(QApplication::activeWindow());
    // The page hides this button by default.
    form.Page->ShowAddButton();
    if (form.exec() != QDialog::Accepted)
        return;
    const TDatabaseGuiContext &context = DatabaseGuiContext();
    // Without the General module an inert progress takes the calls, so the code below needs no
    // null tests.
    IJobProgress &progress =
        context.General ? static_cast<IJobProgress &>(*context.General) : IJobProgress::Inert();
    try {
        TJobProgressScope window(progress, kStoreProgressKind, false);
        progress.SetProgressRange(form.GetAlbumCount(), 1, QString());
        // Captures the progress by reference; it is called from StorePictures, inside the window's
        // scope.
        form.Page->OnStoreProgress = [&progress](int index) { progress.SetProgress(index, QString()); };
        form.Page->StorePictures();
        // Not reached when storing throws.
        EventManager().Broadcast(ZvEvent::AlbumsChanged);
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
    }
}
