#pragma once

// What the commands need of each tool window, wizard and batch tool they start.
// The tools live in later folders (tag editor, tag tools, CD and playlist tools);
// each implements the small interface below that its command uses, and its library
// hands a creator to the tool factory (ToolFactory.h). A tool object is made per
// command run and destroyed by the command, whatever the outcome; destroying it
// frees its window.
//
// Execute() shows the window modally and returns the modal result
// (QDialog::Accepted for OK, QDialog::Rejected otherwise).

#include "tools/core/PlaylistIOClass.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

class TCLVContainer;
class TToolFileList;

// ---- bases

class IToolWindow {
public:
    virtual ~IToolWindow() = default;
    virtual int Execute() = 0;
    // Whether the run wrote anything (files, library rows); read after Execute.
    virtual bool Changed() const { return false; }
};

// A tool that takes the selected files one by one before it runs: AddFile is the
// feed callback handed to IMainForm::ForEachSelectedFile.
class IFileTool : public IToolWindow {
public:
    // One file (folder and name) with its row id; true when the tool took it.
    virtual bool AddFile(const QString &fileName, qint32 id) = 0;
};

// A dialog that gets its files as a list before it runs.
class IFileListDialog : public IToolWindow {
public:
    virtual void SetFiles(const QStringList &files) = 0;
};

// ---- tag editor, subtracks (subsystem 5)

class ITagEditorWizard : public IFileTool {
public:
    // Options and one page per file; once, after the files are in, before Execute.
    virtual void SetupFileSteps() = 0;
    // Changed: Finish wrote at least one file.
};

class ISubtrackWizard : public IToolWindow {
public:
    // The file whose subtracks are edited; empty for none.
    virtual void LoadFile(const QString &fileName) = 0;
};

// ---- tag and file-name tools (subsystem 10)

class IFileRenameWizard : public IFileTool {
public:
    // The files with their old and new names and the processed mark.
    virtual const TToolFileList &GetFileList() const = 0;
    // True when the run moved the files to their new names; false when it made
    // copies there and left the originals (and their library rows) as they were.
    virtual bool MovedFiles() const = 0;
};

class ITagRemoveWizard : public IFileTool {
public:
    // The processed files.
    virtual QStringList GetFiles() const = 0;
};

// Takes MPEG files only (AddFile refuses the others).
class IMPEGAnalyzer : public IFileTool {
public:
    // Analyses every listed file under the progress window; before Execute.
    virtual void AnalyzeAll() = 0;
};

class ISFVChecker : public IFileTool {};

class IFilenameChanger : public IToolWindow {
public:
    virtual void AddFile(const QString &fileName) = 0;
    // Database view: the tool changes library rows as well.
    virtual void SetDatabaseMode(bool databaseMode) = 0;
    // Enables OK by the tool's options; before Execute.
    virtual void OKCheck() = 0;
    // After OK, index-aligned: the old folder, old name and new name of every
    // renamed file.
    virtual QStringList OldFolders() const = 0;
    virtual QStringList OldNames() const = 0;
    virtual QStringList NewNames() const = 0;
};

// The template open/save dialog and the template lists of every template kind
// (3 explorer columns, 4 database columns, 5 tag-editor templates, 6 stored
// queries, 0 any "*.xml").
class ITemplateDialog {
public:
    virtual ~ITemplateDialog() = default;
    // The chosen template's full path and description; the modal result.
    virtual int ExecuteOpen(int kind, QString &path, QString &description) = 0;
    // Save mode, name and description pre-filled from the arguments; the modal result.
    virtual int ExecuteSave(int kind, QString &path, QString &description) = 0;
    // The stored templates of a kind: descriptions into names, full paths into files.
    virtual void ListTemplates(int kind, QStringList &names, QStringList &files) = 0;
};

class ITagDeleteManager {
public:
    virtual ~ITagDeleteManager() = default;
    // Deletes the flagged tag kinds of the list's selection, with the selection
    // check, the progress window, the library rows and the events.
    virtual void DeleteTagsOfSelection(TCLVContainer &list, int viewKind, bool ogg, bool lyrics3, bool id3v1,
                                       bool id3v2) = 0;
};

class ITagSwitchManager {
public:
    virtual ~ITagSwitchManager() = default;
    // Exchanges the values of the two named fields in the file's tags and writes them.
    virtual void SwitchFields(const QString &fileName, const QString &fieldA, const QString &fieldB) = 0;
};

class ISwitchTagsDialog : public IToolWindow {
public:
    // The two chosen field names, after OK.
    virtual QString FieldA() const = 0;
    virtual QString FieldB() const = 0;
};

// ---- audio CD, CD writing, playlists, reports, utilities, settings (subsystem 11)

// Created over the active list and the view kind.
class IReportWindow : public IToolWindow {};

class ICDDBWizard : public IFileTool {
public:
    // Fills the result page; before Execute.
    virtual void ShowResults() = 0;
};

// Takes every file that is not Ogg Vorbis.
class ILyrics3Editor : public IFileTool {
public:
    using TCapitalizer = std::function<QString(const QString &)>;
    virtual void Prepare(const TCapitalizer &capitalizer) = 0;
    // Changed: a file was written.
    virtual QStringList GetFiles() const = 0;
};

class ICDWriteWizard : public IToolWindow {
public:
    // 0 folder mode, 1 file mode.
    virtual void SetWorkMode(int mode) = 0;
    virtual void AddSourcePath(const QString &fileName) = 0;
    // A row for each audio file under the folder, its sub-folders too, then page 2; false
    // when there is none. A file that cannot be read is shown.
    virtual bool AddAudioFilesOfFolder(const QString &folder) = 0;
    virtual void GotoPage(int page) = 0;
};

// What the statistics cover; a scope, never statement text.
enum class TStatisticsScope { WholeLibrary };

class IStatisticsWindow : public IToolWindow {
public:
    virtual void CalculateGraph() = 0;
    virtual void FillSummary() = 0;
};

class ISettingsDialog {
public:
    virtual ~ISettingsDialog() = default;
    // Shows the dialog at the preference page (1 the first; 4 application links,
    // 8 the capitalizer) and stores every page on OK; the modal result.
    virtual int ExecuteAtPage(int page) = 0;
};

// The export dialog's choices: preset by the caller, read after OK.
struct TPlaylistExportChoice {
    QString FileName;    // without folder and extension
    QString Folder;      // the target folder
    QString DefaultName; // the first selected file, offered as a name
    int TypeIndex = 0;   // 0 M3U, 1 PLS, 2 BPL
    bool Relative = false;
    bool Extended = false;
};

class IPlaylistExportDialog : public IToolWindow {
public:
    virtual TPlaylistExportChoice &Choice() = 0;
    // A writer of the chosen type with the chosen options.
    virtual std::unique_ptr<IPlaylistWriter> CreateWriter() = 0;
};

// ---- the library database's dialogs (subsystem 3)

// Changed: the wizard finished (IsFinishing).
class IAddToDatabaseWizard : public IToolWindow {
public:
    // Empties the files page and lists the files; the folder's pictures are offered,
    // its subfolders' too unless recursePictures.
    virtual void SetFiles(const QStringList &files, const QString &folder, bool recursePictures) = 0;
    // Preset library and volume, -1 for none; set both before Execute.
    virtual void SetLibraryId(int libraryId) = 0;
    virtual void SetVolumeId(int volumeId) = 0;
};

class ISelectVolumeDialog : public IToolWindow {
public:
    // After OK; -1 otherwise.
    virtual int VolumeId() const = 0;
    virtual int LibraryId() const = 0;
};

class IRemapPathTool : public IToolWindow {
public:
    enum : quint8 { RemapFolder = 0, RemapFileName = 1 };
    virtual void SetMode(quint8 mode) = 0;
    // After OK: the new folder or the new file name.
    virtual QString NewPath() const = 0;
};
