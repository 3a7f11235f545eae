// The welcome page window over the program's own pages: what it shows of the
// library, its links to the views, the pages the events show, its buttons and
// its place in the view registry.
#include "WelcomeTestSupport.h"

#include "mainwindow/gui/StartPageForm.h"
#include "mainwindow/gui/ViewManager.h"

#include "foundation/core/VersionText.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

class StartPageFormTest : public welcometest::WelcomeTest {
protected:
    // Shows the form and lets Qt deliver the pending events, so that links can be clicked where
    // they are laid out. The caller holds the form in a local variable, which ends before the
    // fixture's Main that the form's operations call.
    std::unique_ptr<TStartPageForm> open()
    {
        std::unique_ptr<TStartPageForm> form = CreateStartPageForm(&Main, Main.StartPageCalls());
        form->show();
        QApplication::processEvents();
        return form;
    }

    // Compares by bare file name, so the tests do not depend on the folder the pages are read
    // from.
    static QString pageName(const TStartPageForm &form)
    {
        return QFileInfo(form.EmbeddedWB->source().toLocalFile()).fileName();
    }
};

} // namespace

TEST_F(StartPageFormTest, ShowsTheWelcomePageOfTheLibrary)
{
    // Added before the page opens, so the count in its text has to come from the library: three
    // rows, "3 files".
    addFiles(3);
    const std::unique_ptr<TStartPageForm> form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Welcome To Zelvar 2"));
    EXPECT_EQ(form->TopCaptionPanel->text(), QStringLiteral("Welcome to Zelvar 2"));
    EXPECT_EQ(form->BuildLabel->text(), GetProgramVersionText());
    EXPECT_EQ(pageName(*form), QStringLiteral("INDEX.htm"));
    EXPECT_TRUE(form->EmbeddedWB->IsModulePage());
    const QString text = form->EmbeddedWB->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Your library holds 3 files"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("zv:")));
    // Read after the page has opened, so it is the index in force with the page on show. The
    // text's number is one higher than the index: index 4 would mean text 5.
    const int tip = ZvGlobal()->TipIndex();
    EXPECT_TRUE(text.contains(TTranslationEngine::Create()->GetText(QStringLiteral("Quick Tips"), tip + 1)));
    QStringList buttons;
    // Separators are actions of the toolbar too and would put extra entries between the button
    // names.
    for (QAction *action : form->ToolBar->actions())
        if (!action->isSeparator())
            buttons << action->text();
    EXPECT_EQ(buttons, (QStringList{"Back", "Next", "Home", "Print"}));
}

// Start working with the explorer: 60, then the main window's 62, and the page
// closes, leaving the main window with its explorer.
TEST_F(StartPageFormTest, StartWorkingWithTheExplorerClosesThePage)
{
    struct Case {
        const char *link;
        std::vector<quint8> events;
    };
    // Each link closes its page, so each round opens a new form and starts a new recorder; the
    // events of the first explorer cannot count for the second.
    for (const Case &c : {Case{"'STARTWORKING_AFE'", {60, 62}}, Case{"'STARTWORKING_DBE'", {61, 63}}}) {
        // Registered before the page, the recorder sees the page's event before the one it answers with.
        viewtest::EventRecorder events;
        const std::unique_ptr<TStartPageForm> form = open();
        ASSERT_TRUE(welcometest::clickLink(*form->EmbeddedWB, QLatin1String(c.link)));
        QApplication::processEvents();
        EXPECT_EQ(events.Events, c.events) << c.link;
        EXPECT_FALSE(form->isVisible()) << c.link;
        EXPECT_EQ(Main.GetViewKind(), 1);
    }
}

TEST_F(StartPageFormTest, LinksShowTheExplorersPagesAndTheStatistics)
{
    // Both files share artist, album, genre and year, so the statistics have a single entry of
    // each kind: "01 - Ann" and "1 years listed." for two files.
    addFiles(2, QStringLiteral("Ann"), QStringLiteral("One"), QStringLiteral("Jazz"), 1999);
    const std::unique_ptr<TStartPageForm> form = open();
    struct Case {
        const char *link;
        const char *page;
    };
    for (const Case &c :
         {Case{"'AFE'", "INDEXAFE.htm"}, Case{"'DBE'", "INDEXDBE.htm"}, Case{"'DBSTAT'", "DBSTAT.htm"}}) {
        // clickLink searches only the page on show, and the previous round left another page
        // there, so each round first goes back to the page that has these links.
        form->actHome->trigger();
        ASSERT_TRUE(welcometest::clickLink(*form->EmbeddedWB, QLatin1String(c.link))) << c.link;
        EXPECT_EQ(pageName(*form), QLatin1String(c.page)) << c.link;
    }
    // DBSTAT comes last in the loop, so its page is still on show and can be read without opening
    // it again.
    const QString stats = form->EmbeddedWB->toPlainText();
    EXPECT_TRUE(stats.contains(QStringLiteral("01 - Ann"))) << stats.toStdString();
    EXPECT_TRUE(stats.contains(QStringLiteral("1 years listed."))) << stats.toStdString();
    // Matches by part of the address, so the first genre link is clicked; Jazz is the only genre
    // in the library, which fixes the expected argument.
    ASSERT_TRUE(welcometest::clickLink(*form->EmbeddedWB, QStringLiteral("BrowseGenre")));
    EXPECT_EQ(Main.Calls, QStringList{QStringLiteral("BrowseGenreInDatabase(Jazz)")});

    // The dot matters in this search: "INDEX.htm" does not match INDEXAFE.htm or INDEXDBE.htm.
    ASSERT_TRUE(welcometest::clickLink(*form->EmbeddedWB, QStringLiteral("INDEX.htm")));
    EXPECT_EQ(pageName(*form), QStringLiteral("INDEX.htm"));
    ASSERT_TRUE(welcometest::clickLink(*form->EmbeddedWB, QStringLiteral("'DBE'")));
    ASSERT_TRUE(welcometest::clickLink(*form->EmbeddedWB, QStringLiteral("OpenDBEInView(2)")));
    ASSERT_TRUE(welcometest::clickLink(*form->EmbeddedWB, QStringLiteral("'ADD_DB'")));
    // mid(1) skips the BrowseGenreInDatabase call checked above, as Calls keeps growing through
    // the whole test.
    EXPECT_EQ(Main.Calls.mid(1), (QStringList{"OpenDatabaseSubView(2)", "RunAddToDatabaseAssistant"}));
}

TEST_F(StartPageFormTest, BackNextAndHome)
{
    const std::unique_ptr<TStartPageForm> form = open();
    form->actPrevious->trigger(); // nothing before the first page
    EXPECT_EQ(pageName(*form), QStringLiteral("INDEX.htm"));
    // The two events build the history INDEX, INDEXAFE, INDEXDBE without a click, which the Back
    // and Next steps below then walk.
    EventManager().Broadcast(ZvEvent::WelcomeFileExplorer);
    EventManager().Broadcast(ZvEvent::WelcomeDatabaseExplorer);
    EXPECT_EQ(pageName(*form), QStringLiteral("INDEXDBE.htm"));
    form->actPrevious->trigger();
    EXPECT_EQ(pageName(*form), QStringLiteral("INDEXAFE.htm"));
    // The first step returns to INDEXDBE; the second finds no later page and must leave it there.
    form->actNext->trigger();
    form->actNext->trigger(); // nothing after the last
    EXPECT_EQ(pageName(*form), QStringLiteral("INDEXDBE.htm"));
    EventManager().Broadcast(ZvEvent::WelcomeDatabaseStatistics);
    EXPECT_EQ(pageName(*form), QStringLiteral("DBSTAT.htm"));
    form->actHome->trigger();
    EXPECT_EQ(pageName(*form), QStringLiteral("INDEX.htm"));
    // Events of others change nothing.
    EventManager().Broadcast(ZvEvent::WelcomeTutorial);
    EventManager().Broadcast(ZvEvent::ShowFileExplorer);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(pageName(*form), QStringLiteral("INDEX.htm"));
}

TEST_F(StartPageFormTest, RegisteredAsAViewOnlyWhileItExists)
{
    // Counts are taken before the page exists and compared as differences, since the test
    // environment may have views and listeners of its own.
    const int views = ViewManager().Count();
    const int listeners = EventManager().Count();
    // The second round shows that a page that has gone leaves nothing behind to hinder the next
    // one from registering under the same name.
    for (int round = 0; round < 2; ++round) {
        {
            // The inner block ends the form's life before the checks that its view and its
            // listener are gone.
            const std::unique_ptr<TStartPageForm> form = open();
            TView *view = ViewManager().FindView(QStringLiteral("Start Page"));
            ASSERT_NE(view, nullptr) << round;
            EXPECT_EQ(view->Control, form.get());
            EXPECT_EQ(ViewManager().Count(), views + 1);
            // Registering the view must not make it the current one.
            EXPECT_NE(ViewManager().GetCurrentViewName(), QStringLiteral("Start Page"));
            EXPECT_EQ(EventManager().Count(), listeners + 1);
        }
        EXPECT_EQ(ViewManager().FindView(QStringLiteral("Start Page")), nullptr) << round;
        EXPECT_EQ(ViewManager().Count(), views);
        EXPECT_EQ(EventManager().Count(), listeners);
    }
}

// What the main window's welcome-page command is handed: the page for the window
// that asks, with its operations.
TEST_F(StartPageFormTest, TheFactoryOfTheMainWindow)
{
    // The signature knows only a plain QWidget, so whether the asking window offers the operations
    // has to be found out from the widget at run time.
    const std::function<std::unique_ptr<QDialog>(QWidget *)> factory =
        CreateStartPageFormFor<welcometest::WelcomeMainForm>;
    std::unique_ptr<QDialog> page = factory(&Main);
    ASSERT_NE(page, nullptr);
    // Without a Qt parent the unique_ptr is the only owner; a parent would delete the dialog as
    // well.
    EXPECT_EQ(page->parent(), nullptr);
    page->show();
    auto *form = qobject_cast<TStartPageForm *>(page.get());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(welcometest::clickLink(*form->EmbeddedWB, QStringLiteral("'ADD_DB'")));
    EXPECT_EQ(Main.Calls, QStringList{QStringLiteral("RunAddToDatabaseAssistant")});

    // A plain QWidget has none of the main window's operations. The page still opens for it, and a
    // click on such a link shows a message instead of calling anything.
    QWidget stranger;
    const std::unique_ptr<QDialog> other = factory(&stranger);
    other->show();
    ASSERT_TRUE(welcometest::clickLink(*qobject_cast<TStartPageForm *>(other.get())->EmbeddedWB,
                                       QStringLiteral("'ADD_DB'")));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("RunAddToDatabaseAssistant is not available.")});
}

TEST_F(StartPageFormTest, BrowseDatabaseOpensTheSubView)
{
    const std::unique_ptr<TStartPageForm> form = open();
    // The kind is passed on unchanged, 1 here, just as a link's OpenDBEInView(2) arrives as 2.
    form->BrowseDatabase(1);
    EXPECT_EQ(Main.Calls, QStringList{QStringLiteral("OpenDatabaseSubView(1)")});
    // Main does offer OpenDatabaseSubView, but the form is handed an empty set of calls. It must
    // go by that set and not by the window, so the user gets the message.
    TStartPageForm bare(&Main, {});
    bare.BrowseDatabase(0);
    EXPECT_EQ(Messages, QStringList{QStringLiteral("OpenDatabaseSubView is not available.")});
}
