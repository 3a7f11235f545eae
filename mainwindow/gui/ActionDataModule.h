#pragma once

#include "CommandLauncher.h"

#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/FileOps.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class IMainForm;
class ITagUpdateManager;
class TCLVContainer;
class QAction;
class QMenu;
class QWidget;
class TImageList;
class TIntegerList;
class TPlaylistTarget;

// The program's command list: every user command of the two main views as a
// QAction (objectName the command's name, "category" property its category),
// translated from the language file, with the command pictures and the
// application-link and playlist pop-up menus. The main window makes it once and
// owns it; menus, tool bars and view pop-ups use its actions. Every command works
// on the active list and reaches the window only through IMainForm. The commands
// that run a tool window go through the command launcher (CommandLauncher.h) and
// get their tools from the tool factory (ToolFactory.h).
class TActionDataModule : public QObject, public IEventListener {
    Q_OBJECT
public:
    // owner: the main window, whose interface is taken when mainForm is null.
    explicit TActionDataModule(QWidget *owner, IMainForm *mainForm = nullptr);
    ~TActionDataModule() override;

    // ---- IEventListener: events 26 and 27 rebuild the playlists pop-up from the
    // player and from the playlist object
    QString GetListenerName() const override { return m_listenerName; }
    void HandleEvent(quint8 event, QObject *sender) override;

    // What a folder command says of a folder that holds no audio files of its own, or
    // with recursive none in its subfolders either.
    static QString NoAudioFilesText(const QString &folder, bool recursive);

    // The commands in list order.
    const QList<QAction *> &MainActionList() const { return m_actions; }
    QAction *FindAction(const QString &name) const;

    // Pictures: large (24 x 24) and small command pictures in TActionGlyph order,
    // one per application link (none yet). The small list also holds the playlist
    // pictures of the playlists pop-up.
    TImageList *ImageList2424 = nullptr;
    TImageList *ImageList1616 = nullptr;
    TImageList *SmallImageList = nullptr;
    TImageList *AppsImageList = nullptr;
    // Empty and disabled until the application links come.
    QMenu *AppsToolbarPopupMenu = nullptr;
    // "Add To New Playlist...", a separator and one item per playlist; disabled
    // until the first event 26 or 27 builds it.
    QMenu *PlaylistsToolbarPopupMenu = nullptr;
    static constexpr int PlaylistImage = 24;
    static constexpr int LockedPlaylistImage = 45;
    static constexpr int PasswordLockedPlaylistImage = 46;

    // What the next actRating, actReleaseType, actSetQuality and actApplyFrontCover
    // apply; the views' menus set them and then run the command.
    quint8 PendingRating = 0;
    quint8 PendingReleaseType = 0;
    quint8 PendingQuality = 0;
    QString PendingFrontCoverFile;
    void SetPendingRating(quint8 rating) { PendingRating = rating; }

    // ---- application links and file commands (ActionDataModuleFiles.cpp)
    // Fills the views' application-link menus (either may be null) and the
    // module's from the standard database: one item per link, its hint
    // "program|parameters"; a menu without items is disabled.
    void BuildAppLinkMenus(QMenu *explorerMenu, QMenu *databaseMenu);
    // Starts the item's program with the active list's selected files.
    void AppLinkClick(QAction *item);
    // Starts the default link's program with the first selected file.
    void LaunchDefaultApp();
    // Removes the tag editor's left-over "~*.ID3*" files from the tag cache.
    void DeleteTempTagFiles();

    // How the file commands reach the desktop; tests put stand-ins here. Unset
    // members use the real thing.
    struct TDesktopHooks {
        std::function<FileOps::TResults(const QStringList &files)> Trash;
        // false when the program could not be started.
        std::function<bool(const QString &program, const QStringList &arguments)> StartProgram;
        std::function<void(QWidget *owner, const QString &fileName)> ShowProperties;
    };
    TDesktopHooks Desktop;
    // Reads each file's library row again, then recounts their albums.
    void RefreshRecordsAndAlbums(const QStringList &files);

    // ---- command states (ActionDataModuleStates.cpp)
    // Enables the commands whose use depends on the selection from the list of the
    // view whose menus are in use (1 explorer, 2 database view). Each view calls it
    // while it is the active one, so that one view's list never decides the
    // commands another view's menus offer. A tag kind is offered where a selected
    // file can hold it.
    void EnableForSelection(const TCLVContainer &list, int viewKind);

    // ---- tag batch commands (ActionDataModuleBatch.cpp)
    // Empties the field (ITagUpdateManager kind) in the tags of the selected files
    // that exist; rows of missing files are left as they are.
    void ClearFieldOfSelection(int kind);
    // Exchanges two named fields in the tags of the selected files.
    void SwitchSelectedTags(const QString &fieldA, const QString &fieldB);
    // Under the progress window; events are let through after every 20th file.
    void SwitchTagsOfFiles(const QStringList &files, const QString &fieldA, const QString &fieldB);
    // Moves the selected rows (missing files too) to the album of that id; the
    // album view calls it when files are dropped on an album.
    void AddSelectionToAlbum(int pictureId);

    // ---- playlists. Each picks the player when one is connected, else the
    // playlist object. Errors of either throw (EPlayerLinkError,
    // EPlaylistTargetError); the menu items and commands show them.
    // Caption (the name with every "&" doubled), state, picture and click of a
    // playlist item: lock state 0 enabled and clickable, 1 and 2 disabled, other
    // states enabled without a click or picture.
    void SetupPlaylistMenuItem(QAction *item, const QString &playlistName, int lockState);
    // Empties the menu, then "Add To New Playlist...", a separator and an item per
    // playlist of the source; a source that cannot be asked adds none.
    void FillPlaylistMenu(QMenu *menu, const TPlaylistTarget &source);
    // Adds the selection to the playlist the item's caption names.
    void PlaylistMenuItemClick(QAction *item);
    // Adds the active list's selected files (a mix once, with its subtracks) and
    // has the player rebuild its play order or the object save its store. Mode 1
    // adds without the exist check. No selection: the selection check's message.
    void AddSelectionToPlaylist(const QString &playlistName, int mode);
    // Adds one file read from disk, with the exist check. Neither saves the store
    // nor refreshes the player: the caller does after its last file.
    void AddFileToPlaylist(const QString &fileName, const QString &playlistName);

    // ---- the commands, in list order
    QAction *actAddToDBAssist = nullptr;
    QAction *actAddToDBAssistWithFile = nullptr;
    QAction *actBasicReport = nullptr;
    QAction *actAutoFitColumns = nullptr;
    QAction *actAddDirectoryToDatabase = nullptr;
    QAction *actAddDirectoryRecursivelyToDatabase = nullptr;
    QAction *actCDDBWizard = nullptr;
    QAction *actDBStatistics = nullptr;
    QAction *actDTEWizard = nullptr;
    QAction *actExtractAttachedPictures = nullptr;
    QAction *actAddToDefaultPlaylist = nullptr;
    QAction *actAddToNewPlaylist = nullptr;
    QAction *actFRWizard = nullptr;
    QAction *actMPEGAnalyzer = nullptr;
    QAction *actLyrics3TagEditor = nullptr;
    QAction *actCDBWizard = nullptr;
    QAction *actBackup = nullptr;
    QAction *actNewSTE = nullptr;
    QAction *actNewDBPic = nullptr;
    QAction *actCopyFiles = nullptr;
    QAction *actDeleteCD = nullptr;
    QAction *actMoveFiles = nullptr;
    QAction *actDeleteFiles = nullptr;
    QAction *actProperties = nullptr;
    QAction *actAbout = nullptr;
    QAction *actFilenameChanger = nullptr;
    QAction *actSynchronizeTags = nullptr;
    QAction *actTagRemoveWizard = nullptr;
    QAction *actDuplicateFinder = nullptr;
    QAction *actSyncVolume = nullptr;
    QAction *actRating = nullptr;
    QAction *actDeleteTrack = nullptr;
    QAction *actReleaseType = nullptr;
    QAction *actExportPlaylist = nullptr;
    QAction *actRemapPath = nullptr;
    QAction *actRemapFilename = nullptr;
    QAction *actMarkAsUniqueRecord = nullptr;
    QAction *actConfigureColumns = nullptr;
    QAction *actLoadColumns = nullptr;
    QAction *actSaveColumnsAs = nullptr;
    QAction *actSaveColumns = nullptr;
    QAction *actApplyFrontCover = nullptr;
    QAction *actAddToAlbum = nullptr;
    QAction *actSetAsAlbumPicture = nullptr;
    QAction *actSwitchTagsCustom = nullptr;
    QAction *actSwitchArtistTitle = nullptr;
    QAction *actAddAudioCD = nullptr;
    QAction *actSwitchArtistAlbum = nullptr;
    QAction *actSwitchCommentTitle = nullptr;
    QAction *actSwitchCommentRemix = nullptr;
    QAction *actLaunchDefaultApp = nullptr;
    QAction *actSettings = nullptr;
    QAction *actDeleteID31 = nullptr;
    QAction *actDeleteID32 = nullptr;
    QAction *actDeleteL3 = nullptr;
    QAction *actDeleteOgg = nullptr;
    QAction *actDeleteAllTags = nullptr;
    QAction *actDeleteArtist = nullptr;
    QAction *actDeleteTitle = nullptr;
    QAction *actDeleteAlbum = nullptr;
    QAction *actDeleteComment = nullptr;
    QAction *actDeleteGenre = nullptr;
    QAction *actDeleteRecYear = nullptr;
    QAction *actDeleteRelYear = nullptr;
    QAction *actExportTags = nullptr;
    QAction *actImportTags = nullptr;
    QAction *actSetQuality = nullptr;
    QAction *actDBManagement = nullptr;
    QAction *SFVManagerAction = nullptr;
    QAction *MoveUpAction = nullptr;
    QAction *MoveDownAction = nullptr;
    QAction *actMLWizard = nullptr;
    QAction *PlayInOrsenAction = nullptr;

private:
    void createActions();
    void createImagesAndMenus();
    void connectHandlers();
    // The rows of the commands that run a tool window (ActionDataModuleLaunchers.cpp).
    void addLaunchRows();
    void launch(const QString &action);
    // Runs a command of its own; an error is shown.
    void runShowingErrors(const std::function<void()> &command);

    void actConfigureColumnsExecute();
    void actLoadColumnsExecute();
    void actSaveColumnsAsExecute();
    void actSaveColumnsExecute();
    void actExportPlaylistExecute();
    void actAddToNewPlaylistExecute();

    // ActionDataModuleFiles.cpp
    void connectFileCommands();
    void actCopyFilesExecute();
    void actMoveFilesExecute();
    void actDeleteFilesExecute();
    void actPropertiesExecute();
    void actRemapPathExecute();
    void actRemapFilenameExecute();
    void actLaunchDefaultAppExecute();
    void startProgram(const QString &program, const QList<QStringList> &launches);

    // ActionDataModuleBatch.cpp
    void connectBatchCommands();
    void runValueCommand(int kind);
    // The batch tag update for a command (caption: its own, else the fallback);
    // null after its "not available yet".
    ITagUpdateManager *tagWriterFor(const QString &caption) const;
    static QString captionOf(const QAction *command, const char *fallback);
    // Writes value into the field of that kind of every file (records read again);
    // gives the existing files it did not write, after one message naming them
    // (their library rows are to stay as they were).
    QStringList writeTags(const QString &caption, ITagUpdateManager &writer, const QStringList &files,
                          const QVariant &value, const QString &extraText, int kind) const;
    static QStringList withoutFiles(const QStringList &files, const QStringList &left);
    // The selected names for a batch: in the database view only files that exist,
    // with the messages about missing ones. False when none is left.
    bool selectedNamesForBatch(QStringList &names);
    void switchSelectedTags(QString fieldA, QString fieldB, bool ask);

    // ActionDataModuleAlbums.cpp
    struct TSelectedRows {
        QStringList Names;    // every selected row's file
        QStringList Existing; // those on disk
    };
    void connectAlbumCommands();
    QString addToAlbumCaption() const;
    QString markAsNewAlbumCaption() const;
    // False, with the message, when nothing is selected.
    bool selectedAlbumRows(TSelectedRows &rows);
    void actAddToAlbumExecute();
    void moveRowsToAlbum(const TSelectedRows &rows, const TIntegerList &oldAlbums, int pictureId,
                         const QString &guid);
    void actMarkAsUniqueRecordExecute();
    // withName: the tags get the album name and id, else the id only.
    // True when files went to the new album.
    bool markAsNewAlbum(const TSelectedRows &rows, const TIntegerList &oldAlbums, const QString &name,
                        int pictureFrom, bool withName);
    void actSetAsAlbumPictureExecute();

    // ActionDataModuleTools.cpp
    void connectToolCommands();
    void actExtractAttachedPicturesExecute();
    void actFilenameChangerExecute();
    // The selection check and the names for the tag tools; in the database view
    // only files that exist, with a note when some are missing.
    bool namesForTagTool(QStringList &names);
    void actSynchronizeTagsExecute();
    void actExportTagsExecute();
    void actImportTagsExecute();

    // ActionDataModulePlaylists.cpp
    void addPlaylistImages();
    void rebuildPlaylistsMenu(const TPlaylistTarget &source);
    // The selected files of the list to the target's playlist, top to bottom.
    void addSelectedFiles(TCLVContainer &list, const TPlaylistTarget &target, const QString &playlistName,
                          bool existCheck);

    QPointer<QWidget> m_owner;
    IMainForm *m_main = nullptr;
    QString m_listenerName;
    QList<QAction *> m_actions;
    std::unique_ptr<TCommandLauncher> m_launcher;
    std::map<QString, TLaunchRow> m_rows;
};

// The program's command list while it exists, else null.
TActionDataModule *ActionDataModule();
