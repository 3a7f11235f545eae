/*
 * Builds the three pages of the subtrack wizard: a welcome text, a start page where the user picks
 * how the list begins, and a page with the fields of one subtrack. On the start page the radio
 * buttons hold the choice, and UpdateControls turns it into enabled inputs and the state of Next.
 * The subtrack page does not track its place in the list; it asks its owner, through
 * ISubtrackWizardForm, for the current and last index and names itself as the next page until the
 * list ends. Its rows enter one grid in the order of the building calls.
 */
#include "SubtrackWizardPages.h"

#include "IPLMCLToolBaseFormUnit.h"

#include "controls/CLVCombo.h"
#include "controls/CLVGenre.h"
#include "controls/CLVSpeedButtonEdit.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "controls/CLVTrack.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "mainwindow/core/ViewFields.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Pixel sizes shared by the rows. Captions are 110 wide and inputs start at 118, a gap of 8; the
// 118 is written out at each use, so changing the caption width alone breaks the alignment.
constexpr int kFieldWidth = 420;
constexpr int kCaptionWidth = 110;

} // namespace

// ---- welcome page

TSubtrackWizardWelcomePageFrame::TSubtrackWizardWelcomePageFrame(QWidget *owner)
    : TAbstractWizardWelcomePageFrame(owner,
                                      TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Subtrack Wizard"),
                                      QStringLiteral("/HTT/MTESTART"))
{
    setObjectName(QStringLiteral("SubtrackWizardWelcomePageFrame"));
}

// ---- start page

TSubtrackWizardAddPageFrame::TSubtrackWizardAddPageFrame(QWidget *owner) : TAbstractWizardPageFrame(owner)
{
    setObjectName(QStringLiteral("SubtrackWizardAddPageFrame"));
    auto *grid = new QGridLayout(Content());
    grid->setContentsMargins(16, 12, 16, 12);
    // The radio buttons get the same parent, which is what makes Qt treat them as exclusive
    // without a button group.
    const auto radio = [this](const char *name, const QString &caption) {
        auto *button = new QRadioButton(caption, Content());
        button->setObjectName(QLatin1String(name));
        return button;
    };
    ManualRadioButton = radio("ManualRadioButton", QStringLiteral("Add subtracks manually"));
    CUERadioButton = radio("CUERadioButton", QStringLiteral("Import subtracks from a CUE file"));
    ModifyRadioButton = radio("ModifyRadioButton", QStringLiteral("Modify existing subtracks"));
    // Checked before toggled is connected: UpdateControls uses the file edit, the Browse button
    // and the spin box, which are still null here.
    CUERadioButton->setChecked(true);
    for (QRadioButton *button : {ManualRadioButton, CUERadioButton, ModifyRadioButton})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            // A switch toggles two buttons, one off and one on; reacting to the one turned on
            // gives a single update.
            if (on)
                UpdateControls();
        });

    auto *fileLabel = new QLabel(QStringLiteral("File:"), Content());
    fileLabel->setObjectName(QStringLiteral("FileLabel"));
    CUEFilenameEdit = new QLineEdit(Content());
    CUEFilenameEdit->setObjectName(QStringLiteral("CUEFilenameEdit"));
    // The user can set the name through Browse alone, and browse() calls UpdateControls itself,
    // since no signal of this edit is connected.
    CUEFilenameEdit->setReadOnly(true);
    BrowseButton = new QPushButton(QStringLiteral("Browse"), Content());
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    auto *tracksLabel = new QLabel(QStringLiteral("Tracks:"), Content());
    tracksLabel->setObjectName(QStringLiteral("TracksLabel"));
    TracksSpinEdit = new QSpinBox(Content());
    TracksSpinEdit->setObjectName(QStringLiteral("TracksSpinEdit"));
    TracksSpinEdit->setRange(1, 999);
    TracksSpinEdit->setValue(10);
    tracksLabel->setBuddy(TracksSpinEdit);

    grid->addWidget(CUERadioButton, 0, 0, 1, 3);
    grid->addWidget(fileLabel, 1, 0);
    grid->addWidget(CUEFilenameEdit, 1, 1);
    grid->addWidget(BrowseButton, 1, 2);
    grid->addWidget(ManualRadioButton, 2, 0, 1, 3);
    grid->addWidget(tracksLabel, 3, 0);
    grid->addWidget(TracksSpinEdit, 3, 1, Qt::AlignLeft);
    grid->addWidget(ModifyRadioButton, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // Row 5 lies below the last used row and takes the spare height, which keeps the controls
    // together at the top.
    grid->setRowStretch(5, 1);

    connect(BrowseButton, &QPushButton::clicked, this, &TSubtrackWizardAddPageFrame::browse);
    connect(TracksSpinEdit, &QSpinBox::valueChanged, this, &TSubtrackWizardAddPageFrame::UpdateControls);
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
}

// The cue sheet is the answer when neither of the other two buttons is checked, so there is no
// "nothing chosen" value for callers to handle.
TSubtrackWizardAddPageFrame::TChoice TSubtrackWizardAddPageFrame::Choice() const
{
    if (ManualRadioButton->isChecked())
        return TChoice::Manual;
    return ModifyRadioButton->isChecked() ? TChoice::Modify : TChoice::ImportCue;
}

void TSubtrackWizardAddPageFrame::Prepare(bool listEmpty)
{
    ModifyRadioButton->setEnabled(!listEmpty);
    (listEmpty ? CUERadioButton : ModifyRadioButton)->setChecked(true);
    // Needed even after setChecked, because a button that is already checked emits no toggled
    // signal and Next would keep its old state.
    UpdateControls();
}

// A cue sheet needs the path of an existing file, so an empty name, a folder or a file deleted
// since keeps Next off. Manual passes because the spin box starts at 1, and Modify passes because
// Prepare disables that button for an empty list.
bool TSubtrackWizardAddPageFrame::CanEnableNext()
{
    switch (Choice()) {
    case TChoice::ImportCue:
        return QFileInfo(CueFileName()).isFile();
    case TChoice::Manual:
        return TrackCount() > 0;
    case TChoice::Modify:
        return true;
    }
    return true;
}

void TSubtrackWizardAddPageFrame::UpdateControls()
{
    const TChoice choice = Choice();
    CUEFilenameEdit->setEnabled(choice == TChoice::ImportCue);
    BrowseButton->setEnabled(choice == TChoice::ImportCue);
    TracksSpinEdit->setEnabled(choice == TChoice::Manual);
    // Next serves whichever page is shown, so it is touched only while this page, index 1, is up.
    // Otherwise a call to Prepare from another page would change that page's Next.
    if (auto *wizard = dynamic_cast<IWizardMainForm *>(Owner()); wizard && wizard->GetPageIndex() == 1)
        wizard->SetNextEnabled(CanEnableNext());
}

int TSubtrackWizardAddPageFrame::TrackCount() const
{
    return TracksSpinEdit->value();
}

QString TSubtrackWizardAddPageFrame::CueFileName() const
{
    return CUEFilenameEdit->text();
}

void TSubtrackWizardAddPageFrame::browse()
{
    // The dialog opens in the folder given to SetAudioFolder. Cancel returns an empty name, and
    // the file chosen earlier stays.
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Load CUE file"), m_audioFolder,
                                     QStringLiteral("CUE Files (*.cue);;Text Files (*.txt)"));
    if (file.isEmpty())
        return;
    CUEFilenameEdit->setText(file);
    UpdateControls();
}

// ---- subtrack page

TSubtrackWizardPageFrame::TSubtrackWizardPageFrame(QWidget *owner) : TAbstractWizardPageFrame(owner)
{
    setObjectName(QStringLiteral("SubtrackWizardPageFrame"));
    m_grid = new QGridLayout(Content());
    m_grid->setContentsMargins(8, 8, 8, 8);
    m_grid->setVerticalSpacing(3);

    // The order of the addCombo calls counts twice: it sets the rows on screen and the order of
    // m_textCombos, which has to follow the lookup tables. Moving one of these lines changes both.
    ArtistCombo = addCombo("ArtistCombo", QStringLiteral("&Artist"));
    FeaturedArtistCombo = addCombo("FeaturedArtistCombo", QStringLiteral("&Featured artist"));
    RemixCombo = addCombo("RemixCombo", QStringLiteral("Remi&x"));
    TitleCombo = addCombo("TitleCombo", QStringLiteral("&Title"));
    SubtitleCombo = addCombo("SubtitleCombo", QStringLiteral("S&ubtitle"));

    CDTrack = new TCLVTrack(Content());
    CDTrack->setObjectName(QStringLiteral("CDTrack"));
    // The parts are placed by pixel: the first spin box covers 118 to 178, the second caption 185
    // to 285, the second spin box 285 to 345, and the button starts at 349 within a width of 372.
    // Widening one part means shifting those to its right.
    CDTrack->resize(372, CDTrack->height());
    CDTrack->SetButtonLeft(349);
    CDTrack->SetCheck1Text(QStringLiteral("Current &CD"));
    CDTrack->SetCheck1Width(kCaptionWidth);
    CDTrack->SetCheck2Text(QStringLiteral("Tota&l CDs"));
    CDTrack->SetCheck2Left(185);
    CDTrack->SetCheck2Width(100);
    CDTrack->SetSpin1Left(118);
    CDTrack->SetSpin1Width(60);
    CDTrack->SetSpin2Left(285);
    CDTrack->SetSpin2Width(60);
    // Must follow resize, since it turns the size just set into the lower limit. Without it the
    // grid could shrink the control and cut off parts that stand at fixed positions.
    CDTrack->setMinimumSize(CDTrack->size());
    addRow(CDTrack);

    ReleaseYearSpin = new TCLVSpeedButtonSpin(Content());
    ReleaseYearSpin->setObjectName(QStringLiteral("ReleaseYearSpin"));
    ReleaseYearSpin->SetPanelCaption(QString());
    // The spin box ends at 118 + 80 = 198, so the button at 202 leaves a gap of 4.
    ReleaseYearSpin->SetButtonLeft(202);
    ReleaseYearSpin->SetSpinLeft(118);
    ReleaseYearSpin->SetSpinWidth(80);
    ReleaseYearSpin->SetCheckCaption(QStringLiteral("Release &year"));
    ReleaseYearSpin->SetCheckWidth(kCaptionWidth);
    ReleaseYearSpin->SetMinValue(0);
    ReleaseYearSpin->SetMaxValue(9999);
    ReleaseYearSpin->SetMaxLength(4);
    ReleaseYearSpin->resize(225, ReleaseYearSpin->height());
    ReleaseYearSpin->setMinimumSize(ReleaseYearSpin->size());
    ReleaseYearSpin->SetPushButton(true);
    ReleaseYearSpin->SetNumIcons(4);
    addRow(ReleaseYearSpin);

    // The mask and the starting text have to use the same decimal sign. In a locale with a comma
    // the mask becomes !999,99;1;0 and the text 000,00.
    const QString separator = QLocale().decimalPoint();
    BPMEdit = new TCLVSpeedButtonMaskEdit(Content());
    BPMEdit->setObjectName(QStringLiteral("BPMEdit"));
    BPMEdit->SetPanelCaption(QString());
    BPMEdit->SetChkCaption(QStringLiteral("Beats Per Minute"));
    BPMEdit->SetButtonLeft(202);
    BPMEdit->SetEditLeft(118);
    BPMEdit->SetChkWidth(kCaptionWidth);
    BPMEdit->resize(224, BPMEdit->height());
    BPMEdit->setMinimumSize(BPMEdit->size());
    BPMEdit->SetEditMask(QStringLiteral("!999") + separator + QStringLiteral("99;1;0"));
    BPMEdit->LoadText(QStringLiteral("000") + separator + QStringLiteral("00"));
    BPMEdit->SetPushButton(true);
    BPMEdit->SetNumIcons(4);
    actBPMDelegator = new QAction(QStringLiteral("Get BPM"), this);
    actBPMDelegator->setObjectName(QStringLiteral("actBPMDelegator"));
    BPMPopupMenu = new QMenu(this);
    BPMPopupMenu->setObjectName(QStringLiteral("BPMPopupMenu"));
    // An action group is exclusive by default, so at most one BPM kind is checked at a time. None
    // is checked here.
    auto *bpmKinds = new QActionGroup(this);
    const auto bpmKind = [this, bpmKinds](const char *name, const QString &caption) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        bpmKinds->addAction(action);
        BPMPopupMenu->addAction(action);
        return action;
    };
    actManualBPM = bpmKind("actManualBPM", QStringLiteral("Manual BPM"));
    // Each bpmKind call adds its action to the menu at once, so the separator must stand between
    // the manual kind and the automatic ones.
    BPMPopupMenu->addSeparator();
    actAutoSlow = bpmKind("actAutoSlow", QStringLiteral("Auto Detect Slow Song (60-120 BPM)"));
    actAutoMedium = bpmKind("actAutoMedium", QStringLiteral("Auto Detect Medium Song (70-140 BPM)"));
    actAutoFast = bpmKind("actAutoFast", QStringLiteral("Auto Detect Fast Song (90-180 BPM)"));
    BPMButton = new QToolButton(Content());
    BPMButton->setObjectName(QStringLiteral("BPMButton"));
    BPMButton->setDefaultAction(actBPMDelegator);
    BPMButton->setMenu(BPMPopupMenu);
    // A click on the button triggers actBPMDelegator; the arrow beside it opens the menu of kinds.
    BPMButton->setPopupMode(QToolButton::MenuButtonPopup);
    BPMButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addRow(BPMEdit, BPMButton);

    GenreField = new TCLVGenre(Content());
    GenreField->setObjectName(QStringLiteral("GenreField"));
    GenreField->SetSubControlsLeft(118);
    GenreField->ApplySubControlsWidth(kFieldWidth - 118);
    GenreField->resize(kFieldWidth, GenreField->height());
    GenreField->setMinimumSize(GenreField->size());
    GenreField->SetRadioCaptions(
        TTranslationEngine::Create()->GetTextDef(QStringLiteral("Tag Editor Strings"), 7,
                                                 QStringLiteral("Standard genre")),
        TTranslationEngine::Create()->GetTextDef(QStringLiteral("Tag Editor Strings"), 8,
                                                 QStringLiteral("Custom genre")));
    addRow(GenreField);

    MoodCombo = addCombo("MoodCombo", QStringLiteral("&Mood"));
    PreferenceCombo = addCombo("PreferenceCombo", QStringLiteral("&Preference"));
    SituationCombo = addCombo("SituationCombo", QStringLiteral("S&ituation"));
    TempoCombo = addCombo("TempoCombo", QStringLiteral("T&empo"));
    LyricistCombo = addCombo("LyricistCombo", QStringLiteral("Ly&ricist"));
    ComposerCombo = addCombo("ComposerCombo", QStringLiteral("C&omposer"));
    StudioCombo = addCombo("StudioCombo", QStringLiteral("&Studio"));
    BandCombo = addCombo("BandCombo", QStringLiteral("Band/orc&hestra/accompanist"));
    ConductorCombo = addCombo("ConductorCombo", QStringLiteral("Con&ductor"));
    ProductionCreditsEdit = addCredits("ProductionCreditsEdit", QStringLiteral("In&volved  People List"));
    MusicianCreditsEdit = addCredits("MusicianCreditsEdit", QStringLiteral("Musician credits list"));
    connect(ProductionCreditsEdit, &TCLVSpeedButtonEdit::OnButtonClick, this,
            [this] { editCredits(ProductionCreditsEdit, true); });
    connect(MusicianCreditsEdit, &TCLVSpeedButtonEdit::OnButtonClick, this,
            [this] { editCredits(MusicianCreditsEdit, false); });

    auto *lengthLabel = new QLabel(QStringLiteral("Song length:"), Content());
    lengthLabel->setObjectName(QStringLiteral("SongLengthLabel"));
    lengthLabel->setFixedWidth(118);
    SongLengthEdit = new QLineEdit(Content());
    SongLengthEdit->setObjectName(QStringLiteral("SongLengthEdit"));
    // The mask demands digits but checks no ranges, so 00:75:00 can be typed as well as 01:15:00.
    SongLengthEdit->setInputMask(QStringLiteral("99:99:99;_"));
    SongLengthEdit->setText(QStringLiteral("00:00:00"));
    SongLengthEdit->setFixedWidth(80);
    lengthLabel->setBuddy(SongLengthEdit);
    // The row's own layout has no margins, so the label's fixed 118 puts the edit in line with the
    // inputs of the other rows.
    auto *lengthRow = new QWidget(Content());
    auto *lengthLayout = new QHBoxLayout(lengthRow);
    lengthLayout->setContentsMargins(0, 0, 0, 0);
    lengthLayout->addWidget(lengthLabel);
    lengthLayout->addWidget(SongLengthEdit);
    lengthLayout->addStretch(1);
    addRow(lengthRow);

    // Not made by addCombo, so it is neither set to sorted nor part of m_textCombos;
    // SetFieldsEnabled therefore has to name it separately.
    RatingCombo = new TCLVCombo(Content());
    RatingCombo->setObjectName(QStringLiteral("RatingCombo"));
    RatingCombo->SetCheckCaption(QStringLiteral("Rating"));
    RatingCombo->SetCheckWidth(kCaptionWidth);
    RatingCombo->SetDropDownListStyle();
    RatingCombo->SetItems(TRatingFields().Lines());
    RatingCombo->resize(kFieldWidth, RatingCombo->height());
    RatingCombo->setMinimumSize(RatingCombo->size());
    addRow(RatingCombo);
    // rowCount() is the index just past the last row, so an empty row there takes the spare
    // height. Column 2 does the same for the width, beyond the fields and the BPM button.
    m_grid->setRowStretch(m_grid->rowCount(), 1);
    m_grid->setColumnStretch(2, 1);
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
}

// Adds the row and also registers the combo in m_textCombos, which is how SetFieldsEnabled and
// TextCombos reach it.
TCLVCombo *TSubtrackWizardPageFrame::addCombo(const char *name, const QString &caption)
{
    auto *combo = new TCLVCombo(Content());
    combo->setObjectName(QLatin1String(name));
    combo->SetCheckCaption(caption);
    combo->SetCheckWidth(kCaptionWidth);
    combo->SetSorted(true);
    combo->resize(kFieldWidth, combo->height());
    combo->setMinimumSize(combo->size());
    addRow(combo);
    m_textCombos << combo;
    return combo;
}

// The edit is 420 - 160 = 260 wide and covers 118 to 378; the button starts at 396, 24 before the
// right edge.
TCLVSpeedButtonEdit *TSubtrackWizardPageFrame::addCredits(const char *name, const QString &caption)
{
    auto *edit = new TCLVSpeedButtonEdit(Content());
    edit->setObjectName(QLatin1String(name));
    edit->SetPanelCaption(QString());
    edit->SetChkCaption(caption);
    edit->SetChkWidth(kCaptionWidth);
    edit->resize(kFieldWidth, edit->height());
    edit->setMinimumSize(edit->size());
    edit->SetEditWidth(kFieldWidth - 160);
    edit->SetEditLeft(118);
    edit->SetButtonLeft(kFieldWidth - 24);
    edit->SetPushButton(false);
    edit->SetReadOnlyLook();
    edit->SetButtonGlyph(ClvEditButtonGlyph());
    edit->SetNumIcons(ClvEditButtonGlyphCount);
    addRow(edit);
    return edit;
}

// Each call opens a new row, because rowCount() lies one past the last row. A field alone spans
// columns 0 and 1; with an extra widget it keeps column 0 and the extra takes column 1.
void TSubtrackWizardPageFrame::addRow(QWidget *field, QWidget *extra)
{
    const int row = m_grid->rowCount();
    m_grid->addWidget(field, row, 0, 1, extra ? 1 : 2);
    if (extra)
        m_grid->addWidget(extra, row, 1, Qt::AlignLeft);
}

QList<TCLVCombo *> TSubtrackWizardPageFrame::TextCombos() const
{
    return m_textCombos;
}

// Null when the owner is not a subtrack wizard; both page index methods test for that.
ISubtrackWizardForm *TSubtrackWizardPageFrame::wizard() const
{
    return dynamic_cast<ISubtrackWizardForm *>(Owner());
}

// Page 2 again for any subtrack after the first, else the start page. Index 3 gives 2, while 0 and
// the empty list's -1 give 1. The index is only read here; moving it is left to the wizard.
int TSubtrackWizardPageFrame::GetPreviousPageIndex()
{
    const ISubtrackWizardForm *form = wizard();
    return form && form->GetCurrentIndex() > 0 ? 2 : 1;
}

// With three subtracks the last index is 2, so 0 and 1 lead to page 2 again and 2 leads to
// FinishPage. An empty list compares -1 with -1 and finishes too.
int TSubtrackWizardPageFrame::GetNextPageIndex()
{
    const ISubtrackWizardForm *form = wizard();
    return form && form->GetCurrentIndex() < form->GetLastIndex() ? 2 : FinishPage;
}

void TSubtrackWizardPageFrame::SetFieldsEnabled(bool enabled)
{
    for (TCLVCombo *combo : m_textCombos)
        combo->SetcEnabled(enabled);
    RatingCombo->SetcEnabled(enabled);
    CDTrack->SetcEnabled(enabled);
    ReleaseYearSpin->SetcEnabled(enabled);
    BPMEdit->SetcEnabled(enabled);
    GenreField->SetcEnabled(enabled);
    ProductionCreditsEdit->SetcEnabled(enabled);
    MusicianCreditsEdit->SetcEnabled(enabled);
    SongLengthEdit->setEnabled(enabled);
    // The BPM button follows its default action, so disabling the action also greys the button and
    // closes the way to its menu.
    actBPMDelegator->setEnabled(enabled);
}

// The dialog edits a local copy of the text, so any result other than Accepted leaves the field as
// it was.
void TSubtrackWizardPageFrame::editCredits(TCLVSpeedButtonEdit *edit, bool involvedPeople)
{
    QString text = edit->EditText();
    const int result = involvedPeople ? TIPLMCLToolBaseForm::EditInvolvedPeople(text, this)
                                      : TIPLMCLToolBaseForm::EditMusicianCredits(text, this);
    if (result == QDialog::Accepted)
        edit->SetEditText(text);
}
