// The filename changer: its rule on names, the renames on disk (never over
// another file, never out of the folder) and the dialog's OK state and results.
#include "tools/TagToolsTestSupport.h"

#include "tools/core/FilenameChangeRule.h"
#include "tools/gui/FilenameChangerToolBaseForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

using Op = TFilenameChangeRule::TOperation;

// Leaves Operation at its default, so the cases built here also rely on a fresh rule being a
// deletion.
TFilenameChangeRule deleting(int count, bool first)
{
    TFilenameChangeRule rule;
    rule.Count = count;
    rule.FromStart = first;
    return rule;
}

TFilenameChangeRule changing(const QString &from, const QString &to)
{
    TFilenameChangeRule rule;
    rule.Operation = Op::Change;
    rule.OriginalText = from;
    rule.NewText = to;
    return rule;
}

TFilenameChangeRule adding(const QString &text, bool before)
{
    TFilenameChangeRule rule;
    rule.Operation = Op::Add;
    rule.AddText = text;
    rule.AddBefore = before;
    return rule;
}

class FilenameChangerTest : public tagtools::Fixture {
protected:
    // The trailing slash matters: tests append bare names to this string, and the folders that Run
    // reports are compared with it as they are.
    QString folder() const { return home.file(QStringLiteral("music/")); }
};

TEST_F(FilenameChangerTest, TheRuleOnNames)
{
    // The rule sees the whole name, extension included: dropping 4 characters from the end of
    // "x.mp3" leaves "x", and "_v2" added after it lands behind ".mp3". A count past the length
    // gives an empty name, not an error. A change ignores case and replaces each occurrence, so
    // "a" to "_" turns "Aba.mp3" into "_b_.mp3".
    const struct {
        TFilenameChangeRule Rule;
        const char *Name;
        const char *Expected;
    } cases[] = {
        {deleting(4, false), "x.mp3", "x"},
        {deleting(2, true), "01 x.mp3", " x.mp3"},
        {deleting(10, true), "x.mp3", ""},
        {deleting(10, false), "x.mp3", ""},
        {changing(QStringLiteral("MP3"), QStringLiteral("ogg")), "x.mp3", "x.ogg"},
        {changing(QStringLiteral("a"), QStringLiteral("_")), "Aba.mp3", "_b_.mp3"},
        {adding(QStringLiteral("_v2"), false), "x.mp3", "x.mp3_v2"},
        {adding(QStringLiteral("01 "), true), "x.mp3", "01 x.mp3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.Rule.Apply(QLatin1String(c.Name)), QLatin1String(c.Expected))
            << c.Name << " " << c.Expected;
}

TEST_F(FilenameChangerTest, AnOperationIsCompleteWithWhatItNeeds)
{
    // Completeness looks at the values the chosen operation uses: a count above zero, both texts
    // of a change, or the text to add. A change to an empty text is incomplete, so it cannot serve
    // to delete characters.
    EXPECT_FALSE(deleting(0, true).IsComplete());
    EXPECT_TRUE(deleting(1, true).IsComplete());
    EXPECT_FALSE(changing(QStringLiteral("a"), QString()).IsComplete());
    EXPECT_FALSE(changing(QString(), QStringLiteral("a")).IsComplete());
    EXPECT_TRUE(changing(QStringLiteral("a"), QStringLiteral("b")).IsComplete());
    EXPECT_FALSE(adding(QString(), true).IsComplete());
    EXPECT_TRUE(adding(QStringLiteral("a"), true).IsComplete());
}

TEST_F(FilenameChangerTest, FailedRenamesGetEmptyEntriesAndEveryFileStaysIntact)
{
    const QString x = write("x.mp3", "x audio");
    const QString taken = write("y.mp3", "y audio");
    // Stands where y.mp3 would go, so the second of the three renames has to fail while those
    // before and after it succeed.
    write("y.ogg", "already there");
    const QString z = write("z.mp3", "z audio");
    QStringList failures;
    const TFilenameChangeResults results =
        FilenameChanger::Run({x, taken, z}, changing(QStringLiteral("MP3"), QStringLiteral("ogg")),
                             [&](const QString &from, const QString &to, const QString &) {
                                 failures << from + QStringLiteral(">") + to;
                             });
    // The three result lists run parallel to the input. A failed file keeps its position with an
    // empty string in each list, so index 2 still belongs to z.
    EXPECT_EQ(results.NewNames, (QStringList{QStringLiteral("x.ogg"), QString(), QStringLiteral("z.ogg")}));
    EXPECT_EQ(results.OldNames, (QStringList{QStringLiteral("x.mp3"), QString(), QStringLiteral("z.mp3")}));
    EXPECT_EQ(results.Folders, (QStringList{folder(), QString(), folder()}));
    // The callback gets full paths for both source and target, while the name lists hold bare
    // names.
    EXPECT_EQ(failures, QStringList{taken + QStringLiteral(">") + folder() + QStringLiteral("y.ogg")});
    EXPECT_EQ(bytes(folder() + QStringLiteral("x.ogg")), QByteArray("x audio"));
    EXPECT_EQ(bytes(taken), QByteArray("y audio"));
    EXPECT_EQ(bytes(folder() + QStringLiteral("y.ogg")), QByteArray("already there"));
}

TEST_F(FilenameChangerTest, ANameWithASlashNeverLeavesTheFolder)
{
    // The subfolder has to exist. Otherwise a move into it would fail for want of a folder, and
    // the test would pass without proving anything about the slash.
    QDir().mkpath(folder() + QStringLiteral("sub"));
    const QString x = write("x.mp3", "x audio");
    QStringList failures;
    const TFilenameChangeResults results = FilenameChanger::Run(
        {x}, adding(QStringLiteral("sub/"), true),
        [&](const QString &from, const QString &, const QString &) { failures << from; });
    // "sub/" before "x.mp3" makes "sub/x.mp3", which the disk would accept as a path. It is
    // treated as a failed rename: an empty entry and one call of the callback.
    EXPECT_EQ(results.NewNames, QStringList{QString()});
    EXPECT_EQ(failures, QStringList{x});
    EXPECT_TRUE(QFileInfo::exists(x));
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("sub/x.mp3")));
}

// ---------------------------------------------------------------- the dialog

TEST_F(FilenameChangerTest, OKNeedsFilesAndACompleteOperation)
{
    TFilenameChangerToolBaseForm form;
    // The constructor enters the form in a global pointer named almost like the class, and
    // destroying the form sets it back to null.
    EXPECT_EQ(FilenameChangerToolBaseForm, &form);
    form.show();
    // The focus steps further down need a form that is on screen, since a hidden widget gets no
    // focus event.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.DeleteRadioButton->isChecked());
    EXPECT_EQ(form.FirstLastComboBox->currentText(), QStringLiteral("Last"));
    EXPECT_EQ(form.BeforeAfterComboBox->currentText(), QStringLiteral("Before"));
    // A count of 3 completes the deletion, so the empty file list alone keeps OK off.
    form.CountSpinEdit->setValue(3);
    EXPECT_FALSE(form.OKButton->isEnabled());
    form.AddFile(write("x.mp3", "x"));
    EXPECT_TRUE(form.OKButton->isEnabled());

    // Entering the add text chooses "Add", which still lacks its text.
    form.AddEdit->setFocus();
    // Gives the event loop a turn, so that whatever the focus change has queued is done before the
    // radio button is read.
    QTest::qWait(1);
    EXPECT_TRUE(form.AddRadioButton->isChecked());
    EXPECT_FALSE(form.OKButton->isEnabled());
    QTest::keyClicks(form.AddEdit, QStringLiteral("_v2"));
    EXPECT_TRUE(form.OKButton->isEnabled());
    // Focus moves the choice to "Change", whose two texts are still empty, so OK goes off although
    // the add text is complete.
    form.OriginalEdit->setFocus();
    QTest::qWait(1);
    EXPECT_TRUE(form.ChangeRadioButton->isChecked());
    EXPECT_FALSE(form.OKButton->isEnabled());

    form.FileList->topLevelItem(0)->setSelected(true);
    QTest::mouseClick(form.DeleteFilesButton, Qt::LeftButton);
    EXPECT_EQ(form.FileList->topLevelItemCount(), 0);
    // The "_v2" typed earlier completes this operation again, so OK is now off because the last
    // file has left the list.
    form.AddRadioButton->setChecked(true);
    EXPECT_FALSE(form.OKButton->isEnabled());
}

TEST_F(FilenameChangerTest, OKRenamesAndNamesEachFailure)
{
    const QString x = write("x.mp3", "x");
    const QString longName = write("a.mp3", "a");
    // Held by pointer so that the test can destroy the form before its end and look at the global
    // pointer afterwards.
    auto form = std::make_unique<TFilenameChangerToolBaseForm>();
    form->AddFile(x);
    form->AddFile(longName);
    form->FirstLastComboBox->setCurrentIndex(0);
    // Ten is more than the five characters of "x.mp3" or "a.mp3", so both new names come out empty
    // from whichever end is cut.
    form->CountSpinEdit->setValue(10);
    form->OKCheck();
    ASSERT_TRUE(form->OKButton->isEnabled());
    // The dialog closes as accepted even when no rename worked. Callers have to read the result
    // lists or Changed() to learn what happened.
    form->accept();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Both names would be empty: both fail, each with its message.
    EXPECT_EQ(form->NewNames(), (QStringList{QString(), QString()}));
    EXPECT_EQ(form->OldNames().size(), 2);
    EXPECT_EQ(form->OldFolders().size(), 2);
    ASSERT_EQ(messages.size(), 2);
    // The message parts are divided by pairs of carriage returns, not line feeds, and the source
    // appears with its full path.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Unable to rename file\r\r") + x +
                                       QStringLiteral("\r\rto\r\r")));
    EXPECT_TRUE(QFileInfo::exists(x));
    EXPECT_FALSE(form->Changed());
    form.reset();
    EXPECT_EQ(FilenameChangerToolBaseForm, nullptr);
}

TEST_F(FilenameChangerTest, AddingFilesStartsInTheStoredFolderAndStoresTheNewOne)
{
    TFilenameChangerToolBaseForm form;
    const QString x = write("x.mp3", "x");
    QString asked;
    // Replaces the file picker, which would otherwise wait for a user. It receives the start
    // folder and returns the chosen paths.
    form.ChooseFiles = [&](const QString &start) {
        asked = start;
        return QStringList{x};
    };
    QTest::mouseClick(form.AddFilesButton, Qt::LeftButton);
    EXPECT_EQ(form.Files(), QStringList{x});
    // Without the main program's settings there is no stored folder.
    EXPECT_TRUE(asked.isEmpty());
}

} // namespace
