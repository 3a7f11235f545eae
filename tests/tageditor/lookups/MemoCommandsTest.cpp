// The lyrics and biography commands and the plug-in menus of the edit page.
#include "LookupsTestSupport.h"

#include "controls/CLVMemo.h"
#include "foundation/gui/ZvGlobal.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

using namespace lookuptest;
using namespace mp3fixture;

namespace {

class MemoCommandsTest : public LookupsTest {
protected:
    TCLVMemo *lyrics() { return field<TMemoContainer>(QStringLiteral("TLYRI")).Memo(); }
    // The lyrics memo holding the text, the caret at a line and column.
    void placeCaret(const QString &text, int line, int column)
    {
        // The text goes in first, since the caret's place is worked out from the lines of the new
        // document.
        lyrics()->SetEditText(text);
        QPlainTextEdit *edit = lyrics()->Memo();
        QTextCursor cursor(edit->document()->findBlockByNumber(line));
        // Lines and columns count from 0. In "[00:10]Hello" column 9 is behind the 7 characters of
        // the stamp and "He".
        cursor.setPosition(cursor.block().position() + column);
        edit->setTextCursor(cursor);
    }
    QString lyricsText() { return lyrics()->Memo()->toPlainText(); }
    void connectPlayer(uint seconds)
    {
        m_player.Seconds = seconds;
        // The global object takes over the link, which points at this fixture's player.
        ZvGlobal()->SetPlayerLink(std::make_unique<TFakePlayerLink>(&m_player));
    }
    // Separators become "-", so one comparison covers entries, their order and the dividing line.
    static QStringList captions(QMenu *menu)
    {
        QStringList list;
        for (QAction *action : menu->actions())
            list << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return list;
    }

    TFakePlayer m_player;
};

TEST_F(MemoCommandsTest, WithoutPluginsEveryPluginMenuOffersOnlyGetPlugins)
{
    buildDefaultPage();
    for (const char *menu : {"GetLyricsPopupMenu", "GetBIOPopupMenu", "FrontPicPluginsPopupMenu",
                             "BackPicPluginsPopupMenu", "OtherPicPluginsPopupMenu"})
        EXPECT_EQ(captions(m_page->Menu(QLatin1String(menu))), (QStringList{"-", "Get Plugins"})) << menu;
    // No address is set: nothing to open.
    EXPECT_FALSE(m_page->Action(QStringLiteral("actGetPlugins"))->isEnabled());
}

TEST_F(MemoCommandsTest, PluginsAppearByTheirCapabilities)
{
    // Either of the first two flags brings a plug-in into the front picture menu, and the last two
    // are for lyrics and biography. "Words" has just those two, so it is missing among the
    // pictures.
    Plugins = {{QStringLiteral("Both"), true, true, false, false},
               {QStringLiteral("Albums"), false, true, false, false},
               {QStringLiteral("Faces"), true, false, false, false},
               {QStringLiteral("Words"), false, false, true, true}};
    PluginsAddress = QStringLiteral("https://plugins.test/list");
    buildDefaultPage();
    QMenu *front = m_page->Menu(QStringLiteral("FrontPicPluginsPopupMenu"));
    EXPECT_EQ(captions(front), (QStringList{"Both", "Albums", "Faces", "-", "Get Plugins"}));
    const QList<QAction *> items = front->actions();
    // The picture tells the kinds apart: 13 for both flags, 7 for the second alone and 6 for the
    // first alone.
    EXPECT_EQ(items[0]->property("ImageIndex").toInt(), 13);
    EXPECT_EQ(items[1]->property("ImageIndex").toInt(), 7);
    EXPECT_EQ(items[2]->property("ImageIndex").toInt(), 6);
    EXPECT_EQ(captions(m_page->Menu(QStringLiteral("GetLyricsPopupMenu"))),
              (QStringList{"Words", "-", "Get Plugins"}));
    EXPECT_EQ(captions(m_page->Menu(QStringLiteral("GetBIOPopupMenu"))), (QStringList{"Words", "-", "Get Plugins"}));

    QAction *getPlugins = m_page->Action(QStringLiteral("actGetPlugins"));
    ASSERT_TRUE(getPlugins->isEnabled());
    getPlugins->trigger();
    EXPECT_EQ(Opened, QStringList{QStringLiteral("https://plugins.test/list")});
}

TEST_F(MemoCommandsTest, PluginLyricsAndBiographyFillTheirMemos)
{
    Plugins = {{QStringLiteral("Words"), false, false, true, true}};
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TPE1", "Abba") + textFrame23("TIT2", "Money"))));
    buildDefaultPage();
    clearAndLoad(0);
    // Status 1 is an answer with its text; 2, used further down, is Cancel.
    Answer = {1, QStringLiteral("Money, money, money")};
    m_page->GetLyricsFromPlugin(0);
    EXPECT_EQ(lyricsText(), QStringLiteral("Money, money, money"));
    EXPECT_TRUE(field<TMemoContainer>(QStringLiteral("TLYRI")).IsModified());
    Answer = {1, QStringLiteral("A Swedish band")};
    m_page->GetBiographyFromPlugin(0);
    EXPECT_EQ(field<TMemoContainer>(QStringLiteral("TBIO")).Text(), QStringLiteral("A Swedish band"));
    ASSERT_EQ(Queries.size(), 2);
    // The mask asks for one kind of data by a single bit, 16 for lyrics and 24 for the biography.
    // Artist and title come from the page.
    EXPECT_EQ(Queries[0].Mask, 1u << 16);
    EXPECT_EQ(Queries[1].Mask, 1u << 24);
    EXPECT_EQ(Queries[0].Title, QStringLiteral("Money"));

    // Nothing found leaves the text; Cancel says nothing.
    Answer = {1, QString()};
    // An answer without text gives one message and keeps the memo as it is.
    m_page->GetLyricsFromPlugin(0);
    EXPECT_EQ(Messages.size(), 1);
    Answer = {2, QStringLiteral("ignored")};
    m_page->GetLyricsFromPlugin(0);
    // Still the one message from before: Cancel adds none, and the text that came with it is not
    // used.
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(lyricsText(), QStringLiteral("Money, money, money"));
}

TEST_F(MemoCommandsTest, TimeStampsGoBehindTheLinesStamps)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "Song"))));
    buildDefaultPage();
    clearAndLoad(0);
    // 75 seconds are 1 minute and 15 seconds, hence [01:15] in the cases.
    connectPlayer(75);
    const struct {
        const char *text;
        int line;
        int column;
        const char *expected;
    } cases[] = {
        {"[00:10]Hello", 0, 9, "[00:10][01:15]Hello"},
        {"[00:10][00:20]Chorus", 0, 0, "[00:10][00:20][01:15]Chorus"},
        {"Verse", 0, 2, "[01:15]Verse"},
        // An empty line: the stamp goes on a new line at the end, not at the caret.
        {"A\n\nB", 1, 0, "A\n\nB\n[01:15]"},
        {"", 0, 0, "[01:15]"},
    };
    for (const auto &c : cases) {
        // The column matters little: from the middle of "Hello" as from the start of the line, the
        // new stamp goes behind the stamps already there and before the words.
        placeCaret(QLatin1String(c.text), c.line, c.column);
        m_page->Action(QStringLiteral("actAddTimeStamp"))->trigger();
        EXPECT_EQ(lyricsText(), QLatin1String(c.expected)) << c.text;
    }
}

TEST_F(MemoCommandsTest, WithoutAPlayerTheStampIsEmpty)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "Song"))));
    buildDefaultPage();
    clearAndLoad(0);
    placeCaret(QStringLiteral("Words"), 0, 0);
    m_page->AddTimeStamp();
    // The brackets are written even without a time to put into them.
    EXPECT_EQ(lyricsText(), QStringLiteral("[]Words"));
}

TEST_F(MemoCommandsTest, DeleteRemovesTheStampNextToTheCaretOnly)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "Song"))));
    buildDefaultPage();
    clearAndLoad(0);
    const struct {
        int column;
        const char *expected;
    } cases[] = {{7, "Hi\nLa la"}, {15, "Hi\n[01:02]La la"}, {0, "Hi\n[01:02]La la"}};
    for (const auto &c : cases) {
        // The second line has 12 characters, 7 of the stamp and 5 of "La la", so column 15 is cut
        // to 12, the line's end. A stamp is removed with the caret right behind it at 7, but not
        // from the line's end or from 0, in front of it.
        placeCaret(QStringLiteral("Hi\n[01:02]La la"), 1, qMin(c.column, 12));
        m_page->Action(QStringLiteral("actDeleteTimeStamp"))->trigger();
        EXPECT_EQ(lyricsText(), QLatin1String(c.expected)) << c.column;
    }
    // The caret is on the empty line, and the stamp on the line above is not reached from there.
    placeCaret(QStringLiteral("[01:02]\n\nx"), 1, 0);
    m_page->DeleteTimeStamp();
    EXPECT_EQ(lyricsText(), QStringLiteral("[01:02]\n\nx"));
}

TEST_F(MemoCommandsTest, LyricsAreLoadedFromAndSavedToTextFiles)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "Song"))));
    buildDefaultPage();
    clearAndLoad(0);
    OpenFile = writeLoose(QStringLiteral("words.txt"), "line one\nline two\n");
    m_page->Action(QStringLiteral("actLoadLyrics"))->trigger();
    EXPECT_EQ(lyricsText(), QStringLiteral("line one\nline two\n"));
    EXPECT_TRUE(field<TMemoContainer>(QStringLiteral("TLYRI")).IsModified());
    EXPECT_EQ(Filters.last(), QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));

    SaveFile = QDir(m_files->path()).filePath(QStringLiteral("saved.txt"));
    m_page->Action(QStringLiteral("actSaveLyrics"))->trigger();
    // The memo holds plain line feeds, while the saved file has a carriage return before each of
    // them.
    EXPECT_EQ(zvtest::readAll(SaveFile), QByteArray("line one\r\nline two\r\n"));
    EXPECT_TRUE(Messages.isEmpty());

    // The folder does not exist, so the file cannot be created and the user has to be told.
    SaveFile = QDir(m_files->path()).filePath(QStringLiteral("no such folder/saved.txt"));
    m_page->Action(QStringLiteral("actSaveLyrics"))->trigger();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Error saving Lyrics (wrong filename?)")});
    // The same path fails for the biography, and the message names the memo concerned.
    m_page->Action(QStringLiteral("actSaveBIO"))->trigger();
    EXPECT_EQ(Messages.last(), QStringLiteral("Error saving Biography (wrong filename?)"));
}

} // namespace
