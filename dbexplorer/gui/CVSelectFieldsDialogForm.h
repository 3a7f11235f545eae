#pragma once

#include "dbexplorer/core/DatabaseFields.h"
#include "foundation/gui/DialogBase.h"

#include <QStringList>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;

// The chooser of the levels of the custom view's own hierarchy: the catalogue's
// columns on the left (kept in alphabetical order), the chosen levels on the right
// in level order. Both lists show display names; the result is column names.
class TCVSelectFieldsDialogForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TCVSelectFieldsDialogForm(QWidget *owner = nullptr);

    // Shows the dialog over the current levels (column names); after OK, chosen
    // holds the new levels. Returns the modal result.
    static int Execute(const QStringList &levels, QStringList &chosen, QWidget *owner = nullptr);

    // The levels into the selected list, each as its display name, taken out of
    // the available list; a level the catalogue does not know is an empty line.
    void LoadSelection(const QStringList &levels);
    // The selected entries as column names in list order, without leading or
    // trailing empty levels.
    QStringList Selection() const;
    // Enables OK and the actions for what the lists now hold.
    void UpdateActions();

    QLabel *AvailablePanel = nullptr;
    QLabel *SelectedPanel = nullptr;
    QListWidget *AvailableListBox = nullptr;
    QListWidget *SelectedListBox = nullptr;
    QAction *actAdd = nullptr;
    QAction *actRemove = nullptr;
    QAction *actAddAll = nullptr;
    QAction *actRemoveAll = nullptr;
    QAction *actMoveUp = nullptr;
    QAction *actMoveDown = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void add();
    void remove();
    void addAll();
    void removeAll();
    void moveSelected(int delta);
    // Inserts the name at its alphabetical place in the available list; its row.
    int insertAvailable(const QString &name);

    TDatabaseFields m_hierarchy{false, true};
    bool m_translated = false;
};
