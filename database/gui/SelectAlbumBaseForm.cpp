/*
 * Shows the library's albums in a list and returns the one the user picks. The static SelectAlbum
 * drives it: the constructor builds the widgets and loads the list, then the mode, the highlight
 * list, the cancel rule and an optional filter are applied before the dialog runs. Album id, guid
 * and highlight flag are stored in each row's first column, so the accessors read them from the
 * row and no parallel list is needed. The highlight list is kept as a copy in the form, because
 * every reload creates new rows that have to be marked again. Whether CancelButton is enabled
 * doubles as the flag for whether the dialog may be dismissed.
 */
#include "SelectAlbumBaseForm.h"
#include "AlbumDialogSupport.h"
#include "DatabaseGuiHost.h"
#include "ViewAlbumContentsForm.h"

#include "controls/CLVCustomImageList.h"
#include "database/core/AlbumDialogQueries.h"
#include "database/core/DatabaseError.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Data roles of the album column; the other columns hold display text only.
enum Role { AlbumPictureIdRole = Qt::UserRole, GuidRole, HighlightRole };
enum Column { AlbumColumn, ArtistColumn, TracksColumn, LengthColumn };

// Covers the main Enter key and the one on the number pad. The cast is valid only for key events,
// so callers check the event type first.
bool isEnter(const QEvent *event)
{
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TSelectAlbumBaseForm::TSelectAlbumBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("SelectAlbumBaseForm"));
    setWindowTitle(QStringLiteral("Add Files To Album"));
    setSizeGripEnabled(true);
    resize(640, 460);
    ATTitlePanel->SetTitle(QStringLiteral("Add Files To Album"));
    ATTitlePanel->SetCaption(QStringLiteral("Select the album the files belong to"));

    auto *body = new QVBoxLayout(ClientArea);
    body->setContentsMargins(8, 8, 8, 8);
    auto *filterRow = new QHBoxLayout;
    auto *filterLabel = new QLabel(QStringLiteral("&Filter:"), ClientArea);
    filterLabel->setObjectName(QStringLiteral("FilterLabel"));
    FilterEdit = new QLineEdit(ClientArea);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    filterLabel->setBuddy(FilterEdit);
    actApplyFilter = new QAction(QStringLiteral("Apply"), this);
    actApplyFilter->setObjectName(QStringLiteral("actApplyFilter"));
    ApplyButton = new QPushButton(actApplyFilter->text(), ClientArea);
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    // Keeps this button from becoming the dialog's default when it gets the focus, which would let
    // Enter press it in place of OK.
    ApplyButton->setAutoDefault(false);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(FilterEdit, 1);
    filterRow->addWidget(ApplyButton);
    body->addLayout(filterRow);

    AlbumListView = new QTreeWidget(ClientArea);
    AlbumListView->setObjectName(QStringLiteral("AlbumListView"));
    AlbumDialogs::SetUpList(AlbumListView);
    AlbumListView->setColumnCount(4);
    // Without this the length column would grow to fill the list instead of keeping its 60 pixels.
    // Tracks and length are fixed further down; album and artist stay resizable.
    AlbumListView->header()->setStretchLastSection(false);
    AlbumListView->header()->resizeSection(AlbumColumn, 275);
    AlbumListView->header()->resizeSection(ArtistColumn, 210);
    AlbumListView->header()->resizeSection(TracksColumn, 60);
    AlbumListView->header()->resizeSection(LengthColumn, 60);
    AlbumListView->header()->setSectionResizeMode(TracksColumn, QHeaderView::Fixed);
    AlbumListView->header()->setSectionResizeMode(LengthColumn, QHeaderView::Fixed);
    body->addWidget(AlbumListView, 1);

    auto *tip = new QHBoxLayout;
    TipImage = new QLabel(ClientArea);
    TipImage->setObjectName(QStringLiteral("TipImage"));
    TipImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    TipLabel = new QLabel(
        QStringLiteral("The colored items shows albums that contains files that are currently affected."),
        ClientArea);
    TipLabel->setObjectName(QStringLiteral("TipLabel"));
    tip->addWidget(TipImage);
    tip->addWidget(TipLabel, 1);
    body->addLayout(tip);

    actViewContents = new QAction(QStringLiteral("&Details..."), this);
    actViewContents->setObjectName(QStringLiteral("actViewContents"));
    DetailsButton = new QPushButton(actViewContents->text(), this);
    DetailsButton->setObjectName(QStringLiteral("DetailsButton"));
    DetailsButton->setAutoDefault(false);
    ButtonLayout->insertWidget(0, DetailsButton);
    OKButton = AlbumDialogs::AddOKButton(this, ButtonLayout);
    CancelButton = AlbumDialogs::AddCancelButton(this, ButtonLayout);

    const auto engine = TTranslationEngine::Create();
    FormTranslation::TranslateForm(*engine, this);
    // The header texts are set one by one, strings 1 to 4 in the order of the Column values.
    AlbumListView->setHeaderLabels({engine->GetTextDef(QStringLiteral("SelectAlbumBaseForm"), 1, QString()),
                                    engine->GetTextDef(QStringLiteral("SelectAlbumBaseForm"), 2, QString()),
                                    engine->GetTextDef(QStringLiteral("SelectAlbumBaseForm"), 3, QString()),
                                    engine->GetTextDef(QStringLiteral("SelectAlbumBaseForm"), 4, QString())});

    // Lets eventFilter see Enter in the edit before the dialog reacts to it.
    FilterEdit->installEventFilter(this);
    connect(actApplyFilter, &QAction::triggered, this, &TSelectAlbumBaseForm::LoadAlbums);
    connect(ApplyButton, &QPushButton::clicked, actApplyFilter, &QAction::trigger);
    connect(actViewContents, &QAction::triggered, this, &TSelectAlbumBaseForm::viewContents);
    connect(DetailsButton, &QPushButton::clicked, actViewContents, &QAction::trigger);
    connect(AlbumListView, &QTreeWidget::itemSelectionChanged, this, &TSelectAlbumBaseForm::updateActions);

    // Runs last because it uses the list, the filter edit and the buttons, all of which must
    // exist. No highlight list is set yet, so the rows start out plain.
    LoadAlbums();
}

void TSelectAlbumBaseForm::LoadAlbums()
{
    // Stays empty when the query throws: the user sees the error, and the list is then cleared
    // rather than left showing rows of an earlier filter.
    QList<TAlbumChoice> albums;
    try {
        albums = LoadAlbumChoices(AlbumDialogs::LibraryConnection(), FilterEdit->text());
    } catch (const EDatabaseError &e) {
        MakeGuiDatabaseHost().ShowError(e.message());
    }
    // One icon is built before the loop and shared by all rows, so the picture is scaled once per
    // load.
    const QIcon albumIcon(QPixmap::fromImage(
        TCLVCustomImageList::EmptyCDPicture().scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Painting is held back until the rows are filled and colored, so the list does not flicker
    // through half-built states.
    AlbumListView->setUpdatesEnabled(false);
    AlbumListView->clear();
    for (const TAlbumChoice &album : albums) {
        auto *row =
            new QTreeWidgetItem(AlbumListView, {album.Album, album.Artist, QString::number(album.NumFiles),
                                                FormatDuration(album.TotalLength, true)});
        row->setIcon(AlbumColumn, albumIcon);
        row->setData(AlbumColumn, AlbumPictureIdRole, album.PictureId);
        row->setData(AlbumColumn, GuidRole, album.Guid);
        row->setTextAlignment(TracksColumn, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(LengthColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The rows are new and carry no highlight flag, so the stored list is applied again after each
    // load.
    markHighlighted();
    AlbumListView->setUpdatesEnabled(true);
    // Clearing the list dropped the selection, so OK and Details are brought back in line with it.
    updateActions();
}

// Copies the list, so the caller's object is not needed afterwards. Null turns highlighting off.
// The rows already loaded are recolored at once, without another query.
void TSelectAlbumBaseForm::SetHighlightList(const TIntegerList *ids)
{
    m_hasHighlight = ids != nullptr;
    m_highlight = ids ? *ids : TIntegerList();
    markHighlighted();
}

// Walks all rows and sets both the flag that IsHighlighted reads and the background of each
// column. Unmarked rows are painted too, so a row marked under an earlier list loses its color.
void TSelectAlbumBaseForm::markHighlighted()
{
    const QBrush highlighted = palette().brush(QPalette::ToolTipBase);
    const QBrush plain(Qt::white);
    for (int i = 0; i < AlbumListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = AlbumListView->topLevelItem(i);
        // IndexOf gives a negative value for an id that is not in the list, so position 0 counts
        // as a match.
        const bool marked = m_hasHighlight && m_highlight.IndexOf(PictureIdOf(row)) >= 0;
        row->setData(AlbumColumn, HighlightRole, marked);
        for (int column = 0; column < AlbumListView->columnCount(); ++column)
            row->setBackground(column, marked ? highlighted : plain);
    }
}

void TSelectAlbumBaseForm::SetNoCancel(bool noCancel)
{
    CancelButton->setEnabled(!noCancel);
    // Customized flags with a title but no system menu or close button remove the window's own way
    // out. Changing flags hides a visible window, so this belongs before exec.
    if (noCancel)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

// Picture mode replaces the titles and hides the tip about colored rows. Passing false leaves the
// texts as the constructor set them, so it does not undo an earlier true.
void TSelectAlbumBaseForm::SetPictureMode(bool pictureMode)
{
    m_pictureMode = pictureMode;
    if (!pictureMode)
        return;
    const auto engine = TTranslationEngine::Create();
    const QString title = engine->GetTextDef(QStringLiteral("Set Album Picture"), 1, QString());
    setWindowTitle(title);
    ATTitlePanel->SetTitle(title);
    ATTitlePanel->SetCaption(engine->GetTextDef(QStringLiteral("Set Album Picture"), 2, QString()));
    TipImage->hide();
    TipLabel->hide();
}

int TSelectAlbumBaseForm::PictureIdOf(const QTreeWidgetItem *row) const
{
    return row ? row->data(AlbumColumn, AlbumPictureIdRole).toInt() : -1;
}

QString TSelectAlbumBaseForm::GuidOf(const QTreeWidgetItem *row) const
{
    return row ? row->data(AlbumColumn, GuidRole).toString() : QString();
}

bool TSelectAlbumBaseForm::IsHighlighted(const QTreeWidgetItem *row) const
{
    return row && row->data(AlbumColumn, HighlightRole).toBool();
}

// Ties OK and Details to the selection. It runs on each selection change and after each load.
void TSelectAlbumBaseForm::updateActions()
{
    const bool selected = !AlbumListView->selectedItems().isEmpty();
    OKButton->setEnabled(selected);
    actViewContents->setEnabled(selected);
    DetailsButton->setEnabled(selected);
}

void TSelectAlbumBaseForm::viewContents()
{
    if (QTreeWidgetItem *row = AlbumListView->currentItem())
        TViewAlbumContentsForm::ShowAlbumContents(PictureIdOf(row));
}

bool TSelectAlbumBaseForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the filter edit applies the filter instead of pressing OK.
    if (watched == FilterEdit && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        isEnter(event)) {
        // The filter is applied on release, while the press is only swallowed; acting on both
        // would query twice for one keystroke.
        if (event->type() == QEvent::KeyRelease)
            actApplyFilter->trigger();
        // Both events stop here. If the press went on, the dialog would take it as a push of its
        // default button and close.
        return true;
    }
    return TDialogBaseForm::eventFilter(watched, event);
}

// Escape arrives here as well as the Cancel button, so a disabled button also has to block this
// path.
void TSelectAlbumBaseForm::reject()
{
    if (CancelButton->isEnabled())
        TDialogBaseForm::reject();
}

// Closing the window is a separate route from reject, so it needs the same check; ignoring the
// event keeps the dialog open.
void TSelectAlbumBaseForm::closeEvent(QCloseEvent *event)
{
    if (CancelButton->isEnabled())
        TDialogBaseForm::closeEvent(event);
    else
        event->ignore();
}

bool TSelectAlbumBaseForm::SelectAlbum(int &pictureId, QString &albumGuid, const TIntegerList *highlightIds,
                                       const QString &filterText, bool noCancel, quint8 mode)
{
    pictureId = -1;
    // The constructor has already loaded the unfiltered list, so the setters below work on
    // existing rows.
    TSelectAlbumBaseForm form(QApplication::activeWindow());
    form.SetPictureMode(mode != 0);
    form.SetHighlightList(highlightIds);
    form.SetNoCancel(noCancel);
    // Setting the text alone does not reload anything; LoadAlbums reads it. An empty filter needs
    // no second load.
    if (!filterText.isEmpty()) {
        form.FilterEdit->setText(filterText);
        form.LoadAlbums();
    }
    if (form.exec() != QDialog::Accepted)
        return false;
    // Read while the form still exists, since the rows belong to its list.
    const QList<QTreeWidgetItem *> selected = form.AlbumListView->selectedItems();
    if (selected.isEmpty())
        return false;
    const QTreeWidgetItem *row = selected.first();
    pictureId = form.PictureIdOf(row);
    albumGuid = form.GuidOf(row);
    return true;
}
