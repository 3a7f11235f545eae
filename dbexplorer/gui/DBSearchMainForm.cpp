/*
 * Keeps two search frames in one window, shows one at a time, and has the owner widget run the SQL
 * statements of the shown one. Searches go through actSearch: the simple frame's button, the
 * condition box and a loaded query trigger it, and searchExecute then builds the statements, runs
 * them and broadcasts the outcome. m_simpleMode decides which frame builds. The combinator and the
 * exact flag live in the advanced frame, while the tool bar holds the user's choice. Construction
 * runs in the order actions, tool bar, frames, because each step uses objects made by the one
 * before.
 */
#include "DBSearchMainForm.h"

#include "CustomQueryFrame.h"
#include "DBSearchSimpleFrame.h"

#include "dbexplorer/core/SQLManager.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/HelperRoutines.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/SettingsOnClose.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/ListEventPayloads.h"
#include "mainwindow/gui/ViewInterfaces.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The static is made on the first call. Being a QPointer, it also turns null by itself if the form
// is deleted, so callers do not get a dangling pointer.
QPointer<TDBSearchMainForm> &instance()
{
    static QPointer<TDBSearchMainForm> form;
    return form;
}

} // namespace

TDBSearchMainForm::TDBSearchMainForm(QWidget *owner) : QWidget(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("DBSearchMainForm"));
    auto engine = TTranslationEngine::Create();
    m_title = engine->GetTextDef(QStringLiteral("DBEViewBaseFrame"), 26, QStringLiteral("Search"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createActions();
    createToolBar();
    FormTranslation::TranslateForm(*engine, this);
    // Setting the index in code does not emit activated, so the handler from createToolBar stays
    // quiet here. It must, because it writes to m_advanced, which is still null.
    ConditionComboBox->setCurrentIndex(0);

    if (TRegZelvar *store = ZvSettings()) {
        actStarts->setChecked(store->GetAdvancedSearchExactMatch());
        actSearchInMixedTracks->setChecked(store->GetAdvancedSearchSubtracks());
    }
    // Both frames need earlier steps: the simple one binds actSearch to its button, and the
    // advanced one reads ConditionComboBox for its combinator.
    m_simple = newSimpleFrame();
    m_advanced = newAdvancedFrame();
    layout->addWidget(m_simple, 1);
    layout->addWidget(m_advanced, 1);
    layout->addWidget(CoolBar);
    ShowSimple();
    instance() = this;
}

TDBSearchMainForm::~TDBSearchMainForm()
{
    // The action states can still be read here because child objects are destroyed later, by the
    // base class destructors.
    StoreSettingsOnClose("Search window", [this] {
        if (TRegZelvar *store = ZvSettings()) {
            store->SetAdvancedSearch(!m_simpleMode);
            store->SetAdvancedSearchExactMatch(actStarts->isChecked());
            store->SetAdvancedSearchSubtracks(actSearchInMixedTracks->isChecked());
        }
    });
    // The comparison keeps an old form from clearing the pointer when a newer form has already
    // registered itself.
    if (instance() == this)
        instance() = nullptr;
}

TDBSearchMainForm *TDBSearchMainForm::Instance()
{
    return instance();
}

void TDBSearchMainForm::createActions()
{
    // Each action is a child of the form, which frees it, and is also added to the form itself, so
    // it belongs to the widget as well as to the tool bar.
    const auto make = [this](const char *name, const QString &text, const QString &hint) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint);
        addAction(action);
        return action;
    };
    actSearch = make("actSearch", QStringLiteral("Search"), QStringLiteral("Search"));
    actSearchInMixedTracks = make("actSearchInMixedTracks", QStringLiteral("actSearchInMixedTracks"),
                                  QStringLiteral("Search In Subtracks"));
    actSearchInMixedTracks->setCheckable(true);
    actStarts = make("actStarts", QStringLiteral("actStarts"), QStringLiteral("Exact Matches"));
    actStarts->setCheckable(true);
    actLoadQuery = make("actLoadQuery", QString(), QStringLiteral("Load"));
    actSaveQuery = make("actSaveQuery", QStringLiteral("actSaveQuery"), QStringLiteral("Save"));
    actClear = make("actClear", QStringLiteral("actClear"), QStringLiteral("Clear"));

    connect(actSearch, &QAction::triggered, this, [this] { searchExecute(); });
    connect(actLoadQuery, &QAction::triggered, this, [this] { LoadQuery(); });
    connect(actSaveQuery, &QAction::triggered, this, [this] { saveQueryExecute(); });
    connect(actClear, &QAction::triggered, this, [this] { ClearQuery(); });
}

void TDBSearchMainForm::createToolBar()
{
    CoolBar = new QWidget(this);
    CoolBar->setObjectName(QStringLiteral("CoolBar"));
    auto *row = new QHBoxLayout(CoolBar);
    row->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(CoolBar);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar->addAction(actSearch);
    ToolBar->addSeparator();
    ToolBar->addAction(actLoadQuery);
    ToolBar->addAction(actSaveQuery);
    ToolBar->addSeparator();
    ToolBar->addAction(actClear);
    ToolBar->addSeparator();
    ToolBar->addAction(actSearchInMixedTracks);
    ToolBar->addAction(actStarts);
    ToolBar->addSeparator();
    // Until pictures come, the buttons show their hints.
    for (QAction *action : {actSearchInMixedTracks, actStarts, actLoadQuery, actSaveQuery, actClear})
        action->setIconText(action->toolTip());
    ConditionComboBox = new QComboBox(ToolBar);
    ConditionComboBox->setObjectName(QStringLiteral("ConditionComboBox"));
    ConditionComboBox->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
    ToolBar->addWidget(ConditionComboBox);
    row->addWidget(ToolBar);
    // activated fires on a user's choice, not on setCurrentIndex, so LoadQuery can move the box
    // without starting an extra search. The position decides, not the item's text. The combinator
    // is stored before the trigger because the search starts at once.
    connect(ConditionComboBox, &QComboBox::activated, this, [this](int index) {
        SetCombinator(index == 1 ? QStringLiteral("OR") : QStringLiteral("AND"));
        actSearch->trigger();
    });
}

TDBSearchSimpleFrame *TDBSearchMainForm::newSimpleFrame()
{
    auto *frame = new TDBSearchSimpleFrame(this);
    frame->ResetClasses();
    // With actSearch as default action, a click on the button triggers the action. Enter in the
    // search word takes the same path, since the frame answers it by clicking this button.
    frame->SearchCLVSpeedButton->setDefaultAction(actSearch);
    connect(frame, &TDBSearchSimpleFrame::AdvancedModeClicked, this, [this] { ShowAdvanced(); });
    return frame;
}

TCustomQueryFrame *TDBSearchMainForm::newAdvancedFrame()
{
    auto *frame = new TCustomQueryFrame(this);
    // An explicit hide is needed: without it Qt would show this child together with the form, next
    // to the simple frame.
    frame->hide();
    frame->SearchAction = actSearch;
    // Taken from the box rather than a default, so a frame made again by RecreateActiveFrame keeps
    // the user's choice. The exact flag needs no such copy, because searchExecute sets it before
    // each build.
    frame->Combinator = ConditionComboBox->currentIndex() == 1 ? QStringLiteral("OR") : QStringLiteral("AND");
    connect(frame, &TCustomQueryFrame::SimpleModeClicked, this, [this] { ShowSimple(); });
    return frame;
}

void TDBSearchMainForm::ShowAdvanced()
{
    m_simple->hide();
    m_advanced->show();
    m_simpleMode = false;
    m_advanced->FillLists();
    CoolBar->show();
}

void TDBSearchMainForm::ShowSimple()
{
    m_advanced->hide();
    m_simple->show();
    m_simpleMode = true;
    CoolBar->hide();
}

TSqlStatement TDBSearchMainForm::BuildDetailSQL()
{
    return m_simpleMode ? m_simple->BuildSQL() : m_advanced->BuildDetailSQL();
}

TSqlStatement TDBSearchMainForm::BuildSubtrackSQL()
{
    return m_simpleMode ? m_simple->BuildSubtrackSQL() : m_advanced->BuildSubtrackSQL();
}

QString TDBSearchMainForm::GetCombinator() const
{
    return m_advanced->Combinator;
}

void TDBSearchMainForm::SetCombinator(const QString &combinator)
{
    // Case is ignored and everything but "OR" becomes "AND": "or" gives "OR", an empty string
    // gives "AND". The box on the tool bar is not moved.
    m_advanced->Combinator = combinator.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("OR")
                                 : QStringLiteral("AND");
}

void TDBSearchMainForm::SetExact(bool exact)
{
    m_advanced->ExactFlag = exact;
}

bool TDBSearchMainForm::SearchSubtracks(bool toolbarChoice) const
{
    // The tool bar is hidden in simple mode, so its choice must not count there.
    return m_simpleMode ? m_simple->SubtracksCLVFlatCheckBox->isChecked() : toolbarChoice;
}

void TDBSearchMainForm::searchExecute()
{
    // Has to come before the statements are built: the tool bar action is the user's choice, and
    // the advanced frame's flag is just a copy of it. The simple frame reads its own check box
    // instead.
    SetExact(actStarts->isChecked());
    // Null when the owner is null or does not implement the interface. An empty search still
    // broadcasts the clearing in that case; a search with a statement stops at the check further
    // down.
    auto *explorer = dynamic_cast<IDatabaseExplorer *>(m_owner);
    TSqlStatement files;
    TSqlStatement subtracks;
    const bool withSubtracks = SearchSubtracks(actSearchInMixedTracks->isChecked());
    try {
        // Both statements are built before either runs, so a bad value in the second one cannot
        // leave a half-done search. The subtrack statement is skipped when the files' one is
        // empty, as the simple frame would return one even then.
        files = BuildDetailSQL();
        if (!files.IsEmpty() && withSubtracks)
            subtracks = BuildSubtrackSQL();
    } catch (const EQueryValueError &e) {
        // Nothing runs on a value the search cannot use.
        MessageService::ShowInformation(e.Message());
        return;
    }
    if (files.IsEmpty()) {
        EventManager().Broadcast(ZvEvent::DatabaseListCleared);
        return;
    }
    if (!explorer)
        return;
    explorer->RunQuery(files, false, {}, false);
    if (!subtracks.IsEmpty())
        explorer->RunSubtrackQuery(subtracks);
    EventManager().Broadcast(ZvEvent::DatabaseListContentChanged);
    EventManager().Broadcast(ZvEvent::BrowseNodeFocused);
    // The summary lives on the stack and is passed by address, so a listener must copy what it
    // wants to keep.
    TSearchSummary summary;
    explorer->GetSelectionSummary(summary);
    EventManager().Broadcast(ZvEvent::SearchSummary, &summary);
}

void TDBSearchMainForm::LoadQuery()
{
    m_advanced->LoadTemplate();
    // The loaded flags have to reach the tool bar before the trigger, because searchExecute reads
    // both actions and overwrites ExactFlag from actStarts. With the old state left in place, the
    // loaded exact flag would be lost.
    actStarts->setChecked(m_advanced->ExactFlag);
    actSearchInMixedTracks->setChecked(m_advanced->MixedFlag);
    ConditionComboBox->setCurrentIndex(m_advanced->Combinator == QLatin1String("AND") ? 0 : 1);
    actSearch->trigger();
}

QString TDBSearchMainForm::dbqFolder() const
{
    TRegZelvar *store = ZvSettings();
    return store ? store->GetDBQPath() : QString();
}

QString TDBSearchMainForm::SaveTemplate(const QString &folder, const QString &stem)
{
    // The flags come from the tool bar, not from the frame, whose ExactFlag may be older: toggling
    // actStarts does not reach it until the next search.
    return m_advanced->SaveTemplate(folder, stem, actSearchInMixedTracks->isChecked(),
                                    actStarts->isChecked());
}

void TDBSearchMainForm::saveQueryExecute()
{
    auto engine = TTranslationEngine::Create();
    bool ok = false;
    const QString name = QInputDialog::getText(
        this, engine->GetTextDef(QStringLiteral("Misc Strings"), 10, QStringLiteral("Save Query")),
        engine->GetTextDef(QStringLiteral("Misc Strings"), 5, QStringLiteral("Name of the query:")),
        QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return;
    // Just the file name gets the replaced characters. The notification below carries the name as
    // the user typed it, together with the file name returned by SaveTemplate.
    const QString stem = ReplaceIllegalFileNameChars(name, QStringLiteral("_"));
    QString fileName;
    try {
        fileName = SaveTemplate(dbqFolder(), stem);
    } catch (const EQueryTemplateError &e) {
        MessageService::ShowError(e.Message());
        return;
    }
    TTextNotificationItem saved(name, fileName);
    EventManager().Broadcast(ZvEvent::SearchQuerySaved, &saved);
}

void TDBSearchMainForm::ClearQuery()
{
    m_advanced->ClearConditions();
}

void TDBSearchMainForm::RecreateActiveFrame()
{
    // The cast relies on the constructor having installed a QVBoxLayout. Do not call this from a
    // signal of the frame being replaced, since that frame is deleted at once. What the user
    // entered in it is not carried over.
    auto *layout = static_cast<QBoxLayout *>(this->layout());
    if (m_simpleMode) {
        TDBSearchSimpleFrame *fresh = newSimpleFrame();
        // replaceWidget puts the new frame in the same place, above the tool bar, and hands back
        // the old layout item. That item is the caller's to delete, and the old widget is not
        // freed with it.
        delete layout->replaceWidget(m_simple, fresh);
        delete m_simple;
        m_simple = fresh;
        ShowSimple();
    } else {
        TCustomQueryFrame *fresh = newAdvancedFrame();
        delete layout->replaceWidget(m_advanced, fresh);
        delete m_advanced;
        m_advanced = fresh;
        ShowAdvanced();
    }
}

void TDBSearchMainForm::FreeFrames()
{
    // The frames leave with the form; until then they answer its calls.
}

void TDBSearchMainForm::GetStatusText(int count, QString &text) const
{
    auto engine = TTranslationEngine::Create();
    const QString files =
        engine->GetTextDef(QStringLiteral("DBEViewBaseFrame"), 22, QStringLiteral("matching files"));
    // With the fallback texts, a title of "Search" and a count of 3 give "Search - 3 matching
    // files", and 0 gives "Search - no matching files". A count of 1 looks up its own text and
    // falls back to the plural one. The arguments go into one arg call, so a "%2" inside the title
    // would not be replaced.
    text =
        count > 0
            ? QStringLiteral("%1 - %2 %3")
                  .arg(m_title, QString::number(count),
                       count == 1 ? engine->GetTextDef(QStringLiteral("DBEViewBaseFrame"), 27, files) : files)
            : QStringLiteral("%1 - %2").arg(m_title,
                                            engine->GetTextDef(QStringLiteral("DBEViewBaseFrame"), 21,
                                                               QStringLiteral("no matching files")));
}
