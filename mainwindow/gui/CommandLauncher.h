#pragma once

#include "CommandBusyScope.h"
#include "ToolInterfaces.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class IMainForm;
class TCLVContainer;

// The selection check's flags: show message, Ogg, Musepack, WMA allowed.
struct TSelectionFlags {
    bool ShowMessage = true;
    bool Ogg = true;
    bool MPC = true;
    bool WMA = true;
};

class TLaunch;

// One command that runs a tool window, as data: the steps of the command pattern
// it takes and the few steps of its own. Steps, in order (each only when set):
//  1. Before; WmaPreCheck: a list of WMA files only is told and ends the command.
//  2. WindowBusy: IMainForm::SetBusy(true).
//  3. Selection: IMainForm::EnsureSelection; false ends the command (with the
//     all-WMA message first when WmaMessageWhenUnselected and it applies);
//     AfterSelection.
//  4. Create the tool (the tool factory); none ends the command as after Cancel.
//  5. Feed: IMainForm::ForEachSelectedFile with the tool's AddFile; no file taken:
//     FeedRefused, and the command ends. Then Prepare.
//  6. PlayerBusy: TZvGlobal::SetBusy(true); then the modal run. The library is not
//     held meanwhile: a window may stay open as long as the user likes, while other
//     programs write to the library; the tool's writes after its Finish each take the
//     library for themselves (and wait for another program's write there).
//  7. Success (the tool's changed flag, or OK): Succeeded.
//  8. Always: player-link busy off, the tool freed, window busy off, then Finally.
// Run replaces steps 5 to 7 for a command with a sequence of its own. An error
// inside is journalled (level 6) and swallowed. While a row runs, a second launch
// of it does nothing: a command never has two of its windows open.
struct TLaunchRow {
    using TStep = std::function<bool(TLaunch &)>; // false ends the command
    using TAction = std::function<void(TLaunch &)>;
    using TCreate = std::function<std::unique_ptr<IToolWindow>(TLaunch &)>;
    enum class TFeed { None, AvailableFiles, AllFiles };
    enum class TSuccess { Changed, ModalOK };

    TStep Before;
    bool WmaPreCheck = false;
    bool WindowBusy = false;
    std::optional<TSelectionFlags> Selection;
    bool WmaMessageWhenUnselected = false;
    TStep AfterSelection;
    TCreate Create;
    TFeed Feed = TFeed::None;
    TAction FeedRefused;
    TStep Prepare;
    bool PlayerBusy = false;
    TAction Run;
    TSuccess Success = TSuccess::Changed;
    TAction Succeeded;
    TAction Finally;
};

// One run of a row: what its steps share.
class TLaunch {
public:
    TLaunch(IMainForm &main, QWidget *owner, const QString &action);
    ~TLaunch();
    TLaunch(const TLaunch &) = delete;
    TLaunch &operator=(const TLaunch &) = delete;

    IMainForm &Main;
    // The window the tools are modal to.
    QWidget *Owner() const { return m_owner; }
    QString Action() const { return m_action; }
    quint8 ViewKind() const { return m_viewKind; }
    // The active list when the run began; may be null.
    TCLVContainer *Container() const { return m_container; }

    std::unique_ptr<IToolWindow> Tool;
    // The type the row's Create made.
    template <typename T> T &ToolAs() const { return static_cast<T &>(*Tool); }
    int Result = 0;
    // The command ended at an all-WMA message.
    bool StoppedByWMA = false;

    // Busy flags switched on here are switched off when the run ends.
    void SetWindowBusy();
    void SetPlayerBusy();
    // Step 8 up to Finally; safe to call twice.
    void End();

private:
    QPointer<QWidget> m_owner;
    QString m_action;
    quint8 m_viewKind = 0;
    TCLVContainer *m_container = nullptr;
    bool m_windowBusy = false;
    std::optional<TCommandBusyScope> m_playerBusy;
};

// Runs rows for the main window.
class TCommandLauncher {
public:
    TCommandLauncher(IMainForm &main, QWidget *owner);

    // The row's action name names it in the journal.
    void Launch(const QString &action, const TLaunchRow &row);
    bool IsRunning(const QString &action) const { return m_running.contains(action); }

private:
    void runSteps(TLaunch &launch, const TLaunchRow &row);

    IMainForm &m_main;
    QPointer<QWidget> m_owner;
    QStringList m_running;
};
