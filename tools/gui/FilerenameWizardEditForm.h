#pragma once

#include "tools/core/FRWTemplateHandling.h"

#include "foundation/gui/DialogBase.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The fields of one name level: each a placeholder with prefix, suffix, empty
// text and length limit, in the order they are joined.
class TFilerenameWizardEditForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TFilerenameWizardEditForm(QWidget *owner);

    // The list from the level's fields, up to the first unnamed one.
    void LoadFields(const TFRW_NodeInfo &node);
    // The list items in list order.
    TFRW_NodeInfo SaveFields() const;
    // prefix + "<" + field + ">" + suffix of every item.
    QString PreviewText() const;

    void AddField();
    void RemoveField();
    void MoveField(int delta);
    // Copies the edit's text into every item's column of that edit.
    void AssignToAll(QLineEdit *edit);

    QTreeWidget *FieldsListView = nullptr;
    QComboBox *FieldComboBox = nullptr;
    QLineEdit *PrefixEdit = nullptr;
    QLineEdit *SuffixEdit = nullptr;
    QLineEdit *EmptyTextEdit = nullptr;
    QPushButton *PrefixAllButton = nullptr;
    QPushButton *SuffixAllButton = nullptr;
    QPushButton *EmptyTextAllButton = nullptr;
    QSpinBox *LimitSpinEdit = nullptr;
    QLineEdit *PreviewEdit = nullptr;
    QAction *actAddField = nullptr;
    QAction *actRemoveField = nullptr;
    QAction *actMoveUp = nullptr;
    QAction *actMoveDown = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void selectionChanged();
    void editChanged();
    void updateState();
    void setItem(QTreeWidgetItem *item, const TFRW_Field &field);

    bool m_loading = false;
};
