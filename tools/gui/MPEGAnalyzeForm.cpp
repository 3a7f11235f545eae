/*
 * Checks MPEG audio files for quality and stream faults, lists the findings and offers repairs,
 * tag updates and reports. AddFile appends rows without a result; AnalyzeAll runs one checker over
 * them, and AnalyzeFile puts its findings into the row and the bit rate counts into
 * m_bitrateItems. When the current row changes, focusChanged sets the actions, chart and report
 * from that stored data. The three repairs alter the file and then refresh the row through
 * reanalyse. Quality 0 marks a row without a result.
 */
#include "MPEGAnalyzeForm.h"

#include "tools/core/TagDeleteManager.h"
#include "tools/core/TagToolsHost.h"
#include "tools/core/TagUpdateManager.h"
#include "tools/core/VBRFix.h"

#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/WindowFit.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/HtmlView.h"
#include "mainwindow/gui/ToolFactory.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// Fills the "%d" of a language text in order.
QString analyzerFormat(QString text, std::initializer_list<qint64> values)
{
    // The search resumes behind the inserted number, so its text is never scanned again. "%d x %d"
    // with {12, 128} becomes "12 x 128"; surplus values are dropped and surplus placeholders stay
    // in the text.
    qsizetype from = 0;
    for (qint64 value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%d"), from);
        if (at < 0)
            break;
        const QString number = QString::number(value);
        text.replace(at, 2, number);
        from = at + number.size();
    }
    return text;
}

// The settings keep colours as 0x00BBGGRR.
QColor analyzerColor(qint32 stored)
{
    // Red sits in the lowest byte, the reverse of the usual web notation: 0x99CCFF gives red 0xFF,
    // green 0xCC and blue 0x99.
    return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF);
}

// Decides by the text after the last dot, in any letter case; the file itself is not opened here.
bool analyzerTakesName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.compare(QLatin1String("mp3"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("mp2"), Qt::CaseInsensitive) == 0;
}

// Score of the checker to quality class, the thresholds of its quality texts.
int analyzerQualityOfScore(int score)
{
    // Score 0 gives class 1 and score 1 class 2; scores 2 to 7 share class 3, and 8 or more is
    // class 4. Class 0 is never returned, because the rows use it for "not analysed".
    if (score == 0)
        return 1;
    if (score == 1)
        return 2;
    return score <= 7 ? 3 : 4;
}

// Gives an empty text for class 0 and also when there is no global object to fetch the language
// texts from.
QString analyzerQualityText(int quality)
{
    TZvGlobal *global = ZvGlobal();
    if (!global)
        return QString();
    switch (quality) {
    case 1:
        return global->GetMPEGAnalyzerText(4);
    case 2:
        return global->GetMPEGAnalyzerText(5);
    case 3:
        return global->GetMPEGAnalyzerText(6);
    case 4:
        return global->GetMPEGAnalyzerText(7);
    case TMPEGAnalyzeForm::NoAudioQuality:
        return global->GetMPEGAnalyzerText(8);
    default:
        return QString();
    }
}

QString mpegaCaption(int column)
{
    TZvGlobal *g = ZvGlobal();
    if (!g)
        return QString();
    switch (column) {
    case 1:
        return g->GetMPEGAText(1);
    case 2:
        return g->GetMPEGAText(2);
    case 3:
        return g->GetMPEGAText(3);
    case 4:
        return g->GetMPEGAText(4);
    case 5:
        return g->GetMPEGAText(5);
    case 6:
        return g->GetMPEGAText(6);
    default:
        return QString();
    }
}

// The report's play links may call this member only.
const QStringList &analyzerReportMembers()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QStringList members{QStringLiteral("PlayFileFromOffset")};
    return members;
}

} // namespace

// ---- row model

TMPEGAnalyzerRowModel::TMPEGAnalyzerRowModel(QObject *parent) : QAbstractTableModel(parent)
{
    // An invalid colour means "no background of its own"; data() then returns an empty value and
    // the view paints its normal background.
    m_colors.fill(QColor());
}

int TMPEGAnalyzerRowModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat. A valid parent must report no children, or a tree view would try to
    // expand the rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TMPEGAnalyzerRowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColCount;
}

// Draws the round mark for a quality class, used both as the icon in the list and beside the file
// name in the detail panel.
QPixmap TMPEGAnalyzerRowModel::QualityImage(int quality)
{
    static const QColor marks[5] = {QColor(0xA0, 0xA0, 0xA0), QColor(0x2E, 0xA0, 0x3C),
                                    QColor(0xE0, 0xC0, 0x20), QColor(0xF0, 0x80, 0x20),
                                    QColor(0xD0, 0x30, 0x30)};
    QPixmap image(16, 16);
    // A new pixmap has undefined content, so it is cleared before the circle is painted over part
    // of it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    // Index 0 is the grey mark of a row without a result. The clamp keeps a class outside 0 to 4
    // inside the table by taking the nearest end.
    painter.setBrush(marks[qBound(0, quality, 4)]);
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return image;
}

QVariant TMPEGAnalyzerRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TMPEGAnalyzerRow &row = m_rows.at(index.row());
    const auto yesNo = [this](bool value) { return value ? m_yes : m_no; };
    if (role == Qt::DisplayRole) {
        // Until a row has been analysed it shows its name alone; otherwise the default values
        // would read as real findings, such as "no" for an incomplete file.
        if (row.Quality == 0 && index.column() > ColName)
            return {};
        switch (index.column()) {
        case ColName:
            return QFileInfo(row.FileName).fileName();
        case ColSyncErrors:
            return row.SyncErrors;
        case ColVBRFixable:
            return yesNo(row.VBRFixable);
        case ColLeadingBytes:
            return yesNo(row.LeadingBytes);
        case ColIncomplete:
            return yesNo(row.Incomplete);
        case ColPicture:
            return yesNo(row.DamagedPicture);
        default:
            return {};
        }
    }
    // The quality column has no display text, since it falls to the default case above; its icon
    // carries the information.
    if (role == Qt::DecorationRole && index.column() == ColQuality)
        return QualityImage(row.Quality);
    if (role == Qt::BackgroundRole) {
        const QColor colour = m_colors[qBound(0, row.Quality, 4)];
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    if (role == Qt::ToolTipRole && index.column() == ColName)
        return row.FileName;
    // Hands out the bare quality class for any column, so code holding an index can read it
    // without knowing the row type.
    if (role == Qt::UserRole)
        return row.Quality;
    return {};
}

QVariant TMPEGAnalyzerRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The quality column, section 0, has no caption. The list therefore starts with column 1, and
    // caption 0 belongs to section 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 1 ||
        section > m_captions.size())
        return {};
    return m_captions.at(section - 1);
}

void TMPEGAnalyzerRowModel::Append(const TMPEGAnalyzerRow &row)
{
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append(row);
    endInsertRows();
}

// Takes row numbers in any order, with duplicates or numbers out of range, all referring to the
// table as it is before the call.
void TMPEGAnalyzerRowModel::RemoveRows(QList<int> rows)
{
    // Removing from the bottom up keeps the remaining numbers right. For {1, 3}, row 3 goes first
    // and row 1 is still the same file; the other way round, old row 3 would have moved to 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // Sorting has brought equal numbers together, which unique() needs. A duplicate left in would
    // remove the row that moved up into the gap.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row < 0 || row >= m_rows.size())
            continue;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
}

void TMPEGAnalyzerRowModel::RowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, ColCount - 1));
}

// Sorts by a column before ColPicture; for other columns it returns false and leaves the rows and
// the view untouched.
bool TMPEGAnalyzerRowModel::SortBy(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColPicture)
        return false;
    // Three-way comparison: negative, zero or positive as a sorts before, with or after b. Flags
    // compare as 0 and 1, so an ascending sort puts "no" before "yes".
    const auto key = [column](const TMPEGAnalyzerRow &a, const TMPEGAnalyzerRow &b) -> int {
        switch (column) {
        case ColQuality:
            return a.Quality - b.Quality;
        case ColName: {
            const QString x = QFileInfo(a.FileName).fileName();
            const QString y = QFileInfo(b.FileName).fileName();
            return x.compare(y, Qt::CaseSensitive);
        }
        case ColSyncErrors:
            return a.SyncErrors - b.SyncErrors;
        case ColVBRFixable:
            return int(a.VBRFixable) - int(b.VBRFixable);
        case ColLeadingBytes:
            return int(a.LeadingBytes) - int(b.LeadingBytes);
        default:
            return int(a.Incomplete) - int(b.Incomplete);
        }
    };
    emit layoutAboutToBeChanged();
    // Descending order tests for c > 0 instead of negating the ascending test. Equal rows thus
    // compare as "not before" in both directions, which the sort requires, and keep their previous
    // order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const TMPEGAnalyzerRow &a, const TMPEGAnalyzerRow &b) {
        const int c = key(a, b);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    emit layoutChanged();
    return true;
}

void TMPEGAnalyzerRowModel::SetCaptions(const QStringList &captions)
{
    m_captions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, ColCount - 1);
}

void TMPEGAnalyzerRowModel::SetYesNo(const QString &yes, const QString &no)
{
    m_yes = yes;
    m_no = no;
    // With no rows the last index would be row -1, so an empty model sends no signal.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColCount - 1));
}

void TMPEGAnalyzerRowModel::SetColors(const std::array<QColor, 5> &colors)
{
    m_colors = colors;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColCount - 1));
}

// ---- form

TMPEGAnalyzeForm::TMPEGAnalyzeForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("MPEGAnalyzeForm"));
    setWindowTitle(QStringLiteral("MPEG Analyzer"));
    ATTitlePanel->SetTitle(QStringLiteral("MPEG Analyzer"));
    ATTitlePanel->SetCaption(
        QStringLiteral("Use the MPEG Analyzer to analyze the quality in your MP3 files"));

    m_model = new TMPEGAnalyzerRowModel(this);
    // Has to run before the tool bar, the links and the popup menu are built, because they take
    // their entries from the action members it fills.
    buildActions();

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(8, 4, 8, 4);
    auto *toolBar = new QToolBar(ClientArea);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *action : {actSettings, actApplyAll, actApplySelected, actDeleteLeadingBytes,
                            actCorrectVBRHeader, actRemovePictures, actSaveReport, actSaveAll, actDelete})
        toolBar->addAction(action);
    layout->addWidget(toolBar);

    auto *splitter = new QSplitter(Qt::Vertical, ClientArea);
    splitter->setObjectName(QStringLiteral("Splitter"));
    layout->addWidget(splitter, 1);

    FileList = new QTreeView(splitter);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setModel(m_model);
    FileList->setRootIsDecorated(false);
    // Lets the view measure one row and use that height for the rest, which matters for long
    // lists.
    FileList->setUniformRowHeights(true);
    FileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileList->setIconSize(QSize(16, 16));
    FileList->setContextMenuPolicy(Qt::CustomContextMenu);
    FileList->header()->setSectionsClickable(true);
    FileList->header()->setStretchLastSection(false);
    FileList->header()->setSectionResizeMode(TMPEGAnalyzerRowModel::ColName, QHeaderView::Stretch);
    FileList->setColumnWidth(TMPEGAnalyzerRowModel::ColQuality, 28);

    auto *details = new QWidget(splitter);
    details->setObjectName(QStringLiteral("DetailPanel"));
    auto *detailLayout = new QHBoxLayout(details);
    detailLayout->setContentsMargins(0, 0, 0, 0);

    auto *left = new QWidget(details);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *fileRow = new QHBoxLayout;
    QualityImage = new QLabel(left);
    QualityImage->setObjectName(QStringLiteral("QualityImage"));
    QualityImage->setFixedSize(16, 16);
    FileNameLabel = new QLabel(left);
    FileNameLabel->setObjectName(QStringLiteral("FileNameLabel"));
    FileNameLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QualityLabel = new QLabel(left);
    QualityLabel->setObjectName(QStringLiteral("QualityLabel"));
    fileRow->addWidget(QualityImage);
    fileRow->addWidget(FileNameLabel, 1);
    fileRow->addWidget(QualityLabel);
    leftLayout->addLayout(fileRow);

    m_chart = new QChart;
    m_chart->setObjectName(QStringLiteral("BitrateChartContent"));
    m_chart->legend()->setAlignment(Qt::AlignRight);
    BitrateChart = new QChartView(m_chart, left);
    BitrateChart->setObjectName(QStringLiteral("BitrateChart"));
    BitrateChart->setRenderHint(QPainter::Antialiasing);
    BitrateChart->setMinimumHeight(180);
    leftLayout->addWidget(BitrateChart, 1);

    HintPanel = new QGroupBox(QStringLiteral("Recommended Tasks"), left);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    auto *hintLayout = new QHBoxLayout(HintPanel);
    for (QAction *action : {actDeleteLeadingBytes, actCorrectVBRHeader, actRemovePictures}) {
        auto *link = new QPushButton(action->text(), HintPanel);
        link->setObjectName(action->objectName() + QStringLiteral("Link"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(
            QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; }"
                           "QPushButton:disabled { color: palette(mid); text-decoration: none; }"));
        // Each link is a second face of its action: a click triggers the action, and the handler
        // below copies the action's enabled state and text back whenever it changes. Code
        // therefore sets the action and leaves the link alone.
        connect(link, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, link, [link, action] {
            link->setEnabled(action->isEnabled());
            link->setText(action->text());
        });
        hintLayout->addWidget(link);
    }
    BackupCheckBox = new QCheckBox(QStringLiteral("Create Backup Files"), HintPanel);
    BackupCheckBox->setObjectName(QStringLiteral("BackupCheckBox"));
    hintLayout->addWidget(BackupCheckBox);
    hintLayout->addStretch(1);
    HintPanel->setVisible(false);
    leftLayout->addWidget(HintPanel);
    detailLayout->addWidget(left, 2);

    ReportView = new THtmlView(details);
    ReportView->setObjectName(QStringLiteral("ReportView"));
    // The view takes ownership of this object. It is created with no main window and an empty set
    // of calls.
    ReportView->SetExternalObject(
        std::make_unique<TStartPageAutoObject>(nullptr, TStartPageMainWindowCalls{}));
    detailLayout->addWidget(ReportView, 3);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);

    FileListPopupMenu = new QMenu(this);
    FileListPopupMenu->setObjectName(QStringLiteral("FileListPopupMenu"));
    FileListPopupMenu->addActions({actApplySelected, actApplyAll});
    FileListPopupMenu->addSeparator();
    FileListPopupMenu->addActions({actDeleteLeadingBytes, actCorrectVBRHeader, actRemovePictures});
    FileListPopupMenu->addSeparator();
    FileListPopupMenu->addActions({actSaveReport, actSaveAll});
    FileListPopupMenu->addSeparator();
    FileListPopupMenu->addAction(actDelete);
    // The position arrives in viewport coordinates because the list is a scroll area, so it is the
    // viewport that maps it to the screen.
    connect(FileList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { FileListPopupMenu->popup(FileList->viewport()->mapToGlobal(at)); });
    // Sent after the last entry has been added, so that receivers of the event see the complete
    // menu.
    EventManager().Broadcast(ZvEvent::PopupMenuBuilt, FileListPopupMenu);

    auto *closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    closeButton->setDefault(true);
    ButtonLayout->addWidget(closeButton);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(FileList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { focusChanged(); });
    connect(FileList->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == TMPEGAnalyzerRowModel::ColPicture)
            return;
        // Sorting changes which file a row number stands for. The focused file is remembered by
        // its name and looked up again afterwards.
        const QString focused = FocusedRow() >= 0 ? m_model->Row(FocusedRow()).FileName : QString();
        // One direction flag serves all columns: each accepted click flips it, also when the click
        // is on another column than before.
        m_ascending = !m_ascending;
        m_model->SortBy(column, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        // If the same path is listed twice, the last matching row ends up as the current one.
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->Row(row).FileName == focused)
                FileList->setCurrentIndex(m_model->index(row, 0));
    });
    // clicked, unlike toggled, does not fire when code sets the box, so loadSettings can fill it
    // without writing the value straight back to the settings.
    connect(BackupCheckBox, &QCheckBox::clicked, this, [](bool checked) {
        if (TRegZelvar *settings = ZvSettings()) {
            try {
                settings->SetMPEGACreateBackupFiles(checked);
            } catch (const std::exception &e) {
                MessageService::ShowError(QString::fromUtf8(e.what()));
            }
        }
    });

    loadSettings();
    // The list is still empty here, so this call turns the three repair actions off; the resulting
    // change signals bring their links into the same state.
    focusChanged();
}

TMPEGAnalyzeForm::~TMPEGAnalyzeForm() = default;

void TMPEGAnalyzeForm::buildActions()
{
    // Takes the member pointer by reference, so the call itself fills the action member. The
    // object name matters too: the repair links build theirs from it, as in
    // "actRemovePicturesLink".
    const auto make = [this](QAction *&action, const char *name, const char *caption,
                             void (TMPEGAnalyzeForm::*slot)()) {
        action = new QAction(QString::fromLatin1(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    make(actSettings, "actSettings", "Settings", &TMPEGAnalyzeForm::OpenSettings);
    make(actApplyAll, "actApplyAll", "Apply Quality Result To Tags (All Files)",
         &TMPEGAnalyzeForm::ApplyQualityToAll);
    make(actApplySelected, "actApplySelected", "Apply Quality Result To Tags (Selected File)",
         &TMPEGAnalyzeForm::ApplyQualityToSelected);
    make(actDeleteLeadingBytes, "actDeleteLeadingBytes", "Delete Leading Bytes",
         &TMPEGAnalyzeForm::DeleteLeadingBytes);
    make(actCorrectVBRHeader, "actCorrectVBRHeader", "Correct VBR Header",
         &TMPEGAnalyzeForm::CorrectVBRHeader);
    make(actRemovePictures, "actRemovePictures", "Remove attached pictures",
         &TMPEGAnalyzeForm::RemovePictures);
    make(actSaveReport, "actSaveReport", "Save Report", &TMPEGAnalyzeForm::SaveReport);
    make(actSaveAll, "actSaveAll", "Save All Reports", &TMPEGAnalyzeForm::SaveAllReports);
    make(actDelete, "actDelete", "Delete", &TMPEGAnalyzeForm::DeleteFiles);
}

// Runs from the constructor and again after the settings dialog has been accepted.
void TMPEGAnalyzeForm::loadSettings()
{
    // Slot 0 stays invalid, so rows without a result get no background. The other four are
    // defaults for classes 1 to 4 that stay in force without settings.
    std::array<QColor, 5> colors{QColor(), analyzerColor(0xCCFFCC), analyzerColor(0x99FFFF),
                                 analyzerColor(0x99CCFF), analyzerColor(0xCC99FF)};
    bool backup = true;
    if (TRegZelvar *settings = ZvSettings()) {
        // If a read throws, the values fetched before it are kept and the later ones remain at
        // their defaults.
        try {
            colors[1] = analyzerColor(settings->GetMPEGAGoodColor());
            colors[2] = analyzerColor(settings->GetMPEGAMediumColor());
            colors[3] = analyzerColor(settings->GetMPEGAPoorColor());
            colors[4] = analyzerColor(settings->GetMPEGABadColor());
            backup = settings->GetMPEGACreateBackupFiles();
        } catch (const std::exception &e) {
            MessageService::ShowError(QString::fromUtf8(e.what()));
        }
    }
    m_model->SetColors(colors);
    BackupCheckBox->setChecked(backup);
}

void TMPEGAnalyzeForm::showEvent(QShowEvent *event)
{
    // Translation and placement happen on the first show alone, so a later show keeps the size and
    // position the user has chosen.
    if (!m_shown) {
        m_shown = true;
        FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
        if (const QScreen *screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            // On a free area of 1920 x 1040 at the origin this gives a window at 20, 20 of 1900 x
            // 1000: flush with the right edge and 20 pixels above the bottom.
            setGeometry(area.left() + 20, area.top() + 20, area.width() - 20, area.height() - 40);
            WindowFit::FitToScreen(this);
        }
    }
    TDialogBaseForm::showEvent(event);
}

// Appends a row without analysing it, and returns false for a name with another extension. Names
// already in the list are not looked for, so a file can appear twice. The second argument is
// ignored.
bool TMPEGAnalyzeForm::AddFile(const QString &fileName, qint32)
{
    if (!analyzerTakesName(fileName))
        return false;
    TMPEGAnalyzerRow row;
    row.FileName = fileName;
    m_model->Append(row);
    return true;
}

int TMPEGAnalyzeForm::Execute()
{
    return exec();
}

// Runs a complete session: fills the list from a text with one file name per line, analyses, shows
// the dialog and returns whether files were changed.
bool TMPEGAnalyzeForm::Execute(QWidget *owner, const QString &fileNames)
{
    TMPEGAnalyzeForm form(owner);
    for (const QString &name : fileNames.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString trimmed = name;
        // Splitting at the line feed leaves the carriage return of a CR LF line end on the name,
        // where it would spoil the extension test: "a.mp3\r" is not an mp3 suffix.
        if (trimmed.endsWith(QLatin1Char('\r')))
            trimmed.chop(1);
        // Names that AddFile refuses are passed over silently.
        form.AddFile(trimmed);
    }
    form.AnalyzeAll();
    form.Execute();
    return form.Changed();
}

void TMPEGAnalyzeForm::AnalyzeAll()
{
    // The rows refer to this list by index, so it is emptied just before the loop that gives the
    // rows new indexes.
    m_bitrateItems.clear();
    TZvGlobal *global = ZvGlobal();
    m_model->SetCaptions({mpegaCaption(1), mpegaCaption(2), mpegaCaption(3), mpegaCaption(4), mpegaCaption(5),
                          mpegaCaption(6)});
    if (global)
        m_model->SetYesNo(global->GetMPEGAText(7), global->GetMPEGAText(8));
    QString failure;
    {
        // The inner block ends the progress display and restores the cursor before an error
        // message can open.
        TJobProgressScope progress(TagToolsHost().progress(), 20, false);
        progress->SetProgressRange(m_model->rowCount());
        if (global)
            progress->SetProgressLabels(global->GetMPEGAText(10), QString());
        QApplication::setOverrideCursor(Qt::BusyCursor);
        const auto cursorBack = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        TMPEGCheckerObject checker;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            progress->SetProgress(row, QFileInfo(m_model->Row(row).FileName).fileName());
            // The first failure ends the run. Rows already done keep their results, while the
            // following ones are not analysed in this run.
            if (!AnalyzeFile(row, checker, &failure))
                break;
            // Handles waiting events between two files, since the whole analysis runs in the
            // calling thread.
            TagToolsHost().processEvents();
        }
    }
    if (!failure.isEmpty())
        MessageService::ShowError(failure);
    if (m_model->rowCount() > 0) {
        FileList->selectionModel()->clearSelection();
        FileList->setCurrentIndex(m_model->index(0, 0));
        FileList->selectionModel()->select(m_model->index(0, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Called directly because setCurrentIndex() sends no signal if the first row was current
    // already, and because an empty list needs its actions set as well.
    focusChanged();
}

// Analyses one file and fills its row. On an exception it returns false with the file name and
// reason in errorText, and the row keeps what it held before.
bool TMPEGAnalyzeForm::AnalyzeFile(int row, TMPEGCheckerObject &checker, QString *errorText)
{
    TMPEGAnalyzerRow &data = m_model->Row(row);
    bool damaged = false;
    {
        // The tag object lives in a block of its own and is gone before the checker starts. If the
        // tags cannot be loaded, the picture counts as undamaged.
        TMP3Object tag;
        if (tag.LoadTags(data.FileName, false, true, false, true))
            damaged = tag.HasDamagedPicture();
    }
    TBitrateItem item;
    QString quality;
    try {
        checker.Analyze(data.FileName, &item, damaged, quality);
    } catch (const std::exception &e) {
        if (errorText)
            *errorText = QStringLiteral("%1: %2").arg(data.FileName, QString::fromUtf8(e.what()));
        return false;
    }
    // The counts are appended first, so the index of the new entry is the size minus one. A
    // repeated analysis adds another entry and redirects the row to it. As the index is stored in
    // the row, it survives sorting and removal.
    m_bitrateItems.append(item);
    data.CalculatedBitrate = checker.CalculatedBitrate;
    data.AudioStart = checker.AudioStart;
    data.BitrateItem = int(m_bitrateItems.size()) - 1;
    data.Incomplete = !checker.IsComplete();
    data.SyncErrors = checker.ErrorCount;
    // A header that is there but wrong is worth mending whatever the rates; a
    // missing one only for a stream of many rates.
    data.VBRFixable = checker.BadVBRHeader || (checker.BadVBR && item.Items.size() > 4);
    data.LeadingBytes = checker.LeadingBytes;
    data.DamagedPicture = damaged;
    // Missing audio takes precedence over the score, so such a file is never rated good merely
    // because the checker counted nothing against it.
    data.Quality = checker.NoAudio ? NoAudioQuality : analyzerQualityOfScore(checker.Score);
    // Keeping the analysis as XML lets the report view and both save commands work later without
    // reading the audio file again.
    data.XML = checker.GetAnalysisXML();
    m_model->RowChanged(row);
    return true;
}

int TMPEGAnalyzeForm::FocusedRow() const
{
    const QModelIndex current = FileList->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Sets both the current row and the selection, which are separate things: the details and repairs
// follow the current row, while DeleteFiles works on the selection.
void TMPEGAnalyzeForm::FocusRow(int row)
{
    FileList->selectionModel()->clearSelection();
    FileList->setCurrentIndex(m_model->index(row, 0));
    FileList->selectionModel()->select(m_model->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QList<int> TMPEGAnalyzeForm::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : FileList->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model does not promise any order; ascending numbers make the result follow the
    // list from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Brings the actions and the detail panel into line with the current row. It reads stored results
// only, so whoever changes a row's data must call it afterwards.
void TMPEGAnalyzeForm::focusChanged()
{
    const int rowIndex = FocusedRow();
    const bool analysed = rowIndex >= 0 && m_model->Row(rowIndex).Quality != 0;
    actSaveReport->setEnabled(analysed);
    if (!analysed) {
        if (rowIndex < 0) {
            actCorrectVBRHeader->setEnabled(false);
            actDeleteLeadingBytes->setEnabled(false);
            actRemovePictures->setEnabled(false);
        }
        return;
    }
    const TMPEGAnalyzerRow &row = m_model->Row(rowIndex);
    if (TZvGlobal *global = ZvGlobal())
        global->SetFallbackPlayFile(row.FileName);
    actCorrectVBRHeader->setEnabled(row.VBRFixable);
    // The header correction comes first. If a row has both faults, only that action is enabled;
    // once the file is corrected and analysed again, VBRFixable is false and this one becomes
    // available if leading bytes are still there.
    actDeleteLeadingBytes->setEnabled(row.LeadingBytes && !row.VBRFixable);
    actRemovePictures->setEnabled(row.DamagedPicture);
    HintPanel->setVisible(row.LeadingBytes || row.VBRFixable || row.DamagedPicture);

    showChart(row);
    FileNameLabel->setText(QFileInfo(row.FileName).fileName());
    QualityLabel->setText(analyzerQualityText(row.Quality));
    QualityImage->setPixmap(TMPEGAnalyzerRowModel::QualityImage(row.Quality));

    // A report that cannot be made leaves the view empty.
    ReportView->clear();
    try {
        const QString style = ZvGlobal() ? ZvGlobal()->GetMPEGReportStyleName() : QStringLiteral("mpega");
        const QString folder = ZvGlobal() ? ZvGlobal()->GetTempFolder() : QDir::tempPath();
        // One fixed name is used for all rows, so each report replaces the previous one in the
        // temporary folder.
        const QString page = QDir(folder).filePath(QStringLiteral("~mpega.html"));
        if (!TMPEGReportProducer::ProduceReport(row.XML, page, style).isEmpty()) {
            QFile file(page);
            // The page may call nothing beyond the members in the list passed along with it.
            if (file.open(QIODevice::ReadOnly))
                ReportView->ShowOwnPage(QString::fromLatin1(file.readAll()), analyzerReportMembers());
        }
    } catch (const std::exception &e) {
        // Written to the log and not shown as a message, since this runs on each move through the
        // list and a dialog would interrupt it.
        Log(QStringLiteral("MPEG analyzer report of %1 not shown: %2")
                .arg(row.FileName, QString::fromUtf8(e.what())),
            LogLevel::Error);
    }
}

void TMPEGAnalyzeForm::showChart(const TMPEGAnalyzerRow &row)
{
    m_chart->removeAllSeries();
    // Removing the series does not remove their axes; left in place, they would pile up with every
    // file shown.
    for (QAbstractAxis *axis : m_chart->axes())
        m_chart->removeAxis(axis);
    TZvGlobal *global = ZvGlobal();
    // Set before the check below, so a row without counts still gets its title above an empty
    // chart.
    m_chart->setTitle(global ? analyzerFormat(global->GetMPEGAText(9), {row.CalculatedBitrate}) : QString());
    if (row.BitrateItem < 0 || row.BitrateItem >= m_bitrateItems.size())
        return;
    const QList<TNumberItem> &items = m_bitrateItems.at(row.BitrateItem).Items;
    // One bar per bit rate, each its own set so that the legend names it.
    auto *series = new QStackedBarSeries;
    QStringList categories;
    int highest = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const TNumberItem &item = items.at(i);
        auto *set = new QBarSet(global ? analyzerFormat(global->GetMPEGAText(15), {item.Count, item.Number})
                                       : QString());
        // Every set needs one value per category, and all but its own are 0. With 10 frames of one
        // rate and 5 of another, the sets are {10, 0} and {0, 5}. Stacked zeros take no room, so
        // each category shows a single full-width bar.
        for (qsizetype j = 0; j < items.size(); ++j)
            *set << (i == j ? item.Count : 0);
        series->append(set);
        categories << (global ? analyzerFormat(global->GetMPEGAText(17), {item.Number})
                              : QString::number(item.Number));
        highest = std::max(highest, item.Count);
    }
    // A series can be attached to an axis only once both belong to the chart, hence add first and
    // attach later.
    m_chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsAngle(-45);
    m_chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    // The lower limit of 1 keeps the axis from collapsing to the range 0 to 0 when there are no
    // counts.
    y->setRange(0, std::max(1, highest));
    y->setLabelFormat(QStringLiteral("%d"));
    m_chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

// Refreshes a row after its file was worked on. The current row stays the same and sends no
// signal, so focusChanged is called by hand. If the analysis fails, the old findings stay on
// display.
void TMPEGAnalyzeForm::reanalyse(int row)
{
    TMPEGCheckerObject checker;
    QString failure;
    if (!AnalyzeFile(row, checker, &failure))
        MessageService::ShowError(failure);
    focusChanged();
    FileList->viewport()->update();
}

// Makes sure the owner may write the file. On true, restore is either empty, because nothing was
// changed, or holds the call that puts the old mode back; the caller has to run it when done. On
// false the user has already seen the reason.
bool TMPEGAnalyzeForm::makeWritable(const QString &fileName, std::function<void()> &restore)
{
    // The mode bits themselves: Qt's permission flags also say what this user may
    // do, which for root hides a write protection and would widen it on the way back.
    struct stat status {};
    const QByteArray name = QFile::encodeName(fileName);
    if (::stat(name.constData(), &status) != 0) {
        MessageService::ShowError(
            QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    // Looks at the owner's write bit alone; group and other rights play no part.
    if (status.st_mode & S_IWUSR)
        return true;
    // Without settings this stays false, and a protected file is refused.
    bool overrideReadonly = false;
    if (TRegZelvar *settings = ZvSettings()) {
        try {
            overrideReadonly = settings->GetCacheOverrideReadonly();
        } catch (const std::exception &e) {
            MessageService::ShowError(QString::fromUtf8(e.what()));
            return false;
        }
    }
    if (!overrideReadonly) {
        MessageService::ShowError(QStringLiteral("The file is write protected. Cannot complete operation"));
        return false;
    }
    // Drops the file type and keeps the permissions with the set-id and sticky bits. A file of
    // mode 0444 becomes 0644 for the work and returns to exactly 0444.
    const mode_t mode = status.st_mode & 07777;
    if (::chmod(name.constData(), mode | S_IWUSR) != 0) {
        MessageService::ShowError(
            QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    // Captures copies, not references, because it runs after this function has returned.
    restore = [fileName, name, mode] {
        if (::chmod(name.constData(), mode) != 0)
            MessageService::ShowError(
                QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(strerror(errno))));
    };
    return true;
}

// Works on the current row, not on the whole selection, and checks the row's flag itself, so a
// call that does not come through the enabled action is harmless to a file without the fault.
void TMPEGAnalyzeForm::DeleteLeadingBytes()
{
    const int row = FocusedRow();
    if (row < 0 || !m_model->Row(row).LeadingBytes)
        return;
    const QString fileName = m_model->Row(row).FileName;
    std::function<void()> restore;
    if (!makeWritable(fileName, restore))
        return;
    QString error;
    bool removed = false;
    {
        // Declared first and therefore run last: the checker and the pause scope end, then the old
        // mode returns. All of this is over before reanalyse reads the file.
        const auto protectAgain = qScopeGuard([&restore] {
            if (restore)
                restore();
        });
        TPlayerPauseScope pause(fileName);
        TMPEGCheckerObject checker;
        removed = checker.RemoveLeadingBytes(fileName, &error);
    }
    if (removed)
        m_filesChanged = true;
    // Also runs after a failure, so the row shows the file as it is now, and before the message,
    // so the list is current while the message is open.
    reanalyse(row);
    if (removed)
        MessageService::ShowInformation(ZvGlobal() ? ZvGlobal()->GetMPEGAText(11) : QString());
    else
        MessageService::ShowError(error);
}

// Follows the same steps as DeleteLeadingBytes, with TVBRFix doing the work. Success can enable
// that action, as it waits for the header to be in order.
void TMPEGAnalyzeForm::CorrectVBRHeader()
{
    const int row = FocusedRow();
    if (row < 0 || !m_model->Row(row).VBRFixable)
        return;
    const QString fileName = m_model->Row(row).FileName;
    std::function<void()> restore;
    if (!makeWritable(fileName, restore))
        return;
    QString error;
    bool fixed = false;
    {
        const auto protectAgain = qScopeGuard([&restore] {
            if (restore)
                restore();
        });
        TPlayerPauseScope pause(fileName);
        TVBRFix fix;
        // The box is read at this moment, so its present state decides about the backup, whether
        // or not it could be stored in the settings.
        fixed = fix.FixFile(fileName, BackupCheckBox->isChecked(), &error);
    }
    if (fixed)
        m_filesChanged = true;
    reanalyse(row);
    if (fixed)
        MessageService::ShowInformation(ZvGlobal() ? ZvGlobal()->GetMPEGAText(14) : QString());
    else
        MessageService::ShowError(error);
}

void TMPEGAnalyzeForm::RemovePictures()
{
    const int row = FocusedRow();
    if (row < 0 || !m_model->Row(row).DamagedPicture)
        return;
    const QString fileName = m_model->Row(row).FileName;
    const bool removed = TTagDeleteManager::RemovePictures(fileName);
    if (removed)
        m_filesChanged = true;
    // Success brings no message of its own; the refreshed row and the disabled action show it.
    reanalyse(row);
    if (!removed)
        MessageService::ShowError(
            QStringLiteral("%1: the attached pictures could not be removed.").arg(fileName));
}

// Turns a quality class into the value written to the tags: classes 1 to 4 give 5, 3, 2 and 1.
// Everything else gives 0, which the callers read as "do not write".
int TMPEGAnalyzeForm::qualityValue(int quality)
{
    switch (quality) {
    case 1:
        return 5;
    case 2:
        return 3;
    case 3:
        return 2;
    case 4:
        return 1;
    default:
        return 0;
    }
}

namespace {

TTagUpdateManager &analyzerTagWriter()
{
    // Uses the installed manager if it is of the concrete type needed here, and otherwise a
    // private one that lives until the program ends, so the returned reference is valid either
    // way.
    if (auto *installed = dynamic_cast<TTagUpdateManager *>(&TagUpdateManager()))
        return *installed;
    static TTagUpdateManager own;
    return own;
}

} // namespace

void TMPEGAnalyzeForm::ApplyQualityToAll()
{
    if (m_model->rowCount() == 0)
        return;
    // files and values run in parallel: the value at an index belongs to the file at the same
    // index, so both must be extended together.
    QStringList files;
    QList<int> values;
    QStringList unrated;
    for (const TMPEGAnalyzerRow &row : m_model->Rows()) {
        // A file never analysed, or without audio, has no quality: its stored one stays.
        if (qualityValue(row.Quality) == 0) {
            unrated << row.FileName;
            continue;
        }
        files << row.FileName;
        values << qualityValue(row.Quality);
    }
    // With nothing rated, the tag writer is not called and the change flag stays as it was.
    if (!files.isEmpty()) {
        analyzerTagWriter().UpdateQualityPreferences(files, values);
        m_filesChanged = true;
    }
    reportUnrated(unrated);
}

// Takes the current row, even when several rows are selected.
void TMPEGAnalyzeForm::ApplyQualityToSelected()
{
    const int row = FocusedRow();
    if (row < 0)
        return;
    const TMPEGAnalyzerRow &data = m_model->Row(row);
    if (qualityValue(data.Quality) == 0) {
        reportUnrated({data.FileName});
        return;
    }
    analyzerTagWriter().UpdateFilesFromText(data.FileName, qualityValue(data.Quality), QString(),
                                            ITagUpdateManager::Quality, true);
    m_filesChanged = true;
}

// Says nothing for an empty list, so callers can pass theirs without checking it.
void TMPEGAnalyzeForm::reportUnrated(const QStringList &files)
{
    if (files.isEmpty())
        return;
    MessageService::ShowInformation(
        QStringLiteral("These files were not analysed, or hold no MPEG audio; their quality was not "
                       "written:\n\n") +
        files.join(QLatin1Char('\n')));
}

void TMPEGAnalyzeForm::OpenSettings()
{
    // Leaving the dialog without accepting it keeps the colours and the backup box as they are.
    if (ToolFactory().ExecuteSettingsAtPage(this, 31) != QDialog::Accepted)
        return;
    loadSettings();
    FileList->viewport()->update();
}

void TMPEGAnalyzeForm::SaveReport()
{
    const int row = FocusedRow();
    if (row < 0 || m_model->Row(row).Quality == 0)
        return;
    const TMPEGAnalyzerRow &data = m_model->Row(row);
    const QFileInfo info(data.FileName);
    // Strips just the last extension: "live.2.mp3" suggests "live.2.html" in the folder of the
    // audio file.
    const QString suggested = info.dir().filePath(info.completeBaseName() + QStringLiteral(".html"));
    QString target;
    // If this callback is set, it takes the place of the file dialog; an empty answer means cancel
    // in both cases.
    if (AskReportFile) {
        target = AskReportFile(this, suggested);
    } else {
        QFileDialog dialog(this, QStringLiteral("Save MPEG Analyzer Report"), suggested,
                           QStringLiteral("All files (*.html)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("html"));
        dialog.selectFile(suggested);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            target = dialog.selectedFiles().constFirst();
    }
    if (target.isEmpty())
        return;
    const QString style = ZvGlobal() ? ZvGlobal()->GetMPEGReportStyleName() : QStringLiteral("mpega");
    // An empty result stands for failure. The message is the language text with the target path
    // appended, or the path alone without a global object.
    if (TMPEGReportProducer::ProduceReport(data.XML, target, style).isEmpty())
        MessageService::ShowError((ZvGlobal() ? ZvGlobal()->GetMPEGAText(12) : QString()) + target);
}

void TMPEGAnalyzeForm::SaveAllReports()
{
    if (m_model->rowCount() == 0)
        return;
    QString folder;
    if (AskReportFolder)
        folder = AskReportFolder(this);
    else
        folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Save All Reports"));
    if (folder.isEmpty())
        return;
    const QDir target(folder);
    const QString style = ZvGlobal() ? ZvGlobal()->GetMPEGReportStyleName() : QStringLiteral("mpega");
    for (const TMPEGAnalyzerRow &row : m_model->Rows()) {
        const QString name = QFileInfo(row.FileName).completeBaseName() + QStringLiteral(".html");
        // Reports of files with equal names in different folders each keep theirs.
        QString free = name;
        // The link test is needed because exists() follows links and reports a dangling one as
        // missing. "a.mp3" and "a.mp2" both lead to "a.html"; the second finds the name taken and
        // gets one numbered from 2. Reports from an earlier run are likewise kept.
        for (int n = 2;
             QFileInfo::exists(target.filePath(free)) || QFileInfo(target.filePath(free)).isSymLink(); ++n)
            free = FileOps::NumberedName(name, n, false);
        const QString output = target.filePath(free);
        // A row without a result is reported like a failed one, and the loop goes on with the next
        // file.
        if (row.Quality == 0 || TMPEGReportProducer::ProduceReport(row.XML, output, style).isEmpty())
            MessageService::ShowError((ZvGlobal() ? ZvGlobal()->GetMPEGAText(12) : QString()) + output);
    }
}

void TMPEGAnalyzeForm::DeleteFiles()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    if (!MessageService::AskYesNo(ZvGlobal() ? ZvGlobal()->GetMPEGAText(16) : QString()))
        return;
    QStringList files;
    // Built in the order of rows, since the results below are matched to the rows by position.
    for (int row : rows)
        files << m_model->Row(row).FileName;
    const FileOps::TResults results = FileOps::Trash(files);
    QList<int> gone;
    // Files that could not be moved to the trash keep their rows, so the list goes on showing what
    // is still there.
    for (qsizetype i = 0; i < results.size() && i < rows.size(); ++i)
        if (results.at(i).Succeeded())
            gone << rows.at(i);
    if (!gone.isEmpty())
        m_filesChanged = true;
    // The numbers in gone refer to the list before any removal, which is what RemoveRows expects.
    m_model->RemoveRows(gone);
    const QString failures = FileOps::FailureText(results);
    if (!failures.isEmpty())
        MessageService::ShowError(failures);
    // Row numbers have shifted and the list may now be empty, so the actions and details are set
    // once more from its final state.
    focusChanged();
}
