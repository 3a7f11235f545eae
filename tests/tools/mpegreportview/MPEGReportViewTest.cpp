/*
 * Shows a real analysis report in THtmlView and clicks its links with the mouse. SetUp analyzes a
 * file with one sync error, makes the page from the XML and gives the view an automation object
 * that passes calls on to a FakePlayer. A click on the play link thus runs through the view, its
 * list of permitted members and the automation object to the player, whose recorded calls are
 * checked. The tests differ in how the page is shown: ShowOwnPage names the members it may call,
 * while setHtml permits none.
 */
#include "tests/tools/MPEGCheckerTestSupport.h"

#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/HtmlView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace MPEGStreamBuilder;

namespace {

// Writes down the calls in the order they arrive, so a test can compare the whole sequence. It
// reports no connection and no file playing.
class FakePlayer : public IStartPagePlayer {
public:
    QStringList Calls;
    bool IsConnected() override { return false; }
    QString PlayingFileName() override { return QString(); }
    void PlayFileInAutoPlaylist(const QString &fileName) override { Calls << QStringLiteral("play ") + fileName; }
    void WaitForPlayer() override {}
    void JumpToPosition(int position, const QString &fileName) override
    {
        Calls << QStringLiteral("jump %1 %2").arg(position).arg(fileName);
    }
};

class MPEGReportView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(TZvGlobal::Create(), nullptr);
        const QString name = QStringLiteral("O'Brien (live) & <b>\u00e4 \u03a9.mp3");
        // 400 frames put the error 10.4 s into the file, so the link starts at 8 s and not at 0.
        // The name needs escaping in both HTML and script.
        path = WriteFixture(dir, name, Frames(Header(), 400) + QByteArray(50, 0x33) + Frames(Header(), 10));
        TMPEGCheckerObject checker{KeyTexts()};
        TBitrateItem item;
        QString quality;
        checker.Analyze(path, &item, false, quality);
        ASSERT_EQ(checker.ErrorCount, 1);
        html = QString::fromLatin1(TMPEGReportProducer::TransformReport(checker.GetAnalysisXML(),
                                                                         QStringLiteral("mpega")));
        ASSERT_FALSE(html.isEmpty());

        auto object = std::make_unique<TStartPageAutoObject>(nullptr, TStartPageMainWindowCalls{});
        // The player is set before the object moves into the view, as the local pointer is empty
        // afterwards. The player itself stays with the fixture.
        object->SetPlayer(&player);
        view.SetExternalObject(std::move(object));
        // Tall enough to show the page without scrolling, so that a link's position lies inside
        // the viewport where it is clicked.
        view.resize(800, 2000);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    void TearDown() override
    {
        // Taken from the view first, so that the object is gone before the globals are destroyed.
        view.SetExternalObject(nullptr);
        TZvGlobal::Destroy();
    }

    // Clicks the middle of the first occurrence of text in the view.
    void clickText(const QString &text)
    {
        const QTextCursor found = view.document()->find(text);
        // This leaves the helper but not the test that called it, which goes on without a click.
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor middle(view.document());
        // The middle of the text is a point surely inside the link, unlike its edges.
        middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
        view.ensureCursorVisible();
        const QPoint at = view.cursorRect(middle).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    }

    QTemporaryDir dir;
    QString path;
    QString html;
    FakePlayer player;
    THtmlView view;
};

} // namespace

TEST_F(MPEGReportView, PlayLinkOfTheReportReachesThePlayer)
{
    view.ShowOwnPage(html, {QStringLiteral("PlayFileFromOffset")});
    const QString shown = view.toPlainText();
    EXPECT_TRUE(shown.contains(QFileInfo(path).fileName())) << shown.toStdString();
    // The position of the error, 166803, as the checker reports it.
    EXPECT_TRUE(shown.contains(QStringLiteral("%1").arg(400 * 417 + 3)));
    EXPECT_TRUE(shown.contains(QLatin1String("00:10")));

    clickText(QStringLiteral("Play from this position"));
    // The file has to be started before the jump, and the jump is in milliseconds: the link's 8 s
    // become 8000.
    EXPECT_EQ(player.Calls, QStringList({QStringLiteral("play ") + path, QStringLiteral("jump 8000 ") + path}));
}

TEST_F(MPEGReportView, SamePageNotShownAsOwnCallsNothing)
{
    view.setHtml(html);
    clickText(QStringLiteral("Play from this position"));
    EXPECT_TRUE(player.Calls.isEmpty());

    // The permission ends with the page it was given for.
    view.ShowOwnPage(html, {QStringLiteral("PlayFileFromOffset")});
    // The page is the same text as before; it is the way of showing it that takes the permission
    // away.
    view.setHtml(html);
    clickText(QStringLiteral("Play from this position"));
    EXPECT_TRUE(player.Calls.isEmpty());
}

TEST_F(MPEGReportView, OwnPageCallsOnlyTheNamedMembers)
{
    // A list with another member must not open the way for the play link: being an own page is not
    // enough.
    view.ShowOwnPage(html, {QStringLiteral("BrowseToView")});
    clickText(QStringLiteral("Play from this position"));
    EXPECT_TRUE(player.Calls.isEmpty());
}

TEST_F(MPEGReportView, ErrorCountLinkScrollsToTheErrorList)
{
    // Too low for the whole report, otherwise there would be nothing to scroll and the check at
    // the end could not succeed.
    view.resize(600, 200);
    view.ShowOwnPage(html, {QStringLiteral("PlayFileFromOffset")});
    QApplication::processEvents();
    int linkAt = -1;
    // The break leaves the inner loop alone; the outer one ends because linkAt is no longer
    // negative.
    for (QTextBlock block = view.document()->begin(); block.isValid() && linkAt < 0; block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == QLatin1String("#syncerrors")) {
                linkAt = it.fragment().position();
                break;
            }
    ASSERT_GE(linkAt, 0);
    // Starts from the top, so a value above 0 can come only from the click.
    view.verticalScrollBar()->setValue(0);
    QTextCursor cursor(view.document());
    cursor.setPosition(linkAt + 0);
    const QRect rect = view.cursorRect(cursor);
    // The cursor rectangle is a thin line in front of the first letter, so two pixels to the right
    // bring the click onto the link.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rect.center() + QPoint(2, 0));
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
    // A link within the page is followed by the view itself and never reaches the automation
    // object's player.
    EXPECT_TRUE(player.Calls.isEmpty());
}
