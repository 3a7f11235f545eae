// Finish through the dialog: what is not written is named once, database mode
// writes no file, and the command's entry point with its transaction.
#include "WizardTestSupport.h"

#include "support/OrdinaryUser.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

using namespace wizardtest;

// Runs the tag editor over real files and compares three places afterwards: the bytes on disk, the
// library row and the messages gathered in Messages. In the tests that go through the fixture,
// open() creates the dialog, toFirstFile() leads to the first file's page, and the next() on the
// last file is the Finish that commits. RunTagEditor blocks in a modal loop instead, so its clicks
// are queued on a timer before the call. The last two tests are a pair: the first skips itself
// unless the second starts it as an ordinary user.
TEST_F(WizardTest, OneClosingMessageNamesEachFileNotWritten)
{
    const QString locked = mp3(QStringLiteral("locked.mp3"), "Locked");
    const QString wma = m_lib->home.file(QStringLiteral("music/song.wma"));
    // 600 times the letter w is no WMA structure. The file is there to come through the run byte
    // for byte unchanged and still stay out of the closing message.
    ASSERT_TRUE(zvtest::writeAll(wma, QByteArray(600, 'w')));
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Ogg"};
    const QString ogg = m_lib->home.file(QStringLiteral("music/song.ogg"));
    ASSERT_TRUE(zvtest::writeAll(ogg, oggtest::buildFile(spec)));
    const QString fine = mp3(QStringLiteral("fine.mp3"), "Fine");
    // The rights are taken away after mp3() has written the file and before the dialog opens it.
    makeReadOnly(locked);
    const QByteArray lockedBytes = zvtest::readAll(locked);
    const QByteArray wmaBytes = zvtest::readAll(wma);

    TTagEditorWizardDialog &dialog = open({locked, wma, ogg, fine});
    // Replaces the Ogg commit with one that fails and gives a reason. It has to be in place before
    // the last next(), because that step commits; the reason must then turn up in the message.
    dialog.CommitterTemplate().CommitOgg = [](const QString &, const QString &, const QString &,
                                              QString &reason) {
        reason = QStringLiteral("Injected Ogg failure");
        return false;
    };
    toFirstFile();
    // The letters follow the order of the list given to open(): L goes to the locked file, W to
    // the WMA, O to the Ogg and F to the last one. The fourth next() is therefore the Finish.
    for (const char *title : {"L", "W", "O", "F"}) {
        type("TITL", QLatin1String(title));
        next();
    }

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(Messages.size(), 1) << Messages.join(QLatin1Char('\n')).toStdString();
    const QString message = Messages.first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("These files were not written:")));
    EXPECT_TRUE(message.contains(locked));
    EXPECT_TRUE(message.contains(ogg));
    EXPECT_TRUE(message.contains(QStringLiteral("Injected Ogg failure")));
    EXPECT_FALSE(message.contains(wma));
    EXPECT_FALSE(message.contains(fine));
    // Two of the four files count as unwritten, the read-only one and the Ogg. The WMA file is not
    // among them although a title was typed for it.
    ASSERT_EQ(dialog.Unwritten().size(), 2);
    EXPECT_EQ(zvtest::readAll(locked), lockedBytes);
    EXPECT_EQ(zvtest::readAll(wma), wmaBytes);
    // The file without trouble stands last in the list, so its new title shows that the failures
    // before it do not stop the commit.
    EXPECT_EQ(fileTitle(fine), QStringLiteral("F"));
    // The row of the read-only file shows the edit, as its side file holds it.
    EXPECT_EQ(rowText(locked, "title"), QStringLiteral("L"));
}

TEST_F(WizardTest, DatabaseModeWritesNoFileButTheRow)
{
    const QString file = mp3(QStringLiteral("file.mp3"), "Title");
    const QByteArray bytes = zvtest::readAll(file);
    TTagEditorWizardDialog &dialog = open({file});
    // The mode is switched on before the first file's page is reached, so the whole run, Finish
    // included, takes place in it.
    dialog.Action(QStringLiteral("actDatabaseMode"))->setChecked(true);
    toFirstFile();
    type("TITL", QStringLiteral("Row only"));
    next();
    // The dialog is accepted although no file was written: a changed row is enough for that.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(zvtest::readAll(file), bytes);
    EXPECT_EQ(rowText(file, "title"), QStringLiteral("Row only"));
}

// Calls RunTagEditor three times with one request: finished, cancelled and without files. After
// the first two the transaction must be closed again, whichever way the dialog ended.
TEST_F(WizardTest, TheEntryPointRunsTheDialogInsideTheCommandsTransaction)
{
    const QString file = mp3(QStringLiteral("file.mp3"), "Title");
    TTagEditorRequest request;
    request.ViewKind = TTagEditorWizardDialog::DatabaseView;
    request.Files = {{file, rowOf(file)}};
    request.Transaction = &m_lib->db();

    bool driven = false;
    // RunTagEditor returns only after the dialog has closed. The zero timer fires inside the
    // dialog's own event loop, where the dialog is the active modal widget and can be clicked.
    QTimer::singleShot(0, [this, &driven] {
        auto *dialog = qobject_cast<TTagEditorWizardDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ViewKind(), TTagEditorWizardDialog::DatabaseView);
        // The test has started no transaction itself and only handed over the database, so an open
        // one here was begun by the call.
        EXPECT_TRUE(m_lib->db().InTransaction());
        QTest::mouseClick(dialog->NextButton, Qt::LeftButton);
        QTest::mouseClick(dialog->NextButton, Qt::LeftButton);
        auto *title = dialog->EditPage()->findChild<TCLVCombo *>(QStringLiteral("ctrl_cmb_zzTITL"));
        title->Combo()->lineEdit()->setFocus();
        // Without the selection the typed keys would be added to the loaded "Title" instead of
        // replacing it.
        title->Combo()->lineEdit()->selectAll();
        QTest::keyClicks(title->Combo()->lineEdit(), QStringLiteral("Committed"));
        QTest::mouseClick(dialog->NextButton, Qt::LeftButton);
        // Set as the last step, so a true value after the call proves that the lambda ran to its
        // end.
        driven = true;
    });
    const TTagEditorOutcome outcome = RunTagEditor(request);
    EXPECT_TRUE(driven);
    EXPECT_TRUE(outcome.Shown);
    EXPECT_TRUE(outcome.Finished);
    EXPECT_TRUE(outcome.Changed);
    EXPECT_FALSE(m_lib->db().InTransaction());
    EXPECT_EQ(rowText(file, "title"), QStringLiteral("Committed"));
    EXPECT_EQ(fileTitle(file), QStringLiteral("Committed"));

    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TTagEditorWizardDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    });
    const TTagEditorOutcome cancelled = RunTagEditor(request);
    EXPECT_TRUE(cancelled.Shown);
    EXPECT_FALSE(cancelled.Finished);
    EXPECT_FALSE(cancelled.Changed);
    EXPECT_FALSE(m_lib->db().InTransaction());

    // With an empty list the call comes back without a dialog, so no timer is needed to close one.
    request.Files.clear();
    EXPECT_FALSE(RunTagEditor(request).Shown);
}

TEST_F(WizardTest, OtherToolsSayTheyAreNotAvailableUntilTheProgramConnectsThem)
{
    const QString file = mp3(QStringLiteral("file.mp3"), "Title");
    TTagEditorWizardDialog &dialog = open({file});
    toFirstFile();
    QToolButton *settingsButton = dialog.SettingsToolButton;
    QTest::mouseClick(settingsButton, Qt::LeftButton, {}, QPoint(4, settingsButton->height() / 2));
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("ToolButton1")), Qt::LeftButton);
    dialog.AdjustPage()->Action(QStringLiteral("actLoadTemplate"))->trigger();
    dialog.AdjustPage()->Action(QStringLiteral("actPictureFormats"))->trigger();
    EXPECT_EQ(Messages, (QStringList{QStringLiteral("The settings dialog is not available yet."),
                                     QStringLiteral("The MPEG analyzer is not available yet."),
                                     QStringLiteral("The template chooser is not available yet."),
                                     QStringLiteral("The picture formats dialog is not available yet.")}));

    QList<int> pages;
    // The tools are set while the dialog is already open and still take effect, so the dialog
    // looks them up when an action is triggered, not when it is built.
    TagEditorTools().SettingsAtPage = [this, &pages](QWidget *, int page) {
        pages << page;
        settings().SetDynamicSaveID31(false);
        return true;
    };
    QString analysed;
    TagEditorTools().MPEGAnalyzer = [&analysed](QWidget *, const QString &name) { analysed = name; };
    TagEditorTools().PictureFormats = [this](QWidget *) {
        settings().SetDynamicPic1Type(3);
        return true;
    };
    // True before the settings tool runs and false after it: the dialog takes in what the tool has
    // changed in the settings.
    EXPECT_TRUE(dialog.GetSaveID31());
    dialog.Action(QStringLiteral("actSettings"))->trigger();
    dialog.Action(QStringLiteral("actWordPrefs"))->trigger();
    dialog.Action(QStringLiteral("actStartMPEGA"))->trigger();
    dialog.AdjustPage()->Action(QStringLiteral("actPictureFormats"))->trigger();
    // The pages stand in the order of the triggers: actSettings asks for page 27, then
    // actWordPrefs for page 8.
    EXPECT_EQ(pages, (QList<int>{27, 8}));
    EXPECT_FALSE(dialog.GetSaveID31());
    EXPECT_EQ(analysed, file);
    // Picture type 3 is the front cover in ID3v2. The tool stored it for the first slot, and the
    // dialog's name at index 0 follows.
    EXPECT_EQ(dialog.PictureSlotTypeNames()[0], QStringLiteral("Cover (front)"));
}

// Run as an ordinary user by AFileInAFolderTheUserMayNotWriteKeepsEveryByte: an MP3 file of
// the user's own without an ID3v2 tag, in a folder the user may not write. The new tag needs
// a new file beside it, which the folder refuses: the ID3v1 block, which would fit into the
// file itself, is not written either, and the message that nothing was written is true.
TEST_F(WizardTest, UnwritableFolderHelper)
{
    const QString helperFolder = zvtest::OrdinaryUser::HelperFolder();
    if (helperFolder.isEmpty())
        GTEST_SKIP() << "run as an ordinary user by AFileInAFolderTheUserMayNotWriteKeepsEveryByte";
    // The test rests on the folder's mode being enforced; for root, for example, a missing write
    // right would not hold.
    ZV_ASSERT_FILE_MODES_BIND();
    const QString folder = helperFolder + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/untagged.mp3");
    const QByteArray before = addfiles::mp3({"", "", "", "", ""});
    ASSERT_FALSE(before.startsWith("ID3"));
    ASSERT_TRUE(zvtest::writeAll(file, before));
    // Done after the file is written, since nothing can be created in the folder from here on. The
    // execute right stays, because without it the file inside could not be reached at all.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Gives the write right back on every way out, a failed ASSERT included, so that the folder
    // can be removed afterwards.
    const auto writableAgain = qScopeGuard(
        [folder] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });

    TTagEditorWizardDialog &dialog = open({file}, TTagEditorWizardDialog::ExplorerView);
    // Unless the ID3v1 tag is switched on, unchanged bytes would prove nothing about the block
    // that is held back.
    ASSERT_TRUE(dialog.GetSaveID31());
    toFirstFile();
    type("TITL", QStringLiteral("Sub 1"));
    next();

    EXPECT_EQ(zvtest::readAll(file), before);
    ASSERT_EQ(dialog.Unwritten().size(), 1);
    ASSERT_FALSE(Messages.isEmpty());
    const QString said = Messages.last();
    EXPECT_TRUE(said.startsWith(QStringLiteral("These files were not written:"))) << said.toStdString();
    EXPECT_TRUE(said.contains(file)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("No tag of %1 was written.").arg(file))) << said.toStdString();
}

TEST(WizardFinishAsUser, AFileInAFolderTheUserMayNotWriteKeepsEveryByte)
{
    // The helper is named by a plain string made of suite and test name. Renaming either without
    // changing the string is not noticed by the compiler.
    ZV_RUN_AS_ORDINARY_USER("WizardTest.UnwritableFolderHelper", QProcessEnvironment());
}
