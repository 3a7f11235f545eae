#pragma once

#include "foundation/gui/DialogBase.h"

#include "mainwindow/gui/ToolInterfaces.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The template dialog of every template kind (TemplateFiles::Kind): lists the
// kind's templates by file name and description, and lets the user pick one to
// open or type a name and description to save under. Saving over an existing
// template is only warned about; the caller writes the file.
class TSaveWizardTemplateDialogForm : public TDialogBaseForm {
    Q_OBJECT
public:
    // Translated, with the kind's templates listed. A kind outside 1 to 7 lists
    // nothing and cannot save.
    TSaveWizardTemplateDialogForm(QWidget *owner, int kind);

    // The modal result. On OK fileName is the template's full path and description
    // its description; after Cancel both are as they were.
    static int ExecuteOpen(QWidget *owner, int kind, QString &fileName, QString &description);
    // The edits start with fileName and description. On OK fileName is the folder
    // + the typed name (+ ".xml" unless it ends so), always inside the folder.
    static int ExecuteSave(QWidget *owner, int kind, QString &fileName, QString &description);

    // The dialog's modes, for ExecuteOpen and ExecuteSave (and tests that drive the
    // dialog without running it modally).
    void PrepareOpen();
    void PrepareSave(const QString &fileName, const QString &description);
    // What OK gives: the path and description; empty path while OK is disabled.
    QString ChosenFileName() const;
    QString ChosenDescription() const;

    // Rebuilds the list from the folder.
    void FillList();

    int Kind = 0;
    QString TemplateFolder;
    QString ExpectedId;
    bool OpenMode = false;

    QTreeWidget *TemplateListView = nullptr;
    QLabel *FilenameLabel = nullptr;
    QLineEdit *FilenameEdit = nullptr;
    QLabel *DescriptionLabel = nullptr;
    QLineEdit *DescriptionEdit = nullptr;
    QLabel *WarningImage = nullptr;
    QLabel *WarningLabel = nullptr;
    QLabel *InvalidNameLabel = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void selectionChanged();
    void itemDoubleClicked(QTreeWidgetItem *item);
    void fileNameChanged();
    void setTexts(int caption, int title, int subtitle);
};

// The template dialog as the tool factory hands it to the commands.
class TTemplateDialogTool : public ITemplateDialog {
public:
    explicit TTemplateDialogTool(QWidget *owner) : m_owner(owner) {}
    int ExecuteOpen(int kind, QString &path, QString &description) override;
    int ExecuteSave(int kind, QString &path, QString &description) override;
    // Shows the reason when the settings cannot be read, and lists nothing.
    void ListTemplates(int kind, QStringList &names, QStringList &files) override;

private:
    QPointer<QWidget> m_owner;
};
