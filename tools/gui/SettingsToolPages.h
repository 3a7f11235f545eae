#pragma once

#include "SettingsPage.h"

#include "mainwindow/core/ListRowColours.h"

#include <QList>
#include <QString>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TCLVHTMLColorEditEx;
class TColorPickerButton;

// A labelled colour: the digits RRGGBB and a picker whose choice they take.
struct TSettingsColorRow {
    QLabel *Label = nullptr;
    TCLVHTMLColorEditEx *Edit = nullptr;
    TColorPickerButton *Picker = nullptr;

    // A stored colour reference (red in the low byte) into the edit, then the
    // picker from the edit.
    void Show(qint32 colour);
    qint32 Colour() const;

private:
    qint32 m_loaded = 0;
    std::optional<QString> m_loadedText;
};

// Page 27: the tag editor's options, picture formats and first page.
class TTagEditorSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TTagEditorSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    // Opens the picture-formats dialog; its choice is stored by the dialog at once.
    void ChangePictureFormats();

    QCheckBox *SaveID31CheckBox = nullptr;
    QCheckBox *SaveL32CheckBox = nullptr;
    QCheckBox *AutoIncTrackCheckBox = nullptr;
    QCheckBox *AutoTotalTrackCheckBox = nullptr;
    QCheckBox *AutoSortOrderCheckBox = nullptr;
    QCheckBox *OrgFilenameCheckBox = nullptr;
    QCheckBox *AutoPlayCheckBox = nullptr;
    QCheckBox *AutoBPMCheckBox = nullptr;
    QCheckBox *SimpleGenreCheckBox = nullptr;
    QList<QLabel *> PictureFormatLabels;
    QPushButton *ChangeFormatsButton = nullptr;
    QRadioButton *WelcomeRadioButton = nullptr;
    QRadioButton *DesignerRadioButton = nullptr;
    QRadioButton *EditPageRadioButton = nullptr;

private:
    void showPictureFormats();
};

// Page 28.
class TCDDBWizardSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TCDDBWizardSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    QCheckBox *SkipWelcomeCheckBox = nullptr;
    QButtonGroup *TOCModeGroup = nullptr;
    QCheckBox *PaddingCheckBox = nullptr;
    QCheckBox *SortOrderCheckBox = nullptr;
};

// Page 29.
class TRenameWizardSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TRenameWizardSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    QCheckBox *SkipWelcomeCheckBox = nullptr;
    // Ids 1 to 3, the stored modes.
    QButtonGroup *ModeGroup = nullptr;
};

// Page 31.
class TMPEGAnalyzerSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TMPEGAnalyzerSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    // Good, medium, poor, bad.
    QList<TSettingsColorRow> ColorRows;
    QCheckBox *BackupCheckBox = nullptr;
};

// Page 32.
class TAlbumReportSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TAlbumReportSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    // Puts the code in at the caret, before any selected text, caret after it.
    void InsertCode(const QString &code);

    QCheckBox *IncludeDetailsCheckBox = nullptr;
    QComboBox *TitleItemComboBox = nullptr;
    QLineEdit *DetailFormatEdit = nullptr;
    QToolButton *CodesButton = nullptr;
    QMenu *CodesMenu = nullptr;
    QCheckBox *UseSymbolsCheckBox = nullptr;
    QCheckBox *RowColoringCheckBox = nullptr;
    TSettingsColorRow OddRow;
    TSettingsColorRow EvenRow;
};

// Page 33.
class TPlaylistExportSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TPlaylistExportSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    QLineEdit *FormatEdit = nullptr;
};

// Page 5: proxy values and the CDDB account.
class TInternetSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TInternetSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    // Opens the CDDB client's profile dialog; what it stores stays.
    void RegisterCDDB();

    QCheckBox *UseProxyCheckBox = nullptr;
    QLineEdit *AddressEdit = nullptr;
    QSpinBox *PortSpinEdit = nullptr;
    QLineEdit *UserEdit = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QLabel *AccountLabel = nullptr;
    QPushButton *RegisterButton = nullptr;

private:
    QString m_loadedPassword;
};

// Page 18: the row colours of the file lists.
class TGridColorsSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TGridColorsSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    // In the order of ListRowColourNames.
    QList<TSettingsColorRow> ColorRows;
};

// The tag editor, wizard, analyzer, report, export, internet and grid-colour pages.
void RegisterToolSettingsPages();
