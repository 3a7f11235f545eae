#pragma once

#include "TagRemoveWizardPages.h"

#include "tools/core/RTWFieldNameTranslator.h"

#include "foundation/core/ToolFileList.h"
#include "foundation/gui/AbstractWizard.h"
#include "mainwindow/gui/ToolInterfaces.h"

#include <functional>
#include <memory>

class TAbstractWizardWelcomePageFrame;
class TMP3Object;
class TWizardSelectTemplatePage;

// The tag-remove wizard: welcome, template choice, the tag kinds and one page of
// fields per kind. New and edited templates are saved on Finish; the removal
// always reads the template file.
class TTagRemoveWizardDialog : public TAbstractWizardDialog,
                               public ITagRemoveWizard,
                               public ITagRemoveWizardForm {
    Q_OBJECT
public:
    enum Page {
        WelcomePage = 0,
        TemplatePage = 1,
        KindPage = 2,
        ID31Page = 3,
        ID32Page = 4,
        Lyrics3Page = 5,
        OggPage = 6,
    };

    // Throws the translation engine's error when a field name is missing from
    // the language file.
    explicit TTagRemoveWizardDialog(QWidget *owner);
    // Stores the template page's mode for the next time.
    ~TTagRemoveWizardDialog() override;

    // ITagRemoveWizard
    bool AddFile(const QString &fileName, qint32 id) override;
    QStringList GetFiles() const override;
    int Execute() override { return exec(); }
    bool Changed() const override { return IsFinishing(); }

    // ITagRemoveWizardForm
    quint8 GetTemplateMode() const override;
    int GetNextAfterID31() const override;
    int GetPreviousBeforeID32() const override;
    int GetNextAfterID32() const override;
    int GetPreviousBeforeLyrics3() const override;
    int GetNextAfterLyrics3() const override;
    int GetPreviousBeforeOgg() const override;

    void StartWizard() override;
    void ShowCurrentPage() override;
    void FinishWizard() override;

    // Fills the pages from a template file. Throws ERTWTemplateError; the pages
    // then keep what was filled before.
    void LoadTemplate(const QString &fileName);
    // Asks for a name and description and writes the pages there, which becomes
    // the template file; false after Cancel, with nothing written.
    bool SaveTemplate();
    // The removal over the files by the template file.
    void DoRemoveTags();

    QString TemplateFile() const { return m_templateFile; }
    QString TemplateDescription() const { return m_templateDescription; }
    const TRTWFieldNameTranslator &Translator() const { return *m_translator; }
    const TToolFileList &FileList() const { return m_files; }
    // The Ogg commit of the removal (tests stand in for the writer); unset: the
    // usual one.
    std::function<bool(TMP3Object &, const QString &)> OggCommit;

    TAbstractWizardWelcomePageFrame *Welcome() const { return m_welcome; }
    TWizardSelectTemplatePage *TemplateChoice() const { return m_templatePage; }
    TTagRemoveSelectFrame *Kinds() const { return m_kinds; }
    TTagRemoveFieldsPageFrame *FieldPage(int kind) const { return m_fieldPages[kind]; }

private:
    int firstTickedFrom(int kind) const;
    int lastTickedBefore(int kind) const;
    static QString temporaryFile(const char *name);

    std::unique_ptr<TRTWFieldNameTranslator> m_translator;
    TToolFileList m_files;
    TAbstractWizardWelcomePageFrame *m_welcome = nullptr;
    TWizardSelectTemplatePage *m_templatePage = nullptr;
    TTagRemoveSelectFrame *m_kinds = nullptr;
    TTagRemoveFieldsPageFrame *m_fieldPages[4] = {nullptr, nullptr, nullptr, nullptr};
    QString m_templateFile;
    QString m_templateDescription;
    int m_shownIndex = -1;
};
