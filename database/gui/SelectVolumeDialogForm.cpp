/*
 * Wraps the library and volume page in a dialog with OK and Cancel. The page keeps the choice;
 * selectionChanged follows each change of it to switch OK and, without editing, to hold the page's
 * commands off. ExecuteSelectVolumeDialog reads both ids from the page while the form still
 * exists.
 */
#include "SelectVolumeDialogForm.h"

#include "LibraryDialogs.h"
#include "SelectLibraryVolumePageFrame.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TSelectVolumeDialogForm::TSelectVolumeDialogForm(QWidget *owner, bool allowEditing)
    : TDialogBaseForm(owner), m_allowEditing(allowEditing)
{
    setObjectName(QStringLiteral("SelectVolumeDialogForm"));
    setWindowTitle(QStringLiteral("Select Volume"));
    ATTitlePanel->SetTitle(QStringLiteral("Select a Volume"));
    ATTitlePanel->SetCaption(QStringLiteral("Choose the library and the volume"));
    resize(420, 420);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 0);
    Page = new TSelectLibraryVolumePageFrame(this);
    layout->addWidget(Page);
    LibraryDialogs::AddOKCancelButtons(this, OKButton, CancelButton);

    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    Page->VST->setHeaderLabel(TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("Misc Strings"), 27, QStringLiteral("Libraries and Volumes")));
    // After the page's own handler, which has read the new choice by then.
    connect(Page->VST, &QTreeWidget::itemSelectionChanged, this, &TSelectVolumeDialogForm::selectionChanged);
    // No signal has come yet, so the initial state of the buttons is set by hand.
    selectionChanged();
}

void TSelectVolumeDialogForm::selectionChanged()
{
    // Repeated on each change, because the page's handler runs first and may have enabled the
    // commands for the new row.
    if (!m_allowEditing) {
        Page->actNewLibrary->setEnabled(false);
        Page->actNewVolume->setEnabled(false);
        Page->actRemove->setEnabled(false);
    }
    OKButton->setEnabled(Page->HasSelection());
}

// The library is reset first, so a cancelled dialog leaves -1 in both results.
int ExecuteSelectVolumeDialog(int &libraryId, bool allowEditing)
{
    libraryId = -1;
    TSelectVolumeDialogForm form(QApplication::activeWindow(), allowEditing);
    if (form.exec() != QDialog::Accepted)
        return -1;
    libraryId = form.Page->LibraryId();
    return form.Page->VolumeId();
}
