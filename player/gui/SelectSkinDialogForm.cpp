/*
 * Shows a modal list of the skins in one folder and returns the file of the skin picked. The
 * constructor builds the widgets, then reads the skins into m_skins and adds one tree row for
 * each. A row holds just an index into m_skins and a preview already scaled, and the delegate
 * draws both columns from these. The rows must therefore be refilled whenever m_skins changes
 * order or size. The selection enables the OK button, and a double click goes through that same
 * button.
 */
#include "SelectSkinDialogForm.h"

#include "player/core/SkinList.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "platform/LoggerUnit.h"

#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The index is stored on the information column and the pixmap on the preview column, so each must
// be read from its own column. A missing index would read as 0, which is the first skin and not an
// error.
enum SkinRowRole : int { SkinIndexRole = Qt::UserRole + 1, SkinPreviewRole };
constexpr int kSkinInfoColumn = 0;
constexpr int kSkinPreviewColumn = 1;
constexpr int kSkinPreviewWidth = 100;
constexpr int kSkinPreviewHeight = 75;
const QString kSkinSection = QStringLiteral("SelectSkinDialogForm");

// Fetched anew on each call, so the drawn lines use the text the engine gives at that moment.
QString skinText(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(kSkinSection, id, QLatin1String(english));
}

struct SkinLine {
    QString text;
    bool bold = false;
    bool navy = false;
};

// The position in the array is the position in the row, top to bottom. The last three lines
// contain at least their separator, so only a skin without a name yields an empty line.
std::array<SkinLine, 4> skinLines(const TOrsenSkin &skin)
{
    const QString separator = QStringLiteral(": ");
    return {{{skin.Name, true, false},
             {skinText(3, "Comment") + separator + skin.Comment, false, false},
             {skinText(4, "Author") + separator + skin.Author, false, false},
             {skinText(5, "Url") + separator + skin.Url, false, true}}};
}

// Used both for measuring and for drawing; measured in the plain font, the wider bold name would
// be cut off instead of getting its ellipsis.
QFont skinLineFont(QFont font, const SkinLine &line)
{
    font.setBold(line.bold);
    return font;
}

QString shortenedSkinLine(const QFont &font, const SkinLine &line, int width)
{
    if (line.text.isEmpty())
        return QString();
    return QFontMetrics(skinLineFont(font, line)).elidedText(line.text, Qt::ElideRight, width);
}

// Draws the rows as the list of skins shows them: four lines of text, then the preview.
class TSkinRowDelegate : public QStyledItemDelegate {
public:
    TSkinRowDelegate(const QList<TOrsenSkin> &skins, QObject *parent)
        : QStyledItemDelegate(parent), m_skins(skins)
    {
    }

    // The row height of 80 holds four text lines of 20, or a 75 pixel preview with its 2 pixel top
    // margin.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(TSelectSkinDialogForm::kRowHeight);
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // With text and icon removed, the style paints just the background and the selection, and
        // the skin's own content goes on top.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &background, painter, view);

        const QRect cell = option.rect;
        if (index.column() == kSkinPreviewColumn) {
            const QPixmap preview = index.data(SkinPreviewRole).value<QPixmap>();
            // QRect::right() is the last pixel inside the cell, hence the + 1. In a cell 106 wide
            // starting at 0, the preview's place runs from 6 to 105. A narrower preview keeps to
            // the left of that place.
            if (!preview.isNull())
                painter->drawPixmap(cell.right() + 1 - kSkinPreviewWidth, cell.top() + 2, preview);
            return;
        }
        const int row = index.data(SkinIndexRole).toInt();
        if (row < 0 || row >= m_skins.size())
            return;
        const bool selected = option.state & QStyle::State_Selected;
        const std::array<SkinLine, 4> lines = skinLines(m_skins[row]);
        painter->save();
        for (size_t i = 0; i < lines.size(); ++i) {
            const QString text = shortenedSkinLine(option.font, lines[i], cell.width());
            if (text.isEmpty())
                continue;
            painter->setFont(skinLineFont(option.font, lines[i]));
            QColor colour = option.palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText);
            // A selected row keeps the highlight's text colour for the address too, as navy could
            // vanish against the highlight.
            if (lines[i].navy && !selected)
                colour = QColor(0, 0, 128);
            painter->setPen(colour);
            // Lines start 0, 20, 40 and 60 pixels below the cell's top. An empty line still keeps
            // its place, since the offset comes from i.
            const QRect line(cell.left(), cell.top() + int(i) * TSelectSkinDialogForm::kLineOffset,
                             cell.width(), TSelectSkinDialogForm::kLineOffset);
            painter->drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        }
        painter->restore();
    }

private:
    // A reference, because the delegate is created before FillSkinList fills the list. The list
    // must outlive any painting of rows.
    const QList<TOrsenSkin> &m_skins;
};

} // namespace

// The folder gets a closing slash only when it has none: "skins" becomes "skins/". buildForm must
// run first, because FillSkinList adds its rows to VDT.
TSelectSkinDialogForm::TSelectSkinDialogForm(const QString &folder, QWidget *owner)
    : TDialogBaseForm(owner), m_folder(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'))
{
    buildForm();
    FillSkinList();
}

TSelectSkinDialogForm::~TSelectSkinDialogForm()
{
    // The rows' delegate reads the skin list: the rows go first.
    VDT->clear();
}

QString TSelectSkinDialogForm::SelectSkin(const QString &folder, QWidget *owner)
{
    TSelectSkinDialogForm dialog(folder, owner);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.SelectedSkinFile();
}

void TSelectSkinDialogForm::buildForm()
{
    setObjectName(QStringLiteral("SelectSkinDialogForm"));
    setWindowTitle(QStringLiteral("Select Skin"));
    setModal(true);
    setSizeGripEnabled(true);
    ATTitlePanel->SetTitle(QStringLiteral("Select one of the skins from the list below"));
    ATTitlePanel->SetCaption(
        QStringLiteral("By changing skin you can have Orsen to look completely different"));

    VDT = new QTreeWidget(ClientArea);
    VDT->setObjectName(QStringLiteral("VDT"));
    VDT->setColumnCount(2);
    VDT->setHeaderLabels({QStringLiteral("Information"), QStringLiteral("Preview")});
    VDT->setRootIsDecorated(false);
    // The view takes the height of all rows from the first one, which works because they are
    // equally high.
    VDT->setUniformRowHeights(true);
    VDT->setSelectionMode(QAbstractItemView::SingleSelection);
    VDT->setSelectionBehavior(QAbstractItemView::SelectRows);
    VDT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not own its delegate, so VDT is made its parent and deletes it.
    VDT->setItemDelegate(new TSkinRowDelegate(m_skins, VDT));
    // Without this the last column would take up the spare width; now the preview column stays at
    // 106 and the information column grows with the window.
    VDT->header()->setStretchLastSection(false);
    VDT->header()->resizeSection(kSkinInfoColumn, 387);
    VDT->header()->resizeSection(kSkinPreviewColumn, 106);
    VDT->header()->setSectionResizeMode(kSkinInfoColumn, QHeaderView::Stretch);
    // Mouse events of an item view arrive at its viewport, so a filter on VDT itself would miss
    // the double clicks.
    VDT->viewport()->installEventFilter(this);
    connect(VDT, &QTreeWidget::itemSelectionChanged, this, &TSelectSkinDialogForm::VDTChange);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->addWidget(VDT);
    AddOKCancelButtons(OKButton, CancelButton);
    OKButton->setEnabled(false);

    const int titleHeight = ATTitlePanel->sizeHint().height();
    setMinimumSize(522, 391);
    // A title panel 60 high leaves the height at 391, one 120 high raises it to 420.
    resize(522, std::max(391, 300 + titleHeight));
}

void TSelectSkinDialogForm::FillSkinList()
{
    ListSkins(m_folder, m_skins);
    VDT->clear();
    for (int i = 0; i < m_skins.size(); ++i) {
        auto *row = new QTreeWidgetItem(VDT);
        row->setData(kSkinInfoColumn, SkinIndexRole, i);
        row->setSizeHint(kSkinInfoColumn, QSize(387, kRowHeight));
        const QString previewFile = m_skins[i].PreviewFile;
        // A skin without a preview file still gets its row and can be picked; only a file that
        // exists but fails to load is logged.
        if (previewFile.isEmpty() || !QFileInfo::exists(previewFile))
            continue;
        QImage preview;
        if (preview.load(previewFile)) {
            // A preview larger than the row's place is shrunk to fit it, keeping its shape.
            const QSize room(kSkinPreviewWidth, kSkinPreviewHeight);
            // A 400 x 200 image becomes 100 x 50 and a 200 x 300 one 50 x 75, while one of 60 x 60
            // is left as it is.
            if (preview.width() > room.width() || preview.height() > room.height())
                preview = preview.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            row->setData(kSkinPreviewColumn, SkinPreviewRole, QPixmap::fromImage(preview));
        } else
            Log(QStringLiteral("Skin preview not loaded: ") + previewFile, LogLevel::Warning);
    }
}

QString TSelectSkinDialogForm::SelectedSkinFile() const
{
    const QList<QTreeWidgetItem *> selected = VDT->selectedItems();
    if (selected.isEmpty())
        return QString();
    const int index = selected.first()->data(kSkinInfoColumn, SkinIndexRole).toInt();
    return index >= 0 && index < m_skins.size() ? m_skins[index].FileName : QString();
}

QStringList TSelectSkinDialogForm::InformationLines(int row, int width) const
{
    QStringList texts;
    if (row < 0 || row >= m_skins.size())
        return texts;
    for (const SkinLine &line : skinLines(m_skins[row]))
        texts << shortenedSkinLine(VDT->font(), line, width);
    return texts;
}

bool TSelectSkinDialogForm::HasPreview(int row) const
{
    return !Preview(row).isNull();
}

// topLevelItem gives null for a row out of range, so such a row answers a null pixmap just like a
// skin without a preview.
QPixmap TSelectSkinDialogForm::Preview(int row) const
{
    const QTreeWidgetItem *item = VDT->topLevelItem(row);
    return item ? item->data(kSkinPreviewColumn, SkinPreviewRole).value<QPixmap>() : QPixmap();
}

void TSelectSkinDialogForm::showEvent(QShowEvent *event)
{
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    VDT->headerItem()->setText(kSkinInfoColumn, skinText(1, "Information"));
    VDT->headerItem()->setText(kSkinPreviewColumn, skinText(2, "Preview"));
    TDialogBaseForm::showEvent(event);
}

bool TSelectSkinDialogForm::eventFilter(QObject *watched, QEvent *event)
{
    // While OK is disabled the double click passes on to the normal handling. Otherwise it ends
    // here, and the view does not process it after the button has been clicked.
    if (watched == VDT->viewport() && event->type() == QEvent::MouseButtonDblClick && OKButton->isEnabled()) {
        OKButton->click();
        return true;
    }
    return TDialogBaseForm::eventFilter(watched, event);
}

void TSelectSkinDialogForm::VDTChange()
{
    OKButton->setEnabled(!VDT->selectedItems().isEmpty());
}
