// The explorer and database pages of the settings dialog: the action trees, the
// custom view's order list, the cover-copy folder and the picture exclude list,
// as the user drives them and as they land in the key store and the database.
#include "tools/settingsdialog/SettingsDialogSupport.h"

#include "database/DatabaseTestSupport.h"

#include "tools/gui/SettingsDatabasePages.h"
#include "tools/gui/SettingsToolPages.h"

#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "database/gui/DatabaseGuiContext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

using settingstest::Fixture;

// The cast gives null when the page with this number has another type. The check is a non-fatal
// one because a fatal assertion cannot be used in a function that returns a value.
template <typename Page> Page *pageOf(TSettingsForm &form, int number)
{
    auto *page = qobject_cast<Page *>(form.Page(number));
    EXPECT_NE(page, nullptr) << "page " << number;
    return page;
}

// Reads the captions in the order the rows stand on the screen, which is the order a save is
// expected to write.
QStringList rowCaptions(QTreeWidget *list)
{
    QStringList captions;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        captions << list->topLevelItem(i)->text(0);
    return captions;
}

// One flag per row, in the same order as rowCaptions(), so the two lists can be compared with the
// cases side by side.
QList<bool> rowChecks(QTreeWidget *list)
{
    QList<bool> checks;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        checks << (list->topLevelItem(i)->checkState(0) == Qt::Checked);
    return checks;
}

// A check box wider than its text takes no click in the empty part, so the click goes to the mark
// near the left edge, at half the height.
void clickCheckBox(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// The tests here share one pattern: store values through settings(), build the form so its pages
// load them, change the widgets, save, then read the values back after forgetCache(). Values
// stored after the form is built would not be what its pages loaded.
class ExplorerPages : public Fixture {};

// The setting is two lists joined by semicolons and matched by position: one names the groupings
// in order, the other says which are shown. "1;26;5" with "1;1;0" shows the first two rows checked
// and the third not.
TEST_F(ExplorerPages, TheCustomViewOrderKeepsUnknownGroupingsAndSavesWithoutTrailingSeparator)
{
    // The order text is both the input and the expected result, since a save without changes must
    // give it back as it was. The visible text is input only; its expected result is built from
    // the checks.
    struct Case {
        const char *order, *visible;
        QStringList captions;
        QList<bool> checks;
    };
    const Case cases[] = {
        {"1;26;5", "1;1;0", {"Artists", "Custom Settings", "Genres"}, {true, true, false}},
        // A position the visible list lacks reads unchecked.
        {"1;3;5", "1", {"Artists", "Albums", "Genres"}, {true, false, false}},
        {"37;35;32", "0;1;1;", {"Duplicates", "Quality", "Release Types"}, {false, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        settings().SetCVOrderList(c.order);
        settings().SetCVVisibleList(c.visible);
        TSettingsForm form;
        auto *page = pageOf<TCustomViewSettingsPage>(form, 24);
        EXPECT_EQ(rowCaptions(page->OrderList), c.captions);
        EXPECT_EQ(rowChecks(page->OrderList), c.checks);
        ASSERT_TRUE(form.SaveAll());
        forgetCache();
        EXPECT_EQ(settings().GetCVOrderList(), c.order);
        QStringList visible;
        for (bool checked : c.checks)
            visible << (checked ? "1" : "0");
        // The save writes one flag for every row and no separator at the end: "1" for three rows
        // comes back as "1;0;0", and "0;1;1;" as "0;1;1".
        EXPECT_EQ(settings().GetCVVisibleList(), visible.join(';'));
    }
}

TEST_F(ExplorerPages, TheCustomViewRowsMoveAndToggleWithTheButtons)
{
    settings().SetCVOrderList("1;3;5");
    settings().SetCVVisibleList("1;1;1");
    TSettingsForm form;
    // The function runs while the form is open at page 24 and has to close it, here with the OK
    // button, before the test can go on to read the stored values.
    executeAtPage(form, 24, [](TSettingsForm &f) {
        auto *page = pageOf<TCustomViewSettingsPage>(f, 24);
        QTreeWidget *list = page->OrderList;
        // Nothing focused: nothing to move.
        EXPECT_FALSE(page->UpButton->isEnabled());
        EXPECT_FALSE(page->DownButton->isEnabled());
        // The buttons follow the place of the current row: the first row cannot go up and the last
        // cannot go down.
        list->setCurrentItem(list->topLevelItem(0));
        EXPECT_FALSE(page->UpButton->isEnabled());
        EXPECT_TRUE(page->DownButton->isEnabled());
        list->setCurrentItem(list->topLevelItem(2));
        EXPECT_TRUE(page->UpButton->isEnabled());
        EXPECT_FALSE(page->DownButton->isEnabled());

        // "Genres" up once, then toggled off; "Artists" down to the end and back up.
        QTest::mouseClick(page->UpButton, Qt::LeftButton);
        EXPECT_EQ(rowCaptions(list), QStringList({"Artists", "Genres", "Albums"}));
        // The moved row stays the current one, so the toggle hits "Genres" without it being picked
        // again. The two clicks on Down below rely on the same.
        QTest::mouseClick(page->ToggleButton, Qt::LeftButton);
        list->setCurrentItem(list->topLevelItem(0));
        QTest::mouseClick(page->DownButton, Qt::LeftButton);
        QTest::mouseClick(page->DownButton, Qt::LeftButton);
        EXPECT_EQ(rowCaptions(list), QStringList({"Genres", "Albums", "Artists"}));
        EXPECT_FALSE(page->DownButton->isEnabled());
        QTest::mouseClick(page->UpButton, Qt::LeftButton);
        EXPECT_EQ(rowCaptions(list), QStringList({"Genres", "Artists", "Albums"}));
        QTest::mouseClick(f.OKButton, Qt::LeftButton);
    });
    forgetCache();
    // "1;3;5" becomes "1;5;3" when Genres goes up, "5;3;1" after Artists goes down twice, and
    // "5;1;3" after its step back. The flags travel with their rows, so the one 0 belongs to
    // grouping 5 and comes first.
    EXPECT_EQ(settings().GetCVOrderList(), "5;1;3");
    EXPECT_EQ(settings().GetCVVisibleList(), "0;1;1");
}

// No order is stored here, so the page has to fall back on the default list, with every row
// checked.
TEST_F(ExplorerPages, TheDefaultOrderShowsSeventeenRows)
{
    TSettingsForm form;
    auto *page = pageOf<TCustomViewSettingsPage>(form, 24);
    // Fatal, because with fewer rows the item taken by index below could be null.
    ASSERT_EQ(page->OrderList->topLevelItemCount(), 17);
    EXPECT_EQ(page->OrderList->topLevelItem(3)->text(0), "Ratings");
    EXPECT_EQ(rowChecks(page->OrderList), QList<bool>(17, true));
}

// Each group of a tree works like a set of radio buttons: the stored number is the position of the
// checked option, counted from 0, and -1 stands for none.
TEST_F(ExplorerPages, ActionTreesStoreTheCheckedOptionOrMinusOne)
{
    settings().SetDBETagEditorsAction(2);
    settings().SetDBEToolsAction(1);
    settings().SetDBEDatabaseAction(6);
    settings().SetDBERemoveTagsAction(9); // no such option: nothing checked
    settings().SetMP3EBrowseDBAction(2);
    TSettingsForm form;
    auto *database = pageOf<TDatabaseExplorerSettingsPage>(form, 22);
    TSettingsActionTree *tree = database->ActionTree;
    ASSERT_EQ(tree->GroupCount(), 5);
    const QStringList headings = {"Tag Editors Button", "Tools Button", "Remove Tags Button",
                                  "Database Button", "Browse Button"};
    for (int group = 0; group < 5; ++group) {
        QTreeWidgetItem *heading = tree->topLevelItem(group);
        EXPECT_EQ(heading->text(0), headings.at(group));
        EXPECT_TRUE(heading->font(0).bold());
        // A heading only groups its options and must not offer a check mark of its own.
        EXPECT_FALSE(heading->flags() & Qt::ItemIsUserCheckable);
    }
    // Seven options are numbered 0 to 6, so the stored 6 is the last one, "Statistics".
    EXPECT_EQ(tree->topLevelItem(3)->childCount(), 7);
    EXPECT_EQ(tree->topLevelItem(3)->child(6)->text(0), "Statistics");
    // A stored 2 checks the third option.
    EXPECT_EQ(tree->topLevelItem(0)->child(2)->checkState(0), Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(0)->child(2)->text(0), "Subtrack Editor");
    // Group 2 is the one given the stored 9, which matches none of its options.
    EXPECT_EQ(tree->Choice(2), -1);

    // Checking an option unchecks the group's other one, like a radio button.
    tree->topLevelItem(1)->child(2)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(1)->child(1)->checkState(0), Qt::Unchecked);
    tree->topLevelItem(1)->child(2)->setCheckState(0, Qt::Unchecked); // stays the choice
    // The group was loaded with 1 and moved to 2. Unchecking the chosen option does not take it to
    // -1, so a group that has a choice cannot be emptied this way.
    EXPECT_EQ(tree->Choice(1), 2);

    auto *files = pageOf<TFileExplorerSettingsPage>(form, 21);
    ASSERT_EQ(files->ActionTree->GroupCount(), 4);
    EXPECT_EQ(files->ActionTree->topLevelItem(3)->text(0), "Browse Button");
    // Group numbers belong to one page: the browse group is number 3 in this tree and number 4 in
    // the tree of page 22.
    EXPECT_EQ(files->ActionTree->Choice(3), 2);

    ASSERT_TRUE(form.SaveAll());
    forgetCache();
    EXPECT_EQ(settings().GetDBETagEditorsAction(), 2);
    EXPECT_EQ(settings().GetDBEToolsAction(), 2);
    // A tree stores what Choice() gives, so the 9 that fits no option is replaced by -1. The
    // action boxes tested further down behave differently and leave such a value as it was.
    EXPECT_EQ(settings().GetDBERemoveTagsAction(), -1);
    EXPECT_EQ(settings().GetDBEDatabaseAction(), 6);
    EXPECT_EQ(settings().GetMP3EBrowseDBAction(), 2);
    // The tools group is the value the main window reads.
    RegistryKey key;
    // The key is read directly here, without the settings class, to pin the path and the value
    // name that are used in the store.
    ASSERT_TRUE(key.openKeyReadOnly("\\Software\\Calverin Design\\Zelvar2\\DBE"));
    EXPECT_EQ(key.readInteger("Tools Editors Action"), 2);
}

TEST_F(ExplorerPages, CopyingCoversSwitchesTheDestinationButKeepsItsText)
{
    settings().SetAddDBPicsCopyCovers(true);
    settings().SetAddDBPicsCopyCoversToFolder("/srv/covers/");
    TSettingsForm form;
    executeAtPage(form, 30, [](TSettingsForm &f) {
        auto *page = pageOf<TAddToDatabaseSettingsPage>(f, 30);
        EXPECT_TRUE(page->DestinationEdit->isEnabled());
        // The setting was loaded as on, so this click switches it off, and the three widgets below
        // must follow at once, without a save.
        clickCheckBox(page->CopyCoversCheckBox);
        // The casts give the braced list one element type, as the three widgets are of different
        // classes.
        for (QWidget *w :
             {static_cast<QWidget *>(page->DestinationLabel), static_cast<QWidget *>(page->DestinationEdit),
              static_cast<QWidget *>(page->BrowseButton)})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(page->DestinationEdit->text(), "/srv/covers/");
        EXPECT_EQ(page->APICTypeComboBox->currentText(), "Cover (front)");
        QTest::mouseClick(f.OKButton, Qt::LeftButton);
    });
    forgetCache();
    EXPECT_FALSE(settings().GetAddDBPicsCopyCovers());
    // The folder is stored although copying is now off, so switching it on again later finds the
    // old destination.
    EXPECT_EQ(settings().GetAddDBPicsCopyCoversToFolder(), "/srv/covers/");

    // Loaded off: disabled from the start.
    TSettingsForm again;
    auto *page = pageOf<TAddToDatabaseSettingsPage>(again, 30);
    EXPECT_FALSE(page->BrowseButton->isEnabled());
    EXPECT_FALSE(page->DestinationLabel->isEnabled());
}

// Driven by a table: the getters are read first, each box must show its getter's value and is then
// clicked, and after one save every getter must give the opposite. A box tied to no setting, or a
// getter reading another key, shows up in the row it belongs to.
TEST_F(ExplorerPages, EveryBoxOfTheseExplorerPagesFlipsItsOwnValue)
{
    using Getter = bool (TRegZelvar::*)();
    // The page number is part of the key because object names repeat between pages: "GridCheckBox"
    // is found on pages 21 and 22, so the search has to stay within one page.
    struct Row {
        int page;
        const char *box;
        Getter get;
    };
    const Row rows[] = {
        {21, "GridCheckBox", &TRegZelvar::GetMP3EGrid},
        {21, "RecurseCheckBox", &TRegZelvar::GetRecurseSubDirs},
        {21, "HiddenFoldersCheckBox", &TRegZelvar::GetHiddenFolders},
        {21, "MiniPlayerCheckBox", &TRegZelvar::GetMP3EMiniplayerCollapsed},
        {22, "GridCheckBox", &TRegZelvar::GetDBEGrid},
        {22, "DetectTagsCheckBox", &TRegZelvar::GetDetectTags},
        {22, "MiniPlayerCheckBox", &TRegZelvar::GetDBEMiniplayerCollapsed},
        {22, "CopyRecToRelCheckBox", &TRegZelvar::GetDBECopyRecToRel},
        {22, "FilterFileListsCheckBox", &TRegZelvar::GetUseFilterOnFilelists},
        {23, "SummaryCheckBox", &TRegZelvar::GetAlbumSummary},
        {23, "FilterCheckBox", &TRegZelvar::GetAVFilter},
        {23, "ArtistModeCheckBox", &TRegZelvar::GetArtistMode},
        {24, "FilterCheckBox", &TRegZelvar::GetCVFilter},
        {25, "ExactMatchCheckBox", &TRegZelvar::GetAdvancedSearchExactMatch},
        {25, "SubtracksCheckBox", &TRegZelvar::GetAdvancedSearchSubtracks},
        {30, "LookupPicturesCheckBox", &TRegZelvar::GetADBWLookupPictures},
        {30, "LookForAPICCheckBox", &TRegZelvar::GetADBWLookForAPIC},
        {30, "CopyCoversCheckBox", &TRegZelvar::GetAddDBPicsCopyCovers},
        {34, "DeleteOnSyncCheckBox", &TRegZelvar::GetDBEDeleteOnSync},
        {34, "ViewReportCheckBox", &TRegZelvar::GetViewSyncReport},
        {6, "ExactMatchingCheckBox", &TRegZelvar::GetExactPictureMatching},
    };
    // Artist mode shows its own value whatever the filter says.
    settings().SetAVFilter(false);
    settings().SetArtistMode(true);
    // Filled in the order of the rows, so the position in this list is the position in the table.
    // The parentheses around the member pointer are needed because a call binds more tightly than
    // ".*".
    QList<bool> before;
    for (const Row &row : rows)
        before << (settings().*row.get)();
    // These two checks depend on the order of the table: 0 to 3 are the boxes of page 21 and 7 is
    // "CopyRecToRelCheckBox". A row put in before them moves the positions.
    EXPECT_EQ(before.mid(0, 4), QList<bool>({false, false, false, false}));
    EXPECT_EQ(before.at(7), true); // "Copy Rec.Year to Rel.Year on add"
    {
        TSettingsForm form;
        for (const Row &row : rows) {
            auto *box = form.Page(row.page)->findChild<QCheckBox *>(row.box);
            ASSERT_NE(box, nullptr) << row.box;
            EXPECT_EQ(box->isChecked(), (settings().*row.get)()) << row.page << " " << row.box;
            // click() works on a page that is not shown but does nothing on a disabled box. A box
            // switched off by one of the others would keep its value and fail in the last loop.
            box->click();
        }
        ASSERT_TRUE(form.SaveAll());
    }
    forgetCache();
    for (int i = 0; i < int(std::size(rows)); ++i)
        EXPECT_EQ((settings().*rows[i].get)(), !before.at(i)) << rows[i].page << " " << rows[i].box;
}

TEST_F(ExplorerPages, ChoicesAndNumbersOfTheDatabasePages)
{
    settings().SetAlbumSplitMode(1);
    settings().SetDBEAction(5);
    settings().SetMP3EAction(9); // outside the list: shown as none and kept
    settings().SetAdvancedSearch(false);
    settings().SetMatchThreshold(200);
    TSettingsForm form;
    auto *database = pageOf<TDatabaseExplorerSettingsPage>(form, 22);
    // The ids in the group are the stored numbers, so clicking button 0 is what makes the save
    // write 0.
    EXPECT_EQ(database->AlbumSplitGroup->checkedId(), 1);
    EXPECT_EQ(database->ActionComboBox->currentText(), "Execute Default External Application");
    database->AlbumSplitGroup->button(0)->click();
    database->ActionComboBox->setCurrentIndex(1);
    auto *files = pageOf<TFileExplorerSettingsPage>(form, 21);
    // The stored 9 lies past the last entry, so the box shows no entry. The save must leave the
    // value alone when the index is -1, and 9 is read back below.
    EXPECT_EQ(files->ActionComboBox->currentIndex(), -1);
    auto *search = pageOf<TSearchViewSettingsPage>(form, 25);
    EXPECT_TRUE(search->SimpleRadioButton->isChecked());
    search->AdvancedRadioButton->click();
    auto *pictures = pageOf<TPicturesSettingsPage>(form, 6);
    // A QSpinBox goes up to 99 unless told otherwise and cuts larger values, so the page has to
    // set its range before the value; otherwise 200 would be shown, and saved, as 99.
    EXPECT_EQ(pictures->ThresholdSpinEdit->value(), 200);
    // This value was not stored by the test, so 40 is the default.
    EXPECT_EQ(pictures->QualitySpinEdit->value(), 40);
    EXPECT_EQ(pictures->ThresholdSpinEdit->maximum(), 255);
    pictures->QualitySpinEdit->setValue(255);
    ASSERT_TRUE(form.SaveAll());
    forgetCache();
    EXPECT_EQ(settings().GetAlbumSplitMode(), 0);
    EXPECT_EQ(settings().GetDBEAction(), 1);
    EXPECT_EQ(settings().GetMP3EAction(), 9);
    EXPECT_TRUE(settings().GetAdvancedSearch());
    EXPECT_EQ(settings().GetMatchThreshold(), 200);
    EXPECT_EQ(settings().GetThumbnailQuality(), 255);
}

// The exclude list with the standard database the main window hands in.
class ExcludeList : public Fixture {
protected:
    // The base fixture comes first, as the folder is made inside its home. The module is opened on
    // a copy of the template and then handed to the context, all before a test builds its form.
    void SetUp() override
    {
        Fixture::SetUp();
        const QString folder = home.file("data/Zelvar2");
        QDir().mkpath(folder);
        // If the copy fails, the test body is skipped but TearDown() still runs, which is why it
        // has to cope with an empty "standard".
        ASSERT_TRUE(QFile::copy(dbtest::builtTemplates() + "/zelvar2.dat", folder + "/zelvar2.mdb"));
        QFile::setPermissions(folder + "/zelvar2.mdb", QFile::ReadOwner | QFile::WriteOwner);
        standard = std::make_unique<TStandardDatabaseDataModule>(folder, dbtest::recordingHost(rec));
        DatabaseGuiContext().Standard = standard.get();
    }
    void TearDown() override
    {
        // The context does not own the module, so its pointer is cleared before the module is
        // destroyed, and the base fixture ends last.
        DatabaseGuiContext().Standard = nullptr;
        standard.reset();
        Fixture::TearDown();
    }

    // Answers the next input box with the text (Cancel for a null text) and
    // records what it offered.
    void answerInputBox(const QString &answer)
    {
        // A zero timer fires once an event loop runs, and here that is the input box's own loop.
        // So this has to be called right before the click or key that opens the box. The answer is
        // captured by value because the function has returned by then.
        QTimer::singleShot(0, [this, answer] {
            auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr) << "no input box";
            // Noted before the text is replaced, so the last part is what the box offered to the
            // user.
            asked << box->windowTitle() + "|" + box->labelText() + "|" + box->textValue();
            // A null text and an empty one differ on purpose: QString() presses Cancel, while ""
            // is accepted as an empty answer.
            if (answer.isNull()) {
                box->reject();
                return;
            }
            box->setTextValue(answer);
            box->accept();
        });
    }

    // Declared before the module so that it outlives it, as members are destroyed in reverse
    // order.
    dbtest::Recorder rec;
    std::unique_ptr<TStandardDatabaseDataModule> standard;
    QStringList asked;
};

TEST_F(ExcludeList, AddEditAndDeleteReachTheStandardDatabaseOnOK)
{
    ASSERT_TRUE(standard->SetPictureExcludeWords({"back", "inlay"}));
    TSettingsForm form;
    executeAtPage(form, 6, [this](TSettingsForm &f) {
        auto *page = pageOf<TPicturesSettingsPage>(f, 6);
        QListWidget *list = page->ExcludeList;
        ASSERT_EQ(list->count(), 2);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_FALSE(page->EditButton->isEnabled());
        EXPECT_FALSE(page->RemoveButton->isEnabled());

        answerInputBox("scan");
        QTest::mouseClick(page->AddButton, Qt::LeftButton);
        answerInputBox(""); // an empty answer adds nothing
        QTest::mouseClick(page->AddButton, Qt::LeftButton);
        // Enter with nothing selected adds too.
        answerInputBox("tracklist");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);

        // Selecting a row is what enables Edit and Remove; both were off while nothing was
        // selected.
        list->item(0)->setSelected(true);
        EXPECT_TRUE(page->EditButton->isEnabled());
        answerInputBox("backside");
        QTest::mouseClick(page->EditButton, Qt::LeftButton);
        answerInputBox(QString()); // Cancel keeps the entry
        // With a row selected, Enter edits that row, where it added a new one before. The box
        // opens with "backside", the text from the edit just done.
        QTest::keyClick(list, Qt::Key_Return);

        // The selection is dropped first so that Delete acts on "inlay" alone and "backside" is
        // left in the list.
        list->clearSelection();
        list->item(1)->setSelected(true);
        QTest::keyClick(list, Qt::Key_Delete);
        // No neighbour takes over the selection after a deletion, so a second Delete would have
        // nothing to act on.
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_FALSE(page->RemoveButton->isEnabled());
        QTest::mouseClick(f.OKButton, Qt::LeftButton);
    });
    const QString caption = engine->GetText("Misc Strings", 47) + "|" + engine->GetText("Misc Strings", 48);
    // Five boxes were opened: three to add, the one with the empty answer among them, each
    // offering nothing, and two to edit, offering "back" and then "backside".
    EXPECT_EQ(asked, QStringList({caption + "|", caption + "|", caption + "|", caption + "|back",
                                  caption + "|backside"}));
    QStringList words;
    ASSERT_TRUE(standard->GetPictureExcludeWords(words));
    // "back" became "backside" in its place, "inlay" was deleted, and the two added words follow
    // in the order they were typed.
    EXPECT_EQ(words, QStringList({"backside", "scan", "tracklist"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(ExcludeList, CancelLeavesTheDatabaseAlone)
{
    ASSERT_TRUE(standard->SetPictureExcludeWords({"back"}));
    TSettingsForm form;
    executeAtPage(form, 6, [this](TSettingsForm &f) {
        auto *page = pageOf<TPicturesSettingsPage>(f, 6);
        // The word is accepted in the input box, so only the Cancel button of the form itself
        // keeps it from being stored. Until OK, changes live in the list alone.
        answerInputBox("front");
        QTest::mouseClick(page->AddButton, Qt::LeftButton);
        QTest::mouseClick(f.CancelButton, Qt::LeftButton);
    });
    QStringList words;
    ASSERT_TRUE(standard->GetPictureExcludeWords(words));
    EXPECT_EQ(words, QStringList({"back"}));
}

} // namespace
