/*
 * Drives real wizard dialogs with clicks, wheel events and direct calls, and checks which page is
 * embedded, what the buttons say and what the welcome page stores. The route through a wizard is
 * set by numbers: each test page returns fixed neighbour indexes, where -1 means no way on and
 * 9999 means finish. The wizard tests share one translation engine, so a test that loads another
 * language file loads the English one again before it ends. The welcome page tests also redirect
 * the registry to a file in a temporary home before any page is built. The closing tests cover the
 * tab frame, the picture record and the dialog base.
 */
#include "foundation/core/ListErrors.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/core/TranslationManagerSource.h"
#include "foundation/gui/AbstractWizard.h"
#include "foundation/gui/AbstractWizardTypes.h"
#include "foundation/gui/AbstractWizardWelcomePage.h"
#include "foundation/gui/DialogBase.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The engine is built on the first call and shared from then on, so a language file loaded through
// one returned pointer is in force for all later tests in the process.
std::shared_ptr<TTranslationEngine> englishEngine()
{
    static const std::shared_ptr<TTranslationEngine> engine = [] {
        auto e = TTranslationEngine::Create();
        e->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        return e;
    }();
    return engine;
}

// A page whose neighbours the test sets.
class TestPage : public TAbstractWizardPageFrame {
public:
    TestPage(QWidget *owner, const char *name, int previous, int next)
        : TAbstractWizardPageFrame(owner), Previous(previous), Next(next)
    {
        // Tests find pages by this name through IsCurrentPage and ReplacePage, and the translation
        // test matches it to a form section.
        setObjectName(QLatin1String(name));
        auto *layout = new QVBoxLayout(Content());
        Label = new QLabel(QLatin1String(name), Content());
        layout->addWidget(Label);
    }
    int GetPreviousPageIndex() override { return Previous; }
    int GetNextPageIndex() override { return Next; }

    // Entry indexes in the wizard's list, not pointers. With Previous 0 and Next 2 the page sits
    // at index 1; -1 disables the button on that side, and 9999 in Next turns it into Finish.
    int Previous;
    int Next;
    QLabel *Label;
};

// Adds a veto to the Next button on top of the page's index. Allow starts as false, so a test has
// to set it before the wizard shows the page.
class CheckedPage : public TestPage, public IWizardNextCheck {
public:
    using TestPage::TestPage;
    bool CanEnableNext() override { return Allow; }
    bool Allow = false;
};

// Takes over wheel handling: the wizard hands the delta to ScrollBy, and the page records it
// instead of moving a scroll bar.
class ScrollingPage : public TestPage, public IScrollingFrame {
public:
    using TestPage::TestPage;
    void ScrollBy(int delta) override { Deltas.push_back(delta); }
    std::vector<int> Deltas;
};

class TestWizard : public TAbstractWizardDialog {
public:
    explicit TestWizard(QWidget *owner = nullptr) : TAbstractWizardDialog(owner)
    {
        // The translation test's form section carries this same name; a change here has to be made
        // there too.
        setObjectName(QStringLiteral("TestWizardDialog"));
    }
    // Reached when Next is pressed on a page whose next index is 9999. The count lets a test tell
    // one finish from none or two.
    void FinishWizard() override
    {
        SetFinishing(true);
        ++Finished;
    }
    int Finished = 0;
};

// Three pages: welcome-like first page, a middle page and a finishing page.
struct ThreePages {
    // Has to stay the first member: the pages below take its address as their owner while they are
    // being constructed. As Qt children they are freed by the wizard, so the struct deletes
    // nothing.
    TestWizard wizard;
    TestPage *first = new TestPage(&wizard, "FirstPage", -1, 1);
    TestPage *middle = new TestPage(&wizard, "MiddlePage", 0, 2);
    TestPage *last = new TestPage(&wizard, "LastPage", 1, 9999);

    ThreePages()
    {
        // The order of these calls gives the indexes 0, 1 and 2 that the pages name as neighbours.
        // The first entry has no title, which is what hides the title panel on that step.
        wizard.AddPage(first);
        wizard.AddPage(middle, QStringLiteral("Middle"), QStringLiteral("The middle step"));
        wizard.AddPage(last, QStringLiteral("Last"), QString());
    }
};

// Asks isVisibleTo and not isVisible, so the answer depends on the page's own hidden state and not
// on whether the wizard is on the screen. The parent check tells the embedded page from one that
// has been put aside.
bool embedded(const TAbstractWizardDialog &wizard, const QWidget *page)
{
    return page->parentWidget() == wizard.EmbedPanel && page->isVisibleTo(wizard.EmbedPanel);
}

// A delta of 120 is one notch of a common mouse wheel, negative towards the user. sendEvent
// delivers at once, so the caller can check the result on its next line.
void wheel(QWidget *target, int delta)
{
    const QPointF pos(5, 5);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

class WizardTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing language file gives
    // this one message and not a row of wrong captions.
    void SetUp() override { ASSERT_TRUE(englishEngine()->IsLoaded()) << "build zv_resources first"; }
};

TEST_F(WizardTest, ThreePagesFromStartToFinish)
{
    ThreePages t;
    t.wizard.show();
    EXPECT_EQ(t.wizard.GetPageIndex(), 0);
    EXPECT_TRUE(embedded(t.wizard, t.first));
    // The first page returns -1 as its previous index, and that alone disables the button.
    EXPECT_FALSE(t.wizard.PreviousButton->isEnabled());
    EXPECT_TRUE(t.wizard.NextButton->isEnabled());
    EXPECT_EQ(t.wizard.NextButton->text(), QStringLiteral("&Next >"));
    EXPECT_EQ(t.wizard.GetCurrentPageName(), QStringLiteral("FirstPage"));

    QTest::mouseClick(t.wizard.NextButton, Qt::LeftButton);
    EXPECT_EQ(t.wizard.GetPageIndex(), 1);
    EXPECT_TRUE(t.wizard.MovingForward());
    EXPECT_TRUE(embedded(t.wizard, t.middle));
    EXPECT_FALSE(t.first->isVisible());
    // A page that has been left is not just hidden: it is also taken out of the embedding panel.
    EXPECT_NE(t.first->parentWidget(), t.wizard.EmbedPanel);
    EXPECT_TRUE(t.wizard.PreviousButton->isEnabled());
    EXPECT_EQ(t.wizard.ATTitlePanel->Title(), QStringLiteral("Middle"));
    EXPECT_EQ(t.wizard.ATTitlePanel->Caption(), QStringLiteral("The middle step"));

    QTest::mouseClick(t.wizard.NextButton, Qt::LeftButton);
    // The caption changes on arrival at entry 2, because that page's next index is 9999. Nothing
    // has finished yet; that takes one more click.
    EXPECT_EQ(t.wizard.NextButton->text(), QStringLiteral("&Finish"));
    EXPECT_FALSE(t.wizard.IsFinishing());
    QTest::mouseClick(t.wizard.NextButton, Qt::LeftButton);
    EXPECT_EQ(t.wizard.Finished, 1);
    EXPECT_TRUE(t.wizard.IsFinishing());
    // Finishing stores 9999 itself as the page index, so from here on the index no longer names an
    // entry of the three-page list.
    EXPECT_EQ(t.wizard.GetPageIndex(), 9999);
    // The finishing page stays where it was.
    EXPECT_TRUE(embedded(t.wizard, t.last));
    EXPECT_FALSE(t.middle->isVisible());
}

TEST_F(WizardTest, BackGoesToThePreviousIndexAndHidesThePageLeft)
{
    ThreePages t;
    int afterNext = 0, afterBack = 0;
    // Both callbacks are set before the first move, so each step is counted: two GoNext calls give
    // 2, and the one click on the previous button gives 1.
    t.wizard.OnAfterNext = [&](TAbstractWizardDialog *w) {
        ++afterNext;
        EXPECT_EQ(w, &t.wizard);
    };
    t.wizard.OnAfterBack = [&](TAbstractWizardDialog *) { ++afterBack; };
    t.wizard.show();
    t.wizard.GoNext();
    t.wizard.GoNext();
    QTest::mouseClick(t.wizard.PreviousButton, Qt::LeftButton);
    EXPECT_EQ(t.wizard.GetPageIndex(), 1);
    EXPECT_FALSE(t.wizard.MovingForward());
    EXPECT_TRUE(embedded(t.wizard, t.middle));
    EXPECT_FALSE(t.last->isVisible());
    EXPECT_EQ(t.wizard.NextButton->text(), QStringLiteral("&Next >"));
    EXPECT_EQ(afterNext, 2);
    EXPECT_EQ(afterBack, 1);
}

TEST_F(WizardTest, PagesMoveTheWizardThroughItsInterface)
{
    ThreePages t;
    t.wizard.show();
    // A page finds its wizard through its owner, and the comparison shows that the interface
    // belongs to that very dialog and not to a stand-alone helper.
    IWizardMainForm *wizard = t.middle->GetWizard();
    ASSERT_EQ(wizard, static_cast<IWizardMainForm *>(&t.wizard));
    EXPECT_EQ(wizard->GetPageCount(), 3);
    // Jumps from 0 to 2 without asking the page for its next index; only NextPage and PreviousPage
    // below follow the neighbours.
    wizard->GotoPage(2);
    EXPECT_TRUE(wizard->IsCurrentPage(QStringLiteral("LastPage")));
    EXPECT_TRUE(embedded(t.wizard, t.last));
    wizard->GotoPage(0);
    EXPECT_FALSE(t.last->isVisible());
    wizard->NextPage();
    EXPECT_EQ(wizard->GetPageIndex(), 1);
    EXPECT_TRUE(embedded(t.wizard, t.middle));
    EXPECT_FALSE(t.first->isVisible());
    wizard->PreviousPage();
    EXPECT_TRUE(embedded(t.wizard, t.first));
    EXPECT_FALSE(t.middle->isVisible());

    wizard->SetNextEnabled(false);
    EXPECT_FALSE(t.wizard.NextButton->isEnabled());
    // The wizard is back on the first page, whose previous index is -1, so this shows that an
    // explicit call overrides the state derived from the page.
    wizard->SetBackEnabled(true);
    EXPECT_TRUE(t.wizard.PreviousButton->isEnabled());
    wizard->SetFinishCaption(true);
    EXPECT_EQ(t.wizard.NextButton->text(), QStringLiteral("&Finish"));
    wizard->SetFinishCaption(false);
    EXPECT_EQ(t.wizard.NextButton->text(), QStringLiteral("&Next >"));

    // Valid indexes are 0 to 2. A direct call lets the exception through to the caller, unlike a
    // button click, which reports it in a box.
    EXPECT_THROW(wizard->GotoPage(7), EListError);
    QWidget notAWizard;
    // The owner is a plain widget without the wizard interface, so the lookup throws instead of
    // returning null. The page is declared after its owner and so is destroyed first, which keeps
    // the owner from deleting a stack object.
    TestPage orphan(&notAWizard, "Orphan", -1, -1);
    EXPECT_THROW(orphan.GetWizard(), EIntfCastError);
}

TEST_F(WizardTest, TheTitlePanelAndThePageAreaFollowTheEntry)
{
    ThreePages t;
    t.wizard.show();
    // A fatal check, because the rectangles below are worked out from this size.
    ASSERT_EQ(t.wizard.size(), QSize(529, 405));
    // Untitled: the page area starts at the top and ends at the line above the
    // buttons (the designed form's outer height less 73).
    EXPECT_FALSE(t.wizard.ATTitlePanel->isVisible());
    // The strip under the page area takes 42 pixels: 405 - 42 = 363.
    EXPECT_EQ(t.wizard.EmbedPanel->geometry(), QRect(0, 0, 529, 363));
    t.wizard.GoNext();
    EXPECT_TRUE(t.wizard.ATTitlePanel->isVisible());
    // The title panel takes the top 60 pixels and the lower edge stays put: 363 - 60 = 303.
    EXPECT_EQ(t.wizard.EmbedPanel->geometry(), QRect(0, 60, 529, 303));
    t.wizard.resize(700, 500);
    // After resizing, the same margins apply: 500 - 42 - 60 = 398.
    EXPECT_EQ(t.wizard.EmbedPanel->geometry(), QRect(0, 60, 700, 398));
    // QRect::bottom() is top + height - 1, so a button 25 high whose top is 32 above the lower
    // edge ends at 468 + 24 = 492.
    EXPECT_EQ(t.wizard.NextButton->geometry().bottom(), 500 - 32 + 24);
    t.wizard.HideTitlePanel();
    // Hiding the panel gives its 60 pixels back to the page area: 398 + 60 = 458.
    EXPECT_EQ(t.wizard.EmbedPanel->geometry(), QRect(0, 0, 700, 458));
}

// Made as small as it goes (a tiny stored size, a window manager's drag), a wizard stops at a
// minimum of its own, on an untitled and on a titled step: its buttons whole and apart, each
// its designed 75 x 25, and the page area still there.
TEST_F(WizardTest, AWizardMadeTinyStopsAtAMinimumThatKeepsItsButtonsWholeAndApart)
{
    ThreePages t;
    t.wizard.resize(1, 1);
    t.wizard.show();
    // The untitled step has to come first: the wizard starts on entry 0, which has no title, and
    // GoNext then leads to the titled entry 1.
    for (const bool titled : {false, true}) {
        SCOPED_TRACE(titled ? "titled" : "untitled");
        if (titled)
            t.wizard.GoNext();
        t.wizard.resize(1, 1);
        // Lets pending layout work finish before the minimum is read, since the step to a titled
        // page changes what has to fit.
        QCoreApplication::processEvents();
        const QSize minimum = t.wizard.minimumSize();
        EXPECT_EQ(t.wizard.size(), minimum);
        EXPECT_GT(minimum.width(), 3 * 75);
        EXPECT_GT(t.wizard.EmbedPanel->height(), 0);
        // Starts as a null rectangle, which intersects nothing, so the first button passes and
        // each later one is compared with its left neighbour.
        QRect previous;
        for (const QPushButton *button :
             {t.wizard.PreviousButton, t.wizard.NextButton, t.wizard.CancelButton}) {
            EXPECT_EQ(button->size(), QSize(75, 25)) << button->objectName().toStdString();
            EXPECT_TRUE(t.wizard.rect().contains(button->geometry())) << button->objectName().toStdString();
            EXPECT_FALSE(button->geometry().intersects(previous)) << button->objectName().toStdString();
            EXPECT_GT(button->geometry().top(), t.wizard.EmbedPanel->geometry().bottom());
            previous = button->geometry();
        }
    }
}

TEST_F(WizardTest, NextFollowsThePageAndItsCheck)
{
    struct Case {
        int next;
        bool allow;
        bool enabled;
    };
    // Next needs both a way on and the page's consent: 1 with consent enables it, 1 without does
    // not, -1 stays disabled despite consent, and 9999 without consent blocks Finish as well.
    const Case cases[] = {{1, true, true}, {1, false, false}, {-1, true, false}, {9999, false, false}};
    for (const Case &c : cases) {
        TestWizard wizard;
        auto *page = new CheckedPage(&wizard, "CheckedPage", -1, c.next);
        page->Allow = c.allow;
        wizard.AddPage(page);
        // Makes index 1 a real entry, so the first two cases differ only in the page's consent.
        wizard.AddPage(new TestPage(&wizard, "Other", 0, 9999));
        wizard.show();
        EXPECT_EQ(wizard.NextButton->isEnabled(), c.enabled) << c.next << " " << c.allow;
    }
}

TEST_F(WizardTest, SharedPageStaysUntouchedWithoutRefresh)
{
    TestWizard wizard;
    // One frame serves two entries, so the step from 0 to 1 has the same widget on both sides.
    auto *shared = new TestPage(&wizard, "SharedPage", -1, 1);
    wizard.AddPage(shared, QStringLiteral("One"), QStringLiteral("first use"));
    wizard.AddPage(shared, QStringLiteral("Two"), QStringLiteral("second use"));
    wizard.SetRefreshSamePage(false);
    wizard.show();
    EXPECT_EQ(wizard.ATTitlePanel->Title(), QStringLiteral("One"));
    wizard.NextPage();
    EXPECT_EQ(wizard.GetPageIndex(), 1);
    EXPECT_TRUE(embedded(wizard, shared));
    // The index has moved to 1, yet the panel still shows entry 0's title: with refreshing off, a
    // step to the same page leaves the display alone.
    EXPECT_EQ(wizard.ATTitlePanel->Title(), QStringLiteral("One"));

    wizard.SetRefreshSamePage(true);
    wizard.PreviousPage();
    EXPECT_TRUE(embedded(wizard, shared));
    EXPECT_EQ(wizard.ATTitlePanel->Title(), QStringLiteral("One"));
    wizard.NextPage();
    // With refreshing on, the entry's own title is applied although the widget has not changed.
    EXPECT_EQ(wizard.ATTitlePanel->Title(), QStringLiteral("Two"));
}

TEST_F(WizardTest, ReplacedPageIsShownForItsEntries)
{
    ThreePages t;
    auto *replacement = new TestPage(&t.wizard, "Replacement", 0, 2);
    t.wizard.ReplacePage(QStringLiteral("MiddlePage"), replacement);
    // The entry keeps the name it was added under, even though the new page's object name is
    // Replacement. Only the widget is exchanged, so the old name still identifies the entry.
    EXPECT_EQ(t.wizard.Page(1).PageName, QStringLiteral("MiddlePage"));
    t.wizard.show();
    t.wizard.GoNext();
    EXPECT_TRUE(embedded(t.wizard, replacement));
    EXPECT_FALSE(t.middle->isVisible());
    t.wizard.ClearPages();
    EXPECT_EQ(t.wizard.GetPageCount(), 0);
    EXPECT_EQ(replacement->parentWidget(), t.wizard.EmbedPanel); // pages are not freed
}

TEST_F(WizardTest, MouseWheelScrollsThePage)
{
    TestWizard wizard;
    auto *page = new TestPage(&wizard, "TallPage", -1, 1);
    // Makes the content far taller than the page area, so the scroll bar has a range. The check
    // for more than 100 below ensures that the expected 48 is not just the end of that range.
    page->Label->setMinimumHeight(2000);
    auto *scrolling = new ScrollingPage(&wizard, "ScrollingPage", 0, 9999);
    wizard.AddPage(page);
    wizard.AddPage(scrolling);
    wizard.show();
    QScrollBar *bar = page->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    wheel(page->viewport(), -120);
    wheel(page->viewport(), -120);
    // Two notches down move the bar by 24 each.
    EXPECT_EQ(bar->value(), 48);
    bar->setValue(10);
    wheel(page->viewport(), 120);
    // One notch up from 10 would give 10 - 24 = -14, which the bar clamps to 0.
    EXPECT_EQ(bar->value(), 0);

    wizard.NextPage();
    wheel(scrolling->viewport(), -240);
    // Sent to the dialog and not to the page, yet it still reaches the current page. The -240
    // before it arrives as one call, not split into two notches.
    wheel(&wizard, 120);
    EXPECT_EQ(scrolling->Deltas, (std::vector<int>{-240, 120}));
}

TEST_F(WizardTest, CancelRejects)
{
    ThreePages t;
    t.wizard.show();
    QTest::mouseClick(t.wizard.CancelButton, Qt::LeftButton);
    EXPECT_EQ(t.wizard.result(), QDialog::Rejected);
    // Cancelling must not pass through FinishWizard.
    EXPECT_EQ(t.wizard.Finished, 0);
}

TEST_F(WizardTest, ABadPageIndexIsReportedNotThrownIntoTheEventLoop)
{
    TestWizard wizard;
    // The next index 5 points outside a list of one page, so the click is certain to fail.
    wizard.AddPage(new TestPage(&wizard, "OnlyPage", -1, 5));
    wizard.show();
    bool seen = false;
    // Has to be armed before the click: the error box runs its own event loop inside mouseClick,
    // and only a timer firing in that loop can close it. Without this the test would hang.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            seen = true;
            box->reject();
        }
    });
    QTest::mouseClick(wizard.NextButton, Qt::LeftButton);
    EXPECT_TRUE(seen);
}

TEST_F(WizardTest, AMissingPageIsAListErrorNotACrash)
{
    TestWizard wizard;
    // A null page is refused before the list changes, as the count of 0 confirms.
    EXPECT_THROW(wizard.AddPage(nullptr), std::invalid_argument);
    EXPECT_EQ(wizard.GetPageCount(), 0);

    auto *first = new TestPage(&wizard, "FirstPage", -1, 1);
    auto *second = new TestPage(&wizard, "SecondPage", 0, 9999);
    wizard.AddPage(first);
    wizard.AddPage(second);
    // The entry remains in the list after its page is gone, so index 1 is still in range. The
    // wizard has to notice the deletion and throw rather than use a dangling pointer.
    delete second;
    EXPECT_THROW(wizard.Page(1), EListError);
    EXPECT_THROW(wizard.GotoPage(1), EListError);

    // Through the button the error is shown, and the shown page stays usable.
    wizard.GotoPage(0);
    wizard.show();
    // Clicks Next and returns the text of the error box, or an empty string when no box came up.
    // The box is closed from the timer, so mouseClick can return.
    auto clickNext = [&wizard] {
        QString shown;
        QTimer::singleShot(0, [&shown] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->reject();
            }
        });
        QTest::mouseClick(wizard.NextButton, Qt::LeftButton);
        return shown;
    };
    // Entry 0 is shown and its page names 1 as next, so the message carries the index of the
    // deleted target.
    EXPECT_EQ(clickNext(), QStringLiteral("List index out of bounds (1)"));
    wizard.GotoPage(0);
    EXPECT_TRUE(embedded(wizard, first));
    // The shown page itself deleted.
    delete first;
    // Now the current page is the missing one, so the message names its index, 0, and the wizard
    // never gets as far as asking for a next index.
    EXPECT_EQ(clickNext(), QStringLiteral("List index out of bounds (0)"));
    EXPECT_EQ(wizard.Finished, 0);
}

// A wizard's own section names its buttons and title panel; its pages keep theirs.
TEST_F(WizardTest, WizardAndPagesAreTranslatedFromTheirOwnSections)
{
    // Holds both the XML source and the language file built from it, and removes them when the
    // test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(
        zvtest::writeAll(dir.filePath(QStringLiteral("00.xml")), R"(<?xml version="1.0" encoding="UTF-8"?>
<translation language="Test" project="Zelvar 2">
  <category name="System"><text id="1">1.800</text></category>
  <category name="Misc Strings"><text id="33">Weiter</text><text id="34">Fertig</text></category>
  <form name="TestWizardDialog" caption="Testassistent">
    <control name="CancelButton" type="dtButton" caption="Abbrechen"/>
    <control name="ATTitlePanel" type="dtATTitlePanel" caption="Untertitel" title="Titel"/>
    <control name="Label" type="dtLabel" caption="from the wizard"/>
  </form>
  <form name="MiddlePage">
    <control name="Label" type="dtLabel" caption="Mittlere Seite"/>
  </form>
</translation>
)"));
    const QString file = dir.filePath(QStringLiteral("test.etf"));
    // The engine loads the compiled form, so the XML folder is first turned into an .etf file, the
    // same kind as the English one.
    LanguageSource::LoadFolder(dir.path()).SaveToFile(file);
    auto engine = englishEngine();
    // Remembered so that the shared engine can be put back at the end; the tests that follow
    // expect English captions.
    const QString english = engine->LanguageFile();
    engine->LoadLanguageFile(file);
    {
        ThreePages t;
        // Both pages get a control named Label, the name that also stands in the wizard's section.
        // This sets up the clash that the checks below decide.
        t.middle->Label->setObjectName(QStringLiteral("Label"));
        t.first->Label->setObjectName(QStringLiteral("Label"));
        FormTranslation::TranslateForm(*engine, &t.wizard);
        FormTranslation::TranslateFrame(*engine, t.middle);
        EXPECT_EQ(t.wizard.windowTitle(), QStringLiteral("Testassistent"));
        EXPECT_EQ(t.wizard.CancelButton->text(), QStringLiteral("Abbrechen"));
        EXPECT_EQ(t.wizard.ATTitlePanel->Title(), QStringLiteral("Titel"));
        EXPECT_EQ(t.wizard.ATTitlePanel->Caption(), QStringLiteral("Untertitel"));
        EXPECT_EQ(t.middle->Label->text(), QStringLiteral("Mittlere Seite"));
        // The wizard's section has a caption for Label, but translating the wizard must not reach
        // into its pages. This page was not translated itself, so it keeps its text.
        EXPECT_EQ(t.first->Label->text(), QStringLiteral("FirstPage"));
        t.wizard.show();
        t.wizard.GoNext();
        t.wizard.GoNext();
        // Next and Finish come from the string entries 34 and 33, not from the form section, and
        // are applied again as the wizard moves between steps.
        EXPECT_EQ(t.wizard.NextButton->text(), QStringLiteral("Fertig"));
        t.wizard.GoBack();
        EXPECT_EQ(t.wizard.NextButton->text(), QStringLiteral("Weiter"));
    }
    engine->LoadLanguageFile(english);
}

TEST_F(WizardTest, WithoutALanguageFileNextAndFinishKeepTheirEnglishCaptions)
{
    auto engine = englishEngine();
    const QString english = engine->LanguageFile();
    // A failed load leaves the engine without a language, which the next check confirms, so the
    // captions below can only come from the code's own defaults.
    engine->LoadLanguageFile(QStringLiteral("/nonexistent/none.etf"));
    ASSERT_FALSE(engine->IsLoaded());
    {
        ThreePages t;
        t.wizard.show();
        EXPECT_EQ(t.wizard.NextButton->text(), QStringLiteral("&Next >"));
        t.wizard.GoNext();
        t.wizard.GoNext();
        EXPECT_EQ(t.wizard.NextButton->text(), QStringLiteral("&Finish"));
    }
    engine->LoadLanguageFile(english);
}

// --- welcome page ---

class WelcomePageTest : public WizardTest {
protected:
    // The order matters: the home must exist before a file in it can be named, and the cache is
    // dropped last so that the next registry access reads the new file.
    void SetUp() override
    {
        WizardTest::SetUp();
        m_home = std::make_unique<zvtest::ScopedHome>();
        qputenv("ZV_HKCU_FILE", QFile::encodeName(m_home->file(QStringLiteral("registry.zks"))));
        KeyStore::resetCache();
    }
    void TearDown() override
    {
        // Undoes SetUp: the variable and the cached content go first, so nothing refers to the
        // registry file when its folder is removed.
        qunsetenv("ZV_HKCU_FILE");
        KeyStore::resetCache();
        m_home.reset();
    }

    // Written without a leading backslash, as the welcome page takes it; the tests add one when
    // they open the key themselves.
    static QString key() { return QStringLiteral("Software\\Calverin Design\\Zelvar2\\Wizards\\Rename"); }

    // The stored flag, or -1 when the key or value is missing.
    static int storedFlag()
    {
        RegistryKey reg(RegistryHive::CurrentUser, true);
        if (!reg.openKeyReadOnly(QLatin1Char('\\') + key()) ||
            !reg.valueExists(QStringLiteral("Do Not Show First Page")))
            return -1;
        return reg.readInteger(QStringLiteral("Do Not Show First Page"));
    }

    std::unique_ptr<zvtest::ScopedHome> m_home;
};

TEST_F(WelcomePageTest, MissingKeyReadsUncheckedAndClosingWritesTheFlag)
{
    {
        TestWizard wizard;
        auto *welcome = new TAbstractWizardWelcomePageFrame(&wizard, key(), QStringLiteral("/HTT/FRWSTART"));
        wizard.AddPage(welcome);
        wizard.AddPage(new TestPage(&wizard, "Second", 0, 9999));
        wizard.show();
        EXPECT_FALSE(welcome->HideStartDialogCheckBox->isChecked());
        EXPECT_EQ(welcome->HideStartDialogCheckBox->text(), QStringLiteral("Do not show this step again"));
        EXPECT_FALSE(wizard.PreviousButton->isEnabled());
        EXPECT_TRUE(welcome->EmbeddedWB->toPlainText().contains(QStringLiteral("Rename Files")));
        // Building and showing the page writes nothing; the flag is stored when the page closes.
        EXPECT_EQ(storedFlag(), -1);
        QTest::mouseClick(welcome->HideStartDialogCheckBox, Qt::LeftButton);
        EXPECT_TRUE(welcome->HideStartDialogCheckBox->isChecked());
        QTest::mouseClick(wizard.CancelButton, Qt::LeftButton);
    }
    // Checked after the block, when the wizard is gone. Cancelling does not discard the choice:
    // the ticked box is stored as 1.
    EXPECT_EQ(storedFlag(), 1);

    TestWizard again;
    auto *welcome = new TAbstractWizardWelcomePageFrame(&again, key(), QStringLiteral("/HTT/FRWSTART"));
    EXPECT_TRUE(welcome->HideStartDialogCheckBox->isChecked());
    welcome->HideStartDialogCheckBox->setChecked(false);
    // This wizard was never shown, so deleting the page is enough by itself to write the flag.
    delete welcome;
    EXPECT_EQ(storedFlag(), 0);
}

TEST_F(WelcomePageTest, KeyWithoutValueReadsCheckedAndNoKeyKeepsNothing)
{
    {
        // The block closes the key before the page reads it, leaving a key that exists but holds
        // no value.
        RegistryKey reg;
        ASSERT_TRUE(reg.createKey(QLatin1Char('\\') + key()));
    }
    TestWizard wizard;
    auto *welcome = new TAbstractWizardWelcomePageFrame(&wizard, key(), QString());
    // An existing key without the value counts as checked, while a missing key counts as unchecked
    // in the test above.
    EXPECT_TRUE(welcome->HideStartDialogCheckBox->isChecked());
    EXPECT_TRUE(welcome->EmbeddedWB->toPlainText().isEmpty());

    auto *keyless = new TAbstractWizardWelcomePageFrame(&wizard, QString(), QString());
    EXPECT_FALSE(keyless->HideStartDialogCheckBox->isChecked());
    keyless->HideStartDialogCheckBox->setChecked(true);
    delete keyless;
    // The first welcome page is still alive and has not written its flag, so -1 shows that the
    // page without a key stored nothing anywhere this test looks.
    EXPECT_EQ(storedFlag(), -1);
}

TEST_F(WelcomePageTest, EveryWizardHasItsPageAndNamesStayInTheWelcomeFolder)
{
    for (const char *page : {"/HTT/ADDCDASTART", "/HTT/CDBSTART", "/HTT/RTWSTART", "/HTT/DTESTART",
                             "/HTT/MTESTART", "/HTT/ADDDBSTART", "/HTT/FRWSTART"}) {
        const QString file =
            TAbstractWizardWelcomePageFrame::PageFile(QStringLiteral("english.res"), QLatin1String(page));
        EXPECT_TRUE(QFile::exists(file)) << page;
        EXPECT_TRUE(file.startsWith(AppFolders::resourcesFolder() + QStringLiteral("/welcome/english/")));
    }
    // Each pair has one bad part: a page name that is empty or contains a dot, or a module without
    // a usable base name. The answer is an empty path, not a fallback page.
    const std::pair<const char *, const char *> refused[] = {
        {"english.res", "/HTT/.."},
        {"english.res", "/HTT/"},
        {"..", "/HTT/FRWSTART"},
        {"english.res", "/HTT/a.b"},
    };
    // Only the module's base name counts, so a folder in front of it leads nowhere else.
    EXPECT_EQ(TAbstractWizardWelcomePageFrame::PageFile(QStringLiteral("../../english.res"),
                                                        QStringLiteral("/HTT/FRWSTART")),
              AppFolders::resourcesFolder() + QStringLiteral("/welcome/english/FRWSTART.htm"));
    for (const auto &[module, page] : refused)
        EXPECT_TRUE(
            TAbstractWizardWelcomePageFrame::PageFile(QLatin1String(module), QLatin1String(page)).isEmpty())
            << module << " " << page;
}

// --- small types and the dialog base ---

TEST(WizardTypesTest, TabFrameIsNamedHiddenAndFreedWithItsTab)
{
    QWidget page;
    new QVBoxLayout(&page);
    // Becomes null when the frame is deleted, which is how the test sees that the tab took its
    // frame along.
    QPointer<QScrollArea> frame;
    {
        TTabParentControl tab(&page, QStringLiteral("General"), 3, 400);
        frame = tab.Frame;
        // The index is padded to two digits: 3 becomes 03.
        EXPECT_EQ(frame->objectName(), QStringLiteral("EmbedFrame03"));
        EXPECT_EQ(tab.NextTop, 8);
        EXPECT_EQ(tab.TabName, QStringLiteral("General"));
        EXPECT_EQ(frame->parentWidget(), &page);
        EXPECT_FALSE(frame->isVisibleTo(&page));
        EXPECT_EQ(tab.Content()->width(), 400);
    }
    EXPECT_TRUE(frame.isNull());

    TAttachedPicture a{QStringLiteral("Front"), QStringLiteral("Cover (front)"), QStringLiteral("jpg"),
                       QStringLiteral("/tmp/front.jpg")};
    TAttachedPicture b;
    b.Assign(a);
    EXPECT_EQ(b.Description, a.Description);
    EXPECT_EQ(b.TypeName, a.TypeName);
    EXPECT_EQ(b.Format, a.Format);
    EXPECT_EQ(b.FileName, a.FileName);
}

TEST(DialogBaseTest, SubclassesFillTheClientAreaAndButtonRow)
{
    TDialogBaseForm dialog;
    EXPECT_EQ(dialog.size(), QSize(448, 355));
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    dialog.ButtonLayout->addWidget(ok);
    auto *content = new QVBoxLayout(dialog.ClientArea);
    auto *label = new QLabel(QStringLiteral("content"), dialog.ClientArea);
    content->addWidget(label);
    dialog.show();
    EXPECT_EQ(dialog.ATTitlePanel->geometry().top(), 0);
    EXPECT_EQ(dialog.ATTitlePanel->height(), 60);
    // The label lives inside the client area, so its position is mapped to the dialog before it is
    // compared with the panel and the bevel.
    const QPoint labelTop = label->mapTo(&dialog, QPoint(0, 0));
    EXPECT_GE(labelTop.y(), 60);
    EXPECT_LT(labelTop.y(), dialog.BottomBevel->geometry().top());
    EXPECT_GT(ok->geometry().top(), dialog.BottomBevel->geometry().bottom());
    EXPECT_GT(ok->geometry().left(), dialog.width() / 2);

    // The translation engine reaches the title panel through its properties.
    EXPECT_TRUE(dialog.ATTitlePanel->setProperty("title", QStringLiteral("Albums")));
    // setProperty returns true only for a property the class declares; a misspelt name would
    // create a dynamic one and return false.
    EXPECT_TRUE(dialog.ATTitlePanel->setProperty("caption", QStringLiteral("Choose one")));
    EXPECT_EQ(dialog.ATTitlePanel->Title(), QStringLiteral("Albums"));
    EXPECT_EQ(dialog.ATTitlePanel->Caption(), QStringLiteral("Choose one"));
}

} // namespace
