// The explorer's list as the user works it: typing to find a row, the quick
// filter, dragging files out, stepping from the in-place player, and the
// playlists of the pop-up menu.

#include "ExplorerViewTestSupport.h"

#include "mainwindow/PlaylistFakes.h"
#include "mainwindow/gui/QuickFilterFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

using namespace explorerviewtest;

namespace {

// Gives each test the same five songs, not yet sorted. By title they sort as the empty one, Abba
// Song, Waltz, Waterloo, Winner, which the typing tests rely on. Two have Abba as artist and one
// has it only in its title, which the filter test needs.
class ExplorerViewListTest : public ExplorerViewTest {
protected:
    void SetUp() override
    {
        ExplorerViewTest::SetUp();
        song(QStringLiteral("a.mp3"), "Winner", "Abba");
        song(QStringLiteral("b.mp3"), "Waterloo", "Abba");
        song(QStringLiteral("c.mp3"), "Waltz", "Blur");
        song(QStringLiteral("d.mp3"), "Abba Song", "Cream");
        song(QStringLiteral("e.mp3"), "", "Nobody");
        load();
    }

    int rowOfTitle(const QString &title) const { return int(texts("cn_title").indexOf(title)); }
    void sortByTitle() { container()->HeaderClick(column("cn_title")); }
    QString currentTitle() const { return titleOf(list()->currentIndex().siblingAtColumn(0)); }
};

TEST_F(ExplorerViewListTest, TypingFindsTheRowBySortText)
{
    sortByTitle();
    ASSERT_EQ(texts("cn_title").first(), QString());
    select(row(rowOfTitle(QStringLiteral("Abba Song"))));
    list()->setCurrentIndex(row(rowOfTitle(QStringLiteral("Abba Song"))));
    list()->setFocus();

    QTest::keyClicks(list(), QStringLiteral("wat"));
    // Waltz sorts before Waterloo and fits as far as "wa"; the third letter rules it out. So the
    // letters count together as one search text, and the hit is selected as well as focused.
    EXPECT_EQ(currentTitle(), QStringLiteral("Waterloo"));
    EXPECT_EQ(View->SelectedItems()->Count, 1);
    EXPECT_EQ(View->SelectedItems()->Item.Title, QStringLiteral("Waterloo"));

    // Nothing matches: the focus stays where it is.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    // The pause is longer than the time within which keys join into one text, so "x" is a search
    // of its own and not the end of "watx".
    QTest::keyClicks(list(), QStringLiteral("x"));
    EXPECT_EQ(currentTitle(), QStringLiteral("Waterloo"));
}

TEST_F(ExplorerViewListTest, TypingSearchesFromTheLastHitAndSkipsEmptySortTexts)
{
    sortByTitle();
    // Row 0 has the empty title. Compared over its own length of zero it would match whatever is
    // typed, so the search has to pass over it.
    list()->setCurrentIndex(row(0));
    list()->setFocus();
    // A typed text longer than the row's own matches over the row's length.
    QTest::keyClicks(list(), QStringLiteral("WALTZES"));
    // Five of the seven letters are compared, without regard to case.
    EXPECT_EQ(currentTitle(), QStringLiteral("Waltz"));
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    // A new search begins at the focused row and counts it too: "w" fits Waltz, so the focus does
    // not go on to Waterloo.
    QTest::keyClicks(list(), QStringLiteral("w"));
    EXPECT_EQ(currentTitle(), QStringLiteral("Waltz"));
}

TEST_F(ExplorerViewListTest, WithoutSortColumnTypingFindsNothing)
{
    list()->setCurrentIndex(row(0));
    const QString before = currentTitle();
    list()->setFocus();
    QTest::keyClicks(list(), QStringLiteral("wal"));
    EXPECT_EQ(currentTitle(), before);
}

TEST_F(ExplorerViewListTest, DraggedRowsCarryTheirExistingFilesAsUrls)
{
    EXPECT_EQ(View->CreateDragData(), nullptr);
    const int waltz = rowOfTitle(QStringLiteral("Waltz"));
    const int winner = rowOfTitle(QStringLiteral("Winner"));
    const int waterloo = rowOfTitle(QStringLiteral("Waterloo"));
    select(row(waltz));
    select(row(winner), true);
    select(row(waterloo), true);
    // The row stays selected while its file is gone, so three rows make only two URLs.
    QFile::remove(folder() + QStringLiteral("b.mp3"));

    std::unique_ptr<QMimeData> data(View->CreateDragData());
    ASSERT_NE(data, nullptr);
    QStringList files;
    for (const QUrl &url : data->urls())
        files << url.toLocalFile();
    files.sort();
    EXPECT_EQ(files, (QStringList{folder() + QStringLiteral("a.mp3"), folder() + QStringLiteral("c.mp3")}));
}

TEST_F(ExplorerViewListTest, QuickFilterHidesRowsUntilReset)
{
    TQuickFilterFrame *filter = View->QuickFilterFrame;
    EXPECT_FALSE(filter->FieldFilterEdit->isEnabled());
    filter->FieldComboBox->setCurrentIndex(filter->FieldComboBox->findText(QStringLiteral("Artist")));
    EXPECT_TRUE(filter->FieldFilterEdit->isEnabled());
    filter->FieldFilterEdit->setText(QStringLiteral("abb"));
    filter->ExactWithCLVFlatCheckBox->setChecked(true);
    filter->ApplyButton->click();
    // Winner and Waterloo are by Abba. "abb" matches as a part of the name and in small letters,
    // even with the box checked; Abba Song by Cream is hidden, as only the artist is looked at.
    EXPECT_EQ(container()->GetVisibleCount(), 2);

    filter->ResetButton->click();
    EXPECT_EQ(filter->FieldComboBox->currentIndex(), 0);
    EXPECT_TRUE(filter->FieldFilterEdit->text().isEmpty());
    EXPECT_FALSE(filter->FieldFilterEdit->isEnabled());
    EXPECT_EQ(container()->GetVisibleCount(), 5);
}

TEST_F(ExplorerViewListTest, PlayerStepsThroughTheRows)
{
    IFileNavigator &navigator = *View;
    select(row(1));
    list()->setCurrentIndex(row(1));
    // Each step moves the current row and the next call starts from there: row 1, then 2, then
    // back to 1, whose length is asked for last.
    EXPECT_EQ(navigator.SelectCurrentFile(), container()->ItemData(row(1))->FullName());
    EXPECT_EQ(navigator.SelectNextFile(), container()->ItemData(row(2))->FullName());
    EXPECT_EQ(navigator.SelectPreviousFile(), container()->ItemData(row(1))->FullName());
    EXPECT_EQ(navigator.GetCurrentSongLength(), container()->ItemData(row(1))->LengthSeconds);
}

TEST_F(ExplorerViewListTest, PlaylistMenuFollowsThePlaylistObject)
{
    EXPECT_FALSE(View->miPlaylists->isEnabled());
    playlistfake::Store store;
    store.Playlists = {{QStringLiteral("Best & Worst"), 0, {}, {}, {}},
                       {QStringLiteral("Locked"), 1, {}, {}, {}}};
    playlistfake::FakePlaylistObject object(store);
    // The object has to be in place before the event goes out, since the menu is filled in answer
    // to it.
    Main->PlaylistObject = &object;
    EventManager().Broadcast(ZvEvent::PlaylistsChangedObject);

    QStringList captions;
    for (QAction *item : View->miPlaylists->actions())
        captions << item->text();
    // Qt takes a single & in a caption as the mark of the shortcut letter, so the one in the name
    // is doubled.
    EXPECT_EQ(captions, (QStringList{command("actAddToNewPlaylist")->text(), QString(),
                                     QStringLiteral("Best && Worst"), QStringLiteral("Locked")}));
    EXPECT_TRUE(View->miPlaylists->isEnabled());
    EXPECT_FALSE(View->miPlaylists->actions().last()->isEnabled());

    // Without a player only the command to make one stays.
    Main->Player = nullptr;
    EventManager().Broadcast(ZvEvent::PlaylistsChangedPlayer);
    EXPECT_EQ(View->miPlaylists->actions().size(), 2);
    // The object is local to this test while Main lives on, so the pointer is taken back before
    // the object is destroyed.
    Main->PlaylistObject = nullptr;
}

} // namespace

TEST_F(ExplorerViewListTest, ARatingShortcutWithoutATagWriterSaysSoAndWritesNothing)
{
    // Names with their whole contents, taken before and after: comparing the two maps shows a
    // changed file as well as a new or a lost one.
    QMap<QString, QByteArray> before;
    for (const QString &name : QDir(folder()).entryList(QDir::Files))
        before.insert(name, zvtest::readAll(folder() + name));
    select(row(0));
    select(row(1), true);
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    // Two rows are selected, yet the message comes once.
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Set Rating: not available yet.")});
    QMap<QString, QByteArray> after;
    for (const QString &name : QDir(folder()).entryList(QDir::Files))
        after.insert(name, zvtest::readAll(folder() + name));
    EXPECT_EQ(after, before);
}
