/*
 * Runs the tag editor wizard: a welcome page, an adjust page and then one step for each file. A
 * single edit page object serves all the file steps; it is rebuilt from the template when entered
 * from another page, and between files it stores the old one before loading the next. The first
 * two pages have index 0 and 1, so file i is at page i + 2. Edits gather in side files until
 * finishing hands them to the committer, and closing removes those side files. Files must be added
 * before SetupFileSteps, which creates their steps, and the dialog is run after that.
 */
#include "TagEditorWizardDialogUnit.h"

#include "SubtrackWizardDialogUnit.h"

#include "foundation/gui/BusyCursor.h"

#include "TagEditorAdjustWizardPageFrameUnit.h"
#include "TagEditorEditWizardPageFrameUnit.h"
#include "TagEditorTools.h"
#include "TagEditorWizardTool.h"
#include "TagEditorWizardWelcomePageFrameUnit.h"

#include "tageditor/core/DTETemplateContent.h"
#include "tageditor/core/DTETemplateFiles.h"
#include "tageditor/core/DTETemplateHandlerUnit.h"
#include "tageditor/core/TEFieldNameTranslatorUnit.h"

#include "controls/CollapsibleSection.h"
#include "database/core/ManagementDataModule.h"
#include "database/core/SqlConnection.h"
#include "database/gui/GeneralDataModule.h"
#include "database/gui/ProgressFormEx.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/core/HelperRoutines.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/ViewFields.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/CacheHandler.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>
#include <optional>

namespace {

QString wizardTagEditorText(int id)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Tag Editor"), id, QString());
}

} // namespace

// --- construction -------------------------------------------------------------------

TTagEditorWizardDialog::TTagEditorWizardDialog(QWidget *owner) : TAbstractWizardDialog(owner)
{
    setObjectName(QStringLiteral("TagEditorWizardDialog"));
    setWindowTitle(QStringLiteral("Tag Editor"));
    // The actions come first because the tool bar, the menus and the bottom row look them up by
    // name.
    createActions();
    createToolBar();
    createBottom();

    m_welcomePage = new TTagEditorWizardWelcomePageFrame(this);
    m_adjustPage = new TTagEditorAdjustWizardPageFrame(this);
    // Created here but not added as a page: SetupFileSteps adds it once for each file, when the
    // number of files is known.
    m_editPage = new TTagEditorEditWizardPageFrame(this);
    AddPage(m_welcomePage);
    AddPage(m_adjustPage, wizardTagEditorText(2), wizardTagEditorText(3));

    // The main window gives the menu its look.
    EventManager().Broadcast(ZvEvent::PopupMenuBuilt, CapitalizerPopupMenu);
    // Runs after the actions, bars and pages exist, so that it has them to translate.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
}

// The view kind is set after the constructor has returned, so nothing the constructor runs may
// depend on it.
TTagEditorWizardDialog *TTagEditorWizardDialog::CreateForView(QWidget *owner, int viewKind)
{
    auto *dialog = new TTagEditorWizardDialog(owner);
    dialog->m_viewKind = viewKind;
    return dialog;
}

TTagEditorWizardDialog::~TTagEditorWizardDialog()
{
    // Freed without being closed (the main window went first): the edits go all the same.
    removeSideFiles();
}

// The dialog becomes the parent, which frees the action and lets Action() find it. The object name
// is therefore a lookup key and must stay unique among the dialog's actions.
QAction *TTagEditorWizardDialog::newAction(const char *name, const char *caption, bool checkable)
{
    auto *action = new QAction(QLatin1String(caption), this);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(checkable);
    return action;
}

TTagEditorEditWizardPageFrame *TTagEditorWizardDialog::EditPage() const
{
    return m_editPage;
}

// Searches direct children only, because the edit page has an action called actAutoBPM too and
// that one must not be returned. An unknown name gives null.
QAction *TTagEditorWizardDialog::Action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

// The name must be that of an existing action, since the pointer found is used directly.
bool TTagEditorWizardDialog::checked(const char *action) const
{
    return Action(QLatin1String(action))->isChecked();
}

void TTagEditorWizardDialog::createActions()
{
    newAction("actAutoIncTrack", "Auto Increase/Decrease Track Number", true);
    newAction("actGetOriginalFileName", "Auto Assign Original Filename", true);
    QAction *sortOrder = newAction("actAutoSortOrder", "Auto Assign Sort Order Fields", true);
    QAction *totals = newAction("actAutoSetTotalTracks", "Auto Assign Total Track Number", true);
    QAction *capitalizer = newAction("actUseCapitalizer", "Capitalizer", true);
    capitalizer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    QAction *revert = newAction("actRevert", "Revert to stored");
    newAction("actCDDB", "CDDB");
    QAction *play = newAction("actPlay", "Play");
    QAction *pause = newAction("actPause", "Pause");
    QAction *stop = newAction("actStop", "Stop");
    QAction *subtracks = newAction("actSubtrackEditor", "Subtrack Editor");
    newAction("actSaveID31", "Save ID3 v1 tag", true);
    newAction("actSaveLyrics3", "Save Lyrics3 v2 tag", true);
    QAction *all = newAction("actAll", "&All >>");
    newAction("actDatabaseMode", "Database Mode", true);
    newAction("actAutoPlay", "Auto Play", true);
    newAction("actAutoBPM", "Auto Get BPM", true);
    QAction *settingsAction = newAction("actSettings", "Settings");
    QAction *analyzer = newAction("actStartMPEGA", "MPEG Analyzer");
    QAction *wordPrefs = newAction("actWordPrefs", "Word Replacer/Capitalizer Settings...");
    wordPrefs->setShortcut(QKeySequence(QStringLiteral("ctrl+w")));
    // Actions added to the dialog itself have their shortcuts active in the whole window, so
    // Ctrl+U works although that action is only in a menu. Actions created after this loop are not
    // covered by it.
    for (QAction *action : findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        QWidget::addAction(action);

    // Both tests are needed: after going back to the adjust page the fields still exist, so
    // m_editPageBuilt stays true although no file step is showing.
    const auto onEditStep = [this] { return m_editPage && m_editPageBuilt && GetPageIndex() >= 2; };
    // toggled is also sent when code calls setChecked(), which is why LoadOptions blocks the
    // signals of this action and of the totals one.
    connect(sortOrder, &QAction::toggled, this, [this, onEditStep](bool on) {
        if (on && onEditStep())
            m_editPage->AutoAssignSortOrders();
    });
    connect(totals, &QAction::toggled, this, [this, onEditStep](bool on) {
        if (on && onEditStep())
            m_editPage->SetTrackTotals(m_files.Count());
    });
    connect(revert, &QAction::triggered, this, [this, onEditStep] {
        if (!onEditStep())
            return;
        // While the flag is set, LoadCurrentFile neither fills fields from the file name nor
        // starts playing. The step is not stored first, since what the fields hold is to be
        // replaced.
        m_reverting = true;
        LoadCurrentFile();
        m_reverting = false;
    });
    connect(play, &QAction::triggered, this, &TTagEditorWizardDialog::playCurrentFile);
    // Looked up at each click. Without the program's global object, or with a player link of
    // another type, the result is null and Pause and Stop do nothing.
    const auto playerLink = [] {
        TZvGlobal *global = ZvGlobal();
        return global ? dynamic_cast<TPlayerLink *>(global->PlayerLink()) : nullptr;
    };
    connect(pause, &QAction::triggered, this, [playerLink] {
        if (TPlayerLink *link = playerLink())
            link->PlayerPause();
    });
    connect(stop, &QAction::triggered, this, [playerLink] {
        if (TPlayerLink *link = playerLink())
            link->PlayerStop();
    });
    connect(all, &QAction::triggered, this, &TTagEditorWizardDialog::All);
    connect(settingsAction, &QAction::triggered, this, [this] {
        // The current state of the actions is saved first, so the settings dialog starts from what
        // the user sees here. Only after OK are the options read back.
        SaveOptions();
        if (TagEditorTools().SettingsAtPage(this, 27)) {
            LoadOptions();
            SetupFileNameToTag();
        }
    });
    connect(Action(QStringLiteral("actCDDB")), &QAction::triggered, this, [this, onEditStep] {
        if (onEditStep())
            m_editPage->LookupCDDB();
    });
    connect(subtracks, &QAction::triggered, this, [this, onEditStep] {
        if (onEditStep())
            runSubtrackEditor();
    });
    connect(wordPrefs, &QAction::triggered, this, [this] { TagEditorTools().SettingsAtPage(this, 8); });
    connect(analyzer, &QAction::triggered, this, [this, onEditStep] {
        if (onEditStep())
            TagEditorTools().MPEGAnalyzer(this, m_editPage->CurrentFile());
    });
}

QToolButton *TTagEditorWizardDialog::addToolButton(const char *name, QAction *action, bool shown)
{
    auto *button = new QToolButton(ToolBar);
    button->setObjectName(QLatin1String(name));
    // The button takes its text, enabled state and checked state from the action, so code changes
    // the action and never the button.
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A tool bar shows or hides its widgets by the actions it holds for them.
    ToolBar->addWidget(button)->setVisible(shown);
    return button;
}

void TTagEditorWizardDialog::createToolBar()
{
    OptionsPopupMenu = new QMenu(this);
    OptionsPopupMenu->setObjectName(QStringLiteral("OptionsPopupMenu"));
    for (const char *name : {"actAutoIncTrack", "actGetOriginalFileName", "actAutoSortOrder",
                             "actAutoSetTotalTracks", "actSaveID31", "actSaveLyrics3", "actAutoPlay"})
        OptionsPopupMenu->addAction(Action(QLatin1String(name)));
    CapitalizerPopupMenu = new QMenu(this);
    CapitalizerPopupMenu->setObjectName(QStringLiteral("CapitalizerPopupMenu"));
    // One action for the tool button and the menu item, so that Ctrl+W names one command.
    CapitalizerPopupMenu->addAction(Action(QStringLiteral("actWordPrefs")));
    CapitalizerPopupMenu->addAction(Action(QStringLiteral("actUseCapitalizer")));

    SettingsToolButton = addToolButton("SettingsToolButton", Action(QStringLiteral("actSettings")));
    SettingsToolButton->setMenu(OptionsPopupMenu);
    // The button part runs the default action and only the arrow opens the menu, so settings and
    // options share one button.
    SettingsToolButton->setPopupMode(QToolButton::MenuButtonPopup);
    CapitalizerToolButton = addToolButton("CapitalizerToolButton", Action(QStringLiteral("actWordPrefs")));
    CapitalizerToolButton->setMenu(CapitalizerPopupMenu);
    CapitalizerToolButton->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar->addSeparator();
    addToolButton("ToolButton3", Action(QStringLiteral("actRevert")));
    addToolButton("ToolButton4", Action(QStringLiteral("actCDDB")));
    ToolBar->addSeparator();
    PlayToolButton = addToolButton("PlayToolButton", Action(QStringLiteral("actPlay")));
    addToolButton("ToolButton9", Action(QStringLiteral("actPause")));
    addToolButton("ToolButton10", Action(QStringLiteral("actStop")));
    ToolBar->addSeparator();
    addToolButton("ToolButton12", Action(QStringLiteral("actSubtrackEditor")));
    addToolButton("ToolButton1", Action(QStringLiteral("actStartMPEGA")));

    TabControl = new QTabBar(CoolBar);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->setExpanding(false);
    CoolBar->layout()->addWidget(TabControl);
    connect(TabControl, &QTabBar::currentChanged, this, [this](int index) {
        // QTabBar reports -1 when it has lost its last tab, and there is no tab to show then.
        if (m_editPage && index >= 0)
            m_editPage->ShowTab(index);
    });
}

void TTagEditorWizardDialog::createBottom()
{
    BottomBevel = new QFrame(EmbedPanel);
    BottomBevel->setObjectName(QStringLiteral("BottomBevel"));
    BottomBevel->setFrameShape(QFrame::HLine);
    BottomBevel->setFrameShadow(QFrame::Sunken);
    BottomBevel->hide();
    // Creates FN2TrmPanel, so it must run before the panel is put into the layout below the line.
    createFileNameToTagPanel();
    EmbedPanel->layout()->addWidget(BottomBevel);
    EmbedPanel->layout()->addWidget(FN2TrmPanel);

    AllButton = new QPushButton(QStringLiteral("&All >>"), this);
    AllButton->setObjectName(QStringLiteral("AllButton"));
    AllButton->setAutoDefault(false);
    AllButton->hide();
    AddRowButton(AllButton, TRowPlace::LeftEnd);
    // The click goes through the action, so the button and the action both end in All().
    connect(AllButton, &QPushButton::clicked, Action(QStringLiteral("actAll")), &QAction::trigger);
}

TRegZelvar &TTagEditorWizardDialog::settings()
{
    // Without the program's global object the dialog works on a store of its own, so callers get a
    // usable reference in both cases.
    return ZvGlobal() ? ZvGlobal()->Settings() : m_ownSettings;
}

// --- files and options ----------------------------------------------------------

bool TTagEditorWizardDialog::AddFile(const QString &fileName, int databaseId)
{
    m_files.AddFile(fileName, databaseId);
    return true;
}

void TTagEditorWizardDialog::SetupFileSteps()
{
    TRegZelvar &store = settings();
    resize(store.GetDynamicWidth(), store.GetDynamicHeight());
    move(store.GetDynamicLeft(), store.GetDynamicTop());
    LoadOptions();
    SetupFileNameToTag();
    // The count is fixed here, so a file added later would have no step. The same page object is
    // added each time with another title: three files give pages 2, 3 and 4, numbered 1 to 3 of 3.
    const int count = m_files.Count();
    for (int i = 0; i < count; ++i)
        AddPage(m_editPage, FormatLogText(wizardTagEditorText(4), {i + 1, count}),
                FormatLogText(wizardTagEditorText(9), {QFileInfo(m_files.GetFileName(i)).fileName()}));
}

void TTagEditorWizardDialog::LoadOptions()
{
    TRegZelvar &store = settings();
    Action(QStringLiteral("actSaveID31"))->setChecked(store.GetDynamicSaveID31());
    Action(QStringLiteral("actUseCapitalizer"))->setChecked(store.GetUseCapitalizer());
    Action(QStringLiteral("actAutoIncTrack"))->setChecked(store.GetDynamicAutoIncTrack());
    Action(QStringLiteral("actGetOriginalFileName"))->setChecked(store.GetDynamicGetOrgFilename());
    // Set without the automatic fill that switching them on by hand runs.
    const QSignalBlocker sortOrder(Action(QStringLiteral("actAutoSortOrder")));
    Action(QStringLiteral("actAutoSortOrder"))->setChecked(store.GetDynamicAutoSetSortOrder());
    Action(QStringLiteral("actAutoBPM"))->setChecked(store.GetDynamicAutoBPMActive());
    Action(QStringLiteral("actAutoPlay"))->setChecked(store.GetDynamicAutoPlay());
    const QSignalBlocker totals(Action(QStringLiteral("actAutoSetTotalTracks")));
    Action(QStringLiteral("actAutoSetTotalTracks"))->setChecked(store.GetDynamicAutoTotalTrack());
    // Every opening starts without filling from file names.
    Action(QStringLiteral("actUseFilenameToTag"))->setChecked(false);
    RefreshPictureNames();
}

void TTagEditorWizardDialog::SaveOptions()
{
    TRegZelvar &store = settings();
    store.SetDynamicAutoIncTrack(checked("actAutoIncTrack"));
    store.SetDynamicSaveID31(checked("actSaveID31"));
    store.SetUseCapitalizer(checked("actUseCapitalizer"));
    store.SetDynamicAutoPlay(checked("actAutoPlay"));
    store.SetDynamicGetOrgFilename(checked("actGetOriginalFileName"));
    store.SetDynamicAutoSetSortOrder(checked("actAutoSortOrder"));
    store.SetDynamicAutoTotalTrack(checked("actAutoSetTotalTracks"));
    store.SetDynamicAutoBPMActive(checked("actAutoBPM"));
    store.SetUseFN2T(checked("actUseFilenameToTag"));
    store.SetDynamicWidth(width());
    store.SetDynamicHeight(height());
    store.SetDynamicLeft(x());
    store.SetDynamicTop(y());
    store.SetFN2TAutomaticFilenameReading(checked("actAutomaticFilenameReading"));
    store.SetFN2TOverwriteExistingTagData(checked("actOverwriteExistingData"));
    store.SetFN2TAutomaticTemplateSaving(checked("actAutomaticTemplateSaving"));
    store.SetFN2TVisible(!FN2TrmPanel->IsCollapsed());
    // The combo box holds the user's templates in their current order and is written back as a
    // whole. A failed write is shown but does not stop the caller, so closing goes on.
    if (m_fn2tEngine) {
        QStringList templates;
        for (int i = 0; i < TemplateCombo->count(); ++i)
            templates << TemplateCombo->itemText(i);
        QString error;
        if (!m_fn2tEngine->SaveUserTemplates(templates, &error))
            MessageService::ShowError(error);
    }
}

void TTagEditorWizardDialog::RefreshPictureNames()
{
    TRegZelvar &store = settings();
    const TPictureTypeList types;
    const auto engine = TTranslationEngine::Create();
    const TPictureFormats formats([&engine](const QString &category, int number) {
        return engine->GetTextDef(category, number, QString());
    });
    const int stored[] = {store.GetDynamicPic1Type(), store.GetDynamicPic2Type(), store.GetDynamicPic3Type()};
    for (size_t slot = 0; slot < 3; ++slot) {
        // A stored type that is negative or past the end of the list falls back to type 0, so the
        // lookup below stays in range.
        const int type = stored[slot] >= 0 && stored[slot] < types.Lines().size() ? stored[slot] : 0;
        // Two names are kept for each slot. The edit page compares this one with the type names of
        // the pictures in the tag, while the translated one is only a caption and falls back to
        // this when it is empty.
        m_slotTypeNames[slot] = types.GetName(type);
        const QString translated = type < formats.Count() ? formats.GetName(type) : QString();
        m_slotCaptions[slot] = translated.isEmpty() ? m_slotTypeNames[slot] : translated;
    }
}

// --- ITagEditor ------------------------------------------------------------------

bool TTagEditorWizardDialog::GetUseCapitalizer()
{
    return checked("actUseCapitalizer");
}

bool TTagEditorWizardDialog::GetSaveID31()
{
    return checked("actSaveID31");
}

bool TTagEditorWizardDialog::GetSaveLyrics3()
{
    return checked("actSaveLyrics3");
}

QString TTagEditorWizardDialog::GetNextFileName()
{
    // File i is at page i + 2, so page - 1 is the index of the file after the current one. With
    // three files, page 2 gives index 1, while page 4 gives 3, which is past the end, and the
    // general text is returned.
    const int next = GetPageIndex() - 1;
    if (GetPageIndex() >= 2 && next < m_files.Count())
        return m_files.GetFileName(next);
    return wizardTagEditorText(1);
}

// Gives the one-based number of the file just left, seen from the page just reached. Going forward
// to page 4 means leaving the second file, and 4 - 2 is 2; going back to page 3 means leaving the
// third, which equals the page index. Zero means that no file has been left yet.
int TTagEditorWizardDialog::GetFilePosition()
{
    const int page = GetPageIndex();
    if (m_direction < 0)
        return page;
    if (page == TAbstractWizardPageFrame::FinishPage)
        return m_files.Count();
    return page <= 1 ? 0 : page - 2;
}

// --- pages ------------------------------------------------------------------------

void TTagEditorWizardDialog::GoNext()
{
    // Set before the base class moves, because LoadCurrentFile passes the direction on to the page
    // during that move.
    m_direction = 1;
    TAbstractWizardDialog::GoNext();
}

void TTagEditorWizardDialog::GoBack()
{
    m_direction = -1;
    TAbstractWizardDialog::GoBack();
}

void TTagEditorWizardDialog::StartWizard()
{
    m_direction = 1;
    TAbstractWizardDialog::StartWizard();
    // The two check boxes combine: with only the welcome page skipped the wizard starts on the
    // adjust page. With the adjust page skipped it starts on the first file, and the welcome page
    // is passed over even when its own box is clear. Without files the adjust page is not skipped,
    // as there is no step behind it.
    const bool skipWelcome = m_welcomePage->HideStartDialogCheckBox->isChecked();
    const bool skipAdjust = m_adjustPage->SkipStep();
    if (skipWelcome)
        NextPage();
    // A checked adjust page always opens on the first file.
    if (skipAdjust && m_files.Count() > 0) {
        if (!skipWelcome)
            NextPage();
        NextPage();
    }
}

void TTagEditorWizardDialog::keepToolBarOnTop()
{
    // Pages are embedded in front of everything; the tool bar and the tab strip
    // belong above them.
    auto *layout = qobject_cast<QVBoxLayout *>(EmbedPanel->layout());
    if (layout && layout->indexOf(CoolBar) != 0) {
        layout->removeWidget(CoolBar);
        layout->insertWidget(0, CoolBar);
    }
}

void TTagEditorWizardDialog::storeCurrentFile()
{
    // Remembered before storing, because the next load marks the fields as loaded and the page
    // then no longer knows of these edits. done() needs to know about them when it decides whether
    // to ask.
    if (m_editPage->IsEditedSinceLoad())
        m_userEdited = true;
    m_editPage->StoreCurrentFile(GetSaveID31(), GetSaveLyrics3());
}

void TTagEditorWizardDialog::runSubtrackEditor()
{
    // The step is stored first, so what the user typed is in the side file that
    // the wizard's mix tag then joins.
    storeCurrentFile();
    // An existing subtrack wizard is reused and stays alive. Only one made here is owned by this
    // pointer and freed when the method ends.
    std::unique_ptr<TSubtrackWizardDialog> own;
    TSubtrackWizardDialog *wizard = TSubtrackWizardDialog::Instance();
    if (!wizard) {
        own = std::make_unique<TSubtrackWizardDialog>(this);
        wizard = own.get();
    }
    wizard->LoadFile(m_editPage->CurrentFile());
    wizard->exec();
    // The mix tag is fetched only when the wizard was finished and did write. After Cancel the
    // edit page keeps what it had.
    if (wizard->IsFinishing() && wizard->Written())
        m_editPage->TakeMixTagFromFile();
}

void TTagEditorWizardDialog::ShowCurrentPage()
{
    // Read before the base class puts the new page on show. All file steps share one page name, so
    // moving from file to file counts as coming from an edit step.
    const QString before = ShownPageName();
    TAbstractWizardDialog::ShowCurrentPage();
    const int page = GetPageIndex();
    const bool editStep = page >= 2;
    const QString editName = QStringLiteral("TagEditorEditWizardPageFrame");
    const bool fromEditStep = before == editName && m_editPageBuilt;
    // Expanded or collapsed before it shows: a form at its minimum neither grows by what the
    // other state needs nor stays grown.
    if (editStep && !fromEditStep)
        FN2TrmPanel->SetCollapsed(!m_fn2tPanelShown);
    keepToolBarOnTop();
    CoolBar->setVisible(editStep);
    // Hidden for each page and shown again further down only when the template has more than one
    // tab.
    TabControl->setVisible(false);
    BottomBevel->setVisible(editStep);
    FN2TrmPanel->setVisible(editStep);
    AllButton->setVisible(editStep && m_files.Count() > 1);

    // Back from the first file to the adjust page. The fields are stored now, because going
    // forward again deletes this edit page and builds a new one.
    if (page == 1 && fromEditStep) {
        storeCurrentFile();
        return;
    }
    if (!editStep)
        return;
    // The page index already points at the new file, but the edit page still holds the old one. It
    // must be stored before LoadCurrentFile clears the fields.
    if (fromEditStep)
        storeCurrentFile();
    else
        rebuildEditPage();
    TabControl->setVisible(TabControl->count() > 1);
    LoadCurrentFile();
    // With a single file the first step is also the last one.
    if (m_files.Count() == 1)
        SetFinishCaption(true);
}

void TTagEditorWizardDialog::rebuildEditPage()
{
    // Every change made on the adjust page reaches the template file first.
    m_adjustPage->SaveCurrentTemplate();
    RefreshPictureNames();
    TTagEditorEditWizardPageFrame *old = m_editPage;
    m_editPage = new TTagEditorEditWizardPageFrame(this);
    // The wizard's page entry is switched to the new object, found by the old one's name, before
    // the old page is deleted, so the entry never points at a freed page.
    ReplacePage(old->objectName(), m_editPage);
    delete old;
    // The new page has no fields yet. The flag stays false until LoadTemplate has built them,
    // which keeps the actions for edit steps quiet meanwhile.
    m_editPageBuilt = false;
    EmbedCurrentPage();
    keepToolBarOnTop();
    // LoadTemplate takes the field width from the width of the page. Embedding and laying it out
    // now gives it that width at once, instead of at a later layout pass.
    EmbedPanel->layout()->activate();
    LoadTemplate();
}

void TTagEditorWizardDialog::LoadTemplate()
{
    const TBusyCursor busy;
    QString path = settings().GetDynamicLastTemplate();
    // A template that was never chosen, or that has since been deleted, is replaced by a generated
    // one, so there is a path to load either way.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        path = DTETemplateFiles::WriteGeneratedTemplate();
    const TDTETemplateContent content = TDTETemplateContent::Load(path, TTEFieldNameTranslator());
    m_editPage->SetFieldWidth(m_editPage->width() - 18);
    m_editPage->SetPictureSlotNames(m_slotTypeNames, m_slotCaptions);
    {
        // Removing and adding tabs changes the current index, which would call ShowTab while the
        // fields of those tabs are not built yet.
        const QSignalBlocker quiet(TabControl);
        while (TabControl->count() > 0)
            TabControl->removeTab(0);
        for (const TDTETemplateTab &tab : content.Tabs) {
            QString shown = tab.Name;
            // A tab bar takes a single & as the mark of a shortcut key, so it is doubled: "R&B" is
            // passed as "R&&B" and shown as "R&B".
            TabControl->addTab(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
        }
        TabControl->setCurrentIndex(0);
    }
    m_editPage->BuildFields(content);
    m_editPageBuilt = true;
}

void TTagEditorWizardDialog::LoadCurrentFile()
{
    const int index = GetPageIndex() - 2;
    const QString fileName = m_files.GetFileName(index);
    const bool autoTrack = checked("actAutoIncTrack");
    // The order counts: clear, load from the file, fill from the file name, then the automatic
    // tools, and last the mark from which the user's own edits are counted.
    m_editPage->ClearFields(autoTrack);
    m_editPage->LoadFields(fileName, m_files.GetCacheGuid(index), m_direction,
                           checked("actGetOriginalFileName"), autoTrack, checked("actAutoSortOrder"),
                           GetPageIndex() == 2, m_files.GetId(index), !m_files.GetExisted(index),
                           checked("actAutoSetTotalTracks"), m_files.Count(), index);
    // These four options are greyed out for Ogg files. Their checked state is left alone, so it
    // applies again when the next file is of another kind.
    const bool ogg = IsOggFileName(fileName);
    for (const char *name : {"actSaveID31", "actSaveLyrics3", "actAutoSortOrder", "actGetOriginalFileName"})
        Action(QLatin1String(name))->setEnabled(!ogg);
    // Filling from the file name during a revert could replace the stored values the user has just
    // asked for.
    if (!m_reverting)
        ApplyFileNameToTag();
    // In All mode the wizard runs through the remaining files without stopping, so playing each
    // would make no sense. A revert or a template chosen by hand reloads a file that is already
    // open and must not start it again.
    if (!m_allMode && !m_reverting && !m_handChosenTemplate && checked("actAutoPlay"))
        playCurrentFile();
    // Counting is started only when the template has a field to take the result.
    if (checked("actAutoBPM") && m_editPage->FindContainer(QStringLiteral("TBPM")))
        m_editPage->Action(QStringLiteral("actAutoBPM"))->trigger();
    ATTitlePanel->update();
    // Holds for one load only; left set, it would keep the next file from playing.
    m_handChosenTemplate = false;
    // Must stay the last step. What was filled in above then does not count as an edit of the
    // user, and closing does not ask about it.
    m_editPage->MarkFieldsAsLoaded();
}

void TTagEditorWizardDialog::playCurrentFile()
{
    TZvGlobal *global = ZvGlobal();
    auto *link = global ? dynamic_cast<TPlayerLink *>(global->PlayerLink()) : nullptr;
    if (!link || !m_editPage || m_editPage->CurrentFile().isEmpty())
        return;
    // Qt does not support exceptions passing through its signal handling, and this also runs
    // inside LoadCurrentFile. The failure becomes a message and the loading can go on.
    try {
        link->PlayFileInAutoPlaylist(m_editPage->CurrentFile());
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromLocal8Bit(e.what()));
    }
}

void TTagEditorWizardDialog::All()
{
    const int page = GetPageIndex();
    const int count = m_files.Count();
    // File steps are pages 2 to count + 1; on other pages there is nothing to run through.
    if (page < 2 || page > count + 1)
        return;
    m_editPage->hide();
    m_editPage->SetAllMode();
    // Makes FinishWizard store the last file even when no field was changed by hand.
    m_allMode = true;
    // One press for each step still ahead and one more to leave the last file. With five files on
    // page 3 that is 5 - 3 + 2 = 4: to pages 4, 5 and 6, then past the end. The loop stops early
    // once the wizard is finishing.
    for (int presses = count - page + 2; presses > 0 && !IsFinishing(); --presses)
        GoNext();
}

// --- finishing and closing ----------------------------------------------------------

bool TTagEditorWizardDialog::anyFileProcessed() const
{
    for (int i = 0; i < m_files.Count(); ++i)
        if (m_files.GetProcessed(i))
            return true;
    return false;
}

void TTagEditorWizardDialog::FinishWizard()
{
    if (m_editPageBuilt) {
        // Comes first, so that a value still being entered in a combo box is part of what is
        // stored below.
        m_editPage->CommitFocusedCombo();
        if (m_allMode)
            storeCurrentFile();
    }
    commitFiles();
    // Set before accept(), which closes the dialog through done(). The loop in All() and the
    // caller in RunTagEditor both read it.
    SetFinishing(true);
    accept();
}

void TTagEditorWizardDialog::commitFiles()
{
    const bool modified = m_editPageBuilt && m_editPage->IsAnyFieldModified();
    // With nothing stored and nothing changed there is no commit. m_committed then keeps its
    // value, and done() does not report an accepted dialog on its account.
    if (!anyFileProcessed() && !modified)
        return;
    if (modified)
        storeCurrentFile();
    // Asked again because storing the last step may have changed the answer.
    if (!anyFileProcessed())
        return;
    if (m_files.CacheFolder.isEmpty())
        m_files.CacheFolder = ClaimTagSideFileFolder();

    // A copy, so the pointers set for this run do not end up in the template. A progress display
    // the template already has is kept.
    TTagEditorCommitter committer = m_committerTemplate;
    if (TZvGlobal *global = ZvGlobal()) {
        committer.Management = global->GetManagementDataModule();
        committer.AlbumDetails = global->GetAlbumDetailDataModule();
        if (!committer.Progress)
            committer.Progress = global->GetGeneralDataModule();
    }
    // The window keeps repainting during a long commit, while clicks and keys are held back so
    // that the user cannot work the wizard in the middle of it.
    committer.ProcessEvents = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    committer.Commit(m_files, checked("actDatabaseMode"));
    m_unwritten = committer.Unwritten();
    // Set even when some files could not be written. Those are kept in m_unwritten and named in
    // the report.
    m_committed = true;
    // The same kind of box as every other editor's for a file that was not written.
    const QString report = committer.UnwrittenReport();
    if (!report.isEmpty())
        MessageService::ShowError(report);
}

void TTagEditorWizardDialog::done(int result)
{
    // The result passed in is not used. The dialog is accepted only when a commit has run and a
    // file step is showing; finishing without any change closes it as rejected.
    Q_UNUSED(result);
    const int page = GetPageIndex();
    int closing = QDialog::Rejected;
    // Asked only about the user's own edits: what the loading changed by itself
    // (the capitaliser's suggestions) is nothing the user would lose.
    if (m_committed || page <= 1) {
        closing = m_committed && page >= 2 ? QDialog::Accepted : QDialog::Rejected;
    } else if (m_userEdited || (m_editPageBuilt && m_editPage->IsEditedSinceLoad())) {
        // Answering No returns before anything is saved or removed, so the dialog stays open with
        // all edits.
        if (!MessageService::AskYesNo(
                TTranslationEngine::Create()->GetTextDef(QStringLiteral("Tag Editor Strings"), 9, QString())))
            return;
    }
    // The options include the size and position of the window, so they are taken while it is still
    // open.
    SaveOptions();
    removeSideFiles();
    QDialog::done(closing);
}

// The side files hold edits of this command only: once it ends, however, they go.
void TTagEditorWizardDialog::removeSideFiles()
{
    if (m_files.CacheFolder.isEmpty())
        return;
    // Runs from done() and again from the destructor. QFile::remove() only returns false for a
    // name that does not exist, so neither the second pass nor a kind of tag that was never stored
    // does harm.
    for (int i = 0; i < m_files.Count(); ++i)
        for (const QString &side : {m_files.GetID32CacheName(i), m_files.GetID31CacheName(i),
                                    m_files.GetL3CacheName(i), m_files.GetOggCacheName(i)})
            QFile::remove(side);
}

// --- the command's entry point ---------------------------------------------------------

TTagEditorOutcome RunTagEditor(const TTagEditorRequest &request)
{
    // Both early returns hand this back untouched; Shown is set only just before the wizard opens.
    TTagEditorOutcome outcome;
    if (request.Files.isEmpty())
        return outcome;
    const std::unique_ptr<TTagEditorWizardTool> tool =
        TTagEditorWizardTool::Create(request.Owner, request.ViewKind);
    if (!tool)
        return outcome;
    for (const TTagEditorFile &file : request.Files)
        tool->AddFile(file.FileName, file.DatabaseId);
    // Not overwritten by SetupFileSteps, as LoadOptions leaves this action alone. commitFiles
    // reads it when the wizard finishes.
    tool->Dialog()->Action(QStringLiteral("actDatabaseMode"))->setChecked(request.DatabaseMode);
    // After the files are added, because each file known at this point gets its step.
    tool->SetupFileSteps();

    // Opened only when the request names a connection, and before the wizard runs, so that the
    // commit falls inside it. Declared after the tool, it is also destroyed before the tool.
    std::optional<TSqlTransaction> transaction;
    if (request.Transaction)
        transaction.emplace(*request.Transaction);
    outcome.Shown = true;
    tool->Execute();
    outcome.Finished = tool->Dialog()->IsFinishing();
    outcome.Changed = tool->Changed();
    // Committed only when something changed. Otherwise the transaction goes out of scope without a
    // commit.
    if (transaction && outcome.Changed)
        transaction->Commit();
    return outcome;
}
