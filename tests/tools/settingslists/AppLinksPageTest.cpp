// The external applications page as the user drives it, and what lands in
// "tblAppLinks".
#include "SettingsListsSupport.h"

#include "tools/gui/AppLinkDialogForm.h"

#include "mainwindow/core/AppLinks.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>

namespace {

using namespace listpagestest;

// Gives each test two empty files, "editor" and "viewer", as targets that exist. Names such as
// "missing" and "gone" go through the same programFile() but are never made, so they serve as
// targets that do not exist.
class AppLinksPage : public Fixture {
protected:
    void SetUp() override
    {
        // The base goes first: it opens the database that addLink() writes to and empties
        // tblAppLinks, so the row counts in the tests start at zero.
        Fixture::SetUp();
        QFile program(programFile(QStringLiteral("editor")));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.close();
        // Nothing is written, since only the file's existence matters. It is closed by the QFile
        // destructor at the end of SetUp.
        QFile viewer(programFile(QStringLiteral("viewer")));
        ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
    }
    QString programFile(const QString &name) const { return home.file(name); }

    // App_ID is left to the database, and the tests sort by it to compare the rows in the order of
    // these calls. Call this before the TSettingsForm is made if its page is to show the row.
    void addLink(const QString &name, const QString &program, const QString &parameters, int isDefault)
    {
        ASSERT_TRUE(
            db_().Exec(QStringLiteral("INSERT INTO tblAppLinks (AppName, AppPath, AppParams, isdefault) "
                                      "VALUES (?, ?, ?, ?)"),
                       {name, program, parameters, isDefault}));
    }
    // Simulated clicks and row rectangles need a list that is laid out and visible, so this waits
    // until the window is exposed. A test that only calls methods of the page or form can do
    // without it.
    static void showAt(TSettingsForm &form, int page)
    {
        form.show();
        form.SelectPage(page);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
};

// Opens the add dialog three times, for a typed target, a cancel and a browsed target, and only
// then saves, so the table must hold exactly the two accepted rows.
TEST_F(AppLinksPage, AddingNeedsADescriptionAndAnExistingTarget)
{
    TSettingsForm form;
    showAt(form, 4);
    auto *page = pageOf<TAppLinksSettingsPage>(form, 4);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->List->headerItem()->text(1), "Name");
    EXPECT_EQ(page->List->topLevelItemCount(), 0);

    bool checked = false;
    // Queued before the click on "Add...", because that click does not return until the modal
    // dialog is closed. The flag proves that the steps inside ran; without it, a dialog that never
    // opened would skip their checks unnoticed.
    whenShown<TAppLinkDialogForm>([this, &checked](TAppLinkDialogForm &dialog) {
        EXPECT_FALSE(dialog.OKButton->isEnabled());
        QTest::keyClicks(dialog.DescriptionEdit, QStringLiteral("Editor"));
        EXPECT_FALSE(dialog.OKButton->isEnabled());
        // A target that is no file, or a folder, keeps OK disabled.
        QTest::keyClicks(dialog.TargetEdit, programFile(QStringLiteral("missing")));
        EXPECT_FALSE(dialog.OKButton->isEnabled());
        dialog.TargetEdit->setText(home.file(QString()));
        EXPECT_FALSE(dialog.OKButton->isEnabled());
        // keyClicks types into the text that is already there, so the folder's path has to go
        // first or the file's path would be added to it.
        dialog.TargetEdit->clear();
        QTest::keyClicks(dialog.TargetEdit, programFile(QStringLiteral("editor")));
        EXPECT_TRUE(dialog.OKButton->isEnabled()); // parameters may stay empty
        // The target is still valid here, so this shows that the description alone can disable OK
        // again.
        dialog.DescriptionEdit->clear();
        EXPECT_FALSE(dialog.OKButton->isEnabled());
        QTest::keyClicks(dialog.DescriptionEdit, QStringLiteral("Editor"));
        checked = true;
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    QTest::mouseClick(page->AddButton, Qt::LeftButton);
    EXPECT_TRUE(checked);
    // The dialog is closed by now, so the new row can be checked at once. Column 1 holds the name,
    // 2 the target and 3 the parameters.
    ASSERT_EQ(page->List->topLevelItemCount(), 1);
    EXPECT_EQ(page->List->topLevelItem(0)->text(1), "Editor");
    EXPECT_EQ(page->List->topLevelItem(0)->text(2), programFile(QStringLiteral("editor")));
    EXPECT_EQ(page->List->topLevelItem(0)->text(3), "");

    // Cancel adds nothing.
    whenShown<TAppLinkDialogForm>([](TAppLinkDialogForm &dialog) { dialog.reject(); });
    QTest::mouseClick(page->AddButton, Qt::LeftButton);
    EXPECT_EQ(page->List->topLevelItemCount(), 1);

    // "Browse..." puts the chosen file into the target.
    whenShown<TAppLinkDialogForm>([this](TAppLinkDialogForm &dialog) {
        QTest::keyClicks(dialog.DescriptionEdit, QStringLiteral("Viewer"));
        QTest::keyClicks(dialog.ParametersEdit, QStringLiteral("--open %filename%"));
        // Queued from within the first dialog's steps, because "Browse..." opens a second modal
        // dialog on top. The timer fires in that dialog's event loop, when the file dialog is the
        // active modal widget.
        whenShown<QFileDialog>([this](QFileDialog &browser) {
            EXPECT_EQ(browser.nameFilters(), QStringList{"All files (*)"});
            browser.selectFile(programFile(QStringLiteral("viewer")));
            // accept() is protected in QFileDialog but public in QDialog, hence the cast to the
            // base. The call is virtual, so the file dialog's own accept() still runs.
            static_cast<QDialog &>(browser).accept();
        });
        QTest::mouseClick(dialog.BrowseButton, Qt::LeftButton);
        EXPECT_EQ(dialog.TargetEdit->text(), programFile(QStringLiteral("viewer")));
        EXPECT_TRUE(dialog.OKButton->isEnabled());
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    QTest::mouseClick(page->AddButton, Qt::LeftButton);
    ASSERT_EQ(page->List->topLevelItemCount(), 2);
    EXPECT_EQ(page->List->topLevelItem(1)->text(3), "--open %filename%");

    // OK stores both, the empty parameters as ''.
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    ASSERT_TRUE(form.SaveAll());
    EXPECT_EQ(column("SELECT AppName FROM tblAppLinks ORDER BY App_ID"), (QStringList{"Editor", "Viewer"}));
    // Only "Editor" has no parameters, so the count is 1. A NULL would not match = '' and would
    // make it 0.
    EXPECT_EQ(db_().Scalar("SELECT count(*) FROM tblAppLinks WHERE AppParams = ''").toInt(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Starts with the marks 1, 0, 0, moves the default to the second row and saves. The third link's
// target is missing, which must neither shift the images nor lose the link on saving.
TEST_F(AppLinksPage, TheDefaultMarkMovesAndSavingGivesNewKeys)
{
    addLink("Editor", programFile("editor"), "%filename%", 1);
    addLink("Viewer", programFile("viewer"), "%files%", 0);
    addLink("Gone", programFile("gone"), "", 0);
    // Read before the save, which deletes the rows and appends them anew, so that the keys can be
    // compared afterwards.
    const QStringList oldKeys = column("SELECT App_ID FROM tblAppLinks ORDER BY App_ID");

    TSettingsForm form;
    showAt(form, 4);
    auto *page = pageOf<TAppLinksSettingsPage>(form, 4);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->List->topLevelItemCount(), 3);
    // Column 4 shows the default as "*", and the default row is also set in bold.
    EXPECT_EQ(rowTexts(page->List, 4), (QStringList{"*", "", ""}));
    EXPECT_TRUE(page->List->topLevelItem(0)->font(1).bold());
    EXPECT_FALSE(page->List->topLevelItem(1)->font(1).bold());
    // A target that does not exist has an empty image, in its row's place.
    ASSERT_EQ(page->Images.size(), 3);
    EXPECT_TRUE(page->Images.at(2).isNull());
    EXPECT_TRUE(page->List->topLevelItem(2)->icon(0).isNull());
    // Images keeps an entry for the missing target too, so the index stored in row 2 is 2. If the
    // empty image were left out, the list would have two entries and this index would point past
    // its end.
    EXPECT_EQ(page->List->topLevelItem(2)->data(0, TAppLinksSettingsPage::ImageIndexRole).toInt(), 2);

    // Nothing focused: only "Add..." works.
    EXPECT_EQ(page->List->currentItem(), nullptr);
    EXPECT_TRUE(page->AddButton->isEnabled());
    EXPECT_FALSE(page->EditButton->isEnabled());
    EXPECT_FALSE(page->RemoveButton->isEnabled());
    EXPECT_FALSE(page->SetDefaultButton->isEnabled());
    EXPECT_FALSE(page->PopupMenu->findChild<QAction *>("miEditApp")->isEnabled());

    // Clicking a row makes it the current item, which is what enables the three other buttons.
    clickRow(page->List, 1);
    EXPECT_TRUE(page->EditButton->isEnabled());
    EXPECT_TRUE(page->RemoveButton->isEnabled());
    EXPECT_TRUE(page->SetDefaultButton->isEnabled());
    QTest::mouseClick(page->SetDefaultButton, Qt::LeftButton);
    // The mark moves and is not added: row 0 loses both the "*" and the bold font when row 1 gets
    // them.
    EXPECT_EQ(rowTexts(page->List, 4), (QStringList{"", "*", ""}));
    EXPECT_FALSE(page->List->topLevelItem(0)->font(1).bold());
    EXPECT_TRUE(page->List->topLevelItem(1)->font(2).bold());

    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    ASSERT_TRUE(form.SaveAll());
    EXPECT_EQ(db_().Scalar("SELECT count(*) FROM tblAppLinks WHERE isdefault = 1").toInt(), 1);
    // Rows that are not the default must hold a real value as well, not NULL.
    EXPECT_EQ(db_().Scalar("SELECT count(*) FROM tblAppLinks WHERE isdefault IS NULL").toInt(), 0);
    const QStringList newKeys = column("SELECT App_ID FROM tblAppLinks ORDER BY App_ID");
    ASSERT_EQ(newKeys.size(), 3);
    // The same three links go back under new keys, so an App_ID remembered from before a save no
    // longer finds its link. The order by key still follows the list.
    for (const QString &key : newKeys)
        EXPECT_FALSE(oldKeys.contains(key)) << key.toStdString();
    EXPECT_EQ(column("SELECT AppName FROM tblAppLinks ORDER BY App_ID"),
              (QStringList{"Editor", "Viewer", "Gone"}));
    // Asks the database and not the page, so it shows that the moved mark was stored. The
    // placeholder "%files%" comes back unexpanded.
    AppLinks::TAppLink link;
    ASSERT_TRUE(AppLinks::ReadDefaultLink(db_(), link));
    EXPECT_EQ(link.Name, "Viewer");
    EXPECT_EQ(link.Parameters, "%files%");
}

// Every change here stays in the list widget: the form is never saved, and the last check finds
// both links in the table under their first names.
TEST_F(AppLinksPage, KeysEditAndRemoveTheFocusedRow)
{
    addLink("Editor", programFile("editor"), "", 0);
    addLink("Viewer", programFile("viewer"), "", 0);
    TSettingsForm form;
    showAt(form, 4);
    auto *page = pageOf<TAppLinksSettingsPage>(form, 4);
    ASSERT_NE(page, nullptr);

    clickRow(page->List, 0);
    // Removes "Editor", so "Viewer" moves up to row 0, which is why the next click goes to row 0
    // again.
    QTest::keyClick(page->List, Qt::Key_Delete);
    EXPECT_EQ(rowTexts(page->List, 1), QStringList{"Viewer"});

    // Enter edits the focused row; a double click on it too.
    clickRow(page->List, 0);
    whenShown<TAppLinkDialogForm>([](TAppLinkDialogForm &dialog) {
        EXPECT_EQ(dialog.DescriptionEdit->text(), "Viewer");
        EXPECT_TRUE(dialog.OKButton->isEnabled());
        dialog.DescriptionEdit->setText("Picture viewer");
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    QTest::keyClick(page->List, Qt::Key_Return);
    EXPECT_EQ(rowTexts(page->List, 1), QStringList{"Picture viewer"});

    // A target edited away from its file makes the row's image empty.
    whenShown<TAppLinkDialogForm>([this](TAppLinkDialogForm &dialog) {
        QFile::remove(programFile("viewer"));
        // setText replaces the whole target. OK stays usable because "editor" exists since SetUp.
        dialog.TargetEdit->setText(programFile("editor"));
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    // visualItemRect gives viewport coordinates, so the double click must be sent to the viewport
    // and not to the list itself.
    const QRect rect = page->List->visualItemRect(page->List->topLevelItem(0));
    QTest::mouseDClick(page->List->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(rowTexts(page->List, 2), QStringList{programFile("editor")});

    // The pop-up's Remove.
    page->PopupMenu->findChild<QAction *>("miRemoveApp")->trigger();
    EXPECT_EQ(page->List->topLevelItemCount(), 0);
    // With the last row gone there is nothing left to edit, so the button returns to its disabled
    // state.
    EXPECT_FALSE(page->EditButton->isEnabled());

    // Cancel leaves the table as it was.
    form.reject();
    EXPECT_EQ(column("SELECT AppName FROM tblAppLinks ORDER BY App_ID"), (QStringList{"Editor", "Viewer"}));
}

// Requires the delete and the appends of a save to stand or fall together. The trigger is made
// after addLink(), since it would refuse the second link there too. During the save the delete
// brings the count to 0, "Editor" goes in, the count is 1, and "Viewer" is refused with "disk
// full". Both old rows must then be back.
TEST_F(AppLinksPage, AFailingSaveKeepsEveryOldLinkAndSaysSo)
{
    addLink("Editor", programFile("editor"), "", 1);
    addLink("Viewer", programFile("viewer"), "", 0);
    TSettingsForm form;
    auto *page = pageOf<TAppLinksSettingsPage>(form, 4);
    ASSERT_NE(page, nullptr);
    // The second append fails, after the delete and the first append.
    ASSERT_TRUE(db_().Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON tblAppLinks "
        "WHEN (SELECT count(*) FROM tblAppLinks) >= 1 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // Drops whatever was said earlier, so that the count below covers this save alone.
    messages.clear();
    EXPECT_FALSE(form.SaveAll());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("disk full")) << messages.first().toStdString();
    EXPECT_EQ(column("SELECT AppName FROM tblAppLinks ORDER BY App_ID"), (QStringList{"Editor", "Viewer"}));
    // The old default mark has to come back with the rows, not just their names.
    EXPECT_EQ(db_().Scalar("SELECT count(*) FROM tblAppLinks WHERE isdefault = 1").toInt(), 1);
}

// Tests WriteLinks() and ReadLinks() directly, without the dialog or its fixture, and so sets up
// its own home folder and database.
TEST(AppLinksWrite, TheLinksAreReplacedInOrderWithTextsAsTheyStand)
{
    zvtest::ScopedHome home;
    dbtest::Recorder recorder;
    const QString folder = home.file("data");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(dbtest::builtTemplates() + "/zelvar2.dat", folder + "/zelvar2.mdb"));
    // QFile::copy carries the permissions over, so a read-only template would give a database that
    // cannot be written to.
    QFile::setPermissions(folder + "/zelvar2.mdb", QFile::ReadOwner | QFile::WriteOwner);
    TStandardDatabaseDataModule standard(folder, dbtest::recordingHost(recorder));
    ASSERT_TRUE(standard.IsConnected());
    QList<AppLinks::TAppLink> links(2);
    // The apostrophe, quotes and percent sign would break or alter an SQL statement put together
    // from text. They must come back exactly as they went in.
    links[0].Name = "It's 100% \"mine\"";
    links[0].Program = "/opt/my tools/run";
    links[0].Parameters = "--x '%files%'";
    links[1].Name = "Second";
    links[1].Program = "/bin/true";
    links[1].IsDefault = true;
    QString error;
    ASSERT_TRUE(AppLinks::WriteLinks(standard.ADOConnection(), links, &error)) << error.toStdString();
    QList<AppLinks::TAppLink> read;
    ASSERT_TRUE(AppLinks::ReadLinks(standard.ADOConnection(), read, &error));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].Name, links[0].Name);
    EXPECT_EQ(read[0].Program, links[0].Program);
    EXPECT_EQ(read[0].Parameters, links[0].Parameters);
    EXPECT_FALSE(read[0].IsDefault);
    EXPECT_TRUE(read[1].IsDefault);
    // The second link's Parameters were never set, yet they must land in the table as an empty
    // text and not as NULL.
    EXPECT_EQ(
        standard.ADOConnection().Scalar("SELECT count(*) FROM tblAppLinks WHERE AppParams IS NULL").toInt(),
        0);

    // An unreadable table is reported, not taken for an empty one.
    ASSERT_TRUE(standard.ADOConnection().Exec("DROP TABLE tblAppLinks"));
    // The return value and the error text tell the caller that the read failed; an empty list
    // alone would look like a user without links.
    EXPECT_FALSE(AppLinks::ReadLinks(standard.ADOConnection(), read, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
