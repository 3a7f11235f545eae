/*
 * Edits the list of subtracks kept in one file's mix tag, as a wizard with a welcome page, a start
 * page and a single subtrack page that is reused for each entry. LoadFile copies the stored
 * entries into m_subtracks, and m_currentIndex tells which of them the page's fields belong to,
 * with -1 for an empty list. savePage moves the fields into that entry and showSubtrack moves an
 * entry into the fields, so edits have to be saved before the index moves or the fields are
 * refilled. FinishWizard brings the list into the file, or removes the tag when the list is empty.
 */
#include "SubtrackWizardDialogUnit.h"

#include "BPMCounterToolBaseForm.h"
#include "TagEditorTools.h"
#include "foundation/gui/BusyCursor.h"

#include "tageditor/core/BPMTapCounter.h"
#include "tageditor/core/CueSheetImport.h"
#include "tageditor/core/GetBPM.h"
#include "tageditor/core/MixTagFile.h"

#include "controls/CLVCombo.h"
#include "controls/CLVGenre.h"
#include "controls/CLVSpeedButtonEdit.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "controls/CLVTrack.h"
#include "database/core/JobProgress.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "database/gui/GeneralDataModule.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/OrsenPlayer3.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <exception>

namespace {

using TLookup = TStandardDatabaseDataModule::TLookupTable;

// The dialog constructed last, handed out by Instance(). The pointer does not own it; the
// destructor resets it.
TSubtrackWizardDialog *g_instance = nullptr;

// The year the year field shows for a subtrack without one.
constexpr int kUnsetYearShown = 2003;
// A stored year that showSubtrack treats as no year, just like values below 1.
constexpr int kUnsetYearStored = 9999;

// The BPM field's blank value in the locale's notation: 000.00 or 000,00.
QString emptyBPM()
{
    return QStringLiteral("000") + QLocale().decimalPoint() + QStringLiteral("00");
}

// Formats seconds as hh:mm:ss, so 3725 gives 01:02:05. Hours are not wrapped at 24 and simply grow
// wider than two digits from 100 on. Negative input is not handled here, which is why TimeMarker
// clamps its value first.
QString lengthText(qint32 seconds)
{
    const auto two = [](qint32 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(seconds / 3600) + QLatin1Char(':') + two(seconds / 60 % 60) + QLatin1Char(':') +
           two(seconds % 60);
}

// Inverse of lengthText: 01:02:05 gives 3600 + 120 + 5 = 3725. Parts are read from the left and a
// missing or unreadable one counts as 0, so a text of just 03:20 means 3 hours 20 minutes, not 3
// minutes 20 seconds.
qint32 lengthSeconds(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    const auto number = [&parts](int i) {
        bool ok = false;
        const int value = parts.value(i).trimmed().toInt(&ok);
        return ok ? value : 0;
    };
    return number(0) * 3600 + number(1) * 60 + number(2);
}

// Null without the global object, so callers must test the result before use.
TStandardDatabaseDataModule *standardData()
{
    return ZvGlobal() ? ZvGlobal()->GetStandardDataModule() : nullptr;
}

// The cast also yields null when the global object holds a link of another type; callers treat
// that like having no player.
TPlayerLink *playerLink()
{
    return ZvGlobal() ? dynamic_cast<TPlayerLink *>(ZvGlobal()->PlayerLink()) : nullptr;
}

} // namespace

TSubtrackWizardDialog::TSubtrackWizardDialog(QWidget *owner) : TAbstractWizardDialog(owner)
{
    setObjectName(QStringLiteral("SubtrackWizardDialog"));
    m_caption = QStringLiteral("Subtrack Editor");
    setWindowTitle(m_caption);
    g_instance = this;
    SetRefreshSamePage(false);
    // The page is queried and saved before the index moves; the other way round the fields of one
    // subtrack would overwrite its neighbour. Coming from another page the index stays, because
    // enterSubtrackPage positions it. The index is not clamped here, so savePage and showSubtrack
    // do their own range check.
    OnAfterNext = [this](TAbstractWizardDialog *) {
        const bool fromSubtrack = onSubtrackPage();
        savePage();
        if (fromSubtrack)
            ++m_currentIndex;
    };
    OnAfterBack = [this](TAbstractWizardDialog *) {
        const bool fromSubtrack = onSubtrackPage();
        savePage();
        if (fromSubtrack)
            --m_currentIndex;
    };

    m_welcomePage = new TSubtrackWizardWelcomePageFrame(this);
    m_startPage = new TSubtrackWizardAddPageFrame(this);
    m_subtrackPage = new TSubtrackWizardPageFrame(this);
    createActions();
    createToolBar();

    TSubtrackWizardPageFrame &page = *m_subtrackPage;
    const int minBPM = ZvSettings() ? ZvSettings()->GetMinBPM() : 120;
    // Menu choices with the minimum BPM they stand for; 0 selects counting by hand. GetBPM accepts
    // exactly these four values, so a new choice has to be added there as well.
    const std::pair<QAction *, int> kinds[] = {
        {page.actManualBPM, 0}, {page.actAutoSlow, 50}, {page.actAutoMedium, 80}, {page.actAutoFast, 120}};
    for (const auto &[action, value] : kinds) {
        action->setChecked(value == minBPM);
        // The init capture copies the number, since a structured binding cannot be captured by its
        // plain name before C++20.
        connect(action, &QAction::triggered, this, [this, value = value] { chooseMinBPM(value); });
    }
    connect(page.actBPMDelegator, &QAction::triggered, this, &TSubtrackWizardDialog::GetBPM);
    for (TCLVCombo *combo : page.TextCombos())
        connect(combo, &TCLVCombo::OnComboExit, this, [this, combo] { capitalize(combo); });
    connect(page.GenreField, &TAbstractCLVGenre::OnEditExit, this, [this] {
        const QString genre = m_subtrackPage->GenreField->GetGenreText();
        if (GetUseCapitalizer() && !genre.isEmpty() && ZvGlobal())
            m_subtrackPage->GenreField->SetGenreText(ZvGlobal()->ApplyCapitalizer(true, genre));
    });

    actUseCapitalizer->setChecked(ZvSettings() ? ZvSettings()->GetUseCapitalizer() : true);
    // ShowCurrentPage compares the page index with StartPageIndex and SubtrackPageIndex, so the
    // order of these calls has to agree with those constants. The subtrack page's texts still hold
    // placeholders, which updateTitle fills in.
    AddPage(m_welcomePage);
    AddPage(m_startPage, mixTaggerText(8, "How do you want to begin?"),
            mixTaggerText(9, "Import a cue sheet, add empty subtracks or modify the stored ones."));
    AddPage(m_subtrackPage, mixTaggerText(5, "Subtrack %d of %d"), mixTaggerText(6, "%s"));
    clearFields();
    updateCommands();
}

TSubtrackWizardDialog::~TSubtrackWizardDialog()
{
    if (TRegZelvar *store = ZvSettings())
        store->SetUseCapitalizer(actUseCapitalizer->isChecked());
    // A dialog created later may already have taken the pointer over, and it must stay registered.
    if (g_instance == this)
        g_instance = nullptr;
    // The pages go before the base forgets them; the welcome page writes its box last.
    ClearPages();
    delete m_subtrackPage;
    delete m_startPage;
    delete m_welcomePage;
}

TSubtrackWizardDialog *TSubtrackWizardDialog::Instance()
{
    return g_instance;
}

QString TSubtrackWizardDialog::mixTaggerText(int id, const char *english) const
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("MixTaggerToolBaseForm"), id,
                                                    QString::fromUtf8(english));
}

// --------------------------------------------------------------------------- commands

void TSubtrackWizardDialog::createActions()
{
    // Each action is also added to the dialog itself, so that a shortcut such as Ctrl+U works
    // while the menu holding the action is closed.
    const auto newAction = [this](const char *name, const QString &caption) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        QWidget::addAction(action);
        return action;
    };
    actWordPrefs = newAction("actWordPrefs", QStringLiteral("Word Replacer/Capitalizer Settings..."));
    actUseCapitalizer = newAction("actUseCapitalizer", QStringLiteral("Capitalizer"));
    actUseCapitalizer->setCheckable(true);
    actUseCapitalizer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    actImportCUE = newAction("actImportCUE", QStringLiteral("&Import CUE file"));
    actImportCUE->setToolTip(QStringLiteral("Import or Export CUE files"));
    actExportCUE = newAction("actExportCUE", QStringLiteral("&Export CUE file"));
    actExportCUE->setEnabled(false);
    actAdd = newAction("actAdd", QStringLiteral("Add"));
    actDelete = newAction("actDelete", QStringLiteral("Delete"));
    actDeleteAll = newAction("actDeleteAll", QStringLiteral("Delete All"));
    actRevert = newAction("actRevert", QStringLiteral("Revert"));
    actPlay = newAction("actPlay", QStringLiteral("Play"));
    actPause = newAction("actPause", QStringLiteral("Pause"));
    actStop = newAction("actStop", QStringLiteral("Stop"));
    actTimeMarker = newAction("actTimeMarker", QStringLiteral("Time Marker"));
    actAll = newAction("actAll", QStringLiteral("All >>"));

    connect(actWordPrefs, &QAction::triggered, this, [this] { TagEditorTools().SettingsAtPage(this, 8); });
    connect(actImportCUE, &QAction::triggered, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Please select a CUE file"), QFileInfo(m_fileName).path(),
            QStringLiteral("Cue files (*.cue *.txt);;All Files (*)"));
        if (!file.isEmpty())
            ImportCue(file);
    });
    // Saving comes first because showSubtrack refills the fields from the list and would drop
    // unsaved edits. The new entry goes to the end while the index stays, so the page keeps
    // showing the same subtrack unless the list was empty before.
    connect(actAdd, &QAction::triggered, this, [this] {
        savePage();
        AddSubtrack();
        showSubtrack();
    });
    connect(actDelete, &QAction::triggered, this, &TSubtrackWizardDialog::DeleteSubtrack);
    connect(actDeleteAll, &QAction::triggered, this, &TSubtrackWizardDialog::DeleteAllSubtracks);
    connect(actRevert, &QAction::triggered, this, &TSubtrackWizardDialog::Revert);
    connect(actPlay, &QAction::triggered, this, &TSubtrackWizardDialog::Play);
    connect(actPause, &QAction::triggered, this, [] {
        if (TPlayerLink *link = playerLink())
            link->PlayerPause();
    });
    connect(actStop, &QAction::triggered, this, [] {
        if (TPlayerLink *link = playerLink())
            link->PlayerStop();
    });
    connect(actTimeMarker, &QAction::triggered, this, &TSubtrackWizardDialog::TimeMarker);
    connect(actAll, &QAction::triggered, this, &TSubtrackWizardDialog::All);
}

void TSubtrackWizardDialog::createToolBar()
{
    CapitalizerPopupMenu = new QMenu(this);
    CapitalizerPopupMenu->setObjectName(QStringLiteral("CapitalizerPopupMenu"));
    CapitalizerPopupMenu->addAction(actWordPrefs);
    CapitalizerPopupMenu->addAction(actUseCapitalizer);
    CUEPopupMenu = new QMenu(this);
    CUEPopupMenu->setObjectName(QStringLiteral("CUEPopupMenu"));
    CUEPopupMenu->addAction(actImportCUE);
    CUEPopupMenu->addAction(actExportCUE);

    const auto addButton = [this](const char *name, QAction *action) {
        auto *button = new QToolButton(ToolBar);
        button->setObjectName(QLatin1String(name));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        ToolBar->addWidget(button);
        return button;
    };
    CapitalizerToolButton = addButton("CapitalizerToolButton", actWordPrefs);
    CapitalizerToolButton->setMenu(CapitalizerPopupMenu);
    CapitalizerToolButton->setPopupMode(QToolButton::MenuButtonPopup);
    CUEToolButton = addButton("CUEToolButton", actImportCUE);
    CUEToolButton->setMenu(CUEPopupMenu);
    CUEToolButton->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar->addSeparator();
    addButton("AddToolButton", actAdd);
    addButton("DeleteToolButton", actDelete);
    addButton("DeleteAllToolButton", actDeleteAll);
    addButton("RevertToolButton", actRevert);
    ToolBar->addSeparator();
    addButton("PlayToolButton", actPlay);
    addButton("PauseToolButton", actPause);
    addButton("StopToolButton", actStop);
    addButton("TimeMarkerToolButton", actTimeMarker);

    AllButton = new QPushButton(actAll->text(), this);
    AllButton->setObjectName(QStringLiteral("AllButton"));
    AllButton->setAutoDefault(false);
    // Hidden until ShowCurrentPage reaches the subtrack page, which is also where the toolbar
    // becomes visible.
    AllButton->hide();
    AddRowButton(AllButton, TRowPlace::BeforeBack);
    connect(AllButton, &QPushButton::clicked, actAll, &QAction::trigger);
}

void TSubtrackWizardDialog::updateCommands()
{
    const bool any = !m_subtracks.isEmpty();
    actDelete->setEnabled(any);
    actDeleteAll->setEnabled(any);
    actTimeMarker->setEnabled(any);
}

bool TSubtrackWizardDialog::onSubtrackPage() const
{
    return CurrentPage() == m_subtrackPage && IsCurrentPage(m_subtrackPage->objectName());
}

bool TSubtrackWizardDialog::GetUseCapitalizer() const
{
    return actUseCapitalizer->isChecked();
}

// Leaves the text alone when the capitalizer is off, the field is empty or the global object is
// missing.
void TSubtrackWizardDialog::capitalize(TCLVCombo *combo)
{
    const QString text = combo->EditText();
    if (GetUseCapitalizer() && !text.isEmpty() && ZvGlobal())
        combo->SetEditText(ZvGlobal()->ApplyCapitalizer(true, text));
}

// The range of the current subtrack within the file, in seconds. The start is the sum of the
// stored lengths before it, while the end uses the length now in the field, so an unsaved edit
// counts. With stored lengths 200 and 180, index 2 and 00:04:00 in the field, the range is 380 to
// 620.
void TSubtrackWizardDialog::GetCurrentRange(qint32 &start, qint32 &end) const
{
    start = 0;
    for (int i = 0; i < m_currentIndex && i < m_subtracks.size(); ++i)
        start += m_subtracks.at(i).SongLength;
    end = start + lengthSeconds(m_subtrackPage->SongLengthEdit->text());
}

// --------------------------------------------------------------------------- the list

QList<QPair<TCLVCombo *, int>> TSubtrackWizardDialog::lookupCombos() const
{
    // Pairs the combos with the database table that supplies their suggestions. The subtitle has
    // none and carries -1, which fillValueLists and savePage skip before casting the number to a
    // table.
    const TSubtrackWizardPageFrame &p = *m_subtrackPage;
    return {{p.ArtistCombo, int(TLookup::Artists)},
            {p.FeaturedArtistCombo, int(TLookup::FeaturedArtists)},
            {p.RemixCombo, int(TLookup::Remixes)},
            {p.TitleCombo, int(TLookup::Titles)},
            {p.SubtitleCombo, -1},
            {p.MoodCombo, int(TLookup::Moods)},
            {p.PreferenceCombo, int(TLookup::Preferences)},
            {p.SituationCombo, int(TLookup::Situations)},
            {p.TempoCombo, int(TLookup::Tempos)},
            {p.LyricistCombo, int(TLookup::Lyricists)},
            {p.ComposerCombo, int(TLookup::Composers)},
            {p.StudioCombo, int(TLookup::Studios)},
            {p.BandCombo, int(TLookup::Bands)},
            {p.ConductorCombo, int(TLookup::Conductors)}};
}

// Without a database module the combos keep the suggestions they have.
void TSubtrackWizardDialog::fillValueLists()
{
    TStandardDatabaseDataModule *standard = standardData();
    if (!standard)
        return;
    for (const auto &[combo, table] : lookupCombos()) {
        if (table < 0)
            continue;
        QStringList items;
        standard->ReadLookupValues(TLookup(table), items);
        combo->SetItems(items);
    }
}

void TSubtrackWizardDialog::LoadFile(const QString &fileName)
{
    m_fileName = fileName;
    m_startPage->SetAudioFolder(QFileInfo(fileName).path());
    m_subtrackPage->BPMEdit->LoadText(emptyBPM());
    if (TRegZelvar *store = ZvSettings())
        actUseCapitalizer->setChecked(store->GetUseCapitalizer());
    fillValueLists();
    // loadStoredSubtracks appends, so the previous file's entries have to go first. The index of
    // -1 lets the first AddSubtrack select entry 0.
    m_subtracks.clear();
    m_currentIndex = -1;
    loadStoredSubtracks();
    updateTitle();
}

void TSubtrackWizardDialog::loadStoredSubtracks()
{
    // Stays 0 when the file cannot be read. ImportCue hands this duration on when it works out the
    // track lengths.
    m_durationSeconds = 0;
    TMP3Object tag;
    if (!m_fileName.isEmpty() && tag.LoadTags(m_fileName, false, true, false, true)) {
        m_durationSeconds = tag.GetDurationSeconds();
        if (tag.HasMixTag()) {
            const TSubtrackManager stored(tag.GetMixTag());
            for (int i = 0; i < stored.GetCount(); ++i) {
                // Going through AddSubtrack keeps the index, the buttons and the enabled state of
                // the fields in step; the stored values then overwrite the blank entry just
                // appended.
                AddSubtrack();
                stored.CopySubtrack(m_subtracks.last(), i);
            }
        }
    }
    // With nothing stored the fields are left as they are, so a caller that needs them blank
    // clears them itself, as Revert does.
    if (m_currentIndex >= 0)
        showSubtrack();
    updateTitle();
}

// Appends a blank entry and selects it only if nothing was selected. It does not fill the page;
// callers that want the entry shown call showSubtrack afterwards.
void TSubtrackWizardDialog::AddSubtrack()
{
    TSubtrack subtrack;
    subtrack.ReleaseYear = -1;
    m_subtracks.append(subtrack);
    if (m_currentIndex == -1)
        m_currentIndex = 0;
    updateTitle();
    UpdateButtons();
    // clearFields disables the fields while nothing is selected, so the first entry has to enable
    // them again.
    if (m_subtracks.size() == 1)
        m_subtrackPage->SetFieldsEnabled(true);
    updateCommands();
}

// Removes the current entry without saving the page, since the fields belong to the entry being
// dropped. Of A, B and C, deleting C moves back to B, while deleting A keeps index 0 and shows B.
// After the last remaining entry the index is -1 and showSubtrack leaves blank, disabled fields.
void TSubtrackWizardDialog::DeleteSubtrack()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_subtracks.size())
        return;
    m_subtracks.removeAt(m_currentIndex);
    if (m_currentIndex > 0)
        --m_currentIndex;
    if (m_subtracks.isEmpty())
        m_currentIndex = -1;
    UpdateButtons();
    showSubtrack();
    updateTitle();
    updateCommands();
}

// Returns false, with the list untouched, when the user declines.
bool TSubtrackWizardDialog::DeleteAllSubtracks()
{
    if (!MessageService::AskYesNo(mixTaggerText(4, "Delete all subtracks?")))
        return false;
    m_subtracks.clear();
    m_currentIndex = -1;
    UpdateButtons();
    updateTitle();
    updateCommands();
    // Has to follow the index reset, because clearFields disables the fields according to
    // m_currentIndex.
    clearFields();
    return true;
}

// Drops the edits without asking and reads the list from the file again.
void TSubtrackWizardDialog::Revert()
{
    m_subtracks.clear();
    m_currentIndex = -1;
    loadStoredSubtracks();
    if (m_subtracks.isEmpty())
        clearFields();
    UpdateButtons();
    updateCommands();
}

bool TSubtrackWizardDialog::ImportCue(const QString &cueFileName)
{
    // The sheet is read first: one that cannot be taken leaves the list as it is.
    QList<TCueTrack> tracks;
    QString error;
    if (!CueSheetImport::ReadFile(cueFileName, tracks, error)) {
        MessageService::ShowError(cueFileName + QStringLiteral("\r") + error);
        return false;
    }
    if (!m_subtracks.isEmpty()) {
        DeleteAllSubtracks();
        // The user kept the old list. That is a choice and not a failure, so the result is still
        // true and nothing is imported.
        if (!m_subtracks.isEmpty())
            return true;
    }
    clearFields();
    const QList<qint32> lengths = CueSheetImport::SongLengths(tracks, m_durationSeconds);
    // Applied to performer and title during the import, because these texts go straight into the
    // list and do not pass the exit handlers of the fields.
    const auto capitalized = [this](const QString &text) {
        return GetUseCapitalizer() && ZvGlobal() ? ZvGlobal()->ApplyCapitalizer(true, text) : text;
    };
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        AddSubtrack();
        // The reference is taken anew in each pass; the next append may move the list's storage
        // and leave an older one dangling.
        TSubtrack &subtrack = m_subtracks.last();
        subtrack.SongLength = lengths.at(i);
        subtrack.Artist = capitalized(tracks.at(i).Performer);
        subtrack.Title = capitalized(tracks.at(i).Title);
    }
    m_currentIndex = m_subtracks.isEmpty() ? -1 : 0;
    showSubtrack();
    UpdateButtons();
    return true;
}

QString TSubtrackWizardDialog::BuildTracksXML() const
{
    // The leading colons select the free function. Without them the member of the same name would
    // hide it and the call would not compile.
    return ::BuildTracksXML(m_subtracks);
}

// --------------------------------------------------------------------------- the page

void TSubtrackWizardDialog::clearFields()
{
    TSubtrackWizardPageFrame &p = *m_subtrackPage;
    for (TCLVCombo *combo : p.TextCombos())
        combo->LoadText(QString());
    p.CDTrack->LoadCurrent(0);
    p.CDTrack->LoadTotal(0);
    p.CDTrack->SetSaveField(false);
    // This year is for display: savePage stores the spin box's number only while SaveField() is
    // on, and -1 otherwise.
    p.ReleaseYearSpin->LoadValue(kUnsetYearShown, false);
    p.BPMEdit->LoadText(emptyBPM());
    p.BPMEdit->LoadSaveField(false);
    p.GenreField->LoadGenre(QString());
    p.ProductionCreditsEdit->LoadText(QString());
    p.MusicianCreditsEdit->LoadText(QString());
    p.SongLengthEdit->setText(lengthText(0));
    p.RatingCombo->LoadItemIndex(0);
    // Callers set m_currentIndex before clearing, as it decides whether the fields can be edited.
    p.SetFieldsEnabled(m_currentIndex >= 0);
}

void TSubtrackWizardDialog::showSubtrack()
{
    // Clearing first keeps values of the previously shown entry from remaining. An entry without
    // BPM, for instance, relies on the blank value set there.
    clearFields();
    updateCommands();
    if (m_currentIndex < 0 || m_currentIndex >= m_subtracks.size())
        return;
    const TSubtrack &s = m_subtracks.at(m_currentIndex);
    TSubtrackWizardPageFrame &p = *m_subtrackPage;
    // The order must match both TextCombos() and the pointer array in savePage, and there must be
    // a text for each combo. A changed order in one place would silently swap fields.
    const QString texts[] = {s.Artist,   s.FeaturedArtist, s.Remix,     s.Title,    s.Subtitle,
                             s.Mood,     s.Preference,     s.Situation, s.Tempo,    s.Lyricist,
                             s.Composer, s.Studio,         s.Band,      s.Conductor};
    const QList<TCLVCombo *> combos = p.TextCombos();
    for (qsizetype i = 0; i < combos.size(); ++i)
        combos.at(i)->LoadText(texts[i]);
    // savePage stores -1 for a missing CD number, which is shown as 0.
    p.CDTrack->LoadCurrent(qMax(0, s.CurrentCD));
    p.CDTrack->LoadTotal(qMax(0, s.TotalCD));
    p.CDTrack->SetSaveField(s.CurrentCD > 0 || s.TotalCD > 0 || p.CDTrack->Locked1() || p.CDTrack->Locked2());
    // 1998 is shown as it is, whereas -1, 0 and 9999 all show 2003. A locked year field passes
    // true for its second argument even when the entry has no year.
    const bool yearSet = s.ReleaseYear >= 1 && s.ReleaseYear != kUnsetYearStored;
    p.ReleaseYearSpin->LoadValue(yearSet ? s.ReleaseYear : kUnsetYearShown,
                                 yearSet || p.ReleaseYearSpin->Locked());
    if (!s.BPM.isEmpty())
        p.BPMEdit->LoadText(s.BPM);
    p.GenreField->LoadGenre(s.Genre);
    p.ProductionCreditsEdit->LoadText(s.ProductionCredits);
    p.MusicianCreditsEdit->LoadText(s.MusicianCredits);
    p.SongLengthEdit->setText(lengthText(s.SongLength));
    // Caps a stored rating at the last item of the list: with six items, a rating of 9 selects
    // index 5.
    p.RatingCombo->LoadItemIndex(qMin<int>(s.Rating, p.RatingCombo->Items().size() - 1));
}

// Copies the page into the current entry. With no valid index there is nothing to save to, so
// callers may use it on an empty list.
void TSubtrackWizardDialog::savePage()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_subtracks.size())
        return;
    TSubtrackWizardPageFrame &p = *m_subtrackPage;
    TStandardDatabaseDataModule *standard = standardData();
    // Teaches the suggestion lists the texts typed here for the first time. They enter the
    // database at once, independent of whether the file is written later. Without a database they
    // are added to the combo alone.
    for (const auto &[combo, table] : lookupCombos()) {
        const QString text = combo->EditText();
        if (table < 0 || text.isEmpty() || combo->Items().contains(text))
            continue;
        if (standard)
            standard->AddLookupValue(TLookup(table), text);
        combo->SetItems(combo->Items() << text);
    }
    TSubtrack &s = m_subtracks[m_currentIndex];
    // Same order as the texts in showSubtrack and as TextCombos().
    QString *texts[] = {&s.Artist,   &s.FeaturedArtist, &s.Remix,     &s.Title,    &s.Subtitle,
                        &s.Mood,     &s.Preference,     &s.Situation, &s.Tempo,    &s.Lyricist,
                        &s.Composer, &s.Studio,         &s.Band,      &s.Conductor};
    const QList<TCLVCombo *> combos = p.TextCombos();
    for (qsizetype i = 0; i < combos.size(); ++i)
        *texts[i] = combos.at(i)->EditText();
    const bool cd = p.CDTrack->SaveField();
    s.CurrentCD = cd ? p.CDTrack->CurrentTrack() : -1;
    s.TotalCD = cd ? p.CDTrack->TotalTrack() : -1;
    s.ReleaseYear = p.ReleaseYearSpin->SaveField() ? p.ReleaseYearSpin->Value() : -1;
    s.BPM = p.BPMEdit->EditFullText();
    s.Genre = p.GenreField->GetGenreText();
    s.ProductionCredits = p.ProductionCreditsEdit->EditText();
    s.MusicianCredits = p.MusicianCreditsEdit->EditText();
    s.SongLength = lengthSeconds(p.SongLengthEdit->text());
    // A combo without a selection reports -1, which the cast to an unsigned byte would turn into
    // 255.
    s.Rating = quint8(qMax(0, p.RatingCombo->ItemIndex()));
}

// The window title is set on all pages, the title panel just on the subtrack page, whose two texts
// have placeholders. The index counts from 0, so index 2 of 12 entries reads as subtrack 3 of 12.
void TSubtrackWizardDialog::updateTitle()
{
    const QString name = QFileInfo(m_fileName).fileName();
    setWindowTitle(name.isEmpty() ? m_caption : m_caption + QStringLiteral(" - ") + name);
    if (!onSubtrackPage())
        return;
    ATTitlePanel->SetTitle(
        FormatLogText(mixTaggerText(5, "Subtrack %d of %d"), {m_currentIndex + 1, int(m_subtracks.size())}));
    ATTitlePanel->SetCaption(FormatLogText(mixTaggerText(6, "%s"), {name}));
}

// --------------------------------------------------------------------------- the wizard

void TSubtrackWizardDialog::StartWizard()
{
    TAbstractWizardDialog::StartWizard();
    // The bare caption has to be in place while the form is translated. It is read back afterwards
    // as the new m_caption, and a file name in it would then be repeated by updateTitle.
    setWindowTitle(m_caption);
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    m_caption = windowTitle();
    updateTitle();
    if (m_welcomePage->HideStartDialogCheckBox->isChecked())
        NextPage();
}

void TSubtrackWizardDialog::ShowCurrentPage()
{
    // Read before the base class switches pages, as it tells below where the user came from.
    const QString before = ShownPageName();
    TAbstractWizardDialog::ShowCurrentPage();
    const bool subtrackPage = GetPageIndex() == SubtrackPageIndex;
    CoolBar->setVisible(subtrackPage);
    AllButton->setVisible(subtrackPage);
    if (GetPageIndex() == StartPageIndex) {
        m_startPage->Prepare(m_subtracks.isEmpty());
        return;
    }
    if (!subtrackPage)
        return;
    // The choice of the start page is applied on arrival from there alone. Stepping from one
    // subtrack to the next passes through here too and would otherwise import or add the entries
    // again.
    if (before == m_startPage->objectName())
        enterSubtrackPage();
    QWidget *focused = QApplication::focusWidget();
    // Moving the focus away makes an editor finish its exit handling while the old entry is still
    // in the fields. If that happened after showSubtrack, it would act on the newly loaded values.
    NextButton->setFocus();
    showSubtrack();
    // The focus goes back only to a field of this page that is still enabled, since clearFields
    // may have disabled it.
    if (focused && focused != NextButton && m_subtrackPage->isAncestorOf(focused) && focused->isEnabled())
        focused->setFocus();
    UpdateButtons();
    updateTitle();
}

void TSubtrackWizardDialog::enterSubtrackPage()
{
    switch (m_startPage->Choice()) {
    case TSubtrackWizardAddPageFrame::TChoice::ImportCue:
        ImportCue(m_startPage->CueFileName());
        break;
    case TSubtrackWizardAddPageFrame::TChoice::Manual:
        // The new entries are appended to whatever the list already holds.
        for (int i = 0; i < m_startPage->TrackCount(); ++i)
            AddSubtrack();
        break;
    case TSubtrackWizardAddPageFrame::TChoice::Modify:
        break;
    }
    // Editing starts at the first entry whatever the choice was, also after an import that failed
    // or was declined.
    m_currentIndex = m_subtracks.isEmpty() ? -1 : 0;
}

void TSubtrackWizardDialog::FinishWizard()
{
    // Set before writing and closing, because reject and All check this flag.
    SetFinishing(true);
    if (m_subtracks.isEmpty())
        RemoveMixTag();
    else
        WriteMixTag();
    accept();
}

void TSubtrackWizardDialog::reject()
{
    if (!IsFinishing() && !onSubtrackPage() && !m_subtracks.isEmpty() &&
        !MessageService::AskYesNo(
            mixTaggerText(7, "Close the subtrack editor? The subtracks you edited are not saved.")))
        return;
    TAbstractWizardDialog::reject();
}

// Presses Next once for each remaining subtrack: with five entries and index 2 that is at most
// three steps. Counting with its own variable bounds the loop even if a step does not advance.
// Visibility and the finishing flag are tested before each step, since a step may close the
// dialog. An empty list still gets one step.
void TSubtrackWizardDialog::All()
{
    const TBusyCursor busy;
    for (int i = qMax(0, m_currentIndex); i < m_subtracks.size() && isVisible() && !IsFinishing(); ++i)
        GoNext();
    if (m_subtracks.isEmpty() && !IsFinishing())
        GoNext();
}

// --------------------------------------------------------------------------- writing

namespace {

// Finish's write: the progress notice while the file is written, the messages
// when it was not.
bool writeFile(const QString &fileName, const QString &progressText,
               const std::function<TTagSideFileOutcome(const MixTagFile::TOptions &)> &write)
{
    // Without a file name there is nothing to write, and the caller gets false without a message.
    if (fileName.isEmpty())
        return false;
    MixTagFile::TOptions options;
    options.SaveTaggingTime = ZvSettings() ? ZvSettings()->GetSaveTDTG() : true;
    IJobProgress *progress = ZvGlobal() ? ZvGlobal()->GetGeneralDataModule() : nullptr;
    IJobProgress &notice = progress ? *progress : IJobProgress::Inert();
    notice.ShowMessageProgress(2, progressText);
    TTagSideFileOutcome outcome;
    // The notice is closed on both paths, and an exception travels on to the caller. On the normal
    // path it is closed before the outcome is examined, so that it is gone when a message box
    // opens.
    try {
        outcome = write(options);
    } catch (...) {
        notice.CloseProgress();
        throw;
    }
    notice.CloseProgress();
    switch (outcome.Kind) {
    case TTagSideFileOutcome::Written:
        return true;
    case TTagSideFileOutcome::ReadFailed:
    case TTagSideFileOutcome::SideFileFailed:
        // The tag model has shown why; the file was not touched.
        Log(QStringLiteral("Subtracks of %1 not written: %2").arg(fileName, outcome.Error), LogLevel::Error);
        return false;
    case TTagSideFileOutcome::FileInUse:
    case TTagSideFileOutcome::CommitFailed:
        MessageService::ShowWarning(QStringLiteral("Unexpected Error (STE)"));
        return false;
    case TTagSideFileOutcome::NotMPEG:
        MessageService::ShowInformation(FormatLogText(
            TTranslationEngine::Create()->GetTextDef(
                QStringLiteral("MixTaggerToolBaseForm"), 10,
                QStringLiteral("Subtracks are stored in MP3 files only.\n\n%s was not changed.")),
            {fileName}));
        return false;
    }
    return false;
}

} // namespace

bool TSubtrackWizardDialog::WriteMixTag()
{
    const QString text = BuildTracksXML();
    // The callback runs before writeFile returns, so capturing the local text by reference is
    // enough.
    m_written = writeFile(
        m_fileName, mixTaggerText(1, "Writing the subtracks into the file..."),
        [&](const MixTagFile::TOptions &options) { return MixTagFile::Write(m_fileName, text, options); });
    return m_written;
}

// Used when the list ended up empty; it shares the progress text and the outcome handling with
// WriteMixTag.
bool TSubtrackWizardDialog::RemoveMixTag()
{
    m_written = writeFile(
        m_fileName, mixTaggerText(1, "Writing the subtracks into the file..."),
        [&](const MixTagFile::TOptions &options) { return MixTagFile::Remove(m_fileName, options); });
    return m_written;
}

// --------------------------------------------------------------------------- player and BPM

void TSubtrackWizardDialog::Play()
{
    TPlayerLink *link = playerLink();
    if (!link || m_fileName.isEmpty())
        return;
    savePage();
    qint32 start = 0;
    qint32 end = 0;
    GetCurrentRange(start, end);
    try {
        // The file is handed to the player when it is not connected or is playing something else.
        // Otherwise the jump below is sufficient and playback is not started over.
        if (!link->IsConnected() || link->GetPlayingFileName() != m_fileName) {
            link->PlayFileInAutoPlaylist(m_fileName);
            if (!link->WaitForPlayer())
                return;
        }
        // The range is in seconds and the player takes milliseconds, so a start of 380 becomes
        // 380000.
        link->PlayerJumpToPosition(start * 1000, m_fileName);
    } catch (const EPlayerLinkError &e) {
        MessageService::ShowError(e.message());
    }
}

// Ends the current subtrack at the player's position by setting its length. With a start of 380
// and a position of 620 the field gets 240 seconds, 00:04:00. Just the field changes; savePage
// puts the value into the list later.
void TSubtrackWizardDialog::TimeMarker()
{
    IOrsenPlayer3 *player = ZvGlobal() ? ZvGlobal()->GetPlayer() : nullptr;
    if (!player || m_currentIndex < 0)
        return;
    qint32 start = 0;
    qint32 end = 0;
    GetCurrentRange(start, end);
    try {
        const qint64 position = qint64(player->GetTimeAsCardinal());
        // A position before the subtrack's start would give a negative length and is raised to 0.
        // The 64-bit signed difference lets that case be recognised.
        m_subtrackPage->SongLengthEdit->setText(lengthText(qint32(qMax<qint64>(0, position - start))));
    } catch (const EPlayerLinkError &e) {
        Log(QStringLiteral("Subtracks: the player's position could not be read: ") + e.message(),
            LogLevel::Error);
    }
}

// The setting is stored first because GetBPM reads it back from there, then the measurement starts
// at once if a file is loaded.
void TSubtrackWizardDialog::chooseMinBPM(int minBPM)
{
    if (TRegZelvar *store = ZvSettings())
        store->SetMinBPM(minBPM);
    if (!m_fileName.isEmpty())
        GetBPM();
}

void TSubtrackWizardDialog::GetBPM()
{
    const int minBPM = ZvSettings() ? ZvSettings()->GetMinBPM() : 120;
    TCLVSpeedButtonMaskEdit *field = m_subtrackPage->BPMEdit;
    // Counting by hand: a cancelled dialog or an empty result leaves the field as it was.
    if (minBPM == 0) {
        QString text;
        if (TBPMCounterToolBaseForm::Execute(text, this) == QDialog::Accepted && !text.isEmpty()) {
            field->SetEditMaskText(text);
            field->SetSaveField(true);
        }
        return;
    }
    if (minBPM != 50 && minBPM != 80 && minBPM != 120)
        return;
    qint32 start = 0;
    qint32 end = 0;
    // Limits the analysis to the current subtrack, using the length in the field even if it is not
    // saved yet.
    GetCurrentRange(start, end);
    TBPMStruct result;
    {
        // The inner block ends the busy cursor as soon as the analysis is done.
        const TBusyCursor busy;
        TGetBPM::AnalyseRange(GetFileName(), minBPM, start, end, result);
    }
    const QString text =
        QString::number(result.BPM, 'f', 2).replace(QLatin1Char('.'), QLocale().decimalPoint());
    field->SetEditMaskText(TBPMTapCounter::ResultText(text));
    field->SetSaveField(true);
}
