// The tag editor grows as its steps need more room (the step of choosing fields, a file's step,
// its "Filename to tag" section opened): from wherever it was stored or left, each step stands
// on the screen with its buttons there to be clicked. Offscreen on a screen of 800 x 600, and on
// desktops of 800 x 600 and 1024 x 768 under a window manager, whose frame counts, walked with a
// user's pointer.

#include "WindowFitSupport.h"

#include "mainwindow/ExplorerTestFiles.h"
#include "mainwindow/mainform/MainFormTestSupport.h"

#include "controls/CollapsibleSection.h"
#include "foundation/gui/WindowFit.h"
#include "mainwindow/gui/ToolFactory.h"
#include "tageditor/gui/TagEditorTools.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>

namespace mainformtest {
namespace {

using windowfit::describe;

class TagEditorGrowthTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WindowFit::Install();
        InstallTagEditorTools();
        settings().SetShowStartPage(false);
        // Opened as closing it leaves it: the welcome step and the step of choosing fields shown.
        First = explorertest::put(m_home->path(), QStringLiteral("music/Song.mp3"),
                                  explorertest::mp3File("Song", "Artist"));
        Second = explorertest::put(m_home->path(), QStringLiteral("music/Other.mp3"),
                                   explorertest::mp3File("Other", "Band"));
    }
    void TearDown() override
    {
        ToolFactory().Reset();
        MainFormTest::TearDown();
    }

    QRect screenArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    void store(const QRect &place)
    {
        settings().SetDynamicLeft(place.left());
        settings().SetDynamicTop(place.top());
        settings().SetDynamicWidth(place.width());
        settings().SetDynamicHeight(place.height());
    }

    // The tag editor as its command runs it over two selected files; walk is handed the wizard
    // once it stands on the screen.
    void withTagEditor(const std::function<void(TAbstractWizardDialog *)> &walk)
    {
        const bool opened = windowfit::OpenAndLook(
            [this] {
                std::unique_ptr<ITagEditorWizard> editor = ToolFactory().TagEditor.Create(Window.get(), 1);
                ASSERT_NE(editor, nullptr);
                editor->AddFile(First, 0);
                editor->AddFile(Second, 0);
                editor->SetupFileSteps();
                editor->Execute();
            },
            [&walk](QWidget *window) {
                auto *wizard = qobject_cast<TAbstractWizardDialog *>(window);
                ASSERT_NE(wizard, nullptr);
                walk(wizard);
            });
        EXPECT_TRUE(opened) << Messages.join(QLatin1Char('|')).toStdString();
    }

    // Once the window stands as a user sees it: under a window manager its frame as the X server
    // has it still for a moment, and where the program has it (a slow window manager answers
    // late), inside the screen; for at most ten seconds.
    void stand(QWidget *window) const
    {
        windowfit::Settle(window);
        if (!windowfit::UnderWindowManager())
            return;
        QRect last;
        QElapsedTimer still;
        still.start();
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
            const QRect server = windowfit::ServerFrameOf(window).value_or(QRect());
            if (server != last) {
                last = server;
                still.restart();
            } else if (still.elapsed() >= 300 && server == windowfit::FrameOf(window) &&
                       screenArea().contains(server)) {
                return;
            }
        }
    }

    // What keeps a user from seeing and clicking the step as it stands: its frame (the X
    // server's, under a window manager) or a button past the screen's edge, a button cut off or
    // lying over another.
    QStringList stepFaults(TAbstractWizardDialog *wizard) const
    {
        stand(wizard);
        QStringList faults = windowfit::Faults(wizard) << windowfit::ButtonFaults(wizard);
        if (const std::optional<QRect> frame = windowfit::ServerFrameOf(wizard);
            frame && !screenArea().contains(*frame))
            faults << QStringLiteral("the X server has its frame at %1 on a screen of %2")
                          .arg(describe(*frame), describe(screenArea()));
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(wizard->PreviousButton),
                                        static_cast<QAbstractButton *>(wizard->NextButton),
                                        static_cast<QAbstractButton *>(wizard->CancelButton)})
            if (!button->isVisible())
                faults << QStringLiteral("%1 not shown").arg(button->objectName());
        return faults;
    }

    // The step the user goes on to by clicking Next where it stands; its faults, named by step.
    void nextStep(TAbstractWizardDialog *wizard, QStringList &faults, const QString &step)
    {
        const int from = wizard->GetPageIndex();
        windowfit::ClickAsAUser(wizard->NextButton);
        if (!windowfit::waitFor([&] { return wizard->GetPageIndex() != from; }, 10000)) {
            const QPoint at = windowfit::OnScreen(wizard->NextButton);
            faults << step + QStringLiteral(": Next could not be clicked at %1,%2").arg(at.x()).arg(at.y());
            return;
        }
        for (const QString &fault : stepFaults(wizard))
            faults << step + QStringLiteral(": ") + fault;
    }

    // Every step from the welcome step to the second file's, the first file's step also with
    // its "Filename to tag" section opened by a click on its header.
    QStringList walkEveryStep(TAbstractWizardDialog *wizard)
    {
        QStringList faults;
        for (const QString &fault : stepFaults(wizard))
            faults << QStringLiteral("welcome: ") + fault;
        if (wizard->GetPageIndex() != 0)
            faults << QStringLiteral("opened on step %1, not the welcome step").arg(wizard->GetPageIndex());
        nextStep(wizard, faults, QStringLiteral("Adjust the Tag Editor"));
        nextStep(wizard, faults, QStringLiteral("first file"));
        auto *section = wizard->findChild<TCollapsibleSection *>(QStringLiteral("FN2TrmPanel"));
        if (!section || !section->isVisible()) {
            faults << QStringLiteral("no \"Filename to tag\" section on a file's step");
            return faults;
        }
        if (section->IsCollapsed()) {
            windowfit::ClickAsAUser(section->ToggleButton());
            if (!windowfit::waitFor([section] { return !section->IsCollapsed(); }, 10000))
                faults << QStringLiteral("\"Filename to tag\" could not be opened");
        }
        for (const QString &fault : stepFaults(wizard))
            faults << QStringLiteral("first file, \"Filename to tag\" open: ") + fault;
        nextStep(wizard, faults, QStringLiteral("second file"));
        return faults;
    }

    QString First;
    QString Second;
};

std::string joined(const QStringList &faults)
{
    return faults.join(QStringLiteral("; ")).toStdString();
}

// Stored places away from the top left corner, as closing the editor leaves them: each step
// stands on the screen with its buttons, the growing ones too.
TEST_F(TagEditorGrowthTest, FromAPlaceAwayFromTheCornerEveryStepStandsOnTheScreen)
{
    create(true);
    const QRect area = screenArea();
    struct StoredCase {
        const char *Name;
        QRect Stored;
    };
    const StoredCase cases[] = {
        {"as a closing leaves it", QRect(160, 120, 600, 450)},
        {"400x300 at 600,440", QRect(600, 440, 400, 300)},
        {"the middle", QRect(area.center() - QPoint(200, 150), QSize(400, 300))},
        {"the bottom right", QRect(area.right() - 420, area.bottom() - 340, 400, 300)},
    };
    for (const StoredCase &c : cases) {
        SCOPED_TRACE(c.Name);
        store(c.Stored);
        QStringList faults;
        // A desktop busy at moments: the window manager answers the steps' growing late.
        windowfit::WindowManagerPauses pauses(windowfit::WindowManagerPid());
        withTagEditor([&](TAbstractWizardDialog *wizard) { faults = walkEveryStep(wizard); });
        pauses.Stop();
        EXPECT_TRUE(faults.isEmpty())
            << c.Name << " on a screen of " << describe(area).toStdString() << ": " << joined(faults);
        Messages.clear();
    }
}

// A user makes the editor small by its corner on the welcome step, moves it to the middle of
// the screen and presses Next: the step of choosing fields, larger, stands on the screen.
TEST_F(TagEditorGrowthTest, ShrunkAndMovedByTheUserTheNextStepStandsOnTheScreen)
{
    create(true);
    const QRect area = screenArea();
    QStringList faults;
    withTagEditor([&](TAbstractWizardDialog *wizard) {
        windowfit::Settle(wizard);
        const QSize small(400, 300);
        const QPoint middle = area.center() - QPoint(50, 50);
        if (windowfit::UnderWindowManager()) {
            ASSERT_TRUE(windowfit::ResizeByHand(wizard, small));
            ASSERT_TRUE(windowfit::MoveByHand(wizard, middle));
        } else {
            // Offscreen nothing frames the window: the program's own hand stands in.
            wizard->resize(small.expandedTo(wizard->minimumSize()));
            wizard->move(middle);
            windowfit::Settle(wizard);
        }
        const QRect left = windowfit::ServerFrameOf(wizard).value_or(windowfit::FrameOf(wizard));
        ASSERT_EQ(wizard->size(), small.expandedTo(wizard->minimumSize())) << describe(left).toStdString();
        // Next on a desktop busy at moments: the window manager answers the growing late.
        windowfit::WindowManagerPauses pauses(windowfit::WindowManagerPid());
        nextStep(wizard, faults, QStringLiteral("Adjust the Tag Editor, left at ") + describe(left));
        pauses.Stop();
    });
    EXPECT_TRUE(faults.isEmpty()) << "on a screen of " << describe(area).toStdString() << ": "
                                  << joined(faults);
}

// The same on desktops with a window manager, walked with a user's pointer; the window manager
// answers the growing late at moments, as on a busy desktop.
TEST(TagEditorGrowthUnderWindowManager, OnADesktopOf800x600)
{
    if (windowfit::UnderWindowManager())
        GTEST_SKIP() << "this is the run under the window manager";
    windowfit::RunUnderWindowManager(QStringLiteral("TagEditorGrowthTest.*"), {}, false);
}

TEST(TagEditorGrowthUnderWindowManager, OnADesktopOf1024x768)
{
    if (windowfit::UnderWindowManager())
        GTEST_SKIP() << "this is the run under the window manager";
    windowfit::RunUnderWindowManager(QStringLiteral("TagEditorGrowthTest.*"), {}, false,
                                     QStringLiteral("1024x768x24"));
}

} // namespace
} // namespace mainformtest
