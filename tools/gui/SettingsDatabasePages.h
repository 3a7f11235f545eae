#pragma once

#include "SettingsPage.h"

#include <QList>
#include <QTreeWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TCLVFolderDialog;

// The default actions of the explorers' drop-down tool buttons: a bold heading
// per button, under it one radio-like row per action. A group without a checked
// row gives -1.
class TSettingsActionTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TSettingsActionTree(QWidget *parent = nullptr);

    // The heading and option captions are "PreferencesToolBaseForm" texts; the
    // new group's index.
    int AddGroup(int headingText, const QList<int> &optionTexts);
    // Checks the option with the number; any other number checks none.
    void SetChoice(int group, int option);
    int Choice(int group) const;
    int GroupCount() const { return topLevelItemCount(); }

private:
    void itemChecked(QTreeWidgetItem *item);
};

// Page 21: the audio file explorer.
class TFileExplorerSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TFileExplorerSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    QCheckBox *GridCheckBox = nullptr;
    QCheckBox *RecurseCheckBox = nullptr;
    QCheckBox *HiddenFoldersCheckBox = nullptr;
    QCheckBox *MiniPlayerCheckBox = nullptr;
    QComboBox *ActionComboBox = nullptr;
    TSettingsActionTree *ActionTree = nullptr;
};

// Page 22: the database explorer.
class TDatabaseExplorerSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TDatabaseExplorerSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    QCheckBox *GridCheckBox = nullptr;
    QCheckBox *DetectTagsCheckBox = nullptr;
    QCheckBox *MiniPlayerCheckBox = nullptr;
    QCheckBox *CopyRecToRelCheckBox = nullptr;
    QCheckBox *FilterFileListsCheckBox = nullptr;
    QButtonGroup *AlbumSplitGroup = nullptr;
    QComboBox *ActionComboBox = nullptr;
    TSettingsActionTree *ActionTree = nullptr;
};

// Page 23.
class TAlbumViewSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TAlbumViewSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    QCheckBox *SummaryCheckBox = nullptr;
    QCheckBox *FilterCheckBox = nullptr;
    QCheckBox *ArtistModeCheckBox = nullptr;
};

// Page 24: the filter and the order and visibility of the predefined groupings.
class TCustomViewSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TCustomViewSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    // The caption of a grouping's row.
    static QString GroupingCaption(int grouping);

    void MoveUp();
    void MoveDown();
    void Toggle();

    QCheckBox *FilterCheckBox = nullptr;
    QTreeWidget *OrderList = nullptr;
    QPushButton *UpButton = nullptr;
    QPushButton *DownButton = nullptr;
    QPushButton *ToggleButton = nullptr;

private:
    void updateButtons();
    void move(int by);
};

// Page 25.
class TSearchViewSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TSearchViewSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    QRadioButton *SimpleRadioButton = nullptr;
    QRadioButton *AdvancedRadioButton = nullptr;
    QCheckBox *ExactMatchCheckBox = nullptr;
    QCheckBox *SubtracksCheckBox = nullptr;
};

// Page 30: what adding files to the library does with pictures.
class TAddToDatabaseSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TAddToDatabaseSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    void Browse();

    QCheckBox *LookupPicturesCheckBox = nullptr;
    QCheckBox *LookForAPICCheckBox = nullptr;
    QComboBox *APICTypeComboBox = nullptr;
    QCheckBox *CopyCoversCheckBox = nullptr;
    QLabel *DestinationLabel = nullptr;
    QLineEdit *DestinationEdit = nullptr;
    QPushButton *BrowseButton = nullptr;
    TCLVFolderDialog *FolderDialog = nullptr;

private:
    void updateDestination();
};

// Page 34.
class TSyncVolumeSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TSyncVolumeSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    QCheckBox *DeleteOnSyncCheckBox = nullptr;
    QCheckBox *ViewReportCheckBox = nullptr;
};

// Page 6: the picture exclude list (kept in the standard database) and matching.
class TPicturesSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TPicturesSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    void AddWord();
    void EditWord();
    void RemoveWord();

    QListWidget *ExcludeList = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *EditButton = nullptr;
    QPushButton *RemoveButton = nullptr;
    QSpinBox *ThresholdSpinEdit = nullptr;
    QCheckBox *ExactMatchingCheckBox = nullptr;
    QSpinBox *QualitySpinEdit = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateButtons();
    bool askWord(QString &word);
};

// The explorer, album, custom, search, add-to-database, synchronize and pictures
// pages.
void RegisterDatabaseSettingsPages();
