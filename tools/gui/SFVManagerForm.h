#pragma once

#include "foundation/gui/DialogBase.h"

#include "mainwindow/gui/ToolInterfaces.h"

#include "tools/core/SFVChecker.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TImageList;

// "SFV Checker": the files the command hands in, checked against the SFV list
// named in the edit; each row shows its status text and picture.
class TSFVManagerForm : public TDialogBaseForm, public ISFVChecker {
    Q_OBJECT
public:
    // Row pictures in the image list.
    enum : int { ImageNotChecked = 2, ImageOk = 3, ImageBad = 4 };
    // The item data role holding a row's picture index.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    explicit TSFVManagerForm(QWidget *owner = nullptr);

    // Appends a row, not checked yet.
    bool AddFile(const QString &fileName, qint32 id = 0) override;
    int Execute() override;

    void Browse();
    void CheckSFV();
    void UpdateCheckButton();

    TSFVChecker::TStatus Status(int row) const { return m_statuses.value(row); }
    static int ImageOf(TSFVChecker::TStatus status);

    // Asks for the list: start folder -> the chosen path, empty after Cancel.
    std::function<QString(const QString &)> ChooseSFVFile;

    QLabel *SFVFileLabel = nullptr;
    QLineEdit *SFVFileEdit = nullptr;
    QPushButton *BrowseButton = nullptr;
    QTreeWidget *FileList = nullptr;
    QPushButton *CheckSFVButton = nullptr;
    QPushButton *CreateSFVButton = nullptr;
    QPushButton *SettingsButton = nullptr;
    QPushButton *OKButton = nullptr;
    TImageList *Images = nullptr;

private:
    void showRow(int row);

    QStringList m_files;
    QList<TSFVChecker::TStatus> m_statuses;
};
