// The word replacer and capitalizer pages, the "Word Properties" dialog, the
// word-pair files and what reaches "tblReplaceWords", the key store and the
// program's capitalizer.
#include "SettingsListsSupport.h"

#include "tools/gui/WordPropsToolBaseForm.h"

#include "platform/TextCodecs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace listpagestest;

// On the button's mark: a wide button takes no click beside its text.
void clickButton(QAbstractButton *button)
{
    // A fatal assertion returns from this helper and not from the test that called it. The return
    // keeps button->height() from being reached with a null pointer; the calling test goes on with
    // its next line.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// The helpers look at a pair from both ends: addPair() and storedPairs() work on the table
// directly, past the dialog, while convert() shows what the running program makes of it. Pairs
// added with addPair() have to be there before the form is built, as the tests here do it, for the
// page to list them.
class WordPages : public Fixture {
protected:
    // The values are bound and not pasted into the statement, so a pair such as "Ö'%" reaches the
    // table unchanged.
    void addPair(const QString &original, const QString &replacement)
    {
        ASSERT_TRUE(db_().Exec("INSERT INTO tblReplaceWords (Original, Replacement) VALUES (?, ?)",
                               {original, replacement}));
    }
    // Each row becomes one text such as "dj=DJ". The rowid order makes one list comparison check
    // the contents and the order together.
    QStringList storedPairs()
    {
        return column("SELECT Original || '=' || Replacement FROM tblReplaceWords ORDER BY rowid");
    }
    // The text goes through the program's own capitalizer, not one built by the test, so a call
    // before SaveAll() and one after it show when a save takes effect there.
    QString convert(const QString &text) { return ZvGlobal()->ApplyCapitalizer(true, text); }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened gives an empty array, so a missing export shows up as a failed
    // byte comparison in the test.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(WordPages, APairAddedInTheDialogIsStoredIntactAndUsedAtOnce)
{
    addPair("dj", "DJ");
    TSettingsForm form;
    auto *page = pageOf<TWordReplacerSettingsPage>(form, 8);
    ASSERT_NE(page, nullptr);
    // Column 0 holds the original and column 1 the replacement; the test reads one column at a
    // time.
    EXPECT_EQ(rowTexts(page->List, 0), QStringList{"dj"});
    EXPECT_EQ(page->List->headerItem()->text(1), "Replace With");

    // The handler has to be in place before Add() brings up the dialog, since the lines after
    // Add() count on it being answered. It sees the OK button in three states: both fields empty,
    // only the original filled, both filled. Only the last enables it.
    whenShown<TWordPropsToolBaseForm>([](TWordPropsToolBaseForm &dialog) {
        EXPECT_FALSE(dialog.OKButton->isEnabled());
        QTest::keyClicks(dialog.OriginalEdit, "100%'s");
        EXPECT_FALSE(dialog.OKButton->isEnabled());
        QTest::keyClicks(dialog.ReplaceEdit, "Hundred Percent's");
        EXPECT_TRUE(dialog.OKButton->isEnabled());
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    page->Add();
    // The second dialog is cancelled, so the list must still end at two rows: the stored "DJ" and
    // the one pair accepted before.
    whenShown<TWordPropsToolBaseForm>([](TWordPropsToolBaseForm &dialog) { dialog.reject(); });
    page->Add();
    EXPECT_EQ(rowTexts(page->List, 1), (QStringList{"DJ", "Hundred Percent's"}));

    // "here" already becomes "Here", so the capitalizer is at work, but the new pair is so far
    // only a row in the list and "100%'s" stays as typed.
    EXPECT_EQ(convert("100%'s here"), "100%'s Here"); // not yet
    ASSERT_TRUE(form.SaveAll());
    EXPECT_EQ(storedPairs(), (QStringList{"dj=DJ", "100%'s=Hundred Percent's"}));
    EXPECT_EQ(convert("100%'s here"), "Hundred Percent's Here");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(WordPages, AFailingInsertKeepsTheOldPairsAndSaysSo)
{
    for (int i = 1; i <= 5; ++i)
        addPair(QStringLiteral("old%1").arg(i), QStringLiteral("Repl%1").arg(i));
    TSettingsForm form;
    auto *page = pageOf<TWordReplacerSettingsPage>(form, 8);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->List->topLevelItemCount(), 5);
    // Removing "old5" makes the list differ from the table. Five stored pairs at the end can then
    // only mean that the old rows were kept, not that the save went through.
    page->List->setCurrentItem(page->List->topLevelItem(4));
    page->Remove();
    // The third insert fails.
    ASSERT_TRUE(db_().Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON tblReplaceWords "
        "WHEN (SELECT count(*) FROM tblReplaceWords) >= 2 BEGIN SELECT RAISE(ABORT, 'no room'); END"));
    messages.clear();
    // The trigger refuses an insert once two rows are present. Counted from an emptied table, the
    // first two inserts see 0 and 1 rows and pass; the third sees 2 and aborts with "no room".
    EXPECT_FALSE(form.SaveAll());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("no room")) << messages.first().toStdString();
    // The failed save must undo both its deletion and the two inserts that passed, so all five
    // rows are back in their old order, "old5" included.
    EXPECT_EQ(storedPairs(),
              (QStringList{"old1=Repl1", "old2=Repl2", "old3=Repl3", "old4=Repl4", "old5=Repl5"}));
    // The capitalizer still has every old pair.
    EXPECT_EQ(convert("old5"), "Repl5");
}

TEST_F(WordPages, ExportedPairsImportBackAndImportsAppend)
{
    addPair("feat", "Feat.");
    addPair("ö", "Ö'%");
    // A pair is recognised by its place in the file, so an empty original has to be written as an
    // empty line. Leaving it out would shift every later line into the wrong half of a pair.
    addPair("", "empty");
    TSettingsForm form;
    auto *page = pageOf<TWordReplacerSettingsPage>(form, 8);
    ASSERT_NE(page, nullptr);
    const QString file = home.file("pairs.txt");

    // Through the dialogs: the save dialog adds the ".txt" the user left out.
    whenShown<QFileDialog>([this](QFileDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Select a filename");
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        dialog.selectFile(home.file("pairs"));
        // QFileDialog makes accept() protected, while QDialog has it public. The call through the
        // base class compiles, and being virtual it still runs the file dialog's own version.
        static_cast<QDialog &>(dialog).accept();
    });
    QTest::mouseClick(page->ExportButton, Qt::LeftButton);
    // Three pairs give six lines, each ended by a single line feed, in UTF-8 with no byte-order
    // mark in front.
    EXPECT_EQ(readFile(file), QByteArray("feat\nFeat.\n\xC3\xB6\n\xC3\x96'%\n\nempty\n"));

    // The list is emptied so that the three rows after the first round can only have come from the
    // file.
    page->List->clear();
    // The second round reads the same file again and must end at 3 * 2 = 6 rows: an import neither
    // replaces the rows already there nor drops duplicates.
    for (int round = 1; round <= 2; ++round) {
        whenShown<QFileDialog>([&file](QFileDialog &dialog) {
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
            dialog.selectFile(file);
            static_cast<QDialog &>(dialog).accept();
        });
        QTest::mouseClick(page->ImportButton, Qt::LeftButton);
        EXPECT_EQ(page->List->topLevelItemCount(), 3 * round);
    }
    EXPECT_EQ(rowTexts(page->List, 1), (QStringList{"Feat.", "Ö'%", "empty", "Feat.", "Ö'%", "empty"}));

    // A file that cannot be read is said and changes nothing.
    messages.clear();
    EXPECT_FALSE(page->ImportFrom(home.file("missing.txt")));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(page->List->topLevelItemCount(), 6);
    // Neither can a folder be written.
    EXPECT_FALSE(page->ExportTo(home.file(QString())));
    // The messages were not cleared after the failed import, so the failed export brings the count
    // from one to two.
    EXPECT_EQ(messages.size(), 2);
}

// The conversion works on bytes and pairs alone, so no fixture, database or form is needed. Lines
// pair up by position and only full pairs count: seven lines give three pairs, one line gives
// none.
TEST(WordPairFiles, LinesAreTakenInPairs)
{
    // An E9 byte followed by a line feed is not valid UTF-8, which makes the import read the whole
    // text as Windows-1252. The bytes added in the case below tell that code page from Latin-1,
    // where 93, 94 and 80 are control characters and not quotes and the euro sign.
    const QByteArray latin = "caf\xE9\nCaf\xE9\n";
    struct Case {
        const char *name;
        // The byte-order mark case is split into two literals because a hex escape takes in every
        // hex digit after it: written together, \xBF and the letter a would be read as \xBFa.
        QByteArray bytes;
        QStringList expected; // "original=replacement"
    } const cases[] = {
        {"six lines", "a\nA\nb\nB\nc\nC\n", {"a=A", "b=B", "c=C"}},
        {"seven lines: the last is dropped", "a\nA\nb\nB\nc\nC\nd\n", {"a=A", "b=B", "c=C"}},
        {"no break after the last line", "a\nA\nb\nB", {"a=A", "b=B"}},
        {"CR LF", "a\r\nA\r\nb\r\nB\r\n", {"a=A", "b=B"}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a\nA\n",
         {"a=A"}},
        {"empty lines count", "\nA\nb\n\n", {"=A", "b="}},
        {"no valid UTF-8: Windows-1252", latin + "\x93q\x94\n\x80\n", {"café=Café", "\u201Cq\u201D=\u20AC"}},
        {"one line only", "a\n", {}},
        {"nothing", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList got;
        for (const TWordPair &pair : ReplaceWords::ImportText(c.bytes))
            got << pair.Original + QLatin1Char('=') + pair.Replacement;
        EXPECT_EQ(got, c.expected);
    }
    // Three pairs give six lines and come back as they were.
    const QList<TWordPair> pairs{{"a b", "A B"}, {"€", "’"}, {"x", ""}};
    const QByteArray text = ReplaceWords::ExportText(pairs);
    // The last replacement is empty, so the text ends in two line feeds. An import that trimmed
    // trailing empty lines would lose the pair "x".
    EXPECT_EQ(text.count('\n'), 6);
    EXPECT_EQ(ReplaceWords::ImportText(text), pairs);
}

TEST_F(WordPages, TheSwitchesAreStoredAndTheCapitalizerFollowsThem)
{
    settings().SetUseCapitalizer(true);
    settings().SetCapitalizerInsensitive(false);
    addPair("dj", "DJ");
    {
        TSettingsForm form;
        auto *page = pageOf<TWordReplacerSettingsPage>(form, 8);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->UseCapitalizerCheckBox->isChecked());
        // The box shows the stored value as it is, although the setting's name reads the other way
        // round. Turning the value over here would swap the meaning of settings already stored.
        EXPECT_FALSE(page->CaseSensitiveCheckBox->isChecked());
        page->UseCapitalizerCheckBox->setChecked(false);
        page->CaseSensitiveCheckBox->setChecked(true);
        ASSERT_TRUE(form.SaveAll());
    }
    forgetCache();
    // This switch being off does not stop convert(), which still changes the case of "dj set"
    // below.
    EXPECT_FALSE(settings().GetUseCapitalizer());
    EXPECT_TRUE(settings().GetCapitalizerInsensitive()); // true: case-sensitive matching
    // "Dj" (after the case conversion) no longer matches "dj".
    EXPECT_EQ(convert("dj set"), "Dj Set");
}

TEST_F(WordPages, TheCapitalizerPageStoresItsCharactersAndMode)
{
    settings().SetCapitalizerMode(2);
    settings().SetCapitalizerCharList(" -(");
    TSettingsForm form;
    // The form is shown without a modal loop, so the test keeps control between the clicks. The
    // wait further down makes sure the window is on the screen before mouse events are sent to it.
    form.show();
    form.SelectPage(9);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto *page = pageOf<TCapitalizerSettingsPage>(form, 9);
    ASSERT_NE(page, nullptr);
    // The setting is one string and each of its characters becomes a row, the blank included.
    EXPECT_EQ(rowTexts(page->List, 0), (QStringList{" ", "-", "("}));
    EXPECT_TRUE(page->findChild<QRadioButton *>("CapitalizeRadioButton")->isChecked());
    EXPECT_FALSE(page->EditButton->isEnabled());

    // Only the first character of an answer; an empty answer or Cancel adds nothing.
    QString caption;
    answerInputBox("abc", true, &caption);
    QTest::mouseClick(page->AddButton, Qt::LeftButton);
    EXPECT_EQ(caption, "Add");
    answerInputBox("", true);
    page->Add();
    answerInputBox("x", false);
    page->Add();
    // Three characters were stored and only "abc" added one, its "a"; the empty answer and the
    // cancelled "x" left no row.
    EXPECT_EQ(page->CharList(), " -(a");
    // Edit starts from the row.
    clickRow(page->List, 2);
    QString shown;
    answerInputBox("[x", true, nullptr, &shown);
    QTest::mouseClick(page->EditButton, Qt::LeftButton);
    EXPECT_EQ(shown, "(");
    EXPECT_EQ(page->CharList(), " -[a");

    clickButton(page->findChild<QRadioButton *>("SentenceRadioButton"));
    ASSERT_TRUE(form.SaveAll());
    EXPECT_EQ(settings().GetCapitalizerCharList(), " -[a");
    EXPECT_EQ(settings().GetCapitalizerMode(), 3);
    // The program's capitalizer works with the new mode straight away.
    EXPECT_EQ(convert("HELLO World"), "Hello world");

    // Every row removed saves an empty list; the capitalizer still starts words after blanks.
    while (page->List->topLevelItemCount() > 0) {
        // The rows below move up after each deletion, so clicking row 0 again reaches them all
        // until the count is zero.
        clickRow(page->List, 0);
        QTest::keyClick(page->List, Qt::Key_Delete);
    }
    // Sentence mode would show nothing about where words start, so the test goes back to mode 2
    // before checking the empty list.
    clickButton(page->findChild<QRadioButton *>("CapitalizeRadioButton"));
    ASSERT_TRUE(form.SaveAll());
    forgetCache();
    EXPECT_EQ(settings().GetCapitalizerCharList(), "");
    EXPECT_EQ(settings().GetCapitalizerMode(), 2);
    // The blank still starts a word with no characters listed, giving "End", but "-" has lost that
    // effect and "part" stays small.
    EXPECT_EQ(convert("the end-part"), "The End-part");
}

TEST_F(WordPages, AStoredModeOutsideTheFourChecksNoneAndIsKept)
{
    settings().SetCapitalizerMode(7);
    TSettingsForm form;
    auto *page = pageOf<TCapitalizerSettingsPage>(form, 9);
    ASSERT_NE(page, nullptr);
    // QButtonGroup answers -1 when none of its buttons is checked. The save has to treat that as
    // "no choice made"; writing it out would replace the stored 7 by -1.
    EXPECT_EQ(page->ModeGroup->checkedId(), -1);
    ASSERT_TRUE(form.SaveAll());
    EXPECT_EQ(settings().GetCapitalizerMode(), 7);
}

} // namespace

namespace {

using namespace listpagestest;

class UnreadableTables : public Fixture {};

// The tables are renamed before the form is built, because the pages read them while it is being
// constructed. A renamed table makes the read fail but keeps its rows.
TEST_F(UnreadableTables, AreSaidWhenTheDialogOpensAndLeftAlone)
{
    ASSERT_TRUE(db_().Exec("ALTER TABLE tblReplaceWords RENAME TO tblReplaceWordsAway"));
    ASSERT_TRUE(db_().Exec("ALTER TABLE tblAppLinks RENAME TO tblAppLinksAway"));
    messages.clear();
    TSettingsForm form;
    // Fatal, because the next lines take the messages by index.
    ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.at(0).contains("external applications cannot be read"));
    EXPECT_TRUE(messages.at(1).contains("word replacements cannot be read"));
    auto *words = pageOf<TWordReplacerSettingsPage>(form, 8);
    ASSERT_NE(words, nullptr);
    EXPECT_FALSE(words->List->isEnabled());
    EXPECT_FALSE(words->ImportButton->isEnabled());
    EXPECT_FALSE(pageOf<TAppLinksSettingsPage>(form, 4)->isEnabled());
    messages.clear();
    // A page whose table could not be read must write nothing and still count as saved, so one
    // unreadable table does not hold up the other pages.
    EXPECT_TRUE(form.SaveAll());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The save must not have made a new, empty table under the old name either.
    EXPECT_FALSE(db_().TableExists("tblReplaceWords"));
    EXPECT_FALSE(db_().TableExists("tblAppLinks"));
}

} // namespace
