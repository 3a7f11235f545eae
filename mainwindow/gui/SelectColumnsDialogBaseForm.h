#pragma once

#include "foundation/gui/DialogBase.h"

#include <QString>

class QAction;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;
class TCLVDragTree;
class TCLVSpinEditXP;
class TImageList;

// The template dialog's kind for a list kind (1 explorer, 2 database): 3 and 4, else 0.
int ColumnTemplateDialogKind(int listKind);
// A column template of the list kind chosen in the tool factory's template dialog,
// to open or to save; false when none was chosen.
bool ChooseColumnTemplate(QWidget *owner, int listKind, bool save, QString &path, QString &description);

// "Select columns": which columns of a list are shown, in which order and how
// wide, edited in one column template file. One row per column of the template, in
// its order; the check box is the column's visibility, the display name comes from
// the language file (not from the file). Save writes every column, hidden ones at
// their place, with version "1.4" and the id of the kind (1 explorer, 2 database,
// 3 player; none for other kinds). "&Load" and "&Save" go through the tool
// factory's template dialog.
class TSelectColumnsDialogBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    // Loads the file; throws EColumnTemplateError when it cannot be read, so the
    // dialog does not open.
    TSelectColumnsDialogBaseForm(QWidget *owner, quint8 kind, const QString &templateFile);
    ~TSelectColumnsDialogBaseForm() override;

    // The open dialog, or null.
    static TSelectColumnsDialogBaseForm *Instance();

    // Replaces the rows by the file's columns; throws EColumnTemplateError.
    void LoadTemplate(const QString &fileName);
    // Writes the rows to the current template file; throws EColumnTemplateError.
    void SaveTemplate();

    QString TemplateFile() const { return m_templateFile; }
    QString Description() const { return m_description; }
    quint8 Kind() const { return m_kind; }

    // A row's values.
    static QString ColumnName(const QTreeWidgetItem *row);
    static QString DisplayName(const QTreeWidgetItem *row);
    static void SetDisplayName(QTreeWidgetItem *row, const QString &name);
    static int ColumnWidth(const QTreeWidgetItem *row);

    TCLVDragTree *TemplateCLVDragTree = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *TemplateFilenameLabel = nullptr;
    QLabel *Label1 = nullptr;
    TCLVSpinEditXP *WidthSpinEdit = nullptr;
    QLabel *Label2 = nullptr;
    QAction *actUp = nullptr;
    QAction *actDown = nullptr;
    QAction *actAll = nullptr;
    QAction *actNone = nullptr;
    QAction *actLoad = nullptr;
    QAction *actSave = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    TImageList *ImageList = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    QToolButton *actionButton(QAction *action);
    void updateActions();
    void selectionChanged();
    void widthChanged();
    void move(bool up);
    void load();
    void save();
    void showFileName();

    QString m_templateFile;
    QString m_description;
    quint8 m_kind;
    bool m_translated = false;
};
