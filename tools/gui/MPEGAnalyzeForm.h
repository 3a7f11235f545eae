#pragma once

#include "tools/core/MPEGChecker.h"

#include "foundation/gui/DialogBase.h"
#include "mainwindow/gui/ToolInterfaces.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QTreeView;
class THtmlView;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

// One analysed (or not yet analysed) file of the analyzer.
struct TMPEGAnalyzerRow {
    // 0 not analysed, 1 good, 2 medium, 3 poor, 4 bad, 5 no MPEG audio at all
    // (shown as bad; it has no quality to write into a tag).
    int Quality = 0;
    QString FileName;
    QString XML;
    bool LeadingBytes = false;
    bool VBRFixable = false;
    bool Incomplete = false;
    bool DamagedPicture = false;
    int SyncErrors = 0;
    int BitrateItem = -1;
    qint64 AudioStart = 0;
    int CalculatedBitrate = 0;
};

// The analyzer's file list: quality image, bare name, sync errors and the four
// yes/no findings; each row in its quality's colour.
class TMPEGAnalyzerRowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum {
        ColQuality,
        ColName,
        ColSyncErrors,
        ColVBRFixable,
        ColLeadingBytes,
        ColIncomplete,
        ColPicture,
        ColCount
    };

    explicit TMPEGAnalyzerRowModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Append(const TMPEGAnalyzerRow &row);
    void RemoveRows(QList<int> rows);
    TMPEGAnalyzerRow &Row(int row) { return m_rows[row]; }
    const TMPEGAnalyzerRow &Row(int row) const { return m_rows.at(row); }
    const QList<TMPEGAnalyzerRow> &Rows() const { return m_rows; }
    void RowChanged(int row);
    // The damaged-picture column does not sort.
    bool SortBy(int column, Qt::SortOrder order);

    void SetCaptions(const QStringList &captions);
    void SetYesNo(const QString &yes, const QString &no);
    // Index 0 not analysed (the window colour), then good, medium, poor and bad.
    void SetColors(const std::array<QColor, 5> &colors);
    static QPixmap QualityImage(int quality);

private:
    QList<TMPEGAnalyzerRow> m_rows;
    QStringList m_captions;
    QString m_yes;
    QString m_no;
    std::array<QColor, 5> m_colors;
};

// "MPEG Analyzer": analyses MPEG files with the stream checker, shows each file's
// quality, the report and the bit-rate chart of the focused file, and offers the
// repairs, the reports, deleting files and writing the quality into their tags.
class TMPEGAnalyzeForm : public TDialogBaseForm, public IMPEGAnalyzer {
    Q_OBJECT
public:
    // The quality class of a file that holds no MPEG frame.
    static constexpr int NoAudioQuality = 5;

    explicit TMPEGAnalyzeForm(QWidget *owner = nullptr);
    ~TMPEGAnalyzeForm() override;

    // Names ending ".mp3" or ".mp2" (any case) become rows; others give false.
    bool AddFile(const QString &fileName, qint32 id = 0) override;
    void AnalyzeAll() override;
    // The row analysed again with the checker; false (and the row as it was)
    // when the file could not be read, errorText saying why.
    bool AnalyzeFile(int row, TMPEGCheckerObject &checker, QString *errorText = nullptr);
    int Execute() override;
    // Whether a file was changed on disk while the window was open.
    bool Changed() const override { return m_filesChanged; }
    // The window over the names (one a line), analysed and shown modally; whether
    // files changed.
    static bool Execute(QWidget *owner, const QString &fileNames);

    // The row with the focus, -1 for none.
    int FocusedRow() const;
    void FocusRow(int row);
    QList<int> SelectedRows() const;
    TMPEGAnalyzerRowModel *Model() const { return m_model; }
    const QList<TBitrateItem> &BitrateItems() const { return m_bitrateItems; }

    // The choices of the save dialogs; tests answer them.
    std::function<QString(QWidget *owner, const QString &suggested)> AskReportFile;
    std::function<QString(QWidget *owner)> AskReportFolder;

    QTreeView *FileList = nullptr;
    QChartView *BitrateChart = nullptr;
    THtmlView *ReportView = nullptr;
    QLabel *FileNameLabel = nullptr;
    QLabel *QualityLabel = nullptr;
    QLabel *QualityImage = nullptr;
    QGroupBox *HintPanel = nullptr;
    QCheckBox *BackupCheckBox = nullptr;
    QMenu *FileListPopupMenu = nullptr;

    QAction *actSettings = nullptr;
    QAction *actApplyAll = nullptr;
    QAction *actApplySelected = nullptr;
    QAction *actDeleteLeadingBytes = nullptr;
    QAction *actCorrectVBRHeader = nullptr;
    QAction *actRemovePictures = nullptr;
    QAction *actSaveReport = nullptr;
    QAction *actSaveAll = nullptr;
    QAction *actDelete = nullptr;

public slots:
    void OpenSettings();
    void ApplyQualityToAll();
    void ApplyQualityToSelected();
    void DeleteLeadingBytes();
    void CorrectVBRHeader();
    void RemovePictures();
    void SaveReport();
    void SaveAllReports();
    void DeleteFiles();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildActions();
    void loadSettings();
    void focusChanged();
    void showChart(const TMPEGAnalyzerRow &row);
    void reanalyse(int row);
    // Clears the file's write protection when "Override Readonly" allows it; false
    // (the user told) when the file stays protected. restore undoes the clearing.
    bool makeWritable(const QString &fileName, std::function<void()> &restore);
    // The tag's value of a quality class; 0 for a class that has none.
    static int qualityValue(int quality);
    // Names the files whose quality was not written, and why.
    static void reportUnrated(const QStringList &files);

    TMPEGAnalyzerRowModel *m_model = nullptr;
    QList<TBitrateItem> m_bitrateItems;
    QChart *m_chart = nullptr;
    bool m_filesChanged = false;
    bool m_shown = false;
    bool m_ascending = false;
};
