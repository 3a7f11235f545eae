/*
 * Asks how to resolve an album whose files name different albums, and hands back a division or a
 * rename. The constructor fills a divide frame and a join frame for the same picture id, and
 * showFrame puts the one matching the radio buttons into EmbedPanel. The choice collects in
 * Result, which confirm completes before it accepts the dialog. ShowAlbumHandler wraps this: it
 * copies the caller's result in, runs the dialog and copies the result out.
 */
#include "AlbumHandlerForm.h"
#include "AlbumDialogSupport.h"
#include "AlbumJoinFrame.h"
#include "AlbumSplitMergeFrame.h"

#include "database/core/ManagementDataModule.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TAlbumHandlerForm::TAlbumHandlerForm(QWidget *owner, int pictureId) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("AlbumHandlerForm"));
    setWindowTitle(QStringLiteral("Differing Album Fields Found"));
    setSizeGripEnabled(true);
    resize(560, 420);
    ATTitlePanel->SetTitle(QStringLiteral("Differing Album Fields Found"));
    ATTitlePanel->SetCaption(QStringLiteral("The files of this album carry different album names"));

    auto *body = new QVBoxLayout(ClientArea);
    body->setContentsMargins(8, 8, 8, 8);
    StatusLabel = AlbumDialogs::ValueLabel(ClientArea, "StatusLabel");
    body->addWidget(StatusLabel);
    DivideRadioButton =
        new QRadioButton(QStringLiteral("Divide into new albums or add to an existing albums"), ClientArea);
    DivideRadioButton->setObjectName(QStringLiteral("DivideRadioButton"));
    RenameRadioButton =
        new QRadioButton(QStringLiteral("Rename the original album to the selected name below"), ClientArea);
    RenameRadioButton->setObjectName(QStringLiteral("RenameRadioButton"));
    body->addWidget(DivideRadioButton);
    body->addWidget(RenameRadioButton);
    EmbedPanel = new QWidget(ClientArea);
    EmbedPanel->setObjectName(QStringLiteral("EmbedPanel"));
    auto *embed = new QVBoxLayout(EmbedPanel);
    embed->setContentsMargins(0, 0, 0, 0);
    body->addWidget(EmbedPanel, 1);
    // One frame at a time fills the panel; the other waits detached.
    SplitMergeFrame = new TAlbumSplitMergeFrame(this);
    JoinFrame = new TAlbumJoinFrame(this);
    SplitMergeFrame->hide();
    JoinFrame->hide();

    // Passes false because confirm has to write Result before the dialog is accepted.
    OKButton = AlbumDialogs::AddOKButton(this, ButtonLayout, false);

    // Runs before the lists and the status label receive library texts, so the form is translated
    // while it holds just its fixed captions.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);

    SplitMergeFrame->Fill(pictureId);
    JoinFrame->Fill(pictureId);
    QString album;
    QString artist;
    AlbumDialogs::Management().GetAlbumNameOfFiles(pictureId, album);
    AlbumDialogs::Management().GetAlbumArtist(pictureId, artist);
    // The two-argument arg() replaces both markers in one pass, so an album text that itself
    // contains "%2" stays as it is.
    StatusLabel->setText(QStringLiteral("%1 - %2").arg(album, artist));

    // Set before toggled is connected, so showFrame has to be called once by hand to place the
    // first frame.
    DivideRadioButton->setChecked(true);
    showFrame();
    // One connection serves both directions: the radio buttons exclude each other, so choosing
    // Rename toggles this one off.
    connect(DivideRadioButton, &QRadioButton::toggled, this, &TAlbumHandlerForm::showFrame);
    connect(JoinFrame, &TAlbumJoinFrame::RowChosen, this, &TAlbumHandlerForm::rowChosen);
    connect(JoinFrame, &TAlbumJoinFrame::FocusChanged, this, &TAlbumHandlerForm::updateOK);
    connect(OKButton, &QPushButton::clicked, this, &TAlbumHandlerForm::confirm);
}

void TAlbumHandlerForm::showFrame()
{
    QWidget *shown = DivideRadioButton->isChecked() ? static_cast<QWidget *>(SplitMergeFrame) : JoinFrame;
    QWidget *hidden = shown == SplitMergeFrame ? static_cast<QWidget *>(JoinFrame) : SplitMergeFrame;
    hidden->hide();
    // Taking the frame out of EmbedPanel also removes it from that panel's layout, which leaves
    // the whole space to the other frame.
    hidden->setParent(this);
    if (shown->parentWidget() != EmbedPanel) {
        shown->setParent(EmbedPanel);
        EmbedPanel->layout()->addWidget(shown);
    }
    // Needed after setParent, which hides a widget even if it was visible before.
    shown->show();
    updateOK();
}

void TAlbumHandlerForm::rowChosen()
{
    TAlbumJoinRow row;
    if (JoinFrame->FocusedRow(row)) {
        Result.Album = row.Album;
        Result.PictureId = row.PictureId;
    }
    // If Rename is already checked no toggled signal follows, hence the direct updateOK call
    // below.
    RenameRadioButton->setChecked(true);
    updateOK();
}

void TAlbumHandlerForm::updateOK()
{
    TAlbumJoinRow row;
    // A division can always be confirmed, a rename only with a focused row. The row filled in here
    // is discarded.
    OKButton->setEnabled(DivideRadioButton->isChecked() || JoinFrame->FocusedRow(row));
}

void TAlbumHandlerForm::confirm()
{
    // Also guarantees that the rename branch below finds a focused row, since updateOK enables the
    // button for a rename only then.
    if (!OKButton->isEnabled())
        return;
    if (DivideRadioButton->isChecked()) {
        Result.Kind = TAlbumResult::Divide;
    } else {
        // The focused row is the choice, picked with the mouse or not.
        TAlbumJoinRow row;
        JoinFrame->FocusedRow(row);
        Result.Kind = TAlbumResult::Rename;
        Result.Album = row.Album;
        Result.PictureId = row.PictureId;
    }
    accept();
}

void TAlbumHandlerForm::reject()
{
    // Escape: the question has to be answered with OK.
}

void TAlbumHandlerForm::closeEvent(QCloseEvent *event)
{
    // Covers the window's close button, as reject covers Escape, so the modal loop goes on until
    // confirm accepts.
    event->ignore();
}

int TAlbumHandlerForm::ShowAlbumHandler(int pictureId, TAlbumResult &result, TSplitStorageList &splitList)
{
    TAlbumHandlerForm form(QApplication::activeWindow(), pictureId);
    // Copied in first so that a dialog that is not shown returns the caller's values unchanged.
    form.Result = result;
    int modalResult = 0;
    if (form.SplitMergeFrame->RowCount() > 0)
        modalResult = form.exec();
    result = form.Result;
    // Looks at Kind alone, whether or not the dialog was shown. The rows belong to the form's
    // frame, so they must be copied before the form goes out of scope.
    if (result.Kind == TAlbumResult::Divide)
        form.SplitMergeFrame->AppendSplitItems(splitList);
    return modalResult;
}
