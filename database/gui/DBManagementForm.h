#pragma once

#include "foundation/gui/DialogBase.h"

class IDatabaseSettings;
class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;

// "Manage Databases": the library databases of the data folder ("*.zdf", the
// extension exactly so). New ones are made from the template "db.dat", others
// imported into the data folder or opened where they lie; one is made the active
// database ("Recent Database"), others deleted. ChangedFlag tells the caller to
// connect to the active database again (and post event 67).
class TDBManagementForm : public TDialogBaseForm {
    Q_OBJECT
public:
    TDBManagementForm(QWidget *owner, IDatabaseSettings &settings);

    bool ChangedFlag() const { return m_changed; }
    QString DataFolder() const { return m_dataFolder; }
    // The template new databases are copied from; the program's "db.dat" unless set.
    QString TemplateFile;

    void FillDatabaseList();
    // The selected row's file name; empty without one.
    QString SelectedName() const;

    void CreateNew();
    void Import();
    void Activate();
    void Open();
    void Delete();

    QTreeWidget *DatabaseListView = nullptr;
    QLabel *ActiveDatabaseLabel = nullptr;
    QLabel *ActiveDatabaseNameLabel = nullptr;
    QAction *actCreateNew = nullptr;
    QAction *actImport = nullptr;
    QAction *actActivate = nullptr;
    QAction *actOpen = nullptr;
    QAction *actDelete = nullptr;
    QMenu *PopupMenu = nullptr;
    QFileDialog *OpenDialog = nullptr;         // "Import Zelvar 2 Database"
    QFileDialog *OpenDatabaseDialog = nullptr; // a database to use where it lies
    QPushButton *OKButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void selectionChanged();
    void showActiveDatabase();
    void makeActive(const QString &path);
    void selectName(const QString &name);

    IDatabaseSettings &m_settings;
    QString m_dataFolder;
    bool m_changed = false;
};

// Shows the dialog over the program's settings; changed tells whether another
// database became the active one. Returns the modal result.
int ExecuteDBManagementDialog(bool &changed);

// The width at which a small window's title shows whole in the window manager's title bar.
int TitleFittingWidth(const QWidget &window);
