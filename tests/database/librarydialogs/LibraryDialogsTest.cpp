// The library and volume dialogs as the user meets them: names typed with QTest,
// OK and Cancel clicked, and what lands in the library and in the broadcasts.
#include "LibraryDialogsSupport.h"

#include "database/gui/LibraryDialogBaseForm.h"
#include "database/gui/NewCollectionToolBaseForm.h"
#include "database/gui/NewVolumeDialogForm.h"
#include "database/gui/SelectLibraryVolumePageFrame.h"
#include "database/gui/SelectVolumeDialogForm.h"
#include "database/gui/VolumeDialogBaseForm.h"

#include "controls/PictureComboBox.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/helpers/QtPrinters.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

using namespace dialogtest;

namespace {

// Drives the library and volume dialogs through real widgets and checks what they store and
// announce. A test queues a function with onNextModal() and then calls the dialog function, which
// blocks until the dialog is closed; the queued function therefore has to be set up first and has
// to close the dialog itself. What it sees is written to locals of the test or checked on the
// spot. Afterwards the test compares the return value, the rows read straight from the database,
// and the recorded events and messages. The helpers replace a field's text by selecting all and
// pressing Backspace, so an empty text simply clears it.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// As typing it, for texts keys cannot type one by one (tabs, letters beyond ASCII).
void enterText(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // The whole text arrives in one step, so a tab lands in the field, whereas a pressed Tab key
    // would move the focus away.
    edit->insert(text);
}

// The row is scrolled into view first because a click outside the visible area would miss it. The
// click goes to the viewport, which receives the mouse in an item view and whose coordinates
// visualItemRect() uses.
void clickRow(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

class LibraryDialogsTest : public DialogTest {
protected:
    // Gives a volume count file rows, named f0.mp3 upwards: addFiles(1, 3) adds f0.mp3 to f2.mp3.
    // The dialogs show only how many there are, so the names need not differ between volumes.
    void addFiles(int volumeId, int count)
    {
        for (int i = 0; i < count; ++i)
            db().Exec(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename) VALUES (?, '/m', ?)"),
                      {volumeId, QStringLiteral("f%1.mp3").arg(i)});
    }
    // Ordered by id, which is the order of creation, so a newly stored library is expected at the
    // end.
    QStringList libraryNames()
    {
        return lib.column(QStringLiteral("SELECT DisplayName FROM tblCollections ORDER BY collection_id"));
    }
};

} // namespace

TEST_F(LibraryDialogsTest, NewLibraryRefusesListedNamesAndNamesStoredMeanwhile)
{
    // Written past the module, so no event is recorded and the list of events still starts empty.
    db().Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) VALUES ('Rock', 0)"));
    QList<bool> okStates;
    onNextModal([&](QWidget *modal) {
        auto *form = modalAs<TNewCollectionToolBaseForm>(modal);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("New Database Library"));
        EXPECT_EQ(form->ATTitlePanel->Title(), QStringLiteral("Select a name for the new Library"));
        EXPECT_EQ(form->NameComboBox->count(), 2); // Lib, Rock
        QLineEdit *edit = form->NameComboBox->lineEdit();
        // The first state is taken before anything is typed: an empty name keeps OK off.
        okStates << form->OKButton->isEnabled();
        // "rock" and "LIB" differ from Rock and Lib only in case and are refused; "Jazz" is new
        // and turns OK on.
        for (const char *typed : {"rock", "LIB", "Jazz"}) {
            typeInto(edit, QString::fromLatin1(typed));
            okStates << form->OKButton->isEnabled();
        }
        // Another program stores the name while the dialog is open.
        dbtest::Peek other(db().FileName(), QStringLiteral("otherProgram"));
        // The dialog checked "Jazz" before this row existed, so OK is still on and only the check
        // made while storing can notice the clash.
        other.db().Exec(
            QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) VALUES ('jazz', 0)"));
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    QString name;
    // The dialog ends with false here, not with another try at the name.
    EXPECT_FALSE(ExecuteNewLibraryDialog(name));
    EXPECT_EQ(okStates, (QList<bool>{false, false, false, true}));
    // The entered name comes back even though nothing was stored, so a caller has to go by the
    // return value and not by the name.
    EXPECT_EQ(name, QStringLiteral("Jazz"));
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Library already exists.")});
    // The third entry is the other program's "jazz"; the dialog's own "Jazz" was not added beside
    // it.
    EXPECT_EQ(libraryNames(), (QStringList{"Lib", "Rock", "jazz"}));
    EXPECT_TRUE(events.Events.isEmpty());
}

TEST_F(LibraryDialogsTest, NewLibraryStoresTheNameAsTypedAndAnnouncesIt)
{
    onNextModal([](QWidget *modal) {
        auto *form = modalAs<TNewCollectionToolBaseForm>(modal);
        ASSERT_TRUE(form);
        // The apostrophe would break an SQL statement that had the name pasted into it.
        QTest::keyClicks(form->NameComboBox->lineEdit(), QStringLiteral("O'Brien"));
        // Return in the name field has to confirm the dialog just as a click on OK does.
        QTest::keyClick(form->NameComboBox->lineEdit(), Qt::Key_Return);
    });
    // Through the library module, as the page and the wizard create libraries.
    const int id = lib.data().CreateLibraryWithDialog();
    // The library of the fixture has id 1, so the first one created gets 2.
    ASSERT_EQ(id, 2);
    EXPECT_EQ(libraryNames(), (QStringList{"Lib", "O'Brien"}));
    ASSERT_EQ(events.Events.size(), 1);
    EXPECT_EQ(events.Events[0].number, ZvEvent::LibraryAdded);
    EXPECT_EQ(events.Events[0].name, QStringLiteral("O'Brien"));
    EXPECT_EQ(events.Events[0].id, id);

    onNextModal([](QWidget *modal) { modalAs<TNewCollectionToolBaseForm>(modal)->CancelButton->click(); });
    // Cancel is reported as -1 in place of an id, and the event count below stays at 1.
    EXPECT_EQ(lib.data().CreateLibraryWithDialog(), -1);
    EXPECT_EQ(events.Events.size(), 1);
}

TEST_F(LibraryDialogsTest, LibraryPropertiesRenameOnlyWhenTheNameChanged)
{
    addFiles(1, 3);
    addFiles(2, 2);
    onNextModal([](QWidget *modal) {
        auto *form = modalAs<TLibraryDialogBaseForm>(modal);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->ATTitlePanel->Title(), QStringLiteral("Properties of the library Lib"));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Library Properties"));
        EXPECT_EQ(form->NameEdit->text(), QStringLiteral("Lib"));
        EXPECT_EQ(form->NumVolumesLabel->text(), QStringLiteral("2"));
        // The records of all volumes of the library are added up: 3 in volume 1 and 2 in volume 2
        // make 5.
        EXPECT_EQ(form->NumRecordsLabel->text(), QStringLiteral("5"));
        form->OKButton->click();
    });
    // OK with an untouched name still counts as accepted; that nothing was renamed shows only in
    // the missing event.
    EXPECT_EQ(ShowLibraryProperties(1), QDialog::Accepted);
    EXPECT_TRUE(events.Events.isEmpty()) << "the same name is no change";

    onNextModal([](QWidget *modal) {
        auto *form = modalAs<TLibraryDialogBaseForm>(modal);
        ASSERT_TRUE(form);
        // Clearing the field must turn OK off, and typing a usable name must turn it on again, or
        // the click below would do nothing.
        typeInto(form->NameEdit, QString());
        EXPECT_FALSE(form->OKButton->isEnabled());
        typeInto(form->NameEdit, QStringLiteral("Rock 'n' Roll"));
        form->OKButton->click();
    });
    EXPECT_EQ(ShowLibraryProperties(1), QDialog::Accepted);
    EXPECT_EQ(libraryNames(), QStringList{QStringLiteral("Rock 'n' Roll")});
    ASSERT_EQ(events.Events.size(), 1);
    EXPECT_EQ(events.Events[0].number, ZvEvent::LibraryRenamed);
    EXPECT_EQ(events.Events[0].name, QStringLiteral("Rock 'n' Roll"));
    // The event carries the old name as well, so a listener can find the entry it has to rename.
    EXPECT_EQ(events.Events[0].oldName, QStringLiteral("Lib"));
    EXPECT_EQ(events.Events[0].id, 1);

    onNextModal([](QWidget *modal) {
        auto *form = modalAs<TLibraryDialogBaseForm>(modal);
        typeInto(form->NameEdit, QStringLiteral("Other"));
        form->CancelButton->click();
    });
    // A new name was typed, but Cancel drops it, and the library keeps the name from the step
    // before.
    EXPECT_EQ(ShowLibraryProperties(1), QDialog::Rejected);
    EXPECT_EQ(libraryNames(), QStringList{QStringLiteral("Rock 'n' Roll")});
}

TEST_F(LibraryDialogsTest, VolumePropertiesShowDatesAndStoreAChangedIcon)
{
    // A default-constructed QLocale is the current default. It is kept because the dates below are
    // expected in German form and the default holds for the whole process.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Dates are stored as numbers made of year, month and day: 20240307 shows as 07.03.2024. This
    // volume gets no sync_timestamp, which the dialog shows as "Never synchronized".
    db().Exec(
        QStringLiteral("UPDATE tblAliases SET CreateDate = 20240307, CreateTime = 93005 WHERE alias_id = 1"));
    // The second volume covers the other side: a synchronization date, 20240401 shown as
    // 01.04.2024, and an icon other than the first.
    db().Exec(QStringLiteral(
        "UPDATE tblAliases SET CreateDate = 20230102, sync_timestamp = 20240401, IconIndex = 1 "
        "WHERE alias_id = 2"));
    addFiles(2, 4);

    onNextModal([](QWidget *modal) {
        auto *form = modalAs<TVolumeDialogBaseForm>(modal);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->ATTitlePanel->Title(), QStringLiteral("Properties of the volume Vol1"));
        EXPECT_EQ(form->NumItemsLabel->text(), QStringLiteral("0"));
        EXPECT_EQ(form->CreatedDateLabel->text(), QStringLiteral("07.03.2024"));
        EXPECT_EQ(form->SynchronizedDateLabel->text(), QStringLiteral("Never synchronized"));
        EXPECT_EQ(form->IconComboBox->currentIndex(), 0);
        EXPECT_EQ(form->IconComboBox->itemText(2), QStringLiteral("Removable Media"));
        // Only the icon changes here, from 0 to 2, which must be enough to store the volume and
        // announce it.
        form->IconComboBox->setCurrentIndex(2);
        form->OKButton->click();
    });
    EXPECT_EQ(ShowVolumeProperties(1, 1), QDialog::Accepted);
    EXPECT_EQ(lib.column(QStringLiteral(
                  "SELECT DisplayName || '|' || IconIndex FROM tblAliases WHERE alias_id = 1")),
              QStringList{QStringLiteral("Vol1|2")});
    ASSERT_EQ(events.Events.size(), 1);
    const Event &changed = events.Events[0];
    EXPECT_EQ(changed.number, ZvEvent::VolumeChanged);
    EXPECT_EQ(changed.name, QStringLiteral("Vol1"));
    // With an unchanged name the event has the same text in both fields, so a listener cannot take
    // VolumeChanged for a rename without comparing them.
    EXPECT_EQ(changed.oldName, QStringLiteral("Vol1"));
    EXPECT_EQ(changed.id, 1);
    EXPECT_EQ(changed.icon, 2);
    EXPECT_EQ(changed.libraryId, 1);

    onNextModal([](QWidget *modal) {
        auto *form = modalAs<TVolumeDialogBaseForm>(modal);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->NumItemsLabel->text(), QStringLiteral("4"));
        EXPECT_EQ(form->CreatedDateLabel->text(), QStringLiteral("02.01.2023"));
        EXPECT_EQ(form->SynchronizedDateLabel->text(), QStringLiteral("01.04.2024"));
        EXPECT_EQ(form->IconComboBox->currentIndex(), 1);
        form->OKButton->click();
    });
    EXPECT_EQ(ShowVolumeProperties(1, 2), QDialog::Accepted);
    EXPECT_EQ(events.Events.size(), 1) << "nothing changed, nothing stored";

    onNextModal([](QWidget *modal) {
        auto *form = modalAs<TVolumeDialogBaseForm>(modal);
        // This time the name changes and the icon is left alone; the row read below must still
        // have icon 1.
        typeInto(form->NameEdit, QStringLiteral("Bob's Disc"));
        form->OKButton->click();
    });
    ShowVolumeProperties(1, 2);
    EXPECT_EQ(lib.column(QStringLiteral(
                  "SELECT DisplayName || '|' || IconIndex FROM tblAliases WHERE alias_id = 2")),
              QStringList{QStringLiteral("Bob's Disc|1")});
    ASSERT_EQ(events.Events.size(), 2);
    EXPECT_EQ(events.Events[1].oldName, QStringLiteral("Vol2"));
    // Put back for the tests that run later in the same process.
    QLocale::setDefault(saved);
}

TEST_F(LibraryDialogsTest, NewVolumeRefusesListedNamesAndRemembersTheIcon)
{
    // Set before the dialog opens, because the new volume's icon is preselected from this setting.
    settings().SetLastIcon(2);
    QList<bool> okStates;
    onNextModal([&](QWidget *modal) {
        auto *form = modalAs<TNewVolumeDialogForm>(modal);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->IconComboBox->currentIndex(), 2) << "the last icon is preselected";
        EXPECT_EQ(form->IconComboBox->ItemCaption(1), QStringLiteral("CD-R(W) Disc"));
        okStates << form->OKButton->isEnabled();
        // The same rule as for libraries: "vol2" and "VOL1" match stored volumes in another case,
        // "Vol3" is free.
        for (const char *typed : {"vol2", "VOL1", "Vol3"}) {
            typeInto(form->NameComboBox->lineEdit(), QString::fromLatin1(typed));
            okStates << form->OKButton->isEnabled();
        }
        // Differs from the preselected 2, so the stored row and the remembered setting can both be
        // told from the starting value.
        form->IconComboBox->setCurrentIndex(1);
        form->OKButton->click();
    });
    QString name;
    ASSERT_TRUE(ExecuteNewVolumeDialog(1, name));
    EXPECT_EQ(okStates, (QList<bool>{false, false, false, true}));
    EXPECT_EQ(name, QStringLiteral("Vol3"));
    // Reads as id 3 after the two existing volumes, library 1, icon 1, then the creation date and
    // time. Those last two are compared with constants, so the test depends on the library not
    // using the running clock.
    EXPECT_EQ(lib.column(QStringLiteral(
                  "SELECT alias_id || '|' || collection_id || '|' || IconIndex || '|' || "
                  "CreateDate || '|' || CreateTime FROM tblAliases WHERE DisplayName = 'Vol3'")),
              QStringList{QStringLiteral("3|1|1|20240307|93005")});
    ASSERT_EQ(events.Events.size(), 1);
    EXPECT_EQ(events.Events[0].number, ZvEvent::VolumeAdded);
    EXPECT_EQ(events.Events[0].name, QStringLiteral("Vol3"));
    EXPECT_EQ(events.Events[0].id, 3);
    EXPECT_EQ(events.Events[0].icon, 1);
    EXPECT_EQ(events.Events[0].libraryId, 1);
    EXPECT_EQ(settings().GetLastIcon(), 1);

    onNextModal([](QWidget *modal) {
        auto *form = modalAs<TNewVolumeDialogForm>(modal);
        QTest::keyClicks(form->NameComboBox->lineEdit(), QStringLiteral("Vol4"));
        // Changes the icon from the remembered 1 to 2 before cancelling, so that the check at the
        // end can see which one was kept.
        form->IconComboBox->setCurrentIndex(2);
        form->CancelButton->click();
    });
    EXPECT_EQ(lib.data().CreateVolumeWithDialog(1), -1);
    // Still the two volumes of the fixture and Vol3; Vol4 was never stored.
    EXPECT_EQ(lib.count(QStringLiteral("tblAliases")), 3);
    EXPECT_EQ(settings().GetLastIcon(), 2) << "Cancel still remembers the icon";
}

// New Volume opens over the wizard it was asked from, also while the window system
// has not made the wizard the active window yet (it is the modal one all the same).
TEST_F(LibraryDialogsTest, NewVolumeOpensOverTheWizardItWasAskedFrom)
{
    QDialog wizard; // as the add-to-database wizard runs
    wizard.setGeometry(0, 0, 560, 500);
    // If the two centres were the same, a dialog centred on the screen would pass as one centred
    // on the wizard, and the test would prove nothing.
    ASSERT_NE(wizard.frameGeometry().center(), wizard.screen()->availableGeometry().center());
    // Stays invalid unless the New Volume dialog really appears, which is checked before its
    // position is.
    QRect shown;
    // Fires inside wizard.exec(), so the wizard is already the modal window when the New Volume
    // dialog is asked for.
    QTimer::singleShot(0, &wizard, [&] {
        // Brings about the state in question: there is a modal window but no active one, so the
        // parent cannot be found by the active window alone.
        QApplication::setActiveWindow(nullptr);
        onNextModal([&](QWidget *modal) {
            if (auto *form = modalAs<TNewVolumeDialogForm>(modal))
                shown = form->frameGeometry();
            // Closes any dialog but the wizard, also an unexpected one, so that
            // ExecuteNewVolumeDialog() returns; the wizard is closed by its own reject() further
            // down.
            if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog != &wizard)
                dialog->reject();
        });
        QString name;
        ExecuteNewVolumeDialog(1, name);
        wizard.reject();
    });
    wizard.exec();
    ASSERT_TRUE(shown.isValid());
    EXPECT_TRUE(wizard.frameGeometry().contains(shown)) << shown.x() << "," << shown.y();
    // The horizontal centres may differ by 2 pixels for rounding. The vertical position is only
    // required to lie within the wizard.
    EXPECT_NEAR(shown.center().x(), wizard.frameGeometry().center().x(), 2);
}

// The Properties dialogs refuse another library's or volume's name in any case, as
// the New dialogs do; the own name may change its case.
TEST_F(LibraryDialogsTest, PropertiesRefuseAnotherNameThatDiffersOnlyInCase)
{
    db().Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) VALUES ('Rock', 0)"));
    struct Typed {
        const char *text;
        bool ok;
    };
    // Lib is being renamed, so "LIB" is its own name in another case and allowed, while each
    // spelling of Rock belongs to the other library. "rock " shows that blanks at the end do not
    // get round the check.
    const QList<Typed> forLibrary = {
        {"ROCK", false}, {"rock ", false}, {"Rock", false}, {"LIB", true}, {"Jazz", true}};
    const QList<Typed> forVolume = {{"VOL2", false}, {"vol2", false}, {"VOL1", true}, {"Vol3", true}};
    QList<bool> libraryStates;
    onNextModal([&](QWidget *modal) {
        auto *form = modalAs<TLibraryDialogBaseForm>(modal);
        ASSERT_TRUE(form);
        for (const Typed &typed : forLibrary) {
            typeInto(form->NameEdit, QString::fromLatin1(typed.text));
            libraryStates << form->OKButton->isEnabled();
        }
        // The last name of the loop, "Jazz", is allowed and would close the dialog, so a refused
        // name is typed again before OK is clicked.
        typeInto(form->NameEdit, QStringLiteral("ROCK"));
        form->OKButton->click(); // refused: nothing happens
        EXPECT_TRUE(form->isVisible());
        form->CancelButton->click();
    });
    ShowLibraryProperties(1);
    QList<bool> volumeStates;
    onNextModal([&](QWidget *modal) {
        auto *form = modalAs<TVolumeDialogBaseForm>(modal);
        ASSERT_TRUE(form);
        for (const Typed &typed : forVolume) {
            typeInto(form->NameEdit, QString::fromLatin1(typed.text));
            volumeStates << form->OKButton->isEnabled();
        }
        // The field still holds "Vol3", the last name of the list, which is allowed, so this click
        // stores it and closes the dialog.
        form->OKButton->click();
    });
    ShowVolumeProperties(1, 1);
    QList<bool> expectedLibrary;
    for (const Typed &typed : forLibrary)
        expectedLibrary << typed.ok;
    QList<bool> expectedVolume;
    for (const Typed &typed : forVolume)
        expectedVolume << typed.ok;
    EXPECT_EQ(libraryStates, expectedLibrary);
    EXPECT_EQ(volumeStates, expectedVolume);
    EXPECT_EQ(libraryNames(), (QStringList{"Lib", "Rock"}));
    // Volume 1 has taken the last name typed; volume 2 is untouched.
    EXPECT_EQ(lib.column(QStringLiteral("SELECT DisplayName FROM tblAliases ORDER BY alias_id")),
              (QStringList{"Vol3", "Vol2"}));
}

TEST_F(LibraryDialogsTest, SelectVolumeWithoutEditingChoosesOnlyAVolume)
{
    QList<bool> commandsOn;
    QList<bool> okStates;
    onNextModal([&](QWidget *modal) {
        auto *form = modalAs<TSelectVolumeDialogForm>(modal);
        ASSERT_TRUE(form);
        TSelectLibraryVolumePageFrame *page = form->Page;
        EXPECT_EQ(page->VST->headerItem()->text(0), QStringLiteral("Libraries and Volumes"));
        // Records one pair of answers per call: whether any of the three editing commands is on,
        // and whether OK is. It is called with no row chosen, on the library and on a volume.
        const auto commands = [&] {
            commandsOn << (page->actNewLibrary->isEnabled() || page->actNewVolume->isEnabled() ||
                           page->actRemove->isEnabled());
            okStates << form->OKButton->isEnabled();
        };
        commands();
        QTreeWidgetItem *library = page->VST->topLevelItem(0);
        clickRow(page->VST, library);
        commands();
        library->setExpanded(true);
        // The index used next is only valid with two children.
        ASSERT_EQ(library->childCount(), 2);
        // child(1) is the second volume, which is why the dialog must return 2.
        clickRow(page->VST, library->child(1));
        commands();
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    // Starts at 0, which is neither the id of the library nor the -1 of Cancel, so both results
    // below show that the dialog wrote it.
    int libraryId = 0;
    EXPECT_EQ(ExecuteSelectVolumeDialog(libraryId, false), 2);
    EXPECT_EQ(libraryId, 1);
    EXPECT_EQ(commandsOn, (QList<bool>{false, false, false}));
    EXPECT_EQ(okStates, (QList<bool>{false, false, true}));

    onNextModal([](QWidget *modal) { modalAs<TSelectVolumeDialogForm>(modal)->CancelButton->click(); });
    EXPECT_EQ(ExecuteSelectVolumeDialog(libraryId, false), -1);
    // Cancel overwrites the library id left from the first call, so no stale choice remains.
    EXPECT_EQ(libraryId, -1);
}

TEST_F(LibraryDialogsTest, SelectVolumeWithEditingOffersTheCommandsOfTheRow)
{
    onNextModal([](QWidget *modal) {
        auto *form = modalAs<TSelectVolumeDialogForm>(modal);
        ASSERT_TRUE(form);
        TSelectLibraryVolumePageFrame *page = form->Page;
        EXPECT_TRUE(page->actNewLibrary->isEnabled());
        // A new volume needs a library to go into, so without a chosen row only New Library is on.
        EXPECT_FALSE(page->actNewVolume->isEnabled());
        EXPECT_FALSE(page->actRemove->isEnabled());
        QTreeWidgetItem *library = page->VST->topLevelItem(0);
        clickRow(page->VST, library);
        EXPECT_TRUE(page->actNewVolume->isEnabled());
        EXPECT_TRUE(page->actRemove->isEnabled());
        library->setExpanded(true);
        clickRow(page->VST, library->child(0));
        // On a volume row New Volume goes off again, since volumes hold no volumes, while Remove
        // stays on.
        EXPECT_FALSE(page->actNewVolume->isEnabled());
        EXPECT_TRUE(page->actRemove->isEnabled());
        form->OKButton->click();
    });
    int libraryId = 0;
    // The row chosen last was child(0), so volume 1 comes back.
    EXPECT_EQ(ExecuteSelectVolumeDialog(libraryId, true), 1);
    EXPECT_EQ(libraryId, 1);
}

// A name is stored without the blanks around it, and OK stays off for a name the
// library's look-ups would take for a stored one: the dialog's verdict is the
// database's own comparison of the stored names with the entered one.
TEST_F(LibraryDialogsTest, NewLibraryTrimsTheNameAndRefusesWhatTheLookUpsCannotTellApart)
{
    db().Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) VALUES ('Rock', 0)"));
    // The name begins with a capital letter beyond ASCII, to set up the case below in which only
    // that letter's case differs.
    db().Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) VALUES (?, 0)"),
              {QStringLiteral("\u00C4rzte")});
    // "ROCK " and "  rock" match Rock once trimmed, and blanks or a tab leave nothing. The
    // lower-case form of the third library's name is allowed because the comparison ignores case
    // for ASCII letters only. The list must end with an allowed name, as that one is still in the
    // field when OK is clicked.
    const struct {
        QString typed;
        bool ok;
    } cases[] = {
        {QStringLiteral("ROCK "), false},     {QStringLiteral("  rock"), false},
        {QStringLiteral("   "), false},       {QStringLiteral("\t"), false},
        {QStringLiteral("\u00E4rzte"), true}, {QStringLiteral(" Rock Ballads "), true},
    };
    QList<bool> okStates;
    onNextModal([&](QWidget *modal) {
        auto *form = modalAs<TNewCollectionToolBaseForm>(modal);
        ASSERT_TRUE(form);
        for (const auto &c : cases) {
            enterText(form->NameComboBox->lineEdit(), c.typed);
            okStates << form->OKButton->isEnabled();
        }
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    QString name;
    ASSERT_TRUE(ExecuteNewLibraryDialog(name));
    // Guards the loop below, which uses one index for both lists.
    ASSERT_EQ(okStates.size(), int(std::size(cases)));
    for (int i = 0; i < okStates.size(); ++i) {
        const QString entered = cases[i].typed.trimmed();
        // Leaves out the library this test has just stored. Lib, Rock and the third one have ids 1
        // to 3, and "Rock Ballads" got 4; without the limit it would count as already stored and
        // contradict its own OK.
        const bool stored = lib.column(QStringLiteral("SELECT collection_id FROM tblCollections "
                                                      "WHERE DisplayName = ? AND collection_id < 4"),
                                       {entered})
                                .size() > 0;
        EXPECT_EQ(okStates[i], cases[i].ok) << qPrintable(cases[i].typed);
        // A name of blanks is refused although no stored name equals it, so it is kept out of the
        // comparison with the look-up.
        if (!entered.isEmpty())
            EXPECT_EQ(okStates[i], !stored) << qPrintable(cases[i].typed) << ": the look-ups disagree";
    }
    EXPECT_EQ(name, QStringLiteral("Rock Ballads"));
    EXPECT_EQ(libraryNames(),
              (QStringList{"Lib", "Rock", QStringLiteral("\u00C4rzte"), QStringLiteral("Rock Ballads")}));
    ASSERT_EQ(events.Events.size(), 1);
    EXPECT_EQ(events.Events[0].name, QStringLiteral("Rock Ballads"));
}

TEST_F(LibraryDialogsTest, NewVolumeTrimsTheNameAndRefusesBlanksAndAStoredNameWithBlanks)
{
    QList<bool> okStates;
    onNextModal([&](QWidget *modal) {
        auto *form = modalAs<TNewVolumeDialogForm>(modal);
        ASSERT_TRUE(form);
        // Two blanks leave nothing, and " VOL1 " and "vol2" with a tab match stored volumes once
        // trimmed. "  Vol 3  " loses the outer blanks but keeps the inner one.
        for (const char *typed : {"  ", " VOL1 ", "vol2\t", "  Vol 3  "}) {
            enterText(form->NameComboBox->lineEdit(), QString::fromLatin1(typed));
            okStates << form->OKButton->isEnabled();
        }
        form->OKButton->click();
    });
    QString name;
    ASSERT_TRUE(ExecuteNewVolumeDialog(1, name));
    EXPECT_EQ(okStates, (QList<bool>{false, false, false, true}));
    // The caller gets the trimmed name, the same one that is stored and announced, and not the
    // text in the field.
    EXPECT_EQ(name, QStringLiteral("Vol 3"));
    EXPECT_EQ(lib.column(QStringLiteral("SELECT DisplayName FROM tblAliases ORDER BY alias_id")),
              (QStringList{"Vol1", "Vol2", "Vol 3"}));
    ASSERT_EQ(events.Events.size(), 1);
    EXPECT_EQ(events.Events[0].name, QStringLiteral("Vol 3"));
    EXPECT_EQ(events.Events[0].id, 3);
}

// Renaming takes the name without its blanks; a name of blanks cannot be confirmed,
// and blanks around the old name are no change.
TEST_F(LibraryDialogsTest, PropertiesTrimTheNewNameOfALibraryAndOfAVolume)
{
    const struct {
        QString typed;
        QString stored;
        // The total number of events after this rename, not the number it adds.
        int events;
    } renames[] = {{QStringLiteral(" Lib  "), QStringLiteral("Lib"), 0},
                   {QStringLiteral("  Classics "), QStringLiteral("Classics"), 1}};
    for (const auto &r : renames) {
        onNextModal([&r](QWidget *modal) {
            auto *form = modalAs<TLibraryDialogBaseForm>(modal);
            ASSERT_TRUE(form);
            // Typed before the real name in both rounds, so OK is also seen to come back on after
            // having been off.
            typeInto(form->NameEdit, QStringLiteral("   "));
            EXPECT_FALSE(form->OKButton->isEnabled());
            typeInto(form->NameEdit, r.typed);
            form->OKButton->click();
        });
        EXPECT_EQ(ShowLibraryProperties(1), QDialog::Accepted);
        EXPECT_EQ(libraryNames(), QStringList{r.stored});
        ASSERT_EQ(int(events.Events.size()), r.events);
    }
    EXPECT_EQ(events.Events[0].name, QStringLiteral("Classics"));

    onNextModal([](QWidget *modal) {
        auto *form = modalAs<TVolumeDialogBaseForm>(modal);
        ASSERT_TRUE(form);
        // Uses enterText() because of the tab among the blanks.
        enterText(form->NameEdit, QStringLiteral(" \t "));
        EXPECT_FALSE(form->OKButton->isEnabled());
        typeInto(form->NameEdit, QStringLiteral(" Shelf "));
        form->OKButton->click();
    });
    EXPECT_EQ(ShowVolumeProperties(1, 1), QDialog::Accepted);
    EXPECT_EQ(lib.column(QStringLiteral("SELECT DisplayName FROM tblAliases WHERE alias_id = 1")),
              QStringList{QStringLiteral("Shelf")});
    // One event from the library's rename and one from the volume's.
    ASSERT_EQ(events.Events.size(), 2);
    EXPECT_EQ(events.Events[1].name, QStringLiteral("Shelf"));
}
