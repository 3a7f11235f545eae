/*
 * Hands the base welcome page its settings key, built under the application's root key, and a path
 * string, then names the page object.
 */
#include "AddToDBWelcomeWizardPageFrame.h"

#include "foundation/core/RegZelvar.h"

TAddToDBWelcomeWizardPageFrame::TAddToDBWelcomeWizardPageFrame(QWidget *owner)
    : TAbstractWizardWelcomePageFrame(owner,
                                      TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Add To DB Wizard"),
                                      QStringLiteral("/HTT/ADDDBSTART"))
{
    setObjectName(QStringLiteral("AddToDBWelcomeWizardPageFrame"));
}
