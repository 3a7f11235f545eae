// The database view in the program's window at the size of a first start
// (790 by 590): the album list's room in the side bar and the window's Alt keys.
#include "DBEWindowTestSupport.h"

#include "controls/CaptionPanel.h"
#include "dbexplorer/core/AlbumRowLayout.h"
#include "dbexplorer/gui/AlbumFilterFrame.h"
#include "mainwindow/gui/QuickFilterFrame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>

using namespace dbewindowtest;

namespace {

// The part of the widget the user sees: inside every parent up to the window.
QRect shownRect(const QWidget *widget)
{
    QRect shown(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    for (const QWidget *p = widget->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        shown &= QRect(p->mapTo(p->window(), QPoint(0, 0)), p->size());
    return shown;
}

} // namespace

// The album list is the view's way between albums: at the first-start size it
// shows several albums at once, whole, with the filter and the summary on (as on
// a fresh home) scrolling above it, and none of the side bar's other parts over it.
TEST_F(DBEWindowTest, AtTheFirstStartSizeTheAlbumListShowsFourAlbums)
{
    TZelvarMainForm &window = firstStart();
    addAlbums(12);
    TDBENewAlbumFrameFrame *albums = View->AlbumView;
    albums->ReloadAlbums();
    QCoreApplication::processEvents();
    ASSERT_TRUE(albums->isVisible());
    ASSERT_FALSE(albums->AlbumFilterFrame->IsCollapsed());
    ASSERT_TRUE(albums->AlbumSummaryPanel->isVisible());
    ASSERT_EQ(albums->Model()->rowCount(), 12);

    QTreeView *list = albums->VDT;
    const QRect listShown = shownRect(list->viewport());
    EXPECT_GE(listShown.height(), TDBENewAlbumFrameFrame::ShownRows * TAlbumRowLayout::RowHeight)
        << "the album list is " << listShown.height() << " pixels high";
    // Nothing of the side bar lies over the list: its rows are seen and clicked.
    for (QWidget *other : window.findChildren<QWidget *>()) {
        if (!other->isVisible() || other == list || other->isAncestorOf(list) || list->isAncestorOf(other) ||
            other->window() != &window)
            continue;
        EXPECT_FALSE(shownRect(other).intersects(listShown))
            << other->metaObject()->className() << " " << other->objectName().toStdString()
            << " lies over the list";
    }
    const int shownRows = listShown.height() / TAlbumRowLayout::RowHeight;
    EXPECT_EQ(list->indexAt(QPoint(80, (shownRows - 1) * TAlbumRowLayout::RowHeight + 35)).row(),
              shownRows - 1);
    // The filter and the summary are still there, in a box that scrolls.
    auto *box = qobject_cast<QScrollArea *>(albums->TopScrollBox);
    ASSERT_NE(box, nullptr);
    EXPECT_GE(shownRect(box).height(), TFilterFrame::CollapsedHeight);
    EXPECT_GT(box->verticalScrollBar()->maximum(), 0);
}

// A taller window shows the whole filter and summary, and gives the list the rest.
TEST_F(DBEWindowTest, ATallWindowShowsTheWholeFilterAndSummary)
{
    TZelvarMainForm &window = firstStart();
    addAlbums(12);
    View->AlbumView->ReloadAlbums();
    window.resize(790, 1000);
    QCoreApplication::processEvents();
    TDBENewAlbumFrameFrame *albums = View->AlbumView;
    auto *box = qobject_cast<QScrollArea *>(albums->TopScrollBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0) << "nothing of the filter and the summary is hidden";
    EXPECT_GE(shownRect(albums->VDT->viewport()).height(),
              TDBENewAlbumFrameFrame::ShownRows * TAlbumRowLayout::RowHeight);
    // Collapsing the filter hands its room to the list.
    const int before = albums->VDT->height();
    albums->AlbumFilterFrame->SetCollapsed(true);
    const int after = before + TAlbumFilterFrame::ExpandedHeight - TFilterFrame::CollapsedHeight;
    EXPECT_TRUE(mainformtest::waitFor([&] { return albums->VDT->height() == after; }))
        << albums->VDT->height() << " instead of " << after;
}

// In the window of a first start the quick filter leaves room to type an
// expression: its check box and buttons go to a second row.
TEST_F(DBEWindowTest, TheQuickFiltersExpressionHasRoomAtTheFirstStartSize)
{
    firstStart();
    TQuickFilterFrame *filter = View->QuickFilterFrame;
    ASSERT_TRUE(filter->isVisible());
    EXPECT_TRUE(mainformtest::waitFor([filter] {
        return filter->FieldFilterEdit->width() >= TQuickFilterFrame::MinimumExpressionWidth;
    })) << "the expression box is "
        << filter->FieldFilterEdit->width() << " pixels wide";
    EXPECT_TRUE(filter->IsTwoRows());
    // Every part whole and inside the bar.
    for (QWidget *part : filter->QuickSearchFECaptionPanel->ClientArea()->findChildren<QWidget *>()) {
        if (!part->isVisible())
            continue;
        const QRect place(part->mapTo(filter, QPoint(0, 0)), part->size());
        EXPECT_TRUE(filter->rect().contains(place)) << part->objectName().toStdString();
        EXPECT_GE(part->width(), part->minimumSizeHint().width()) << part->objectName().toStdString();
    }
    // A wide window takes them back into one row.
    View->window()->resize(1600, 590);
    EXPECT_TRUE(mainformtest::waitFor([filter] {
        return !filter->IsTwoRows() && filter->ApplyButton->y() == filter->FieldFilterEdit->y();
    }));
}
