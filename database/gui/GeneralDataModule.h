#pragma once

#include "database/core/JobProgress.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;
class TCLVFolderDialog;
class TProgressFormEx;

// What every command of the main program shares: gathering audio files from a
// folder by a mask list, the open dialog and the folder dialog with the file-type
// filters of the language file, and the one progress window of long jobs, which
// widget-free code reaches as IJobProgress. The main window creates one while it
// is built (it becomes the progress window's parent) and keeps it to the end.
class TGeneralDataModule : public QObject, public IJobProgress {
    Q_OBJECT
public:
    explicit TGeneralDataModule(QWidget *owner = nullptr);
    ~TGeneralDataModule() override;

    // ---- gathering (TFileGatherer: masks without regard to case, name order,
    // files of more than 0 bytes)
    // Masks separated by ";", "*.MP3;*.MP2;*.MPC;*.MP+;*.OGG;*.WMA" for audio.
    QString FileMask;
    // Empty the file list, then gather by every mask, without or with subfolders.
    void GatherFiles(const QString &folder);
    void GatherFilesRecursive(const QString &folder);
    // Add the matches without emptying the list.
    void AddFolderFiles(const QString &folder);
    void AddFolderFilesRecursive(const QString &folder);
    void ClearFileList() { m_files.clear(); }
    int GetFileCount() const { return int(m_files.size()); }
    // Empty for an index outside the list.
    void GetFile(int index, QString &name) const { name = m_files.value(index); }
    const QStringList &FileList() const { return m_files; }

    // ---- dialogs
    QFileDialog *AddFilesOpenDialog = nullptr;
    // Filter box, path shown, no new-folder button, "Recurse" shown and checked.
    TCLVFolderDialog *FolderDialog = nullptr;
    // Open dialog := "File Filters" 1; folder dialog's filter names := the lines of
    // text 2, its masks := the lines of text 3.
    void ApplyFileFilters();
    // "Audio files|*.mp3;*.ogg|All files|*" as Qt filters: "Audio files (*.mp3 *.ogg)", "All files (*)".
    static QStringList QtNameFilters(const QString &pipeFilter);

    // ---- the progress window (IJobProgress)
    void ShowProgress(int kind, bool cancellable) override;
    void ShowActivityProgress(int kind) override;
    void ShowMessageProgress(int kind, const QString &text) override;
    // Errors are swallowed: a progress call never ends a job.
    void SetProgressRange(int total, int step = 1, const QString &captionFormat = QString()) override;
    void SetProgress(int index, const QString &text) override;
    void SetProgressPosition(int value) override;
    void SetProgressLabels(const QString &counterText, const QString &fileName) override;
    bool IsProgressCancelled() override;
    void CloseProgress() override;
    // Shows the window again (in front) when one exists.
    void ShowProgressWindow();
    TProgressFormEx *ProgressForm() const;

    // Lets pending events through where the window does: when shown, when its range
    // is set and at every cancel poll. Replaceable (tests count the calls).
    std::function<void()> ProcessEvents;

private:
    friend class TProgressFormEx;
    TProgressFormEx *newProgressForm(int kind);
    void pumpEvents();
    void progressFormGone(TProgressFormEx *form);
    void gather(const QString &folder, bool recursive, bool clearFirst);

    QWidget *m_owner;
    // The open dialog goes with the owner window when that goes first.
    QPointer<QFileDialog> m_openDialog;
    QStringList m_files;
    QPointer<TProgressFormEx> m_progress;
    // The window and the widget that had the keyboard before the progress window took it.
    QPointer<QWidget> m_keyboardWindow;
    QPointer<QWidget> m_keyboardWidget;
};
