/*
 * Leads the user from the choice of a source through the CDDB look-up to an editable table, and
 * writes that table into the files. m_step holds the position and ShowStep acts on it: two of the
 * steps are not pages to wait on but start work, the look-up and the writing, and both set the
 * next state themselves. Files, results and table rows are tied by position alone: file n belongs
 * to result n and to grid row n + 1, below the header row. Files must therefore be added before
 * the look-up. Settings are read at the start and the user's choices stored on destruction.
 */
#include "CDDBWizardForm.h"

#include "CDDBProxyToolBaseForm.h"
#include "CDDBWizardHandler.h"

#include "controls/CLVStringGrid.h"
#include "discs/core/CDDBWizardRows.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/BusyCursor.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/HtmlView.h"
#include "mainwindow/gui/ToolFactory.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

namespace {

// The English text is the fallback for an id without a translation, so each id must stay with its
// own sentence.
QString wizardText(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("CDDBW_BaseForm"), id,
                                                    QString::fromUtf8(english));
}

// The two known exception types carry their message as a QString, which is taken as it is; other
// exceptions only offer the bytes of what(), read as UTF-8.
QString wizardErrorText(const std::exception &e)
{
    if (const auto *cddb = dynamic_cast<const ECddbError *>(&e))
        return cddb->message();
    if (const auto *settings = dynamic_cast<const ESettingsConvertError *>(&e))
        return settings->message();
    return QString::fromUtf8(e.what());
}

// A setting that cannot be read is reported and its default used.
template <typename T, typename F> T settingOr(T fallback, F &&read)
{
    // The type of the result comes from the fallback, and what read() returns is converted to it.
    // Only exceptions derived from std::exception are caught here.
    try {
        return read();
    } catch (const std::exception &e) {
        MessageService::ShowError(wizardErrorText(e));
        return fallback;
    }
}

QLabel *wrappedLabel(const QString &text, QWidget *parent, const char *name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

QAction *toolAction(QObject *parent, const char *name, const QString &text)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

// ---- the steps

TCDDDBW_WelcomeFrame::TCDDDBW_WelcomeFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CDDDBW_WelcomeFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    EmbeddedWB = new THtmlView(this);
    EmbeddedWB->setObjectName(QStringLiteral("EmbeddedWB"));
    layout->addWidget(EmbeddedWB, 1);
    DoNotShowCheckBox = new QCheckBox(QStringLiteral("Do not show this step next time"), this);
    DoNotShowCheckBox->setObjectName(QStringLiteral("DoNotShowCheckBox"));
    layout->addWidget(DoNotShowCheckBox);
}

TCDDBW_SelectTOCFrame::TCDDBW_SelectTOCFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CDDBW_SelectTOCFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    InfoLabel =
        wrappedLabel(QStringLiteral("Where should the disc information come from?"), this, "InfoLabel");
    layout->addWidget(InfoLabel);
    AudioCDRadioButton = new QRadioButton(QStringLiteral("Get Disc Information from &Audio-CD"), this);
    AudioCDRadioButton->setObjectName(QStringLiteral("AudioCDRadioButton"));
    AudioFilesRadioButton =
        new QRadioButton(QStringLiteral("Get Disc Information from the Audio &files"), this);
    AudioFilesRadioButton->setObjectName(QStringLiteral("AudioFilesRadioButton"));
    DirectReadingRadioButton = new QRadioButton(QStringLiteral("&Direct file reading."), this);
    DirectReadingRadioButton->setObjectName(QStringLiteral("DirectReadingRadioButton"));
    for (QRadioButton *button : {AudioCDRadioButton, AudioFilesRadioButton, DirectReadingRadioButton})
        layout->addWidget(button);
    layout->addStretch(1);
    SettingsButton = new QPushButton(QStringLiteral("Settings..."), this);
    SettingsButton->setObjectName(QStringLiteral("SettingsButton"));
    layout->addWidget(SettingsButton, 0, Qt::AlignLeft);
    // Radio buttons with the same parent exclude one another, so from here on exactly one is
    // checked, and Source depends on that.
    AudioCDRadioButton->setChecked(true);
}

// The audio CD is the answer when neither of the other two buttons is checked, which mirrors the
// default branch of SetSource. A source set there is thus read back unchanged, and a stored number
// that matches no source turns into the audio CD.
int TCDDBW_SelectTOCFrame::Source() const
{
    if (AudioFilesRadioButton->isChecked())
        return TCDDBHandler::FileLengths;
    if (DirectReadingRadioButton->isChecked())
        return TCDDBHandler::FileTags;
    return TCDDBHandler::AudioCD;
}

void TCDDBW_SelectTOCFrame::SetSource(int source)
{
    switch (source) {
    case TCDDBHandler::FileLengths:
        AudioFilesRadioButton->setChecked(true);
        break;
    case TCDDBHandler::FileTags:
        DirectReadingRadioButton->setChecked(true);
        break;
    default:
        AudioCDRadioButton->setChecked(true);
        break;
    }
}

TCDDBW_ProgressFrame::TCDDBW_ProgressFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CDDBW_ProgressFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    WaitLabel = wrappedLabel(QStringLiteral("Querying CDDB Server. Please Wait."), this, "WaitLabel");
    QFont bold = WaitLabel->font();
    bold.setBold(true);
    WaitLabel->setFont(bold);
    ProgressLabel = wrappedLabel(QString(), this, "ProgressLabel");
    layout->addWidget(WaitLabel);
    layout->addWidget(ProgressLabel);
    layout->addStretch(1);
}

TCDDBW_ResultsFrame::TCDDBW_ResultsFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CDDBW_ResultsFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    TagToolBar = new QToolBar(this);
    TagToolBar->setObjectName(QStringLiteral("TagToolBar"));
    actApplyToColumn = toolAction(this, "actApplyToColumn", QStringLiteral("Apply To Column"));
    actUseCapitalizer = toolAction(this, "actUseCapitalizer", QStringLiteral("&Use Capitalizer"));
    // Without this the action would have no on/off state and would not send the toggled signal
    // that the wizard connects to the grid.
    actUseCapitalizer->setCheckable(true);
    actConfigureCapitalizer =
        toolAction(this, "actConfigureCapitalizer", QStringLiteral("Configure Capitalizer..."));
    actEditCDDBContent = toolAction(this, "actEditCDDBContent", QStringLiteral("Edit CDDB Content"));
    actMusicBrowser = toolAction(this, "actMusicBrowser", QStringLiteral("CDDB Music Browser"));
    // There is no music browser to show.
    actMusicBrowser->setVisible(false);
    actRegister = toolAction(this, "actRegister", QStringLiteral("CDDB Registration..."));
    actProxy = toolAction(this, "actProxy", QStringLiteral("Proxy Settings..."));
    TagToolBar->addActions({actApplyToColumn, actUseCapitalizer, actConfigureCapitalizer});
    TagToolBar->addSeparator();
    TagToolBar->addActions({actEditCDDBContent, actMusicBrowser, actRegister, actProxy});
    layout->addWidget(TagToolBar);
    // The file of the current row, on a line of its own so that it is never cut off.
    auto *fileLine = new QHBoxLayout;
    auto *fileLabel = new QLabel(QStringLiteral("File:"), this);
    fileLabel->setObjectName(QStringLiteral("FileNameLabel"));
    FileNameEdit = new QLineEdit(this);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit->setReadOnly(true);
    fileLabel->setBuddy(FileNameEdit);
    fileLine->addWidget(fileLabel);
    fileLine->addWidget(FileNameEdit, 1);
    layout->addLayout(fileLine);
    Grid = new TCLVStringGrid(this);
    Grid->setObjectName(QStringLiteral("ResultGrid"));
    layout->addWidget(Grid, 1);
}

// ---- the wizard

TCDDBW_BaseForm::TCDDBW_BaseForm(QWidget *owner) : TToolBaseForm(owner)
{
    setObjectName(QStringLiteral("CDDBW_BaseForm"));
    setWindowTitle(QStringLiteral("CDDB Wizard"));
    SetToolName(QStringLiteral("CDDB Wizard"));
    resize(760, 500);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    Steps = new QStackedWidget(ClientArea);
    Steps->setObjectName(QStringLiteral("Steps"));
    layout->addWidget(Steps);
    WelcomeFrame = new TCDDDBW_WelcomeFrame(Steps);
    SelectTOCFrame = new TCDDBW_SelectTOCFrame(Steps);
    ProgressFrame = new TCDDBW_ProgressFrame(Steps);
    ResultsFrame = new TCDDBW_ResultsFrame(Steps);
    for (QWidget *frame :
         std::initializer_list<QWidget *>{WelcomeFrame, SelectTOCFrame, ProgressFrame, ResultsFrame})
        Steps->addWidget(frame);

    AddBottomSpacer("ButtonSpacer");
    BackButton = new QPushButton(QStringLiteral("< &Back"), BottomToolBar);
    BackButton->setObjectName(QStringLiteral("BackButton"));
    BackButton->setAutoDefault(false);
    NextButton = new QPushButton(QStringLiteral("&Next >"), BottomToolBar);
    NextButton->setObjectName(QStringLiteral("NextButton"));
    // Enter moves the wizard on. Back and Cancel give up autoDefault, which push buttons in a
    // dialog have by default, so that they do not take over Enter when they get the focus.
    NextButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), BottomToolBar);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    for (QPushButton *button : {BackButton, NextButton, CancelButton})
        BottomToolBar->addWidget(button);
    connect(BackButton, &QPushButton::clicked, this, &TCDDBW_BaseForm::GoBack);
    connect(NextButton, &QPushButton::clicked, this, &TCDDBW_BaseForm::GoNext);
    connect(CancelButton, &QPushButton::clicked, this, &TCDDBW_BaseForm::CancelWizard);
    connect(SelectTOCFrame->SettingsButton, &QPushButton::clicked, this, [this] {
        if (ToolFactory().ExecuteSettingsAtPage(this, 28) != QDialog::Accepted)
            return;
        if (auto *form = dynamic_cast<ICDDBWizardForm *>(this))
            form->ReloadSettings();
        SelectTOCFrame->update();
    });

    // The handler gets the address of the file list, not its contents, since AddFile can fill the
    // list only after this constructor has run. The list must stay at that address for as long as
    // the handler uses it.
    m_handler = CDDBWizardHandler::Create(this, &m_files);
    // The index counts from 0 and the text from 1: index 0 of 12 files reads "1 of 12". The
    // look-up runs in the GUI thread, so the label is painted only because events are processed
    // here; user input is left out to keep clicks from reaching the form in the middle of a
    // look-up.
    m_handler->OnFileProgress = [this](int index) {
        ProgressFrame->ProgressLabel->setText(
            FormatLogText(wizardText(12, "Reading the CDDB data of %s (%d of %d)..."),
                          {m_files.GetFileName(index), index + 1, m_files.Count()}));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    const bool skip = settingOr(false, [this] { return m_settings.GetCDDBSkipFirstStep(); });
    WelcomeFrame->DoNotShowCheckBox->setChecked(skip);
    // The first step is kept as well as the current one, because it is the limit for Back: with
    // the welcome page skipped, the source page is the start and Back is disabled there.
    m_step = m_firstStep = skip ? SourceStep : WelcomeStep;
    ReloadSettings();
    setUpResultsFrame();
    // Comes last so that the widgets and actions of all four pages exist when the form is
    // translated.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
}

TCDDBW_BaseForm::~TCDDBW_BaseForm()
{
    // An exception that leaves a destructor ends the program, so a failed write is reported here
    // instead. The choices are stored after Cancel just as after Finish. If the first write
    // throws, the second is not tried.
    try {
        m_settings.SetCDDBSkipFirstStep(WelcomeFrame->DoNotShowCheckBox->isChecked());
        m_settings.SetCDDBTOCMode(quint8(SelectTOCFrame->Source()));
    } catch (const std::exception &e) {
        MessageService::ShowError(wizardErrorText(e));
    }
    // The callback holds a pointer to this form and uses its progress page, so it must not remain
    // callable once the form is going away.
    if (m_handler)
        m_handler->OnFileProgress = nullptr;
}

void TCDDBW_BaseForm::setUpResultsFrame()
{
    TCLVStringGrid *grid = ResultsFrame->Grid;
    grid->SetColumns(CDDBWizardColumns::Titles(), CDDBWizardColumns::Widths());
    m_useCapitalizer = settingOr(true, [this] { return m_settings.GetUseCapitalizer(); });
    // The signal is not connected yet, so ticking the action here does not reach the grid;
    // SetUseCapitalizer below passes on the starting state, and later changes go through the
    // connection.
    ResultsFrame->actUseCapitalizer->setChecked(m_useCapitalizer);
    // The grid hands in its own on/off state with the text. While there is no global object, the
    // text stays as typed.
    grid->SetCapitalizer([](const QString &text, bool enabled) {
        TZvGlobal *global = ZvGlobal();
        return global ? global->ApplyCapitalizer(enabled, text) : text;
    });
    grid->SetUseCapitalizer(m_useCapitalizer);
    connect(grid, &TCLVStringGrid::CellChanged, this, &TCDDBW_BaseForm::showFileOfRow);
    connect(ResultsFrame->actApplyToColumn, &QAction::triggered, grid,
            &TCLVStringGrid::FillColumnFromSelection);
    connect(ResultsFrame->actUseCapitalizer, &QAction::toggled, grid, &TCLVStringGrid::SetUseCapitalizer);
    connect(ResultsFrame->actConfigureCapitalizer, &QAction::triggered, this,
            [] { EventManager().Broadcast(ZvEvent::OpenCapitalizerSettings); });
    // Takes a pointer to a handler method so that the three actions share one error path. An
    // exception must not leave a slot and pass through Qt's event loop, so it ends in a message
    // here. The lambda is copied into the connections and captures only the form.
    const auto guardedCall = [this](void (TCDDBHandler::*call)()) {
        try {
            ((*m_handler).*call)();
        } catch (const std::exception &e) {
            MessageService::ShowError(wizardErrorText(e));
        }
    };
    connect(ResultsFrame->actEditCDDBContent, &QAction::triggered, this,
            [guardedCall] { guardedCall(&TCDDBHandler::EditDisc); });
    connect(ResultsFrame->actMusicBrowser, &QAction::triggered, this,
            [guardedCall] { guardedCall(&TCDDBHandler::ShowMusicBrowser); });
    connect(ResultsFrame->actRegister, &QAction::triggered, this,
            [guardedCall] { guardedCall(&TCDDBHandler::RegisterUser); });
    connect(ResultsFrame->actProxy, &QAction::triggered, this, &TCDDBW_BaseForm::EditProxy);
}

bool TCDDBW_BaseForm::AddFile(const QString &fileName, qint32 id)
{
    m_files.AddFile(fileName, id);
    return true;
}

void TCDDBW_BaseForm::SetStepTexts(const QString &caption, const QString &description)
{
    ToolNameLabel->setText(caption);
    TopWhitePanel->SetCaption(description);
}

// Runs in the constructor and again after the settings dialog was accepted. The source page must
// exist by then, as its buttons are set to the stored source. The two flags are only kept here;
// runLookup hands them to the handler, so a change counts from the next look-up on.
void TCDDBW_BaseForm::ReloadSettings()
{
    m_usePadding = settingOr(true, [this] { return m_settings.GetCDDBUsePadding(); });
    m_autoSetSortOrder = settingOr(true, [this] { return m_settings.GetCDDBAutoSetSortOrder(); });
    SelectTOCFrame->SetSource(settingOr(0, [this] { return int(m_settings.GetCDDBTOCMode()); }));
}

QString TCDDBW_BaseForm::capitalised(const QString &text) const
{
    TZvGlobal *global = ZvGlobal();
    return global ? global->ApplyCapitalizer(m_useCapitalizer, text) : text;
}

// Brings the form into line with m_step. The look-up and finish branches return early, because
// they change m_step or close the form themselves, and runLookup calls this method again for the
// step that follows.
void TCDDBW_BaseForm::ShowStep()
{
    TopWhitePanel->setVisible(m_step != WelcomeStep);
    Bevel1->setVisible(m_step != WelcomeStep);
    switch (m_step) {
    case WelcomeStep:
        SetStepTexts(wizardText(1, "Welcome to the CDDB Wizard"),
                     wizardText(2, "Disc and track information for the selected files"));
        Steps->setCurrentWidget(WelcomeFrame);
        WelcomeFrame->EmbeddedWB->Navigate(THtmlView::PageAddress(QStringLiteral("/HTT/CDDBSTART")));
        break;
    case SourceStep:
        SetStepTexts(wizardText(3, "Source of the disc information"),
                     wizardText(4, "Choose where the disc's table of contents comes from."));
        Steps->setCurrentWidget(SelectTOCFrame);
        break;
    case ProgressStep:
        SetStepTexts(wizardText(5, "Looking the disc up"),
                     wizardText(6, "The CDDB server is asked for the disc."));
        Steps->setCurrentWidget(ProgressFrame);
        // The buttons are updated before the look-up, since runLookup returns only after the next
        // page has been set up by a nested ShowStep.
        updateButtons();
        runLookup();
        return;
    case ResultsStep:
        SetStepTexts(wizardText(10, "Results"),
                     wizardText(11, "Check and edit what was found; Finish writes it into the files."));
        Steps->setCurrentWidget(ResultsFrame);
        break;
    case FinishStep:
        finish();
        return;
    default:
        break;
    }
    updateButtons();
}

void TCDDBW_BaseForm::updateButtons()
{
    // Back depends on the step constants rising in the order of the pages, as do the comparisons
    // in GoNext, GoBack and CancelWizard.
    BackButton->setEnabled(m_step > m_firstStep);
    NextButton->setText(m_step == ResultsStep
                            ? TTranslationEngine::Create()->GetTextDef(QStringLiteral("AbstractAssistForm"),
                                                                       1, QStringLiteral("&Finish"))
                            : TTranslationEngine::Create()->GetTextDef(QStringLiteral("AbstractAssistForm"),
                                                                       2, QStringLiteral("&Next >")));
}

void TCDDBW_BaseForm::GoNext()
{
    if (m_step >= FinishStep)
        return;
    ++m_step;
    ShowStep();
}

void TCDDBW_BaseForm::GoBack()
{
    if (m_step <= m_firstStep)
        return;
    // From the results Back goes to the source page, past the progress step: showing that step
    // would start the same look-up again and land on the results once more.
    m_step = m_step == ResultsStep ? SourceStep : m_step - 1;
    ShowStep();
}

void TCDDBW_BaseForm::CancelWizard()
{
    if (m_finished) {
        done(QDialog::Accepted);
        return;
    }
    // Before the results there is nothing to lose, so the form closes without a question. On the
    // results page the question comes whether or not a cell was changed.
    if (m_step < ResultsStep) {
        done(QDialog::Rejected);
        return;
    }
    if (MessageService::AskYesNo(TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("Tag Editor Strings"), 9,
            QStringLiteral("You have edited tags that are not saved yet.\r\rClose and lose these edits?"))))
        done(QDialog::Rejected);
}

void TCDDBW_BaseForm::runLookup()
{
    const int source = SelectTOCFrame->Source();
    m_handler->UsePadding = m_usePadding;
    m_handler->AutoSetSortOrder = m_autoSetSortOrder;
    m_handler->TOCSource = quint8(source);
    // Editing the disc is offered only when it was read from an audio CD, not when it was built
    // from files.
    ResultsFrame->actEditCDDBContent->setEnabled(source == TCDDBHandler::AudioCD);
    if (source == TCDDBHandler::AudioCD)
        ProgressFrame->ProgressLabel->setText(wizardText(7, "Reading the audio CD in the drive..."));
    else if (source == TCDDBHandler::FileLengths)
        ProgressFrame->ProgressLabel->setText(
            wizardText(8, "Building the disc from the files' play times..."));
    else
        ProgressFrame->ProgressLabel->clear();
    // The look-up processes events while it runs, so the buttons are disabled to keep a click from
    // changing the step or closing the form under it.
    for (QPushButton *button : {BackButton, NextButton, CancelButton})
        button->setEnabled(false);
    // Lookup blocks this thread, so the page and its label have to be painted before it starts.
    ProgressFrame->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const int result = m_handler->Lookup(true);
    // All three are enabled again before the result is handled; ShowStep at the end then sets Back
    // to fit the new step.
    for (QPushButton *button : {BackButton, NextButton, CancelButton})
        button->setEnabled(true);
    // Each branch must move m_step off the progress step. If one left it there, the ShowStep call
    // below would start another look-up, without end. Only a found disc leads forward; the other
    // outcomes return to the source page, where a different source can be tried.
    switch (result) {
    case TCDDBHandler::Found:
        fillResults();
        m_step = ResultsStep;
        break;
    case TCDDBHandler::NotRegistered:
        MessageService::ShowInformation(wizardText(13, "The CDDB service needs a registered user."));
        m_step = SourceStep;
        break;
    case TCDDBHandler::InsertCancelled:
        MessageService::ShowInformation(wizardText(14, "No audio CD was inserted."));
        m_step = SourceStep;
        break;
    case TCDDBHandler::NoFileMatch:
        MessageService::ShowInformation(wizardText(15, "No matching disc was found."));
        m_step = SourceStep;
        break;
    case TCDDBHandler::NoDiscMatch:
        // A disc that the service does not know is offered to it through SubmitTOC. A failure
        // there is shown, and the wizard goes on to the source page either way.
        try {
            m_handler->SubmitTOC();
        } catch (const std::exception &e) {
            MessageService::ShowError(wizardErrorText(e));
        }
        m_step = SourceStep;
        break;
    case TCDDBHandler::Error:
        // The handler has shown why.
        m_step = SourceStep;
        break;
    default:
        MessageService::ShowInformation(TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("CDDB"), 1, QStringLiteral("No disc was chosen among the candidates.")));
        m_step = SourceStep;
        break;
    }
    ShowStep();
}

// Puts the results into the grid and keeps a copy of the filled rows, by which rowsToWrite later
// tells whether the user typed anything.
void TCDDBW_BaseForm::fillResults()
{
    using namespace CDDBWizardColumns;
    TCLVStringGrid *grid = ResultsFrame->Grid;
    const int count = m_handler->GetResultCount();
    // One row more than there are results, for the header in row 0: 12 results need 13 rows, and
    // result 0 goes to row 1.
    grid->SetRowCount(count + 1);
    grid->SetDefaultCells();
    // Both lists are indexed by result, not by grid row, and start empty because a second look-up
    // after Back fills them anew.
    m_filledRows.clear();
    m_placeholders.clear();
    for (int n = 0; n < count; ++n) {
        const TCDDBTrackItem item = m_handler->GetResult(n);
        const int row = n + 1;
        // The entries refer to the strings of item without copying them, so the table must not
        // outlive item, which lives for one pass of the loop.
        const struct {
            int column;
            const QString &value;
        } texts[] = {
            {Track, item.Track},       {CD, item.CD},
            {Album, item.Album},       {AlbumSortOrder, item.AlbumSortOrder},
            {Artist, item.Artist},     {ArtistSortOrder, item.ArtistSortOrder},
            {Title, item.Title},       {TitleSortOrder, item.TitleSortOrder},
            {Subtitle, item.Subtitle}, {Remix, item.Remix},
            {Genre, item.Genre},       {Language, item.Language},
            {Comment, item.Comment},   {Copyright, item.Copyright},
            {Lyrics, item.Lyricist},
        };
        for (const auto &text : texts)
            grid->SetCells(text.column, row, capitalised(text.value));
        grid->SetCells(RelYear, row, item.Year);
        // An empty BPM is not written, so the cell keeps what SetDefaultCells put there. The year
        // is written even when empty. Neither goes through the capitalizer.
        if (!item.BPM.isEmpty())
            grid->SetCells(BPM, row, item.BPM);
        // The copy is read back from the grid, not taken from item, so it holds the default cells
        // and the capitalized texts. The comparison in rowsToWrite then sees only later changes.
        QStringList cells;
        for (int column = 0; column < Count; ++column)
            cells << grid->Cells(column, row);
        m_filledRows << cells;
        TCDDBTrackItem placeholder;
        placeholder.Album = TCDDBHandler::PlaceholderAlbum();
        // A row counts as a placeholder only if it has the placeholder album and lacks title,
        // artist and track. A real disc with that album name but with a title is written as usual.
        m_placeholders << (item.Album == placeholder.Album && item.Title.isEmpty() && item.Artist.isEmpty() &&
                           item.Track.isEmpty());
    }
    if (count > 0)
        grid->SelectCell(0, 1);
    // Called directly, so that the file name is right even with no results, or when the selected
    // cell did not change and the grid sent no signal.
    showFileOfRow();
}

void TCDDBW_BaseForm::showFileOfRow()
{
    // Row 1 shows file 0. The header row gives -1, and a row past the last file is out of range as
    // well; both clear the box.
    const int index = ResultsFrame->Grid->CurrentRow() - 1;
    ResultsFrame->FileNameEdit->setText(index >= 0 && index < m_files.Count() ? m_files.GetFileName(index)
                                                                              : QString());
}

QList<QStringList> TCDDBW_BaseForm::rowsToWrite()
{
    TCLVStringGrid *grid = ResultsFrame->Grid;
    // An open editor's text counts as typed.
    const QModelIndex current = grid->currentIndex();
    // Item views commit and close an open editor when the current cell changes, so the current
    // cell is dropped and then set again; the user's place in the table is kept.
    grid->setCurrentIndex(QModelIndex());
    grid->setCurrentIndex(current);
    grid->CommitCell();

    QList<QStringList> rows;
    // Stops at the shorter of the two lists: 12 rows for 10 files yield 10 entries, so each entry
    // has a file at the same index.
    for (int n = 0; n < m_filledRows.size() && n < m_files.Count(); ++n) {
        QStringList cells;
        for (int column = 0; column < CDDBWizardColumns::Count; ++column)
            cells << grid->Cells(column, n + 1);
        // No match and nothing typed: the file keeps its tags.
        if (m_placeholders.value(n) && cells == m_filledRows.at(n))
            cells.clear();
        rows << cells;
    }
    return rows;
}

// Writes the table into the files and closes the form. An exception from the writer leads back to
// the results page, where ShowStep does not refill the grid, so the user's edits are still there
// for another attempt. Failures of single files do not hold the form open: they are listed in one
// warning and the wizard ends as accepted.
void TCDDBW_BaseForm::finish()
{
    const QList<QStringList> rows = rowsToWrite();
    m_files.CacheFolder = settingOr(QString(), [this] { return m_settings.GetTemporaryPath(); });
    // Works on a copy, so the tagging-time setting is read afresh for each Finish and the form's
    // own Writer stays as it was.
    TCDDBWizardWriter writer = Writer;
    writer.SaveTaggingTime = settingOr(true, [this] { return m_settings.GetSaveTDTG(); });
    QStringList files;
    for (int i = 0; i < m_files.Count(); ++i)
        files << m_files.GetFileName(i);

    TCDDBWizardWriter::TResult result;
    try {
        // Lives only inside the try block, so the busy cursor is gone before an error or warning
        // box opens, also when Finish throws.
        const TBusyCursor wait;
        result = writer.Finish(files, rows);
    } catch (const std::exception &e) {
        MessageService::ShowError(wizardErrorText(e));
        m_step = ResultsStep;
        ShowStep();
        return;
    }

    if (!result.Failures.isEmpty()) {
        QStringList lines{TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("Tag Editor Strings"), 10, QStringLiteral("These files were not written:"))};
        for (const TCDDBWizardWriter::TFailure &failure : result.Failures)
            lines << failure.FileName + QStringLiteral(": ") + failure.Reason;
        MessageService::ShowWarning(lines.join(QLatin1Char('\r')));
    }
    m_finished = true;
    done(QDialog::Accepted);
}

void TCDDBW_BaseForm::EditProxy()
{
    auto dialog = std::make_unique<TCDDBProxyToolBaseForm>(this);
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The dialog is deleted before the handler takes over the new proxy. It is a child of this
    // form as well, but deleting a child takes it off its parent, so it is not deleted twice.
    dialog.reset();
    try {
        m_handler->ApplyProxySetting();
    } catch (const std::exception &e) {
        MessageService::ShowError(wizardErrorText(e));
    }
}
