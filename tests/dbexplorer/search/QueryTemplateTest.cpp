// Query templates: the bytes written, the round trip of every slot, the failures
// reported when reading, the file name, and the statements of a stored template.
#include "dbexplorer/DBETestSupport.h"

#include "dbexplorer/core/SQLManager.h"
#include "foundation/core/MessageService.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using S = TSQLManager;

// Gives each test a scoped home folder for its files and a list of the messages reported while it
// runs. A typical test writes bytes or saves a manager's template, reads it into a TSQLManager and
// then checks three things: the result, the slots and how many Messages have come in. The count
// grows over the whole test, so later checks include the earlier failures.
class QueryTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Collects the text and drops the kind and the second argument. The handler captures the
        // fixture, so TearDown must take it out again before the fixture is destroyed.
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
    }
    void TearDown() override { MessageService::setHandler({}); }

    // Writes the bytes as they are and gives the path to load. Calls without a name share q.xml,
    // so a test has to load one file before it writes the next. A failed write is recorded, but
    // the path is still returned.
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("q.xml"))
    {
        const QString path = home.file(name);
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }

    // Every slot with a value of its own, special characters included.
    static void fillAll(TSQLManager &m)
    {
        int n = 0;
        for (TSQLArgument &slot : m.Conditions) {
            // Counting starts at 1, so the first slot gets operator "1" and Expr 1, and the eighth
            // gets operator "0" and Expr 0.
            ++n;
            slot.Value = slot.Name + QStringLiteral(" & \"<v>\" Ölçü ") + QString::number(n);
            slot.Value2 = QStringLiteral("second ") + QString::number(n);
            slot.Operator = QString::number(n % 8);
            slot.Expr = n % 2;
        }
    }

    std::shared_ptr<TTranslationEngine> engine = dbetest::englishTexts();
    zvtest::ScopedHome home;
    QStringList Messages;
};

TEST_F(QueryTemplateTest, FileHoldsTheEntriesInOrderAsLatin1WithCrLf)
{
    TSQLManager m;
    m.SetExact(true);
    m.SetSizeFormat(0);
    m.SetCombinator(QStringLiteral("OR"));
    // The ampersand, angle brackets and quotes need XML escapes, and the euro sign does not exist
    // in ISO-8859-1.
    m.Condition(S::Artist).Value = QStringLiteral("A & B <\"C\"> €");
    m.Condition(S::Artist).Expr = 1;
    m.Condition(S::RecYear).Value = QStringLiteral("1990");
    m.Condition(S::RecYear).Value2 = QStringLiteral("2000");
    m.Condition(S::RecYear).Operator = QStringLiteral("7");
    const QByteArray bytes = m.QueryTemplateBytes(QStringLiteral("Mine"));

    const QList<QByteArray> lines = bytes.split('\n');
    // The declaration, the template line, the fields line, 48 entries, two closing lines and the
    // empty rest: 54 pieces.
    ASSERT_EQ(lines.size(), 1 + 1 + 1 + 48 + 2 + 1); // the last after the final CR LF is empty
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r");
    EXPECT_EQ(lines[1],
              "<template id=\"#Zelvar2_dbq\" name=\"Mine\" exact=\"1\" mixed=\"0\" sizeformat=\"0\" "
              "version=\"2\">\r");
    EXPECT_EQ(lines[2], "<fields operator=\"OR\">\r");
    EXPECT_EQ(lines[3], "<field name=\"library\" value=\"\" expr=\"0\"/>\r");
    EXPECT_EQ(lines[5],
              "<field name=\"artist\" value=\"A &amp; B &lt;&quot;C&quot;&gt; &#8364;\" expr=\"1\"/>\r");
    // Number entries carry an operator where text entries carry expr. The second value is an entry
    // of its own, named with a 2 at the end, and repeats the operator.
    EXPECT_EQ(lines[18], "<field name=\"recyear\" value=\"1990\" operator=\"7\"/>\r");
    EXPECT_EQ(lines[19], "<field name=\"recyear2\" value=\"2000\" operator=\"7\"/>\r");
    // This slot was not touched, so 2 is its starting value. NothingToTestGivesEmptyStatements
    // shows that 2 adds no condition.
    EXPECT_EQ(lines[46], "<field name=\"vbr_cbr\" value=\"2\" operator=\"\"/>\r");
    EXPECT_EQ(lines[50], "<field name=\"quality2\" value=\"\" operator=\"\"/>\r");
    EXPECT_EQ(lines[51], "</fields>\r");
    EXPECT_EQ(lines[52], "</template>\r");

    QStringList names;
    for (qsizetype i = 3; i < 51; ++i) {
        const QByteArray &line = lines[i];
        // The 6 skips the characters of name=" and puts start on the first letter of the name.
        const qsizetype start = line.indexOf("name=\"") + 6;
        names << QString::fromLatin1(line.mid(start, line.indexOf('"', start) - start));
    }
    EXPECT_EQ(
        names.join(QLatin1Char(' ')),
        QStringLiteral(
            "library volume artist featured_artist title subtitle remix album publisher band_orch comment "
            "composer lyricist language partofseries recyear recyear2 relyear relyear2 rating rating2 bpm "
            "bpm2 genre mood preference situation tempo path filename bitrate bitrate2 frequency frequency2 "
            "songlength songlength2 filesize filesize2 org_artist org_title org_lyricist orgyear orgyear2 "
            "vbr_cbr releasetype releasetype2 quality quality2"));
}

TEST_F(QueryTemplateTest, RoundTripKeepsEverySlotAndFlag)
{
    TSQLManager saved;
    fillAll(saved);
    // These settings differ from what a reader falls back to (not exact, size format 1, AND), so
    // one that was lost on the way would show.
    saved.SetExact(true);
    saved.SetMixed(true);
    saved.SetSizeFormat(3);
    saved.SetCombinator(QStringLiteral("OR"));
    const QString path = saved.SaveQueryTemplate(home.file(QStringLiteral("DBQ")), QStringLiteral("All"));

    TSQLManager loaded;
    // The number slots hold texts that are no numbers here, and loading still succeeds without a
    // message. Such values are refused when a statement is built, not when the template is read.
    ASSERT_TRUE(loaded.LoadQueryTemplate(path));
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(loaded.Version, 2);
    EXPECT_TRUE(loaded.Exact());
    EXPECT_TRUE(loaded.Mixed());
    EXPECT_EQ(loaded.SizeFormat(), 3);
    EXPECT_EQ(loaded.Combinator(), QStringLiteral("OR"));
    for (int i = 0; i < S::SlotCount; ++i) {
        // Starts as a copy of the saved slot; the parts that the file does not carry are then
        // blanked before comparing.
        TSQLArgument expected = saved.Conditions[std::size_t(i)];
        // These eleven slots are the ones with a second entry in the file. A new number slot has
        // to be added here, or the test would expect its operator and second value to be lost.
        const bool number = i == S::RecYear || i == S::RelYear || i == S::Rating || i == S::Bpm ||
                            i == S::Bitrate || i == S::Frequency || i == S::SongLength || i == S::FileSize ||
                            i == S::OrgYear || i == S::ReleaseType || i == S::Quality;
        // A text entry carries no operator and second value, a number no Expr, the
        // encoding only its value.
        TSQLArgument fresh(expected.Name);
        if (i == S::VbrCbr) {
            fresh.Value = expected.Value;
            expected = fresh;
        } else if (number) {
            expected.Expr = 0;
        } else {
            expected.Operator.clear();
            expected.Value2.clear();
        }
        EXPECT_EQ(loaded.Conditions[std::size_t(i)], expected) << expected.Name.toStdString();
    }
}

TEST_F(QueryTemplateTest, ReadingFailuresAreReportedAndChangeNothing)
{
    TSQLManager m;
    m.Condition(S::Artist).Value = QStringLiteral("kept");
    m.SetExact(true);

    // The elements are never closed, so the XML breaks off in the middle.
    EXPECT_FALSE(m.LoadQueryTemplate(write("<?xml version=\"1.0\"?>\r\n<template><fields>\r\n")));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("The query could not be loaded.")))
        << Messages[0].toStdString();

    // Well-formed XML this time, but the template element has no version. It names exact, OR and a
    // new artist, so the checks at the end would notice if any of them had been taken over before
    // the refusal.
    EXPECT_FALSE(m.LoadQueryTemplate(
        write("<?xml version=\"1.0\"?>\r\n<template exact=\"0\"><fields operator=\"OR\">"
              "<field name=\"artist\" value=\"new\" expr=\"0\"/></fields></template>\r\n")));
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages[1], engine->GetText(QStringLiteral("CustomQueryFrame"), 3));

    // A file that does not exist is reported as well, with one message like the other two
    // failures.
    EXPECT_FALSE(m.LoadQueryTemplate(home.file(QStringLiteral("missing.xml"))));
    EXPECT_EQ(Messages.size(), 3);
    EXPECT_EQ(m.Condition(S::Artist).Value, QStringLiteral("kept"));
    EXPECT_TRUE(m.Exact());
    EXPECT_EQ(m.Combinator(), QStringLiteral("AND"));
}

TEST_F(QueryTemplateTest, ReadingOverwritesOnlyTheNamedSlotsAndDefaults)
{
    TSQLManager m;
    m.Condition(S::Title).Value = QStringLiteral("kept");
    m.Condition(S::VbrCbr).Value = QStringLiteral("1");
    m.SetExact(true);
    // The version, size format and operator are all unusable and there is no exact attribute.
    // Reading still succeeds: they become 0, 1, AND and false.
    ASSERT_TRUE(m.LoadQueryTemplate(write(
        "<?xml version=\"1.0\"?><template version=\"x\" sizeformat=\"abc\"><fields operator=\"AND 1=1\">"
        "<field name=\"artist\" value=\"a\"/><field name=\"unknown\" value=\"u\" expr=\"1\"/>"
        "<field name=\"bpm2\" value=\"130.00\" operator=\"3\"/></fields></template>")));
    EXPECT_EQ(m.Version, 0);
    EXPECT_FALSE(m.Exact());
    EXPECT_EQ(m.SizeFormat(), 1);
    EXPECT_EQ(m.Combinator(), QStringLiteral("AND"));
    // The file does not name this slot, so it keeps its value.
    EXPECT_EQ(m.Condition(S::Title).Value, QStringLiteral("kept"));
    EXPECT_EQ(m.Condition(S::Artist).Value, QStringLiteral("a"));
    EXPECT_EQ(m.Condition(S::Artist).Expr, 0);
    // The exception among the unnamed slots: it was "1" and goes back to "2", which tests nothing.
    EXPECT_EQ(m.Condition(S::VbrCbr).Value, QStringLiteral("2"));
    // A second value sets Value2 only.
    EXPECT_EQ(m.Condition(S::Bpm).Value2, QStringLiteral("130.00"));
    // The operator "3" written on the bpm2 entry is not taken over.
    EXPECT_EQ(m.Condition(S::Bpm).Operator, QString());
}

TEST_F(QueryTemplateTest, FileNameStaysInsideTheFolder)
{
    const QString folder = home.file(QStringLiteral("DBQ"));
    TSQLManager m;
    m.Condition(S::Artist).Value = QStringLiteral("x");
    const std::vector<std::pair<QString, QString>> cases = {
        {"a/b:c", "a_b_c.xml"},
        {"../x", "..xml"},
        {"old.query", "old.xml"},
        {"x..y", "x..xml"},
        {"a\\b|c*?\"<>", "a_b_c_____.xml"},
    };
    for (const auto &[name, file] : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString path = m.SaveQueryTemplate(folder, name);
        EXPECT_EQ(path, QDir(folder).absoluteFilePath(file));
        EXPECT_TRUE(QFile::exists(path));
    }
    // QDir::Hidden is needed because "..xml" starts with a dot. Five files for five names means
    // that no two fell together and nothing else was left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), qsizetype(cases.size()));
    EXPECT_THROW(m.SaveQueryTemplate(folder, QString()), EQueryTemplateError);
    // The only dot is the first character, so nothing would remain in front of the extension. It
    // is refused like the empty name.
    EXPECT_THROW(m.SaveQueryTemplate(folder, QStringLiteral(".hidden")), EQueryTemplateError);

    // A folder that cannot be written raises the file error.
    ASSERT_TRUE(zvtest::writeAll(home.file(QStringLiteral("plain")), "x"));
    // The path given as the folder is an ordinary file, so nothing can be created under it.
    EXPECT_THROW(m.SaveQueryTemplate(home.file(QStringLiteral("plain")), QStringLiteral("q")),
                 EQueryTemplateError);
}

TEST_F(QueryTemplateTest, StoredTemplateGivesItsStatements)
{
    TSQLManager m;
    m.Condition(S::Artist).Value = QStringLiteral("beat");
    const QString folder = home.file(QStringLiteral("DBQ"));
    const QString plain = m.SaveQueryTemplate(folder, QStringLiteral("plain"));
    // The same conditions are saved a second time with only this flag changed, so any difference
    // between the two results comes from it.
    m.SetMixed(true);
    const QString mixed = m.SaveQueryTemplate(folder, QStringLiteral("mixed"));

    TSqlStatement detail, subtrack;
    ASSERT_TRUE(TSQLManager::BuildQueriesFromTemplate(plain, detail, subtrack));
    EXPECT_EQ(detail.Values(), QVariantList{QStringLiteral("%beat%")});
    // Without the mixed flag no subtrack statement is built.
    EXPECT_TRUE(subtrack.IsEmpty());
    ASSERT_TRUE(TSQLManager::BuildQueriesFromTemplate(mixed, detail, subtrack));
    EXPECT_EQ(subtrack.Condition().Fragment(), QStringLiteral("tblMix.artist LIKE ? ESCAPE '\\'"));

    // A number that does not parse builds nothing and says so.
    const QString hostile =
        write("<?xml version=\"1.0\"?><template version=\"2\" mixed=\"1\"><fields operator=\"AND\">"
              "<field name=\"recyear\" value=\"1) OR (1=1\" operator=\"1\"/>"
              "</fields></template>");
    EXPECT_FALSE(TSQLManager::BuildQueriesFromTemplate(hostile, detail, subtrack));
    // Both statements were filled by the call before, so this shows that a failed build empties
    // them instead of leaving the old ones to be run.
    EXPECT_TRUE(detail.IsEmpty());
    EXPECT_TRUE(subtrack.IsEmpty());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("1) OR (1=1")));

    // A template that cannot be read fails in the same way and adds its own message.
    EXPECT_FALSE(
        TSQLManager::BuildQueriesFromTemplate(home.file(QStringLiteral("none.xml")), detail, subtrack));
    EXPECT_EQ(Messages.size(), 2);
}

} // namespace
