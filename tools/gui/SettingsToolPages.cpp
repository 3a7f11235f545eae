/*
 * Builds eight pages of the settings dialog and copies values between their controls and the
 * settings store. Each page creates its widgets in its constructor, fills them in Load and writes
 * them back in Save, so Save relies on an earlier successful Load. Choices that the controls
 * cannot show stay unselected and are then left out of Save, which keeps the stored value. Colours
 * pass through a shared row type that remembers what it was given, so an untouched colour is
 * written back unchanged. The pages become reachable once RegisterToolSettingsPages has entered
 * them under their page numbers.
 */
#include "SettingsToolPages.h"

#include "SettingsPageWidgets.h"

#include "controls/CLVHTMLColorEdit.h"
#include "discs/core/CDDBHandlerUnit2.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "mainwindow/gui/ToolFactory.h"
#include "platform/KeyStore.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <stdexcept>

using namespace SettingsWidgets;

namespace {

// Adds a row "label, colour digits, picker" to the grid.
TSettingsColorRow addSettingsColorRow(QWidget *parent, QGridLayout *grid, const QString &name,
                                      const QString &caption)
{
    // The row goes below what the grid already holds, so the order of the calls is the order on
    // screen. Callers mixing in widgets of their own must account for the rows taken here.
    const int row = grid->rowCount();
    // The struct only points at the three widgets, which belong to their Qt parent. It can
    // therefore be copied into a list or a member, but must not be used after the page is gone.
    TSettingsColorRow colour;
    colour.Label = new QLabel(caption, parent);
    colour.Label->setObjectName(name + QStringLiteral("Label"));
    colour.Edit = new TCLVHTMLColorEditEx(parent);
    colour.Edit->setObjectName(name + QStringLiteral("ColorEdit"));
    colour.Edit->setMaximumWidth(90);
    colour.Picker = new TColorPickerButton(parent);
    colour.Picker->setObjectName(name + QStringLiteral("ColorPicker"));
    colour.Picker->setFixedSize(28, 22);
    // Ties the picker to the digits, so that Colour needs to read only the edit and never asks the
    // picker.
    colour.Edit->SetColorButton(colour.Picker);
    // The buddy lets a mnemonic in the caption move the focus to the digits.
    colour.Label->setBuddy(colour.Edit);
    grid->addWidget(colour.Label, row, 0);
    grid->addWidget(colour.Edit, row, 1);
    grid->addWidget(colour.Picker, row, 2);
    return colour;
}

struct TGridColourRowDef {
    const char *Name;    // object names and the value under "Preferences\Colors"
    const char *Caption; // in the order the page lists them
};

// The position in this table is also the index into the page's ColorRows, in Load as in Save. A
// row can be moved freely, because its colour is found by Name, but every Name must also occur in
// ListRowColourNames or Load throws. Changing a Name changes both the stored value's name and the
// object names.
constexpr TGridColourRowDef kGridColourRows[] = {
    {"NoTag", "No Tags"},
    {"1", "ID3v1"},
    {"2", "ID3v2"},
    {"12", "ID3v1, ID3v2"},
    {"L", "Lyrics"},
    {"1L", "ID3v1, Lyrics"},
    {"2L", "ID3v2, Lyrics"},
    {"12L", "ID3v1, ID3v2, Lyrics"},
    {"Ogg", "Ogg Vorbis"},
    {"TID31", "ID3v1 data text color"},
    {"MIX", "Sub-tracks of a mix"},
};

// Finds the place of a colour in the lists' own order, which need not be the order of the page.
// The whole name is compared, case included, so "1" does not match "12" or "1L". An unknown name
// is a programming error and throws instead of returning an index that would show the wrong
// colour.
int listRowColourIndex(const char *name)
{
    for (int i = 0; i < ListRowColourCount; ++i) {
        if (qstrcmp(ListRowColourNames[i], name) == 0)
            return i;
    }
    throw std::logic_error("unknown list row colour");
}

// Value names such as "12" are too bare to serve as object names, so they get a prefix: "12L"
// becomes "Grid12L", and its three widgets are "Grid12LLabel", "Grid12LColorEdit" and
// "Grid12LColorPicker".
QString gridColourObjectName(const char *name)
{
    return QStringLiteral("Grid") + QString::fromLatin1(name);
}

} // namespace

// ---------------------------------------------------------------- colour rows

void TSettingsColorRow::Show(qint32 colour)
{
    // The order matters: the picker takes its colour from the edit, and the remembered text must
    // be the edit's own rendering of the value. Text read before SetRGBColor would differ from
    // what the edit shows, and Colour would then treat an untouched row as changed.
    Edit->SetRGBColor(colour);
    Picker->SetSelectionColor(Edit->Color());
    m_loaded = colour;
    m_loadedText = Edit->text();
}

// Compares text, not colours: a stored -2147483643 comes back exactly as long as the digits read
// as they did after Show, even if the user changed them and typed them back. Before the first Show
// there is no remembered text, so the edit's value is used.
qint32 TSettingsColorRow::Colour() const
{
    // Digits the user left alone keep the stored value, also one the six digits
    // cannot show (a system colour).
    if (m_loadedText && Edit->text() == *m_loadedText)
        return m_loaded;
    // Reached when the digits differ from the loaded ones, whether typed or taken from the picker.
    return Edit->RGBColor();
}

// ---------------------------------------------------------------- page 27

TTagEditorSettingsPage::TTagEditorSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    // Builds the controls without reading the store; the values arrive in Load. Only the button
    // for the picture formats acts while the dialog is open.
    setObjectName(QStringLiteral("TagEditorTS"));
    auto *layout = PageLayout(this);
    QGroupBox *general = GroupBox(this, layout, "GeneralGroupBox", QStringLiteral(" General Settings "));
    auto *generalLayout = new QGridLayout(general);
    // Each entry holds the address of a member pointer, its object name and its caption, so the
    // loop below can create the box and set the member in one step. The order of the entries
    // decides the place on the page.
    const std::pair<QCheckBox **, std::pair<const char *, const char *>> boxes[] = {
        {&SaveID31CheckBox, {"SaveID31CheckBox", "Save ID3 v1.1 tag"}},
        {&SaveL32CheckBox, {"SaveL32CheckBox", "Save Lyrics3 v2.0 tag"}},
        {&AutoIncTrackCheckBox, {"AutoIncTrackCheckBox", "Auto increase/decrease track number"}},
        {&AutoTotalTrackCheckBox, {"AutoTotalTrackCheckBox", "Auto assign total track number"}},
        {&AutoSortOrderCheckBox, {"AutoSortOrderCheckBox", "Auto assign sort order fields"}},
        {&OrgFilenameCheckBox, {"OrgFilenameCheckBox", "Auto assign original filename"}},
        {&AutoPlayCheckBox, {"AutoPlayCheckBox", "Auto play"}},
        {&AutoBPMCheckBox, {"AutoBPMCheckBox", "Auto get BPM"}},
        {&SimpleGenreCheckBox, {"SimpleGenreCheckBox", "Simple genre control"}},
    };
    int index = 0;
    for (const auto &entry : boxes) {
        *entry.first =
            CheckBox(general, nullptr, entry.second.first, QString::fromLatin1(entry.second.second));
        // Fills columns of five from top to bottom: entries 0 to 4 go to column 0, entries 5 to 8
        // to column 1. "Auto play" is entry 6, so it lands in row 1 of column 1. The box is
        // created with a null layout because the cell is chosen here.
        generalLayout->addWidget(*entry.first, index % 5, index / 5);
        ++index;
    }

    QGroupBox *formats =
        GroupBox(this, layout, "PictureFormatsGroupBox", QStringLiteral(" Picture Formats "));
    auto *formatsLayout = new QGridLayout(formats);
    // Object names and captions count from 1, the list from 0: PictureFormatLabels[0] is
    // "PictureFormat1Label". The name labels stay blank until showPictureFormats fills them by the
    // same index.
    for (int i = 0; i < 3; ++i) {
        const QByteArray number = QByteArray::number(i + 1);
        QLabel *caption =
            Label(formats, nullptr, QByteArray("PictureFormat" + number + "Caption").constData(),
                  QStringLiteral("Picture format %1:").arg(i + 1));
        QLabel *name =
            Label(formats, nullptr, QByteArray("PictureFormat" + number + "Label").constData(), QString());
        formatsLayout->addWidget(caption, i, 0);
        formatsLayout->addWidget(name, i, 1);
        PictureFormatLabels << name;
    }
    ChangeFormatsButton = new QPushButton(QStringLiteral("Change..."), formats);
    ChangeFormatsButton->setObjectName(QStringLiteral("ChangeFormatsButton"));
    formatsLayout->addWidget(ChangeFormatsButton, 0, 2);
    // The column with the type names takes the spare width, which keeps the button at the right
    // edge.
    formatsLayout->setColumnStretch(1, 1);

    QGroupBox *start = GroupBox(this, layout, "StartPageGroupBox", QStringLiteral(" Start With Page "));
    auto *startLayout = new QVBoxLayout(start);
    // The group makes the three buttons exclusive, which Load relies on when it checks a second
    // one. Its ids are not stored: Load and Save translate between the buttons and two skip flags.
    auto *startGroup = new QButtonGroup(this);
    WelcomeRadioButton =
        RadioButton(start, startLayout, startGroup, 0, "WelcomeRadioButton", QStringLiteral("Welcome page"));
    DesignerRadioButton = RadioButton(start, startLayout, startGroup, 1, "DesignerRadioButton",
                                      QStringLiteral("Template designer"));
    EditPageRadioButton =
        RadioButton(start, startLayout, startGroup, 2, "EditPageRadioButton", QStringLiteral("Edit-page"));

    // The number must be that of the target page in the dialog's tree, the same numbering that
    // registration uses.
    addPageLink(layout, QStringLiteral("FN2TLink"), QStringLiteral("Configure Filename To Tag Convertor"),
                15);
    addPageLink(layout, QStringLiteral("WordReplacerLink"), QStringLiteral("Configure the Wordreplacer"), 8);
    layout->addStretch(1);

    connect(ChangeFormatsButton, &QPushButton::clicked, this, &TTagEditorSettingsPage::ChangePictureFormats);
}

void TTagEditorSettingsPage::Load()
{
    // Every getter may throw, which leaves the page partly filled; the dialog then does not save
    // it.
    TRegZelvar &store = settings();
    SaveID31CheckBox->setChecked(store.GetDynamicSaveID31());
    SaveL32CheckBox->setChecked(store.GetDynamicSaveL32());
    AutoIncTrackCheckBox->setChecked(store.GetDynamicAutoIncTrack());
    AutoTotalTrackCheckBox->setChecked(store.GetDynamicAutoTotalTrack());
    AutoSortOrderCheckBox->setChecked(store.GetDynamicAutoSetSortOrder());
    OrgFilenameCheckBox->setChecked(store.GetDynamicGetOrgFilename());
    AutoPlayCheckBox->setChecked(store.GetDynamicAutoPlay());
    AutoBPMCheckBox->setChecked(store.GetDynamicAutoBPMActive());
    SimpleGenreCheckBox->setChecked(store.GetDynamicSimpleGenre());
    showPictureFormats();
    (store.GetDynamicSkipFirstStep() ? DesignerRadioButton : WelcomeRadioButton)->setChecked(true);
    // The second flag wins over the first, because checking this button unchecks the one set just
    // before. Neither flag gives the welcome page, the first alone gives the designer, and the
    // second gives the edit page whatever the first says.
    if (store.GetDynamicSkipSecondStep())
        EditPageRadioButton->setChecked(true);
}

void TTagEditorSettingsPage::Save()
{
    // The picture types are not written here, since the formats dialog stores them itself.
    // Cancelling the settings dialog therefore does not take them back.
    TRegZelvar &store = settings();
    store.SetDynamicSaveID31(SaveID31CheckBox->isChecked());
    store.SetDynamicSaveL32(SaveL32CheckBox->isChecked());
    store.SetDynamicAutoIncTrack(AutoIncTrackCheckBox->isChecked());
    store.SetDynamicAutoTotalTrack(AutoTotalTrackCheckBox->isChecked());
    store.SetDynamicAutoSetSortOrder(AutoSortOrderCheckBox->isChecked());
    store.SetDynamicGetOrgFilename(OrgFilenameCheckBox->isChecked());
    store.SetDynamicAutoPlay(AutoPlayCheckBox->isChecked());
    store.SetDynamicAutoBPMActive(AutoBPMCheckBox->isChecked());
    store.SetDynamicSimpleGenre(SimpleGenreCheckBox->isChecked());
    // With no button checked, both flags keep their stored values instead of being overwritten by
    // a choice nobody made.
    if (WelcomeRadioButton->isChecked() || DesignerRadioButton->isChecked() ||
        EditPageRadioButton->isChecked()) {
        // The two flags are written as a pair: welcome gives false and false, designer true and
        // false, edit page true and true. A stored pair of false and true is shown as the edit
        // page and so comes back as true and true.
        store.SetDynamicSkipFirstStep(!WelcomeRadioButton->isChecked());
        store.SetDynamicSkipSecondStep(EditPageRadioButton->isChecked());
    }
}

void TTagEditorSettingsPage::showPictureFormats()
{
    // Reads the store again on each call instead of keeping the types, so the same method serves
    // Load and the refresh after the formats dialog.
    TRegZelvar &store = settings();
    const int types[] = {store.GetDynamicPic1Type(), store.GetDynamicPic2Type(), store.GetDynamicPic3Type()};
    // The stored type is the index into PictureTypes. QStringList::value returns an empty string
    // for an index out of range, so a type outside the list shows a blank label and does not fail.
    for (int i = 0; i < 3; ++i)
        PictureFormatLabels.at(i)->setText(m_context.PictureTypes.value(types[i]));
}

void TTagEditorSettingsPage::ChangePictureFormats()
{
    // The dialog may be null when the factory supplies none. In that case, and when the user
    // cancels, the labels stay as they are.
    std::unique_ptr<IToolWindow> dialog = ToolFactory().PictureFormats.Create(this);
    if (!dialog || dialog->Execute() != QDialog::Accepted)
        return;
    // This runs from a button click, outside the dialog's handling of Load and Save failures. An
    // exception must not travel through Qt's event delivery, so it is shown here and the page
    // stays open.
    try {
        showPictureFormats();
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- page 28

TCDDBWizardSettingsPage::TCDDBWizardSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("CDDBWizardTS"));
    auto *layout = PageLayout(this);
    QGroupBox *box = GroupBox(this, layout, "CDDBWizardGroupBox", QStringLiteral(" CDDB Wizard "));
    auto *boxLayout = new QVBoxLayout(box);
    SkipWelcomeCheckBox =
        CheckBox(box, boxLayout, "SkipWelcomeCheckBox", QStringLiteral("Skip welcome page"));
    Label(box, boxLayout, "TOCModeLabel", QStringLiteral("TOC-read method:"));
    // The ids 0 to 2 given to the buttons below are the values stored as the TOC mode. Renumbering
    // them would change the meaning of settings already saved.
    TOCModeGroup = new QButtonGroup(this);
    RadioButton(box, boxLayout, TOCModeGroup, 0, "TOCFromCDRadioButton",
                QStringLiteral("Read TOC from original CD"));
    RadioButton(box, boxLayout, TOCModeGroup, 1, "TOCFromFilesRadioButton",
                QStringLiteral("Read TOC from audio files"));
    RadioButton(box, boxLayout, TOCModeGroup, 2, "TOCFromEachFileRadioButton",
                QStringLiteral("Read TOC from each file"));
    PaddingCheckBox =
        CheckBox(box, boxLayout, "PaddingCheckBox", QStringLiteral("Pad track and CD with a leading zero"));
    SortOrderCheckBox =
        CheckBox(box, boxLayout, "SortOrderCheckBox", QStringLiteral("Automatic fill in sort order"));
    // Leads to the proxy and CDDB account page, which is registered as page 5 at the end of the
    // file.
    addPageLink(layout, QStringLiteral("InternetLink"),
                QStringLiteral("CDDB registration and Internet options"), 5);
    addPageLink(layout, QStringLiteral("WordReplacerLink"), QStringLiteral("Configure the Wordreplacer"), 8);
    layout->addStretch(1);
}

void TCDDBWizardSettingsPage::Load()
{
    TRegZelvar &store = settings();
    SkipWelcomeCheckBox->setChecked(store.GetCDDBSkipFirstStep());
    // A stored mode without a button, such as 7, leaves the group unchecked.
    CheckChoice(TOCModeGroup, store.GetCDDBTOCMode());
    PaddingCheckBox->setChecked(store.GetCDDBUsePadding());
    SortOrderCheckBox->setChecked(store.GetCDDBAutoSetSortOrder());
}

void TCDDBWizardSettingsPage::Save()
{
    TRegZelvar &store = settings();
    store.SetCDDBSkipFirstStep(SkipWelcomeCheckBox->isChecked());
    // checkedId is -1 when nothing is checked. Without this test the cast to quint8 would store
    // 255; with it, a mode the page could not show survives an OK.
    if (TOCModeGroup->checkedId() >= 0)
        store.SetCDDBTOCMode(quint8(TOCModeGroup->checkedId()));
    store.SetCDDBUsePadding(PaddingCheckBox->isChecked());
    store.SetCDDBAutoSetSortOrder(SortOrderCheckBox->isChecked());
}

// ---------------------------------------------------------------- page 29

TRenameWizardSettingsPage::TRenameWizardSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("RenameWizardTS"));
    auto *layout = PageLayout(this);
    QGroupBox *box = GroupBox(this, layout, "RenameWizardGroupBox", QStringLiteral(" File Rename Wizard "));
    auto *boxLayout = new QVBoxLayout(box);
    SkipWelcomeCheckBox =
        CheckBox(box, boxLayout, "SkipWelcomeCheckBox", QStringLiteral("Skip welcome page"));
    Label(box, boxLayout, "ModeLabel", QStringLiteral("Active mode:"));
    // Ids start at 1 here, unlike those of the TOC modes, so a stored 0 checks nothing.
    ModeGroup = new QButtonGroup(this);
    RadioButton(box, boxLayout, ModeGroup, 1, "NewTemplateRadioButton", QStringLiteral("New template"));
    RadioButton(box, boxLayout, ModeGroup, 2, "ModifyTemplateRadioButton", QStringLiteral("Modify template"));
    RadioButton(box, boxLayout, ModeGroup, 3, "UseTemplateRadioButton", QStringLiteral("Use template"));
    layout->addStretch(1);
}

void TRenameWizardSettingsPage::Load()
{
    TRegZelvar &store = settings();
    // The box shows the opposite of the stored flag: a stored false appears checked. Save negates
    // once more, so an unchanged box writes back the value it was loaded from; the two negations
    // must be kept or changed together.
    SkipWelcomeCheckBox->setChecked(!store.GetRenameSkipFirstStep());
    CheckChoice(ModeGroup, store.GetRenameLastMode());
}

void TRenameWizardSettingsPage::Save()
{
    TRegZelvar &store = settings();
    store.SetRenameSkipFirstStep(!SkipWelcomeCheckBox->isChecked());
    // Valid ids are 1 to 3, so anything not above 0 means no choice was made, and the last stored
    // mode is kept.
    if (ModeGroup->checkedId() > 0)
        store.SetRenameLastMode(quint8(ModeGroup->checkedId()));
}

// ---------------------------------------------------------------- page 31

TMPEGAnalyzerSettingsPage::TMPEGAnalyzerSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("MPEGAnalyzerTS"));
    auto *layout = PageLayout(this);
    QGroupBox *box = GroupBox(this, layout, "MPEGAnalyzerGroupBox", QStringLiteral(" MPEG Analyzer "));
    auto *boxLayout = new QVBoxLayout(box);
    auto *grid = new QGridLayout;
    // The order of these names fixes the indexes 0 to 3 that Load and Save use. Each name doubles
    // as the caption and as the start of the object names.
    for (const char *name : {"Good", "Medium", "Poor", "Bad"})
        ColorRows << addSettingsColorRow(box, grid, QString::fromLatin1(name), QString::fromLatin1(name));
    // Column 3 holds no widget. It takes the spare width so that label, digits and picker stay
    // together at the left.
    grid->setColumnStretch(3, 1);
    boxLayout->addLayout(grid);
    BackupCheckBox =
        CheckBox(box, boxLayout, "BackupCheckBox", QStringLiteral("Create backup files when fixing files"));
    layout->addStretch(1);
}

void TMPEGAnalyzerSettingsPage::Load()
{
    TRegZelvar &store = settings();
    // Rows are matched to settings by position alone, so this order must agree with the
    // constructor's list and with Save; a swap in one place would exchange two colours without an
    // error.
    ColorRows[0].Show(store.GetMPEGAGoodColor());
    ColorRows[1].Show(store.GetMPEGAMediumColor());
    ColorRows[2].Show(store.GetMPEGAPoorColor());
    ColorRows[3].Show(store.GetMPEGABadColor());
    BackupCheckBox->setChecked(store.GetMPEGACreateBackupFiles());
}

void TMPEGAnalyzerSettingsPage::Save()
{
    TRegZelvar &store = settings();
    // A row nobody touched yields the exact value it was loaded with, so pressing OK does not
    // alter it.
    store.SetMPEGAGoodColor(ColorRows[0].Colour());
    store.SetMPEGAMediumColor(ColorRows[1].Colour());
    store.SetMPEGAPoorColor(ColorRows[2].Colour());
    store.SetMPEGABadColor(ColorRows[3].Colour());
    store.SetMPEGACreateBackupFiles(BackupCheckBox->isChecked());
}

// ---------------------------------------------------------------- page 32

TAlbumReportSettingsPage::TAlbumReportSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("AlbumReportTS"));
    auto *layout = PageLayout(this);
    QGroupBox *box = GroupBox(this, layout, "AlbumReportGroupBox", QStringLiteral(" Album Report "));
    auto *boxLayout = new QVBoxLayout(box);
    IncludeDetailsCheckBox =
        CheckBox(box, boxLayout, "IncludeDetailsCheckBox", QStringLiteral("Include details"));
    auto *titleRow = new QHBoxLayout;
    QLabel *titleLabel = Label(box, nullptr, "TitleItemLabel", QStringLiteral("Title item:"));
    TitleItemComboBox = new QComboBox(box);
    TitleItemComboBox->setObjectName(QStringLiteral("TitleItemComboBox"));
    // The position in the list is the stored value: 0 for Album, 1 for Artist. New items belong at
    // the end, or existing settings would point to another item.
    TitleItemComboBox->addItems({QStringLiteral("Album"), QStringLiteral("Artist")});
    titleLabel->setBuddy(TitleItemComboBox);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(TitleItemComboBox);
    titleRow->addStretch(1);
    boxLayout->addLayout(titleRow);

    auto *formatRow = new QHBoxLayout;
    QLabel *formatLabel = Label(box, nullptr, "DetailFormatLabel", QStringLiteral("Detail format:"));
    DetailFormatEdit = new QLineEdit(box);
    DetailFormatEdit->setObjectName(QStringLiteral("DetailFormatEdit"));
    formatLabel->setBuddy(DetailFormatEdit);
    CodesButton = new QToolButton(box);
    CodesButton->setObjectName(QStringLiteral("CodesButton"));
    CodesButton->setText(QStringLiteral("Codes"));
    // The button has no action of its own, so a plain click opens the menu at once.
    CodesButton->setPopupMode(QToolButton::InstantPopup);
    CodesMenu = new QMenu(CodesButton);
    CodesMenu->setObjectName(QStringLiteral("CodesMenu"));
    // QMenu does not show the tool tips of its actions unless told to, and here they carry the
    // code that a caption stands for.
    CodesMenu->setToolTipsVisible(true);
    const std::pair<const char *, const char *> codes[] = {
        {"Album", "%alb%"},  {"Artist", "%art%"},         {"Featured Artist", "%far%"},
        {"Remix", "%rmx%"},  {"Subtitle", "%sti%"},       {"Track", "%trk%"},
        {"CD", "%cd%"},      {"Recording Year", "%rcy%"}, {"Release Year", "%rly%"},
        {"Length", "%len%"},
    };
    // Each menu entry carries its code as tool tip, status tip and data. The lambda copies the
    // text because the loop variable is gone by the time the entry is chosen.
    for (const auto &code : codes) {
        QAction *action = CodesMenu->addAction(QString::fromLatin1(code.first));
        const QString text = QString::fromLatin1(code.second);
        action->setToolTip(text);
        action->setStatusTip(text);
        action->setData(text);
        connect(action, &QAction::triggered, this, [this, text] { InsertCode(text); });
    }
    CodesButton->setMenu(CodesMenu);
    formatRow->addWidget(formatLabel);
    // The stretch gives the format text the rest of the row, while the label and the button keep
    // their natural width.
    formatRow->addWidget(DetailFormatEdit, 1);
    formatRow->addWidget(CodesButton);
    boxLayout->addLayout(formatRow);

    UseSymbolsCheckBox =
        CheckBox(box, boxLayout, "UseSymbolsCheckBox", QStringLiteral("Use pre/post symbols"));
    RowColoringCheckBox =
        CheckBox(box, boxLayout, "RowColoringCheckBox", QStringLiteral("Odd/even colored details"));
    auto *grid = new QGridLayout;
    // Both rows share one grid, so their columns line up.
    OddRow = addSettingsColorRow(box, grid, QStringLiteral("Odd"), QStringLiteral("Odd rows:"));
    EvenRow = addSettingsColorRow(box, grid, QStringLiteral("Even"), QStringLiteral("Even rows:"));
    grid->setColumnStretch(3, 1);
    boxLayout->addLayout(grid);
    layout->addStretch(1);
}

void TAlbumReportSettingsPage::Load()
{
    TRegZelvar &store = settings();
    IncludeDetailsCheckBox->setChecked(store.GetDBEARIncludeDetails());
    const int title = store.GetDBEARTitleItem();
    // A stored value past the end of the list, here 2 or more, selects nothing instead of being
    // shown as some other item.
    TitleItemComboBox->setCurrentIndex(title < TitleItemComboBox->count() ? title : -1);
    DetailFormatEdit->setText(store.GetDBEARDetailFormat());
    UseSymbolsCheckBox->setChecked(store.GetDBEARUseSymbols());
    RowColoringCheckBox->setChecked(store.GetDBEARRowColoring());
    OddRow.Show(store.GetDBEAROddColor());
    EvenRow.Show(store.GetDBEAREvenColor());
}

void TAlbumReportSettingsPage::Save()
{
    TRegZelvar &store = settings();
    store.SetDBEARIncludeDetails(IncludeDetailsCheckBox->isChecked());
    // An index of -1 means that the stored item could not be shown. It is left alone, because the
    // cast would turn -1 into 255.
    if (TitleItemComboBox->currentIndex() >= 0)
        store.SetDBEARTitleItem(quint8(TitleItemComboBox->currentIndex()));
    store.SetDBEARDetailFormat(DetailFormatEdit->text());
    store.SetDBEARUseSymbols(UseSymbolsCheckBox->isChecked());
    store.SetDBEARRowColoring(RowColoringCheckBox->isChecked());
    store.SetDBEAROddColor(OddRow.Colour());
    store.SetDBEAREvenColor(EvenRow.Colour());
}

void TAlbumReportSettingsPage::InsertCode(const QString &code)
{
    // With a selection the cursor may stand at either end of it, so the start is asked for
    // explicitly. The selected text is kept and moves behind the code.
    const int caret = DetailFormatEdit->hasSelectedText() ? DetailFormatEdit->selectionStart()
                                                          : DetailFormatEdit->cursorPosition();
    QString text = DetailFormatEdit->text();
    text.insert(caret, code);
    // setText drops the selection and puts the cursor at the end, which is why the position was
    // taken first and is set again below. In "ab" with the caret at 1, "%cd%" gives "a%cd%b" and
    // the caret goes to 1 + 4 = 5, ready for the next code.
    DetailFormatEdit->setText(text);
    DetailFormatEdit->setCursorPosition(caret + int(code.size()));
    // Brings the focus back from the menu button, so the user can go on typing.
    DetailFormatEdit->setFocus();
}

// ---------------------------------------------------------------- page 33

TPlaylistExportSettingsPage::TPlaylistExportSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    // The page holds a single text and several labels that explain it. The text is neither split
    // at the semicolons nor checked against the field names here.
    setObjectName(QStringLiteral("PlaylistExportTS"));
    auto *layout = PageLayout(this);
    QGroupBox *box =
        GroupBox(this, layout, "PlaylistExportGroupBox", QStringLiteral(" Playlist Export Format "));
    auto *boxLayout = new QVBoxLayout(box);
    FormatEdit = new QLineEdit(box);
    FormatEdit->setObjectName(QStringLiteral("FormatEdit"));
    boxLayout->addWidget(FormatEdit);
    Label(box, boxLayout, "SeparatorLabel", QStringLiteral("(Use ; to separate fields.)"));
    Label(box, boxLayout, "FieldsLabel", QStringLiteral("The following field names can be used:"));
    Label(box, boxLayout, "FieldNamesLabel",
          QStringLiteral("Artist, Album, Title, Subtitle, Remix, Track and Bitrate."));
    Label(
        box, boxLayout, "UsageLabel",
        QStringLiteral("All playlists that you export with extended information will use the format above."))
        ->setWordWrap(true);
    addPageLink(layout, QStringLiteral("PlayerLink"), QStringLiteral("Change player settings"), 2);
    layout->addStretch(1);
}

void TPlaylistExportSettingsPage::Load()
{
    FormatEdit->setText(settings().GetPlaylistExportInfoFormat());
}

void TPlaylistExportSettingsPage::Save()
{
    // Stored as typed; an emptied field stores an empty format.
    settings().SetPlaylistExportInfoFormat(FormatEdit->text());
}

// ---------------------------------------------------------------- page 5

TInternetSettingsPage::TInternetSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("InternetTS"));
    auto *layout = PageLayout(this);
    QGroupBox *proxy = GroupBox(this, layout, "ProxyGroupBox", QStringLiteral(" Proxy "));
    auto *grid = new QGridLayout(proxy);
    UseProxyCheckBox = CheckBox(proxy, nullptr, "UseProxyCheckBox", QStringLiteral("Use proxy server"));
    // Spans both columns, since the box brings its own caption and needs no label beside it.
    grid->addWidget(UseProxyCheckBox, 0, 0, 1, 2);
    // Places a label and its editor in one row. The buddy is what makes the mnemonics work: Alt+E
    // in "Addr&ess:" and Alt+P in "&Port:" move the focus to the editor, not to the label. The
    // lambda is used only within this constructor.
    auto field = [proxy, grid](int row, const char *labelName, const QString &caption, QWidget *editor) {
        QLabel *label = Label(proxy, nullptr, labelName, caption);
        label->setBuddy(editor);
        grid->addWidget(label, row, 0);
        grid->addWidget(editor, row, 1);
    };
    AddressEdit = new QLineEdit(proxy);
    AddressEdit->setObjectName(QStringLiteral("AddressEdit"));
    field(1, "AddressLabel", QStringLiteral("Addr&ess:"), AddressEdit);
    PortSpinEdit = new QSpinBox(proxy);
    PortSpinEdit->setObjectName(QStringLiteral("PortSpinEdit"));
    // The range must come before the value: a new QSpinBox ends at 99 and would cut 8080 down to
    // that.
    PortSpinEdit->setRange(0, 65535);
    PortSpinEdit->setValue(8080);
    field(2, "PortLabel", QStringLiteral("&Port:"), PortSpinEdit);
    UserEdit = new QLineEdit(proxy);
    UserEdit->setObjectName(QStringLiteral("UserEdit"));
    field(3, "UserLabel", QStringLiteral("Username:"), UserEdit);
    PasswordEdit = new QLineEdit(proxy);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    // Only the display is masked. text() still returns the real characters, so Save can compare
    // them with the loaded password.
    PasswordEdit->setEchoMode(QLineEdit::Password);
    field(4, "PasswordLabel", QStringLiteral("Password:"), PasswordEdit);
    grid->setColumnStretch(1, 1);

    QGroupBox *cddb = GroupBox(this, layout, "CDDBGroupBox", QStringLiteral(" CDDB Configuration "));
    auto *cddbLayout = new QVBoxLayout(cddb);
    AccountLabel =
        Label(cddb, cddbLayout, "AccountLabel",
              QStringLiteral("You must register a CDDB account before you can use any CDDB functions."));
    AccountLabel->setWordWrap(true);
    auto *row = new QHBoxLayout;
    RegisterButton = new QPushButton(QStringLiteral("Register..."), cddb);
    RegisterButton->setObjectName(QStringLiteral("RegisterButton"));
    row->addWidget(RegisterButton);
    row->addStretch(1);
    cddbLayout->addLayout(row);
    layout->addStretch(1);

    connect(RegisterButton, &QPushButton::clicked, this, &TInternetSettingsPage::RegisterCDDB);
}

void TInternetSettingsPage::Load()
{
    TRegZelvar &store = settings();
    UseProxyCheckBox->setChecked(store.GetUseProxy());
    AddressEdit->setText(store.GetProxyAddress());
    PortSpinEdit->setValue(store.GetProxyPort());
    UserEdit->setText(store.GetProxyUser());
    // Kept beside the edit so that Save can tell whether the user changed it. It must be the very
    // text that goes into the edit.
    m_loadedPassword = store.GetProxyPassword();
    PasswordEdit->setText(m_loadedPassword);
    // The hint about registering is shown only while the detector does not find the CDDB client.
    AccountLabel->setVisible(!TCDDBDetector::IsInstalled());
}

void TInternetSettingsPage::Save()
{
    TRegZelvar &store = settings();
    store.SetUseProxy(UseProxyCheckBox->isChecked());
    store.SetProxyAddress(AddressEdit->text());
    store.SetProxyPort(PortSpinEdit->value());
    store.SetProxyUser(UserEdit->text());
    // The keyring is asked only for a changed password.
    if (PasswordEdit->text() != m_loadedPassword) {
        // Clearing the field also counts as a change and stores an empty password.
        store.SetProxyPassword(PasswordEdit->text());
        // Updated after the store has accepted the password. If storing throws, the old text
        // remains here, so another Save sees the difference and tries again.
        m_loadedPassword = PasswordEdit->text();
    }
}

void TInternetSettingsPage::RegisterCDDB()
{
    // Runs from a button click, so failures are shown here and do not reach Qt's event loop. The
    // handler lives only for this call. ECddbError is caught ahead of the general case so that its
    // own message() text is shown.
    try {
        TCDDBHandler handler(this, window(), nullptr);
        handler.RegisterUser();
    } catch (const ECddbError &e) {
        MessageService::ShowError(e.message());
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- page 18

TGridColorsSettingsPage::TGridColorsSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("GridColorsTS"));
    auto *layout = PageLayout(this);
    QGroupBox *box = GroupBox(this, layout, "GridColorsGroupBox", QStringLiteral(" Grid Colors "));
    auto *grid = new QGridLayout(box);
    // Creates one row for each table entry, in table order, so ColorRows[i] belongs to
    // kGridColourRows[i].
    for (const TGridColourRowDef &row : kGridColourRows)
        ColorRows << addSettingsColorRow(box, grid, gridColourObjectName(row.Name),
                                         QString::fromLatin1(row.Caption));
    grid->setColumnStretch(3, 1);
    layout->addStretch(1);
}

void TGridColorsSettingsPage::Load()
{
    // Read as the file lists read them: a missing value shows the lists' default,
    // so OK stores what they drew.
    TListRowColours colours = DefaultListRowColours();
    // A failed read becomes an exception so that the dialog treats the page as not loaded. Going
    // on would show the defaults, and OK would then write them over the stored colours.
    if (!ReadListRowColours(settings().registry(), colours))
        throw ERegistryException(QStringLiteral("The key \"Preferences\\Colors\" cannot be opened."));
    // Two orders meet here: the rows follow the page's table, the colours follow
    // ListRowColourNames. Going through the name keeps them matched even where the orders differ.
    for (int i = 0; i < ColorRows.size(); ++i)
        ColorRows[i].Show(colours.at(listRowColourIndex(kGridColourRows[i].Name)));
}

void TGridColorsSettingsPage::Save()
{
    // Writes through a key object of its own, whereas Load reads through the settings' registry
    // object. If the key cannot be opened, the exception comes before the first colour is written.
    RegistryKey key(RegistryHive::CurrentUser);
    if (!key.openKey(
            TRegZelvar::rootKey().prepend(QLatin1Char('\\')) + QStringLiteral("\\Preferences\\Colors"), true))
        throw ERegistryException(QStringLiteral("The key \"Preferences\\Colors\" cannot be created."));
    // Every row is written, changed or not, under the name in its table entry; row 7, for example,
    // goes to the value "12L". A colour that was missing before is therefore stored from now on
    // with the default that was shown.
    for (int i = 0; i < ColorRows.size(); ++i)
        key.writeInteger(QString::fromLatin1(kGridColourRows[i].Name), ColorRows.at(i).Colour());
    key.closeKey();
}

// ---------------------------------------------------------------- registration

void RegisterToolSettingsPages()
{
    // Has to run before the dialog looks up its pages, as an unregistered number shows only a
    // placeholder. This stores creators and builds no page yet. Calling it again merely replaces
    // the same entries. The numbers must match the dialog's tree and the targets of the page
    // links.
    SettingsPages::Register<TInternetSettingsPage>(5);
    SettingsPages::Register<TGridColorsSettingsPage>(18);
    SettingsPages::Register<TTagEditorSettingsPage>(27);
    SettingsPages::Register<TCDDBWizardSettingsPage>(28);
    SettingsPages::Register<TRenameWizardSettingsPage>(29);
    SettingsPages::Register<TMPEGAnalyzerSettingsPage>(31);
    SettingsPages::Register<TAlbumReportSettingsPage>(32);
    SettingsPages::Register<TPlaylistExportSettingsPage>(33);
}
