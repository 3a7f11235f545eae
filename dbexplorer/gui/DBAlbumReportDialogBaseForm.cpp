/*
 * Shows a list of albums with check boxes and exports the checked ones to an HTML page. The caller
 * adds albums with AddAlbum and then calls FillList; from then on row i of the list stands for
 * entry i of m_items, and CheckedItems relies on that. Changes to the checks run updateSelection
 * and changes to the destination run updateOK, which between them enable the buttons. Creating and
 * previewing both go through WriteReport and handle the errors it throws.
 */
#include "DBAlbumReportDialogBaseForm.h"

#include "controls/CLVHTMLColorEdit.h"
#include "database/core/DatabaseError.h"
#include "database/gui/DatabaseGuiContext.h"
#include "database/gui/GeneralDataModule.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/HtmlView.h"
#include "mainwindow/gui/ToolFactory.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace {

constexpr int kSettingsPage = 32;
const char *const kCategory = "DBAlbumReportDialogBaseForm";

// The dialog constructed last, or null. It does not fall back to an earlier dialog: with A and
// then B open, destroying B leaves null even though A still exists.
TDBAlbumReportDialogBaseForm *g_current = nullptr;

// A stored colour ($00BBGGRR) as six hex digits RRGGBB.
QString htmlColour(qint32 stored)
{
    // Red sits in the lowest byte of the stored value, so the bytes are picked from low to high.
    // For 0x00FF8040 that gives red 0x40, green 0x80 and blue 0xFF, hence 4080FF. The top byte is
    // ignored.
    return TCLVHTMLColorEditBase::ColorToHTMLColor(
        QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF));
}

QString miscText(int id, const char *fallback)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), id,
                                                    QString::fromUtf8(fallback));
}

} // namespace

TDBAlbumReportDialogBaseForm *TDBAlbumReportDialogBaseForm::Current()
{
    return g_current;
}

// buildForm has to run before the two update calls, since they use the widgets it creates. The
// list and the destination are still empty here, so Preview and the create button start disabled.
TDBAlbumReportDialogBaseForm::TDBAlbumReportDialogBaseForm(TSqlConnection &library, QWidget *owner)
    : TDialogBaseForm(owner), m_library(library)
{
    g_current = this;
    setObjectName(QStringLiteral("DBAlbumReportDialogBaseForm"));
    setWindowTitle(QStringLiteral("Album Report"));
    // An empty result means the user cancelled; browse then leaves the destination as it was.
    Dialogs.SaveFileName = [](QWidget *parent, const QString &current) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Select a filename"), current,
                                            QStringLiteral("HTML Files (*.html)"));
    };
    // Cancelling gives no value, while OK on an empty field gives an empty string. selectByText
    // treats both as a request to change nothing.
    Dialogs.AskText = [](QWidget *parent, const QString &caption,
                         const QString &prompt) -> std::optional<QString> {
        bool ok = false;
        const QString typed =
            QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return std::nullopt;
        return typed;
    };
    buildForm();
    ReadSettings();
    updateSelection();
    updateOK();
}

TDBAlbumReportDialogBaseForm::~TDBAlbumReportDialogBaseForm()
{
    // A newer dialog may have taken over the pointer, and destroying an older one must not clear
    // it.
    if (g_current == this)
        g_current = nullptr;
}

QString TDBAlbumReportDialogBaseForm::text(int id, const char *fallback) const
{
    return TTranslationEngine::Create()->GetTextDef(QString::fromLatin1(kCategory), id,
                                                    QString::fromUtf8(fallback));
}

void TDBAlbumReportDialogBaseForm::buildForm()
{
    ATTitlePanel->SetTitle(QStringLiteral("Export the album list to HTML"));
    ATTitlePanel->SetCaption(QStringLiteral("Select which albums to export by checking the items below."));

    // Creates an action owned by the dialog, stores it in the given member and connects it to a
    // method without arguments. The pointer is taken by reference because the member is assigned
    // here.
    const auto action = [this](QAction *&target, const char *name, const char *caption,
                               void (TDBAlbumReportDialogBaseForm::*run)()) {
        target = new QAction(QString::fromUtf8(caption), this);
        target->setObjectName(QString::fromLatin1(name));
        connect(target, &QAction::triggered, this, run);
    };
    action(actBrowse, "actBrowse", "Browse", &TDBAlbumReportDialogBaseForm::browse);
    action(actSettings, "actSettings", "Settings...", &TDBAlbumReportDialogBaseForm::settings);
    action(actPreview, "actPreview", "Preview", &TDBAlbumReportDialogBaseForm::preview);
    actAll = new QAction(QStringLiteral("All"), this);
    actAll->setObjectName(QStringLiteral("actAll"));
    connect(actAll, &QAction::triggered, this, [this] { checkAll(true); });
    actNone = new QAction(QStringLiteral("None"), this);
    actNone->setObjectName(QStringLiteral("actNone"));
    connect(actNone, &QAction::triggered, this, [this] { checkAll(false); });
    // The match kind is captured by value, so three actions can share selectByText and differ only
    // in the test they ask for.
    const auto select = [this](QAction *&target, const char *name, const char *caption, TMatch match) {
        target = new QAction(QString::fromUtf8(caption), this);
        target->setObjectName(QString::fromLatin1(name));
        connect(target, &QAction::triggered, this, [this, match] { selectByText(match); });
    };
    select(actSelectStartingWith, "actSelectStartingWith", "Select Items Starting With...",
           TMatch::StartsWith);
    select(actSelectContains, "actSelectContains", "Select Items Containing...", TMatch::Contains);
    select(actSelectNotContains, "actSelectNotContains", "Select Items That Not Contains...",
           TMatch::NotContains);

    auto *grid = new QGridLayout(ClientArea);
    ItemsCheckListBox = new QListWidget(ClientArea);
    ItemsCheckListBox->setObjectName(QStringLiteral("ItemsCheckListBox"));
    grid->addWidget(ItemsCheckListBox, 0, 0, 1, 3);
    SelectionLabel = new QLabel(ClientArea);
    SelectionLabel->setObjectName(QStringLiteral("SelectionLabel"));
    grid->addWidget(SelectionLabel, 1, 0);
    auto *selectRow = new QHBoxLayout();
    // Only the caption and the click are taken from the action, and the caption just once. The
    // enabled state is not linked, which is why updateSelection sets both actPreview and
    // PreviewButton.
    const auto button = [this](QPushButton *&target, const char *name, QAction *run) {
        target = new QPushButton(run ? run->text() : QString(), ClientArea);
        target->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the
        // destination field could then press one of these.
        target->setAutoDefault(false);
        if (run)
            connect(target, &QPushButton::clicked, run, &QAction::trigger);
    };
    button(AllButton, "AllButton", actAll);
    button(NoneButton, "NoneButton", actNone);
    // This button has no action of its own: it gets its text separately, and pressing it opens the
    // menu with the three text selections.
    button(SelectButton, "SelectButton", nullptr);
    SelectButton->setText(miscText(50, "Select"));
    SelectMenu = new QMenu(SelectButton);
    SelectMenu->addActions({actSelectStartingWith, actSelectContains, actSelectNotContains});
    SelectButton->setMenu(SelectMenu);
    selectRow->addStretch(1);
    selectRow->addWidget(AllButton);
    selectRow->addWidget(NoneButton);
    selectRow->addWidget(SelectButton);
    grid->addLayout(selectRow, 1, 1, 1, 2);
    DestinationLabel = new QLabel(QStringLiteral("&Destination filename:"), ClientArea);
    DestinationLabel->setObjectName(QStringLiteral("DestinationLabel"));
    grid->addWidget(DestinationLabel, 2, 0, 1, 3);
    DestinationDirectoryEdit = new QLineEdit(ClientArea);
    DestinationDirectoryEdit->setObjectName(QStringLiteral("DestinationDirectoryEdit"));
    DestinationLabel->setBuddy(DestinationDirectoryEdit);
    grid->addWidget(DestinationDirectoryEdit, 3, 0, 1, 2);
    button(BrowseButton, "BrowseButton", actBrowse);
    grid->addWidget(BrowseButton, 3, 2);

    button(SettingsButton, "SettingsButton", actSettings);
    button(PreviewButton, "PreviewButton", actPreview);
    ButtonLayout->insertWidget(0, SettingsButton);
    ButtonLayout->insertWidget(1, PreviewButton);
    AddOKCancelButtons(CreateReportButton, CancelButton);
    CreateReportButton->setObjectName(QStringLiteral("CreateReportButton"));
    // A click must not close the dialog directly. createReport calls accept itself once the page
    // is written, so the dialog stays open after an error.
    disconnect(CreateReportButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CreateReportButton, &QPushButton::clicked, this, &TDBAlbumReportDialogBaseForm::createReport);

    connect(ItemsCheckListBox, &QListWidget::itemChanged, this,
            &TDBAlbumReportDialogBaseForm::updateSelection);
    connect(DestinationDirectoryEdit, &QLineEdit::textChanged, this, &TDBAlbumReportDialogBaseForm::updateOK);

    // Comes last so that all widgets and actions already exist. The constructor calls
    // updateSelection after this, so the counted text in SelectionLabel is set after the
    // translation.
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
}

// Starts from default settings, so nothing of an earlier read survives, and the defaults remain
// when there is no global object. It runs at construction and again after the settings dialog is
// accepted.
void TDBAlbumReportDialogBaseForm::ReadSettings()
{
    m_settings = TAlbumReportSettings();
    TZvGlobal *global = ZvGlobal();
    if (!global)
        return;
    TRegZelvar &store = global->Settings();
    m_settings.IncludeDetails = store.GetDBEARIncludeDetails();
    m_settings.UseSymbols = store.GetDBEARUseSymbols();
    m_settings.TitleItem = store.GetDBEARTitleItem();
    m_settings.DetailFormat = store.GetDBEARDetailFormat();
    m_settings.RowColoring = store.GetDBEARRowColoring();
    m_settings.OddColor = htmlColour(store.GetDBEAROddColor());
    m_settings.EvenColor = htmlColour(store.GetDBEAREvenColor());
}

// Only stores the album; it gets a row, and can be checked, after the next FillList.
void TDBAlbumReportDialogBaseForm::AddAlbum(qint32 pictureId, const QString &title, const QString &artist,
                                            qint32 numFiles, qint32 sizeMB, qint32 lengthSeconds,
                                            qint64 bytes)
{
    m_items.append({pictureId, title, artist, numFiles, sizeMB, lengthSeconds, bytes});
}

// Rebuilds all rows in the order of m_items, each unchecked, so checks made earlier are lost.
// Sorting the rows or leaving one out here would make CheckedItems return the wrong albums.
void TDBAlbumReportDialogBaseForm::FillList()
{
    // Setting flags and check states would otherwise emit itemChanged and recount the whole list
    // for each row. One explicit call at the end replaces those recounts.
    const QSignalBlocker quiet(ItemsCheckListBox);
    ItemsCheckListBox->clear();
    for (const TAlbumReportItem &item : std::as_const(m_items)) {
        auto *line = new QListWidgetItem(item.Artist + QStringLiteral(" - ") + item.Title, ItemsCheckListBox);
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        line->setCheckState(Qt::Unchecked);
    }
    updateSelection();
}

QList<TAlbumReportItem> TDBAlbumReportDialogBaseForm::CheckedItems() const
{
    QList<TAlbumReportItem> checked;
    // Both bounds are needed because albums may have been added since the list was filled. With 3
    // rows and 5 albums, only the first 3 albums are looked at.
    for (int i = 0; i < ItemsCheckListBox->count() && i < m_items.size(); ++i)
        if (ItemsCheckListBox->item(i)->checkState() == Qt::Checked)
            checked << m_items.at(i);
    return checked;
}

void TDBAlbumReportDialogBaseForm::updateSelection()
{
    int checked = 0;
    for (int i = 0; i < ItemsCheckListBox->count(); ++i)
        if (ItemsCheckListBox->item(i)->checkState() == Qt::Checked)
            ++checked;
    const int listed = ItemsCheckListBox->count();
    // The wording depends on the number of rows, not on the number checked: one checked row out of
    // five reads "1 of 5 items selected", and one unchecked row alone reads "0 of 1 item
    // selected".
    SelectionLabel->setText(FormatLogText(listed == 1 ? miscText(104, "%d of %d item selected")
                                                      : miscText(49, "%d of %d items selected"),
                                          {checked, listed}));
    actPreview->setEnabled(checked > 0);
    PreviewButton->setEnabled(checked > 0);
}

void TDBAlbumReportDialogBaseForm::updateOK()
{
    const QString destination = DestinationDirectoryEdit->text().trimmed();
    // The folder must exist and a file name must follow it; the file itself need not exist. With
    // an existing /tmp, "/tmp/a.html" passes, while "/tmp/" fails because its file name is empty.
    // A bare "a.html" is tested against the current directory.
    CreateReportButton->setEnabled(!destination.isEmpty() &&
                                   QFileInfo(QFileInfo(destination).path()).isDir() &&
                                   !QFileInfo(destination).fileName().isEmpty());
}

void TDBAlbumReportDialogBaseForm::checkAll(bool checked)
{
    {
        // The inner block ends the signal blocking before the single recount below.
        const QSignalBlocker quiet(ItemsCheckListBox);
        for (int i = 0; i < ItemsCheckListBox->count(); ++i)
            ItemsCheckListBox->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    updateSelection();
}

// Sets the check of every row anew from the typed text, so earlier checks are replaced and not
// added to. The test ignores case and runs on the whole row text, "Artist - Title", so "starts
// with" really compares the artist. For the row "Abba - Gold", typing "ab" matches as a start,
// while "gold" matches only as contained text.
void TDBAlbumReportDialogBaseForm::selectByText(TMatch match)
{
    const std::optional<QString> typed =
        Dialogs.AskText(this, miscText(47, "Select Items"), miscText(48, "Text:"));
    // An empty text is contained in every row and starts every row, so it would check everything,
    // or nothing for the negated test. It is ignored instead.
    if (typed && !typed->isEmpty()) {
        const QString wanted = typed->toUpper();
        const QSignalBlocker quiet(ItemsCheckListBox);
        for (int i = 0; i < ItemsCheckListBox->count(); ++i) {
            QListWidgetItem *line = ItemsCheckListBox->item(i);
            const QString text = line->text().toUpper();
            bool hit = false;
            switch (match) {
            case TMatch::StartsWith:
                hit = text.startsWith(wanted);
                break;
            case TMatch::Contains:
                hit = text.contains(wanted);
                break;
            case TMatch::NotContains:
                hit = !text.contains(wanted);
                break;
            }
            line->setCheckState(hit ? Qt::Checked : Qt::Unchecked);
        }
    }
    updateSelection();
}

void TDBAlbumReportDialogBaseForm::browse()
{
    const QString file = Dialogs.SaveFileName(this, DestinationDirectoryEdit->text());
    // Setting the text also emits textChanged, so updateOK judges the new destination without
    // being called here.
    if (!file.isEmpty())
        DestinationDirectoryEdit->setText(TAlbumReport::PagePath(file));
}

void TDBAlbumReportDialogBaseForm::settings()
{
    // Settings are read again only after OK; otherwise the report keeps using the values already
    // held in m_settings.
    if (ToolFactory().ExecuteSettingsAtPage(this, kSettingsPage) == QDialog::Accepted)
        ReadSettings();
}

// Writes the checked albums and returns the path that preview opens. The two templates differ in
// the wording for several files and for one; a translation must keep the number and order of their
// placeholders, text, text, number, text, text. Errors are not caught here, so each caller has to
// handle them.
QString TDBAlbumReportDialogBaseForm::WriteReport(const QString &fileName)
{
    TAlbumReport report(m_library, m_settings,
                        text(1, "<span class=\"tit\">%s</span><br>%s<br>%d files, %s, %s"),
                        text(4, "<span class=\"tit\">%s</span><br>%s<br>%d file, %s, %s"));
    // A progress object set on the dialog takes precedence over the program's general one.
    IJobProgress *progress = m_progress;
    if (!progress)
        progress = DatabaseGuiContext().General;
    report.SetProgress(progress, text(2, "Writing the album report..."));
    return report.Write(fileName, CheckedItems());
}

void TDBAlbumReportDialogBaseForm::createReport()
{
    // The button state holds the result of updateOK, so a direct call with an unusable destination
    // ends here as well.
    if (!CreateReportButton->isEnabled())
        return;
    try {
        // Trimmed in the same way as in updateOK, so the path written is the path that was
        // checked.
        WriteReport(DestinationDirectoryEdit->text().trimmed());
    } catch (const EAlbumReportError &e) {
        MessageService::ShowError(e.message());
        return;
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
        return;
    }
    // Reached only when no error was shown, so accept means that the report was written. After a
    // failure the checks and the destination remain for another try.
    MessageService::ShowInformation(text(3, "The album report was written."));
    accept();
}

void TDBAlbumReportDialogBaseForm::preview()
{
    // Without the global object the system's temporary folder is used. The file name is fixed, so
    // each preview replaces the page of the one before.
    const QString folder = ZvGlobal() ? ZvGlobal()->GetTempFolder() : QDir::tempPath();
    QString page;
    try {
        QDir().mkpath(folder);
        page = WriteReport(QDir(folder).filePath(QStringLiteral("~dbar.html")));
    } catch (const EAlbumReportError &e) {
        MessageService::ShowError(e.message());
        return;
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
        return;
    }
    // The window is made on the first successful preview and then reused; as a child of this
    // dialog it is deleted with it.
    if (!PreviewWindow) {
        PreviewWindow = new QDialog(this);
        PreviewWindow->setObjectName(QStringLiteral("AlbumReportPreview"));
        PreviewWindow->setWindowTitle(QStringLiteral("Album Report"));
        auto *layout = new QVBoxLayout(PreviewWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        PreviewView = new THtmlView(PreviewWindow);
        layout->addWidget(PreviewView);
        PreviewWindow->resize(720, 560);
    }
    // The page is shown afresh: the same address would not be read again.
    PreviewView->clear();
    PreviewView->Navigate(page);
    PreviewView->reload();
    PreviewWindow->show();
    // The window may already be open behind another one, in which case show alone would not bring
    // it forward.
    PreviewWindow->raise();
}
