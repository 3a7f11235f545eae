/*
 * Leads the user from an audio disc in the drive to tracks recorded in the library.
 * ShowCurrentPage drives the flow: showing the query page starts the lookup, and runQuery then
 * moves on to the result page or back to the welcome page. The handler is the shared state, since
 * runQuery makes it look up the disc and Fill copies its results into the list. From then on the
 * list holds the data: the user edits it, Items reads it back, and FinishWizard hands it to the
 * database together with the volume set through SetLibraryVolume.
 */
#include "AddAudioCDWizardDialog.h"

#include "CDDBWizardHandler.h"

#include "database/core/AlbumViewDataModule.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/DatabaseGuiContext.h"
#include "database/gui/SelectLibraryVolumePageFrame.h"
#include "discs/core/GetCDDriveLetter.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/BusyCursor.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AudioCdDevice.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// ECddbError carries its own QString message, which is preferred; the what() text of other
// exceptions is read as UTF-8.
QString addAudioCDErrorText(const std::exception &e)
{
    if (const auto *cddb = dynamic_cast<const ECddbError *>(&e))
        return cddb->message();
    return QString::fromUtf8(e.what());
}

// Path and file name come from the drive: only the texts are edited.
class TAudioCDTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // Returning no editor is what blocks the edit. Fill has to mark the whole row editable, as
        // a tree item's flags hold for all its columns, so the limit per column is set here. The
        // comparison relies on Path and File Name being the last two columns.
        if (index.column() >= TAddAudioCDResultWizardPageFrame::PathColumn)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
};

// 65 seconds give "1:05". A negative length stands for unknown and gives an empty text, so the row
// has no tooltip.
QString lengthText(int seconds)
{
    return seconds < 0 ? QString()
                       : QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// ---- pages

TAddAudioCDWelcomePageFrame::TAddAudioCDWelcomePageFrame(QWidget *owner)
    : TAbstractWizardWelcomePageFrame(owner,
                                      TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Add Audio CD"),
                                      QStringLiteral("/HTT/ADDCDASTART"))
{
    setObjectName(QStringLiteral("AddAudioCDWelcomePageFrame"));
}

TAddAudioCDCDDBWizardPageFrame::TAddAudioCDCDDBWizardPageFrame(QWidget *owner)
    : TAbstractWizardPageFrame(owner)
{
    setObjectName(QStringLiteral("AddAudioCDCDDBWizardPageFrame"));
    auto *layout = new QVBoxLayout(Content());
    WaitLabel = new QLabel(QStringLiteral("Please wait. Quering CDDB-Server"), Content());
    WaitLabel->setObjectName(QStringLiteral("WaitLabel"));
    WaitLabel->setAlignment(Qt::AlignCenter);
    QFont bold = WaitLabel->font();
    bold.setBold(true);
    WaitLabel->setFont(bold);
    layout->addWidget(WaitLabel, 1);
}

TAddAudioCDResultWizardPageFrame::TAddAudioCDResultWizardPageFrame(QWidget *owner)
    : TAbstractWizardPageFrame(owner)
{
    setObjectName(QStringLiteral("AddAudioCDResultWizardPageFrame"));
    auto *layout = new QGridLayout(Content());
    LocatedDiscLabel = new QLabel(QStringLiteral("Located Disc:"), Content());
    LocatedDiscLabel->setObjectName(QStringLiteral("LocatedDiscLabel"));
    DiscTitleLabel = new QLabel(Content());
    DiscTitleLabel->setObjectName(QStringLiteral("DiscTitleLabel"));
    QFont bold = DiscTitleLabel->font();
    bold.setBold(true);
    DiscTitleLabel->setFont(bold);
    layout->addWidget(LocatedDiscLabel, 0, 0);
    layout->addWidget(DiscTitleLabel, 0, 1, 1, 2);

    ResultList = new QTreeWidget(Content());
    ResultList->setObjectName(QStringLiteral("ResultList"));
    ResultList->setRootIsDecorated(false);
    // The labels have to follow the order of TColumn, because rows are filled and read by those
    // numbers.
    ResultList->setHeaderLabels(
        {QStringLiteral("Track"), QStringLiteral("CD"), QStringLiteral("Album"),
         QStringLiteral("Album Sortorder"), QStringLiteral("Artist"), QStringLiteral("Artist Sortorder"),
         QStringLiteral("Title"), QStringLiteral("Title Sortorder"), QStringLiteral("SubTitle"),
         QStringLiteral("Remix"), QStringLiteral("Release Year"), QStringLiteral("Genre"),
         QStringLiteral("Language"), QStringLiteral("Comment"), QStringLiteral("Copyright"),
         QStringLiteral("Lyrics"), QStringLiteral("BPM"), QStringLiteral("Path"),
         QStringLiteral("File Name")});
    // Columns are chosen through sectionClicked, which the header sends only while its sections
    // are clickable.
    ResultList->header()->setSectionsClickable(true);
    ResultList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::SelectedClicked);
    // The view does not take ownership of a delegate, so the list is made its parent.
    ResultList->setItemDelegate(new TAudioCDTextDelegate(ResultList));
    layout->addWidget(ResultList, 1, 0, 1, 3);
    layout->setRowStretch(1, 1);

    ApplyButton = new QPushButton(QStringLiteral("Apply"), Content());
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    // Stays disabled until ChooseColumn sees a click on a column that may be copied.
    ApplyButton->setEnabled(false);
    layout->addWidget(ApplyButton, 2, 2, Qt::AlignRight);

    PictureLabel = new QLabel(QStringLiteral("&Picture:"), Content());
    PictureLabel->setObjectName(QStringLiteral("PictureLabel"));
    PictureEdit = new QLineEdit(Content());
    PictureEdit->setObjectName(QStringLiteral("PictureEdit"));
    // The path comes from Browse and cannot be typed.
    PictureEdit->setReadOnly(true);
    PictureLabel->setBuddy(PictureEdit);
    BrowseButton = new QPushButton(QStringLiteral("Browse..."), Content());
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    layout->addWidget(PictureLabel, 3, 0);
    layout->addWidget(PictureEdit, 3, 1);
    layout->addWidget(BrowseButton, 3, 2);

    connect(ResultList->header(), &QHeaderView::sectionClicked, this,
            &TAddAudioCDResultWizardPageFrame::ChooseColumn);
    connect(ApplyButton, &QPushButton::clicked, this, &TAddAudioCDResultWizardPageFrame::Apply);
    connect(BrowseButton, &QPushButton::clicked, this, &TAddAudioCDResultWizardPageFrame::Browse);
}

// Rebuilds the list from the handler's last lookup, so edits made in the rows before are lost. The
// number of results selects the drive; when no drive matches, the rows are still made, with an
// empty path and substitute file names.
void TAddAudioCDResultWizardPageFrame::Fill(const TCDDBHandler &handler)
{
    ResultList->clear();
    m_discTitle = handler.GetDiscTitle();
    DiscTitleLabel->setText(m_discTitle);
    const int count = handler.GetResultCount();
    const QString drive = TGetCDDriveLetter::GetAudioCDDrive(count);
    const QStringList names = drive.isEmpty() ? QStringList() : TGetCDDriveLetter::GetCDAFiles(drive);
    // The lengths come from the disc that was found, else from the first drive;
    // a drive that cannot be read is said once, not for every track.
    const QString lengthDevice = drive.isEmpty() ? AudioCdDevice::Devices().value(0) : drive;
    // Without any device the contents stay unread and no message appears. In both cases, no device
    // or a failed read, the rows get the length -1.
    std::optional<TCdToc> toc;
    if (!lengthDevice.isEmpty()) {
        toc = AudioCdDevice::ReadToc(lengthDevice);
        if (!toc)
            MessageService::ShowError(QStringLiteral("Unable to open MCI"));
    }
    // If the setting cannot be read, the error is shown and capitalising stays on, so the rows are
    // still filled.
    bool useCapitalizer = true;
    try {
        useCapitalizer = TRegZelvar().GetUseCapitalizer();
    } catch (const std::exception &e) {
        MessageService::ShowError(addAudioCDErrorText(e));
    }
    const auto capitalised = [useCapitalizer](const QString &text) {
        TZvGlobal *global = ZvGlobal();
        return global ? global->ApplyCapitalizer(useCapitalizer, text) : text;
    };

    for (int n = 0; n < count; ++n) {
        const TCDDBTrackItem result = handler.GetResult(n);
        auto *item = new QTreeWidgetItem(ResultList);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // The substitute name counts from 0, so the first row becomes "Untitled00.cda", while real
        // names begin with "Track01.cda".
        const QString name = n < names.size() ? names.at(n) : QString::asprintf("Untitled%.2d.cda", n);
        // Rows count from 0 and the disc's tracks from 1.
        const int length = toc ? toc->TrackLengthSeconds(n + 1) : -1;
        item->setText(PathColumn, drive);
        item->setText(FileNameColumn, name);
        item->setData(TrackColumn, LengthRole, length);
        item->setToolTip(FileNameColumn, lengthText(length));
        // The table holds references into result, which lives until the end of this pass of the
        // loop; they must not be kept longer.
        const struct {
            int column;
            const QString &value;
        } texts[] = {
            {TrackColumn, result.Track},       {CDColumn, result.CD},
            {AlbumColumn, result.Album},       {AlbumSortOrderColumn, result.AlbumSortOrder},
            {ArtistColumn, result.Artist},     {ArtistSortOrderColumn, result.ArtistSortOrder},
            {TitleColumn, result.Title},       {TitleSortOrderColumn, result.TitleSortOrder},
            {SubTitleColumn, result.Subtitle}, {RemixColumn, result.Remix},
            {GenreColumn, result.Genre},       {LanguageColumn, result.Language},
            {CommentColumn, result.Comment},   {CopyrightColumn, result.Copyright},
            {LyricsColumn, result.Lyricist},
        };
        for (const auto &text : texts)
            item->setText(text.column, capitalised(text.value));
        // Year and BPM are set apart from the table because they bypass the capitaliser.
        item->setText(ReleaseYearColumn, result.Year);
        item->setText(BPMColumn, result.BPM);
    }
    // Makes the first row current, so that Apply has a row to copy from before the user selects
    // one.
    if (ResultList->topLevelItemCount() > 0)
        ResultList->setCurrentItem(ResultList->topLevelItem(0));
}

// Reads the rows in list order, which includes the user's edits and the values spread by Apply.
// The drive shown as path becomes the item's Folder.
QList<TAudioCDItem> TAddAudioCDResultWizardPageFrame::Items() const
{
    QList<TAudioCDItem> items;
    for (int i = 0; i < ResultList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = ResultList->topLevelItem(i);
        TAudioCDItem item;
        item.Folder = row->text(PathColumn);
        item.FileName = row->text(FileNameColumn);
        item.Track = row->text(TrackColumn);
        item.Disc = row->text(CDColumn);
        item.Album = row->text(AlbumColumn);
        item.AlbumSortOrder = row->text(AlbumSortOrderColumn);
        item.Artist = row->text(ArtistColumn);
        item.ArtistSortOrder = row->text(ArtistSortOrderColumn);
        item.Title = row->text(TitleColumn);
        item.TitleSortOrder = row->text(TitleSortOrderColumn);
        item.Subtitle = row->text(SubTitleColumn);
        item.Remix = row->text(RemixColumn);
        item.Year = row->text(ReleaseYearColumn);
        item.Genre = row->text(GenreColumn);
        item.Language = row->text(LanguageColumn);
        item.Comment = row->text(CommentColumn);
        item.Copyright = row->text(CopyrightColumn);
        // The column headed "Lyrics" carries the lyricist, here as in Fill.
        item.Lyricist = row->text(LyricsColumn);
        item.BPM = row->text(BPMColumn);
        // An unknown length, kept as -1 in the row, is handed on as 0.
        item.SongLength = qMax(0, row->data(TrackColumn, LengthRole).toInt());
        items << item;
    }
    return items;
}

// Track, Path and File Name differ from row to row and cannot be spread over the list, so they
// leave the button disabled. Their number is stored all the same, which is why Apply tests the
// range again.
void TAddAudioCDResultWizardPageFrame::ChooseColumn(int column)
{
    m_chosenColumn = column;
    ApplyButton->setEnabled(column >= CDColumn && column <= BPMColumn);
}

void TAddAudioCDResultWizardPageFrame::Apply()
{
    const QTreeWidgetItem *focused = ResultList->currentItem();
    if (!focused || m_chosenColumn < CDColumn || m_chosenColumn > BPMColumn)
        return;
    // Copied before the loop, which also writes to the focused row itself.
    const QString value = focused->text(m_chosenColumn);
    for (int i = 0; i < ResultList->topLevelItemCount(); ++i)
        ResultList->topLevelItem(i)->setText(m_chosenColumn, value);
    ResultList->viewport()->update();
}

void TAddAudioCDResultWizardPageFrame::Browse()
{
    // text() returns a copy, so removing the mnemonic sign for the dialog's title leaves the label
    // as it is. A cancelled choice returns an empty name and keeps the earlier picture.
    const QString file =
        QFileDialog::getOpenFileName(this, PictureLabel->text().remove(QLatin1Char('&')), PictureEdit->text(),
                                     QStringLiteral("Pictures (*.jpg *.jpe *.jpeg *.png *.gif)"));
    if (!file.isEmpty())
        PictureEdit->setText(file);
}

// ---- the wizard

TAddAudioCDWizardDialog::TAddAudioCDWizardDialog(QWidget *owner) : TAbstractWizardDialog(owner)
{
    // The library page leads Back to the welcome page in this wizard, by this name.
    setObjectName(QStringLiteral("AddAudioCDWizardDialog"));
    setWindowTitle(QStringLiteral("Add Audio CD"));
    resize(640, 460);
    // The handler is given the address of m_files. That member is declared before m_handler and
    // therefore destroyed after it, an order to keep in the class.
    m_handler = CDDBWizardHandler::Create(this, &m_files);
    m_welcome = new TAddAudioCDWelcomePageFrame(this);
    m_libraryVolume = new TSelectLibraryVolumePageFrame(this);
    m_query = new TAddAudioCDCDDBWizardPageFrame(this);
    m_result = new TAddAudioCDResultWizardPageFrame(this);
    const auto texts = TTranslationEngine::Create();
    // The pages have to be added in the order of TPage, since GotoPage and ShowCurrentPage address
    // them by those numbers.
    AddPage(m_welcome);
    AddPage(m_libraryVolume,
            texts->GetTextDef(QStringLiteral("AddToDBWizard"), 11, QStringLiteral("Library and volume")),
            texts->GetTextDef(QStringLiteral("AddToDBWizard"), 12,
                              QStringLiteral("Select the library and the volume the files belong to.")));
    AddPage(m_query);
    AddPage(m_result,
            texts->GetTextDef(QStringLiteral("AddAudioCD"), 1, QStringLiteral("Tracks of the disc")),
            texts->GetTextDef(QStringLiteral("AddAudioCD"), 2,
                              QStringLiteral("Check the tracks found; Finish adds them to the library.")));
    // Comes after the pages are built, so that their widgets exist when the form is translated.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
}

TAddAudioCDWizardDialog::~TAddAudioCDWizardDialog()
{
    // The pages go before the base forgets them; the welcome page writes its box last.
    ClearPages();
}

// Both numbers are -1 until this is called; IsLibraryVolumeChosen needs both, FinishWizard only
// the volume.
void TAddAudioCDWizardDialog::SetLibraryVolume(int libraryId, int volumeId)
{
    m_libraryId = libraryId;
    m_volumeId = volumeId;
}

void TAddAudioCDWizardDialog::StartWizard()
{
    TAbstractWizardDialog::StartWizard();
    NextButton->setDefault(true);
    // The base call comes first, and its page index is tested afterwards: a user who ticked the
    // box on the welcome page starts at the library page.
    if (GetPageIndex() == WelcomePage && m_welcome->HideStartDialogCheckBox->isChecked())
        GotoPage(LibraryPage);
}

// Does the work tied to a page each time the page is shown, after the base has shown it.
void TAddAudioCDWizardDialog::ShowCurrentPage()
{
    TAbstractWizardDialog::ShowCurrentPage();
    switch (GetPageIndex()) {
    case LibraryPage:
        m_libraryVolume->NotifyOwner();
        break;
    case QueryPage:
        // The query page offers neither Back nor Next, so leaving it is up to runQuery.
        runQuery();
        break;
    case ResultPage:
        m_result->Fill(*m_handler);
        break;
    default:
        break;
    }
}

// Looks the disc up and leaves the query page in every outcome it handles: Found goes to the
// result page, the others go back to the welcome page, most after a message.
void TAddAudioCDWizardDialog::runQuery()
{
    // Events are processed while a lookup is under way, and one of them could show this page
    // again; the flag stops a second lookup from starting inside the first.
    if (m_querying)
        return;
    m_querying = true;
    // The lookup below holds up this method, so the waiting text is painted first. User input is
    // excluded, so that no click or key is handled halfway.
    m_query->WaitLabel->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_handler->UsePadding = true;
    m_handler->AutoSetSortOrder = false;
    m_handler->TOCSource = TCDDBHandler::AudioCD;
    int result = 0;
    {
        // The scope ends the busy cursor before any message or page change below.
        const TBusyCursor wait;
        result = m_handler->Lookup(false);
    }
    // Cleared before the page changes, so that a later visit to the query page can start a new
    // lookup.
    m_querying = false;
    switch (result) {
    case TCDDBHandler::Found:
        GotoPage(ResultPage);
        return;
    case TCDDBHandler::NotRegistered:
        MessageService::ShowInformation(QStringLiteral("Not registered"));
        break;
    case TCDDBHandler::InsertCancelled:
        break;
    case TCDDBHandler::NoDiscMatch:
        // SubmitTOC may throw; the error is shown, and the wizard still returns to the welcome
        // page.
        try {
            m_handler->SubmitTOC();
        } catch (const std::exception &e) {
            MessageService::ShowError(addAudioCDErrorText(e));
        }
        break;
    case TCDDBHandler::NoFileMatch:
        MessageService::ShowInformation(QStringLiteral("Not found"));
        break;
    case TCDDBHandler::Error:
        break; // the handler has shown why
    default:
        MessageService::ShowInformation(QStringLiteral("Cancled"));
        break;
    }
    GotoPage(WelcomePage);
}

// Records the tracks first and the picture second. A missing volume or a failed write returns
// before accept(), so the dialog stays open with the rows as edited and Finish can be tried again.
void TAddAudioCDWizardDialog::FinishWizard()
{
    // Finish leaves the index at the finish mark; the result page stays the page shown.
    SetPageIndex(ResultPage);
    TManagementDataModule *management = DatabaseGuiContext().Management;
    if (!management || m_volumeId == -1) {
        MessageService::ShowError(QStringLiteral("Add Audio CD: the library is not available."));
        return;
    }
    // Passed to AddAudioCDItems and then used to name the album that gets the picture, so the
    // tracks have to be added first.
    QString guid;
    try {
        management->AddAudioCDItems(m_volumeId, m_result->DiscTitle(), guid, m_result->Items());
    } catch (const std::exception &e) {
        MessageService::ShowError(addAudioCDErrorText(e));
        return;
    }
    const QString picture = m_result->PictureEdit->text();
    // A file that has gone since it was chosen is skipped without a message. If storing the
    // picture fails, the error is shown but the wizard still finishes, because the tracks are
    // already recorded.
    if (!picture.isEmpty() && QFileInfo(picture).isFile()) {
        TAlbumViewDataModule *albums = DatabaseGuiContext().AlbumView;
        if (!albums || !albums->SetAlbumPictureByGuid(picture, guid))
            MessageService::ShowError(QStringLiteral("The album picture could not be stored:\r%1")
                                          .arg(QDir::toNativeSeparators(picture)));
    }
    // Set before accept() closes the dialog, since Changed() takes its answer from IsFinishing().
    SetFinishing(true);
    accept();
}
