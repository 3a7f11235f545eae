#pragma once

#include "CommandLauncher.h"

#include "foundation/core/EventManagerUnit.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class IMainForm;
class QAction;
class QMenu;
class QWidget;
class TImageList;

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

    // ---- IEventListener; no event changes anything yet
    QString GetListenerName() const override { return m_listenerName; }
    void HandleEvent(quint8 event, QObject *sender) override;

    // The commands in list order.
    const QList<QAction *> &MainActionList() const { return m_actions; }
    QAction *FindAction(const QString &name) const;

    // Pictures: large (24 x 24) and small command pictures in TActionGlyph order,
    // one per application link (none yet).
    TImageList *ImageList2424 = nullptr;
    TImageList *ImageList1616 = nullptr;
    TImageList *SmallImageList = nullptr;
    TImageList *AppsImageList = nullptr;
    // Empty and disabled until the application links and playlist menus come.
    QMenu *AppsToolbarPopupMenu = nullptr;
    QMenu *PlaylistsToolbarPopupMenu = nullptr;

    // What the next actRating, actReleaseType, actSetQuality and actApplyFrontCover
    // apply; the views' menus set them and then run the command.
    quint8 PendingRating = 0;
    quint8 PendingReleaseType = 0;
    quint8 PendingQuality = 0;
    QString PendingFrontCoverFile;
    void SetPendingRating(quint8 rating) { PendingRating = rating; }

    // Empties the views' application-link menus (and the module's) and disables them.
    void BuildAppLinkMenus(QMenu *explorerMenu, QMenu *databaseMenu);
    // Reads each file's library row again, then recounts their albums.
    void RefreshRecordsAndAlbums(const QStringList &files);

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
    // A command whose handler comes with a later part of the window.
    void showNotAvailable(QAction *action);
    // Runs a command of its own; an error is shown.
    void runShowingErrors(const std::function<void()> &command);

    void actConfigureColumnsExecute();
    void actLoadColumnsExecute();
    void actSaveColumnsAsExecute();
    void actSaveColumnsExecute();
    void actExportPlaylistExecute();

    QPointer<QWidget> m_owner;
    IMainForm *m_main = nullptr;
    QString m_listenerName;
    QList<QAction *> m_actions;
    std::unique_ptr<TCommandLauncher> m_launcher;
    std::map<QString, TLaunchRow> m_rows;
};

// The program's command list while it exists, else null.
TActionDataModule *ActionDataModule();
