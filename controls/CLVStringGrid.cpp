/*
 * Builds a table that addresses cells by grid row, where row 0 is the header and data row 1 is
 * model row 0, so calls into the model subtract one. The delegate opens a line edit with the mask
 * chosen by the column's title, and reports it to the grid, which then watches it for Enter.
 * Leaving a cell or confirming it leads to NormaliseCell, which rewrites its text by column title.
 * The stored current row and column deliberately lag behind Qt's current index until the cell
 * being left has been normalised.
 */
#include "CLVStringGrid.h"

#include "EditMaskConverter.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// These titles are compared exactly with the header text and decide a column's mask, defaults and
// normalising, so renaming a header turns its column into a free text one.
const QString kLengthTitle = QStringLiteral("Length");
const QString kYearTitle = QStringLiteral("Rel. Year");
const QString kBPMTitle = QStringLiteral("BPM");
constexpr int kDefaultColumnWidth = 64;

// The editor takes the unselected shade of its row, so opening it doesn't leave the selection
// colour behind the text.
QColor EditorColor(int row)
{
    return TCLVStringGrid::CellColor(row, false);
}

} // namespace

// Qt hands the delegate model rows counted from 0; it adds 1 before asking the grid for a colour,
// or the shading would be swapped between odd and even rows.
class TStringGridDelegate : public QStyledItemDelegate {
public:
    explicit TStringGridDelegate(TCLVStringGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        // The mask is set here because Qt creates the editor before it calls setEditorData, so the
        // cell's text already arrives in a masked field.
        const QString mask = m_grid->GetEditMask(index.column());
        if (!mask.isEmpty())
            editor->setInputMask(ConvertEditMask(mask).inputMask);
        QPalette pal = editor->palette();
        pal.setColor(QPalette::Base, EditorColor(index.row() + 1));
        pal.setColor(QPalette::Text, Qt::black);
        editor->setPalette(pal);
        m_grid->EditorCreated(editor);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
    }

    // The cell keeps the text as shown, blanks included, as the normalising expects.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // QLineEdit's text() leaves out unfilled mask positions, which would lose the place of the
        // digits in a half-typed length.
        model->setData(index, static_cast<QLineEdit *>(editor)->displayText(), Qt::EditRole);
    }

    // Draws the whole cell without the base class, so selection shows only through the fill colour
    // and no style or focus frame is added.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(option.rect, TCLVStringGrid::CellColor(index.row() + 1, selected));
        painter->setPen(Qt::black);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    TCLVStringGrid *m_grid;
};

TCLVStringGrid::TCLVStringGrid(QWidget *parent)
    : QTableWidget(parent),
      m_bpmMask(QStringLiteral("999") + QLocale().decimalPoint() + QStringLiteral("99;1;_"))
{
    setObjectName(QStringLiteral("CLVStringGrid"));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(16);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    // A view does not take ownership of its delegate; the grid deletes it as its QObject parent.
    setItemDelegate(new TStringGridDelegate(this));
    setRowCount(1);
}

// The count includes the title row: 5 gives four data rows, while 1, 0 or a negative number gives
// none.
void TCLVStringGrid::SetRowCount(int rows)
{
    setRowCount(qMax(0, rows - 1));
}

QString TCLVStringGrid::Title(int column) const
{
    const QTableWidgetItem *item = horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

// A cell that was never written has no item and reads as empty text, as does one outside the
// table.
QString TCLVStringGrid::Cells(int column, int row) const
{
    if (row == 0)
        return Title(column);
    const QTableWidgetItem *cell = item(row - 1, column);
    return cell ? cell->text() : QString();
}

void TCLVStringGrid::SetCells(int column, int row, const QString &text)
{
    if (column < 0 || column >= columnCount() || row < 0 || row >= RowCount())
        return;
    if (row == 0) {
        setHorizontalHeaderItem(column, new QTableWidgetItem(text));
        return;
    }
    // Items are made on the first write, so a new row costs nothing until it is filled.
    QTableWidgetItem *cell = item(row - 1, column);
    if (!cell)
        setItem(row - 1, column, new QTableWidgetItem(text));
    else
        cell->setText(text);
}

// Widths are trimmed but titles are not, so a blank after a comma becomes part of the title and
// stops it matching a known one. Titles "Length,BPM" with widths "80" give 80 and 64, since a
// missing width reads as empty text and fails to convert.
void TCLVStringGrid::SetColumns(const QString &titles, const QString &widths)
{
    const QStringList titleList = titles.split(QLatin1Char(','));
    const QStringList widthList = widths.split(QLatin1Char(','));
    setColumnCount(int(titleList.size()));
    for (int i = 0; i < titleList.size(); ++i) {
        SetCells(i, 0, titleList.at(i));
        bool ok = false;
        const int width = widthList.value(i).trimmed().toInt(&ok);
        setColumnWidth(i, ok ? width : kDefaultColumnWidth);
    }
}

// A title that isn't present gives column -1 and is skipped; existing text in the columns found is
// overwritten.
void TCLVStringGrid::SetDefaultCells()
{
    const int length = ColumnOfTitle(kLengthTitle);
    const int year = ColumnOfTitle(kYearTitle);
    const int bpm = ColumnOfTitle(kBPMTitle);
    const QString bpmText = QStringLiteral("000") + QLocale().decimalPoint() + QStringLiteral("00");
    for (int row = 1; row < RowCount(); ++row) {
        if (length >= 0)
            SetCells(length, row, QStringLiteral("00:00:00"));
        if (year >= 0)
            SetCells(year, row, QStringLiteral("2001"));
        if (bpm >= 0)
            SetCells(bpm, row, bpmText);
    }
}

// Copies the stored text of the current cell, and does nothing when there is no current cell.
void TCLVStringGrid::FillColumnFromSelection()
{
    const QModelIndex selected = currentIndex();
    if (!selected.isValid())
        return;
    const int column = selected.column();
    const int selectedRow = selected.row() + 1;
    const QString text = Cells(column, selectedRow);
    for (int row = 1; row < RowCount(); ++row)
        if (row != selectedRow)
            SetCells(column, row, text);
}

// With duplicate titles the leftmost column wins; case matters.
int TCLVStringGrid::ColumnOfTitle(const QString &title) const
{
    for (int i = 0; i < columnCount(); ++i)
        if (Title(i) == title)
            return i;
    return -1;
}

QString TCLVStringGrid::GetEditMask(int column) const
{
    const QString title = Title(column);
    if (title == kLengthTitle)
        return QStringLiteral("99:99:99;1;_");
    if (title == kYearTitle)
        return QStringLiteral("9999;1;_");
    if (title == kBPMTitle)
        return m_bpmMask;
    return QString();
}

// Row 1 is odd and gets white, row 2 the light grey; a selected cell keeps the same alternation in
// bluish shades.
QColor TCLVStringGrid::CellColor(int row, bool selected)
{
    const bool odd = row % 2 != 0;
    if (selected)
        return odd ? QColor(0xDE, 0xDE, 0xFF) : QColor(0xCD, 0xCD, 0xEE);
    return odd ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xEE, 0xEE, 0xEE);
}

// The pointer becomes null by itself when Qt deletes the editor, but m_editorTaken stays set
// afterwards.
void TCLVStringGrid::EditorCreated(QLineEdit *editor)
{
    m_editor = editor;
    m_editorTaken = true;
    editor->installEventFilter(this);
}

// Unfilled places become zeros in a length or BPM and vanish from a year: "12:3_:__" becomes
// "12:30:00" and "19__" becomes "19". Other columns go through the capitalizer if one is set, and
// are left alone otherwise.
void TCLVStringGrid::NormaliseCell(int column, int row)
{
    // Until an editor has opened or a key has reached the grid, cells filled from code keep their
    // text exactly.
    if (!m_editorTaken || column < 0 || column >= columnCount() || row < 1 || row >= RowCount())
        return;
    // While this very cell is being edited the newest text is in the editor, not yet in the item.
    const bool editing = m_editor && state() == QAbstractItemView::EditingState &&
                         currentIndex() == model()->index(row - 1, column);
    const QString text = editing ? m_editor->displayText() : Cells(column, row);
    const QString title = Title(column);
    QString result;
    if (title == kYearTitle) {
        result = text;
        result.remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
    } else if (title == kLengthTitle || title == kBPMTitle) {
        result = text;
        result.replace(QLatin1Char(' '), QLatin1Char('0')).replace(QLatin1Char('_'), QLatin1Char('0'));
    } else if (m_capitalizer) {
        // The function is called even when capitalizing is off; it receives the flag and decides
        // for itself.
        result = m_capitalizer(text, m_useCapitalizer);
    } else {
        return;
    }
    if (editing)
        m_editor->setText(result);
    SetCells(column, row, result);
}

void TCLVStringGrid::CommitCell()
{
    NormaliseCell(m_currentCol, m_currentRow);
}

void TCLVStringGrid::SelectCell(int column, int row)
{
    if (row < 1 || row >= RowCount() || column < 0 || column >= columnCount())
        return;
    const QModelIndex target = model()->index(row - 1, column);
    // Setting the index that is already current would not reach currentChanged, so the signal is
    // sent here.
    if (target == currentIndex()) {
        emit CellChanged();
        return;
    }
    setCurrentIndex(target);
}

void TCLVStringGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base class commits an open editor of the previous cell, so it must run before the
    // normalising below reads that cell.
    QTableWidget::currentChanged(current, previous);
    if (!current.isValid())
        return;
    const int row = current.row() + 1;
    const int column = current.column();
    // The members still name the cell being left here; storing the new position first would
    // normalise the wrong cell.
    if (row != m_currentRow || column != m_currentCol)
        NormaliseCell(m_currentCol, m_currentRow);
    m_currentRow = row;
    m_currentCol = column;
    emit CellChanged();
}

void TCLVStringGrid::mousePressEvent(QMouseEvent *event)
{
    // Compared before the base class handles the press, because that may move the current index to
    // the clicked cell. A click on another cell is announced by currentChanged instead.
    const QModelIndex hit = indexAt(event->position().toPoint());
    const bool same = hit.isValid() && hit == currentIndex();
    QTableWidget::mousePressEvent(event);
    if (same)
        emit CellChanged();
}

void TCLVStringGrid::keyPressEvent(QKeyEvent *event)
{
    // Even an arrow key counts, so moving on by keyboard normalises the cell that is left.
    m_editorTaken = true;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        CommitCell();
        event->accept();
        return;
    }
    // Clears the cell only while no editor is open, so that Delete keeps its usual meaning inside
    // the text.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        SetCells(m_currentCol, m_currentRow, QString());
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

bool TCLVStringGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The typed text first, then its normal form over it: a masked editor
            // would show blanks again in a shortened year.
            QLineEdit *editor = m_editor;
            // commitData and closeEditor are slots of the view, so both run at once, in this
            // order.
            emit commitData(editor);
            CommitCell();
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    return QTableWidget::eventFilter(watched, event);
}

QLineEdit *TCLVStringGrid::InplaceEditor() const
{
    return m_editor;
}
