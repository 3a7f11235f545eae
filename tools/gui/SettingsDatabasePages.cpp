/*
 * Builds the settings pages for explorers, views, adding to the database, volume synchronisation
 * and pictures, and registers them by page number. A page's constructor creates its widgets; Load
 * copies stored values into them and Save writes them back, both through the settings() store,
 * while the picture exclude list goes through the standard database. Choices are stored as
 * positions, so the order of combo entries, radio ids and action tree groups is part of the saved
 * data. Load and Save must therefore use the same group indexes that the constructor produced by
 * its order of AddGroup calls.
 */
#include "SettingsDatabasePages.h"

#include "SettingsPageWidgets.h"

#include "controls/FolderDialog.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "database/gui/DatabaseGuiContext.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <stdexcept>

using namespace SettingsWidgets;

namespace {

// Marks the heading rows of an action tree; option rows carry their number.
constexpr int kActionHeadingRole = Qt::UserRole;
// Holds the option's position within its group, counted from 0, not its text number. Choice
// returns this value, and the pages store it.
constexpr int kActionNumberRole = Qt::UserRole + 1;
// Same role value as kActionHeadingRole, without a clash: this one is set on rows of the custom
// view's OrderList, the other on rows of an action tree.
constexpr int kGroupingRole = Qt::UserRole;

// Pairs a text number with its English wording; actionOptionText searches the table by Text.
struct TActionTextDefault {
    int Text;
    const char *English;
};

// English wording of the "PreferencesToolBaseForm" texts the action trees use.
constexpr TActionTextDefault kActionTextDefaults[] = {
    {11, "Tag Editor"},
    {12, "CDDB Wizard"},
    {13, "Subtrack Editor"},
    {14, "Lyrics3 v2.0 Tag Editor"},
    {15, "File Rename Wizard"},
    {16, "CD-Write Wizard"},
    {17, "Report Wizard"},
    {18, "Remove Tags Wizard"},
    {19, "Delete All Tags"},
    {20, "Delete ID3 v1.x Tags"},
    {21, "Delete ID3 v2.x Tags"},
    {22, "Delete Lyrics3 v2.0 Tags"},
    {23, "Delete Ogg Vorbis Tags"},
    {24, "Browse Album"},
    {25, "Browse Artist"},
    {26, "Browse Genre"},
    {27, "Add To Database"},
    {28, "Add Pictures Wizard"},
    {29, "New Library"},
    {30, "New Volume"},
    {31, "Synchronize Volume"},
    {32, "Database Management"},
    {34, "Statistics"},
    {38, "Tag Editors Button"},
    {39, "Tools Button"},
    {40, "Remove Tags Button"},
    {41, "Database Button"},
    {42, "Browse Button"},
};

// Looks the number up in the table and passes the English wording along with the translation
// request. For a number without an entry, such as 33, the English text passed is empty.
QString actionOptionText(int number)
{
    QString english;
    // The loop runs to the end of the table; the conditional keeps the earlier value on rows that
    // do not match, so a hit is not lost on later rows.
    for (const TActionTextDefault &entry : kActionTextDefaults)
        english = entry.Text == number ? QString::fromLatin1(entry.English) : english;
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("PreferencesToolBaseForm"), number,
                                                    english);
}

// The lists below hold text numbers, but the settings hold positions in them. In kDatabaseGroup,
// text 34 is option 6, so choosing it stores 6. Inserting or reordering entries changes what
// already saved values mean; appending at the end does not.
const QList<int> kTagEditorsGroup = {11, 12, 13, 14};
const QList<int> kToolsGroup = {15, 16, 17};
const QList<int> kRemoveTagsGroup = {18, 19, 20, 21, 22, 23};
const QList<int> kDatabaseGroup = {27, 28, 29, 30, 31, 32, 34};
const QList<int> kBrowseGroup = {24, 25, 26};

// Adds a labelled combo row to the page's layout and returns the combo for the caller to load and
// save. The entry index is the stored action, so 0 is Play and 5 is the external application; keep
// the order when adding entries.
QComboBox *doubleClickActionList(QWidget *page, QLayout *layout, const char *name)
{
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Double Click Action:"), page);
    label->setObjectName(QStringLiteral("ActionLabel"));
    auto *combo = new QComboBox(page);
    combo->setObjectName(QLatin1String(name));
    combo->addItems({QStringLiteral("Play"), QStringLiteral("Edit tags"),
                     QStringLiteral("Rename with File Rename Wizard"), QStringLiteral("Synchronize tags"),
                     QStringLiteral("Remove tags"), QStringLiteral("Execute Default External Application")});
    label->setBuddy(combo);
    row->addWidget(label);
    row->addWidget(combo, 1);
    layout->addItem(row);
    return combo;
}

// A stored item outside the list shows none and is kept as it stands.
void showStoredItemIndex(QComboBox *combo, int stored)
{
    // With six entries, a stored 5 selects the last one and a stored 6 gives index -1. The Save
    // methods test for a negative index and then leave the setting alone.
    combo->setCurrentIndex(stored >= 0 && stored < combo->count() ? stored : -1);
}

// Splits at semicolons and keeps empty parts, so positions stay countable: "1;3;" gives "1", "3"
// and an empty third part.
QStringList splitCustomViewList(const QString &text)
{
    // Splitting an empty string would give a list with one empty entry, so that case returns a
    // list with no entries.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(';'));
}

} // namespace

// ---------------------------------------------------------------- action tree

TSettingsActionTree::TSettingsActionTree(QWidget *parent) : QTreeWidget(parent)
{
    // The settings below take away the user's means of folding a group. AddGroup expands each
    // heading from code, which still works, so the options stay in view.
    setObjectName(QStringLiteral("ActionTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    // itemChanged fires for changes made by code as well as by clicks, so the methods that alter
    // items block the tree's signals while they do it.
    connect(this, &QTreeWidget::itemChanged, this, &TSettingsActionTree::itemChecked);
}

// Appends a heading with one checkable row per text number and returns the group's index, which
// SetChoice and Choice expect. Groups are numbered by order of addition from 0. A new group starts
// with nothing checked.
int TSettingsActionTree::AddGroup(int headingText, const QList<int> &optionTexts)
{
    // Without the blocker, filling in an option would call itemChecked, which turns an unchecked
    // option into a checked one. The view still repaints, because only the tree's own signals are
    // held back, not those of its model.
    const QSignalBlocker blocker(this);
    auto *heading = new QTreeWidgetItem(this);
    heading->setText(0, actionOptionText(headingText));
    heading->setData(0, kActionHeadingRole, headingText);
    // Enabled only: a heading can be neither selected nor checked, so it never takes part in the
    // choice.
    heading->setFlags(Qt::ItemIsEnabled);
    QFont bold = font();
    bold.setBold(true);
    heading->setFont(0, bold);
    for (int number = 0; number < optionTexts.size(); ++number) {
        auto *option = new QTreeWidgetItem(heading);
        option->setText(0, actionOptionText(optionTexts.at(number)));
        option->setData(0, kActionNumberRole, number);
        option->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        option->setCheckState(0, Qt::Unchecked);
    }
    heading->setExpanded(true);
    return topLevelItemCount() - 1;
}

// Checks the option at the given position and unchecks the rest of the group. A position outside
// the group, such as -1, leaves the whole group unchecked; an unknown group is ignored.
void TSettingsActionTree::SetChoice(int group, int option)
{
    QTreeWidgetItem *heading = topLevelItem(group);
    if (!heading)
        return;
    // Each change here would otherwise reach itemChecked, which would check again the very options
    // this loop unchecks.
    const QSignalBlocker blocker(this);
    for (int i = 0; i < heading->childCount(); ++i)
        heading->child(i)->setCheckState(0, i == option ? Qt::Checked : Qt::Unchecked);
}

// Returns the position stored on the first checked option, or -1 when the group has none checked
// or does not exist.
int TSettingsActionTree::Choice(int group) const
{
    const QTreeWidgetItem *heading = topLevelItem(group);
    // The heading is tested in the loop condition, so an unknown group skips the loop and falls
    // through to -1.
    for (int i = 0; heading && i < heading->childCount(); ++i) {
        if (heading->child(i)->checkState(0) == Qt::Checked)
            return heading->child(i)->data(0, kActionNumberRole).toInt();
    }
    return -1;
}

// Turns independent check boxes into one choice per heading. Clicking option 2 while 0 is checked
// arrives here with 2 already checked, and the loop clears 0. Clicking 2 again arrives with it
// unchecked, and it is checked again.
void TSettingsActionTree::itemChecked(QTreeWidgetItem *item)
{
    // A heading has no parent item, so changes to headings end here.
    QTreeWidgetItem *heading = item ? item->parent() : nullptr;
    if (!heading)
        return;
    // Radio-like: a checked option unchecks its neighbours, and a click on the
    // checked one keeps it.
    const QSignalBlocker blocker(this);
    if (item->checkState(0) != Qt::Checked) {
        item->setCheckState(0, Qt::Checked);
        return;
    }
    // Runs with signals blocked: clearing a neighbour would otherwise call this slot for that
    // neighbour, which would check it again.
    for (int i = 0; i < heading->childCount(); ++i) {
        if (heading->child(i) != item)
            heading->child(i)->setCheckState(0, Qt::Unchecked);
    }
}

// ---------------------------------------------------------------- page 21

TFileExplorerSettingsPage::TFileExplorerSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("MP3ExplorerTS"));
    auto *layout = PageLayout(this);
    GridCheckBox = CheckBox(this, layout, "GridCheckBox", QStringLiteral("Show grid"));
    RecurseCheckBox =
        CheckBox(this, layout, "RecurseCheckBox", QStringLiteral("Always recurse sub-directories"));
    HiddenFoldersCheckBox =
        CheckBox(this, layout, "HiddenFoldersCheckBox", QStringLiteral("Show hidden folders"));
    MiniPlayerCheckBox =
        CheckBox(this, layout, "MiniPlayerCheckBox", QStringLiteral("Collapsed Mini-Player"));
    ActionComboBox = doubleClickActionList(this, layout, "ActionComboBox");
    ActionTree = new TSettingsActionTree(this);
    // The order sets the indexes used in Load and Save: tag editors 0, tools 1, remove tags 2,
    // browse 3. This page has no database group, so browse is 3 here but 4 on the database
    // explorer page.
    for (const auto &[heading, options] : {std::pair{38, kTagEditorsGroup}, std::pair{39, kToolsGroup},
                                           std::pair{40, kRemoveTagsGroup}, std::pair{42, kBrowseGroup}})
        ActionTree->AddGroup(heading, options);
    layout->addWidget(ActionTree, 1);
}

void TFileExplorerSettingsPage::Load()
{
    TRegZelvar &store = settings();
    GridCheckBox->setChecked(store.GetMP3EGrid());
    RecurseCheckBox->setChecked(store.GetRecurseSubDirs());
    HiddenFoldersCheckBox->setChecked(store.GetHiddenFolders());
    MiniPlayerCheckBox->setChecked(store.GetMP3EMiniplayerCollapsed());
    // A stored action beyond the combo's entries selects nothing, and Save then leaves that
    // setting untouched.
    showStoredItemIndex(ActionComboBox, store.GetMP3EAction());
    ActionTree->SetChoice(0, store.GetMP3ETagEditorsAction());
    ActionTree->SetChoice(1, store.GetMP3EToolsEditorsAction());
    ActionTree->SetChoice(2, store.GetMP3ERemoveTagsAction());
    ActionTree->SetChoice(3, store.GetMP3EBrowseDBAction());
}

void TFileExplorerSettingsPage::Save()
{
    TRegZelvar &store = settings();
    store.SetMP3EGrid(GridCheckBox->isChecked());
    store.SetRecurseSubDirs(RecurseCheckBox->isChecked());
    store.SetHiddenFolders(HiddenFoldersCheckBox->isChecked());
    store.SetMP3EMiniplayerCollapsed(MiniPlayerCheckBox->isChecked());
    // Index -1 means that Load found a value outside the list and the user chose nothing since.
    // Skipping the setter keeps that value instead of writing -1 cast to quint8, which would be
    // 255.
    if (ActionComboBox->currentIndex() >= 0)
        store.SetMP3EAction(quint8(ActionComboBox->currentIndex()));
    store.SetMP3ETagEditorsAction(ActionTree->Choice(0));
    store.SetMP3EToolsEditorsAction(ActionTree->Choice(1));
    store.SetMP3ERemoveTagsAction(ActionTree->Choice(2));
    store.SetMP3EBrowseDBAction(ActionTree->Choice(3));
}

// ---------------------------------------------------------------- page 22

TDatabaseExplorerSettingsPage::TDatabaseExplorerSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("DBExplorerTS"));
    auto *layout = PageLayout(this);
    GridCheckBox = CheckBox(this, layout, "GridCheckBox", QStringLiteral("Show grid"));
    DetectTagsCheckBox =
        CheckBox(this, layout, "DetectTagsCheckBox", QStringLiteral("Auto-detect tags when adding files "));
    MiniPlayerCheckBox =
        CheckBox(this, layout, "MiniPlayerCheckBox", QStringLiteral("Collapsed Mini-Player"));
    CopyRecToRelCheckBox =
        CheckBox(this, layout, "CopyRecToRelCheckBox", QStringLiteral("Copy Rec.Year to Rel.Year on add"));
    FilterFileListsCheckBox =
        CheckBox(this, layout, "FilterFileListsCheckBox", QStringLiteral("Apply filter to filelist"));
    QGroupBox *split = GroupBox(this, layout, "AlbumSplitGroupBox",
                                QStringLiteral("When album names differ after tagging:"));
    auto *splitLayout = new QHBoxLayout(split);
    // The page owns the group while the buttons sit in the group box. The ids 0 and 1 given below
    // are the values that Load passes to CheckChoice and Save stores as the split mode.
    AlbumSplitGroup = new QButtonGroup(this);
    RadioButton(split, splitLayout, AlbumSplitGroup, 0, "AutoSplitRadioButton",
                QStringLiteral("Automatic handling"));
    RadioButton(split, splitLayout, AlbumSplitGroup, 1, "AskSplitRadioButton",
                QStringLiteral("Let me choose"));
    splitLayout->addStretch(1);
    ActionComboBox = doubleClickActionList(this, layout, "ActionComboBox");
    ActionTree = new TSettingsActionTree(this);
    // The database group is inserted before browse, so the indexes are tag editors 0, tools 1,
    // remove tags 2, database 3 and browse 4. Load and Save depend on this order.
    for (const auto &[heading, options] :
         {std::pair{38, kTagEditorsGroup}, std::pair{39, kToolsGroup}, std::pair{40, kRemoveTagsGroup},
          std::pair{41, kDatabaseGroup}, std::pair{42, kBrowseGroup}})
        ActionTree->AddGroup(heading, options);
    layout->addWidget(ActionTree, 1);
}

void TDatabaseExplorerSettingsPage::Load()
{
    TRegZelvar &store = settings();
    GridCheckBox->setChecked(store.GetDBEGrid());
    DetectTagsCheckBox->setChecked(store.GetDetectTags());
    MiniPlayerCheckBox->setChecked(store.GetDBEMiniplayerCollapsed());
    CopyRecToRelCheckBox->setChecked(store.GetDBECopyRecToRel());
    FilterFileListsCheckBox->setChecked(store.GetUseFilterOnFilelists());
    CheckChoice(AlbumSplitGroup, store.GetAlbumSplitMode());
    showStoredItemIndex(ActionComboBox, store.GetDBEAction());
    ActionTree->SetChoice(0, store.GetDBETagEditorsAction());
    ActionTree->SetChoice(1, store.GetDBEToolsAction());
    ActionTree->SetChoice(2, store.GetDBERemoveTagsAction());
    ActionTree->SetChoice(3, store.GetDBEDatabaseAction());
    ActionTree->SetChoice(4, store.GetDBEBrowseDBAction());
}

void TDatabaseExplorerSettingsPage::Save()
{
    TRegZelvar &store = settings();
    store.SetDBEGrid(GridCheckBox->isChecked());
    store.SetDetectTags(DetectTagsCheckBox->isChecked());
    store.SetDBEMiniplayerCollapsed(MiniPlayerCheckBox->isChecked());
    store.SetDBECopyRecToRel(CopyRecToRelCheckBox->isChecked());
    store.SetUseFilterOnFilelists(FilterFileListsCheckBox->isChecked());
    // checkedId is -1 while neither button is checked; the stored mode is then kept.
    if (AlbumSplitGroup->checkedId() >= 0)
        store.SetAlbumSplitMode(quint8(AlbumSplitGroup->checkedId()));
    if (ActionComboBox->currentIndex() >= 0)
        store.SetDBEAction(quint8(ActionComboBox->currentIndex()));
    store.SetDBETagEditorsAction(ActionTree->Choice(0));
    store.SetDBEToolsAction(ActionTree->Choice(1));
    store.SetDBERemoveTagsAction(ActionTree->Choice(2));
    store.SetDBEDatabaseAction(ActionTree->Choice(3));
    store.SetDBEBrowseDBAction(ActionTree->Choice(4));
}

// ---------------------------------------------------------------- page 23

TAlbumViewSettingsPage::TAlbumViewSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("AlbumViewTS"));
    auto *layout = PageLayout(this);
    SummaryCheckBox = CheckBox(this, layout, "SummaryCheckBox", QStringLiteral("Show summary"));
    FilterCheckBox = CheckBox(this, layout, "FilterCheckBox", QStringLiteral("Show filter"));
    ArtistModeCheckBox = CheckBox(this, layout, "ArtistModeCheckBox", QStringLiteral("Artist mode"));
    layout->addStretch(1);
}

void TAlbumViewSettingsPage::Load()
{
    TRegZelvar &store = settings();
    SummaryCheckBox->setChecked(store.GetAlbumSummary());
    FilterCheckBox->setChecked(store.GetAVFilter());
    ArtistModeCheckBox->setChecked(store.GetArtistMode());
}

void TAlbumViewSettingsPage::Save()
{
    TRegZelvar &store = settings();
    store.SetAlbumSummary(SummaryCheckBox->isChecked());
    store.SetAVFilter(FilterCheckBox->isChecked());
    store.SetArtistMode(ArtistModeCheckBox->isChecked());
}

// ---------------------------------------------------------------- page 24

TCustomViewSettingsPage::TCustomViewSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("CustomViewTS"));
    auto *layout = PageLayout(this);
    FilterCheckBox = CheckBox(this, layout, "FilterCheckBox", QStringLiteral("Show filter"));
    Label(this, layout, "OrderLabel",
          QStringLiteral("Change the order/visibility of the predefined groupings"));
    auto *row = new QHBoxLayout;
    OrderList = new QTreeWidget(this);
    OrderList->setObjectName(QStringLiteral("OrderList"));
    OrderList->setHeaderHidden(true);
    OrderList->setRootIsDecorated(false);
    OrderList->setColumnCount(1);
    row->addWidget(OrderList, 1);
    auto *buttons = new QVBoxLayout;
    // Creates a button in the column beside the list. The stretch added after the three calls
    // keeps them at the top.
    auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    UpButton = button("UpButton", QStringLiteral("Up"));
    DownButton = button("DownButton", QStringLiteral("Down"));
    ToggleButton = button("ToggleButton", QStringLiteral("Toggle"));
    buttons->addStretch(1);
    row->addLayout(buttons);
    layout->addLayout(row, 1);

    connect(UpButton, &QPushButton::clicked, this, &TCustomViewSettingsPage::MoveUp);
    connect(DownButton, &QPushButton::clicked, this, &TCustomViewSettingsPage::MoveDown);
    connect(ToggleButton, &QPushButton::clicked, this, &TCustomViewSettingsPage::Toggle);
    // The buttons depend on the current row, so they are refreshed whenever it changes. The direct
    // call after this covers the start, when the list is empty and all three are disabled.
    connect(OrderList, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    updateButtons();
}

// Translates a stored grouping number into its caption. The pairs are grouping number, then text
// number in "Custom View": grouping 7 shows text 6 and grouping 9 shows text 4. The two sequences
// do not run in parallel, so neither can be computed from the other. A number outside the table
// gets the fixed caption at the end.
QString TCustomViewSettingsPage::GroupingCaption(int grouping)
{
    static const QList<std::pair<int, int>> texts = {
        {1, 1},  {3, 2},   {5, 3},   {7, 6},   {9, 4},   {11, 5},  {13, 7},  {16, 8},
        {19, 9}, {21, 10}, {24, 13}, {28, 11}, {30, 12}, {32, 18}, {35, 30}, {37, 29}};
    for (const auto &[number, text] : texts) {
        if (number == grouping)
            return TTranslationEngine::Create()->GetText(QStringLiteral("Custom View"), text);
    }
    return QStringLiteral("Custom Settings");
}

// Pairs the two stored lists by position. With order "1;3;5;" and visible "1;0", grouping 1 is
// checked, 3 is unchecked, 5 is unchecked because the visible list has ended, and the empty fourth
// part makes no row.
void TCustomViewSettingsPage::Load()
{
    TRegZelvar &store = settings();
    FilterCheckBox->setChecked(store.GetCVFilter());
    const QStringList order = splitCustomViewList(store.GetCVOrderList());
    const QStringList visible = splitCustomViewList(store.GetCVVisibleList());
    // Emptied first, so that loading again replaces the rows instead of adding to them.
    OrderList->clear();
    for (int i = 0; i < order.size(); ++i) {
        // A trailing ";" leaves no row; positions still pair with the visible list.
        if (order.at(i).trimmed().isEmpty())
            continue;
        auto *item = new QTreeWidgetItem(OrderList);
        // Kept as stored, so a number this program does not know survives a save.
        item->setData(0, kGroupingRole, order.at(i));
        // Only the caption uses the trimmed number. Text that is not a number converts to 0, which
        // is not in the table, so it shows "Custom Settings".
        item->setText(0, GroupingCaption(order.at(i).trimmed().toInt()));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, i < visible.size() && visible.at(i) == QLatin1String("1") ? Qt::Checked
                                                                                         : Qt::Unchecked);
    }
    // Whether Down is enabled depends on the row count, which has just changed, so the buttons are
    // worked out again.
    updateButtons();
}

// Writes both lists from the same pass over the rows, so entry n of one belongs to entry n of the
// other. Rows 3 checked and 1 unchecked give "3;1" and "1;0", without a trailing semicolon. An
// empty list stores two empty strings.
void TCustomViewSettingsPage::Save()
{
    QStringList order;
    QStringList visible;
    for (int i = 0; i < OrderList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = OrderList->topLevelItem(i);
        order << item->data(0, kGroupingRole).toString();
        visible << (item->checkState(0) == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    TRegZelvar &store = settings();
    store.SetCVFilter(FilterCheckBox->isChecked());
    store.SetCVOrderList(order.join(QLatin1Char(';')));
    store.SetCVVisibleList(visible.join(QLatin1Char(';')));
}

void TCustomViewSettingsPage::MoveUp()
{
    move(-1);
}

void TCustomViewSettingsPage::MoveDown()
{
    move(1);
}

// Shifts the current row by the given number of places, -1 or 1 here. The same item object is
// moved, so its stored number and check mark go with it. Without a current row nothing happens.
void TCustomViewSettingsPage::move(int by)
{
    QTreeWidgetItem *item = OrderList->currentItem();
    if (!item)
        return;
    const int from = OrderList->indexOfTopLevelItem(item);
    const int to = from + by;
    // Tested before the row is taken out, so a first or last row that cannot move is left in
    // place.
    if (to < 0 || to >= OrderList->topLevelItemCount())
        return;
    // Taking the item out passes its ownership to this method until the insert gives it back. The
    // target needs no correction for the gap: moving row 2 of four down gives 3, and with three
    // rows left, inserting at 3 appends it.
    OrderList->takeTopLevelItem(from);
    OrderList->insertTopLevelItem(to, item);
    // Taking the row out made it lose its place as current row. Restoring it lets repeated clicks
    // on Up or Down keep moving the same entry.
    OrderList->setCurrentItem(item);
    updateButtons();
}

// Flips the check mark of the current row, as a click on its box would. No slot here listens to
// this list's itemChanged, so no signal blocking is needed.
void TCustomViewSettingsPage::Toggle()
{
    if (QTreeWidgetItem *item = OrderList->currentItem())
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Uses -1 for no current row, which disables all three buttons. With three rows, row 0 allows only
// Down and Toggle, and row 2 only Up and Toggle.
void TCustomViewSettingsPage::updateButtons()
{
    QTreeWidgetItem *item = OrderList->currentItem();
    const int row = item ? OrderList->indexOfTopLevelItem(item) : -1;
    UpButton->setEnabled(row > 0);
    DownButton->setEnabled(row >= 0 && row + 1 < OrderList->topLevelItemCount());
    ToggleButton->setEnabled(row >= 0);
}

// ---------------------------------------------------------------- page 25

TSearchViewSettingsPage::TSearchViewSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("SearchViewTS"));
    auto *layout = PageLayout(this);
    QGroupBox *mode = GroupBox(this, layout, "SearchModeGroupBox", QStringLiteral("Search mode"));
    auto *modeLayout = new QVBoxLayout(mode);
    // No button group is passed, unlike the album split choice. The page keeps both buttons as
    // members: Load switches on one of them and relies on Qt's exclusion between sibling radio
    // buttons to clear the other, and Save reads only the advanced one.
    SimpleRadioButton =
        RadioButton(mode, modeLayout, nullptr, 0, "SimpleRadioButton", QStringLiteral("Simple"));
    AdvancedRadioButton =
        RadioButton(mode, modeLayout, nullptr, 1, "AdvancedRadioButton", QStringLiteral("Advanced"));
    ExactMatchCheckBox = CheckBox(this, layout, "ExactMatchCheckBox", QStringLiteral("E&xact matches"));
    SubtracksCheckBox = CheckBox(this, layout, "SubtracksCheckBox", QStringLiteral("Search in s&ubtracks"));
    layout->addStretch(1);
}

void TSearchViewSettingsPage::Load()
{
    TRegZelvar &store = settings();
    (store.GetAdvancedSearch() ? AdvancedRadioButton : SimpleRadioButton)->setChecked(true);
    ExactMatchCheckBox->setChecked(store.GetAdvancedSearchExactMatch());
    SubtracksCheckBox->setChecked(store.GetAdvancedSearchSubtracks());
}

void TSearchViewSettingsPage::Save()
{
    TRegZelvar &store = settings();
    store.SetAdvancedSearch(AdvancedRadioButton->isChecked());
    store.SetAdvancedSearchExactMatch(ExactMatchCheckBox->isChecked());
    store.SetAdvancedSearchSubtracks(SubtracksCheckBox->isChecked());
}

// ---------------------------------------------------------------- page 30

TAddToDatabaseSettingsPage::TAddToDatabaseSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("AddToDatabaseTS"));
    auto *layout = PageLayout(this);
    LookupPicturesCheckBox =
        CheckBox(this, layout, "LookupPicturesCheckBox", QStringLiteral("Lookup pictures"));
    LookForAPICCheckBox =
        CheckBox(this, layout, "LookForAPICCheckBox", QStringLiteral("Lookup pictures in tags"));
    auto *typeRow = new QHBoxLayout;
    // No layout is passed, because the label is placed in its row by hand together with the combo.
    QLabel *typeLabel = Label(this, nullptr, "APICTypeLabel", QStringLiteral("Add pictures of type:"));
    APICTypeComboBox = new QComboBox(this);
    APICTypeComboBox->setObjectName(QStringLiteral("APICTypeComboBox"));
    // The entries come from the page context, and the index in that list is what gets stored, so
    // its order matters to saved settings. With an empty list no entry can be selected and Save
    // leaves the type alone.
    APICTypeComboBox->addItems(m_context.PictureTypes);
    typeLabel->setBuddy(APICTypeComboBox);
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(APICTypeComboBox, 1);
    layout->addLayout(typeRow);
    CopyCoversCheckBox = CheckBox(this, layout, "CopyCoversCheckBox",
                                  QStringLiteral("Copy Cover Files Before They Are Indexed"));
    auto *destinationRow = new QHBoxLayout;
    DestinationLabel = Label(this, nullptr, "DestinationLabel", QStringLiteral("&Destination Folder"));
    DestinationEdit = new QLineEdit(this);
    DestinationEdit->setObjectName(QStringLiteral("DestinationEdit"));
    DestinationLabel->setBuddy(DestinationEdit);
    BrowseButton = new QPushButton(QStringLiteral("Browse..."), this);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    destinationRow->addWidget(DestinationLabel);
    destinationRow->addWidget(DestinationEdit, 1);
    destinationRow->addWidget(BrowseButton);
    layout->addLayout(destinationRow);
    layout->addStretch(1);

    // One dialog is created with the page and reused by Browse. It is a child of the page, so it
    // is destroyed with it.
    FolderDialog = new TCLVFolderDialog(this);
    FolderDialog->setObjectName(QStringLiteral("CoverFolderDialog"));
    FolderDialog->Flags = TCLVFolderDialog::ShowPath;
    FolderDialog->RecurseVisible = false;

    connect(CopyCoversCheckBox, &QCheckBox::toggled, this, [this] { updateDestination(); });
    connect(BrowseButton, &QPushButton::clicked, this, &TAddToDatabaseSettingsPage::Browse);
    // toggled has not fired yet at this point, so the destination row is matched to the check box
    // once by hand.
    updateDestination();
}

void TAddToDatabaseSettingsPage::Load()
{
    TRegZelvar &store = settings();
    LookupPicturesCheckBox->setChecked(store.GetADBWLookupPictures());
    LookForAPICCheckBox->setChecked(store.GetADBWLookForAPIC());
    showStoredItemIndex(APICTypeComboBox, store.GetAddDBPicsAPICType());
    CopyCoversCheckBox->setChecked(store.GetAddDBPicsCopyCovers());
    DestinationEdit->setText(store.GetAddDBPicsCopyCoversToFolder());
    // setChecked emits toggled only when the state really changes. This call covers a stored value
    // equal to the current one.
    updateDestination();
}

void TAddToDatabaseSettingsPage::Save()
{
    TRegZelvar &store = settings();
    store.SetADBWLookupPictures(LookupPicturesCheckBox->isChecked());
    store.SetADBWLookForAPIC(LookForAPICCheckBox->isChecked());
    // No selection means the stored type was outside the list; it is kept.
    if (APICTypeComboBox->currentIndex() >= 0)
        store.SetAddDBPicsAPICType(APICTypeComboBox->currentIndex());
    store.SetAddDBPicsCopyCovers(CopyCoversCheckBox->isChecked());
    // Written whether or not copying is on, so the folder is still there when the user switches
    // copying on again.
    store.SetAddDBPicsCopyCoversToFolder(DestinationEdit->text());
}

// The dialog's Folder member carries the path both ways: it starts from the text in the edit and
// holds the picked folder after a confirmed Execute. Cancelling leaves the edit as it was.
void TAddToDatabaseSettingsPage::Browse()
{
    FolderDialog->Folder = DestinationEdit->text();
    if (!FolderDialog->Execute(this))
        return;
    DestinationEdit->setText(TRegZelvar::AddTrailingBackslash(FolderDialog->Folder));
}

// Makes the label, edit and button of the destination usable only while covers are copied. The
// text is left alone, so switching the box off and on loses nothing.
void TAddToDatabaseSettingsPage::updateDestination()
{
    const bool copy = CopyCoversCheckBox->isChecked();
    DestinationLabel->setEnabled(copy);
    DestinationEdit->setEnabled(copy);
    BrowseButton->setEnabled(copy);
}

// ---------------------------------------------------------------- page 34

TSyncVolumeSettingsPage::TSyncVolumeSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("SyncVolumeTS"));
    auto *layout = PageLayout(this);
    DeleteOnSyncCheckBox =
        CheckBox(this, layout, "DeleteOnSyncCheckBox", QStringLiteral("Delete unavailable items"));
    ViewReportCheckBox = CheckBox(this, layout, "ViewReportCheckBox",
                                  QStringLiteral("View summary report after synchronization"));
    layout->addStretch(1);
}

void TSyncVolumeSettingsPage::Load()
{
    DeleteOnSyncCheckBox->setChecked(settings().GetDBEDeleteOnSync());
    ViewReportCheckBox->setChecked(settings().GetViewSyncReport());
}

void TSyncVolumeSettingsPage::Save()
{
    settings().SetDBEDeleteOnSync(DeleteOnSyncCheckBox->isChecked());
    settings().SetViewSyncReport(ViewReportCheckBox->isChecked());
}

// ---------------------------------------------------------------- page 6

TPicturesSettingsPage::TPicturesSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("PicturesTS"));
    auto *layout = PageLayout(this);
    QGroupBox *exclude = GroupBox(this, layout, "ExcludeGroupBox", QStringLiteral("Exclude List"));
    auto *excludeLayout = new QVBoxLayout(exclude);
    QLabel *note = Label(exclude, excludeLayout, "ExcludeLabel",
                         QStringLiteral("Any picture filenames containing one of the expressions below "
                                        "will not be added."));
    note->setWordWrap(true);
    auto *listRow = new QHBoxLayout;
    ExcludeList = new QListWidget(exclude);
    ExcludeList->setObjectName(QStringLiteral("ExcludeList"));
    // Sends the list's key presses through eventFilter first, where Delete and Enter get their own
    // meaning.
    ExcludeList->installEventFilter(this);
    listRow->addWidget(ExcludeList, 1);
    auto *buttons = new QVBoxLayout;
    auto button = [exclude, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, exclude);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    AddButton = button("AddButton", QStringLiteral("Add..."));
    EditButton = button("EditButton", QStringLiteral("Edit..."));
    RemoveButton = button("RemoveButton", QStringLiteral("Remove"));
    buttons->addStretch(1);
    listRow->addLayout(buttons);
    excludeLayout->addLayout(listRow, 1);
    layout->addWidget(exclude, 1);

    QGroupBox *matching = GroupBox(this, layout, "MatchingGroupBox", QStringLiteral("Matching"));
    auto *grid = new QGridLayout(matching);
    // Adds a label and spin box to one row of the grid and returns the box. The range 0 to 255 is
    // that of a quint8, so the casts in Save cannot cut off a value.
    auto spin = [matching, grid](int row, const char *labelName, const QString &caption, const char *name) {
        QLabel *label = Label(matching, nullptr, labelName, caption);
        auto *box = new QSpinBox(matching);
        box->setObjectName(QLatin1String(name));
        box->setRange(0, 255);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        return box;
    };
    ThresholdSpinEdit =
        spin(0, "ThresholdLabel", QStringLiteral("Picture-match threshold:"), "ThresholdSpinEdit");
    ExactMatchingCheckBox = CheckBox(matching, nullptr, "ExactMatchingCheckBox",
                                     QStringLiteral("Use precise album matching (slow but more exact)"));
    // Placed by hand in grid row 1, between the two spin box rows, across all three columns so the
    // long caption does not widen the label column.
    grid->addWidget(ExactMatchingCheckBox, 1, 0, 1, 3);
    QualitySpinEdit = spin(2, "QualityLabel", QStringLiteral("Thumbnail quality:"), "QualitySpinEdit");
    // The empty third column takes the spare width, which keeps the labels and spin boxes together
    // at the left.
    grid->setColumnStretch(2, 1);

    connect(AddButton, &QPushButton::clicked, this, &TPicturesSettingsPage::AddWord);
    connect(EditButton, &QPushButton::clicked, this, &TPicturesSettingsPage::EditWord);
    connect(RemoveButton, &QPushButton::clicked, this, &TPicturesSettingsPage::RemoveWord);
    // Edit and Remove act on the selection, not on the current item, so the buttons follow the
    // selection signal.
    connect(ExcludeList, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(ExcludeList, &QListWidget::itemDoubleClicked, this, [this] { EditWord(); });
    updateButtons();
}

// Loads the matching values from the settings, then the exclude words from the standard database.
// The list is emptied before the read, so when reading fails and the exception is thrown, it holds
// no words.
void TPicturesSettingsPage::Load()
{
    TRegZelvar &store = settings();
    ThresholdSpinEdit->setValue(store.GetMatchThreshold());
    ExactMatchingCheckBox->setChecked(store.GetExactPictureMatching());
    QualitySpinEdit->setValue(store.GetThumbnailQuality());
    ExcludeList->clear();
    // Without the standard database (no main window around) the list stays shut.
    TStandardDatabaseDataModule *standard = DatabaseGuiContext().Standard;
    // The list's parent is the group box, so this also enables or disables the Add, Edit and
    // Remove buttons inside it.
    ExcludeList->parentWidget()->setEnabled(standard != nullptr);
    if (standard) {
        QStringList words;
        if (!standard->GetPictureExcludeWords(words))
            throw std::runtime_error("The picture exclude list cannot be read from the standard database.");
        ExcludeList->addItems(words);
    }
    // Selection and current item are both cleared, so the page starts with Edit and Remove
    // disabled, and Enter in the list means add.
    ExcludeList->clearSelection();
    ExcludeList->setCurrentItem(nullptr, QItemSelectionModel::Clear);
    updateButtons();
}

// Writes the matching values first and the words last. If the words cannot be stored, the
// exception leaves after the three settings have already been set. Without a standard database the
// words are skipped and only those settings are written.
void TPicturesSettingsPage::Save()
{
    TRegZelvar &store = settings();
    store.SetMatchThreshold(quint8(ThresholdSpinEdit->value()));
    store.SetExactPictureMatching(ExactMatchingCheckBox->isChecked());
    store.SetThumbnailQuality(quint8(QualitySpinEdit->value()));
    if (TStandardDatabaseDataModule *standard = DatabaseGuiContext().Standard) {
        QStringList words;
        for (int i = 0; i < ExcludeList->count(); ++i)
            words << ExcludeList->item(i)->text();
        if (!standard->SetPictureExcludeWords(words))
            throw std::runtime_error("The picture exclude list cannot be stored in the standard database.");
    }
}

// Asks for an expression, starting with the text in word. Returns true and replaces word only when
// the dialog is accepted with some text; on cancel or empty input word is unchanged.
bool TPicturesSettingsPage::askWord(QString &word)
{
    const auto engine = TTranslationEngine::Create();
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ExcludeWordInputBox"));
    dialog.setWindowTitle(engine->GetText(QStringLiteral("Misc Strings"), 47));
    dialog.setLabelText(engine->GetText(QStringLiteral("Misc Strings"), 48));
    dialog.setTextValue(word);
    // Empty input counts as a cancel. The note on the page says a filename containing an
    // expression is left out, and an empty text is contained in every name.
    if (dialog.exec() != QDialog::Accepted || dialog.textValue().isEmpty())
        return false;
    word = dialog.textValue();
    return true;
}

// Appends the word at the end of the list, even if it is already there. Like editing and removing,
// this changes only the widget until Save stores the whole list.
void TPicturesSettingsPage::AddWord()
{
    QString word;
    if (askWord(word))
        ExcludeList->addItem(word);
}

// Changes the selected entry in place, so its position in the list stays. Reached from the button,
// a double click and Enter, and does nothing without a selection.
void TPicturesSettingsPage::EditWord()
{
    const QList<QListWidgetItem *> selected = ExcludeList->selectedItems();
    if (selected.isEmpty())
        return;
    QString word = selected.first()->text();
    if (askWord(word))
        selected.first()->setText(word);
}

void TPicturesSettingsPage::RemoveWord()
{
    const QList<QListWidgetItem *> selected = ExcludeList->selectedItems();
    if (selected.isEmpty())
        return;
    // takeItem removes the row but does not free it; the caller owns the returned item and must
    // delete it.
    delete ExcludeList->takeItem(ExcludeList->row(selected.first()));
    // Qt may move the selection to a neighbouring row after a removal. Clearing it means that
    // pressing Delete again does not remove the next word unasked.
    ExcludeList->clearSelection();
    ExcludeList->setCurrentItem(nullptr, QItemSelectionModel::Clear);
    updateButtons();
}

// Handles keys pressed in the exclude list: Delete removes the selected word, and Enter edits it
// or, with nothing selected, adds a new one. Other keys and other objects go to the base class.
bool TPicturesSettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ExcludeList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete) {
            RemoveWord();
            // Returning true ends the key press here, so neither the list nor the surrounding
            // dialog acts on it as well. For Enter this keeps a default button from being pressed.
            return true;
        }
        // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter, so both
        // are tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (ExcludeList->selectedItems().isEmpty())
                AddWord();
            else
                EditWord();
            return true;
        }
    }
    return TSettingsPage::eventFilter(watched, event);
}

void TPicturesSettingsPage::updateButtons()
{
    const bool selected = !ExcludeList->selectedItems().isEmpty();
    EditButton->setEnabled(selected);
    RemoveButton->setEnabled(selected);
}

// ---------------------------------------------------------------- registration

void RegisterDatabaseSettingsPages()
{
    // The numbers match the page headings above, such as 6 for the pictures page. A new page needs
    // its own line here to be registered.
    SettingsPages::Register<TPicturesSettingsPage>(6);
    SettingsPages::Register<TFileExplorerSettingsPage>(21);
    SettingsPages::Register<TDatabaseExplorerSettingsPage>(22);
    SettingsPages::Register<TAlbumViewSettingsPage>(23);
    SettingsPages::Register<TCustomViewSettingsPage>(24);
    SettingsPages::Register<TSearchViewSettingsPage>(25);
    SettingsPages::Register<TAddToDatabaseSettingsPage>(30);
    SettingsPages::Register<TSyncVolumeSettingsPage>(34);
}
