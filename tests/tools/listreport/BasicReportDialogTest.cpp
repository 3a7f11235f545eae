// The "Basic Report" dialog over a list: its choices, kept between openings,
// and the reports it writes and previews.
#include "tools/gui/BasicReportBaseForm.h"

#include "mainwindow/gui/ListTestSupport.h"

#include "controls/CLVHTMLColorEdit.h"
#include "mainwindow/gui/HtmlView.h"
#include "support/XvfbServer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Drives the report dialog over a real list of three rows, as a user would, with clicks on its
// boxes, radio buttons and commands. Each test opens the form through open(), which replaces the
// file question with a lambda that records the request in Asked and returns Answer. Results are
// then read from the written file, the preview or the global settings. Choices are stored when a
// form is destroyed, so tests of persistence end the first form before they open the next or read
// the settings. The last two tests work as a pair: one starts the program again on an X server,
// the other runs there.
class BasicReportDialogTest : public listtest::ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        // Stops here if the base could not set up, since create() and the rows below build on it.
        ASSERT_FALSE(HasFatalFailure());
        create();
        for (const char *name : {"one", "two", "three"}) {
            TListItemData row = listtest::row(QString::fromLatin1(name));
            row.Library = QStringLiteral("Home");
            row.Volume = QStringLiteral("Disc");
            // The artist consists of characters that HTML treats as markup, so the tests can tell
            // escaped output from raw output.
            row.Artist = QStringLiteral("<b>&");
            row.Bitrate = 128;
            model()->AppendRow(row);
        }
    }

    std::unique_ptr<TBasicReportBaseForm> open(int viewKind)
    {
        // The rows come from m_list, so a test may select them before or after opening the form,
        // as long as it does so before the report is made.
        auto form = std::make_unique<TBasicReportBaseForm>(nullptr, viewKind, m_list);
        // The lambda captures the fixture, so the form must not outlive it. Answer is empty until
        // a test sets it, which has to happen before the click on the create button.
        form->SaveFileName = [this](QWidget *, const QString &title, const QString &suffix,
                                    const QString &filter) {
            Asked << title + QLatin1Char('|') + suffix + QLatin1Char('|') + filter;
            return Answer;
        };
        return form;
    }

    static QStringList itemTexts(const QListWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    // On the box itself: a wide check box takes clicks only on its box and text.
    static void clickBox(QCheckBox *box)
    {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    }

    // Gives nullptr when no entry has this text, which the first test uses to show that an entry
    // is absent.
    static QListWidgetItem *item(const QListWidget *list, const QString &text)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text)
                return list->item(i);
        return nullptr;
    }

    void selectRows(std::initializer_list<int> rows)
    {
        QItemSelectionModel *selection = m_tree->selectionModel();
        // The old selection goes first, so exactly the given rows are selected afterwards.
        // Selecting column 0 with the Rows flag extends to the whole row.
        selection->clearSelection();
        for (int row : rows)
            selection->select(model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QStringList Asked;
    QString Answer;
};

TEST_F(BasicReportDialogTest, FileViewLeavesLibrariesAndVolumesOutAndKeepsTheirColumnForTheDatabaseView)
{
    {
        // The inner block destroys the file view's form before the second one opens, so that the
        // second one starts from what the first one stored.
        auto form = open(1);
        EXPECT_FALSE(form->LibrariesCheckBox->isEnabled());
        EXPECT_FALSE(form->VolumesCheckBox->isEnabled());
        EXPECT_EQ(item(form->ItemsCheckListBox, QStringLiteral("Number Of Volumes")), nullptr);
        EXPECT_EQ(form->ItemsCheckListBox->count(), 32);
    }
    auto form = open(2);
    EXPECT_TRUE(form->LibrariesCheckBox->isEnabled());
    EXPECT_EQ(itemTexts(form->ItemsCheckListBox).value(0), QStringLiteral("Number Of Volumes"));
    // One entry more than in the file view: the 32 from there and "Number Of Volumes", back in
    // first place.
    EXPECT_EQ(form->ItemsCheckListBox->count(), 33);
}

TEST_F(BasicReportDialogTest, ExcludeBoxFollowsTheElementBoxes)
{
    for (int viewKind : {1, 2}) {
        auto form = open(viewKind);
        form->show();
        ASSERT_TRUE(form->ExcludeCheckBox->isChecked());
        EXPECT_FALSE(form->ExcludeCheckBox->isEnabled()) << viewKind;
        // Boxes that are disabled in this view are passed over. In view kind 1 that leaves the
        // folders box alone, in view kind 2 all three are toggled.
        for (QCheckBox *box : {form->LibrariesCheckBox, form->VolumesCheckBox, form->FoldersCheckBox})
            if (box->isEnabled())
                clickBox(box);
        EXPECT_TRUE(form->ExcludeCheckBox->isEnabled()) << viewKind;
        // Toggling the folders box back is enough to disable the exclude box again, although the
        // other boxes stay toggled.
        clickBox(form->FoldersCheckBox);
        EXPECT_FALSE(form->ExcludeCheckBox->isEnabled()) << viewKind;
        // Back as they were for the next view kind.
        clickBox(form->FoldersCheckBox);
        // With this loop the folders box has been clicked four times and the others, where
        // enabled, twice. Even counts leave each box as it was, which matters because the choices
        // carry over to the next form.
        for (QCheckBox *box : {form->LibrariesCheckBox, form->VolumesCheckBox, form->FoldersCheckBox})
            if (box->isEnabled())
                clickBox(box);
    }
}

TEST_F(BasicReportDialogTest, MovedAndUncheckedColumnsSurviveReopening)
{
    {
        auto form = open(2);
        form->show();
        QListWidget *list = form->ItemsCheckListBox;
        const int size = itemTexts(list).indexOf(QStringLiteral("Size"));
        // The number of clicks below depends on this position: from index 3, three clicks on the
        // up button bring the entry to index 0.
        ASSERT_EQ(size, 3);
        list->setCurrentRow(size);
        for (int i = 0; i < size; ++i)
            QTest::mouseClick(form->UpButton, Qt::LeftButton);
        // At the top there is nowhere further up to go, so the button turns itself off while the
        // one for moving down stays usable.
        EXPECT_FALSE(form->UpButton->isEnabled());
        EXPECT_TRUE(form->DownButton->isEnabled());
        QListWidgetItem *tags = item(list, QStringLiteral("Tags"));
        ASSERT_NE(tags, nullptr);
        tags->setCheckState(Qt::Unchecked);
    }
    auto form = open(2);
    EXPECT_EQ(itemTexts(form->ItemsCheckListBox).value(0), QStringLiteral("Size"));
    // The former first entry has moved down by one, so the stored order is a shift and not a swap
    // of "Size" with the first entry.
    EXPECT_EQ(itemTexts(form->ItemsCheckListBox).value(1), QStringLiteral("Number Of Volumes"));
    EXPECT_EQ(item(form->ItemsCheckListBox, QStringLiteral("Tags"))->checkState(), Qt::Unchecked);
    // An entry that was not touched is still checked, so the check states are kept for each entry
    // separately.
    EXPECT_EQ(item(form->ItemsCheckListBox, QStringLiteral("Artist"))->checkState(), Qt::Checked);
}

TEST_F(BasicReportDialogTest, ModeTwoChoosesNeitherFormatAndCreatesAnEmptyFile)
{
    // Mode 1 stands for HTML, as the test of the HTML report shows. The value 2 matches neither
    // radio button, and the form has to cope with it. It must be set before the form opens.
    ZvGlobal()->Settings().SetBasicReportMode(2);
    auto form = open(2);
    EXPECT_FALSE(form->TextRadioButton->isChecked());
    EXPECT_FALSE(form->HTMLRadioButton->isChecked());
    selectRows({0, 1});
    Answer = m_home->file(QStringLiteral("neither.txt"));
    // The file gets some content first, so finding it empty afterwards proves that the command
    // replaced it.
    ASSERT_TRUE(zvtest::writeAll(Answer, "old text"));
    QTest::mouseClick(form->CreateReportButton, Qt::LeftButton);
    ASSERT_EQ(Asked.size(), 1);
    // With neither format chosen the file question still falls back to the text suffix and filter.
    EXPECT_TRUE(Asked[0].startsWith(QStringLiteral("Select a filename|txt|Text files (*.txt)")))
        << Asked[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(Answer));
    EXPECT_EQ(zvtest::readAll(Answer), QByteArray());
    // Neither is written back: the stored mode stays.
    form.reset();
    EXPECT_EQ(ZvGlobal()->Settings().GetBasicReportMode(), 2);
}

TEST_F(BasicReportDialogTest, CreateReportWritesTheSelectedRowsAsHtml)
{
    auto form = open(2);
    form->show();
    QTest::mouseClick(form->HTMLRadioButton, Qt::LeftButton);
    EXPECT_TRUE(form->HTMLPanel->isVisible());
    EXPECT_FALSE(form->TextPanel->isVisible());
    form->ColorEdits[0]->SetHTMLColor(QStringLiteral("123456"));
    // The middle row is left out on purpose: "two.mp3" must be missing while its neighbours on
    // both sides appear.
    selectRows({0, 2});
    Answer = m_home->file(QStringLiteral("list.html"));
    QTest::mouseClick(form->CreateReportButton, Qt::LeftButton);
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].startsWith(QStringLiteral("Select a filename|html|HTML files")))
        << Asked[0].toStdString();
    const QString html = QString::fromUtf8(zvtest::readAll(Answer));
    EXPECT_TRUE(html.contains(QStringLiteral("<TR bgcolor=\"#123456\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("one.mp3")));
    EXPECT_FALSE(html.contains(QStringLiteral("two.mp3")));
    EXPECT_TRUE(html.contains(QStringLiteral("three.mp3")));
    // The artist "<b>&" has to arrive escaped. The next check makes sure that the raw form is not
    // in the page as well.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;&amp;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>&")));
    // The colour is kept as the stored colour value $00BBGGRR.
    form.reset();
    // The bytes are reversed against the HTML notation: "123456" is red 12, green 34 and blue 56,
    // stored with blue highest as 0x563412.
    EXPECT_EQ(ZvGlobal()->Settings().GetBasicReportColor1(), 0x563412);
    EXPECT_EQ(ZvGlobal()->Settings().GetBasicReportMode(), 1);
}

TEST_F(BasicReportDialogTest, PreviewShowsTheReportInTheView)
{
    auto form = open(1);
    form->show();
    QTest::mouseClick(form->TextRadioButton, Qt::LeftButton);
    // The separator does not occur in the file names, so finding it in the preview below shows
    // that the edit's text was used.
    form->SeparatorEdit->setText(QStringLiteral("|"));
    selectRows({1});
    QTest::mouseClick(form->PreviewReportButton, Qt::LeftButton);
    ASSERT_TRUE(form->PreviewWindow);
    EXPECT_TRUE(form->PreviewWindow->isVisible());
    const QString shown = form->PreviewView->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("two.mp3"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("one.mp3")));
    EXPECT_TRUE(shown.contains(QStringLiteral("|"))) << shown.toStdString();
    // The preview goes through a file in the temp folder, whose suffix follows the chosen format:
    // txt here, html further down.
    EXPECT_TRUE(QFileInfo::exists(QDir(ZvGlobal()->GetTempFolder()).filePath(QStringLiteral("~brep.txt"))));

    QTest::mouseClick(form->HTMLRadioButton, Qt::LeftButton);
    QTest::mouseClick(form->PreviewReportButton, Qt::LeftButton);
    const QString page = form->PreviewView->toPlainText();
    EXPECT_TRUE(page.contains(QStringLiteral("two.mp3"))) << page.toStdString();
    // The view hands back plain text with the entities decoded, so an artist that was escaped
    // correctly reads "<b>&" here. Unescaped, the tag would have been taken as markup and would
    // not show.
    EXPECT_TRUE(page.contains(QStringLiteral("<b>&"))) << page.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(ZvGlobal()->GetTempFolder()).filePath(QStringLiteral("~brep.html"))));
}

// On a plain X server, where no window manager hands the keyboard to a window that
// opens, the preview takes the keys as it opens: Esc there closes the preview alone,
// and the dialog behind it stays with the choices made in it. This program runs
// again on an X server of the test's own for it.
constexpr char kPreviewOnXChild[] = "ZV_REPORT_PREVIEW_ON_X";

TEST(BasicReportPreviewOnX, EscInThePreviewClosesOnlyThePreview)
{
    // The variable marks the child process. The skip keeps a child from starting yet another
    // server and child.
    if (qEnvironmentVariableIsSet(kPreviewOnXChild))
        GTEST_SKIP() << "this is the child on the X server";
    zvtest::XvfbServer server;
    const QString display = server.Start();
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
    const zvtest::XvfbServer::ChildRun child = zvtest::XvfbServer::RunThisProgramOn(
        display, kPreviewOnXChild, QStringLiteral("BasicReportDialogTest.OnXThePreviewTakesTheKeys"), 120000);
    ASSERT_TRUE(child.ended) << "the child did not end";
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    // An exit code of 0 is not enough, since a skipped test or a filter that matches nothing also
    // ends that way. The count shows that the test really ran and passed.
    EXPECT_TRUE(child.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << child.output.toStdString();
}

TEST_F(BasicReportDialogTest, OnXThePreviewTakesTheKeys)
{
    // In an ordinary run the variable is not set and this test skips itself. The test above names
    // it by its full name, so renaming it means changing that string too.
    if (!qEnvironmentVariableIsSet(kPreviewOnXChild))
        GTEST_SKIP() << "runs on the X server the test above starts";
    auto form = open(1);
    // Modal, as the report command shows it.
    form->setWindowModality(Qt::ApplicationModal);
    // Qt applies a changed modality only when a window is shown, so it had to be set before this
    // call.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    selectRows({1});
    QTest::mouseClick(form->TextRadioButton, Qt::LeftButton);
    form->SeparatorEdit->setText(QStringLiteral("|"));
    QTest::mouseClick(form->PreviewReportButton, Qt::LeftButton);
    ASSERT_TRUE(form->PreviewWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->PreviewWindow));
    // The X server's keys go to the window with the keyboard.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form->PreviewWindow; }, 3000));
    // The key goes to whatever holds the keyboard focus, not straight to the preview. If the
    // dialog had kept the keyboard, Esc would reach the dialog and the checks below would fail.
    QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(keys, nullptr);
    QTest::keyClick(keys, Qt::Key_Escape);
    EXPECT_FALSE(form->PreviewWindow->isVisible());
    EXPECT_TRUE(form->isVisible()) << "the report dialog stays";
    // The format and the separator chosen before the preview are still in place, so closing it did
    // not reset the form.
    EXPECT_TRUE(form->TextRadioButton->isChecked());
    EXPECT_EQ(form->SeparatorEdit->text(), QStringLiteral("|"));
}

} // namespace
