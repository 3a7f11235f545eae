// The tag editor's file-name-to-tag panel: a collapsible panel at the dialog's
// bottom that fills the edit page's fields from the current file's name through
// the file-name-to-tag engine, with a template found by the engine or typed by
// the user.
#include "TagEditorWizardDialogUnit.h"

#include "TagEditorEditWizardPageFrameUnit.h"
#include "TagEditorTools.h"

#include "controls/CLVCombo.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "controls/CLVTrack.h"
#include "controls/FN2TCodesMenu.h"
#include "controls/CollapsibleSection.h"
#include "database/core/ManagementDataModule.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <optional>
#include <tuple>

namespace {

// Fields filled from the file name show this colour until the next load.
const QColor kFilledColour(0xDF, 0xEF, 0xFF);

// An empty result tells unreadable text apart from a real 0. " 07 " gives 7, while "7a" and an
// empty string give nothing, and the callers then keep the number already shown.
std::optional<int> parsedNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// --- construction ----------------------------------------------------------------------

void TTagEditorWizardDialog::createFileNameToTagPanel()
{
    // The object name is the key by which the other methods find these actions through Action()
    // and checked(), so the strings must match exactly.
    const auto action = [this](const char *name, const char *caption, bool checkable) {
        auto *a = new QAction(QLatin1String(caption), this);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(checkable);
        QWidget::addAction(a);
        return a;
    };
    QAction *use = action("actUseFilenameToTag", "Use Filename To Tag", true);
    QAction *manual = action("actManualFilenameReading", "&Manual Filename Reading", true);
    QAction *automatic = action("actAutomaticFilenameReading", "&Automatic Filename Reading", true);
    QAction *overwrite = action("actOverwriteExistingData", "&Overwrite Existing Tag Data", true);
    action("actAutomaticTemplateSaving", "Automatically Save User-Defined Templates", true);
    QAction *saveTemplate = action("actSaveFN2TTemplate", "Save Template", false);
    QAction *again = action("actFN2T", "Filename To Tag", false);
    QAction *settingsAction = action("actFN2TSettings", "Settings...", false);

    // The triggered signal comes from a click or trigger(), not from setChecked(). The methods
    // below can therefore set check marks without starting these handlers again.
    connect(use, &QAction::triggered, this, [this, manual, automatic] {
        // When the feature is switched on before a reading mode was chosen, automatic reading
        // becomes the default.
        if (!manual->isChecked() && !automatic->isChecked())
            automatic->setChecked(true);
        UpdateFileNameToTagControls();
    });
    connect(manual, &QAction::triggered, this, [this] { setReadingMode(true); });
    connect(automatic, &QAction::triggered, this, [this] { setReadingMode(false); });
    // The button has no default action, so its check mark is copied by hand. Applying again lets
    // the new choice work on the current file at once.
    connect(overwrite, &QAction::triggered, this, [this](bool on) {
        OverwriteExistingButton->setChecked(on);
        ApplyFileNameToTag();
    });
    connect(saveTemplate, &QAction::triggered, this, [this] {
        const QString text = TemplateCombo->currentText();
        if (!text.isEmpty() && TemplateCombo->findText(text, Qt::MatchExactly) < 0) {
            // Without the blocker, changing the combo would run TemplateComboChange, which can
            // fill the fields or reload the file. The same guard is used wherever code changes
            // this combo.
            const QSignalBlocker quiet(TemplateCombo);
            TemplateCombo->addItem(text);
            TemplateCombo->setEditText(text);
        }
    });
    connect(again, &QAction::triggered, this, [use] {
        // Unchecking first makes the trigger always switch the feature on, which fills the fields.
        // If it was off before, a second trigger switches it off again, so the command works once
        // and leaves the setting as it was.
        const bool wasChecked = use->isChecked();
        use->setChecked(false);
        use->trigger();
        if (!wasChecked)
            use->trigger();
    });
    connect(settingsAction, &QAction::triggered, this, &TTagEditorWizardDialog::runFileNameSettings);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("FN2TContent"));
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(2);

    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    const auto image = [&](const char *name, QStyle::StandardPixmap pixmap) {
        auto *label = new QLabel(content);
        label->setObjectName(QLatin1String(name));
        label->setPixmap(style()->standardIcon(pixmap).pixmap(iconSize, iconSize));
        // Hidden until a first result. The state of the green image is also read by
        // ApplyFileNameToTag to learn whether the previous run matched.
        label->hide();
        return label;
    };
    GreenImage = image("GreenImage", QStyle::SP_DialogApplyButton);
    RedImage = image("RedImage", QStyle::SP_DialogCancelButton);
    auto *images = new QHBoxLayout;
    images->setContentsMargins(0, 0, 0, 0);
    images->addWidget(GreenImage);
    images->addWidget(RedImage);
    // Both sit at one place; the space stays when neither shows.
    auto *imageBox = new QWidget(content);
    imageBox->setFixedWidth(iconSize + 4);
    imageBox->setLayout(images);

    Label2 = new QLabel(QStringLiteral("Template:"), content);
    Label2->setObjectName(QStringLiteral("Label2"));
    TemplateCombo = new QComboBox(content);
    TemplateCombo->setObjectName(QStringLiteral("TemplateCombo"));
    TemplateCombo->setEditable(true);
    // Pressing Enter does not add the typed text to the list. Templates get there through the save
    // action, automatic saving, a request by the engine or the engine's user list.
    TemplateCombo->setInsertPolicy(QComboBox::NoInsert);
    Label2->setBuddy(TemplateCombo);
    connect(TemplateCombo, &QComboBox::editTextChanged, this, &TTagEditorWizardDialog::TemplateComboChange);

    // A button given no action has to be connected by the caller. The icon is set after the
    // default action because setDefaultAction would replace it with the action's own.
    const auto button = [&](const char *name, QAction *defaultAction, QStyle::StandardPixmap pixmap,
                            QWidget *parent) {
        auto *b = new QToolButton(parent);
        b->setObjectName(QLatin1String(name));
        if (defaultAction)
            b->setDefaultAction(defaultAction);
        b->setIcon(style()->standardIcon(pixmap));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setAutoRaise(true);
        return b;
    };
    CLVSpeedButton1 = button("CLVSpeedButton1", saveTemplate, QStyle::SP_DialogSaveButton, content);

    CodesPanel = new QWidget(content);
    CodesPanel->setObjectName(QStringLiteral("CodesPanel"));
    CodesPanel->setAutoFillBackground(true);
    auto *codesLayout = new QHBoxLayout(CodesPanel);
    codesLayout->setContentsMargins(0, 0, 0, 0);
    FN2TPJMenuSpeedButton = new QToolButton(CodesPanel);
    FN2TPJMenuSpeedButton->setObjectName(QStringLiteral("FN2TPJMenuSpeedButton"));
    FN2TPJMenuSpeedButton->setText(QStringLiteral("Codes"));
    FN2TPJMenuSpeedButton->setPopupMode(QToolButton::InstantPopup);
    codesLayout->addWidget(FN2TPJMenuSpeedButton);
    // Creates CodesPopupMenu, so it must precede the setMenu call.
    createCodesMenu();
    FN2TPJMenuSpeedButton->setMenu(CodesPopupMenu);

    Label3 = new QLabel(QStringLiteral("Stripped Filename:"), content);
    Label3->setObjectName(QStringLiteral("Label3"));
    StrippedFilenameEdit = new QLineEdit(content);
    StrippedFilenameEdit->setObjectName(QStringLiteral("StrippedFilenameEdit"));
    StrippedFilenameEdit->setReadOnly(true);
    Label3->setBuddy(StrippedFilenameEdit);

    FN2TButtonPanel = new QWidget(content);
    FN2TButtonPanel->setObjectName(QStringLiteral("FN2TButtonPanel"));
    auto *buttons = new QHBoxLayout(FN2TButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(1);
    UseFN2TButton = button("UseFN2TButton", use, QStyle::SP_FileDialogDetailedView, FN2TButtonPanel);
    ManualFilenameReadingButton =
        button("ManualFilenameReadingButton", nullptr, QStyle::SP_FileDialogContentsView, FN2TButtonPanel);
    ManualFilenameReadingButton->setCheckable(true);
    ManualFilenameReadingButton->setToolTip(manual->text().remove(QLatin1Char('&')));
    connect(ManualFilenameReadingButton, &QToolButton::clicked, this, [this, automatic] {
        // The button shows the mode; its click switches to the other one.
        setReadingMode(automatic->isChecked());
    });
    OverwriteExistingButton =
        button("OverwriteExistingButton", nullptr, QStyle::SP_BrowserReload, FN2TButtonPanel);
    OverwriteExistingButton->setCheckable(true);
    OverwriteExistingButton->setToolTip(overwrite->text().remove(QLatin1Char('&')));
    // Goes through the action, whose handler copies its state back to the button and applies the
    // file name, so there is one path for menu and button.
    connect(OverwriteExistingButton, &QToolButton::clicked, overwrite, [overwrite] { overwrite->trigger(); });
    FN2TSettingsCLVSpeedButton =
        button("FN2TSettingsCLVSpeedButton", settingsAction, QStyle::SP_FileDialogInfoView, FN2TButtonPanel);
    for (QToolButton *b : {UseFN2TButton, ManualFilenameReadingButton, OverwriteExistingButton,
                           FN2TSettingsCLVSpeedButton})
        buttons->addWidget(b);

    grid->addWidget(imageBox, 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(TemplateCombo, 0, 2);
    grid->addWidget(CLVSpeedButton1, 0, 3);
    grid->addWidget(CodesPanel, 0, 4);
    grid->addWidget(Label3, 1, 1);
    grid->addWidget(StrippedFilenameEdit, 1, 2);
    grid->addWidget(FN2TButtonPanel, 1, 3, 1, 2);
    grid->setColumnStretch(2, 1);

    FN2TrmPanel = new TCollapsibleSection(
        TTranslationEngine::Create()->GetTextDef(QStringLiteral("Tag Editor Strings"), 28, QString()), EmbedPanel);
    FN2TrmPanel->setObjectName(QStringLiteral("FN2TrmPanel"));
    FN2TrmPanel->SetContent(content);
    FN2TrmPanel->hide();
    // Comes last because it uses the actions and widgets made above. It also brings their enabled
    // states into line with the feature's check mark.
    UpdateFileNameToTagControls();
}

void TTagEditorWizardDialog::createCodesMenu()
{
    CodesPopupMenu = CreateFN2TCodesMenu(this, [this](const QString &code) { CodeClickHandler(code); });
}

// --- setup and options ---------------------------------------------------------------

void TTagEditorWizardDialog::SetupFileNameToTag()
{
    // Also runs after the settings were changed, which is why the engine is dropped and built anew
    // instead of being kept.
    TRegZelvar &store = settings();
    m_fn2tEngine.reset();
    m_fn2tUseFullPath = store.GetFN2TUseFullPath();
    m_fn2tVerbose = store.GetFN2TVerboseMode();
    // The factory is optional. Without it, or if it returns nothing, the engine stays empty, the
    // main action is disabled and its tooltip says that it is not available.
    if (const auto &make = TagEditorTools().MakeFilenameParser)
        m_fn2tEngine = make(store.GetFN2TTemplatePath());

    QAction *use = Action(QStringLiteral("actUseFilenameToTag"));
    use->setEnabled(bool(m_fn2tEngine));
    if (m_fn2tEngine) {
        use->setToolTip(use->text());
    } else {
        QString hint = TTranslationEngine::Create()->GetTextDef(QStringLiteral("Command List"), 1,
                                                                QStringLiteral("%s: not available yet."));
        use->setToolTip(FormatLogText(hint, {use->text()}));
    }
    UseFN2TButton->setToolTip(use->toolTip());

    QAction *overwrite = Action(QStringLiteral("actOverwriteExistingData"));
    overwrite->setChecked(store.GetFN2TOverwriteExistingTagData());
    OverwriteExistingButton->setChecked(overwrite->isChecked());
    Action(QStringLiteral("actAutomaticTemplateSaving"))->setChecked(store.GetFN2TAutomaticTemplateSaving());
    m_fn2tPanelShown = store.GetFN2TVisible();
    UpdateFileNameToTagControls();
    // The setting holds the automatic flag while the method takes the manual one, hence the
    // negation.
    setReadingMode(!store.GetFN2TAutomaticFilenameReading());
    // With full paths a template is matched unanchored, with bare file names anchored. The mode is
    // held as an int and cast back at each parse.
    m_fn2tMatchMode = m_fn2tUseFullPath ? int(TFilenameMatchMode::Unanchored) : int(TFilenameMatchMode::Anchored);
    if (m_fn2tEngine) {
        // Clearing the combo also drops its edit text, so the text is saved and put back. The
        // signals are blocked because the changes in between are not user input.
        const QSignalBlocker quiet(TemplateCombo);
        const QString text = TemplateCombo->currentText();
        TemplateCombo->clear();
        TemplateCombo->addItems(m_fn2tEngine->UserTemplateList());
        TemplateCombo->setEditText(text);
    }
}

// Keeps the two actions opposite to each other and the button equal to the manual one. It ends by
// applying the file name, so a switch of mode takes effect on the current file at once.
void TTagEditorWizardDialog::setReadingMode(bool manual)
{
    Action(QStringLiteral("actAutomaticFilenameReading"))->setChecked(!manual);
    Action(QStringLiteral("actManualFilenameReading"))->setChecked(manual);
    ManualFilenameReadingButton->setChecked(manual);
    const bool on = checked("actUseFilenameToTag");
    // A template can be typed and saved only in manual mode with the feature on.
    // ApplyFileNameToTag may still disable saving when the name does not match.
    Action(QStringLiteral("actSaveFN2TTemplate"))->setEnabled(on && manual);
    TemplateCombo->setEnabled(on && manual);
    ApplyFileNameToTag();
}

// The dependent actions and buttons follow the main action, and the template box needs manual mode
// as well.
void TTagEditorWizardDialog::UpdateFileNameToTagControls()
{
    const bool on = checked("actUseFilenameToTag");
    for (const char *name : {"actSaveFN2TTemplate", "actManualFilenameReading", "actAutomaticFilenameReading",
                             "actOverwriteExistingData", "actAutomaticTemplateSaving", "actFN2TSettings"})
        Action(QLatin1String(name))->setEnabled(on);
    ManualFilenameReadingButton->setEnabled(on);
    OverwriteExistingButton->setEnabled(on);
    TemplateCombo->setEnabled(on && checked("actManualFilenameReading"));
    // The template is emptied when the feature goes off, quietly, so that this does not count as
    // the user editing it. Values already filled into the fields stay.
    if (!on) {
        const QSignalBlocker quiet(TemplateCombo);
        TemplateCombo->setEditText(QString());
    }
    ApplyFileNameToTag();
}

void TTagEditorWizardDialog::runFileNameSettings()
{
    // The current options are stored first so that the settings page starts from them. They are
    // read back, and the engine rebuilt, only if the call reports true.
    SaveOptions();
    if (TagEditorTools().SettingsAtPage(this, 15)) {
        LoadOptions();
        SetupFileNameToTag();
    }
    FN2TSettingsCLVSpeedButton->setDown(false);
}

// --- the filling -------------------------------------------------------------------------

QString TTagEditorWizardDialog::engineFileName() const
{
    // The extension stays in the result. Without an edit page the name is empty, and the path is
    // included only when the full path option is on.
    const QString file = m_editPage ? m_editPage->CurrentFile() : QString();
    return m_fn2tUseFullPath ? file : QFileInfo(file).fileName();
}

void TTagEditorWizardDialog::showFileNameMatch(bool matched)
{
    GreenImage->setVisible(matched);
    RedImage->setVisible(!matched);
}

// The central step, run after a change of mode, option or template. It updates the stripped name,
// picks a template, parses the name with it and passes the result to fillFromFileName. Without a
// file on display, an engine or the feature switched on, it just clears the match images.
void TTagEditorWizardDialog::ApplyFileNameToTag()
{
    const bool fileStep = m_editPage && m_editPageBuilt && GetPageIndex() >= 2 && !m_editPage->CurrentFile().isEmpty();
    const QString name = fileStep ? engineFileName() : QString();
    if (fileStep) {
        const QString stripped = m_fn2tEngine ? m_fn2tEngine->StrippedName(name) : QString();
        // Without the engine's cleaning: the name without its extension.
        const QFileInfo info(name);
        // Only the last extension is removed: for /music/a.b.mp3 this shows a.b, or /music/a.b
        // with full paths. It is shown even while the feature is off.
        StrippedFilenameEdit->setText(!stripped.isEmpty() ? stripped
                                      : m_fn2tUseFullPath ? info.path() + QLatin1Char('/') + info.completeBaseName()
                                                          : info.completeBaseName());
    }
    const bool manual = checked("actManualFilenameReading");
    const QString typed = TemplateCombo->currentText();
    // The green image still shows the outcome of the previous run here, so a typed template is
    // added only after an earlier match. Keep this ahead of the code that updates the images.
    if (manual && !GreenImage->isHidden() && TemplateCombo->findText(typed, Qt::MatchExactly) < 0 &&
        checked("actAutomaticTemplateSaving") && !typed.isEmpty()) {
        const QSignalBlocker quiet(TemplateCombo);
        TemplateCombo->addItem(typed);
        TemplateCombo->setEditText(typed);
    }
    QAction *saveTemplate = Action(QStringLiteral("actSaveFN2TTemplate"));
    if (!checked("actUseFilenameToTag") || !m_fn2tEngine || !fileStep) {
        GreenImage->hide();
        RedImage->hide();
        saveTemplate->setEnabled(false);
        return;
    }

    bool found = true;
    // The engine searches in automatic mode, and also in manual mode while the template is empty.
    // A typed template skips the search and counts as found.
    if (!manual || typed.isEmpty()) {
        const TFilenameTemplateSearch search = m_fn2tEngine->FindTemplate(name, m_fn2tVerbose);
        found = search.Outcome == TFilenameTemplateSearch::Found;
        if (found) {
            const QSignalBlocker quiet(TemplateCombo);
            TemplateCombo->setEditText(search.Template);
            // The engine can ask for its template to be kept. An exact match in the list prevents
            // a second entry.
            if (search.SaveRequested && TemplateCombo->findText(search.Template, Qt::MatchExactly) < 0) {
                TemplateCombo->addItem(search.Template);
                TemplateCombo->setEditText(search.Template);
            }
        }
    }
    TFilenameTagFields fields;
    // The combo is read again because a search may just have put a new template there. After a
    // failed search the parse is skipped.
    const bool matched = found && m_fn2tEngine->ParseWithTemplate(name, TemplateCombo->currentText(),
                                                                  TFilenameMatchMode(m_fn2tMatchMode), fields);
    if (!matched) {
        // In automatic mode a template that failed is removed. In manual mode the typed text
        // stays, so that the user can go on correcting it.
        if (!manual) {
            const QSignalBlocker quiet(TemplateCombo);
            TemplateCombo->setEditText(QString());
        }
        showFileNameMatch(false);
        saveTemplate->setEnabled(false);
        return;
    }
    showFileNameMatch(true);
    // Saving is offered for a manual template that has just matched; one found automatically is
    // not the user's own.
    saveTemplate->setEnabled(manual);
    fillFromFileName(fields);
}

// Parts missing from the name leave their fields alone, and so do locks. The overwrite option is
// consulted for the text fields only: numbers, years and BPM are replaced whenever the name
// supplies them.
void TTagEditorWizardDialog::fillFromFileName(const TFilenameTagFields &fields)
{
    TTagEditorEditWizardPageFrame &page = *m_editPage;
    const bool overwrite = checked("actOverwriteExistingData");
    const std::pair<const char *, const QString *> texts[] = {
        {"TART", &fields.Artist},   {"TFEA", &fields.FeaturedArtist}, {"TALB", &fields.Album},
        {"TITL", &fields.Title},    {"TSUB", &fields.Subtitle},       {"TREM", &fields.Remix},
        {"TCOMM", &fields.Comment},
    };
    // A code with no container on the page, or with one of another type, gives a null pointer from
    // the cast and is skipped.
    for (const auto &[code, value] : texts) {
        auto *field = dynamic_cast<TComboBoxContainer *>(page.FindContainer(QLatin1String(code)));
        if (!field || value->isEmpty() || field->IsLocked())
            continue;
        TCLVCombo *combo = field->Combo();
        if (!combo->EditText().isEmpty() && !overwrite)
            continue;
        combo->LoadText(page.Capitalize(*value), true);
        combo->SetState(true);
        combo->SetControlColor(kFilledColour);
    }

    const std::tuple<const char *, const QString *, const QString *> pairs[] = {
        {"TRCK", &fields.Track, &fields.TrackTotal},
        {"TCD", &fields.Disc, &fields.DiscTotal},
    };
    for (const auto &[code, number, total] : pairs) {
        auto *field = dynamic_cast<TTrackContainer *>(page.FindContainer(QLatin1String(code)));
        if (!field || (number->isEmpty() && total->isEmpty()))
            continue;
        TCLVTrack *track = field->Track();
        // The two halves have their own locks and are handled separately. A name with track 3 and
        // no total changes the number and leaves the total as it was.
        if (!number->isEmpty() && !track->Locked1()) {
            // Text that is not a number, such as A1, keeps the number on display, but the half is
            // coloured all the same.
            track->LoadCurrent(parsedNumber(*number).value_or(track->CurrentTrack()));
            track->SetCurrentColor(kFilledColour);
        }
        if (!total->isEmpty() && !track->Locked2()) {
            track->LoadTotal(parsedNumber(*total).value_or(track->TotalTrack()));
            track->SetTotalColor(kFilledColour);
        }
        track->SetSaveField(true);
    }

    const std::pair<const char *, const QString *> years[] = {
        {"TRELY", &fields.ReleaseYear},
        {"TRECY", &fields.Year},
    };
    for (const auto &[code, value] : years) {
        auto *field = dynamic_cast<TSpinContainer *>(page.FindContainer(QLatin1String(code)));
        if (!field || value->isEmpty() || field->IsLocked())
            continue;
        TCLVSpeedButtonSpin *spin = field->Spin();
        // A year that cannot be parsed leaves the displayed value in place, which is then still
        // marked for saving.
        spin->LoadValue(parsedNumber(*value).value_or(spin->Value()), true);
        spin->SetSaveField(true);
        spin->SetControlColor(kFilledColour);
    }

    if (auto *bpm = dynamic_cast<TBPMContainerEx *>(page.FindContainer(QStringLiteral("TBPM")));
        bpm && !fields.BPM.isEmpty() && !bpm->IsLocked()) {
        // The BPM goes in as text, without number parsing, because its control is a mask field.
        bpm->MaskEdit()->LoadText(fields.BPM);
        bpm->MaskEdit()->SetSaveField(true);
        bpm->MaskEdit()->SetControlColor(kFilledColour);
    }
}

// Reacts to edits of the template in manual mode. The name is parsed once as a trial: on a match
// ApplyFileNameToTag does the filling, otherwise the file is loaded again. An empty template
// changes nothing.
void TTagEditorWizardDialog::TemplateComboChange()
{
    const QString text = TemplateCombo->currentText();
    if (!checked("actManualFilenameReading") || text.isEmpty() || !m_fn2tEngine || !m_editPage ||
        !m_editPageBuilt || GetPageIndex() < 2)
        return;
    TFilenameTagFields fields;
    if (m_fn2tEngine->ParseWithTemplate(engineFileName(), text, TFilenameMatchMode(m_fn2tMatchMode), fields)) {
        ApplyFileNameToTag();
        return;
    }
    // The fields filled with an earlier template go back to the file's values.
    m_handChosenTemplate = true;
    LoadCurrentFile();
}

// Inserts a code from the menu at the caret, then treats the result like typed text by calling
// TemplateComboChange itself.
void TTagEditorWizardDialog::CodeClickHandler(const QString &code)
{
    if (code.isEmpty())
        return;
    QLineEdit *line = TemplateCombo->lineEdit();
    QString text = line->text();
    const int caret = line->cursorPosition();
    // The position is kept within the text. A caret at the start puts the code in front of
    // everything.
    const int at = caret > 0 ? qMin(caret, int(text.size())) : 0;
    text.insert(at, code);
    {
        // The signal is held back so that the new template is evaluated once, by the call at the
        // end, when caret and focus are already in place.
        const QSignalBlocker quiet(TemplateCombo);
        TemplateCombo->setEditText(text);
    }
    line->deselect();
    // Replacing the text moves the caret, so it is put right behind the inserted code: a code of
    // two characters inserted at 4 leaves it at 6, ready for the next one.
    line->setCursorPosition(at + int(code.size()));
    TemplateCombo->setFocus();
    TemplateComboChange();
}
