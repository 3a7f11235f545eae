// The rating keys and the tag deletion commands of the file explorer, with the
// tag tools installed as the program installs them: the files on disk change.
#include "mainwindow/explorerview/ExplorerViewTestSupport.h"
#include "tageditor/TagLibView.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "tools/core/TagToolsHost.h"
#include "tools/gui/InstallTagTools.h"

#include "database/core/ITagUpdateManager.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>

namespace {

using namespace mp3fixture;
using taglibview::readMpeg;

// The title stands in both the ID3v2 tag in front of the audio and the ID3v1 tag behind it, so a
// test can see one tag go while the other stays.
QByteArray taggedSong(const QByteArray &title)
{
    return id3v23(textFrame23("TIT2", title) + textFrame23("TPE1", "Artist"), 512) + mpegFrames(30) +
           id3v1(title, "Artist");
}

class TagCommandsTest : public explorerviewtest::ExplorerViewTest {
protected:
    // The files are written before load(), so the view lists both when a test starts.
    void SetUp() override
    {
        ExplorerViewTest::SetUp();
        InstallTagTools();
        for (const char *title : {"One", "Two"})
            Files << explorertest::put(m_music.path(), QString::fromLatin1(title) + QStringLiteral(".mp3"),
                                       taggedSong(title));
        load();
    }
    void TearDown() override
    {
        // The manager, the factory and the host are reached through free functions and outlive the
        // fixture. They are put back to empty so the next test does not start with this one's
        // tools.
        SetTagUpdateManager(nullptr);
        ToolFactory().Reset();
        TagToolsHost() = TTagToolsHost();
        ExplorerViewTest::TearDown();
    }
    void selectBoth()
    {
        select(row(0));
        // The second argument adds the row to the selection; without it the first row would be
        // dropped.
        select(row(1), true);
    }

    // Full paths in the order written: index 0 is One.mp3, index 1 is Two.mp3.
    QStringList Files;
};

TEST_F(TagCommandsTest, CtrlShiftXRatesTheSelectedFilesVeryGoodOnDisk)
{
    ASSERT_TRUE(IsTagUpdateManagerInstalled());
    selectBoth();
    // The window is made active and the list focused before the key is sent, since Qt delivers
    // shortcuts by active window and focus.
    QApplication::setActiveWindow(Main.get());
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    for (const QString &file : Files) {
        const taglibview::TMpegView tags = readMpeg(file);
        // The rating is read back from the file as a user text frame holding "4". The artist and
        // the ID3v1 tag are checked too, so a rewrite that loses other tags fails.
        EXPECT_EQ(tags.Text("TXXX:#Zelvar2 Rating"), QStringLiteral("4")) << file.toStdString();
        EXPECT_EQ(tags.Text("TPE1"), QStringLiteral("Artist"));
        EXPECT_TRUE(tags.HasID3v1);
    }
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();
}

TEST_F(TagCommandsTest, DeleteID3v1TagsRemovesTheirBlocks)
{
    selectBoth();
    command("actDeleteID31")->trigger();
    for (const QString &file : Files) {
        const taglibview::TMpegView tags = readMpeg(file);
        EXPECT_FALSE(tags.HasID3v1) << file.toStdString();
        // The ID3v2 title must still be there: only the block at the end of the file goes.
        EXPECT_TRUE(tags.Has("TIT2"));
    }
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();
}

// A file without an ID3v1 tag keeps every byte and its time, and the user is told
// that there was nothing to delete in it; the files that have one lose it.
TEST_F(TagCommandsTest, DeleteID3v1TagsLeavesAFileWithoutOneAsItIsAndSaysSo)
{
    // Built as in taggedSong() but without the ID3v1 block at the end.
    const QByteArray bare = id3v23(textFrame23("TIT2", "Bare") + textFrame23("TPE1", "Artist"), 512) + mpegFrames(30);
    const QString without = explorertest::put(m_music.path(), QStringLiteral("Bare.mp3"), bare);
    // A time far in the past, so any rewrite would show as a newer one. Whole seconds keep the
    // comparison free of rounding by the file system.
    const QDateTime written = QDateTime::fromSecsSinceEpoch(1000000000);
    {
        QFile file(without);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    // SetUp() loaded the view before this file existed, so it is loaded again to get the third
    // row.
    load();
    ASSERT_EQ(model()->rowCount(), 3);
    list()->selectAll();
    command("actDeleteID31")->trigger();

    EXPECT_EQ(zvtest::readAll(without), bare);
    EXPECT_EQ(QFileInfo(without).lastModified(), written)
        << QFileInfo(without).lastModified().toString(Qt::ISODate).toStdString();
    for (const QString &file : Files)
        EXPECT_FALSE(readMpeg(file).HasID3v1) << file.toStdString();
    // One message for the whole batch, naming the bare file and neither of the two that lost their
    // tag.
    ASSERT_EQ(messageTexts().size(), 1) << messageTexts().join('\n').toStdString();
    const QString said = messageTexts()[0];
    EXPECT_TRUE(said.contains(QLatin1String("nothing to delete"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String("ID3 v1.x"))) << said.toStdString();
    EXPECT_TRUE(said.contains(without)) << said.toStdString();
    for (const QString &file : Files)
        EXPECT_FALSE(said.contains(file)) << said.toStdString();
}

TEST_F(TagCommandsTest, InTheDatabaseViewMissingFilesAreSaidAndNothingChanges)
{
    viewtest::EventRecorder events;
    selectBoth();
    std::unique_ptr<ITagDeleteManager> tool = ToolFactory().TagDelete.Create();
    ASSERT_TRUE(tool);
    // Both rounds run with the same arguments, so their different messages come only from which
    // files are still on disk.
    const auto deleteID32 = [&] { tool->DeleteTagsOfSelection(*container(), 2, false, false, false, true); };
    const QByteArray kept = zvtest::readAll(Files[1]);
    // Removed behind the view's back: the row stays selected although its file is gone.
    ASSERT_TRUE(QFile::remove(Files[0]));

    // One file left: the "some are missing" text, then that file loses its tag.
    deleteID32();
    ASSERT_EQ(messageTexts().size(), 1);
    const QString someMissing = messageTexts()[0];
    EXPECT_FALSE(readMpeg(Files[1]).Has("TIT2"));
    EXPECT_EQ(events.Count(ZvEvent::TagsSynchronised), 1);
    EXPECT_EQ(events.Count(ZvEvent::TagUpdateFinished), 1);

    // None left: the "none found" text and no events.
    zvtest::writeAll(Files[1], kept);
    ASSERT_TRUE(QFile::remove(Files[1]));
    // Cleared so the next size check counts the second round alone.
    Messages.clear();
    deleteID32();
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_NE(messageTexts()[0], someMissing);
    // Still 1, from the first round: the recorder was not cleared, so a new event would make it 2.
    EXPECT_EQ(events.Count(ZvEvent::TagUpdateFinished), 1);
}

} // namespace
