// The file explorer's switch, SFV and filename-changer commands with the tag
// tools installed as the program installs them: dialogs answered as a person
// would, the files on disk checked afterwards.
#include "mainwindow/explorerview/ExplorerViewTestSupport.h"
#include "tageditor/TagLibView.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "tools/core/SFVChecker.h"
#include "tools/core/TagToolsHost.h"
#include "tools/gui/FilenameChangerToolBaseForm.h"
#include "tools/gui/InstallTagTools.h"
#include "tools/gui/SFVManagerForm.h"
#include "tools/gui/SwitchTagsToolBaseForm.h"

#include "database/core/ITagUpdateManager.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

using namespace mp3fixture;
using taglibview::readMpeg;

QByteArray taggedSong(const QByteArray &title, const QByteArray &artist)
{
    return id3v23(textFrame23("TIT2", title) + textFrame23("TPE1", artist), 512) + mpegFrames(30) +
           id3v1(title, artist);
}

class TagSwitchCommandsTest : public explorerviewtest::ExplorerViewTest {
protected:
    void SetUp() override
    {
        ExplorerViewTest::SetUp();
        InstallTagTools();
        Files << explorertest::put(m_music.path(), QStringLiteral("One.mp3"),
                                   taggedSong("Title 1", "Artist 1"));
        Files << explorertest::put(m_music.path(), QStringLiteral("Two.mp3"),
                                   taggedSong("Title 2", "Artist 2"));
        load();
    }
    void TearDown() override
    {
        SetTagUpdateManager(nullptr);
        ToolFactory().Reset();
        TagToolsHost() = TTagToolsHost();
        ExplorerViewTest::TearDown();
    }
    void selectBoth()
    {
        select(row(0));
        select(row(1), true);
    }

    QStringList Files;
};

TEST_F(TagSwitchCommandsTest, CustomSwitchOfTitleWithArtistSwapsThemOnDisk)
{
    selectBoth();
    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TSwitchTagsToolBaseForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr) << "no switch dialog";
        EXPECT_FALSE(form->OKButton->isEnabled());
        form->SwitchComboBox->setCurrentIndex(form->SwitchComboBox->findText(QStringLiteral("Title")));
        ASSERT_EQ(form->WithComboBox->currentText(), QStringLiteral("Artist"));
        ASSERT_TRUE(form->OKButton->isEnabled());
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
        driven = true;
    });
    command("actSwitchTagsCustom")->trigger();
    ASSERT_TRUE(driven);
    for (int i = 0; i < 2; ++i) {
        const taglibview::TMpegView tags = readMpeg(Files[i]);
        EXPECT_EQ(tags.Text("TIT2"), QStringLiteral("Artist %1").arg(i + 1));
        EXPECT_EQ(tags.Text("TPE1"), QStringLiteral("Title %1").arg(i + 1));
        EXPECT_EQ(tags.V1Title, QStringLiteral("Artist %1").arg(i + 1));
        EXPECT_EQ(tags.V1Artist, QStringLiteral("Title %1").arg(i + 1));
    }
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();
}

TEST_F(TagSwitchCommandsTest, SFVCheckerShowsEachRowsStatusAfterACheck)
{
    const QByteArray one = zvtest::readAll(Files[0]);
    QTemporaryDir lists;
    ASSERT_TRUE(lists.isValid());
    const QString sfv = lists.filePath(QStringLiteral("release.sfv"));
    const QByteArray crc = QByteArray::number(TSFVChecker::CRC32(one), 16).rightJustified(8, '0').toUpper();
    ASSERT_TRUE(zvtest::writeAll(sfv, "; release\r\nOne.mp3 " + crc + "\r\nTWO.MP3 00000000\r\n"));
    selectBoth();
    // The rows in the order the list hands the selection over.
    QMap<QString, QPair<QString, int>> rows;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TSFVManagerForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr) << "no SFV checker";
        ASSERT_EQ(form->FileList->topLevelItemCount(), 2);
        form->SFVFileEdit->setText(sfv);
        QTest::mouseClick(form->CheckSFVButton, Qt::LeftButton);
        for (int r = 0; r < 2; ++r) {
            const QTreeWidgetItem *item = form->FileList->topLevelItem(r);
            rows.insert(item->text(0),
                        {item->text(1), item->data(0, TSFVManagerForm::ImageIndexRole).toInt()});
        }
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    command("SFVManagerAction")->trigger();
    EXPECT_EQ(rows.value(Files[0]), qMakePair(QStringLiteral("OK"), int(TSFVManagerForm::ImageOk)));
    EXPECT_EQ(rows.value(Files[1]),
              qMakePair(QStringLiteral("bad checksum"), int(TSFVManagerForm::ImageBad)));
    EXPECT_EQ(zvtest::readAll(Files[0]), one);
}

TEST_F(TagSwitchCommandsTest, FilenameChangerRenamesTheFilesAndTheirRows)
{
    selectBoth();
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TFilenameChangerToolBaseForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr) << "no filename changer";
        QStringList listed = form->Files();
        listed.sort();
        EXPECT_EQ(listed, Files);
        form->AddRadioButton->setChecked(true);
        form->AddEdit->setText(QStringLiteral("01 "));
        ASSERT_TRUE(form->OKButton->isEnabled());
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    command("actFilenameChanger")->trigger();
    for (const char *name : {"01 One.mp3", "01 Two.mp3"})
        EXPECT_TRUE(QFileInfo::exists(folder() + QLatin1String(name))) << name;
    EXPECT_TRUE(container()->FindItemByFileName(folder() + QStringLiteral("01 One.mp3")).isValid());
    EXPECT_FALSE(container()->FindItemByFileName(Files[0]).isValid());
}

} // namespace
