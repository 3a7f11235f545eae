/*
 * Lets the user pick a folder from a tree: a component keeps the settings and the last choice, and
 * builds a modal window from them for each run. Execute selects the stored folder, lets the caller
 * adjust the window, and takes the path back when OK closes it. In the window, tree clicks, root
 * changes and new folders lead to selectionChanged, which updates the path, status text and
 * buttons before it tells the caller. The recurse and filter choices go straight into the
 * component, which must therefore outlive the window. Captions come from "language=text" lists,
 * matched by a Windows language id.
 */
#include "FolderDialog.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include <array>

namespace {

// Longest path, in characters, that the status label shows before ShortenPath cuts it.
constexpr int kStatusLength = 50;

// The languages the default captions know, in the order of the default lists.
constexpr std::array<const char *, 29> kCaptionLanguages = {
    "Default", "0009", "0406", "0407", "0409", "040C", "0410", "0413", "0415", "0416",
    "0807",    "0809", "080C", "0810", "0C07", "0C09", "0C0C", "1007", "1009", "100C",
    "1407",    "1409", "140C", "1809", "180C", "1C09", "2009", "2809", "2C09"};

// Both members point to string literals, so a pair can be returned by value without owning any
// memory. The text is read as UTF-8.
struct CaptionPair {
    const char *newFolder;
    const char *label;
};

// Looks at the last two hex digits, which hold the primary language in these ids: "0C07" and
// "0407" both end in "07" and give German. The comparison needs upper-case digits, and an unknown
// ending gives English.
CaptionPair captionsOf(const QString &language)
{
    const QString primary = language.right(2);
    if (primary == QLatin1String("06"))
        return {"Ny mappe", "Valgt mappe:"};
    if (primary == QLatin1String("07"))
        return {"Neuer Ordner", "Ausgew\u00e4hlter Ordner:"};
    if (primary == QLatin1String("0C"))
        return {"Nouveau Dossier", "Dossier Courant:"};
    if (primary == QLatin1String("10"))
        return {"Nuova Cartella", "Cartella selezionata:"};
    if (primary == QLatin1String("13"))
        return {"Nieuwe map", "Huidige map:"};
    if (primary == QLatin1String("15"))
        return {"Nowy folder", "Bie\u017c\u0105cy folder"};
    if (primary == QLatin1String("16"))
        return {"Nova Pasta", "Pasta Atual:"};
    return {"New folder", "Current folder:"};
}

QStringList defaultCaptions(bool label)
{
    QStringList list;
    for (const char *language : kCaptionLanguages) {
        const QString id = QLatin1String(language);
        // "Default" is no hex id, so it borrows the neutral English id "0009". The entry still
        // carries its own name, as in "Default=New folder".
        const CaptionPair pair = captionsOf(id == QLatin1String("Default") ? QStringLiteral("0009") : id);
        list << id + QLatin1Char('=') + QString::fromUtf8(label ? pair.label : pair.newFolder);
    }
    return list;
}

struct LocaleId {
    QLocale::Language language;
    QLocale::Territory territory;
    int id;
};

// Windows language ids of the locales the default captions cover.
const LocaleId kLocaleIds[] = {
    {QLocale::Danish, QLocale::Denmark, 0x0406},       {QLocale::German, QLocale::Germany, 0x0407},
    {QLocale::German, QLocale::Switzerland, 0x0807},   {QLocale::German, QLocale::Austria, 0x0C07},
    {QLocale::German, QLocale::Luxembourg, 0x1007},    {QLocale::German, QLocale::Liechtenstein, 0x1407},
    {QLocale::English, QLocale::UnitedStates, 0x0409}, {QLocale::English, QLocale::UnitedKingdom, 0x0809},
    {QLocale::English, QLocale::Australia, 0x0C09},    {QLocale::English, QLocale::Canada, 0x1009},
    {QLocale::English, QLocale::NewZealand, 0x1409},   {QLocale::English, QLocale::Ireland, 0x1809},
    {QLocale::English, QLocale::SouthAfrica, 0x1C09},  {QLocale::English, QLocale::Jamaica, 0x2009},
    {QLocale::English, QLocale::Belize, 0x2809},       {QLocale::English, QLocale::TrinidadAndTobago, 0x2C09},
    {QLocale::French, QLocale::France, 0x040C},        {QLocale::French, QLocale::Belgium, 0x080C},
    {QLocale::French, QLocale::Canada, 0x0C0C},        {QLocale::French, QLocale::Switzerland, 0x100C},
    {QLocale::French, QLocale::Luxembourg, 0x140C},    {QLocale::French, QLocale::Monaco, 0x180C},
    {QLocale::Italian, QLocale::Italy, 0x0410},        {QLocale::Italian, QLocale::Switzerland, 0x0810},
    {QLocale::Dutch, QLocale::Netherlands, 0x0413},    {QLocale::Dutch, QLocale::Belgium, 0x0813},
    {QLocale::Polish, QLocale::Poland, 0x0415},        {QLocale::Portuguese, QLocale::Brazil, 0x0416},
    {QLocale::Portuguese, QLocale::Portugal, 0x0816},
};

// Primary language ids, for territories the table above does not list.
const std::pair<QLocale::Language, int> kPrimaryIds[] = {
    {QLocale::Danish, 0x06},  {QLocale::German, 0x07}, {QLocale::English, 0x09}, {QLocale::French, 0x0C},
    {QLocale::Italian, 0x10}, {QLocale::Dutch, 0x13},  {QLocale::Polish, 0x15},  {QLocale::Portuguese, 0x16},
};

QChar separatorOf(const QString &path)
{
    if (path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('/')))
        return QLatin1Char('\\');
    return QLatin1Char('/');
}

} // namespace

// Keeps the first part of the path, puts "..." after it and drops folders from the left until the
// rest fits. "/home/me/Music/Album/Disc 1" at 20 starts with the prefix "/..." of 4 characters;
// the rest shrinks from 26 to 21, 18 and 12, and 4 + 12 is below 20, which gives "/.../Album/Disc
// 1".
QString ShortenPath(const QString &path, int maximum)
{
    const QChar sep = separatorOf(path);
    // Such a path is returned whole or simply cut, without dots: it fits already, the limit leaves
    // no room for them, or it has too few folders to drop. The first two characters are left out
    // of the count so that the leading pair of a network path does not add to it. A negative limit
    // gives an empty text.
    if (path.size() <= maximum || maximum <= 5 || path.mid(2).count(sep) <= 1)
        return path.left(qMax(0, maximum));
    QString rest = path;
    QString prefix;
    // Only a network path ("\\server\share") starts with two separators.
    if (rest.startsWith(QString(2, sep))) {
        prefix = QString(2, sep);
        rest = rest.mid(2);
    }
    prefix += rest.section(sep, 0, 0) + sep + QStringLiteral("...");
    // The first pass must run in any case, since it removes the part that the prefix already
    // holds.
    do {
        const int cut = rest.indexOf(sep);
        rest = rest.mid(cut + 1);
    } while (prefix.size() + rest.size() >= maximum && rest.contains(sep));
    // The separator added here is the one character that the loop's sum leaves out. That is why
    // the loop goes on at equality: a sum of 19 makes a text of 20.
    const QString joined = prefix + sep + rest;
    // Even the last folder alone is too long, so its end is cut. The limit is at least 6 here, and
    // the result has exactly that many characters.
    if (prefix.size() + rest.size() >= maximum)
        return joined.left(maximum - 3) + QStringLiteral("...");
    return joined;
}

// --- component ---

TCLVFolderDialog::TCLVFolderDialog(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("CLVFolderDialog"));
    m_languageId = LanguageIdOf(QLocale::system());
    m_labelCaptions = DefaultLabelCaptions();
    m_newFolderCaptions = DefaultNewFolderCaptions();
    // Needs the language id and both lists, so it comes after them.
    pickCaptions();
}

QStringList TCLVFolderDialog::DefaultLabelCaptions()
{
    return defaultCaptions(true);
}

QStringList TCLVFolderDialog::DefaultNewFolderCaptions()
{
    return defaultCaptions(false);
}

// Looks for the exact language and territory first, then for the language alone. German in Austria
// gives "0C07"; English in India is not in the first table and becomes 0x0400 | 0x09, "0409". A
// language in neither table gives "0000".
QString TCLVFolderDialog::LanguageIdOf(const QLocale &locale)
{
    int id = 0;
    for (const LocaleId &entry : kLocaleIds) {
        if (entry.language == locale.language() && entry.territory == locale.territory()) {
            id = entry.id;
            break;
        }
    }
    if (id == 0) {
        for (const auto &[language, primary] : kPrimaryIds) {
            if (language == locale.language())
                id = 0x0400 | primary;
        }
    }
    // Pads to four digits, so 0x406 becomes "0406", and raises the letters, so "040c" becomes
    // "040C".
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
}

void TCLVFolderDialog::SetLanguageId(const QString &id)
{
    m_languageId = id.toUpper();
    pickCaptions();
}

// The first entry with a matching name wins, and letter case does not matter. With the id "0415",
// the list "Default=Folder", "0407=Ordner" has no match and gives "Folder".
QString TCLVFolderDialog::CaptionForLanguage(const QStringList &list) const
{
    if (list.isEmpty())
        return {};
    auto valueOf = [&list](const QString &name, QString *value) {
        for (const QString &entry : list) {
            // Splits at the first "=", so the text itself may hold more of them. An entry without
            // one is passed over.
            const int eq = entry.indexOf(QLatin1Char('='));
            if (eq >= 0 && entry.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
                *value = entry.mid(eq + 1);
                return true;
            }
        }
        return false;
    };
    QString value;
    if (valueOf(m_languageId, &value) || valueOf(QStringLiteral("Default"), &value))
        return value;
    // Neither name was found, so the first entry serves whatever its language: "0406=Mappe" gives
    // "Mappe".
    const QString &first = list.first();
    const int eq = first.indexOf(QLatin1Char('='));
    return eq >= 0 ? first.mid(eq + 1) : QString();
}

// Call this after each change of the language or the lists. It also relabels an open browser,
// whose New Folder button is null when the filter combo takes its place.
void TCLVFolderDialog::pickCaptions()
{
    m_labelCaption = CaptionForLanguage(m_labelCaptions);
    m_newFolderCaption = CaptionForLanguage(m_newFolderCaptions);
    if (m_browser) {
        m_browser->TitleLabel->setText(m_labelCaption);
        if (m_browser->NewFolderButton)
            m_browser->NewFolderButton->setText(m_newFolderCaption);
    }
}

void TCLVFolderDialog::SetLabelCaptions(const QStringList &value)
{
    if (value.join(QLatin1Char('\n')) == m_labelCaptions.join(QLatin1Char('\n')))
        return;
    m_labelCaptions = value;
    pickCaptions();
}

void TCLVFolderDialog::SetNewFolderCaptions(const QStringList &value)
{
    if (value.join(QLatin1Char('\n')) == m_newFolderCaptions.join(QLatin1Char('\n')))
        return;
    m_newFolderCaptions = value;
    pickCaptions();
}

// The browser copies the filters into its combo when it is built, so a change made while it is
// open shows at the next Execute.
void TCLVFolderDialog::SetFilters(const QStringList &value)
{
    if (value != m_filters)
        m_filters = value;
}

// Filter() reads this list with FilterIndex, the position chosen in the list of filters, so both
// lists need the same order. An index past the end gives an empty mask.
void TCLVFolderDialog::SetFiltersExt(const QStringList &value)
{
    if (value != m_filtersExt)
        m_filtersExt = value;
}

void TCLVFolderDialog::SetNewFolderVisible(bool value)
{
    m_newFolderVisible = value;
    if (m_browser && m_browser->NewFolderButton)
        m_browser->NewFolderButton->setVisible(value);
}

void TCLVFolderDialog::SetNewFolderEnabled(bool value)
{
    NewFolderEnabled = value;
    // The same condition as in updateButtons: a new folder needs a selected one to go into, so
    // enabling alone does not light the button.
    if (m_browser && m_browser->NewFolderButton)
        m_browser->NewFolderButton->setEnabled(value && !m_browser->SelectedPath().isEmpty());
}

QString TCLVFolderDialog::RootFolderPath(TRootFolder root)
{
    switch (root) {
    case foDesktop:
    case foDesktopFolder:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case foPersonal:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case foPrograms:
    case foStartMenu:
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    case foFonts:
        return QStandardPaths::writableLocation(QStandardPaths::FontsLocation);
    case foTemplates:
        return QDir::homePath() + QStringLiteral("/Templates");
    case foMyComputer:
        return QStringLiteral("/");
    // The remaining values have no folder of their own here. The empty text makes the browser
    // offer all its roots.
    default:
        return {};
    }
}

// Runs the window modally and returns true when it was accepted with a folder selected. Otherwise
// Folder keeps its old value.
bool TCLVFolderDialog::Execute(QWidget *ownerWindow)
{
    QWidget *owner = ownerWindow;
    if (!owner)
        owner = qobject_cast<QWidget *>(parent());
    // Uses the top-level window, so a button or panel may be passed as owner. Without an owner, an
    // active modal dialog comes before the active window, so that the browser belongs to the
    // dialog now in use.
    if (owner)
        owner = owner->window();
    else if (!(owner = QApplication::activeModalWidget()))
        owner = QApplication::activeWindow();

    // Opens centred on the window it was asked from (Qt places a dialog with an
    // owner so), on the screen only without one.
    TCLVFolderBrowser browser(this, owner);
    // Set before the first selection, because SelectFolder calls OnSelectionChanged and a handler
    // may ask for Browser(). That call comes before OnInitialized.
    m_browser = &browser;
    if (!Folder.isEmpty())
        browser.SelectFolder(Folder);
    if (OnInitialized)
        OnInitialized(this, &browser);
    // Without the OnlyFileSystem flag, OK can be pressed with nothing selected; the second test
    // turns that into false.
    const bool accepted = browser.exec() == QDialog::Accepted && !browser.SelectedPath().isEmpty();
    if (accepted)
        Folder = browser.SelectedPath();
    m_browser = nullptr;
    return accepted;
}

// --- browser window ---

QStringList TCLVFolderBrowser::RootFolders()
{
    // The home folder comes first because the constructor opens root 0. "/" is skipped among the
    // volumes and added last, so the loop does not list it a second time.
    QStringList roots{QDir::homePath()};
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString path = volume.rootPath();
        if (path == QLatin1String("/") || roots.contains(path))
            continue;
        roots << path;
    }
    roots << QStringLiteral("/");
    return roots;
}

TCLVFolderBrowser::TCLVFolderBrowser(TCLVFolderDialog *component, QWidget *parent)
    : QDialog(parent), m_component(component)
{
    setObjectName(QStringLiteral("CLVFolderBrowser"));
    setWindowTitle(QStringLiteral("Browse For Folder"));
    resize(360, 420);
    const auto engine = TTranslationEngine::Create();

    auto *layout = new QVBoxLayout(this);
    HintLabel = new QLabel(component->Hint, this);
    HintLabel->setObjectName(QStringLiteral("HintLabel"));
    HintLabel->setWordWrap(true);
    // Plain text shows markup characters in a hint as they are, where the label would otherwise
    // try to detect rich text.
    HintLabel->setTextFormat(Qt::PlainText);
    HintLabel->setVisible(!component->Hint.isEmpty());
    layout->addWidget(HintLabel);
    TitleLabel = new QLabel(component->LabelCaption(), this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    layout->addWidget(TitleLabel);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setVisible(component->Flags.testFlag(TCLVFolderDialog::ShowPath));
    layout->addWidget(StatusLabel);

    if (component->RecurseVisible) {
        RecurseCheckBox = new QCheckBox(engine->GetText(QStringLiteral("Misc Strings"), 69), this);
        RecurseCheckBox->setObjectName(QStringLiteral("RecurseCheckBox"));
        RecurseCheckBox->setChecked(component->Recurse);
        // Writes at once, without waiting for OK, so the choice stays in the component even after
        // Cancel.
        connect(RecurseCheckBox, &QCheckBox::toggled, this,
                [component](bool on) { component->Recurse = on; });
        layout->addWidget(RecurseCheckBox);
    }

    RootCombo = new QComboBox(this);
    RootCombo->setObjectName(QStringLiteral("RootCombo"));
    // A special folder that exists becomes the one root. If it has no path or is missing on disk,
    // the full set is offered.
    const QString special = TCLVFolderDialog::RootFolderPath(component->RootFolder);
    const QStringList roots =
        special.isEmpty() || !QFileInfo(special).isDir() ? RootFolders() : QStringList{special};
    RootCombo->addItems(roots);
    // With a single root the combo is hidden but still used: setRoot and SelectFolder read the
    // roots from it.
    RootCombo->setVisible(roots.size() > 1);
    layout->addWidget(RootCombo);

    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    // Stops renaming and other edits through the tree. CreateFolder makes its folders through
    // QDir, so this does not hinder it.
    m_model->setReadOnly(true);
    Tree = new QTreeView(this);
    Tree->setObjectName(QStringLiteral("FolderTree"));
    Tree->setModel(m_model);
    Tree->setHeaderHidden(true);
    // Column 0 holds the name; the file system model's other columns, such as size and date, are
    // of no use for choosing a folder.
    for (int column = 1; column < m_model->columnCount(); ++column)
        Tree->hideColumn(column);
    layout->addWidget(Tree, 1);

    auto *buttons = new QHBoxLayout;
    if (component->ExtendedControlType == TCLVFolderDialog::ectFilterCombo) {
        FilterLabel = new QLabel(engine->GetText(QStringLiteral("Misc Strings"), 70), this);
        FilterLabel->setObjectName(QStringLiteral("FilterLabel"));
        FilterCombo = new QComboBox(this);
        FilterCombo->setObjectName(QStringLiteral("FilterCombo"));
        FilterCombo->addItems(component->Filters());
        // An index past the end shows no choice: 3 with two filters gives -1. The signal is
        // connected afterwards, so filling the combo does not overwrite the stored FilterIndex.
        FilterCombo->setCurrentIndex(component->FilterIndex < FilterCombo->count() ? component->FilterIndex
                                                                                   : -1);
        connect(FilterCombo, &QComboBox::currentIndexChanged, this,
                [component](int index) { component->FilterIndex = index; });
        auto *filterRow = new QHBoxLayout;
        filterRow->addWidget(FilterLabel);
        filterRow->addWidget(FilterCombo, 1);
        layout->addLayout(filterRow);
    } else {
        NewFolderButton = new QPushButton(component->NewFolderCaption(), this);
        NewFolderButton->setObjectName(QStringLiteral("NewFolderButton"));
        // Push buttons in a dialog are auto-default, and a focused one would take the Enter key
        // from OK.
        NewFolderButton->setAutoDefault(false);
        NewFolderButton->setVisible(component->NewFolderVisible());
        connect(NewFolderButton, &QPushButton::clicked, this, &TCLVFolderBrowser::NewFolder);
        buttons->addWidget(NewFolderButton);
    }
    buttons->addStretch(1);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Connected after the combo is filled, since adding the first item changes the index at a time
    // when the tree does not exist yet. The first root is therefore set by hand below.
    connect(RootCombo, &QComboBox::currentIndexChanged, this, &TCLVFolderBrowser::setRoot);
    // The selection model comes with setModel, so this must follow it; a later setModel would
    // leave the connection on the old one.
    connect(Tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { selectionChanged(current); });
    setRoot(0);
    // Nothing is selected yet, so the buttons get their first state here.
    updateButtons();
    FormTranslation::TranslateForm(*engine, this);
    // Comes after the translation so that the caller's title has the last word.
    if (!component->Caption.isEmpty())
        setWindowTitle(component->Caption);
}

// Shows the chosen root in the tree. An index without an item, such as -1, has an empty text and
// changes nothing.
void TCLVFolderBrowser::setRoot(int index)
{
    const QString root = RootCombo->itemText(index);
    if (root.isEmpty())
        return;
    Tree->setRootIndex(m_model->setRootPath(root));
    // A folder outside the new root is no longer the selection.
    if (!m_selectedPath.isEmpty() && !SelectFolder(m_selectedPath))
        selectionChanged(QModelIndex());
}

bool TCLVFolderBrowser::SelectFolder(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return false;
    // The roots are compared as text, so the path must be absolute and free of "..", doubled
    // separators and a trailing one: "/home/me/Music/../Docs/" becomes "/home/me/Docs".
    const QString folder = QDir::cleanPath(info.absoluteFilePath());
    // The deepest root holding the folder.
    int best = -1;
    for (int i = 0; i < RootCombo->count(); ++i) {
        const QString root = RootCombo->itemText(i);
        // The separator added to the root keeps "/home/me" from claiming "/home/meg/Music". Of
        // several matches the longest wins: "/media/disk/Rock" lies under both "/" and
        // "/media/disk" and goes to the latter.
        const bool inside =
            folder == root || root == QLatin1String("/") ||
            folder.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
        if (inside && (best < 0 || root.size() > RootCombo->itemText(best).size()))
            best = i;
    }
    if (best < 0)
        return false;
    if (best != RootCombo->currentIndex()) {
        // Without the blocker the combo would call setRoot, which selects the old folder again
        // through this method.
        const QSignalBlocker blocker(RootCombo);
        RootCombo->setCurrentIndex(best);
        Tree->setRootIndex(m_model->setRootPath(RootCombo->itemText(best)));
    }
    const QModelIndex index = m_model->index(folder);
    if (!index.isValid())
        return false;
    Tree->setCurrentIndex(index);
    Tree->scrollTo(index);
    // Setting the current index reports a change only when the index differs, so this call covers
    // a folder that is already current. For a new one OnSelectionChanged can run twice with the
    // same path.
    selectionChanged(index);
    return true;
}

// The path is stored first because updateButtons and the caller's handler both read it. The
// handler comes last and finds the window up to date. An invalid index clears the selection.
void TCLVFolderBrowser::selectionChanged(const QModelIndex &current)
{
    m_selectedPath = current.isValid() ? m_model->filePath(current) : QString();
    if (m_component->Flags.testFlag(TCLVFolderDialog::ShowPath))
        StatusLabel->setText(ShortenPath(m_selectedPath, kStatusLength));
    updateButtons();
    if (m_component->OnSelectionChanged)
        m_component->OnSelectionChanged(m_component, this, m_selectedPath);
}

void TCLVFolderBrowser::updateButtons()
{
    const bool hasSelection = !m_selectedPath.isEmpty();
    // OK waits for a selection only under OnlyFileSystem; otherwise it stays enabled and Execute
    // rejects the empty result.
    OKButton->setEnabled(!m_component->Flags.testFlag(TCLVFolderDialog::OnlyFileSystem) || hasSelection);
    if (NewFolderButton)
        NewFolderButton->setEnabled(hasSelection && m_component->NewFolderEnabled);
}

void TCLVFolderBrowser::NewFolder()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, m_component->NewFolderCaption(), QString(),
                                               QLineEdit::Normal, QString(), &ok);
    // Cancel and an empty entry end quietly. A name of blanks goes on to CreateFolder, which
    // reports it.
    if (!ok || name.isEmpty())
        return;
    CreateFolder(name);
}

// Returns an empty text on success. Text 1 of the translations answers a refused name, text 2 a
// folder that cannot be created.
QString TCLVFolderBrowser::CreateFolder(const QString &name)
{
    const auto engine = TTranslationEngine::Create();
    QString error;
    // The trimmed form serves the checks alone, so " .. " is refused too. The folder itself gets
    // the name as it was typed.
    const QString trimmed = name.trimmed();
    // One folder below the selected one; a name may not lead anywhere else.
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0))) {
        error = engine->GetText(QStringLiteral("Folder Dialog"), 1).arg(name);
    } else if (m_selectedPath.isEmpty()) {
        error = engine->GetText(QStringLiteral("Folder Dialog"), 2).arg(name);
    } else {
        const QString path = QDir(m_selectedPath).filePath(name);
        // A folder that already exists counts as success and is selected. It is tested first
        // because mkdir returns false for it.
        if (!QFileInfo(path).isDir() && !QDir(m_selectedPath).mkdir(name))
            error = engine->GetText(QStringLiteral("Folder Dialog"), 2).arg(path);
        else
            SelectFolder(path);
    }
    if (!error.isEmpty())
        QMessageBox::warning(this, m_component->NewFolderCaption(), error);
    return error;
}
