#pragma once

#include "SubtrackWizardDialogUnit.h"

#include "mainwindow/gui/DatabaseToolAdapters.h"
#include "mainwindow/gui/ToolInterfaces.h"

// The subtrack wizard as the "Subtrack Editor..." command sees it; Changed when
// Finish wrote the file.
class TSubtrackWizardTool : public ISubtrackWizard {
public:
    explicit TSubtrackWizardTool(QWidget *owner) : m_form(new TSubtrackWizardDialog(owner)) {}

    void LoadFile(const QString &fileName) override { m_form->LoadFile(fileName); }
    int Execute() override { return m_form.exec(); }
    bool Changed() const override { return Dialog() && Dialog()->IsFinishing() && Dialog()->Written(); }

    TSubtrackWizardDialog *Dialog() const { return m_form.operator->(); }

private:
    DatabaseTools::TOwnedForm<TSubtrackWizardDialog> m_form;
};
