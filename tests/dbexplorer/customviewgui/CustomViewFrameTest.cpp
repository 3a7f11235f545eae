// The custom browse view through its tree, offscreen: what focusing nodes
// posts, a rebuild that keeps the tree's state, and a node chosen with the mouse
// listing its files in the database view.
#include "dbexplorer/view/DBEViewTestSupport.h"

#include "dbexplorer/gui/DBENewCustomViewFrame.h"
#include "dbexplorer/gui/FilterFrame.h"

#include <QComboBox>
#include <QTest>
#include <QTreeView>

using namespace dbeviewtest;
namespace K = CustomViewKind;

namespace {

// The events the frame posts, with the statement of each event 4.
class PayloadRecorder : public viewtest::EventRecorder {
public:
    // The base recorder takes the event first, so Count and Events also cover events whose sender
    // is no query item. Statements grows only when a chosen node brings one.
    void HandleEvent(quint8 event, QObject *sender) override
    {
        viewtest::EventRecorder::HandleEvent(event, sender);
        if (event == ZvEvent::CustomViewNodeChosen)
            if (auto *item = qobject_cast<TCustomViewQueryItem *>(sender))
                Statements << item->Statement;
    }
    // Copies in posting order, so a test can read a statement after the item that carried it is
    // gone.
    QList<TSqlStatement> Statements;
};

// Each test gets a new library with two Pop files, one by Abba and one by Cher, and a frame
// without a parent on top of it. Tests create their own PayloadRecorder, so what the setup posts
// is not counted.
class CustomViewFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts = dbetest::englishTexts();
        lib = std::make_unique<dbetest::Library>();
        volume = lib->volume(lib->library(QStringLiteral("Lib")), QStringLiteral("Vol"));
        for (const char *artist : {"Abba", "Cher"})
            lib->file(volume, "/m", QString::fromLatin1(artist) + ".mp3",
                      {{"artist", artist}, {"genre", "Pop"}});
        frame = std::make_unique<TDBENewCustomViewFrame>(nullptr, lib->zelvar.get());
        frame->resize(300, 600);
    }
    void TearDown() override
    {
        // The frame was built on the zelvar object that lib holds, so it has to go before the
        // library does.
        frame.reset();
        lib.reset();
    }
    TCustomViewModel &model() const { return *frame->Model(); }
    QModelIndex root(quint8 kind) const { return model().FindRootNode(kind); }
    // Looks through the direct children only and returns the first match, or an invalid index when
    // there is none. It sees just the rows the model has at that moment, so the tests expand the
    // parent first.
    QModelIndex child(const QModelIndex &parent, const QString &caption) const
    {
        for (int row = 0; row < model().rowCount(parent); ++row)
            if (model().Node(model().index(row, 0, parent))->Caption == caption)
                return model().index(row, 0, parent);
        return {};
    }
    // Goes through the tree's current index, so the frame reacts as it does to a user. Qt signals
    // no change when the index is already current.
    void focus(const QModelIndex &node) { frame->VST->setCurrentIndex(node); }

    std::shared_ptr<TTranslationEngine> texts;
    std::unique_ptr<dbetest::Library> lib;
    int volume = 0;
    std::unique_ptr<TDBENewCustomViewFrame> frame;
};

TEST_F(CustomViewFrameTest, FocusingANodeTwicePostsItsStatementOnce)
{
    frame->ExpandNode(root(K::Artists));
    const QModelIndex abba = child(root(K::Artists), "Abba");
    ASSERT_TRUE(abba.isValid());
    PayloadRecorder events;
    focus(abba);
    // Focusing Abba through the tree again would signal nothing, so the handler is called
    // directly. It posts BrowseNodeFocused a second time, but the statement is the same as before
    // and is not posted again.
    frame->VSTFocusChanged(abba);
    EXPECT_EQ(events.Count(ZvEvent::CustomViewNodeChosen), 1);
    EXPECT_EQ(events.Count(ZvEvent::BrowseNodeFocused), 2);
    ASSERT_EQ(events.Statements.size(), 1);
    EXPECT_TRUE(events.Statements[0].Values().contains(QStringLiteral("Abba")));
    EXPECT_EQ(frame->Payload.Kind, K::Artist);
    // The database view asks for it again when it switches to this sub-view.
    frame->RequeryFocusedNode();
    EXPECT_EQ(events.Count(ZvEvent::CustomViewNodeChosen), 2);
    // The forced query got past the check for a repeated statement, taking the count from 1 to 2.
    // The flag must be down afterwards.
    EXPECT_FALSE(frame->ForceQuery);
}

TEST_F(CustomViewFrameTest, ARightButtonFocusEmptiesTheListAndTheNextLeftFocusQueriesAgain)
{
    // The clicks are aimed at row rectangles in the viewport, so the window has to be on screen
    // before they are sent.
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->ExpandNode(root(K::Artists));
    const QModelIndex abba = child(root(K::Artists), "Abba");
    const QModelIndex cher = child(root(K::Artists), "Cher");
    focus(abba);
    // Created after Abba is focused, so Abba's statement is not in the counts below.
    PayloadRecorder events;
    QTest::mouseClick(frame->VST->viewport(), Qt::RightButton, {}, frame->VST->visualRect(cher).center());
    EXPECT_EQ(frame->VST->currentIndex(), cher);
    EXPECT_EQ(events.Count(ZvEvent::CustomViewNodeChosen), 0);
    // The whole sequence is compared, so an extra event or another order fails the test as well.
    const std::vector<quint8> cleared{ZvEvent::DatabaseListContentChanged, ZvEvent::DatabaseListCleared,
                                      ZvEvent::BrowseNodeFocused};
    EXPECT_EQ(events.Events, cleared);
    EXPECT_TRUE(frame->LastQuery.isEmpty());
    events.Clear();
    // Abba's statement was the last one posted before the right click, so this click counts only
    // because LastQuery was emptied. Abba also comes before Cher because Cher is still current,
    // and clicking it first would change no index.
    QTest::mouseClick(frame->VST->viewport(), Qt::LeftButton, {}, frame->VST->visualRect(abba).center());
    QTest::mouseClick(frame->VST->viewport(), Qt::LeftButton, {}, frame->VST->visualRect(cher).center());
    EXPECT_EQ(events.Count(ZvEvent::CustomViewNodeChosen), 2);
}

TEST_F(CustomViewFrameTest, ARootWithoutStatementEmptiesTheList)
{
    PayloadRecorder events;
    focus(root(K::Artists));
    EXPECT_EQ(events.Count(ZvEvent::CustomViewNodeChosen), 0);
    EXPECT_EQ(events.Count(ZvEvent::DatabaseListCleared), 1);
    // The kind follows the focus even when the node has nothing to query.
    EXPECT_EQ(frame->GetSelectedNodeKind(), K::Artists);
}

TEST_F(CustomViewFrameTest, ARefreshKeepsExpandedAndFocusedNodes)
{
    // Genres and Libraries are opened and Artists stays closed, so the rebuild has both states to
    // bring back.
    frame->ExpandNode(root(K::Genres));
    frame->ExpandNode(root(K::Libraries));
    const QModelIndex library = child(root(K::Libraries), "Lib");
    frame->ExpandNode(library);
    focus(child(library, "Vol"));
    EXPECT_EQ(frame->GetSelectedVolumeId(), volume);
    const int libraryId = frame->GetSelectedLibraryId();
    // The focused node is the volume, yet the library id is known too: it equals the Value of the
    // library node above it.
    EXPECT_EQ(libraryId, model().Node(library)->Value);
    // Genres was read while Pop was the only genre. A count of 2 after the refresh therefore
    // proves that the children were read again and not just kept.
    lib->file(volume, "/m", "Donovan.mp3", {{"genre", "Folk"}});

    PayloadRecorder events;
    frame->actDoRefresh->trigger();
    EXPECT_TRUE(frame->VST->isExpanded(root(K::Genres)));
    EXPECT_EQ(model().rowCount(root(K::Genres)), 2); // read again: Folk is new
    EXPECT_TRUE(frame->VST->isExpanded(root(K::Libraries)));
    EXPECT_FALSE(frame->VST->isExpanded(root(K::Artists)));
    // The rebuild replaces the nodes, so the focused one is fetched from the tree again and
    // recognised by its caption.
    const QModelIndex focused = frame->VST->currentIndex();
    ASSERT_TRUE(focused.isValid());
    EXPECT_EQ(model().Node(focused)->Caption, QStringLiteral("Vol"));
    EXPECT_EQ(frame->GetSelectedVolumeId(), volume);
    // The node focused again lists its files again.
    EXPECT_EQ(events.Count(ZvEvent::CustomViewNodeChosen), 1);

    // Event 14 rebuilds without keeping the state.
    EventManager().Broadcast(ZvEvent::CustomViewCustomised);
    EXPECT_FALSE(frame->VST->isExpanded(root(K::Genres)));
    // Dropping the state holds for that one rebuild. The flag is up again, ready for the next
    // refresh.
    EXPECT_TRUE(frame->SaveStateOnRefresh);
}

TEST_F(CustomViewFrameTest, CommandsFollowTheFocusedNodesKind)
{
    frame->ExpandNode(root(K::Libraries));
    focus(root(K::Libraries));
    EXPECT_TRUE(frame->actNewLibrary->isEnabled());
    // A volume is created inside a library, so the command waits until a library node is focused.
    EXPECT_FALSE(frame->actNewVolume->isEnabled());
    EXPECT_EQ(frame->NodePopupMenu(), frame->LibVolPopupMenu);
    focus(child(root(K::Libraries), "Lib"));
    EXPECT_TRUE(frame->actNewVolume->isEnabled());
    EXPECT_TRUE(frame->actRecurse->isEnabled());
    focus(root(K::Artists));
    EXPECT_FALSE(frame->actNewLibrary->isEnabled());
    // Kinds without a menu give a null pointer, which a caller has to expect.
    EXPECT_EQ(frame->NodePopupMenu(), nullptr);
    focus(root(K::Hierarchy));
    EXPECT_EQ(frame->NodePopupMenu(), frame->CustomPopupMenu);
}

TEST_F(CustomViewFrameTest, LibraryEventsKeepTheTreeAndTheFilterInStep)
{
    frame->ExpandNode(root(K::Libraries));
    focus(root(K::Libraries));
    // The arguments are the new name, the old name and the id. Library 77 is never written to the
    // database, so its node can come from the event alone.
    TNewLibraryItem added(QStringLiteral("New"), QString(), 77);
    EventManager().Broadcast(ZvEvent::LibraryAdded, &added);
    EXPECT_TRUE(child(root(K::Libraries), "New").isValid());
    // findText returns -1 when the text is missing, so 0 or more means found.
    EXPECT_GE(frame->FilterFrame->LibraryComboBox->findText("New"), 0);
    TNewLibraryItem renamed(QStringLiteral("Newer"), QStringLiteral("New"), 77);
    EventManager().Broadcast(ZvEvent::LibraryRenamed, &renamed);
    EXPECT_TRUE(child(root(K::Libraries), "Newer").isValid());
    // The renamed item serves again, and the node is looked up by its id, which stayed 77 through
    // the rename.
    EventManager().Broadcast(ZvEvent::LibraryRemoved, &renamed);
    EXPECT_FALSE(model().FindLibraryNode(77).isValid());
}

class CustomViewInDatabaseViewTest : public DBEViewTest {};

TEST_F(CustomViewInDatabaseViewTest, ExpandingArtistsAndClickingAnArtistListsItsRows)
{
    // Odd numbers go to Cher and even ones to Abba: songs 1, 3 and 5 against 0, 2 and 4, which
    // gives the three rows expected at the end.
    for (int i = 0; i < 6; ++i)
        file(QStringLiteral("song%1.mp3").arg(i), {{"artist", i % 2 ? "Cher" : "Abba"}});
    createView();
    view->actNewCustomView->trigger();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    TDBENewCustomViewFrame *custom = view->CustomView;
    ASSERT_TRUE(custom->isVisible());
    QTreeView *tree = custom->VST;
    const QModelIndex artists = custom->FindRootNode(K::Artists);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(artists).center());
    // The artists are looked up as rows below this node, so the search waits until the tree
    // reports it open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->isExpanded(artists); }));
    const TCustomViewModel &m = *custom->Model();
    QModelIndex cher;
    for (int row = 0; row < m.rowCount(artists); ++row)
        if (m.Node(m.index(row, 0, artists))->Caption == QStringLiteral("Cher"))
            cher = m.index(row, 0, artists);
    ASSERT_TRUE(cher.isValid());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(cher).center());
    ASSERT_EQ(model()->rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model()->ItemData(model()->index(row, 0))->Artist, QStringLiteral("Cher"));
}

} // namespace
