#pragma once

// The tool factory: one settable creator per tool window, wizard or batch tool
// that the commands start. The tools live in later folders, which the main
// window's folder does not link; each such library hands its creators in from the
// program's main(), for example
//
//     ToolFactory().Backup.Set([](QWidget *owner) { return std::make_unique<TBackupTool>(owner); });
//
// Until a creator is set, Create() shows "<caption>: not available yet." and gives
// null, and the command ends as after Cancel: no default feigns work. Tests set
// fakes and call ToolFactory().Reset() afterwards.

#include "ToolInterfaces.h"

#include "mainwindow/core/ICDDBHandler.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

class ITagUpdateManager;
class QWidget;

namespace ToolFactoryDetail {
// The creator's caption: the translated caption of the command that starts the
// tool (without its "&"), else the English fallback.
QString Caption(const char *actionName, const char *fallback);
void ShowNotAvailable(const QString &caption);
} // namespace ToolFactoryDetail

template <typename Tool, typename... Args> class TToolCreator {
public:
    using Function = std::function<std::unique_ptr<Tool>(Args...)>;

    // actionName: the command whose caption names the tool; a default function
    // makes the creator available from the start.
    TToolCreator(const char *actionName, const char *fallbackCaption, Function defaultFunction = {})
        : m_actionName(actionName), m_fallbackCaption(fallbackCaption), m_default(std::move(defaultFunction)),
          m_function(m_default)
    {
    }

    // An empty function puts the default back.
    void Set(Function function) { m_function = function ? std::move(function) : m_default; }
    void Reset() { m_function = m_default; }
    bool IsAvailable() const { return bool(m_function); }
    QString Caption() const { return ToolFactoryDetail::Caption(m_actionName, m_fallbackCaption); }

    // The new tool; null after the not-available box, or when the creator itself
    // gives none.
    std::unique_ptr<Tool> Create(Args... args) const
    {
        if (!m_function) {
            ToolFactoryDetail::ShowNotAvailable(Caption());
            return nullptr;
        }
        return m_function(args...);
    }

private:
    const char *m_actionName;
    const char *m_fallbackCaption;
    Function m_default;
    Function m_function;
};

// Arguments: owner is the window the tool is modal to (null for none).
struct TToolFactory {
    TToolFactory();

    // Puts every creator back to its default.
    void Reset();

    // ---- the library database (subsystem 3). Select-volume, synchronise-volume,
    // remap-path and database-management are the database library's dialogs.
    // (owner, files, folder): an empty list opens the wizard empty; otherwise it
    // starts with the files and the folder's pictures.
    TToolCreator<IAddToDatabaseWizard, QWidget *, const QStringList &, const QString &> AddToDatabase;
    TToolCreator<IToolWindow, QWidget *> AddPictures;
    // (owner, allowEditing)
    TToolCreator<ISelectVolumeDialog, QWidget *, bool> SelectVolume;
    // (owner, volume id). Modal result OK when the volume was synchronised.
    TToolCreator<IToolWindow, QWidget *, int> SynchronizeVolume;
    TToolCreator<IRemapPathTool, QWidget *> RemapPath;
    // Changed: another database became the active one.
    TToolCreator<IToolWindow, QWidget *> DatabaseManagement;
    // The batch tag update: the one installed with SetTagUpdateManager.
    std::function<ITagUpdateManager &()> TagUpdate;
    // The batch tag update for the command of that caption; null after
    // "<caption>: not available yet." while only the stand-in answers.
    ITagUpdateManager *TagWriter(const QString &caption) const;

    // ---- tag editor and subtracks (subsystem 5). (owner, view kind)
    TToolCreator<ITagEditorWizard, QWidget *, int> TagEditor;
    TToolCreator<ISubtrackWizard, QWidget *> SubtrackWizard;

    // ---- tag and file-name tools (subsystem 10)
    TToolCreator<IFileRenameWizard, QWidget *> FileRenameWizard;
    TToolCreator<ITagRemoveWizard, QWidget *> TagRemoveWizard;
    TToolCreator<IFilenameChanger, QWidget *> FilenameChanger;
    TToolCreator<IMPEGAnalyzer, QWidget *> MPEGAnalyzer;
    TToolCreator<ISFVChecker, QWidget *> SFVChecker;
    TToolCreator<ITemplateDialog, QWidget *> TemplateDialog;
    TToolCreator<ITagDeleteManager> TagDelete;
    TToolCreator<ITagSwitchManager> TagSwitch;
    TToolCreator<ISwitchTagsDialog, QWidget *> SwitchTagsDialog;
    TToolCreator<IFileListDialog, QWidget *> MergeTags;
    TToolCreator<IFileListDialog, QWidget *> ExportTags;
    // Modal result OK when tags were imported.
    TToolCreator<IFileListDialog, QWidget *> ImportTags;

    // ---- CD, playlists, reports, utilities and settings (subsystem 11)
    // (owner, the list reported on, view kind)
    TToolCreator<IReportWindow, QWidget *, TCLVContainer *, int> Report;
    // (owner, view kind)
    TToolCreator<ICDDBWizard, QWidget *, int> CDDBWizard;
    TToolCreator<ILyrics3Editor, QWidget *> Lyrics3Editor;
    TToolCreator<ICDWriteWizard, QWidget *> CDWriteWizard;
    TToolCreator<IStatisticsWindow, QWidget *, TStatisticsScope> Statistics;
    TToolCreator<IToolWindow, QWidget *> Backup;
    TToolCreator<IToolWindow> AudioCDWizard;
    // (owner, the files looked up) the tag editor's CDDB look-up.
    TToolCreator<ICDDBHandler, QWidget *, TToolFileList *> CDDBHandler;
    // The one way to the settings dialog.
    TToolCreator<ISettingsDialog, QWidget *> Settings;
    TToolCreator<IPlaylistExportDialog, QWidget *> PlaylistExport;
    // The tag editor's picture-formats dialog; modal result OK when it stored a choice.
    TToolCreator<IToolWindow, QWidget *> PictureFormats;

    // ---- the main window's own (subsystem 4)
    TToolCreator<IToolWindow, QWidget *> AboutBox;

    // The settings dialog at a page (Settings above); the modal result,
    // QDialog::Rejected when it is not available.
    int ExecuteSettingsAtPage(QWidget *owner, int page);
    // The template dialog in open or save mode over templates of a kind
    // (ITemplateDialog); true after OK with a path.
    bool ChooseTemplate(QWidget *owner, int kind, bool save, QString &path, QString &description);
};

// The program's factory.
TToolFactory &ToolFactory();
