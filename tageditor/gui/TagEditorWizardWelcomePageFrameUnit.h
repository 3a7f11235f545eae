#pragma once

#include "foundation/gui/AbstractWizardWelcomePage.h"

// The tag editor's first page: its welcome text and the box that skips the page,
// kept under the tag editor's settings key.
class TTagEditorWizardWelcomePageFrame : public TAbstractWizardWelcomePageFrame {
    Q_OBJECT
public:
    explicit TTagEditorWizardWelcomePageFrame(QWidget *owner);
};
