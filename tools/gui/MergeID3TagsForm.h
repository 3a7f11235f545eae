#pragma once

#include "foundation/gui/DialogBase.h"

#include "mainwindow/gui/ToolInterfaces.h"

#include "tools/core/ID3Merge.h"

class QListWidget;
class QPushButton;
class QRadioButton;

// "Merge ID3 Tags": the direction, whether filled fields are kept, and all or
// the ticked fields; OK merges every file of the list.
class TMergeID3TagsForm : public TDialogBaseForm, public IFileListDialog {
    Q_OBJECT
public:
    explicit TMergeID3TagsForm(QWidget *owner = nullptr);

    void SetFiles(const QStringList &files) override { m_files = files; }
    int Execute() override;
    bool Changed() const override { return m_merged; }

    // The choices of the controls.
    TID3MergeOptions Options() const;
    void UpdateState();
    void accept() override;

    QRadioButton *V1IntoV2RadioButton = nullptr;
    QRadioButton *V2IntoV1RadioButton = nullptr;
    QRadioButton *LeaveExistingRadioButton = nullptr;
    QRadioButton *OverwriteRadioButton = nullptr;
    QRadioButton *AllFieldsRadioButton = nullptr;
    QRadioButton *SpecifiedFieldsRadioButton = nullptr;
    QListWidget *FieldsCheckListBox = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    QStringList m_files;
    bool m_merged = false;
};
