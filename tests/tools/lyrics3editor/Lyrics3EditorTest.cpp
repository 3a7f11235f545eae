// The Lyrics3 editor as a user works it: stamps from the player, Back and Next
// through side files, linked images, the ID3 copy, the word replacer, plug-ins,
// and the closing question with what lands in the audio files.

#include "Lyrics3EditorTestSupport.h"

#include "tools/core/TagToolsHost.h"

#include <QLineEdit>
#include <QMenu>

namespace lyrics3test {
namespace {

// Works the editor through its widgets and actions, then checks what the window shows, which side
// files exist and what the audio files hold. Next puts a changed file's entries into a side file,
// Back fills the window from it again, and the audio files take the changes once the closing
// question is answered Yes. Boxes and dialogs block the call that raises them, so their answer is
// queued beforehand with answerBox() or a zero timer. Player, Connected and Answer set what the
// editor finds around it; Messages, Queries and Opened record what it did.
TEST_F(Lyrics3EditorTest, StampsGoWhereTheLineWantsThem)
{
    open({addMp3(QStringLiteral("a.mp3"))});
    // 83 seconds is 1 minute and 23 seconds, hence the [01:23] expected below.
    Player.Seconds = 83;
    // The stamp goes in front of the words but behind stamps already there. The caret is at column
    // 0 each time, so the line's content decides the place: in the second case the new stamp lands
    // at column 14, after two stamps of seven characters.
    const struct {
        const char *text;
        int line;
        const char *expected;
    } cases[] = {
        {"Hello", 0, "[01:23]Hello"},
        {"[00:10][00:20]Hello", 0, "[00:10][00:20][01:23]Hello"},
        // An empty line: the stamp becomes a new last line.
        {"One\n\nTwo", 1, "One\n\nTwo\n[01:23]"},
    };
    for (const auto &c : cases) {
        m_form->LyricsMemo->setPlainText(QString::fromUtf8(c.text));
        // Loading new text resets the caret, so it has to be placed afterwards.
        caretAt(c.line, 0);
        m_form->actAddTimestamp->trigger();
        EXPECT_EQ(m_form->LyricsMemo->toPlainText(), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST_F(Lyrics3EditorTest, ReplaceAndDeleteWorkOnlyOnAStampNearTheCaret)
{
    open({addMp3(QStringLiteral("a.mp3"))});
    Player.Seconds = 83;
    // The stamp fills columns 0 to 6, with "[" at 0 and "]" at 6. The distances in the table are
    // counted from the caret's column to these two.
    const QString line = QStringLiteral("[00:10]Hello world");
    const struct {
        int column;
        bool onStamp;
    } cases[] = {
        {0, false}, // "[" at the caret, but its "]" six places right
        {1, true},  // "]" five places right
        {3, true},  // inside
        {6, true},  // "[" six places left
        {7, false}, // just after the stamp: its "[" is seven places left
        {9, false},
    };
    for (const auto &c : cases) {
        m_form->LyricsMemo->setPlainText(line);
        caretAt(0, c.column);
        EXPECT_EQ(m_form->actReplaceTimestamp->isEnabled(), c.onStamp) << c.column;
        EXPECT_EQ(m_form->actDeleteTimestamp->isEnabled(), c.onStamp) << c.column;
        // Called directly and not through the action, because a disabled action ignores trigger().
        // This way the method itself has to leave the line alone when the caret is off the stamp.
        m_form->ReplaceTimestamp();
        EXPECT_EQ(m_form->LyricsMemo->toPlainText(), c.onStamp ? QStringLiteral("[01:23]Hello world") : line)
            << c.column;
        // The replacement may have changed the line, so the delete check starts again from the
        // same text and caret.
        m_form->LyricsMemo->setPlainText(line);
        caretAt(0, c.column);
        m_form->DeleteTimestamp();
        EXPECT_EQ(m_form->LyricsMemo->toPlainText(), c.onStamp ? QStringLiteral("Hello world") : line)
            << c.column;
    }
    // "]" up to five places right of the caret, and never beyond the line.
    m_form->LyricsMemo->setPlainText(QStringLiteral("ab[00:10]"));
    // The "]" is at column 8, exactly five places right of the caret and the last character of the
    // line.
    caretAt(0, 3);
    EXPECT_TRUE(m_form->actDeleteTimestamp->isEnabled());
    m_form->LyricsMemo->setPlainText(QStringLiteral("[00:10"));
    // The "[" is near enough, but the line ends at column 5 without a "]", so there is no stamp to
    // delete.
    caretAt(0, 1);
    EXPECT_FALSE(m_form->actDeleteTimestamp->isEnabled());
}

TEST_F(Lyrics3EditorTest, AShorterStampIsReplacedWithinItsBrackets)
{
    open({addMp3(QStringLiteral("a.mp3"))});
    Player.Seconds = 83;
    // The old stamp has five characters and the new one seven. The whole line is also seven long,
    // so replacing a fixed width of seven would swallow "Hi"; the brackets have to mark the range.
    m_form->LyricsMemo->setPlainText(QStringLiteral("[1:2]Hi"));
    caretAt(0, 2);
    m_form->ReplaceTimestamp();
    EXPECT_EQ(m_form->LyricsMemo->toPlainText(), QStringLiteral("[01:23]Hi"));
}

TEST_F(Lyrics3EditorTest, WithoutAPlayerAddGivesEmptyBracketsAndReplaceNothing)
{
    open({addMp3(QStringLiteral("a.mp3"))});
    auto *main = dynamic_cast<mainformtest::FakeMainForm *>(ZvGlobal()->MainFormUnderConstruction());
    ASSERT_NE(main, nullptr);
    // With no player there is no time to read. Add still inserts the brackets, ready to be filled
    // by hand, while Replace keeps the old stamp because it has nothing to put in its place.
    main->Player = nullptr;
    m_form->LyricsMemo->setPlainText(QStringLiteral("Hello"));
    caretAt(0, 0);
    m_form->actAddTimestamp->trigger();
    EXPECT_EQ(m_form->LyricsMemo->toPlainText(), QStringLiteral("[]Hello"));
    m_form->LyricsMemo->setPlainText(QStringLiteral("[00:10]Hello"));
    caretAt(0, 1);
    m_form->ReplaceTimestamp();
    EXPECT_EQ(m_form->LyricsMemo->toPlainText(), QStringLiteral("[00:10]Hello"));
}

TEST_F(Lyrics3EditorTest, BackShowsTheEditsAndYesWritesThemIntoTheFiles)
{
    const QStringList files = {addMp3(QStringLiteral("1.mp3")), addMp3(QStringLiteral("2.mp3")),
                               addMp3(QStringLiteral("3.mp3"))};
    // Taken before the editor opens, to compare with the audio after the tag has been written.
    const QByteArray audio = audioOf(files[0]);
    ASSERT_FALSE(audio.isEmpty());
    open(files);
    EXPECT_TRUE(m_form->BackButton->isVisible());
    EXPECT_FALSE(m_form->BackButton->isEnabled());
    // The header names the file being edited.
    EXPECT_EQ(m_form->ATTitlePanel->Caption(), QStringLiteral("File 1 of 3: 1.mp3"));
    EXPECT_EQ(m_form->ATTitlePanel->toolTip(), files[0]);

    Player.Seconds = 83;
    m_form->LyricsMemo->setPlainText(QStringLiteral("Hello"));
    caretAt(0, 0);
    m_form->actAddTimestamp->trigger();
    m_form->ArtistCLVEdit->SetEditText(QStringLiteral("Someone"));
    m_form->PageControl->setCurrentWidget(m_form->LinksTabSheet);
    // Queued before the action is triggered: trigger() does not return until the dialog closes, so
    // the timer has to fire inside the dialog's own loop.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TLinkedImageToolBaseForm *>(QApplication::activeModalWidget());
        // A failed ASSERT leaves just this lambda, not the test; the row count after the trigger
        // is what stops the test itself.
        ASSERT_NE(dialog, nullptr) << "no linked-image dialog";
        dialog->SetDescription(QStringLiteral("Cover"));
        dialog->SetPicture(QStringLiteral("Covers/a.jpg"));
        // The dialog takes the stamp without brackets. The list and the written tag carry it as
        // [01:05].
        dialog->SetTimeStamp(QStringLiteral("01:05"));
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    m_form->actAddImage->trigger();
    ASSERT_EQ(m_form->ImagesListView->topLevelItemCount(), 1);

    QTest::mouseClick(m_form->NextButton, Qt::LeftButton);
    EXPECT_EQ(m_form->CurrentIndex(), 1);
    EXPECT_TRUE(m_form->FileChanged(0));
    EXPECT_TRUE(QFileInfo::exists(m_form->SideFileName(0)));
    // The first file's lyrics must not carry over into the second.
    EXPECT_TRUE(m_form->LyricsMemo->toPlainText().isEmpty());
    EXPECT_EQ(m_form->ATTitlePanel->Caption(), QStringLiteral("File 2 of 3: 2.mp3"));

    QTest::mouseClick(m_form->BackButton, Qt::LeftButton);
    EXPECT_EQ(m_form->CurrentIndex(), 0);
    // Nothing has been applied to the audio file yet, so these entries come back from the side
    // file.
    EXPECT_EQ(m_form->LyricsMemo->toPlainText(), QStringLiteral("[01:23]Hello"));
    EXPECT_EQ(m_form->ArtistCLVEdit->EditText(), QStringLiteral("Someone"));
    ASSERT_EQ(m_form->ImagesListView->topLevelItemCount(), 1);
    EXPECT_EQ(m_form->ImagesListView->topLevelItem(0)->text(2), QStringLiteral("[01:05]"));
    EXPECT_EQ(m_form->NextButton->text(), QStringLiteral("Next >"));

    // Two clicks lead from index 0 to index 2, the last file, where the button turns into Finish.
    QTest::mouseClick(m_form->NextButton, Qt::LeftButton);
    QTest::mouseClick(m_form->NextButton, Qt::LeftButton);
    EXPECT_EQ(m_form->CurrentIndex(), 2);
    EXPECT_EQ(m_form->NextButton->text(), QStringLiteral("Finish"));

    QString asked;
    answerBox(QMessageBox::Yes, &asked);
    QTest::mouseClick(m_form->NextButton, Qt::LeftButton);
    EXPECT_EQ(asked, QStringLiteral("Apply changes to the modified files/items?"));
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_TRUE(m_form->Changed());

    TMP3Object written;
    ASSERT_TRUE(written.LoadTags(files[0], true, true, true, true));
    // Carriage returns are dropped so that the comparison does not depend on the form of line
    // break kept in the tag.
    EXPECT_EQ(written.GetLyrics3Lyrics().remove(QLatin1Char('\r')), QStringLiteral("[01:23]Hello"));
    EXPECT_EQ(written.GetLyrics3Artist(), QStringLiteral("Someone"));
    ASSERT_EQ(written.GetLyrics3ImageCount(), 1);
    EXPECT_EQ(written.GetLyrics3ImageFile(0), QStringLiteral("Covers/a.jpg"));
    EXPECT_EQ(written.GetLyrics3ImageDescription(0), QStringLiteral("Cover"));
    EXPECT_EQ(written.GetLyrics3ImageTimeStamp(0), QStringLiteral("[01:05]"));
    // The other tags and the audio are as they were.
    EXPECT_EQ(written.GetTitle(), QStringLiteral("Old title"));
    EXPECT_TRUE(written.HasID31Tag());
    EXPECT_EQ(audioOf(files[0]), audio);
    // The second and third files were visited but not edited, so they must match the fixture byte
    // for byte even though Yes was answered.
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(zvtest::readAll(files[i]), editfixtures::richMp3()) << i;
}

TEST_F(Lyrics3EditorTest, CancelKeepsTheWindowAndNoWritesNothingAndRemovesTheSideFiles)
{
    const QStringList files = {addMp3(QStringLiteral("1.mp3")), addMp3(QStringLiteral("2.mp3"))};
    open(files);
    m_form->LyricsMemo->setPlainText(QStringLiteral("Words"));
    answerBox(QMessageBox::Cancel);
    QTest::mouseClick(m_form->ExitButton, Qt::LeftButton);
    EXPECT_TRUE(m_form->isVisible());
    // The edit is already in a side file when the question appears, and Cancel keeps it there
    // along with the window.
    EXPECT_FALSE(sideFiles().isEmpty());

    // Exit asks again after a Cancel, so a second answer has to be queued.
    answerBox(QMessageBox::No);
    QTest::mouseClick(m_form->ExitButton, Qt::LeftButton);
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_TRUE(sideFiles().isEmpty());
    EXPECT_EQ(zvtest::readAll(files[0]), editfixtures::richMp3());
}

TEST_F(Lyrics3EditorTest, ALeftOverSideFileIsNotTakenForTheFilesTag)
{
    const QString file = addMp3(QStringLiteral("1.mp3"));
    {
        // This form lends its side file name for index 0. Its own text is not saved through it;
        // the stale content is written below by a separate TMP3Object under that name.
        TLyrics3ToolBaseForm earlier;
        earlier.AddFile(file, 0);
        earlier.Prepare({});
        earlier.LyricsMemo->setPlainText(QStringLiteral("From a crashed run"));
        // The cache folder has to exist before the stale file can be saved into it.
        ASSERT_TRUE(QDir().mkpath(Cache));
        TMP3Object stale;
        stale.AddLyrics3LyricsLine(QStringLiteral("From a crashed run"));
        ASSERT_TRUE(stale.SaveLyrics3ToFile(earlier.SideFileName(0)));
    }
    open({file});
    EXPECT_TRUE(m_form->LyricsMemo->toPlainText().isEmpty());
    // Opening the editor removes the stale file, so a later Back cannot pick it up either.
    EXPECT_FALSE(QFileInfo::exists(m_form->SideFileName(0)));
}

TEST_F(Lyrics3EditorTest, OneFileHidesBackAndNextAndALockedFieldKeepsItsText)
{
    open({addMp3(QStringLiteral("1.mp3"))});
    EXPECT_FALSE(m_form->BackButton->isVisible());
    EXPECT_FALSE(m_form->NextButton->isVisible());

    open({addMp3(QStringLiteral("1.mp3")), addMp3(QStringLiteral("2.mp3"))});
    m_form->AlbumCLVEdit->SetEditText(QStringLiteral("Kept"));
    m_form->AlbumCLVEdit->SetLocked(true);
    QTest::mouseClick(m_form->NextButton, Qt::LeftButton);
    EXPECT_EQ(m_form->CurrentIndex(), 1);
    EXPECT_EQ(m_form->AlbumCLVEdit->EditText(), QStringLiteral("Kept"));
    // The locked text was carried into the second file without any typing there, and it still
    // counts as a modification of that file.
    EXPECT_TRUE(m_form->CurrentFileModified());
}

TEST_F(Lyrics3EditorTest, ATextWithoutAWindows1252FormStaysInTheWindow)
{
    open({addMp3(QStringLiteral("1.mp3")), addMp3(QStringLiteral("2.mp3"))});
    // This Cyrillic letter has no Windows-1252 code, so the entry cannot be stored. Next then
    // stays on the file and keeps the text for the user to correct, instead of losing the letter.
    m_form->TitleCLVEdit->SetEditText(QStringLiteral("Ж"));
    QTest::mouseClick(m_form->NextButton, Qt::LeftButton);
    EXPECT_EQ(m_form->CurrentIndex(), 0);
    EXPECT_FALSE(m_form->FileChanged(0));
    EXPECT_EQ(m_form->TitleCLVEdit->EditText(), QStringLiteral("Ж"));
    // The message may arrive in either list, so the two are joined before the check.
    EXPECT_FALSE((m_ui.errors + Messages).isEmpty());
    EXPECT_TRUE(sideFiles().isEmpty());
}

TEST_F(Lyrics3EditorTest, ImageRowsMoveWithinTheListAndDeletingMarksTheFile)
{
    open({addMp3(QStringLiteral("1.mp3"))});
    QTreeWidget *list = m_form->ImagesListView;
    // The rows are put straight into the list, which owns them, and not through AddImage(). The
    // file therefore still counts as unchanged when the moves begin.
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        new QTreeWidgetItem(list, {QLatin1String(name), QStringLiteral("d"), QString()});
    EXPECT_FALSE(m_form->actImageUp->isEnabled());
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_TRUE(m_form->actImageUp->isEnabled());
    // Up is enabled on the first row but has nowhere to go. The order stays the same, and a move
    // without effect must not mark the file as changed.
    m_form->actImageUp->trigger();
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("a.jpg"));
    EXPECT_FALSE(m_form->FileChanged(0));
    // The order becomes b, a, c, a real move, so the file is now marked.
    m_form->actImageDown->trigger();
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("a.jpg"));
    EXPECT_TRUE(m_form->FileChanged(0));
    list->setCurrentItem(list->topLevelItem(2));
    // The last row cannot go further down, so c.jpg stays at index 2 and is still the current row
    // for the delete.
    m_form->actImageDown->trigger();
    EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("c.jpg"));
    m_form->actDeleteImage->trigger();
    EXPECT_EQ(list->topLevelItemCount(), 2);
}

TEST_F(Lyrics3EditorTest, AnImageAtZeroTimeHasNoStampAndEditShowsItWithoutBrackets)
{
    open({addMp3(QStringLiteral("1.mp3"))});
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TLinkedImageToolBaseForm *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->TimeStamp(), QStringLiteral("00:00"));
        dialog->SetDescription(QStringLiteral("Band"));
        dialog->SetPicture(QStringLiteral("band.png"));
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    m_form->AddImage();
    ASSERT_EQ(m_form->ImagesListView->topLevelItemCount(), 1);
    // A stamp left at 00:00 means no stamp: the cell stays empty and does not read [00:00].
    EXPECT_EQ(m_form->ImagesListView->topLevelItem(0)->text(2), QString());

    m_form->ImagesListView->topLevelItem(0)->setText(2, QStringLiteral("[02:03]"));
    // EditImage() works on the current row, so one has to be chosen first.
    m_form->ImagesListView->setCurrentItem(m_form->ImagesListView->topLevelItem(0));
    QString shownStamp;
    QString shownPicture;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TLinkedImageToolBaseForm *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Copied out while the dialog is open, since the checks run after it has closed.
        shownStamp = dialog->TimeStamp();
        shownPicture = dialog->Picture();
        QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    });
    m_form->EditImage();
    EXPECT_EQ(shownStamp, QStringLiteral("02:03"));
    EXPECT_EQ(shownPicture, QStringLiteral("band.png"));
}

TEST_F(Lyrics3EditorTest, CopyFromID3FillsOnlyEmptyFields)
{
    using namespace mp3fixture;
    // TIT2, TPE1, TALB, TEXT and USLT are the ID3v2.3 frames for title, artist, album, text writer
    // and lyrics. Each has a counterpart field in the editor, with the text writer going to
    // Author.
    const QByteArray tagged =
        id3v23(textFrame23("TIT2", "Id3 title") + textFrame23("TPE1", "Id3 artist") +
                   textFrame23("TALB", "Id3 album") + textFrame23("TEXT", "Writer") + usltFrame("Sung words"),
               64) +
        mpegFrames(60);
    open({addMp3(QStringLiteral("1.mp3"), tagged)});
    m_form->ArtistCLVEdit->SetEditText(QStringLiteral("Mine"));
    QTest::mouseClick(m_form->CopyID3Button, Qt::LeftButton);
    EXPECT_EQ(m_form->ArtistCLVEdit->EditText(), QStringLiteral("Mine"));
    EXPECT_EQ(m_form->TitleCLVEdit->EditText(), QStringLiteral("Id3 title"));
    EXPECT_EQ(m_form->AlbumCLVEdit->EditText(), QStringLiteral("Id3 album"));
    EXPECT_EQ(m_form->AuthorCLVEdit->EditText(), QStringLiteral("Writer"));
    EXPECT_EQ(m_form->LyricsMemo->toPlainText(), QStringLiteral("Sung words"));

    // The lyrics follow the same rule as the fields: existing words are neither overwritten nor
    // added to.
    m_form->LyricsMemo->setPlainText(QStringLiteral("Own words"));
    QTest::mouseClick(m_form->CopyID3Button, Qt::LeftButton);
    EXPECT_EQ(m_form->LyricsMemo->toPlainText(), QStringLiteral("Own words"));
}

TEST_F(Lyrics3EditorTest, TheWordReplacerConvertsAFieldWhenItIsLeft)
{
    open({addMp3(QStringLiteral("1.mp3"))});
    m_form->PageControl->setCurrentWidget(m_form->LinksTabSheet);
    // Focus changes reach the fields once the window is active. Without this wait, leaving the
    // title field might go unnoticed and the text would stay as typed.
    QApplication::setActiveWindow(m_form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    m_form->actUseWordReplacer->trigger();
    // The action stores the choice in the settings at once, not when the editor closes.
    EXPECT_TRUE(ZvGlobal()->Settings().GetLyrics3UseCapitalizer());
    m_form->TitleCLVEdit->Editor()->setFocus();
    QTest::keyClicks(m_form->TitleCLVEdit->Editor(), QStringLiteral("quiet song"));
    // Moving the focus to another field is what sets off the conversion of the title.
    m_form->AlbumCLVEdit->Editor()->setFocus();
    EXPECT_EQ(m_form->TitleCLVEdit->EditText(), QStringLiteral("QUIET SONG"));
}

TEST_F(Lyrics3EditorTest, PluginsAreListedAndTheirAnswerReplacesTheLyrics)
{
    // The two plug-ins differ in their flags, and just the second combination earns a place in
    // this editor's menu.
    Plugins = {{QStringLiteral("Pictures"), true, false, false, false},
               {QStringLiteral("Words"), false, false, true, false}};
    open({addMp3(QStringLiteral("1.mp3"))});
    QStringList captions;
    for (QAction *item : m_form->PluginsPopupMenu->actions())
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(captions, (QStringList{"Words", "-", "Get More Plugins..."}));
    EXPECT_TRUE(m_form->actGetMorePlugins->isEnabled());

    m_form->LyricsMemo->setPlainText(QStringLiteral("Old"));
    m_form->ArtistCLVEdit->SetEditText(QStringLiteral("Band"));
    // Without a connection the plug-in must not be queried at all, which the empty Queries list
    // shows.
    Connected = false;
    m_form->PluginsPopupMenu->actions().constFirst()->trigger();
    EXPECT_TRUE(Queries.isEmpty());

    Connected = true;
    Answer = {1, QStringLiteral("New lyrics")};
    m_form->PluginsPopupMenu->actions().constFirst()->trigger();
    // The single entry shows that the earlier offline attempt left no query behind. The artist is
    // the one just typed into the window.
    EXPECT_EQ(Queries, (QStringList{"10000|Band||1"}));
    EXPECT_EQ(m_form->LyricsMemo->toPlainText(), QStringLiteral("New lyrics"));

    // An empty answer gives a message and leaves the lyrics alone, so a failed search does not
    // wipe out what is there.
    Answer = {1, QString()};
    m_form->PluginsPopupMenu->actions().constFirst()->trigger();
    EXPECT_EQ(Messages.value(0), QStringLiteral("The plug-in found no album picture."));
    EXPECT_EQ(m_form->LyricsMemo->toPlainText(), QStringLiteral("New lyrics"));

    m_form->actGetMorePlugins->trigger();
    EXPECT_EQ(Opened, (QStringList{"https://example.org/eng/plugins.php"}));
}

TEST_F(Lyrics3EditorTest, OggFilesAreRefused)
{
    TLyrics3ToolBaseForm form;
    // A refused file is also left out of the list, so GetFiles() holds just the MP3 added
    // afterwards.
    EXPECT_FALSE(form.AddFile(QStringLiteral("/music/a.ogg"), 0));
    EXPECT_TRUE(form.AddFile(QStringLiteral("/music/a.mp3"), 0));
    EXPECT_EQ(form.GetFiles(), QStringList{QStringLiteral("/music/a.mp3")});
}

} // namespace
} // namespace lyrics3test
