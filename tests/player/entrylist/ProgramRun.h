#pragma once

// The player's own start (OrsenMain, as the program orsen calls it) run in this process, its
// playlist manager made as the program makes it. A test's steps run in the program's loop once
// both windows stand; the main window closes after them, which ends the start. Whatever the
// program sets up for itself (the file operations' hook among it) is there as for a user, and
// nothing of it is set up by the test.

#include "player/core/OrsenDataModule.h"
#include "player/gui/CLVDragVirtualStringTree.h"
#include "player/gui/ContentsEmbedPanel.h"
#include "player/gui/OrsenMainFormUnit.h"
#include "player/gui/OrsenProgram.h"
#include "player/gui/OrsenStartup.h"
#include "player/gui/PlaylistContentsModel.h"
#include "player/gui/PlaylistManagerForm.h"

#include "foundation/core/MessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace entrylisttest {

class ProgramRun {
public:
    using Steps = std::function<void(TOrsenMainForm &window, TPlaylistManagerForm &manager)>;

    // The program's exit code; the steps ran when Ran is set.
    int Run(const Steps &steps)
    {
        const TOrsenWindowCreators saved = TOrsenMainForm::Creators();
        TOrsenMainForm::Creators().PlaylistManager = [](TOrsenMainForm &owner) -> QWidget * {
            auto *manager = new TPlaylistManagerForm(*owner.DataModule(), &owner);
            manager->BuildPlaylistTree();
            manager->HidePluginsButton();
            return manager;
        };
        // The program's questions come up in its boxes, which the poll answers.
        const QByteArray savedBoxes = qgetenv("ZV_NO_MESSAGE_BOXES");
        qunsetenv("ZV_NO_MESSAGE_BOXES");
        const auto restore = qScopeGuard([&] {
            TOrsenMainForm::Creators() = saved;
            MessageService::setPresenter({});
            MessageService::setQuestionHandler({});
            if (!savedBoxes.isNull())
                qputenv("ZV_NO_MESSAGE_BOXES", savedBoxes);
        });

        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [this, &steps] {
            answerBoxes();
            if (Ran)
                return;
            auto *window = qobject_cast<TOrsenMainForm *>(TOrsenStartup::MainWindow());
            auto *manager = window ? dynamic_cast<TPlaylistManagerForm *>(window->FindPlaylistManager()) : nullptr;
            if (!manager || !window->isVisible() || !manager->isVisible())
                return;
            Ran = true;
            // Out of the poll, which answers the boxes the steps bring up meanwhile.
            QTimer::singleShot(0, window, [window, manager, &steps] {
                const QPointer<TOrsenMainForm> closing(window);
                const auto close = qScopeGuard([closing] {
                    if (closing)
                        closing->close();
                });
                steps(*window, *manager);
            });
        });
        poll.start(20);
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [] {
            ADD_FAILURE() << "the program's run did not end";
            for (QWidget *top : QApplication::topLevelWidgets())
                top->close();
        });
        stuck.start(180000);
        TOrsenHost host;
        return OrsenMain(host);
    }

    // The row's context menu opened as a right click opens it, and the item of that caption
    // chosen in it.
    static void ChooseFromRowMenu(TContentsEmbedPanel &panel, int row, const QString &caption)
    {
        QWidget *viewport = panel.ContentsTree->viewport();
        const QPoint at = panel.ContentsTree->visualRect(panel.Model->index(row, 1)).center();
        QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &menuEvent);
        QMenu *menu = panel.GridPopupMenu;
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == caption)
                chosen = action;
        ASSERT_NE(chosen, nullptr) << caption.toStdString();
        ASSERT_TRUE(chosen->isEnabled()) << caption.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
    }

    bool Ran = false;
    // The texts of the question boxes, each answered with Answer.
    QStringList Asked;
    QMessageBox::StandardButton Answer = QMessageBox::Yes;

private:
    void answerBoxes()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (!box || !box->isVisible() || !box->button(Answer))
                continue;
            Asked << box->text();
            box->button(Answer)->click();
        }
    }
};

} // namespace entrylisttest
