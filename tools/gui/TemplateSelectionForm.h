#pragma once

#include "tools/core/FilenameToTag.h"

#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// "Multiple Templates Found": the file-name-to-tag engine's choice among several
// templates that fit a name equally well. The user picks one or types a template
// of their own, sees the fields each would give, and may save a typed template
// into the settings file.
class TTemplateSelectionForm : public QDialog {
    Q_OBJECT
public:
    explicit TTemplateSelectionForm(QWidget *owner = nullptr);
    ~TTemplateSelectionForm() override;

    // The dialog's own engine over the folder, matching as the opening engine does
    // (modeSet false: the engine's defaults). Throws EFilenameToTagError when the
    // settings file cannot be read.
    void SetSettingsFolder(const QString &folder, int matchMode, bool modeSet = true);
    // The name as the opening engine cleaned it; it is not cleaned again.
    void SetFileName(const QString &cleanedName);
    void AddTemplates(const QStringList &templates);

    // The engine's chooser: the dialog over the request, modal.
    static TTemplateChoice Choose(const TTemplateChoiceRequest &request);

    // The template of the list OK took: the selected one, else the first.
    QString ChosenTemplate;
    // What OK answers: the typed template when there is one, else ChosenTemplate.
    QString Result() const;
    bool SaveTemplateChosen() const;
    bool AlwaysUse() const;

    QLabel *HeaderLabel = nullptr;
    QLabel *HeaderSubLabel = nullptr;
    QLineEdit *FileNameEdit = nullptr;
    QListWidget *TemplateListBox = nullptr;
    QLineEdit *UserTemplateEdit = nullptr;
    QLabel *GreenImage = nullptr;
    QLabel *RedImage = nullptr;
    QAction *actSaveTemplate = nullptr;
    QToolButton *SaveTemplateButton = nullptr;
    QCheckBox *AlwaysUseCheckBox = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    // The value labels in the order of the field labels.
    QList<QLabel *> ValueLabels;

    void accept() override;
    // Cancel, Escape and the window's close button ask first; Yes gives Abort.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void previewTemplate(const QString &templateText);
    void clearPreview();
    void userTemplateChanged();
    void selectionChanged();
    void saveTemplate();

    std::unique_ptr<TFilenameToTagSubClass> m_engine;
    QString m_settingsFolder;
    bool m_saved = false;
};
