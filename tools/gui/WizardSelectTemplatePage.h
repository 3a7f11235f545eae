#pragma once

#include "foundation/gui/AbstractWizard.h"

#include <QStringList>

class QAction;
class QLabel;
class QRadioButton;
class QToolButton;
class QTreeWidget;

// The page of the template-driven wizards (file rename: kind 1, tag removal:
// kind 2) on which the user creates a new template, or picks one of the kind's
// templates to modify or to use as it is. Talks to its wizard (the owner) through
// IWizardMainForm.
class TWizardSelectTemplatePage : public TAbstractWizardPageFrame, public IWizardNextCheck {
    Q_OBJECT
public:
    enum Mode : quint8 { NoMode = 0, NewMode = 1, EditMode = 2, UseMode = 3 };

    // Translated, with the kind's templates listed.
    TWizardSelectTemplatePage(QWidget *wizard, quint8 kind);

    // 1 New, 2 Edit, 3 Use, 0 while none is checked.
    quint8 GetMode() const;
    // 0 or 1 checks New, 2 Edit, 3 Use; other values change nothing.
    void SetMode(quint8 mode);

    // The selected template's full path; empty while none is selected.
    QString GetSelectedTemplateFile() const;
    // Selects the listed template of the path: the same path, else the first that
    // differs only in letter case. No match changes nothing.
    void SelectTemplateFile(const QString &path);
    void FillTemplateList();
    // Enables the wizard's Next by the mode and the selection, and captions it
    // Finish when the page finishes the wizard.
    void ValidateStep();
    // Asks, then deletes the selected template and lists the templates again. A
    // failed delete is shown and the list stays as it was.
    void RemoveTemplate();

    int GetPreviousPageIndex() override { return 0; }
    // 2 for New and Edit; for Use 3, or finish in the tag-remove wizard; none
    // while no mode is checked.
    int GetNextPageIndex() override;
    bool CanEnableNext() override { return isStepValid(); }

    quint8 Kind() const { return m_kind; }
    QString TemplateFolder() const { return m_folder; }
    QString ExpectedId() const { return m_expectedId; }
    int SelectedIndex() const { return m_selectedIndex; }
    const QStringList &TemplatePaths() const { return m_paths; }

    QLabel *OptionsLabel = nullptr;
    QRadioButton *NewRadioButton = nullptr;
    QRadioButton *EditRadioButton = nullptr;
    QRadioButton *UseRadioButton = nullptr;
    QLabel *TemplatesLabel = nullptr;
    QTreeWidget *TemplateListView = nullptr;
    QAction *actRemoveTemplate = nullptr;
    QToolButton *RemoveTemplateButton = nullptr;

private:
    void selectionChanged();
    bool isStepValid() const;

    quint8 m_kind;
    QString m_folder;
    QString m_expectedId;
    QStringList m_paths;
    int m_selectedIndex = -1;
};
