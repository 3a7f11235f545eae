#pragma once

#include "GridEditLink.h"

#include "database/core/AlbumMatcher.h"
#include "database/core/AlbumPictureList.h"
#include "foundation/gui/AbstractWizard.h"

#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QToolButton;
class QTreeView;
class TAlbumPictureModel;
class TCLVFolderDialog;
struct TAddTempItem;

// The albums of an add-to-database run (or, in the add-pictures dialog, the
// library's albums without a picture), one row each with the picture file it will
// get: pictures are proposed from a list of candidates (by folder, then by name),
// the user changes, clears or picks them, and StorePictures makes them the albums'
// thumbnails, optionally after copying the files into a covers folder.
//
// The page reaches the library through the GUI context: the main module for the
// folders of the albums, the management module's album list and progress handler,
// the album view module for storing, the standard database for the exclude words
// and the general module's progress window.
class TAddToDBPicturesWizardPageFrame : public TAbstractWizardPageFrame, public IPictureChoiceList {
    Q_OBJECT
public:
    explicit TAddToDBPicturesWizardPageFrame(QWidget *owner);
    ~TAddToDBPicturesWizardPageFrame() override;

    int GetPreviousPageIndex() override { return NoPage; }
    int GetNextPageIndex() override { return FinishPage; }

    // A row for an album entry with a name, holding the volume id (or, with
    // SetRowKey(PictureId), the album's picture id).
    void AddAlbum(const TAddTempItem &entry, int volumeId);
    // A row for each album of the management module's list, with the volume id of
    // the owning add-to-database wizard (-1 without one).
    void LoadAddedAlbums();
    // Proposes a picture for each album without one; with keepPreset the rows keep
    // the pictures their entries brought and nothing is proposed.
    void MatchPictures(const QStringList &candidates, bool keepPreset);
    void StorePictures();
    // "Misc Strings" 76 with the number of rows and of rows without picture.
    void UpdateSummary();
    void SetColumnCaptions();
    void ShowAddButton();
    // How the folder phase finds an album's folders; see TAlbumRowKey.
    void SetRowKey(TAlbumRowKey key) { m_rowKey = key; }

    // IPictureChoiceList
    QString GetPictureChoices() override;

    TAlbumPictureList &Pictures() { return m_pictures; }
    int RowCount() const { return int(m_pictures.Rows.size()); }
    // The focused row, -1 for none.
    int FocusedRow() const;

    // An empty entry and the candidates of the last full MatchPictures.
    QStringList ChoiceList;
    // Called with each row's index while storing.
    std::function<void(int)> OnStoreProgress;
    // Makes the matcher of a run; by default the settings' threshold and measures.
    std::function<std::unique_ptr<TAlbumMatcher>()> MakeMatcher;
    // The file-name-to-tag engine of the matcher's file-name passes; the program's by default.
    TAlbumMatcher::ParserFactory MakeFilenameParser;

    // ---- actions
    void actCategorizeExecute();     // Select...
    void actViewOriginalExecute();   // View
    void actRemoveExecute();         // Clear All
    void actLoadPictureExecute();    // Load...
    void actDBLoadPicturesExecute(); // Add...
    void actClearExecute();          // Clear
    void actSettingsExecute();       // Settings...
    // Which actions the focused row allows.
    void UpdateActions();

    QTreeView *VSTPictures = nullptr;
    TAlbumPictureModel *Model = nullptr;
    TGridEditLink *EditLink = nullptr;
    QLabel *SummaryPanel = nullptr;
    QAction *actCategorize = nullptr;
    QAction *actViewOriginal = nullptr;
    QAction *actRemove = nullptr;
    QAction *actLoadPicture = nullptr;
    QAction *actDBLoadPictures = nullptr;
    QAction *actClear = nullptr;
    QAction *actSettings = nullptr;
    QToolButton *AddButton = nullptr;
    QMenu *PopupMenu = nullptr;
    QFileDialog *OpenDialog = nullptr;
    TCLVFolderDialog *PBFolderDialog = nullptr;

private:
    std::unique_ptr<TAlbumMatcher> newMatcher();
    void setFocusedPicture(const QString &file);
    // Runs a step that changes many rows: the tree paints once, afterwards.
    template <typename F> void changingRows(F &&step);

    TAlbumPictureList m_pictures;
    TAlbumRowKey m_rowKey = TAlbumRowKey::AlbumAndVolume;
};
