/*
 * Checks the size arithmetic behind a disc compilation and the two wizard pages that build on it.
 * The static functions are called with plain numbers, while the page tests create files of a
 * chosen length, add them as rows and read back check states, totals and labels. The rule common
 * to both is that a row may be added only while the sum stays strictly below the capacity, whereas
 * a selection already checked may equal it. The page fixture collects message texts, so that a
 * refused move can be asserted.
 */
#include "discs/DiscTestSupport.h"

#include "discs/core/CDWriteClass.h"
#include "discs/gui/CDWriteWizardPages.h"
#include "foundation/core/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

using namespace disctest;

namespace {

constexpr qint64 MB = 1024 * 1024;

// The length is set with resize and no content is written, so a row of 300 MB needs no write loop.
// The parent folders come first because opening a file does not create them.
bool makeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// Sizes and capacity are plain megabyte counts, which the test multiplies by MB before the call.
// Expected holds one entry per size, in the same order.
struct TFillCase {
    const char *Name;
    QList<qint64> SizesMB;
    qint64 CapacityMB;
    QList<bool> Expected;
};

} // namespace

TEST(CDWriteClassTest, FillKeepsWhatFitsAndSwapsForLargerRows)
{
    // The results follow from taking rows in list order while the sum stays below the capacity,
    // then exchanging a smaller row for a larger one. For 100, 300, 350 and 700 the first pass
    // gives 400, 350 more would be 750, and 350 in place of 100 gives 650. In the first case 300
    // in place of 200 would reach exactly 700, so nothing is swapped. In the fourth, 300 leaves
    // for 400 and may not return in place of 100, although 700 would fit.
    const TFillCase cases[] = {
        {"no swap when the larger row does not fit", {400, 300, 200}, 700, {true, false, true}},
        {"a small row gives way to a larger one", {100, 300, 350}, 700, {false, true, true}},
        {"equal candidates: the first in list order", {100, 300, 350, 350}, 700, {false, true, true, false}},
        {"a row swapped out is no candidate again", {300, 100, 400}, 750, {false, true, true}},
        {"nothing fits at capacity 0", {1, 2}, 0, {false, false}},
        {"a row exactly at capacity never fits", {700}, 700, {false}},
    };
    for (const TFillCase &c : cases) {
        QList<qint64> sizes;
        for (qint64 s : c.SizesMB)
            sizes << s * MB;
        EXPECT_EQ(TCDWriteClass::FillSelection(sizes, c.CapacityMB * MB), c.Expected) << c.Name;
    }
}

TEST(CDWriteClassTest, ShrinkUnchecksInListOrderUntilTheSelectionFits)
{
    const QList<qint64> sizes = {100, 200, 300};
    QList<bool> checked = {true, true, true};
    // All three rows add up to 600, so the first one goes and 200 + 300 remain. The function
    // returns the new sum and changes checked in place.
    EXPECT_EQ(TCDWriteClass::ShrinkSelection(sizes, checked, 500), 500);
    EXPECT_EQ(checked, (QList<bool>{false, true, true}));
    EXPECT_EQ(TCDWriteClass::ShrinkSelection(sizes, checked, 500), 500) << "exactly equal stays";
    EXPECT_EQ(checked, (QList<bool>{false, true, true}));
}

TEST(CDWriteClassTest, FormatSize)
{
    QLocale::setDefault(QLocale::c());
    // 1073741824 bytes are exactly 1024 MB and stay in MB; 1074790400 bytes are 1025 MB and switch
    // to GB. The flag chooses between whole numbers and two decimals.
    EXPECT_EQ(TCDWriteClass::FormatSize(false, 1073741824), QStringLiteral("1024 MB"));
    EXPECT_EQ(TCDWriteClass::FormatSize(false, 1074790400), QStringLiteral("1 GB"));
    EXPECT_EQ(TCDWriteClass::FormatSize(true, 0), QStringLiteral("0.00 MB"));
    EXPECT_EQ(TCDWriteClass::FormatSize(true, 1536 * 1024), QStringLiteral("1.50 MB"));
    EXPECT_EQ(TCDWriteClass::FormatSize(true, qint64(5) * 1024 * MB / 2), QStringLiteral("2.50 GB"));
    // The decimal separator follows the default locale. That setting is process-wide, so it is put
    // back to C for the tests that run later.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TCDWriteClass::FormatSize(true, 0), QStringLiteral("0,00 MB"));
    QLocale::setDefault(QLocale::c());
}

TEST(CDWriteClassTest, OnlyTheFiveLowerCaseExtensionsAreAudio)
{
    // The dot belongs to the match and case counts, so a bare "mp3", "Music.MP3" and a name with
    // one more character after the extension are all refused.
    const struct {
        const char *Name;
        bool Audio;
    } cases[] = {{"music.mp+", true}, {"a.mp2", true},      {"a.mp3", true},  {"a.mpc", true},
                 {"a.ogg", true},     {"Music.MP3", false}, {"a.wma", false}, {"a.mp3|", false},
                 {"mp3", false},      {"a.flac", false}};
    for (const auto &c : cases)
        EXPECT_EQ(TCDWriteClass::IsAudioFileName(QString::fromUtf8(c.Name)), c.Audio) << c.Name;
}

TEST(CDWriteClassTest, FolderSizeCountsEveryFileButEntersNoLinkedFolder)
{
    zvtest::ScopedHome home;
    const QString root = home.file(QStringLiteral("tree"));
    ASSERT_TRUE(makeFile(root + QStringLiteral("/a.mp3"), 1000));
    ASSERT_TRUE(makeFile(root + QStringLiteral("/.hidden"), 24));
    ASSERT_TRUE(makeFile(root + QStringLiteral("/sub/deeper/b.ogg"), 5000));
    ASSERT_TRUE(makeFile(home.file(QStringLiteral("outside/big.bin")), 1000000));
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("outside")), root + QStringLiteral("/linked")));
    // A link counts with its own size, the byte length of the target path it stores, and not with
    // the 1000000 bytes behind it. The encoded name is measured because a path can have more bytes
    // than characters.
    const qint64 linkSize = QFileInfo(root + QStringLiteral("/linked")).symLinkTarget().isEmpty()
                                ? 0
                                : qint64(QFile::encodeName(home.file(QStringLiteral("outside"))).size());
    TCDWriteClass sizes;
    EXPECT_EQ(sizes.GetFolderSize(root), 1000 + 24 + 5000 + linkSize);
    EXPECT_EQ(sizes.Total, 1000 + 24 + 5000 + linkSize);
    EXPECT_EQ(sizes.GetFolderSize(home.file(QStringLiteral("missing"))), 0);

    QStringList audio = TCDWriteClass::GetAudioFiles(root);
    // Sorting keeps the test independent of the order in which the folders are walked.
    audio.sort();
    EXPECT_EQ(audio,
              (QStringList{root + QStringLiteral("/a.mp3"), root + QStringLiteral("/sub/deeper/b.ogg")}));
    EXPECT_TRUE(TCDWriteClass::ListSubFolders(root).contains(root + QStringLiteral("/sub/")));
}

class CDCompilationPageTest : public DiscHomeTest {
protected:
    void SetUp() override
    {
        DiscHomeTest::SetUp();
        QLocale::setDefault(QLocale::c());
        // The handler captures this, so TearDown has to remove it before the fixture is destroyed.
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { m_messages << text; });
    }
    void TearDown() override
    {
        MessageService::setHandler({});
        DiscHomeTest::TearDown();
    }
    QString path(const QString &relative) const { return m_home->file(relative); }

    QStringList m_messages;
};

TEST_F(CDCompilationPageTest, FileRowsHoldTheRealSize)
{
    TCDWriteWizardWorkFrame page(nullptr);
    page.SetMode(1, false);
    ASSERT_TRUE(makeFile(path(QStringLiteral("one.mp3")), 1000));
    page.AddFileRow(path(QStringLiteral("one.mp3")));
    EXPECT_THROW(page.AddFileRow(path(QStringLiteral("missing.mp3"))), std::runtime_error);
    ASSERT_EQ(page.List->topLevelItemCount(), 1) << "the row before the error stays";
    page.SizeSpin->setValue(1);
    // Selected() keeps the exact byte count, while the label rounds 1000 / 1048576 MB to 0.00.
    page.List->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(page.Selected(), 1000);
    EXPECT_EQ(page.SelectionSizeValue->text(), QStringLiteral("0.00 MB"));
}

TEST_F(CDCompilationPageTest, LoweringTheCapacityUnchecksRowsAndDisablesWhatNoLongerFits)
{
    TCDWriteWizardWorkFrame page(nullptr);
    page.SetMode(1, false);
    for (int i : {100, 200, 300}) {
        const QString file = path(QStringLiteral("f%1.mp3").arg(i));
        ASSERT_TRUE(makeFile(file, i * MB));
        page.AddFileRow(file);
    }
    auto item = [&](int i) { return page.List->topLevelItem(i); };
    EXPECT_FALSE(item(0)->flags() & Qt::ItemIsEnabled) << "capacity 0 disables unchecked rows";
    EXPECT_FALSE(page.CanEnableNext());

    page.SizeSpin->setValue(700);
    for (int i = 0; i < 3; ++i)
        item(i)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(page.Selected(), 600 * MB);
    // 600 of 700 is 85.7 percent, rounded for display.
    EXPECT_EQ(page.PercentValue->text(), QStringLiteral("86%"));
    EXPECT_TRUE(page.CanEnableNext());

    // 600 MB no longer fit, and the 100 MB row is the first in list order, so it is the one to go.
    page.SizeSpin->setValue(500);
    EXPECT_EQ(item(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(item(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(page.Selected(), 500 * MB) << "exactly equal stays";
    EXPECT_EQ(page.PercentValue->text(), QStringLiteral("100%"));

    page.SizeSpin->setValue(600);
    EXPECT_FALSE(item(0)->flags() & Qt::ItemIsEnabled) << "500 + 100 is not below 600";
    page.SizeSpin->setValue(601);
    EXPECT_TRUE(item(0)->flags() & Qt::ItemIsEnabled);

    // Not even an empty selection is below 0, so the checked rows are dropped and then disabled
    // like the rest.
    page.SizeSpin->setValue(0);
    EXPECT_EQ(page.Selected(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(item(i)->flags() & Qt::ItemIsEnabled);

    page.SizeCombo->setCurrentIndex(2);
    EXPECT_EQ(page.SizeSpin->value(), 700);
    page.FillButton->click();
    EXPECT_EQ(page.Selected(), 600 * MB);
    EXPECT_EQ(page.SelectionSizeValue->text(), QStringLiteral("600.00 MB"));
}

TEST_F(CDCompilationPageTest, MovingFoldersRenamesOnCollisionAndRowsFollow)
{
    ASSERT_TRUE(makeFile(path(QStringLiteral("src/Album/t.mp3")), 10));
    ASSERT_TRUE(makeFile(path(QStringLiteral("src/Other/t.mp3")), 10));
    // This folder is there beforehand to make the move of src/Album collide.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("dest/Album"))));
    TCDWriteWizardMoveFrame page(nullptr);
    page.SetMode(0);
    page.AddRow(path(QStringLiteral("src/Album")), 10);
    page.AddRow(path(QStringLiteral("src/Other")), 10);

    page.DestinationEdit->setText(path(QStringLiteral("nowhere")));
    EXPECT_FALSE(page.CanEnableNext());
    // A destination that does not exist stops the whole move: the result is empty, one message
    // appears and the rows keep their old paths.
    EXPECT_TRUE(page.MoveItems().isEmpty());
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], CDWriteTexts::Text(19));
    EXPECT_EQ(page.Rows()[0].Path, path(QStringLiteral("src/Album")));

    page.DestinationEdit->setText(path(QStringLiteral("dest")));
    EXPECT_TRUE(page.CanEnableNext());
    EXPECT_EQ(page.MoveItems().size(), 2);
    EXPECT_EQ(page.Rows()[0].Path, path(QStringLiteral("dest/Album (2)")));
    EXPECT_EQ(page.Rows()[1].Path, path(QStringLiteral("dest/Other")));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("dest/Album (2)/t.mp3"))));
    EXPECT_EQ(page.List->topLevelItem(0)->text(0), path(QStringLiteral("dest/Album (2)")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("src/Album"))));
}

TEST(CDWriteSpeedTest, SpeedLabelsAreMultiplesOfTheCdSpeed)
{
    // Single CD speed is 176.4 kB/s, so 4234 gives 24.0, and 176 is rounded up to 1 rather than
    // cut to 0. The other way, 4 times 176.4 is 705.6, rounded to 706.
    EXPECT_EQ(DiscBurner::SpeedLabel(4234), QStringLiteral("24x"));
    EXPECT_EQ(DiscBurner::SpeedLabel(176), QStringLiteral("1x"));
    EXPECT_EQ(DiscBurner::SpeedFromLabel(QStringLiteral("Max")), 0);
    EXPECT_EQ(DiscBurner::SpeedFromLabel(QStringLiteral("4x")), 706);
}
