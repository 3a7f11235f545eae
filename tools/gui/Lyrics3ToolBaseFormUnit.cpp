/*
 * Edits the Lyrics3 tags of a list of files one by one and writes them to the audio files at the
 * end. Files are added with AddFile, then Prepare resets the state and loads the first. Back and
 * Next save a modified file to a side file in the cache folder, and loadFile prefers that side
 * file on a later visit. Closing runs confirmClose, which commits the side files, deletes them, or
 * keeps the window open. m_files and m_changed share one index, which also goes into the side file
 * name.
 */
#include "Lyrics3ToolBaseFormUnit.h"

#include "LinkedImageToolBaseFormUnit.h"

#include "tools/core/TagToolsHost.h"

#include "controls/CLVEdit.h"
#include "controls/SharedMessageBoxes.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/core/HelperRoutines.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/OrsenPlayer3.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/PluginsAddress.h"
#include "mainwindow/gui/IMainForm.h"
#include "mainwindow/gui/ToolFactory.h"
#include "tageditor/core/LyricsTimeStamps.h"
#include "tageditor/gui/TagEditorTools.h"
#include "tagmodel/MP3Object.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// This window looks for a stamp's "[" up to six places left of the caret.
constexpr int kLyrics3StampReach = 6;
// Page numbers passed to ExecuteSettingsAtPage, for the settings command and for the two word
// replacer commands.
constexpr int kLyrics3SettingsPage = 1;
constexpr int kLyrics3WordReplacerPage = 8;

// Puts the values into the "%d" places from left to right: "File %d of %d" with 2 and 5 gives
// "File 2 of 5". A translated text with fewer places drops the values left over, and places
// without a value stay as they are.
QString lyrics3FormatNumbers(QString text, std::initializer_list<int> values)
{
    qsizetype from = 0;
    for (const int value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%d"), from);
        if (at < 0)
            break;
        const QString number = QString::number(value);
        text.replace(at, 2, number);
        from = at + number.size();
    }
    return text;
}

// Memo text as the tag's lines: no lines for an empty memo.
QStringList lyrics3MemoLines(const QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    // Splitting an empty string would give one empty line, so that case is handled apart. Blank
    // lines inside the text are kept: "a", a blank line and "b" give three entries.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QString lyrics3TagText(QString text)
{
    // The pair has to go first. If single carriage returns were replaced before it, each "\r\n"
    // would turn into two line feeds and add a blank line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QAction *lyrics3Action(QObject *owner, const char *name, const QString &caption, const QString &hint = {})
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        action->setToolTip(hint);
    return action;
}

TCLVEdit *lyrics3Field(QWidget *parent, const char *name, const QString &caption)
{
    auto *edit = new TCLVEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetChkCaption(caption);
    return edit;
}

TPlayerLink *lyrics3PlayerLink()
{
    // Gives null when there is no global object, when the link is of another type, or when the
    // player is not connected, so the player commands need one test.
    TZvGlobal *global = ZvGlobal();
    auto *link = global ? dynamic_cast<TPlayerLink *>(global->PlayerLink()) : nullptr;
    return link && link->IsConnected() ? link : nullptr;
}

} // namespace

TLyrics3ToolBaseForm::TLyrics3ToolBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("Lyrics3ToolBaseForm"));
    setWindowTitle(QStringLiteral("Lyrics3 v2.0 Tag Editor"));
    ATTitlePanel->SetTitle(QStringLiteral("Lyrics3 v2.0 Tag Editor"));
    resize(720, 560);

    auto *client = new QVBoxLayout(ClientArea);
    client->setContentsMargins(8, 8, 8, 4);
    PageControl = new QTabWidget(ClientArea);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    client->addWidget(PageControl, 1);

    // ---- lyrics page
    LyricsTabSheet = new QWidget(PageControl);
    LyricsTabSheet->setObjectName(QStringLiteral("LyricsTabSheet"));
    PageControl->addTab(LyricsTabSheet, QStringLiteral("Lyrics / Artist Info"));
    auto *lyricsPage = new QVBoxLayout(LyricsTabSheet);
    LyricsGroupBox = new QGroupBox(QStringLiteral(" Lyrics "), LyricsTabSheet);
    LyricsGroupBox->setObjectName(QStringLiteral("LyricsGroupBox"));
    lyricsPage->addWidget(LyricsGroupBox);
    auto *lyricsBox = new QVBoxLayout(LyricsGroupBox);
    LyricsToolBar = new QToolBar(LyricsGroupBox);
    LyricsToolBar->setObjectName(QStringLiteral("LyricsToolBar"));
    LyricsToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actAddTimestamp = lyrics3Action(this, "actAddTimestamp", QStringLiteral("Add Timestamp"),
                                    QStringLiteral("Add a timestamp to the current line"));
    actAddTimestamp->setShortcut(
        QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)));
    actAddTimestamp->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actReplaceTimestamp = lyrics3Action(this, "actReplaceTimestamp", QStringLiteral("Replace Timestamp"),
                                        QStringLiteral("Replace the selected timestamp"));
    actDeleteTimestamp = lyrics3Action(this, "actDeleteTimestamp", QStringLiteral("Delete Timestamp"),
                                       QStringLiteral("Delete the selected timestamp"));
    // No stamp is near the caret yet. UpdateStampCommands takes over these two states from here
    // on.
    actReplaceTimestamp->setEnabled(false);
    actDeleteTimestamp->setEnabled(false);
    // The shortcut works while the focus is in a widget that holds the action or in one of its
    // children. Adding the action to the window makes it work from the memo too; the tool bar
    // alone would not cover that.
    addAction(actAddTimestamp);
    LyricsToolBar->addAction(actAddTimestamp);
    LyricsToolBar->addAction(actReplaceTimestamp);
    LyricsToolBar->addAction(actDeleteTimestamp);
    PluginsButton = new QToolButton(LyricsToolBar);
    PluginsButton->setObjectName(QStringLiteral("PluginsButton"));
    PluginsButton->setText(QStringLiteral("Plugins"));
    PluginsButton->setPopupMode(QToolButton::InstantPopup);
    PluginsPopupMenu = new QMenu(PluginsButton);
    PluginsPopupMenu->setObjectName(QStringLiteral("PluginsPopupMenu"));
    PluginsButton->setMenu(PluginsPopupMenu);
    LyricsToolBar->addWidget(PluginsButton);
    actGetMorePlugins = lyrics3Action(this, "actGetMorePlugins", QStringLiteral("Get More Plugins..."));
    lyricsBox->addWidget(LyricsToolBar);
    LyricsMemo = new QPlainTextEdit(LyricsGroupBox);
    LyricsMemo->setObjectName(QStringLiteral("LyricsMemo"));
    LyricsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    LyricsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A scroll area gets its keys itself but its mouse events through the viewport, so eventFilter
    // has to watch both to follow the caret.
    LyricsMemo->installEventFilter(this);
    LyricsMemo->viewport()->installEventFilter(this);
    lyricsBox->addWidget(LyricsMemo, 1);

    // ---- extended information and linked images
    LinksTabSheet = new QWidget(PageControl);
    LinksTabSheet->setObjectName(QStringLiteral("LinksTabSheet"));
    PageControl->addTab(LinksTabSheet, QStringLiteral("Ext. Track Info / Linked Images"));
    auto *linksPage = new QVBoxLayout(LinksTabSheet);
    ImagesGroupBox = new QGroupBox(QStringLiteral(" Linked Images "), LinksTabSheet);
    ImagesGroupBox->setObjectName(QStringLiteral("ImagesGroupBox"));
    auto *imagesBox = new QVBoxLayout(ImagesGroupBox);
    ImagesToolBar = new QToolBar(ImagesGroupBox);
    ImagesToolBar->setObjectName(QStringLiteral("ImagesToolBar"));
    ImagesToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actAddImage = lyrics3Action(this, "actAddImage", QStringLiteral("Add"));
    actEditImage = lyrics3Action(this, "actEditImage", QStringLiteral("Edit"));
    actDeleteImage = lyrics3Action(this, "actDeleteImage", QStringLiteral("Delete"));
    actImageUp = lyrics3Action(this, "actImageUp", QStringLiteral("Up"));
    actImageDown = lyrics3Action(this, "actImageDown", QStringLiteral("Down"));
    for (QAction *action : {actAddImage, actEditImage, actDeleteImage, actImageUp, actImageDown})
        ImagesToolBar->addAction(action);
    imagesBox->addWidget(ImagesToolBar);
    ImagesListView = new QTreeWidget(ImagesGroupBox);
    ImagesListView->setObjectName(QStringLiteral("ImagesListView"));
    ImagesListView->setRootIsDecorated(false);
    // Several rows can be selected for deletion. Editing needs exactly one, and moving works on
    // the current row.
    ImagesListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells cannot be edited in place, so a row's text changes through editImage, which also marks
    // the file as changed.
    ImagesListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    imagesBox->addWidget(ImagesListView);
    linksPage->addWidget(ImagesGroupBox, 1);
    CopyID3Button = new QPushButton(QStringLiteral("Copy Data From ID3 Tag"), LinksTabSheet);
    CopyID3Button->setObjectName(QStringLiteral("CopyID3Button"));
    linksPage->addWidget(CopyID3Button, 0, Qt::AlignRight);
    ExtendedGroupBox = new QGroupBox(QStringLiteral(" Extended Information "), LinksTabSheet);
    ExtendedGroupBox->setObjectName(QStringLiteral("ExtendedGroupBox"));
    auto *extended = new QVBoxLayout(ExtendedGroupBox);
    AuthorCLVEdit = lyrics3Field(ExtendedGroupBox, "AuthorCLVEdit", QStringLiteral("Author"));
    AlbumCLVEdit = lyrics3Field(ExtendedGroupBox, "AlbumCLVEdit", QStringLiteral("Album"));
    ArtistCLVEdit = lyrics3Field(ExtendedGroupBox, "ArtistCLVEdit", QStringLiteral("Artist"));
    TitleCLVEdit = lyrics3Field(ExtendedGroupBox, "TitleCLVEdit", QStringLiteral("Title"));
    // Leaving one of these fields runs the word replacer on it. The destructor cuts these
    // connections again.
    for (TCLVEdit *edit : fieldEdits()) {
        edit->SetChkWidth(80);
        extended->addWidget(edit);
        connect(edit, &TCLVEdit::OnEditExit, this, [this, edit] { wordReplace(edit); });
    }
    linksPage->addWidget(ExtendedGroupBox);
    AddInfoGroupBox = new QGroupBox(QStringLiteral("Additional Information "), LinksTabSheet);
    AddInfoGroupBox->setObjectName(QStringLiteral("AddInfoGroupBox"));
    auto *addInfo = new QVBoxLayout(AddInfoGroupBox);
    AddInfoMemo = new QPlainTextEdit(AddInfoGroupBox);
    AddInfoMemo->setObjectName(QStringLiteral("AddInfoMemo"));
    addInfo->addWidget(AddInfoMemo);
    linksPage->addWidget(AddInfoGroupBox, 1);

    // ---- bottom tool bar and the buttons
    BottomToolBar = new QToolBar(this);
    BottomToolBar->setObjectName(QStringLiteral("BottomToolBar"));
    BottomToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SettingsButton = new QToolButton(BottomToolBar);
    SettingsButton->setObjectName(QStringLiteral("SettingsButton"));
    SettingsButton->setPopupMode(QToolButton::MenuButtonPopup);
    actSettings = lyrics3Action(this, "actSettings", QStringLiteral("Settings"), QStringLiteral("Settings"));
    SettingsButton->setDefaultAction(actSettings);
    SettingsPopupMenu = new QMenu(SettingsButton);
    SettingsPopupMenu->setObjectName(QStringLiteral("SettingsPopupMenu"));
    actAutoPlay = lyrics3Action(this, "actAutoPlay", QStringLiteral("Auto Play"));
    actAutoCopyID3 = lyrics3Action(this, "actAutoCopyID3", QStringLiteral("Auto Copy ID3 Tag Data"));
    for (QAction *toggle : {actAutoPlay, actAutoCopyID3}) {
        toggle->setCheckable(true);
        SettingsPopupMenu->addAction(toggle);
    }
    SettingsButton->setMenu(SettingsPopupMenu);
    BottomToolBar->addWidget(SettingsButton);
    WordReplacerButton = new QToolButton(BottomToolBar);
    WordReplacerButton->setObjectName(QStringLiteral("WordReplacerButton"));
    WordReplacerButton->setPopupMode(QToolButton::MenuButtonPopup);
    actWordReplacer = lyrics3Action(this, "actWordReplacer", QStringLiteral("Word Replacer"),
                                    QStringLiteral("Word Replacer"));
    WordReplacerButton->setDefaultAction(actWordReplacer);
    WordReplacerPopupMenu = new QMenu(WordReplacerButton);
    WordReplacerPopupMenu->setObjectName(QStringLiteral("WordReplacerPopupMenu"));
    actWordReplacerSettings =
        lyrics3Action(this, "actWordReplacerSettings", QStringLiteral("Word Replacer Settings..."));
    actUseWordReplacer = lyrics3Action(this, "actUseWordReplacer", QStringLiteral("Use Word Replacer"));
    actUseWordReplacer->setCheckable(true);
    WordReplacerPopupMenu->addAction(actWordReplacerSettings);
    WordReplacerPopupMenu->addSeparator();
    WordReplacerPopupMenu->addAction(actUseWordReplacer);
    WordReplacerButton->setMenu(WordReplacerPopupMenu);
    BottomToolBar->addWidget(WordReplacerButton);
    actUndo = lyrics3Action(this, "actUndo", QStringLiteral("Undo"), QStringLiteral("Undo"));
    actPlay = lyrics3Action(this, "actPlay", QStringLiteral("Play"), QStringLiteral("Play"));
    actPause = lyrics3Action(this, "actPause", QStringLiteral("Pause"), QStringLiteral("Pause"));
    actStop = lyrics3Action(this, "actStop", QStringLiteral("Stop"), QStringLiteral("Stop"));
    BottomToolBar->addAction(actUndo);
    BottomToolBar->addSeparator();
    BottomToolBar->addAction(actPlay);
    BottomToolBar->addAction(actPause);
    BottomToolBar->addAction(actStop);
    ButtonLayout->insertWidget(0, BottomToolBar);

    BackButton = new QPushButton(QStringLiteral("< Back"), this);
    BackButton->setObjectName(QStringLiteral("BackButton"));
    BackButton->setEnabled(false);
    ExitButton = new QPushButton(QStringLiteral("Exit"), this);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    NextButton = new QPushButton(QStringLiteral("Next >"), this);
    NextButton->setObjectName(QStringLiteral("NextButton"));
    // Push buttons in a dialog are auto-default, so Enter in a field could press one of them.
    // Switching this off for all three keeps Enter from changing the file or closing the window.
    NextButton->setDefault(false);
    NextButton->setAutoDefault(false);
    BackButton->setAutoDefault(false);
    ExitButton->setAutoDefault(false);
    ButtonLayout->addWidget(BackButton);
    ButtonLayout->addWidget(ExitButton);
    ButtonLayout->addWidget(NextButton);

    // ---- behaviour
    connect(actAddTimestamp, &QAction::triggered, this, &TLyrics3ToolBaseForm::AddTimestamp);
    connect(actReplaceTimestamp, &QAction::triggered, this, &TLyrics3ToolBaseForm::ReplaceTimestamp);
    connect(actDeleteTimestamp, &QAction::triggered, this, &TLyrics3ToolBaseForm::DeleteTimestamp);
    connect(actAddImage, &QAction::triggered, this, &TLyrics3ToolBaseForm::AddImage);
    connect(actEditImage, &QAction::triggered, this, &TLyrics3ToolBaseForm::EditImage);
    connect(actDeleteImage, &QAction::triggered, this, &TLyrics3ToolBaseForm::DeleteImages);
    connect(actImageUp, &QAction::triggered, this, [this] { MoveImage(-1); });
    connect(actImageDown, &QAction::triggered, this, [this] { MoveImage(1); });
    connect(ImagesListView, &QTreeWidget::itemSelectionChanged, this,
            &TLyrics3ToolBaseForm::refreshImageCommands);
    connect(ImagesListView, &QTreeWidget::itemDoubleClicked, this, [this] { EditImage(); });
    connect(CopyID3Button, &QPushButton::clicked, this, &TLyrics3ToolBaseForm::CopyDataFromID3Tag);
    connect(BackButton, &QPushButton::clicked, this, &TLyrics3ToolBaseForm::Back);
    connect(NextButton, &QPushButton::clicked, this, &TLyrics3ToolBaseForm::Next);
    connect(ExitButton, &QPushButton::clicked, this, &TLyrics3ToolBaseForm::Exit);
    connect(actUndo, &QAction::triggered, this, &TLyrics3ToolBaseForm::Undo);
    connect(actPlay, &QAction::triggered, this, &TLyrics3ToolBaseForm::Play);
    connect(actPause, &QAction::triggered, this, &TLyrics3ToolBaseForm::Pause);
    connect(actStop, &QAction::triggered, this, &TLyrics3ToolBaseForm::Stop);
    connect(actSettings, &QAction::triggered, this,
            [this] { ToolFactory().ExecuteSettingsAtPage(this, kLyrics3SettingsPage); });
    const auto settingsAtWordReplacer = [this] {
        ToolFactory().ExecuteSettingsAtPage(this, kLyrics3WordReplacerPage);
    };
    connect(actWordReplacer, &QAction::triggered, this, settingsAtWordReplacer);
    connect(actWordReplacerSettings, &QAction::triggered, this, settingsAtWordReplacer);
    // Makes a click handler for one settings method. The inner lambda copies the method pointer,
    // so it stays valid after the constructor returns. A failed write is shown, and the toggle
    // keeps its new state for this window. The handlers hang on triggered, which setChecked() does
    // not send, so Prepare can restore the toggles without writing them back.
    const auto storeToggle = [](void (TRegZelvar::*store)(bool)) {
        return [store](bool on) {
            if (TRegZelvar *settings = ZvSettings()) {
                try {
                    (settings->*store)(on);
                } catch (const std::exception &e) {
                    MessageService::ShowError(QString::fromUtf8(e.what()));
                }
            }
        };
    };
    connect(actAutoPlay, &QAction::triggered, this, storeToggle(&TRegZelvar::SetLyrics3AutoPlay));
    connect(actUseWordReplacer, &QAction::triggered, this,
            storeToggle(&TRegZelvar::SetLyrics3UseCapitalizer));
    connect(actAutoCopyID3, &QAction::triggered, this, storeToggle(&TRegZelvar::SetLyrics3AutoCopyID3));
    // The address is asked for at the click. If it cannot be opened, it is shown as text, so the
    // user still sees it.
    connect(actGetMorePlugins, &QAction::triggered, this, [] {
        const QString address = TagEditorTools().PluginsAddress().trimmed();
        if (!TagEditorTools().OpenUrl(QUrl(address)))
            MessageService::ShowError(address);
    });

    auto engine = TTranslationEngine::Create();
    // The column order file, description, time stamp is fixed: loadFile, editImage and
    // saveCurrentFile use these columns as 0, 1 and 2.
    ImagesListView->setHeaderLabels(
        {engine->GetTextDef(QStringLiteral("Lyrics3ToolBaseForm"), 5, QStringLiteral("File")),
         engine->GetTextDef(QStringLiteral("Lyrics3ToolBaseForm"), 6, QStringLiteral("Description")),
         engine->GetTextDef(QStringLiteral("Lyrics3ToolBaseForm"), 7, QStringLiteral("Timestamp"))});
    // The plug-in menu is built after the translation, so plug-in names are not among the texts
    // that get translated.
    FormTranslation::TranslateForm(*engine, this);
    buildPluginMenu();
    refreshImageCommands();
}

TLyrics3ToolBaseForm::~TLyrics3ToolBaseForm()
{
    // The fields lose the focus while the window goes; the word replacer must not run then.
    for (TCLVEdit *edit : fieldEdits())
        disconnect(edit, nullptr, this, nullptr);
}

QList<TCLVEdit *> TLyrics3ToolBaseForm::fieldEdits() const
{
    return {AuthorCLVEdit, AlbumCLVEdit, ArtistCLVEdit, TitleCLVEdit};
}

// Returns false for an Ogg file, which is then left out of the list. Otherwise both lists grow
// together, which keeps a file and its changed flag at the same index.
bool TLyrics3ToolBaseForm::AddFile(const QString &fileName, qint32)
{
    if (IsOggFileName(fileName))
        return false;
    m_files << fileName;
    m_changed << false;
    return true;
}

QString TLyrics3ToolBaseForm::SideFileName(int index) const
{
    // Depends on m_cacheFolder, so the name is valid once Prepare has read the cache path. The
    // index must be the one the file was saved under, or the side file will not be found again.
    return MakeL3CacheName(m_cacheFolder, m_files.value(index), index);
}

void TLyrics3ToolBaseForm::Prepare(const TCapitalizer &capitalizer)
{
    m_index = 0;
    // With a single file there is nowhere to step to, so the Exit button alone remains.
    BackButton->setVisible(m_files.size() > 1);
    NextButton->setVisible(m_files.size() > 1);
    BackButton->setEnabled(false);
    for (bool &changed : m_changed)
        changed = false;
    // May be empty, in which case wordReplace leaves the fields alone.
    m_capitalizer = capitalizer;
    if (TRegZelvar *settings = ZvSettings()) {
        try {
            // The cache path is read first because the side file names used below are built from
            // it. Auto play must also be set before loadFile, which looks at it. If one read
            // throws, the ones after it are skipped and their toggles keep their state.
            m_cacheFolder = settings->GetCachePath();
            actAutoPlay->setChecked(settings->GetLyrics3AutoPlay());
            actUseWordReplacer->setChecked(settings->GetLyrics3UseCapitalizer());
            actAutoCopyID3->setChecked(settings->GetLyrics3AutoCopyID3());
        } catch (const std::exception &e) {
            MessageService::ShowError(QString::fromUtf8(e.what()));
        }
    }
    // A side file a crashed run left behind must not stand for the file's tag.
    removeSideFiles();
    if (m_files.size() == 1)
        NextButton->setText(TTranslationEngine::Create()->GetTextDef(QStringLiteral("Lyrics3ToolBaseForm"), 4,
                                                                     QStringLiteral("Finish")));
    // Loading comes last, once the toggles and the cache folder are set and old side files have
    // been dealt with.
    if (!m_files.isEmpty())
        loadFile(0);
}

bool TLyrics3ToolBaseForm::AnyFileChanged() const
{
    return m_changed.contains(true);
}

// Asks the changed flag first, then the four fields, then compares both memos with the text they
// had after loading. The image rows are not compared; the methods that alter them call markChanged
// instead, so a new image command has to do the same.
bool TLyrics3ToolBaseForm::CurrentFileModified() const
{
    if (FileChanged(m_index))
        return true;
    for (const TCLVEdit *edit : fieldEdits())
        if (edit->State())
            return true;
    return LyricsMemo->toPlainText() != m_loadedLyrics || AddInfoMemo->toPlainText() != m_loadedInfo;
}

void TLyrics3ToolBaseForm::refreshTitle()
{
    const QString format = TTranslationEngine::Create()->GetTextDef(QStringLiteral("Lyrics3ToolBaseForm"), 8,
                                                                    QStringLiteral("File %d of %d"));
    // m_index counts from zero, so the second of five files has index 1 and shows as "File 2 of
    // 5".
    QString caption = lyrics3FormatNumbers(format, {m_index + 1, int(m_files.size())});
    // The header names the file being edited; the whole path shows as its tip.
    if (m_index >= 0 && m_index < m_files.size()) {
        caption += QStringLiteral(": ") + QFileInfo(m_files.at(m_index)).fileName();
        ATTitlePanel->setToolTip(m_files.at(m_index));
    }
    ATTitlePanel->SetCaption(caption);
}

void TLyrics3ToolBaseForm::clearControls()
{
    // The four text fields are not cleared here. The loadFile call that follows gives each of them
    // a new text.
    LyricsMemo->clear();
    AddInfoMemo->clear();
    ImagesListView->clear();
}

// Makes the given file the current one and fills the controls from its side file if there is one,
// else from the audio file itself. It does not save, so callers that leave a file must run
// saveIfModified first or the edits are lost.
void TLyrics3ToolBaseForm::loadFile(int index)
{
    m_index = index;
    refreshTitle();
    const QString fileName = m_files.value(index);
    const QString side = SideFileName(index);
    TMP3Object tag;
    // A side file holds edits made on an earlier visit that are not yet in the audio file, so it
    // takes precedence.
    const bool fromSide = QFileInfo::exists(side);
    const bool loaded = fromSide ? tag.LoadTags(side, false, false, true, false)
                                 : tag.LoadTags(fileName, false, false, true, true);
    // The load goes on after the message and fills the controls from the tag object, so text of
    // the previous file does not stay in the fields.
    if (!loaded)
        MessageService::ShowError(tag.LastError.isEmpty() ? fileName
                                                          : fileName + QLatin1Char('\r') + tag.LastError);
    LyricsMemo->setPlainText(lyrics3TagText(tag.GetLyrics3Lyrics()));
    AddInfoMemo->setPlainText(lyrics3TagText(tag.GetLyrics3Info()));
    ArtistCLVEdit->LoadText(tag.GetLyrics3Artist());
    AlbumCLVEdit->LoadText(tag.GetLyrics3Album());
    TitleCLVEdit->LoadText(tag.GetLyrics3Title());
    AuthorCLVEdit->LoadText(tag.GetLyrics3Author());
    ImagesListView->clear();
    for (int i = 0; i < tag.GetLyrics3ImageCount(); ++i)
        new QTreeWidgetItem(ImagesListView, {tag.GetLyrics3ImageFile(i), tag.GetLyrics3ImageDescription(i),
                                             tag.GetLyrics3ImageTimeStamp(i)});
    refreshImageCommands();
    // Play uses m_index, which is already set to the new file at the top.
    if (actAutoPlay->isChecked())
        Play();
    // The starting texts are read back from the memos and not taken from the tag. The memo may
    // normalise what it is given, and a comparison with the raw tag text could then report an edit
    // the user did not make.
    m_loadedLyrics = LyricsMemo->toPlainText();
    m_loadedInfo = AddInfoMemo->toPlainText();
    UpdateStampCommands();
}

// Builds a new tag from the controls alone and writes it to the side file; the audio file is not
// touched. False means that nothing was marked, and callers then stay on the current file.
bool TLyrics3ToolBaseForm::saveCurrentFile()
{
    TMP3Object tag;
    tag.ClearLyrics3Lyrics();
    for (const QString &line : lyrics3MemoLines(LyricsMemo))
        tag.AddLyrics3LyricsLine(line);
    tag.ClearLyrics3Info();
    tag.SetLyrics3Info(lyrics3MemoLines(AddInfoMemo));
    tag.SetLyrics3Artist(ArtistCLVEdit->EditText());
    tag.SetLyrics3Album(AlbumCLVEdit->EditText());
    tag.SetLyrics3Title(TitleCLVEdit->EditText());
    tag.SetLyrics3Author(AuthorCLVEdit->EditText());
    tag.ClearLyrics3Images();
    for (int i = 0; i < ImagesListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = ImagesListView->topLevelItem(i);
        // An image is passed as one string with "||" between the parts, such as
        // "cover.jpg||Front||[01:30]". Without a time stamp the string ends in "||".
        tag.AddLyrics3Image(row->text(0) + QStringLiteral("||") + row->text(1) + QStringLiteral("||") +
                            row->text(2));
    }
    // mkpath also succeeds when the folder already exists, so this can run on each save.
    if (!m_cacheFolder.isEmpty() && !QDir().mkpath(m_cacheFolder)) {
        MessageService::ShowError(m_cacheFolder);
        return false;
    }
    // The tag model shows why a write failed; the edits stay in the window.
    if (!tag.SaveLyrics3ToFile(SideFileName(m_index)))
        return false;
    // Set after the write has succeeded, because commitAll takes a file that has both this flag
    // and its side file.
    m_changed[m_index] = true;
    return true;
}

bool TLyrics3ToolBaseForm::saveIfModified()
{
    // True when there was nothing to save or the save worked. On false the callers must stop
    // before clearControls, or the unsaved edits would be gone.
    return !CurrentFileModified() || saveCurrentFile();
}

void TLyrics3ToolBaseForm::Back()
{
    if (m_index <= 0)
        return;
    // Remembered before the controls are refilled, so the user can go on in the same field of the
    // other file.
    QWidget *focused = QApplication::focusWidget();
    if (!saveIfModified())
        return;
    clearControls();
    loadFile(m_index - 1);
    // Leaves the button enabled unless the first file has been reached.
    BackButton->setEnabled(m_index > 0);
    NextButton->setEnabled(true);
    const QString next = TTranslationEngine::Create()->GetTextDef(QStringLiteral("Lyrics3ToolBaseForm"), 3,
                                                                  QStringLiteral("Next >"));
    // The button may still read "Finish" from the last file, and after a step back there is a next
    // file again.
    if (NextButton->text() != next)
        NextButton->setText(next);
    refreshTitle();
    // The focus goes back only to a widget that is still enabled and inside this window. After a
    // step to the first file this leaves out the Back button, which is now disabled.
    if (focused && focused->isEnabled() && isAncestorOf(focused))
        focused->setFocus();
}

void TLyrics3ToolBaseForm::Next()
{
    QWidget *focused = QApplication::focusWidget();
    // Taking the focus makes an edited field lose it, so its exit handler can run the word
    // replacer before saveIfModified reads the text.
    NextButton->setFocus();
    // On the last file the button serves as "Finish". An empty list ends here as well, since 0 is
    // not below -1.
    if (m_index >= m_files.size() - 1) {
        Exit();
        return;
    }
    if (!saveIfModified())
        return;
    clearControls();
    loadFile(m_index + 1);
    BackButton->setEnabled(true);
    if (m_index == m_files.size() - 1)
        NextButton->setText(TTranslationEngine::Create()->GetTextDef(QStringLiteral("Lyrics3ToolBaseForm"), 4,
                                                                     QStringLiteral("Finish")));
    refreshTitle();
    if (focused && focused->isEnabled() && isAncestorOf(focused))
        focused->setFocus();
}

void TLyrics3ToolBaseForm::Exit()
{
    // This is a first guess at the result. Edits in the current file may not be saved yet, so
    // done() looks at the flags again after confirmClose.
    done(AnyFileChanged() ? QDialog::Accepted : QDialog::Rejected);
}

// QDialog's accept() and reject() both end here, so the question about unsaved changes cannot be
// skipped by choosing another way to close. When confirmClose refuses, the base method is not
// called and the window stays open.
void TLyrics3ToolBaseForm::done(int result)
{
    // Once closing is agreed, a further call goes straight through, so the user is not asked a
    // second time.
    if (m_closing) {
        TDialogBaseForm::done(result);
        return;
    }
    if (!confirmClose())
        return;
    m_closing = true;
    // A change saved during confirmClose turns a Rejected result into Accepted. For example, with
    // one file edited and no flag set, Exit passes Rejected, the save sets the flag, and after Yes
    // the caller gets Accepted.
    TDialogBaseForm::done(AnyFileChanged() ? QDialog::Accepted : result);
}

// Returns true when the window may close. The current file is saved to its side file first, so
// that the flags cover every edit before the user is asked.
bool TLyrics3ToolBaseForm::confirmClose()
{
    if (m_files.isEmpty())
        return true;
    // A failed save keeps the window open, with the edits still in its controls.
    if (!saveIfModified())
        return false;
    if (!AnyFileChanged())
        return true;
    std::unique_ptr<QMessageBox> box(SharedMessageBoxes::CreateApplyChangesBox(this));
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Yes);
    // Where no box may be shown, nothing is written and nothing is lost.
    const int answer =
        qEnvironmentVariable("ZV_NO_MESSAGE_BOXES") == QLatin1String("1") ? QMessageBox::Cancel : box->exec();
    switch (answer) {
    case QMessageBox::Yes:
        // The flags stay set after the commit, so done() still reports Accepted.
        commitAll();
        return true;
    case QMessageBox::No:
        // The side files are deleted and the flags cleared together. A flag left behind would make
        // AnyFileChanged report edits that were thrown away.
        removeSideFiles();
        for (bool &changed : m_changed)
            changed = false;
        return true;
    // Cancel leaves side files and flags as they are, so editing can go on and a later close asks
    // again.
    default:
        return false;
    }
}

// Copies each changed file's side file into its audio file, in list order. A file that fails does
// not stop the loop.
void TLyrics3ToolBaseForm::commitAll()
{
    const TTagToolsHost &host = TagToolsHost();
    IJobProgress &progress = host.progress();
    TJobProgressScope scope(progress, 0, false);
    progress.SetProgressRange(int(m_files.size()));
    // Qt keeps override cursors on a stack, so this one needs the matching restore after the loop.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int i = 0; i < m_files.size(); ++i) {
        const QString fileName = m_files.at(i);
        // Skipped files count as well, so the position shown matches the list. A single file gets
        // no step.
        if (m_files.size() > 1)
            progress.SetProgress(i + 1, fileName);
        const QString side = SideFileName(i);
        // Both are needed: the flag alone can come from an image edit that has not been written
        // out yet, and a side file without its flag is not committed.
        if (!m_changed.at(i) || !QFileInfo::exists(side))
            continue;
        // The scope lasts to the end of this pass and so covers both the commit and the event
        // processing after it. It is made after the check above, so unchanged files do not touch
        // the player.
        TPlayerPauseScope pause(fileName);
        TMP3Object tag;
        // The tag model shows a failure; the other files still get theirs.
        tag.CommitLyrics3File(fileName, side);
        host.processEvents();
    }
    QApplication::restoreOverrideCursor();
}

void TLyrics3ToolBaseForm::removeSideFiles() const
{
    // Goes through every file, not just the flagged ones, because Prepare uses it to clear away
    // leftovers when no flag is set. A file that cannot be deleted is reported and the rest are
    // still tried.
    for (int i = 0; i < m_files.size(); ++i) {
        const QString side = SideFileName(i);
        if (QFileInfo::exists(side) && !QFile::remove(side))
            MessageService::ShowError(side);
    }
}

void TLyrics3ToolBaseForm::Undo()
{
    if (m_files.isEmpty())
        return;
    // Goes back to the last loaded state of this file. As loadFile prefers the side file, edits
    // that an earlier Back or Next saved there are kept.
    clearControls();
    loadFile(m_index);
}

// ---- time stamps

QString TLyrics3ToolBaseForm::playerStamp() const
{
    IMainForm *main = MainFormInterface();
    // The main window's player is used when there is a main window, otherwise the one from the
    // global object. Either may be null.
    IOrsenPlayer3 *player = main ? main->GetPlayer(false) : (ZvGlobal() ? ZvGlobal()->GetPlayer() : nullptr);
    uint seconds = 0;
    if (player) {
        try {
            seconds = player->GetTimeAsCardinal();
        } catch (const std::exception &e) {
            MessageService::ShowError(QString::fromUtf8(e.what()));
            // A player that fails to answer is treated like a missing one, so Format is told that
            // there is no player time.
            player = nullptr;
        }
    }
    return LyricsTimeStamps::Format(player != nullptr, seconds);
}

void TLyrics3ToolBaseForm::AddTimestamp()
{
    const QString stamp = playerStamp();
    QTextCursor cursor = LyricsMemo->textCursor();
    const QString line = cursor.block().text();
    if (line.isEmpty()) {
        cursor.movePosition(QTextCursor::End);
        // The first stamp in an empty memo gets no line feed, so the text does not start with a
        // blank line.
        cursor.insertText(LyricsMemo->document()->isEmpty() ? stamp : QStringLiteral("\n") + stamp);
    } else {
        // Selects the line's text without its line break; the insertion then replaces that text
        // and leaves the neighbouring lines alone.
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(LyricsTimeStamps::InsertIntoLine(line, stamp));
    }
    // textCursor() returns a copy, so the caret in the memo does not move until the copy is set
    // back.
    LyricsMemo->setTextCursor(cursor);
    // A caret moved by code sends no key or mouse release, so eventFilter would not notice it.
    UpdateStampCommands();
}

void TLyrics3ToolBaseForm::ReplaceTimestamp()
{
    QTextCursor cursor = LyricsMemo->textCursor();
    const QString line = cursor.block().text();
    // The column is kept because replacing the whole line moves the cursor to the end of the new
    // text.
    const int column = cursor.positionInBlock();
    int from = 0;
    int to = 0;
    if (line.isEmpty() || !LyricsTimeStamps::FindNear(line, column, from, to, kLyrics3StampReach))
        return;
    const QString changed = LyricsTimeStamps::Replace(line, from, to, playerStamp());
    // An identical line is not written back, which spares the memo an empty undo step.
    if (changed == line)
        return;
    const int start = cursor.block().position();
    cursor.setPosition(start);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(changed);
    // The caret returns to its old column, held within the new line: column 12 in a line now ten
    // characters long becomes column 10.
    cursor.setPosition(start + qMin(column, int(changed.size())));
    LyricsMemo->setTextCursor(cursor);
    UpdateStampCommands();
}

void TLyrics3ToolBaseForm::DeleteTimestamp()
{
    QTextCursor cursor = LyricsMemo->textCursor();
    const QString line = cursor.block().text();
    int from = 0;
    int to = 0;
    if (line.isEmpty() ||
        !LyricsTimeStamps::FindNear(line, cursor.positionInBlock(), from, to, kLyrics3StampReach))
        return;
    const int start = cursor.block().position();
    // FindNear gives columns within the line, and the block's start turns them into document
    // positions. The end column belongs to the stamp, hence the + 1: for "[01:30]" at the start of
    // a line that begins at 40, columns 0 and 6 select positions 40 to 47, which is seven
    // characters.
    cursor.setPosition(start + from);
    cursor.setPosition(start + to + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    LyricsMemo->setTextCursor(cursor);
    UpdateStampCommands();
}

void TLyrics3ToolBaseForm::UpdateStampCommands()
{
    const QTextCursor cursor = LyricsMemo->textCursor();
    const QString line = cursor.block().text();
    int from = 0;
    int to = 0;
    // Uses the same search and reach as the two commands, so they are enabled exactly where they
    // would find a stamp.
    const bool onStamp = !line.isEmpty() && LyricsTimeStamps::FindNear(line, cursor.positionInBlock(), from,
                                                                       to, kLyrics3StampReach);
    actReplaceTimestamp->setEnabled(onStamp);
    actDeleteTimestamp->setEnabled(onStamp);
}

bool TLyrics3ToolBaseForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LyricsMemo || watched == LyricsMemo->viewport()) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Select All is done here, and returning true keeps the key from being handled again
            // by the memo.
            if (key->matches(QKeySequence::SelectAll) && PageControl->currentWidget() == LyricsTabSheet) {
                LyricsMemo->selectAll();
                return true;
            }
            break;
        }
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            // After the memo moved its caret.
            UpdateStampCommands();
            break;
        default:
            break;
        }
    }
    return TDialogBaseForm::eventFilter(watched, event);
}

// ---- linked images

void TLyrics3ToolBaseForm::refreshImageCommands()
{
    // One or more selected rows enable all four commands. The narrower conditions, such as one row
    // for editing, are tested in the commands themselves.
    const bool selected = !ImagesListView->selectedItems().isEmpty();
    for (QAction *action : {actEditImage, actDeleteImage, actImageUp, actImageDown})
        action->setEnabled(selected);
}

void TLyrics3ToolBaseForm::markChanged()
{
    // Without files there is no flag to set, and the check keeps the index within the list. The
    // side file is not written here; that happens at the next save.
    if (m_index >= 0 && m_index < m_changed.size())
        m_changed[m_index] = true;
}

// Edits the given row, or adds a new one when item is null. Returns true after OK; on Cancel
// neither the list nor the stored setting changes.
bool TLyrics3ToolBaseForm::editImage(QTreeWidgetItem *item)
{
    TRegZelvar *settings = ZvSettings();
    TLinkedImageToolBaseForm dialog(this);
    // Browsing and the relative paths box both need the audio file's folder, so this is set before
    // the dialog runs.
    dialog.BaseFile = m_files.value(m_index);
    // Relative paths are the choice when there are no settings or when reading them fails.
    bool relative = true;
    try {
        relative = settings ? settings->GetLyrics3UseRelativePaths() : true;
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
    }
    dialog.SetUseRelativePaths(relative);
    if (item) {
        dialog.SetDescription(item->text(1));
        dialog.SetPicture(item->text(0));
        const QString stamp = item->text(2);
        // The list shows stamps in brackets and the dialog wants them without: "[01:30]" has seven
        // characters, and the five from position 1 give "01:30". Text shorter than two characters
        // counts as no stamp.
        dialog.SetTimeStamp(stamp.size() >= 2 ? stamp.mid(1, stamp.size() - 2) : QString());
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    markChanged();
    const QString stamp = dialog.TimeStamp();
    // An empty stamp field reads "00:00", so that value is stored as no stamp. A stamp typed as
    // "00:00" ends up the same way.
    const QString shown =
        stamp == QLatin1String("00:00") ? QString() : QLatin1Char('[') + stamp + QLatin1Char(']');
    // The row is made after OK, so a cancelled Add leaves no empty line in the list.
    if (!item)
        item = new QTreeWidgetItem(ImagesListView);
    item->setText(0, dialog.Picture());
    item->setText(1, dialog.Description());
    item->setText(2, shown);
    if (settings) {
        try {
            // The box is remembered as the starting state for the next image.
            settings->SetLyrics3UseRelativePaths(dialog.UseRelativePaths());
        } catch (const std::exception &e) {
            MessageService::ShowError(QString::fromUtf8(e.what()));
        }
    }
    return true;
}

void TLyrics3ToolBaseForm::AddImage()
{
    editImage(nullptr);
}

void TLyrics3ToolBaseForm::EditImage()
{
    const QList<QTreeWidgetItem *> selected = ImagesListView->selectedItems();
    // With several rows selected it would be unclear which one to edit, so nothing happens.
    if (selected.size() == 1)
        editImage(selected.constFirst());
}

void TLyrics3ToolBaseForm::DeleteImages()
{
    const QList<QTreeWidgetItem *> selected = ImagesListView->selectedItems();
    if (selected.isEmpty())
        return;
    markChanged();
    // Deleting a tree item also takes it out of its tree. The loop runs over a separate list of
    // pointers, so the shrinking tree does not disturb it.
    qDeleteAll(selected);
    refreshImageCommands();
}

void TLyrics3ToolBaseForm::MoveImage(int step)
{
    QTreeWidgetItem *item = ImagesListView->currentItem();
    // The current row can be unselected in extended selection mode, and then there is nothing to
    // move.
    if (!item || !item->isSelected())
        return;
    const int from = ImagesListView->indexOfTopLevelItem(item);
    const int to = from + step;
    if (to < 0 || to >= ImagesListView->topLevelItemCount())
        return;
    // Once the row is out, the target index is right in both directions. Moving C down in A B C D
    // E gives from 2 and to 3: the list becomes A B D E, and inserting at 3 gives A B D C E.
    // Taking an item does not delete it, so it can be put back.
    ImagesListView->takeTopLevelItem(from);
    ImagesListView->insertTopLevelItem(to, item);
    // The selection is rebuilt on the moved row alone, so pressing Up or Down again moves the same
    // image further.
    ImagesListView->clearSelection();
    ImagesListView->setCurrentItem(item);
    item->setSelected(true);
    ImagesListView->setFocus();
    markChanged();
}

// ---- fields

void TLyrics3ToolBaseForm::CopyDataFromID3Tag()
{
    // Reads the audio file itself, not the side file, since the ID3 data comes from there.
    const QString fileName = m_files.value(m_index);
    if (fileName.isEmpty())
        return;
    TMP3Object tag;
    if (!tag.LoadTags(fileName, true, true, false, false)) {
        MessageService::ShowError(fileName + QLatin1Char('\r') + tag.LastError);
        return;
    }
    // Fills a field only while it is empty, so text the user has entered is not overwritten. The
    // lyrics below follow the same rule.
    const auto fill = [](TCLVEdit *edit, const QString &value) {
        if (edit->EditText().isEmpty())
            edit->SetEditText(value);
    };
    fill(TitleCLVEdit, tag.GetTitle());
    fill(AlbumCLVEdit, tag.GetAlbum());
    fill(ArtistCLVEdit, tag.GetArtist());
    fill(AuthorCLVEdit, tag.GetID32Lyricist());
    if (LyricsMemo->toPlainText().isEmpty())
        LyricsMemo->setPlainText(lyrics3TagText(tag.GetLyricsText(0)));
}

void TLyrics3ToolBaseForm::wordReplace(TCLVEdit *edit)
{
    // Runs whenever a field loses the focus. The toggle must be on, a capitalizer must have been
    // given to Prepare, and the field must hold text.
    if (!actUseWordReplacer->isChecked() || !m_capitalizer || edit->EditText().isEmpty())
        return;
    const QString converted = m_capitalizer(edit->EditText());
    // A text that comes back unchanged is not set again.
    if (converted != edit->EditText())
        edit->SetEditText(converted);
}

// ---- plug-ins

void TLyrics3ToolBaseForm::buildPluginMenu()
{
    // The fixed last entry belongs to the window and not to the menu, so clearing the menu does
    // not delete it and it can be added again below.
    PluginsPopupMenu->clear();
    TTagEditorTools &tools = TagEditorTools();
    const QList<TTagEditorPlugin> plugins = tools.Plugins ? tools.Plugins() : QList<TTagEditorPlugin>();
    for (int i = 0; i < plugins.size(); ++i) {
        if (!plugins.at(i).Lyrics)
            continue;
        QAction *item = PluginsPopupMenu->addAction(plugins.at(i).Name);
        // The number is the place in the full plug-in list, not in the menu. If plug-ins 0 and 2
        // offer lyrics, the two menu entries carry 0 and 2, which is what GetLyricsFromPlugin
        // expects.
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] { GetLyricsFromPlugin(i); });
    }
    PluginsPopupMenu->addSeparator();
    PluginsPopupMenu->addAction(actGetMorePlugins);
    // The address function may be missing, so it is tested before it is called.
    actGetMorePlugins->setEnabled(tools.PluginsAddress &&
                                  TPluginsAddress::IsUsable(tools.PluginsAddress().trimmed()));
    // Sent after all entries are in place, so a receiver gets the finished menu.
    EventManager().Broadcast(ZvEvent::PopupMenuBuilt, PluginsPopupMenu);
}

void TLyrics3ToolBaseForm::GetLyricsFromPlugin(int pluginIndex)
{
    TTagEditorTools &tools = TagEditorTools();
    const QList<TTagEditorPlugin> plugins = tools.Plugins();
    // The list is fetched again at the click, so the index from the menu is checked against its
    // current length. The connection test comes last and is not run for an index out of range.
    if (pluginIndex < 0 || pluginIndex >= plugins.size() || !tools.CheckConnection())
        return;
    // Only the lyrics choice is offered.
    const quint32 mask = quint32(plugins.at(pluginIndex).Lyrics) << 16;
    // The mask carries the plug-in's Lyrics value moved up sixteen bits, so a value of 1 is sent
    // as 65536. The search uses what the fields hold now, saved or not.
    const TPluginQueryResult result = tools.PluginQuery(
        mask, ArtistCLVEdit->EditText(), AlbumCLVEdit->EditText(), TitleCLVEdit->EditText(), pluginIndex);
    // This kind of result ends without a message and leaves the lyrics as they are.
    if (result.Kind == 2)
        return;
    // An empty answer is reported and does not wipe the memo. A text that was found replaces the
    // lyrics completely, even if some were already there.
    if (result.Text.isEmpty())
        MessageService::ShowInformation(TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("Misc Strings"), 84, QStringLiteral("Nothing was found.")));
    else
        LyricsMemo->setPlainText(lyrics3TagText(result.Text));
}

// ---- player

void TLyrics3ToolBaseForm::Play()
{
    TPlayerLink *link = lyrics3PlayerLink();
    const QString fileName = m_files.value(m_index);
    // Also called by loadFile for auto play, so a missing player or an empty list ends quietly
    // instead of raising a message for each file.
    if (!link || fileName.isEmpty())
        return;
    try {
        link->PlayFileInAutoPlaylist(fileName);
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromLocal8Bit(e.what()));
    }
}

void TLyrics3ToolBaseForm::Pause()
{
    // Without a connected player the command does nothing.
    if (TPlayerLink *link = lyrics3PlayerLink()) {
        try {
            link->PlayerPause();
        } catch (const std::exception &e) {
            MessageService::ShowError(QString::fromLocal8Bit(e.what()));
        }
    }
}

void TLyrics3ToolBaseForm::Stop()
{
    if (TPlayerLink *link = lyrics3PlayerLink()) {
        try {
            link->PlayerStop();
        } catch (const std::exception &e) {
            MessageService::ShowError(QString::fromLocal8Bit(e.what()));
        }
    }
}

void TLyrics3ToolBaseForm::showEvent(QShowEvent *event)
{
    TDialogBaseForm::showEvent(event);
    // The texts are translated in the constructor; here the flag marks the first showing. Later
    // showings leave the focus where the user had it.
    if (!m_translated) {
        m_translated = true;
        LyricsMemo->setFocus();
    }
}
