#pragma once

// A tool window whose long run the progress window's Cancel can stop
// (IMainForm::CancelToolForms asks every open one).
class IToolCancel {
public:
    virtual ~IToolCancel() = default;
    virtual void CancelTool() = 0;
};
