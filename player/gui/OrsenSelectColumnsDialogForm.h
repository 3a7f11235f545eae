#pragma once

// "Select columns" of the player's entry list: which columns are shown, in which
// order and how wide, edited in the player's column file. One row per "column"
// element; the check box is "visible", the title comes from the language
// ("Columns", id + 1). The file it writes has no root id or description; the list
// reads both kinds alike.

#include "foundation/gui/DialogBase.h"

#include <QString>

class QAction;
class QLabel;
class QPushButton;
class QTreeWidgetItem;
class TCLVDragTree;
class TCLVSpinEditXP;

class TOrsenSelectColumnsDialogForm : public TDialogBaseForm {
    Q_OBJECT
public:
    // Loads the file; throws EColumnTemplateError when it cannot be read, so the
    // dialog is not shown.
    TOrsenSelectColumnsDialogForm(QWidget *owner, const QString &columnFile);
    ~TOrsenSelectColumnsDialogForm() override;

    // The open dialog, or null.
    static TOrsenSelectColumnsDialogForm *Instance();

    void LoadTemplate(const QString &fileName);
    // Writes the rows to the column file; throws EColumnTemplateError.
    void SaveTemplate();

    QString ColumnFile() const { return m_columnFile; }
    static int ColumnId(const QTreeWidgetItem *row);
    static QString ColumnTitle(const QTreeWidgetItem *row);
    static int ColumnWidth(const QTreeWidgetItem *row);

    TCLVDragTree *TemplateCLVDragTree = nullptr;
    QLabel *Label1 = nullptr;
    TCLVSpinEditXP *WidthSpinEdit = nullptr;
    QLabel *Label2 = nullptr;
    QAction *actUp = nullptr;
    QAction *actDown = nullptr;
    QAction *actAll = nullptr;
    QAction *actNone = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void updateActions();
    void selectionChanged();
    void widthChanged();
    void checkedChanged();

    QString m_columnFile;
    bool m_translated = false;
    bool m_loading = false;
};
