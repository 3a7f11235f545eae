/*
 * Lets the user place a file on a disc's track by hand and puts the look-up handler's other
 * questions on the screen. The dialog lists the track titles and hands back the selected row as a
 * zero-based position; -1 stands for no choice, be it through Cancel or an empty selection. The
 * prompts class keeps no state: it finds a parent window where a box needs one and turns the
 * outcome into a plain bool or int for the handler.
 */
#include "CDDBSelectTracksToolBaseForm.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/MessageBoxes.h"
#include "foundation/gui/TitlePanel.h"
#include "platform/LoggerUnit.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

TCDDBSelectTracksToolBaseForm::TCDDBSelectTracksToolBaseForm(const QString &discTitle,
                                                             const QString &fileName,
                                                             const QStringList &trackTitles, QWidget *owner)
    : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("CDDBSelectTracksToolBaseForm"));
    setWindowTitle(QStringLiteral("Select Track"));
    ATTitlePanel->SetTitle(QStringLiteral("Select Track"));
    ATTitlePanel->SetCaption(QStringLiteral("Choose the disc's track that this file holds"));
    resize(440, 420);

    auto *layout = new QGridLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 8);
    DiscLabel = new QLabel(QStringLiteral("Disc:"), ClientArea);
    DiscLabel->setObjectName(QStringLiteral("DiscLabel"));
    DiscEdit = new QLineEdit(discTitle, ClientArea);
    DiscEdit->setObjectName(QStringLiteral("DiscEdit"));
    DiscEdit->setReadOnly(true);
    FilenameLabel = new QLabel(QStringLiteral("Filename:"), ClientArea);
    FilenameLabel->setObjectName(QStringLiteral("FilenameLabel"));
    FilenameEdit = new QLineEdit(fileName, ClientArea);
    FilenameEdit->setObjectName(QStringLiteral("FilenameEdit"));
    FilenameEdit->setReadOnly(true);
    // A line edit built with text has its cursor at the end, so a long file name would show only
    // its tail; position 0 brings the start into view.
    FilenameEdit->setCursorPosition(0);
    TracksLabel = new QLabel(QStringLiteral("&Available Tracks:"), ClientArea);
    TracksLabel->setObjectName(QStringLiteral("TracksLabel"));
    TrackListBox = new QListWidget(ClientArea);
    TrackListBox->setObjectName(QStringLiteral("TrackListBox"));
    TrackListBox->addItems(trackTitles);
    TracksLabel->setBuddy(TrackListBox);
    layout->addWidget(DiscLabel, 0, 0);
    layout->addWidget(DiscEdit, 0, 1);
    layout->addWidget(FilenameLabel, 1, 0);
    layout->addWidget(FilenameEdit, 1, 1);
    layout->addWidget(TracksLabel, 2, 0, 1, 2);
    layout->addWidget(TrackListBox, 3, 0, 1, 2);
    // This fills OKButton, so it has to come before the selection below, whose signal leads to
    // updateOk and uses the button.
    AddOKCancelButtons(OKButton, CancelButton);

    connect(TrackListBox, &QListWidget::itemSelectionChanged, this, &TCDDBSelectTracksToolBaseForm::updateOk);
    connect(TrackListBox, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    if (TrackListBox->count() > 0)
        TrackListBox->setCurrentRow(0);
    // With an empty title list no row is selected and no signal arrives, so this direct call is
    // what disables OK.
    updateOk();

    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
}

int TCDDBSelectTracksToolBaseForm::SelectedPosition() const
{
    // Asks for the selection, not the current row, because a list can have a current row that is
    // not selected. The list is not sorted here, so a row equals the index in trackTitles: the
    // third title gives 2.
    const QList<QListWidgetItem *> selected = TrackListBox->selectedItems();
    return selected.isEmpty() ? -1 : TrackListBox->row(selected.first());
}

void TCDDBSelectTracksToolBaseForm::updateOk()
{
    OKButton->setEnabled(SelectedPosition() >= 0);
}

int TCDDBSelectTracksToolBaseForm::Execute(QWidget *owner, const QString &discTitle, const QString &fileName,
                                           const QStringList &trackTitles)
{
    TCDDBSelectTracksToolBaseForm form(discTitle, fileName, trackTitles, owner);
    return form.exec() == QDialog::Accepted ? form.SelectedPosition() : -1;
}

// ---- the handler's prompts

namespace {

// An owner that is no widget, or is null, falls back to the active window. That can be null too,
// and the box then opens without a parent.
QWidget *promptParent(QObject *owner)
{
    if (auto *widget = qobject_cast<QWidget *>(owner))
        return widget;
    return QApplication::activeWindow();
}

} // namespace

bool TCDDBHandlerWidgetPrompts::RetryInsertCD(QObject *owner, const QString &text)
{
    if (!MessageBoxes::Allowed()) {
        Log(QStringLiteral("CDDB: %1 (no box may be shown: Cancel)").arg(text), LogLevel::Info);
        return false;
    }
    return QMessageBox::question(promptParent(owner), QStringLiteral("Zelvar 2"),
                                 MessageService::DisplayText(text), QMessageBox::Retry | QMessageBox::Cancel,
                                 QMessageBox::Retry) == QMessageBox::Retry;
}

void TCDDBHandlerWidgetPrompts::ShowInformation(QObject *, const QString &text)
{
    MessageService::ShowInformation(text);
}

bool TCDDBHandlerWidgetPrompts::AskTrackNumber(QObject *owner, const QString &caption, const QString &prompt,
                                               QString &answer)
{
    // The result tells whether OK was pressed, not whether the text is a number: OK on an empty
    // field gives true with an empty answer. Cancel overwrites the answer with an empty string, so
    // the caller must look at the result first.
    bool ok = false;
    answer = QInputDialog::getText(promptParent(owner), caption, MessageService::DisplayText(prompt),
                                   QLineEdit::Normal, QString(), &ok);
    return ok;
}

int TCDDBHandlerWidgetPrompts::SelectTrack(QObject *owner, const QString &discTitle, const QString &fileName,
                                           const QStringList &trackTitles)
{
    return TCDDBSelectTracksToolBaseForm::Execute(promptParent(owner), discTitle, fileName, trackTitles);
}
