// A box shown while a splash stands: the splash steps aside for it and comes back after.
#include "foundation/core/MessageService.h"
#include "foundation/gui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

// Filled in by the timer callback and read once the ask has returned. The defaults are the failing
// values: if no box appears, shown stays false and splashVisible stays true, so both checks in the
// test fail.
struct SeenBox {
    bool shown = false;
    bool splashVisible = true;
};

// Answers the next modal box once its own loop runs, noting whether the splash still stood.
void answerNextBox(SeenBox &seen, const QWidget &splash, QMessageBox::StandardButton answer)
{
    // The ask blocks in the box's own event loop, so the answer has to be queued before it. A zero
    // timer fires when that loop starts. Both references must outlive the ask.
    QTimer::singleShot(0, [&seen, &splash, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.shown = true;
        seen.splashVisible = splash.isVisible();
        // A box without the wanted standard button, for example one with its own captions, is
        // answered through its default button, and accept closes one that has neither. The box has
        // to be closed one way or another, because the ask returns only then.
        if (QAbstractButton *button = box->button(answer))
            button->click();
        else if (QPushButton *button = box->defaultButton())
            button->click();
        else
            box->accept();
    });
}

} // namespace

TEST(MessageBoxes, ASplashStepsAsideWhileABoxIsOpenAndComesBackAfter)
{
    const QByteArray before = qgetenv("ZV_NO_MESSAGE_BOXES");
    // With the variable set, messages go to standard error instead of a box, so it is removed
    // before the boxes are installed.
    qunsetenv("ZV_NO_MESSAGE_BOXES");
    MessageBoxes::Install();
    QWidget splash(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    splash.resize(400, 250);
    splash.show();
    ASSERT_TRUE(splash.isVisible());

    const std::function<void()> asks[] = {
        [] { MessageService::Show(TMessageKind::Information, QStringLiteral("No sound device."), QStringLiteral("Orsen")); },
        [] { EXPECT_TRUE(MessageService::AskYesNo(QStringLiteral("Remove it?"), QStringLiteral("Orsen"))); },
        [] {
            // The expected 0 differs from the 1 passed last, so a result that merely echoed that
            // argument would fail.
            EXPECT_EQ(MessageService::AskChoice(TMessageKind::Warning, QStringLiteral("Open the copy?"),
                                                {QStringLiteral("Open"), QStringLiteral("Quit")}, 1),
                      0);
        },
    };
    for (const auto &ask : asks) {
        SeenBox seen;
        answerNextBox(seen, splash, QMessageBox::Yes);
        ask();
        EXPECT_TRUE(seen.shown);
        EXPECT_FALSE(seen.splashVisible);
        EXPECT_TRUE(splash.isVisible());
    }
    // The installed functions are process-wide. Empty ones replace them so that later tests do not
    // open real boxes.
    MessageService::setPresenter({});
    MessageService::setQuestionHandler({});
    MessageService::setChoiceHandler({});
    qputenv("ZV_NO_MESSAGE_BOXES", before);
}

namespace {

// Holds copies of the geometry and texts, because the box itself is no longer there to ask once
// the call that showed it has returned.
struct FitSeen {
    bool shown = false;
    QRect screen;
    QRect box;
    QList<QRect> buttons;
    QStringList captions;
    QString text;
};

// Notes where the next box and its buttons stand, then presses the last button.
void measureNextBox(FitSeen &seen)
{
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.shown = true;
        // The available geometry leaves out panels and docks, and the frame geometry includes the
        // window's title bar and borders, so the two can be compared for a real fit.
        seen.screen = box->screen()->availableGeometry();
        seen.box = box->frameGeometry();
        seen.text = box->text();
        QList<QAbstractButton *> buttons = box->buttons();
        for (QAbstractButton *button : buttons) {
            // A button's own position is relative to its parent. Mapping its corner to global
            // coordinates makes it comparable with the screen rectangle.
            seen.buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            seen.captions << button->text();
        }
        // Pressed last, since the click ends the box. In the choice with four captions the test
        // expects 3 from it, the index of Quit.
        buttons.last()->click();
    });
}

} // namespace

// A message of a hundred lines (SQLite's findings on a damaged file, say) still gives a
// box that fits the screen with every button on it; its first lines are shown and the
// box says how many were left out.
TEST(MessageBoxes, ABoxWithAVeryLongMessageFitsTheScreen)
{
    const QByteArray before = qgetenv("ZV_NO_MESSAGE_BOXES");
    qunsetenv("ZV_NO_MESSAGE_BOXES");
    MessageBoxes::Install();
    QStringList lines{QStringLiteral("The library database is damaged:"), QString(),
                      QStringLiteral("/home/user/.local/share/Calverin Design/Zelvar2/dbe.zdf")};
    // Pages 1000 to 1099 give 100 lines. With the three before and the two after them the message
    // has 105 lines.
    for (int page = 1000; page < 1100; ++page)
        lines << QStringLiteral("Page %1: btreeInitPage() returns error code 11").arg(page);
    lines << QString() << QStringLiteral("The file is kept as it is. Choose what to do.");
    const QString text = lines.join(QLatin1Char('\r'));
    const QStringList buttons{QStringLiteral("Open Safety Copy"), QStringLiteral("Open Another..."),
                              QStringLiteral("New Library"), QStringLiteral("Quit")};

    const std::function<void()> shows[] = {
        [&] { EXPECT_EQ(MessageService::AskChoice(TMessageKind::Error, text, buttons, 3), 3); },
        [&] { MessageService::Show(TMessageKind::Error, text); },
    };
    // The same text goes through both kinds of box: a choice with four buttons and a plain
    // message.
    for (const auto &show : shows) {
        FitSeen seen;
        measureNextBox(seen);
        show();
        ASSERT_TRUE(seen.shown);
        EXPECT_LE(seen.box.height(), seen.screen.height());
        EXPECT_LE(seen.box.width(), seen.screen.width());
        for (int i = 0; i < seen.buttons.size(); ++i)
            EXPECT_TRUE(seen.screen.contains(seen.buttons[i]))
                << seen.captions[i].toStdString() << " at " << seen.buttons[i].y() << " of "
                << seen.screen.height();
        // The heading, the first page line and the closing advice must all survive. Only lines
        // from the middle may be replaced by the note on how many are not shown.
        EXPECT_TRUE(seen.text.startsWith(QStringLiteral("The library database is damaged:")))
            << seen.text.toStdString();
        EXPECT_TRUE(seen.text.contains(QStringLiteral("Page 1000: btreeInitPage()")));
        EXPECT_TRUE(seen.text.contains(QStringLiteral("lines not shown"))) << seen.text.toStdString();
        EXPECT_TRUE(seen.text.endsWith(QStringLiteral("The file is kept as it is. Choose what to do.")));
    }
    MessageService::setPresenter({});
    MessageService::setQuestionHandler({});
    MessageService::setChoiceHandler({});
    qputenv("ZV_NO_MESSAGE_BOXES", before);
}
