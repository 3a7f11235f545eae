// A box shown while a splash stands: the splash steps aside for it and comes back after.
#include "foundation/core/MessageService.h"
#include "foundation/gui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

struct SeenBox {
    bool shown = false;
    bool splashVisible = true;
};

// Answers the next modal box once its own loop runs, noting whether the splash still stood.
void answerNextBox(SeenBox &seen, const QWidget &splash, QMessageBox::StandardButton answer)
{
    QTimer::singleShot(0, [&seen, &splash, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.shown = true;
        seen.splashVisible = splash.isVisible();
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
    MessageService::setPresenter({});
    MessageService::setQuestionHandler({});
    MessageService::setChoiceHandler({});
    qputenv("ZV_NO_MESSAGE_BOXES", before);
}
