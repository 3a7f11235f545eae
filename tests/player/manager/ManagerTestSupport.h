/*
 * Builds a playlist manager form that runs inside a test process without the rest of the program.
 * The fixture wires a data module to an audio engine, a reader factory, a recording window and a
 * counting client, then hands that module to the form. Tests drive the form and read the results
 * back from the fakes, the playlists and the recorded questions. Modal dialogs block their caller,
 * so a step for one must be queued through onNextModal before the command that opens it.
 */
#pragma once

// A playlist manager window over a real data module in a scratch home, with a
// stand-in main window, a client that counts its notifications and playlist files
// read by a fake reader.

#include "player/gui/ContentsEmbedPanel.h"
#include "player/gui/PlaylistManagerForm.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/PlaylistHandler.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/audio/AudioEngine.h"

#include "player/OrsenTestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace managertest {

// Keeps the arguments of two calls in the order they came, so a test can check the sequence as
// well as the last state. The other calls do nothing or give fixed answers.
struct FakeMainWindow : IOrsenMainFormInterface {
    QList<bool> buttonDowns;
    QList<bool> skipShortcuts;
    void SetPlaylistManagerButtonDown(bool down) override { buttonDowns << down; }
    void SetShuffleButtonDown(bool) override {}
    void SetContinuousButtonDown(bool) override {}
    bool ContinuousButtonDown() const override { return false; }
    int Top() const override { return 0; }
    int Left() const override { return 0; }
    void EnableSkipShortcuts(bool enable) override { skipShortcuts << enable; }
    void StopAndReset() override {}
};

struct CountingClient : IOrsenClientCallback {
    int rebuilds = 0;
    int guiUpdates = 0;
    void OnClose() override {}
    void OnPlaylistRebuild() override { ++rebuilds; }
    void OnUpdateGUI() override { ++guiUpdates; }
};

// Every playlist file "holds" these names, whatever its format.
struct ListReader : IPlaylistFileReader {
    QStringList names;
    bool fail = false;
    void LoadFromFile(const QString &fileName) override
    {
        // Failure is thrown while loading, so a caller meets it before it can ask for the names.
        if (fail)
            throw std::runtime_error(("Cannot read " + fileName).toStdString());
    }
    QStringList GetFileNames() const override { return names; }
    QString GetEntryTitle(int) const override { return QString(); }
};

// Runs the step on the next modal dialog once it is shown.
inline void onNextModal(std::function<void(QWidget *dialog)> step)
{
    // Lives on the heap because this function returns before the dialog opens. The nested event
    // loop of the dialog keeps the timer ticking. If no dialog appears, the timer goes on waiting
    // and would act on a later one.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the step, since the step may process events and another tick would run it
        // twice. Deletion is deferred because this lambda belongs to a connection of the timer and
        // is still running.
        timer->stop();
        timer->deleteLater();
        step(dialog);
    });
    timer->start();
}

class ManagerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_world.SetStorePath(QStringLiteral("data/store.ops"));
        QDir().mkpath(m_world.Resources() + QStringLiteral("/columns"));
        EXPECT_TRUE(QFile::copy(zvtest::dataPath(QStringLiteral("../../resources/columns/orsencolumns.xml")),
                                m_world.Resources() + QStringLiteral("/columns/orsencolumns.xml")));
        m_language = TTranslationEngine::Create();
        m_language->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
        TOrsenHost host;
        host.Engine = &m_engine;
        // The reader fields are read when the factory is called, so a test may set m_listNames or
        // m_listUnreadable after SetUp. Extensions match in any case: ".M3U" gets a reader, ".txt"
        // gets null.
        host.MakePlaylistReader = [this](const QString &extension) -> std::unique_ptr<IPlaylistFileReader> {
            const QString lower = extension.toLower();
            if (lower != QLatin1String(".m3u") && lower != QLatin1String(".pls") &&
                lower != QLatin1String(".bpl"))
                return nullptr;
            auto reader = std::make_unique<ListReader>();
            reader->names = m_listNames;
            reader->fail = m_listUnreadable;
            return reader;
        };
        m_module = std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
        m_module->SetMainForm(&m_window);
        m_client = std::make_shared<CountingClient>();
        m_module->RegisterClient(m_client);
        m_form = std::make_unique<TPlaylistManagerForm>(*m_module);
        m_form->BuildPlaylistTree();
        // The handler is process-wide and captures this fixture, so TearDown has to replace it
        // before the fixture goes.
        MessageService::setQuestionHandler([this](const QString &, const QString &text) {
            m_questions << text;
            return m_answerYes;
        });
    }
    void TearDown() override
    {
        // The form goes first because it was built on a reference to the module.
        m_form.reset();
        m_module->SetMainForm(nullptr);
        MessageService::setQuestionHandler({});
        m_language->LoadLanguageFile(QString());
    }

    QString write(const QString &relative, const QByteArray &bytes)
    {
        return m_world.WriteFile(relative, bytes);
    }
    QString text(const char *category, int id) const
    {
        return m_language->GetTextDef(QString::fromLatin1(category), id, QStringLiteral("<missing>"));
    }
    // A playlist with entries of those files, its card added as the module does.
    TPlaylistItem *playlist(const QString &name, const QStringList &files = {}, const QString &comment = {})
    {
        TPlaylistItem *added = m_module->AddPlaylist(name, comment, QString());
        for (const QString &file : files)
            added->AddEntry(file, QStringLiteral("Artist of ") + QFileInfo(file).baseName(),
                            QFileInfo(file).baseName(), QString(), QString(), QString(), QString(), QString(),
                            quint8(3), 2001, quint32(200), quint32(128), QString(), quint32(7));
        // Entries were added straight to the item, behind the form's back, so the form is told to
        // show them.
        m_form->RefreshSelectedPlaylist();
        return added;
    }
    void select(const TPlaylistItem *item) { m_form->SelectRow(m_form->RowOf(item->ID())); }
    TPlaylistItem *named(const QString &name) const
    {
        const int index = m_module->PlaylistIndexOf(name);
        return index < 0 ? nullptr : m_module->PlaylistHandler().PlaylistCollection.GetItem(index);
    }
    // Names follow the rows of the form, not the collection. A row whose ID is no longer in the
    // collection shows as "?".
    QStringList cardNames() const
    {
        QStringList names;
        const TPlaylistCollection &all = m_module->PlaylistHandler().PlaylistCollection;
        for (int row = 0; row < m_form->NodeCount(); ++row) {
            const int index = all.IndexOfID(m_form->Node(row).ID);
            names << (index < 0 ? QStringLiteral("?") : all.GetItem(index)->DisplayName);
        }
        return names;
    }

    orsentest::OrsenWorld m_world{false};
    std::shared_ptr<TTranslationEngine> m_language;
    TAudioEngine m_engine;
    FakeMainWindow m_window;
    std::shared_ptr<CountingClient> m_client;
    // Declared after the engine and the window whose addresses it receives, so it is destroyed
    // before them.
    std::unique_ptr<TOrsenDataModule> m_module;
    std::unique_ptr<TPlaylistManagerForm> m_form;
    QStringList m_listNames;
    bool m_listUnreadable = false;
    QStringList m_questions;
    bool m_answerYes = true;
};

} // namespace managertest
