#pragma once

// Windows looked at as a user on a small screen sees them: the window, and each button it
// shows, inside the screen's available area. The test programs run on an offscreen screen of
// 800 x 600 (screen-800x600.json, given by ctest) and fit windows as both programs do
// (WindowFit::Install in their main()); and again on an X server of that size with a window
// manager, which frames every window with a title bar and borders (RunUnderWindowManager).

#include "foundation/gui/AbstractWizard.h"
#include "foundation/gui/WindowFit.h"

#include "UserHand.h"

#include "player/XvfbDisplay.h"
#include "support/Mnemonics.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace windowfit {

inline QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The window's frame as the toolkit's window has it: its title bar and borders as the window
// manager tells them (the widget's own copy is taken only as the window moves, and a window
// framed where it stood keeps none there).
inline QRect FrameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle && handle->handle() ? handle->frameGeometry() : window->frameGeometry();
}

// The screen every case runs on; a test program started without it says how to get it.
inline bool OnSmallScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->geometry().size() == QSize(800, 600);
}

inline ::testing::AssertionResult SmallScreen()
{
    if (OnSmallScreen())
        return ::testing::AssertionSuccess();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return ::testing::AssertionFailure()
           << "the screen is " << (screen ? describe(screen->geometry()).toStdString() : "none")
           << ", not 800x600: run through ctest (QT_QPA_PLATFORM=offscreen:configfile=screen-800x600.json)";
}

inline QString nameOf(const QAbstractButton *button)
{
    const QString name = button->objectName().isEmpty() ? button->text() : button->objectName();
    return name.isEmpty() ? QString::fromLatin1(button->metaObject()->className()) : name;
}

// What a user would find wrong: the window, or one of its shown buttons, reaching past the
// available area of its screen. A button inside a scrolling area counts by its part shown.
inline QStringList Faults(const QWidget *window)
{
    QStringList faults;
    const QScreen *screen = window->screen();
    if (!screen)
        return {QStringLiteral("no screen")};
    const QRect area = screen->availableGeometry();
    if (!area.contains(FrameOf(window)))
        faults << QStringLiteral("window at %1 on a screen of %2")
                      .arg(describe(FrameOf(window)), describe(area));
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->window() != window)
            continue;
        bool scrolled = false;
        for (const QWidget *p = button->parentWidget(); p && p != window; p = p->parentWidget())
            scrolled = scrolled || qobject_cast<const QAbstractScrollArea *>(p);
        const QRect shown = scrolled ? button->visibleRegion().boundingRect() : button->rect();
        if (shown.isEmpty())
            continue;
        const QRect global = shown.translated(button->mapToGlobal(QPoint(0, 0)));
        if (!area.contains(global))
            faults << QStringLiteral("button %1 at %2").arg(nameOf(button), describe(global));
    }
    return faults;
}

// What keeps a user from using the window's buttons where it stands: a shown button cut off by
// the window's edge or, in part, by the part that holds it (one that part hides whole is one it
// does not show), or lying over another. Buttons of a scrolling area are reached by scrolling
// and do not count.
inline QStringList ButtonFaults(const QWidget *window)
{
    struct Shown {
        const QAbstractButton *Button;
        QRect Whole;   // in the window
        QRect Clipped; // what the parts holding it leave of it
    };
    QList<Shown> shown;
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->window() != window)
            continue;
        bool scrolled = false;
        QRect clipped(button->mapTo(window, QPoint(0, 0)), button->size());
        const QRect whole = clipped;
        for (const QWidget *p = button->parentWidget(); p && p != window; p = p->parentWidget()) {
            scrolled = scrolled || qobject_cast<const QAbstractScrollArea *>(p);
            clipped &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        }
        if (!scrolled)
            shown << Shown{button, whole, clipped};
    }
    QStringList faults;
    for (const Shown &s : shown) {
        if (!window->rect().contains(s.Whole))
            faults << QStringLiteral("button %1 at %2 cut off by the window's edge (%3x%4)")
                          .arg(nameOf(s.Button), describe(s.Whole))
                          .arg(window->width())
                          .arg(window->height());
        else if (!s.Clipped.isEmpty() && s.Clipped != s.Whole)
            faults << QStringLiteral("button %1 at %2 shown only at %3")
                          .arg(nameOf(s.Button), describe(s.Whole), describe(s.Clipped));
    }
    for (qsizetype i = 0; i < shown.size(); ++i)
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const Shown &a = shown[i], &b = shown[j];
            if (!a.Button->isAncestorOf(b.Button) && !b.Button->isAncestorOf(a.Button) &&
                a.Clipped.intersects(b.Clipped))
                faults << QStringLiteral("button %1 at %2 over %3 at %4")
                              .arg(nameOf(a.Button), describe(a.Clipped), nameOf(b.Button),
                                   describe(b.Clipped));
        }
    return faults;
}

// A window that keeps its size, opened from a size stored below its minimum: what keeps it from
// standing at that minimum (raised to it on the sides below it), usable there and on the screen;
// on an X server the window manager must be told that minimum, or a user could drag it smaller.
inline QStringList UsableFromStoredSize(const QWidget *window, const QSize &stored)
{
    QStringList faults;
    const QSize minimum = window->minimumSize();
    if (minimum.width() <= 1 || minimum.height() <= 1)
        faults << QStringLiteral("no minimum size");
    if (window->size() != stored.expandedTo(minimum))
        faults << QStringLiteral("opened at %1x%2, its minimum %3x%4")
                      .arg(window->width())
                      .arg(window->height())
                      .arg(minimum.width())
                      .arg(minimum.height());
    faults << Faults(window) << ButtonFaults(window);
    if (ProgramsXConnection()) {
        const std::optional<QSize> announced = AnnouncedMinimum(window);
        if (announced != minimum)
            faults << QStringLiteral("the window manager is told a minimum of %1")
                          .arg(announced
                                   ? QStringLiteral("%1x%2").arg(announced->width()).arg(announced->height())
                                   : QStringLiteral("none"));
    }
    return faults;
}

// The cases a run looks at: those whose name holds one of the comma-separated texts of
// ZV_WINDOWFIT_ONLY, all without it (or with "*").
inline bool Chosen(const char *name)
{
    const QString only = qEnvironmentVariable("ZV_WINDOWFIT_ONLY");
    if (only.isEmpty() || only == QLatin1String("*"))
        return true;
    const QStringList texts = only.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return std::any_of(texts.cbegin(), texts.cend(), [name](const QString &text) {
        return QString::fromUtf8(name).contains(text.trimmed(), Qt::CaseInsensitive);
    });
}

inline bool waitFor(const std::function<bool()> &done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

// Set in a run of this program on a desktop with a window manager (RunUnderWindowManager).
constexpr const char *kUnderWindowManager = "ZV_WINDOWFIT_UNDER_WM";

inline bool UnderWindowManager()
{
    return qEnvironmentVariableIsSet(kUnderWindowManager);
}

// The window manager's process in a run under one (RunUnderWindowManager), for a case that makes
// it slow at moments itself (WindowManagerPauses); 0 elsewhere.
constexpr const char *kWindowManagerPid = "ZV_WINDOWFIT_WM_PID";

inline pid_t WindowManagerPid()
{
    return UnderWindowManager() ? pid_t(qEnvironmentVariableIntValue(kWindowManagerPid)) : 0;
}

// The window as a user sees it once it stands. Under a window manager: framed (a window it
// decorates), then placed as the program places it: its frame still, with no fault left (a
// window fitted to the screen) or none gone for a while. Elsewhere once the events in hand are
// done.
inline void Settle(QWidget *window, bool fitted = true)
{
    QCoreApplication::processEvents();
    if (!UnderWindowManager() || !window)
        return;
    const bool decorated = (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog) &&
                           !window->windowFlags().testFlag(Qt::FramelessWindowHint);
    if (decorated)
        waitFor([window] { return FrameOf(window) != window->geometry(); }, 10000);
    // Placed again once framed: the frame stands still, inside the screen, or stays as it is.
    QRect last = FrameOf(window);
    QDeadlineTimer still(50);
    const QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
        if (FrameOf(window) != last) {
            last = FrameOf(window);
            still.setRemainingTime(50);
        } else if (still.hasExpired() && (!fitted || Faults(window).isEmpty())) {
            return;
        }
    }
}

// Until the X server shows the window framed by the window manager; false when it never is.
inline bool WaitUntilFramed(const QWidget *window)
{
    return waitFor(
        [window] {
            const std::optional<QRect> frame = ServerFrameOf(window), inside = ServerInsideOf(window);
            return window->isVisible() && frame && inside && *frame != *inside;
        },
        10000);
}

// A user's drag of the window by its title bar, begun about 0.4 s after the window appeared
// (framed on the screen), while the program may still be placing it: what is wrong two seconds
// later, when the window does not stand where the user let go of it (the window manager moves it
// by as much as the pointer moved, a slow one perhaps late), or, where that left part of it off
// the screen, just inside the screen's edge there. Under a window manager only.
inline QStringList DragJustAfterItAppears(QWidget *window, const QPoint &by)
{
    UserHand hand;
    if (!hand.Ok())
        return {QStringLiteral("no pointer to drag with")};
    if (!WaitUntilFramed(window))
        return {QStringLiteral("never framed")};
    Answer(400);
    const QRect frame = ServerFrameOf(window).value_or(QRect());
    const QRect inside = ServerInsideOf(window).value_or(QRect());
    // The middle of the title bar.
    const QPoint grip(inside.center().x(), (frame.top() + inside.top()) / 2);
    hand.Drag(grip, grip + by);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect dropped = frame.translated(by);
    // Caught before the program fitted it, a frame can be wider than the screen: the fit that
    // keeps a dropped window on the screen shrinks it to the screen's size.
    dropped.setSize(dropped.size().boundedTo(area.size()));
    dropped.moveLeft(std::max(area.left(), std::min(dropped.left(), area.right() + 1 - dropped.width())));
    dropped.moveTop(std::max(area.top(), std::min(dropped.top(), area.bottom() + 1 - dropped.height())));
    const auto stands = [window] { return ServerFrameOf(window).value_or(QRect()); };
    waitFor([&] { return stands() == dropped; }, 3000);
    Answer(2500);
    if (stands() == dropped)
        return {};
    return {QStringLiteral("dragged from %1 to %2, it stands at %3")
                .arg(describe(frame), describe(dropped), describe(stands()))};
}

// A user who drags the bottom right corner of the window (Alt and the right button, as a window
// manager offers it) until its inside is size, as far as the window manager lets him. False when
// the window was never framed.
inline bool ResizeByHand(QWidget *window, const QSize &size)
{
    UserHand hand;
    if (!hand.Ok() || !WaitUntilFramed(window))
        return false;
    const QRect inside = ServerInsideOf(window).value_or(QRect());
    const QPoint grip = inside.bottomRight() - QPoint(10, 10);
    hand.Drag(grip, grip + QPoint(size.width() - inside.width(), size.height() - inside.height()), 3,
              UserHand::kAltL);
    Settle(window, false);
    return true;
}

// The same toward the window's top left corner, to make it as small as the window manager lets
// him.
inline bool ShrinkByHand(QWidget *window)
{
    return ResizeByHand(window, QSize(11, 11));
}

// Where a point of the widget stands on the screen: under a window manager where the X server
// has the window, elsewhere where the toolkit has it.
inline QPoint OnScreen(const QWidget *widget, const QPoint &point)
{
    const QPoint inWindow = widget->mapTo(widget->window(), point);
    if (UnderWindowManager())
        if (const std::optional<QRect> inside = ServerInsideOf(widget->window()))
            return inside->topLeft() + inWindow;
    return widget->window()->mapToGlobal(inWindow);
}

inline QPoint OnScreen(const QWidget *widget)
{
    return OnScreen(widget, widget->rect().center());
}

// A user's click on the button where it stands: under a window manager with the X server's
// pointer (landing on whatever the screen shows there, nothing past its edge), elsewhere as the
// toolkit's tests click.
inline void ClickAsAUser(QAbstractButton *button)
{
    if (!UnderWindowManager()) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    UserHand hand;
    if (hand.Ok())
        hand.Click(OnScreen(button));
}

// A user who drags the window by its title bar until its frame's corner stands at corner.
inline bool MoveByHand(QWidget *window, const QPoint &corner)
{
    UserHand hand;
    const std::optional<QRect> frame = ServerFrameOf(window), inside = ServerInsideOf(window);
    if (!hand.Ok() || !frame || !inside || *frame == *inside)
        return false;
    const QPoint grip(inside->center().x(), (frame->top() + inside->top()) / 2);
    hand.Drag(grip, grip + (corner - frame->topLeft()));
    Settle(window, false);
    return waitFor([&] { return ServerFrameOf(window).value_or(QRect()).topLeft() == corner; }, 3000);
}

// The process of ours (a child of this test program) that runs program, or 0.
inline pid_t OwnChild(const QString &program)
{
    const pid_t self = getpid();
    for (const QFileInfo &entry :
         QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.fileName().toInt(&number));
        if (!number)
            continue;
        QFile stat(entry.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == program.toLocal8Bit() && rest.size() > 1 &&
            rest[1].toLongLong() == self)
            return pid;
    }
    return 0;
}

// A slow window manager, as on a loaded desktop: its process stopped for 100 to 300 ms at random
// moments, for as long as this lives (or until Stop), then running again.
class WindowManagerPauses {
public:
    explicit WindowManagerPauses(pid_t windowManager) : m_pid(windowManager)
    {
        if (m_pid <= 0)
            return;
        m_thread = std::thread([this] {
            QRandomGenerator random(quint32(QRandomGenerator::global()->generate()));
            std::unique_lock lock(m_mutex);
            while (!m_stop) {
                if (m_wake.wait_for(lock, std::chrono::milliseconds(random.bounded(20, 200)),
                                    [this] { return m_stop; }))
                    break;
                ::kill(m_pid, SIGSTOP);
                ++m_count;
                m_wake.wait_for(lock, std::chrono::milliseconds(random.bounded(100, 301)),
                                [this] { return m_stop; });
                ::kill(m_pid, SIGCONT);
            }
        });
    }
    ~WindowManagerPauses() { Stop(); }
    WindowManagerPauses(const WindowManagerPauses &) = delete;
    WindowManagerPauses &operator=(const WindowManagerPauses &) = delete;

    // The window manager runs on from here.
    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Pausing() const { return m_pid > 0; }
    int Count() const { return m_count; }

private:
    pid_t m_pid;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<int> m_count{0};
    std::thread m_thread;
};

// The windows a program shows on display once they stand: from the moment up holds of them,
// the window manager stays slow for a while (when pauses are given), while the program places
// them; then they have a moment to stand still for a second where placed holds of them.
struct Standing {
    bool Up = false;
    bool Placed = false;
    QList<orsentest::ShownWindow> Shown;
    int Pauses = 0;
    // The windows last seen, for a message.
    std::string Seen() const
    {
        QStringList seen;
        for (const orsentest::ShownWindow &w : Shown)
            seen << w.Title + QStringLiteral(" at ") + describe(w.Frame);
        if (Pauses > 0)
            seen << QStringLiteral("(the window manager stopped %1 times)").arg(Pauses);
        return seen.join(QStringLiteral("; ")).toStdString();
    }
};

using ShownTest = std::function<bool(const QList<orsentest::ShownWindow> &)>;

inline Standing WaitUntilStanding(const QString &display, const QProcess &program, const ShownTest &up,
                                  const ShownTest &placed, WindowManagerPauses *pauses = nullptr,
                                  int timeToPlaceMs = 10000)
{
    constexpr int kSlowFor = 2500;
    constexpr int kStill = 1000;
    const auto framesOf = [](const QList<orsentest::ShownWindow> &shown) {
        QList<QRect> frames;
        for (const orsentest::ShownWindow &w : shown)
            frames << w.Frame;
        return frames;
    };
    Standing standing;
    QList<QRect> frames;
    QElapsedTimer upSince;
    QElapsedTimer unchanged;
    unchanged.start();
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        standing.Shown = orsentest::ShownWindows(display);
        if (framesOf(standing.Shown) != frames) {
            frames = framesOf(standing.Shown);
            unchanged.restart();
        }
        if (!upSince.isValid() && up(standing.Shown))
            upSince.start();
        if (upSince.isValid() && (!pauses || upSince.elapsed() >= kSlowFor)) {
            if (pauses)
                pauses->Stop();
            if ((standing.Placed = placed(standing.Shown) && unchanged.elapsed() >= kStill))
                break;
            if (upSince.elapsed() > kSlowFor + timeToPlaceMs)
                break;
        }
        QThread::msleep(50);
    }
    if (pauses) {
        pauses->Stop();
        standing.Pauses = pauses->Count();
    }
    standing.Up = upSince.isValid();
    return standing;
}

// Runs the tests filter names again, in a run of this program on a desktop of 800 x 600 (or of
// screen, "WIDTHxHEIGHTxDEPTH") with a window manager (openbox) started here, stopped for moments
// at random (unless not slow): the same windows, framed; of a walk through many windows those
// cases names, one of each kind (ZV_WINDOWFIT_ONLY given to the test program chooses others,
// "*" all).
inline void RunUnderWindowManager(const QString &filter, const QStringList &cases = {}, bool slow = true,
                                  const QString &screen = QStringLiteral("800x600x24"))
{
    const QByteArray chosen = qgetenv("ZV_WINDOWFIT_ONLY");
    if (chosen.isEmpty() && !cases.isEmpty())
        qputenv("ZV_WINDOWFIT_ONLY", cases.join(QLatin1Char(',')).toUtf8());
    const auto restore = qScopeGuard([&] {
        if (chosen.isEmpty())
            qunsetenv("ZV_WINDOWFIT_ONLY");
    });
    zvtest::XvfbServer server;
    const QString display = server.Start(screen);
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
    orsentest::DesktopWindowManager windowManager;
    if (const QString why = windowManager.Start(display); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const pid_t windowManagerPid = OwnChild(QStringLiteral("openbox"));
    qputenv(kWindowManagerPid, QByteArray::number(windowManagerPid));
    const auto forget = qScopeGuard([] { qunsetenv(kWindowManagerPid); });
    // A window manager that answers late at moments, as on a loaded desktop.
    WindowManagerPauses pauses(slow ? windowManagerPid : 0);
    EXPECT_TRUE(pauses.Pausing() || !slow) << "the window manager's process was not found";
    const zvtest::XvfbServer::ChildRun run =
        zvtest::XvfbServer::RunThisProgramOn(display, kUnderWindowManager, filter);
    pauses.Stop();
    EXPECT_TRUE(run.ended) << "did not end in time: " << run.output.toStdString();
    EXPECT_FALSE(run.crashed) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // A filter that matched nothing passes too.
    EXPECT_FALSE(run.output.contains(QLatin1String("Running 0 tests"))) << run.output.toStdString();
}

// Every page a user brings up in the window as it stands: each tab and each page of a stack
// (the settings' pages), those within them too; visit is called with the page's name ("" for
// the window as it stands), the window showing that page. Each is put back as it was.
inline void VisitPages(QWidget *window, const std::function<void(const QString &)> &visit,
                       QWidget *within = nullptr, const QString &name = QString(), int depth = 0)
{
    if (!within) {
        within = window;
        visit(name);
    }
    if (depth > 3)
        return;
    // What another tab's or stack's page holds, that one's walk reaches.
    const auto ownPages = [window, within](QWidget *pages) {
        if (!pages->isVisibleTo(window))
            return false;
        for (QWidget *p = pages->parentWidget(); p && p != within; p = p->parentWidget())
            if (qobject_cast<QTabWidget *>(p) || qobject_cast<QStackedWidget *>(p))
                return false;
        return true;
    };
    // Pages count pages, shown by show, each named and holding what label and widget give.
    const auto walk = [&](int count, int was, const std::function<void(int)> &show,
                          const std::function<bool(int)> &offered, const std::function<QString(int)> &label,
                          const std::function<QWidget *(int)> &page) {
        for (int i = 0; i < count; ++i) {
            if (i == was || !offered(i))
                continue;
            show(i);
            QCoreApplication::processEvents();
            visit(name + QStringLiteral("/") + label(i));
            if (QWidget *held = page(i))
                VisitPages(window, visit, held, name + QStringLiteral("/") + label(i), depth + 1);
        }
        show(was);
    };
    for (QTabWidget *tabs : within->findChildren<QTabWidget *>())
        if (ownPages(tabs))
            walk(
                tabs->count(), tabs->currentIndex(), [tabs](int i) { tabs->setCurrentIndex(i); },
                [tabs](int i) { return tabs->isTabEnabled(i) && tabs->isTabVisible(i); },
                [tabs](int i) { return tabs->tabText(i); }, [tabs](int i) { return tabs->widget(i); });
    // A bar of tabs of its own, whose pages its window shows in turn (the tag editor's).
    for (QTabBar *bar : within->findChildren<QTabBar *>())
        if (!qobject_cast<QTabWidget *>(bar->parentWidget()) && ownPages(bar))
            walk(
                bar->count(), bar->currentIndex(), [bar](int i) { bar->setCurrentIndex(i); },
                [bar](int i) { return bar->isTabEnabled(i) && bar->isTabVisible(i); },
                [bar](int i) { return bar->tabText(i); }, [](int) { return nullptr; });
    for (QStackedWidget *stack : within->findChildren<QStackedWidget *>())
        if (!qobject_cast<QTabWidget *>(stack->parentWidget()) && ownPages(stack))
            walk(
                stack->count(), stack->currentIndex(), [stack](int i) { stack->setCurrentIndex(i); },
                [](int) { return true; },
                [stack](int i) {
                    const QString page = stack->widget(i)->objectName();
                    return page.isEmpty() ? QString::number(i) : page;
                },
                [stack](int i) { return stack->widget(i); });
}

// The pages of a wizard as a user goes through them with Next, short of its last step; where
// Next waits for a choice, the page's choices are taken in turn until one lets it on. Each page
// (and the pages within it, VisitPages) is visited, named by the page's name.
inline void WalkWizard(TAbstractWizardDialog *wizard, const std::function<void(const QString &)> &visit)
{
    QSet<QString> seen;
    for (int step = 0; step < 16 && wizard->isVisible(); ++step) {
        TAbstractWizardPageFrame *page = wizard->CurrentPage();
        const QString name = page ? page->objectName() : QString();
        if (seen.contains(name))
            return;
        seen.insert(name);
        VisitPages(wizard, [&](const QString &within) { visit(name + within); });
        if (page && !wizard->NextButton->isEnabled())
            for (QRadioButton *choice : page->findChildren<QRadioButton *>()) {
                if (choice->isChecked() || !choice->isEnabled() || !choice->isVisibleTo(wizard))
                    continue;
                choice->click();
                QCoreApplication::processEvents();
                if (wizard->NextButton->isEnabled())
                    break;
            }
        if (!wizard->NextButton->isEnabled() ||
            (page && page->GetNextPageIndex() == TAbstractWizardPageFrame::FinishPage))
            return;
        wizard->NextButton->click();
        QCoreApplication::processEvents();
    }
}

// The Alt letters that more than one control shows on some page of the window (its tabs, the
// pages of its stacks, a wizard's steps), one line per page with a clash.
inline QStringList LetterClashes(QWidget *window)
{
    QStringList clashes;
    const auto visit = [&](const QString &page) {
        const QString found = zvtest::MnemonicClashes(window);
        if (!found.isEmpty())
            clashes << (page.isEmpty() ? found : page + QStringLiteral(": ") + found);
    };
    if (auto *wizard = qobject_cast<TAbstractWizardDialog *>(window))
        WalkWizard(wizard, visit);
    else
        VisitPages(window, visit);
    clashes.removeDuplicates();
    return clashes;
}

inline QWidget *newWindow(const QSet<QWidget *> &before)
{
    if (QWidget *modal = QApplication::activeModalWidget(); modal && !before.contains(modal))
        return modal;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && !before.contains(w) && type != Qt::Popup && type != Qt::ToolTip)
            return w;
    }
    return nullptr;
}

inline QSet<QWidget *> shownWindows()
{
    QSet<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown.insert(w);
    return shown;
}

// Runs open, which shows a window (modally or not); the first new window is handed to look
// once it stands (or, without settled, as soon as it is exposed), then closed. False when no
// window came up.
inline bool OpenAndLook(const std::function<void()> &open, const std::function<void(QWidget *)> &look,
                        bool settled = true)
{
    const QSet<QWidget *> before = shownWindows();
    bool looked = false;
    QPointer<QWidget> seen;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *window = newWindow(before);
        if (!window)
            return;
        // A window that comes after the one looked at would keep open() from returning.
        if (looked) {
            if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog != seen && dialog->isModal())
                dialog->done(QDialog::Rejected);
            return;
        }
        looked = true;
        seen = window;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // What the window does right after showing (placing itself beside another) is done;
        // ZV_WINDOWFIT_LINGER_MS keeps it up, for a screenshot of a run on a real display.
        if (settled)
            Settle(window);
        if (const int linger = qEnvironmentVariableIntValue("ZV_WINDOWFIT_LINGER_MS"); linger > 0)
            QTest::qWait(linger);
        look(window);
        // Past any "are you sure?" of the window's own Cancel.
        if (auto *dialog = qobject_cast<QDialog *>(seen.data()); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
        else if (seen)
            seen->close();
    });
    watch.start();
    open();
    waitFor([&] { return looked; }, 10000);
    watch.stop();
    return looked;
}

} // namespace windowfit
