// The keys of the program's window while the database view is shown: one letter
// for one thing, so that Alt and a letter does what its underline says; the menu keys.
#include "DBEWindowTestSupport.h"

#include "controls/ContextMenuKey.h"
#include "dbexplorer/gui/AlbumFilterFrame.h"
#include "dbexplorer/gui/DBEListView.h"
#include "dbexplorer/gui/DBENewAlbumFrameFrame.h"
#include "dbexplorer/gui/DBENewCustomViewFrame.h"
#include "dbexplorer/gui/FilterFrame.h"

#include "mainwindow/gui/QuickFilterFrame.h"
#include "support/Mnemonics.h"

#include <QComboBox>
#include <QMenu>
#include <QTreeView>

#include <functional>

using namespace dbewindowtest;

// With each side-bar view and the quick filter shown, no letter is underlined twice.
TEST_F(DBEWindowTest, NoLetterIsUnderlinedTwiceInTheWindow)
{
    TZelvarMainForm &window = firstStart();
    ASSERT_TRUE(View->QuickFilterFrame->isVisible()) << "shown on a first start";
    // Every part of the filters shown: a text field chosen shows its Exact Matches box.
    for (TFilterFrame *filter : {static_cast<TFilterFrame *>(View->AlbumView->AlbumFilterFrame),
                                 static_cast<TFilterFrame *>(View->CustomView->FilterFrame)}) {
        filter->TypeComboBox->setCurrentIndex(filter->TypeComboBox->findText(QStringLiteral("Artist")));
        filter->TypeComboBoxChange();
    }
    struct Case {
        const char *name;
        int kind;
    };
    for (const Case &c :
         {Case{"albums", TDBEViewBaseFrame::AlbumKind}, Case{"custom view", TDBEViewBaseFrame::CustomKind},
          Case{"search", TDBEViewBaseFrame::SearchKind},
          Case{"quick tag editor", TDBEViewBaseFrame::QuickTagKind}}) {
        SCOPED_TRACE(c.name);
        View->ShowSubView(c.kind);
        QCoreApplication::processEvents();
        EXPECT_EQ(zvtest::MnemonicClashes(&window), QString()) << c.name;
    }
}

// Alt+F opens the File menu, also while the side bar shows a filter; the filter's
// field list has its own letter, and Down there changes nothing the user did not see.
TEST_F(DBEWindowTest, AltFOpensTheFileMenuAndTheFilterHasItsOwnKey)
{
    TZelvarMainForm &window = firstStart();
    for (int kind : {TDBEViewBaseFrame::AlbumKind, TDBEViewBaseFrame::CustomKind}) {
        SCOPED_TRACE(kind);
        View->ShowSubView(kind);
        QCoreApplication::processEvents();
        TFilterFrame *filter = kind == TDBEViewBaseFrame::AlbumKind
                                   ? static_cast<TFilterFrame *>(View->AlbumView->AlbumFilterFrame)
                                   : static_cast<TFilterFrame *>(View->CustomView->FilterFrame);
        ASSERT_TRUE(filter->TypeComboBox->isVisible());
        const int field = filter->TypeComboBox->currentIndex();
        // Offscreen, a closed menu stays the active window.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
        EXPECT_TRUE(mainformtest::waitFor([&] {
            return QApplication::activePopupWidget() == window.FileEmbedItem;
        })) << "Alt+F opens File";
        EXPECT_FALSE(filter->TypeComboBox->hasFocus());
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        EXPECT_TRUE(mainformtest::waitFor([] { return !QApplication::activePopupWidget(); }));

        // The label shows the letter that reaches the field list.
        ASSERT_EQ(filter->Label1->text(), QStringLiteral("Fi&lter:"));
        QTest::keyClick(&window, Qt::Key_L, Qt::AltModifier);
        EXPECT_TRUE(mainformtest::waitFor([&] { return filter->TypeComboBox->hasFocus(); }));
        EXPECT_EQ(filter->TypeComboBox->currentIndex(), field);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// Shift+F10 opens the menu of each list and tree of the view for its current row,
// as the Menu key and a right click do.
TEST_F(DBEWindowTest, ShiftF10OpensTheMenuOfEachListAndTree)
{
    ContextMenuKey::Install();
    firstStart();
    addAlbums(3);
    struct Case {
        const char *name;
        int subView;
        std::function<QTreeView *()> tree;
        std::function<QMenu *()> menu;
    };
    const Case cases[] = {
        {"album list", TDBEViewBaseFrame::AlbumKind, [this] { return View->AlbumView->VDT; },
         [this] { return View->AlbumView->AlbumPopupMenu; }},
        {"file list", TDBEViewBaseFrame::AlbumKind,
         [this] {
             View->BrowseByArtist(QStringLiteral("Artist"));
             return static_cast<QTreeView *>(View->DBEListView);
         },
         [this] { return View->ListViewPopupMenu; }},
        {"custom view tree", TDBEViewBaseFrame::CustomKind, [this] { return View->CustomView->VST; },
         [this] { return View->CustomView->NodePopupMenu(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        View->ShowSubView(c.subView);
        QCoreApplication::processEvents();
        QTreeView *tree = c.tree();
        ASSERT_GT(tree->model()->rowCount(), 0);
        tree->setFocus();
        // The first row that has a menu (not every node of the custom view has one).
        for (int row = 0; row < tree->model()->rowCount(); ++row) {
            tree->setCurrentIndex(tree->model()->index(row, 0));
            if (c.menu())
                break;
        }
        ASSERT_NE(c.menu(), nullptr);
        QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
        QWidget *shown = QApplication::activePopupWidget();
        ASSERT_NE(shown, nullptr) << "no menu";
        EXPECT_EQ(shown, c.menu());
        shown->close();
    }
}
