/*
 * Hosts the field panel in the side bar with its tool bar and runs the round from file to fields
 * and back. LoadFile() reads the tags into the panel, the user or the file name changes fields,
 * and Apply() hands a snapshot to QuickTagApply(), refreshes the library record and broadcasts the
 * result. m_loaded and m_applied, together with the panel's modified state, decide whether
 * applying is possible. Loaded files are also collected in m_touchedFiles for an album update,
 * which the destructor starts unless TakeTouchedFiles() has collected them first.
 */
#include "QuickTagEditorFrameUnit.h"

#include "foundation/gui/BusyCursor.h"
#include "QTEEmbedFrameUnit.h"
#include "TagEditorTools.h"

#include "tageditor/core/QuickTagApply.h"

#include "controls/CLVComboBoxEx.h"
#include "controls/CLVGenreEx.h"
#include "controls/CLVSpinEditXP.h"
#include "controls/CLVTrackEx.h"
#include "controls/EllipsLabel.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/LibraryWait.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TagSideFileCommit.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/ToolBarOverflow.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/ActionImages.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

QIcon glyphIcon(TActionGlyph glyph)
{
    return QIcon(QPixmap::fromImage(DrawActionGlyph(glyph, 16)));
}

QString noFileText()
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("QuickTagEditorFrame"), 1,
                                                    QStringLiteral("No file selected"));
}

// The widget of the panel that holds w, or null: a combo box or the genre field.
template <class T> T *ownerOf(QWidget *w)
{
    // The focus often sits on an inner child, such as the line edit of a combo, so the search
    // climbs from w itself up through its parents. A null w gives null at once.
    for (; w; w = w->parentWidget())
        if (auto *hit = qobject_cast<T *>(w))
            return hit;
    return nullptr;
}

} // namespace

TQuickTagEditorFrame::TQuickTagEditorFrame(QWidget *owner, QAction *wordPrefsAction) : QFrame(owner)
{
    setObjectName(QStringLiteral("QuickTagEditorFrame"));
    FormTranslation::MarkAsFrame(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *shape = new QFrame(this);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setFrameShape(QFrame::HLine);
    shape->setStyleSheet(QStringLiteral("color: grey"));
    Shape1 = shape;
    layout->addWidget(Shape1);
    QTEClientPanel = new QWidget(this);
    QTEClientPanel->setObjectName(QStringLiteral("QTEClientPanel"));
    // A layout constructed with a widget installs itself there, so it is reached through layout()
    // below.
    new QVBoxLayout(QTEClientPanel);
    QTEClientPanel->layout()->setContentsMargins(0, 0, 0, 0);
    // A side bar lower than the fields scrolls them instead of squeezing rows
    // over each other; one narrower than the number pairs (the first-start window
    // leaves it 218 pixels) scrolls sideways, so no field's arrow is out of reach.
    m_scroll = new QScrollArea(QTEClientPanel);
    m_scroll->setObjectName(QStringLiteral("QTEScrollBox"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the panel follow the width of the scroll area; scroll bars appear only once its minimum
    // size no longer fits.
    m_scroll->setWidgetResizable(true);
    QTEClientPanel->layout()->addWidget(m_scroll);
    layout->addWidget(QTEClientPanel, 1);
    QTECoolBar = new QWidget(this);
    QTECoolBar->setObjectName(QStringLiteral("QTECoolBar"));
    auto *coolLayout = new QVBoxLayout(QTECoolBar);
    coolLayout->setContentsMargins(0, 0, 0, 0);
    QTEToolBar = new QToolBar(QTECoolBar);
    QTEToolBar->setObjectName(QStringLiteral("QTEToolBar"));
    coolLayout->addWidget(QTEToolBar);
    layout->addWidget(QTECoolBar);

    // The order matters: the tool bar places the actions, binding swaps an action already in the
    // tool bar, and Reset() at the end needs the panel.
    createActions();
    createToolBar();
    BindWordPrefsAction(wordPrefsAction);
    createFieldPanel();
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
    // Kept after the translation and before Reset(), because updateFileNameAction() may replace
    // the tool tip with a "not available" text built from this one.
    m_fileNameHint = actFN2T->toolTip();

    // setChecked() does not emit triggered, so restoring the options broadcasts nothing. Without
    // the global object they stay unchecked.
    if (ZvGlobal()) {
        TRegZelvar &store = ZvGlobal()->Settings();
        actSaveID31->setChecked(store.GetQuickTagEditorSaveID3v1());
        actMergeWithOld->setChecked(store.GetQuickTagEditorMergeWithExisting());
        actAutoSetSortOrder->setChecked(store.GetQuickTagEditorAutoSetSortOrder());
        actUseCapitalizer->setChecked(store.GetUseCapitalizer());
    }
    Reset();
}

TQuickTagEditorFrame::~TQuickTagEditorFrame()
{
    // Files already collected by TakeTouchedFiles() are no longer in the list, so they are not
    // updated twice.
    if (!m_touchedFiles.isEmpty() && ZvGlobal())
        ZvGlobal()->UpdateAlbumsOfFiles(m_touchedFiles.join(QStringLiteral("\r\n")));
}

void TQuickTagEditorFrame::createActions()
{
    const auto newAction = [this](const char *name, const QString &caption, bool checkable = false) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(checkable);
        return action;
    };
    actApply = newAction("actApply", QStringLiteral("Apply"));
    actApply->setToolTip(QStringLiteral("Apply Changes"));
    actApply->setIcon(glyphIcon(TActionGlyph::Check));
    // The keyboard twin of actApply. It is in no menu or tool bar, so addAction() on this frame is
    // what makes its shortcut live, and the context limits Ctrl+S to when the focus is inside the
    // frame.
    actButtonApply = newAction("actButtonApply", QStringLiteral("Apply"));
    actButtonApply->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actButtonApply->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actButtonApply);
    actFN2T = newAction("actFN2T", QStringLiteral("Filename to tag"));
    actFN2T->setToolTip(QStringLiteral("Get tag-data from the filename"));
    actFN2T->setIcon(glyphIcon(TActionGlyph::Tag));
    actRevert = newAction("actRevert", QStringLiteral("Revert"));
    actRevert->setToolTip(QStringLiteral("Revert to stored data"));
    actRevert->setIcon(glyphIcon(TActionGlyph::Arrow));
    actSaveID31 = newAction("actSaveID31", QStringLiteral("Save ID3 v1.1 tag"), true);
    actMergeWithOld = newAction("actMergeWithOld", QStringLiteral("&Merge With Exiting Tags"), true);
    // Hidden in the menu, but its state is still restored from the settings and sent along by
    // broadcastOptions().
    actMergeWithOld->setVisible(false);
    actUseCapitalizer = newAction("actUseCapitalizer", QStringLiteral("Use Capitalizer"), true);
    actAutoSetSortOrder = newAction("actAutoSetSortOrder", QStringLiteral("Auto Set Sort Order"), true);
    actConfigureCapitalizer =
        newAction("actConfigureCapitalizer", QStringLiteral("Configure Capitalizer..."));

    connect(actApply, &QAction::triggered, this, [this] { Apply(); });
    // Lifts the lock a previous Apply() left, so Ctrl+S can write the same file again, while the
    // tool bar's button waits for a new load. A loaded file and a modified field are still
    // required.
    connect(actButtonApply, &QAction::triggered, this, [this] {
        m_applied = false;
        Apply();
    });
    connect(actFN2T, &QAction::triggered, this, &TQuickTagEditorFrame::FillFromFileName);
    // Reads the file again, which drops the edits. It passes m_fileName itself, which LoadFile()
    // has to allow for.
    connect(actRevert, &QAction::triggered, this, [this] {
        if (m_loaded)
            LoadFile(m_fileName, m_row, m_recordId);
    });
    // triggered fires for a user's click but not for setChecked(), so setting an option from code
    // sends no broadcast.
    for (QAction *option : {actSaveID31, actMergeWithOld, actUseCapitalizer, actAutoSetSortOrder})
        connect(option, &QAction::triggered, this, &TQuickTagEditorFrame::broadcastOptions);
    connect(actConfigureCapitalizer, &QAction::triggered, this,
            [] { EventManager().Broadcast(ZvEvent::OpenCapitalizerSettings); });
}

void TQuickTagEditorFrame::createToolBar()
{
    QTESettingsPopupMenu = new QMenu(this);
    QTESettingsPopupMenu->setObjectName(QStringLiteral("QTESettingsPopupMenu"));
    QTESettingsPopupMenu->addActions({actSaveID31, actMergeWithOld, actAutoSetSortOrder});
    QTECapitalizerPopupMenu = new QMenu(this);
    QTECapitalizerPopupMenu->setObjectName(QStringLiteral("QTECapitalizerPopupMenu"));
    // Until the host binds the main window's capitalizer settings, the item asks
    // for them through the event.
    miCapitalizer = actConfigureCapitalizer;
    QTECapitalizerPopupMenu->addAction(miCapitalizer);
    QTECapitalizerPopupMenu->addSeparator();
    QTECapitalizerPopupMenu->addAction(actUseCapitalizer);

    // Pictures with their hints, as the side bar's other tool bars show them, so
    // that the buttons fit its width.
    QTEToolBar->setIconSize(QSize(16, 16));
    // Buttons are made by hand instead of by QToolBar::addAction(), so that each has an object
    // name and can get a menu and popup mode of its own.
    const auto addButton = [this](const char *name, QAction *action) {
        auto *button = new QToolButton(QTEToolBar);
        button->setObjectName(QLatin1String(name));
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QTEToolBar->iconSize());
        QTEToolBar->addWidget(button);
        return button;
    };
    auto *tools = new QAction(QStringLiteral("Settings"), this);
    tools->setObjectName(QStringLiteral("actQTETools"));
    tools->setToolTip(QStringLiteral("Settings"));
    tools->setIcon(glyphIcon(TActionGlyph::Gear));
    tools->setMenu(QTESettingsPopupMenu);
    QTEToolsToolButton = addButton("QTEToolsToolButton", tools);
    // A click anywhere on the button opens the menu, as the settings action has no command of its
    // own.
    QTEToolsToolButton->setPopupMode(QToolButton::InstantPopup);
    QTECapitalizerToolButton = addButton("QTECapitalizerToolButton", miCapitalizer);
    QTECapitalizerToolButton->setMenu(QTECapitalizerPopupMenu);
    // A click on the button runs the capitalizer settings; only the arrow part opens the menu.
    QTECapitalizerToolButton->setPopupMode(QToolButton::MenuButtonPopup);
    keepCapitalizerPicture();
    QTEToolBar->addSeparator();
    FilenameToTagToolButton = addButton("FilenameToTagToolButton", actFN2T);
    ApplyToolButton = addButton("ApplyToolButton", actApply);
    RevertToolButton = addButton("RevertToolButton", actRevert);
    ShowToolBarOverflowAsMenu(QTEToolBar);
}

// Needs both miCapitalizer and the button to be set, and is called again for each newly bound
// command.
void TQuickTagEditorFrame::keepCapitalizerPicture()
{
    // The main window's capitalizer command has no picture of its own; the button
    // keeps one whenever the command changes.
    QAction *action = miCapitalizer;
    QToolButton *button = QTECapitalizerToolButton;
    // Sets the icon on the button and not on the action, so the main window's shared command stays
    // untouched. The test of the default action silences the connection of a command that has
    // since been replaced.
    const auto picture = [action, button] {
        if (button->defaultAction() == action && action->icon().isNull())
            button->setIcon(glyphIcon(TActionGlyph::Wand));
    };
    picture();
    // A change of the action makes the button take over its empty icon again, so the picture is
    // restored each time. With the button as context, the connection ends when either of the two
    // is deleted.
    connect(action, &QAction::changed, button, picture);
}

void TQuickTagEditorFrame::BindWordPrefsAction(QAction *action)
{
    if (!action || action == miCapitalizer)
        return;
    // The new item goes in before the old one is removed, since the old one marks the place above
    // the separator.
    QTECapitalizerPopupMenu->insertAction(miCapitalizer, action);
    QTECapitalizerPopupMenu->removeAction(miCapitalizer);
    miCapitalizer = action;
    QTECapitalizerToolButton->setDefaultAction(action);
    QTECapitalizerToolButton->setMenu(QTECapitalizerPopupMenu);
    keepCapitalizerPicture();
}

// Makes a panel and wires it up. The scroll area takes ownership. The connections belong to this
// panel's widgets and end with them, so each new panel needs them made again.
void TQuickTagEditorFrame::createFieldPanel()
{
    m_panel = new TQTEEmbedFrame;
    m_scroll->setWidget(m_panel);
    for (TCLVComboBoxEx *combo : m_panel->Combos())
        connect(combo, &TCLVComboBoxEx::OnComboExit, this, [this, combo] { TextConvert(combo); });
    connect(m_panel->Genre, &TCLVGenreEx::OnEditExit, this, [this] { TextConvert(m_panel->Genre); });
}

// Replaces the panel with a fresh one. Pointers to the old panel's fields are dead after this, and
// the drop-down lists are empty until LoadValueLists() runs again.
void TQuickTagEditorFrame::RebuildFieldPanel()
{
    delete m_panel;
    createFieldPanel();
    // A widget put into a scroll area that is already visible stays hidden until it is shown
    // explicitly.
    m_panel->show();
    m_panel->ClearFields();
    m_panel->FilenameLabel->setText(noFileText());
    m_panel->FilenameLabel->setToolTip(QString());
}

void TQuickTagEditorFrame::LoadValueLists()
{
    // Without the global object a null module is passed, which the panel ignores.
    m_panel->LoadValueLists(ZvGlobal() ? ZvGlobal()->GetStandardDataModule() : nullptr);
}

void TQuickTagEditorFrame::showNoFile()
{
    m_panel->FilenameLabel->setText(noFileText());
    m_panel->FilenameLabel->setToolTip(QString());
    updateFileNameAction();
}

// Makes fileName the current file, or falls back to the "no file" state when the name is empty, is
// not a regular file or its tags can't be read. The row is only stored as a handle and is not
// dereferenced here.
void TQuickTagEditorFrame::LoadFile(const QString &fileName, const void *row, qint32 recordId)
{
    m_applied = false;
    TMP3Object tag;
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile() ||
        !tag.LoadTags(fileName, true, true, false, true)) {
        m_row = nullptr;
        m_loaded = false;
        // fileName may be a reference to m_fileName, as it is on revert, so it must not be read
        // after this line.
        m_fileName.clear();
        ClearFields();
        m_recordId = -1;
        showNoFile();
        return;
    }
    // A file counts as touched once it is loaded, whether or not it is written later. The check
    // keeps one entry per file when it is loaded again.
    if (!m_touchedFiles.contains(fileName))
        m_touchedFiles << fileName;
    m_row = row;
    m_recordId = recordId;
    m_loaded = true;
    SetFileName(fileName);
    // A type that takes no edits still shows its values; the fields are just locked.
    m_panel->EnableFields(tag.FileTypeCode);
    m_panel->LoadFields(tag);
    updateFileNameAction();
}

// Changes the name and the label only. Nothing is read from disk, so edits in the panel stay and
// the next Apply() writes to the new name. "/music/a.mp3" shows as "a.mp3".
void TQuickTagEditorFrame::SetFileName(const QString &fileName)
{
    m_fileName = fileName;
    const QString name = QFileInfo(fileName).fileName();
    m_panel->FilenameLabel->setText(name);
    m_panel->FilenameLabel->setToolTip(name);
}

// Drops the current file and any edits. The list of touched files is kept, since those files still
// await their album update.
void TQuickTagEditorFrame::Reset()
{
    m_applied = false;
    m_fileName.clear();
    m_row = nullptr;
    m_loaded = false;
    ClearFields();
    m_recordId = -1;
    showNoFile();
}

void TQuickTagEditorFrame::ClearFields()
{
    m_panel->ClearFields();
}

// m_applied blocks a second write of the same edits: after an apply the fields still count as
// modified until a file is loaded.
bool TQuickTagEditorFrame::CanApply() const
{
    return m_loaded && !m_applied && m_panel->IsModified();
}

// Shows the full path, unlike the label in the panel.
QString TQuickTagEditorFrame::GetStatusText() const
{
    const QString format = TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), 75,
                                                                    QStringLiteral("Quick Tag Editor: %s"));
    QString text = format;
    // Only the first %s is replaced, so one inside a file name stays as it is. In the English text
    // it is at index 18 and two characters long; a translation without it is shown unchanged.
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, m_loaded ? m_fileName : noFileText());
    return text;
}

// Hands over the list and empties it, so the caller takes on the album update that the destructor
// would otherwise start.
QString TQuickTagEditorFrame::TakeTouchedFiles()
{
    const QString files = m_touchedFiles.join(QStringLiteral("\r\n"));
    m_touchedFiles.clear();
    return files;
}

// Runs when a field loses the focus, and from Apply() for the field that still has it. Without the
// option or the global object the text stays as typed; empty text is skipped.
void TQuickTagEditorFrame::TextConvert(QWidget *control)
{
    if (!actUseCapitalizer->isChecked() || !ZvGlobal())
        return;
    if (control == m_panel->Genre) {
        const QString genre = m_panel->Genre->GetGenreText();
        if (!genre.isEmpty())
            m_panel->Genre->SetGenreText(ZvGlobal()->ApplyCapitalizer(true, genre));
        return;
    }
    if (auto *combo = qobject_cast<TCLVComboBoxEx *>(control)) {
        const QString text = combo->currentText();
        // Not LoadText(), which would make the capitalized text the new reference and hide the
        // change from Apply().
        if (!text.isEmpty())
            combo->SetTextNotify(ZvGlobal()->ApplyCapitalizer(true, text));
    }
}

// Writes the modified fields to the file and returns true only if that succeeded. False also
// covers having nothing to apply.
bool TQuickTagEditorFrame::Apply()
{
    if (!CanApply())
        return false;
    // Ctrl+S leaves the focus in the field being typed in, so its exit signal has not come yet.
    // The field is capitalized here, before Edit() takes its snapshot. The ancestor test leaves
    // out combos of the same class elsewhere in the program.
    QWidget *focused = QApplication::focusWidget();
    if (TCLVComboBoxEx *combo = ownerOf<TCLVComboBoxEx>(focused); combo && m_panel->isAncestorOf(combo))
        TextConvert(combo);
    else if (ownerOf<TCLVGenreEx>(focused) == m_panel->Genre)
        TextConvert(m_panel->Genre);

    TQuickTagEdit edit = m_panel->Edit();
    edit.SaveID31 = actSaveID31->isChecked();
    // Without the global object the option counts as off.
    edit.TrueID3v23 = ZvGlobal() && ZvGlobal()->Settings().GetTrueID3v23();
    // Declared outside the blocks below because the code after them still needs the result.
    TTagSideFileOutcome outcome;
    {
        // The tag model's own boxes are held back: a file that was not written gets
        // one error box, whichever step refused it.
        TTagModelMessageCollector tagMessages;
        {
            // Has a block of its own so that the busy cursor is gone before a message box can
            // open.
            const TBusyCursor busy;
            outcome = QuickTagApply(m_fileName, edit);
        }
        // After a success the held messages are shown as they are. After a failure the outcome's
        // own error goes first, and the last held message is used only if that error is empty.
        if (outcome.Ok())
            tagMessages.ShowKept();
        // A file left in use is the user's own choice in the retry question.
        else if (outcome.Kind != TTagSideFileOutcome::FileInUse)
            showNotWritten(outcome.Error.isEmpty() && !tagMessages.Messages.isEmpty()
                               ? tagMessages.Messages.last()
                               : outcome.Error);
    }
    // Nothing reached the file: the edits stay for another try.
    if (outcome.Kind == TTagSideFileOutcome::ReadFailed ||
        outcome.Kind == TTagSideFileOutcome::SideFileFailed)
        return false;
    // Every outcome but the two above gets here, even one where Ok() is false, and the return
    // value still tells them apart. Without a management module only the record refresh is
    // skipped; the broadcast goes out anyway.
    if (TManagementDataModule *management = ZvGlobal() ? ZvGlobal()->GetManagementDataModule() : nullptr) {
        // Said once the edit is over; a row another program's write kept out follows later.
        const TLibraryCommandScope library;
        LibraryWait::NoteNotUpdated(management->RefreshFileRecord(m_fileName, true));
    }
    EventManager().Broadcast(ZvEvent::QuickTagEditorApplied);
    // Holds back further applies until LoadFile(), Reset() or the Ctrl+S action clears it.
    m_applied = true;
    return outcome.Ok();
}

// Shows one box with a heading, the file and the reason. An empty reason is replaced by a general
// sentence, so the box always says something about the cause.
void TQuickTagEditorFrame::showNotWritten(const QString &reason) const
{
    const QString text = TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("Tag Editor Strings"), 10, QStringLiteral("These files were not written:"));
    MessageService::ShowError(
        text + QStringLiteral("\r\r") +
        MessageService::FileAndReason(
            m_fileName, reason.isEmpty() ? QStringLiteral("The tags could not be written.") : reason,
            QStringLiteral("\r")));
}

// Sends all four options whichever one changed, and stores nothing itself.
void TQuickTagEditorFrame::broadcastOptions()
{
    TQTESettingsEventObject options;
    options.SaveID3v1 = actSaveID31->isChecked();
    options.MergeWithExisting = actMergeWithOld->isChecked();
    options.UseCapitalizer = actUseCapitalizer->isChecked();
    options.AutoSetSortOrder = actAutoSetSortOrder->isChecked();
    // The object lives on the stack, so a listener must copy what it needs and not keep the
    // pointer.
    EventManager().Broadcast(ZvEvent::QuickTagEditorOptions, &options);
}

// Needs both a parser factory and a loaded file to enable the action. It has to run after each
// change of m_loaded, which is why LoadFile() and showNoFile() call it.
void TQuickTagEditorFrame::updateFileNameAction()
{
    const bool engine = bool(TagEditorTools().MakeFilenameParser);
    actFN2T->setEnabled(engine && m_loaded);
    if (engine) {
        actFN2T->setToolTip(m_fileNameHint);
        return;
    }
    // Built from the saved hint and not from the current tool tip, which would grow with each
    // call. The English result is "Get tag-data from the filename: not available yet."
    QString hint = TTranslationEngine::Create()->GetTextDef(QStringLiteral("Command List"), 1,
                                                            QStringLiteral("%s: not available yet."));
    const qsizetype at = hint.indexOf(QLatin1String("%s"));
    if (at >= 0)
        hint.replace(at, 2, m_fileNameHint);
    actFN2T->setToolTip(hint);
}

// Fills the fields from the current file's name and leaves them as edits; nothing is written until
// Apply(). If no parser is made, no template is found or the name does not fit, no field changes.
void TQuickTagEditorFrame::FillFromFileName()
{
    const auto &make = TagEditorTools().MakeFilenameParser;
    if (!m_loaded || !make)
        return;
    const QString folder = ZvGlobal() ? ZvGlobal()->Settings().GetFN2TTemplatePath() : QString();
    std::unique_ptr<IFilenameTagParser> parser = make(folder);
    if (!parser)
        return;
    // Anchored templates fit a bare name; the full path only with its folder templates.
    const bool fullPath = ZvGlobal() && ZvGlobal()->Settings().GetFN2TUseFullPath();
    // The same name has to go to both the search and the parse, or the template found might not
    // fit.
    const QString name = fullPath ? m_fileName : QFileInfo(m_fileName).fileName();
    const TFilenameTemplateSearch search = parser->FindTemplate(name, true);
    if (search.Outcome != TFilenameTemplateSearch::Found)
        return;
    TFilenameTagFields fields;
    if (!parser->ParseWithTemplate(name, search.Template,
                                   fullPath ? TFilenameMatchMode::Unanchored : TFilenameMatchMode::Anchored, fields))
        return;
    using F = TQuickTagField;
    // The pointers refer into fields, which outlives this table.
    const std::pair<F, const QString *> texts[] = {
        {F::Artist, &fields.Artist},
        {F::Album, &fields.Album},
        {F::FeaturedArtist, &fields.FeaturedArtist},
        {F::Title, &fields.Title},
        {F::Subtitle, &fields.Subtitle},
        {F::Remix, &fields.Remix},
        {F::Comment, &fields.Comment},
    };
    // A part that the template does not supply leaves the field as it was instead of clearing it.
    // Combo() is not null here, as all seven are text combos.
    for (const auto &[field, value] : texts)
        if (!value->isEmpty())
            m_panel->Combo(field)->SetTextNotify(*value);
    // Turns a part of the name into a number: " 07 " gives 7, and text that is no whole number,
    // such as "A1", gives 0.
    const auto number = [](const QString &text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        return ok ? value : 0;
    };
    // Current and total are tested separately, so a name with a track number but no total keeps
    // the total already shown.
    if (!fields.Track.isEmpty())
        m_panel->TrackCLVTrackEx->SetCurrentNotify(number(fields.Track));
    if (!fields.TrackTotal.isEmpty())
        m_panel->TrackCLVTrackEx->SetTotalNotify(number(fields.TrackTotal));
    if (!fields.Disc.isEmpty())
        m_panel->CDCLVTrackEx->SetCurrentNotify(number(fields.Disc));
    if (!fields.DiscTotal.isEmpty())
        m_panel->CDCLVTrackEx->SetTotalNotify(number(fields.DiscTotal));
    // The parser's plain year goes to the recording year below; only its release year goes here.
    if (!fields.ReleaseYear.isEmpty())
        m_panel->RelYearSpinEdit->SetValueNotify(number(fields.ReleaseYear));
    if (!fields.Year.isEmpty())
        m_panel->RecYearSpinEdit->SetValueNotify(number(fields.Year));
}
