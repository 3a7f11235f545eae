/*
 * Lets the user decide, row by row, what becomes of each differing album text. Fill loads m_data,
 * showRows rebuilds the list from it in the same order, and ChangeFocusedRow uses the list index
 * to find the row to edit. The button and a double-click both go through actChange, whose enabled
 * state updateActions derives from the focus and the candidates.
 */
#include "AlbumSplitMergeFrame.h"
#include "AlbumActionPropertiesForm.h"
#include "AlbumDialogSupport.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TAlbumSplitMergeFrame::TAlbumSplitMergeFrame(QWidget *parent) : QWidget(parent)
{
    AlbumListView = AlbumDialogs::FrameList(this, "AlbumSplitMergeFrame");

    actChange = new QAction(QStringLiteral("Change..."), this);
    actChange->setObjectName(QStringLiteral("actChange"));
    ChangeButton = new QPushButton(this);
    ChangeButton->setObjectName(QStringLiteral("ChangeButton"));
    ChangeButton->setText(actChange->text());
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ChangeButton);
    // The cast holds because FrameList gave this widget a QVBoxLayout; the button row lands below
    // the list.
    static_cast<QVBoxLayout *>(layout())->addLayout(buttons);

    const auto engine = TTranslationEngine::Create();
    FormTranslation::TranslateFrame(*engine, this);
    AlbumListView->setHeaderLabels({engine->GetTextDef(QStringLiteral("AlbumHandling"), 1, QString()),
                                    engine->GetTextDef(QStringLiteral("AlbumHandling"), 2, QString()),
                                    QStringLiteral("Destination")});
    AlbumListView->header()->resizeSection(0, 190);
    AlbumListView->header()->resizeSection(1, 115);
    AlbumListView->header()->resizeSection(2, 196);

    connect(actChange, &QAction::triggered, this, &TAlbumSplitMergeFrame::ChangeFocusedRow);
    connect(ChangeButton, &QPushButton::clicked, actChange, &QAction::trigger);
    // The button is no view of the action, so its enabled state is copied over whenever the action
    // changes.
    connect(actChange, &QAction::changed, this, [this] { ChangeButton->setEnabled(actChange->isEnabled()); });
    connect(AlbumListView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (actChange->isEnabled())
            actChange->trigger();
    });
    connect(AlbumListView, &QTreeWidget::currentItemChanged, this, &TAlbumSplitMergeFrame::updateActions);
    // Has to come after the connections above: disabling the action in the still empty list then
    // disables the button too.
    updateActions();
}

void TAlbumSplitMergeFrame::Fill(int pictureId)
{
    m_data.Load(AlbumDialogs::LibraryConnection(), AlbumDialogs::Management(), pictureId);
    showRows();
    if (AlbumListView->topLevelItemCount() > 0)
        AlbumListView->setCurrentItem(AlbumListView->topLevelItem(0));
    // Called directly because an empty list sets no current item, and the candidates have changed
    // with the load as well.
    updateActions();
}

void TAlbumSplitMergeFrame::showRows()
{
    const auto engine = TTranslationEngine::Create();
    const QString newAlbum = engine->GetTextDef(QStringLiteral("AlbumHandling"), 1, QString());
    const QString existingAlbum = engine->GetTextDef(QStringLiteral("AlbumHandling"), 2, QString());
    // Remembered as a number, since clear() deletes the items and with them the current one.
    const int current = AlbumListView->indexOfTopLevelItem(AlbumListView->currentItem());
    AlbumListView->clear();
    for (const TAlbumSplitRow &row : m_data.Rows) {
        const bool existing = row.Action == TSplitStorageItem::ExistingAlbum;
        // Destination is an index into CandidateTexts, not an album id: with the candidates "A"
        // and "B", 1 shows "B". A negative index, one past the end or a new album leaves the
        // column empty.
        const QString destination =
            existing && row.Destination >= 0 ? m_data.CandidateTexts.value(row.Destination) : QString();
        new QTreeWidgetItem(AlbumListView, {row.Album, existing ? existingAlbum : newAlbum, destination});
    }
    if (current >= 0)
        AlbumListView->setCurrentItem(AlbumListView->topLevelItem(current));
}

void TAlbumSplitMergeFrame::updateActions()
{
    // Without a candidate there is no existing album to choose, so the editor is not offered.
    actChange->setEnabled(AlbumListView->currentItem() != nullptr && m_data.CandidateIds.Count() > 0);
}

void TAlbumSplitMergeFrame::ChangeFocusedRow()
{
    const int index = AlbumListView->indexOfTopLevelItem(AlbumListView->currentItem());
    if (index < 0 || index >= m_data.Rows.size())
        return;
    TAlbumSplitRow &row = m_data.Rows[index];
    // The editor works on a copy; the row takes the new action and destination only after OK, so
    // Cancel leaves it as it was.
    TAlbumChangeActionItem item{row.Album, row.Action, row.Destination};
    if (TAlbumActionPropertiesForm::EditAlbumAction(item, m_data.CandidateTexts, m_data.CandidateIds) ==
        QDialog::Accepted) {
        row.Action = item.Action;
        row.Destination = item.Destination;
        showRows();
    }
}
