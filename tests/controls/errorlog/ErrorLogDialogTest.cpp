/*
 * Checks the window that shows a collected error log and the shared message boxes, along with the
 * texts both take from the active language. The fixture gives each test a temporary folder and a
 * translation engine; loading a language file into that engine changes what dialogs and boxes
 * show, though it is not passed to them. A test that wants other texts therefore loads the second
 * language before it builds a dialog or box, and TearDown loads English again. Questions that
 * would wait on a modal box are answered from a timer or switched off by an environment variable.
 */
#include "controls/ErrorLogDialogForm.h"
#include "controls/SharedMessageBoxes.h"

#include "foundation/core/SharedMessages.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/TitlePanel.h"
#include "platform/AppFolders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString EnglishFile()
{
    return AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf");
}

// A language whose texts differ from the built-in English, so a test sees where a
// text came from.
QString WriteOtherLanguage(const QTemporaryDir &dir)
{
    // Builds the language in memory, writes it into the given folder and returns the path for
    // LoadLanguageFile. QTemporaryDir removes its contents when destroyed, so the folder has to
    // live until the file has been loaded.
    TTranslationManager manager;
    manager.Language = QStringLiteral("Other");
    TCategoryItem messages;
    messages.Category = QStringLiteral("Shared Messages");
    // The boxes find their texts by these numbers: 9 is the title of the file-is-playing box and
    // 10 its text, 14 the library message and 15 the question about keeping edits. In 10, %s marks
    // the place of the file name and \r the line breaks.
    messages.StringsCollection = {{9, QStringLiteral("Cannot rename")},
                                  {10, QStringLiteral("Playing now:\r%s\rStop it?")},
                                  {14, QStringLiteral("That library is there already.")},
                                  {15, QStringLiteral("Keep the edits?")}};
    manager.CategoriesCollection.push_back(messages);
    TFormItem form;
    // Captions are matched by form and control name, so these have to be the names the dialog
    // uses.
    form.FormName = QStringLiteral("ErrorLogDialogForm");
    form.Caption = QStringLiteral("Problems");
    TControlItem panel;
    panel.ControlName = QStringLiteral("ATTitlePanel");
    panel.ControlType = TDefinedType::dtATTitlePanel;
    panel.Title = QStringLiteral("These went wrong");
    panel.Caption = QStringLiteral("Widen the window");
    form.ControlsCollection.push_back(panel);
    manager.FormsCollection.push_back(form);
    const QString path = dir.filePath(QStringLiteral("other.etf"));
    manager.SaveToFile(path);
    return path;
}

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_engine = TTranslationEngine::Create();
        m_engine->LoadLanguageFile(EnglishFile());
        // A failed assertion in SetUp skips the test body, so a missing language file gives one
        // clear message instead of a row of wrong captions.
        ASSERT_TRUE(m_engine->IsLoaded()) << "build zv_resources first";
    }
    // Runs even after a failed test body, so a language loaded by one test does not carry over to
    // the next.
    void TearDown() override { m_engine->LoadLanguageFile(EnglishFile()); }

    // Each call writes the same file name, so a later log replaces an earlier one within a test.
    // The QFile closes when the function returns, which gets the bytes written before the dialog
    // reads them. EXPECT_TRUE is used because ASSERT_TRUE does not compile in a function that
    // returns a value.
    QString WriteLog(const QByteArray &html)
    {
        const QString path = m_dir.filePath(QStringLiteral("ffwlog.html"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
        return path;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<TTranslationEngine> m_engine;
};

} // namespace

TEST_F(ErrorLogTest, ShowsTheCollectedErrorsUnderTheEnglishCaptions)
{
    const QString log = WriteLog("<html><body><p>Could not read /music/a.mp3</p>"
                                 "<p>Could not write /music/b.mp3</p></body></html>");
    TErrorLogDialogForm dialog(nullptr, log);
    // Children of a window that is not shown report isVisible as false, so the picture checks
    // below need this call.
    dialog.show();
    const QString shown = dialog.WebBrowser->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Could not read /music/a.mp3"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Could not write /music/b.mp3")));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("View Errors"));
    EXPECT_EQ(dialog.ATTitlePanel->Title(), QStringLiteral("The following errors occured"));
    EXPECT_EQ(dialog.ATTitlePanel->Caption(),
              QStringLiteral("Resize the window to see the full error descriptions"));
    EXPECT_TRUE(dialog.ErrorImage->isVisible());
    EXPECT_FALSE(dialog.InfoImage->isVisible());
}

TEST_F(ErrorLogTest, CaptionsComeFromTheActiveLanguage)
{
    m_engine->LoadLanguageFile(WriteOtherLanguage(m_dir));
    TErrorLogDialogForm dialog(nullptr, WriteLog("<p>x</p>"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Problems"));
    EXPECT_EQ(dialog.ATTitlePanel->Title(), QStringLiteral("These went wrong"));
    EXPECT_EQ(dialog.ATTitlePanel->Caption(), QStringLiteral("Widen the window"));
}

TEST_F(ErrorLogTest, InfoModeShowsTheCallersCaptionAndTheInformationPicture)
{
    TErrorLogDialogForm dialog(nullptr, WriteLog("<p>Renamed 3 files</p>"));
    dialog.show();
    // The first text goes to both the window title and the panel title, the second to the panel
    // caption. The call comes after show, so it has to swap the pictures in a window already on
    // screen.
    dialog.SetInfoMode(QStringLiteral("Rename Report"), QStringLiteral("What was renamed"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rename Report"));
    EXPECT_EQ(dialog.ATTitlePanel->Title(), QStringLiteral("Rename Report"));
    EXPECT_EQ(dialog.ATTitlePanel->Caption(), QStringLiteral("What was renamed"));
    EXPECT_FALSE(dialog.ErrorImage->isVisible());
    EXPECT_TRUE(dialog.InfoImage->isVisible());
}

TEST_F(ErrorLogTest, OKClosesAndDestroyingClearsTheProgramsReference)
{
    // Created with new so the test picks the moment of destruction. The OK click hides the dialog
    // and sets its result but does not delete it, so both can still be read; the global pointer is
    // checked after the delete.
    auto *dialog = new TErrorLogDialogForm(nullptr, WriteLog("<p>x</p>"));
    ErrorLogDialogForm = dialog;
    dialog->show();
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    delete dialog;
    EXPECT_EQ(ErrorLogDialogForm, nullptr);

    TErrorLogDialogForm other(nullptr, WriteLog("<p>y</p>"));
    TErrorLogDialogForm kept(nullptr, WriteLog("<p>z</p>"));
    // With kept registered, the end of another dialog has to leave the pointer alone. A destructor
    // that cleared it without comparing would fail the check after the inner block.
    ErrorLogDialogForm = &kept;
    {
        TErrorLogDialogForm gone(nullptr, WriteLog("<p>w</p>"));
    }
    EXPECT_EQ(ErrorLogDialogForm, &kept);
    ErrorLogDialogForm = nullptr;
}

TEST_F(ErrorLogTest, LinksInTheLogDoNotReplaceIt)
{
    TErrorLogDialogForm dialog(nullptr, WriteLog("<p><a href=\"other.html\">details</a> Could not read</p>"));
    // With openLinks off, QTextBrowser does not load a clicked target in place of the log, and
    // with openExternalLinks off it does not hand the link to the desktop either.
    EXPECT_FALSE(dialog.WebBrowser->openLinks());
    EXPECT_FALSE(dialog.WebBrowser->openExternalLinks());
}

// --- shared message boxes -------------------------------------------------------------------

TEST_F(ErrorLogTest, EnglishFileHoldsTheSharedTexts)
{
    using namespace SharedMessageBoxes;
    // These texts exist both in the code and in the language file; comparing them shows when one
    // was changed without the other.
    EXPECT_EQ(OnlyWMAFilesText(), QString::fromUtf8(SharedMessages::OnlyWMAFiles));
    EXPECT_EQ(LibraryExistsText(), QString::fromUtf8(SharedMessages::LibraryExists));
    EXPECT_EQ(CDDBFieldListText(), QString::fromUtf8(SharedMessages::CDDBFieldList));
    EXPECT_EQ(ScanningText(), QStringLiteral("Scanning..."));
    EXPECT_EQ(ReindexingText(), QStringLiteral("Reindexing..."));
    EXPECT_EQ(UnableToRenameFileText(QStringLiteral("a.mp3"), QStringLiteral("b.mp3")),
              QStringLiteral("Unable to rename file\r\ra.mp3\r\rto\r\rb.mp3"));
    // The start of the text is enough to show that the given message lands after "Message: " and
    // is followed by a full stop.
    EXPECT_TRUE(DatabaseConnectFailedText(QStringLiteral("locked"))
                    .startsWith(QStringLiteral(
                        "FATAL ERROR: Could not connect to the Database.\rMessage: locked.\r")));
}

TEST_F(ErrorLogTest, BoxesTakeTheirTextsFromTheActiveLanguage)
{
    m_engine->LoadLanguageFile(WriteOtherLanguage(m_dir));
    // The Create functions return a box that is not yet running, so its texts and buttons can be
    // read without a modal loop; the caller owns it. Each \r of the language text arrives as \n,
    // which puts the file name on a line of its own.
    std::unique_ptr<QMessageBox> box(
        SharedMessageBoxes::CreateFileIsPlayingBox(nullptr, QStringLiteral("/m/a.mp3")));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Cannot rename"));
    EXPECT_EQ(box->text(), QStringLiteral("Playing now:\n/m/a.mp3\nStop it?"));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Retry | QMessageBox::Cancel);
    EXPECT_EQ(SharedMessageBoxes::LibraryExistsText(), QStringLiteral("That library is there already."));

    std::unique_ptr<QMessageBox> apply(SharedMessageBoxes::CreateApplyChangesBox(nullptr));
    EXPECT_EQ(apply->text(), QStringLiteral("Keep the edits?"));
    EXPECT_EQ(apply->standardButtons(), QMessageBox::Yes | QMessageBox::No);
}

TEST_F(ErrorLogTest, FileNameIsInsertedLiterally)
{
    // The file name itself contains %s and %1. A second round of replacement, or QString::arg on
    // the finished text, would take them for places to fill, so the box has to show them
    // unchanged.
    std::unique_ptr<QMessageBox> box(
        SharedMessageBoxes::CreateFileIsPlayingBox(nullptr, QStringLiteral("/m/100%s %1 done.mp3")));
    EXPECT_TRUE(box->text().contains(QStringLiteral("    /m/100%s %1 done.mp3\n")))
        << box->text().toStdString();
    EXPECT_FALSE(box->text().contains(QStringLiteral("\r")));
}

TEST_F(ErrorLogTest, QuestionReturnsTheUsersAnswer)
{
    for (const auto &[button, expected] :
         {std::pair{QMessageBox::Retry, true}, std::pair{QMessageBox::Cancel, false}}) {
        // The question blocks in its own event loop, so the click has to be queued before the
        // call; the timer fires inside that loop and finds the box as the active modal widget. The
        // button is copied into a new capture because a structured binding cannot be captured
        // directly before C++20.
        QTimer::singleShot(0, [button = button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->button(button)->click();
        });
        EXPECT_EQ(SharedMessageBoxes::AskRetryRenamingPlayedFile(nullptr, QStringLiteral("/m/a.mp3")),
                  expected);
    }
}

TEST_F(ErrorLogTest, WithoutBoxesQuestionsTakeTheHarmlessAnswer)
{
    // With the variable set, both questions return false: no retry, and no changes applied. No
    // click is queued here, so a box that did appear would hold up the test. The variable applies
    // to the whole process and is removed again for the tests that follow.
    qputenv("ZV_NO_MESSAGE_BOXES", "1");
    EXPECT_FALSE(SharedMessageBoxes::AskRetryRenamingPlayedFile(nullptr, QStringLiteral("/m/a.mp3")));
    EXPECT_FALSE(SharedMessageBoxes::AskApplyChanges(nullptr));
    qunsetenv("ZV_NO_MESSAGE_BOXES");
}
