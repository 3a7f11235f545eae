/*
 * Lists the album texts a rename can choose from. Fill loads the rows and shows them in the same
 * order, so a list index is also an index into m_rows, and FocusedRow relies on that. Sorting the
 * widget alone would break the match.
 */
#include "AlbumJoinFrame.h"
#include "AlbumDialogSupport.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"

#include <QHeaderView>
#include <QTreeWidget>

TAlbumJoinFrame::TAlbumJoinFrame(QWidget *parent) : QWidget(parent)
{
    AlbumListView = AlbumDialogs::FrameList(this, "AlbumJoinFrame");

    const auto engine = TTranslationEngine::Create();
    FormTranslation::TranslateFrame(*engine, this);
    AlbumListView->setHeaderLabels({engine->GetTextDef(QStringLiteral("AlbumHandling"), 3, QString()),
                                    engine->GetTextDef(QStringLiteral("AlbumHandling"), 4, QString())});
    AlbumListView->header()->resizeSection(0, 250);

    // Only a mouse click counts as choosing; moving the focus by keyboard or from code emits just
    // FocusChanged.
    connect(AlbumListView, &QTreeWidget::itemClicked, this, &TAlbumJoinFrame::RowChosen);
    connect(AlbumListView, &QTreeWidget::currentItemChanged, this, &TAlbumJoinFrame::FocusChanged);
}

void TAlbumJoinFrame::Fill(int pictureId)
{
    m_rows = LoadAlbumJoinRows(AlbumDialogs::LibraryConnection(), AlbumDialogs::Management(), pictureId);
    AlbumListView->clear();
    for (const TAlbumJoinRow &row : m_rows)
        new QTreeWidgetItem(AlbumListView, {row.Album, row.Artist});
    if (AlbumListView->topLevelItemCount() > 0)
        AlbumListView->setCurrentItem(AlbumListView->topLevelItem(0));
}

bool TAlbumJoinFrame::FocusedRow(TAlbumJoinRow &row) const
{
    // No current item gives index -1, so the test below returns false and leaves the caller's row
    // untouched.
    const int index = AlbumListView->indexOfTopLevelItem(AlbumListView->currentItem());
    if (index < 0 || index >= m_rows.size())
        return false;
    row = m_rows[index];
    return true;
}
