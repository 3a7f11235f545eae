// A query saved by the search window is a stored query of the custom view and of
// the search's own Load, both listed by the template dialog.
#include "dbexplorer/view/DBEViewTestSupport.h"

#include "tools/gui/InstallTagTools.h"
#include "tools/gui/SaveWizardTemplateDialogForm.h"

#include "dbexplorer/core/CustomViewNode.h"
#include "dbexplorer/gui/CustomQueryFrame.h"
#include "dbexplorer/gui/DBENewCustomViewFrame.h"
#include "dbexplorer/gui/DBSearchMainForm.h"
#include "foundation/core/RegZelvar.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace dbeviewtest;

namespace {

// The library holds two files with different artists, so a query for "Beat Club" has exactly one
// hit and shows whether it really filtered.
class QueryTemplatesTest : public DBEViewTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it provides lib, whose home folder is used below.
        DBEViewTest::SetUp();
        InstallTagTools();
        file(QStringLiteral("club.mp3"), {{"artist", "Beat Club"}});
        file(QStringLiteral("other.mp3"), {{"artist", "Someone"}});
        // The queries go into the fixture's own home folder, so the only stored query a test finds
        // is the one it saved.
        ZvGlobal()->Settings().SetDBQPath(lib->home.file(QStringLiteral("queries")));
    }
    void TearDown() override
    {
        // The tools registered by InstallTagTools sit in a shared factory and would otherwise
        // still be there for the next test.
        ToolFactory().Reset();
        DBEViewTest::TearDown();
    }

    // Saves the advanced search's query under the name typed into the name box.
    void saveQuery(TDBSearchMainForm *search, const QString &name)
    {
        // The handler has to be in place before the action is triggered: the name box is modal,
        // and trigger() does not return until it has been closed.
        onNextModal([name](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            ASSERT_NE(input, nullptr) << "no input box";
            input->setTextValue(name);
            input->accept();
        });
        search->actSaveQuery->trigger();
    }
    QStringList listed() const
    {
        QStringList names;
        for (int row = 0; row < model()->rowCount(); ++row)
            names << rowFileName(row);
        return names;
    }
};

TEST_F(QueryTemplatesTest, ASavedQueryIsListedUnderTheStoredQueriesAndRunsThere)
{
    // Set before the view is created, so the search form comes up with the advanced frame that the
    // test fills in.
    ZvGlobal()->Settings().SetAdvancedSearch(true);
    createView();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    view->ShowSubView(TDBEViewBaseFrame::SearchKind);
    TDBSearchMainForm *search = view->SearchForm;
    search->AdvancedFrame()->ArtistEdit->setText(QStringLiteral("Beat Club"));
    saveQuery(search, QStringLiteral("Club"));
    const QString folder = ZvGlobal()->Settings().GetDBQPath();
    // The name typed into the box becomes the file name, with ".xml" added.
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("Club.xml")));

    view->actNewCustomView->trigger();
    TDBENewCustomViewFrame *custom = view->CustomView;
    ASSERT_TRUE(custom->isVisible());
    QTreeView *tree = custom->VST;
    const QModelIndex stored = custom->FindRootNode(CustomViewKind::StoredQueries);
    ASSERT_TRUE(stored.isValid());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(stored).center());
    // Polls until the node is open, so the test does not depend on the expansion being done when
    // the double click returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->isExpanded(stored); }));
    const TCustomViewModel &m = *custom->Model();
    ASSERT_EQ(m.rowCount(stored), 1);
    const QModelIndex club = m.index(0, 0, stored);
    EXPECT_EQ(m.Node(club)->Caption, QStringLiteral("Club"));
    EXPECT_EQ(m.StoredQueryFiles(), QStringList{folder + QStringLiteral("Club.xml")});
    // Selecting the node is enough to run the query; no further action is triggered before the
    // list is read.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(club).center());
    EXPECT_EQ(listed(), QStringList{QStringLiteral("club.mp3")});
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(QueryTemplatesTest, TheSearchLoadsASavedQueryChosenInTheDialog)
{
    ZvGlobal()->Settings().SetAdvancedSearch(true);
    createView();
    main->show();
    view->ShowSubView(TDBEViewBaseFrame::SearchKind);
    TDBSearchMainForm *search = view->SearchForm;
    search->AdvancedFrame()->ArtistEdit->setText(QStringLiteral("Beat Club"));
    saveQuery(search, QStringLiteral("Club"));
    // Emptied so that the artist found in the box at the end can come only from the loaded file.
    search->AdvancedFrame()->ArtistEdit->clear();

    onNextModal([](QWidget *modal) {
        auto *form = qobject_cast<TSaveWizardTemplateDialogForm *>(modal);
        ASSERT_NE(form, nullptr) << "no template dialog";
        // The search opens the template dialog for kind 6, and that dialog must list the query
        // saved above.
        EXPECT_EQ(form->Kind, 6);
        ASSERT_EQ(form->TemplateListView->topLevelItemCount(), 1);
        QTreeWidgetItem *row = form->TemplateListView->topLevelItem(0);
        // Column 0 holds the file name without its extension and column 1 the description. The
        // name box asked for one text, so both read "Club".
        EXPECT_EQ(row->text(0), QStringLiteral("Club"));
        EXPECT_EQ(row->text(1), QStringLiteral("Club"));
        QTest::mouseClick(form->TemplateListView->viewport(), Qt::LeftButton, {},
                          form->TemplateListView->visualItemRect(row).center());
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    search->actLoadQuery->trigger();
    // Loading fills the field and also runs the search, since the list shows the hit without
    // another click.
    EXPECT_EQ(search->AdvancedFrame()->ArtistEdit->text(), QStringLiteral("Beat Club"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("club.mp3")});
}

} // namespace
