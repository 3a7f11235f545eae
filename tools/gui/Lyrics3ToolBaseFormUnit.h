#pragma once

#include "foundation/gui/DialogBase.h"
#include "mainwindow/gui/ToolInterfaces.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCLVEdit;

// "Lyrics3 v2.0 Tag Editor": the Lyrics3 tag of a list of MPEG files, one file at
// a time with Back and Next. Each file's edits go into its side file in the tag
// cache as the user moves on; they reach the audio files only when the window
// closes and the user says so.
class TLyrics3ToolBaseForm : public TDialogBaseForm, public ILyrics3Editor {
    Q_OBJECT
public:
    explicit TLyrics3ToolBaseForm(QWidget *owner = nullptr);
    ~TLyrics3ToolBaseForm() override;

    // ---- what the command uses
    int Execute() override { return exec(); }
    bool Changed() const override { return AnyFileChanged(); }
    // Refuses Ogg files.
    bool AddFile(const QString &fileName, qint32 id) override;
    void Prepare(const TCapitalizer &capitalizer) override;
    QStringList GetFiles() const override { return m_files; }
    bool AnyFileChanged() const;

    // ---- the window's parts
    QTabWidget *PageControl = nullptr;
    QWidget *LyricsTabSheet = nullptr;
    QWidget *LinksTabSheet = nullptr;
    QGroupBox *LyricsGroupBox = nullptr;
    QPlainTextEdit *LyricsMemo = nullptr;
    QToolBar *LyricsToolBar = nullptr;
    QAction *actAddTimestamp = nullptr;
    QAction *actReplaceTimestamp = nullptr;
    QAction *actDeleteTimestamp = nullptr;
    QToolButton *PluginsButton = nullptr;
    QMenu *PluginsPopupMenu = nullptr;
    QAction *actGetMorePlugins = nullptr;

    QGroupBox *ImagesGroupBox = nullptr;
    QTreeWidget *ImagesListView = nullptr;
    QToolBar *ImagesToolBar = nullptr;
    QAction *actAddImage = nullptr;
    QAction *actEditImage = nullptr;
    QAction *actDeleteImage = nullptr;
    QAction *actImageUp = nullptr;
    QAction *actImageDown = nullptr;
    QPushButton *CopyID3Button = nullptr;
    QGroupBox *ExtendedGroupBox = nullptr;
    TCLVEdit *AuthorCLVEdit = nullptr;
    TCLVEdit *AlbumCLVEdit = nullptr;
    TCLVEdit *ArtistCLVEdit = nullptr;
    TCLVEdit *TitleCLVEdit = nullptr;
    QGroupBox *AddInfoGroupBox = nullptr;
    QPlainTextEdit *AddInfoMemo = nullptr;

    QPushButton *BackButton = nullptr;
    QPushButton *ExitButton = nullptr;
    QPushButton *NextButton = nullptr;

    QToolBar *BottomToolBar = nullptr;
    QToolButton *SettingsButton = nullptr;
    QMenu *SettingsPopupMenu = nullptr;
    QAction *actSettings = nullptr;
    QAction *actAutoPlay = nullptr;
    QAction *actAutoCopyID3 = nullptr;
    QToolButton *WordReplacerButton = nullptr;
    QMenu *WordReplacerPopupMenu = nullptr;
    QAction *actWordReplacer = nullptr;
    QAction *actWordReplacerSettings = nullptr;
    QAction *actUseWordReplacer = nullptr;
    QAction *actUndo = nullptr;
    QAction *actPlay = nullptr;
    QAction *actPause = nullptr;
    QAction *actStop = nullptr;

    // ---- state, for the command and tests
    int CurrentIndex() const { return m_index; }
    bool FileChanged(int index) const
    {
        return index >= 0 && index < m_changed.size() && m_changed.at(index);
    }
    // The side file of the file at the index.
    QString SideFileName(int index) const;
    bool CurrentFileModified() const;

    // ---- commands
    void Back();
    void Next();
    void Exit();
    void Undo();
    void AddTimestamp();
    void ReplaceTimestamp();
    void DeleteTimestamp();
    // Enables Replace and Delete exactly when the caret is on a stamp.
    void UpdateStampCommands();
    void AddImage();
    void EditImage();
    void DeleteImages();
    void MoveImage(int step);
    void CopyDataFromID3Tag();
    void GetLyricsFromPlugin(int pluginIndex);
    void Play();
    void Pause();
    void Stop();

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildPluginMenu();
    void loadFile(int index);
    void clearControls();
    // Writes the current file's edits into its side file; false (the error shown)
    // when it could not be written.
    bool saveCurrentFile();
    bool saveIfModified();
    void refreshTitle();
    void refreshImageCommands();
    void markChanged();
    // Closing: false when the window must stay open.
    bool confirmClose();
    void commitAll();
    void removeSideFiles() const;
    bool editImage(QTreeWidgetItem *item);
    void wordReplace(TCLVEdit *edit);
    QString playerStamp() const;
    QList<TCLVEdit *> fieldEdits() const;

    QStringList m_files;
    QList<bool> m_changed;
    int m_index = 0;
    TCapitalizer m_capitalizer;
    QString m_cacheFolder;
    QString m_loadedLyrics;
    QString m_loadedInfo;
    bool m_closing = false;
    bool m_translated = false;
};
