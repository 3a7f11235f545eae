#pragma once

#include "foundation/gui/AbstractWizardWelcomePage.h"

// The add-to-database wizard's first page: its welcome text and the box that
// skips the page, kept under the wizard's settings key.
class TAddToDBWelcomeWizardPageFrame : public TAbstractWizardWelcomePageFrame {
    Q_OBJECT
public:
    explicit TAddToDBWelcomeWizardPageFrame(QWidget *owner);
};
