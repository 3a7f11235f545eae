#pragma once

#include <QString>

// The one progress window of long jobs, as widget-free code sees it. The main
// program's general data module shows the real window; everything here is a
// no-op by default, so a job runs unchanged where no window exists (the
// file-manager extension, tests, benchmarks).
//
// Protocol of a job, on the GUI thread:
//   ShowProgress(kind, cancellable)        (or ShowActivityProgress / ShowMessageProgress)
//   SetProgressRange(total, 1, format)     format: empty, or two %d for position and total
//   per item i from 0: SetProgress(i, text) and, when cancellable, IsProgressCancelled()
//   CloseProgress()                        on every path (TJobProgressScope does it)
// Showing the window, setting the range and every IsProgressCancelled() let pending
// events through, so a job must expect user input (a second command included) there.
class IJobProgress {
public:
    virtual ~IJobProgress() = default;

    // kind: the picture and texts of the window (0..20); a cancellable window has
    // a Cancel button. A shown window is replaced.
    virtual void ShowProgress(int /*kind*/, bool /*cancellable*/) {}
    // A busy notice: no bar, no counter, no Cancel.
    virtual void ShowActivityProgress(int /*kind*/) {}
    // A notice with a text instead of the bar.
    virtual void ShowMessageProgress(int /*kind*/, const QString & /*text*/) {}
    virtual void SetProgressRange(int /*total*/, int /*step*/ = 1,
                                  const QString & /*captionFormat*/ = QString())
    {
    }
    // index -1 puts text in place of the counter; otherwise the bar moves to index,
    // text names the item and the counter reads "index of total".
    virtual void SetProgress(int /*index*/, const QString & /*text*/) {}
    virtual void SetProgressPosition(int /*value*/) {}
    virtual void SetProgressLabels(const QString & /*counterText*/, const QString & /*fileName*/) {}
    // Whether the user pressed Cancel; false without a window.
    virtual bool IsProgressCancelled() { return false; }
    virtual void CloseProgress() {}

    // A shared instance that does nothing.
    static IJobProgress &Inert();
};

// Shows the window on construction and closes it when the scope ends, also on an
// exception.
class TJobProgressScope {
public:
    TJobProgressScope(IJobProgress &progress, int kind, bool cancellable) : m_progress(progress)
    {
        m_progress.ShowProgress(kind, cancellable);
    }
    ~TJobProgressScope() { m_progress.CloseProgress(); }
    TJobProgressScope(const TJobProgressScope &) = delete;
    TJobProgressScope &operator=(const TJobProgressScope &) = delete;

    IJobProgress &operator*() const { return m_progress; }
    IJobProgress *operator->() const { return &m_progress; }

private:
    IJobProgress &m_progress;
};
