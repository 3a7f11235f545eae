// The involved-people and musician-credits editor: the list text in and out, the
// rows of the grid, Add and Remove, and the class functions with OK and Cancel.
#include "tageditor/core/PeopleListText.h"
#include "tageditor/gui/IPLMCLToolBaseFormUnit.h"

#include "controls/CLVStringGrid.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/TitlePanel.h"
#include "platform/AppFolders.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using TMode = TIPLMCLToolBaseForm::TMode;

// The column of a grid, rows counted from 0.
QStringList column(const TIPLMCLToolBaseForm &form, int col)
{
    QStringList cells;
    // RowCount leaves out the header, while Cells counts it as row 0 and takes the column first;
    // hence the row + 1.
    for (int row = 0; row < form.RowCount(); ++row)
        cells << form.StringGrid->Cells(col, row + 1);
    return cells;
}

// The captions are compared with English texts, so one engine with the English file loaded is held
// for the whole suite.
class PeopleListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        engine = TTranslationEngine::Create();
        engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
    }
    // Releases the engine with the suite; a static holder would otherwise keep it, and its
    // language, for the tests that follow.
    static void TearDownTestSuite() { engine.reset(); }

    // Runs the class function, doing `act` on the shown dialog.
    static int runModal(TMode mode, QString &text, const std::function<void(TIPLMCLToolBaseForm &)> &act)
    {
        // Queued before the blocking call below and run by the dialog's event loop. The act has to
        // close the dialog, or the class function does not return.
        QTimer::singleShot(0, [act] {
            auto *form = qobject_cast<TIPLMCLToolBaseForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            act(*form);
        });
        return mode == TMode::InvolvedPeople ? TIPLMCLToolBaseForm::EditInvolvedPeople(text)
                                             : TIPLMCLToolBaseForm::EditMusicianCredits(text);
    }

    static inline std::shared_ptr<TTranslationEngine> engine;
};

// The entries are filled up to an even count, and an empty text still gives one pair. A line break
// at the end starts another entry, so "a", "b" and a break make three, filled up to four, while
// spaces at the end are dropped.
TEST(PeopleListText, EntriesComeInPairsAndTheTextIsTrimmed)
{
    const struct {
        const char *text;
        QStringList entries;
    } cases[] = {
        {"", {QString(), QString()}},
        {"producer\r\nAnn\r\nmix", {"producer", "Ann", "mix", QString()}},
        {"a\r\nb\r\n", {"a", "b", QString(), QString()}},
        {"a\r\nb  ", {"a", "b"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PeopleListText::Entries(QString::fromLatin1(c.text)), c.entries) << c.text;
    // On the way back the empty partner of "mix" leaves no line break behind, so a list with an
    // odd count survives the round trip.
    EXPECT_EQ(PeopleListText::Text({"producer", "Ann", "mix", QString()}),
              QStringLiteral("producer\r\nAnn\r\nmix"));
    EXPECT_EQ(PeopleListText::Text({QString(), QString()}), QString());
}

TEST_F(PeopleListTest, AnEmptyListOpensAsOneEmptyPair)
{
    TIPLMCLToolBaseForm form;
    form.Load(TMode::InvolvedPeople, QString());
    EXPECT_EQ(form.RowCount(), 2);
    EXPECT_EQ(column(form, 0), QStringList({"Role", "Person"}));
    // The last pair left cannot be removed, so the grid does not fall below two rows.
    EXPECT_FALSE(form.RemoveButton->isEnabled());
    EXPECT_EQ(form.ResultText(), QString());
}

TEST_F(PeopleListTest, ThreeLinesOpenAsFourRowsAndComeBackAsThree)
{
    TIPLMCLToolBaseForm form;
    form.Load(TMode::MusicianCredits, QStringLiteral("guitar\r\nBo\r\ndrums"));
    EXPECT_EQ(form.RowCount(), 4);
    // The mode picks the captions, which alternate by row: the first of a pair names the part
    // played, the second the person.
    EXPECT_EQ(column(form, 0), QStringList({"Instrument", "Musician", "Instrument", "Musician"}));
    EXPECT_EQ(column(form, 1), QStringList({"guitar", "Bo", "drums", QString()}));
    EXPECT_TRUE(form.RemoveButton->isEnabled());
    EXPECT_EQ(form.ResultText(), QStringLiteral("guitar\r\nBo\r\ndrums"));
}

TEST_F(PeopleListTest, AddAppendsAPairAndRemoveTakesTheLastUntilOneIsLeft)
{
    TIPLMCLToolBaseForm form;
    form.Load(TMode::InvolvedPeople, QStringLiteral("producer\r\nAnn"));
    form.show();
    QTest::mouseClick(form.AddButton, Qt::LeftButton);
    EXPECT_EQ(form.RowCount(), 4);
    // Skips the two rows loaded at the start; the added pair goes below them with the same
    // captions.
    EXPECT_EQ(column(form, 0).mid(2), QStringList({"Role", "Person"}));
    EXPECT_TRUE(form.RemoveButton->isEnabled());
    // Whatever is selected, Remove takes the last pair.
    form.StringGrid->setCurrentCell(0, 1);
    QTest::mouseClick(form.RemoveButton, Qt::LeftButton);
    EXPECT_EQ(column(form, 1), QStringList({"producer", "Ann"}));
    EXPECT_FALSE(form.RemoveButton->isEnabled());
    // The action is disabled along with the button, so the last pair cannot be removed by that way
    // either.
    EXPECT_FALSE(form.actDelete->isEnabled());
}

TEST_F(PeopleListTest, OKGivesTheTypedListAndCancelKeepsTheText)
{
    QString text = QStringLiteral("producer\r\nAnn");
    const int ok = runModal(TMode::InvolvedPeople, text, [](TIPLMCLToolBaseForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Involved People List"));
        EXPECT_EQ(form.ATTitlePanel->Title(), QStringLiteral("Involved People List"));
        QTest::mouseClick(form.AddButton, Qt::LeftButton);
        TCLVStringGrid *grid = form.StringGrid;
        grid->setFocus();
        // Here rows are counted without the header, unlike in Cells: row 2 is the first row of the
        // added pair, below "producer" and "Ann".
        grid->setCurrentCell(2, 1);
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_NE(grid->InplaceEditor(), nullptr);
        QTest::keyClicks(grid->InplaceEditor(), QStringLiteral("engineer"));
        // Return commits the typed text to the cell before OK reads the grid.
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(ok, QDialog::Accepted);
    // The second cell of the added pair stayed empty, so the text ends after "engineer" without a
    // line break.
    EXPECT_EQ(text, QStringLiteral("producer\r\nAnn\r\nengineer"));

    // Starts from the text the first run returned, so that a change made in spite of Cancel would
    // show against a known list.
    const int cancelled = runModal(TMode::MusicianCredits, text, [](TIPLMCLToolBaseForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Musician Credits List"));
        QTest::mouseClick(form.AddButton, Qt::LeftButton);
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(cancelled, QDialog::Rejected);
    EXPECT_EQ(text, QStringLiteral("producer\r\nAnn\r\nengineer"));
}

} // namespace
