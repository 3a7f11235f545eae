/*
 * Implements six settings pages that share one pattern: the constructor builds the controls, Load
 * copies the stored settings into them and Save copies them back after OK. Between the two, edits
 * live only in the controls, except on the general page, where choosing a language and registering
 * the shell extension take effect at once. A radio group or picture list without a choice is not
 * written, so the stored value survives. The folder list is driven by a table of getters and
 * setters, and the last function ties each page to its number.
 */
#include "SettingsGeneralPages.h"

#include "SettingsForm.h"
#include "SettingsPageWidgets.h"

#include "tools/core/ComServerManagerUnit.h"
#include "tools/core/TemplateFiles.h"

#include "controls/FolderDialog.h"
#include "controls/WindowsXPStaticListView.h"
#include "foundation/core/LanguageManager.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/StartupManager.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

using namespace SettingsWidgets;

namespace {

// --- paths ---------------------------------------------------------------------

struct TSettingsPathRow {
    // Number of the caption text; the list item carries it too, and changePathOf knows the heading
    // by it.
    int NameText; // "PreferencesToolBaseForm"
    const char *English;
    // Getter and setter of the folder in the settings store. Both are null for the heading, so
    // they are tested before use.
    QString (TRegZelvar::*Get)();
    void (TRegZelvar::*Set)(QString);
};

// Doubles as the mark of the heading row: changePathOf refuses an item that carries this number,
// so no folder row may use text 8.
constexpr int kPathsHeadingText = 8;

// Row order is list order: Load and Save pair entry n with top-level item n. The heading is entry
// 0, temporary files entry 1 and downloaded pictures entry 9. A further folder needs only its row
// here.
const TSettingsPathRow kSettingsPathRows[] = {
    {kPathsHeadingText, "Program folders", nullptr, nullptr},
    {7, "Temporary files", &TRegZelvar::GetTemporaryPath, &TRegZelvar::SetTemporaryPath},
    {5, "Tag editor templates", &TRegZelvar::GetDTEPath, &TRegZelvar::SetDTEPath},
    {4, "Rename templates", &TRegZelvar::GetRENWPath, &TRegZelvar::SetRENWPath},
    {3, "Filename to tag templates", &TRegZelvar::GetFN2TTemplatePath, &TRegZelvar::SetFN2TTemplatePath},
    {1, "Database queries", &TRegZelvar::GetDBQPath, &TRegZelvar::SetDBQPath},
    {9, "Column templates", &TRegZelvar::GetColumnPaths, &TRegZelvar::SetColumnPaths},
    {35, "Playlist pictures", &TRegZelvar::GetPLSPicsPath, &TRegZelvar::SetPLSPicsPath},
    {36, "Tag-remove templates", &TRegZelvar::GetRTWPath, &TRegZelvar::SetRTWPath},
    {37, "Downloaded pictures", &TRegZelvar::GetDownloadedPicturesPaths,
     &TRegZelvar::SetDownloadedPicturesPaths},
};

constexpr int kPathNameTextRole = Qt::UserRole;

} // namespace

// ---------------------------------------------------------------- general page

TGeneralSettingsPage::TGeneralSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("GeneralTS"));
    auto *layout = PageLayout(this);
    ShowStartPageCheckBox = CheckBox(this, layout, "ShowStartPageCheckBox", QStringLiteral("Show startpage"));
    CompressDatabaseCheckBox =
        CheckBox(this, layout, "CompressDatabaseCheckBox", QStringLiteral("Compress Database when closing"));

    QGroupBox *tags = GroupBox(this, layout, "ID3GroupBox", QStringLiteral("ID3 v2 tags"));
    auto *tagLayout = new QVBoxLayout(tags);
    // These three buttons get no button group; Qt makes radio buttons with the same parent exclude
    // each other. They must therefore stay together in this box, and Load has to check only one.
    ID3v23RadioButton =
        RadioButton(tags, tagLayout, nullptr, 0, "ID3v23RadioButton", QStringLiteral("Save as ID3 v2.3"));
    CompatibleRadioButton = RadioButton(tags, tagLayout, nullptr, 0, "CompatibleRadioButton",
                                        QStringLiteral("Save in ID3 v2.4 compatible mode"));
    ID3v24RadioButton =
        RadioButton(tags, tagLayout, nullptr, 0, "ID3v24RadioButton", QStringLiteral("Save as ID3 v2.4"));
    auto *paddingRow = new QHBoxLayout;
    auto *paddingLabel = new QLabel(QStringLiteral("Padding:"), tags);
    paddingLabel->setObjectName(QStringLiteral("PaddingLabel"));
    PaddingSpinEdit = new QSpinBox(tags);
    PaddingSpinEdit->setObjectName(QStringLiteral("PaddingSpinEdit"));
    // The upper limit is 1048576. QSpinBox clamps what it is given, so a larger stored size shows
    // as 1048576 and is saved as that after OK.
    PaddingSpinEdit->setRange(0, 1024 * 1024);
    PaddingSpinEdit->setSingleStep(512);
    paddingLabel->setBuddy(PaddingSpinEdit);
    paddingRow->addWidget(paddingLabel);
    paddingRow->addWidget(PaddingSpinEdit);
    paddingRow->addStretch(1);
    tagLayout->addLayout(paddingRow);
    SaveTDTGCheckBox =
        CheckBox(tags, tagLayout, "SaveTDTGCheckBox", QStringLiteral("Include tagging time in ID3 v2 tag"));
    OverrideReadonlyCheckBox =
        CheckBox(tags, tagLayout, "OverrideReadonlyCheckBox", QStringLiteral("Ignore read-only attributes"));

    QGroupBox *language = GroupBox(this, layout, "LanguageGroupBox", QStringLiteral("Language"));
    auto *languageLayout = new QHBoxLayout(language);
    auto *activeLabel = new QLabel(QStringLiteral("Active Language: "), language);
    activeLabel->setObjectName(QStringLiteral("ActiveLanguageLabel"));
    LanguageLabel = new QLabel(language);
    LanguageLabel->setObjectName(QStringLiteral("LanguageLabel"));
    ChangeLanguageButton = new QPushButton(QStringLiteral("Change..."), language);
    ChangeLanguageButton->setObjectName(QStringLiteral("ChangeLanguageButton"));
    languageLayout->addWidget(activeLabel);
    languageLayout->addWidget(LanguageLabel, 1);
    languageLayout->addWidget(ChangeLanguageButton);

    QGroupBox *shell = GroupBox(this, layout, "ShellExtGroupBox", QStringLiteral("Shell Extensions"));
    auto *shellLayout = new QHBoxLayout(shell);
    RegisterButton = new QPushButton(QStringLiteral("Register"), shell);
    RegisterButton->setObjectName(QStringLiteral("RegisterButton"));
    UnregisterButton = new QPushButton(QStringLiteral("Unregister"), shell);
    UnregisterButton->setObjectName(QStringLiteral("UnregisterButton"));
    shellLayout->addWidget(RegisterButton);
    shellLayout->addWidget(UnregisterButton);
    shellLayout->addStretch(1);
    layout->addStretch(1);

    connect(ChangeLanguageButton, &QPushButton::clicked, this, &TGeneralSettingsPage::ChangeLanguage);
    connect(RegisterButton, &QPushButton::clicked, this, &TGeneralSettingsPage::RegisterShellExtension);
    connect(UnregisterButton, &QPushButton::clicked, this, &TGeneralSettingsPage::UnregisterShellExtension);
}

void TGeneralSettingsPage::Load()
{
    TRegZelvar &store = settings();
    ShowStartPageCheckBox->setChecked(store.GetShowStartPage());
    CompressDatabaseCheckBox->setChecked(store.GetCompressDatabase());
    // Two stored flags pick one of three buttons, and the v2.3 flag wins: with it set the other
    // does not matter, with only the compatible flag set it is compatible mode, and with neither
    // it is v2.4.
    const bool compatible = store.GetCompatibleMode();
    const bool trueV23 = store.GetTrueID3v23();
    if (trueV23)
        ID3v23RadioButton->setChecked(true);
    else if (compatible)
        CompatibleRadioButton->setChecked(true);
    else
        ID3v24RadioButton->setChecked(true);
    PaddingSpinEdit->setValue(store.GetCachePadSize());
    SaveTDTGCheckBox->setChecked(store.GetSaveTDTG());
    OverrideReadonlyCheckBox->setChecked(store.GetCacheOverrideReadonly());
    showLanguage();
    UpdateShellExtActions();
}

void TGeneralSettingsPage::Save()
{
    TRegZelvar &store = settings();
    store.SetShowStartPage(ShowStartPageCheckBox->isChecked());
    store.SetCompressDatabase(CompressDatabaseCheckBox->isChecked());
    // The reverse of Load. At most one flag is true, as the buttons exclude each other, and v2.4
    // is stored as both false. If both were true before, only the v2.3 flag stays set after OK.
    store.SetCompatibleMode(CompatibleRadioButton->isChecked());
    store.SetTrueID3v23(ID3v23RadioButton->isChecked());
    store.SetCachePadSize(PaddingSpinEdit->value());
    store.SetSaveTDTG(SaveTDTGCheckBox->isChecked());
    store.SetCacheOverrideReadonly(OverrideReadonlyCheckBox->isChecked());
}

// Asks the language manager for the name each time instead of keeping it, so ChangeLanguage just
// calls this again after storing the new file.
void TGeneralSettingsPage::showLanguage()
{
    LanguageLabel->setText(TLanguageManager::GetLanguageName(TLanguageManager::GetLanguageIndexFile()));
}

// Stores the translation file the user picks and then has the main window close, since the
// language is used from the next start. If the choice is cancelled or storing fails, the method
// ends early and the program keeps running.
void TGeneralSettingsPage::ChangeLanguage()
{
    QString path;
    QString description;
    if (!ToolFactory().ChooseTemplate(this, TemplateFiles::TranslationFiles, false, path, description))
        return;
    try {
        // Stored now: the dialog's own OK or Cancel does not undo it.
        settings().SetLanguageFile(path);
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
        return;
    }
    showLanguage();
    MessageService::ShowInformation(TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("Misc Strings"), 46,
        QStringLiteral("The new language is used when Zelvar 2 starts again. Zelvar 2 closes now.")));
    TZvGlobal *global = ZvGlobal();
    // The close is queued, so it runs from the event loop after this click handler has returned.
    // Without a global object or a main window nothing closes, and the stored language still
    // counts for the next start.
    if (QWidget *mainForm = global ? global->MainFormUnderConstruction() : nullptr)
        QMetaObject::invokeMethod(mainForm, "close", Qt::QueuedConnection);
}

// Gives the path in the first library folder that has the file; a directory of the same name does
// not count. If no folder has it, the result is the path it would have in the first folder, so it
// may name a file that does not exist. With the file only in the second of two folders, the second
// path is returned. No folders at all give an empty string.
QString TGeneralSettingsPage::ShellExtensionLibrary()
{
    const QStringList folders = TStartupManager::LibraryFolders();
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(ShellExtensionLibraryName());
        if (QFileInfo(path).isFile())
            return path;
    }
    return folders.isEmpty() ? QString() : QDir(folders.first()).filePath(ShellExtensionLibraryName());
}

// Enables exactly one of the two buttons, by the approval state read anew on each call. Load calls
// it, and so do both actions after they ran.
void TGeneralSettingsPage::UpdateShellExtActions()
{
    const bool registered = IsShellExtensionApproved(ShellExtensionClassId());
    RegisterButton->setEnabled(!registered);
    UnregisterButton->setEnabled(registered);
}

void TGeneralSettingsPage::RegisterShellExtension()
{
    try {
        RegisterCOMServer(ShellExtensionLibrary(), TStartupManager::LibraryFolders());
    } catch (const ECOMServerError &e) {
        MessageService::ShowError(e.message());
    }
    // Reached after an error as well: the buttons follow what is registered now, not what was
    // attempted.
    UpdateShellExtActions();
}

void TGeneralSettingsPage::UnregisterShellExtension()
{
    try {
        UnregisterCOMServer(ShellExtensionLibrary(), TStartupManager::LibraryFolders());
    } catch (const ECOMServerError &e) {
        MessageService::ShowError(e.message());
    }
    // After a failed removal the class may still be approved, and then Unregister stays enabled
    // for another try.
    UpdateShellExtActions();
}

// ---------------------------------------------------------------- player page

TPlayerSettingsPage::TPlayerSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("PlayerTS"));
    auto *layout = PageLayout(this);
    QGroupBox *transfer = GroupBox(this, layout, "TransferGroupBox", QStringLiteral("Play"));
    auto *transferLayout = new QVBoxLayout(transfer);
    // The ids 0 and 1 given to the buttons are the values stored as the transfer mode, so they
    // must stay with their meaning even if the buttons are rearranged.
    TransferGroup = new QButtonGroup(this);
    RadioButton(transfer, transferLayout, TransferGroup, 0, "TransferAllRadioButton",
                QStringLiteral("Transfer all items"));
    RadioButton(transfer, transferLayout, TransferGroup, 1, "TransferSelectedRadioButton",
                QStringLiteral("Transfer only selected (Faster)"));
    QGroupBox *time =
        GroupBox(this, layout, "TimeModeGroupBox", QStringLiteral("Miniplayer displayes time in:"));
    auto *timeLayout = new QVBoxLayout(time);
    TimeModeGroup = new QButtonGroup(this);
    RadioButton(time, timeLayout, TimeModeGroup, 0, "TimeMode0RadioButton",
                QStringLiteral("Remaining/Total"));
    RadioButton(time, timeLayout, TimeModeGroup, 1, "TimeMode1RadioButton", QStringLiteral("Elapsed/Total"));
    RadioButton(time, timeLayout, TimeModeGroup, 2, "TimeMode2RadioButton",
                QStringLiteral("Remaining/Total"));
    layout->addStretch(1);
}

void TPlayerSettingsPage::Load()
{
    CheckChoice(TransferGroup, settings().GetPLTransferMode());
    CheckChoice(TimeModeGroup, settings().GetMiniplayerTimeMode());
}

void TPlayerSettingsPage::Save()
{
    // checkedId() is -1 when no button is checked. Without the test the cast to quint8 would store
    // 255; with it the stored mode is left alone.
    if (TransferGroup->checkedId() >= 0)
        settings().SetPLTransferMode(quint8(TransferGroup->checkedId()));
    if (TimeModeGroup->checkedId() >= 0)
        settings().SetMiniplayerTimeMode(quint8(TimeModeGroup->checkedId()));
}

// ---------------------------------------------------------------- paths page

TPathsSettingsPage::TPathsSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("PathsTS"));
    auto *layout = PageLayout(this);
    const auto engine = TTranslationEngine::Create();
    PathsListView = new TWindowsXPStaticListView(this);
    PathsListView->setObjectName(QStringLiteral("PathsListView"));
    PathsListView->setHeaderLabels(
        {engine->GetTextDef(QStringLiteral("SettingsDialog"), 36, QStringLiteral("Name")),
         engine->GetTextDef(QStringLiteral("SettingsDialog"), 37, QStringLiteral("Folder"))});
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    // Adds the rows in table order, as Load and Save find them by index. Only column 0 is filled
    // here; the folders in column 1 come with Load.
    for (const TSettingsPathRow &row : kSettingsPathRows) {
        QTreeWidgetItem *item =
            PathsListView->AddRow({engine->GetTextDef(QStringLiteral("PreferencesToolBaseForm"), row.NameText,
                                                      QString::fromLatin1(row.English))},
                                  row.NameText == kPathsHeadingText);
        item->setData(0, kPathNameTextRole, row.NameText);
        if (row.Get)
            item->setIcon(0, folderIcon);
    }
    PathsListView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(PathsListView, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ChangePathButton = new QPushButton(QStringLiteral("Change..."), this);
    ChangePathButton->setObjectName(QStringLiteral("ChangePathButton"));
    ChangePathButton->setEnabled(false);
    buttons->addWidget(ChangePathButton);
    layout->addLayout(buttons);

    // One chooser serves every row; changePathOf hands it the row's folder before each run.
    FolderDialog = new TCLVFolderDialog(this);
    FolderDialog->setObjectName(QStringLiteral("PathsFolderDialog"));
    FolderDialog->Flags = TCLVFolderDialog::ShowPath;
    FolderDialog->RecurseVisible = false;

    connect(PathsListView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { ChangePathButton->setEnabled(current != nullptr); });
    connect(ChangePathButton, &QPushButton::clicked, this, &TPathsSettingsPage::ChangePath);
    // A double click passes on the clicked item itself, while the button goes by the current one.
    connect(PathsListView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { changePathOf(item); });
}

// Calls each row's getter through its member pointer. The heading is passed over but still counts
// as a row, which keeps the indexes of table and list equal.
void TPathsSettingsPage::Load()
{
    TRegZelvar &store = settings();
    for (int row = 0; row < int(std::size(kSettingsPathRows)); ++row) {
        if (const auto get = kSettingsPathRows[row].Get)
            PathsListView->topLevelItem(row)->setText(1, (store.*get)());
    }
}

// Writes every folder back, changed or not; the text in the list is the only copy of the user's
// edits.
void TPathsSettingsPage::Save()
{
    TRegZelvar &store = settings();
    for (int row = 0; row < int(std::size(kSettingsPathRows)); ++row) {
        if (const auto set = kSettingsPathRows[row].Set)
            (store.*set)(PathsListView->topLevelItem(row)->text(1));
    }
}

// The row number includes the heading: 1 is the folder for temporary files, 9 the one for
// downloaded pictures. A number outside the list gives an empty string, because topLevelItem
// returns null for it.
QString TPathsSettingsPage::Folder(int row) const
{
    const QTreeWidgetItem *item = PathsListView->topLevelItem(row);
    return item ? item->text(1) : QString();
}

void TPathsSettingsPage::ChangePath()
{
    changePathOf(PathsListView->currentItem());
}

// Changes only the text in the list. The folder reaches the settings store in Save, so Cancel on
// the settings dialog drops it. A null item, as ChangePath passes when no row is current, is
// ignored.
void TPathsSettingsPage::changePathOf(QTreeWidgetItem *item)
{
    // The heading is told by its number, not by its caption, which depends on the language.
    if (!item || item->data(0, kPathNameTextRole).toInt() == kPathsHeadingText)
        return;
    // The chooser starts from the row's present folder and returns the choice in the same field.
    // If it is cancelled, the row keeps its text.
    FolderDialog->Folder = item->text(1);
    if (!FolderDialog->Execute(this))
        return;
    item->setText(1, TRegZelvar::AddTrailingBackslash(FolderDialog->Folder));
}

// ---------------------------------------------------------------- visual page

TVisualSettingsPage::TVisualSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("VisualTS"));
    auto *layout = PageLayout(this);
    ItalicizeCheckBox =
        CheckBox(this, layout, "ItalicizeCheckBox", QStringLiteral("Display unavailable files in italic"));
    SmallIconsCheckBox =
        CheckBox(this, layout, "SmallIconsCheckBox", QStringLiteral("Use small toolbar icons"));
    layout->addStretch(1);
}

void TVisualSettingsPage::Load()
{
    ItalicizeCheckBox->setChecked(settings().GetItalicize());
    SmallIconsCheckBox->setChecked(settings().GetSmallIcons());
}

// A check box holds a value even if the user never touched it, so both are written without the
// test the radio groups need.
void TVisualSettingsPage::Save()
{
    settings().SetItalicize(ItalicizeCheckBox->isChecked());
    settings().SetSmallIcons(SmallIconsCheckBox->isChecked());
}

// ---------------------------------------------------------------- taskbar page

TTaskbarSettingsPage::TTaskbarSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("SystrayTS"));
    auto *layout = PageLayout(this);
    // Builds one box with three choices and returns its button group. The prefix keeps the object
    // names of the two boxes apart: "Visible" with id 1 makes "Visible1RadioButton".
    auto addGroup = [this, layout](const char *name, const QString &title, const char *prefix) {
        QGroupBox *box = GroupBox(this, layout, name, title);
        auto *boxLayout = new QVBoxLayout(box);
        auto *group = new QButtonGroup(this);
        const char *const captions[] = {"Taskbar only", "System tray only", "Taskbar and system tray"};
        // The id is both the index of the caption and the stored value: 0 taskbar only, 1 system
        // tray only, 2 both. Reordering the captions would change what stored numbers mean.
        for (int id = 0; id < 3; ++id) {
            const QByteArray buttonName = QByteArray(prefix) + QByteArray::number(id) + "RadioButton";
            RadioButton(box, boxLayout, group, id, buttonName.constData(), QString::fromLatin1(captions[id]));
        }
        return group;
    };
    VisibleGroup = addGroup("VisibleGroupBox", QStringLiteral(" When Visible, Show Zelvar 2 In "), "Visible");
    MinimizedGroup =
        addGroup("MinimizedGroupBox", QStringLiteral(" When Minimized, Show Zelvar 2 In "), "Minimized");
    layout->addStretch(1);
}

void TTaskbarSettingsPage::Load()
{
    CheckChoice(VisibleGroup, settings().GetSystrayMode());
    CheckChoice(MinimizedGroup, settings().GetSystrayModeMinimized());
}

void TTaskbarSettingsPage::Save()
{
    // The two groups are tested separately, so one without a choice does not keep the other from
    // being stored.
    if (VisibleGroup->checkedId() >= 0)
        settings().SetSystrayMode(quint8(VisibleGroup->checkedId()));
    if (MinimizedGroup->checkedId() >= 0)
        settings().SetSystrayModeMinimized(quint8(MinimizedGroup->checkedId()));
}

// ---------------------------------------------------------------- explorers page

TExplorersSettingsPage::TExplorersSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("ExplorersTS"));
    auto *layout = PageLayout(this);
    AutoSelectCheckBox = CheckBox(this, layout, "AutoSelectCheckBox",
                                  QStringLiteral("Auto select all items if no files are selected"));
    TreeLinesCheckBox = CheckBox(this, layout, "TreeLinesCheckBox", QStringLiteral("Show tree lines"));
    SideBarCheckBox = CheckBox(this, layout, "SideBarCheckBox", QStringLiteral("Show side-bar"));
    XPSortingCheckBox =
        CheckBox(this, layout, "XPSortingCheckBox", QStringLiteral("Use Windows-XP logical sorting"));

    QGroupBox *pictures = GroupBox(this, layout, "SummaryGroupBox", QStringLiteral("Summary"));
    auto *grid = new QGridLayout(pictures);
    // Adds a label and a list of picture types as one grid row. It captures locals by reference
    // and so can be used only inside this constructor.
    auto addPictureList = [&](int row, const char *labelName, const QString &caption, const char *comboName) {
        auto *label = new QLabel(caption, pictures);
        label->setObjectName(QLatin1String(labelName));
        auto *combo = new QComboBox(pictures);
        combo->setObjectName(QLatin1String(comboName));
        // The position in the list is the type number that Load and Save use, so the names must be
        // in the context, in that order, before this page is created.
        combo->addItems(m_context.PictureTypes);
        // The & in the caption makes a keyboard shortcut, and the buddy is the control that gets
        // the focus from it.
        label->setBuddy(combo);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        return combo;
    };
    Picture1ComboBox =
        addPictureList(0, "Picture1Label", QStringLiteral("Picture &1 displays type:"), "Picture1ComboBox");
    Picture2ComboBox =
        addPictureList(1, "Picture2Label", QStringLiteral("Picture &2 displays type:"), "Picture2ComboBox");
    ShowSummaryCheckBox = new QCheckBox(QStringLiteral("Show summary"), pictures);
    ShowSummaryCheckBox->setObjectName(QStringLiteral("ShowSummaryCheckBox"));
    grid->addWidget(ShowSummaryCheckBox, 2, 0, 1, 2);
    ScaleNoneRadioButton = new QRadioButton(QStringLiteral("None (faster, less quality)"), pictures);
    ScaleNoneRadioButton->setObjectName(QStringLiteral("ScaleNoneRadioButton"));
    ScaleBilinearRadioButton = new QRadioButton(QStringLiteral("Bilinear (slower, high quality)"), pictures);
    ScaleBilinearRadioButton->setObjectName(QStringLiteral("ScaleBilinearRadioButton"));
    grid->addWidget(ScaleNoneRadioButton, 3, 0, 1, 2);
    grid->addWidget(ScaleBilinearRadioButton, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addStretch(1);
}

void TExplorersSettingsPage::Load()
{
    TRegZelvar &store = settings();
    AutoSelectCheckBox->setChecked(store.GetAutoSelectItems());
    TreeLinesCheckBox->setChecked(store.GetShowTreeLines());
    SideBarCheckBox->setChecked(store.GetShowFolders());
    // 0: the natural sort is not available on this system (written at each start).
    const int sorting = store.GetUseXPSorting();
    // The setting has three values: 0 disables the box, 1 leaves it enabled but unchecked, 2
    // checks it.
    XPSortingCheckBox->setChecked(sorting == 2);
    XPSortingCheckBox->setEnabled(sorting != 0);
    // A stored type outside the list shows none and is kept as it is.
    const int type1 = store.GetPicType1();
    const int type2 = store.GetPicType2();
    // With 10 names, a stored 3 selects the fourth, while a stored 12 gives -1, which clears the
    // selection.
    Picture1ComboBox->setCurrentIndex(type1 < Picture1ComboBox->count() ? type1 : -1);
    Picture2ComboBox->setCurrentIndex(type2 < Picture2ComboBox->count() ? type2 : -1);
    ShowSummaryCheckBox->setChecked(store.GetShowSummary());
    (store.GetScaleBilinear() ? ScaleBilinearRadioButton : ScaleNoneRadioButton)->setChecked(true);
}

void TExplorersSettingsPage::Save()
{
    TRegZelvar &store = settings();
    store.SetAutoSelectItems(AutoSelectCheckBox->isChecked());
    store.SetShowTreeLines(TreeLinesCheckBox->isChecked());
    store.SetShowFolders(SideBarCheckBox->isChecked());
    // A disabled box writes 0 again, so OK does not turn an unavailable sort into the value 1,
    // which means available but switched off.
    store.SetUseXPSorting(!XPSortingCheckBox->isEnabled() ? 0 : XPSortingCheckBox->isChecked() ? 2 : 1);
    // Index -1 would become 255 in the cast. Skipping it is what keeps a stored type that the list
    // could not show.
    if (Picture1ComboBox->currentIndex() >= 0)
        store.SetPicType1(quint8(Picture1ComboBox->currentIndex()));
    if (Picture2ComboBox->currentIndex() >= 0)
        store.SetPicType2(quint8(Picture2ComboBox->currentIndex()));
    store.SetShowSummary(ShowSummaryCheckBox->isChecked());
    store.SetScaleBilinear(ScaleBilinearRadioButton->isChecked());
}

// ---------------------------------------------------------------- registration

void RegisterGeneralSettingsPages()
{
    // The numbers must match the Page values in the dialog's node table, by which the form looks
    // up each creator. A page under a number the table lacks would not be created.
    SettingsPages::Register<TGeneralSettingsPage>(1);
    SettingsPages::Register<TPlayerSettingsPage>(2);
    SettingsPages::Register<TPathsSettingsPage>(3);
    SettingsPages::Register<TVisualSettingsPage>(17);
    SettingsPages::Register<TTaskbarSettingsPage>(19);
    SettingsPages::Register<TExplorersSettingsPage>(20);
}
