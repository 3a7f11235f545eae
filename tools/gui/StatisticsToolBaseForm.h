#pragma once

#include "tools/core/StatisticsCalculator.h"

#include "foundation/gui/ToolBaseFormUnit.h"
#include "mainwindow/gui/ToolInterfaces.h"

class QAction;
class QActionGroup;
class QChart;
class QChartView;
class QMenu;
class QPrinter;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QToolButton;
class QTreeWidget;

// "Database Statistics": how often each value of one library field occurs, as a
// paged bar chart, beside the totals of the whole library.
class TStatisticsToolBaseForm : public TToolBaseForm, public IStatisticsWindow {
    Q_OBJECT
public:
    explicit TStatisticsToolBaseForm(QWidget *owner = nullptr);
    ~TStatisticsToolBaseForm() override;

    int Execute() override { return exec(); }
    // Counts the current field's values, writes them as "~xmlstat.xml" into the
    // temporary folder and shows the chart.
    void CalculateGraph() override;
    // The whole library's totals (the only scope there is).
    void FillSummary() override;

    // The field of a menu caption becomes current and is counted; false (nothing
    // changes) for a caption the menu does not offer.
    bool SelectField(const QString &caption);
    QString CurrentColumn() const { return m_column; }
    // Sorts the counted groups again as the menu and buttons say and shows page 1.
    void FillChart();
    void ShowPage(int page);
    void SetItemsPerPage(int count);
    void PrintChart(QPrinter &printer);

    // The groups in the chart's order; the bars' texts and counts of the page shown.
    const TStatGroups &Groups() const { return m_sorted; }
    QStringList ShownLabels() const;
    QList<int> ShownCounts() const;
    int PageCount() const;
    int CurrentPage() const { return m_page; }

    QChart *Chart1 = nullptr;
    QChartView *ChartView = nullptr;
    QScrollBar *PageScrollBar = nullptr;
    QTreeWidget *SummaryListView = nullptr;
    QToolButton *OptionsButton = nullptr;
    QMenu *OptionsMenu = nullptr;
    QActionGroup *FieldGroup = nullptr;
    QAction *actSortOnValues = nullptr;
    QAction *actSortOnText = nullptr;
    QAction *actSortAscending = nullptr;
    QAction *actSortDescending = nullptr;
    QAction *actPrint = nullptr;
    QAction *actGradient = nullptr;
    QAction *actLegend = nullptr;
    QAction *actMarks = nullptr;
    QSpinBox *ItemsPerPageSpinEdit = nullptr;
    QPushButton *OKButton = nullptr;

protected:
    void InitTool() override;

private:
    void buildForm();
    bool calculate();
    void printWithDialog();

    QString m_column = QStringLiteral("artist");
    TStatGroups m_groups;
    TStatGroups m_sorted;
    int m_perPage = 10;
    int m_page = 0;
};
