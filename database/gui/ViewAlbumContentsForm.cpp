/*
 * Shows one album's picture, facts and files in a dialog that changes nothing. The constructor
 * does all the work in order: it builds the widgets, translates them, then loads the album by its
 * picture id and fills them in. ShowAlbumContents is the way in for other dialogs and turns a
 * database failure into a message.
 */
#include "ViewAlbumContentsForm.h"
#include "AlbumDialogSupport.h"
#include "DatabaseGuiHost.h"

#include "controls/CLVCustomImageList.h"
#include "database/core/AlbumDialogQueries.h"
#include "database/core/DatabaseError.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Side in pixels of the picture label, and of the box the picture is scaled into.
constexpr int kPictureSize = 100;

} // namespace

TViewAlbumContentsForm::TViewAlbumContentsForm(QWidget *owner, int pictureId) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("ViewAlbumContentsForm"));
    setWindowTitle(QStringLiteral("View Album Contents"));
    setSizeGripEnabled(true);
    resize(560, 440);
    ATTitlePanel->SetTitle(QStringLiteral("View Album Contents"));
    ATTitlePanel->SetCaption(QStringLiteral("The files of the album"));

    auto *body = new QVBoxLayout(ClientArea);
    body->setContentsMargins(8, 8, 8, 8);
    auto *top = new QHBoxLayout;
    PictureImage = new QLabel(ClientArea);
    PictureImage->setObjectName(QStringLiteral("PictureImage"));
    PictureImage->setFixedSize(kPictureSize, kPictureSize);
    top->addWidget(PictureImage, 0, Qt::AlignTop);
    auto *facts = new QFormLayout;
    AlbumLabel = AlbumDialogs::ValueLabel(ClientArea, "AlbumLabel");
    ArtistLabel = AlbumDialogs::ValueLabel(ClientArea, "ArtistLabel");
    FilesLabel = AlbumDialogs::ValueLabel(ClientArea, "FilesLabel");
    LengthLabel = AlbumDialogs::ValueLabel(ClientArea, "LengthLabel");
    facts->addRow(QStringLiteral("Album:"), AlbumLabel);
    facts->addRow(QStringLiteral("Artist:"), ArtistLabel);
    facts->addRow(QStringLiteral("Files:"), FilesLabel);
    facts->addRow(QStringLiteral("Length:"), LengthLabel);
    top->addLayout(facts, 1);
    body->addLayout(top);

    FilesListView = new QTreeWidget(ClientArea);
    FilesListView->setObjectName(QStringLiteral("FilesListView"));
    AlbumDialogs::SetUpList(FilesListView);
    body->addWidget(FilesListView, 1);

    OKButton = AlbumDialogs::AddOKButton(this, ButtonLayout);

    const auto engine = TTranslationEngine::Create();
    // Translated before the album is loaded, so the album's own texts are written last and no
    // translation runs over them.
    FormTranslation::TranslateForm(*engine, this);
    FilesListView->setHeaderLabels(
        {engine->GetTextDef(QStringLiteral("ViewAlbumContentsForm"), 1, QString()),
         engine->GetTextDef(QStringLiteral("ViewAlbumContentsForm"), 2, QString()),
         engine->GetTextDef(QStringLiteral("ViewAlbumContentsForm"), 3, QString()),
         engine->GetTextDef(QStringLiteral("ViewAlbumContentsForm"), 4, QString())});
    FilesListView->header()->resizeSection(0, 220);

    // May throw EDatabaseError out of the constructor. The base dialog is complete by then, so its
    // destructor still frees the child widgets, and ShowAlbumContents reports the error.
    const TAlbumContents contents = LoadAlbumContents(AlbumDialogs::LibraryConnection(), pictureId);
    AlbumLabel->setText(contents.Album);
    ArtistLabel->setText(contents.Artist);
    FilesLabel->setText(QString::number(contents.NumFiles));
    LengthLabel->setText(FormatDuration(contents.TotalLength, true));
    // Shown from memory: the picture never passes through a file.
    m_picture = contents.Picture.isEmpty() ? QImage() : QImage::fromData(contents.Picture);
    // Covers both an album without a picture and picture data that Qt cannot decode: each leaves a
    // null image, and the empty CD picture takes its place.
    if (m_picture.isNull())
        m_picture = TCLVCustomImageList::EmptyCDPicture();
    // The label gets a scaled copy while m_picture keeps its full size; 500 x 250 is shown as 100
    // x 50.
    PictureImage->setPixmap(QPixmap::fromImage(
        m_picture.scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Each row belongs to the tree through its parent argument, which also appends it, so nothing
    // has to be deleted. The four texts must stay in the order of the header labels set above.
    for (const TAlbumContentsFile &file : contents.Files)
        new QTreeWidgetItem(FilesListView, {file.FileName, file.Track, file.Artist, file.Title});
}

// Blocks until the dialog is closed, then frees it.
void TViewAlbumContentsForm::ShowAlbumContents(int pictureId)
{
    // Opened from buttons of other dialogs: a library that cannot be read is told
    // here rather than thrown through their event handlers.
    std::unique_ptr<TViewAlbumContentsForm> form;
    // Guards the construction alone, where the album is read. The pointer is declared outside so
    // that the form outlives this block and can be run after it.
    try {
        form = std::make_unique<TViewAlbumContentsForm>(QApplication::activeWindow(), pictureId);
    } catch (const EDatabaseError &e) {
        MakeGuiDatabaseHost().ShowError(e.message());
        return;
    }
    form->exec();
}
