#pragma once

#include "AbstractContainer.h"

#include "tageditor/core/TagEditorFieldRule.h"
#include "tageditor/core/TagEditorPictureList.h"

#include "foundation/gui/AbstractWizard.h"
#include "foundation/gui/AbstractWizardTypes.h"
#include "foundation/gui/WizardMainForm.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ICDDBHandler;
struct TCDDBTrackItem;
class ITagEditor;
class QAction;
class QMenu;
class QToolButton;
class TCLVCombo;
class TCLVMemo;
class TCLVSpeedButtonEdit;
class TImageList;
class TMP3Object;
class TSqlConnection;
class TStandardDatabaseDataModule;
class TTagEditorDatabaseRow;
class TTagEditorFieldWriter;
struct TDTETemplateContent;
struct TTagEditorFieldState;

// The tag editor's edit page: one audio file at a time in controls built from
// the tag-editor template, one field container per field. Loading fills the
// controls from the file's tag side files or the file itself; storing writes
// them into the side files (the dialog commits those into the files). The page
// reaches its dialog through ITagEditor, which its owner implements.
class TTagEditorEditWizardPageFrame : public TAbstractWizardPageFrame, public IScrollingFrame {
    Q_OBJECT
public:
    using TContainerList = std::vector<std::unique_ptr<TAbstractContainer>>;

    explicit TTagEditorEditWizardPageFrame(QWidget *owner);
    ~TTagEditorEditWizardPageFrame() override;

    int GetPreviousPageIndex() override;
    int GetNextPageIndex() override;

    // --- tabs and fields
    // W, the width the builders give the fields; the page's width - 18 until set.
    void SetFieldWidth(int width) { m_fieldWidth = width; }
    // The width of the fields' captions, one for the whole page: the widest
    // caption the fields need, at least the designed 100 pixels, so that every
    // field's editor starts at the same left.
    int LockWidth() const { return m_lockWidth; }
    int FieldWidth() const;
    // The three picture slots (front, back, other): the English picture-type
    // name of each and the caption of its keep box. Set before the picture field
    // is built; "Other" for all three until then.
    void SetPictureSlotNames(const std::array<QString, 3> &typeNames, const std::array<QString, 3> &captions);
    int AddTab(const QString &tabName);
    int FindTab(const QString &tabName) const;
    void ClearTabs();
    void ShowTab(int index);
    int TabCount() const { return int(m_tabs.size()); }
    TTabParentControl *Tab(int index) const;
    int ShownTab() const { return m_shownTab; }

    // The builders. A tab index that names no tab puts the field on the first
    // tab; a code already on the page is skipped.
    void AddComboField(const QString &code, const QString &displayName, int tabIndex);
    void AddMaskField(const QString &code, const QString &displayName, int tabIndex);
    void AddTrackField(const QString &code, const QString &displayName, int tabIndex);
    void AddBPMField(const QString &code, const QString &displayName, int tabIndex);
    void AddPictureField(const QString &code, const QString &displayName, int tabIndex);
    void AddYearField(const QString &code, const QString &displayName, int tabIndex);
    void AddGenreField(const QString &code, const QString &displayName, int tabIndex);
    void AddMemoField(const QString &code, const QString &displayName, int tabIndex);
    void AddStaticField(const QString &code, const QString &displayName, int tabIndex);
    void AddURLField(const QString &code, const QString &displayName, int tabIndex);
    void AddPeopleListField(const QString &code, const QString &displayName, int tabIndex);
    // One tab per template tab, then every field in use by its type, its tab
    // found by its id; types 4, 5, 6 and unknown ones build nothing. Shows tab 0.
    void BuildFields(const TDTETemplateContent &content);

    // Exit handler of combos, picture descriptions and genre fields.
    void DoCapitalize(QObject *sender);
    // The capitaliser's form when the dialog's "Capitalizer" is on.
    QString Capitalize(const QString &text);
    void RepaintBPMButtons();

    // --- loading and saving
    void ClearFields(bool keepTrack);
    void LoadFields(const QString &fileName, const QString &cacheGuid, int direction,
                    bool autoOriginalFileName, bool autoTrackNumbering, bool autoSortOrder, bool isFirstFile,
                    int databaseId, bool notExisted, bool autoTotalTracks, int fileCount, int fileIndex);
    void StoreCurrentFile(bool saveID31, bool saveLyrics3);
    // After the subtrack wizard wrote the current file: its mix tag goes into the
    // file's ID3v2 side file, so that Finish does not put the old one back.
    void TakeMixTagFromFile();
    void SaveFields(TMP3Object &tag);
    bool IsAnyFieldModified() const;
    // What the fields show once the file is loaded, with everything the loading
    // itself changed (capitaliser, file name to tag, sort orders); the user's own
    // edits are what differs from it.
    void MarkFieldsAsLoaded();
    bool IsEditedSinceLoad() const;
    void AutoAssignSortOrders();
    void SetTrackTotals(int total);
    void CommitFocusedCombo();
    TAbstractContainer *FindContainer(const QString &code) const;
    bool IsFieldEditable(const QString &code) const;
    void GetFieldText(const QString &code, QString &text) const;
    void DisableNonOggFields();
    void EnableAllFields();

    // --- database mode: a file missing on disk without side files is shown from
    // its library row, and its ID3v2 side file is built on that row.
    void LoadFromDatabase(int databaseId, bool autoTrackNumbering, int direction, bool isFirstFile,
                          bool autoSortOrder);
    // The row's frames into the tag; false when the row cannot be read.
    bool BuildTagFromDatabase(TMP3Object &tag);
    qint64 GetDatabaseSongLength();
    qint64 GetDatabaseFileSize();
    int GetDatabaseBitRate();
    // The last database load found no row: the fields stay cleared and nothing is
    // stored for the file.
    bool RowMissing() const { return m_rowMissing; }

    // "All >>": from now on the ID3v1 and Lyrics3 side files take every field.
    void SetAllMode() { m_allMode = true; }
    bool AllMode() const { return m_allMode; }
    bool OggRestricted() const { return m_oggRestricted; }
    bool DatabaseMode() const { return m_databaseMode; }
    QString CurrentFile() const { return m_currentFile; }
    QString TempFolder() const { return m_tempFolder; }
    const TContainerList &Containers() const { return m_containers; }
    // One entry per picture of the current file.
    const std::vector<TAttachedPicture> &AttachedPictures() const { return m_pictures.Entries(); }
    // The picture each slot shows: its entry, -1 for none.
    int PictureInSlot(int slot) const { return m_pictures.InSlot(slot); }
    const QStringList &PictureTypeNames() const { return m_pictureTypeNames; }

    // The page's commands by their component names.
    QAction *Action(const QString &name) const;
    QMenu *Menu(const QString &name) const;
    // The filter of the picture open dialog.
    static QString PictureOpenFilter();

    // --- pictures: slot 0 front, 1 back, 2 other
    // Picture files above this size are refused.
    static constexpr qint64 MaxPictureBytes = 6144000;
    void AddPictureFromFile(int slot);
    void ExtractPicture(int slot);
    void RemovePicture(int slot);
    void ReloadPicture(int slot);
    void EditPicture(int slot);
    void GetPictureFromPlugin(int slot, int pluginIndex);
    // The picture commands are for MPEG files only.
    void UpdatePictureActions();
    // The first picture of the type, null when there is none.
    TAttachedPicture *FindAttachedPicture(const QString &typeName) { return findAttachedPicture(typeName); }
    void AddAttachedPicture(const QString &description, const QString &typeName, const QString &fileName,
                            const QString &format);
    // Deletes the first picture of the type.
    void DeleteAttachedPicture(const QString &typeName);
    QString SlotTypeName(int slot) const { return m_slotTypeNames[size_t(slot)]; }
    // The pictures this page wrote into the temporary folder; removed with the page.
    const QStringList &ExtractedPictureFiles() const { return m_extractedFiles; }

    // --- lyrics, biography and plug-in menus
    void BuildPluginMenus();
    void LoadMemoText(const QString &code);
    void SaveMemoText(const QString &code);
    void ShowPluginMenu(const QString &code);
    void GetLyricsFromPlugin(int pluginIndex);
    void GetBiographyFromPlugin(int pluginIndex);
    void AddTimeStamp();
    void DeleteTimeStamp();

    // --- BPM, links and people lists
    // The mode stored in "Min BPM": 0 manual, 50, 80 or 120 the slowest tempo the
    // analysis looks for.
    void SetBPMMode(int mode);
    void ApplyBPMMode();
    void GetBPM();
    void CountBPM();
    void AutoBPM();
    void OpenURLField(const QString &code);
    void EditPeopleList(const QString &code);
    void ScrollBy(int delta) override;
    // As wide as the built tabs need, so that no control of theirs lies past the page's edge.
    QSize minimumSizeHint() const override;

    // --- CDDB look-up
    void LookupCDDB();

private:
    // --- construction
    void createCommands();
    QAction *addCommand(const QString &name, const QString &caption, const QString &category = QString());
    QMenu *addMenu(const QString &name);
    ITagEditor *tagEditor() const;
    QString tagEditorText(int number) const;
    QString tagEditorStringsText(int number) const;

    // --- builders
    static constexpr int DesignedLockWidth = 100;
    // A left of the design right of the captions, moved with the caption column:
    // the design's editors start at 118.
    int columnX(int designedLeft) const;
    // The caption column for the fields of the template: wide enough for each.
    void fitLockWidth(const TDTETemplateContent &content);
    TTabParentControl *fieldTab(const QString &code, int tabIndex);
    template <class TControl> TControl *placeControl(TTabParentControl *tab, const QString &name);
    void anchorRight(QWidget *control);
    template <class TContainer>
    TContainer *addContainer(QWidget *control, const QString &code, const QString &displayName);
    void fillComboItems(TCLVCombo *combo, const QString &code);
    // The line-and-button field of links and people lists.
    TCLVSpeedButtonEdit *placeButtonEdit(TTabParentControl *tab, const QString &name,
                                         const QString &displayName);
    void buildPictureSlot(TTabParentControl *tab, int slot, const QString &code,
                          TPictureContainer *container);
    void layoutTab(TTabParentControl *tab);
    // The width the tab's controls need: where its placed controls end, and for a field
    // anchored at both sides its caption column and some room for its editor.
    int neededWidth(const TTabParentControl &tab) const;
    void fitAnchored(QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void connectCommands();

    // --- loading
    void loadField(TAbstractContainer &container, const TMP3Object &tag, bool autoOriginalFileName,
                   bool autoSortOrder);
    void loadTrack(TTrackContainer &container, const TMP3Object &tag, bool autoTrackNumbering,
                   bool isFirstFile, int direction);
    void loadPartOfSet(TTrackContainer &container, const TMP3Object &tag);
    void loadMask(TMaskEditContainer &container, const QString &value, bool bpm);
    void loadFromRow(TAbstractContainer &container, const TTagEditorDatabaseRow &row, bool autoTrackNumbering,
                     int direction, bool isFirstFile, bool autoSortOrder);
    bool readDatabaseRow(TTagEditorDatabaseRow &row) const;
    void showCapitalised(TAbstractContainer &container, const QString &value);
    void fillFileData(TStaticContainer &container);
    void setFieldsEnabled(bool enabled);
    // Every value, mark and picture the fields show, as one text.
    QString shownFieldValues() const;
    void selectFocusedText();

    // --- saving
    TTagEditorFieldState fieldState(const TAbstractContainer &container) const;
    void listValue(const TTagEditorFieldRule &rule, TAbstractContainer &container, const QString &text);
    void fillID31(TMP3Object &tag);
    void fillLyrics3(TMP3Object &tag);
    enum class TSideFile { ID32, ID31, Lyrics3 };
    QString sideFileName(TSideFile kind) const;

    // --- pictures
    void keepLockedPictures();
    void loadPictures(TPictureContainer &container, TMP3Object &tag);
    void savePictures(const TPictureContainer &container, TMP3Object &tag);
    void showPicturePreview(QLabel *image, const QString &fileName);
    void clearPicturePreview(QLabel *image);
    TAttachedPicture *findAttachedPicture(const QString &typeName);
    // The picture the slot shows, null for none.
    TAttachedPicture *slotPicture(int slot);
    TPictureContainer *pictureContainer() const;
    // Attaches the file to the slot unless it is too large (the message then).
    void attachPictureFile(int slot, const QString &fileName, const QString &tooLargeText);
    bool showSlotPicture(int slot, const QString &fileName);
    void deleteExtractedPictures();

    // --- memos, plug-ins, CDDB
    TCLVMemo *memo(const QString &code) const;
    void addPluginItem(QMenu *menu, const QString &name, int pluginIndex, int imageIndex,
                       const std::function<void(int)> &handler);
    void showNothingFound();
    void applyCDDBResult(const TCDDBTrackItem &result, int fileIndex);

    // --- state
    TContainerList m_containers;
    std::vector<std::unique_ptr<TTabParentControl>> m_tabs;
    TTagEditorPictureList m_pictures;
    QStringList m_pictureTypeNames;
    std::array<QString, 3> m_slotTypeNames;
    std::array<QString, 3> m_slotCaptions;
    TStandardDatabaseDataModule *m_standardData = nullptr;
    QString m_tempFolder;
    // Where the files' tag side files go: the folder the start sweeps after a crash.
    QString m_sideFileFolder;
    QString m_currentFile;
    QString m_loadedFieldValues;
    QString m_cacheGuid;
    bool m_hasID32Side = false;
    bool m_hasID31Side = false;
    bool m_databaseMode = false;
    bool m_rowMissing = false;
    bool m_notExisted = false;
    int m_fileIndex = 0;
    int m_databaseId = -1;
    bool m_autoSortOrder = false;
    bool m_allMode = false;
    qint64 m_durationSeconds = 0;
    qint64 m_fileSize = 0;
    int m_bitRate = 0;
    bool m_oggRestricted = false;
    TTagEditorLoadedValues m_loadedValues;
    int m_fieldWidth = -1;
    int m_neededWidth = 0;
    int m_lockWidth = DesignedLockWidth;
    int m_shownTab = -1;
    std::vector<QPointer<QAbstractButton>> m_bpmButtons;
    TImageList *m_images = nullptr;
    QMenu *m_slotMenus[3] = {};
    QMenu *m_slotPluginMenus[3] = {};
    QPointer<QToolButton> m_slotPluginButtons[3];
    QMenu *m_bpmMenu = nullptr;
    QStringList m_extractedFiles;
};
