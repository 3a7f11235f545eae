#pragma once

#include "database/gui/AddToDBWizard.h"
#include "discs/core/CDDBHandlerUnit2.h"
#include "foundation/core/ToolFileList.h"
#include "foundation/gui/AbstractWizard.h"
#include "foundation/gui/AbstractWizardWelcomePage.h"
#include "mainwindow/gui/ToolInterfaces.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TSelectLibraryVolumePageFrame;
struct TAudioCDItem;

class TAddAudioCDWelcomePageFrame : public TAbstractWizardWelcomePageFrame {
    Q_OBJECT
public:
    explicit TAddAudioCDWelcomePageFrame(QWidget *owner);
};

// Shown while the disc is looked up; neither Back nor Next.
class TAddAudioCDCDDBWizardPageFrame : public TAbstractWizardPageFrame {
    Q_OBJECT
public:
    explicit TAddAudioCDCDDBWizardPageFrame(QWidget *owner);
    int GetPreviousPageIndex() override { return NoPage; }
    int GetNextPageIndex() override { return NoPage; }
    QLabel *WaitLabel = nullptr;
};

// The tracks found, editable, with their .cda names and play times, and the
// album's picture.
class TAddAudioCDResultWizardPageFrame : public TAbstractWizardPageFrame {
    Q_OBJECT
public:
    // The list's columns in order.
    enum TColumn : int {
        TrackColumn,
        CDColumn,
        AlbumColumn,
        AlbumSortOrderColumn,
        ArtistColumn,
        ArtistSortOrderColumn,
        TitleColumn,
        TitleSortOrderColumn,
        SubTitleColumn,
        RemixColumn,
        ReleaseYearColumn,
        GenreColumn,
        LanguageColumn,
        CommentColumn,
        CopyrightColumn,
        LyricsColumn,
        BPMColumn,
        PathColumn,
        FileNameColumn,
        ColumnCount
    };
    // The row's track length in seconds, on its first column.
    static constexpr int LengthRole = Qt::UserRole + 1;

    explicit TAddAudioCDResultWizardPageFrame(QWidget *owner);
    int GetPreviousPageIndex() override { return NoPage; }
    int GetNextPageIndex() override { return FinishPage; }

    // One row per result of the handler, with the drive's track names and lengths.
    void Fill(const TCDDBHandler &handler);
    QList<TAudioCDItem> Items() const;
    QString DiscTitle() const { return m_discTitle; }
    // The column whose header was clicked last, -1 for none.
    int ChosenColumn() const { return m_chosenColumn; }
    void ChooseColumn(int column);
    // The focused row's value of the chosen column into every row.
    void Apply();
    void Browse();

    QLabel *LocatedDiscLabel = nullptr;
    QLabel *DiscTitleLabel = nullptr;
    QTreeWidget *ResultList = nullptr;
    QPushButton *ApplyButton = nullptr;
    QLabel *PictureLabel = nullptr;
    QLineEdit *PictureEdit = nullptr;
    QPushButton *BrowseButton = nullptr;

private:
    QString m_discTitle;
    int m_chosenColumn = -1;
};

// "Add Audio CD": the disc in the drive looked up and its tracks recorded in the
// library under a chosen volume, without copying any audio.
class TAddAudioCDWizardDialog : public TAbstractWizardDialog, public IAddToDBWizard, public IToolWindow {
    Q_OBJECT
public:
    enum TPage { WelcomePage = 0, LibraryPage = 1, QueryPage = 2, ResultPage = 3 };

    explicit TAddAudioCDWizardDialog(QWidget *owner = nullptr);
    ~TAddAudioCDWizardDialog() override;

    // IToolWindow
    int Execute() override { return exec(); }
    bool Changed() const override { return IsFinishing(); }

    // IAddToDBWizard
    int GetVolumeId() override { return m_volumeId; }
    bool HasFiles() override { return true; }
    bool IsLibraryVolumeChosen() override { return m_libraryId != -1 && m_volumeId != -1; }
    bool GetAvoidDuplicates() override { return true; }
    void SetLibraryVolume(int libraryId, int volumeId) override;
    void ReadPictureOptions() override {}

    void StartWizard() override;
    void ShowCurrentPage() override;
    void FinishWizard() override;

    TCDDBHandler &Handler() { return *m_handler; }
    TAddAudioCDWelcomePageFrame *Welcome() const { return m_welcome; }
    TSelectLibraryVolumePageFrame *LibraryVolume() const { return m_libraryVolume; }
    TAddAudioCDCDDBWizardPageFrame *Query() const { return m_query; }
    TAddAudioCDResultWizardPageFrame *Result() const { return m_result; }

private:
    void runQuery();

    TToolFileList m_files;
    std::unique_ptr<TCDDBHandler> m_handler;
    TAddAudioCDWelcomePageFrame *m_welcome = nullptr;
    TSelectLibraryVolumePageFrame *m_libraryVolume = nullptr;
    TAddAudioCDCDDBWizardPageFrame *m_query = nullptr;
    TAddAudioCDResultWizardPageFrame *m_result = nullptr;
    int m_libraryId = -1;
    int m_volumeId = -1;
    bool m_querying = false;
};
