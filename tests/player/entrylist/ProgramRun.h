#pragma once

// The player's own start (OrsenMain, as the program orsen calls it) run in this process, its
// playlist manager made as the program makes it. A test's steps run in the program's loop once
// both windows stand; the main window closes after them, which ends the start. Whatever the
// program sets up for itself (the file operations' hook among it) is there as for a user, and
// nothing of it is set up by the test.

#include "player/OrsenProgramWorld.h"
#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlayerBaseClass.h"
#include "player/core/PlaylistHandler.h"
#include "player/core/PlaylistStore.h"
#include "player/gui/CLVDragVirtualStringTree.h"
#include "player/gui/ContentsEmbedPanel.h"
#include "player/gui/OrsenMainFormUnit.h"
#include "player/gui/OrsenProgram.h"
#include "player/gui/OrsenStartup.h"
#include "player/gui/PlaylistContentsModel.h"
#include "player/gui/PlaylistManagerForm.h"

#include "foundation/core/MessageService.h"

#include "player/trackcontrol/TrackControlFixtures.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace entrylisttest {

// The program as its steps find it.
struct TRunning {
    TOrsenMainForm &Window;
    TPlaylistManagerForm &Manager;
    TOrsenDataModule &Module;
    TContentsEmbedPanel &Panel; // the manager's entry list
};

class ProgramRun {
public:
    using Steps = std::function<void(const TRunning &program)>;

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
            auto *manager =
                window ? dynamic_cast<TPlaylistManagerForm *>(window->FindPlaylistManager()) : nullptr;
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
                steps({*window, *manager, *window->DataModule(), *manager->ContentsEmbedPanel});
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

// A world for the program and its run, with files and a previous run's store and settings.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { m_world->SetStorePath(QStringLiteral("data/store.ops")); }

    // Long enough that no track ends by itself while a test works with it on a busy machine.
    static constexpr int kSeconds = 20;

    // A file of kSeconds of sound with its title in an ID3v2 tag.
    QString mp3(const QString &relative, const QByteArray &title)
    {
        return m_world->WriteFile(relative, mp3fixture::id3v23(mp3fixture::textFrame23("TIT2", title), 64) +
                                                trackcontrol::encodedAudio(kSeconds));
    }
    QString ogg(const QString &relative)
    {
        const QString file = m_world->File(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        EXPECT_EQ(mvtest::encodeFile(mvtest::clickTrack(120.0, kSeconds), file.toStdString(), "libvorbis"),
                  std::string());
        return file;
    }
    // What a previous run left: the active playlist "Mine" of those files (kSeconds each, rated
    // none), a playlist "Other" of the others when there are any, and the playlist manager open.
    void previousRun(const QStringList &mine, const QStringList &other = {})
    {
        TPlaylistHandler store;
        for (const auto &[name, files] :
             {std::pair{QStringLiteral("Mine"), mine}, std::pair{QStringLiteral("Other"), other}}) {
            if (files.isEmpty() && name != QLatin1String("Mine"))
                continue;
            TPlaylistItem *playlist = store.PlaylistCollection.Add(name, QString(), QString());
            for (const QString &file : files)
                playlist->AddEntry(file, QStringLiteral("Band"), QFileInfo(file).completeBaseName(),
                                   QString(), QString(), QString(), QString(), QString(), quint8(0), 0,
                                   kSeconds, quint32(128), QString(), quint32(0));
        }
        QDir().mkpath(m_world->File(QStringLiteral("data")));
        WriteStore(m_world->File(QStringLiteral("data/store.ops")), store);
        TOrsenSettings settings;
        settings.SetDefaults();
        settings.ActivePlaylistName = QStringLiteral("Mine");
        settings.PlaylistManager = true;
        settings.Continious = false;
        QDir().mkpath(m_world->DataFolder());
        WriteStore(m_world->SettingsFile(), settings);
    }
    // The entries' files of the playlist of that name in the store the run's exit saved, one a
    // line, each followed by its rating when asked.
    std::string savedEntries(const QString &playlist, bool withRatings = false) const
    {
        TPlaylistHandler saved;
        ReadStore(m_world->File(QStringLiteral("data/store.ops")), saved);
        const int index = saved.PlaylistCollection.IndexOfName(playlist);
        if (index < 0)
            return "no playlist " + playlist.toStdString();
        const TPlaylistItem &item = *saved.PlaylistCollection.GetItem(index);
        QStringList entries;
        for (int i = 0; i < item.EntryCount(); ++i) {
            const TPlaylistEntryItem &entry = *item.EntryCollection.GetEntry(i);
            entries << (withRatings ? QStringLiteral("%1 %2").arg(entry.Filename).arg(entry.Rating)
                                    : entry.Filename);
        }
        return lines(entries);
    }
    // The row of the manager's entry list played as a double click plays it.
    static void playRow(TContentsEmbedPanel &panel, TOrsenDataModule &module, int row)
    {
        panel.ContentsTree->SelectPositions({row});
        panel.PlaySelected();
        ASSERT_EQ(module.GetPlayerState(), TPlayerBaseClass::psPlaying);
        ASSERT_TRUE(trackcontrol::processUntil([&] { return module.StreamPosition() > 0; }));
    }
    // The entries' files, one a line.
    static std::string entryFiles(const TPlaylistItem &playlist)
    {
        QStringList files;
        for (int i = 0; i < playlist.EntryCount(); ++i)
            files << playlist.EntryCollection.GetEntry(i)->Filename;
        return lines(files);
    }
    static std::string lines(const QStringList &files) { return files.join(QLatin1Char('\n')).toStdString(); }

    orsentest::OrsenProgramWorld m_world;
    ProgramRun m_program;
};

} // namespace entrylisttest
