#pragma once

#include "SettingsPage.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidgetItem;
class TCLVFolderDialog;
class TWindowsXPStaticListView;

// The general page (page 1): tag writing, the language and the file-manager
// extension.
class TGeneralSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TGeneralSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    // The class id of the extension's folder handler.
    static QString ShellExtensionClassId()
    {
        return QStringLiteral("{991A7984-AEDE-485E-BB56-7E5DD40F3A11}");
    }
    static QString ShellExtensionLibraryName() { return QStringLiteral("libzvshellext.so"); }
    // The extension library in the program's library folders (the first that
    // holds it; else where the first would hold it).
    static QString ShellExtensionLibrary();

    // Asks for a language file, stores it at once and ends the program.
    void ChangeLanguage();
    void RegisterShellExtension();
    void UnregisterShellExtension();
    void UpdateShellExtActions();

    QCheckBox *ShowStartPageCheckBox = nullptr;
    QCheckBox *CompressDatabaseCheckBox = nullptr;
    QRadioButton *ID3v23RadioButton = nullptr;
    QRadioButton *CompatibleRadioButton = nullptr;
    QRadioButton *ID3v24RadioButton = nullptr;
    QSpinBox *PaddingSpinEdit = nullptr;
    QCheckBox *SaveTDTGCheckBox = nullptr;
    QCheckBox *OverrideReadonlyCheckBox = nullptr;
    QLabel *LanguageLabel = nullptr;
    QPushButton *ChangeLanguageButton = nullptr;
    QPushButton *RegisterButton = nullptr;
    QPushButton *UnregisterButton = nullptr;

private:
    void showLanguage();
};

// Page 2: what the player gets and how the mini player shows time.
class TPlayerSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TPlayerSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    QButtonGroup *TransferGroup = nullptr;
    QButtonGroup *TimeModeGroup = nullptr;
};

// Page 3: the program's folders.
class TPathsSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TPathsSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    // Lets the user pick the selected row's folder (nothing on the heading row).
    void ChangePath();
    // The folder of a row (0 the heading, 1 to 9 the folders).
    QString Folder(int row) const;

    // The heading is a caption row.
    TWindowsXPStaticListView *PathsListView = nullptr;
    QPushButton *ChangePathButton = nullptr;
    TCLVFolderDialog *FolderDialog = nullptr;

private:
    void changePathOf(QTreeWidgetItem *item);
};

// Page 17: how lists and toolbars look.
class TVisualSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TVisualSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    QCheckBox *ItalicizeCheckBox = nullptr;
    QCheckBox *SmallIconsCheckBox = nullptr;
};

// Page 19: taskbar and notification area.
class TTaskbarSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TTaskbarSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    QButtonGroup *VisibleGroup = nullptr;
    QButtonGroup *MinimizedGroup = nullptr;
};

// Page 20: what both explorers share.
class TExplorersSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TExplorersSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    QCheckBox *AutoSelectCheckBox = nullptr;
    QCheckBox *TreeLinesCheckBox = nullptr;
    QCheckBox *SideBarCheckBox = nullptr;
    QCheckBox *XPSortingCheckBox = nullptr;
    QComboBox *Picture1ComboBox = nullptr;
    QComboBox *Picture2ComboBox = nullptr;
    QCheckBox *ShowSummaryCheckBox = nullptr;
    QRadioButton *ScaleNoneRadioButton = nullptr;
    QRadioButton *ScaleBilinearRadioButton = nullptr;
};
