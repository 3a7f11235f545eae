/*
 * Tests the dialog that lists the skins of a folder and answers with the chosen file. The fixture
 * writes two readable skins with an unreadable file between them, so row numbers and file order
 * differ. Some tests build the dialog directly and look at its rows, texts and previews; others
 * start it through the main form's action and check which skin the window wears and which path is
 * stored. In those, the steps for the modal dialog are registered before the action is triggered.
 */
#include "DialogTestSupport.h"

#include "player/gui/SelectSkinDialogForm.h"

#include "foundation/core/TranslationEngine.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using dialogtest::whenModal;
using dialogtest::writeListedSkin;

namespace {

class SelectSkinDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = TTranslationEngine::Create();
        m_engine->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
        m_folder = m_world.File(QStringLiteral("myskins"));
        QDir().mkpath(m_folder);
        // The returned path is kept because the tests compare it with the file name the dialog
        // reports. This skin has a preview and the third has none.
        m_first = writeListedSkin(m_folder + QStringLiteral("/a.osp"), QStringLiteral("Alpha"),
                                  QStringLiteral("Ann"), QStringLiteral("Red and round"),
                                  QStringLiteral("http://alpha.example"), true);
        // Not an archive at all.
        EXPECT_TRUE(zvtest::writeAll(m_folder + QStringLiteral("/b.osp"), "no skin in here"));
        // The author's name is 33 characters repeated 8 times, 264 in all, so that it cannot fit
        // into a row. The comment and the address are left empty.
        m_third = writeListedSkin(m_folder + QStringLiteral("/c.osp"), QStringLiteral("Gamma"),
                                  QString(QStringLiteral("Someone with a name that goes on ")).repeated(8),
                                  QString(), QString(), false);
    }
    void TearDown() override
    {
        // The creators outlive the fixture, and one test stores a lambda there that refers to its
        // own local variables.
        TOrsenMainForm::Creators().SelectSkin = {};
        m_engine->LoadLanguageFile(QString());
    }

    // Gives a point in the viewport's coordinates, where the mouse events are sent. Rows count
    // readable skins, so row 1 is c.osp and not b.osp.
    static QPoint rowCentre(TSelectSkinDialogForm &dialog, int row)
    {
        return dialog.VDT->visualItemRect(dialog.VDT->topLevelItem(row)).center();
    }

    mainformtest::SkinnedWorld m_world;
    std::shared_ptr<TTranslationEngine> m_engine;
    QString m_folder;
    QString m_first;
    QString m_third;
};

TEST_F(SelectSkinDialogTest, AnUnreadableSkinIsReportedOnceAndLeftOutOfTheRows)
{
    TSelectSkinDialogForm dialog(m_folder);
    // The folder is passed without a slash at its end and held with one.
    EXPECT_EQ(dialog.Folder(), m_folder + QLatin1Char('/'));
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 1);
    EXPECT_TRUE(m_world.AllTexts().contains(QStringLiteral("b.osp")));
    ASSERT_EQ(dialog.VDT->topLevelItemCount(), 2);
    // Skins() runs parallel to the rows: the unreadable file leaves no gap in either.
    EXPECT_EQ(dialog.Skins()[0].FileName, m_first);
    EXPECT_EQ(dialog.Skins()[1].FileName, m_third);
    EXPECT_TRUE(dialog.HasPreview(0));
    EXPECT_FALSE(dialog.HasPreview(1));
}

// The base skin's preview (150 x 60) is wider than the row's place (100 x 75): it is
// shrunk to fit, keeping its shape, and drawn whole.
TEST_F(SelectSkinDialogTest, APreviewTooLargeIsShrunkToFitAndDrawnWhole)
{
    const QString folder = m_world.File(QStringLiteral("baseonly"));
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(mainformtest::builtBaseSkin(), folder + QStringLiteral("/BaseSkin.osp")));
    TSelectSkinDialogForm dialog(folder);
    ASSERT_EQ(dialog.VDT->topLevelItemCount(), 1);
    const QPixmap preview = dialog.Preview(0);
    // The width decides: 100 / 150 is two thirds, and 60 * 2 / 3 gives 40. The height alone would
    // have allowed 75 / 60.
    EXPECT_EQ(preview.size(), QSize(100, 40));

    dialog.show();
    // The cell's position and the grabbed picture depend on a finished layout, so the window must
    // be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect cell = dialog.VDT->visualRect(dialog.VDT->model()->index(0, 1));
    const QImage shown = dialog.VDT->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The preview's place is the last 100 pixels of the cell, 2 pixels below its top. right() is
    // the last pixel inside a QRect, hence the + 1: a cell from 300 with a width of 200 has
    // right() 499, and the place starts at 400.
    const QImage drawn = shown.copy(QRect(QPoint(cell.right() + 1 - 100, cell.top() + 2), preview.size()));
    // Both images are brought to the same format, since QImage compares by format as well as by
    // content.
    EXPECT_EQ(drawn, preview.toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(SelectSkinDialogTest, OkWaitsForARowAndTheTitlesComeFromTheLanguage)
{
    TSelectSkinDialogForm dialog(m_folder);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Skin"));
    EXPECT_EQ(dialog.VDT->headerItem()->text(0),
              m_engine->GetText(QStringLiteral("SelectSkinDialogForm"), 1));
    EXPECT_EQ(dialog.VDT->headerItem()->text(1),
              m_engine->GetText(QStringLiteral("SelectSkinDialogForm"), 2));
    // No row is selected at first, so there is no file to answer with and OK stays disabled.
    EXPECT_FALSE(dialog.OKButton->isEnabled());
    EXPECT_TRUE(dialog.SelectedSkinFile().isEmpty());

    QTest::mouseClick(dialog.VDT->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(dialog, 1));
    EXPECT_TRUE(dialog.OKButton->isEnabled());
    EXPECT_EQ(dialog.SelectedSkinFile(), m_third);
    EXPECT_EQ(dialog.VDT->visualItemRect(dialog.VDT->topLevelItem(0)).height(),
              TSelectSkinDialogForm::kRowHeight);
}

TEST_F(SelectSkinDialogTest, RowsShowTheFourTextsAndShortenWhatIsTooWide)
{
    TSelectSkinDialogForm dialog(m_folder);
    const int width = 387;
    const QStringList first = dialog.InformationLines(0, width);
    EXPECT_EQ(first,
              QStringList({QStringLiteral("Alpha"), QStringLiteral("Comment: Red and round"),
                           QStringLiteral("Author: Ann"), QStringLiteral("Url: http://alpha.example")}));

    const QStringList third = dialog.InformationLines(1, width);
    ASSERT_EQ(third.size(), 4);
    // Without a comment the label stays.
    EXPECT_EQ(third[1], QStringLiteral("Comment: "));
    EXPECT_TRUE(third[2].startsWith(QStringLiteral("Author: Someone")));
    // A shortened text ends with the single ellipsis character, not with three dots.
    EXPECT_TRUE(third[2].endsWith(QChar(0x2026)));
    // Measured with the tree's own font; another font could give a different width for the same
    // text.
    EXPECT_LE(QFontMetrics(dialog.VDT->font()).horizontalAdvance(third[2]), width);
    // The line is shorter than the author's name alone, although it also has the label in front.
    EXPECT_LT(third[2].size(), dialog.Skins()[1].Author.size());
}

TEST_F(SelectSkinDialogTest, ADoubleClickedRowIsWornByTheWindowAndStored)
{
    auto form = std::make_unique<mainformtest::FakeEngineForm>();
    form->show();
    // Passes the dialog's answer straight to the window, so the test covers the way from the
    // double click to the stored path.
    TOrsenMainForm::Creators().SelectSkin = [](const QString &folder, TOrsenMainForm &owner) {
        return TSelectSkinDialogForm::SelectSkin(folder, &owner);
    };
    form->DataModule()->Settings().SetSkinDirectory(m_folder);
    bool doubleClicked = false;
    whenModal<TSelectSkinDialogForm>([&](TSelectSkinDialogForm &dialog) {
        // Nothing selected yet: a double click beside the rows does nothing.
        QTest::mouseDClick(dialog.VDT->viewport(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(5, dialog.VDT->viewport()->height() - 3));
        EXPECT_TRUE(dialog.isVisible());
        const QPoint at = rowCentre(dialog, 1);
        // A double click begins with an ordinary click. The item view accepts it only on the row
        // that was pressed before, so the press and release come first at the same point.
        QTest::mousePress(dialog.VDT->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(dialog.VDT->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(dialog.VDT->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        doubleClicked = true;
    });
    form->actSelectSkin->trigger();
    // The result could not be trusted if the steps had never run, so the flag set at their end is
    // checked.
    EXPECT_TRUE(doubleClicked);
    EXPECT_EQ(form->SkinFile(), m_third);
    EXPECT_EQ(OrsenRegistry::ReadOrsenSkinFile(), m_third);
    EXPECT_EQ(form->size(), QSize(120, 60));
}

TEST_F(SelectSkinDialogTest, CancelAnswersNothingAndTheSkinStays)
{
    auto form = std::make_unique<mainformtest::FakeEngineForm>();
    form->show();
    const QString worn = form->SkinFile();
    const QString stored = OrsenRegistry::ReadOrsenSkinFile();
    form->DataModule()->Settings().SetSkinDirectory(m_folder);
    // Starts as a text that is not empty, so an empty answer shows that the dialog was opened and
    // gave it.
    QString answered = QStringLiteral("not asked");
    TOrsenMainForm::Creators().SelectSkin = [&](const QString &folder, TOrsenMainForm &owner) {
        answered = TSelectSkinDialogForm::SelectSkin(folder, &owner);
        return answered;
    };
    whenModal<TSelectSkinDialogForm>([&](TSelectSkinDialogForm &dialog) {
        // A row is selected before cancelling, so there is a file that could be answered by
        // mistake.
        QTest::mouseClick(dialog.VDT->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(dialog, 0));
        QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
    });
    form->actSelectSkin->trigger();
    EXPECT_TRUE(answered.isEmpty());
    EXPECT_EQ(form->SkinFile(), worn);
    EXPECT_EQ(OrsenRegistry::ReadOrsenSkinFile(), stored);
}

TEST_F(SelectSkinDialogTest, AnEmptyOrMissingFolderListsNothing)
{
    // The first folder is created inside the loop and has no files; the second is never created.
    // Both must give an empty list without an error message.
    for (const QString &folder :
         {m_world.File(QStringLiteral("empty")), m_world.File(QStringLiteral("none"))}) {
        QDir().mkpath(m_world.File(QStringLiteral("empty")));
        TSelectSkinDialogForm dialog(folder);
        EXPECT_EQ(dialog.VDT->topLevelItemCount(), 0);
        EXPECT_FALSE(dialog.OKButton->isEnabled());
    }
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0);
}

} // namespace
