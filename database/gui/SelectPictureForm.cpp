/*
 * Lets the user pick one picture file from a list of candidates. The constructor sorts the
 * candidates into rows and wires the signals; from then on the list's current row is the state the
 * rest works from: the filter may clear it, and a change of it switches OK and View and reloads
 * the preview through TThumbnailCodec. ExecuteSelectPictureDialog runs a whole session: it focuses
 * the current file, narrows the list to the album, and reads the focused row back after OK.
 */
#include "SelectPictureForm.h"

#include "LibraryDialogs.h"
#include "ThumbnailCodec.h"

#include "controls/EllipsLabel.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/GuiHelpers.h"
#include "foundation/gui/TitlePanel.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPreviewSize = 200;

} // namespace

TSelectPictureForm::TSelectPictureForm(QStringList &choices, QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("SelectPictureForm"));
    setWindowTitle(QStringLiteral("Select Picture"));
    ATTitlePanel->SetTitle(QStringLiteral("Select Picture"));
    ATTitlePanel->SetCaption(
        QStringLiteral("Select the matching picture in the list. You can view a picture by clicking view."));
    resize(640, 440);

    auto *layout = new QHBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 0);
    auto *left = new QVBoxLayout;
    auto *labels = new QGridLayout;
    ArtistLabel = LibraryDialogs::NewLabel(ClientArea, "ArtistLabel", QStringLiteral("Artist:"));
    ArtistValueLabel = new TEllipsLabel(ClientArea);
    ArtistValueLabel->setObjectName(QStringLiteral("ArtistValueLabel"));
    ArtistValueLabel->SetEllipsType(TEllipsLabel::etEndEllips);
    AlbumLabel = LibraryDialogs::NewLabel(ClientArea, "AlbumLabel", QStringLiteral("Album:"));
    AlbumValueLabel = new TEllipsLabel(ClientArea);
    AlbumValueLabel->setObjectName(QStringLiteral("AlbumValueLabel"));
    AlbumValueLabel->SetEllipsType(TEllipsLabel::etEndEllips);
    FilterLabel = LibraryDialogs::NewLabel(ClientArea, "FilterLabel", QStringLiteral("&Filter:"));
    FilterEdit = new QLineEdit(ClientArea);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterLabel->setBuddy(FilterEdit);
    labels->addWidget(ArtistLabel, 0, 0);
    labels->addWidget(ArtistValueLabel, 0, 1);
    labels->addWidget(AlbumLabel, 1, 0);
    labels->addWidget(AlbumValueLabel, 1, 1);
    labels->addWidget(FilterLabel, 2, 0);
    labels->addWidget(FilterEdit, 2, 1);
    labels->setColumnStretch(1, 1);
    left->addLayout(labels);
    PictureList = new QListWidget(ClientArea);
    PictureList->setObjectName(QStringLiteral("PictureList"));
    PictureList->setSelectionMode(QAbstractItemView::SingleSelection);
    left->addWidget(PictureList, 1);
    layout->addLayout(left, 1);

    PreviewImage = new QLabel(ClientArea);
    PreviewImage->setObjectName(QStringLiteral("PreviewImage"));
    PreviewImage->setFixedSize(kPreviewSize, kPreviewSize);
    PreviewImage->setAlignment(Qt::AlignCenter);
    PreviewImage->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(PreviewImage, 0, Qt::AlignTop);

    ViewButton = new QPushButton(QStringLiteral("View"), this);
    ViewButton->setObjectName(QStringLiteral("ViewButton"));
    ButtonLayout->addWidget(ViewButton);
    LibraryDialogs::AddOKCancelButtons(this, OKButton, CancelButton);

    // The order ignores case, and the stable sort leaves names that differ in case alone as they
    // came: b.jpg, A.jpg, a.jpg becomes A.jpg, a.jpg, b.jpg.
    std::stable_sort(choices.begin(), choices.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // An empty choice gets no row, because an empty string from FocusedFile means that no row is
    // focused.
    for (const QString &choice : std::as_const(choices))
        if (!choice.isEmpty())
            PictureList->addItem(choice);

    connect(PictureList, &QListWidget::currentItemChanged, this, &TSelectPictureForm::focusChanged);
    connect(FilterEdit, &QLineEdit::textChanged, this, &TSelectPictureForm::ApplyFilter);
    connect(ViewButton, &QPushButton::clicked, this, [this] { ShellOpenFile(FocusedFile()); });
    // An item view gets its mouse events through the viewport, so a filter on the list itself
    // would miss the double-clicks.
    PictureList->viewport()->installEventFilter(this);

    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    // Filling the list focuses no row, so no signal has set the initial state yet; this call turns
    // OK and View off. The buttons must exist by now.
    focusChanged();
}

void TSelectPictureForm::SetAlbumArtist(const QString &album, const QString &artist)
{
    AlbumValueLabel->setText(album);
    ArtistValueLabel->setText(artist);
}

// Rows are hidden, not removed, so a shorter filter brings them back. The whole row text is
// searched, including a folder part: "abb" keeps both "Abba.jpg" and "abba/front.jpg". Clearing
// the current row at the end fires currentItemChanged, and focusChanged then disables OK and View.
void TSelectPictureForm::ApplyFilter()
{
    const QString filter = FilterEdit->text().toUpper();
    for (int i = 0; i < PictureList->count(); ++i) {
        QListWidgetItem *item = PictureList->item(i);
        item->setHidden(!filter.isEmpty() && !item->text().toUpper().contains(filter));
    }
    // A hidden row cannot stay the chosen one.
    if (PictureList->currentItem() && PictureList->currentItem()->isHidden())
        PictureList->setCurrentItem(nullptr);
}

QString TSelectPictureForm::FocusedFile() const
{
    const QListWidgetItem *item = PictureList->currentItem();
    return item ? item->text() : QString();
}

// The match is exact and respects case. With duplicate rows the first one is taken, and without a
// match the focus stays where it was.
void TSelectPictureForm::SelectFile(const QString &file)
{
    const QList<QListWidgetItem *> found =
        PictureList->findItems(file, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.isEmpty() || file.isEmpty())
        return;
    PictureList->setCurrentItem(found.first());
    PictureList->scrollToItem(found.first(), QAbstractItemView::PositionAtCenter);
}

void TSelectPictureForm::focusChanged()
{
    const bool focused = PictureList->currentItem() != nullptr;
    OKButton->setEnabled(focused);
    ViewButton->setEnabled(focused);
    showPreview();
}

// The decoder may return more than was asked for, so the picture is scaled again to the label:
// 3000 x 1500 ends as 200 x 100, and a 50 x 50 one is enlarged to 200 x 200. With no file or an
// unreadable one the pixmap stays null, which wipes the previous preview.
void TSelectPictureForm::showPreview()
{
    const QString file = FocusedFile();
    QPixmap preview;
    if (!file.isEmpty()) {
        try {
            const QImage picture = TThumbnailCodec::LoadPicture(file, kPreviewSize);
            preview = QPixmap::fromImage(
                picture.scaled(PreviewImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        } catch (const EPictureError &) {
            // A file that is no picture shows nothing.
        }
    }
    PreviewImage->setPixmap(preview);
}

// A double-click on a row chooses it and closes the dialog as OK would; one on the empty area
// below the rows cancels. Either way the event is consumed, so the list does not handle it on a
// dialog that is closing.
bool TSelectPictureForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PictureList->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (QListWidgetItem *item = PictureList->itemAt(mouse->position().toPoint())) {
            PictureList->setCurrentItem(item);
            accept();
        } else {
            reject();
        }
        return true;
    }
    return TDialogBaseForm::eventFilter(watched, event);
}

// The result is cleared before current is read, so chosen and current must be different strings.
int ExecuteSelectPictureDialog(QStringList &choices, const QString &current, QString &chosen,
                               const QString &album, const QString &artist)
{
    chosen.clear();
    TSelectPictureForm form(choices, QApplication::activeWindow());
    form.SetAlbumArtist(album, artist);
    // Focused before the filter is set: if the file's text does not contain the album's name,
    // ApplyFilter hides the row and the dialog opens with nothing chosen.
    form.SelectFile(current);
    form.FilterEdit->setText(album);
    // The edit emits textChanged only when its text really changes, so an empty album would not
    // run the filter by itself.
    form.ApplyFilter();
    const int result = form.exec();
    if (result == QDialog::Accepted)
        chosen = form.FocusedFile();
    return result;
}
