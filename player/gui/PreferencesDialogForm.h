#pragma once

// The player's settings window: the values of the settings object, the sound
// output, the file types the player opens, the language and the loaded plug-ins.
// It writes nothing until the window that opened it calls StoreSettings after OK.

#include "player/gui/OrsenMainFormUnit.h"

#include "foundation/gui/DialogBase.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TOrsenDataModule;

class TPreferencesDialogBaseForm : public TDialogBaseForm, public IOrsenPreferencesDialog {
    Q_OBJECT
public:
    // The output types offered: a device, or none.
    static constexpr int kSoundDeviceItem = 0;
    static constexpr int kNoSoundItem = 1;
    static constexpr std::array<int, 5> kOutputRates = {48000, 44100, 22050, 11025, 8000};
    // What the file-type boxes stand for, in their order.
    static constexpr std::array<const char *, 6> kFileTypeExtensions = {".mp3", ".wma", ".ogg",
                                                                        ".m3u", ".pls", ".bpl"};

    // The file-type boxes are read from the desktop's associations here.
    TPreferencesDialogBaseForm(QWidget *owner, TOrsenDataModule &module, bool globalHotKeysAvailable);
    ~TPreferencesDialogBaseForm() override;

    // --- IOrsenPreferencesDialog --------------------------------------------------
    bool Execute() override;
    // True when output type, device, mixer, rate or buffer size differs from what
    // the window was shown with (the rate: from the rate the engine runs at).
    bool SoundSettingsChanged() const override;
    // Applies the file types, then writes every setting and the language.
    void StoreSettings() override { ApplySettings(); }
    void ApplySettings();

    // Track bar positions and stored opacities.
    static int OpacityPosition(int storedOpacity);
    static int StoredOpacity(int position);
    // The output-type item of a stored type (-1: none), and the type an item stores.
    static int OutputTypeItem(int storedType);
    static int OutputTypeValue(int item);

    QString LanguagesFolder() const { return m_languagesFolder; }
    QStringList LanguageFiles() const { return m_languageFiles; }

    // --- components (objectNames as the language file names them) ----------------
    QTabWidget *PageControl1 = nullptr;
    QWidget *GeneralTabSheet = nullptr;
    QWidget *PlayingInfoTabSheet = nullptr;
    QWidget *PlayerTabSheet = nullptr;
    QWidget *PLMTabSheet = nullptr;
    QWidget *LanguageTabSheet = nullptr;
    QWidget *AboutTabSheet = nullptr;

    QGroupBox *PlayerBehaviourGroupBox = nullptr;
    QCheckBox *FadeWhenClosingCheckBox = nullptr;
    QCheckBox *ScreenSnapCheckBox = nullptr;
    QCheckBox *ShowTrackNumberCheckBox = nullptr;
    QCheckBox *RepeatPlaylistCheckBox = nullptr;
    QCheckBox *PlayerOnTopCheckBox = nullptr;
    QCheckBox *UseTransparencyCheckBox = nullptr;
    QSlider *OpacityTrackBar = nullptr;
    QLabel *HotKeysLabel = nullptr;
    QGroupBox *PicturesGroupBox = nullptr;
    QLabel *PictureTypeLabel = nullptr;
    QComboBox *PictureTypeComboBox = nullptr;
    QRadioButton *DisplayInternalPictureRadioButton = nullptr;
    QRadioButton *OwnPictureRadioButton = nullptr;
    QLineEdit *OwnPictureEdit = nullptr;
    QPushButton *Button2 = nullptr;

    QPlainTextEdit *NowPlayingMemo = nullptr;
    QLabel *PlaceholdersLabel1 = nullptr;
    QLabel *PlaceholdersLabel2 = nullptr;
    QCheckBox *PopupHintsCheckBox = nullptr;

    QLabel *OutputTypeLabel = nullptr;
    QComboBox *OutputTypeComboBox = nullptr;
    QLabel *OutputDeviceLabel = nullptr;
    QComboBox *OutputDeviceComboBox = nullptr;
    QLabel *MixerLabel = nullptr;
    QComboBox *MixerComboBox = nullptr;
    QLabel *OutputRateLabel = nullptr;
    QComboBox *OutputRateComboBox = nullptr;
    QLabel *BufferSizeLabel = nullptr;
    QSpinBox *BufferSizeSpinEdit = nullptr;
    QLabel *MillisecondsLabel = nullptr;
    QCheckBox *NotifyClientsCheckBox = nullptr;

    QGroupBox *PlaylistManagerGroupBox = nullptr;
    QCheckBox *UseFilenameToTagCheckBox = nullptr;
    QCheckBox *ShowLinesCheckBox = nullptr;
    QCheckBox *PicturesInPLMCheckBox = nullptr;
    QGroupBox *FiletypesGroupBox = nullptr;
    // MP3, WMA, OGG, then the hidden M3U, PLS, BPL.
    std::array<QCheckBox *, 6> FileTypeCheckBoxes{};

    QGroupBox *ActiveLanguageGroupBox = nullptr;
    QComboBox *LanguageComboBox = nullptr;
    QGroupBox *PluginsGroupBox = nullptr;
    QTreeWidget *PluginListView = nullptr;
    QToolButton *ConfigureButton = nullptr;

    QLabel *VersionLabel = nullptr;
    QToolButton *HelpLink = nullptr;
    QToolButton *WebsiteLink = nullptr;
    QToolButton *BugReportLink = nullptr;
    QToolButton *FeedbackLink = nullptr;

    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QFileDialog *OpenDialog = nullptr;

    // ActionList1
    QAction *actViewHelp = nullptr;
    QAction *actVisitWebsite = nullptr;
    QAction *actReportBug = nullptr;
    QAction *actSendFeedback = nullptr;
    QAction *actConfigPlugin = nullptr;

    // --- handlers -----------------------------------------------------------------
    void Button2Click();
    void UpdateOwnPictureEdit();
    void UseTransparencyCheckBoxClick();
    void PluginListViewSelectItem();
    void actConfigPluginExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void fitPages();
    QWidget *buildGeneralPage();
    QWidget *buildPlayingInfoPage();
    QWidget *buildPlayerPage();
    QWidget *buildPlaylistManagerPage();
    QWidget *buildLanguagePage();
    QWidget *buildAboutPage();
    void readFileTypes();
    void FormCreate();
    void FormShow();
    void ShowSoundSettings();
    void FillOutputDevices();
    void FillLanguages();
    void FillPlugins();
    void applyFileTypes();
    // The values OK would store; the stored ones where a list has no selection.
    int chosenOutputType() const;
    int chosenDriverIndex() const;
    int chosenOutputRate() const;

    TOrsenDataModule &m_module;
    QStringList m_languageFiles;
    QString m_languagesFolder;
    struct SoundSnapshot {
        int OutputType = 0;
        int DriverIndex = 0;
        int Mixer = 0;
        int OutputRate = 0;
        int BufferSize = 0;
    } m_snapshot;
    // The engine named no output device: the device list only says so.
    bool m_noOutputDevice = false;
};
