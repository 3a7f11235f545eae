/*
 * Shows the player's settings in a tabbed dialog and writes the choices back when ApplySettings is
 * called. The constructor builds the pages and fills the plain controls from the settings; showing
 * the dialog translates the captions and then fills what depends on the running program: sound
 * settings, languages and plugins. A list whose stored value has no matching item stands at -1,
 * and the stored value then survives. m_snapshot holds the sound values from the time of showing,
 * so SoundSettingsChanged can still compare after ApplySettings has overwritten the settings.
 */
#include "PreferencesDialogForm.h"

#include "OrsenActions.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenHelpers.h"
#include "player/core/OrsenSettings.h"
#include "player/core/OrsenShellObject.h"

#include "foundation/core/LanguageManager.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "platform/LoggerUnit.h"
#include "platform/XmlDocument.h"
#include "platform/audio/AudioEngine.h"
#include "tagmodel/ID32Frames.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cfenv>
#include <cmath>
#include <exception>

namespace {

const QString kPreferencesCaption = QStringLiteral("Orsen");
const QString kLanguageIndexId = QStringLiteral("#Zelvar2_translation_file");
// The data role under which a plugin's row keeps its index in the loader's list. Qt leaves the
// roles from UserRole upwards to the program.
constexpr int kPreferencesPluginRole = Qt::UserRole + 1;

// Halves go to the even neighbour, as the settings file has always been written.
int preferencesRoundHalfEven(double value)
{
    const int previous = std::fegetround();
    // nearbyint follows the current rounding mode, so round-to-nearest is set for this one call
    // and the old mode is put back afterwards. In that mode 127.5 becomes 128 and 178.5 becomes
    // 178.
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return int(rounded);
}

QCheckBox *preferencesCheckBox(const char *name, const char *caption, QWidget *parent)
{
    auto *box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLabel *preferencesLabel(const char *name, const char *caption, QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QGroupBox *preferencesSection(const char *name, const char *caption, QWidget *parent)
{
    auto *box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QComboBox *preferencesList(const char *name, const QStringList &items, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->addItems(items);
    return list;
}

// A language index names its language and carries the translation files' id.
bool isPreferencesLanguageIndex(const QString &file)
{
    const Xml::Document document = Xml::Document::fromFile(file);
    if (document.isNull())
        return false;
    const Xml::Node root = document.documentElement();
    return !root.isNull() && root.attribute(QStringLiteral("id")) == kLanguageIndexId;
}

} // namespace

TPreferencesDialogBaseForm::TPreferencesDialogBaseForm(QWidget *owner, TOrsenDataModule &module,
                                                       bool globalHotKeysAvailable)
    : TDialogBaseForm(owner), m_module(module)
{
    // The order matters: the label, readFileTypes and FormCreate all need the controls that
    // buildForm creates.
    buildForm();
    // The label tells that hot keys are missing, hence the negation.
    HotKeysLabel->setVisible(!globalHotKeysAvailable);
    readFileTypes();
    FormCreate();
}

TPreferencesDialogBaseForm::~TPreferencesDialogBaseForm() = default;

void TPreferencesDialogBaseForm::buildForm()
{
    setObjectName(QStringLiteral("PreferencesDialogBaseForm"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);
    ATTitlePanel->SetTitle(QStringLiteral("Configure Orsen"));
    ATTitlePanel->SetCaption(QStringLiteral("Adjust Orsen's settings"));

    auto makeAction = [this](const char *name, const char *caption) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    // The actions come before the pages: the language page hands actConfigPlugin to its button,
    // and the about page hands the other four to its links.
    actViewHelp = makeAction("actViewHelp", "View Orsen's Help");
    actVisitWebsite = makeAction("actVisitWebsite", "Visit Orsen's Website");
    actReportBug = makeAction("actReportBug", "Report A Bug");
    actSendFeedback = makeAction("actSendFeedback", "Send Feedback");
    actConfigPlugin = makeAction("actConfigPlugin", "Configure");
    // Stays off until PluginListViewSelectItem finds a selected plugin that can be configured.
    actConfigPlugin->setEnabled(false);
    connect(actViewHelp, &QAction::triggered, this, [] { OrsenServices::ShowHelp(QString()); });
    connect(actVisitWebsite, &QAction::triggered, this, [] { OrsenServices::OpenHomePage(); });
    connect(actReportBug, &QAction::triggered, this, [] { OrsenServices::MailBugReport(); });
    connect(actSendFeedback, &QAction::triggered, this, [] { OrsenServices::MailSuggestion(); });
    connect(actConfigPlugin, &QAction::triggered, this, &TPreferencesDialogBaseForm::actConfigPluginExecute);

    PageControl1 = new QTabWidget(ClientArea);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The pages are created without a parent; addTab hands them to the tab widget, which owns them
    // from then on.
    GeneralTabSheet = buildGeneralPage();
    PageControl1->addTab(GeneralTabSheet, QStringLiteral("General"));
    PlayingInfoTabSheet = buildPlayingInfoPage();
    PageControl1->addTab(PlayingInfoTabSheet, QStringLiteral("Playing Information"));
    PlayerTabSheet = buildPlayerPage();
    PageControl1->addTab(PlayerTabSheet, QStringLiteral("Player"));
    PLMTabSheet = buildPlaylistManagerPage();
    // "&&" shows one ampersand.
    PageControl1->addTab(PLMTabSheet, QStringLiteral("Playlist Manager && Filetypes"));
    LanguageTabSheet = buildLanguagePage();
    PageControl1->addTab(LanguageTabSheet, QStringLiteral("Language && Plugins"));
    AboutTabSheet = buildAboutPage();
    PageControl1->addTab(AboutTabSheet, QStringLiteral("About Orsen"));

    auto *layout = new QVBoxLayout(ClientArea);
    layout->addWidget(PageControl1);
    AddOKCancelButtons(OKButton, CancelButton);

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setWindowTitle(QStringLiteral("Select picture"));
    OpenDialog->setDefaultSuffix(QStringLiteral("jpg"));
    OpenDialog->setNameFilters(
        {QStringLiteral("All pictures (*.jpg *.jpe *.jpeg *.png *.bmp *.psd *.ico)"),
         QStringLiteral("JPEG pictures (*.jpg *.jpe *.jpeg)"), QStringLiteral("PNG pictures (*.png)"),
         QStringLiteral("BMP pictures (*.bmp)"), QStringLiteral("Photoshop pictures (*.psd)"),
         QStringLiteral("Icons (*.ico)")});

    resize(545, 408 + ATTitlePanel->sizeHint().height());
    // Has to follow the creation of ClientArea's layout above, because it reads that layout's
    // margins.
    fitPages();
}

void TPreferencesDialogBaseForm::fitPages()
{
    // Every page's tab stays in sight, whatever the language's captions.
    const int tabs =
        PageControl1->tabBar()->sizeHint().width() + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
        ClientArea->layout()->contentsMargins().left() + ClientArea->layout()->contentsMargins().right() + 8;
    // The window is only widened, not narrowed: if the tabs need 600 and the width is 545, it
    // grows to 600, while a width of 700 stays. This makes it fit to be called again after
    // translation.
    if (width() < tabs)
        resize(tabs, height());
}

QWidget *TPreferencesDialogBaseForm::buildGeneralPage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("GeneralTabSheet"));

    PlayerBehaviourGroupBox = preferencesSection("PlayerBehaviourGroupBox", "Player Behaviour", page);
    FadeWhenClosingCheckBox = preferencesCheckBox("FadeWhenClosingCheckBox", "Fadeout when closing", page);
    ScreenSnapCheckBox = preferencesCheckBox("ScreenSnapCheckBox", "\"Snap\" to edges", page);
    ShowTrackNumberCheckBox =
        preferencesCheckBox("ShowTrackNumberCheckBox", "Show Track Number Before Title", page);
    RepeatPlaylistCheckBox =
        preferencesCheckBox("RepeatPlaylistCheckBox", "Repeat the playlist when it ends", page);
    PlayerOnTopCheckBox = preferencesCheckBox("PlayerOnTopCheckBox", "Player always on top", page);
    // Hidden, yet FormCreate still fills it and ApplySettings still stores it, so the stored
    // choice passes through the dialog unchanged.
    PlayerOnTopCheckBox->setVisible(false);
    UseTransparencyCheckBox = preferencesCheckBox("UseTransparencyCheckBox", "Use Transparency", page);
    OpacityTrackBar = new QSlider(Qt::Horizontal, page);
    OpacityTrackBar->setObjectName(QStringLiteral("OpacityTrackBar"));
    // Positions 4 to 10 stand for the stored opacities 102 to 255, see StoredOpacity, so the
    // dialog cannot store less than 102.
    OpacityTrackBar->setRange(4, 10);
    OpacityTrackBar->setPageStep(1);
    OpacityTrackBar->setTickPosition(QSlider::TicksBelow);
    HotKeysLabel =
        preferencesLabel("HotKeysLabel", "Global hot keys are not available on this desktop.", page);
    HotKeysLabel->setWordWrap(true);
    // toggled fires only when the state changes, which is why FormCreate also calls the handler
    // once by hand.
    connect(UseTransparencyCheckBox, &QCheckBox::toggled, this,
            &TPreferencesDialogBaseForm::UseTransparencyCheckBoxClick);

    // Adding a control to this grid moves it from the page, its first parent, to the group box
    // that carries the grid.
    auto *behaviour = new QGridLayout(PlayerBehaviourGroupBox);
    behaviour->addWidget(FadeWhenClosingCheckBox, 0, 0);
    behaviour->addWidget(ScreenSnapCheckBox, 1, 0);
    behaviour->addWidget(ShowTrackNumberCheckBox, 2, 0);
    behaviour->addWidget(RepeatPlaylistCheckBox, 0, 1);
    behaviour->addWidget(PlayerOnTopCheckBox, 3, 0);
    behaviour->addWidget(UseTransparencyCheckBox, 1, 1);
    behaviour->addWidget(OpacityTrackBar, 2, 1);
    behaviour->addWidget(HotKeysLabel, 4, 0, 1, 2);

    PicturesGroupBox = preferencesSection("PicturesGroupBox", "Attached Pictures", page);
    PictureTypeLabel = preferencesLabel("PictureTypeLabel", "Show pictures of type:", page);
    // Left empty here. FormCreate adds the names, and an item's place in the list is the value
    // that is stored.
    PictureTypeComboBox = preferencesList("PictureTypeComboBox", {}, page);
    DisplayInternalPictureRadioButton = new QRadioButton(QStringLiteral("Show standard picture"), page);
    DisplayInternalPictureRadioButton->setObjectName(QStringLiteral("DisplayInternalPictureRadioButton"));
    OwnPictureRadioButton =
        new QRadioButton(QStringLiteral("Show the following picture (64*64 pixles)"), page);
    OwnPictureRadioButton->setObjectName(QStringLiteral("OwnPictureRadioButton"));
    OwnPictureEdit = new QLineEdit(page);
    OwnPictureEdit->setObjectName(QStringLiteral("OwnPictureEdit"));
    Button2 = new QPushButton(QStringLiteral("Browse..."), page);
    Button2->setObjectName(QStringLiteral("Button2"));
    // The two radio buttons share a parent, which makes them exclusive. A change of choice
    // therefore fires toggled on both, and the handler must give the same result whichever comes
    // last; it reads only the state of OwnPictureRadioButton.
    connect(DisplayInternalPictureRadioButton, &QRadioButton::toggled, this,
            &TPreferencesDialogBaseForm::UpdateOwnPictureEdit);
    connect(OwnPictureRadioButton, &QRadioButton::toggled, this,
            &TPreferencesDialogBaseForm::UpdateOwnPictureEdit);
    connect(Button2, &QPushButton::clicked, this, &TPreferencesDialogBaseForm::Button2Click);

    auto *pictures = new QGridLayout(PicturesGroupBox);
    pictures->addWidget(PictureTypeLabel, 0, 0);
    pictures->addWidget(PictureTypeComboBox, 0, 1, 1, 2);
    pictures->addWidget(DisplayInternalPictureRadioButton, 1, 0, 1, 3);
    pictures->addWidget(OwnPictureRadioButton, 2, 0, 1, 3);
    pictures->addWidget(OwnPictureEdit, 3, 0, 1, 2);
    pictures->addWidget(Button2, 3, 2);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(PlayerBehaviourGroupBox);
    layout->addWidget(PicturesGroupBox);
    layout->addStretch();
    return page;
}

QWidget *TPreferencesDialogBaseForm::buildPlayingInfoPage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("PlayingInfoTabSheet"));
    NowPlayingMemo = new QPlainTextEdit(page);
    NowPlayingMemo->setObjectName(QStringLiteral("NowPlayingMemo"));
    PlaceholdersLabel1 =
        preferencesLabel("PlaceholdersLabel1", "%album%, %artist%, %title%, %remix%, %genre%, %track%", page);
    PlaceholdersLabel2 = preferencesLabel("PlaceholdersLabel2", "%path%, %filename%, %year%, %rating%", page);
    PopupHintsCheckBox =
        preferencesCheckBox("PopupHintsCheckBox", "Show information when a track has changed", page);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(NowPlayingMemo);
    layout->addWidget(PlaceholdersLabel1);
    layout->addWidget(PlaceholdersLabel2);
    layout->addWidget(PopupHintsCheckBox);
    return page;
}

QWidget *TPreferencesDialogBaseForm::buildPlayerPage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("PlayerTabSheet"));
    OutputTypeLabel = preferencesLabel("OutputTypeLabel", "Output type", page);
    // The order of the items has to agree with kSoundDeviceItem and kNoSoundItem, by which
    // OutputTypeItem and OutputTypeValue translate.
    OutputTypeComboBox = preferencesList("OutputTypeComboBox",
                                         {QStringLiteral("Sound device"), QStringLiteral("No sound")}, page);
    OutputDeviceLabel = preferencesLabel("OutputDeviceLabel", "Output device", page);
    OutputDeviceComboBox = preferencesList("OutputDeviceComboBox", {}, page);
    MixerLabel = preferencesLabel("MixerLabel", "Mixer type", page);
    // An item's place in this list is the stored mixer number, so items must not be reordered or
    // removed.
    MixerComboBox = preferencesList(
        "MixerComboBox",
        {QStringLiteral("Auto-detect"), QStringLiteral("Non-MMX blendmode mixer"),
         QStringLiteral("MMX, Pentium optimized blendmode mixer"),
         QStringLiteral("MMX, PPro/P2/P3 optimized mixer"), QStringLiteral("Auto-detect interpolating mixer"),
         QStringLiteral("Interpolating FPU mixer"), QStringLiteral("Interpolating Pentium mixer"),
         QStringLiteral("Interpolating PPro/P2/P3 mixer")},
        page);
    // The engine mixes one way only: the choice is kept, not offered.
    MixerLabel->setVisible(false);
    MixerComboBox->setVisible(false);
    OutputRateLabel = preferencesLabel("OutputRateLabel", "Output rate", page);
    QStringList rates;
    // The items follow kOutputRates one for one; chosenOutputRate uses the item's place as an
    // index into that table.
    for (const int rate : kOutputRates)
        rates << QStringLiteral("%1Hz").arg(rate);
    OutputRateComboBox = preferencesList("OutputRateComboBox", rates, page);
    BufferSizeLabel = preferencesLabel("BufferSizeLabel", "Stream Buffer size:", page);
    BufferSizeSpinEdit = new QSpinBox(page);
    BufferSizeSpinEdit->setObjectName(QStringLiteral("BufferSizeSpinEdit"));
    // The range has to be set before FormCreate loads the value: a spin box clamps to its range,
    // and Qt's default range ends at 99.
    BufferSizeSpinEdit->setRange(0, 1000000);
    MillisecondsLabel = preferencesLabel("MillisecondsLabel", "(milliseconds)", page);
    NotifyClientsCheckBox =
        preferencesCheckBox("NotifyClientsCheckBox", "Notify Clients About Updates", page);
    // Hidden like the mixer, but still filled and stored.
    NotifyClientsCheckBox->setVisible(false);

    auto *layout = new QGridLayout(page);
    layout->addWidget(OutputTypeLabel, 0, 0);
    layout->addWidget(OutputTypeComboBox, 0, 1, 1, 2);
    layout->addWidget(OutputDeviceLabel, 1, 0);
    layout->addWidget(OutputDeviceComboBox, 1, 1, 1, 2);
    layout->addWidget(MixerLabel, 2, 0);
    layout->addWidget(MixerComboBox, 2, 1, 1, 2);
    layout->addWidget(OutputRateLabel, 3, 0);
    layout->addWidget(OutputRateComboBox, 3, 1, 1, 2);
    layout->addWidget(BufferSizeLabel, 4, 0);
    layout->addWidget(BufferSizeSpinEdit, 4, 1);
    layout->addWidget(MillisecondsLabel, 4, 2);
    layout->addWidget(NotifyClientsCheckBox, 5, 0, 1, 3);
    layout->setColumnStretch(2, 1);
    // The empty row 6 takes the spare height, which keeps the controls together at the top.
    layout->setRowStretch(6, 1);
    return page;
}

QWidget *TPreferencesDialogBaseForm::buildPlaylistManagerPage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("PLMTabSheet"));
    PlaylistManagerGroupBox = preferencesSection("PlaylistManagerGroupBox", "Playlist Manager", page);
    UseFilenameToTagCheckBox = preferencesCheckBox(
        "UseFilenameToTagCheckBox",
        "Get tag information from the filename if no tags exists when adding files.", page);
    ShowLinesCheckBox = preferencesCheckBox("ShowLinesCheckBox", "Show lines in Playlist Manager", page);
    PicturesInPLMCheckBox =
        preferencesCheckBox("PicturesInPLMCheckBox", "Show pictures in Playlist Manager", page);
    auto *manager = new QVBoxLayout(PlaylistManagerGroupBox);
    manager->addWidget(UseFilenameToTagCheckBox);
    manager->addWidget(ShowLinesCheckBox);
    manager->addWidget(PicturesInPLMCheckBox);

    FiletypesGroupBox = preferencesSection("FiletypesGroupBox", "Filetypes", page);
    auto *types = new QHBoxLayout(FiletypesGroupBox);
    // Names, captions and kFileTypeExtensions are read with the same index, so a new type has to
    // go to the same place in each of them.
    const char *names[] = {"MP3CheckBox", "WMACheckBox", "OGGCheckBox",
                           "M3UCheckBox", "PLSCheckBox", "BPLCheckBox"};
    const char *captions[] = {"MP3", "WMA", "OGG", "M3U", "PLS", "BPL"};
    for (size_t i = 0; i < FileTypeCheckBoxes.size(); ++i) {
        FileTypeCheckBoxes[i] = preferencesCheckBox(names[i], captions[i], page);
        // Places 0 to 2, MP3, WMA and OGG, are shown. They are the same three that applyFileTypes
        // acts on, so the two limits have to change together.
        FileTypeCheckBoxes[i]->setVisible(i < 3);
        types->addWidget(FileTypeCheckBoxes[i]);
    }
    types->addStretch();

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(PlaylistManagerGroupBox);
    layout->addWidget(FiletypesGroupBox);
    layout->addStretch();
    return page;
}

QWidget *TPreferencesDialogBaseForm::buildLanguagePage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("LanguageTabSheet"));
    ActiveLanguageGroupBox = preferencesSection("ActiveLanguageGroupBox", "Active Language", page);
    LanguageComboBox = preferencesList("LanguageComboBox", {}, page);
    auto *language = new QVBoxLayout(ActiveLanguageGroupBox);
    language->addWidget(LanguageComboBox);

    PluginsGroupBox = preferencesSection("PluginsGroupBox", "Plugins", page);
    PluginListView = new QTreeWidget(page);
    PluginListView->setObjectName(QStringLiteral("PluginListView"));
    PluginListView->setColumnCount(3);
    PluginListView->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Author"), QStringLiteral("Version")});
    PluginListView->setRootIsDecorated(false);
    // With single selection the handlers need to look at the first selected item only.
    PluginListView->setSelectionMode(QAbstractItemView::SingleSelection);
    PluginListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    PluginListView->header()->resizeSection(0, 200);
    PluginListView->header()->resizeSection(1, 150);
    connect(PluginListView, &QTreeWidget::itemSelectionChanged, this,
            &TPreferencesDialogBaseForm::PluginListViewSelectItem);
    ConfigureButton = new QToolButton(page);
    ConfigureButton->setObjectName(QStringLiteral("ConfigureButton"));
    // The button takes its text and its enabled state from the action, so switching
    // actConfigPlugin is enough.
    ConfigureButton->setDefaultAction(actConfigPlugin);
    ConfigureButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *plugins = new QVBoxLayout(PluginsGroupBox);
    plugins->addWidget(PluginListView);
    auto *row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(ConfigureButton);
    plugins->addLayout(row);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(ActiveLanguageGroupBox);
    layout->addWidget(PluginsGroupBox, 1);
    return page;
}

QWidget *TPreferencesDialogBaseForm::buildAboutPage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("AboutTabSheet"));
    VersionLabel = preferencesLabel("VersionLabel", "", page);
    QFont bold = VersionLabel->font();
    bold.setBold(true);
    VersionLabel->setFont(bold);
    // Makes a flat button that looks like a link. Its text comes from the action and follows it,
    // so a caption changed later on the action, by translation for example, reaches the button
    // too.
    auto link = [page](const char *name, QAction *action) {
        auto *button = new QToolButton(page);
        button->setObjectName(QLatin1String(name));
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            QStringLiteral("QToolButton { color: palette(link); text-decoration: underline; }"));
        return button;
    };
    HelpLink = link("HelpLink", actViewHelp);
    WebsiteLink = link("WebsiteLink", actVisitWebsite);
    BugReportLink = link("BugReportLink", actReportBug);
    FeedbackLink = link("FeedbackLink", actSendFeedback);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(VersionLabel);
    layout->addSpacing(12);
    // Left alignment keeps a button at its own width instead of stretching it over the page, so
    // only the words react to the pointer.
    for (QToolButton *button : {HelpLink, WebsiteLink, BugReportLink, FeedbackLink})
        layout->addWidget(button, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

// --- reading ---------------------------------------------------------------------

void TPreferencesDialogBaseForm::readFileTypes()
{
    const TOrsenShellObject shell;
    for (size_t i = 0; i < FileTypeCheckBoxes.size(); ++i) {
        const QString extension = QLatin1String(kFileTypeExtensions[i]);
        // The types are read one by one: a failure is logged, leaves that box unticked and does
        // not stop the loop.
        try {
            FileTypeCheckBoxes[i]->setChecked(shell.IsAssociated(extension));
        } catch (const std::exception &e) {
            Log(QStringLiteral("File type %1 not read: %2").arg(extension, QString::fromUtf8(e.what())),
                LogLevel::Error);
        }
    }
}

void TPreferencesDialogBaseForm::FormCreate()
{
    // The names have to be there before the index is set, because an empty list stays at -1
    // whatever index it is given.
    PictureTypeComboBox->addItems(TAPICFrame::PictureTypeNames());
    TOrsenSettings &s = m_module.Settings();
    PopupHintsCheckBox->setChecked(s.PopupHints);
    // A stored type beyond the list, say 30 where there are 21 names, selects nothing.
    // ApplySettings then skips the field and the 30 survives.
    PictureTypeComboBox->setCurrentIndex(s.PictureType < PictureTypeComboBox->count() ? s.PictureType : -1);
    UseFilenameToTagCheckBox->setChecked(s.UseFilenameToTag);
    ShowLinesCheckBox->setChecked(s.ShowLines);
    PicturesInPLMCheckBox->setChecked(s.PicturesInPLM);
    OwnPictureEdit->setText(s.OwnImagePath);
    FadeWhenClosingCheckBox->setChecked(s.FadeWhenClosing);
    // The settings file keeps the memo's lines with CR LF between them.
    QString format = s.NowPlayingFormat;
    // The pairs are replaced first and lone CRs after them. The other way round, a CR LF would
    // become two line breaks and the memo would gain empty lines.
    format.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    NowPlayingMemo->setPlainText(format);
    PlayerOnTopCheckBox->setChecked(s.PlayerOnTop);
    NotifyClientsCheckBox->setChecked(s.NotifyClients());
    ScreenSnapCheckBox->setChecked(s.ScreenSnap);
    UseTransparencyCheckBox->setChecked(s.UseTransparency);
    // A stored 128 gives 128 / 25.5 = 5.02 and so position 5. A stored 51 gives 2, which the
    // slider raises to its lowest position, 4.
    OpacityTrackBar->setValue(OpacityPosition(s.OpacityValue));
    ShowTrackNumberCheckBox->setChecked(s.ShowTrackNumber);
    RepeatPlaylistCheckBox->setChecked(s.RepeatPlaylist);
    BufferSizeSpinEdit->setValue(s.BufferSize);
    // Needed when the box stays unticked: its state has not changed, so toggled is silent and the
    // slider would remain enabled.
    UseTransparencyCheckBoxClick();
    (s.UseOwnImage ? OwnPictureRadioButton : DisplayInternalPictureRadioButton)->setChecked(true);
    UpdateOwnPictureEdit();
}

void TPreferencesDialogBaseForm::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. It must not run FormShow, which refills the lists and would throw away choices not
    // yet applied.
    if (!event->spontaneous())
        FormShow();
    TDialogBaseForm::showEvent(event);
}

void TPreferencesDialogBaseForm::FormShow()
{
    // The memo's design-time lines must not replace the user's format.
    const QString format = NowPlayingMemo->toPlainText();
    // Translation comes before the fills below, so device, language and plugin names put in
    // afterwards are not touched by it.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    NowPlayingMemo->setPlainText(format);
    // Measured again, because translated tab captions can be wider than those buildForm measured.
    fitPages();
    VersionLabel->setText(GetBuildText());
    ShowSoundSettings();
    FillLanguages();
    FillPlugins();
}

void TPreferencesDialogBaseForm::ShowSoundSettings()
{
    const TOrsenSettings &s = m_module.Settings();
    OutputTypeComboBox->setCurrentIndex(OutputTypeItem(s.OutputType));
    m_snapshot.OutputType = s.OutputType;
    FillOutputDevices();
    // FillOutputDevices has left item 0 selected, and the stored device now replaces it. An index
    // beyond the list gives -1, which chosenDriverIndex turns back into the stored index: with
    // three devices, a stored 5 shows nothing and is kept.
    if (!m_noOutputDevice)
        OutputDeviceComboBox->setCurrentIndex(s.DriverIndex < OutputDeviceComboBox->count() ? s.DriverIndex
                                                                                            : -1);
    m_snapshot.DriverIndex = s.DriverIndex;
    MixerComboBox->setCurrentIndex(s.Mixer < MixerComboBox->count() ? s.Mixer : -1);
    m_snapshot.Mixer = s.Mixer;
    // A stored rate that is not in kOutputRates selects nothing, and chosenOutputRate then falls
    // back to the stored rate.
    const auto rate = std::find(kOutputRates.begin(), kOutputRates.end(), s.OutputRate);
    OutputRateComboBox->setCurrentIndex(rate == kOutputRates.end() ? -1 : int(rate - kOutputRates.begin()));
    // Taken from the running engine and not from the settings, so SoundSettingsChanged also
    // answers true when the stored rate is not the one in use.
    m_snapshot.OutputRate = TAudioEngine::instance().outputRate();
    // Taken from the box and not from the settings. A stored size of 2000000, which the box clamps
    // to 1000000, does not count as a change by itself.
    m_snapshot.BufferSize = BufferSizeSpinEdit->value();
}

void TPreferencesDialogBaseForm::FillOutputDevices()
{
    OutputDeviceComboBox->clear();
    const QStringList devices = TAudioEngine::instance().driverNames();
    OutputDeviceComboBox->addItems(devices);
    // Without a device the player still plays (silently) and every other setting
    // must stay reachable: the list says there is none (not "No sound", which is an
    // output type the user did not choose) and OK stays; the stored device is kept.
    m_noOutputDevice = devices.isEmpty();
    OutputDeviceComboBox->setEnabled(!m_noOutputDevice);
    if (m_noOutputDevice)
        OutputDeviceComboBox->addItem(QStringLiteral("No sound device found"));
    // Item 0 is only a starting point when there are devices. Without one it is the notice just
    // added, and m_noOutputDevice keeps chosenDriverIndex from taking it for device 0.
    OutputDeviceComboBox->setCurrentIndex(0);
}

void TPreferencesDialogBaseForm::FillLanguages()
{
    LanguageComboBox->clear();
    // Kept in step with the combo box: entry n is the file behind item n. A file that fails the
    // test below is added to neither.
    m_languageFiles.clear();
    // The slash at the end lets ApplySettings append the bare file name.
    m_languagesFolder = TLanguageManager::LanguageFolder() + QLatin1Char('/');
    const QFileInfoList files =
        QDir(m_languagesFolder)
            .entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &file : files) {
        if (!isPreferencesLanguageIndex(file.absoluteFilePath()))
            continue;
        m_languageFiles << file.fileName();
        LanguageComboBox->addItem(TLanguageManager::GetLanguageName(file.absoluteFilePath()));
    }
    // Only file names are compared, so a stored path into another folder still finds its language
    // here. A name that is not in the list gives -1.
    const QString current = QFileInfo(OrsenRegistry::ReadOrsenLanguageFile()).fileName();
    LanguageComboBox->setCurrentIndex(current.isEmpty() ? -1 : int(m_languageFiles.indexOf(current)));
}

void TPreferencesDialogBaseForm::FillPlugins()
{
    PluginListView->clear();
    const QList<TOrsenLoadedPlugin> &plugins = m_module.PluginLoader().Plugins();
    for (int i = 0; i < plugins.size(); ++i) {
        auto *row =
            new QTreeWidgetItem(PluginListView, {plugins[i].Name, plugins[i].Author, plugins[i].Version});
        // The row keeps an index into the loader's list, not a pointer, and the handlers check it
        // against the list's size before they use it.
        row->setData(0, kPreferencesPluginRole, i);
    }
    // Called by hand so that the action fits the new rows even if no selection signal has been
    // sent.
    PluginListViewSelectItem();
}

// --- handlers --------------------------------------------------------------------

void TPreferencesDialogBaseForm::Button2Click()
{
    if (OpenDialog->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = OpenDialog->selectedFiles();
    // Shown with the platform's own separators, which are backslashes on Windows. A cancelled
    // dialog leaves the old path in place.
    if (!chosen.isEmpty())
        OwnPictureEdit->setText(QDir::toNativeSeparators(chosen.first()));
}

void TPreferencesDialogBaseForm::UpdateOwnPictureEdit()
{
    const bool own = OwnPictureRadioButton->isChecked();
    OwnPictureEdit->setEnabled(own);
    QPalette palette = OwnPictureEdit->palette();
    palette.setColor(QPalette::Base,
                     OwnPictureEdit->palette().color(own ? QPalette::Base : QPalette::Button));
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Active, QPalette::Button));
    OwnPictureEdit->setPalette(palette);
}

void TPreferencesDialogBaseForm::UseTransparencyCheckBoxClick()
{
    OpacityTrackBar->setEnabled(UseTransparencyCheckBox->isChecked());
}

void TPreferencesDialogBaseForm::PluginListViewSelectItem()
{
    const QList<QTreeWidgetItem *> selected = PluginListView->selectedItems();
    // The action stays off with nothing selected, with an index outside the loader's list, or for
    // a plugin whose ConfigPlugin is not set.
    bool configurable = false;
    if (!selected.isEmpty()) {
        const int index = selected.first()->data(0, kPreferencesPluginRole).toInt();
        const QList<TOrsenLoadedPlugin> &plugins = m_module.PluginLoader().Plugins();
        configurable = index >= 0 && index < plugins.size() && bool(plugins[index].ConfigPlugin);
    }
    actConfigPlugin->setEnabled(configurable);
}

void TPreferencesDialogBaseForm::actConfigPluginExecute()
{
    const QList<QTreeWidgetItem *> selected = PluginListView->selectedItems();
    if (selected.isEmpty())
        return;
    const int index = selected.first()->data(0, kPreferencesPluginRole).toInt();
    const QList<TOrsenLoadedPlugin> &plugins = m_module.PluginLoader().Plugins();
    // Repeats the checks of PluginListViewSelectItem, so the call does not depend on the action's
    // state being up to date.
    if (index >= 0 && index < plugins.size() && plugins[index].ConfigPlugin)
        plugins[index].ConfigPlugin();
}

// --- results ---------------------------------------------------------------------

bool TPreferencesDialogBaseForm::Execute()
{
    // Reports only whether the dialog was accepted. Nothing is stored here; that is the work of
    // ApplySettings.
    return exec() == QDialog::Accepted;
}

int TPreferencesDialogBaseForm::OpacityPosition(int storedOpacity)
{
    // One position is a tenth of 255: a stored 255 gives 10 and 102 gives 4. Values between two
    // steps go to the nearer one, so 130 shows as 5.
    return preferencesRoundHalfEven(storedOpacity / 25.5);
}

int TPreferencesDialogBaseForm::StoredOpacity(int position)
{
    // The way back: 4 gives 102, 5 gives 127.5 and so 128, and 10 gives 255, which still fits the
    // quint8 it is stored in. Positions 4 to 10 come back unchanged through OpacityPosition, but a
    // stored 130, shown as 5, is written as 128.
    return preferencesRoundHalfEven(position * 25.5);
}

int TPreferencesDialogBaseForm::OutputTypeItem(int storedType)
{
    // The silent types are sorted out first, so the range test below can count what is left as a
    // sound device. Several stored types share that item. A value outside both tests gives -1,
    // which selects nothing.
    if (storedType == FSOUND_OUTPUT_NOSOUND || storedType == FSOUND_OUTPUT_NOSOUND_NONREALTIME)
        return kNoSoundItem;
    if (storedType >= FSOUND_OUTPUT_WINMM && storedType < FSOUND_OUTPUT_NOSOUND_NONREALTIME)
        return kSoundDeviceItem;
    return -1;
}

int TPreferencesDialogBaseForm::OutputTypeValue(int item)
{
    // Everything but the no-sound item gives WINMM, even -1, so chosenOutputType has to deal with
    // an empty choice before it calls this.
    return item == kNoSoundItem ? FSOUND_OUTPUT_NOSOUND : FSOUND_OUTPUT_WINMM;
}

int TPreferencesDialogBaseForm::chosenOutputType() const
{
    const int item = OutputTypeComboBox->currentIndex();
    return item < 0 ? m_module.Settings().OutputType : OutputTypeValue(item);
}

int TPreferencesDialogBaseForm::chosenDriverIndex() const
{
    const int item = OutputDeviceComboBox->currentIndex();
    // The stored index is also kept when no device was found, so it is still there once the device
    // is back.
    return item < 0 || m_noOutputDevice ? m_module.Settings().DriverIndex : item;
}

int TPreferencesDialogBaseForm::chosenOutputRate() const
{
    const int item = OutputRateComboBox->currentIndex();
    return item < 0 ? m_module.Settings().OutputRate : kOutputRates[size_t(item)];
}

bool TPreferencesDialogBaseForm::SoundSettingsChanged() const
{
    // Needs the snapshot that ShowSoundSettings takes. The choices are compared with it and not
    // with the settings, so the answer still holds after ApplySettings. The mixer alone is read
    // from the settings, so a change to it shows only once it has been stored.
    return chosenOutputType() != m_snapshot.OutputType || chosenDriverIndex() != m_snapshot.DriverIndex ||
           m_module.Settings().Mixer != m_snapshot.Mixer || chosenOutputRate() != m_snapshot.OutputRate ||
           BufferSizeSpinEdit->value() != m_snapshot.BufferSize;
}

void TPreferencesDialogBaseForm::applyFileTypes()
{
    TOrsenShellObject shell;
    // The playlist types' boxes are hidden and not applied.
    for (size_t i = 0; i < 3; ++i) {
        const QString extension = QLatin1String(kFileTypeExtensions[i]);
        try {
            // An unticked box restores the association rather than leaving it alone. Both calls
            // run whether or not the box was changed.
            if (FileTypeCheckBoxes[i]->isChecked())
                shell.Associate(extension);
            else
                shell.RestoreAssociation(extension);
        } catch (const std::exception &e) {
            // One type's failure is logged and shown, and the next type still gets its turn.
            const QString message = QString::fromUtf8(e.what());
            Log(QStringLiteral("File type %1: %2").arg(extension, message), LogLevel::Error);
            MessageService::Show(TMessageKind::Error, message, kPreferencesCaption);
        }
    }
}

void TPreferencesDialogBaseForm::ApplySettings()
{
    // A std::exception from a file type is caught inside, so it does not keep the settings below
    // from being stored.
    applyFileTypes();

    TOrsenSettings &s = m_module.Settings();
    s.PopupHints = PopupHintsCheckBox->isChecked();
    // No choice means that the list had no item for the stored type, which is therefore kept.
    if (PictureTypeComboBox->currentIndex() >= 0)
        s.PictureType = quint8(PictureTypeComboBox->currentIndex());
    s.UseFilenameToTag = UseFilenameToTagCheckBox->isChecked();
    s.ShowLines = ShowLinesCheckBox->isChecked();
    s.PicturesInPLM = PicturesInPLMCheckBox->isChecked();
    s.OwnImagePath = OwnPictureEdit->text();
    s.UseOwnImage = OwnPictureRadioButton->isChecked();
    s.FadeWhenClosing = FadeWhenClosingCheckBox->isChecked();
    // toPlainText separates the lines with a bare LF. CR LF is put back for the settings file, the
    // reverse of what FormCreate does when reading.
    s.NowPlayingFormat = NowPlayingMemo->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
    s.PlayerOnTop = PlayerOnTopCheckBox->isChecked();
    s.SetNotifyClients(NotifyClientsCheckBox->isChecked());
    s.ScreenSnap = ScreenSnapCheckBox->isChecked();
    s.UseTransparency = UseTransparencyCheckBox->isChecked();
    s.OpacityValue = quint8(StoredOpacity(OpacityTrackBar->value()));
    s.ShowTrackNumber = ShowTrackNumberCheckBox->isChecked();
    s.RepeatPlaylist = RepeatPlaylistCheckBox->isChecked();
    s.BufferSize = BufferSizeSpinEdit->value();
    // The helpers return the stored value when their list has no choice, so such a write changes
    // nothing. They read the settings for that, one field each, and do not depend on the order of
    // these lines.
    s.OutputType = quint8(chosenOutputType());
    s.DriverIndex = chosenDriverIndex();
    if (MixerComboBox->currentIndex() >= 0)
        s.Mixer = quint8(MixerComboBox->currentIndex());
    s.OutputRate = chosenOutputRate();

    const int language = LanguageComboBox->currentIndex();
    // Without a choice nothing is written, so a language file that was missing from the list
    // remains the stored one.
    if (language >= 0 && language < m_languageFiles.size()) {
        try {
            // Writes the full path: the folder, which already ends in a slash, and the file behind
            // the chosen item. An error is shown here, after the other settings have been set.
            OrsenRegistry::WriteOrsenLanguageFile(m_languagesFolder + m_languageFiles[language]);
        } catch (const std::exception &e) {
            MessageService::Show(TMessageKind::Error, QString::fromUtf8(e.what()), kPreferencesCaption);
        }
    }
}
