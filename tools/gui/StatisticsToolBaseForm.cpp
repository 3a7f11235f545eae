/*
 * Counts how often each value of one library field occurs and draws the counts as a paged bar
 * chart beside a list of library totals. Data moves one way: calculate fills m_groups from the
 * database, FillChart copies them to m_sorted and orders them, and ShowPage draws the slice that
 * m_page and m_perPage select. A new field starts at the first stage, a new sort order at the
 * second, and a new page, page size or marks setting at the last, so only a new field needs
 * another query. Building the form counts nothing; CalculateGraph and FillSummary must be called
 * for that.
 */
#include "StatisticsToolBaseForm.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/BusyCursor.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/ViewFields.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QValueAxis>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

// The bars are numbered from 1 over all pages: odd ones yellow, even ones red.
QColor barColour(int number)
{
    return number % 2 == 1 ? QColor(Qt::yellow) : QColor(Qt::red);
}

} // namespace

TStatisticsToolBaseForm::TStatisticsToolBaseForm(QWidget *owner) : TToolBaseForm(owner)
{
    setObjectName(QStringLiteral("StatisticsToolBaseForm"));
    setWindowTitle(QStringLiteral("Database Statistics"));
    SetToolName(QStringLiteral("Database Statistics"));
    resize(820, 560);
    // buildForm reads m_column and m_perPage, which already hold their defaults from the class, so
    // the items-per-page box starts at 10.
    buildForm();
}

TStatisticsToolBaseForm::~TStatisticsToolBaseForm() = default;

// Runs on the finished widgets, so the English texts set in buildForm are what gets translated.
void TStatisticsToolBaseForm::InitTool()
{
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
}

void TStatisticsToolBaseForm::buildForm()
{
    auto *layout = new QHBoxLayout(ClientArea);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *splitter = new QSplitter(Qt::Horizontal, ClientArea);
    splitter->setObjectName(QStringLiteral("Splitter"));
    layout->addWidget(splitter);

    auto *chartPanel = new QWidget(splitter);
    chartPanel->setObjectName(QStringLiteral("ChartPanel"));
    auto *chartLayout = new QHBoxLayout(chartPanel);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->setSpacing(0);
    Chart1 = new QChart;
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->legend()->setVisible(false);
    Chart1->legend()->setAlignment(Qt::AlignRight);
    Chart1->setBackgroundRoundness(0);
    // The view takes ownership of the chart, so Chart1 is valid only as long as ChartView lives.
    ChartView = new QChartView(Chart1, chartPanel);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    chartLayout->addWidget(ChartView, 1);
    PageScrollBar = new QScrollBar(Qt::Vertical, chartPanel);
    PageScrollBar->setObjectName(QStringLiteral("PageScrollBar"));
    // The scroll bar's value is a page number, not a pixel offset, so one page step must move it
    // by exactly 1.
    PageScrollBar->setPageStep(1);
    PageScrollBar->hide();
    chartLayout->addWidget(PageScrollBar);
    connect(PageScrollBar, &QScrollBar::valueChanged, this, &TStatisticsToolBaseForm::ShowPage);

    SummaryListView = new QTreeWidget(splitter);
    SummaryListView->setObjectName(QStringLiteral("SummaryListView"));
    SummaryListView->setRootIsDecorated(false);
    SummaryListView->setHeaderLabels({QStringLiteral("Caption"), QStringLiteral("Value")});
    SummaryListView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    splitter->addWidget(chartPanel);
    splitter->addWidget(SummaryListView);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    // Only the ratio matters, as the splitter scales the sizes to its real width: at 800 pixels
    // the chart gets about 600 and the list about 200.
    splitter->setSizes({3000, 1000});

    // Takes the member pointer by reference, so each call both creates the action and stores it in
    // the form.
    const auto action = [this](QAction *&target, const char *name, const char *caption, bool checkable) {
        target = new QAction(QString::fromLatin1(caption), this);
        target->setObjectName(QLatin1String(name));
        target->setCheckable(checkable);
    };

    OptionsMenu = new QMenu(this);
    OptionsMenu->setObjectName(QStringLiteral("OptionsMenu"));
    FieldGroup = new QActionGroup(this);
    FieldGroup->setExclusive(true);
    for (const QString &caption : Statistics::FieldCaptions()) {
        QAction *field = OptionsMenu->addAction(caption);
        // The group does not hold the new action yet, so size() + 1 numbers the actions from
        // miField1 upwards.
        field->setObjectName(QStringLiteral("miField%1").arg(FieldGroup->actions().size() + 1));
        field->setCheckable(true);
        field->setChecked(Statistics::ColumnOfCaption(caption) == m_column);
        FieldGroup->addAction(field);
        // The lambda keeps the caption as FieldCaptions gave it, so translating the action's
        // visible text does not change what SelectField looks up.
        connect(field, &QAction::triggered, this, [this, caption] { SelectField(caption); });
    }
    OptionsMenu->addSeparator();
    action(actSortOnValues, "actSortOnValues", "Sort on values", true);
    action(actSortOnText, "actSortOnText", "Sort on text", true);
    // An action group is exclusive by default: one of the two kinds stays ticked, and FillChart
    // needs to ask only actSortOnValues. The direction pair below works the same way.
    auto *sortKind = new QActionGroup(this);
    sortKind->addAction(actSortOnValues);
    sortKind->addAction(actSortOnText);
    actSortOnValues->setChecked(true);
    OptionsMenu->addAction(actSortOnValues);
    OptionsMenu->addAction(actSortOnText);

    action(actSortAscending, "actSortAscending", "Sort ascending", true);
    action(actSortDescending, "actSortDescending", "Sort descending", true);
    auto *direction = new QActionGroup(this);
    direction->addAction(actSortAscending);
    direction->addAction(actSortDescending);
    actSortDescending->setChecked(true);
    action(actPrint, "actPrint", "Print the chart", false);
    action(actGradient, "actGradient", "Show/hide gradient background", true);
    action(actLegend, "actLegend", "Legend", true);
    action(actMarks, "actMarks", "% Marks", true);
    // triggered is used rather than toggled because a click in an exclusive pair toggles both
    // actions, which would sort and draw twice.
    for (QAction *sort : {actSortOnValues, actSortOnText, actSortAscending, actSortDescending})
        connect(sort, &QAction::triggered, this, &TStatisticsToolBaseForm::FillChart);
    connect(actPrint, &QAction::triggered, this, &TStatisticsToolBaseForm::printWithDialog);
    connect(actGradient, &QAction::toggled, this, [this](bool on) {
        if (on) {
            // With ObjectBoundingMode the coordinates run from 0 to 1 over the painted shape, so
            // the gradient spans the chart's full height at whatever size the window has.
            QLinearGradient gradient(0, 0, 0, 1);
            gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
            gradient.setColorAt(0, QColor(0xF0, 0xF0, 0xFF));
            gradient.setColorAt(1, QColor(0xB0, 0xC4, 0xDE));
            Chart1->setBackgroundBrush(gradient);
        } else {
            Chart1->setBackgroundBrush(Qt::white);
        }
    });
    connect(actLegend, &QAction::toggled, this, [this](bool on) { Chart1->legend()->setVisible(on); });
    // The labels are switched on when ShowPage builds the series, so the current page has to be
    // drawn again for a change to show.
    connect(actMarks, &QAction::toggled, this, [this] { ShowPage(m_page); });

    OptionsButton = new QToolButton(BottomToolBar);
    OptionsButton->setObjectName(QStringLiteral("OptionsButton"));
    OptionsButton->setText(QStringLiteral("Options"));
    OptionsButton->setMenu(OptionsMenu);
    OptionsButton->setPopupMode(QToolButton::InstantPopup);
    BottomToolBar->addWidget(OptionsButton);
    BottomToolBar->addSeparator();
    BottomToolBar->addAction(actSortAscending);
    BottomToolBar->addAction(actSortDescending);
    BottomToolBar->addSeparator();
    BottomToolBar->addAction(actPrint);
    BottomToolBar->addAction(actGradient);
    BottomToolBar->addAction(actLegend);
    BottomToolBar->addAction(actMarks);
    BottomToolBar->addSeparator();
    auto *perPageLabel = new QLabel(QStringLiteral("Items/page:"), BottomToolBar);
    perPageLabel->setObjectName(QStringLiteral("ItemsPerPageLabel"));
    BottomToolBar->addWidget(perPageLabel);
    ItemsPerPageSpinEdit = new QSpinBox(BottomToolBar);
    ItemsPerPageSpinEdit->setObjectName(QStringLiteral("ItemsPerPageSpinEdit"));
    ItemsPerPageSpinEdit->setRange(1, 500);
    // Set before the signal is connected, so that the starting value does not run SetItemsPerPage
    // while the form is still being built.
    ItemsPerPageSpinEdit->setValue(m_perPage);
    perPageLabel->setBuddy(ItemsPerPageSpinEdit);
    BottomToolBar->addWidget(ItemsPerPageSpinEdit);
    connect(ItemsPerPageSpinEdit, &QSpinBox::valueChanged, this, &TStatisticsToolBaseForm::SetItemsPerPage);
    AddBottomSpacer("SpacerPanel");
    // OK stays in sight at the tool bar's end on a small screen, where the tool bar hands what
    // does not fit to its overflow button.
    auto *bottomRow = new QWidget(this);
    bottomRow->setObjectName(QStringLiteral("BottomRow"));
    auto *rowLayout = new QHBoxLayout(bottomRow);
    rowLayout->setContentsMargins(0, 0, 6, 4);
    rowLayout->setSpacing(0);
    // The qualified call is needed because the local variable layout hides the member function.
    // replaceWidget hands back the old layout item, which the caller must delete; the tool bar
    // itself lives on and moves into the new row next.
    delete QWidget::layout()->replaceWidget(BottomToolBar, bottomRow);
    rowLayout->addWidget(BottomToolBar, 1);
    OKButton = new QPushButton(QStringLiteral("OK"), bottomRow);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    rowLayout->addWidget(OKButton);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

// The result tells only whether the caption was known. If the count then fails, calculate shows
// the error and this still returns true.
bool TStatisticsToolBaseForm::SelectField(const QString &caption)
{
    const QString column = Statistics::ColumnOfCaption(caption);
    if (column.isEmpty())
        return false;
    m_column = column;
    // Ampersands mark keyboard shortcuts in menu texts, so both sides are compared without them:
    // "&Artist" matches "Artist".
    const QString plain = QString(caption).remove(QLatin1Char('&'));
    // setChecked does not emit triggered, so ticking the action here cannot call SelectField
    // again.
    for (QAction *field : FieldGroup->actions())
        if (field->text().remove(QLatin1Char('&')) == plain)
            field->setChecked(true);
    calculate();
    return true;
}

void TStatisticsToolBaseForm::CalculateGraph()
{
    // The result can be dropped, since calculate has already shown any error to the user.
    calculate();
}

// Returns true only when the groups were both counted and saved. Without a library it stops early
// and leaves the old chart. A failed query empties the chart, while a failed save still shows the
// new groups.
bool TStatisticsToolBaseForm::calculate()
{
    TZelvarDataModule *library = LibraryDataModule();
    if (!library) {
        MessageService::ShowError(QStringLiteral("Database Statistics: the library database is not open."));
        return false;
    }
    // The error text is only collected inside the block and shown after it, so the busy cursor is
    // gone before the message box opens.
    QString failure;
    {
        const TBusyCursor wait;
        try {
            m_groups = Statistics::Calculate(library->DBEConnection(), m_column);
        } catch (const EDatabaseError &e) {
            m_groups.clear();
            failure = e.message();
        }
        // After a failed query nothing is written, so a rowset file from an earlier count is not
        // replaced by an empty one.
        if (failure.isEmpty()) {
            const QString folder = ZvGlobal() ? ZvGlobal()->GetTempFolder() : QDir::tempPath();
            QString error;
            if (!QDir().mkpath(folder))
                failure =
                    QStringLiteral("%1: the folder cannot be made").arg(QDir::toNativeSeparators(folder));
            else if (!Statistics::SaveRowset(QDir(folder).filePath(Statistics::RowsetFileName), m_groups,
                                             error))
                failure = QStringLiteral("%1: %2").arg(
                    QDir::toNativeSeparators(QDir(folder).filePath(Statistics::RowsetFileName)), error);
        }
    }
    // Drawn before the message appears, so the chart behind the error already matches m_groups.
    FillChart();
    if (!failure.isEmpty()) {
        MessageService::ShowError(failure);
        return false;
    }
    return true;
}

// Sorts a copy, which leaves m_groups as counted for the next change of order. The bars on a page
// differ after sorting, so the view returns to page 1.
void TStatisticsToolBaseForm::FillChart()
{
    m_sorted = m_groups;
    Statistics::Sort(m_sorted, actSortOnValues->isChecked(), actSortAscending->isChecked());
    // The column name itself serves as the title's noun if no plural can be looked up; a missing
    // plural must not keep the chart from being drawn.
    QString plural = m_column;
    try {
        plural = TViewFields().GetPluralName(m_column);
    } catch (const std::exception &) {
    }
    // The number in the title is the count of different values over all pages, not the sum of
    // their occurrences.
    Chart1->setTitle(
        QStringLiteral("Total %1 found in %2: %3")
            .arg(plural.toLower(), QStringLiteral("database"), QString::number(m_sorted.size())));
    const int pages = PageCount();
    {
        // Without the blocker, changing the range or value could call ShowPage through
        // valueChanged, and the page would be drawn more than once. The explicit ShowPage(1) below
        // is needed anyway, because no signal comes when the value was already 1.
        const QSignalBlocker quiet(PageScrollBar);
        PageScrollBar->setRange(1, std::max(1, pages));
        PageScrollBar->setValue(1);
    }
    PageScrollBar->setVisible(pages > 1);
    ShowPage(1);
}

int TStatisticsToolBaseForm::PageCount() const
{
    return Statistics::PageCount(int(m_sorted.size()), m_perPage);
}

// Keeps the page number, not the bars in view: on page 3, going from 10 to 20 items moves the
// first bar from number 21 to number 41, or to the last page if there are fewer than 3.
void TStatisticsToolBaseForm::SetItemsPerPage(int count)
{
    m_perPage = std::max(1, count);
    // The values differ when the call comes from code and not from the spin box; the blocker stops
    // the box from calling back into this method.
    if (ItemsPerPageSpinEdit->value() != m_perPage) {
        const QSignalBlocker quiet(ItemsPerPageSpinEdit);
        ItemsPerPageSpinEdit->setValue(m_perPage);
    }
    const int pages = PageCount();
    {
        const QSignalBlocker quiet(PageScrollBar);
        PageScrollBar->setRange(1, std::max(1, pages));
        // m_page is 0 while the chart is empty, so the lower bound of 1 keeps the scroll bar
        // within its range.
        PageScrollBar->setValue(std::clamp(m_page, 1, std::max(1, pages)));
    }
    PageScrollBar->setVisible(pages > 1);
    ShowPage(PageScrollBar->value());
}

// Clears the chart and rebuilds series and axes from m_sorted. The page is forced into the valid
// range, and m_page becomes 0 when there are no groups. The scroll bar is not moved here, so a
// caller that changes the page must set it, as FillChart and SetItemsPerPage do.
void TStatisticsToolBaseForm::ShowPage(int page)
{
    // This deletes the series together with their bar sets, so pointers to them must not be kept
    // from one page to the next.
    Chart1->removeAllSeries();
    for (QAbstractAxis *axis : Chart1->axes())
        Chart1->removeAxis(axis);
    const int pages = PageCount();
    m_page = pages == 0 ? 0 : std::clamp(page, 1, pages);
    if (m_page == 0)
        return;
    // For page 3 of 23 groups at 10 per page, first is 20 and last is min(23, 30) = 23, so three
    // bars are drawn.
    const int first = (m_page - 1) * m_perPage;
    const int last = std::min(int(m_sorted.size()), first + m_perPage);
    // One set per bar, so that each has its colour and the legend names it.
    auto *series = new QStackedBarSeries;
    series->setObjectName(QStringLiteral("Series1"));
    QStringList categories;
    int highest = 0;
    for (int i = first; i < last; ++i) {
        const TStatGroup &group = m_sorted.at(i);
        const QString label = Statistics::BarLabel(m_column, group.Label);
        auto *set = new QBarSet(QStringLiteral("%1 (%2)").arg(label, QString::number(group.Num)));
        // The number runs on over the pages: with 15 per page, page 2 starts with bar 16, which is
        // red.
        set->setColor(barColour(i + 1));
        set->setBorderColor(Qt::black);
        set->setLabelColor(Qt::black);
        // Each set needs a value for every category, so it holds its count in its own position and
        // zeros elsewhere. Counts 5, 3, 2 give {5,0,0}, {0,3,0} and {0,0,2}; stacked, each
        // position shows one full-width bar. ShownCounts relies on this diagonal.
        for (int j = first; j < last; ++j)
            *set << (i == j ? group.Num : 0);
        series->append(set);
        categories << label;
        highest = std::max(highest, group.Num);
    }
    series->setLabelsVisible(actMarks->isChecked());
    series->setLabelsFormat(QStringLiteral("@value"));
    // The chart takes ownership of the series and later of both axes. Series and axis must both be
    // in the chart before attachAxis can join them.
    Chart1->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsAngle(-45);
    // The bar texts are the point of the chart: never "...".
    x->setTruncateLabels(false);
    Chart1->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    // The scale follows the highest bar of this page alone, so bar heights cannot be compared
    // between pages without reading the axis.
    const Statistics::TCountAxis counts = Statistics::CountAxis(highest);
    auto *y = new QValueAxis;
    y->setRange(0, counts.Top);
    y->setTickCount(counts.TickCount());
    y->setLabelFormat(QStringLiteral("%d"));
    Chart1->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

// Reads the texts back from the chart's axis instead of m_sorted, so it reports what is drawn;
// with no page shown the list is empty.
QStringList TStatisticsToolBaseForm::ShownLabels() const
{
    for (QAbstractAxis *axis : Chart1->axes(Qt::Horizontal))
        if (auto *categories = qobject_cast<QBarCategoryAxis *>(axis))
            return categories->categories();
    return {};
}

QList<int> TStatisticsToolBaseForm::ShownCounts() const
{
    QList<int> counts;
    for (QAbstractSeries *series : Chart1->series()) {
        auto *bars = qobject_cast<QStackedBarSeries *>(series);
        if (!bars)
            continue;
        const QList<QBarSet *> sets = bars->barSets();
        // Set i has its only real count at position i, as ShowPage filled it.
        for (qsizetype i = 0; i < sets.size(); ++i)
            counts << int(sets.at(i)->at(i));
    }
    return counts;
}

void TStatisticsToolBaseForm::FillSummary()
{
    // Cleared before anything can fail, so an error leaves an empty list and not outdated totals.
    SummaryListView->clear();
    TZelvarDataModule *library = LibraryDataModule();
    if (!library) {
        MessageService::ShowError(QStringLiteral("Database Statistics: the library database is not open."));
        return;
    }
    TStatTotals totals;
    try {
        totals = Statistics::Totals(library->DBEConnection());
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
        return;
    }
    // Creating an item with the tree as its parent adds it as a row and gives the tree ownership.
    for (const auto &[caption, value] : Statistics::TotalsRows(totals))
        new QTreeWidgetItem(SummaryListView, {caption, value});
}

// Prints the view as it stands, so only the current page of bars appears. The printer must already
// be set up; no dialog is shown here.
void TStatisticsToolBaseForm::PrintChart(QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        MessageService::ShowError(QStringLiteral("The chart could not be printed."));
        return;
    }
    const QRect page = painter.viewport();
    QSize size = ChartView->size();
    // Enlarges the view's size to the biggest one that fits the page undistorted: a 600 x 400 view
    // on a 3000 x 1500 page becomes 2250 x 1500.
    size.scale(page.size(), Qt::KeepAspectRatio);
    ChartView->render(&painter, QRectF(QPointF(page.x(), page.y()), size));
    painter.end();
}

void TStatisticsToolBaseForm::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so landscape is the starting choice and the user can still
    // change it.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintChart(printer);
}
