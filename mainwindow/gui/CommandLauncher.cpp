/*
 * Runs a command described by a table row of optional hooks and flags. Launch refuses an action
 * that is already running, creates the TLaunch that carries tool, result and busy states from step
 * to step, and lets runSteps go through the row until a step stops it. Errors thrown by the steps
 * are logged and shown, then the launch is ended and the row's Finally hook runs.
 */
#include "CommandLauncher.h"

#include "CLVContainer.h"
#include "IMainForm.h"

#include "controls/SharedMessageBoxes.h"
#include "database/core/DatabaseError.h"
#include "database/gui/LibraryWait.h"
#include "platform/LoggerUnit.h"

#include <QDialog>
#include <QScopeGuard>

#include <exception>

namespace {

void journalError(const QString &action, const QString &what)
{
    Log(QStringLiteral("%1: %2").arg(action, what), LogLevel::Error);
}

// The all-WMA message after a failed selection check: only while something is
// selected and all of it is WMA.
bool selectionIsAllWMA(IMainForm &main)
{
    TCLVContainer *list = main.GetActiveContainer();
    return list && list->GetSelectedCount() > 0 && main.IsSelectionAllWMA();
}

} // namespace

// ---- TLaunch

TLaunch::TLaunch(IMainForm &main, QWidget *owner, const QString &action)
    : Main(main), m_owner(owner), m_action(action), m_viewKind(main.GetViewKind()),
      m_container(main.GetActiveContainer())
{
}

TLaunch::~TLaunch()
{
    End();
}

void TLaunch::SetWindowBusy()
{
    Main.SetBusy(true);
    m_windowBusy = true;
}

void TLaunch::SetPlayerBusy()
{
    // Calling emplace again would first destroy the held scope and so report the player as free in
    // between.
    if (!m_playerBusy)
        m_playerBusy.emplace(TCommandBusyScope::PlayerBusy);
}

// May run twice, from Launch and from the destructor; each part is cleared as it is released, so
// the second call finds nothing to do.
void TLaunch::End()
{
    m_playerBusy.reset();
    Tool.reset();
    if (m_windowBusy) {
        // Cleared before the call, so that a throw from SetBusy does not make the destructor try
        // again.
        m_windowBusy = false;
        Main.SetBusy(false);
    }
}

// ---- TCommandLauncher

TCommandLauncher::TCommandLauncher(IMainForm &main, QWidget *owner) : m_main(main), m_owner(owner) {}

void TCommandLauncher::Launch(const QString &action, const TLaunchRow &row)
{
    // A command can let events through, and the same action could then be started from inside
    // itself. Other actions may still nest.
    if (m_running.contains(action))
        return;
    m_running << action;
    // Declared before launch and so destroyed after it: the action can start again only when its
    // tool and busy states are gone.
    const auto slot = qScopeGuard([this, &action] { m_running.removeOne(action); });

    TLaunch launch(m_main, m_owner, action);
    // A step that failed is said, with what the command's other writes could not do.
    try {
        runSteps(launch, row);
    } catch (const EDatabaseError &e) {
        journalError(action, e.message());
        LibraryWait::Say(LibraryWait::FailureText(e));
    } catch (const std::exception &e) {
        journalError(action, QString::fromLocal8Bit(e.what()));
        LibraryWait::Say(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        journalError(action, QStringLiteral("unknown error"));
        LibraryWait::Say(QStringLiteral("%1: unknown error").arg(action));
    }
    // Finally runs with the tool destroyed and the busy states released, but can still read Result
    // and StoppedByWMA. It runs after a stopped or failed command too.
    launch.End();
    if (row.Finally) {
        try {
            row.Finally(launch);
        } catch (const std::exception &e) {
            journalError(action, QString::fromLocal8Bit(e.what()));
        }
    }
}

void TCommandLauncher::runSteps(TLaunch &launch, const TLaunchRow &row)
{
    IMainForm &main = launch.Main;
    // A hook that is not set counts as passed; one that answers false ends the command without a
    // message from here.
    if (row.Before && !row.Before(launch))
        return;
    if (row.WmaPreCheck && main.IsListAllWMA()) {
        launch.StoppedByWMA = true;
        SharedMessageBoxes::ShowOnlyWMAFiles();
        return;
    }
    if (row.WindowBusy)
        launch.SetWindowBusy();
    if (row.Selection) {
        const TSelectionFlags &flags = *row.Selection;
        if (!main.EnsureSelection(flags.ShowMessage, flags.Ogg, flags.MPC, flags.WMA)) {
            if (row.WmaMessageWhenUnselected && selectionIsAllWMA(main)) {
                launch.StoppedByWMA = true;
                SharedMessageBoxes::ShowOnlyWMAFiles();
            }
            return;
        }
    }
    if (row.AfterSelection && !row.AfterSelection(launch))
        return;
    // Create is called without a check, so each row must set it. An empty tool ends the command
    // quietly.
    launch.Tool = row.Create(launch);
    if (!launch.Tool)
        return;
    // Run takes over the rest of the command: feeding, Prepare, the player's busy flag, Execute
    // and Succeeded are all skipped.
    if (row.Run) {
        row.Run(launch);
        return;
    }
    if (row.Feed != TLaunchRow::TFeed::None) {
        // A row with a feed must create a tool that can be used as an IFileTool.
        auto &tool = launch.ToolAs<IFileTool>();
        const bool includeMissing = row.Feed == TLaunchRow::TFeed::AllFiles;
        if (!main.ForEachSelectedFile(includeMissing, [&tool](const QString &fileName, qint32 id) {
                return tool.AddFile(fileName, id);
            })) {
            if (row.FeedRefused)
                row.FeedRefused(launch);
            return;
        }
    }
    if (row.Prepare && !row.Prepare(launch))
        return;
    // Set only now, so the player is not held back during the checks and the feeding; it stays set
    // through Succeeded until End.
    if (row.PlayerBusy)
        launch.SetPlayerBusy();
    launch.Result = launch.Tool->Execute();
    // With ModalOK only an accepted dialog counts. Otherwise the tool's Changed decides alone, so
    // a dialog closed with Cancel after a change still counts as a success.
    const bool success = row.Success == TLaunchRow::TSuccess::ModalOK ? launch.Result == QDialog::Accepted
                                                                      : launch.Tool->Changed();
    if (success && row.Succeeded)
        row.Succeeded(launch);
}
