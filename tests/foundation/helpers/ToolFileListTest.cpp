/*
 * Checks TToolFileList, a list of file names in which an entry also carries an id, flags, an old
 * name and a GUID for its cache files. Entries are added by path and then addressed by index, in
 * the order of adding. Some facts are fixed when a file is added, such as whether it existed,
 * while cache names are put together when asked for. An index outside the list raises EListError.
 */
#include "QtPrinters.h"

#include "foundation/core/ToolFileList.h"

#include "support/TestEnv.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ToolFileListTest, AddingKeepsTheFirstIdAndIsCaseSensitive)
{
    TToolFileList list;
    list.AddFile("/music/a.mp3", 10);
    // The same path again is dropped and its id 20 is lost: entry 0 keeps 10. The path that
    // differs in case is a new entry, so the count is 2.
    list.AddFile("/music/a.mp3", 20);
    list.AddFile("/music/A.mp3", 30);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetId(0), 10);
    EXPECT_EQ(list.GetIdText(0), "10");
    EXPECT_EQ(list.GetId(1), 30);
    EXPECT_TRUE(list.Contains("/music/A.mp3"));
    EXPECT_FALSE(list.Contains("/MUSIC/a.mp3"));
    list.AddFile("/x.mp3", -1);
    EXPECT_EQ(list.GetIdText(2), "-1");
}

TEST(ToolFileListTest, RemembersWhetherTheFileExistedWhenAdded)
{
    QTemporaryDir dir;
    const QString there = dir.filePath("there.mp3");
    const QString later = dir.filePath("later.mp3");
    ASSERT_TRUE(zvtest::writeAll(there, "ID3"));
    TToolFileList list;
    list.AddFile(there, 1);
    list.AddFile(later, 2);
    // The file appears only after AddFile has looked for it, which separates a stored answer from
    // a fresh look at the disk.
    ASSERT_TRUE(zvtest::writeAll(later, "ID3"));
    EXPECT_TRUE(list.GetExisted(0));
    EXPECT_FALSE(list.GetExisted(1)); // created afterwards: still false
    EXPECT_FALSE(list.GetProcessed(0));
    list.SetProcessed(0, true);
    EXPECT_TRUE(list.GetProcessed(0));
}

TEST(ToolFileListTest, EachEntryHasItsOwnGuidNamingItsSideFiles)
{
    TToolFileList list;
    for (int i = 0; i < 50; ++i)
        list.AddFile(QStringLiteral("/m/%1.mp3").arg(i), i);
    list.CacheFolder = "/cache/zv/";
    const QRegularExpression guidForm("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
    // A set drops duplicates, so 50 members at the end prove 50 different GUIDs.
    QSet<QString> guids;
    for (int i = 0; i < list.Count(); ++i) {
        const QString guid = list.GetCacheGuid(i);
        EXPECT_TRUE(guidForm.match(guid).hasMatch()) << guid.toStdString();
        guids.insert(guid);
        EXPECT_EQ(list.GetID32CacheName(i), "/cache/zv/" + guid + ".ID32");
        EXPECT_EQ(list.GetID31CacheName(i), "/cache/zv/" + guid + ".ID31");
        EXPECT_EQ(list.GetL3CacheName(i), "/cache/zv/" + guid + ".L3");
        EXPECT_EQ(list.GetOggCacheName(i), "/cache/zv/" + guid + ".OGG");
    }
    EXPECT_EQ(guids.size(), 50);

    // Nothing is put between the folder and the name.
    list.CacheFolder = "/cache/zv";
    EXPECT_EQ(list.GetID32CacheName(0), "/cache/zv" + list.GetCacheGuid(0) + ".ID32");
}

TEST(ToolFileListTest, RenamesAreRecordedAndFoundByTheOldName)
{
    TToolFileList list;
    list.AddFile("/m/old.mp3", 1);
    list.AddFile("/m/other.mp3", 2);
    EXPECT_EQ(list.IndexOfOldName("/m/old.mp3"), -1); // never renamed, though a current name
    // Entries without a rename have an empty old name, and a search for empty text must not find
    // them.
    EXPECT_EQ(list.IndexOfOldName(""), -1);
    list.SetRenamed(0, "/m/old.mp3", "/m/new.mp3");
    EXPECT_EQ(list.IndexOfOldName("/m/old.mp3"), 0);
    EXPECT_EQ(list.GetFileName(0), "/m/new.mp3");
    EXPECT_EQ(list.GetOldFileName(0), "/m/old.mp3");
    EXPECT_EQ(list.GetOldFileName(1), "");
    EXPECT_TRUE(list.Contains("/m/new.mp3"));
}

TEST(ToolFileListTest, FilePathIsTheFolderPartUpToTheLastSlash)
{
    struct Case {
        const char *name;
        const char *path;
    };
    const Case cases[] = {
        {"/music/jazz/a.mp3", "/music/jazz/"},      {"/a.mp3", "/"}, {"a.mp3", ""},
        {"/music/AC:DC/b\\c.mp3", "/music/AC:DC/"}, // colon and backslash are name characters here
        {"/music/folder/", "/music/folder/"},
    };
    TToolFileList list;
    for (const Case &c : cases)
        list.AddFile(QString::fromUtf8(c.name), 0);
    // The list index doubles as the row number. This works only because the names in the table
    // differ, as a repeated name would not be added and would shift the later rows.
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.GetFilePath(i), QString::fromUtf8(cases[i].path)) << cases[i].name;
}

TEST(ToolFileListTest, IndexesOutsideTheListRaiseTheListError)
{
    TToolFileList list;
    list.AddFile("/m/a.mp3", 1);
    // With one entry, index 1 is the first one past the end; -1 and -5 cover the other side.
    // Setters are held to the same check as getters.
    const std::function<void()> calls[] = {
        [&] { list.GetFileName(1); },
        [&] { list.GetOldFileName(-1); },
        [&] { list.GetCacheGuid(1); },
        [&] { list.GetFilePath(1); },
        [&] { list.GetId(1); },
        [&] { list.GetIdText(1); },
        [&] { list.GetExisted(1); },
        [&] { list.GetProcessed(1); },
        [&] { list.SetProcessed(1, true); },
        [&] { list.SetRenamed(1, "", ""); },
        [&] { list.GetID32CacheName(1); },
        [&] { list.GetOggCacheName(-5); },
    };
    for (const auto &call : calls)
        EXPECT_THROW(call(), EListError);
    // The loop above has shown that GetId throws, so this part is about the text, which names the
    // index asked for.
    try {
        list.GetId(4);
    } catch (const EListError &e) {
        EXPECT_EQ(e.message(), "List index out of bounds (4)");
    }
}
