#pragma once

#include "tools/core/FRWTemplateHandling.h"

#include "foundation/gui/AbstractWizard.h"

#include <QList>

#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The rename wizard's name-structure page: a chain of folder levels ending in one
// file-name level, each a list of fields, with the template's options and its
// loading and saving.
class TFileRenameWizardCustomFolderFrame : public TAbstractWizardPageFrame, public IWizardNextCheck {
    Q_OBJECT
public:
    enum LevelKind { FolderLevel = 0, FileLevel = 1 };

    explicit TFileRenameWizardCustomFolderFrame(QWidget *wizard);

    int GetPreviousPageIndex() override { return 1; }
    int GetNextPageIndex() override { return 3; }
    // A folder-first chain needs an existing destination; a chain needs a
    // file-name level, else every file would be named by its extension alone.
    bool CanEnableNext() override;

    void ResetTree();
    // Throws EFRWTemplateError when the file is no rename template; the tree is
    // then left as it was.
    void LoadTemplateIntoTree(const QString &fileName);
    void BuildTemplate();
    TFRW_Template GetTemplate() const { return m_handling.Template; }
    bool StartsWithFolder() const;
    int LevelCount() const { return int(m_levels.size()); }
    bool HasFileLevel() const { return !m_levels.isEmpty() && m_levels.last().Kind == FileLevel; }

    // Adds a level of the kind after the last one from the field dialog.
    void AddLevel(LevelKind kind);
    void EditLevel();
    void RemoveLevel();
    void LoadClicked();
    void SaveClicked();
    void SaveAsClicked();
    void BrowseClicked();

    // The field dialog, replaceable in tests: edits the fields, true on OK.
    std::function<bool(TFRW_NodeInfo &fields)> EditFields;

    QTreeWidget *LevelTree = nullptr;
    QLineEdit *TemplateNameEdit = nullptr;
    QPushButton *LoadButton = nullptr;
    QPushButton *SaveButton = nullptr;
    QPushButton *SaveAsButton = nullptr;
    QLineEdit *DestinationEdit = nullptr;
    QPushButton *BrowseButton = nullptr;
    QCheckBox *ExcludeEmptyCheckBox = nullptr;
    QCheckBox *PadNumbersCheckBox = nullptr;
    QCheckBox *RemoveIllegalCheckBox = nullptr;
    QRadioButton *CopyRadioButton = nullptr;
    QRadioButton *MoveRadioButton = nullptr;
    QAction *actAddFolder = nullptr;
    QAction *actAddFile = nullptr;
    QAction *actEdit = nullptr;
    QAction *actRemove = nullptr;

private:
    struct TLevel {
        TFRW_NodeInfo Fields;
        LevelKind Kind = FolderLevel;
    };
    static QString levelText(const TFRW_NodeInfo &fields);
    void rebuildTree();
    void updateActions();
    int selectedLevel() const;
    bool runFieldDialog(TFRW_NodeInfo &fields);
    // Shows a failure; false then.
    bool saveTemplate(const QString &fileName, const QString *name);

    TFRW_TemplateHandling m_handling;
    QList<TLevel> m_levels;
};
