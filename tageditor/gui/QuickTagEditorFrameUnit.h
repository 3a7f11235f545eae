#pragma once

#include "mainwindow/gui/IQuickTagEditor.h"

#include <QFrame>
#include <QStringList>

class QAction;
class QMenu;
class QScrollArea;
class QToolBar;
class QToolButton;
class TQTEEmbedFrame;

// The quick tag editor: a side panel of a main view that shows and edits the
// common tag fields of the file focused in the view's list. Apply writes the
// changed fields into the file through side files, has the file's library row
// read again and broadcasts event 66. Every file shown is remembered until the
// host takes the list, so that the album details of these files can be
// recomputed later.
class TQuickTagEditorFrame : public QFrame, public IQuickTagEditor {
    Q_OBJECT
public:
    // wordPrefsAction: the main window's capitalizer settings, bound to the
    // capitalizer button and menu item (null keeps the editor's own item).
    explicit TQuickTagEditorFrame(QWidget *owner = nullptr, QAction *wordPrefsAction = nullptr);
    // Recomputes the album details of the files still listed.
    ~TQuickTagEditorFrame() override;

    // IQuickTagEditor
    QWidget *Widget() override { return this; }
    void LoadFile(const QString &fileName, const void *row, qint32 recordId) override;
    QString GetFileName() const override { return m_fileName; }
    qint32 GetRecordId() const override { return m_recordId; }
    bool CanApply() const override;
    bool Apply() override;
    void Reset() override;
    void ClearFields() override;
    void RebuildFieldPanel() override;
    void LoadValueLists() override;
    QString TakeTouchedFiles() override;
    bool HasTouchedFiles() const override { return !m_touchedFiles.isEmpty(); }
    QAction *SaveID3v1Action() override { return actSaveID31; }
    QAction *MergeWithExistingAction() override { return actMergeWithOld; }
    QAction *UseCapitalizerAction() override { return actUseCapitalizer; }
    QAction *AutoSetSortOrderAction() override { return actAutoSetSortOrder; }
    void SetFileName(const QString &fileName) override;
    QString GetStatusText() const override;

    // The capitalizer over a combo box or the genre field of the panel, when "Use
    // Capitalizer" is checked.
    void TextConvert(QWidget *control);
    // Fills the fields from the shown file's name through the file-name-to-tag engine.
    void FillFromFileName();
    // The menu item the host binds to the main window's capitalizer settings.
    void BindWordPrefsAction(QAction *action);

    const void *ListRow() const { return m_row; }
    bool IsLoaded() const { return m_loaded; }
    bool IsApplied() const { return m_applied; }
    QStringList TouchedFiles() const { return m_touchedFiles; }
    TQTEEmbedFrame *FieldPanel() const { return m_panel; }

    QWidget *Shape1 = nullptr;
    QWidget *QTEClientPanel = nullptr;
    QWidget *QTECoolBar = nullptr;
    QToolBar *QTEToolBar = nullptr;
    QToolButton *QTEToolsToolButton = nullptr;
    QToolButton *QTECapitalizerToolButton = nullptr;
    QToolButton *FilenameToTagToolButton = nullptr;
    QToolButton *ApplyToolButton = nullptr;
    QToolButton *RevertToolButton = nullptr;
    QMenu *QTESettingsPopupMenu = nullptr;
    QMenu *QTECapitalizerPopupMenu = nullptr;
    QAction *miCapitalizer = nullptr;
    QAction *actApply = nullptr;
    QAction *actButtonApply = nullptr;
    QAction *actFN2T = nullptr;
    QAction *actRevert = nullptr;
    QAction *actSaveID31 = nullptr;
    QAction *actMergeWithOld = nullptr;
    QAction *actUseCapitalizer = nullptr;
    QAction *actAutoSetSortOrder = nullptr;
    QAction *actConfigureCapitalizer = nullptr;

private:
    void createActions();
    void createToolBar();
    void createFieldPanel();
    void showNoFile();
    void broadcastOptions();
    // One error box for the shown file, left as it was, with the reason.
    void showNotWritten(const QString &reason) const;
    void updateFileNameAction();
    void keepCapitalizerPicture();

    QScrollArea *m_scroll = nullptr;
    TQTEEmbedFrame *m_panel = nullptr;
    QStringList m_touchedFiles;
    const void *m_row = nullptr;
    qint32 m_recordId = -1;
    bool m_loaded = false;
    bool m_applied = false;
    QString m_fileName;
    QString m_fileNameHint;
};
