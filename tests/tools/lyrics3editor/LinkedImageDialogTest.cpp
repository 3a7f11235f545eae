// "Linked Image": the picture path kept relative to the audio file's folder or
// in full, and OK only for a complete entry.

#include "Lyrics3EditorTestSupport.h"

#include "platform/MountTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace lyrics3test {
namespace {

// Drives the linked-image dialog directly, without running it modally, and checks the path,
// description and time stamp that come out of it. Whether a picture path is kept relative depends
// on the mount points that hold the song and the picture, so tests that rely on this call mounts()
// first to install a made-up mount table. TearDown puts an empty provider back, so that table does
// not reach the next test.
class LinkedImageDialogTest : public ::testing::Test {
protected:
    void TearDown() override { MountTable::SetTableForTests({}); }
    static void mounts(const QStringList &points)
    {
        // The provider is called after mounts() has returned, so it holds its own copy of the
        // list.
        MountTable::SetTableForTests([points] {
            QList<TMountEntry> table;
            for (const QString &point : points)
                table.append({point, QStringLiteral("ext4"), QStringLiteral("/dev/x")});
            return table;
        });
    }
};

TEST_F(LinkedImageDialogTest, ABrowsedPictureIsRelativeOnTheSameMountAndFullOtherwise)
{
    mounts({QStringLiteral("/"), QStringLiteral("/media/stick")});
    TLinkedImageToolBaseForm dialog;
    EXPECT_EQ(TLinkedImageToolBaseForm::Instance(), &dialog);
    dialog.BaseFile = QStringLiteral("/music/Song.mp3");
    dialog.SetUseRelativePaths(true);
    QString chosen = QStringLiteral("/music/Covers/a.jpg");
    // The picker reads chosen by reference, so assigning it later changes what the next Browse
    // click returns.
    dialog.ChoosePicture = [&chosen](QWidget *, const QString &title) {
        EXPECT_EQ(title, QStringLiteral("Add Lyrics 3 attached picture"));
        return chosen;
    };
    QTest::mouseClick(dialog.BrowseButton, Qt::LeftButton);
    EXPECT_EQ(dialog.Picture(), QStringLiteral("Covers/a.jpg"));

    // The box converts the path already entered, in both directions.
    dialog.UseRelativePathsCheckBox->click();
    EXPECT_EQ(dialog.Picture(), QStringLiteral("/music/Covers/a.jpg"));
    dialog.UseRelativePathsCheckBox->click();
    EXPECT_EQ(dialog.Picture(), QStringLiteral("Covers/a.jpg"));

    // Relative paths are still ticked, but the song lies under "/" and this picture on a mount of
    // its own.
    chosen = QStringLiteral("/media/stick/b.jpg");
    QTest::mouseClick(dialog.BrowseButton, Qt::LeftButton);
    EXPECT_EQ(dialog.Picture(), QStringLiteral("/media/stick/b.jpg"));
}

TEST_F(LinkedImageDialogTest, RelativeAndFullFormsReadEitherSeparator)
{
    mounts({QStringLiteral("/")});
    const QString base = QStringLiteral("/music/Album/Song.mp3");
    // From /music/Album the path goes up once to /music, then down into Covers.
    EXPECT_EQ(TLinkedImageToolBaseForm::RelativeForm(QStringLiteral("/music/Covers/a.jpg"), base),
              QStringLiteral("../Covers/a.jpg"));
    EXPECT_EQ(TLinkedImageToolBaseForm::FullForm(QStringLiteral("..\\Covers\\a.jpg"), base),
              QStringLiteral("/music/Covers/a.jpg"));
    EXPECT_EQ(TLinkedImageToolBaseForm::FullForm(QStringLiteral("/x/a.jpg"), base),
              QStringLiteral("/x/a.jpg"));
}

TEST_F(LinkedImageDialogTest, OKNeedsADescriptionAndAPicture)
{
    TLinkedImageToolBaseForm dialog;
    EXPECT_FALSE(dialog.OKButton->isEnabled());
    QTest::keyClicks(dialog.ComboDescription->lineEdit(), QStringLiteral("Cover"));
    EXPECT_FALSE(dialog.OKButton->isEnabled());
    QTest::keyClicks(dialog.editPicture, QStringLiteral("a.jpg"));
    EXPECT_TRUE(dialog.OKButton->isEnabled());
    // The button follows each edit, so an entry that becomes incomplete disables it again.
    dialog.ComboDescription->lineEdit()->clear();
    EXPECT_FALSE(dialog.OKButton->isEnabled());
}

TEST_F(LinkedImageDialogTest, AnEmptyStampReadsZeroAndTheInstanceGoesWithTheDialog)
{
    {
        TLinkedImageToolBaseForm dialog;
        EXPECT_EQ(dialog.TimeStamp(), QStringLiteral("00:00"));
        dialog.SetTimeStamp(QStringLiteral("03:07"));
        EXPECT_EQ(dialog.TimeStamp(), QStringLiteral("03:07"));
    }
    // A pointer left behind here would dangle once the dialog is destroyed.
    EXPECT_EQ(TLinkedImageToolBaseForm::Instance(), nullptr);
}

} // namespace
} // namespace lyrics3test
