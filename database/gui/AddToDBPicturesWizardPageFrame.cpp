/*
 * Pairs albums with picture files and stores the result, both in the wizard and in the library
 * dialog. The rows live in m_pictures and Model shows them, so code that alters rows must tell
 * Model afterwards. AddAlbum or LoadAddedAlbums fills the rows, MatchPictures proposes files, the
 * actions let the user correct the focused row, and StorePictures writes the outcome. Matching and
 * storing report through callbacks, among them the management module's OnAddProgress, which the
 * Add... action redirects to its progress window while it matches.
 */
#include "AddToDBPicturesWizardPageFrame.h"

#include "AddToDBWizard.h"
#include "AlbumPictureModel.h"
#include "DatabaseGuiContext.h"
#include "DatabaseGuiHost.h"
#include "GeneralDataModule.h"
#include "ProgressFormEx.h"
#include "SelectPictureForm.h"

#include "controls/FolderDialog.h"
#include "database/core/AlbumViewDataModule.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/ManagementDataModule.h"
#include "database/core/RecursiveScan.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/GuiHelpers.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"
#include "foundation/gui/NamedObjects.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

constexpr int kPicturesSettingsPage = 30;
constexpr int kMatchProgressKind = 18;
// Separated by blanks, as a QFileDialog name filter expects; kAddMasks uses semicolons and goes to
// TRecursiveScan. The two lists differ in content as well: "*.jpe" is only here, "*.bmp" only
// there.
const QString kLoadMasks = QStringLiteral("*.jpg *.jpe *.jpeg *.png *.gif");
const QString kAddMasks = QStringLiteral("*.jpg;*.jpeg;*.png;*.bmp;*.gif");

QString miscText(int id, const QString &english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), id, english);
}

// The folder part of a path, up to and including its last separator.
QString folderPart(const QString &path)
{
    // "/music/a/cover.jpg" gives "/music/a/". Without a separator lastIndexOf is -1, the length
    // becomes 0 and the result is empty.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Restores a value when the scope ends, also on an exception.
template <typename T> class TRestore {
public:
    // Copies the present value; the caller may then assign a new one to the target.
    explicit TRestore(T &target) : m_target(target), m_saved(target) {}
    ~TRestore() { m_target = std::move(m_saved); }
    TRestore(const TRestore &) = delete;
    TRestore &operator=(const TRestore &) = delete;

private:
    // A reference, so the target has to outlive this object.
    T &m_target;
    T m_saved;
};

} // namespace

TAddToDBPicturesWizardPageFrame::TAddToDBPicturesWizardPageFrame(QWidget *owner)
    : TAbstractWizardPageFrame(owner)
{
    setObjectName(QStringLiteral("AddToDBPicturesWizardPageFrame"));
    auto *layout = new QVBoxLayout(Content());

    VSTPictures = new QTreeView(Content());
    VSTPictures->setObjectName(QStringLiteral("VSTPictures"));
    VSTPictures->setRootIsDecorated(false);
    VSTPictures->setUniformRowHeights(true);
    VSTPictures->setSelectionMode(QAbstractItemView::SingleSelection);
    VSTPictures->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Double-click is left out on purpose of these triggers: it opens the picture selection
    // instead, through the connection further down.
    VSTPictures->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    VSTPictures->setContextMenuPolicy(Qt::CustomContextMenu);
    // The model works on this page's own list, not on a separate one, so edits to m_pictures show
    // once the model is told.
    Model = new TAlbumPictureModel(m_pictures, this);
    VSTPictures->setModel(Model);
    EditLink = new TGridEditLink(*this, VSTPictures);
    VSTPictures->setItemDelegate(EditLink);
    VSTPictures->header()->resizeSection(TAlbumPictureModel::AlbumColumn, 180);
    VSTPictures->header()->resizeSection(TAlbumPictureModel::ArtistColumn, 140);
    layout->addWidget(VSTPictures, 1);

    actSettings = NewNamedAction(this, "actSettings", QStringLiteral("Settings..."));
    actLoadPicture = NewNamedAction(this, "actLoadPicture", QStringLiteral("Load..."));
    actDBLoadPictures = NewNamedAction(this, "actDBLoadPictures", QStringLiteral("Add..."));
    actCategorize = NewNamedAction(this, "actCategorize", QStringLiteral("Select..."));
    actViewOriginal = NewNamedAction(this, "actViewOriginal", QStringLiteral("View"));
    actClear = NewNamedAction(this, "actClear", QStringLiteral("Clear"));
    actRemove = NewNamedAction(this, "actRemove", QStringLiteral("Clear All"));
    // Delete in the tree clears the focused row; an open editor keeps its keys.
    actClear->setShortcut(QKeySequence::Delete);
    actClear->setShortcutContext(Qt::WidgetShortcut);
    VSTPictures->addAction(actClear);

    auto *buttons = new QHBoxLayout;
    // Builds a button named after its action ("actClear" gives "ClearButton") and returns it, so
    // that the Add button can be kept for ShowAddButton.
    const auto addButton = [this, buttons](QAction *action) {
        auto *button = new QToolButton(Content());
        button->setObjectName(action->objectName().mid(3) + QStringLiteral("Button"));
        button->setDefaultAction(action);
        buttons->addWidget(button);
        return button;
    };
    addButton(actLoadPicture);
    AddButton = addButton(actDBLoadPictures);
    // Stays hidden until ShowAddButton, which the library dialog calls.
    AddButton->hide();
    addButton(actCategorize);
    addButton(actViewOriginal);
    addButton(actClear);
    addButton(actRemove);
    buttons->addStretch(1);
    addButton(actSettings);
    layout->addLayout(buttons);

    SummaryPanel = new QLabel(Content());
    SummaryPanel->setObjectName(QStringLiteral("SummaryPanel"));
    layout->addWidget(SummaryPanel);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupMenu->addAction(actSettings);
    PopupMenu->addSeparator();
    PopupMenu->addAction(actLoadPicture);
    PopupMenu->addAction(actDBLoadPictures);
    PopupMenu->addSeparator();
    PopupMenu->addAction(actCategorize);
    PopupMenu->addAction(actViewOriginal);
    PopupMenu->addSeparator();
    PopupMenu->addAction(actClear);
    PopupMenu->addAction(actRemove);

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setNameFilter(QStringLiteral("Pictures (%1)").arg(kLoadMasks));
    PBFolderDialog = new TCLVFolderDialog(this);
    PBFolderDialog->setObjectName(QStringLiteral("PBFolderDialog"));

    connect(actCategorize, &QAction::triggered, this, &TAddToDBPicturesWizardPageFrame::actCategorizeExecute);
    connect(actViewOriginal, &QAction::triggered, this,
            &TAddToDBPicturesWizardPageFrame::actViewOriginalExecute);
    connect(actRemove, &QAction::triggered, this, &TAddToDBPicturesWizardPageFrame::actRemoveExecute);
    connect(actLoadPicture, &QAction::triggered, this,
            &TAddToDBPicturesWizardPageFrame::actLoadPictureExecute);
    connect(actDBLoadPictures, &QAction::triggered, this,
            &TAddToDBPicturesWizardPageFrame::actDBLoadPicturesExecute);
    connect(actClear, &QAction::triggered, this, &TAddToDBPicturesWizardPageFrame::actClearExecute);
    connect(actSettings, &QAction::triggered, this, &TAddToDBPicturesWizardPageFrame::actSettingsExecute);
    // Must come after setModel, which gives the view a new selection model; a connection to an
    // earlier one would never fire.
    connect(VSTPictures->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TAddToDBPicturesWizardPageFrame::UpdateActions);
    connect(VSTPictures, &QAbstractItemView::clicked, this, &TAddToDBPicturesWizardPageFrame::UpdateActions);
    connect(VSTPictures, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            actCategorizeExecute();
    });
    connect(VSTPictures, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->popup(VSTPictures->viewport()->mapToGlobal(at)); });

    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
    // Column captions come from the model and not from a widget's text, so they are set separately
    // from the translation pass.
    SetColumnCaptions();
    UpdateSummary();
    UpdateActions();
}

TAddToDBPicturesWizardPageFrame::~TAddToDBPicturesWizardPageFrame() = default;

// Runs a step that may add, remove or reorder rows while the view does not repaint. The guard's
// destructor resets the model, turns updates on again and refreshes the actions, and does so when
// the step throws as well. Without it an exception would leave the view frozen and the model out
// of step with the rows.
template <typename F> void TAddToDBPicturesWizardPageFrame::changingRows(F &&step)
{
    struct Resume {
        TAddToDBPicturesWizardPageFrame *page;
        ~Resume()
        {
            page->Model->Reset();
            page->VSTPictures->setUpdatesEnabled(true);
            page->UpdateActions();
        }
    } resume{this};
    VSTPictures->setUpdatesEnabled(false);
    step();
}

// The list is flat, so the view's row number is also the index into m_pictures.Rows. The result is
// -1 when nothing is focused, and callers must test for it before indexing.
int TAddToDBPicturesWizardPageFrame::FocusedRow() const
{
    const QModelIndex current = VSTPictures->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QString TAddToDBPicturesWizardPageFrame::GetPictureChoices()
{
    // One choice per line. After a full match of a.jpg and b.jpg the text starts with an empty
    // line, since the first choice is the empty one.
    return ChoiceList.join(QLatin1Char('\n'));
}

void TAddToDBPicturesWizardPageFrame::SetColumnCaptions()
{
    auto engine = TTranslationEngine::Create();
    Model->SetCaptions(
        {miscText(31, QStringLiteral("Album")),
         engine->GetTextDef(QStringLiteral("Custom View Captions"), 1, QStringLiteral("Artist")),
         miscText(32, QStringLiteral("Picture File"))});
}

void TAddToDBPicturesWizardPageFrame::ShowAddButton()
{
    AddButton->show();
}

void TAddToDBPicturesWizardPageFrame::UpdateSummary()
{
    const int albums = RowCount();
    SummaryPanel->setText(
        FormatLogText(albums == 1 ? miscText(100, QStringLiteral("%d album, %d without a picture"))
                                  : miscText(76, QStringLiteral("%d albums, %d of them without a picture")),
                      {albums, m_pictures.CountWithoutPicture()}));
}

void TAddToDBPicturesWizardPageFrame::UpdateActions()
{
    const int row = FocusedRow();
    // The row test has to come first, because at() must not be called with -1.
    const bool hasPicture = row >= 0 && !m_pictures.Rows.at(row).PictureFile.isEmpty();
    // Loading needs just a row, while clearing and viewing need a picture in it.
    actLoadPicture->setEnabled(row >= 0);
    actClear->setEnabled(hasPicture);
    actViewOriginal->setEnabled(hasPicture);
    actSettings->setEnabled(bool(DatabaseGuiContext().ExecuteSettingsAtPage));
}

// ---------------------------------------------------------------- rows

void TAddToDBPicturesWizardPageFrame::AddAlbum(const TAddTempItem &entry, int volumeId)
{
    // The list may take the entry without adding a row, so the counts are compared and the model
    // is reset only when a row was added.
    const int before = RowCount();
    m_pictures.AddAlbum(entry, volumeId);
    if (RowCount() != before)
        Model->Reset();
}

void TAddToDBPicturesWizardPageFrame::LoadAddedAlbums()
{
    TManagementDataModule *management = DatabaseGuiContext().Management;
    if (!management)
        return;
    auto *wizard = dynamic_cast<IAddToDBWizard *>(Owner());
    // Outside the wizard no volume is known and -1 is passed on.
    const int volumeId = wizard ? wizard->GetVolumeId() : -1;
    // The whole batch costs one model reset, where AddAlbum would cause one for each new row.
    changingRows([&] {
        const TAddTempList &albums = management->AlbumList();
        for (int i = 0; i < albums.Count(); ++i) {
            // The try stands inside the loop so that one failing album does not end it.
            try {
                m_pictures.AddAlbum(albums.Items(i), volumeId);
            } catch (const std::exception &) {
                // That album gets no row; the others do.
            }
        }
    });
    UpdateSummary();
}

// MakeMatcher, when set, replaces the matcher altogether; MakeFilenameParser replaces just its
// parser. Without a settings store the matcher gets an empty template path and default settings.
std::unique_ptr<TAlbumMatcher> TAddToDBPicturesWizardPageFrame::newMatcher()
{
    if (MakeMatcher)
        return MakeMatcher();
    TRegZelvar *store = ZvSettings();
    return std::make_unique<TAlbumMatcher>(
        store ? store->GetFN2TTemplatePath() : QString(),
        store ? TAlbumMatcherSettings::Read(*store) : TAlbumMatcherSettings{},
        MakeFilenameParser ? MakeFilenameParser : FilenameParserFactory());
}

// Proposes pictures in stages: a single album with a single picture, then pictures found by the
// albums' folders, then the matcher. Who owns each picture's folder is loaded before the first
// stage. With keepPreset nothing is touched. Database errors pass through to the caller.
void TAddToDBPicturesWizardPageFrame::MatchPictures(const QStringList &candidates, bool keepPreset)
{
    if (keepPreset)
        return;
    UpdateSummary();
    const TDatabaseGuiContext &context = DatabaseGuiContext();
    // A picture beside another album's files is that album's, whatever its name says.
    if (TZelvarDataModule *main = context.Main) {
        TSqlConnection &db = main->DBEConnection();
        // The lambda looks a folder's albums up in the library. Without a main module this step
        // and the folder stage are skipped, and the matcher still runs.
        m_pictures.Owners.Load(candidates,
                               [&db](const QString &folder) { return AlbumsInFolder(db, folder); });
    }
    if (m_pictures.ProposeSinglePair(candidates)) {
        // Pictures changed but the set of rows did not, so the model needs no reset here.
        Model->AllChanged();
        UpdateSummary();
        UpdateActions();
        return;
    }

    if (TZelvarDataModule *main = context.Main) {
        TSqlConnection &db = main->DBEConnection();
        changingRows([&] {
            m_pictures.ProposeByFolder(candidates, [&db, this](const TAlbumPictureRow &row) {
                // The row's id can be of two kinds, and m_rowKey says which one: the library
                // dialog sets PictureId, the wizard fills in volume ids.
                return FirstAlbumFolder(db, row, m_rowKey);
            });
        });
    }
    UpdateSummary();

    if (context.General)
        context.General->SetProgressLabels(miscText(77, QStringLiteral("Matching pictures with albums")),
                                           QString());
    const std::unique_ptr<TAlbumMatcher> matcher = newMatcher();
    TManagementDataModule *management = context.Management;
    changingRows([&] {
        m_pictures.ProposeByMatcher(candidates, *matcher, [management](int position) {
            // The handler is looked up at each call, so whichever one is installed at that moment
            // gets the position.
            if (management && management->OnAddProgress)
                management->OnAddProgress(position);
        });
        // Sorting moves rows, which is why it belongs inside changingRows, before the model is
        // reset.
        m_pictures.SortByStatus();
    });
    UpdateSummary();
    // The empty first entry lets the user choose no picture.
    ChoiceList = QStringList{QString()} + candidates;
}

void TAddToDBPicturesWizardPageFrame::StorePictures()
{
    const TDatabaseGuiContext &context = DatabaseGuiContext();
    // Without the album view module nothing is stored and no error is raised.
    if (!context.AlbumView)
        return;
    TAlbumPictureList::TStoreOptions options;
    // Without a settings store the options keep their defaults.
    if (TRegZelvar *store = ZvSettings()) {
        options.CopyCovers = store->GetAddDBPicsCopyCovers();
        options.CoversFolder = store->GetAddDBPicsCopyCoversToFolder();
    }
    TManagementDataModule *management = context.Management;
    m_pictures.StorePictures(
        *context.AlbumView, options,
        [this, management](int index) {
            if (OnStoreProgress)
                OnStoreProgress(index);
            if (management && management->OnAddProgress)
                management->OnAddProgress(index);
        },
        [] { QCoreApplication::processEvents(); });
    // Skipped when storing throws, as the exception goes on to the caller.
    Model->AllChanged();
    UpdateActions();
}

// ---------------------------------------------------------------- actions

void TAddToDBPicturesWizardPageFrame::setFocusedPicture(const QString &file)
{
    // The common path for setting one row's picture: the row, its display, the actions and the
    // summary change together. An empty name clears the picture. With no focused row the call has
    // no effect.
    const int row = FocusedRow();
    if (row < 0)
        return;
    m_pictures.Rows[row].SetPicture(file);
    Model->RowChanged(row);
    UpdateActions();
    UpdateSummary();
}

void TAddToDBPicturesWizardPageFrame::actClearExecute()
{
    setFocusedPicture(QString());
}

void TAddToDBPicturesWizardPageFrame::actRemoveExecute()
{
    // The albums stay in the list; just their pictures are taken away.
    for (TAlbumPictureRow &row : m_pictures.Rows)
        row.SetPicture(QString());
    Model->AllChanged();
    UpdateActions();
    UpdateSummary();
}

void TAddToDBPicturesWizardPageFrame::actViewOriginalExecute()
{
    const int row = FocusedRow();
    if (row >= 0)
        ShellOpenFile(m_pictures.Rows.at(row).PictureFile);
}

void TAddToDBPicturesWizardPageFrame::actCategorizeExecute()
{
    const int row = FocusedRow();
    if (row < 0)
        return;
    // A reference into the list, used to preset the dialog with the row's present picture, album
    // and artist. The result comes back in the separate string chosen, and setFocusedPicture looks
    // the row up anew.
    const TAlbumPictureRow &focused = m_pictures.Rows.at(row);
    QString chosen;
    if (ExecuteSelectPictureDialog(ChoiceList, focused.PictureFile, chosen, focused.Album, focused.Artist) ==
        QDialog::Accepted)
        setFocusedPicture(chosen);
}

void TAddToDBPicturesWizardPageFrame::actLoadPictureExecute()
{
    if (FocusedRow() < 0)
        return;
    TRegZelvar *store = ZvSettings();
    if (store)
        OpenDialog->setDirectory(store->GetLastAddPicPath());
    if (OpenDialog->exec() != QDialog::Accepted)
        return;
    // value(0) yields an empty name for an empty selection, where indexing would fail.
    const QString file = OpenDialog->selectedFiles().value(0);
    if (file.isEmpty())
        return;
    // Remembers the folder, not the file, as the start of the next search.
    if (store)
        store->SetLastAddPicPath(folderPart(file));
    setFocusedPicture(file);
}

void TAddToDBPicturesWizardPageFrame::actSettingsExecute()
{
    if (DatabaseGuiContext().SettingsAtPage(kPicturesSettingsPage) != 1)
        return;
    // The dialog that lists library albums is no such wizard, so there the options are simply not
    // read again.
    if (auto *wizard = dynamic_cast<IAddToDBWizard *>(Owner()))
        wizard->ReadPictureOptions();
}

void TAddToDBPicturesWizardPageFrame::actDBLoadPicturesExecute()
{
    TRegZelvar *store = ZvSettings();
    if (store)
        PBFolderDialog->Folder = TRegZelvar::AddTrailingBackslash(store->GetLastAddPicPath());
    if (!PBFolderDialog->Execute(window()))
        return;
    const QString folder = PBFolderDialog->Folder;
    if (store)
        store->SetLastAddPicPath(folderPart(folder));

    TRecursiveScan scan;
    // Searches the folder's whole tree, with the wider mask list.
    scan.Scan(folder, kAddMasks);
    QStringList words;
    if (TStandardDatabaseDataModule *standard = DatabaseGuiContext().Standard)
        standard->GetPictureExcludeWords(words);
    QStringList kept;
    for (const QString &file : scan.Files) {
        const bool excluded = std::any_of(words.cbegin(), words.cend(), [&file](const QString &word) {
            // An empty word is skipped because every string contains it, and one such entry would
            // exclude all files. The word may occur anywhere in the string, and case counts:
            // "back" does not exclude "Back.jpg".
            return !word.isEmpty() && file.contains(word, Qt::CaseSensitive);
        });
        if (!excluded)
            kept << file;
    }

    const TDatabaseGuiContext &context = DatabaseGuiContext();
    IJobProgress &progress =
        context.General ? static_cast<IJobProgress &>(*context.General) : IJobProgress::Inert();
    // A failed search is told; the window closes on every path.
    try {
        const TDatabaseHost host = MakeGuiDatabaseHost();
        // The guards end in reverse order: the progress handler is restored first, then the
        // progress window closes, then the busy cursor goes. The handler uses that window's
        // progress, so restore must stay declared after window.
        TBusyCursorScope busy(host);
        TJobProgressScope window(progress, kMatchProgressKind, false);
        progress.SetProgressRange(RowCount(), 1, QString());
        TManagementDataModule *management = context.Management;
        // The handler points at this page only while it matches.
        std::optional<TRestore<std::function<void(int)>>> restore;
        if (management) {
            restore.emplace(management->OnAddProgress);
            // MatchPictures reports positions to this handler from inside the matcher. Processing
            // events after each one keeps the progress window painted.
            management->OnAddProgress = [&progress](int index) {
                progress.SetProgress(index, QString());
                QCoreApplication::processEvents();
            };
        }
        MatchPictures(kept, false);
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
    }
    // Also reached after an error, so the view shows whatever proposals were made before it.
    VSTPictures->viewport()->update();
}
