// The Alt keys of the program's window while the database view is shown: one
// letter for one thing, so that Alt and a letter does what its underline says.
#include "DBEWindowTestSupport.h"

#include "dbexplorer/gui/AlbumFilterFrame.h"
#include "dbexplorer/gui/DBENewCustomViewFrame.h"
#include "dbexplorer/gui/FilterFrame.h"

#include "mainwindow/gui/QuickFilterFrame.h"

#include <QComboBox>
#include <QMenu>

using namespace dbewindowtest;

namespace {

QString clashes(const QMap<QChar, QStringList> &letters)
{
    QStringList out;
    for (auto it = letters.begin(); it != letters.end(); ++it)
        if (it.value().size() > 1)
            out << QStringLiteral("Alt+%1: %2").arg(it.key()).arg(it.value().join(QStringLiteral(", ")));
    return out.join(QLatin1Char('\n'));
}

} // namespace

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
        EXPECT_EQ(clashes(visibleMnemonics(&window)), QString()) << c.name;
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
