/*
 * Shows a strip of facts about what is selected: one file with its name and two covers, or totals
 * for several files, a browse node or a search. Program events enter at HandleEvent, whose sender
 * object carries the data, and each path picks a layout and then fills a shared set of labels.
 * m_shownFullName ties it together: it names the single file on show, is emptied by the other
 * layouts, and guards both redrawing and cover extraction. The cover indexes are found while
 * loading and used later by the menu and the double-click, which read the file's tag again.
 */
#include "SummaryFrame.h"

#include "controls/CaptionPanel.h"
#include "SummaryTotals.h"

#include "mainwindow/core/ListEventPayloads.h"

#include "controls/CLVSpeedButton.h"
#include "controls/EllipsLabel.h"
#include "controls/ImageList.h"
#include "database/core/DataModuleZelvar.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/HelperRoutines.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/GuiHelpers.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"

#include <QAction>
#include <QBoxLayout>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace {

enum class CoverKind { Graphic, Jpeg, Icon, Bitmap };
enum class CoverLoad { Shown, Empty, Invalid };

// Extensions the desktop's program may be asked to open: the known picture types.
bool isPictureExtension(const QString &extension)
{
    static const QStringList known = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("gif"), QStringLiteral("bmp"),  QStringLiteral("ico")};
    return known.contains(extension.toLower());
}

// The kind never chooses a decoder; it decides how LoadCovers treats a failure and whether the
// result gets a white square and frame. The comparison is exact, and whatever is not named here,
// "bmp" included, counts as Bitmap.
CoverKind coverKind(const QString &extension)
{
    if (extension == QLatin1String("jpg"))
        return CoverKind::Jpeg;
    if (extension == QLatin1String("png") || extension == QLatin1String("gif"))
        return CoverKind::Graphic;
    if (extension == QLatin1String("ico"))
        return CoverKind::Icon;
    return CoverKind::Bitmap;
}

QImage whiteCanvas()
{
    QImage canvas(TSummaryFrame::kCoverSide, TSummaryFrame::kCoverSide, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    return canvas;
}

void drawSilverFrame(QImage &image)
{
    QPainter painter(&image);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    // With a one-pixel pen drawRect covers one pixel more than the width given: for a side of 100
    // it gets 99 and paints columns 0 to 99. Passing the full side would push the right and bottom
    // lines off the image.
    painter.drawRect(0, 0, TSummaryFrame::kCoverSide - 1, TSummaryFrame::kCoverSide - 1);
}

// The picture centred on a white square of the cover's size.
QImage onCanvas(const QImage &picture)
{
    QImage canvas = whiteCanvas();
    QPainter painter(&canvas);
    painter.drawImage((canvas.width() - picture.width()) / 2, (canvas.height() - picture.height()) / 2,
                      picture);
    return canvas;
}

// Decodes a cover (bounded; a large JPEG at a reduced scale) straight from its data.
QImage decodeCover(QBuffer &stream)
{
    QImageReader reader(&stream);
    return ReadBoundedPicture(reader, TSummaryFrame::kCoverSide);
}

QString hms(qint64 seconds)
{
    return FormatDuration(seconds, true);
}

QString pair(const QString &caption, const QString &value)
{
    // The two-argument arg fills both places in one pass, so a "%1" or "%2" inside the caption is
    // not taken for a place to fill.
    return QStringLiteral("%1: %2").arg(caption, value);
}

QImage renameGlyph()
{
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRect(QRectF(1.5, 4.5, 13, 7));
    painter.setPen(QPen(QColor(20, 60, 160), 1.4));
    painter.drawLine(QPointF(4, 6), QPointF(4, 10));
    painter.drawLine(QPointF(3, 6), QPointF(5, 6));
    painter.drawLine(QPointF(3, 10), QPointF(5, 10));
    return glyph;
}

} // namespace

TSummaryFrame::TSummaryFrame(QWidget *owner) : TSubViewFrame(owner)
{
    setObjectName(QStringLiteral("SummaryFrame"));
    FormTranslation::MarkAsFrame(this);
    setFixedHeight(kHeight);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    SummaryPanel = new TFECaptionPanel(this);
    SummaryPanel->setObjectName(QStringLiteral("SummaryPanel"));
    SummaryPanel->SetCaption(QStringLiteral("Summary"));
    root->addWidget(SummaryPanel);
    QWidget *client = SummaryPanel->ClientArea();
    QPalette white = client->palette();
    white.setColor(QPalette::Window, Qt::white);
    client->setPalette(white);
    client->setAutoFillBackground(true);
    auto *columns = new QHBoxLayout(client);
    columns->setContentsMargins(4, 2, 2, 2);

    LabelsPanel = new QWidget(client);
    LabelsPanel->setObjectName(QStringLiteral("LabelsPanel"));
    auto *grid = new QGridLayout(LabelsPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    for (int i = 0; i < 9; ++i) {
        // A long text is cut short with "..." instead of widening the list's pane,
        // which would take the width from the side bar.
        auto *label = new TEllipsLabel(LabelsPanel);
        label->SetEllipsType(TEllipsLabel::etEndEllips);
        label->SetTransparent(true);
        label->setMinimumWidth(1);
        label->setObjectName(QStringLiteral("lbl%1").arg(i + 1));
        // Values such as the encoder's name come from files; as plain text, markup in them is
        // shown and not interpreted.
        label->setTextFormat(Qt::PlainText);
        m_labels[size_t(i)] = label;
        // The heading spans both columns of row 0; the other eight fill two columns of four,
        // downwards. Label 6 goes to row 1 + 5 % 4 = 2 and column 5 / 4 = 1.
        if (i == 0)
            grid->addWidget(label, 0, 0, 1, 2);
        else
            grid->addWidget(label, 1 + (i - 1) % 4, (i - 1) / 4);
        label->setVisible(i == 0);
    }
    m_labels[0]->setText(QStringLiteral("No Items Selected"));
    auto *renameRow = new QHBoxLayout();
    FilenameEdit = new QLineEdit(LabelsPanel);
    FilenameEdit->setObjectName(QStringLiteral("FilenameEdit"));
    FilenameEdit->hide();
    FilenameEdit->installEventFilter(this);
    SummaryImageList = new TImageList(16, 16, this);
    SummaryImageList->Add(renameGlyph());
    RenameSpeedButton = new TCLVSpeedButton(LabelsPanel);
    RenameSpeedButton->setObjectName(QStringLiteral("RenameSpeedButton"));
    RenameSpeedButton->SetImageList(SummaryImageList);
    RenameSpeedButton->SetImageIndex(0);
    RenameSpeedButton->SetFlatLook(true);
    RenameSpeedButton->hide();
    connect(RenameSpeedButton, &TCLVSpeedButton::clicked, this, &TSummaryFrame::Rename);
    renameRow->addWidget(FilenameEdit, 1);
    renameRow->addWidget(RenameSpeedButton);
    // Row 5 lies just under the label rows 1 to 4; the stretch on row 6 soaks up spare height so
    // the rows stay packed at the top.
    grid->addLayout(renameRow, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
    columns->addWidget(LabelsPanel, 1);

    ImagePanel = new QWidget(client);
    ImagePanel->setObjectName(QStringLiteral("ImagePanel"));
    ImagePanel->setFixedWidth(211);
    auto *images = new QHBoxLayout(ImagePanel);
    images->setContentsMargins(2, 0, 2, 0);
    // Walks the addresses of the two members, so one body creates both labels; their object names
    // have to wait until after it. The event filter is how double-clicks and context menus on them
    // arrive.
    for (QLabel **image : {&FrontCoverImage, &BackCoverImage}) {
        *image = new QLabel(ImagePanel);
        (*image)->setFixedSize(kCoverSide, kCoverSide);
        (*image)->setAlignment(Qt::AlignCenter);
        (*image)->installEventFilter(this);
        images->addWidget(*image);
    }
    FrontCoverImage->setObjectName(QStringLiteral("FrontCoverImage"));
    BackCoverImage->setObjectName(QStringLiteral("BackCoverImage"));
    columns->addWidget(ImagePanel);

    ImagePopupMenu = new QMenu(this);
    ImagePopupMenu->setObjectName(QStringLiteral("ImagePopupMenu"));
    View1 = ImagePopupMenu->addAction(QStringLiteral("&View with associated application"));
    View1->setObjectName(QStringLiteral("View1"));
    Extract1 = ImagePopupMenu->addAction(QStringLiteral("&Extract"));
    Extract1->setObjectName(QStringLiteral("Extract1"));
    // The lambdas read m_popupImage when the entry is chosen, not now; eventFilter sets it before
    // the menu opens.
    connect(View1, &QAction::triggered, this, [this] { ViewCover(m_popupImage); });
    connect(Extract1, &QAction::triggered, this, [this] { ExtractCover(m_popupImage); });

    ClearCovers();
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
}

TSummaryFrame::~TSummaryFrame() = default;

void TSummaryFrame::SetToggleAction(QAction *action)
{
    SummaryPanel->SetCloseAction(action);
}

void TSummaryFrame::GetStatusText(int, QString &text)
{
    text.clear();
}

// The covers are left alone here; ShowSelection follows up with ClearCovers. With m_shownFullName
// empty, ExtractToTemp gives nothing even for a cover still on show.
void TSummaryFrame::ShowNoSelection()
{
    for (size_t i = 1; i < m_labels.size(); ++i)
        m_labels[i]->hide();
    m_labels[0]->setText(ZvGlobal()->GetSummaryText(14));
    m_labels[0]->show();
    FilenameEdit->clear();
    FilenameEdit->hide();
    RenameSpeedButton->hide();
    // Whatever comes next is shown, also the file shown before.
    m_shownFullName.clear();
}

// Shared by the totals of a selection, a node and a search: a heading and four lines, no rename
// row. The caller then sets the five texts; emptying m_shownFullName makes the next single file
// draw afresh, even the one shown before.
void TSummaryFrame::TotalsLayout()
{
    for (size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setVisible(i < 5);
    FilenameEdit->clear();
    FilenameEdit->hide();
    RenameSpeedButton->hide();
    m_shownFullName.clear();
}

// All nine labels appear; ShowSingleFile hides the last four again for the database view. For
// "track.mp3" the edit gets the first 9 - 4 = 5 characters, "track"; a name of four characters or
// fewer gives an empty edit.
void TSummaryFrame::SingleFileLayout(const QString &fullName, const QString &fileName)
{
    for (QLabel *label : m_labels)
        label->show();
    m_shownFullName = fullName;
    m_labels[0]->setText(TTranslationEngine::Create()->GetText(QStringLiteral("SummaryFrame"), 3));
    // Exactly the last four characters go: a three-letter extension with its dot.
    FilenameEdit->setText(fileName.left(qMax(0, fileName.size() - 4)));
    FilenameEdit->show();
    RenameSpeedButton->show();
}

void TSummaryFrame::ClearCover(QLabel *image)
{
    QImage empty = whiteCanvas();
    drawSilverFrame(empty);
    image->setPixmap(QPixmap::fromImage(empty));
    image->unsetCursor();
    image->setToolTip(TTranslationEngine::Create()->GetText(QStringLiteral("SummaryFrame"), 1));
}

void TSummaryFrame::ClearCovers()
{
    // An index of -1 stands for no picture: eventFilter then opens no menu and ExtractToTemp stops
    // at once.
    m_backCoverIndex = -1;
    m_frontCoverIndex = -1;
    ClearCover(FrontCoverImage);
    ClearCover(BackCoverImage);
}

// For the events that carry data, the sender is that data. A sender of another type, or null,
// casts to null and the event is dropped without touching the strip.
void TSummaryFrame::HandleEvent(quint8 event, QObject *sender)
{
    switch (event) {
    case ZvEvent::DatabaseSelectionChanged:
    case ZvEvent::ExplorerSelectionChanged:
        if (auto *items = qobject_cast<TSelectedItems *>(sender))
            ShowSelection(event, *items);
        break;
    case ZvEvent::DatabaseListCleared:
        ShowNoSelection();
        break;
    case ZvEvent::BrowseNodeFocused:
        if (auto *node = qobject_cast<TCustomViewItem *>(sender))
            ShowDatabaseTotals(node->Kind, node->NodeValue);
        break;
    case ZvEvent::SearchSummary:
        if (auto *search = qobject_cast<TSearchSummary *>(sender)) {
            if (search->Count == 0) {
                ShowNoSelection();
                break;
            }
            TZvGlobal &g = *ZvGlobal();
            TotalsLayout();
            m_labels[0]->setText(QStringLiteral("%1: %2").arg(g.GetDatabaseViewText(20)).arg(search->Count));
            m_labels[1]->setText(pair(g.GetSummaryText(9), search->TotalSizeText));
            m_labels[2]->setText(pair(g.GetSummaryText(10), search->TotalLengthText));
            m_labels[3]->setText(pair(g.GetSummaryText(8), search->AverageSizeText));
            m_labels[4]->setText(pair(g.GetDatabaseViewText(19), search->AverageLengthText));
        }
        break;
    default:
        break;
    }
}

void TSummaryFrame::ShowSelection(quint8 event, const TSelectedItems &items)
{
    if (items.Count == 0) {
        ShowNoSelection();
        ClearCovers();
        return;
    }
    if (items.Count == 1) {
        ShowSingleFile(event, items);
        return;
    }
    TZvGlobal &g = *ZvGlobal();
    const TSelectionStruct &s = items.Selection;
    TotalsLayout();
    m_labels[0]->setText(FormatLogText(g.GetSummaryText(15), {items.Count}));
    m_labels[1]->setText(pair(g.GetSummaryText(8), TZvGlobal::FormatFileSize(true, s.AverageSize)));
    m_labels[2]->setText(pair(g.GetSummaryText(9), TZvGlobal::FormatFileSize(true, s.TotalSize)));
    m_labels[3]->setText(pair(g.GetSummaryText(10), s.TotalLengthText));
    m_labels[4]->setText(QStringLiteral("%1: %2 kbps").arg(g.GetSummaryText(11)).arg(s.AverageBitrate));
    ClearCovers();
}

void TSummaryFrame::ShowSingleFile(quint8 event, const TSelectedItems &items)
{
    const TListItemData &item = items.Item;
    // The same file again: the strip already shows it. A file of the same name in
    // another folder is another file.
    const QString fullName = item.FullName();
    // Returning here also keeps a name half typed into FilenameEdit and spares another read of the
    // covers.
    if (fullName == m_shownFullName)
        return;
    SingleFileLayout(fullName, item.FileName);
    TZvGlobal &g = *ZvGlobal();
    m_labels[1]->setText(QStringLiteral("%1: %2 (%3 bytes)")
                             .arg(g.GetSummaryText(1), TZvGlobal::FormatFileSize(true, item.FileSize))
                             .arg(item.FileSize));
    const QString tagName = item.TagKind <= 10 ? g.GetTagNameText(item.TagKind) : QString();
    m_labels[2]->setText(pair(g.GetSummaryText(13), tagName));
    m_labels[3]->setText(pair(g.GetSummaryText(2), item.LengthText));
    QString bitrate = QStringLiteral("%1: %2 kbps").arg(g.GetSummaryText(3)).arg(item.Bitrate);
    if (item.IsVBR == 1)
        bitrate += QLatin1Char(' ') + g.GetSummaryText(12);
    m_labels[4]->setText(bitrate);
    // SingleFileLayout has shown all nine labels; the last four are filled for the explorer only,
    // so for the database they are hidden rather than left with an earlier file's values.
    if (event == ZvEvent::DatabaseSelectionChanged) {
        for (size_t i = 5; i < m_labels.size(); ++i)
            m_labels[i]->hide();
    } else {
        // Keeps the index inside the table: modes 0 to 4 pick their own text, and a mode of 7,
        // say, falls back on entry 4.
        const QString channels = item.ChannelMode < 5
                                     ? QString::fromLatin1(MPEGChannelModeTexts[item.ChannelMode])
                                     : QString::fromLatin1(MPEGChannelModeTexts[4]);
        m_labels[5]->setText(pair(g.GetSummaryText(4), item.FormatText));
        m_labels[6]->setText(pair(g.GetSummaryText(5), channels));
        m_labels[7]->setText(QStringLiteral("%1: %2 Hz").arg(g.GetSummaryText(6)).arg(item.Frequency));
        m_labels[8]->setText(pair(g.GetSummaryText(7), item.Encoder));
    }
    // This also governs the Return key, since eventFilter checks the button's state.
    RenameSpeedButton->setEnabled(items.FileAvailable);
    if (items.HasPictures && items.FileAvailable) {
        // ExtractToTemp puts its prefix straight after this, so the folder has to end in a
        // separator.
        m_tempFolder = TRegZelvar::AddTrailingBackslash(g.GetTempFolder());
        m_coverSourceFile = fullName;
        LoadCovers(g.Settings().GetPicType1(), g.Settings().GetPicType2());
    } else {
        ClearCovers();
    }
}

void TSummaryFrame::ShowDatabaseTotals(int nodeKind, qint64 id)
{
    TotalsLayout();
    // A data module set on the frame goes before the global one; with neither, totals stays empty
    // and the strip falls back to no selection.
    TZelvarDataModule *module = m_dataModule ? m_dataModule : ZvGlobal()->GetMainDataModule();
    const std::optional<TLibraryTotals> totals =
        module ? QueryLibraryTotals(module->DBEConnection(), nodeKind, id) : std::nullopt;
    if (!totals) {
        ShowNoSelection();
        return;
    }
    TZvGlobal &g = *ZvGlobal();
    m_labels[0]->setText(QStringLiteral("%1: %2").arg(g.GetDatabaseViewText(20)).arg(totals->Files));
    m_labels[1]->setText(pair(g.GetSummaryText(9), FormatSizeFromMB(totals->TotalMegabytes)));
    m_labels[2]->setText(pair(g.GetSummaryText(10), hms(totals->TotalLength)));
    m_labels[3]->setText(pair(g.GetSummaryText(8), TZvGlobal::FormatFileSize(true, totals->AverageSize)));
    m_labels[4]->setText(pair(g.GetDatabaseViewText(19), hms(totals->AverageLength)));
}

void TSummaryFrame::LoadCovers(int frontType, int backType)
{
    // Covers of the file shown before must not stay beside this file's.
    ClearCovers();
    TMP3Object tag;
    if (!tag.LoadTags(m_coverSourceFile, false, true, false, false))
        return;
    const bool bilinear = ZvGlobal()->Settings().GetScaleBilinear();
    const QString hintFormat = TTranslationEngine::Create()->GetText(QStringLiteral("SummaryFrame"), 2);
    const std::pair<QLabel *, int> covers[] = {{FrontCoverImage, tag.FindPictureByType(frontType)},
                                               {BackCoverImage, tag.FindPictureByType(backType)}};
    for (const auto &[image, index] : covers) {
        if (index < 0)
            continue;
        const CoverKind kind = coverKind(tag.GetPictureFileExt(index));
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        tag.SavePictureToStream(&stream, index);
        // Writing has left the position at the end; without the rewind the decoder would find
        // nothing to read.
        stream.seek(0);
        const bool empty = stream.size() == 0;
        QImage picture = empty ? QImage() : decodeCover(stream);
        CoverLoad result = CoverLoad::Shown;
        if (picture.isNull()) {
            // A JPEG that does not decode counts as no picture; any other broken
            // picture ends the loading, leaving what is shown.
            if (kind == CoverKind::Jpeg || (empty && kind == CoverKind::Graphic))
                result = CoverLoad::Empty;
            else
                result = CoverLoad::Invalid;
        }
        // The return leaves the whole loop: a broken, non-empty PNG as front cover means the back
        // cover is not tried either, while an empty PNG or a broken JPEG goes on to the next.
        if (result == CoverLoad::Invalid)
            return;
        if (result == CoverLoad::Empty) {
            image->clear();
        } else if (kind == CoverKind::Icon) {
            // Icons are only ever shrunk: a small one keeps its size and the label centres it.
            if (picture.width() > kCoverSide || picture.height() > kCoverSide)
                picture = picture.scaled(kCoverSide, kCoverSide, Qt::KeepAspectRatio);
            image->setPixmap(QPixmap::fromImage(picture));
        } else if (bilinear || kind == CoverKind::Bitmap) {
            // The frame surrounds the white square, not the picture: for a side of 100, a 200 by
            // 100 bitmap shrinks to 100 by 50 and sits at y = (100 - 50) / 2 = 25.
            QImage shown = onCanvas(bilinear ? ResizePicture(picture, true, kCoverSide, kCoverSide, false)
                                             : picture.scaled(kCoverSide, kCoverSide, Qt::KeepAspectRatio));
            drawSilverFrame(shown);
            image->setPixmap(QPixmap::fromImage(shown));
        } else {
            image->setPixmap(QPixmap::fromImage(picture.scaled(kCoverSide, kCoverSide, Qt::KeepAspectRatio)));
        }
        // Reached for an Empty picture too, so its place also gets the pointer, the index and the
        // hint.
        image->setCursor(Qt::PointingHandCursor);
        (image == FrontCoverImage ? m_frontCoverIndex : m_backCoverIndex) = index;
        // ExtractCover later takes the description back out of this hint, so the format and the
        // text it cuts at have to fit each other.
        image->setToolTip(FormatLogText(hintFormat, {tag.GetPictureDescription(index)}));
    }
}

int TSummaryFrame::CoverIndex(const QLabel *image) const
{
    if (image == FrontCoverImage)
        return m_frontCoverIndex;
    if (image == BackCoverImage)
        return m_backCoverIndex;
    return -1;
}

// Writes the picture of one place to a temporary file and gives its path, or an empty string when
// nothing is there. The index was found in this same file, because a change of file resets the
// indexes or empties the name. What happens to the temporary file afterwards is up to the caller.
QString TSummaryFrame::ExtractToTemp(QLabel *image)
{
    const int index = CoverIndex(image);
    if (index < 0 || m_shownFullName.isEmpty())
        return QString();
    TMP3Object tag;
    if (!tag.LoadTags(m_shownFullName, false, true, false, false))
        return QString();
    const QString prefix =
        image == BackCoverImage ? QStringLiteral("~smryback") : QStringLiteral("~smryfront");
    return tag.ExtractPictureToFolder(m_tempFolder + prefix, prefix, index);
}

void TSummaryFrame::ViewCover(QLabel *image)
{
    const QString file = ExtractToTemp(image);
    if (file.isEmpty())
        return;
    // The tag decides the extension; only a picture goes to the desktop's opener.
    if (!isPictureExtension(QFileInfo(file).suffix())) {
        Log(QStringLiteral("Summary: not opening a picture of unknown type: ") + file, LogLevel::Warning);
        QFile::remove(file);
        return;
    }
    // The file stays, because the program that opens it may still be reading it after this
    // returns.
    ShellOpenFile(file);
}

void TSummaryFrame::ExtractCover(QLabel *image)
{
    const QString file = ExtractToTemp(image);
    if (file.isEmpty())
        return;
    const QString ext = QFileInfo(file).suffix();
    QString proposed = image->toolTip();
    const QString tail = TTranslationEngine::Create()->GetText(QStringLiteral("SummaryFrame"), 5);
    // indexOf finds an empty text at 0, which would cut everything away, hence the test. If the
    // hint were "Cover art - open" and the text " - open", cut is 9 and "Cover art" remains;
    // without a match the whole hint is used.
    if (const int cut = tail.isEmpty() ? -1 : proposed.indexOf(tail); cut >= 0)
        proposed.truncate(cut);
    // The description comes from the tag: it names a file, never a folder.
    proposed = ReplaceIllegalFileNameChars(proposed.trimmed(), QStringLiteral("_")) + QLatin1Char('.') + ext;

    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // With no question about overwriting, choosing an existing name simply leaves that file as it
    // is.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(ext);
    dialog.setNameFilter(QStringLiteral("%1 files (*.%1)").arg(ext));
    dialog.selectFile(proposed);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // QFile::copy never replaces a file that is there.
        QFile::copy(file, dialog.selectedFiles().constFirst());
    }
    // Runs after a cancel as well, so the temporary copy does not stay behind.
    QFile::remove(file);
}

void TSummaryFrame::Rename()
{
    if (m_renameHandler)
        m_renameHandler();
}

bool TSummaryFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FilenameEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt tells the main Return from the keypad's Enter. When there is no handler or the button
        // is off, the key goes on to the edit itself; when it is used, true keeps the edit from
        // seeing it.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_renameHandler &&
            RenameSpeedButton->isEnabled()) {
            RenameSpeedButton->Click();
            return true;
        }
    }
    auto *image = qobject_cast<QLabel *>(watched);
    if (image && (image == FrontCoverImage || image == BackCoverImage)) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            ViewCover(image);
            return true;
        }
        if (event->type() == QEvent::ContextMenu && CoverIndex(image) >= 0) {
            // popup returns at once, so the place has to be noted before the menu opens for its
            // entries to find it.
            m_popupImage = image;
            ImagePopupMenu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
    }
    return TSubViewFrame::eventFilter(watched, event);
}
