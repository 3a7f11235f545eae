// The page viewer: placeholders filled from the object on the module's pages
// only, links that call it, links for the desktop, tips shown again, no context
// menu, pages that are missing, printing.
#include "WelcomeTestSupport.h"

#include "foundation/helpers/UrlCatcher.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QPrinter>
#include <QTimer>

#include <gtest/gtest.h>

using welcometest::page;

namespace {

// A visible viewer holding the welcome page's object, with the fake main window behind it. Tests
// load a page, click its links and then look at what reached the main window, the desktop, the
// messages and the journal.
class HtmlViewTest : public welcometest::WelcomeTest {
protected:
    void SetUp() override
    {
        WelcomeTest::SetUp();
        // Web and mail links go to the catcher's "open" slot, so no test starts a real browser or
        // mail program.
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &Opened, "open");
        View = std::make_unique<THtmlView>();
        View->resize(700, 500);
        // The viewer takes ownership of the object, which in turn keeps a pointer to the fake main
        // window.
        View->SetExternalObject(std::make_unique<TStartPageAutoObject>(&Main, Main.StartPageCalls()));
        View->show();
    }

    void TearDown() override
    {
        // The viewer goes first, while the main window its object points to is still set up. The
        // handlers are removed next, before the catcher they point to is destroyed.
        View.reset();
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        WelcomeTest::TearDown();
    }

    // Events are processed after loading, so that work the viewer has queued is done before a test
    // reads the text or looks for a link.
    void show(const QString &file)
    {
        View->Navigate(file);
        QApplication::processEvents();
    }

    // Returns whether a matching link was there. Tests assert on it, since a check that nothing
    // was called would also pass if the link were missing.
    bool click(const QString &hrefPart)
    {
        const bool found = welcometest::clickLink(*View, hrefPart);
        QApplication::processEvents();
        return found;
    }

    UrlCatcher Opened;
    std::unique_ptr<THtmlView> View;
    libraryqueries::Journal Journal;
};

const QString kLinks = QStringLiteral(
    "<p>Files: <b><!--zv:NumberOfDBRecords()--></b>.</p>"
    "<p><a href=\"JavaScript: window.external.BrowseArtist('O\\u0027Brien');\">quoted</a></p>"
    "<p><a href=\"JavaScript: alert(1)\">alert</a></p>"
    "<p><a href=\"JavaScript: window.external.Release();\">unknown</a></p>"
    "<p><a href=\"http://example.com/x?a=1\">web</a> <a href=\"mailto:help@example.com\">mail</a></p>");

} // namespace

TEST_F(HtmlViewTest, ModulePagesAreFilledAndTheirLinksCallTheObject)
{
    addFiles(3);
    show(usePages({{"LINKS.htm", page(kLinks)}}) + QStringLiteral("/LINKS.htm"));
    EXPECT_TRUE(View->IsModulePage());
    // The full stop after the number makes the match exact: 30 or 31 files would not pass for 3.
    EXPECT_TRUE(View->toPlainText().contains(QStringLiteral("Files: 3.")));

    ASSERT_TRUE(click(QStringLiteral("BrowseArtist")));
    EXPECT_EQ(Main.Calls, QStringList{QStringLiteral("BrowseArtistInDatabase(O'Brien)")});

    // Script that is not a call of the object, and members it does not have: nothing.
    Main.Calls.clear();
    // The link must be found and clicked for the silence checked below to mean something.
    ASSERT_TRUE(click(QStringLiteral("alert")));
    ASSERT_TRUE(click(QStringLiteral("Release")));
    EXPECT_TRUE(Main.Calls.isEmpty());
    EXPECT_TRUE(Messages.isEmpty());
    // Ignored links are not treated as errors, so neither a message nor a journal entry may
    // appear.
    EXPECT_TRUE(Journal.errors().isEmpty());

    // The desktop opens web and mail addresses; the object never sees them.
    ASSERT_TRUE(click(QStringLiteral("http:")));
    ASSERT_TRUE(click(QStringLiteral("mailto:")));
    // Both addresses arrive whole and in click order, with the query of the web address intact.
    EXPECT_EQ(Opened.urls, (QList<QUrl>{QUrl(QStringLiteral("http://example.com/x?a=1")),
                                        QUrl(QStringLiteral("mailto:help@example.com"))}));
    EXPECT_TRUE(Main.Calls.isEmpty());
}

// A page from anywhere else gets no figures and its links call nothing.
TEST_F(HtmlViewTest, PagesOutsideTheModuleFolderGetNoCalls)
{
    addFiles(3);
    // Sets up a module folder with a page of its own, so there is a real folder for the two files
    // below to be outside of.
    usePages({{"INDEX.htm", page(QStringLiteral("index"))}});
    const QString outside = m_home->file(QStringLiteral("report.htm"));
    ASSERT_TRUE(zvtest::writeAll(outside, page(kLinks).toUtf8()));
    // A name that only starts like the module folder is outside it too.
    const QString sibling = m_home->file(QStringLiteral("resources/welcome/english2/LINKS.htm"));
    QDir().mkpath(QFileInfo(sibling).absolutePath());
    ASSERT_TRUE(zvtest::writeAll(sibling, page(kLinks).toUtf8()));
    for (const QString &file : {outside, sibling}) {
        show(file);
        EXPECT_FALSE(View->IsModulePage()) << file.toStdString();
        // The placeholder leaves an empty gap, not a zero, although the library holds three files.
        EXPECT_TRUE(View->toPlainText().contains(QStringLiteral("Files: ."))) << file.toStdString();
        ASSERT_TRUE(click(QStringLiteral("BrowseArtist")));
        EXPECT_TRUE(Main.Calls.isEmpty()) << file.toStdString();
        // Web links keep working on outside pages; only calls to the object are held back.
        ASSERT_TRUE(click(QStringLiteral("http:")));
    }
    // One address from each of the two files.
    EXPECT_EQ(Opened.urls.size(), 2);
}

TEST_F(HtmlViewTest, TheTopTenLinksCallBackWithTheirValues)
{
    // The name holds characters that are special in HTML text, in a quoted attribute and in a
    // script string, so it comes back unchanged only if each layer is escaped and then decoded in
    // the right order.
    addFiles(2, QStringLiteral("O'Brien <&> \"Q\""));
    // A file without an artist still gets a row, and its link passes on the bracketed placeholder
    // name.
    addFiles(1, QString());
    show(usePages({{"TOP.htm", page(QStringLiteral("<table><!--zv:Top10Artists('#E8EEF4')--></table>"))}}) +
         QStringLiteral("/TOP.htm"));
    // Two files against one put this artist first, hence the 01.
    EXPECT_TRUE(View->toPlainText().contains(QStringLiteral("01 - O'Brien <&> \"Q\"")));
    ASSERT_TRUE(click(QStringLiteral("BrowseArtist('O")));
    ASSERT_TRUE(click(QStringLiteral("Untitled")));
    EXPECT_EQ(Main.Calls, (QStringList{QStringLiteral("BrowseArtistInDatabase(O'Brien <&> \"Q\")"),
                                       QStringLiteral("BrowseArtistInDatabase([Untitled Artist])")}));
}

TEST_F(HtmlViewTest, AMemberThatFailsIsJournalledAndShown)
{
    show(usePages({{"Y.htm", page(QStringLiteral("<a href=\"JavaScript: window.external.BrowseYear('abc');\">"
                                                 "year</a> <a href=\"JavaScript: window.external."
                                                 "OpenDBEInView('x');\">view</a>"))}}) +
         QStringLiteral("/Y.htm"));
    // Makes the fake main window fail with this text. It notes the call before failing, which is
    // why the call is still listed below.
    Main.Fail = QStringLiteral("'abc' is not a valid integer value");
    ASSERT_TRUE(click(QStringLiteral("BrowseYear")));
    ASSERT_TRUE(click(QStringLiteral("OpenDBEInView")));
    // The second link never gets this far: 'x' cannot be turned into a number, so the object fails
    // before it calls the main window.
    EXPECT_EQ(Main.Calls, QStringList{QStringLiteral("BrowseYearInDatabase(abc)")});
    EXPECT_EQ(Messages, (QStringList{QStringLiteral("'abc' is not a valid integer value"),
                                     QStringLiteral("'x' is not a valid integer value")}));
    // Both failures are journalled, whether they came from the main window or from the argument.
    EXPECT_EQ(Journal.errors().size(), 2);
}

TEST_F(HtmlViewTest, ATipLinkShowsThePageAgainWithTheNextTip)
{
    const QString folder = usePages(
        {{"TIP.htm",
          page(QStringLiteral("<p>Tip: <!--zv:InitializeTOD()--></p>"
                              "<p><a href=\"JavaScript: window.external.NextTOD();\">next</a> "
                              "<a href=\"JavaScript: window.external.PrevTOD();\">previous</a></p>"))}});
    show(folder + QStringLiteral("/TIP.htm"));
    // The first tip is not fixed, so the test reads its index and works out the rest from there.
    const int first = ZvGlobal()->TipIndex();
    // Indexes run from 0 to 28 and the texts are numbered from 1 to 29, so index 28 belongs to
    // text 29.
    const auto tip = [](int index) {
        return TTranslationEngine::Create()->GetText(QStringLiteral("Quick Tips"), index + 1);
    };
    EXPECT_TRUE(View->toPlainText().contains(tip(first)));
    ASSERT_TRUE(click(QStringLiteral("NextTOD")));
    // The remainder takes the last index back to the start: (28 + 1) % 29 is 0.
    EXPECT_EQ(ZvGlobal()->TipIndex(), (first + 1) % 29);
    EXPECT_TRUE(View->toPlainText().contains(tip((first + 1) % 29)));
    ASSERT_TRUE(click(QStringLiteral("PrevTOD")));
    ASSERT_TRUE(click(QStringLiteral("PrevTOD")));
    // One step forward and two back leave the tip one before the first. Adding 28 instead of
    // subtracting 1 keeps the value from going negative: a first index of 0 gives 28.
    EXPECT_EQ(ZvGlobal()->TipIndex(), (first + 28) % 29);
    EXPECT_TRUE(View->toPlainText().contains(tip((first + 28) % 29)));
    // Back goes to where the page was before, not to an earlier tip's copy of it.
    EXPECT_FALSE(View->isBackwardAvailable());
}

// The page's own "Add files to the library": once the assistant is done, the page
// shows the library's new figures, and its tip stays.
TEST_F(HtmlViewTest, AfterItsCommandAddedFilesThePageShowsTheNewFigures)
{
    addFiles(3);
    show(usePages({{"ADD.htm", page(QStringLiteral(
                                       "<p>Files: <b><!--zv:NumberOfDBRecords()--></b>.</p>"
                                       "<p>Tip: <!--zv:InitializeTOD()--></p>"
                                       "<p><a href=\"JavaScript: window.external.BrowseToView('ADD_DB');\">add</a></p>"))}}) +
         QStringLiteral("/ADD.htm"));
    ASSERT_TRUE(View->toPlainText().contains(QStringLiteral("Files: 3.")));
    // Read before the click, because the page must still show this same tip after it has been
    // filled again.
    const QString tip = TTranslationEngine::Create()->GetText(QStringLiteral("Quick Tips"), ZvGlobal()->TipIndex() + 1);
    // Plays the part of the assistant: the files arrive while the link's call is still running, so
    // the page has to be filled again after the call returns. 3 and 15 make the 18 expected below.
    Main.OnAddToDatabase = [this] { addFiles(15); };
    ASSERT_TRUE(click(QStringLiteral("ADD_DB")));
    EXPECT_EQ(Main.Calls, QStringList{QStringLiteral("RunAddToDatabaseAssistant")});
    EXPECT_TRUE(View->toPlainText().contains(QStringLiteral("Files: 18."))) << View->toPlainText().toStdString();
    // Filling the page again must not run the tip placeholder as a fresh choice, or the tip could
    // change under the reader.
    EXPECT_TRUE(View->toPlainText().contains(tip));
    EXPECT_FALSE(View->isBackwardAvailable());
}

TEST_F(HtmlViewTest, LinksBetweenPagesAndMissingPages)
{
    // The first page also links to C.htm, which is deliberately not written.
    const QString folder =
        usePages({{"A.htm", page(QStringLiteral("<a href=\"B.htm\">to b</a> "
                                                "<a href=\"C.htm\">to c</a>"))},
                  {"B.htm", page(QStringLiteral("page b <!--zv:NumberOfDBRecords()-->"))}});
    show(folder + QStringLiteral("/A.htm"));
    ASSERT_TRUE(click(QStringLiteral("B.htm")));
    // The relative link is resolved against the folder of the page it stands on.
    EXPECT_EQ(View->source(), QUrl::fromLocalFile(folder + QStringLiteral("/B.htm")));
    // Pages reached through a link have their placeholders filled too; the library is empty here,
    // so the figure is 0.
    EXPECT_TRUE(View->toPlainText().contains(QStringLiteral("page b 0")));
    // Back to the first page, as only that one has the link to the missing page.
    View->backward();
    ASSERT_TRUE(click(QStringLiteral("C.htm")));
    EXPECT_TRUE(View->toPlainText().contains(QStringLiteral("could not be found")))
        << View->toPlainText().toStdString();

    // A module address without folder or file extension has to lead to the B.htm written above.
    View->Navigate(THtmlView::PageAddress(QStringLiteral("/HTT/B")));
    EXPECT_TRUE(View->toPlainText().contains(QStringLiteral("page b")));
    // In turn: a page that does not exist, an address without the HTT part, one that climbs out
    // with dots, and a plain relative path. The last two name a page that does exist, so they must
    // fail because of the form of the address.
    for (const char *address :
         {"res://english.res/HTT/NOPE", "res://english.res/NOPE", "res://../../x/HTT/B", "relative/B.htm"}) {
        View->Navigate(QLatin1String(address));
        EXPECT_TRUE(View->toPlainText().contains(QStringLiteral("could not be found"))) << address;
    }
}

TEST_F(HtmlViewTest, RightClickShowsNoMenu)
{
    show(usePages({{"A.htm", page(QStringLiteral("<p>some text to click on</p>"))}}) +
         QStringLiteral("/A.htm"));
    bool menuShown = false;
    // Set up before the event is sent, because a menu could block inside that call. If one is open
    // after 50 ms it is noted and closed, so the test fails instead of hanging.
    QTimer::singleShot(50, [&menuShown] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10),
                            View->viewport()->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(View->viewport(), &event);
    // The wait outlasts the 50 ms timer. Without it the flag would be read too early, and the
    // timer would fire after the local variable it refers to is gone.
    QTest::qWait(100);
    EXPECT_FALSE(menuShown);
}

TEST_F(HtmlViewTest, PrintsEveryPageOfALongPage)
{
    QString body;
    // Three hundred paragraphs are far more than one sheet holds, so a printout that stopped after
    // the first page would show.
    for (int i = 0; i < 300; ++i)
        body += QStringLiteral("<p>Line %1 of the long page</p>").arg(i);
    show(usePages({{"LONG.htm", page(body)}}) + QStringLiteral("/LONG.htm"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_home->file(QStringLiteral("page.pdf"));
    printer.setOutputFileName(pdf);
    View->PrintPage(&printer);
    const QByteArray bytes = zvtest::readAll(pdf);
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    // Counts the page objects in the file. The character after the word matters: without it the
    // page tree's "/Type /Pages" would be counted as well.
    EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 5);
    // The margins are read back from the printer that was passed in. 19.05 mm is three quarters of
    // an inch, 0.75 * 25.4.
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    EXPECT_NEAR(margins.left(), 19.05, 0.01);
    EXPECT_NEAR(margins.bottom(), 19.05, 0.01);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
}
