#pragma once

#include <QString>

// What the tag model needs of the program around it: settings, message boxes,
// the player and the translated texts. The tag model itself never includes the
// settings store, a widget or the player link; the program installs its own
// implementations at start-up, tests install fakes, and without either the
// headless defaults below answer (log the message, answer Cancel, no player).
namespace TagModelServices {

// Setting names the tag model reads.
inline constexpr const char *kCompatibleMode = "Compatible Mode";   // bool, default true
inline constexpr const char *kTrueID3v23 = "True ID3v23";           // bool, default false
inline constexpr const char *kPadSize = "PadSize";                  // int, default 2048
inline constexpr const char *kOverrideReadonly = "Override Readonly"; // bool, default false

class ISettings {
public:
    virtual ~ISettings() = default;
    virtual bool readBool(const QString &name, bool defaultValue) = 0;
    virtual int readInteger(const QString &name, int defaultValue) = 0;
    virtual QString readString(const QString &name, const QString &defaultValue) = 0;
    // The player's build of the tag model always writes ID3v2.4.
    virtual bool isPlayerBuild() const { return false; }
};

// Answers of the prompts; the prompt kinds below say which ones can come back.
enum class TPromptResult { Ok, Cancel, Abort, Retry };

class IUserInterface {
public:
    virtual ~IUserInterface() = default;
    // Message boxes with one OK button.
    virtual void showError(const QString &text) = 0;
    virtual void showInformation(const QString &text) = 0;
    // Confirmation with the buttons Cancel and Retry.
    virtual TPromptResult askRetryCancel(const QString &text) = 0;
    // Box with the buttons Cancel, Abort and Retry (Abort stops a whole batch).
    virtual TPromptResult askCancelAbortRetry(const QString &text) = 0;
    // Hourglass cursor on and off again; calls nest.
    virtual void beginBusy() = 0;
    virtual void endBusy() = 0;
};

class IPlayerControl {
public:
    virtual ~IPlayerControl() = default;
    // Full path of the track the player is playing; empty without a player.
    virtual QString playingFileName() = 0;
    // Stops the player when one is connected.
    virtual void stop() = 0;
    // Lets go of the playing file for a write into it, remembering where it was;
    // true when this call did so and resumeStored is to follow. A player that an
    // outer caller let go of already is left alone. By default a plain stop.
    virtual bool storeIfPlaying()
    {
        stop();
        return false;
    }
    // Plays the file let go of again from where it was.
    virtual void resumeStored() {}
};

class IMessageTexts {
public:
    virtual ~IMessageTexts() = default;
    // Translated text of the "Misc Strings" category by number; an empty
    // result lets the caller fall back to its own English text.
    virtual QString miscText(int number) = 0;
};

// Process-wide registry. Passing nullptr restores the headless default. The
// objects are not owned; the caller keeps them alive while installed.
void setSettings(ISettings *settings);
void setUserInterface(IUserInterface *ui);
void setPlayerControl(IPlayerControl *player);
void setMessageTexts(IMessageTexts *texts);

ISettings &settings();
IUserInterface &userInterface();
IPlayerControl &playerControl();
IMessageTexts &messageTexts();

// Convenience readers of the settings above with their defaults.
bool compatibleMode();
bool trueID3v23();
// Never below 2048.
int padSize();
bool overrideReadonly();
// Which ID3v2 version the main program writes: 2.3 when "Compatible Mode" or
// "True ID3v23" is on, else 2.4; the player's build always writes 2.4.
bool writeID3v24();

// Installs a set of services for the life of the object and restores the
// previous ones afterwards (tests, nested tools). Null members keep what was set.
class ScopedServices {
public:
    ScopedServices(ISettings *settings, IUserInterface *ui = nullptr,
                   IPlayerControl *player = nullptr, IMessageTexts *texts = nullptr);
    ~ScopedServices();
    ScopedServices(const ScopedServices &) = delete;
    ScopedServices &operator=(const ScopedServices &) = delete;

private:
    ISettings *m_settings;
    IUserInterface *m_ui;
    IPlayerControl *m_player;
    IMessageTexts *m_texts;
};

// Shows the hourglass for the life of the object.
class BusyCursor {
public:
    BusyCursor() { userInterface().beginBusy(); }
    ~BusyCursor() { userInterface().endBusy(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace TagModelServices
