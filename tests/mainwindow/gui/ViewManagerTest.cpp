/*
 * Tests how TViewManager swaps main views inside a host window: docking the view, lending its tool
 * bar to a strip, filling the host menus and setting the side bar, filter and summary parts. Two
 * like views, AFE and DBE, are registered in a window that owns them, and tests switch between
 * them by name. Showing a view that is already current does nothing unless forced, so tests go
 * through the other view when they need a full show. A hidden view and its tool bar return to
 * their own parents. The last tests check the events, sizes and filter bar of the view itself.
 */
#include "ViewTestSupport.h"

#include "controls/CaptionPanel.h"
#include "mainwindow/gui/MainViewBaseFrame.h"
#include "mainwindow/gui/QuickFilterFrame.h"
#include "mainwindow/gui/SummaryFrame.h"
#include "mainwindow/gui/ViewManager.h"

#include "controls/CLVSpeedButton.h"
#include "controls/ImageList.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// A main view with two tool-bar buttons and File, Edit and Tools menus of its
// own; the File menu has a sub-menu with a sub-menu.
class TTestMainView : public TMainViewBaseFrame {
public:
    // Each object name starts with the prefix, so a menu entry found in a host tells which view it
    // came from.
    TTestMainView(QWidget *owner, QWidget *toolbarHost, const QString &prefix)
        : TMainViewBaseFrame(owner, nullptr, nullptr, toolbarHost)
    {
        setObjectName(prefix + QStringLiteral("View"));
        for (const char *name : {"One", "Two"})
            FrameToolBar->addAction(action(prefix + QLatin1String(name)));
        FileEmbedMenu = menu(prefix + QStringLiteral("FileEmbedMenu"));
        FileEmbedMenu->addAction(action(prefix + QStringLiteral("Open")));
        QMenu *sub = menu(prefix + QStringLiteral("Export"));
        sub->addAction(action(prefix + QStringLiteral("AsText")));
        QMenu *deeper = menu(prefix + QStringLiteral("AsList"));
        deeper->addAction(action(prefix + QStringLiteral("M3U")));
        // The nesting is Export, then AsList, then M3U, which makes the manager copy sub-menus at
        // more than one depth.
        sub->addMenu(deeper);
        FileEmbedMenu->addMenu(sub);
        EditEmbedMenu = menu(prefix + QStringLiteral("EditEmbedMenu"));
        EditEmbedMenu->addAction(action(prefix + QStringLiteral("SelectAll")));
        ToolsEmbedMenu = menu(prefix + QStringLiteral("ToolsEmbedMenu"));
        ToolsEmbedMenu->addAction(action(prefix + QStringLiteral("Check")));
    }
    // The base class requires these three, but the tests need nothing from them.
    void InitializeView() override {}
    void PrepareClose() override {}
    void ApplySettings() override {}

    // The menus are children of the view and go with it. The manager gets these pointers at
    // registration.
    QMenu *FileEmbedMenu;
    QMenu *EditEmbedMenu;
    QMenu *ToolsEmbedMenu;

private:
    QAction *action(const QString &name)
    {
        // With a picture the tool buttons have an icon whose size can follow the small-icons
        // setting.
        QPixmap picture(32, 32);
        picture.fill(Qt::darkCyan);
        auto *a = new QAction(QIcon(picture), name, this);
        a->setObjectName(name);
        return a;
    }
    QMenu *menu(const QString &name)
    {
        // The object name matters more than the title here: copies of sub-menus are named after
        // it, and the error for a duplicate reports it.
        auto *m = new QMenu(name, this);
        m->setObjectName(name);
        return m;
    }
};

// Counts how often a widget is hidden and shown.
class VisibilityCounter : public QObject {
public:
    int Hides = 0;
    int Shows = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            ++Hides;
        if (event->type() == QEvent::Show)
            ++Shows;
        // Returning false lets the event go on to the widget, so counting does not change what it
        // does.
        return false;
    }
};

// Every action name under the menu, sub-menus first by their own name.
QStringList tree(const QMenu *menu, const QString &indent = QString())
{
    // Walks the entries in menu order. A sub-menu adds its own name and then its content two
    // spaces deeper, so M3U two levels down comes out with four spaces before it.
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (QMenu *sub = a->menu()) {
            out << indent + sub->objectName();
            out << tree(sub, indent + QStringLiteral("  "));
        } else {
            out << indent + a->objectName();
        }
    }
    return out;
}

// Fixture with a window that has a tool-bar strip above a client area, three host menus and the
// two registered views.
class ViewManagerTest : public listtest::ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        auto *layout = new QVBoxLayout(m_window.get());
        m_toolbarHost = new QWidget(m_window.get());
        m_toolbarHost->setObjectName(QStringLiteral("ToolbarHostPanel"));
        m_client = new QWidget(m_window.get());
        m_client->setObjectName(QStringLiteral("ClientPanel"));
        layout->addWidget(m_toolbarHost);
        layout->addWidget(m_client, 1);
        // Goes over the addresses of the three members, so each one gets its own menu, owned by
        // the window.
        for (QMenu **host : {&m_file, &m_edit, &m_tools})
            *host = new QMenu(m_window.get());
        // The host is set before a view is registered or shown, since a view needs somewhere to
        // go.
        m_manager.SetHost(m_client, m_toolbarHost, m_file, m_edit, m_tools);
        m_afe = new TTestMainView(m_window.get(), m_toolbarHost, QStringLiteral("AFE"));
        m_dbe = new TTestMainView(m_window.get(), m_toolbarHost, QStringLiteral("DBE"));
        for (TTestMainView *view : {m_afe, m_dbe}) {
            // The views are children of the window and would appear together with it. Hiding them
            // explicitly keeps them hidden until the manager shows them.
            view->hide();
            // Cutting the four letters of "View" turns "AFEView" into the registered name "AFE".
            m_manager.RegisterView(view, view->objectName().chopped(4), false, view->FileEmbedMenu,
                                   view->EditEmbedMenu, view->ToolsEmbedMenu);
        }
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void TearDown() override
    {
        // The manager is a member and outlives the window. HideAll() gives the tool bars back and
        // empties the list of views, so nothing in the manager points to widgets that the next
        // line destroys.
        m_manager.HideAll();
        m_window.reset();
        ListTest::TearDown();
    }

    void show(const QString &name, bool sidebar = true, bool filter = true, bool summary = true,
              int width = 280)
    {
        m_manager.ShowView(name, sidebar, filter, summary, width);
        // Lets pending layout and resize events run, so widths and positions can be read right
        // after the call.
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> m_window;
    // Plain pointers from here on, apart from the manager: the window owns these widgets and
    // menus.
    QWidget *m_toolbarHost = nullptr;
    QWidget *m_client = nullptr;
    QMenu *m_file = nullptr;
    QMenu *m_edit = nullptr;
    QMenu *m_tools = nullptr;
    TViewManager m_manager;
    TTestMainView *m_afe = nullptr;
    TTestMainView *m_dbe = nullptr;
};

TEST_F(ViewManagerTest, ShowingAViewDocksItHostsItsToolbarAndSetsItsParts)
{
    // The filter is off here and the summary on; the second view gets the opposite, so each part
    // is seen in both states.
    show(QStringLiteral("AFE"), true, false, true, 280);
    EXPECT_EQ(m_manager.GetCurrentViewName(), QStringLiteral("AFE"));
    // A side bar that has its designed width keeps it.
    EXPECT_EQ(m_afe->SideBarWidth(), TMainViewBaseFrame::kDesignedSideBarWidth);
    EXPECT_EQ(m_afe->MainSplitter->sizes().value(0), TMainViewBaseFrame::kDesignedSideBarWidth);
    EXPECT_EQ(m_afe->parentWidget(), m_client);
    EXPECT_TRUE(m_afe->isVisible());
    EXPECT_TRUE(m_manager.FindView(QStringLiteral("AFE"))->Shown);
    EXPECT_EQ(m_afe->FrameToolBar->parentWidget(), m_toolbarHost);
    EXPECT_TRUE(m_afe->FrameToolBar->isVisible());
    EXPECT_TRUE(m_afe->IsToolbarHosted());
    EXPECT_GT(m_toolbarHost->width(), 0);
    EXPECT_EQ(m_toolbarHost->width(), m_afe->FitToolbar());
    // The two parts are switched off in different ways: the filter bar is hidden, while the
    // summary gets a height of 0.
    EXPECT_FALSE(m_afe->QuickFilterFrame->isVisible());
    EXPECT_EQ(m_afe->SummaryFrame->height(), TSummaryFrame::kHeight);

    // The next view takes the place and the tool-bar strip; the first keeps its tool bar at home.
    show(QStringLiteral("DBE"), false, true, false);
    EXPECT_FALSE(m_afe->isVisible());
    // The view goes back to the window it was created in, not just out of sight, and its tool bar
    // leaves the strip so that the next one has it alone.
    EXPECT_EQ(m_afe->parentWidget(), m_window.get());
    EXPECT_EQ(m_afe->FrameToolBar->parentWidget(), m_afe);
    EXPECT_FALSE(m_afe->FrameToolBar->isVisible());
    EXPECT_FALSE(m_manager.FindView(QStringLiteral("AFE"))->Shown);
    EXPECT_EQ(m_dbe->FrameToolBar->parentWidget(), m_toolbarHost);
    EXPECT_TRUE(m_dbe->IsSideBarCollapsed());
    EXPECT_TRUE(m_dbe->QuickFilterFrame->isVisible());
    EXPECT_EQ(m_dbe->SummaryFrame->height(), 0);
}

TEST_F(ViewManagerTest, TheCurrentViewAgainChangesNothingUnlessForced)
{
    // A width of 280 counts as open, so the 100 asked for in the next line is not used.
    m_afe->SetSideBarWidth(280);
    show(QStringLiteral("AFE"), true, true, true, 100);
    // Installed after the first show, so the counts start at 0 for the repeated calls.
    VisibilityCounter counter;
    m_afe->installEventFilter(&counter);

    // Each argument asks for the opposite of what is shown, so a call that was carried out in any
    // part would be seen.
    show(QStringLiteral("AFE"), false, false, false, 0);
    EXPECT_EQ(m_afe->SideBarWidth(), 280);
    EXPECT_TRUE(m_afe->QuickFilterFrame->isVisible());
    EXPECT_EQ(m_afe->SummaryFrame->height(), TSummaryFrame::kHeight);
    EXPECT_EQ(counter.Hides, 0);

    // When forced, the view goes through one full hide and show, and the new settings apply. The
    // flag stays set until it is cleared, so it is put back at once.
    m_manager.ForceShow = true;
    show(QStringLiteral("AFE"), false, false, false, 0);
    m_manager.ForceShow = false;
    EXPECT_EQ(counter.Hides, 1);
    EXPECT_EQ(counter.Shows, 1);
    EXPECT_TRUE(m_afe->isVisible());
    EXPECT_TRUE(m_afe->IsSideBarCollapsed());
    EXPECT_FALSE(m_afe->QuickFilterFrame->isVisible());
    EXPECT_EQ(m_afe->SummaryFrame->height(), 0);
    m_afe->removeEventFilter(&counter);
}

TEST_F(ViewManagerTest, AnUnknownNameHidesTheCurrentViewAndLeavesNone)
{
    show(QStringLiteral("AFE"));
    show(QStringLiteral("afe")); // names compare exactly
    // A failed lookup does not keep the old view: it is undocked first, and then nothing is
    // current.
    EXPECT_EQ(m_manager.GetCurrentViewName(), QString());
    EXPECT_EQ(m_manager.CurrentView(), nullptr);
    EXPECT_FALSE(m_afe->isVisible());
    EXPECT_FALSE(m_afe->IsToolbarHosted());
    EXPECT_FALSE(m_manager.FindView(QStringLiteral("AFE"))->Shown);
    // Showing it again works from scratch.
    show(QStringLiteral("AFE"));
    EXPECT_TRUE(m_afe->isVisible());
}

TEST_F(ViewManagerTest, UnregisteringAShownViewHidesItFirst)
{
    show(QStringLiteral("DBE"));
    m_manager.UnregisterView(QStringLiteral("DBE"));
    // The record is gone, but the widget still lives and is back with its owner. Unregistering
    // does not delete the view.
    EXPECT_EQ(m_manager.FindView(QStringLiteral("DBE")), nullptr);
    EXPECT_EQ(m_manager.IndexOfView(QStringLiteral("AFE")), 0);
    EXPECT_EQ(m_manager.GetCurrentViewName(), QString());
    EXPECT_FALSE(m_dbe->isVisible());
    EXPECT_EQ(m_dbe->parentWidget(), m_window.get());
    EXPECT_EQ(m_dbe->FrameToolBar->parentWidget(), m_dbe);
    m_manager.UnregisterView(QStringLiteral("nothing")); // no such view: nothing happens
    EXPECT_EQ(m_manager.Count(), 1);
}

TEST_F(ViewManagerTest, ANarrowSideBarOpensAtTheRequestedWidthAWideOneKeepsItsWidth)
{
    struct Case {
        int before;
        int after;
    };
    // The limit lies between 6 and 7: a width up to 6 counts as closed and gets the requested 280,
    // while 7 is kept even though it is hardly visible.
    for (const Case c : {Case{5, 280}, Case{0, 280}, Case{6, 280}, Case{7, 7}, Case{200, 200}}) {
        // AFE must not be the current view when its width is set, or the second show would be
        // skipped as a repeat.
        show(QStringLiteral("DBE"));
        m_afe->SetSideBarWidth(c.before);
        ASSERT_EQ(m_afe->SideBarWidth(), c.before);
        show(QStringLiteral("AFE"), true, true, true, 280);
        EXPECT_EQ(m_afe->SideBarWidth(), c.after) << c.before;
        // The splitter gives it the room, as far as the side bar's minimum allows.
        EXPECT_EQ(m_afe->MainSplitter->sizes().value(0),
                  qMax(c.after, m_afe->LeftrmPanel->minimumSizeHint().width()));
    }
}

TEST_F(ViewManagerTest, ShowingDBEAfterAFELeavesOnlyDBEItemsInTheHostMenus)
{
    show(QStringLiteral("AFE"));
    // The copy of a sub-menu is named after its source with the view name added, so AFEExport
    // becomes "AFEExportAFE". Actions are not copied and keep their names.
    EXPECT_EQ(tree(m_file),
              (QStringList{"AFEOpen", "AFEExportAFE", "  AFEAsText", "  AFEAsListAFE", "    AFEM3U"}));
    show(QStringLiteral("DBE"));
    EXPECT_EQ(tree(m_file),
              (QStringList{"DBEOpen", "DBEExportDBE", "  DBEAsText", "  DBEAsListDBE", "    DBEM3U"}));
    EXPECT_EQ(tree(m_edit), QStringList{"DBESelectAll"});
    EXPECT_EQ(tree(m_tools), QStringList{"DBECheck"});
    // The leaves are the view's own actions; the sub-menus are copies with the look of the source.
    EXPECT_EQ(m_file->actions().value(0), m_dbe->findChild<QAction *>(QStringLiteral("DBEOpen")));
    QMenu *copy = m_file->actions().value(1)->menu();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, m_dbe->findChild<QMenu *>(QStringLiteral("DBEExport")));
    EXPECT_EQ(copy->title(), QStringLiteral("DBEExport"));
    EXPECT_TRUE(m_file->menuAction()->isVisible());
    // A view without menus leaves the hosts as they are.
    QWidget plain;
    m_manager.RegisterView(&plain, QStringLiteral("Start Page"), true);
    show(QStringLiteral("Start Page"));
    EXPECT_EQ(tree(m_edit), QStringList{"DBESelectAll"});
    // The manager must forget the local widget before it goes out of scope at the end of the test.
    m_manager.UnregisterView(QStringLiteral("Start Page"));
}

TEST_F(ViewManagerTest, TheSameItemTwiceInOneHostIsAnError)
{
    // A sub-menu that holds itself would be copied without end.
    QMenu *loop = m_afe->findChild<QMenu *>(QStringLiteral("AFEAsList"));
    ASSERT_NE(loop, nullptr);
    // Now AFEExport holds AFEAsList, which holds AFEExport again. The copy meets the second
    // AFEExport in the same host and stops with an error that gives the source name without the
    // added view name.
    loop->addMenu(m_afe->findChild<QMenu *>(QStringLiteral("AFEExport")));
    try {
        show(QStringLiteral("AFE"));
        FAIL() << "no error";
    } catch (const EViewManagerError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Duplicate embedded menu items AFEExport"));
    }
}

TEST_F(ViewManagerTest, AFormShownAsAViewLosesItsFrame)
{
    TViewManager sub;
    // A manager for sub-views needs only a client area; it has no tool-bar strip and no menus. Its
    // host is the side bar of AFE.
    sub.SetHost(m_afe->SideBarHostPanel());
    auto form = std::make_unique<QWidget>();
    form->setWindowTitle(QStringLiteral("Search"));
    ASSERT_TRUE(form->isWindow());
    sub.RegisterView(form.get(), QStringLiteral("DBE Search View"), true);
    // AFE is shown first, because a form inside its side bar cannot be visible while the view
    // around it is hidden.
    show(QStringLiteral("AFE"));
    sub.ShowView(QStringLiteral("DBE Search View"), false, false, false, 0);
    EXPECT_FALSE(form->isWindow());
    EXPECT_EQ(form->parentWidget(), m_afe->SideBarHostPanel());
    EXPECT_TRUE(form->isVisible());
    // Hidden again it goes back to no owner, still without a frame.
    sub.HideAll();
    // With no parent left, the form belongs to its unique_ptr alone again.
    EXPECT_EQ(form->parentWidget(), nullptr);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    // HideAll() also drops the registrations, unlike an ordinary change of view.
    EXPECT_EQ(sub.Count(), 0);
    // Every view record has its own manager for sub-views.
    EXPECT_NE(m_manager.FindView(QStringLiteral("AFE"))->GetSubViewManager(), nullptr);
    EXPECT_NE(m_manager.FindView(QStringLiteral("AFE"))->GetSubViewManager(),
              m_manager.FindView(QStringLiteral("DBE"))->GetSubViewManager());
}

TEST_F(ViewManagerTest, TheTogglesAndCaptionButtonsPostTheirEvents)
{
    show(QStringLiteral("AFE"));
    // The recorder starts after the view is shown, so events from showing it are not in the list.
    // The same three events are expected from the close buttons and from the actions, in the order
    // they are used.
    viewtest::EventRecorder events;
    QTest::mouseClick(m_afe->SummaryFrame->SummaryPanel->CloseButton(), Qt::LeftButton);
    QTest::mouseClick(m_afe->QuickFilterFrame->QuickSearchFECaptionPanel->CloseButton(), Qt::LeftButton);
    QTest::mouseClick(m_afe->CloseFrameSpeedButton, Qt::LeftButton);
    EXPECT_EQ(events.Events, (std::vector<quint8>{ZvEvent::ToggleSummaryPanel, ZvEvent::ToggleQuickFilter,
                                                  ZvEvent::ToggleSidebar}));
    events.Clear();
    m_afe->actToggleSummary->trigger();
    m_afe->actToggleQuickFilter->trigger();
    m_afe->actToggleSidebar->trigger();
    EXPECT_EQ(events.Events, (std::vector<quint8>{ZvEvent::ToggleSummaryPanel, ZvEvent::ToggleQuickFilter,
                                                  ZvEvent::ToggleSidebar}));
}

TEST_F(ViewManagerTest, ResizingTheSideBarTellsItsStateAndPlacesTheCloseButton)
{
    show(QStringLiteral("AFE"));
    // The margin is taken off the width of the side bar: at 300 the panel is 300 - 60 = 240 wide,
    // and the button ends at its right edge.
    m_afe->SetCloseButtonMargin(60);
    viewtest::EventRecorder events;
    m_afe->SetSideBarWidth(300);
    QApplication::processEvents();
    // One change of width may be reported more than once, so at least one event is required and
    // the last text counts. The ASSERT also keeps constLast() from being called on an empty list.
    ASSERT_GE(events.Count(ZvEvent::SidebarVisibility), 1);
    EXPECT_EQ(events.Texts.constLast(), QStringLiteral("Visible"));
    EXPECT_EQ(m_afe->CloseLayoutPanel->width(), 300 - 60);
    EXPECT_EQ(m_afe->CloseFrameSpeedButton->x(), 300 - 60 - m_afe->CloseFrameSpeedButton->width());

    events.Clear();
    m_afe->SetSideBarWidth(0);
    QApplication::processEvents();
    ASSERT_GE(events.Count(ZvEvent::SidebarVisibility), 1);
    EXPECT_EQ(events.Texts.constLast(), QString());
    EXPECT_TRUE(m_afe->IsSideBarCollapsed());
}

TEST_F(ViewManagerTest, SmallIconsMakeTheToolbarNarrowerAndItsButtonsLower)
{
    ZvGlobal()->Settings().SetSmallIcons(false);
    show(QStringLiteral("AFE"));
    const int large = m_afe->FitToolbar();
    EXPECT_EQ(m_afe->ButtonHeight(), TViewBaseFrame::kLargeButtonHeight);
    ZvGlobal()->Settings().SetSmallIcons(true);
    // AFE picks the new icon size up when it is shown. Going through DBE makes that a real show,
    // not a repeat of the current view.
    show(QStringLiteral("DBE"));
    show(QStringLiteral("AFE"));
    EXPECT_EQ(m_afe->ButtonHeight(), TViewBaseFrame::kSmallButtonHeight);
    EXPECT_EQ(m_afe->FrameToolBar->iconSize(), QSize(16, 16));
    EXPECT_LT(m_afe->FitToolbar(), large);
    EXPECT_EQ(m_toolbarHost->width(), m_afe->FitToolbar());
}

TEST_F(ViewManagerTest, TheQuickFilterBarStartsWithNoFilterAndADisabledExpression)
{
    // The filter bar is looked at without showing the view, so these are the values it has from
    // its creation. The 21 entries make 20 the last index, and the expression stays disabled while
    // no field is chosen.
    const TQuickFilterFrame *filter = m_afe->QuickFilterFrame;
    EXPECT_EQ(filter->FieldComboBox->count(), 21);
    EXPECT_EQ(filter->FieldComboBox->currentText(), QStringLiteral("<No filter>"));
    EXPECT_EQ(filter->FieldComboBox->itemText(20), QStringLiteral("Title"));
    EXPECT_FALSE(filter->FieldFilterEdit->isEnabled());
    EXPECT_EQ(filter->QuickSearchFECaptionPanel->Caption(), QStringLiteral("Quick Filter"));
    EXPECT_EQ(filter->ExactWithCLVFlatCheckBox->text(), QStringLiteral("Exact Matches"));
}

} // namespace
