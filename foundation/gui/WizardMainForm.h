#pragma once

#include <QString>

// What a wizard page may ask of, and do to, the wizard it sits in.
class IWizardMainForm {
public:
    virtual ~IWizardMainForm() = default;

    virtual int GetPageIndex() const = 0;
    virtual int GetPageCount() const = 0;
    virtual bool IsFinishing() const = 0;
    // Next reads the finish text when forced or when the current page finishes.
    virtual void SetFinishCaption(bool force) = 0;
    virtual void NextPage() = 0;
    virtual void PreviousPage() = 0;
    // A page is embedded and its objectName is name.
    virtual bool IsCurrentPage(const QString &name) const = 0;
    virtual void GotoPage(int index) = 0;
    virtual void SetBackEnabled(bool value) = 0;
    virtual void SetNextEnabled(bool value) = 0;
};

// A page that may veto Next while the wizard would enable it.
class IWizardNextCheck {
public:
    virtual ~IWizardNextCheck() = default;
    virtual bool CanEnableNext() = 0;
};

// A page that scrolls itself on the mouse wheel (delta as the wheel reports it,
// 120 per notch, negative downwards).
class IScrollingFrame {
public:
    virtual ~IScrollingFrame() = default;
    virtual void ScrollBy(int delta) = 0;
};
