#pragma once

#include "foundation/gui/ToolBaseFormUnit.h"

#include "mainwindow/gui/ToolInterfaces.h"

#include "tools/core/FilenameChangeRule.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

// "Filename Changer": renames the listed files by one rule (delete characters,
// change a text, add a text). OK renames them; the three result lists then say
// what became of each file, a failed one with empty entries.
class TFilenameChangerToolBaseForm : public TToolBaseForm, public IFilenameChanger {
    Q_OBJECT
public:
    explicit TFilenameChangerToolBaseForm(QWidget *owner = nullptr);
    ~TFilenameChangerToolBaseForm() override;

    void AddFile(const QString &fileName) override;
    void SetDatabaseMode(bool databaseMode) override { m_databaseMode = databaseMode; }
    void OKCheck() override;
    int Execute() override;
    QStringList OldFolders() const override { return m_results.Folders; }
    QStringList OldNames() const override { return m_results.OldNames; }
    QStringList NewNames() const override { return m_results.NewNames; }
    bool Changed() const override;

    QStringList Files() const;
    // The rule the controls describe.
    TFilenameChangeRule Rule() const;
    void AddFiles();
    void DeleteFiles();
    void accept() override;

    // Asks for files to add: start folder -> the chosen paths. An open dialog by
    // default; tests answer it themselves.
    std::function<QStringList(const QString &)> ChooseFiles;

    QTreeWidget *FileList = nullptr;
    QPushButton *AddFilesButton = nullptr;
    QPushButton *DeleteFilesButton = nullptr;
    QRadioButton *DeleteRadioButton = nullptr;
    QSpinBox *CountSpinEdit = nullptr;
    QComboBox *FirstLastComboBox = nullptr;
    QRadioButton *ChangeRadioButton = nullptr;
    QLineEdit *OriginalEdit = nullptr;
    QLineEdit *NewEdit = nullptr;
    QRadioButton *AddRadioButton = nullptr;
    QLineEdit *AddEdit = nullptr;
    QComboBox *BeforeAfterComboBox = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_databaseMode = false;
    TFilenameChangeResults m_results;
};

// The changer of the command, while it is open; null otherwise.
extern TFilenameChangerToolBaseForm *FilenameChangerToolBaseForm;
