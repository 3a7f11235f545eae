/*
 * Supplies the base welcome page with a settings key built under the root key and a fixed path
 * string.
 */
#include "TagEditorWizardWelcomePageFrameUnit.h"

#include "foundation/core/RegZelvar.h"

TTagEditorWizardWelcomePageFrame::TTagEditorWizardWelcomePageFrame(QWidget *owner)
    : TAbstractWizardWelcomePageFrame(owner, TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Dynamic"),
                                      QStringLiteral("/HTT/DTESTART"))
{
    setObjectName(QStringLiteral("TagEditorWizardWelcomePageFrame"));
}
