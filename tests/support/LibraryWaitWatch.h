#pragma once

// The wait for another program's write on the library as the user meets it: its window
// looked at every 20 ms (also while a statement waits), how often it came up and what it
// said, and what the test does then.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace zvtest {

// Longer than a statement waits by itself (5 s): a write that gives up on its own fails.
inline constexpr int kLongerThanOwnTimeoutMs = 6000;

inline QWidget *shownTopLevel(const char *name)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(name) && window->isVisible())
            return window;
    return nullptr;
}

// Looks at the screen every 20 ms, also while a statement waits: how often the wait window
// came up, what it said, and what the test does then.
class WaitWatch : public QObject {
public:
    WaitWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_since.start();
        m_timer.start(20);
        qApp->installEventFilter(this);
    }
    ~WaitWatch() override { qApp->removeEventFilter(this); }

    // Called once each time the wait window comes up.
    std::function<void(QWidget *window)> OnShown;
    // Called every time the summary of a synchronisation is up.
    std::function<void(QWidget *summary)> OnSummary;
    // From this long after the start on, the other program is let go whatever happened:
    // without a wait window nothing else would end its write.
    std::function<void()> AtDeadline;
    int DeadlineMs = kLongerThanOwnTimeoutMs;

    int Shown = 0;
    QString Text;
    QStringList Texts;

    static void Cancel(QWidget *window)
    {
        auto *cancel = window->findChild<QPushButton *>(QStringLiteral("CancelButton"));
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    }

protected:
    // Every time it comes up, also when it comes up again between two looks.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            watched->objectName() == QLatin1String("LibraryWaitWindow")) {
            ++Shown;
            m_newlyShown = true;
        }
        return false;
    }

private:
    void look()
    {
        if (AtDeadline && m_since.elapsed() >= DeadlineMs)
            std::exchange(AtDeadline, nullptr)();
        if (QWidget *window = shownTopLevel("LibraryWaitWindow")) {
            if (auto *label = window->findChild<QLabel *>(QStringLiteral("WaitLabel"))) {
                Text = label->text();
                if (!Texts.contains(Text))
                    Texts << Text;
            }
            if (std::exchange(m_newlyShown, false) && OnShown)
                OnShown(window);
        }
        if (QWidget *summary = shownTopLevel("ErrorLogDialogForm"); summary && OnSummary)
            OnSummary(summary);
    }

    QTimer m_timer;
    QElapsedTimer m_since;
    bool m_newlyShown = false;
};

} // namespace zvtest
