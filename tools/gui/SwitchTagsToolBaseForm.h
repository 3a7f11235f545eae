#pragma once

#include "foundation/gui/DialogBase.h"

#include "mainwindow/gui/ToolInterfaces.h"

class QComboBox;
class QLabel;
class QPushButton;

// "Switch Tags": asks for the two fields whose values the command exchanges.
// OK is enabled only while the two differ; both start at "Artist".
class TSwitchTagsToolBaseForm : public TDialogBaseForm, public ISwitchTagsDialog {
    Q_OBJECT
public:
    explicit TSwitchTagsToolBaseForm(QWidget *owner = nullptr);

    int Execute() override;
    QString FieldA() const override;
    QString FieldB() const override;

    void UpdateOKButton();

    QLabel *SwitchLabel = nullptr;
    QComboBox *SwitchComboBox = nullptr;
    QLabel *WithLabel = nullptr;
    QComboBox *WithComboBox = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
};

// The command's switch of one file, through the tag tools' engine.
class TTagSwitchTool : public ITagSwitchManager {
public:
    void SwitchFields(const QString &fileName, const QString &fieldA, const QString &fieldB) override;
};
