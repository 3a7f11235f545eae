#pragma once

#include "AbstractWizard.h"

class QCheckBox;
class QFrame;
class QTextBrowser;

// The first page of a wizard: a short HTML page of the active language and the
// box "Do not show this step again", remembered per wizard in the settings.
//
// wizardKey is the wizard's settings key below HKCU
// ("Software\Calverin Design\Zelvar2\Wizards\Rename"); empty keeps no flag.
// pageResource names the page inside the language's resource module
// ("/HTT/FRWSTART").
class TAbstractWizardWelcomePageFrame : public TAbstractWizardPageFrame {
    Q_OBJECT
public:
    TAbstractWizardWelcomePageFrame(QWidget *owner, const QString &wizardKey, const QString &pageResource);
    // Writes the box's state under the wizard's key (creating the key).
    ~TAbstractWizardWelcomePageFrame() override;

    int GetPreviousPageIndex() override { return NoPage; }
    int GetNextPageIndex() override { return 1; }

    void SetPageResource(const QString &path) { m_pageResource = path; }
    QString PageResource() const { return m_pageResource; }
    QString WizardKey() const { return m_wizardKey; }
    // Shows the page in the browser; nothing without a page resource.
    void ShowPage();

    // The welcome pages are read from <resources>/welcome/<language>/<PAGE>.htm,
    // where <language> is the resource module's base name ("english.res").
    // The language's module is set at start-up; "english.res" until then.
    static void SetResourceModule(const QString &moduleFile);
    static QString ResourceModule();
    // The file that "res://" + module + pageResource stands for; empty when the
    // names would reach outside the welcome folder.
    static QString PageFile(const QString &moduleFile, const QString &pageResource);

    QTextBrowser *EmbeddedWB = nullptr;
    QFrame *Panel = nullptr;
    QCheckBox *HideStartDialogCheckBox = nullptr;

private:
    QString m_wizardKey;
    QString m_pageResource;
};
