/*
 * Gives the tag code its settings, dialogs, player and message texts without tying it to a
 * program. Each service is an atomic pointer that a program may set; while it is null, the getter
 * returns a built-in headless object. The option functions below read through settings(), so they
 * follow whichever object is installed at the moment of the call. ScopedServices swaps services
 * for its own lifetime.
 */
#include "TagModelServices.h"

#include <QtGlobal>

#include <atomic>

namespace TagModelServices {

namespace {

class HeadlessSettings final : public ISettings {
public:
    bool readBool(const QString &, bool defaultValue) override { return defaultValue; }
    int readInteger(const QString &, int defaultValue) override { return defaultValue; }
    QString readString(const QString &, const QString &defaultValue) override { return defaultValue; }
};

class HeadlessUserInterface final : public IUserInterface {
public:
    void showError(const QString &text) override { qWarning("tagmodel error: %s", qPrintable(text)); }
    void showInformation(const QString &text) override { qWarning("tagmodel: %s", qPrintable(text)); }
    // With nobody to ask, Cancel is the answer that cannot send a caller round a retry loop.
    TPromptResult askRetryCancel(const QString &text) override
    {
        qWarning("tagmodel (Cancel): %s", qPrintable(text));
        return TPromptResult::Cancel;
    }
    TPromptResult askCancelAbortRetry(const QString &text) override
    {
        qWarning("tagmodel (Cancel): %s", qPrintable(text));
        return TPromptResult::Cancel;
    }
    void beginBusy() override {}
    void endBusy() override {}
};

class HeadlessPlayer final : public IPlayerControl {
public:
    QString playingFileName() override { return QString(); }
    void stop() override {}
};

class HeadlessTexts final : public IMessageTexts {
public:
    QString miscText(int) override { return QString(); }
};

HeadlessSettings g_headlessSettings;
HeadlessUserInterface g_headlessUi;
HeadlessPlayer g_headlessPlayer;
HeadlessTexts g_headlessTexts;

std::atomic<ISettings *> g_settings{nullptr};
std::atomic<IUserInterface *> g_ui{nullptr};
std::atomic<IPlayerControl *> g_player{nullptr};
std::atomic<IMessageTexts *> g_texts{nullptr};

} // namespace

// The setters take no ownership: the object must live as long as it is installed. Passing null
// brings the headless one back.
void setSettings(ISettings *s) { g_settings.store(s); }
void setUserInterface(IUserInterface *ui) { g_ui.store(ui); }
void setPlayerControl(IPlayerControl *player) { g_player.store(player); }
void setMessageTexts(IMessageTexts *texts) { g_texts.store(texts); }

ISettings &settings()
{
    // Loaded once into a local, so the null test and the dereference see the same pointer even if
    // another thread changes it.
    ISettings *s = g_settings.load();
    return s ? *s : g_headlessSettings;
}

IUserInterface &userInterface()
{
    IUserInterface *ui = g_ui.load();
    return ui ? *ui : g_headlessUi;
}

IPlayerControl &playerControl()
{
    IPlayerControl *p = g_player.load();
    return p ? *p : g_headlessPlayer;
}

IMessageTexts &messageTexts()
{
    IMessageTexts *t = g_texts.load();
    return t ? *t : g_headlessTexts;
}

bool compatibleMode() { return settings().readBool(QString::fromLatin1(kCompatibleMode), true); }
bool trueID3v23() { return settings().readBool(QString::fromLatin1(kTrueID3v23), false); }

int padSize()
{
    const int value = settings().readInteger(QString::fromLatin1(kPadSize), 2048);
    // 2048 is the floor as well as the default: a stored 100 gives 2048, a stored 5000 stays 5000.
    return value < 2048 ? 2048 : value;
}

bool overrideReadonly() { return settings().readBool(QString::fromLatin1(kOverrideReadonly), false); }

bool writeID3v24()
{
    if (settings().isPlayerBuild())
        return true;
    // Both are read, as the getters store their defaults on first use.
    const bool compat = compatibleMode();
    const bool v23 = trueID3v23();
    // True only with both options off. The defaults, compatible mode on and true v2.3 off, give
    // false.
    return !(compat || v23);
}

// The former pointers are saved before anything is replaced. A null argument leaves that service
// as it is.
ScopedServices::ScopedServices(ISettings *settings, IUserInterface *ui, IPlayerControl *player,
                               IMessageTexts *texts)
    : m_settings(g_settings.load()), m_ui(g_ui.load()), m_player(g_player.load()), m_texts(g_texts.load())
{
    if (settings)
        g_settings.store(settings);
    if (ui)
        g_ui.store(ui);
    if (player)
        g_player.store(player);
    if (texts)
        g_texts.store(texts);
}

ScopedServices::~ScopedServices()
{
    // All four are put back, including those not replaced, so a service set in between is undone
    // too. Nested scopes must end in reverse order.
    g_settings.store(m_settings);
    g_ui.store(m_ui);
    g_player.store(m_player);
    g_texts.store(m_texts);
}

} // namespace TagModelServices
