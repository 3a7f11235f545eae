#pragma once

#include "tools/core/CLVReportUnit.h"

#include "foundation/gui/DialogBase.h"
#include "mainwindow/gui/ToolInterfaces.h"

#include <QPointer>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;
class TCLVContainer;
class TCLVHTMLColorEditEx;
class TColorPickerButton;
class THtmlView;

// "Basic Report": what the list report of the selected rows contains and how it
// looks, its preview, and the report saved as a text or HTML file. The choices
// live under Tools\Basic Report: read when the dialog is made, written when it
// is destroyed.
class TBasicReportBaseForm : public TDialogBaseForm, public IReportWindow {
    Q_OBJECT
public:
    // viewKind 2 is the database view; in any other the library and volume
    // levels are never reported.
    TBasicReportBaseForm(QWidget *owner, int viewKind, TCLVContainer *container);
    ~TBasicReportBaseForm() override;

    int Execute() override { return exec(); }

    // The list's selected rows into the report, in the report's order.
    static void LoadFromContainer(TCLVBasicReport &report, TCLVContainer &container);

    // 1 text, 2 HTML, 0 when neither format is chosen.
    TReportMode Mode() const;
    TReportEntries Entries() const;
    // Writes the report of the list's selection into the file (an empty file when
    // no format is chosen); false after telling the user why it could not.
    bool ProduceReport(const QString &fileName, TReportMode mode);

    void CreateReport();
    void PreviewReport();

    // The save dialog: (owner, title, default suffix, filter) -> the chosen
    // name, "" for Cancel. Tests answer it themselves.
    std::function<QString(QWidget *, const QString &, const QString &, const QString &)> SaveFileName;

    QCheckBox *LibrariesCheckBox = nullptr;
    QCheckBox *VolumesCheckBox = nullptr;
    QCheckBox *FoldersCheckBox = nullptr;
    QCheckBox *FilenamesCheckBox = nullptr;
    QListWidget *ItemsCheckListBox = nullptr;
    QPushButton *AllButton = nullptr;
    QPushButton *NoneButton = nullptr;
    QPushButton *UpButton = nullptr;
    QPushButton *DownButton = nullptr;
    QRadioButton *TextRadioButton = nullptr;
    QRadioButton *HTMLRadioButton = nullptr;
    QWidget *TextPanel = nullptr;
    QWidget *HTMLPanel = nullptr;
    QLineEdit *SeparatorEdit = nullptr;
    QCheckBox *UseBorderCheckBox = nullptr;
    // Libraries, volumes, folders, file names.
    std::array<TColorPickerButton *, 4> ColorButtons{};
    std::array<TCLVHTMLColorEditEx *, 4> ColorEdits{};
    QCheckBox *ExcludeCheckBox = nullptr;
    QCheckBox *HeadersCheckBox = nullptr;
    QPushButton *CreateReportButton = nullptr;
    QPushButton *PreviewReportButton = nullptr;
    QPushButton *ExitButton = nullptr;
    // The window of the last preview.
    QPointer<QDialog> PreviewWindow;
    THtmlView *PreviewView = nullptr;

private:
    void buildForm();
    void loadSettings();
    void saveSettings();
    void updateExclude();
    void updateUpDown();
    void updateFormatPanels();
    void moveSelected(int step);
    void checkAll(bool checked);
    QString text(int id) const;

    TCLVContainer *m_container;
    bool m_databaseView;
    TCLVBasicReport m_report;
    // The entry the file view leaves out: its place and check, kept for the
    // database view.
    int m_removedIndex = -1;
    QString m_removedName;
    bool m_removedChecked = true;
};
