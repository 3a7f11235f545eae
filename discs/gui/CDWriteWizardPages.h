#pragma once

#include "discs/core/CDWriteClass.h"
#include "foundation/gui/AbstractWizard.h"
#include "foundation/gui/WizardMainForm.h"
#include "platform/DiscBurner.h"

#include <QDateTime>
#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// One item of a compilation: a folder (no trailing separator) or a file.
struct TCompilationRow {
    QString Path;
    qint64 Size = 0;
};

namespace CDWriteTexts {
// "CDWriteWizard" text id of the language file.
QString Text(int id);
// "Audio files|*.mp3;*.ogg|All|*.*" as a file dialog filter.
QString DialogFilter(const QString &pipeFilter);
// Error box with Retry and Cancel; true for Retry. Cancel where no box may be shown.
bool AskRetry(QWidget *parent, const QString &text);
} // namespace CDWriteTexts

// Page 1: folder or file mode, and whether to move the contents first.
class TCDWriteWizardOptionsFrame : public TAbstractWizardPageFrame {
    Q_OBJECT
public:
    explicit TCDWriteWizardOptionsFrame(QWidget *owner);
    int GetPreviousPageIndex() override { return 0; }
    int GetNextPageIndex() override { return 2; }

    int Mode() const;
    bool MoveFirst() const;

    QRadioButton *FolderModeRadio = nullptr;
    QRadioButton *FileModeRadio = nullptr;
    QCheckBox *MoveCheckBox = nullptr;
};

// Page 2: the compilation, its selection and the size gauge.
class TCDWriteWizardWorkFrame : public TAbstractWizardPageFrame, public IWizardNextCheck {
    Q_OBJECT
public:
    explicit TCDWriteWizardWorkFrame(QWidget *owner);

    int GetPreviousPageIndex() override { return 1; }
    int GetNextPageIndex() override { return m_moveFirst ? 3 : 4; }
    bool CanEnableNext() override { return m_selected > 0; }

    void SetMode(int mode, bool moveFirst);
    int Mode() const { return m_mode; }
    bool MoveFirst() const { return m_moveFirst; }
    // Throws std::runtime_error when the file cannot be read; rows before it stay.
    void AddFileRow(const QString &fileName);
    void AddFolderRow(const QString &folder);
    // A row for each immediate sub-folder of the folder (what "Add Folder" adds in folder
    // mode); how many.
    int AddSubFolderRows(const QString &folder);
    // A row for each audio file under the folder, its sub-folders too (what "Add Folder" adds
    // in file mode), up to the first that cannot be read, which failure then names; how many.
    int AddAudioFileRows(const QString &folder, QString &failure);
    void ClearItems();
    void ClearSelection();
    void FillDisc();
    // The checked rows in list order.
    QList<TCompilationRow> CheckedRows() const;
    // After a move: rows at oldPath now live at newPath.
    void RenameRow(const QString &oldPath, const QString &newPath);

    qint64 Selected() const { return m_selected; }
    int PercentFilled() const { return m_percentFilled; }
    qint64 Capacity() const;

    QTreeWidget *List = nullptr;
    QWidget *FolderButtons = nullptr;
    QPushButton *AddFolderButton = nullptr;
    QPushButton *ClearItemsButton = nullptr;
    QPushButton *AddFilesButton = nullptr;
    QPushButton *AddPlaylistsButton = nullptr;
    QLabel *SelectionSizeValue = nullptr;
    QLabel *PercentValue = nullptr;
    QProgressBar *Gauge = nullptr;
    QComboBox *SizeCombo = nullptr;
    QSpinBox *SizeSpin = nullptr;
    QPushButton *FillButton = nullptr;
    QPushButton *ClearSelectionButton = nullptr;
    QCheckBox *MoveCheckBox = nullptr;

private:
    void addRow(const QString &path, qint64 size);
    void addFolder();
    void addFiles();
    void addPlaylists();
    void itemChanged(QTreeWidgetItem *item, int column);
    void sizeChanged(int megabytes);
    void updateDisplay();
    void updateWizard();

    std::unique_ptr<TCDWriteClass> m_writeClass;
    int m_mode = 0;
    bool m_moveFirst = false;
    qint64 m_selected = 0;
    int m_percentFilled = 0;
    bool m_updating = false;
};

// Page 3: moves the chosen items into a folder before they are written.
class TCDWriteWizardMoveFrame : public TAbstractWizardPageFrame, public IWizardNextCheck {
    Q_OBJECT
public:
    explicit TCDWriteWizardMoveFrame(QWidget *owner);

    int GetPreviousPageIndex() override { return 2; }
    int GetNextPageIndex() override { return 4; }
    bool CanEnableNext() override;

    void SetMode(int mode);
    void AddRow(const QString &path, qint64 size);
    // Moves the rows into the destination; each moved row takes its new path. A
    // missing destination or a failed item is shown; those rows keep their paths.
    // Returns the moves done (old path, new path).
    QList<QPair<QString, QString>> MoveItems();
    const QList<TCompilationRow> &Rows() const { return m_rows; }

    QTreeWidget *List = nullptr;
    QLineEdit *DestinationEdit = nullptr;
    QPushButton *BrowseButton = nullptr;

private:
    void browse();
    void validate();

    std::unique_ptr<TCDWriteClass> m_writeClass;
    int m_mode = 0;
    QList<TCompilationRow> m_rows;
};

// The writer's settings: drive, speed, closing, test write, ejecting.
class TCDWriteWizardAdvancedDialog : public QDialog {
    Q_OBJECT
public:
    explicit TCDWriteWizardAdvancedDialog(QWidget *owner);

    void SetDrives(const QList<DiscBurner::TDrive> &writers);
    QString DriveAddress() const;
    DiscBurner::TWriteSettings Settings() const;

    QComboBox *DeviceCombo = nullptr;
    QComboBox *SpeedCombo = nullptr;
    QCheckBox *CloseCheckBox = nullptr;
    QCheckBox *TestWriteCheckBox = nullptr;
    QCheckBox *EjectCheckBox = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
};

// Shows the write's progress; started when shown, polled once a second.
class TCDWriteWizardProgressDialog : public QDialog {
    Q_OBJECT
public:
    TCDWriteWizardProgressDialog(QWidget *owner, DiscBurner::IDiscWriter &writer);

    void SetJob(const QString &volumeId, const DiscBurner::TWriteSettings &settings);
    // True only after a write that ended without an error.
    bool Completed() const { return m_completed; }
    bool Writing() const { return m_writing; }

    QProgressBar *BurnBar = nullptr;
    QLabel *BurnPercent = nullptr;
    QLabel *ProgressLabel = nullptr;
    QProgressBar *BufferBar = nullptr;
    QLabel *BufferPercent = nullptr;
    QLabel *SpeedValue = nullptr;
    QLabel *ElapsedValue = nullptr;
    QLabel *FileLabel = nullptr;
    QPushButton *AbortButton = nullptr;
    QTimer *Timer = nullptr;

    // While writing, closing aborts the write instead; the dialog ends when it stops.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void start();
    void tick();
    void writeDone(const QString &error);

    DiscBurner::IDiscWriter &m_writer;
    QString m_volumeId;
    DiscBurner::TWriteSettings m_settings;
    QDateTime m_startTime;
    qint64 m_totalBytes = 0;
    bool m_started = false;
    bool m_writing = false;
    bool m_completed = false;
};

// Page 4: what is written, the label, the settings and the write itself.
class TCDWriteWizardBurnFrame : public TAbstractWizardPageFrame {
    Q_OBJECT
public:
    explicit TCDWriteWizardBurnFrame(QWidget *owner);
    ~TCDWriteWizardBurnFrame() override;

    int GetPreviousPageIndex() override { return m_moved ? 3 : 2; }
    int GetNextPageIndex() override { return FinishPage; }

    void Prepare(int mode, bool moved);
    void AddRow(const QString &path, qint64 size);
    // Writes the compilation; true only when a write has completed.
    bool WriteDisc();

    qint64 TotalSize() const { return m_totalSize; }
    TCDWriteWizardAdvancedDialog *Advanced() const { return m_advanced.get(); }
    TCDWriteWizardProgressDialog *Progress() const { return m_progress.get(); }

    QTreeWidget *List = nullptr;
    QLabel *TotalSizeValue = nullptr;
    QLineEdit *LabelEdit = nullptr;
    QPushButton *SettingsButton = nullptr;

private:
    std::unique_ptr<TCDWriteClass> m_writeClass;
    std::unique_ptr<DiscBurner::IDiscWriter> m_writer;
    std::unique_ptr<TCDWriteWizardAdvancedDialog> m_advanced;
    std::unique_ptr<TCDWriteWizardProgressDialog> m_progress;
    QList<TCompilationRow> m_rows;
    int m_mode = 0;
    bool m_moved = false;
    qint64 m_totalSize = 0;
};
