// The actions behind the field controls that do more than hold a value: BPM,
// links and people lists; the page's commands wired to their handlers; the
// mouse wheel.
#include "TagEditorEditWizardPageFrameUnit.h"

#include "foundation/gui/BusyCursor.h"
#include "TagEditorTools.h"

#include "tageditor/core/GetBPM.h"
#include "tageditor/core/TagUrl.h"

#include "controls/CLVSpeedButtonEdit.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/PluginsAddress.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QActionGroup>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Indexed by picture slot: 0, 1, 2. The word completes a command name, so slot 1 with "actClear"
// gives "actClearBack".
constexpr const char *kSlotWords[] = {"Front", "Back", "Other"};
// The BPM menu's modes: 0 manual, else the slowest tempo looked for.
constexpr struct {
    const char *action;
    const char *item;
    const char *caption;
    // The value that is stored in the settings and compared again later. GetBPM tests these
    // numbers by hand, so a new mode here needs a branch there as well.
    int mode;
} kBPMModes[] = {
    {"actSetManual", "ManualBPM", "Manual BPM", 0},
    {"actSetSlow", "SlowBPM", "Auto Detect Slow Song (60-120 BPM)", 50},
    {"actSetMedium", "MediumBPM", "Auto Detect Medium Song (70-140 BPM)", 80},
    {"actSetFast", "FastBPM", "Auto Detect Fast Song (90-180 BPM)", 120},
};
constexpr int kWheelStep = 24;

// Falls back to 120, the fast mode, when the global object does not exist, so callers get a mode
// from the table either way.
int storedBPMMode()
{
    return ZvGlobal() ? ZvGlobal()->Settings().GetMinBPM() : 120;
}

} // namespace

// Runs once per page: a second call would connect the handlers again and each click would act
// twice. The BPM menu must exist by then, because the mode entries are added to it at the end.
void TTagEditorEditWizardPageFrame::connectCommands()
{
    const auto on = [this](const char *name, auto handler) {
        QAction *action = Action(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    for (int slot = 0; slot < 3; ++slot) {
        const QString word = QLatin1String(kSlotWords[slot]);
        // The word is held by reference and used only while the names are looked up in this turn
        // of the loop. The inner lambda, which outlives the loop, copies the slot and the handler
        // instead.
        const auto bind = [this, slot, &word](const char *command, void (TTagEditorEditWizardPageFrame::*handler)(int)) {
            connect(Action(QLatin1String(command) + word), &QAction::triggered, this,
                    [this, slot, handler] { (this->*handler)(slot); });
        };
        bind("actAddEdit", &TTagEditorEditWizardPageFrame::AddPictureFromFile);
        bind("actExtract", &TTagEditorEditWizardPageFrame::ExtractPicture);
        bind("actClear", &TTagEditorEditWizardPageFrame::RemovePicture);
        bind("actEdit", &TTagEditorEditWizardPageFrame::EditPicture);
        bind("actReload", &TTagEditorEditWizardPageFrame::ReloadPicture);
    }

    // Enabled before the fields are built: AddPeopleListField copies the state of actEditIPL and
    // actEditMCL to its button once, and enabling them later would not reach that button.
    const QStringList memoCommands = {QStringLiteral("actLoadBIO"), QStringLiteral("actSaveBIO"),
                                      QStringLiteral("actGetBIO"), QStringLiteral("actLoadLyrics"),
                                      QStringLiteral("actSaveLyrics"), QStringLiteral("actGetLyrics"),
                                      QStringLiteral("actAddTimeStamp"), QStringLiteral("actDeleteTimeStamp"),
                                      QStringLiteral("actEditIPL"), QStringLiteral("actEditMCL"),
                                      QStringLiteral("actBPMDelegator"), QStringLiteral("actCDDB")};
    for (const QString &name : memoCommands)
        Action(name)->setEnabled(true);
    on("actLoadBIO", [this] { LoadMemoText(QStringLiteral("TBIO")); });
    on("actSaveBIO", [this] { SaveMemoText(QStringLiteral("TBIO")); });
    on("actGetBIO", [this] { ShowPluginMenu(QStringLiteral("TBIO")); });
    on("actLoadLyrics", [this] { LoadMemoText(QStringLiteral("TLYRI")); });
    on("actSaveLyrics", [this] { SaveMemoText(QStringLiteral("TLYRI")); });
    on("actGetLyrics", [this] { ShowPluginMenu(QStringLiteral("TLYRI")); });
    on("actAddTimeStamp", [this] { AddTimeStamp(); });
    on("actDeleteTimeStamp", [this] { DeleteTimeStamp(); });
    on("actEditIPL", [this] { EditPeopleList(QStringLiteral("TIPL")); });
    on("actEditMCL", [this] { EditPeopleList(QStringLiteral("TMCL")); });
    on("actBPMDelegator", [this] { GetBPM(); });
    on("actCDDB", [this] { LookupCDDB(); });
    on("actGetPlugins", [this] {
        const QString address = TagEditorTools().PluginsAddress().trimmed();
        // An address that is not usable makes the click do nothing.
        if (TPluginsAddress::IsUsable(address))
            TagEditorTools().OpenUrl(QUrl(address));
    });

    // These two are created first, because the lookups by name two lines below need them to exist.
    addCommand(QStringLiteral("actBPMCounter"), QStringLiteral("Manual BPM"), QStringLiteral("BPM"));
    addCommand(QStringLiteral("actAutoBPM"), QStringLiteral("Auto Get BPM"), QStringLiteral("BPM"));
    on("actBPMCounter", [this] { CountBPM(); });
    on("actAutoBPM", [this] { AutoBPM(); });
    auto *modes = new QActionGroup(this);
    // Under this policy a click on the checked entry clears its mark. The click also runs
    // SetBPMMode, whose ApplyBPMMode sets the marks again from the stored mode.
    modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const auto &mode : kBPMModes) {
        QAction *action = addCommand(QLatin1String(mode.action), QLatin1String(mode.caption), QStringLiteral("BPM"));
        action->setCheckable(true);
        action->setActionGroup(modes);
        const int value = mode.mode;
        // Uses triggered and not toggled: ApplyBPMMode changes the marks with setChecked, which
        // does not emit triggered, so the two do not call each other in a loop.
        connect(action, &QAction::triggered, this, [this, value] { SetBPMMode(value); });
        m_bpmMenu->addAction(action);
        if (value == 0)
            m_bpmMenu->addSeparator();
    }
}

// --- BPM ------------------------------------------------------------------------------

void TTagEditorEditWizardPageFrame::SetBPMMode(int mode)
{
    // Without the global object the choice is not kept, and ApplyBPMMode goes on with the fallback
    // of 120.
    if (ZvGlobal())
        ZvGlobal()->Settings().SetMinBPM(mode);
    ApplyBPMMode();
}

// Brings the menu marks in line with the stored mode, then fetches a tempo if a file is open;
// picking a mode therefore also starts it. A stored 80 checks actSetMedium and clears the rest. A
// stored 95 matches no entry, so no mark is left and GetBPM does nothing.
void TTagEditorEditWizardPageFrame::ApplyBPMMode()
{
    const int mode = storedBPMMode();
    for (const auto &entry : kBPMModes)
        Action(QLatin1String(entry.action))->setChecked(entry.mode == mode);
    if (!m_currentFile.isEmpty())
        GetBPM();
}

// Chooses between counting by hand and analysis, and goes through the two actions, which
// connectCommands ties to CountBPM and AutoBPM.
void TTagEditorEditWizardPageFrame::GetBPM()
{
    const int mode = storedBPMMode();
    if (mode == 0)
        Action(QStringLiteral("actBPMCounter"))->trigger();
    else if (mode == 50 || mode == 80 || mode == 120)
        Action(QStringLiteral("actAutoBPM"))->trigger();
}

void TTagEditorEditWizardPageFrame::CountBPM()
{
    // The cast gives null both when the page has no TBPM field and when the container is of
    // another type; either way there is nowhere to put a result.
    auto *field = dynamic_cast<TBPMContainerEx *>(FindContainer(QStringLiteral("TBPM")));
    if (!field)
        return;
    QString text;
    if (TagEditorTools().CountBPM(this, text) != QDialog::Accepted)
        return;
    field->MaskEdit()->SetEditMaskText(text);
    // AddBPMField starts the field with its save mark off, so a new tempo has to turn it on.
    field->MaskEdit()->SetSaveField(true);
}

void TTagEditorEditWizardPageFrame::AutoBPM()
{
    auto *field = dynamic_cast<TBPMContainerEx *>(FindContainer(QStringLiteral("TBPM")));
    if (!field || m_currentFile.isEmpty())
        return;
    TBPMStruct result;
    {
        // The block destroys the busy cursor object as soon as the analysis returns, before the
        // field is touched.
        const TBusyCursor busy;
        TGetBPM::AnalyseFile(m_currentFile, storedBPMMode(), result);
    }
    // Zero means no tempo was found; the field keeps its text and its save mark.
    if (result.BPM == 0)
        return;
    // asprintf writes a point in every locale, while the field's mask is built with the locale's
    // own sign. A tempo of 127.5 becomes "127.50", then "127,50" where the comma is used.
    QString text = QString::asprintf("%.2f", double(result.BPM));
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    field->MaskEdit()->SetEditMaskText(text);
    field->MaskEdit()->SetSaveField(true);
}

// --- links and people lists -----------------------------------------------------------

void TTagEditorEditWizardPageFrame::OpenURLField(const QString &code)
{
    auto *field = dynamic_cast<TWEBContainer *>(FindContainer(code));
    // A missing field and a blank one both end here without a message; only text that cannot be
    // opened gets one.
    const QString text = field ? field->Edit()->EditText().trimmed() : QString();
    if (text.isEmpty())
        return;
    const QUrl url = TagUrl::Openable(text);
    if (!url.isValid()) {
        MessageService::ShowInformation(FormatLogText(
            TTranslationEngine::Create()->GetTextDef(QStringLiteral("Tag Editor Strings"), 25, QString()), {text}));
        return;
    }
    TagEditorTools().OpenUrl(url);
}

// Lets the dialog edit a copy of the field's text and writes it back only on acceptance, so
// cancelling changes nothing. The flag passed to the dialog is true for TMCL and false for any
// other code.
void TTagEditorEditWizardPageFrame::EditPeopleList(const QString &code)
{
    auto *field = dynamic_cast<TIPLContainer *>(FindContainer(code));
    if (!field)
        return;
    QString text;
    GetFieldText(code, text);
    if (TagEditorTools().EditPeopleList(this, code == QLatin1String("TMCL"), text) == QDialog::Accepted)
        field->Edit()->SetEditText(text);
}

// --- the wheel --------------------------------------------------------------------------

void TTagEditorEditWizardPageFrame::ScrollBy(int delta)
{
    TTabParentControl *tab = Tab(m_shownTab);
    if (!tab || !tab->Frame)
        return;
    QScrollBar *bar = tab->Frame->verticalScrollBar();
    // Only the sign of the delta counts, not its size. A positive one scrolls up: from 60 to 36,
    // and from 10 to 0, as the result is held at zero. The scroll bar itself limits the lower end.
    const int step = delta < 0 ? kWheelStep : -kWheelStep;
    bar->setValue(qMax(0, bar->value() + step));
}
