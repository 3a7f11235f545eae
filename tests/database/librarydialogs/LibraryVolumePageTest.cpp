// The library/volume page inside a wizard that stands in for the add-to-database
// wizard: the choice handed over on every selection, Next following the files,
// volumes read on first expansion, and Remove deleting at once and selecting the
// node after it.
#include "LibraryDialogsSupport.h"

#include "database/gui/SelectLibraryVolumePageFrame.h"

#include "foundation/gui/AbstractWizard.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace dialogtest;

namespace {

// A second page, so that the wizard can show something else.
class OtherPage : public TAbstractWizardPageFrame {
public:
    using TAbstractWizardPageFrame::TAbstractWizardPageFrame;
    // The page under test is added second and so sits at index 1; this one has nothing before it.
    int GetPreviousPageIndex() override { return NoPage; }
    int GetNextPageIndex() override { return 1; }
};

class LibraryVolumePageTest : public DialogTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because db() is used right after it. The ids in all tests
        // count on its rows: library 1 with volumes 1 and 2, so Jazz becomes 2 and Shelf, Attic
        // and Cellar become 3, 4 and 5 in insertion order.
        DialogTest::SetUp();
        // Library 2 with the volumes 3, 4 and 5, two files on volume 4.
        db().Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Jazz')"));
        for (const char *volume : {"Shelf", "Attic", "Cellar"})
            db().Exec(QStringLiteral(
                          "INSERT INTO tblAliases (collection_id, DisplayName, IconIndex) VALUES (2, ?, 1)"),
                      {QString::fromLatin1(volume)});
        for (const char *file : {"a.mp3", "b.mp3"})
            db().Exec(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename) VALUES (4, '/m', ?)"),
                      {QString::fromLatin1(file)});
        db().Exec(QStringLiteral("INSERT INTO tblVolumePaths (alias_id, path) VALUES (4, '/m')"));

        other = new OtherPage(&wizard);
        other->setObjectName(QStringLiteral("OtherPage"));
        // The rows are in place before the page is created and shown; apart from one later insert,
        // no test calls FillTree itself.
        page = new TSelectLibraryVolumePageFrame(&wizard);
        // The order of the AddPage calls sets the indexes: other is 0, page is 1.
        wizard.AddPage(other);
        wizard.AddPage(page);
        wizard.show();
        wizard.GotoPage(1);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against
        // the wrong page.
        ASSERT_TRUE(wizard.IsCurrentPage(page->objectName()));
    }

    // -1 stands for no id: (2, -1) is a library without a volume, (-1, -1) is no selection at all.
    QPair<int, int> choice() const { return {page->LibraryId(), page->VolumeId()}; }
    // Remove as a person clicks it; a box it opens is closed unanswered and counted.
    int removeCountingQuestions()
    {
        int questions = 0;
        // Set up before the click, because a modal box would block inside mouseClick until
        // something closed it. The handler may get null, which counts as no question.
        onNextModal([&questions](QWidget *modal) {
            if (modal) {
                ++questions;
                modal->close();
            }
        });
        QTest::mouseClick(page->RemoveButton, Qt::LeftButton);
        // Pending events get their turn before the count is read; the handler writes to a local of
        // this function.
        QCoreApplication::processEvents();
        return questions;
    }
    QStringList volumes()
    {
        // The ids come back as strings, hence the string lists in the expectations; the fixed
        // order makes them comparable.
        return lib.column(QStringLiteral("SELECT alias_id FROM tblAliases ORDER BY alias_id"));
    }

    FakeAddToDBWizard wizard;
    OtherPage *other = nullptr;
    TSelectLibraryVolumePageFrame *page = nullptr;
};

} // namespace

TEST_F(LibraryVolumePageTest, LibrariesFirstVolumesOnExpansion)
{
    ASSERT_EQ(page->VST->topLevelItemCount(), 2);
    QTreeWidgetItem *jazz = page->VST->topLevelItem(1);
    EXPECT_EQ(jazz->text(0), QStringLiteral("Jazz"));
    EXPECT_EQ(jazz->childCount(), 0) << "volumes wait for the first expansion";
    EXPECT_FALSE(jazz->icon(0).isNull());
    // The volumes are expected directly after this call, with no event processing between.
    jazz->setExpanded(true);
    ASSERT_EQ(jazz->childCount(), 3);
    // Volumes stand in id order: by name, Attic would come first, at index 0.
    EXPECT_EQ(jazz->child(1)->text(0), QStringLiteral("Attic"));
    EXPECT_EQ(jazz->child(1)->data(0, TSelectLibraryVolumePageFrame::IdRole).toInt(), 4);
    // Both numbers are the page's own and do not come from its place in this wizard, which has
    // only the indexes 0 and 1.
    EXPECT_EQ(page->GetNextPageIndex(), 2);
    EXPECT_EQ(page->GetPreviousPageIndex(), 1);
}

TEST_F(LibraryVolumePageTest, TheChoiceReachesTheWizardAndNextFollowsItsFiles)
{
    // Jazz is still collapsed here, so selecting volume 5 also has to load the volumes first.
    page->SelectLibraryVolume(2, 5);
    EXPECT_TRUE(page->VST->topLevelItem(1)->isExpanded());
    EXPECT_EQ(page->VST->currentItem()->text(0), QStringLiteral("Cellar"));
    EXPECT_EQ(choice(), qMakePair(2, 5));
    ASSERT_FALSE(wizard.Choices.isEmpty());
    // Only the newest hand-over is compared, which leaves open how many of them one selection
    // makes.
    EXPECT_EQ(wizard.Choices.last(), qMakePair(2, 5));
    EXPECT_TRUE(page->HasSelection());
    EXPECT_TRUE(wizard.NextButton->isEnabled());

    wizard.Files = false;
    // Changing Files alone does not touch the button; NotifyOwner makes the page evaluate it
    // again.
    page->NotifyOwner();
    EXPECT_FALSE(wizard.NextButton->isEnabled());
    // Set back so that the disabled button below can only come from the missing volume.
    wizard.Files = true;

    page->SelectLibraryVolume(1, -1);
    EXPECT_EQ(wizard.Choices.last(), qMakePair(1, -1));
    EXPECT_FALSE(wizard.NextButton->isEnabled()) << "a library alone is no choice";
    EXPECT_TRUE(page->actNewVolume->isEnabled());

    const int calls = int(wizard.Choices.size());
    // Volume 3 exists, but without a library id it is not looked up.
    page->SelectLibraryVolume(-1, 3);
    page->SelectLibraryVolume(77, -1);
    EXPECT_EQ(wizard.Choices.size(), calls) << "unknown libraries change nothing";

    // While the wizard shows another page the page leaves Next on.
    wizard.GotoPage(0);
    // The selection is still library 1 without a volume, which switched Next off while this page
    // was showing.
    page->NotifyOwner();
    EXPECT_TRUE(wizard.NextButton->isEnabled());
}

TEST_F(LibraryVolumePageTest, TheAudioCDImportGoesBackToItsFirstPage)
{
    // A plain widget is enough, since the page goes by the owner's object name. The owner is
    // declared before the page so that the page is destroyed first; the other way round the parent
    // would delete a child that lives on the stack.
    QWidget cdWizard;
    cdWizard.setObjectName(QStringLiteral("AddAudioCDWizardDialog"));
    TSelectLibraryVolumePageFrame cdPage(&cdWizard);
    EXPECT_EQ(cdPage.GetPreviousPageIndex(), 0);
    cdPage.SelectLibraryVolume(2, 4);
    EXPECT_EQ(cdPage.VolumeId(), 4) << "an owner that is no wizard only misses the hand-over";
}

TEST_F(LibraryVolumePageTest, RemovingALibraryAsksNothingAndSelectsTheNextLibrary)
{
    page->SelectLibraryVolume(1, -1);
    EXPECT_EQ(removeCountingQuestions(), 0);
    EXPECT_EQ(lib.column(QStringLiteral("SELECT DisplayName FROM tblCollections")),
              QStringList{QStringLiteral("Jazz")});
    EXPECT_EQ(volumes(), (QStringList{"3", "4", "5"}));
    // One event stands for the whole library; its volumes 1 and 2 vanish without events of their
    // own.
    ASSERT_EQ(events.Events.size(), 1);
    EXPECT_EQ(events.Events[0].number, ZvEvent::LibraryRemoved);
    EXPECT_EQ(events.Events[0].name, QStringLiteral("Lib"));
    EXPECT_EQ(events.Events[0].id, 1);
    ASSERT_EQ(page->VST->topLevelItemCount(), 1);
    EXPECT_EQ(choice(), qMakePair(2, -1)) << "the next library is selected";
    EXPECT_EQ(wizard.Choices.last(), qMakePair(2, -1));

    // The last library leaves nothing selected; its volumes and files go with it.
    EXPECT_EQ(removeCountingQuestions(), 0);
    EXPECT_EQ(volumes(), QStringList());
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 0);
    EXPECT_EQ(lib.count(QStringLiteral("tblVolumePaths")), 0);
    EXPECT_EQ(choice(), qMakePair(-1, -1));
    EXPECT_FALSE(page->actRemove->isEnabled());
    EXPECT_EQ(wizard.Choices.last(), qMakePair(-1, -1));
}

TEST_F(LibraryVolumePageTest, RemovingAVolumeSelectsTheNodeAfterIt)
{
    page->SelectLibraryVolume(2, 4);
    EXPECT_EQ(removeCountingQuestions(), 0);
    EXPECT_EQ(volumes(), (QStringList{"1", "2", "3", "5"}));
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 0);
    ASSERT_EQ(events.Events.size(), 1);
    // The reference points into the event list, so it is read before the removals below add to
    // that list.
    const Event &removed = events.Events[0];
    EXPECT_EQ(removed.number, ZvEvent::VolumeRemoved);
    EXPECT_EQ(removed.name, QStringLiteral("Attic"));
    EXPECT_EQ(removed.id, 4);
    EXPECT_EQ(removed.icon, 1);
    EXPECT_EQ(removed.libraryId, 2);
    EXPECT_EQ(choice(), qMakePair(2, 5)) << "its next sibling";
    EXPECT_EQ(wizard.Choices.last(), qMakePair(2, 5));

    // A library's last volume gives way to the next library.
    page->SelectLibraryVolume(1, 2);
    // Volume 1 is still there above it, but the selection moves down: volume 2, then library 2.
    EXPECT_EQ(removeCountingQuestions(), 0);
    EXPECT_EQ(choice(), qMakePair(2, -1));

    // The tree's last node leaves nothing selected.
    page->SelectLibraryVolume(2, 5);
    // The tree now ends with volumes 3 and 5 of library 2. Nothing follows 5, and the selection
    // does not fall back to 3.
    EXPECT_EQ(removeCountingQuestions(), 0);
    EXPECT_EQ(volumes(), (QStringList{"1", "3"}));
    EXPECT_EQ(choice(), qMakePair(-1, -1));
    EXPECT_FALSE(page->actRemove->isEnabled());
}

// The file-manager extension's wizard selects the node before the removed one.
TEST_F(LibraryVolumePageTest, WithTheExtensionsRuleRemoveSelectsTheNodeBefore)
{
    // Set per page; the other tests leave the default, which selects the node after.
    page->SetAfterRemove(TSelectLibraryVolumePageFrame::TAfterRemove::NodeBefore);
    page->SelectLibraryVolume(2, 4);
    EXPECT_EQ(removeCountingQuestions(), 0);
    EXPECT_EQ(choice(), qMakePair(2, 3)) << "the volume before it";
    // Volume 5 still follows volume 3 in the library, yet the selection goes up to the library
    // node.
    EXPECT_EQ(removeCountingQuestions(), 0);
    EXPECT_EQ(choice(), qMakePair(2, -1)) << "the first volume gives way to its library";

    // A library after an expanded one: that library's last volume.
    db().Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Blues')"));
    // The row was inserted behind the page's back, so the tree has to be read again.
    page->FillTree();
    // Library 1 is visited first to bring its volumes into the tree; the node before library 2 is
    // then volume 2, not library 1.
    page->SelectLibraryVolume(1, -1);
    page->SelectLibraryVolume(2, -1);
    EXPECT_EQ(removeCountingQuestions(), 0);
    EXPECT_EQ(choice(), qMakePair(1, 2));

    // The first library leaves nothing selected.
    page->SelectLibraryVolume(1, -1);
    // Blues is still in the tree, but under this rule a following library is no substitute.
    EXPECT_EQ(removeCountingQuestions(), 0);
    EXPECT_EQ(choice(), qMakePair(-1, -1));
    EXPECT_FALSE(page->actRemove->isEnabled());
    EXPECT_EQ(lib.column(QStringLiteral("SELECT DisplayName FROM tblCollections")),
              QStringList{QStringLiteral("Blues")});
}

// Delete in the tree is Remove; the same key on another control of the wizard
// removes nothing.
TEST_F(LibraryVolumePageTest, TheDeleteKeyInTheTreeRemovesTheSelectedNode)
{
    // Keyboard focus takes effect only in the active window, so the test waits for that before it
    // sends keys.
    wizard.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
    page->SelectLibraryVolume(2, 4);

    wizard.NextButton->setFocus();
    // Volume 4 is selected at this moment, so a shortcut reaching across the whole wizard would
    // remove it.
    QTest::keyClick(wizard.NextButton, Qt::Key_Delete);
    EXPECT_EQ(volumes(), (QStringList{"1", "2", "3", "4", "5"}));

    int questions = 0;
    // The counting is repeated here because removeCountingQuestions clicks the button, and this
    // removal has to come from the key.
    onNextModal([&questions](QWidget *modal) {
        if (modal) {
            ++questions;
            modal->close();
        }
    });
    page->VST->setFocus();
    QTest::keyClick(page->VST, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(volumes(), (QStringList{"1", "2", "3", "5"}));
    EXPECT_EQ(choice(), qMakePair(2, 5));
}

TEST_F(LibraryVolumePageTest, NewLibraryAndVolumeAreSelectedAfterwards)
{
    // Runs while trigger() below is blocked in the dialog. The ASSERT leaves only this lambda, not
    // the test.
    onNextModal([](QWidget *modal) {
        ASSERT_TRUE(modal);
        auto *combo = modal->findChild<QComboBox *>(QStringLiteral("NameComboBox"));
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("Blues"));
        modal->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
    page->actNewLibrary->trigger();
    EXPECT_EQ(choice(), qMakePair(3, -1));
    EXPECT_EQ(page->VST->topLevelItemCount(), 3);

    onNextModal([](QWidget *modal) {
        ASSERT_TRUE(modal);
        auto *combo = modal->findChild<QComboBox *>(QStringLiteral("NameComboBox"));
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("Porch"));
        modal->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
    // The volume goes into the library just created and still selected: 3 is the next library id
    // after 2, and 6 the next volume id after 5.
    page->actNewVolumeExecute();
    EXPECT_EQ(choice(), qMakePair(3, 6));
    EXPECT_EQ(wizard.Choices.last(), qMakePair(3, 6));
}
