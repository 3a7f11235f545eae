#pragma once

#include "tageditor/core/TagEditorAdjustModel.h"

#include "foundation/gui/AbstractWizard.h"

#include <QList>
#include <QString>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QTreeWidget;
class TTEFieldNameTranslator;

// The tag editor's second page: which fields the edit page shows and on which
// tabs. Unused fields on the left, the selected tab's fields on the right, tab
// and field commands, loading and saving templates. Every template it writes
// lies outside the program folder: a shipped or read-only template is copied to
// the data folder when loaded, and the setting "Last Template" names the copy.
class TTagEditorAdjustWizardPageFrame : public TAbstractWizardPageFrame {
    Q_OBJECT
public:
    // Loads the starting template: "Last Template", else the shipped "dte.xml",
    // else the built-in default. Throws ETemplateError when the file it picked
    // cannot be read.
    explicit TTagEditorAdjustWizardPageFrame(QWidget *owner);
    // Writes the box "Do not show this step again" to "SkipSecondStep".
    ~TTagEditorAdjustWizardPageFrame() override;

    int GetPreviousPageIndex() override { return 0; }
    int GetNextPageIndex() override { return 2; }

    // Upgrades and shows the template; "Last Template" names the file used.
    // Throws ETemplateError; the page is unchanged when the file cannot be parsed.
    void LoadTemplate(const QString &fileName);
    // Writes the page as a template (extension ".xml") and remembers it.
    void SaveTemplate(const QString &fileName, const QString &description);
    void SaveCurrentTemplate();

    QString TemplateFileName() const { return m_templateFileName; }
    QString TemplateDescription() const { return m_templateDescription; }
    const TTagEditorAdjustModel &Model() const { return m_model; }
    QAction *Action(const QString &name) const;
    bool SkipStep() const;
    // Its lists and buttons whole, unscrolled: the wizard is no smaller on this step.
    QSize minimumSizeHint() const override;

    QComboBox *TabsComboBox = nullptr;
    QTreeWidget *UnusedFieldsTree = nullptr;
    QTreeWidget *ActiveFieldsTree = nullptr;
    QLabel *UnusedInfoLabel = nullptr;
    QLabel *ActiveInfoLabel = nullptr;
    QLabel *TemplateNameLabel = nullptr;
    QCheckBox *SkipStepCheckBox = nullptr;

private:
    void buildControls();
    QAction *addCommand(const char *name, const char *caption, const char *category,
                        void (TTagEditorAdjustWizardPageFrame::*handler)());
    void startingTemplate();
    void showTemplateName();

    // --- commands
    void newTab();
    void renameTab();
    void deleteTab();
    void moveTabUp();
    void moveTabDown();
    void addSelected();
    void addAll();
    void removeSelected();
    void removeAll();
    void moveUp();
    void moveDown();
    void loadTemplateFromChooser();
    void saveTemplateFromChooser();
    void pictureFormats();
    bool askTabName(int captionText, const QString &start, QString &name);

    // --- showing the model
    void tabChanged(int index);
    void showTabs();
    void showFields(const QList<int> &activeSelection = {}, const QList<int> &unusedSelection = {});
    static QList<int> selectedRows(const QTreeWidget *tree);
    void updateTabButtons();
    void updateFieldButtons();
    QString supportedTagsText(const QTreeWidget *tree, const QList<TAdjustFieldData> &fields) const;

    std::unique_ptr<TTEFieldNameTranslator> m_fieldNames;
    TTagEditorAdjustModel m_model;
    QString m_templateFileName;
    QString m_templateDescription;
    bool m_showing = false;
};
