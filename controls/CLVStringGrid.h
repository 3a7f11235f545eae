#pragma once

#include <QColor>
#include <QPointer>
#include <QTableWidget>

#include <functional>

class QLineEdit;

// An editable text grid whose columns are named by their titles (row 0, shown as
// the header). "Length", "Rel. Year" and "BPM" columns edit through masks and are
// normalised when the user leaves or confirms a cell; other columns may pass
// through the capitalizer. Rows are counted as in the title-row grid: row 0 holds
// the titles, data rows start at 1.
class TCLVStringGrid : public QTableWidget {
    Q_OBJECT
public:
    // The capitalizer's conversion: (text, enabled) -> text.
    using Capitalizer = std::function<QString(const QString &text, bool enabled)>;

    explicit TCLVStringGrid(QWidget *parent = nullptr);

    // Both comma-separated; a width that is not a number gives 64.
    void SetColumns(const QString &titles, const QString &widths);
    // "Length" 00:00:00, "Rel. Year" 2001, "BPM" 000 and two decimals, in every data row.
    void SetDefaultCells();
    // The selected cell's text into the same column of every other data row.
    void FillColumnFromSelection();
    // -1 when no column has exactly that title.
    int ColumnOfTitle(const QString &title) const;
    // Normalises the current cell.
    void CommitCell();

    // Rows including the title row.
    int RowCount() const { return rowCount() + 1; }
    void SetRowCount(int rows);
    QString Cells(int column, int row) const;
    void SetCells(int column, int row, const QString &text);

    int CurrentRow() const { return m_currentRow; }
    int CurrentCol() const { return m_currentCol; }
    // Makes the cell (grid rows, 1 = first data row) the current one.
    void SelectCell(int column, int row);

    bool UseCapitalizer() const { return m_useCapitalizer; }
    void SetUseCapitalizer(bool use) { m_useCapitalizer = use; }
    void SetCapitalizer(Capitalizer capitalizer) { m_capitalizer = std::move(capitalizer); }
    bool HasCapitalizer() const { return bool(m_capitalizer); }

    // "999<decimal separator>99;1;_" of the locale when the grid was made.
    QString BPMMask() const { return m_bpmMask; }
    // The edit mask of a column by its title; empty for free text.
    QString GetEditMask(int column) const;
    // The fill colour of a data cell.
    static QColor CellColor(int row, bool selected);

    // The open in-place editor, if any.
    QLineEdit *InplaceEditor() const;
    bool EditorTaken() const { return m_editorTaken; }

signals:
    void CellChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TStringGridDelegate;
    void NormaliseCell(int column, int row);
    void EditorCreated(QLineEdit *editor);
    QString Title(int column) const;

    QPointer<QLineEdit> m_editor;
    bool m_editorTaken = false;
    int m_currentRow = 1;
    int m_currentCol = 0;
    QString m_bpmMask;
    bool m_useCapitalizer = false;
    Capitalizer m_capitalizer;
};
