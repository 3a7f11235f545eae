// The tag editor's pages in order, its Finish and its closing, through its buttons.
#include "WizardTestSupport.h"

#include "support/FakeCapitalizer.h"

#include <QCheckBox>
#include <QTabBar>

using namespace wizardtest;

// Steps through the dialog by its buttons and keys and checks what each way out leaves behind.
// Page 0 opens the wizard, page 1 adjusts it, and from page 2 on there is one page per file, so
// two files end on page 3, where Next reads Finish. Leaving a page stores its edits in side files;
// the music file and the library row change at Finish. Messages and Questions collect what the
// user would be shown, and Answer is the reply to a question, so it has to be set before the step
// that asks.
TEST_F(WizardTest, ATitleTypedOnTheFirstFileReachesItsTagAndRowOnly)
{
    const QString first = mp3(QStringLiteral("one.mp3"), "One");
    const QString second = mp3(QStringLiteral("two.mp3"), "Two");
    const QByteArray secondBytes = zvtest::readAll(second);
    TTagEditorWizardDialog &dialog = open({first, second});
    EXPECT_EQ(dialog.GetPageIndex(), 0);
    EXPECT_FALSE(dialog.AllButton->isVisible());
    next();
    EXPECT_EQ(dialog.GetPageIndex(), 1);
    EXPECT_EQ(dialog.ATTitlePanel->Title(), QStringLiteral("Adjust the Tag Editor"));
    EXPECT_FALSE(dialog.CoolBar->isVisible());
    next();
    ASSERT_EQ(dialog.GetPageIndex(), 2);
    EXPECT_EQ(dialog.ATTitlePanel->Title(), QStringLiteral("File 1 of 2"));
    EXPECT_EQ(dialog.ATTitlePanel->Caption(), QStringLiteral("Edit the tags of one.mp3"));
    EXPECT_TRUE(dialog.CoolBar->isVisible());
    EXPECT_TRUE(dialog.AllButton->isVisible());
    EXPECT_TRUE(dialog.TabControl->isVisible());
    EXPECT_EQ(dialog.TabControl->count(), 3);
    // The name comes as the full path while a file follows, and as a fixed text in brackets on the
    // last page.
    EXPECT_EQ(dialog.GetNextFileName(), second);
    EXPECT_EQ(combo("TITL")->EditText(), QStringLiteral("One"));

    type("TITL", QStringLiteral("Retitled"));
    next();
    EXPECT_EQ(dialog.GetPageIndex(), 3);
    EXPECT_EQ(combo("TITL")->EditText(), QStringLiteral("Two"));
    EXPECT_EQ(dialog.NextButton->text(), QStringLiteral("&Finish"));
    EXPECT_EQ(dialog.GetNextFileName(), QStringLiteral("(this is the last file)"));
    next();

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.IsFinishing());
    EXPECT_TRUE(dialog.Committed());
    EXPECT_EQ(fileTitle(first), QStringLiteral("Retitled"));
    EXPECT_EQ(rowText(first, "title"), QStringLiteral("Retitled"));
    // The second file's page was shown and left through Finish, but nothing was typed there: being
    // visited is no reason to write a file again.
    EXPECT_EQ(zvtest::readAll(second), secondBytes);
    EXPECT_EQ(rowText(second, "title"), QStringLiteral("Two"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Questions.isEmpty());
}

// Closes the dialog at three depths: on the opening page, on a loaded but untouched file, and
// after an edit that Next has already stored. Only the last one asks.
TEST_F(WizardTest, ClosingWithoutFinishWritesNothingAndAsksOnlyAboutEdits)
{
    const QString first = mp3(QStringLiteral("one.mp3"), "One");
    const QString second = mp3(QStringLiteral("two.mp3"), "Two");
    const QByteArray firstBytes = zvtest::readAll(first);

    open({first, second});
    cancel();
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(Questions.isEmpty());

    open({first, second});
    toFirstFile();
    cancel();
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_FALSE(m_dialog->isVisible());

    open({first, second});
    toFirstFile();
    type("TITL", QStringLiteral("Kept away"));
    next(); // file 1 is stored into its side files
    // Answering No must leave the dialog open. The second cancel() then asks afresh, which makes
    // two questions in all.
    Answer = false;
    cancel();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(
        Questions.first().Text,
        QStringLiteral(
            "You have edited tags that are not saved yet.\r\rClose the tag editor and lose these edits?"));
    EXPECT_TRUE(m_dialog->isVisible());
    Answer = true;
    cancel();
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(m_dialog->IsFinishing());
    // The edit had reached the side files by then; the music file and its row must still show
    // nothing of it.
    EXPECT_EQ(zvtest::readAll(first), firstBytes);
    EXPECT_EQ(rowText(first, "title"), QStringLiteral("One"));
}

// What the capitaliser changes on loading ("of" to "Of") is no edit of the user's:
// Esc closes without a question until the user changed a field, on this step or
// on a stored one.
TEST_F(WizardTest, EscAsksOnlyAfterTheUserChangedAField)
{
    settings().SetUseCapitalizer(true);
    ZvGlobal()->SetCapitalizer(zvtest::fakeCapitalizer([](const QString &text) {
        return QString(text).replace(QStringLiteral(" of "), QStringLiteral(" Of "));
    }));
    const QString first = mp3(QStringLiteral("one.mp3"), "Best of Times");
    const QString second = mp3(QStringLiteral("two.mp3"), "End of Days");
    // The key goes to the widget that has the focus, as a real key press would, and to the dialog
    // itself when nothing has it.
    const auto escape = [this] {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_dialog.get();
        QTest::keyClick(target, Qt::Key_Escape);
    };
    // One row of the table: the steps run on the first file's page, and whether Esc has to ask
    // after them.
    struct Case {
        const char *name;
        std::function<void()> steps;
        bool asks;
    };
    const Case cases[] = {
        {"nothing typed", [] {}, false},
        {"Next without typing", [this] { next(); }, false},
        {"a field clicked into", [this] { combo("TITL")->Combo()->lineEdit()->setFocus(); }, false},
        {"typed", [this] { type("TITL", QStringLiteral("Typed")); }, true},
        {"typed, then Next",
         [this] {
             // The edit lies on the page that Next has left, while the page now shown is
             // untouched. The question has to take stored steps into account as well.
             type("TART", QStringLiteral("Typed"));
             next();
         },
         true},
        {"a lock box clicked",
         [this] {
             auto *lock = combo("TALB")->findChild<QCheckBox *>(QStringLiteral("LockCheckBox"));
             // The click lands near the left edge, where the box itself is drawn. Locking a field
             // counts as an edit even though its text stays the same.
             QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(8, lock->height() / 2));
             ASSERT_TRUE(lock->isChecked());
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Questions.clear();
        open({first, second});
        toFirstFile();
        // Makes sure that the capitaliser has really changed the loaded text. Otherwise the cases
        // that expect no question would pass without testing anything.
        ASSERT_EQ(combo("TITL")->EditText(), QStringLiteral("Best Of Times"));
        c.steps();
        // With No as the answer, one key press separates the two outcomes: where a question is due
        // the dialog stays visible, otherwise it closes at once. The second Esc with Yes then ends
        // the cases that asked.
        Answer = false;
        escape();
        EXPECT_EQ(Questions.size(), c.asks ? 1 : 0);
        EXPECT_EQ(m_dialog->isVisible(), c.asks) << "No keeps the dialog open";
        if (c.asks) {
            Answer = true;
            escape();
            EXPECT_FALSE(m_dialog->isVisible());
        }
        EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    }
}

// As a new user goes: the options at their first-start values, the adjust step
// passed by keys or by clicks (or skipped), and the pauses in which the event loop
// runs. Esc on an untouched file closes at once; after typing it asks.
TEST_F(WizardTest, EscAfterTheAdjustStepAsksOnlyAfterAnEdit)
{
    TRegZelvar &store = settings();
    store.SetDynamicAutoIncTrack(true);
    store.SetDynamicGetOrgFilename(true);
    store.SetDynamicAutoSetSortOrder(true);
    const QString first = mp3(QStringLiteral("one.mp3"), "One");
    const QString second = mp3(QStringLiteral("two.mp3"), "Two");
    // Looked up anew for every key, since the focus moves to another widget when the page changes.
    const auto focused = [this] {
        return QApplication::focusWidget() ? QApplication::focusWidget()
                                           : static_cast<QWidget *>(m_dialog.get());
    };
    // Lets the event loop run for 50 ms, so that work put off until after loading or typing is
    // done before Esc is pressed. A change wrongly counted as an edit at that point would then
    // show as a question.
    const auto pause = [] { QTest::qWait(50); };
    struct Case {
        const char *name;
        bool skipAdjust;
        std::function<void()> toFirstFile;
    };
    const Case cases[] = {
        {"Alt+N on both steps", false,
         [&] {
             // The button shows itself pressed for a moment before it acts.
             for (const int page : {1, 2}) {
                 QTest::keyClick(focused(), Qt::Key_N, Qt::AltModifier);
                 // The next key may be sent only after the page has really changed, so the loop
                 // waits for index 1 and then for index 2.
                 EXPECT_TRUE(QTest::qWaitFor([&] { return m_dialog->GetPageIndex() == page; }));
             }
         }},
        {"Next clicked on both steps", false,
         [&] {
             next();
             pause();
             next();
         }},
        {"adjust step skipped", true, [] {}},
    };
    for (const Case &c : cases) {
        // Three ways to the first file, each untouched and typed, make six runs with a new dialog
        // for each.
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (typed ? ", typed" : ", untouched"));
            // Both settings are written in every run, with false too, so that no value is carried
            // over from an earlier one.
            store.SetDynamicSkipSecondStep(c.skipAdjust);
            store.SetDoNotShowFirstPage(TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Dynamic"),
                                        c.skipAdjust);
            Questions.clear();
            open({first, second});
            c.toFirstFile();
            ASSERT_EQ(m_dialog->GetPageIndex(), 2);
            pause();
            if (typed) {
                type("TITL", QStringLiteral("Typed"));
                pause();
            }
            Answer = false;
            QTest::keyClick(focused(), Qt::Key_Escape);
            EXPECT_EQ(Questions.size(), typed ? 1 : 0);
            EXPECT_EQ(m_dialog->isVisible(), typed) << "No keeps the dialog open";
            if (typed) {
                Answer = true;
                QTest::keyClick(focused(), Qt::Key_Escape);
                EXPECT_FALSE(m_dialog->isVisible());
            }
            // A closing dialog stores the states of its boxes in the settings. It has to be gone
            // before the next run sets them, or its old states could replace the new ones.
            m_dialog.reset();
        }
    }
}

TEST_F(WizardTest, FinishWithoutChangesWritesNothingAndCancels)
{
    const QString only = mp3(QStringLiteral("only.mp3"), "Only");
    const QByteArray bytes = zvtest::readAll(only);
    open({only});
    toFirstFile();
    next();
    // Finish was pressed, yet nothing was committed, and the result is the same as after Cancel. A
    // caller cannot tell the two apart by the result alone.
    EXPECT_TRUE(m_dialog->IsFinishing());
    EXPECT_FALSE(m_dialog->Committed());
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(zvtest::readAll(only), bytes);
    // The untouched file has no ID3v2 side file under its name in the list, index 0.
    EXPECT_FALSE(QFileInfo::exists(m_dialog->GetFileList()->GetID32CacheName(0)));
}

TEST_F(WizardTest, OneFileFinishesFromItsStepWithoutAll)
{
    const QString only = mp3(QStringLiteral("only.mp3"), "Only");
    TTagEditorWizardDialog &dialog = open({only});
    toFirstFile();
    EXPECT_EQ(dialog.NextButton->text(), QStringLiteral("&Finish"));
    // With one file there is nothing left for All to run through, so the button stays hidden on
    // the file's page too.
    EXPECT_FALSE(dialog.AllButton->isVisible());
    type("TITL", QStringLiteral("Single"));
    next();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(fileTitle(only), QStringLiteral("Single"));
}

TEST_F(WizardTest, AllStoresEveryRemainingFile)
{
    const QStringList files = {mp3(QStringLiteral("a.mp3"), "A"), mp3(QStringLiteral("b.mp3"), "B"),
                               mp3(QStringLiteral("c.mp3"), "C")};
    TTagEditorWizardDialog &dialog = open(files);
    toFirstFile();
    type("TALB", QStringLiteral("Shared"));
    // The lock takes the typed album on to b.mp3 and c.mp3, whose pages the test never fills in.
    combo("TALB")->SetLocked(true);
    QTest::mouseClick(dialog.AllButton, Qt::LeftButton);

    EXPECT_TRUE(dialog.AllMode());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(dialog.GetFileList()->GetProcessed(i)) << i;
        TMP3Object tag;
        // Reads the tags back from the file on disk, so the check does not rest on what the dialog
        // remembers. For i = 2 this is c.mp3 with the album "Shared" and its own title "C".
        tag.LoadTags(files.at(i), true, true, false, false);
        EXPECT_EQ(tag.GetID32Album(), QStringLiteral("Shared")) << i;
        // All mode gives the ID3v1 tag every field, the file's own title too.
        EXPECT_EQ(tag.GetID31Title(), QString(QChar('A' + i))) << i;
        EXPECT_EQ(rowText(files.at(i), "album"), QStringLiteral("Shared")) << i;
    }
}

TEST_F(WizardTest, ACheckedAdjustPageBoxOpensOnTheFirstFile)
{
    const QString only = mp3(QStringLiteral("only.mp3"), "Only");
    // This setting alone is enough to open on page 2: the opening page is passed over along with
    // the adjust page.
    settings().SetDynamicSkipSecondStep(true);
    open({only});
    EXPECT_EQ(m_dialog->GetPageIndex(), 2);
    EXPECT_EQ(combo("TITL")->EditText(), QStringLiteral("Only"));
    // The dialog must be gone before the settings change, because it stores its boxes when it
    // goes, as the end of this test shows.
    m_dialog.reset();

    settings().SetDynamicSkipSecondStep(false);
    // This one passes over the opening page only, so the dialog starts on page 1. The setting is
    // kept under the wizard's own key.
    settings().SetDoNotShowFirstPage(TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Dynamic"), true);
    open({only});
    EXPECT_EQ(m_dialog->GetPageIndex(), 1);
    // The boxes keep their states in the settings.
    m_dialog->AdjustPage()->SkipStepCheckBox->setChecked(true);
    m_dialog.reset();
    EXPECT_TRUE(settings().GetDynamicSkipSecondStep());
}

TEST_F(WizardTest, BackToTheAdjustPageStoresTheFileAndTheNextStepRebuildsThePage)
{
    const QString first = mp3(QStringLiteral("one.mp3"), "One");
    const QString second = mp3(QStringLiteral("two.mp3"), "Two");
    TTagEditorWizardDialog &dialog = open({first, second});
    toFirstFile();
    type("TITL", QStringLiteral("Before the template"));
    back();
    EXPECT_EQ(dialog.GetPageIndex(), 1);
    EXPECT_EQ(dialog.Direction(), -1);
    // Going back stores the page just as going on does. The second file was never reached and
    // stays unprocessed.
    EXPECT_TRUE(dialog.GetFileList()->GetProcessed(0));
    EXPECT_FALSE(dialog.GetFileList()->GetProcessed(1));
    TTagEditorEditWizardPageFrame *oldPage = dialog.EditPage();
    next();
    // The template may have been changed on the adjust page, so going on again replaces the edit
    // page. The typed title has to survive that.
    EXPECT_NE(dialog.EditPage(), oldPage);
    // Loaded from its side file.
    EXPECT_EQ(combo("TITL")->EditText(), QStringLiteral("Before the template"));
    EXPECT_EQ(dialog.Direction(), 1);
}
