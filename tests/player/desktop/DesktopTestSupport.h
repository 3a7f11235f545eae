#pragma once

// The main window on a desktop a test controls: whether there is a tray, what the
// window manager's move and the help viewer were asked, and a stand-in playlist
// manager window holding the real entry list.

#include "player/gui/ContentsEmbedPanel.h"
#include "player/gui/OrsenActions.h"
#include "player/gui/OrsenMainFormUnit.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/PlaylistHandler.h"

#include "foundation/core/TranslationEngine.h"

#include "player/mainform/MainFormSupport.h"
#include "player/trackcontrol/TrackControlFixtures.h"

#include <QAction>
#include <QDir>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace desktoptest {

// The manager window as far as the main window reaches it: visible or not, and the
// entry list the ratings go through (RateFiles).
class StandInManager : public QWidget, public IPlaylistManager {
public:
    explicit StandInManager(TOrsenDataModule &module, QWidget *owner)
        : QWidget(owner, Qt::Window), m_module(&module)
    {
        setObjectName(QStringLiteral("StandInManager"));
        Panel = new TContentsEmbedPanel(module, this);
        module.RegisterPlaylistManager(this);
    }
    ~StandInManager() override
    {
        if (m_module)
            m_module->UnregisterPlaylistManager(this);
    }

    TContentsEmbedPanel *Panel = nullptr;
    int Begins = 0;
    int Ends = 0;
    int Refreshes = 0;
    // Runs inside SetManagerVisible, as a key arriving meanwhile would.
    std::function<void()> DuringSetVisible;

    void AddPlaylistByID(const QUuid &) override {}
    int WindowState() const override { return 0; }
    void ShowWithState(int) override {}
    void SetManagerVisible(bool visible) override
    {
        setVisible(visible);
        if (DuringSetVisible)
            DuringSetVisible();
    }
    int Top() const override { return y(); }
    int Left() const override { return x(); }
    int Width() const override { return width(); }
    int Height() const override { return height(); }
    void AddEntryNode(const QUuid &id, int index, bool exists, bool children) override
    {
        Panel->AddEntryNode(id, index, exists, children);
    }
    bool RateFiles(const QString &fileNames, int rating, bool updateCurrentEntry) override
    {
        Panel->RateFiles(fileNames, rating, updateCurrentEntry);
        return true;
    }
    void ClearContents() override { Panel->ClearContents(); }
    void RepaintContents() override { Panel->RepaintContents(); }
    void RefreshSelectedPlaylist() override
    {
        ++Refreshes;
        Panel->LoadSelectedPlaylist();
    }
    void BeginContentsUpdate() override
    {
        ++Begins;
        Panel->BeginContentsUpdate();
    }
    void EndContentsUpdate() override
    {
        ++Ends;
        Panel->EndContentsUpdate();
    }

private:
    QPointer<TOrsenDataModule> m_module;
};

// The window with the desktop's answers in the test's hands.
class DesktopForm : public TOrsenMainForm {
public:
    bool TrayAvailable = true;
    int Moves = 0;
    QStringList HelpTopics;

    StandInManager *Manager() const
    {
        return dynamic_cast<StandInManager *>(findChild<QWidget *>(QStringLiteral("StandInManager")));
    }
    TOrsenActions &ModuleActions() const { return dynamic_cast<TOrsenActions &>(DataModule()->Actions()); }

protected:
    bool systemTrayAvailable() const override { return TrayAvailable; }
    bool startWindowMove() override
    {
        ++Moves;
        return true;
    }
    void showHelp(const QString &topic) override { HelpTopics << topic; }
};

// A world with the base skin, the English texts, a store in the scratch folder and
// the stand-in manager made by every main window.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_store = m_world.SetStorePath(QStringLiteral("data/store.ops"));
        m_language = TTranslationEngine::Create();
        m_language->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
        TOrsenMainForm::Creators().PlaylistManager = [](TOrsenMainForm &owner) -> QWidget * {
            return new StandInManager(*owner.DataModule(), &owner);
        };
    }
    void TearDown() override
    {
        TOrsenMainForm::Creators().PlaylistManager = {};
        if (m_language)
            m_language->LoadLanguageFile(QString());
    }

    QString write(const QString &relative, const QByteArray &bytes)
    {
        return m_world.WriteFile(relative, bytes);
    }
    // A playable MP3 with a title tag.
    QString mp3(const QString &relative, const QByteArray &title, double seconds = 2.0)
    {
        using namespace mp3fixture;
        return write(relative, id3v23(textFrame23("TIT2", title), 256) + trackcontrol::encodedAudio(seconds));
    }
    QString text(const char *category, int number) const
    {
        return m_language->GetText(QLatin1String(category), number);
    }

    mainformtest::SkinnedWorld m_world;
    QString m_store;
    std::shared_ptr<TTranslationEngine> m_language;
};

} // namespace desktoptest
