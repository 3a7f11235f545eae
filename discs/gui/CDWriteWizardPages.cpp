/*
 * Builds the wizard's pages after the welcome page and the dialogs of the write itself. The
 * compilation page lists paths with their sizes, counts the ticked bytes against the disc size and
 * hands the ticked rows on; the move page moves them and reports the new paths; the write page
 * owns the disc writer, gives it the rows and lets the progress dialog drive it. Mode 0 means
 * folders and mode 1 audio files throughout. The mode must be set before rows are added, since
 * SetMode and Prepare empty the lists.
 */
#include "CDWriteWizardPages.h"

#include "controls/FolderDialog.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/BusyCursor.h"
#include "tools/core/PlaylistIO.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

// Bytes of the row, kept beside the formatted text because sums need the exact number. The next
// role, kSizeRole + 1, holds the tick as last counted, which lets itemChanged tell a new tick from
// other changes.
constexpr int kSizeRole = Qt::UserRole + 1;
// Disc sizes are counted in units of 1024 * 1024 bytes, so 700 MB is 734003200 bytes.
constexpr qint64 kMB = 1024 * 1024;

struct TCdwFallback {
    int Id;
    const char *Text;
};

// The English texts, used when the language file has none.
constexpr TCdwFallback kCdwFallbacks[] = {
    {1, "Audio files"},
    {2, "Folders"},
    {3, "Do you want to start a test write? Nothing will be written to the disc."},
    {4, "Do you want to start writing the disc?"},
    {5, "Options"},
    {6, "Choose how the contents are put on the disc."},
    {7, "Compilation"},
    {8, "Choose what goes on the disc and fit it to the disc's size."},
    {9, "Move contents"},
    {10, "Choose the folder the contents are moved to before they are written."},
    {11, "Write the disc"},
    {12, "Check what is written, give the disc a label and press Finish."},
    {13, "Name"},
    {14, "Size"},
    {15, "The write could not be started."},
    {16, "The disc was written successfully."},
    {17, "The disc could not be written: "},
    {18, "Finalizing the track..."},
    {19, "The destination folder does not exist. Nothing was moved."},
    {20, "Playlist files|*.m3u;*.pls;*.bpl"},
    {21, "Audio files|*.mp2;*.mp3;*.mpc;*.mp+;*.ogg|All files|*.*"},
    {22, "There is no writable disc in the drive. Please insert a blank disc."},
    {23, "The test write was successful. Nothing was written to the disc."},
    {24, "No CD/DVD writer was found."},
};

// Builds the two-column list shared by three pages. The name column takes the spare width and the
// size column what its text needs, which requires the stretching of the last section to be off.
QTreeWidget *makeRowList(QWidget *parent, const QString &name)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels({CDWriteTexts::Text(13), CDWriteTexts::Text(14)});
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    return list;
}

void setNameCaption(QTreeWidget *list, int mode)
{
    list->headerItem()->setText(0, CDWriteTexts::Text(mode == 1 ? 1 : 2));
}

// The item has no parent yet, so the caller must add it to a list, which then owns it.
QTreeWidgetItem *makeRowItem(const QString &path, qint64 size)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, path);
    item->setText(1, TCDWriteClass::FormatSize(true, size));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, kSizeRole, size);
    return item;
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// ---- texts

QString CDWriteTexts::Text(int id)
{
    QString fallback;
    for (const TCdwFallback &f : kCdwFallbacks)
        if (f.Id == id)
            fallback = QString::fromUtf8(f.Text);
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("CDWriteWizard"), id, fallback);
}

// Turns name and mask pairs into Qt's form: "Audio files|*.mp2;*.mp3|All files|*.*" becomes "Audio
// files (*.mp2 *.mp3);;All files (*.*)". A last name without a mask is dropped, because the loop
// needs a part after it.
QString CDWriteTexts::DialogFilter(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], masks);
    }
    return filters.join(QStringLiteral(";;"));
}

// With ZV_NO_MESSAGE_BOXES set to 1 nobody can press Retry, so the answer is no. The loop in the
// progress dialog ends on that answer; a yes would repeat it for as long as no fitting disc is
// found.
bool CDWriteTexts::AskRetry(QWidget *parent, const QString &text)
{
    if (qEnvironmentVariable("ZV_NO_MESSAGE_BOXES") == QLatin1String("1")) {
        MessageService::ShowError(text);
        return false;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Zelvar 2"), MessageService::DisplayText(text),
                    QMessageBox::Retry | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("CDWriteRetryBox"));
    box.setDefaultButton(QMessageBox::Retry);
    return box.exec() == QMessageBox::Retry;
}

// ---- page 1

TCDWriteWizardOptionsFrame::TCDWriteWizardOptionsFrame(QWidget *owner) : TAbstractWizardPageFrame(owner)
{
    setObjectName(QStringLiteral("CDWriteWizardOptionsFrame"));
    auto *layout = new QVBoxLayout(Content());
    // Both radio buttons are children of the same widget, which makes Qt treat them as one
    // exclusive group; moving one into another container would let both be on.
    FolderModeRadio = new QRadioButton(QStringLiteral("Folder mode"), Content());
    FolderModeRadio->setObjectName(QStringLiteral("FolderModeRadio"));
    FolderModeRadio->setChecked(true);
    layout->addWidget(FolderModeRadio);
    layout->addWidget(
        makeLabel(Content(), QStringLiteral("FolderModeLabel1"),
                  QStringLiteral("Use this setting if you want to create a folder structure on your "
                                 "CD/DVD.")));
    layout->addWidget(makeLabel(Content(), QStringLiteral("FolderModeLabel2"),
                                QStringLiteral("(including all files and folders you select)")));
    FileModeRadio = new QRadioButton(QStringLiteral("File mode"), Content());
    FileModeRadio->setObjectName(QStringLiteral("FileModeRadio"));
    layout->addWidget(FileModeRadio);
    layout->addWidget(
        makeLabel(Content(), QStringLiteral("FileModeLabel1"),
                  QStringLiteral("Use this setting if you want to create single files without any "
                                 "folders.")));
    layout->addWidget(
        makeLabel(Content(), QStringLiteral("FileModeLabel2"),
                  QStringLiteral("(all files will reside in the root folder of your CD/DVD. Only "
                                 "audio files will be included)")));
    MoveCheckBox = new QCheckBox(QStringLiteral("Move contents before burning"), Content());
    MoveCheckBox->setObjectName(QStringLiteral("MoveCheckBox"));
    layout->addSpacing(12);
    layout->addWidget(MoveCheckBox);
    layout->addWidget(
        makeLabel(Content(), QStringLiteral("MoveLabel"),
                  QStringLiteral("It can be good to move the contents before burning, to know what "
                                 "has been burned.")));
    layout->addStretch();
}

int TCDWriteWizardOptionsFrame::Mode() const
{
    return FileModeRadio->isChecked() ? 1 : 0;
}

bool TCDWriteWizardOptionsFrame::MoveFirst() const
{
    return MoveCheckBox->isChecked();
}

// ---- page 2

TCDWriteWizardWorkFrame::TCDWriteWizardWorkFrame(QWidget *owner)
    : TAbstractWizardPageFrame(owner), m_writeClass(std::make_unique<TCDWriteClass>())
{
    setObjectName(QStringLiteral("CDWriteWizardWorkFrame"));
    auto *layout = new QVBoxLayout(Content());
    List = makeRowList(Content(), QStringLiteral("WorkList"));
    layout->addWidget(List, 1);

    FolderButtons = new QWidget(Content());
    FolderButtons->setObjectName(QStringLiteral("ButtonPanel"));
    auto *buttons = new QHBoxLayout(FolderButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    AddFolderButton =
        makeButton(FolderButtons, QStringLiteral("AddFolderButton"), QStringLiteral("Add Folder"));
    ClearItemsButton =
        makeButton(FolderButtons, QStringLiteral("ClearItemsButton"), QStringLiteral("Clear Items"));
    AddFilesButton = makeButton(FolderButtons, QStringLiteral("AddFilesButton"), QStringLiteral("Add Files"));
    AddPlaylistsButton =
        makeButton(FolderButtons, QStringLiteral("AddPlaylistsButton"), QStringLiteral("Add Playlists"));
    buttons->addWidget(AddFolderButton);
    buttons->addWidget(ClearItemsButton);
    buttons->addWidget(AddFilesButton);
    buttons->addWidget(AddPlaylistsButton);
    buttons->addStretch();
    layout->addWidget(FolderButtons);

    auto *grid = new QGridLayout;
    grid->addWidget(
        makeLabel(Content(), QStringLiteral("SelectionSizeLabel"), QStringLiteral("Selection Size")), 0, 0);
    SelectionSizeValue =
        makeLabel(Content(), QStringLiteral("SelectionSizeValue"), TCDWriteClass::FormatSize(true, 0));
    grid->addWidget(SelectionSizeValue, 0, 1);
    grid->addWidget(makeLabel(Content(), QStringLiteral("PercentLabel"), QStringLiteral("Percent filled")), 1,
                    0);
    PercentValue = makeLabel(Content(), QStringLiteral("PercentValue"), QStringLiteral("0%"));
    grid->addWidget(PercentValue, 1, 1);
    Gauge = new QProgressBar(Content());
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    grid->addWidget(Gauge, 2, 0, 1, 4);
    grid->addWidget(makeLabel(Content(), QStringLiteral("DiscSizeLabel"), QStringLiteral("CD/DVD Size")), 0,
                    2);
    SizeCombo = new QComboBox(Content());
    SizeCombo->setObjectName(QStringLiteral("SizeCombo"));
    // The entries stand in the order of the sizes array in the handler below, so a new disc size
    // needs an entry at the same place in both. The first, empty entry stands for size 0, no disc
    // chosen.
    SizeCombo->addItems({QString(), QStringLiteral("CD-R (650 MB)"), QStringLiteral("CD-R (700 MB)"),
                         QStringLiteral("CD-R (800 MB)"), QStringLiteral("CD-R (900 MB)"),
                         QStringLiteral("DVD-R (4812 MB, 4,7 GB)")});
    grid->addWidget(SizeCombo, 0, 3);
    SizeSpin = new QSpinBox(Content());
    SizeSpin->setObjectName(QStringLiteral("SizeSpin"));
    SizeSpin->setRange(0, 1000000);
    SizeSpin->setSuffix(QStringLiteral(" MB"));
    grid->addWidget(SizeSpin, 1, 3);
    layout->addLayout(grid);

    auto *selection = new QHBoxLayout;
    FillButton = makeButton(Content(), QStringLiteral("FillButton"), QStringLiteral("Fill CD/DVD"));
    ClearSelectionButton =
        makeButton(Content(), QStringLiteral("ClearSelectionButton"), QStringLiteral("Clear Selection"));
    MoveCheckBox = new QCheckBox(QStringLiteral("Move contents before burning"), Content());
    MoveCheckBox->setObjectName(QStringLiteral("WorkMoveCheckBox"));
    selection->addWidget(FillButton);
    selection->addWidget(ClearSelectionButton);
    selection->addStretch();
    selection->addWidget(MoveCheckBox);
    layout->addLayout(selection);

    connect(AddFolderButton, &QPushButton::clicked, this, [this] { addFolder(); });
    connect(ClearItemsButton, &QPushButton::clicked, this, [this] { ClearItems(); });
    connect(AddFilesButton, &QPushButton::clicked, this, [this] { addFiles(); });
    connect(AddPlaylistsButton, &QPushButton::clicked, this, [this] { addPlaylists(); });
    connect(FillButton, &QPushButton::clicked, this, [this] { FillDisc(); });
    connect(ClearSelectionButton, &QPushButton::clicked, this, [this] { ClearSelection(); });
    connect(MoveCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        m_moveFirst = on;
        updateWizard();
    });
    connect(List, &QTreeWidget::itemChanged, this, &TCDWriteWizardWorkFrame::itemChanged);
    // Choosing a disc only sets the spin box; the spin box's own signal then runs sizeChanged, so
    // a typed size and a chosen one take the same path. An index of -1, no choice, is passed over.
    connect(SizeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        static constexpr int sizes[] = {0, 650, 700, 800, 900, 4812};
        if (index >= 0 && index < int(std::size(sizes)))
            SizeSpin->setValue(sizes[index]);
    });
    connect(SizeSpin, &QSpinBox::valueChanged, this, &TCDWriteWizardWorkFrame::sizeChanged);
    SetMode(0, false);
}

// Starts an empty compilation: rows, ticks and disc size from before are dropped, so paths must be
// added after this call.
void TCDWriteWizardWorkFrame::SetMode(int mode, bool moveFirst)
{
    m_mode = mode;
    m_moveFirst = moveFirst;
    m_writeClass = std::make_unique<TCDWriteClass>();
    AddFilesButton->setVisible(mode == 1);
    AddPlaylistsButton->setVisible(mode == 1);
    setNameCaption(List, mode);
    {
        // The flag is already set, so the box is changed silently; its toggled handler would
        // otherwise call updateWizard in the middle of the reset.
        const QSignalBlocker block(MoveCheckBox);
        MoveCheckBox->setChecked(moveFirst);
    }
    List->clear();
    m_selected = 0;
    // The combo's signal fires only on a change of index, so the spin box is set as well, for a
    // size typed by hand. The list is already empty, so sizeChanged finds no row to untick.
    SizeCombo->setCurrentIndex(0);
    SizeSpin->setValue(0);
    Gauge->setValue(0);
    updateDisplay();
}

// Computed in 64 bits, because the DVD size of 4812 MB is 5045747712 bytes and would overflow an
// int. 0 means that no size is chosen.
qint64 TCDWriteWizardWorkFrame::Capacity() const
{
    return qint64(SizeSpin->value()) * kMB;
}

// Adds one unticked row. It can be ticked only while it fits strictly below the disc size: with
// 600 MB ticked on a 650 MB disc, a row of 49 MB is enabled and one of 50 MB is not. With no disc
// size set, the row is disabled. The total stays the same, so the figures need no refresh here.
void TCDWriteWizardWorkFrame::addRow(const QString &path, qint64 size)
{
    QTreeWidgetItem *item = makeRowItem(path, size);
    const qint64 capacity = Capacity();
    const bool fits = capacity > 0 && size + m_selected < capacity;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                   (fits ? Qt::ItemIsEnabled : Qt::NoItemFlags));
    item->setCheckState(0, Qt::Unchecked);
    m_updating = true;
    List->addTopLevelItem(item);
    m_updating = false;
}

// Opening the file is the test that it can be read. Failure throws std::runtime_error with path
// and reason before a row is added, and each caller decides whether the files after it are still
// tried.
void TCDWriteWizardWorkFrame::AddFileRow(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(fileName, file.errorString()).toStdString());
    addRow(fileName, file.size());
}

// Slashes at the end are cut off because the write page names the folder on the disc by the last
// part of its path, which would be empty. "/music/Jazz//" becomes "/music/Jazz", while "/" alone
// stays.
void TCDWriteWizardWorkFrame::AddFolderRow(const QString &folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    addRow(path, m_writeClass->GetFolderSize(path));
}

// Returns the number of sub-folders found; the dialog turns 0 into false. The display is refreshed
// once after the last row instead of for each one.
int TCDWriteWizardWorkFrame::AddSubFolderRows(const QString &folder)
{
    const QStringList subFolders = TCDWriteClass::ListSubFolders(folder);
    for (const QString &sub : subFolders)
        AddFolderRow(sub);
    updateDisplay();
    return int(subFolders.size());
}

// Stops at the first unreadable file but keeps the rows added before it. failure is written only
// in that case, so the caller has to pass it in empty.
int TCDWriteWizardWorkFrame::AddAudioFileRows(const QString &folder, QString &failure)
{
    int added = 0;
    for (const QString &file : TCDWriteClass::GetAudioFiles(folder)) {
        try {
            AddFileRow(file);
            ++added;
        } catch (const std::runtime_error &e) {
            failure = QString::fromStdString(e.what());
            break;
        }
    }
    updateDisplay();
    return added;
}

void TCDWriteWizardWorkFrame::addFolder()
{
    TCLVFolderDialog dialog(this);
    dialog.RecurseVisible = m_mode == 1;
    if (!dialog.Execute(this))
        return;
    QString failure;
    {
        const TBusyCursor wait;
        if (m_mode == 0)
            AddSubFolderRows(dialog.Folder);
        else
            AddAudioFileRows(dialog.Folder, failure);
    }
    if (!failure.isEmpty())
        MessageService::ShowError(failure);
}

void TCDWriteWizardWorkFrame::addFiles()
{
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QString(), QString(), CDWriteTexts::DialogFilter(CDWriteTexts::Text(21)));
    // The try block surrounds the whole loop, so the first unreadable file ends the batch; the
    // files before it stay in the list. A cancelled dialog gives an empty list and adds nothing.
    try {
        for (const QString &file : files)
            AddFileRow(file);
    } catch (const std::runtime_error &e) {
        MessageService::ShowError(QString::fromStdString(e.what()));
    }
    updateDisplay();
}

// Unlike addFiles, goes on after a failure: a playlist that cannot be loaded and an entry that
// cannot be opened each add their text to errors, shown together at the end. One lost file thus
// does not cost the rest of a long playlist.
void TCDWriteWizardWorkFrame::addPlaylists()
{
    const QStringList playlists = QFileDialog::getOpenFileNames(
        this, QString(), QString(), CDWriteTexts::DialogFilter(CDWriteTexts::Text(20)));
    QStringList errors;
    for (const QString &playlist : playlists) {
        // Upper case makes the test independent of spelling: "Mix.m3u" gives ".M3U". Other endings
        // are passed over without a message.
        const QString ext = QLatin1Char('.') + QFileInfo(playlist).suffix().toUpper();
        if (ext != QLatin1String(".M3U") && ext != QLatin1String(".PLS") && ext != QLatin1String(".BPL"))
            continue;
        std::unique_ptr<IPlaylistWriter> reader = PlaylistIO::CreateForFile(playlist);
        if (!reader)
            continue;
        try {
            reader->LoadFromFile(playlist);
        } catch (const std::exception &e) {
            errors << QString::fromUtf8(e.what());
            continue;
        }
        QStringList names;
        reader->GetFileNames(names);
        for (const QString &name : std::as_const(names)) {
            try {
                AddFileRow(name);
            } catch (const std::runtime_error &e) {
                errors << QString::fromStdString(e.what());
            }
        }
    }
    updateDisplay();
    if (!errors.isEmpty())
        MessageService::ShowError(errors.join(QLatin1Char('\n')));
}

// Empties the list but leaves mode and disc size. m_selected is reset by hand, because removing
// items sends no itemChanged that would count them down.
void TCDWriteWizardWorkFrame::ClearItems()
{
    List->clear();
    m_selected = 0;
    updateDisplay();
}

void TCDWriteWizardWorkFrame::ClearSelection()
{
    // The flag holds itemChanged back, which would otherwise subtract and refresh for each row;
    // the total is set once after the loop.
    m_updating = true;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = List->topLevelItem(i);
        item->setCheckState(0, Qt::Unchecked);
    }
    m_updating = false;
    m_selected = 0;
    updateDisplay();
}

// Replaces the user's ticks with the choice of FillSelection. Sizes go in by row number and the
// answer is read by the same number, so it must hold one flag for each size. Without a disc size
// the ticks stay as they are.
void TCDWriteWizardWorkFrame::FillDisc()
{
    const qint64 capacity = Capacity();
    if (capacity <= 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<qint64> sizes;
    sizes.reserve(List->topLevelItemCount());
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        sizes << List->topLevelItem(i)->data(0, kSizeRole).toLongLong();
    const QList<bool> checked = TCDWriteClass::FillSelection(sizes, capacity);
    m_updating = true;
    m_selected = 0;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        List->topLevelItem(i)->setCheckState(0, checked[i] ? Qt::Checked : Qt::Unchecked);
        if (checked[i])
            m_selected += sizes[i];
    }
    m_updating = false;
    updateDisplay();
    QApplication::restoreOverrideCursor();
}

// Keeps m_selected in step with the user's clicks. The signal also comes for changes of text,
// flags or stored data, so the present tick is compared with the one updateDisplay stored last.
// Ticking a 40 MB row with 100 MB selected gives 140 MB; unticking it goes back to 100 MB.
void TCDWriteWizardWorkFrame::itemChanged(QTreeWidgetItem *item, int column)
{
    if (m_updating || column != 0)
        return;
    const bool on = item->checkState(0) == Qt::Checked;
    if (on == item->data(0, kSizeRole + 1).toBool())
        return; // a change of text or flags, not of the box
    m_selected += on ? item->data(0, kSizeRole).toLongLong() : -item->data(0, kSizeRole).toLongLong();
    updateDisplay();
}

// Unticks rows from the top until the rest fits the new size. With 300, 200 and 250 MB ticked and
// a size of 700 MB, the first row goes, 450 MB remain and the loop stops. A total equal to the
// size is kept.
void TCDWriteWizardWorkFrame::sizeChanged(int megabytes)
{
    const qint64 capacity = qint64(megabytes) * kMB;
    m_updating = true;
    for (int i = 0; i < List->topLevelItemCount() && m_selected > capacity; ++i) {
        QTreeWidgetItem *item = List->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) {
            item->setCheckState(0, Qt::Unchecked);
            m_selected -= item->data(0, kSizeRole).toLongLong();
        }
    }
    m_updating = false;
    updateDisplay();
}

// Brings rows, figures and the Next button in line with m_selected and the disc size. It does not
// compute the total, so whoever changes ticks must correct m_selected first.
void TCDWriteWizardWorkFrame::updateDisplay()
{
    const qint64 capacity = Capacity();
    // setData and setFlags both send itemChanged, which would come back into this function without
    // the flag.
    m_updating = true;
    List->setUpdatesEnabled(false);
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = List->topLevelItem(i);
        const bool on = item->checkState(0) == Qt::Checked;
        item->setData(0, kSizeRole + 1, on);
        // A ticked row stays enabled whatever the total, or the user could not untick it again.
        // The others are enabled only while they still fit.
        const bool enabled =
            on || (capacity > 0 && item->data(0, kSizeRole).toLongLong() + m_selected < capacity);
        const Qt::ItemFlags flags =
            enabled ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled;
        if (flags != item->flags())
            item->setFlags(flags);
    }
    List->setUpdatesEnabled(true);
    m_updating = false;
    // 455 MB on a 700 MB disc gives 65. The test for a capacity above 0 avoids a division by zero
    // before a size is chosen.
    m_percentFilled =
        m_selected > 0 && capacity > 0 ? int(qRound(double(m_selected) / double(capacity) * 100.0)) : 0;
    Gauge->setValue(qMin(m_percentFilled, Gauge->maximum()));
    PercentValue->setText(QString::number(m_percentFilled) + QLatin1Char('%'));
    SelectionSizeValue->setText(TCDWriteClass::FormatSize(true, m_selected));
    updateWizard();
}

// Also reached while another page is shown, for instance by SetMode from SetWorkMode; the page
// test keeps that from switching the visible page's Next button. The page is recognised by its
// object name, which the constructor sets before anything calls this.
void TCDWriteWizardWorkFrame::updateWizard()
{
    try {
        IWizardMainForm *wizard = GetWizard();
        if (wizard && wizard->IsCurrentPage(objectName())) {
            wizard->SetNextEnabled(CanEnableNext());
            wizard->SetFinishCaption(false);
        }
    } catch (const EIntfCastError &) {
        // A page on its own (tests, previews) has no wizard to tell.
    }
}

// Rows come in list order, with the path read from the item's text. That text is the page's record
// of the path, which is why RenameRow changes it there.
QList<TCompilationRow> TCDWriteWizardWorkFrame::CheckedRows() const
{
    QList<TCompilationRow> rows;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = List->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            rows.append({item->text(0), item->data(0, kSizeRole).toLongLong()});
    }
    return rows;
}

// Called after a move, when the old path is gone; without it a return to this page would hand on
// paths that no longer exist. Ticks and sizes stay, so the total is still right.
void TCDWriteWizardWorkFrame::RenameRow(const QString &oldPath, const QString &newPath)
{
    m_updating = true;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        if (List->topLevelItem(i)->text(0) == oldPath)
            List->topLevelItem(i)->setText(0, newPath);
    m_updating = false;
}

// ---- page 3

TCDWriteWizardMoveFrame::TCDWriteWizardMoveFrame(QWidget *owner)
    : TAbstractWizardPageFrame(owner), m_writeClass(std::make_unique<TCDWriteClass>())
{
    setObjectName(QStringLiteral("CDWriteWizardMoveFrame"));
    auto *layout = new QVBoxLayout(Content());
    List = makeRowList(Content(), QStringLiteral("MoveList"));
    layout->addWidget(List, 1);
    auto *destination = new QHBoxLayout;
    destination->addWidget(
        makeLabel(Content(), QStringLiteral("DestinationLabel"), QStringLiteral("Destination:")));
    DestinationEdit = new QLineEdit(Content());
    DestinationEdit->setObjectName(QStringLiteral("DestinationEdit"));
    destination->addWidget(DestinationEdit, 1);
    BrowseButton = makeButton(Content(), QStringLiteral("BrowseButton"), QStringLiteral("Browse"));
    destination->addWidget(BrowseButton);
    layout->addLayout(destination);
    connect(BrowseButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(DestinationEdit, &QLineEdit::textChanged, this, [this] { validate(); });
}

bool TCDWriteWizardMoveFrame::CanEnableNext()
{
    const QString destination = DestinationEdit->text();
    return !destination.isEmpty() && QFileInfo(destination).isDir();
}

// Drops the rows of an earlier visit but leaves the destination text, so the user finds it again
// after Back.
void TCDWriteWizardMoveFrame::SetMode(int mode)
{
    m_writeClass = std::make_unique<TCDWriteClass>();
    m_mode = mode;
    m_rows.clear();
    List->clear();
    setNameCaption(List, mode);
    validate();
}

// m_rows and the list grow together: row i of one is item i of the other. MoveItems relies on that
// when it writes a new path into both.
void TCDWriteWizardMoveFrame::AddRow(const QString &path, qint64 size)
{
    m_rows.append({path, size});
    List->addTopLevelItem(makeRowItem(path, size));
}

void TCDWriteWizardMoveFrame::browse()
{
    TCLVFolderDialog dialog(this);
    dialog.Folder = DestinationEdit->text();
    if (dialog.Execute(this))
        DestinationEdit->setText(dialog.Folder);
    // textChanged stays silent when the chosen folder equals the text, so the check is run once
    // more here.
    validate();
}

// Tells the wizard about Next only while this page is the current one. A page without a wizard
// makes GetWizard throw, which is ignored since there is then no button to set.
void TCDWriteWizardMoveFrame::validate()
{
    try {
        IWizardMainForm *wizard = GetWizard();
        if (wizard && wizard->IsCurrentPage(objectName()))
            wizard->SetNextEnabled(CanEnableNext());
    } catch (const EIntfCastError &) {
    }
}

// Moves the listed paths and returns the old and new path of each one that moved, for the
// compilation page to rename its rows. Rows already in the destination, failed ones and a missing
// folder give no pair.
QList<QPair<QString, QString>> TCDWriteWizardMoveFrame::MoveItems()
{
    QList<QPair<QString, QString>> moved;
    QString destination = DestinationEdit->text();
    while (destination.size() > 1 && destination.endsWith(QLatin1Char('/')))
        destination.chop(1);
    // Tested again although Next asked for it, because the folder can vanish in between.
    if (destination.isEmpty() || !QFileInfo(destination).isDir()) {
        MessageService::ShowError(CDWriteTexts::Text(19));
        return moved;
    }
    QStringList sources;
    // Skipped rows make the two numberings differ, so rowOf leads from a result back to its row.
    // If row 1 of three is already there, sources holds rows 0 and 2, and result 1 belongs to row
    // 2.
    QList<int> rowOf;
    for (int i = 0; i < m_rows.size(); ++i) {
        // Already there (a second pass after Back): nothing to move.
        if (QFileInfo(m_rows[i].Path).absolutePath() == QFileInfo(destination).absoluteFilePath())
            continue;
        sources << m_rows[i].Path;
        rowOf << i;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With Rename, a name already taken at the destination can lead to a different one, so the new
    // path is read from result.Target and not put together from the old name.
    const FileOps::TResults results = FileOps::Move(sources, destination, FileOps::TCollision::Rename);
    QApplication::restoreOverrideCursor();
    for (int i = 0; i < results.size() && i < rowOf.size(); ++i) {
        const FileOps::TItemResult &result = results[i];
        // A path that failed to move stays in m_rows as it was and is written from its old place.
        if (!result.Succeeded() || result.Target.isEmpty())
            continue;
        TCompilationRow &row = m_rows[rowOf[i]];
        moved.append({row.Path, result.Target});
        row.Path = result.Target;
        if (QTreeWidgetItem *item = List->topLevelItem(rowOf[i]))
            item->setText(0, result.Target);
    }
    const QString failures = FileOps::FailureText(results);
    if (!failures.isEmpty())
        MessageService::ShowError(failures);
    return moved;
}

// ---- advanced settings

TCDWriteWizardAdvancedDialog::TCDWriteWizardAdvancedDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("CDWriteWizardAdvancedDialog"));
    setWindowTitle(QStringLiteral("Advanced Settings"));
    auto *layout = new QVBoxLayout(this);
    auto *title = makeLabel(this, QStringLiteral("TitleLabel"),
                            QStringLiteral("Control the settings for the CD-Writing"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(
        makeLabel(this, QStringLiteral("SubtitleLabel"),
                  QStringLiteral("You can do a test-write before you proceed with the actual burning")));
    auto *form = new QFormLayout;
    DeviceCombo = new QComboBox(this);
    DeviceCombo->setObjectName(QStringLiteral("DeviceCombo"));
    form->addRow(makeLabel(this, QStringLiteral("DeviceLabel"), QStringLiteral("CD device")), DeviceCombo);
    SpeedCombo = new QComboBox(this);
    SpeedCombo->setObjectName(QStringLiteral("SpeedCombo"));
    // Settings() hands the chosen text to DiscBurner::SpeedFromLabel, so a label changed here must
    // be one that function can read.
    SpeedCombo->addItems({QStringLiteral("Max"), QStringLiteral("24x"), QStringLiteral("12x"),
                          QStringLiteral("6x"), QStringLiteral("4x"), QStringLiteral("2x"),
                          QStringLiteral("1x")});
    form->addRow(makeLabel(this, QStringLiteral("SpeedLabel"), QStringLiteral("Writing speed")), SpeedCombo);
    layout->addLayout(form);
    CloseCheckBox = new QCheckBox(QStringLiteral("Close CD/DVD (no further writing possible)"), this);
    CloseCheckBox->setObjectName(QStringLiteral("CloseCheckBox"));
    CloseCheckBox->setChecked(true);
    TestWriteCheckBox = new QCheckBox(QStringLiteral("Test write"), this);
    TestWriteCheckBox->setObjectName(QStringLiteral("TestWriteCheckBox"));
    EjectCheckBox = new QCheckBox(QStringLiteral("Eject CD/DVD after successful write"), this);
    EjectCheckBox->setObjectName(QStringLiteral("EjectCheckBox"));
    layout->addWidget(CloseCheckBox);
    layout->addWidget(TestWriteCheckBox);
    layout->addWidget(EjectCheckBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OkButton = makeButton(this, QStringLiteral("OkButton"), QStringLiteral("OK"));
    OkButton->setDefault(true);
    CancelButton = makeButton(this, QStringLiteral("CancelButton"), QStringLiteral("Cancel"));
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The name is what the user sees, the address what the writer needs, stored as the entry's data.
// An empty list selects index -1, which makes DriveAddress return an empty string; WriteDisc takes
// that for no writer.
void TCDWriteWizardAdvancedDialog::SetDrives(const QList<DiscBurner::TDrive> &writers)
{
    DeviceCombo->clear();
    for (const DiscBurner::TDrive &drive : writers)
        DeviceCombo->addItem(drive.Name, drive.Address);
    DeviceCombo->setCurrentIndex(writers.isEmpty() ? -1 : 0);
}

QString TCDWriteWizardAdvancedDialog::DriveAddress() const
{
    return DeviceCombo->currentData().toString();
}

DiscBurner::TWriteSettings TCDWriteWizardAdvancedDialog::Settings() const
{
    DiscBurner::TWriteSettings settings;
    settings.SpeedKBs = DiscBurner::SpeedFromLabel(SpeedCombo->currentText());
    settings.CloseDisc = CloseCheckBox->isChecked();
    settings.TestWrite = TestWriteCheckBox->isChecked();
    settings.Eject = EjectCheckBox->isChecked();
    return settings;
}

// ---- progress

TCDWriteWizardProgressDialog::TCDWriteWizardProgressDialog(QWidget *owner, DiscBurner::IDiscWriter &writer)
    : QDialog(owner), m_writer(writer)
{
    // The dialog keeps a reference to the writer and does not own it, so the writer has to live
    // longer; the write page sees to that by its order of resets.
    setObjectName(QStringLiteral("CDWriteWizardProgressDialog"));
    setWindowTitle(QStringLiteral("Burn Progress"));
    auto *layout = new QVBoxLayout(this);
    auto *header = makeLabel(this, QStringLiteral("HeaderLabel"), QStringLiteral("Writing data to the disc"));
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    layout->addWidget(header);
    layout->addWidget(
        makeLabel(this, QStringLiteral("HeaderInfoLabel"),
                  QStringLiteral("This operation might take a while, depending on your CD/DVD burner")));
    auto *grid = new QGridLayout;
    ProgressLabel = makeLabel(this, QStringLiteral("BurnProgressLabel"), QStringLiteral("Burn progress"));
    grid->addWidget(ProgressLabel, 0, 0);
    BurnBar = new QProgressBar(this);
    BurnBar->setObjectName(QStringLiteral("BurnBar"));
    // Thousandths give the bar a finer step than the whole percents in the label.
    BurnBar->setRange(0, 1000);
    BurnBar->setValue(0);
    BurnBar->setTextVisible(false);
    grid->addWidget(BurnBar, 0, 1);
    BurnPercent = makeLabel(this, QStringLiteral("BurnPercent"), QStringLiteral("0%"));
    grid->addWidget(BurnPercent, 0, 2);
    grid->addWidget(makeLabel(this, QStringLiteral("BufferLabel"), QStringLiteral("Buffer")), 1, 0);
    BufferBar = new QProgressBar(this);
    BufferBar->setObjectName(QStringLiteral("BufferBar"));
    BufferBar->setRange(0, 100);
    BufferBar->setValue(0);
    BufferBar->setTextVisible(false);
    grid->addWidget(BufferBar, 1, 1);
    BufferPercent = makeLabel(this, QStringLiteral("BufferPercent"), QStringLiteral("0%"));
    grid->addWidget(BufferPercent, 1, 2);
    grid->addWidget(makeLabel(this, QStringLiteral("SpeedCaption"), QStringLiteral("Write Speed:")), 2, 0);
    SpeedValue = makeLabel(this, QStringLiteral("SpeedValue"), QString());
    grid->addWidget(SpeedValue, 2, 1);
    grid->addWidget(makeLabel(this, QStringLiteral("ElapsedCaption"), QStringLiteral("Elapsed time:")), 3, 0);
    ElapsedValue = makeLabel(this, QStringLiteral("ElapsedValue"), QStringLiteral("00:00:00"));
    grid->addWidget(ElapsedValue, 3, 1);
    layout->addLayout(grid);
    FileLabel = makeLabel(this, QStringLiteral("FileLabel"), QString());
    layout->addWidget(FileLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    AbortButton = makeButton(this, QStringLiteral("AbortButton"), QStringLiteral("Abort"));
    buttons->addWidget(AbortButton);
    layout->addLayout(buttons);
    Timer = new QTimer(this);
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { tick(); });
    connect(AbortButton, &QPushButton::clicked, this, [this] { reject(); });
}

// Has to be called before exec. Clearing m_started lets the next show event start a write, so the
// same dialog can serve a second try; clearing m_completed keeps an earlier success from being
// reported again.
void TCDWriteWizardProgressDialog::SetJob(const QString &volumeId, const DiscBurner::TWriteSettings &settings)
{
    m_volumeId = volumeId;
    m_settings = settings;
    m_started = false;
    m_completed = false;
}

// Abort, Escape and the close button end here. During a write the writer is only asked to stop and
// the dialog stays open; tick later sees IsDone, and writeDone clears m_writing before it closes
// the dialog.
void TCDWriteWizardProgressDialog::reject()
{
    if (m_writing) {
        m_writer.Abort();
        return;
    }
    QDialog::reject();
}

void TCDWriteWizardProgressDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        // After the modal loop runs, so the boxes below sit on top of this dialog.
        QTimer::singleShot(0, this, [this] { start(); });
    }
}

// Runs the steps up to the write in a fixed order: the image is prepared first, since its size
// decides whether a disc has enough room, then a disc is awaited, then the write starts. Each
// failure stops the timer and returns with m_writing still false, so Abort then closes the dialog.
void TCDWriteWizardProgressDialog::start()
{
    SpeedValue->setText(DiscBurner::SpeedLabel(m_writer.WriteSpeedKBs()));
    m_startTime = QDateTime::currentDateTime();
    // Started before the preparation so the clock runs from the beginning; until m_writing is set,
    // tick updates the elapsed time and nothing else.
    Timer->start();
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool prepared = m_writer.PrepareImage(m_volumeId, error);
    QApplication::restoreOverrideCursor();
    if (!prepared) {
        Timer->stop();
        MessageService::ShowError(error);
        return;
    }
    // Repeats until a disc is ready with at least as many free blocks as the image has; an exact
    // fit is enough. Retry asks the unit again, so a disc changed in the meantime is seen.
    for (;;) {
        QString reason;
        const bool ready = m_writer.UnitReady(5000, reason);
        if (ready && m_writer.FreeBlocks() >= m_writer.ImageBlocks())
            break;
        const QString text =
            ready ? QStringLiteral(
                        "There is not enough space on the disc, please insert a disc with enough space.")
                  : (reason.isEmpty() ? CDWriteTexts::Text(22) : reason);
        if (!CDWriteTexts::AskRetry(this, text)) {
            Timer->stop();
            m_writer.ClearCompilation();
            return;
        }
    }
    // One block counts as 2048 bytes: an image of 1000 blocks gives 2048000. tick divides the
    // bytes written by this total.
    m_totalBytes = m_writer.ImageBlocks() * 2048;
    if (!m_writer.StartWrite(m_settings, error)) {
        Timer->stop();
        m_writer.ClearCompilation();
        MessageService::ShowError(CDWriteTexts::Text(15) +
                                  (error.isEmpty() ? QString() : QLatin1Char('\n') + error));
        return;
    }
    // Set only after a successful start: from here tick polls the writer and reject aborts instead
    // of closing.
    m_writing = true;
}

void TCDWriteWizardProgressDialog::tick()
{
    // Taken from the start time and not counted in ticks, so late timer events do not falsify it.
    // 3725 seconds give 01:02:05.
    const qint64 seconds = m_startTime.secsTo(QDateTime::currentDateTime());
    ElapsedValue->setText(QStringLiteral("%1:%2:%3")
                              .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                              .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(seconds % 60, 2, 10, QLatin1Char('0')));
    if (!m_writing)
        return;
    const qint64 written = m_writer.BytesWritten();
    // Multiplied before dividing, as whole numbers would otherwise give 0 until the end: 343000000
    // of 700000000 bytes give 490, shown as 49%. The clamp holds the value in the bar's range.
    const int permille =
        m_totalBytes > 0 ? int(std::clamp<qint64>(written * 1000 / m_totalBytes, 0, 1000)) : 0;
    BurnBar->setValue(permille);
    BurnPercent->setText(QString::number(permille / 10) + QLatin1Char('%'));
    const int buffer = qBound(0, m_writer.BufferFillPercent(), 100);
    BufferBar->setValue(buffer);
    BufferPercent->setText(QString::number(buffer) + QLatin1Char('%'));
    const QString file = m_writer.CurrentFile();
    FileLabel->setText(file.isEmpty() ? QString() : QStringLiteral("File: ") + QFileInfo(file).fileName());
    if (m_writer.Finalizing())
        ProgressLabel->setText(CDWriteTexts::Text(18));
    QString error;
    if (m_writer.IsDone(error))
        writeDone(error);
}

// Ends the job once the writer reports it done; an empty error means success. A failed write
// releases the disc without ejecting, a successful one follows the Eject setting.
void TCDWriteWizardProgressDialog::writeDone(const QString &error)
{
    // Stopped before a message appears, because a message box runs its own event loop, in which
    // tick could fire and end the job again. m_writing is cleared for reject, which would
    // otherwise abort rather than close.
    Timer->stop();
    m_writing = false;
    m_writer.ClearCompilation();
    if (!error.isEmpty()) {
        m_writer.ReleaseDisc(false);
        MessageService::ShowError(CDWriteTexts::Text(17) + error);
        reject();
        return;
    }
    BurnBar->setValue(1000);
    BurnPercent->setText(QStringLiteral("100%"));
    m_writer.ReleaseDisc(m_settings.Eject);
    // WriteDisc reads this after exec returns. A test write counts as completed too and so
    // finishes the wizard as well.
    m_completed = true;
    MessageService::ShowInformation(CDWriteTexts::Text(m_settings.TestWrite ? 23 : 16));
    accept();
}

// ---- page 4

TCDWriteWizardBurnFrame::TCDWriteWizardBurnFrame(QWidget *owner)
    : TAbstractWizardPageFrame(owner), m_writeClass(std::make_unique<TCDWriteClass>())
{
    setObjectName(QStringLiteral("CDWriteWizardBurnFrame"));
    auto *layout = new QVBoxLayout(Content());
    List = makeRowList(Content(), QStringLiteral("BurnList"));
    layout->addWidget(List, 1);
    auto *grid = new QGridLayout;
    grid->addWidget(makeLabel(Content(), QStringLiteral("TotalSizeLabel"), QStringLiteral("Total size")), 0,
                    0);
    TotalSizeValue =
        makeLabel(Content(), QStringLiteral("TotalSizeValue"), TCDWriteClass::FormatSize(true, 0));
    grid->addWidget(TotalSizeValue, 0, 1);
    grid->addWidget(makeLabel(Content(), QStringLiteral("LabelLabel"), QStringLiteral("CD label")), 1, 0);
    LabelEdit = new QLineEdit(Content());
    LabelEdit->setObjectName(QStringLiteral("LabelEdit"));
    LabelEdit->setMaxLength(32); // the longest volume id a disc holds
    grid->addWidget(LabelEdit, 1, 1);
    SettingsButton = makeButton(Content(), QStringLiteral("SettingsButton"), QStringLiteral("Settings..."));
    grid->addWidget(SettingsButton, 1, 2);
    layout->addLayout(grid);
    connect(SettingsButton, &QPushButton::clicked, this, [this] {
        if (m_advanced)
            m_advanced->exec();
    });
}

TCDWriteWizardBurnFrame::~TCDWriteWizardBurnFrame()
{
    // The dialogs use the writer; they go first.
    m_progress.reset();
    m_advanced.reset();
    m_writer.reset();
}

// Has to run before the rows are added, as it clears them. Each visit gets a new writer and new
// dialogs, so settings chosen on an earlier visit are gone, while the label text stays.
void TCDWriteWizardBurnFrame::Prepare(int mode, bool moved)
{
    // The dialogs go before the writer is replaced; the progress dialog would otherwise hold a
    // reference to a deleted object.
    m_progress.reset();
    m_advanced.reset();
    m_writer = DiscBurner::CreateWriter();
    m_writeClass = std::make_unique<TCDWriteClass>();
    // The dialogs have this page as parent and a unique_ptr as owner. They are not deleted twice,
    // because a QObject leaves its parent's list when it is destroyed.
    m_advanced = std::make_unique<TCDWriteWizardAdvancedDialog>(this);
    m_progress = std::make_unique<TCDWriteWizardProgressDialog>(this, *m_writer);
    QList<DiscBurner::TDrive> writers;
    QString error;
    {
        // The search takes seconds; the window keeps painting under the hourglass.
        const TBusyCursor wait;
        // User input is left out so that a click on Back or Next cannot start another page change
        // while Prepare is still running.
        const auto waiting = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        for (const DiscBurner::TDrive &drive : m_writer->ScanDrives(waiting, error))
            if (drive.CanWrite())
                writers << drive;
    }
    m_advanced->SetDrives(writers);
    if (!error.isEmpty())
        MessageService::ShowError(error);
    m_totalSize = 0;
    m_mode = mode;
    m_moved = moved;
    m_rows.clear();
    List->clear();
    setNameCaption(List, mode);
    TotalSizeValue->setText(TCDWriteClass::FormatSize(true, 0));
}

// Adds to a running total that Prepare sets to 0, so the sum covers the rows of this visit.
void TCDWriteWizardBurnFrame::AddRow(const QString &path, qint64 size)
{
    m_rows.append({path, size});
    List->addTopLevelItem(makeRowItem(path, size));
    m_totalSize += size;
    TotalSizeValue->setText(TCDWriteClass::FormatSize(true, m_totalSize));
}

// Returns true only when the progress dialog reports a completed write. A missing writer, a no to
// the question or a drive that cannot be selected ends it earlier with false, and Finish can be
// pressed again.
bool TCDWriteWizardBurnFrame::WriteDisc()
{
    if (!m_writer || !m_advanced || !m_progress)
        return false;
    // Rows from an earlier try would otherwise be added a second time.
    m_writer->ClearCompilation();
    // Without a writer the question could never lead anywhere.
    const QString address = m_advanced->DriveAddress();
    if (address.isEmpty()) {
        MessageService::ShowError(CDWriteTexts::Text(24));
        return false;
    }
    // Read once, so the question and the job below speak of the same settings.
    const DiscBurner::TWriteSettings settings = m_advanced->Settings();
    if (!MessageService::AskYesNo(CDWriteTexts::Text(settings.TestWrite ? 3 : 4)))
        return false;
    QString error;
    if (!m_writer->SelectDrive(address, error)) {
        MessageService::ShowError(error);
        return false;
    }
    // In mode 0 the last part of the path becomes the folder's name on the disc: "/music/Jazz" is
    // added as "Jazz".
    for (const TCompilationRow &row : std::as_const(m_rows)) {
        if (m_mode == 0)
            m_writer->AddFolder(QFileInfo(row.Path).fileName(), row.Path);
        else
            m_writer->AddFile(row.Path);
    }
    m_progress->SetJob(LabelEdit->text(), settings);
    m_progress->exec();
    return m_progress->Completed();
}
