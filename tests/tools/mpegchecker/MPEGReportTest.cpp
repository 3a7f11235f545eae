/*
 * Turns analysis XML into HTML pages with TMPEGReportProducer and checks text, escaping, links and
 * failure results. Most of the XML comes from a real run of the checker on a temporary file, so
 * that the two halves are tested together; the failure cases use hand-written text. For the play
 * link the test goes the whole way back: it takes the href from the page, undoes the escaping and
 * parses the call, which must name the very file that was analyzed.
 */
#include "tests/tools/MPEGCheckerTestSupport.h"

#include "mainwindow/core/StartPageCalls.h"

#include <QRegularExpression>
#include <QUrl>

using namespace MPEGStreamBuilder;

namespace {

QString pageOf(const QString &xml, const QString &style = QStringLiteral("mpega"))
{
    return QString::fromLatin1(TMPEGReportProducer::TransformReport(xml, style));
}

// Returns the attribute values as they stand in the page, still escaped; links within the page
// have no JavaScript: prefix and are left out. A quote inside a value is written as an entity, so
// the first plain quote ends it.
QStringList playLinks(const QString &page)
{
    QStringList links;
    static const QRegularExpression href(QStringLiteral("href=\"(JavaScript:[^\"]*)\""));
    for (auto it = href.globalMatch(page); it.hasNext();)
        links << it.next().captured(1);
    return links;
}

// What a link's attribute value stands for: the page writer escapes the few
// entities below and percent-encodes link addresses, as the page view undoes.
QString attributeText(QString value)
{
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // The ampersand comes last: replaced first, "&amp;lt;" would become "&lt;" and then wrongly
    // "<". Percent codes are undone after that, and only once.
    value.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return QUrl::fromPercentEncoding(value.toUtf8());
}

} // namespace

TEST(MPEGReport, CleanAnalysisGivesOnePageWithoutErrors)
{
    QTemporaryDir dir;
    const QString path = WriteFixture(dir, QStringLiteral("clean.mp3"), Frames(Header(), 100));
    TMPEGCheckerObject checker{KeyTexts()};
    TBitrateItem item;
    QString quality;
    checker.Analyze(path, &item, false, quality);
    for (const char *style : {"mpega", "mpegager"}) {
        const QString page = pageOf(checker.GetAnalysisXML(), QLatin1String(style));
        EXPECT_EQ(page.count(QLatin1String("<title>MPEG Analysis</title>")), 1) << style;
        EXPECT_TRUE(page.contains(QLatin1String("No errors located"))) << style;
        EXPECT_FALSE(page.contains(QLatin1String("<script"), Qt::CaseInsensitive)) << style;
        EXPECT_TRUE(playLinks(page).isEmpty()) << style;
    }

    const QString out = dir.filePath(QStringLiteral("report.html"));
    // On success the function returns the output path it was given, on failure an empty text.
    ASSERT_EQ(TMPEGReportProducer::ProduceReport(checker.GetAnalysisXML(), out, QStringLiteral("mpega")), out);
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.contains("No errors located"));
    // Equal counts mean that no line feed stands without its carriage return. The file is opened
    // without text mode, which could otherwise hide the difference.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count("\n"));
}

TEST(MPEGReport, FailuresGiveEmptyTextAndNoFile)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("report.html"));
    // Well-formed XML, so that in the cases using it the style or the folder is the one thing that
    // can fail.
    const QString valid = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Analysis></Analysis>");
    struct Case {
        const char *label;
        QString xml;
        QString style;
        QString output;
    };
    const Case cases[] = {
        {"garbage", QStringLiteral("garbage <<<"), QStringLiteral("mpega"), out},
        {"empty", QString(), QStringLiteral("mpega"), out},
        {"unknown style", valid, QStringLiteral("../mpega"), out},
        {"folder not there", valid, QStringLiteral("mpega"), dir.filePath(QStringLiteral("no/such/report.html"))},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TMPEGReportProducer::ProduceReport(c.xml, c.output, c.style), QString()) << c.label;
        // The first three cases share one output path, so a file left by one of them would also
        // show in the next.
        EXPECT_FALSE(QFile::exists(c.output)) << c.label;
    }
}

TEST(MPEGReport, AwkwardFileNameIsShownEscapedAndPlaysExactlyThatFile)
{
    QTemporaryDir dir;
    // Each awkward character tests another layer: the apostrophe and backslash the script text,
    // the angle brackets, ampersand and quotes the HTML, the omega a character outside Latin-1,
    // and %41 the link encoding, since decoding it once too often would give "A". The file system
    // has to allow such names, which Windows does not.
    const QString name = QStringLiteral("O'Brien (live) & <b>\u00e4 \u03a9 %41\\ \"x\".mp3");
    // The error has to lie more than 2 s into the file, otherwise the play position would be 0 and
    // prove nothing about the calculation.
    const QByteArray first = Frames(Header(), 400);
    const QString path = WriteFixture(dir, name, first + QByteArray(50, 0x33) + Frames(Header(), 10));
    TMPEGCheckerObject checker{KeyTexts()};
    TBitrateItem item;
    QString quality;
    checker.Analyze(path, &item, false, quality);
    ASSERT_EQ(checker.ErrorCount, 1);

    const QString page = pageOf(checker.GetAnalysisXML());
    ASSERT_FALSE(page.isEmpty());
    EXPECT_FALSE(page.contains(QLatin1String("<b>\u00e4")));
    EXPECT_TRUE(page.contains(QLatin1String("O'Brien (live) &amp; &lt;b&gt;")));

    const QStringList links = playLinks(page);
    ASSERT_EQ(links.size(), 1);
    const std::optional<TExternalCall> call = ParseExternalLink(attributeText(links[0]));
    ASSERT_TRUE(call.has_value()) << links[0].toStdString();
    EXPECT_EQ(call->Member, QLatin1String("PlayFileFromOffset"));
    ASSERT_EQ(call->Arguments.size(), 2);
    EXPECT_EQ(call->Arguments[0].toString(), path);
    // 400 frames at 128 kbit/s: the error lies 10.4 s in; the link starts 2 s earlier.
    EXPECT_EQ(call->Arguments[1].toLongLong(), 8);
    // The link and the XML must carry the same whole second: 166803 bytes at 128 kbit/s are 10.4
    // s, less 2 s gives 8.4, cut to 8.
    EXPECT_TRUE(checker.GetAnalysisXML().contains(QLatin1String("<TimeInSeconds>8</TimeInSeconds>")));
}
