/*
 * Lets the user pick one of the albums found for a set of pictures and hands back its name and a
 * picture id. The static SelectAlbumName builds the dialog, whose constructor reads the albums
 * from the library and fills the list, then runs it and reads the chosen row. Each row carries its
 * own data: the name as the text of column 1, the cover image and picture id under item roles of
 * column 0.
 */
#include "MarkAsNewAlbumListForm.h"
#include "AlbumDialogSupport.h"
#include "DatabaseGuiHost.h"
#include "LibraryWait.h"

#include "database/core/AlbumDialogQueries.h"
#include "database/core/DatabaseError.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int CoverRole = Qt::UserRole;
constexpr int PictureIdRole = Qt::UserRole + 1;
} // namespace

TMarkAsNewAlbumListForm::TMarkAsNewAlbumListForm(QWidget *owner, const TIntegerList &pictureIds)
    : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("MarkAsNewAlbumListForm"));
    setWindowTitle(QStringLiteral("Select Album Name"));
    setSizeGripEnabled(true);
    resize(420, 400);
    ATTitlePanel->SetTitle(QStringLiteral("Select Album Name"));
    ATTitlePanel->SetCaption(QStringLiteral("Select The Album Name You Would Like To Apply To All Files"));

    auto *body = new QVBoxLayout(ClientArea);
    body->setContentsMargins(8, 8, 8, 8);
    AlbumListView = new QTreeWidget(ClientArea);
    AlbumListView->setObjectName(QStringLiteral("AlbumListView"));
    AlbumDialogs::SetUpList(AlbumListView);
    AlbumListView->setHeaderHidden(true);
    AlbumListView->setColumnCount(2);
    AlbumListView->setIconSize(QSize(CoverSize, CoverSize));
    AlbumListView->setTextElideMode(Qt::ElideRight);
    AlbumListView->header()->resizeSection(0, CoverSize + 8);
    body->addWidget(AlbumListView);

    OKButton = AlbumDialogs::AddOKButton(this, ButtonLayout);
    CancelButton = AlbumDialogs::AddCancelButton(this, ButtonLayout);
    // OK follows the selection, so it can't be chosen while no row is selected.
    connect(AlbumListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { OKButton->setEnabled(!AlbumListView->selectedItems().isEmpty()); });

    // Runs while the list is still empty, so the album names added below don't pass through the
    // translation.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);

    for (const TAlbumCover &album : LoadAlbumCovers(AlbumDialogs::LibraryConnection(), pictureIds.values())) {
        const QImage cover = AlbumDialogs::CoverPicture(album.Picture, QSize(CoverSize, CoverSize));
        auto *row = new QTreeWidgetItem(AlbumListView, {QString(), album.Album});
        row->setIcon(0, QIcon(QPixmap::fromImage(cover)));
        // The image is kept beside the icon so that Cover can return it as it was loaded.
        row->setData(0, CoverRole, cover);
        row->setData(0, PictureIdRole, album.PictureId);
        row->setSizeHint(0, QSize(CoverSize, CoverSize + 4));
    }
    if (AlbumListView->topLevelItemCount() > 0)
        AlbumListView->setCurrentItem(AlbumListView->topLevelItem(0));
    // An empty list sends no selection change, so the button's state is set here as well.
    OKButton->setEnabled(!AlbumListView->selectedItems().isEmpty());
}

// A row outside the list has no item and gives a null image.
QImage TMarkAsNewAlbumListForm::Cover(int row) const
{
    const QTreeWidgetItem *item = AlbumListView->topLevelItem(row);
    return item ? item->data(0, CoverRole).value<QImage>() : QImage();
}

void TMarkAsNewAlbumListForm::SelectAlbumName(const TIntegerList &pictureIds, QString &album, int &pictureId)
{
    // These values stand for "nothing chosen": the caller gets an empty name and -1 after a
    // database error, a cancel or an empty selection.
    album.clear();
    pictureId = -1;
    std::unique_ptr<TMarkAsNewAlbumListForm> form;
    // The constructor queries the library, so its database error is caught here and shown, and the
    // dialog never opens.
    try {
        form = std::make_unique<TMarkAsNewAlbumListForm>(QApplication::activeWindow(), pictureIds);
    } catch (const EDatabaseError &e) {
        MakeGuiDatabaseHost().ShowError(LibraryWait::FailureText(e));
        return;
    }
    if (form->exec() != QDialog::Accepted)
        return;
    const QList<QTreeWidgetItem *> selected = form->AlbumListView->selectedItems();
    if (selected.isEmpty())
        return;
    album = selected.first()->text(1);
    pictureId = selected.first()->data(0, PictureIdRole).toInt();
}
