// The SFV checker: CRC-32 of files, the list read as it stands (never
// rewritten), whole names matched, and the dialog's rows after a check.
#include "tools/TagToolsTestSupport.h"

#include "tools/core/SFVChecker.h"
#include "tools/gui/SFVManagerForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

using Status = TSFVChecker::TStatus;

// Pads to eight digits, as in the lists: 0xABCD becomes "0000ABCD".
QString crcText(const QByteArray &bytes)
{
    return QStringLiteral("%1").arg(TSFVChecker::CRC32(bytes), 8, 16, QLatin1Char('0')).toUpper();
}

class SFVCheckerTest : public tagtools::Fixture {
protected:
    // Runs a check and hands back one status for each file. Whether the check was completed is
    // expected here, with the reason in the failure message, so the callers compare just the
    // statuses.
    QList<Status> check(const QString &sfv, const QStringList &files, bool expectDone = true)
    {
        QList<Status> statuses;
        QString error;
        EXPECT_EQ(TSFVChecker::CheckFiles(sfv, files, statuses, error), expectDone) << error.toStdString();
        return statuses;
    }
};

TEST_F(SFVCheckerTest, CRC32OfTheStandardCheckString)
{
    // 0xCBF43926 is the well-known CRC-32 check value for the digits 1 to 9. The same bytes are
    // then read from a file, so both ways of computing must agree.
    EXPECT_EQ(TSFVChecker::CRC32("123456789"), 0xCBF43926u);
    EXPECT_EQ(TSFVChecker::CRC32(QByteArray()), 0u);
    const QString file = write("check.bin", "123456789");
    EXPECT_EQ(TSFVChecker::ComputeCRC32(file), 0xCBF43926u);
    // A file that cannot be read gives a special value and not the 0 that empty content has.
    EXPECT_EQ(TSFVChecker::ComputeCRC32(home.file(QStringLiteral("gone"))), TSFVChecker::NoFileCRC);
}

TEST_F(SFVCheckerTest, AFileOfSeveralBlocksPumpsEventsBetweenThem)
{
    // Three full blocks and 17 bytes more take four reads, which is where the four pumps expected
    // below come from.
    QByteArray big(3 * TSFVChecker::BlockSize + 17, Qt::Uninitialized);
    // The array is created uninitialised, so each byte is set here. The product is cut to one
    // byte, which gives a varied and repeatable content.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 + 7);
    const QString file = write("big.bin", big);
    int pumps = 0;
    bool ok = false;
    // The checksum built up block by block has to equal the one computed over the whole array at
    // once.
    EXPECT_EQ(TSFVChecker::ComputeCRC32(
                  file, [&] { ++pumps; }, &ok),
              TSFVChecker::CRC32(big));
    EXPECT_TRUE(ok);
    EXPECT_EQ(pumps, 4);
}

TEST_F(SFVCheckerTest, ListsSplitAtEveryLineEndAndSkipComments)
{
    // The first list mixes LF, CRLF and a lone CR and has no line end after its last entry. The
    // second has an empty line, spaces around an entry, a tab as separator and lower-case digits.
    // Its last two lines lack an eight-digit checksum and must be dropped, which leaves three
    // entries in both lists.
    const QByteArray lines[] = {
        "; comment a.mp3 00000000\nfirst.mp3 0000ABCD\r\nsecond name.mp3 DEADBEEF\rthird.mp3 12345678",
        "first.mp3 0000abcd\n\n  second name.mp3\tDEADBEEF  \nthird.mp3 12345678\nbroken line\nx.mp3 123\n",
    };
    for (const QByteArray &text : lines) {
        const QList<TSFVChecker::TEntry> entries = TSFVChecker::ParseSFV(text);
        ASSERT_EQ(entries.size(), 3) << text.constData();
        EXPECT_EQ(entries[0].Name, QStringLiteral("first.mp3"));
        EXPECT_EQ(entries[0].CRC, 0x0000ABCDu);
        // The name itself contains a space, so the checksum has to be split off from the end of
        // the line.
        EXPECT_EQ(entries[1].Name, QStringLiteral("second name.mp3"));
        EXPECT_EQ(entries[1].CRC, 0xDEADBEEFu);
        EXPECT_EQ(entries[2].Name, QStringLiteral("third.mp3"));
    }
}

TEST_F(SFVCheckerTest, NamesAreMatchedWholeExactlyBeforeAnyCase)
{
    // An exact match wins over an earlier one that differs in case, so "a.mp3" finds 3 although
    // "A.MP3" is listed before it. "A.mp3" has no exact match and takes the first that fits
    // without regard to case, which is 2. A folder in front of a listed name is ignored, but a
    // mere ending of a name, such as "mp3", does not count.
    const QList<TSFVChecker::TEntry> entries =
        TSFVChecker::ParseSFV("aa.mp3 00000001\nA.MP3 00000002\na.mp3 00000003\nsub\\b.mp3 00000004\n");
    const auto crcOf = [&](const char *name) {
        const TSFVChecker::TEntry *entry = TSFVChecker::FindEntry(entries, QLatin1String(name));
        // None of the entries has the checksum 0, so 0 can stand for "not found".
        return entry ? entry->CRC : 0u;
    };
    EXPECT_EQ(crcOf("a.mp3"), 3u);
    EXPECT_EQ(crcOf("A.mp3"), 2u);
    EXPECT_EQ(crcOf("b.mp3"), 4u);
    EXPECT_EQ(crcOf("mp3"), 0u);
    EXPECT_EQ(crcOf("aaa.mp3"), 0u);
}

TEST_F(SFVCheckerTest, EachFileGetsItsStatusAndTheListIsNeverWritten)
{
    const QByteArray good = "good content";
    const QString a = write("a.mp3", "short");
    const QString ok = write("ok.mp3", good);
    const QString bad = write("bad.mp3", "changed");
    const QString upper = write("Upper.mp3", good);
    const QString notListed = write("other.mp3", "x");
    // Listed below but not created, which must give Missing. A file that exists but has no entry
    // is NotListed instead.
    const QString missing = home.file(QStringLiteral("music/missing.mp3"));
    // "aa.mp3" comes first and must not be taken for "a.mp3"; a listed name
    // behind ";" does not count.
    const QByteArray list = "; a.mp3 " + crcText("short").toLatin1() + "\naa.mp3 " +
                            crcText("short").toLatin1() + "\nok.mp3 " + crcText(good).toLatin1() +
                            "\nbad.mp3 " + crcText(good).toLatin1() + "\nUPPER.MP3 " +
                            crcText(good).toLatin1() + "\nmissing.mp3 " + crcText(good).toLatin1() + "\n";
    const QString sfv = write("list.sfv", list);
    {
        QFile list(sfv);
        ASSERT_TRUE(list.open(QIODevice::ReadWrite));
        // The time is set far back, so that rewriting the list would show even if its content
        // stayed the same.
        ASSERT_TRUE(list.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)),
                                     QFileDevice::FileModificationTime));
    }
    // Read back from the file and not taken from the date above, because a file system may store
    // times with a coarser resolution.
    const QDateTime modified = QFileInfo(sfv).lastModified();

    const QList<Status> statuses = check(sfv, {a, ok, bad, upper, notListed, missing});
    // The statuses follow the order of the files passed in, not the order of the list. Upper.mp3
    // is found under UPPER.MP3.
    EXPECT_EQ(statuses, (QList<Status>{Status::NotListed, Status::Ok, Status::BadChecksum, Status::Ok,
                                       Status::NotListed, Status::Missing}));
    EXPECT_EQ(bytes(sfv), list);
    EXPECT_EQ(QFileInfo(sfv).lastModified(), modified);
    // No temporary file may be left next to the list either.
    EXPECT_FALSE(QFileInfo::exists(sfv + QStringLiteral(".tmp")));
    EXPECT_EQ(progress.Kinds, QList<int>{20});
    EXPECT_EQ(progress.Total, 6);
    EXPECT_EQ(progress.Texts.first(), QStringLiteral("a.mp3"));
}

TEST_F(SFVCheckerTest, ACRCWithLeadingZerosMatchesAsANumber)
{
    // Bytes whose CRC-32 has leading zero digits, found by search once.
    QByteArray bytes;
    // Tries "0", "1", "2" and so on until a checksum is below 0x10000000, which means that its
    // first hex digit is 0. About one value in sixteen qualifies, so the search is short.
    for (int n = 0;; ++n) {
        bytes = QByteArray::number(n);
        if (TSFVChecker::CRC32(bytes) < 0x10000000u)
            break;
    }
    const QString file = write("z.mp3", bytes);
    ASSERT_TRUE(crcText(bytes).startsWith(QLatin1Char('0')));
    const QString sfv = write("z.sfv", "z.mp3 " + crcText(bytes).toLatin1() + "\r\n");
    EXPECT_EQ(check(sfv, {file}), QList<Status>{Status::Ok});
}

TEST_F(SFVCheckerTest, AnUnreadableListEndsTheCheckWithAReason)
{
    QList<Status> statuses;
    QString error;
    const QString file = write("a.mp3", "a");
    // Even when the list cannot be opened, each file gets a status, NotChecked, so the statuses
    // still line up with the files.
    EXPECT_FALSE(TSFVChecker::CheckFiles(home.file(QStringLiteral("none.sfv")), {file}, statuses, error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.sfv")));
    EXPECT_EQ(statuses, QList<Status>{Status::NotChecked});
}

// ---------------------------------------------------------------- the dialog

TEST_F(SFVCheckerTest, TheDialogShowsEachRowsStatusTextAndPicture)
{
    const QString ok = write("ok.mp3", "fine");
    const QString bad = write("bad.mp3", "broken");
    const QString missing = home.file(QStringLiteral("music/missing.mp3"));
    // The second entry has a checksum of zeros, which does not fit the file's content, and the
    // third belongs to a file that was not created.
    const QString sfv =
        write("list.sfv", "ok.mp3 " + crcText("fine").toLatin1() + "\nbad.mp3 00000000\nmissing.mp3 " +
                              crcText("fine").toLatin1() + "\n");
    TSFVManagerForm form;
    for (const QString &file : {ok, bad, missing})
        EXPECT_TRUE(form.AddFile(file, 0));
    QString startFolder;
    // Replaces the file dialog, so Browse returns at once, and notes the folder it would have
    // started in.
    form.ChooseSFVFile = [&](const QString &folder) {
        startFolder = folder;
        return sfv;
    };
    form.show();
    // Mouse events are sent to the window below, so it has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // No list has been chosen yet, so there is nothing to check against.
    EXPECT_FALSE(form.CheckSFVButton->isEnabled());
    EXPECT_FALSE(form.CreateSFVButton->isEnabled());
    EXPECT_FALSE(form.SettingsButton->isEnabled());
    EXPECT_EQ(form.FileList->topLevelItem(0)->text(1), QStringLiteral("not checked"));

    QTest::mouseClick(form.BrowseButton, Qt::LeftButton);
    // Browsing starts in the folder of the first file added.
    EXPECT_EQ(startFolder, QFileInfo(ok).absolutePath());
    EXPECT_EQ(form.SFVFileEdit->text(), sfv);
    ASSERT_TRUE(form.CheckSFVButton->isEnabled());
    QTest::mouseClick(form.CheckSFVButton, Qt::LeftButton);

    // A bad checksum and a missing file share one picture and differ only in their text.
    const struct {
        const char *Text;
        int Image;
    } expected[] = {{"OK", TSFVManagerForm::ImageOk},
                    {"bad checksum", TSFVManagerForm::ImageBad},
                    {"missing", TSFVManagerForm::ImageBad}};
    for (int row = 0; row < 3; ++row) {
        QTreeWidgetItem *item = form.FileList->topLevelItem(row);
        EXPECT_EQ(item->text(1), QLatin1String(expected[row].Text)) << row;
        EXPECT_EQ(item->data(0, TSFVManagerForm::ImageIndexRole).toInt(), expected[row].Image) << row;
        EXPECT_FALSE(item->icon(0).isNull());
    }
    // A path to a list that does not exist must disable the button again, also when it is typed
    // and not browsed for.
    form.SFVFileEdit->setText(sfv + QStringLiteral("x"));
    EXPECT_FALSE(form.CheckSFVButton->isEnabled());
}

} // namespace
