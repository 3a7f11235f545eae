// The filename changer, the picture extraction and the tag tools as the commands
// drive them, with stand-in tools.

#include "FileCommandsSupport.h"

using namespace commandtest;

namespace {

// Logs the setup calls and answers with prepared lists. Folders, Old and New run in parallel:
// entry 0 of each together describes one renamed file.
class FakeFilenameChanger : public FakeTool<IFilenameChanger> {
public:
    using FakeTool::FakeTool;
    // Files go to their own list, so the tests compare them apart from the order of the calls in
    // Record.Calls.
    void AddFile(const QString &fileName) override { m_record.Files << fileName; }
    void SetDatabaseMode(bool on) override { note(QStringLiteral("SetDatabaseMode(%1)").arg(on)); }
    void OKCheck() override { note(QStringLiteral("OKCheck")); }
    QStringList OldFolders() const override { return Folders; }
    QStringList OldNames() const override { return Old; }
    QStringList NewNames() const override { return New; }
    QStringList Folders, Old, New;
};

class FakeFileList : public FakeTool<IFileListDialog> {
public:
    using FakeTool::FakeTool;
    void SetFiles(const QStringList &files) override { m_record.Files << files; }
};

class ToolCommandsTest : public LibraryCommandTest {};

} // namespace

TEST_F(ToolCommandsTest, RenamedFilesKeepTheirRowsWithTheFolderStoredWithoutSeparator)
{
    Main->ViewKind = 2;
    const qint64 a = addStored(QStringLiteral("a.mp3"));
    const qint64 b = addStored(QStringLiteral("b.mp3"));
    // The creator runs when the command asks for its tool. It reports a rename of a.mp3 alone,
    // although both files are handed over, so the row of b.mp3 must come out unchanged.
    ToolFactory().FilenameChanger.Set([this](QWidget *) {
        auto tool = std::make_unique<FakeFilenameChanger>(Script, Record);
        // The tool gives folders with their trailing separator.
        tool->Folders = {m_home->path() + QLatin1Char('/')};
        tool->Old = {QStringLiteral("a.mp3")};
        // The apostrophe would end an SQL string literal if the name were pasted into a statement
        // unescaped, so the new name also checks that it reaches the row intact.
        tool->New = {QStringLiteral("01 - It's new.mp3")};
        return tool;
    });
    // The tool renames the file as the real one does.
    Script.DuringExecute = [this] {
        // Runs while the tool executes, so the file already has its new name on disk when the
        // command goes on to update the row and the list.
        ASSERT_TRUE(FileOps::Rename(path(QStringLiteral("a.mp3")), QStringLiteral("01 - It's new.mp3")).Succeeded());
    };
    run("actFilenameChanger");
    EXPECT_EQ(Record.Files, (QStringList{path(QStringLiteral("a.mp3")), path(QStringLiteral("b.mp3"))}));
    // The order counts: the mode is set and OKCheck is called before Execute shows the tool.
    EXPECT_EQ(Record.Calls, (QStringList{QStringLiteral("SetDatabaseMode(1)"), QStringLiteral("OKCheck"),
                                         QStringLiteral("Execute")}));
    // The tool reported the folder with a closing slash, but the row holds it without one,
    // followed by "|" and the new name. The id is still a, so the row was updated and not
    // replaced.
    EXPECT_EQ(location(a), m_home->path() + QStringLiteral("|01 - It's new.mp3"));
    EXPECT_EQ(location(b), m_home->path() + QStringLiteral("|b.mp3"));
    EXPECT_EQ(listed().first(), path(QStringLiteral("01 - It's new.mp3")));
    EXPECT_EQ(Main->Count(QStringLiteral("RefreshContainer(1)")), 1);
    EXPECT_FALSE(playerBusy());
}

TEST_F(ToolCommandsTest, MergingTellsTheDatabaseViewAndImportRereadsTheRows)
{
    Main->ViewKind = 2;
    addStored(QStringLiteral("a.mp3"));
    // The false gives a row whose file is not on disk. The command must drop it from the tool's
    // files and tell the user once.
    addStored(QStringLiteral("gone.mp3"), false);
    EventRecorder events;
    ToolFactory().MergeTags.Set([this](QWidget *) { return std::make_unique<FakeFileList>(Script, Record); });
    run("actSynchronizeTags");
    EXPECT_EQ(Record.Files, QStringList{path(QStringLiteral("a.mp3"))});
    EXPECT_EQ(events.Events, QList<int>{ZvEvent::TagsSynchronised});
    EXPECT_EQ(Main->Count(QStringLiteral("RefreshContainer(1)")), 1);
    EXPECT_EQ(texts(),
              QStringList{QStringLiteral(
                  "Some of the selected files could not be found; only the files that exist are used.")});

    // After a cancelled tool both counts remain at one from the first run, which shows that no
    // event is sent and no refresh is asked for.
    Script.Result = QDialog::Rejected;
    run("actSynchronizeTags");
    EXPECT_EQ(events.Events.size(), 1);
    EXPECT_EQ(Main->Count(QStringLiteral("RefreshContainer(1)")), 1);
}

TEST_F(ToolCommandsTest, ExtractingWithoutAttachedPicturesSaysSo)
{
    // The file gets no picture, so the command finds nothing to extract and answers with this
    // single message.
    addFile(QStringLiteral("a.mp3"));
    run("actExtractAttachedPictures");
    EXPECT_EQ(texts(), QStringList{QStringLiteral("None of the selected files holds an attached picture.")});
}
