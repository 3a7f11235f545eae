#pragma once

#include "AddToDBWizardDialogBase.h"

#include "foundation/core/RegZelvar.h"

#include <QStringList>

class TAddToDBFilesWizardPageFrame;
class TAddToDBPicturesWizardPageFrame;
class TAddToDBWelcomeWizardPageFrame;

// What a command hands to the add-to-database wizard.
struct TAddToDBWizardRequest {
    enum TSource {
        NoFiles,   // the user adds files and folders on the files page
        Selection, // the explorer's selected files and its folder (SetFiles)
        Gathered,  // the files gathered from a folder (CreateWithFiles)
    };
    QWidget *Owner = nullptr;
    TSource Source = NoFiles;
    QStringList Files;
    QString Folder;
    // Selection: the folder's pictures with its subfolders, or of the folder alone.
    bool RecursePictures = true;
    // The library and volume focused in the database view; -1 for none.
    int LibraryId = -1;
    int VolumeId = -1;
};

// Audio files and folders into the library: the files page, the library and
// volume they belong to (skipped when a chosen one exists), the run that stores
// them, then the albums they brought with a proposed picture each, stored with
// Finish together with the volume's folders.
//
// The pages: 0 welcome, 1 files, 2 progress (the run happens on entering it),
// 3 pictures, 4 library/volume, 5 picture progress. The wizard reaches the
// library through the GUI context. IsFinishing tells the caller that Finish ran;
// the wizard posts no event itself. A run that fails ends on its page (the base).
class TAddToDBWizardDialog : public TAddToDBWizardDialogBase {
    Q_OBJECT
public:
    enum TPage {
        WelcomePageIndex,
        FilesPageIndex,
        ProgressPageIndex,
        PicturesPageIndex,
        LibraryVolumePageIndex,
        PictureProgressPageIndex
    };

    explicit TAddToDBWizardDialog(QWidget *owner = nullptr);
    // The files become rows; the folder's pictures (with its subfolders, unless it
    // is a mount root) are candidates, and the folder becomes one of the volume's.
    static TAddToDBWizardDialog *CreateWithFiles(QWidget *owner, const QStringList &files,
                                                 const QString &folder);
    // Remembers the chosen library and volume and "&Do not add existing files";
    // the management module's progress handler points nowhere from now on.
    ~TAddToDBWizardDialog() override;

    // The files replace the rows; the folder's pictures are candidates, through its
    // subfolders only with recursePictures. The folder does not become the volume's.
    void SetFiles(const QStringList &files, const QString &folder, bool recursePictures);
    // The preset library and volume (-1 for none), set before the wizard is shown.
    void SetLibraryId(int id) { m_presetLibraryId = id; }
    void SetVolumeId(int id) { m_presetVolumeId = id; }
    int PresetLibraryId() const { return m_presetLibraryId; }
    int PresetVolumeId() const { return m_presetVolumeId; }

    // Creates, feeds and shows the wizard modally; true when files were added (Finish
    // ran, or a run that failed part-way had added some), on which the caller
    // refreshes its views.
    static bool ExecuteAddToDBWizard(const TAddToDBWizardRequest &request);

    // ---- IAddToDBWizard
    bool HasFiles() override;
    bool GetAvoidDuplicates() override;
    void ReadPictureOptions() override;

    // ---- the wizard
    void StartWizard() override;
    void ShowCurrentPage() override;
    void FinishWizard() override;

    // Pictures extracted from the tags, or picture files found in the folders for
    // albums the run brought.
    bool HasPicturesToHandle();
    bool LookupPictures() const { return m_lookupPictures; }
    bool LookForAPIC() const { return m_lookForAPIC; }

    TAddToDBWelcomeWizardPageFrame *WelcomePage() const { return m_welcomePage; }
    TAddToDBFilesWizardPageFrame *FilesPage() const { return m_filesPage; }
    TAddToDBPicturesWizardPageFrame *PicturesPage() const { return m_picturesPage; }

private:
    // Entering the progress page: the files go in, then the pictures page or the end.
    void runAdding();
    // False when storing failed (the picture progress page says so).
    bool storePictures();
    void storeChoices();
    TRegZelvar &settings();

    TAddToDBWelcomeWizardPageFrame *m_welcomePage = nullptr;
    TAddToDBFilesWizardPageFrame *m_filesPage = nullptr;

    int m_presetLibraryId = -1;
    int m_presetVolumeId = -1;
    bool m_lookupPictures = true;
    bool m_lookForAPIC = true;
    TRegZelvar m_ownSettings;
};
