#pragma once

#include "foundation/gui/DialogBase.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;
class TCLVDragTree;
class TCLVSpinEditXP;

// Where the main program's column chooser and the player's differ.
struct TSelectColumnsSetup {
    // The form's name, which picks its texts in the language file.
    QString FormName = QStringLiteral("SelectColumnsDialogBaseForm");
    int ClientWidth = 536;
    // The id written into a column template (1 explorer, 2 database, 3 player).
    quint8 Kind = 0;
    // Of "Move &Up", "Move &Down", "&All", "&None", "&Load" and "&Save".
    QList<QIcon> Icons;
    // Set: the file is the player's column file, its columns known by number and
    // titled by this; written with width, id and visible only. Unset: a column
    // template, its columns known by name and titled by the language.
    std::function<QString(int id)> TitleOfNumber;
    // A template to open or to save into (path and description), false when none
    // was chosen. Set: "&Load", "&Save" and the active template's name are shown.
    std::function<bool(QWidget *owner, bool save, QString &path, QString &description)> ChooseTemplate;
    // The headers of the name and width columns once the form is translated; an
    // empty list keeps the English ones.
    std::function<QStringList()> HeaderTexts;
    // "Move &Down" while the last selected row has one after it; otherwise while the first has.
    bool DownFollowsLastSelected = false;
    // "OK" only while a column is checked.
    bool OkNeedsACheckedColumn = false;
    // A double click on a row toggles its box.
    bool DoubleClickToggles = false;
    // After a move the first selected row is scrolled to the middle of the list.
    bool CentreAfterMove = false;
    // A rule under every row, and the width edit coloured as a window while it
    // can be used and as a button face while not.
    bool RuledLook = false;
    // Enter presses "Cancel" while it has the focus (otherwise "OK", the default).
    bool CancelTakesEnter = false;
};

// "Select columns": which columns of a list are shown, in which order and how
// wide, edited in one column file. One row per column of the file, in its order;
// the check box (two states) is the column's visibility. Save writes every
// column, hidden ones at their place.
class TSelectColumnsDialogBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    // Loads the file; throws EColumnTemplateError when it cannot be read, so the
    // dialog does not open.
    TSelectColumnsDialogBaseForm(QWidget *owner, const QString &file, TSelectColumnsSetup setup);
    ~TSelectColumnsDialogBaseForm() override;

    // The open dialog, or null.
    static TSelectColumnsDialogBaseForm *Instance();

    // Replaces the rows by the file's columns; throws EColumnTemplateError.
    void LoadTemplate(const QString &fileName);
    // Writes the rows to the current file; throws EColumnTemplateError.
    void SaveTemplate();

    QString TemplateFile() const { return m_templateFile; }
    QString Description() const { return m_description; }

    // A row's values: its column's name (templates) or number (the player's file),
    // the title shown, and the width.
    static QString ColumnName(const QTreeWidgetItem *row);
    static int ColumnId(const QTreeWidgetItem *row);
    static QString DisplayName(const QTreeWidgetItem *row);
    static void SetDisplayName(QTreeWidgetItem *row, const QString &name);
    static int ColumnWidth(const QTreeWidgetItem *row);

    TCLVDragTree *TemplateCLVDragTree = nullptr;
    // Null without a template choice.
    QLabel *Label3 = nullptr;
    QLabel *TemplateFilenameLabel = nullptr;
    QLabel *Label1 = nullptr;
    TCLVSpinEditXP *WidthSpinEdit = nullptr;
    QLabel *Label2 = nullptr;
    QAction *actUp = nullptr;
    QAction *actDown = nullptr;
    QAction *actAll = nullptr;
    QAction *actNone = nullptr;
    // Null without a template choice.
    QAction *actLoad = nullptr;
    QAction *actSave = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    QAction *makeAction(const char *name, const char *caption, int icon);
    QToolButton *actionButton(QAction *action);
    void updateActions();
    void selectionChanged();
    void widthChanged();
    void checkedChanged();
    void move(bool up);
    // "&Load" and "&Save": a template chosen, then read or written.
    void loadOrSave(bool save);
    void showFileName();

    TSelectColumnsSetup m_setup;
    QString m_templateFile;
    QString m_description;
    bool m_translated = false;
    bool m_loading = false;
};
