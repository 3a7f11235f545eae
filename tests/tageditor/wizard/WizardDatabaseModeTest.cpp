// Files missing on disk shown from their library rows, and Finish over them.
#include "WizardTestSupport.h"

#include "controls/CLVTrack.h"
#include "controls/EllipsLabel.h"

#include <QTreeWidget>

using namespace wizardtest;

namespace {

// A copy of the values, as the track control shows another file after the next step.
struct TPair {
    int current;
    int total;
    bool saved;
};

TPair pairOf(TTrackContainer *container)
{
    return {container->Track()->CurrentTrack(), container->Track()->TotalTrack(),
            container->Track()->SaveField()};
}

} // namespace

TEST_F(WizardTest, MissingFilesAreShownFromTheirRowsAndFinishOnlyRefreshesTheRows)
{
    // The three track texts cover a number alone, a number with a total, and none.
    const QString seven = mp3(QStringLiteral("seven.mp3"), "Seven", "7");
    const QString twelve = mp3(QStringLiteral("twelve.mp3"), "Twelve", "7/12");
    const QString none = mp3(QStringLiteral("none.mp3"), "None", "");
    // Without a WHERE clause all three rows get the values. 185 seconds are 3 * 60 + 5, shown as
    // 03:05 below.
    ASSERT_TRUE(m_lib->db().Exec(QStringLiteral("UPDATE tblDetail SET mood = 'Calm', songlength = 185")));
    // The files are removed only after their rows exist, so the rows are all the wizard can read
    // from.
    for (const QString &file : {seven, twelve, none})
        ASSERT_TRUE(QFile::remove(file));

    TTagEditorWizardDialog &dialog = open({seven, twelve, none});
    next();
    // The file data panel on the first tab.
    QTreeWidget *unused = dialog.AdjustPage()->UnusedFieldsTree;
    // Sets the state of every entry, so that whatever was selected before is cleared and TFDT
    // alone is added.
    for (int i = 0; i < unused->topLevelItemCount(); ++i)
        unused->topLevelItem(i)->setSelected(unused->topLevelItem(i)->data(0, Qt::UserRole) ==
                                             QStringLiteral("TFDT"));
    dialog.AdjustPage()->Action(QStringLiteral("actAddSelected"))->trigger();
    next();
    TTagEditorEditWizardPageFrame *page = dialog.EditPage();
    EXPECT_TRUE(page->DatabaseMode());
    EXPECT_EQ(combo("TITL")->EditText(), QStringLiteral("Seven"));
    EXPECT_EQ(combo("TART")->EditText(), QStringLiteral("Artist"));
    TPair track = pairOf(container<TTrackContainer>("TRCK"));
    // A number without a total is shown with itself as the total: "7" gives 7 and 7.
    EXPECT_EQ(track.current, 7);
    EXPECT_EQ(track.total, 7);
    EXPECT_TRUE(track.saved);
    auto *fileData = container<TStaticContainer>("TFDT");
    ASSERT_NE(fileData, nullptr);
    EXPECT_EQ(fileData->ValueLabels[0]->text(), QStringLiteral("03:05"));
    EXPECT_EQ(fileData->ValueLabels[4]->text(), QStringLiteral("seven.mp3"));

    next();
    track = pairOf(container<TTrackContainer>("TRCK"));
    EXPECT_EQ(track.current, 7);
    EXPECT_EQ(track.total, 12);
    EXPECT_TRUE(track.saved);

    next();
    track = pairOf(container<TTrackContainer>("TRCK"));
    // An empty track shows 1 of 1 with the save switch off, so the shown numbers are not taken for
    // stored ones.
    EXPECT_EQ(track.current, 1);
    EXPECT_EQ(track.total, 1);
    EXPECT_FALSE(track.saved);

    // Only the last file is edited; the other two show that Finish keeps the titles of their rows.
    type("TITL", QStringLiteral("From the library"));
    next();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    // Finish must not create the missing files again.
    for (const QString &file : {seven, twelve, none})
        EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(rowText(none, "title"), QStringLiteral("From the library"));
    EXPECT_EQ(rowText(twelve, "title"), QStringLiteral("Twelve"));
    EXPECT_EQ(rowText(twelve, "track"), QStringLiteral("07/12"));
    // Kept from the row although the default template shows no mood.
    EXPECT_EQ(rowText(none, "mood"), QStringLiteral("Calm"));
}

TEST_F(WizardTest, AMissingRowIsNamedAndNothingIsStoredForIt)
{
    const QString stored = mp3(QStringLiteral("stored.mp3"), "Stored");
    const QString ghost = m_lib->home.file(QStringLiteral("music/ghost.mp3"));
    // Built by hand because the ghost needs a row id of its own choosing. Both files are added
    // before the steps are set up from them.
    m_dialog.reset(TTagEditorWizardDialog::CreateForView(nullptr, TTagEditorWizardDialog::DatabaseView));
    m_dialog->AddFile(ghost, 9999);
    m_dialog->AddFile(stored, rowOf(stored));
    m_dialog->SetupFileSteps();
    m_dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
    toFirstFile();
    // The message comes on reaching the file, before anything is typed.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(
        Messages.first(),
        QStringLiteral(
            "The library holds no row for ghost.mp3: its fields stay empty and nothing is saved for it."));
    EXPECT_TRUE(m_dialog->EditPage()->RowMissing());
    EXPECT_TRUE(combo("TITL")->EditText().isEmpty());

    // Even a typed title must not mark the file as processed or leave a side file, as there is no
    // row to store it in.
    type("TITL", QStringLiteral("Lost"));
    next();
    EXPECT_FALSE(m_dialog->GetFileList()->GetProcessed(0));
    EXPECT_FALSE(QFileInfo::exists(m_dialog->GetFileList()->GetID32CacheName(0)));
    EXPECT_EQ(combo("TITL")->EditText(), QStringLiteral("Stored"));
    next();
    // Nothing was stored: the ghost has no row and the second file was not edited, so the dialog
    // does not end as accepted.
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(QFileInfo::exists(ghost));
    // Only the row of stored.mp3 is there; none was added for the ghost.
    EXPECT_EQ(m_lib->count(QStringLiteral("tblDetail")), 1);
}
