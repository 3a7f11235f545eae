// The rule every window follows: raised to its minimum, moved into the available area, then
// shrunk to fit it, never below its minimum; and a window placed beside another takes the first
// side with room.

#include "WindowFitSupport.h"

#include <QVBoxLayout>

namespace {

struct FitCase {
    const char *Name;
    QRect Frame;
    QSize Minimum;
    QRect Area;
    QRect Fitted;
};

TEST(WindowFitRule, RaisedToTheMinimumMovedIntoTheAreaThenShrunkNeverBelowIt)
{
    const QRect screen(0, 0, 800, 600);
    const FitCase cases[] = {
        {"inside stays", QRect(10, 20, 300, 200), QSize(100, 100), screen, QRect(10, 20, 300, 200)},
        {"stored on a larger screen", QRect(312, 233, 656, 557), QSize(400, 300), screen,
         QRect(144, 43, 656, 557)},
        {"wider than the screen", QRect(0, 0, 962, 418), QSize(660, 418), screen, QRect(0, 0, 800, 418)},
        {"beside another, past the right edge", QRect(300, 0, 962, 418), QSize(660, 418), screen,
         QRect(0, 0, 800, 418)},
        {"above and left of the screen", QRect(-50, -20, 300, 200), QSize(), screen, QRect(0, 0, 300, 200)},
        {"wholly off the screen", QRect(1300, 900, 400, 300), QSize(), screen, QRect(400, 300, 400, 300)},
        {"minimum larger than the screen", QRect(100, 100, 900, 700), QSize(850, 650), screen,
         QRect(0, 0, 850, 650)},
        {"smaller than its minimum grows to it", QRect(10, 10, 100, 100), QSize(200, 200), screen,
         QRect(10, 10, 200, 200)},
        {"smaller than its minimum at a larger screen's corner", QRect(600, 500, 642, 445), QSize(792, 585),
         screen, QRect(8, 15, 792, 585)},
        {"below a panel at the top", QRect(0, 0, 400, 300), QSize(), QRect(0, 24, 800, 576),
         QRect(0, 24, 400, 300)},
        {"a second screen to the right", QRect(1700, 100, 400, 300), QSize(), QRect(800, 0, 1024, 768),
         QRect(1424, 100, 400, 300)},
    };
    for (const FitCase &c : cases)
        EXPECT_EQ(WindowFit::FittedFrame(c.Frame, c.Minimum, c.Area), c.Fitted) << c.Name;
}

// A window with a layout whose minimum is minimum, at size.
QWidget *windowOf(QSize minimum, QSize size)
{
    auto *window = new QWidget(nullptr, Qt::Window);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(window);
    content->setMinimumSize(minimum);
    layout->addWidget(content);
    window->resize(size);
    return window;
}

struct BesideCase {
    const char *Name;
    QRect Owner; // frameless, as the player's main window
    QSize Minimum;
    QSize Size;
    const char *Side;
};

TEST(WindowFitRule, BesideItsOwnerOnTheFirstSideWithRoomAndWithinTheScreen)
{
    ASSERT_TRUE(windowfit::SmallScreen());
    const BesideCase cases[] = {
        {"the player's manager at the first start", QRect(0, 0, 275, 150), QSize(660, 418), QSize(962, 418),
         "below"},
        {"room to the right", QRect(0, 0, 200, 150), QSize(400, 300), QSize(700, 400), "right"},
        {"room only to the left", QRect(500, 0, 300, 600), QSize(400, 300), QSize(700, 400), "left"},
        {"room only above", QRect(0, 450, 800, 150), QSize(400, 300), QSize(700, 400), "above"},
        {"no room anywhere", QRect(100, 100, 600, 400), QSize(400, 300), QSize(700, 400), "over"},
    };
    for (const BesideCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget owner(nullptr, Qt::Window | Qt::FramelessWindowHint);
        owner.setGeometry(c.Owner);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        windowfit::Settle(&owner);
        std::unique_ptr<QWidget> window(windowOf(c.Minimum, c.Size));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Not fitted as it opens: the rule comes next.
        windowfit::Settle(window.get(), false);
        WindowFit::PlaceBeside(window.get(), &owner);
        windowfit::Settle(window.get());
        const QRect frame = windowfit::FrameOf(window.get());
        EXPECT_TRUE(QRect(0, 0, 800, 600).contains(frame)) << windowfit::describe(frame).toStdString();
        EXPECT_GE(window->width(), c.Minimum.width());
        EXPECT_GE(window->height(), c.Minimum.height());
        const QRect beside = windowfit::FrameOf(&owner);
        const QString side = frame.left() > beside.right()   ? QStringLiteral("right")
                             : frame.top() > beside.bottom() ? QStringLiteral("below")
                             : frame.right() < beside.left() ? QStringLiteral("left")
                             : frame.bottom() < beside.top() ? QStringLiteral("above")
                                                             : QStringLiteral("over");
        EXPECT_EQ(side, QLatin1String(c.Side)) << windowfit::describe(frame).toStdString();
    }
}

// Whatever places a window, it opens within the screen: a stored place, a size designed for a
// larger screen, a dialog larger than the screen that the toolkit centres on its owner.
TEST(WindowFitRule, EveryWindowShownIsFittedAsItOpens)
{
    ASSERT_TRUE(windowfit::SmallScreen());
    WindowFit::Install();
    std::unique_ptr<QWidget> stored(windowOf(QSize(300, 200), QSize(656, 557)));
    stored->move(312, 233);
    std::unique_ptr<QWidget> wide(windowOf(QSize(600, 300), QSize(962, 418)));
    QWidget owner;
    owner.resize(790, 590);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    windowfit::Settle(&owner);
    auto *dialog = new QDialog(&owner);
    auto *layout = new QVBoxLayout(dialog);
    auto *content = new QWidget(dialog);
    content->setMinimumSize(500, 400);
    layout->addWidget(content);
    dialog->resize(1000, 700);
    for (QWidget *window : {stored.get(), wide.get(), static_cast<QWidget *>(dialog)}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        windowfit::Settle(window);
        EXPECT_EQ(windowfit::Faults(window), QStringList()) << window->metaObject()->className();
        EXPECT_GE(window->width(), window->minimumSizeHint().width());
        window->hide();
    }
}

struct GrowCase {
    const char *Name;
    QRect Frame;   // where the window's frame stands
    QSize GrownTo; // the frame's size once its content needs more room
    QRect Fitted;
};

// A shown window whose content needs more room (a step, a section shown, a longer text) grows
// from its top left corner; where that reaches past the screen it is fitted on the screen again,
// as at its opening.
TEST(WindowFitRule, AShownWindowThatGrowsIsFittedOnTheScreenAgain)
{
    ASSERT_TRUE(windowfit::SmallScreen());
    WindowFit::Install();
    const GrowCase cases[] = {
        {"inside it stays where it is", QRect(100, 100, 300, 200), QSize(400, 300),
         QRect(100, 100, 400, 300)},
        {"in the middle, past the bottom", QRect(350, 250, 400, 300), QSize(545, 551),
         QRect(255, 49, 545, 551)},
        {"at the bottom right", QRect(600, 440, 200, 160), QSize(648, 308), QRect(152, 292, 648, 308)},
        {"larger than the screen", QRect(300, 200, 400, 300), QSize(900, 500), QRect(0, 100, 900, 500)},
    };
    for (const GrowCase &c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<QWidget> window(windowOf(QSize(100, 100), c.Frame.size()));
        window->move(c.Frame.topLeft());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        windowfit::Settle(window.get());
        // The frame as the case has it, whatever the window manager's (or none) around it.
        const QRect frame = windowfit::FrameOf(window.get());
        const QRect inside = window->geometry();
        const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(),
                               frame.right() - inside.right(), frame.bottom() - inside.bottom());
        window->resize(c.Frame.size().shrunkBy(margins));
        window->move(c.Frame.topLeft());
        windowfit::Settle(window.get());
        ASSERT_EQ(windowfit::describe(windowfit::FrameOf(window.get())), windowfit::describe(c.Frame));
        window->findChild<QWidget *>()->setMinimumSize(c.GrownTo.shrunkBy(margins));
        // Grown and fitted once the program's events in hand are done.
        windowfit::waitFor([&] { return windowfit::FrameOf(window.get()) == c.Fitted; }, 3000);
        windowfit::Settle(window.get());
        EXPECT_EQ(windowfit::describe(windowfit::FrameOf(window.get())), windowfit::describe(c.Fitted));
    }
}

} // namespace
